// The program object: start-up, commands and the services the windows share.
#include "host/HostApp.h"
#include <cstdio>
#include "host/FilterCheck.h"
#include "host/HostIds.h"
#include "host/MenuTable.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/internal/Display.h"
#include "os2/internal/DriveTable.h"
#include "os2/pmdlg.h"
#include "os2/pmfiledlg.h"
#include "os2/pmhelp.h"
#include "os2/prf.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace host;

namespace {

// The folder of the running executable, or "." when the link cannot be read. readlink writes no
// terminating zero, so the string is built from the returned length.
std::string ProgramDir() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, size_t(n));
    return path.substr(0, path.find_last_of('/'));
}

// An unset HOME and an empty one are treated alike: both give the root folder.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

}  // namespace

namespace {
std::atomic<bool> shotRequested{false};  // set by a signal handler
}

// Only sets a flag, as little else is permitted inside a signal handler; TakeRequestedScreenshot
// does the drawing and file work later.
void RequestScreenshot() { shotRequested = true; }

// The picture is written under a temporary name in the same folder and then renamed, so a reader
// of path finds either the previous picture or the complete new one, not half of one.
bool WriteScreenshot(const std::string& path) {
    std::string part = path + ".part";
    return os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), part) && std::rename(part.c_str(), path.c_str()) == 0;
}

void TakeRequestedScreenshot(HostApp& app) {
    // exchange clears the flag as it reads it, so a request is served once; without a screenshot
    // path it is simply dropped.
    if (shotRequested.exchange(false) && !app.options.screenshot.empty()) WriteScreenshot(app.options.screenshot);
}

// Brings a path into drive form. Text with a colon in second place, such as "C:\\home", is
// returned unchanged; a relative path gets the current folder in front and goes through the
// function once more. An empty path therefore means the current folder.
std::string DriveForm(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        if (path.size() >= 2 && path[1] == ':') return path;
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return path;
        return DriveForm(std::string(cwd) + "/" + path);
    }
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist; the path is then converted with its links
    // unresolved. When no drive form results, the caller gets its own text back.
    std::string linux = realpath(path.c_str(), resolved) ? resolved : path;
    std::string drive = os2::DrivePathOf(linux);
    return drive.empty() ? path : drive;
}

namespace {

// The files the user picks in the open dialog; none when cancelled.
std::vector<std::string> ChooseFiles(HWND owner, const char* title) {
    FILEDLG dlg{};
    dlg.cbSize = sizeof dlg;
    dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER | FDS_MULTIPLESEL;
    dlg.pszTitle = const_cast<PSZ>(title);
    std::strcpy(dlg.szFullFile, "*");
    std::vector<std::string> files;
    if (!WinFileDlg(HWND_DESKTOP, owner, &dlg) || dlg.lReturn != DID_OK) return files;
    for (ULONG i = 0; i < dlg.ulFQFCount && dlg.papszFQFilename; ++i) files.push_back((*dlg.papszFQFilename)[i]);
    // When the dialog returns no list of names, the single choice is taken from szFullFile.
    if (files.empty() && dlg.szFullFile[0]) files.push_back(dlg.szFullFile);
    // The names have been copied into strings by now, so the dialog's list can be given back.
    if (dlg.papszFQFilename) WinFreeFileDlgList(dlg.papszFQFilename);
    return files;
}

}  // namespace

