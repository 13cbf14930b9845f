// The shared file-dialog record, the FileDialog object and the three
// operations on it: a file to read, files to open, a name to save under.
#include "editor/dialogs/FileDialogs.h"

#include <cstring>
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/MessageDialog.h"
#include "editor/startup/launch/StartEditor.h"
#include "os2.h"

namespace {

// Runs the load, open and save dialogs over one shared FILEDLG record, whose szFullFile carries
// the proposed name in and the chosen name out. The operations prepare the record, set a start
// name and go through AskFileName, which runs a FileDialog or the installed hook and reduces the
// outcome to DID_OK or DID_CANCEL. Saving then settles the extension and an existing file with the
// user. The system's list of selected names is freed before each run and again once the results
// were taken. Since the record is shared, a name has to be copied out before the next dialog.
struct SharedRecord {
    FILEDLG fd{};
    bool prepared = false;
};
SharedRecord& Shared() {
    static SharedRecord shared;
    return shared;
}

// Cuts the text to size - 1 bytes and ends it with a null. The size must be at least 1, or the
// subtraction wraps.
void CopyCut(char* field, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// The directory flag is written only when the path exists, so callers set it to false beforehand.
bool PathExists(const std::string& path, bool* directory = nullptr) {
    FILESTATUS3 st{};
    if (path.empty() || DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st) != NO_ERROR) return false;
    if (directory) *directory = (st.attrFile & FILE_DIRECTORY) != 0;
    return true;
}

// A directory followed by a pattern: "\*" behind a directory, "*" behind
// a drive root, which ends in its backslash already.
std::string Pattern(const std::string& dir) { return dir.size() < 4 ? dir + "*" : dir + "\\*"; }

// The characters are tested in order, so a short string stops the test at its terminator.
bool IsDrivePath(const char* path) { return path && path[0] && path[1] == ':' && path[2] == '\\'; }

// The owner of a file dialog: the active edit window's frame, else the main window's client.
HWND DialogOwner(MainWindow* main) {
    EditWindow* w = main && main->EWndCount > 0 ? EditWindowAt(main, main->EWnd) : nullptr;
    return w ? w->hWndFrame : main ? main->hWndClient : HWND_DESKTOP;
}

void RefocusActiveEdit(MainWindow* main) {
    EditWindow* w = main ? EditWindowAt(main, main->EWnd) : nullptr;
    if (w && w->hWndClient && WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndClient);
}

// The pointer is cleared after freeing, so repeated calls do nothing. The count goes with it, so
// that no reader walks a list that is gone.
void FreeNameList() {
    FILEDLG& fd = Shared().fd;
    if (fd.papszFQFilename) WinFreeFileDlgList(fd.papszFQFilename);
    fd.papszFQFilename = nullptr;
    fd.ulFQFCount = 0;
}

}  // namespace

FILEDLG& FileDialogRecord() { return Shared().fd; }

// Resets the record once, until ClearFileDialogPrepared asks for it again. The name list is freed
// before the wipe, which would lose its pointer, and the full file name is carried across so that
// the next dialog can start from the last folder.
void PrepareFileDialogRecord() {
    SharedRecord& s = Shared();
    if (s.prepared) return;
    std::string keep = s.fd.szFullFile;
    FreeNameList();
    s.fd = FILEDLG{};
    s.fd.cbSize = sizeof s.fd;
    CopyCut(s.fd.szFullFile, sizeof s.fd.szFullFile, keep);
    s.prepared = true;
}

void ClearFileDialogPrepared() { Shared().prepared = false; }

