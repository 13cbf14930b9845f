// Filling the file information dialog: UpdateFileInfo for a file or a
// folder, and the counting thread of a folder's branch.
#include "fileinfo/info/FileInfo.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/MsgBox.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmdlg.h"
#include <cstring>
#include <thread>

namespace tw::info {
namespace {

// ReadTextEA reads at most ten entries and asks for 63 bytes of each, one less than its buffer
// holds.
constexpr size_t kTextEntries = 10, kEntryBytes = 64;

void SetText(HWND dlg, USHORT id, const std::string& text) { WinSetDlgItemText(dlg, id, text.c_str()); }

std::string Comma(ULONG value, BOOL scaled, USHORT type) {
    char buf[32] = {};
    CommaFormat(value, buf, scaled, type);
    return buf;
}

// Fills the three size fields from one pair of numbers. With size 1000 and allocated 4096, Unused
// shows 3096; an allocation below the size shows "Unknown" instead of a negative number. The
// scaling comes from countScaled, which the last finished branch count may have changed.
void ShowSizes(HWND dlg, ULONG size, ULONG allocated) {
    SetText(dlg, kItemSize, Comma(size, S().countScaled, 1));
    SetText(dlg, kItemAllocated, Comma(allocated, S().countScaled, 1));
    LONG unused = LONG(allocated) - LONG(size);
    SetText(dlg, kItemUnused, allocated < size ? std::string("Unknown") : Comma(ULONG(unused), S().countScaled, 1));
}

// Writes to the debug log only when detail logging is on. The difference is signed, so an
// allocation smaller than the size is logged as a negative number.
void DebugSizes(const char* tag, const char* path, ULONG size, ULONG allocated) {
    FlagData* flag = Flag();
    if (!flag || !flag->fDebugDetails) return;
    LogDebugMsg(Format("%s:  FilePath[%s]  Size[%d]   cbFile[%d]  AllocSize[%d]  cbFileAlloc[%d]  lDiff[%d]", tag, path,
                       int(size), int(size), int(allocated), int(allocated), int(LONG(allocated) - LONG(size))).c_str(),
                FALSE);
}

void ColorFields(HWND dlg) {
    IniData* ini = Ini();
    if (!ini || !ini->fOwnColors) return;
    for (USHORT id : {kItemPath, kItemTitle, kItemSubject, kItemType}) {
        SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbTextFore, ini->rgbTextBack);
        SetHiliteColor(WinWindowFromID(dlg, id), ini->rgbHiliteFore, ini->rgbHiliteBack);
    }
}

// A text EA: the non-empty entries of an EAT_MVMT joined by two blanks, or
// a single EAT_ASCII value; at most `limit` characters.
std::string ReadTextEA(const char* path, const char* name, size_t limit) {
    // The entries are tried first, and the single value is read only if they gave no text. Each
    // entry used is followed by two blanks, the last one too: "a" and "b" become "a  b  ".
    std::string text;
    EAValue records[kTextEntries];
    // One set of buffers per thread, overwritten by the next call on that thread. This is harmless
    // because the bytes are copied into text before the function returns.
    static thread_local BYTE buffers[kTextEntries][kEntryBytes];
    // The length goes in as the room available and is read back below as the entry's length.
    // Entries of length zero, or too long for the buffer, are skipped.
    for (size_t i = 0; i < kTextEntries; ++i) records[i] = {kEatAscii, USHORT(kEntryBytes - 1), buffers[i]};
    if (EAReadMV(path, name, kEatMvmt, records, USHORT(kTextEntries))) {
        for (const EAValue& r : records)
            if (r.cbValue && r.cbValue < kEntryBytes)
                text.append(reinterpret_cast<const char*>(r.pbData), r.cbValue).append("  ");
    }
    if (text.empty()) {
        // One byte more than the limit leaves room for the closing zero, so assigning from c_str()
        // stops inside the buffer.
        std::string buf(limit + 1, '\0');
        USHORT cb = USHORT(limit + 1);
        if (EAReadASCII(path, name, buf.data(), &cb)) text.assign(buf.c_str());
    }
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Returns the text for the access field and also sets s.access, which SaveFileInfoQuery reads
// later when it logs a file.
std::string AccessText(const char* path, bool directory, FILESTATUS3& st) {
    InfoState& s = S();
    if (!directory) {
        s.access = Access::ReadWrite;
        return "Read/Write";
    }
    HFILE h = 0;
    ULONG action = 0;
    // The open is only a probe: it fails rather than creating a missing path, and it denies
    // nothing to other programs while the handle is held.
    APIRET rc = DosOpen(path, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) {
        DosClose(h);
        s.access = Access::Read;
        return "Read";
    }
    s.access = rc == ERROR_ACCESS_DENIED && (st.attrFile & FILE_READONLY) ? Access::ReadOnly : Access::Denied;
    if (rc == ERROR_SHARING_VIOLATION) return "In Use";
    if (rc == ERROR_ACCESS_DENIED) return s.access == Access::ReadOnly ? "Read Only" : "Access Denied";
    return Format("SYS%04u", unsigned(rc));
}

// The counting thread: the branch of the path field counted into the dialog.
void GetBranchData(HWND dlg, DriveInfo* drive, ULONG generation) {
    HAB hab = WinInitialize(0);
    // The thread needs its own message queue to send window messages to the dialog. The cancel
    // call keeps this queue, which has no message loop here, from being asked to quit at system
    // shutdown.
    HMQ hmq = WinCreateMsgQueue(hab, 512);
    if (hmq) WinCancelShutdown(hmq, TRUE);
    SizeQuery* size = G().size.load();
    if (size) size->ulFiles = size->ulBytes = size->ulAllocated = 0;
    if (drive) drive->ulDirs = 0;
    IniData* ini = Ini();
    HWND stop = WinWindowFromID(dlg, kItemStop);
    if (ini && ini->fOwnColors) SetFgndBkgdColor(stop, ini->rgbButtonFore, ini->rgbButtonBack);
    WinSetWindowText(stop, "~Stop");
    if (size) size->fAbort = 0;
    // The path and the subdirectory choice are read from the dialog once, so changing the box
    // during the count has no effect on it.
    std::string path = ItemText(dlg, kItemPath);
    BOOL recurse = WinQueryButtonCheckstate(dlg, kItemSubdirs) != 0;
    for (USHORT id : {kItemDirs, kItemFiles, kItemSize, kItemAllocated}) WinSetDlgItemText(dlg, id, "0");
    FILESTATUS3 st{};
    BranchSums sums{};
    bool counted = false;
    if (QueryAttributes(path.c_str(), &st)) {
        // A drive root has no creation stamp of its own.
        if (path.size() == 3) {
            WinSetDlgItemText(dlg, kItemCreatedDate, "n/a");
            WinSetDlgItemText(dlg, kItemCreatedTime, "n/a");
        }
        ULONG dirs = GetBranchSum(dlg, path.c_str(), nullptr, TRUE, recurse, &sums);
        if (drive) drive->ulDirs = dirs;
        counted = true;
    }
    // A stopped count has incomplete sums, so they are not written to the fields below.
    bool aborted = size && size->fAbort;
    // The dialog may have been closed while the count ran, so its handle is checked before the
    // fields are written.
    if (counted && !aborted && WinIsWindow(0, dlg)) {
        BOOL scaled = sums.fKilobytes ? FALSE : TRUE;
        USHORT type = sums.fKilobytes ? 2 : 1;
        // Kept in the shared state because ShowSizes uses the same scaling for the next file
        // shown.
        S().countScaled = scaled;
        SetText(dlg, kItemFiles, Comma(sums.ulFiles, TRUE, 0));
        SetText(dlg, kItemSize, Comma(sums.ulBytes, scaled, type));
        SetText(dlg, kItemAllocated, Comma(sums.ulAlloc, scaled, type));
        // The comparison comes first so that the subtraction never goes below zero.
        SetText(dlg, kItemUnused, sums.ulAlloc < sums.ulBytes ? std::string("Unknown")
                                                              : Comma(sums.ulAlloc - sums.ulBytes, scaled, type));
    }
    // A count that a newer one replaced leaves the button and the flags to it.
    if (S().generation.load() != generation) {
        // The queue and the anchor block belong to this thread, so even a replaced count has to
        // release them, the queue first.
        if (hmq) WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return;
    }
    // From here on StopCount returns at once, since both the flag and countRunning say that
    // nothing is left to wait for.
    if (size) size->fAbort = 1;
    S().countRunning = false;
    WinRemovePresParam(stop, PP_FOREGROUNDCOLOR);
    WinRemovePresParam(stop, PP_BACKGROUNDCOLOR);
    WinSetWindowText(stop, "~Close");
    // If the user is still in the path field, the focus moves to the button, which now closes the
    // dialog.
    if (WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg, kItemPath)) AppSetFocus(stop);
    if (hmq) WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace

// Finds the drive entry of a path such as "c:\x": clearing bit 0x20 turns c into C, and C gives
// index 3, since A is at 1. The result is null when no pane is active or the path does not start
// with a letter and a colon. The path itself must not be null.
DriveInfo* DriveOf(const char* path) {
    DirWndData* dwd = ActiveDir();
    if (!dwd || !path[0] || path[1] != ':') return nullptr;
    char letter = char(path[0] & ~0x20);
    if (letter < 'A' || letter > 'Z') return nullptr;
    return TwDeref<DriveInfo>(dwd->arefDrives[letter - 'A' + 1]);
}

// Asks the running count to stop and waits up to ten seconds for its event. The result of the wait
// is not checked, so a caller goes on even if the time ran out.
void StopCount() {
    SizeQuery* size = G().size.load();
    // Only a count of this dialog is waited for: the flag alone also reads 0
    // when no count ever ran or the last dialog closed.
    if (!size || !S().countRunning || size->fAbort) return;
    size->fAbort = 1;
    if (size->hevDone) WinWaitEventSem(size->hevDone, 10000);  // serves the count's sends meanwhile
}

}  // namespace tw::info

using namespace tw;
using namespace tw::info;

// Shows one path in the dialog. A file is filled in completely here; for a folder the sizes and
// counts are left to the GetBranchData thread while this function goes on with the attributes,
// dates and EAs.
extern "C" void APIENTRY UpdateFileInfo(HWND dlg, PCSZ pszPath) {
    InfoState& s = S();
    if (s.holdInfo || !dlg || !s.infoPath || !pszPath) return;
    // Working on a copy allows the caller to pass s.infoPath itself, which is overwritten further
    // down. The copy is cut to CCHMAXPATH - 1 characters.
    std::string path(pszPath, strnlen(pszPath, CCHMAXPATH - 1));
    // Marks that the fields are being written by this function and not by the user. Each return
    // after this point has to clear it again.
    s.fillingInfo = true;
    if (ActiveDir()) ColorFields(dlg);
    for (USHORT id : {kItemTitle, kItemSubject, kItemType, kItemUnused, kItemCreatedDate, kItemWriteDate, kItemAccessDate,
                      kItemCreatedTime, kItemWriteTime, kItemAccessTime})
        WinSetDlgItemText(dlg, id, "");
    FILESTATUS3 st{};
    if (APIRET rc = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st)) {
        WinSetWindowText(dlg, "Query error!");
        PostMessage(rc, path.c_str());
        s.fillingInfo = false;
        return;
    }
    DriveInfo* drive = DriveOf(path.c_str());
    bool directory = (st.attrFile & FILE_DIRECTORY) != 0;
    CopyText(s.infoPath, 260, path.c_str());
    // The window word holds the address of s.infoPath and not a copy, so that buffer must stay in
    // place as long as the dialog uses the word.
    WinSetWindowPtr(dlg, QWL_USER, s.infoPath);
    WinSetDlgItemText(dlg, kItemPath, path.c_str());
    s.fillingInfo = true;  // the path field's change notification cleared the edits
    WinEnableControl(dlg, kItemSubdirs, directory);
    SizeQuery* size = G().size.load();
    // A folder is counted only if this dialog is the one recorded in hwndFileInfo. For another
    // dialog neither branch below runs, and the size fields are left as they are.
    bool open = Wnd() && Wnd()->hwndFileInfo == dlg;
    if (directory && open) {
        WinSetWindowText(dlg, "Directory Info");
        for (USHORT id : {kItemSize, kItemAllocated, kItemUnused}) WinSetDlgItemText(dlg, id, "");
        // The old count has to end before the event is reset and the totals are cleared: StopCount
        // waits on that same event, and the old thread works on the same totals.
        StopCount();
        if (size && size->hevDone) {
            ULONG posts = 0;
            // Without the reset, an event still posted from the last count would let the next
            // StopCount return without waiting.
            DosResetEventSem(size->hevDone, &posts);
        }
        if (drive) drive->ulDirs = 0;
        if (size) size->ulFiles = size->ulBytes = size->ulAllocated = 0;
        if (size) size->fAbort = 0;  // the count runs from here on: Stop and Close see it at once
        try {
            // Set before the thread starts, because the thread clears it when it ends. Set
            // afterwards, it could overwrite the false of a very short count.
            s.countRunning = true;
            // The new generation number makes an older thread that is still finishing leave the
            // button and flags alone. Nothing joins the detached thread, and it keeps using the
            // dialog handle and the drive pointer.
            std::thread(GetBranchData, dlg, drive, ++s.generation).detach();
        } catch (const std::system_error&) {
            // No thread exists to undo the preparations, so the flags are put back here.
            s.countRunning = false;
            if (size) size->fAbort = 1;
            MsgBox(8008, "Get directory branch thread", 8832, 39, TRUE);
            s.fillingInfo = false;
            return;
        }
    } else if (!directory) {
        // A file replaces whatever folder was shown, so a count still running for that folder is
        // ended before its fields are overwritten.
        StopCount();
        if (size) size->fAbort = 1;
        WinSetWindowText(dlg, "File Info");
        WinSetDlgItemText(dlg, kItemDirs, "----");
        WinSetDlgItemText(dlg, kItemFiles, "----");
        DebugSizes("FileInfo", path.c_str(), st.cbFile, st.cbFileAlloc);
        ShowSizes(dlg, st.cbFile, st.cbFileAlloc);
    }
    (void)WinCheckButton(dlg, kItemReadOnly, (st.attrFile & FILE_READONLY) != 0);
    (void)WinCheckButton(dlg, kItemHidden, (st.attrFile & FILE_HIDDEN) != 0);
    (void)WinCheckButton(dlg, kItemSystem, (st.attrFile & FILE_SYSTEM) != 0);
    (void)WinCheckButton(dlg, kItemArchived, (st.attrFile & FILE_ARCHIVED) != 0);
    (void)WinCheckButton(dlg, kItemDirectory, directory);
    s.access = Access::None;
    std::string access = AccessText(path.c_str(), directory, st);
    if (!directory && drive && drive->ulAllocUnit) {
        ULONG unit = drive->ulAllocUnit;
        // Rounds the size up to whole allocation units. With a unit of 4096, a size of 5000 and a
        // reported allocation of 8192, the result is 9095 / 4096 * 4096 = 8192. A nonzero
        // allocation no larger than the unit, such as 512, gives one unit.
        ULONG allocated = unit < st.cbFileAlloc || st.cbFileAlloc == 0 ? (st.cbFile + unit - 1) / unit * unit : unit;
        // An empty file with no reported allocation rounds to zero and is shown as taking one
        // unit.
        if (allocated == 0) allocated = unit;
        DebugSizes("FileInfo2", path.c_str(), st.cbFile, allocated);
        ShowSizes(dlg, st.cbFile, allocated);
    }
    // For a folder the access field shows the file system's name, and the access text only if no
    // name was found.
    std::string fs = directory ? FileSystemName(path.c_str()) : std::string();
    WinSetDlgItemText(dlg, kItemAccess, (fs.empty() ? access : fs).c_str());
    TWData* tw = Tw();
    bool fromEditor = tw && tw->FileInfoLink;
    if (open) {
        WinEnableControl(dlg, kItemEdit, !directory);
        WinEnableControl(dlg, kItemView, !directory);
    }
    // Comes after the enabling above so that the controls stay disabled here even for a file in
    // the open dialog.
    if (fromEditor)
        for (USHORT id : {kItemEdit, kItemView, kItemDirectory, kItemHold}) WinEnableControl(dlg, id, FALSE);
    // Pairs the two field ids with their date and time, so that one loop fills all three rows.
    struct Stamp { USHORT date, time; FDATE d; FTIME t; };
    for (const Stamp& stamp : {Stamp{kItemCreatedDate, kItemCreatedTime, st.fdateCreation, st.ftimeCreation},
                               Stamp{kItemWriteDate, kItemWriteTime, st.fdateLastWrite, st.ftimeLastWrite},
                               Stamp{kItemAccessDate, kItemAccessTime, st.fdateLastAccess, st.ftimeLastAccess}}) {
        char date[32] = {}, time[32] = {};
        FormatFileDate(date, stamp.d);
        FormatFileTime(time, stamp.t);
        WinSetDlgItemText(dlg, stamp.date, date);
        WinSetDlgItemText(dlg, stamp.time, time);
    }
    // The EA size of the path, from one find entry of level 2.
    FILEFINDBUF4 found{};
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    // The mask names hidden, system and directory entries because the search would otherwise leave
    // them out.
    APIRET rc = DosFindFirst(path.c_str(), &hdir, FILE_ARCHIVED | FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY,
                             &found, sizeof found, &count, FIL_QUERYEASIZE);
    std::string type;
    // A cbList of 4 counts as no EAs and a cbList of 5 as some. Without EAs the title and subject
    // stay blank from the clearing above, and the type is still empty for the fallbacks below.
    if (rc != NO_ERROR || path.empty() || found.cbList < 5) {
        WinEnableControl(dlg, kItemEAs, FALSE);
        WinSetDlgItemText(dlg, kItemEAs, "No E~As");
        s.objectEAs = false;
    } else {
        WinEnableControl(dlg, kItemEAs, TRUE);
        WinSetDlgItemText(dlg, kItemEAs, "E~As");
        type = ReadTextEA(path.c_str(), ".TYPE", 640);
        WinSetDlgItemText(dlg, kItemTitle, ReadTextEA(path.c_str(), ".LONGNAME", 256).c_str());
        WinSetDlgItemText(dlg, kItemSubject, ReadTextEA(path.c_str(), ".SUBJECT", 40).c_str());
        s.objectEAs = true;
    }
    // A folder's type is fixed and replaces any .TYPE value. For a file the .TYPE text comes
    // first, then the program kind, then the shell association, each tried only while the text is
    // still empty.
    if (directory) type = "Directory (Folder)";
    if (type.empty()) GetAppTypeText(path.c_str(), &type);
    if (type.empty()) QueryAssocType(path.c_str(), &type);
    WinSetDlgItemText(dlg, kItemType, type.c_str());
    // A failed search left no handle to close.
    if (rc == NO_ERROR)
        if (APIRET closed = DosFindClose(hdir)) PostMessage(closed, path.c_str());
    // Cleared after the last field is written, so that filling the dialog does not count as an
    // edit.
    s.titleChanged = s.subjectChanged = s.attributesChanged = false;
    // The starting point that SaveFileInfoChange compares with the attributes on disk.
    s.editedAttributes = st.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    s.fillingInfo = false;
}
