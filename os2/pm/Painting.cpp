// Update regions and painting: WinBeginPaint/WinEndPaint, WinGetPS,
// invalidation, WinUpdateWindow and WinScrollWindow.
#include "os2/pm/Painting.h"
#include "os2/pm/Cursor.h"
#include "os2/internal/Display.h"
#include "os2/internal/WindowPS.h"
#include "os2/pmgpi.h"
#include <cstring>
#include <functional>

namespace os2::pm {

namespace {
// A window presentation space handed out: by WinGetPS on any thread (worker
// threads paint views too) or by WinBeginPaint. Its visible rectangles follow
// the window whichever thread moves or covers it.
struct PaintPS {
    HWND hwnd;
    bool ours;          // made here, destroyed at release
    bool inPaint;       // from WinBeginPaint
    RECTL bounds;       // desktop area it may touch, to show when done
    Region paintArea;   // in a paint: the update area it may draw in, window coordinates
};
// A PS made here stays listed until it is released. One the caller supplied to WinBeginPaint stays
// after WinEndPaint too, so that it keeps following the window, and leaves when its window is
// forgotten.
std::unordered_map<HPS, PaintPS> presentationSpaces;  // tree lock
}  // namespace

// Expects vis in desktop coordinates, as it clips drawing on the desktop surface. The origin is
// what maps the window's own coordinates onto it.
static WindowPSInfo InfoFor(Window* w, const Region& vis) {
    WindowPSInfo info;
    info.surface = &CurrentDisplay().Desktop();
    info.origin = WindowOriginOnDesktop(w);
    info.visible = vis.Rects();
    info.window = w->hwnd;
    return info;
}

void ForgetPresentationSpacesOf(HWND hwnd) {
    for (auto it = presentationSpaces.begin(); it != presentationSpaces.end();) {
        if (it->second.hwnd == hwnd) {
            // A PS still out (a worker's, say) ends here: its later calls
            // fail on the stale handle, and the cursor is no longer held
            // off for it.
            if (it->second.ours || it->second.inPaint) ShowCursorAgain();
            if (it->second.ours) DestroyWindowPS(it->first);
            it = presentationSpaces.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives every PS handed out the window's visible region now (for one in a
// paint, only the part of its update area still visible). A PS of another
// thread is updated under its own lock; no thread holds a PS lock while it
// waits for the tree lock, so this cannot deadlock.
void RefreshPresentationSpaces() {
    for (auto& [hps, ps] : presentationSpaces) {
        Window* w = FindWindow(ps.hwnd);
        if (!w) continue;
        Region vis = VisibleRegion(w);
        if (ps.inPaint) {
            // The area is kept in window coordinates so that it can be placed anew after a move.
            // If the origin goes from (100,100) to (200,100), an area of (10,10)-(50,50) shifts
            // from (110,110)-(150,150) to (210,110)-(250,150) on the desktop.
            Region area = ps.paintArea;
            POINTL o = WindowOriginOnDesktop(w);
            area.Offset(o.x, o.y);
            area.Intersect(vis);
            vis = area;
        }
        ps.bounds = vis.Bounds();
        UpdateWindowPS(hps, InfoFor(w, vis));
    }
}

}  // namespace os2::pm

using namespace os2;
using namespace os2::pm;

// Turns the window's pending update region into the clipping of a PS and marks the window as
// painted. WinEndPaint must follow, as it shows the result and brings the cursor back.
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return 0; }
    Region vis = VisibleRegion(w);
    Region paint = w->update;
    POINTL o = WindowOriginOnDesktop(w);
    // The update region is in window coordinates and the visible region in desktop ones, so it is
    // shifted before the two are cut. With the origin at (100,50), an update of (0,0)-(20,20)
    // becomes (100,50)-(120,70).
    paint.Offset(o.x, o.y);
    paint.Intersect(vis);
    if (prclPaint) {
        // Reported in window coordinates and limited to the window's size, but not to its visible
        // part, so it can be larger than what the PS lets through.
        RECTL b = w->update.Bounds();
        *prclPaint = Intersect(b, RECTL{0, 0, w->cx, w->cy});
    }
    // Copied before the clear below, because RefreshPresentationSpaces needs it to clip again if
    // windows move during the paint.
    Region area = w->update;
    w->update.Clear();
    if (w->queue) w->queue->needPaint.erase(hwnd);
    HideCursorIn(paint.Bounds());
    auto info = InfoFor(w, paint);
    // A PS supplied by the caller is only borrowed: a new entry gets ours = false, so WinEndPaint
    // keeps the PS and gives it the whole visible region again.
    if (hps) {
        auto it = presentationSpaces.find(hps);
        if (it != presentationSpaces.end()) it->second.inPaint = true;
        else presentationSpaces[hps] = PaintPS{hwnd, false, true, paint.Bounds(), {}};
        presentationSpaces[hps].bounds = paint.Bounds();
        presentationSpaces[hps].paintArea = std::move(area);
        UpdateWindowPS(hps, info);
        return hps;
    }
    HPS made = CreateWindowPS(info);
    if (!made) return 0;
    presentationSpaces[made] = PaintPS{hwnd, true, true, paint.Bounds(), std::move(area)};
    return made;
}

BOOL APIENTRY WinEndPaint(HPS hps) {
    TreeGuard g(TreeLock());
    auto it = presentationSpaces.find(hps);
    // Refuses a PS that is not in a paint, so a second WinEndPaint does not show the cursor once
    // too often.
    if (it == presentationSpaces.end() || !it->second.inPaint) return FALSE;
    // Drawing went straight to the desktop surface. Marking the bounds gets it displayed, and it
    // has to happen before the entry is erased.
    os2::CurrentDisplay().MarkDirty(it->second.bounds);
    ShowCursorAgain();
    if (it->second.ours) {
        DestroyWindowPS(hps);
        presentationSpaces.erase(it);
        return TRUE;
    }
    it->second.inPaint = false;
    it->second.paintArea.Clear();
    Window* w = FindWindow(it->second.hwnd);
    if (w) UpdateWindowPS(hps, InfoFor(w, VisibleRegion(w)));
    return TRUE;
}

// Clips to the whole visible region and leaves the update region alone, so a pending WM_PAINT
// still comes. WinReleasePS is its counterpart.
HPS APIENTRY WinGetPS(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return 0; }
    Region vis = VisibleRegion(w);
    HideCursorIn(vis.Bounds());
    HPS hps = CreateWindowPS(InfoFor(w, vis));
    if (hps) presentationSpaces[hps] = PaintPS{hwnd, true, false, vis.Bounds(), {}};
    return hps;
}