std::string DirectoryOf(const std::string& path) {
    // TARNCORE's StripPath when it offers one: the same rule everywhere.
    using StripCall = PSZ(APIENTRY*)(PSZ);
    // Looked up on the first call only; the result, also a null one, is kept for the rest of the
    // run.
    static StripCall strip = [] {
        PFN entry = nullptr;
        HMODULE core = quillpad::Editor().hmodCore;
        return core && DosQueryProcAddr(core, 0, "StripPath", &entry) == NO_ERROR ? reinterpret_cast<StripCall>(entry)
                                                                                   : nullptr;
    }();
    std::string text = path;
    if (strip) {
        // The routine takes a writable string, so it works on a terminated copy. Its answer
        // becomes a std::string before that buffer goes away.
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back(0);
        return strip(buf.data());
    }
    // Without the library routine, "C:\docs\a.txt" becomes "C:\docs", and "C:\a.txt" becomes "C:\"
    // because a root keeps its backslash. Texts of up to three characters or without a drive
    // letter come back unchanged.
    if (text.size() <= 3 || text[1] != ':') return text;
    size_t last = text.find_last_of('\\');
    if (last != std::string::npos && last > 3) text.resize(last);
    else if (last == 2) text.resize(3);
    if (!text.empty() && text[0] == '"') text.erase(0, 1);
    return text;
}

FileDialog::FileDialog(LONG mainWindow, LONG editWindow, HWND owner, const std::string& title)
    : DialogObject(mainWindow, editWindow, owner, 0) {
    CopyCut(Title, sizeof Title, title);
}

// Returns 1 when the dialog was shown, 0 when it could not be, and DID_CANCEL when the running
// slot was not free. The button the user pressed is not in this result but in the record's
// lReturn.
LONG FileDialog::Run() {
    if (!TakeRunningSlot()) return DID_CANCEL;
    PrepareFileDialogRecord();
    FILEDLG& fd = Shared().fd;
    FreeNameList();
    if (!fd.szFullFile[0]) std::strcpy(fd.szFullFile, "*");
    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    // The title decides: one containing "Save", in exactly this case, allows a single name, others
    // allow several. The name is never empty here because of the "*" set above. A save title
    // without that word would turn on multiple selection.
    if (!(std::strstr(Title, "Save") && fd.szFullFile[0])) fd.fl |= FDS_MULTIPLESEL;
    fd.pszTitle = Title;
    fd.pfnDlgProc = DialogObjectProc;
    HWND ran = WinFileDlg(HWND_DESKTOP, Owner, &fd);
    // The title is a field of this object while the record lives on, so the pointer must not stay
    // in it.
    fd.pszTitle = nullptr;
    ReleaseRunningSlot();
    return ran ? 1 : 0;
}

// Adds only font setup at WM_INITDLG; every message, that one included, then goes to the system's
// file dialog procedure, which does the real work.
MRESULT FileDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        hwndDlg = hwnd;
        const char* font = quillpad::Editor().ini ? DialogFontName() : "";
        // Used when there is no profile to read a font from or the configured name is empty.
        if (!*font) font = "8.Helv";
        HENUM e = WinBeginEnumWindows(hwnd);
        for (HWND item; (item = WinGetNextWindow(e)) != 0;) {
            WinSetPresParam(item, PP_FONTNAMESIZE, ULONG(std::strlen(font) + 1), const_cast<char*>(font));
            char cls[8] = {};
            WinQueryClassName(item, sizeof cls, cls);
            // "#6" is the entry field class. The handle is kept in Result, and if there are
            // several entry fields the last one enumerated wins.
            if (std::strcmp(cls, "#6") == 0) Result = LONG(item);
        }
        WinEndEnumWindows(e);
    }
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

// A name longer than three characters decides alone: "C:\docs\a.txt" gives "C:\docs\*" if that
// folder exists, else the name stays as it is. For a short one such as "*" the last directory is
// used, then the home directory, and with neither the name itself.
std::string FileDialogStartPath(const std::string& fullFile, const std::string& lastDir, const std::string& home) {
    if (fullFile.size() > 3) {
        std::string dir = DirectoryOf(fullFile);
        bool directory = false;
        return PathExists(dir, &directory) && directory ? Pattern(dir) : fullFile;
    }
    if (!lastDir.empty()) return Pattern(lastDir);
    if (!home.empty()) return home + "\\*";
    return fullFile;
}

