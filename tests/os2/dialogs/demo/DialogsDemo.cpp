// The dialogs demo program: runs the demo dialog modally on the desktop's
// display (or headless) and prints what was done in it when it ends. Once
// the dialog shows, it prints where the tree's record "Idle" and the
// notebook's tab "Colours" are on the screen (X coordinates, y down) so
// that a test can point at them.
#include "DemoDialog.h"
#include "os2/internal/Display.h"
#include <cstdio>

namespace {

constexpr ULONG kShown = WM_USER + 1;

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

MRESULT EXPENTRY ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) WinPostMsg(hwnd, kShown, MPVOID, MPVOID);
    if (msg == kShown) {
        PrintRecordPosition(hwnd);
        PrintTabPosition(hwnd);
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
    ULONG result = WinProcessDlg(dlg);
    for (const auto& line : demo::DemoLog()) std::printf("%s\n", line.c_str());
    std::printf("result %lu\n", static_cast<unsigned long>(result));
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::ShutdownDisplay();
    return 0;
}
