// The standard file dialog: WinFileDlg runs a dialog made from the standard
// (or the program's) template with a shell procedure that hands every
// message to the program's pfnDlgProc or to WinDefFileDlgProc, which keeps
// the lists in step with the current directory, pattern and type filter
// and turns OK into the chosen names of the FILEDLG record.
#include "os2/dialogs/DialogState.h"
#include "os2/dialogs/FileDialogState.h"
#include "os2/internal/DriveTable.h"
#include "os2/pm/WindowSystem.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <unordered_map>

namespace os2::dlg {

namespace {

// The lock guards the map below. It isn't recursive, so a function that holds it must release it
// before calling FindFileDialog, which takes it again.
std::mutex& StatesLock() {
    static std::mutex m;
    return m;
}
// Dialog window to its state. The map is allocated once and never deleted, so no static destructor
// can remove it while the process is exiting.
std::unordered_map<HWND, std::unique_ptr<FileDialogState>>& States() {
    static auto* states = new std::unordered_map<HWND, std::unique_ptr<FileDialogState>>;
    return *states;
}

LONG Send(HWND dlg, USHORT id, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, id, msg, mp1, mp2)));
}

std::string ItemText(HWND dlg, USHORT id, LONG index) {
    char buf[CCHMAXPATH] = {};
    Send(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof(buf)), buf);
    return buf;
}

// Takes the entry field text without its outer spaces; inner spaces stay, so "  MY FILE.TXT "
// gives "MY FILE.TXT". A field of spaces alone counts as empty.
std::string EntryText(HWND dlg) {
    char buf[CCHMAXPATH] = {};
    WinQueryDlgItemText(dlg, DID_FILENAME_ED, sizeof(buf), buf);
    std::string s = buf;
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Selecting or inserting here can raise WM_CONTROL messages, so callers set st.filling around it
// to keep OnControl from reacting to the dialog's own changes.
void Fill(HWND dlg, USHORT id, const std::vector<std::string>& items) {
    Send(dlg, id, LM_DELETEALL);
    for (const auto& s : items) Send(dlg, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s.c_str()));
}

