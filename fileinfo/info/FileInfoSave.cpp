// The Set button of the file information dialog: "Save Info" appends the
// dialog's fields to the query log, "Save Change" writes what the user
// changed (the attributes, and the title or subject only when that field
// was edited, so that a value read as several entries or cut to the field
// is never written back in its shortened form).
#include "fileinfo/info/FileInfo.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include "os2/pmcontainer.h"
#include "os2/pmdlg.h"
#include <cstring>
#include <strings.h>

namespace tw::info {
namespace {

bool Checked(HWND dlg, USHORT id) { return WinQueryButtonCheckstate(dlg, id) != 0; }

// Always four places separated by blanks: read-only and archived gives "r - - a".
std::string AttributeText(ULONG attr) {
    return Format("%1s %1s %1s %1s", attr & FILE_READONLY ? "r" : "-", attr & FILE_HIDDEN ? "h" : "-",
                  attr & FILE_SYSTEM ? "s" : "-", attr & FILE_ARCHIVED ? "a" : "-");
}

// Gives the pane's current record only if it names this path, ignoring case. Otherwise, or without
// a pane, the result is null, and callers then leave the display alone.
FileRecord* RecordOf(DirWndData* dwd, const char* path) {
    FileRecord* rec = dwd ? TwDeref<FileRecord>(dwd->refFileRec) : nullptr;
    return rec && strcasecmp(rec->szName, path) == 0 ? rec : nullptr;
}

bool WriteText(const char* path, const char* name, const std::string& text) {
    // The value points into text without copying it, so text has to live until EAWrite returns.
    // The cast only fits the field's pointer type.
    EAValue value{kEatAscii, USHORT(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    return EAWrite(path, name, &value) != FALSE;
}

}  // namespace

DirWndData* ActiveDir() { return tw::ActivePane(); }

std::string FileSystemName(const char* path) {
    // A drive the FTP file system serves says so; any other path is asked
    // where it lies, so that a folder on another mount shows that mount's.
    if (path && path[0] && path[1] == ':')
        if (std::string drive = os2::DriveFsName(path[0]); !drive.empty()) return drive;
    // A null or empty path gives an empty name, which makes UpdateFileInfo show the access text
    // instead.
    return path && *path ? os2::LinuxFileSystemName(LinuxPath(path)) : std::string();
}

// Logs mainly what the dialog shows at this moment, including edits not yet saved. The file system
// is looked up again, while the EA and access lines come from the state left by UpdateFileInfo.
void SaveFileInfoQuery(HWND dlg) {
    std::string path = ItemText(dlg, kItemPath);
    if (path.empty()) return;
    auto line = [&](const std::string& text, bool header) { LogQueryMsg(text.c_str(), header, FALSE); };
    std::string subdirs;
    // The box is disabled for a file, and the query line then says nothing about subdirectories.
    if (WinIsControlEnabled(dlg, kItemSubdirs))
        subdirs = Checked(dlg, kItemSubdirs) ? "(Subdirectories included)" : "(Subdirectories excluded)";
    line(Format("Query:        %s   %s", path.c_str(), subdirs.c_str()), true);
    line("Title:        " + ItemText(dlg, kItemTitle), false);
    line("Subject:      " + ItemText(dlg, kItemSubject), false);
    line("Type:         " + ItemText(dlg, kItemType), false);
    line(Format("Attributes:   %s%s%s%s%s", Checked(dlg, kItemReadOnly) ? "r" : "-", Checked(dlg, kItemHidden) ? "h" : "-",
                Checked(dlg, kItemSystem) ? "s" : "-", Checked(dlg, kItemArchived) ? "a" : "-",
                Checked(dlg, kItemDirectory) ? "d" : "-"),
         false);
    line("Directories:  " + ItemText(dlg, kItemDirs), false);
    line("Files:        " + ItemText(dlg, kItemFiles), false);
    line("Size:         " + ItemText(dlg, kItemSize), false);
    line("Allocated:    " + ItemText(dlg, kItemAllocated), false);
    line("Unused:       " + ItemText(dlg, kItemUnused), false);
    line(Format("Created:      %s   %s", ItemText(dlg, kItemCreatedDate, 128).c_str(), ItemText(dlg, kItemCreatedTime, 128).c_str()), false);
    line(Format("Last Write:   %s   %s", ItemText(dlg, kItemWriteDate, 128).c_str(), ItemText(dlg, kItemWriteTime, 128).c_str()), false);
    line(Format("Last Access:  %s   %s", ItemText(dlg, kItemAccessDate, 128).c_str(), ItemText(dlg, kItemAccessTime, 128).c_str()), false);
    line(Format("Object EAs:   %s", S().objectEAs ? "Yes" : "No"), false);
    const char* access = "Denied";
    // For a folder the read-only box decides, not s.access.
    if (Checked(dlg, kItemDirectory)) access = Checked(dlg, kItemReadOnly) ? "Read Only" : "Read/Write";
    else if (S().access == Access::ReadWrite) access = "Read/Write";
    else if (S().access == Access::Read) access = "Read";
    line(Format("Access:       %s", access), false);
    line("File System:  " + FileSystemName(path.c_str()), false);
    // A line of 59 asterisks between two slashes ends the entry.
    line("/" + std::string(59, '*') + "/", false);
    AppData* app = App();
    DirWndData* dwd = ActiveDir();
    // The entry has been logged by now; a log directory and an active pane are needed only to show
    // the log in the viewer.
    if (app && app->szLogDir[0] && dwd) {
        std::string log = JoinLogDir(FieldText(app->szLogDir), "tw_query.log");
        // Sent, not posted: the name lives only for the call.
        WinSendMsg(dwd->hwndObject, kWmViewFile, MPFROMP(dwd), MPFROMP(log.c_str()));
    }
}

// Writes the edits to the path the dialog was filled from, s.infoPath, and not to whatever the
// path field now contains. The disk is written first, and a file record is changed only after its
// write succeeded.
void SaveFileInfoChange(HWND dlg) {
    InfoState& s = S();
    FILESTATUS3 st{};
    if (!s.infoPath || !QueryAttributes(s.infoPath, &st)) return;
    std::string path = s.infoPath;
    DirWndData* dwd = ActiveDir();
    // Only the four attributes the user can change are compared; the directory bit is left out.
    ULONG now = st.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    if (now != s.editedAttributes) {
        ULONG attr = (Checked(dlg, kItemReadOnly) ? FILE_READONLY : 0) | (Checked(dlg, kItemHidden) ? FILE_HIDDEN : 0) |
                     (Checked(dlg, kItemSystem) ? FILE_SYSTEM : 0) | (Checked(dlg, kItemArchived) ? FILE_ARCHIVED : 0);
        // This information level sets dates and times together with the attributes, so the copy
        // carries along the ones just read.
        FILESTATUS3 next = st;
        // The directory bit comes from the disk, because the dialog's directory box is not
        // something to write.
        next.attrFile = attr | (st.attrFile & FILE_DIRECTORY);
        if (APIRET rc = DosSetPathInfo(path.c_str(), FIL_STANDARD, &next, sizeof next, DSPI_WRTTHRU)) {
            PostMessage(rc, path.c_str());
        } else if (dwd) {
            std::string text = AttributeText(attr);
            // Both panes may have the same file as their current record, so each one is checked.
            for (DirWndData* pane : {dwd, OtherPane(dwd)})
                if (FileRecord* rec = RecordOf(pane, path.c_str())) {
                    CopyText(rec->szAttr, text.c_str());
                    // The displayed text is reached through the pointer, so it is set to the
                    // record's own buffer after the copy.
                    rec->pszAttr = rec->szAttr;
                }
            WinPostMsg(dwd->hwndObject, kWmRefreshRecord, MPFROMP(dwd), MPVOID);
        }
    }
    FileRecord* rec = RecordOf(dwd, path.c_str());
    if (s.titleChanged) {
        std::string title = ItemText(dlg, kItemTitle, 257);
        // The EA receives the title as read from the field, while the record's buffer may hold a
        // shorter copy.
        if (WriteText(path.c_str(), ".LONGNAME", title) && rec) {
            CopyText(rec->szLongName, title.c_str());  // 255 characters and the zero
            rec->pszLongName = rec->szLongName;
        }
    }
    if (s.subjectChanged) {
        std::string subject = ItemText(dlg, kItemSubject, 41);
        if (WriteText(path.c_str(), ".SUBJECT", subject) && rec) {
            CopyText(rec->szSubject, subject.c_str());
            rec->pszSubject = rec->szSubject;
        }
    }
    if (s.titleChanged || s.subjectChanged) GetEASize(0, path.c_str());
    if ((s.titleChanged || s.subjectChanged) && rec && dwd) {
        PVOID one[1] = {rec};
        // The message takes an array of record pointers, here with one element. It is sent and not
        // posted because the array lives on this stack.
        WinSendMsg(dwd->hwndFiles, CM_INVALIDATERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_TEXTCHANGED));
    }
    s.titleChanged = s.subjectChanged = s.attributesChanged = false;
    // The boxes as they stand become the new starting point, so pressing Set again without a
    // change does not write the attributes once more.
    s.editedAttributes = (Checked(dlg, kItemReadOnly) ? FILE_READONLY : 0) | (Checked(dlg, kItemHidden) ? FILE_HIDDEN : 0) |
                         (Checked(dlg, kItemSystem) ? FILE_SYSTEM : 0) | (Checked(dlg, kItemArchived) ? FILE_ARCHIVED : 0);
    WinPostMsg(s.stopButton, BM_SETDEFAULT, MPFROMSHORT(TRUE), MPVOID);
}

}  // namespace tw::info