BOOL APIENTRY WinReleasePS(HPS hps) {
    TreeGuard g(TreeLock());
    auto it = presentationSpaces.find(hps);
    // A borrowed PS is refused, as destroying it is up to whoever made it.
    if (it == presentationSpaces.end() || !it->second.ours) return FALSE;
    os2::CurrentDisplay().MarkDirty(it->second.bounds);
    ShowCursorAgain();
    DestroyWindowPS(hps);
    presentationSpaces.erase(it);
    return TRUE;
}

BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    TreeGuard g(TreeLock());
    // No window means the desktop, and no rectangle means the whole window.
    Window* w = FindWindow(hwnd ? hwnd : HWND_DESKTOP);
    if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
    RECTL r = prcl ? *prcl : RECTL{0, 0, w->cx, w->cy};
    InvalidateWindowArea(w, r, fIncludeChildren != FALSE);
    return TRUE;
}

BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
    if (!hrgn) return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
    // The region's rectangles, read in batches from the graphics.
    std::vector<RECTL> rects;
    RECTL batch[64];
    // Rectangle numbers start at 1. A region of 150 is read as 1-64, 65-128 and 129-150, and the
    // last batch, with 22 returned, ends the loop.
    for (ULONG start = 1;; start += 64) {
        RGNRECT ctl{start, 64, 0, RECTDIR_LFRT_BOTTOP};
        if (!GpiQueryRegionRects(NULLHANDLE, hrgn, nullptr, &ctl, batch)) { SetError(PMERR_INVALID_PARAMETERS); return FALSE; }
        rects.insert(rects.end(), batch, batch + ctl.crcReturned);
        if (ctl.crcReturned < 64) break;
    }
    // Each rectangle is invalidated by itself instead of their common bounds, so gaps in the
    // region are not repainted.
    for (auto& r : rects)
        if (!WinInvalidateRect(hwnd, &r, fIncludeChildren)) return FALSE;
    return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // Recursive, with the rectangle passed down in each child's own coordinates: for a child at
    // (30,40), (30,40)-(60,80) becomes (0,0)-(30,40). A window leaves needPaint only when nothing
    // of its update region remains.
    std::function<void(Window*, RECTL)> validate = [&](Window* win, RECTL r) {
        win->update.Subtract(r);
        if (win->update.Empty() && win->queue) win->queue->needPaint.erase(win->hwnd);
        if (!fIncludeChildren) return;
        for (HWND c : win->children)
            if (Window* cw = FindWindow(c)) validate(cw, Offset(r, -cw->x, -cw->y));
    };
    validate(w, prcl ? *prcl : RECTL{0, 0, w->cx, w->cy});
    return TRUE;
}

