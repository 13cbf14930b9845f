// Classes, creation and destruction, relations, words, text, enabling.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/Cursor.h"
#include "os2/pm/Focus.h"
#include "os2/pm/Painting.h"
#include "os2/pm/SwitchList.h"
#include "os2/pm/Timers.h"
#include "os2/internal/Display.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace os2::pm {

// Keeps the window tree: classes by name, windows by handle, and in each window its parent, owner,
// child list and extra bytes. The shared state in Ws() is read and changed under the tree lock,
// while messages to window procedures are sent after the lock is released. A handler may therefore
// change the tree, and code that goes on after a message looks the window up again. Creation links
// the window before WM_CREATE, and destruction unlinks it after WM_DESTROY, so both handlers see a
// working handle.
static std::string ClassKey(PCSZ name) {
    // "#n" names may come as the integer-atom form 0xFFFF000n.
    uintptr_t v = reinterpret_cast<uintptr_t>(name);
    // 0xFFFF0003 has 0xFFFF above its low 16 bits and becomes "#3". A null name becomes the empty
    // string, which WinRegisterClass refuses.
    if ((v >> 16) == 0xFFFF) return "#" + std::to_string(v & 0xFFFF);
    return name ? std::string(name) : std::string();
}

// Copies the presentation parameters into the window. They come as packed records of a 4-byte id,
// a 4-byte length and the data, with cb giving the size of them all. A record with 4 data bytes
// takes 12. Of two records with the same id the later one wins.
static void ApplyPresParams(Window* w, PVOID pPresParams) {
    if (!pPresParams) return;
    auto* pp = static_cast<const PRESPARAMS*>(pPresParams);
    const BYTE* p = reinterpret_cast<const BYTE*>(pp->aparam);
    const BYTE* end = p + pp->cb;
    while (p + 8 <= end) {
        ULONG id, cb;
        std::memcpy(&id, p, 4);
        std::memcpy(&cb, p + 4, 4);
        // A record whose data would run past the end stops the copy; those before it are kept.
        if (p + 8 + cb > end) break;
        w->presParams[id].assign(p + 8, p + 8 + cb);
        p += 8 + cb;
    }
}

// The child list runs from the top window at the front to the bottom one at the back. Taking the
// child out first keeps it from being listed twice, so this serves both insertion and reordering.
// With A, B, C, putting C behind A gives A, C, B. A sibling that isn't in the list puts the child
// on top.
static void InsertChild(Window* parent, HWND child, HWND behind) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
    if (behind == HWND_BOTTOM) { c.push_back(child); return; }
    if (behind == HWND_TOP || !behind) { c.insert(c.begin(), child); return; }
    auto it = std::find(c.begin(), c.end(), behind);
    c.insert(it == c.end() ? c.begin() : it + 1, child);
}

void RemoveChild(Window* parent, HWND child) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

void ZOrderChild(Window* parent, HWND child, HWND behind) { InsertChild(parent, child, behind); }

// Destroys one window and its children (children first lose their tree
// links after their WM_DESTROY). Runs on the window's thread.
static void DestroyTree(HWND hwnd) {
    std::vector<HWND> children;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        // The flag is set before WM_DESTROY goes out, so a handler that destroys the same window
        // again ends here instead of recursing.
        if (!w || w->destroying) return;
        w->destroying = true;
    }
    WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) return;
        // Works on a copy, since each child's destruction removes it from this window's own list.
        children = w->children;
    }
    for (HWND c : children) DestroyTree(c);
    ForgetWindowInFocus(hwnd);
    StopTimersOfWindow(hwnd);
    DestroyCursorOf(hwnd);
    TreeGuard g(TreeLock());
    auto keep = FindWindowShared(hwnd);
    if (!keep) return;
    if (Window* p = FindWindow(keep->parent)) RemoveChild(p, hwnd);
    if (keep->queue) keep->queue->needPaint.erase(hwnd);
    // Windows owned by this one survive here but lose the link, so none keeps the handle of a
    // window that is gone.
    for (auto& [h, other] : Ws().windows)
        if (other->owner == hwnd) other->owner = 0;
    RemoveWindow(hwnd);
    ForgetPresentationSpacesOf(hwnd);
    RemoveSwitchEntriesOf(hwnd);
}

