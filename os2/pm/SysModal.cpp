// The system-modal window: one top-level window that alone takes keys and
// pointer input while it is set. The input code asks InputAllowedTo.
#include "os2/pm/WindowSystem.h"

namespace os2::pm {

bool InputAllowedTo(HWND hwnd) {
    auto& ws = Ws();
    if (!ws.sysModal || !FindWindow(ws.sysModal)) return true;
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
        if (w->hwnd == ws.sysModal) return true;
    return false;
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL APIENTRY WinSetSysModalWindow(HWND, HWND hwnd) {
    {
        TreeGuard g(TreeLock());
        if (hwnd) {
            Window* w = FindWindow(hwnd);
            if (!w || w->destroying) { SetError(PMERR_INVALID_HWND); return FALSE; }
            if (w->parent != HWND_DESKTOP) { SetError(PMERR_INVALID_PARAMETERS); return FALSE; }
        }
        Ws().sysModal = hwnd;
    }
    if (hwnd) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return TRUE;
}

HWND APIENTRY WinQuerySysModalWindow(HWND) {
    TreeGuard g(TreeLock());
    return Ws().sysModal && FindWindow(Ws().sysModal) ? Ws().sysModal : 0;
}