namespace os2::pm {
void ValidateAfterPaint(HWND hwnd) {
    TreeGuard g(TreeLock());
    // The paint procedure may have destroyed the window, so it is looked up afresh.
    if (Window* w = FindWindow(hwnd)) {
        w->update.Clear();
        if (w->queue) w->queue->needPaint.erase(hwnd);
    }
}
}  // namespace os2::pm

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
    if (prcl) *prcl = w->update.Bounds();
    // The result says whether anything is pending, even when no rectangle is asked for.
    return !w->update.Empty();
}

// Paints at once instead of waiting for the message loop. Windows with updates are listed parent
// before children, then each is sent WM_PAINT without the tree lock held, since the procedures run
// in between.
BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
    std::vector<HWND> order;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
        std::function<void(Window*)> collect = [&](Window* win) {
            if (!win->update.Empty()) order.push_back(win->hwnd);
            for (auto it = win->children.rbegin(); it != win->children.rend(); ++it)
                if (Window* cw = FindWindow(*it)) collect(cw);
        };
        collect(w);
    }
    for (HWND h : order) {
        bool pending;
        {
            TreeGuard g(TreeLock());
            Window* w = FindWindow(h);
            // An earlier paint in this loop may have destroyed this window or painted it already.
            pending = w && !w->update.Empty();
        }
        if (!pending) continue;
        WinSendMsg(h, WM_PAINT, MPVOID, MPVOID);
        ValidateAfterPaint(h);
    }
    return TRUE;
}

// Copies desktop pixels of `dst` rectangles from `dst - (dx, dy)`.
static void MovePixels(const Region& dst, LONG dx, LONG dy) {
    os2::Surface& s = os2::CurrentDisplay().Desktop();
    std::lock_guard pixels(os2::DesktopPixelsLock());
    std::vector<uint32_t> temp;
    for (auto& r : dst.Rects()) {
        RECTL c = Intersect(r, RECTL{0, 0, s.width, s.height});
        RECTL src = Offset(c, -dx, -dy);
        // The target was clipped to the surface above, but its source can still lie outside. Such
        // a rectangle is skipped whole, which keeps the copies below inside the pixel array.
        if (RectEmpty(c) || src.xLeft < 0 || src.yBottom < 0 || src.xRight > s.width || src.yTop > s.height) continue;
        LONG w = c.xRight - c.xLeft, h = c.yTop - c.yBottom;
        // The rectangle goes through a buffer because source and target overlap when the shift is
        // smaller than its size.
        temp.resize(size_t(w) * h);
        // Coordinates count from the bottom, rows in memory from the top: on a surface 600 high, y
        // = 0 is row 599.
        for (LONG y = 0; y < h; ++y)
            std::memcpy(&temp[size_t(y) * w], &s.pixels[size_t(s.height - 1 - (src.yBottom + y)) * s.width + src.xLeft], size_t(w) * 4);
        for (LONG y = 0; y < h; ++y)
            std::memcpy(&s.pixels[size_t(s.height - 1 - (c.yBottom + y)) * s.width + c.xLeft], &temp[size_t(y) * w], size_t(w) * 4);
        os2::CurrentDisplay().MarkDirty(c);
    }
}

