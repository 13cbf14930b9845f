// DrgDrag: the modal loop of a drag on the source's thread. It follows the
// pointer, asks each window under it with DM_DRAGOVER, and ends with
// DM_DROP over a window that accepted, or DM_DRAGLEAVE when the drag is
// refused or cancelled (Esc).
#include "os2/pm/drag/DragTarget.h"
#include "os2/pmdrag.h"

namespace {

ULONG TerminateMessage(LONG vk) {
    switch (vk) {
    case VK_BUTTON1: return WM_BUTTON1UP;
    case VK_BUTTON3: return WM_BUTTON3UP;
    default: return WM_BUTTON2UP;  // VK_BUTTON2 and the system's drag button
    }
}

bool IsMouseMessage(ULONG msg) {
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_EXTMOUSEFIRST && msg <= WM_EXTMOUSELAST) ||
           msg == WM_BEGINDRAG || msg == WM_ENDDRAG;
}

void ShowPointer(bool droppable) {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, droppable ? SPTR_ARROW : SPTR_ILLEGAL, FALSE));
}

}  // namespace

extern "C" HWND APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE, ULONG, LONG vkTerminate, PVOID) {
    HAB hab = WinQueryAnchorBlock(hwndSource);
    if (!WinIsWindow(hab, hwndSource) || DrgQueryDragitemCount(pdinfo) == 0) return NULLHANDLE;
    pdinfo->hwndSource = hwndSource;
    const ULONG endMsg = TerminateMessage(vkTerminate);

    HWND oldCapture = WinQueryCapture(HWND_DESKTOP);
    WinSetCapture(HWND_DESKTOP, hwndSource);
    os2::pm::DragTarget target(pdinfo);
    POINTL at;
    WinQueryPointerPos(HWND_DESKTOP, &at);
    ShowPointer(target.Over(at));

    HWND dropped = NULLHANDLE;
    QMSG m;
    for (bool done = false; !done && WinGetMsg(hab, &m, 0, 0, 0);) {
        if (m.msg == WM_MOUSEMOVE) {
            ShowPointer(target.Over(m.ptl));
        } else if (m.msg == endMsg) {
            dropped = target.Drop(m.ptl);
            done = true;
        } else if (m.msg == WM_CHAR) {
            USHORT fs = SHORT1FROMMP(m.mp1), vk = SHORT2FROMMP(m.mp2);
            if (!(fs & KC_VIRTUALKEY)) continue;
            if (vk == VK_ESC && !(fs & KC_KEYUP)) {
                target.Leave();
                done = true;
            } else if ((vk == VK_ENTER || vk == VK_NEWLINE) && !(fs & KC_KEYUP)) {
                WinQueryPointerPos(HWND_DESKTOP, &at);
                dropped = target.Drop(at);
                done = true;
            } else if (vk == VK_CTRL || vk == VK_SHIFT) {
                WinQueryPointerPos(HWND_DESKTOP, &at);
                ShowPointer(target.Over(at));  // the operation follows the modifier keys
            }
        } else if (!IsMouseMessage(m.msg) && m.msg != WM_TRANSLATEACCEL) {
            WinDispatchMsg(hab, &m);
        }
    }
    if (m.msg == WM_QUIT) {
        target.Leave();
        WinPostQueueMsg(HMQ_CURRENT, WM_QUIT, m.mp1, m.mp2);  // the loop must not eat the quit
    }
    WinSetCapture(HWND_DESKTOP, oldCapture);
    ShowPointer(true);
    return dropped;
}

extern "C" HPS APIENTRY DrgGetPS(HWND hwnd) { return WinGetPS(hwnd); }
extern "C" BOOL APIENTRY DrgReleasePS(HPS hps) { return WinReleasePS(hps); }

extern "C" MRESULT APIENTRY DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(hwnd, msg, mp1, mp2);
}

extern "C" BOOL APIENTRY DrgPostTransferMsg(HWND hwnd, ULONG msg, PDRAGTRANSFER pdxfer, ULONG fl, ULONG, BOOL) {
    return WinPostMsg(hwnd, msg, MPFROMP(pdxfer), MPFROMLONG(fl));
}