// Brings the program up in dependency order: the core library, the shared blocks, the main window,
// help, then the libraries that receive the blocks. Without the core, the main window or the
// core's consent it returns false with a text in error. The editor and the connections window are
// optional: their failure is only printed.
bool HostApp::Start(HAB hab, HMQ hmq, const HostOptions& opts, std::string* error) {
    hab_ = hab;
    options = opts;
    if (!core.Load(error)) return false;
    blocks.Fill(core, options.homeDir, options.logDir);
    blocks.app->hab = hab;
    blocks.app->hmodMsg = 0;  // the program's own message table
    blocks.tw->hmodCore = core.hmod;
    std::string editorError;
    // The program runs on without the editor; hmod stays 0 when the module could not be loaded,
    // and the steps below test that.
    if (!quillpad.Load(&editorError)) std::fprintf(stderr, "tarnhost: %s\n", editorError.c_str());
    blocks.tw->hmodEditor = quillpad.hmod;
    IniData* ini = blocks.ini.get();
    ini->fDlgCloseButtons = 1;
    ini->fScrollTreeOnSelect = 1;
    // The array is indexed by the character code of the drive letter, so drive A uses element 65,
    // not 0 or 1.
    for (char c = 'A'; c <= 'Z'; ++c)
        ini->aulFindAttr[int(c)] = FILE_DIRECTORY | FILE_ARCHIVED | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;
    DosCreateMutexSem(nullptr, &blocks.app->hmtxTreeSearch, 0, FALSE);
    if (!main.Create(hab, *this)) {
        *error = "the main window could not be created";
        return false;
    }
    std::string library = ProgramDir() + "/TARNHOST.HLP";
    HELPINIT init{};
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_FROM_RESOURCE(kHelpTable);
    init.pszHelpWindowTitle = const_cast<PSZ>("Tarnwell/2 Help");
    init.pszHelpLibraryName = library.data();
    help = WinCreateHelpInstance(hab, &init);
    if (help) WinAssociateHelpInstance(help, main.frame);
    blocks.wnd->hwndHelp = help;
    // The core receives the blocks only now, when the main window exists and the help handle has
    // been entered in them.
    ULONG start = core.SetDLLGlobalVars(blocks.ini.get(), blocks.app.get(), blocks.size.get(), blocks.wnd.get(),
                                        blocks.flag.get(), blocks.tw.get(), blocks.bbl.get(), core.hmod);
    if (start == kTwMbidCancel || start == kTwMbidError) {
        *error = "TARNCORE refused the program's blocks (" + std::to_string(start) + ")";
        return false;
    }
    // The editor's signals of its end: a queue element and a semaphore; and
    // the middle button through its input hook.
    TWData* tw = blocks.tw.get();
    tw->HookInput = 1;
    HQUEUE queue = 0;
    // The process id in the name gives each running copy of the program a queue of its own.
    if (DosCreateQueue(&queue, QUE_FIFO, ("\\QUEUES\\TARNHOST" + std::to_string(::getpid())).c_str()) == NO_ERROR)
        tw->hqManager = queue;
    HEV closed = 0;
    if (DosCreateEventSem(nullptr, &closed, 0, FALSE) == NO_ERROR) tw->hevEditorClosed = closed;
    // The queue and the semaphore are in the block before the editor is handed it.
    if (quillpad.hmod) quillpad.SetGlobalVars(tw);
    // With a null editor OpenFiles returns false, which the view and edit commands turn into a
    // message.
    editor.UseEditor(quillpad.hmod ? &quillpad : nullptr, options.homeDir);
    std::string why;
    // The member is set only after Load has succeeded, so a non-null connections is a loaded one.
    if (auto monitor = std::make_unique<ConnectionsWindow>(); monitor->Load(hab, blocks, &why))
        connections = std::move(monitor);
    else
        std::fprintf(stderr, "tarnhost: %s\n", why.c_str());
    // Entry 1 belongs to the main thread; RegisterThread searches from entry 2 and so cannot take
    // it.
    ThreadEntry& mainEntry = blocks.app->aThreads[1];
    mainEntry.tid = 1;
    mainEntry.hab = hab;
    mainEntry.hmq = hmq;
    mainEntry.counted = 1;
    std::strcpy(mainEntry.szText, "Main");
    core.GetCountryInfo();
    core.AddAbout(main.frame);
    main.StartBubbleHelp(*this);
    os2::CurrentDisplay().SetTitle("Tarnwell/2");
    // The timer runs only when there is a path to write a picture to.
    if (!options.screenshot.empty()) WinStartTimer(hab, main.object, kShotTimer, 100);
    SetActivePane(panes[0]);
    // Last, because it opens folders and may post errors, which needs the windows and the core
    // ready.
    LoadState();
    return true;
}

