// qp_dialog_runner: starts the editor on a file, as the file manager does,
// and runs the named dialogs one after the other over its edit window, so
// that each can be tried and driven on a real display before the commands
// that open them exist. The editor runs on the program's main thread.
//
//   qp_dialog_runner [--screenshot PNG] [--shots DIR] [--exit] FILE DIALOG...
//
// --shots writes each modal dialog to DIR/DIALOG.png once it shows, then
// cancels it (a look at every dialog without a user); --screenshot writes
// the screen after the last dialog.
// DIALOG: goto-line, goto-position, strip, quote, fill, find-char, sort,
// translate, message, load-files, load-file, import, save-as, save-block,
// table, buffers. Each result goes to standard output ("goto-line: 120");
// a line chosen in goto-line and an offset in goto-position are shown as
// the text commands show them. The program ends when the editor closes,
// or after the dialogs with --exit.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "editor/dialogs/BuffersDialog.h"
#include "editor/windows/CloseWindows.h"
#include "editor/dialogs/CodePageTable.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/FileDialogs.h"
#include "editor/dialogs/MessageDialog.h"
#include "editor/dialogs/SmallDialogs.h"
#include "editor/startup/launch/StartEditor.h"
#include "os2.h"
#include "os2/internal/Display.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/Main.h"
#include "tarncore/tarncore.h"

namespace {

constexpr ULONG WM_RUN_DIALOGS = WM_USER + 1;

struct Options {
    std::string file, screenshot, shots;
    std::vector<std::string> dialogs;
    bool exitAfter = false;
};
Options options;

// The file manager's blocks, as the stand-in keeps them.
IniData ini{};
AppData app{};
WndData wnd{};
FlagData flag{};
TWData tw{};

MainWindow* Main0() { return MainWindowAt(0); }

HWND runner = 0;
std::string current;  // the dialog that runs now
constexpr ULONG kShotTimer = 1;

void Say(const std::string& name, const std::string& result) {
    std::printf("%s: %s\n", name.c_str(), result.c_str());
    std::fflush(stdout);
}

// Runs one dialog over main window 0's active edit window.
void RunDialog(const std::string& name) {
    current = name;
    if (!options.shots.empty()) WinStartTimer(0, runner, kShotTimer, 500);
    MainWindow* m = Main0();
    if (!m) return Say(name, "no editor window");
    const LONG e = m->EWnd;
    EditWindow* w = EditWindowAt(m, e);
    const HWND owner = w ? w->hWndFrame : m->hWndFrame;
    EditCursor* cur = m->EditCursors[e];
    if (name == "goto-line") {
        LONG line = GoToLineDialog(0, e, owner).Run();
        if (line > 0 && cur) ShowLine(cur, line, 1);  // as the text command: the cursor stays on it
        return Say(name, std::to_string(line));
    }
    if (name == "goto-position") {
        LONG offset = GoToPositionDialog(0, e, owner).Run();
        if (offset >= 0 && cur) {
            GoToOffset(cur, offset, 1, !cur->Hexedit);
            ShowLine(cur, cur->CursorLine, 1);
        }
        return Say(name, std::to_string(offset));
    }
    if (name == "strip") return Say(name, std::to_string(StripCharDialog(0, e, owner).Run()));
    if (name == "quote") return Say(name, std::to_string(QuoteCharDialog(0, e, owner).Run()));
    if (name == "fill") return Say(name, std::to_string(FillCharDialog(0, e, owner).Run()));
    if (name == "find-char") return Say(name, std::to_string(FindCharDialog(0, e, owner).Run()));
    if (name == "sort") return Say(name, std::to_string(SortDialog(0, e, owner).Run()));
    if (name == "translate") {
        TranslateCpDialog d(0, e, owner);
        LONG r = d.Run();
        return Say(name, std::to_string(r) + " " + std::to_string(d.Record.source) + " " + std::to_string(d.Record.target));
    }
    if (name == "message")
        return Say(name, std::to_string(ShowMessageDialog(m, e, owner, "Quillpad Query", "Is this the message dialog?", 0,
                                                          kMessageButtonsYesNoCancel)));
    if (name == "load-files") return Say(name, std::to_string(LoadFilesDialog(m)));
    if (name == "load-file" || name == "import") {
        std::string chosen;
        bool ok = RunLoadFileDialog(m, name == "import" ? kImportTitle : kLoadFileTitle, "", &chosen);
        return Say(name, ok ? chosen : "cancelled");
    }
    if (name == "save-as" || name == "save-block") {
        BOOL ok = SaveAsDialog(m, name == "save-as" ? kSaveAsTitle : kSaveBlockTitle);
        return Say(name, ok ? FileDialogRecord().szFullFile : "cancelled");
    }
    if (name == "table") {
        ShowAsciiTable();
        HWND table = AsciiTableWindow();
        if (!table) return Say(name, "not loaded");
        // Beside the text rather than over it, at the screen's right edge.
        SWP t{};
        WinQueryWindowPos(table, &t);
        WinSetWindowPos(table, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - t.cx, 0, 0, 0, SWP_MOVE);
        // Where the cell of "A" (row 5, column 2) is, from the screen's top
        // left, so that a user or a script can point at it.
        HWND grid = WinWindowFromID(table, kTableGrid);
        SWP g{};
        WinQueryWindowPos(grid, &g);
        POINTL at{g.cx * 3 / 32, g.cy - g.cy * 9 / 32};
        WinMapWindowPoints(grid, HWND_DESKTOP, &at, 1);
        const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        return Say(name, "open, A at " + std::to_string(at.x) + " " + std::to_string(cy - at.y));
    }
    if (name == "buffers") return Say(name, OpenBuffersDialog(m) ? "open" : "not loaded");
    Say(name, "unknown dialog");
}

MRESULT EXPENTRY RunnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_RUN_DIALOGS:
        for (const std::string& name : options.dialogs) RunDialog(name);
        if (!options.screenshot.empty()) {
            WinUpdateWindow(HWND_DESKTOP);
            if (!os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), options.screenshot))
                std::fprintf(stderr, "qp_dialog_runner: the screenshot could not be written\n");
        }
        if (options.exitAfter) WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
        return 0;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kShotTimer) {
            WinStopTimer(0, hwnd, kShotTimer);
            os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), options.shots + "/" + current + ".png");
            if (HWND active = WinQueryActiveWindow(HWND_DESKTOP))
                WinPostMsg(active, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return 0;
    case WM_CLOSE:  // the editor's end, sent to the file manager's editor object
        WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) options.screenshot = argv[++i];
        else if (a == "--shots" && i + 1 < argc) options.shots = argv[++i];
        else if (a == "--exit") options.exitAfter = true;
        else if (a.rfind("--", 0) == 0) return false;
        else if (options.file.empty()) options.file = a;
        else options.dialogs.push_back(a);
    }
    return !options.file.empty();
}

