// AppSetFocus, CenterDialog and CenterWindow.
#include "shared/DialogPlacement.h"
#include "shared/Globals.h"
#include <cstdlib>

using namespace tw;

// Gives focus to windows of the main window's family and centres dialogs and windows. AppSetFocus
// ignores the request while the focus flag is off or the shared data is absent. The two centring
// functions work from current sizes and only move the window, so its size stays as it was.
extern "C" void APIENTRY AppSetFocus(HWND hwnd) {
    FlagData* flag = Flag();
    WndData* wnd = Wnd();
    if (!hwnd || !flag || !flag->fFocusChanges || !wnd) return;
    HWND frame = wnd->hwndFrame;
    // Only windows of the main window's family: its descendants, the
    // windows it owns, and the children of those.
    bool family = WinIsChild(hwnd, frame) || WinQueryWindow(hwnd, QW_OWNER) == frame ||
                  WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_OWNER) == frame;
    if (family) WinSetFocus(HWND_DESKTOP, hwnd);
}

extern "C" BOOL APIENTRY CenterDialog(HWND hwndRef, HWND hwndDlg, LONG dx, LONG dy) {
    if (!hwndRef || !hwndDlg) return FALSE;
    LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    SWP ref{};
    RECTL dlg{};
    WinQueryWindowPos(hwndRef, &ref);
    WinQueryWindowRect(hwndDlg, &dlg);
    LONG dlgCx = dlg.xRight - dlg.xLeft, dlgCy = dlg.yTop - dlg.yBottom;
    // The offsets keep the dialog's edge a border inside the reference.
    LONG limitX = ref.cx / 2 - border - dlgCx / 2, limitY = ref.cy / 2 - border - dlgCy / 2;
    // With a reference 600 wide, a border of 4 and a dialog 200 wide, limitX is 300 - 4 - 100 =
    // 196, so a dx of 500 becomes 196 and -500 becomes -196.
    if (std::labs(dx) > limitX) dx = dx >= 0 ? limitX : -limitX;
    if (std::labs(dy) > limitY) dy = dy >= 0 ? limitY : -limitY;
    AppData* app = App();
    HWND desktop = WinQueryDesktopWindow(app ? app->hab : 0, 0);
    bool onDesktop = WinQueryWindow(hwndDlg, QW_PARENT) == desktop;
    // A dialog that is a child of the desktop needs the reference's own position added; for
    // another parent the origin counts as 0.
    LONG x = (onDesktop ? ref.x : 0) + ref.cx / 2 + dx - dlgCx / 2;
    LONG y = (onDesktop ? ref.y : 0) + ref.cy / 2 + dy - dlgCy / 2;
    return WinSetWindowPos(hwndDlg, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ZORDER);
}

extern "C" BOOL APIENTRY CenterWindow(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - (r.xRight - r.xLeft)) / 2;
    LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - (r.yTop - r.yBottom)) / 2;
    return WinSetWindowPos(hwnd, 0, x, y, 0, 0, SWP_MOVE | SWP_ACTIVATE);
}
