/*
 * Follows a drag from window to window by hit-testing each point, and remembers the window last
 * asked so that it can be told when the pointer moves off. A drop asks once more at its final
 * point before it is delivered.
 */
#include "os2/pm/drag/DragTarget.h"

namespace os2::pm {

USHORT DragOperationFromKeys() {
    bool ctrl = WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000;
    bool shift = WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000;
    if (ctrl && shift) return DO_LINK;
    if (ctrl) return DO_COPY;
    if (shift) return DO_MOVE;
    return DO_DEFAULT;
}

bool DragTarget::Over(POINTL desktop) {
    POINTL p = desktop;
    HWND under = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    if (under == HWND_DESKTOP) under = NULLHANDLE;
    if (under != window_) {
        // Leave sends to window_, so it must run before the new window is stored.
        Leave();
        window_ = under;
    }
    info_->xDrop = SHORT(desktop.x);
    info_->yDrop = SHORT(desktop.y);
    if (!window_) return false;
    // An operation of DO_UNKNOWN set by the source is kept; others follow the keys.
    if (info_->usOperation != DO_UNKNOWN) info_->usOperation = DragOperationFromKeys();
    MRESULT r = WinSendMsg(window_, DM_DRAGOVER, MPFROMP(info_), MPFROM2SHORT(SHORT(desktop.x), SHORT(desktop.y)));
    accepted_ = SHORT1FROMMR(r) == DOR_DROP;
    return accepted_;
}

void DragTarget::Leave() {
    if (window_ && WinIsWindow(0, window_)) WinSendMsg(window_, DM_DRAGLEAVE, MPFROMP(info_), nullptr);
    window_ = NULLHANDLE;
    accepted_ = false;
}

HWND DragTarget::Drop(POINTL desktop) {
    if (!Over(desktop)) {
        Leave();
        return NULLHANDLE;
    }
    HWND taker = window_;
    WinSendMsg(taker, DM_DROP, MPFROMP(info_), nullptr);
    window_ = NULLHANDLE;
    return taker;
}

}  // namespace os2::pm