// Tells the user (unless the program's procedure takes the error itself).
void ShowError(HWND dlg, ULONG code, const std::string& text) {
    // The message goes to the dialog window, so a program's own procedure sees it first. A nonzero
    // answer suppresses the message box; WinDefFileDlgProc answers 0, which lets it appear.
    if (LONGFROMMR(WinSendMsg(dlg, FDM_ERROR, MPFROMLONG(code), MPVOID))) return;
    WinMessageBox(HWND_DESKTOP, dlg, text.c_str(), "File Dialog", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// Compares without regard to case and needs just one matching type. A file that has no types fits
// only when no type filter is set.
bool TypeFits(const std::string& path, const std::string& type) {
    if (type.empty()) return true;
    for (const auto& t : FileTypesOf(path))
        if (strcasecmp(t.c_str(), type.c_str()) == 0) return true;
    return false;
}

// Builds the list texts and st.dirItems in step: item i of the list box stands for the full path
// dirItems[i]. The indented text can't serve as a path, so both must grow together.
void FillDirectories(HWND dlg, FileDialogState& st, const std::vector<std::string>& subdirs) {
    std::vector<std::string> texts;
    st.dirItems.clear();
    // The chain from the root down to the current directory, then its sub-directories.
    std::string path = st.dir.substr(0, 3);
    texts.push_back(path);
    st.dirItems.push_back(path);
    size_t depth = 1;
    // Each part is indented two spaces per level. For C:\OS2\APPS the texts are "C:\", "  OS2" and
    // "    APPS", and depth ends at 3, so sub-directories get six spaces. For a root the loop
    // doesn't run and they get two.
    for (size_t at = 3; at < st.dir.size();) {
        size_t end = st.dir.find('\\', at);
        if (end == std::string::npos) end = st.dir.size();
        std::string part = st.dir.substr(at, end - at);
        path = JoinPath(path, part);
        texts.push_back(std::string(2 * depth++, ' ') + part);
        st.dirItems.push_back(path);
        at = end + 1;
    }
    // Taken before the sub-directories are added, so it is the index of the current directory
    // itself: 2 for C:\OS2\APPS.
    LONG current = LONG(texts.size()) - 1;
    for (const auto& d : subdirs) {
        texts.push_back(std::string(2 * depth, ' ') + d);
        st.dirItems.push_back(JoinPath(st.dir, d));
    }
    Fill(dlg, DID_DIRECTORY_LB, texts);
    Send(dlg, DID_DIRECTORY_LB, LM_SELECTITEM, MPFROMSHORT(current), MPFROMSHORT(TRUE));
}

// Expects an upper-case letter, as only the item's side is folded. If no item has that letter, the
// selection stays as it was.
void SelectDrive(HWND dlg, char letter) {
    LONG n = Send(dlg, DID_DRIVE_CB, LM_QUERYITEMCOUNT);
    for (LONG i = 0; i < n; ++i)
        if (std::toupper(UCHAR(ItemText(dlg, DID_DRIVE_CB, i)[0])) == letter) {
            Send(dlg, DID_DRIVE_CB, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
            return;
        }
}

// Reads the current directory into the lists; false when it cannot be read.
bool Refill(HWND dlg, FileDialogState& st) {
    std::vector<std::string> dirs, files;
    // Failure is reported before any list is touched, so the lists still show the old contents and
    // st.filling is unchanged.
    if (!ListDirectory(st.dir, st.pattern, &dirs, &files)) return false;
    st.filling = true;
    FillDirectories(dlg, st, dirs);
    // Either filter hides a file; with FDS_FILTERUNION a file shows when one of them fits.
    bool unite = (st.fd->fl & FDS_FILTERUNION) && !st.type.empty() && st.pattern != "*";
    std::vector<std::string> byName, all;
    // Files in byName passed the pattern; the second listing supplies the ones that only the type
    // could admit. With no type, or with the pattern "*", one filter passes everything and a union
    // would show every file, so the plain rule applies: both filters must fit.
    if (unite) {
        byName = files;
        ListDirectory(st.dir, "*", &dirs, &all);
        files = all;
    }
    std::vector<std::string> shown;
    for (const auto& f : files) {
        std::string full = JoinPath(st.dir, f);
        // With the union, pattern *.TXT and type Bitmap, A.TXT is shown by its name and B.BMP if
        // its type is Bitmap. Without the union, nameFits stays false and the type decides among
        // the files the pattern let through.
        bool nameFits = unite && std::find(byName.begin(), byName.end(), f) != byName.end();
        if (!nameFits && !TypeFits(full, st.type)) continue;
        // The program's procedure has the last word on each file that passed the filters; zero
        // hides it. The second parameter is null when no type filter is set.
        if (!LONGFROMMR(WinSendMsg(dlg, FDM_FILTER, const_cast<char*>(f.c_str()), st.type.empty() ? nullptr : const_cast<char*>(st.type.c_str()))))
            continue;
        shown.push_back(f);
    }
    Fill(dlg, DID_FILES_LB, shown);
    SelectDrive(dlg, st.dir[0]);
    st.filling = false;
    return true;
}

// Moves to a directory (or keeps the current one when it cannot be read).
bool ChangeDir(HWND dlg, FileDialogState& st, const std::string& dir) {
    std::string before = st.dir;
    st.dir = dir;
    if (Refill(dlg, st)) return true;
    st.dir = before;
    // Fills the lists again from the directory that was current before, which also selects its
    // drive again after a failed change of drive.
    Refill(dlg, st);
    ShowError(dlg, FDS_ERR_INVALID_PATHFILE, "The directory " + dir + " cannot be read.");
    return false;
}

// Where a run starts: the directory, the pattern and the entry field text
// from szFullFile, the initial drive and the current directories.
void StartPoint(const FILEDLG& fd, FileDialogState& st, std::string* entry) {
    std::string s = fd.szFullFile;
    // A path that starts with a slash is turned into a drive path by its directory part, and the
    // last part is joined on again, so it may be a wildcard or a file that doesn't exist yet. If
    // no drive covers the directory, the name is dropped and the run starts in the current
    // directory.
    if (!s.empty() && s[0] == '/') {
        size_t slash = s.find_last_of('/');
        std::string dir = DrivePathOf(slash == 0 ? "/" : s.substr(0, slash));
        s = dir.empty() ? "" : JoinPath(dir, s.substr(slash + 1));
    }
    char drive = fd.pszIDrive && std::isalpha(UCHAR(fd.pszIDrive[0])) ? char(std::toupper(UCHAR(fd.pszIDrive[0]))) : CurrentDrive();
    std::string here = CurrentDirOfDrive(drive);
    if (here.empty()) here = CurrentDirOfDrive(CurrentDrive());
    std::string full = s.empty() ? "" : FullPathOf(here, s);
    st.pattern = "*";
    if (full.empty()) {
        st.dir = here;
        return;
    }
    std::string name = full.size() > 3 ? full.substr(full.find_last_of('\\') + 1) : "";
    if (IsDirectory(full)) {
        st.dir = full;
    } else {
        // C:\DOCS\*.TXT gives the directory C:\DOCS, with *.TXT as both pattern and entry text.
        // C:\DOCS\A.TXT gives the same directory and the entry A.TXT, but the pattern stays "*".
        st.dir = ParentOf(full);
        if (HasWildcard(name)) st.pattern = name;
        *entry = name;
    }
    // A directory that is gone: the nearest one above it that is there.
    while (!IsDirectory(st.dir) && st.dir.size() > 3) st.dir = ParentOf(st.dir);
    if (!IsDirectory(st.dir)) st.dir = here;
}

// Moves the dialog without resizing it. When centred, a dialog 300 wide in a parent 400 wide gets
// x = 50, and the record's x and y are ignored.
void Place(HWND dlg, const FILEDLG& fd) {
    SWP me = {};
    WinQueryWindowPos(dlg, &me);
    HWND parent = WinQueryWindow(dlg, QW_PARENT);
    RECTL r{};
    WinQueryWindowRect(parent ? parent : HWND_DESKTOP, &r);
    LONG x = fd.x, y = fd.y;
    if (fd.fl & FDS_CENTER) {
        x = (r.xRight - r.xLeft - me.cx) / 2;
        y = (r.yTop - r.yBottom - me.cy) / 2;
    }
    WinSetWindowPos(dlg, 0, x, y, 0, 0, SWP_MOVE);
}

MRESULT OnInitDlg(HWND dlg, FileDialogState& st) {
    FILEDLG& fd = *st.fd;
    std::string entry;
    StartPoint(fd, st, &entry);
    st.type = fd.pszIType ? fd.pszIType : "";
    Place(dlg, fd);
    // One less than the buffers that receive the text, which leaves room for the terminating zero.
    Send(dlg, DID_FILENAME_ED, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1));
    WinSetDlgItemText(dlg, DID_FILENAME_ED, entry.c_str());
    std::vector<std::string> drives;
    if (fd.papszIDriveList) {
        for (PSZ* d = *fd.papszIDriveList; *d; ++d) drives.push_back(*d);
    } else {
        for (char c : MappedDriveLetters()) drives.push_back(std::string(1, c) + ":");
    }
    // This item must stay first: index 0 means "no type filter" to OnControl, and typeIndex 0
    // means "not found in the program's list" below.
    std::vector<std::string> types = {"<All Files>"};
    LONG typeIndex = 0;
    if (fd.papszITypeList)
        for (PSZ* t = *fd.papszITypeList; *t; ++t) {
            types.push_back(*t);
            if (!st.type.empty() && strcasecmp(*t, st.type.c_str()) == 0) typeIndex = LONG(types.size() - 1);
        }
    // An initial type missing from the program's list is added at the end, so that the selected
    // item agrees with st.type. With the list Text, Bitmap and the type Icon, it becomes item 3.
    if (!st.type.empty() && !typeIndex) {
        types.push_back(st.type);
        typeIndex = LONG(types.size() - 1);
    }
    // Without the flag, selecting the type would reach OnControl and refill the lists before the
    // set-up is finished.
    st.filling = true;
    Fill(dlg, DID_DRIVE_CB, drives);
    Fill(dlg, DID_FILTER_CB, types);
    Send(dlg, DID_FILTER_CB, LM_SELECTITEM, MPFROMSHORT(typeIndex), MPFROMSHORT(TRUE));
    st.filling = false;
    // If the starting directory can't be read, the current directory of the current drive takes
    // its place.
    if (!Refill(dlg, st)) {
        st.dir = CurrentDirOfDrive(CurrentDrive());
        Refill(dlg, st);
    }
    if (HWND ef = WinWindowFromID(dlg, DID_FILENAME_ED)) {
        WinSetFocus(HWND_DESKTOP, ef);
        Send(dlg, DID_FILENAME_ED, EM_SETSEL, MPFROM2SHORT(0, CCHMAXPATH));
        // TRUE tells the dialog manager that the focus has been set here, so it must not move it
        // to the first control.
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

std::vector<std::string> SelectedFiles(HWND dlg) {
    std::vector<std::string> names;
    // Each query continues after the index last returned, and a negative answer ends the walk.
    for (LONG i = Send(dlg, DID_FILES_LB, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); i >= 0;
         i = Send(dlg, DID_FILES_LB, LM_QUERYSELECTION, MPFROMSHORT(i)))
        names.push_back(ItemText(dlg, DID_FILES_LB, i));
    return names;
}

// Builds the array that the caller frees with WinFreeFileDlgList. The extra zeroed slot is the
// terminator, and because the whole array starts zeroed, a half-built one can be freed the same
// way. Each name has a zeroed buffer of CCHMAXPATH bytes, so a longer name is cut but still
// terminated.
PAPSZ NameList(const std::vector<std::string>& names) {
    auto** list = static_cast<PSZ*>(std::calloc(names.size() + 1, sizeof(PSZ)));
    if (!list) return nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        list[i] = static_cast<PSZ>(std::calloc(CCHMAXPATH, 1));
        if (!list[i]) {
            WinFreeFileDlgList(reinterpret_cast<PAPSZ>(list));
            return nullptr;
        }
        std::strncpy(list[i], names[i].c_str(), CCHMAXPATH - 1);
    }
    return reinterpret_cast<PAPSZ>(list);
}

// Ends the run with the chosen names (fully qualified), once the dialog
// procedure accepted the first one.
void Choose(HWND dlg, FileDialogState& st, const std::vector<std::string>& names, LONG source) {
    // Needs at least one name. A zero answer leaves the dialog open and the record's results
    // untouched.
    if (!LONGFROMMR(WinSendMsg(dlg, FDM_VALIDATE, const_cast<char*>(names[0].c_str()), MPFROM2SHORT(source, 0)))) return;
    FILEDLG& fd = *st.fd;
    if (fd.fl & FDS_MULTIPLESEL) {
        fd.papszFQFilename = NameList(names);
        if (!fd.papszFQFilename) {
            ShowError(dlg, FDS_ERR_OUT_OF_MEMORY, "Out of memory.");
            return;
        }
    }
    std::strncpy(fd.szFullFile, names[0].c_str(), CCHMAXPATH - 1);
    fd.szFullFile[CCHMAXPATH - 1] = 0;
    fd.ulFQFCount = ULONG(names.size());
    fd.lSRC = source;
    // Must be set before the dialog is dismissed, because WinFileDlg takes a zero lReturn to mean
    // that it was closed without a choice.
    fd.lReturn = DID_OK;
    WinDismissDlg(dlg, DID_OK);
}

MRESULT OnOk(HWND dlg, FileDialogState& st) {
    std::string text = EntryText(dlg);
    if (st.fd->fl & FDS_MULTIPLESEL) {
        auto picked = SelectedFiles(dlg);
        // The list selection counts only if the entry field is empty or names one of the selected
        // files. With A.TXT and B.TXT selected, the entry A.TXT returns both, while typing C.TXT
        // overrides the selection and goes on as typed text.
        bool fromList = !picked.empty() && (text.empty() || std::find(picked.begin(), picked.end(), text) != picked.end());
        if (fromList) {
            for (auto& p : picked) p = JoinPath(st.dir, p);
            Choose(dlg, st, picked, FDS_LBSELECTION);
            return nullptr;
        }
    }
    if (text.empty()) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return nullptr;
    }
    if (text[0] == '/') {
        std::string drivePath = DrivePathOf(text);
        if (drivePath.empty()) {
            ShowError(dlg, FDS_ERR_INVALID_PATHFILE, "The path " + text + " is on no drive.");
            return nullptr;
        }
        text = drivePath;
    }
    std::string full = FullPathOf(st.dir, text);
    if (full.empty()) {
        ShowError(dlg, FDS_ERR_INVALID_PATHFILE, "The path or file name " + text + " is not valid.");
        return nullptr;
    }
    std::string name = full.size() > 3 ? full.substr(full.find_last_of('\\') + 1) : "";
    // A wildcard changes the view and leaves the dialog open: SUB\*.TXT typed in C:\DOCS lists
    // C:\DOCS\SUB with the pattern *.TXT. The pattern is set before ChangeDir because Refill reads
    // it.
    if (HasWildcard(name)) {
        std::string before = st.pattern;
        st.pattern = name;
        if (!ChangeDir(dlg, st, ParentOf(full))) st.pattern = before;
        return nullptr;
    }
    // A directory is entered, not chosen. The entry field then shows the active pattern, or
    // nothing for "*".
    if (IsDirectory(full)) {
        if (ChangeDir(dlg, st, full)) WinSetDlgItemText(dlg, DID_FILENAME_ED, st.pattern == "*" ? "" : st.pattern.c_str());
        return nullptr;
    }
    // Only the parent directory has to exist, so the name of a new file is accepted.
    if (!IsDirectory(ParentOf(full))) {
        ShowError(dlg, FDS_ERR_INVALID_PATHFILE, "The path " + ParentOf(full) + " does not exist.");
        return nullptr;
    }
    // The source is the list box only when exactly one file is selected and the entry still equals
    // it.
    bool fromList = SelectedFiles(dlg).size() == 1 && SelectedFiles(dlg)[0] == text;
    Choose(dlg, st, {full}, fromList ? FDS_LBSELECTION : FDS_EFSELECTION);
    return nullptr;
}

MRESULT OnCommand(HWND dlg, FileDialogState& st, USHORT id) {
    switch (id) {
    case DID_OK: return OnOk(dlg, st);
    case DID_CANCEL:
        st.fd->lReturn = DID_CANCEL;
        WinDismissDlg(dlg, DID_CANCEL);
        return nullptr;
    default: return nullptr;  // Apply and the program's own buttons end nothing
    }
}

MRESULT OnControl(HWND dlg, FileDialogState& st, USHORT id, USHORT code) {
    if (st.filling) return nullptr;
    // A drop-down list reports its choice as CBN_LBSELECT (4) when it is a combo box, as LN_SELECT when a list box.
    char cls[8] = {};
    WinQueryClassName(WinWindowFromID(dlg, id), sizeof(cls), cls);
    bool picked = std::strcmp(cls, "#2") == 0 ? code == 4 : code == LN_SELECT;
    switch (id) {
    case DID_FILES_LB: {
        auto names = SelectedFiles(dlg);
        // The first selected name is copied to the entry field before OnOk runs, since OnOk reads
        // its text from there.
        if (!names.empty() && (code == LN_SELECT || code == LN_ENTER)) WinSetDlgItemText(dlg, DID_FILENAME_ED, names[0].c_str());
        if (code == LN_ENTER) return OnOk(dlg, st);
        return nullptr;
    }
    case DID_DIRECTORY_LB: {
        LONG i = Send(dlg, DID_DIRECTORY_LB, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
        // Merely selecting a directory does nothing; LN_ENTER moves to it. The index is checked
        // against dirItems before it is used.
        if (code == LN_ENTER && i >= 0 && size_t(i) < st.dirItems.size()) ChangeDir(dlg, st, st.dirItems[size_t(i)]);
        return nullptr;
    }
    case DID_DRIVE_CB: {
        LONG i = Send(dlg, DID_DRIVE_CB, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
        if (!picked || i < 0) return nullptr;
        char letter = char(std::toupper(UCHAR(ItemText(dlg, DID_DRIVE_CB, i)[0])));
        // Choosing the drive already shown keeps the current directory.
        if (letter == st.dir[0]) return nullptr;
        std::string dir = CurrentDirOfDrive(letter);
        if (dir.empty() || !IsDirectory(dir)) {
            ShowError(dlg, FDS_ERR_DRIVE_ERROR, std::string("Drive ") + letter + ": cannot be read.");
            // The drop-down already shows the unreadable drive, so the old one is selected again,
            // with the flag keeping that change from coming back here.
            st.filling = true;
            SelectDrive(dlg, st.dir[0]);
            st.filling = false;
            return nullptr;
        }
        ChangeDir(dlg, st, dir);
        return nullptr;
    }
    case DID_FILTER_CB: {
        LONG i = Send(dlg, DID_FILTER_CB, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
        if (!picked || i < 0) return nullptr;
        st.type = i == 0 ? "" : ItemText(dlg, DID_FILTER_CB, i);
        Refill(dlg, st);
        return nullptr;
    }
    default: return nullptr;
    }
}

MRESULT EXPENTRY FileDlgShellProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        auto st = std::make_unique<FileDialogState>();
        st->fd = static_cast<PFILEDLG>(mp2);
        // Lets the program's own procedure reach its FILEDLG through the window pointer.
        WinSetWindowPtr(hwnd, QWL_USER, st->fd);
        // The guard ends with this block, before FindFileDialog locks the same mutex. The state is
        // registered before WM_INITDLG is passed on, since the default procedure needs it to fill
        // the dialog.
        std::lock_guard<std::mutex> g(StatesLock());
        States()[hwnd] = std::move(st);
    }
    FileDialogState* st = FindFileDialog(hwnd);
    // Messages that arrive before WM_INITDLG find no state and go to WinDefFileDlgProc, which
    // hands them to WinDefDlgProc.
    PFNWP proc = st && st->fd->pfnDlgProc ? st->fd->pfnDlgProc : WinDefFileDlgProc;
    MRESULT r = proc(hwnd, msg, mp1, mp2);
    // The state is removed only after the procedure has handled WM_DESTROY, so it can still be
    // used there.
    if (msg == WM_DESTROY) {
        std::lock_guard<std::mutex> g(StatesLock());
        States().erase(hwnd);
    }
    return r;
}

}  // namespace

// The returned pointer remains usable after the lock is released, because the map holds each state
// by unique_ptr and growing the map doesn't move it. It ends when the shell procedure has
// processed WM_DESTROY.
FileDialogState* FindFileDialog(HWND hwnd) {
    std::lock_guard<std::mutex> g(StatesLock());
    auto it = States().find(hwnd);
    return it == States().end() ? nullptr : it->second.get();
}

}  // namespace os2::dlg

using namespace os2::dlg;

MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FileDialogState* st = FindFileDialog(hwnd);
    if (!st) return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd, *st);
    case WM_COMMAND: return OnCommand(hwnd, *st, SHORT1FROMMP(mp1));
    case WM_CONTROL: return OnControl(hwnd, *st, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    // The defaults show every file and accept every choice; a program changes that by answering
    // these messages in its own procedure.
    case FDM_FILTER:
    case FDM_VALIDATE: return MRFROMLONG(TRUE);
    case FDM_ERROR: return MRFROMLONG(0);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// Returns 0 on failure, with the reason in lSRC when there is a record. A modal run returns TRUE
// and leaves the outcome in lReturn; a modeless one returns the window handle at once.
HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
    if (!pfild) return 0;
    pfild->lReturn = 0;
    pfild->lSRC = FDS_SUCCESSFUL;
    pfild->ulFQFCount = 0;
    pfild->papszFQFilename = nullptr;
    pfild->sEAType = -1;
    if (pfild->cbSize != sizeof(FILEDLG)) {
        pfild->lSRC = FDS_ERR_INVALID_VERSION;
        return 0;
    }
    if (pfild->fl & FDS_CUSTOM && !pfild->usDlgId) {
        pfild->lSRC = FDS_ERR_INVALID_CUSTOM_HANDLE;
        return 0;
    }
    os2::DialogTemplate t;
    if (!FileDialogTemplate(*pfild, &t)) {
        pfild->lSRC = FDS_ERR_DIALOG_LOAD_ERROR;
        return 0;
    }
    HWND dlg = LoadDialogFromTemplate(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, FileDlgShellProc, t, pfild);
    if (!dlg) {
        pfild->lSRC = FDS_ERR_DIALOG_LOAD_ERROR;
        return 0;
    }
    // The state keeps a pointer to the caller's record, so for a modeless dialog the record must
    // live as long as the window.
    if (pfild->fl & FDS_MODELESS) {
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        return dlg;
    }
    WinProcessDlg(dlg);
    // Dismissing a dialog hides it but doesn't destroy it. The check covers a window that was
    // already destroyed during the run.
    if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
    if (!pfild->lReturn) pfild->lReturn = DID_CANCEL;  // closed some other way
    return HWND(TRUE);
}

// Frees each name up to the null terminator and then the array, matching how NameList allocated
// them. A null list gives FALSE.
BOOL APIENTRY WinFreeFileDlgList(PAPSZ papszFQFilename) {
    if (!papszFQFilename) return FALSE;
    PSZ* list = *papszFQFilename;
    for (size_t i = 0; list[i]; ++i) std::free(list[i]);
    std::free(list);
    return TRUE;
}