std::string DriveForm(const std::string& path) {
    std::string d = os2::DrivePathOf(std::filesystem::absolute(path).string());
    return d.empty() ? path : d;
}

}  // namespace

int main(int argc, char** argv) {
    if (!Parse(argc, argv)) {
        std::fprintf(stderr, "usage: qp_dialog_runner [--screenshot PNG] [--shots DIR] [--exit] FILE DIALOG...\n");
        return 2;
    }
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ini.cb = sizeof ini;
    ini.ulCheckValue = kTwIniCheckValue;
    app.cb = sizeof app;
    wnd.cb = sizeof wnd;
    flag.cb = sizeof flag;
    const std::string folder = std::filesystem::absolute(options.file).parent_path().string();
    std::snprintf(app.szHomeDir, sizeof app.szHomeDir, "%s", DriveForm(folder).c_str());
    tw.pIniData = TwBlockRef(&ini);
    tw.pAppData = TwBlockRef(&app);
    tw.pWndData = TwBlockRef(&wnd);
    char failed[260] = {};
    if (DosLoadModule(failed, sizeof failed, "QUILLPAD", &tw.hmodEditor) != NO_ERROR) {
        std::fprintf(stderr, "qp_dialog_runner: QUILLPAD could not be loaded\n");
        return 1;
    }
    DosLoadModule(failed, sizeof failed, "TARNCORE", &tw.hmodCore);
    WinRegisterClass(hab, "QpDialogRunner", RunnerProc, 0, 0);
    runner = WinCreateWindow(HWND_OBJECT, "QpDialogRunner", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    wnd.hwndObjEditor = runner;
    SetGlobalVars(&tw);
    // The key file beside the library, the settings in a folder of their own.
    const char* configDir = std::getenv("TW_CONFIG_DIR");
    std::string iniDir = DriveForm(configDir && *configDir ? configDir : folder);
    std::string startDir = DriveForm(QUILLPAD_STARTDIR);
    std::string args = "\"" + DriveForm(options.file) + "\"";
    StartEditor(startDir.c_str(), iniDir.c_str(), args.c_str());
    WinPostMsg(runner, WM_RUN_DIALOGS, MPVOID, MPVOID);
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    if (MainObject()) CloseQuillpad(nullptr);
    WinDestroyWindow(runner);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