// Destroys the windows that belong to a queue. Only those whose parent belongs to another queue,
// or to none, are collected, because DestroyTree takes their descendants along. The handles are
// gathered first, as destroying changes the map being walked. It must run on the queue's own
// thread, or WinDestroyWindow refuses.
void DestroyWindowsOfQueue(MessageQueue& q) {
    std::vector<HWND> roots;
    {
        TreeGuard g(TreeLock());
        for (auto& [h, w] : Ws().windows) {
            if (w->queue.get() != &q) continue;
            Window* p = FindWindow(w->parent);
            if (!p || p->queue.get() != &q) roots.push_back(h);
        }
    }
    for (HWND h : roots) WinDestroyWindow(h);
}

// The caller must hold the tree lock for as long as it uses the returned pointer.
static Window* CheckedWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) SetError(PMERR_INVALID_HWND);
    return w;
}

// System words at negative indexes.
static bool SystemWord(Window* w, LONG index, ULONG** slot32, USHORT** slot16) {
    // The id and the queue handle are handed out as copies, so a write through their slot would
    // not reach the window. That is why WinSetWindowUShort stores the id itself and
    // WinSetWindowULong refuses QWL_HMQ. Being per thread, the copies can't be overwritten by
    // another thread before they are read.
    static thread_local ULONG scratch32;
    static thread_local USHORT scratch16;
    *slot32 = nullptr;
    *slot16 = nullptr;
    switch (index) {
    case QWS_ID: scratch16 = w->id; *slot16 = &scratch16; return true;
    case QWL_STYLE: *slot32 = &w->style; return true;
    case QWL_HMQ: scratch32 = w->queue ? w->queue->hmq : 0; *slot32 = &scratch32; return true;
    case QWS_XRESTORE: *slot16 = reinterpret_cast<USHORT*>(&w->restore.x); return true;
    case QWS_YRESTORE: *slot16 = reinterpret_cast<USHORT*>(&w->restore.y); return true;
    case QWS_CXRESTORE: *slot16 = reinterpret_cast<USHORT*>(&w->restore.cx); return true;
    case QWS_CYRESTORE: *slot16 = reinterpret_cast<USHORT*>(&w->restore.cy); return true;
    case QWS_XMINIMIZE: *slot16 = reinterpret_cast<USHORT*>(&w->xMinimize); return true;
    case QWS_YMINIMIZE: *slot16 = reinterpret_cast<USHORT*>(&w->yMinimize); return true;
    default: return false;
    }
}

static bool WordFits(Window* w, LONG index, size_t size) {
    // With 8 extra bytes, a 4-byte word fits at index 4 but not at 6, since 6 + 4 is 10. The
    // negative test comes first because the cast to size_t would turn such an index into a huge
    // one.
    if (index < 0 || size_t(index) + size > w->words.size()) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return false; }
    return true;
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    std::string key = ClassKey(pszClassName);
    if (key.empty()) { SetError(PMERR_INVALID_CLASS_NAME); return FALSE; }
    TreeGuard g(TreeLock());
    // A new object is made rather than the old one changed, since existing windows hold the old
    // class by shared pointer and keep it.
    auto cls = std::make_shared<WindowClass>();
    cls->name = key;
    cls->proc = pfnWndProc;
    cls->style = flStyle;
    cls->cbWindowData = cbWindowData;
    // Registering again replaces the class for windows made from now on, as PM does.
    Ws().classes[key] = cls;
    return TRUE;
}

BOOL APIENTRY WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pci) {
    TreeGuard g(TreeLock());
    auto it = Ws().classes.find(ClassKey(pszClassName));
    if (it == Ws().classes.end() || !pci) { SetError(PMERR_INVALID_CLASS); return FALSE; }
    pci->flClassStyle = it->second->style;
    pci->pfnWindowProc = it->second->proc;
    pci->cbWindowData = it->second->cbWindowData;
    return TRUE;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w || !pch || cchMax <= 0) return 0;
    std::string name = w->cls ? w->cls->name : std::string();
    // Leaves room for the terminator: "#1" with cchMax 2 returns "#" and a length of 1.
    LONG n = std::min<LONG>(LONG(name.size()), cchMax - 1);
    std::memcpy(pch, name.data(), size_t(n));
    pch[n] = 0;
    return n;
}

