// Window positions: WinSetWindowPos and friends, minimize/maximize/restore,
// z-order, mapping of points, update locking, rectangle helpers.
#include "os2/pm/Focus.h"
#include "os2/pm/Painting.h"
#include "os2/pm/controls/Frame.h"
#include "os2/pm/WindowSystem.h"
#include <algorithm>

using namespace os2::pm;

// Fills in the position a state change (minimize, maximize, restore) means.
static void ApplyStateChange(Window* w, SWP& swp) {
    // Both flags are read before the style changes, so every test below sees the state the window
    // is leaving.
    bool minimized = w->style & WS_MINIMIZED, maximized = w->style & WS_MAXIMIZED;
    auto saveRestore = [&] {
        // A window that goes from maximized to minimized keeps the rectangle saved earlier, so a
        // later restore returns to the normal size and not to the maximized one.
        if (minimized || maximized) return;
        // SWP lists its fields as fl, cy, cx, y, x, so heights come before widths in every
        // initializer here.
        w->restore = SWP{0, w->cy, w->cx, w->y, w->x, 0, w->hwnd, 0, 0};
        w->hasRestore = true;
    };
    if (swp.fl & SWP_MAXIMIZE) {
        saveRestore();
        Window* p = FindWindow(w->parent);
        LONG b = FrameBorderWidth(w->hwnd);
        // The border is pushed outside the parent on all four sides: with a parent of 640 x 480
        // and b = 4 the window goes to (-4, -4) with size 648 x 488.
        swp.x = -b;
        swp.y = -b;
        swp.cx = (p ? p->cx : w->cx) + 2 * b;
        swp.cy = (p ? p->cy : w->cy) + 2 * b;
        // Without these flags WinSetWindowPos would drop the computed rectangle when the caller
        // asked only for the state change.
        swp.fl |= SWP_MOVE | SWP_SIZE;
        w->style = (w->style & ~ULONG(WS_MINIMIZED)) | WS_MAXIMIZED;
    } else if (swp.fl & SWP_MINIMIZE) {
        saveRestore();
        // Minimizing changes only the style; the rectangle in swp stays as the caller or the
        // current window gave it.
        w->style = (w->style & ~ULONG(WS_MAXIMIZED)) | WS_MINIMIZED;
    } else if (swp.fl & SWP_RESTORE) {
        // A window in neither state, or without a saved rectangle, keeps its position.
        if ((minimized || maximized) && w->hasRestore) {
            swp.x = w->restore.x;
            swp.y = w->restore.y;
            swp.cx = w->restore.cx;
            swp.cy = w->restore.cy;
            swp.fl |= SWP_MOVE | SWP_SIZE;
        }
        w->style &= ~ULONG(WS_MINIMIZED | WS_MAXIMIZED);
    }
}