namespace {

// Runs a FileDialog (or lets a test choose); the button that ended it,
// DID_CANCEL when it did not run.
LONG AskFileName(MainWindow* main, const std::string& title) {
    FILEDLG& fd = Shared().fd;
    LONG result = DID_CANCEL;
    if (FileDialogHook()) {
        std::string name;
        // The hook delivers a single name. A list left from an earlier dialog would take
        // precedence over it in LoadFilesDialog.
        FreeNameList();
        fd.lReturn = FileDialogHook()(title, fd.szFullFile, &name) ? DID_OK : DID_CANCEL;
        if (fd.lReturn == DID_OK) CopyCut(fd.szFullFile, sizeof fd.szFullFile, name);
        result = fd.lReturn;
    } else {
        FileDialog dialog(main ? main->MainWnd : -1, main ? main->EWnd : 0, DialogOwner(main), title);
        if (dialog.Run() != 1) return DID_CANCEL;  // not shown: the focus stays where it is
        result = fd.lReturn;
    }
    RefocusActiveEdit(main);
    return result == DID_OK ? DID_OK : DID_CANCEL;
}

}  // namespace

// The start path is derived from the name still in the record, so a caller that wants to propose a
// name has to place it there first.
LONG RunFileDialog(MainWindow* main, const std::string& title) {
    PrepareFileDialogRecord();
    FILEDLG& fd = Shared().fd;
    const AppData* app = quillpad::Editor().app;
    CopyCut(fd.szFullFile, sizeof fd.szFullFile,
            FileDialogStartPath(fd.szFullFile, quillpad::Ini().lastDir, app ? app->szHomeDir : ""));
    return AskFileName(main, title);
}

bool RunLoadFileDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name) {
    // Forces a fresh record even if one was prepared; the name in it survives the reset and still
    // counts when no name is proposed.
    ClearFileDialogPrepared();
    PrepareFileDialogRecord();
    FILEDLG& fd = Shared().fd;
    if (!proposed.empty()) CopyCut(fd.szFullFile, sizeof fd.szFullFile, proposed);
    if (RunFileDialog(main, title) != DID_OK) return false;
    // This operation returns one name, so a multiple selection is dropped and only the full file
    // field is used.
    FreeNameList();
    *name = fd.szFullFile;
    return !name->empty();
}

// Builds a command-line tail: C:\a.txt and C:\my docs\b.txt become the first name bare and the
// second in double quotes, with a blank before each and one at the end. A name that itself holds a
// double quote could not be enclosed, so it goes to refused. With no usable name the text is
// empty.
std::string StartTextOf(const std::vector<std::string>& names, std::vector<std::string>* refused) {
    std::string text;
    for (const std::string& name : names) {
        if (name.find('"') != std::string::npos) {
            if (refused) refused->push_back(name);
            continue;
        }
        text += ' ';
        text += name.find(' ') != std::string::npos ? '"' + name + '"' : name;
    }
    return text.empty() ? text : text + ' ';
}

LONG LoadFilesDialog(MainWindow* main) {
    LONG result = RunFileDialog(main, kLoadFilesTitle);
    if (result != DID_OK) return result;
    FILEDLG& fd = Shared().fd;
    std::vector<std::string> names;
    if (fd.papszFQFilename) {
        // The list is an array of ulFQFCount names behind the one the type declares.
        const PSZ* list = *fd.papszFQFilename;
        for (ULONG i = 0; i < fd.ulFQFCount && list[i]; ++i) names.push_back(list[i]);
    } else if (fd.szFullFile[0])
        names.push_back(fd.szFullFile);
    // The names were copied into strings above, so the system's list can go before any message
    // dialog runs.
    FreeNameList();
    if (names.empty()) return result;
    // Remembers the folder of the first chosen name, even if that name is refused below.
    quillpad::Ini().lastDir = DirectoryOf(names.front());
    std::vector<std::string> refused;
    std::string text = StartTextOf(names, &refused);
    HWND owner = DialogOwner(main);
    for (const std::string& name : refused)
        ShowMessageDialog(main, main ? main->EWnd : 0, owner, "Quillpad Error",
                          "The file name\n" + name + "\nholds a double quote and cannot be opened.", 0, kButtonsOk);
    const AppData* app = quillpad::Editor().app;
    const char* home = app ? app->szHomeDir : "";
    if (!IsDrivePath(home)) {
        // The start needs the home directory as a drive path; say why nothing opens.
        ShowMessageDialog(main, main ? main->EWnd : 0, owner, "Quillpad Error",
                          std::string("The files cannot be opened: the home directory\n") + home + "\nis not a drive path.",
                          0, kButtonsOk);
        return result;
    }
    if (!text.empty()) StartEditor(home, quillpad::Editor().IniDir.c_str(), text.c_str());
    return result;
}

