// Global window-system state, lookups, window geometry and visibility.
#include "os2/pm/WindowSystem.h"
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
    auto& slot = ws.found[hwnd % ws.found.size()];
    if (slot.hwnd == hwnd && hwnd) return slot.window;
    auto it = ws.windows.find(hwnd);
    if (it == ws.windows.end()) return nullptr;
    slot = {hwnd, it->second.get()};
    return slot.window;
}

void AddWindow(HWND hwnd, std::shared_ptr<Window> window) {
    auto& ws = Ws();
    auto& slot = ws.found[hwnd % ws.found.size()];
    if (slot.hwnd == hwnd) slot = {};
    ws.windows[hwnd] = std::move(window);
}

void RemoveWindow(HWND hwnd) {
    auto& ws = Ws();
    auto& slot = ws.found[hwnd % ws.found.size()];
    if (slot.hwnd == hwnd) slot = {};
    ws.windows.erase(hwnd);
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

bool IsGroupBox(const Window* w) {
    return w->cls && w->cls->name == "#5" && (w->style & 0x7F & ~ULONG(SS_AUTOSIZE)) == SS_GROUPBOX;
}

namespace {

RECTL RectAt(const Window* w, POINTL origin) { return RECTL{origin.x, origin.y, origin.x + w->cx, origin.y + w->cy}; }

// Where a window shows on the desktop before its own children are cut out,
// and its origin there. `boxRule`: a group box frames the items of its
// group, so they cut it whether they lie above or below it (they still lie
// inside it for the group box's own children). The chain of ancestors is
// walked once and each level's origin kept, so that the rectangles of
// siblings come from their parent's origin.
Region ClipRegion(const Window* w, bool boxRule, POINTL* origin) {
    struct Level {
        const Window* window;
        POINTL origin;
    };
    // w first, the desktop last. A local: a thread's own objects are gone
    // when its windows are destroyed at the process's exit.
    std::vector<Level> chain;
    chain.reserve(16);
    for (const Window* a = w;;) {
        if (a->hwnd != HWND_DESKTOP && (a->hwnd == HWND_OBJECT || !(a->style & WS_VISIBLE))) return {};
        chain.push_back({a, {0, 0}});
        if (a->hwnd == HWND_DESKTOP) break;
        a = FindWindow(a->parent);
        if (!a) return {};
    }
    if (HWND locked = Ws().lockedUpdate)
        for (const Level& l : chain)
            if (l.window->hwnd == locked) return {};
    for (size_t i = chain.size() - 1; i-- > 0;)
        chain[i].origin = POINTL{chain[i + 1].origin.x + chain[i].window->x, chain[i + 1].origin.y + chain[i].window->y};
    if (origin) *origin = chain[0].origin;
    RECTL r = RectAt(w, chain[0].origin);
    for (size_t i = 1; i < chain.size(); ++i) r = Intersect(r, RectAt(chain[i].window, chain[i].origin));
    Region region(r);
    for (size_t i = 0; i + 1 < chain.size() && !region.Empty(); ++i) {
        const Window* a = chain[i].window;
        const Window* p = chain[i + 1].window;
        POINTL po = chain[i + 1].origin;
        bool box = boxRule && i == 0 && IsGroupBox(w);
        for (HWND s : p->children) {
            if (s == a->hwnd) {
                if (!box) break;
                continue;
            }
            const Window* sw = FindWindow(s);
            if (sw && (sw->style & WS_VISIBLE) && !IsGroupBox(sw))
                region.Subtract(RectAt(sw, POINTL{po.x + sw->x, po.y + sw->y}));
        }
    }
    return region;
}

// The visible children of a window with their rectangles on the desktop.
struct Kid {
    Window* window;
    RECTL rect;
    bool box;
};
std::vector<Kid> VisibleKids(const Window* w, POINTL origin) {
    std::vector<Kid> kids;
    kids.reserve(w->children.size());
    for (HWND c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_VISIBLE))
            kids.push_back({cw, RectAt(cw, POINTL{origin.x + cw->x, origin.y + cw->y}), IsGroupBox(cw)});
    }
    return kids;
}