// Creates a window in steps: check and link it under the lock, send WM_CREATE, mark it created,
// send WM_SIZE, then show it. The new window belongs to the calling thread's queue, so a thread
// without one can't create windows.
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams) {
    auto q = CurrentQueue();
    if (!q) { SetError(PMERR_NO_MSG_QUEUE); return 0; }
    HWND hwnd;
    bool visible = (flStyle & WS_VISIBLE) != 0;
    {
        TreeGuard g(TreeLock());
        Window* parent = FindWindow(hwndParent);
        if (!parent) { SetError(PMERR_INVALID_HWND); return 0; }
        if (hwndOwner && !FindWindow(hwndOwner)) { SetError(PMERR_INVALID_HWND); return 0; }
        auto it = Ws().classes.find(ClassKey(pszClass));
        if (it == Ws().classes.end()) { SetError(PMERR_INVALID_CLASS); return 0; }
        auto w = std::make_shared<Window>();
        // Handles come from a counter, passing over those in use and those below 0x80000010.
        hwnd = Ws().nextHwnd++;
        while (Ws().windows.count(hwnd) || hwnd < 0x80000010u) hwnd = Ws().nextHwnd++;
        w->hwnd = hwnd;
        w->parent = hwndParent;
        w->owner = hwndOwner;
        w->cls = it->second;
        w->proc = w->cls->proc;
        // WS_VISIBLE is held back until the window has handled WM_CREATE and WM_SIZE, so it isn't
        // shown half built. The listed class style bits are copied into the window's own style.
        w->style = (flStyle & ~WS_VISIBLE) | (w->cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT));
        w->id = USHORT(id);
        w->text = pszName ? pszName : "";
        w->x = x; w->y = y; w->cx = std::max<LONG>(cx, 0); w->cy = std::max<LONG>(cy, 0);
        w->words.assign(w->cls->cbWindowData, 0);
        w->queue = q;
        ApplyPresParams(w.get(), pPresParams);
        AddWindow(hwnd, w);
        InsertChild(parent, hwnd, hwndInsertBehind);
    }
    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, hwndOwner, cy, cx, y, x, flStyle, pszName, pszClass, hwndParent};
    // A nonzero answer to WM_CREATE rejects the window, which is then taken down in the usual way,
    // WM_DESTROY included.
    if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
        DestroyTree(hwnd);
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        // The WM_CREATE handler may have destroyed the window itself.
        if (!w) return 0;
        w->created = true;
    }
    if (cx || cy) WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
    if (visible) WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_SHOW);
    return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    {
        TreeGuard g(TreeLock());
        Window* w = CheckedWindow(hwnd);
        if (!w) return FALSE;
        if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) { SetError(PMERR_INVALID_HWND); return FALSE; }
        // Only the thread that created a window may destroy it, because the handlers run on that
        // thread. The desktop and object windows are turned away just above.
        if (!w->queue || w->queue->thread != std::this_thread::get_id()) { SetError(PMERR_CALL_FROM_WRONG_THREAD); return FALSE; }
    }
    bool wasShowing;
    {
        TreeGuard g(TreeLock());
        wasShowing = IsShowing(FindWindow(hwnd));
    }
    // Hiding comes before the first WM_DESTROY, while the handle and the tree links still work.
    if (wasShowing) WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDE);
    DestroyTree(hwnd);
    return TRUE;
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w || !pfnwp) return nullptr;
    // The caller gets a procedure to pass messages on to even if the window had none.
    PFNWP old = w->proc ? w->proc : WinDefWindowProc;
    w->proc = pfnwp;
    return old;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    // A window stops counting as one as soon as its destruction begins, though FindWindow still
    // finds it until it is removed.
    return w && !w->destroying;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return 0;
    // Steps through the parent's child list, where +1 is the next window below and -1 the next
    // above. Past either end the answer is 0, without wrapping.
    auto sibling = [&](int delta) -> HWND {
        Window* p = FindWindow(w->parent);
        if (!p) return 0;
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), hwnd);
        if (it == c.end()) return 0;
        long i = long(it - c.begin()) + delta;
        return i >= 0 && i < long(c.size()) ? c[size_t(i)] : 0;
    };
    switch (cmd) {
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back();
    case QW_OWNER: return w->owner;
    case QW_PARENT: return w->parent;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
        // Top-level frames in z-order, wrapping around.
        Window* d = FindWindow(HWND_DESKTOP);
        // Climbs to the ancestor directly under the desktop, so the call also works from a control
        // deep inside a frame. Windows under the object window aren't in the desktop's list and
        // give 0.
        Window* top = w;
        while (top->parent && top->parent != HWND_DESKTOP && FindWindow(top->parent)) top = FindWindow(top->parent);
        auto& c = d->children;
        auto it = std::find(c.begin(), c.end(), top->hwnd);
        if (it == c.end() || c.size() < 2) return 0;
        size_t i = size_t(it - c.begin());
        // Adding the size before subtracting keeps the unsigned index from going below zero: with
        // 3 windows, the one before index 0 is (0 + 3 - 1) % 3 = 2.
        i = cmd == QW_NEXTTOP ? (i + 1) % c.size() : (i + c.size() - 1) % c.size();
        return c[i];
    }
    case QW_FRAMEOWNER: {
        // Walks up from the owner to the window that shares this window's parent. A dialog owned
        // by a button inside a frame thus finds the frame, if both frame and dialog are children
        // of the desktop.
        for (Window* o = FindWindow(w->owner); o; o = FindWindow(o->parent))
            if (o->parent == w->parent) return o->hwnd;
        return 0;
    }
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
    }
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    TreeGuard g(TreeLock());
    Window* p = CheckedWindow(hwndParent);
    if (!p) return 0;
    // Only direct children are searched, from the top down, so with duplicate ids the topmost
    // wins. Ids are compared in 16 bits: 0x10005 finds a child with id 5.
    for (HWND c : p->children)
        if (Window* cw = FindWindow(c); cw && cw->id == USHORT(id)) return c;
    return 0;
}