// Works in steps: complete the request under the tree lock, let the window adjust it unlocked,
// apply it under the lock, then send the notifications unlocked. No lock may be held while a
// window procedure runs.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
    bool stateChange = fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
    bool wasMinimized = false;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) { SetError(PMERR_INVALID_HWND); return FALSE; }
        // Must be read before ApplyStateChange alters the style; the second locked block compares
        // against it.
        wasMinimized = w->style & WS_MINIMIZED;
        // Values the caller did not ask to change are filled from the window, so
        // WM_ADJUSTWINDOWPOS is shown a complete rectangle.
        if (!(swp.fl & SWP_SIZE)) { swp.cx = w->cx; swp.cy = w->cy; }
        if (!(swp.fl & SWP_MOVE)) { swp.x = w->x; swp.y = w->y; }
        if (stateChange) ApplyStateChange(w, swp);
    }
    // The procedure gets swp itself and may rewrite it, flags included. That is why the code below
    // tests swp.fl and not fl.
    if (!(swp.fl & SWP_NOADJUST) && (swp.fl & (SWP_SIZE | SWP_MOVE)))
        WinSendMsg(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), MPVOID);
    // Clamped after the adjustment, so a negative size from the caller or from the procedure
    // becomes 0.
    swp.cx = std::max<LONG>(swp.cx, 0);
    swp.cy = std::max<LONG>(swp.cy, 0);
    SWP old{};
    bool showChanged = false, nowVisible = false, wasShowing = false;
    RECTL oldRect{0, 0, 0, 0};
    {
        TreeGuard g(TreeLock());
        // The lock was free during the message, so the window may be gone and the earlier pointer
        // must not be reused.
        Window* w = FindWindow(hwnd);
        if (!w) return FALSE;
        // The old position, visibility and desktop rectangle must be taken before the fields are
        // overwritten; they say what to repaint where the window was.
        old = SWP{0, w->cy, w->cx, w->y, w->x, 0, hwnd, 0, 0};
        wasShowing = IsShowing(w) && !wasMinimized;
        oldRect = WindowRectOnDesktop(w);
        if (swp.fl & SWP_SIZE) { w->cx = swp.cx; w->cy = swp.cy; }
        if (swp.fl & SWP_MOVE) { w->x = swp.x; w->y = swp.y; }
        if ((swp.fl & SWP_ZORDER) && swp.hwndInsertBehind != hwnd)
            if (Window* p = FindWindow(w->parent)) ZOrderChild(p, hwnd, swp.hwndInsertBehind);
        bool wasVisible = w->style & WS_VISIBLE;
        if (swp.fl & SWP_SHOW) w->style |= WS_VISIBLE;
        // Applied after SWP_SHOW, so a call with both flags hides the window.
        if (swp.fl & SWP_HIDE) w->style &= ~ULONG(WS_VISIBLE);
        nowVisible = w->style & WS_VISIBLE;
        // Compared before minimizing or restoring touches the visible bit, so those changes alone
        // send no WM_SHOW.
        showChanged = wasVisible != nowVisible;
        bool minimizedNow = w->style & WS_MINIMIZED;
        if (minimizedNow && !wasMinimized) w->style &= ~ULONG(WS_VISIBLE);  // a minimized window shows no contents
        if (!minimizedNow && wasMinimized && (swp.fl & SWP_RESTORE)) w->style |= WS_VISIBLE;
        bool changed = (swp.fl & (SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_HIDE)) || stateChange;
        if (changed && !(swp.fl & SWP_NOREDRAW)) {
            // The tree already holds the new geometry, so this reaches whatever now shows in the
            // old area. The window's own new area follows.
            if (wasShowing) InvalidateDesktopArea(oldRect);
            if (IsShowing(w)) InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
        }
        RefreshPresentationSpaces();
    }
    if (showChanged) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(nowVisible ? TRUE : FALSE), MPVOID);
    if ((swp.fl & (SWP_SIZE | SWP_MOVE)) || stateChange) {
        // The message carries two positions: [0] is the new one, [1] the old one with no flags.
        SWP pair[2] = {swp, old};
        pair[0].fl = swp.fl;
        WinSendMsg(hwnd, WM_WINDOWPOSCHANGED, MPFROMP(pair), MPFROMLONG(swp.fl));
    }
    if (swp.fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    if ((swp.fl & (SWP_HIDE | SWP_MINIMIZE | SWP_DEACTIVATE)) || (showChanged && !nowVisible)) AfterFrameHidden(hwnd);
    return TRUE;
}

// Applies the entries one by one in array order. A failed entry does not stop or undo the others,
// it only makes the result FALSE; entries with a null handle are skipped.
BOOL APIENTRY WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
    if (!pswp && cswp) return FALSE;
    BOOL ok = TRUE;
    for (ULONG i = 0; i < cswp; ++i)
        if (pswp[i].hwnd && !WinSetWindowPos(pswp[i].hwnd, pswp[i].hwndInsertBehind, pswp[i].x, pswp[i].y, pswp[i].cx,
                                             pswp[i].cy, pswp[i].fl))
            ok = FALSE;
    return ok;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w || !pswp) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // Reports the sibling directly above: with children A, B, C from the top, B gives A, and A
    // gives HWND_TOP.
    HWND above = HWND_TOP;
    if (Window* p = FindWindow(w->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        if (it != p->children.end() && it != p->children.begin()) above = *(it - 1);
    }
    // These flags describe the present state. Passed back to WinSetWindowPos they would act as
    // requests to minimize, maximize or hide.
    ULONG fl = 0;
    if (w->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
    if (!(w->style & WS_VISIBLE)) fl |= SWP_HIDE;
    *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, above, hwnd, 0, 0};
    return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w || !prcl) { SetError(PMERR_INVALID_HWND); return FALSE; }
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    TreeGuard g(TreeLock());
    Window* from = FindWindow(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window* to = FindWindow(hwndTo ? hwndTo : HWND_DESKTOP);
    if (!from || !to) { SetError(PMERR_INVALID_HWND); return FALSE; }
    if (!prgptl || cwpt < 0) return FALSE;
    // Maps by way of the desktop: with origins (100, 50) and (30, 20), the point (5, 5) becomes
    // (75, 35).
    POINTL a = WindowOriginOnDesktop(from), b = WindowOriginOnDesktop(to);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += a.x - b.x;
        prgptl[i].y += a.y - b.y;
    }
    return TRUE;
}