// Takes things down roughly in reverse of Start. The state is saved while the frame and the panes
// still exist, since SaveState reads the window position and their folders.
void HostApp::Stop() {
    connections.reset();  // its window ends before the program's
    if (saveOnExit) SaveState();
    if (WndData* wnd = blocks.wnd.get(); wnd && wnd->hwndAbout) {
        WinDestroyWindow(wnd->hwndAbout);
        wnd->hwndAbout = 0;
    }
    for (DirPane& pane : panes) pane.Destroy();
    if (help) WinDestroyHelpInstance(help);
    help = 0;
    main.Destroy();
    blocks.Release(core);
    // These handles are closed after the windows have gone and the blocks were released to the
    // core. Zeroing them marks them as closed.
    if (TWData* tw = blocks.tw.get()) {
        if (tw->hqManager) DosCloseQueue(tw->hqManager);
        if (tw->hevEditorClosed) DosCloseEventSem(tw->hevEditorClosed);
        tw->hqManager = 0;
        tw->hevEditorClosed = 0;
    }
    if (blocks.app->hmtxTreeSearch) DosCloseMutexSem(blocks.app->hmtxTreeSearch);
    blocks.app->hmtxTreeSearch = 0;
}

// True when the program can end at once. With editor windows open it asks the editor to close and
// returns false; the answer arrives later as kWmEditorClosed and leads to EditorCloseAnswered.
// While that answer is pending, further attempts to exit are turned down.
bool HostApp::MayExit() {
    if (exitAsked) return false;  // the editor's questions are up
    if (!editor.EditorOpen()) return true;
    exitAsked = editor.RequestClose(main.client, kWmEditorClosed);
    // RequestClose returns false when there is nothing to wait for, such as an editor that ended
    // in the meantime; then the exit goes ahead.
    return !exitAsked;
}

// A kept editor window (ended false) calls off the exit and only clears the flag, so that the user
// can try again.
void HostApp::EditorCloseAnswered(bool ended) {
    exitAsked = false;
    if (ended) WinPostMsg(main.client, WM_QUIT, MPVOID, MPVOID);
}

DirPane& HostApp::ActivePane() {
    WndData* wnd = blocks.wnd.get();
    // The first pane is also the answer when no pane has been made active yet.
    return wnd->hwndActiveDir == panes[1].window ? panes[1] : panes[0];
}

// Records the pane in the shared window block, where ActivePane reads it back, and colours both
// status fields so that the active one stands out.
void HostApp::SetActivePane(DirPane& pane) {
    WndData* wnd = blocks.wnd.get();
    bool changed = wnd->hwndActiveDir != pane.window;
    wnd->hwndActiveDir = pane.window;
    // An existing focus window is kept; the file list is only the starting value.
    if (!wnd->hwndFocus) wnd->hwndFocus = pane.files;
    blocks.wnd->hwndFocusUp = pane.tree;
    blocks.wnd->hwndFocusDown = pane.files;
    for (DirPane& p : panes) {
        ULONG back = &p == &pane ? 0xC8D8F0 : 0xCCCCCC;
        WinSetPresParam(p.status, PP_BACKGROUNDCOLOR, sizeof back, &back);
    }
    // The count field shows the active pane's drive.
    if (changed && pane.data.ulDrive <= 26) {
        // drives has 27 elements, so 26 is the highest drive number that can index it. The old
        // count is cleared before the new one is requested.
        WinSetWindowText(main.dirCount, "");
        core.UpdateDirData(&pane.data, &pane.drives[pane.data.ulDrive]);
    }
}

// Finds the pane by address: data must point to the member inside a pane, and a copy of it gives
// null.
DirPane* HostApp::PaneOf(const DirWndData* data) {
    for (DirPane& p : panes)
        if (data == &p.data) return &p;
    return nullptr;
}

