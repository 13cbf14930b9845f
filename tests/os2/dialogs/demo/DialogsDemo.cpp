// The dialogs demo program: runs the demo dialog modally on the desktop's
// display (or headless), with help (F1) from the help library beside the
// program. It prints what is done in it as it happens, the panel the help
// window shows ("help: 20", "help: closed") and the dialog's result when
// it ends. With TW_DEMO_POSITIONS set (its tests set it) it prints, once the
// dialog shows, where the tree's record "Idle", the notebook's tab "Colours"
// and the code page combo box are on the screen (X coordinates, y down), so
// that a test can point at them.
#include "tests/os2/dialogs/demo/DemoDialog.h"
#include "os2/internal/Display.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unistd.h>

namespace {

constexpr ULONG kShown = WM_USER + 1;
constexpr ULONG kHelpTimer = 1;
HWND help = 0;
LONG helpShown = 0;  // the panel the help window showed at the last look, 0: none

// Logs the help window's panel when it changes or the window closes.
void LookAtHelp() {
    HWND viewer = HWND(LONGFROMMR(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(HMQW_COVERPAGE, 0), MPVOID)));
    LONG panel = viewer && WinIsWindowVisible(viewer) ? LONG(LONGFROMMR(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID))) : 0;
    if (panel == helpShown) return;
    helpShown = panel;
    demo::AddToLog(panel ? "help: " + std::to_string(panel) : std::string("help: closed"));
}

std::string ProgramDir() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string p = n > 0 ? std::string(path, size_t(n)) : "./x";
    return p.substr(0, p.find_last_of('/'));
}

void PrintRecordPosition(HWND dlg) {
    HWND tree = WinWindowFromID(dlg, demo::kTree);
    QUERYRECORDRECT q{sizeof(q), demo::FindTreeRecord(dlg, "Idle"), FALSE, CMA_TEXT};
    RECTL r{};
    if (!q.pRecord || !WinSendMsg(tree, CM_QUERYRECORDRECT, &r, &q)) return;
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(tree, HWND_DESKTOP, &p, 1);
    std::printf("record %ld %ld\n", long(p.x), long(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.y));
    std::fflush(stdout);
}

// And where the notebook's "Colours" tab is.
void PrintTabPosition(HWND dlg) {
    POINTL p;
    if (!demo::NotebookTabPoint(dlg, "Colours", &p)) return;
    WinMapWindowPoints(WinWindowFromID(dlg, demo::kNotebook), HWND_DESKTOP, &p, 1);
    std::printf("tab %ld %ld\n", long(p.x), long(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.y));
    std::fflush(stdout);
}

// And where the code page combo box's arrow is and the third row of its
// list will be (the list hangs under the field, 16 pixels a row).
void PrintComboPositions(HWND dlg) {
    HWND combo = WinWindowFromID(dlg, demo::kCodePage);
    SWP pos;
    if (!WinQueryWindowPos(combo, &pos)) return;
    for (auto [what, x, y] : {std::tuple{"combo-arrow", pos.cx - 3, pos.cy / 2}, std::tuple{"combo-item", LONG(10), LONG(-(1 + 2 * 16 + 8))}}) {
        POINTL p{x, y};
        WinMapWindowPoints(combo, HWND_DESKTOP, &p, 1);
        std::printf("%s %ld %ld\n", what, long(p.x), long(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.y));
    }
    std::fflush(stdout);
}

MRESULT EXPENTRY ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) WinPostMsg(hwnd, kShown, MPVOID, MPVOID);
    if (msg == kShown) {
        if (std::getenv("TW_DEMO_POSITIONS")) {
            PrintRecordPosition(hwnd);
            PrintTabPosition(hwnd);
            PrintComboPositions(hwnd);
        }
        if (help) WinStartTimer(0, hwnd, kHelpTimer, 100);
        return nullptr;
    }
    if (msg == WM_TIMER && SHORT1FROMMP(mp1) == kHelpTimer) {
        LookAtHelp();
        return nullptr;
    }
    return demo::DemoDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int main() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    os2::CurrentDisplay().SetTitle("Dialogs Demo");
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ProgramDlgProc, NULLHANDLE, demo::kDemoDialog, nullptr);
    if (!dlg) {
        std::fprintf(stderr, "the demo dialog did not load\n");
        return 1;
    }
    demo::EchoLog(stdout);
    help = demo::CreateDemoHelp(hab, dlg, ProgramDir() + "/DLGDEMO.HLP");
    ULONG result = WinProcessDlg(dlg);
    WinStopTimer(0, dlg, kHelpTimer);
    std::printf("result %lu\n", static_cast<unsigned long>(result));
    if (help) WinDestroyHelpInstance(help);
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::ShutdownDisplay();
    return 0;
}