// Moves the visible pixels, carries pending updates along and works out the exposed area left to
// draw. Scroll and clip rectangles are in window coordinates, while vis and movable are on the
// desktop.
LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                              HRGN hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return 0; }
    RECTL whole{0, 0, w->cx, w->cy};
    RECTL area = Intersect(prclScroll ? *prclScroll : whole, whole);
    if (prclClip) area = Intersect(area, *prclClip);
    POINTL o = WindowOriginOnDesktop(w);
    Region vis = VisibleRegion(w);
    vis.Intersect(Offset(area, o.x, o.y));
    // Pixels that can move: both their old and new place are visible.
    Region movable = vis;
    // For a fully visible window 100 high and dy = 10, the region shifts to 10-110 and is cut to
    // 10-100. That is the target, and its source is 0-90.
    movable.Offset(dx, dy);
    movable.Intersect(vis);
    HideCursorIn(vis.Bounds());
    MovePixels(movable, dx, dy);
    ShowCursorAgain();
    // Pending updates inside the area move with the pixels.
    Region inside = w->update;
    inside.Intersect(area);
    // Updates are taken out, shifted and cut to the area, so one at 20-30 lands at 30-40 with dy =
    // 10, and what leaves the area is dropped. Updates outside the area stay put.
    w->update.Subtract(area);
    inside.Offset(dx, dy);
    inside.Intersect(area);
    w->update.Add(inside);
    Region exposed(area);
    Region moved = movable;
    moved.Offset(-o.x, -o.y);
    // What received no moved pixels, in window coordinates: the strip 0-10 in the example above,
    // and also parts that were covered by other windows.
    exposed.Subtract(moved);
    if (rgfsw & SW_SCROLLCHILDREN)
        for (HWND c : w->children)
            if (Window* cw = FindWindow(c)) { cw->x += dx; cw->y += dy; }
    // Without this flag the exposed area is not added to the update region. The caller has to draw
    // it from prclUpdate, hrgnUpdate or the return value.
    if (rgfsw & SW_INVALIDATERGN) {
        Region d = exposed;
        d.Offset(o.x, o.y);
        bool wasEmpty = w->update.Empty();
        w->update.Add(exposed);
        if (wasEmpty && !w->update.Empty() && w->queue) { w->queue->needPaint.insert(hwnd); w->queue->Wake(); }
        if (rgfsw & SW_SCROLLCHILDREN)
            for (HWND c : w->children)
                if (Window* cw = FindWindow(c)) InvalidateWindowArea(cw, RECTL{0, 0, cw->cx, cw->cy}, true);
    }
    if (!w->update.Empty() && w->queue) w->queue->needPaint.insert(hwnd);
    // Comes after the children have their new positions, since visible regions depend on them.
    RefreshPresentationSpaces();
    if (prclUpdate) *prclUpdate = exposed.Bounds();
    if (hrgnUpdate) {
        std::vector<RECTL> rects = exposed.Rects();
        GpiSetRegion(NULLHANDLE, hrgnUpdate, LONG(rects.size()), rects.data());
    }
    if (exposed.Empty()) return RGN_NULL;
    return exposed.RectCount() == 1 ? RGN_RECT : RGN_COMPLEX;
}