BOOL APIENTRY WinLockWindowUpdate(HWND, HWND hwndLockUpdate) {
    TreeGuard g(TreeLock());
    HWND before = Ws().lockedUpdate;
    if (hwndLockUpdate && !FindWindow(hwndLockUpdate)) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // Set before the invalidation below, which finds nothing to update inside a window that is
    // still locked.
    Ws().lockedUpdate = hwndLockUpdate;
    // The old window and its children collected no update areas while locked, so the whole of it
    // is repainted.
    if (before && before != hwndLockUpdate)
        if (Window* w = FindWindow(before)) InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
    RefreshPresentationSpaces();
    return TRUE;
}

BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // As in PM: the visible bit goes without repainting, and comes back with it.
    if (fEnable) {
        // The bit must be set first, since IsShowing tests it here and on each ancestor.
        w->style |= WS_VISIBLE;
        if (IsShowing(w)) InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
    } else {
        w->style &= ~ULONG(WS_VISIBLE);
    }
    RefreshPresentationSpaces();
    return TRUE;
}

BOOL APIENTRY WinIsWindowUpdateEnabled(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    // A hidden ancestor makes this FALSE even if the window's own visible bit is set.
    return w && IsShowing(w);
}

BOOL APIENTRY WinSetRect(HAB, PRECTL p, LONG l, LONG b, LONG r, LONG t) {
    if (!p) return FALSE;
    *p = RECTL{l, b, r, t};
    return TRUE;
}
BOOL APIENTRY WinSetRectEmpty(HAB, PRECTL p) { return p ? (*p = RECTL{0, 0, 0, 0}, TRUE) : FALSE; }
// A null rectangle counts as empty.
BOOL APIENTRY WinIsRectEmpty(HAB, const RECTL* p) { return !p || RectEmpty(*p); }
BOOL APIENTRY WinPtInRect(HAB, const RECTL* r, const POINTL* p) {
    // Left and bottom edges are inside, right and top are outside: in 0..10, 0 hits and 10 misses.
    return r && p && p->x >= r->xLeft && p->x < r->xRight && p->y >= r->yBottom && p->y < r->yTop;
}
BOOL APIENTRY WinIntersectRect(HAB, PRECTL d, const RECTL* a, const RECTL* b) {
    if (!d || !a || !b) return FALSE;
    *d = Intersect(*a, *b);
    return !RectEmpty(*d);
}
BOOL APIENTRY WinUnionRect(HAB, PRECTL d, const RECTL* a, const RECTL* b) {
    if (!d || !a || !b) return FALSE;
    *d = Union(*a, *b);
    return !RectEmpty(*d);
}
BOOL APIENTRY WinOffsetRect(HAB, PRECTL p, LONG cx, LONG cy) { return p ? (*p = Offset(*p, cx, cy), TRUE) : FALSE; }
// Negative amounts shrink: {10, 10, 20, 20} by -2 gives {12, 12, 18, 18}. Nothing stops the edges
// from crossing.
BOOL APIENTRY WinInflateRect(HAB, PRECTL p, LONG cx, LONG cy) {
    if (!p) return FALSE;
    *p = RECTL{p->xLeft - cx, p->yBottom - cy, p->xRight + cx, p->yTop + cy};
    return TRUE;
}
BOOL APIENTRY WinCopyRect(HAB, PRECTL d, const RECTL* s) { return d && s ? (*d = *s, TRUE) : FALSE; }
BOOL APIENTRY WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
    return a && b && a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}
