// WinTrackRect: moving or sizing a rectangle by mouse or keyboard in a
// modal loop. The window being tracked follows live.
#include "os2/pm/WindowSystem.h"
#include <algorithm>

using namespace os2::pm;

// Runs a modal message loop that turns mouse moves or arrow keys into changes of ti->rclTrack and
// moves the window along after each one. Apply shifts the whole rectangle or just the flagged
// edges, and Clamp then holds a sized rectangle within the minimum and maximum. The caller reads
// the final rectangle from ti.
static void Clamp(TRACKINFO* ti) {
    RECTL& r = ti->rclTrack;
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    LONG minW = ti->ptlMinTrackSize.x, minH = ti->ptlMinTrackSize.y;
    LONG maxW = ti->ptlMaxTrackSize.x, maxH = ti->ptlMaxTrackSize.y;
    // The edge being dragged gives way and the opposite one stays put. With TF_LEFT, xLeft 100,
    // xRight 150 and a minimum of 80, xLeft becomes 70.
    if (w < minW) { if (ti->fs & TF_LEFT) r.xLeft = r.xRight - minW; else r.xRight = r.xLeft + minW; }
    if (h < minH) { if (ti->fs & TF_BOTTOM) r.yBottom = r.yTop - minH; else r.yTop = r.yBottom + minH; }
    if (maxW > 0 && w > maxW) { if (ti->fs & TF_LEFT) r.xLeft = r.xRight - maxW; else r.xRight = r.xLeft + maxW; }
    if (maxH > 0 && h > maxH) { if (ti->fs & TF_BOTTOM) r.yBottom = r.yTop - maxH; else r.yTop = r.yBottom + maxH; }
}

static void Apply(TRACKINFO* ti, LONG dx, LONG dy) {
    RECTL& r = ti->rclTrack;
    // TF_MOVE is the four edge flags together, so a plain bit test would take a one-edge sizing
    // for a move. A move keeps the size and needs no Clamp.
    if ((ti->fs & TF_MOVE) == TF_MOVE) {
        r = Offset(r, dx, dy);
        return;
    }
    if (ti->fs & TF_LEFT) r.xLeft += dx;
    if (ti->fs & TF_RIGHT) r.xRight += dx;
    if (ti->fs & TF_BOTTOM) r.yBottom += dy;
    if (ti->fs & TF_TOP) r.yTop += dy;
    Clamp(ti);
}

BOOL APIENTRY WinTrackRect(HWND hwnd, HPS, PTRACKINFO ti) {
    auto q = CurrentQueue();
    if (!ti || !q) return FALSE;
    HAB hab = q->hab;
    bool byKeyboard = ti->fs & TF_SETPOINTERPOS;
    // A drag starts where the button went down: the pointer may have moved
    // on already, and those moves are still in the queue.
    POINTL last;
    if (byKeyboard || !WinQueryMsgPos(hab, &last)) WinQueryPointerPos(HWND_DESKTOP, &last);
    HWND oldCapture = WinQueryCapture(HWND_DESKTOP);
    WinSetCapture(HWND_DESKTOP, hwnd);
    RECTL start = ti->rclTrack;
    auto follow = [&] {
        WinSetWindowPos(hwnd, 0, ti->rclTrack.xLeft, ti->rclTrack.yBottom, ti->rclTrack.xRight - ti->rclTrack.xLeft,
                        ti->rclTrack.yTop - ti->rclTrack.yBottom, SWP_MOVE | SWP_SIZE);
    };
    BOOL result = FALSE;
    QMSG m;
    for (bool done = false; !done && WinGetMsg(hab, &m, 0, 0, 0);) {
        switch (m.msg) {
        case WM_MOUSEMOVE:
            if (!byKeyboard) {
                // Apply takes the step since the previous message, not the distance from the
                // start, so last must advance with each move.
                Apply(ti, m.ptl.x - last.x, m.ptl.y - last.y);
                last = m.ptl;
                follow();
            }
            break;
        case WM_BUTTON1UP:
            if (!byKeyboard) { result = TRUE; done = true; }
            break;
        case WM_CHAR: {
            USHORT fs = SHORT1FROMMP(m.mp1), vk = SHORT2FROMMP(m.mp2);
            if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) break;
            LONG kx = ti->cxKeyboard, ky = ti->cyKeyboard;
            // Escape puts the starting rectangle back and leaves result FALSE, so the caller can
            // tell a cancel from a finished drag.
            if (vk == VK_ESC) { ti->rclTrack = start; follow(); done = true; }
            else if (vk == VK_ENTER || vk == VK_NEWLINE) { result = TRUE; done = true; }
            else if (vk == VK_LEFT) { Apply(ti, -kx, 0); follow(); }
            else if (vk == VK_RIGHT) { Apply(ti, kx, 0); follow(); }
            else if (vk == VK_UP) { Apply(ti, 0, ky); follow(); }
            else if (vk == VK_DOWN) { Apply(ti, 0, -ky); follow(); }
            break;
        }
        case WM_TRANSLATEACCEL:
            break;
        default:
            // Other mouse messages are dropped, so no window reacts to them during the drag; the
            // rest, such as paints, are still dispatched.
            if ((m.msg >= WM_MOUSEFIRST && m.msg <= WM_MOUSELAST) || (m.msg >= WM_EXTMOUSEFIRST && m.msg <= WM_EXTMOUSELAST)) break;
            WinDispatchMsg(hab, &m);
        }
    }
    if (m.msg == WM_QUIT) WinPostQueueMsg(q->hmq, WM_QUIT, m.mp1, m.mp2);  // the loop above must not eat the quit
    WinSetCapture(HWND_DESKTOP, oldCapture);
    return result;
}