void AddUpdate(Window* w, const Region& desktopPart, POINTL origin) {
    if (desktopPart.Empty() || !w->queue) return;
    Region local = desktopPart;
    local.Offset(-origin.x, -origin.y);
    bool wasEmpty = w->update.Empty();
    w->update.Add(local);
    if (wasEmpty && !w->update.Empty()) {
        w->queue->needPaint.insert(w->hwnd);
        w->queue->Wake();
    }
}

void InvalidateBranch(Window* w, POINTL origin, const Region& own, const Region& branch);

// Hands each visible child the part of `clip` (its parent's, before the
// children were cut out) where it shows. A child's part lies inside its
// parent's, so an empty part ends that branch: a change in one dialog does
// not visit the controls of every other window.
void InvalidateKids(const std::vector<Kid>& kids, const Region& clip) {
    for (size_t i = 0; i < kids.size(); ++i) {
        Region part = clip;
        part.Intersect(kids[i].rect);
        for (size_t j = 0; j < i && !part.Empty(); ++j)
            if (!kids[j].box) part.Subtract(kids[j].rect);
        if (part.Empty()) continue;
        Region own = part;
        if (kids[i].box)
            for (size_t j = i + 1; j < kids.size() && !own.Empty(); ++j)
                if (!kids[j].box) own.Subtract(kids[j].rect);
        InvalidateBranch(kids[i].window, POINTL{kids[i].rect.xLeft, kids[i].rect.yBottom}, own, part);
    }
}

// `own`: where w itself shows in the area (children not yet cut out);
// `branch`: the same for its children's sake (they differ for a group box).
void InvalidateBranch(Window* w, POINTL origin, const Region& own, const Region& branch) {
    if (branch.Empty() || w->hwnd == Ws().lockedUpdate) return;
    std::vector<Kid> kids = VisibleKids(w, origin);
    Region vis = own;
    for (const Kid& k : kids) vis.Subtract(k.rect);
    AddUpdate(w, vis, origin);
    InvalidateKids(kids, branch);
}

}  // namespace

Region VisibleRegion(const Window* w) {
    POINTL o{};
    Region region = ClipRegion(w, true, &o);
    if (region.Empty()) return region;
    for (HWND c : w->children) {
        const Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_VISIBLE)) region.Subtract(RectAt(cw, POINTL{o.x + cw->x, o.y + cw->y}));
    }
    return region;
}

void InvalidateDesktopArea(const RECTL& rect) {
    Window* desktop = FindWindow(HWND_DESKTOP);
    if (!desktop) return;
    RECTL r = Intersect(rect, RECTL{0, 0, desktop->cx, desktop->cy});
    if (RectEmpty(r)) return;
    Region bare = VisibleRegion(desktop);
    bare.Intersect(r);
    PaintDesktopBackground(bare);
    if (desktop->hwnd == Ws().lockedUpdate) return;
    InvalidateKids(VisibleKids(desktop, POINTL{0, 0}), Region(r));
}

void InvalidateWindowArea(Window* w, const RECTL& rect, bool includeChildren) {
    if (w->hwnd == HWND_DESKTOP) { InvalidateDesktopArea(rect); return; }
    POINTL o{};
    Region branch = ClipRegion(w, false, &o);
    if (branch.Empty()) return;
    RECTL d = Offset(rect, o.x, o.y);
    branch.Intersect(d);
    Region own = branch;
    if (IsGroupBox(w)) {
        own = ClipRegion(w, true, nullptr);
        own.Intersect(d);
    }
    if (includeChildren) {
        InvalidateBranch(w, o, own, branch);
        return;
    }
    for (HWND c : w->children) {
        const Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_VISIBLE)) own.Subtract(RectAt(cw, POINTL{o.x + cw->x, o.y + cw->y}));
    }
    AddUpdate(w, own, o);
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