void HostApp::Command(USHORT id) {
    switch (id) {
        case kCmdAbout: return OpenAbout();
        case kCmdCloseNoSave:
            // Set before the close is posted, since Stop reads it to decide whether to save.
            saveOnExit = false;
            WinPostMsg(main.frame, WM_CLOSE, MPVOID, MPVOID);
            return;
        case kCmdPaneToFront: {
            SWP swp{};
            WinQueryWindowPos(main.frame, &swp);
            // SWP_RESTORE is added only for a minimized window, so a maximized one comes to the
            // front without shrinking.
            ULONG fl = SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW | ((swp.fl & SWP_MINIMIZE) ? SWP_RESTORE : 0);
            WinSetWindowPos(main.frame, HWND_TOP, 0, 0, 0, 0, fl);
            WinSetFocus(HWND_DESKTOP, ActivePane().files);
            return;
        }
        case kCmdSize: return StartSizeCount();
        default:
            // Other commands come from the menu table; an id that is not in it is ignored.
            if (const MenuEntry* e = MenuEntryOf(id)) e->action(*this);
            return;
    }
}

// Keeps to one About window: a second call brings the open one to the front. WinIsWindow is asked
// as well because the stored handle can outlive its window.
void HostApp::OpenAbout() {
    WndData* wnd = blocks.wnd.get();
    if (wnd->hwndAbout && WinIsWindow(0, wnd->hwndAbout)) {
        WinSetWindowPos(wnd->hwndAbout, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        return;
    }
    wnd->hwndAbout = WinLoadDlg(HWND_DESKTOP, main.frame, core.AboutDlgProc, 0, kDlgAbout, blocks.app.get());
    if (wnd->hwndAbout) WinSetWindowPos(wnd->hwndAbout, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
}

std::string HostApp::CurrentObject() {
    DirPane& pane = ActivePane();
    std::string file = pane.CurrentFile();
    // With no file under the cursor, the command applies to the folder shown.
    return file.empty() ? pane.folder : file;
}

// Shows the file in the one information dialog, reusing it when it is open and belongs to the file
// manager. False when an export is missing, the path is empty or the dialog cannot be loaded.
bool HostApp::OpenFileInfo(const std::string& path) {
    using UpdateFn = void(APIENTRY*)(HWND, PCSZ);
    auto proc = reinterpret_cast<PFNWP>(ResolveExport("TARNCORE", 22, nullptr));
    auto update = reinterpret_cast<UpdateFn>(ResolveExport("TARNCORE", 23, nullptr));
    if (!proc || !update || path.empty()) return false;
    std::string shown = DriveForm(path);
    WndData* wnd = blocks.wnd.get();
    TWData* tw = blocks.tw.get();
    if (wnd->hwndFileInfo && WinIsWindow(0, wnd->hwndFileInfo)) {
        // A zero FileInfoLink marks the file manager's own dialog, which can simply be given the
        // new file.
        if (!tw->FileInfoLink) {
            update(wnd->hwndFileInfo, shown.c_str());
            WinSetWindowPos(wnd->hwndFileInfo, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
            return true;
        }
        // The editor's dialog (its Set button disabled, following an edit
        // window) closes; the file manager's own takes its place.
        WinSendMsg(wnd->hwndFileInfo, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    // Cleared for the new dialog, so that the next call takes the update branch above.
    tw->FileInfoLink = 0;
    // The dialog is handed a pointer into a local string, which is valid only until this function
    // returns.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.frame, proc, core.hmod, kDlgFileInfo, const_cast<char*>(shown.c_str()));
    if (dlg && WinIsWindow(0, dlg)) WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
    return dlg != 0;
}

void HostApp::SelectionChanged(const std::string& path) {
    using UpdateFn = void(APIENTRY*)(PCSZ, HWND);
    HWND viewer = blocks.wnd->hwndEAViewer;
    // Without an open viewer a change of selection costs nothing more than this test.
    if (!viewer || !WinIsWindow(0, viewer)) return;
    if (auto update = reinterpret_cast<UpdateFn>(ResolveExport("TARNCORE", 27, nullptr))) update(path.c_str(), viewer);
}

// Works like OpenFileInfo with a single viewer window, but the update export takes the path first
// and the window second; the two function types must not be exchanged.
bool HostApp::OpenEAViewer(const std::string& path) {
    using UpdateFn = void(APIENTRY*)(PCSZ, HWND);
    auto proc = reinterpret_cast<PFNWP>(ResolveExport("TARNCORE", 26, nullptr));
    auto update = reinterpret_cast<UpdateFn>(ResolveExport("TARNCORE", 27, nullptr));
    if (!proc || !update || path.empty()) return false;
    std::string shown = DriveForm(path);
    WndData* wnd = blocks.wnd.get();
    if (wnd->hwndEAViewer && WinIsWindow(0, wnd->hwndEAViewer)) {
        update(shown.c_str(), wnd->hwndEAViewer);
        WinSetWindowPos(wnd->hwndEAViewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        return true;
    }
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.frame, proc, core.hmod, kDlgEAViewer, const_cast<char*>(shown.c_str()));
    if (dlg && WinIsWindow(0, dlg)) WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
    return dlg != 0;
}

void HostApp::PostError(const std::string& text) {
    // The text goes through "%s", so a percent sign in a file name is not read as a format, and it
    // is cut to the size of the buffer.
    std::snprintf(blocks.app->szError, sizeof blocks.app->szError, "%s", text.c_str());
    core.PostErrorMsg(0, TRUE, 2);
}

void HostApp::PostInfo(const std::string& text) {
    std::snprintf(blocks.app->szInfo, sizeof blocks.app->szInfo, "%s", text.c_str());
    core.PostInfoMsg(0, FALSE, TRUE, TRUE);
}

void HostApp::ViewFile(const std::string& path) {
    if (!editor.OpenFiles({path}, true)) PostInfo("Viewing needs the editor, which is not installed: " + path);
}

void HostApp::EditFile(const std::string& path) {
    if (!editor.OpenFiles({path})) PostInfo("Editing needs the editor, which is not installed: " + path);
}

void HostApp::EditOrViewCurrent(bool readOnly) {
    std::vector<std::string> files;
    if (std::string current = ActivePane().CurrentFile(); !current.empty()) files.push_back(current);
    else files = ChooseFiles(main.frame, readOnly ? "View" : "Edit");
    if (!files.empty() && !editor.OpenFiles(files, readOnly)) PostInfo("The editor is not installed.");
}

// Shows a file in the active pane: opens its folder, then puts the cursor on it. A folder, or a
// name that cannot be queried, is reported instead.
void HostApp::ShowFile(const std::string& path) {
    std::string file = DriveForm(path);
    FILESTATUS3 st{};
    size_t cut = file.find_last_of('\\');
    if (DosQueryPathInfo(file.c_str(), FIL_STANDARD, &st, sizeof st) != NO_ERROR || (st.attrFile & FILE_DIRECTORY) ||
        cut == std::string::npos) {
        PostError("Not a file: " + path.substr(0, 200));
        return;
    }
    DirPane& pane = ActivePane();
    std::string error;
    // The root keeps its backslash: "C:\\a.txt" is cut at 2 and gives "C:\\", while
    // "C:\\home\\a.txt" is cut at 7 and gives "C:\\home".
    std::string folder = cut <= 2 ? file.substr(0, 3) : file.substr(0, cut);
    if (!pane.GoTo(folder, &error)) return PostError(error);
    // The file was found on disk above, so its absence from the list is put down to the filter.
    if (!pane.SelectFile(file.substr(cut + 1))) PostError("The filter hides " + path.substr(0, 200));
    WinSetFocus(HWND_DESKTOP, pane.files);
}

// Enters a thread in the first free entry from 2 to 39, free meaning a tid of 0. False when all
// are taken; the thread is then neither listed nor counted.
bool HostApp::RegisterThread(TID tid, HAB hab, HMQ hmq, const char* name) {
    AppData* app = blocks.app.get();
    for (ULONG i = 2; i < 40; ++i) {
        ThreadEntry& e = app->aThreads[i];
        if (e.tid) continue;
        e.tid = tid;
        e.hab = hab;
        e.hmq = hmq;
        e.counted = 1;
        std::snprintf(e.szText, sizeof e.szText, "%s", name);
        __atomic_add_fetch(&app->ulThreadCnt, 1, __ATOMIC_SEQ_CST);
        core.UpdateThreadDisplay();
        return true;
    }
    return false;
}

void HostApp::UnregisterThread(TID tid) {
    AppData* app = blocks.app.get();
    for (ULONG i = 2; i < 40; ++i)
        if (app->aThreads[i].tid == tid) {
            // Zeroing the entry sets its tid to 0, which makes it free for RegisterThread again.
            std::memset(static_cast<void*>(&app->aThreads[i]), 0, sizeof(ThreadEntry));
            __atomic_sub_fetch(&app->ulThreadCnt, 1, __ATOMIC_SEQ_CST);
        }
    core.UpdateThreadDisplay();
}

// Restores the window position, filters and folders. For each pane the folder from the options
// comes first, then the saved one, then the home folder; only a failing folder from the options is
// reported.
void HostApp::LoadState() {
    HINI ini = PrfOpenProfile(hab_, "TARNWELL.INI");
    auto text = [&](const char* key) -> std::string {
        char buf[CCHMAXPATH] = {};
        // A profile that did not open and a missing key both give an empty text, so the defaults
        // below apply.
        if (!ini || !PrfQueryProfileString(ini, "Tarnwell", key, "", buf, sizeof buf)) return {};
        return buf;
    };
    LONG x = 40, y = 40, cx = 900, cy = 560;
    // Numbers that cannot be read leave their defaults standing.
    if (std::string pos = text("Position"); !pos.empty()) std::sscanf(pos.c_str(), "%d %d %d %d", &x, &y, &cx, &cy);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // The size is limited before the position, which depends on it: on a screen 1024 wide, a width
    // of 900 leaves x between 0 and 124. The inner max keeps each upper bound from falling below
    // the lower one, as clamp requires.
    cx = std::clamp<LONG>(cx, 300, std::max<LONG>(sw, 300));
    cy = std::clamp<LONG>(cy, 200, std::max<LONG>(sh, 200));
    x = std::clamp<LONG>(x, 0, std::max<LONG>(sw - cx, 0));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(sh - cy, 0));
    WinSetWindowPos(main.frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    const std::string saved[2] = {text("Pane1Folder"), text("Pane2Folder")};
    const std::string filters[2] = {text("Pane1Filter"), text("Pane2Filter")};
    if (ini) PrfCloseProfile(ini);
    const std::string wanted[2] = {options.dir, options.other};
    for (int i = 0; i < 2; ++i) {
        std::string reason;
        // A filter given in the options applies to the first pane only and takes precedence over
        // the saved one.
        std::string filter = i == 0 && !options.filter.empty() ? options.filter : filters[i];
        // The filter is stored before GoTo, so the first listing already uses it. Saved texts are
        // checked too, since the profile may hold anything.
        if (CheckFilterText(filter, &reason)) panes[i].filter = filter;
        else PostError("Filter not taken: " + reason);
        std::string error;
        bool shown = false;
        if (!wanted[i].empty()) {
            shown = panes[i].GoTo(wanted[i], &error);
            if (!shown) PostError(error);
        }
        if (!shown && !saved[i].empty()) shown = panes[i].GoTo(saved[i], &error);
        if (!shown) panes[i].GoTo(HomeFolder(), &error);
    }
    WinSetFocus(HWND_DESKTOP, panes[0].files);
}

void HostApp::SaveState() {
    HINI ini = PrfOpenProfile(hab_, "TARNWELL.INI");
    if (!ini) return;
    SWP swp{};
    WinQueryWindowPos(main.frame, &swp);
    // A minimized or maximized window does not have its normal size, so the position saved earlier
    // is left in the profile.
    if (!(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) {
        char pos[64];
        std::snprintf(pos, sizeof pos, "%ld %ld %ld %ld", long(swp.x), long(swp.y), long(swp.cx), long(swp.cy));
        PrfWriteProfileString(ini, "Tarnwell", "Position", pos);
    }
    // These keys must match the ones LoadState reads.
    PrfWriteProfileString(ini, "Tarnwell", "Pane1Folder", panes[0].folder.c_str());
    PrfWriteProfileString(ini, "Tarnwell", "Pane2Folder", panes[1].folder.c_str());
    PrfWriteProfileString(ini, "Tarnwell", "Pane1Filter", panes[0].filter.c_str());
    PrfWriteProfileString(ini, "Tarnwell", "Pane2Filter", panes[1].filter.c_str());
    PrfCloseProfile(ini);
}