// Finds the topmost visible child under a point given in the window's own coordinates. The list
// runs from the top down, so the first hit is the right one. For a deep search the point is
// shifted to the child's origin: (30, 40) in a child at (10, 20) becomes (20, 20). The right and
// top edges lie outside.
static HWND ChildFromPoint(Window* w, POINTL p, bool deep) {
    for (HWND c : w->children) {
        Window* cw = FindWindow(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        if (p.x >= cw->x && p.x < cw->x + cw->cx && p.y >= cw->y && p.y < cw->y + cw->cy) {
            if (!deep) return c;
            HWND inner = ChildFromPoint(cw, POINTL{p.x - cw->x, p.y - cw->y}, true);
            return inner ? inner : c;
        }
    }
    return 0;
}

HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w || !pptl) return 0;
    // A point outside the window gives 0, while one inside that hits no child gives the window
    // itself.
    if (pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx || pptl->y >= w->cy) return 0;
    HWND c = ChildFromPoint(w, *pptl, fChildren != FALSE);
    return c ? c : hwnd;
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    RECTL before{0, 0, 0, 0};
    {
        TreeGuard g(TreeLock());
        Window* w = CheckedWindow(hwnd);
        Window* np = CheckedWindow(hwndNewParent);
        // The handle comparison keeps the desktop and object windows from being moved.
        if (!w || !np || hwnd <= HWND_OBJECT) return FALSE;
        for (Window* a = np; a; a = FindWindow(a->parent))
            if (a == w) { SetError(PMERR_INVALID_PARAMETERS); return FALSE; }  // no cycles
        bool showing = IsShowing(w);
        // The old rectangle has to be taken before the parent changes, since x and y are relative
        // to the parent. They are kept as they are, so the window lands at the same offset in its
        // new parent.
        before = WindowRectOnDesktop(w);
        if (Window* op = FindWindow(w->parent)) RemoveChild(op, hwnd);
        w->parent = hwndNewParent;
        InsertChild(np, hwnd, HWND_TOP);
        if (fRedraw && showing) InvalidateDesktopArea(before);
        if (fRedraw && IsShowing(w)) InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
    }
    return TRUE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return FALSE;
    if (hwndNewOwner && !CheckedWindow(hwndNewOwner)) return FALSE;
    w->owner = hwndNewOwner;
    return TRUE;
}

BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
    TreeGuard g(TreeLock());
    // The walk starts at the window itself, so a window counts as its own child.
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
        if (w->hwnd == hwndParent) return TRUE;
    return FALSE;
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
HWND APIENTRY WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return FALSE;
    // The windows all live in this process, so its own id is the answer for each of them.
    if (ppid) *ppid = PID(getpid());
    if (ptid) *ptid = w->queue ? w->queue->tid : 0;
    return TRUE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    bool changed;
    {
        TreeGuard g(TreeLock());
        Window* w = CheckedWindow(hwnd);
        if (!w) return FALSE;
        ULONG old = w->style;
        if (fEnable) w->style &= ~ULONG(WS_DISABLED);
        else w->style |= WS_DISABLED;
        changed = old != w->style;
    }
    // WM_ENABLE goes out only when the style really changed, so enabling an enabled window sends
    // nothing.
    if (changed) WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), MPVOID);
    return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    return w && IsShowing(w);
}

BOOL APIENTRY WinIsWindowShowing(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    return w && !VisibleRegion(w).Empty();
}

// Hands the text to the window procedure as a message instead of storing it, so a control can
// treat it in its own way. A null text is sent as an empty one. An empty title does not reach the
// display, which then keeps the one it had.
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    {
        TreeGuard g(TreeLock());
        if (!CheckedWindow(hwnd)) return FALSE;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = ULONG(std::strlen(wp.pszText));
    BOOL set = WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID) ? TRUE : FALSE;
    bool active;
    {
        TreeGuard g(TreeLock());
        active = set && hwnd == Ws().active;
    }
    // The desktop window is named after the active frame, also when its title changes.
    if (active && wp.pszText[0]) os2::CurrentDisplay().SetTitle(wp.pszText);
    return set;
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    {
        TreeGuard g(TreeLock());
        if (!CheckedWindow(hwnd)) return 0;
    }
    // The structure starts zeroed, so a procedure that fills nothing in yields a length of 0.
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    return LONG(wp.cchText);
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    if (!pchBuffer || cchBufferMax <= 0) return 0;
    // Emptied first, so a bad handle or an unanswered query leaves an empty string.
    pchBuffer[0] = 0;
    {
        TreeGuard g(TreeLock());
        if (!CheckedWindow(hwnd)) return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = ULONG(cchBufferMax);
    wp.pszText = pchBuffer;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    // The last byte is forced to zero whatever the procedure wrote, so a buffer of 5 holds 4
    // characters at most and strlen stays inside it.
    pchBuffer[cchBufferMax - 1] = 0;
    return LONG(std::strlen(pchBuffer));
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return FALSE;
    if (index == QWP_PFNWP) { w->proc = reinterpret_cast<PFNWP>(p); return TRUE; }
    if (!WordFits(w, index, 4)) return FALSE;
    // The slot is only 4 bytes wide, as in the 32-bit interface, so a 64-bit pointer doesn't fit.
    // Its low half goes into the bytes and the whole pointer into pointerWords under the same
    // index.
    ULONG low = ULONG(reinterpret_cast<uintptr_t>(p));
    std::memcpy(&w->words[size_t(index)], &low, 4);
    w->pointerWords[index] = p;
    return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return nullptr;
    if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
    if (!WordFits(w, index, 4)) return nullptr;
    auto it = w->pointerWords.find(index);
    if (it != w->pointerWords.end()) return it->second;
    // With no full pointer on record, the 4 bytes are widened, which covers values stored with
    // WinSetWindowULong.
    ULONG low;
    std::memcpy(&low, &w->words[size_t(index)], 4);
    return reinterpret_cast<PVOID>(uintptr_t(low));
}