std::string WithDefaultExtension(const std::string& name) {
    // The dot is looked for only behind the last separator: "C:\my.dir\notes" has none there and
    // gets the default extension, while "notes.txt" keeps its own.
    size_t base = name.find_last_of("\\/:");
    base = base == std::string::npos ? 0 : base + 1;
    if (name.find('.', base) != std::string::npos) return name;
    const quillpad::IniSettings& ini = quillpad::Ini();
    LONG index = quillpad::Settings().DefExtension;
    // An index outside the table means no default extension.
    if (index < 0 || index >= quillpad::kExtensionNames) return name;
    // An extension that fills its whole field may have no terminating null, so the length is
    // bounded by the field's size.
    return name + std::string(ini.extensionNames[index], strnlen(ini.extensionNames[index], sizeof ini.extensionNames[index]));
}

namespace {

// Runs the dialog from the name in the record's full-file field and settles
// an existing file with the user; true: save under the field's name.
bool AskSaveName(MainWindow* main, const std::string& title) {
    FILEDLG& fd = Shared().fd;
    EditBuffer* buf = main ? BufferAt(main, main->EBuf) : nullptr;
    HWND owner = DialogOwner(main);
    if (AskFileName(main, title) != DID_OK) return false;
    FreeNameList();
    const LONG eWnd = main ? main->EWnd : 0;
    std::string name = WithDefaultExtension(fd.szFullFile);
    // Checked before the copy, because CopyCut would shorten the name silently and the save would
    // go to a different file.
    if (name.size() >= sizeof fd.szFullFile) {
        ShowMessageDialog(main, eWnd, owner, "Quillpad Error", "The file name is too long:\n" + name, 0, kButtonsOk);
        return false;
    }
    CopyCut(fd.szFullFile, sizeof fd.szFullFile, name);
    bool directory = false;
    if (!PathExists(name, &directory)) return true;  // a new file
    if (directory) {
        ShowMessageDialog(main, eWnd, owner, "Quillpad Error", "File:\n" + name + "\nis a directory.", 0, kButtonsOk);
        return false;
    }
    LONG answer = ShowMessageDialog(main, eWnd, owner, "File exists",
                                    "File:\n" + name + "\nis an existing file.\n\nDo you want to overwrite it?", 0,
                                    kButtonsYesNoCancel);
    if (answer == kAnswerYes) return true;
    // "No" does not lead back to the file dialog: it offers to close the current file instead.
    // Whatever the answer, the function returns false and nothing is saved.
    if (answer == kAnswerNo && buf) {
        if (ShowMessageDialog(main, eWnd, owner, "Quillpad Query", std::string("Close this file?\n\n") + buf->FileName + "?",
                              0, kButtonsYesNo) == kAnswerYes)
            if (EditWindow* w = EditWindowAt(main, main->EWnd)) WinPostMsg(w->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
    }
    return false;
}

}  // namespace

// Proposes the active buffer's own name, or for an unnamed buffer the name left in the record. On
// TRUE the accepted name is in the shared record, where the caller fetches it.
BOOL SaveAsDialog(MainWindow* main, const std::string& title) {
    PrepareFileDialogRecord();
    EditBuffer* buf = main ? BufferAt(main, main->EBuf) : nullptr;
    if (buf && buf->FileName[0]) CopyCut(Shared().fd.szFullFile, sizeof Shared().fd.szFullFile, buf->FileName);
    return AskSaveName(main, title) ? TRUE : FALSE;
}

// Differs from SaveAsDialog in that the proposal comes from the caller and the buffer's name is
// not consulted. The output name is written only after the user accepted.
bool RunSaveAsDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name) {
    PrepareFileDialogRecord();
    if (!proposed.empty()) CopyCut(Shared().fd.szFullFile, sizeof Shared().fd.szFullFile, proposed);
    if (!AskSaveName(main, title)) return false;
    *name = Shared().fd.szFullFile;
    return !name->empty();
}
