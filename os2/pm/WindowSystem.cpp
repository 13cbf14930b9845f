// Global window-system state, lookups, window geometry and visibility.
#include "WindowSystem.h"
#include "os2/internal/Display.h"
#if __has_include("os2/internal/WaitHook.h")
#include "os2/internal/WaitHook.h"
#define TW_HAVE_WAIT_HOOK 1
#endif

namespace os2::pm {

WindowSystem& Ws() {
    static WindowSystem* ws = new WindowSystem;  // lives to the end: threads may still ask at exit
    return *ws;
}

Window* FindWindow(HWND hwnd) {
    auto& ws = Ws();
    auto it = ws.windows.find(hwnd);
    return it == ws.windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<Window> FindWindowShared(HWND hwnd) {
    auto& ws = Ws();
    auto it = ws.windows.find(hwnd);
    return it == ws.windows.end() ? nullptr : it->second;
}

// The calling thread's queue, owned by the queue table (Ws().queues) from
// WinCreateMsgQueue to WinDestroyMsgQueue. A plain pointer, trivially
// destructible: a queue destroyed at process exit, by a static object's
// destructor after the thread's own objects are gone, is still found.
static thread_local MessageQueue* currentQueue = nullptr;

std::shared_ptr<MessageQueue> CurrentQueue() { return currentQueue ? currentQueue->shared_from_this() : nullptr; }
void SetCurrentQueue(std::shared_ptr<MessageQueue> queue) { currentQueue = queue.get(); }

void MessageQueue::Wake() {
    {
        std::lock_guard lock(mutex);
        woken = true;
    }
    cv.notify_all();
#ifdef TW_HAVE_WAIT_HOOK
    if (tid) os2::WakeThread(tid);
#endif
}

ULONG Now() {
    static const auto start = Clock::now();
    return ULONG(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

POINTL WindowOriginOnDesktop(const Window* w) {
    POINTL p{0, 0};
    while (w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
        p.x += w->x;
        p.y += w->y;
        w = FindWindow(w->parent);
    }
    return p;
}

RECTL WindowRectOnDesktop(const Window* w) {
    POINTL p = WindowOriginOnDesktop(w);
    return RECTL{p.x, p.y, p.x + w->cx, p.y + w->cy};
}

bool IsDescendantOfDesktop(const Window* w) {
    while (w) {
        if (w->hwnd == HWND_DESKTOP) return true;
        if (w->hwnd == HWND_OBJECT) return false;
        w = FindWindow(w->parent);
    }
    return false;
}

bool IsShowing(const Window* w) {
    while (w) {
        if (w->hwnd == HWND_DESKTOP) return true;
        if (w->hwnd == HWND_OBJECT) return false;
        if (!(w->style & WS_VISIBLE)) return false;
        w = FindWindow(w->parent);
    }
    return false;
}

static bool UpdateLocked(const Window* w) {
    HWND locked = Ws().lockedUpdate;
    if (!locked) return false;
    for (; w; w = FindWindow(w->parent))
        if (w->hwnd == locked) return true;
    return false;
}

bool IsGroupBox(const Window* w) {
    return w->cls && w->cls->name == "#5" && (w->style & 0x7F & ~ULONG(SS_AUTOSIZE)) == SS_GROUPBOX;
}

Region VisibleRegion(const Window* w) {
    if (!IsShowing(w) || UpdateLocked(w)) return {};
    RECTL r = WindowRectOnDesktop(w);
    for (const Window* a = w; a->hwnd != HWND_DESKTOP;) {
        const Window* p = FindWindow(a->parent);
        if (!p) return {};
        r = Intersect(r, WindowRectOnDesktop(p));
        a = p;
    }
    Region region(r);
    for (const Window* a = w; a->hwnd != HWND_DESKTOP && !region.Empty();) {
        const Window* p = FindWindow(a->parent);
        // A group box frames the items of its group: it never hides them, and
        // they cut it whether they lie above or below it.
        bool box = a == w && IsGroupBox(w);
        for (HWND s : p->children) {
            if (s == a->hwnd) {
                if (!box) break;
                continue;
            }
            const Window* sw = FindWindow(s);
            if (sw && (sw->style & WS_VISIBLE) && !IsGroupBox(sw)) region.Subtract(WindowRectOnDesktop(sw));
        }
        a = p;
    }
    for (HWND c : w->children) {
        const Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_VISIBLE)) region.Subtract(WindowRectOnDesktop(cw));
    }
    return region;
}

static void AddUpdate(Window* w, const Region& desktopPart) {
    if (desktopPart.Empty() || !w->queue) return;
    POINTL o = WindowOriginOnDesktop(w);
    Region local = desktopPart;
    local.Offset(-o.x, -o.y);
    bool wasEmpty = w->update.Empty();
    w->update.Add(local);
    if (wasEmpty && !w->update.Empty()) {
        w->queue->needPaint.insert(w->hwnd);
        w->queue->Wake();
    }
}

static void InvalidateSubtree(Window* w, const RECTL& desktopRect) {
    Region vis = VisibleRegion(w);
    vis.Intersect(desktopRect);
    AddUpdate(w, vis);
    for (HWND c : w->children)
        if (Window* cw = FindWindow(c)) InvalidateSubtree(cw, desktopRect);
}

void InvalidateDesktopArea(const RECTL& rect) {
    Window* desktop = FindWindow(HWND_DESKTOP);
    if (!desktop) return;
    RECTL r = Intersect(rect, RECTL{0, 0, desktop->cx, desktop->cy});
    if (RectEmpty(r)) return;
    Region bare = VisibleRegion(desktop);
    bare.Intersect(r);
    PaintDesktopBackground(bare);
    for (HWND c : desktop->children)
        if (Window* cw = FindWindow(c)) InvalidateSubtree(cw, r);
}

void InvalidateWindowArea(Window* w, const RECTL& rect, bool includeChildren) {
    if (w->hwnd == HWND_DESKTOP) { InvalidateDesktopArea(rect); return; }
    POINTL o = WindowOriginOnDesktop(w);
    RECTL d = Offset(rect, o.x, o.y);
    if (includeChildren) { InvalidateSubtree(w, d); return; }
    Region vis = VisibleRegion(w);
    vis.Intersect(d);
    AddUpdate(w, vis);
}

void PaintDesktopBackground(const Region& area) {
    if (area.Empty()) return;
    Surface& s = CurrentDisplay().Desktop();
    std::lock_guard pixels(DesktopPixelsLock());
    uint32_t rgb = 0xFF000000u | SysColorRgb(SYSCLR_BACKGROUND);
    for (auto& r : area.Rects()) {
        RECTL c = Intersect(r, RECTL{0, 0, s.width, s.height});
        for (LONG y = c.yBottom; y < c.yTop; ++y) {
            uint32_t* row = &s.pixels[size_t(s.height - 1 - y) * s.width];
            std::fill(row + c.xLeft, row + c.xRight, rgb);
        }
        CurrentDisplay().MarkDirty(c);
    }
}

}  // namespace os2::pm