// A 32- or 16-bit write over bytes that held a pointer ends that pointer.
static void DropPointers(Window* w, LONG index, size_t size) {
    for (auto it = w->pointerWords.begin(); it != w->pointerWords.end();) {
        // Tests whether the written range meets the 4 bytes of a pointer. For a pointer at 4, a
        // 2-byte write at 6 drops it, while one at 8 leaves it. Without this WinQueryWindowPtr
        // would go on returning the old pointer.
        if (it->first < index + LONG(size) && index < it->first + 4) it = w->pointerWords.erase(it);
        else ++it;
    }
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return FALSE;
    ULONG* s32;
    USHORT* s16;
    if (index < 0) {
        // Negative indexes name system words. The 16-bit ones can't be written here, and the queue
        // handle can't be changed.
        if (!SystemWord(w, index, &s32, &s16) || !s32 || index == QWL_HMQ) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
        *s32 = ul;
        return TRUE;
    }
    if (!WordFits(w, index, 4)) return FALSE;
    DropPointers(w, index, 4);
    std::memcpy(&w->words[size_t(index)], &ul, 4);
    return TRUE;
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return 0;
    ULONG* s32;
    USHORT* s16;
    if (index < 0) {
        if (!SystemWord(w, index, &s32, &s16)) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
        // Unlike the setter, the query also takes 16-bit system words and widens them.
        return s32 ? *s32 : *s16;
    }
    if (!WordFits(w, index, 4)) return 0;
    ULONG v;
    std::memcpy(&v, &w->words[size_t(index)], 4);
    return v;
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return FALSE;
    ULONG* s32;
    USHORT* s16;
    if (index < 0) {
        if (!SystemWord(w, index, &s32, &s16) || !s16) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
        if (index == QWS_ID) w->id = us;
        else *s16 = us;
        return TRUE;
    }
    if (!WordFits(w, index, 2)) return FALSE;
    DropPointers(w, index, 2);
    std::memcpy(&w->words[size_t(index)], &us, 2);
    return TRUE;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return 0;
    ULONG* s32;
    USHORT* s16;
    if (index < 0) {
        if (!SystemWord(w, index, &s32, &s16) || !s16) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
        return *s16;
    }
    if (!WordFits(w, index, 2)) return 0;
    USHORT v;
    std::memcpy(&v, &w->words[size_t(index)], 2);
    return v;
}

BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    ULONG v = WinQueryWindowULong(hwnd, index);
    // Only the bits in the mask change: 0xF0 with data 0x0F and mask 0x03 becomes 0xF3.
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

namespace {
// A snapshot of child handles and the position of the next one to hand out.
struct Enumeration {
    std::vector<HWND> windows;
    size_t next = 0;
};
std::map<HENUM, Enumeration> enumerations;  // tree lock
// Starts at 1, so that 0 can stand for failure.
HENUM nextEnum = 1;
}  // namespace

HENUM APIENTRY WinBeginEnumWindows(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = CheckedWindow(hwnd);
    if (!w) return 0;
    HENUM h = nextEnum++;
    // Copies the direct children from top to bottom, so later moves in the z-order neither repeat
    // nor skip a window. Children added afterwards are not seen.
    enumerations[h].windows = w->children;
    return h;
}

HWND APIENTRY WinGetNextWindow(HENUM henum) {
    TreeGuard g(TreeLock());
    auto it = enumerations.find(henum);
    if (it == enumerations.end()) { SetError(PMERR_INVALID_HENUM); return 0; }
    auto& e = it->second;
    while (e.next < e.windows.size()) {
        HWND h = e.windows[e.next++];
        if (FindWindow(h)) return h;  // skip windows destroyed since the snapshot
    }
    return 0;
}

BOOL APIENTRY WinEndEnumWindows(HENUM henum) {
    TreeGuard g(TreeLock());
    // Frees the snapshot; until this call it stays in the map, even when the enumeration has
    // reached its end.
    if (!enumerations.erase(henum)) { SetError(PMERR_INVALID_HENUM); return FALSE; }
    return TRUE;
}
