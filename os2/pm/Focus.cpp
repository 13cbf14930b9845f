// Activation of top-level frames and the keyboard focus.
#include "os2/pm/Focus.h"
#include "os2/pm/WindowSystem.h"
#include "os2/internal/Display.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace os2::pm {

// The top-level window (child of the desktop) that holds hwnd, or 0.
HWND TopLevelOf(HWND hwnd) {
    // A window directly on the desktop is its own top level, and an unknown handle gives 0. No
    // lock is taken here; the callers in this file hold the tree lock.
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
        if (w->parent == HWND_DESKTOP) return w->hwnd;
    return 0;
}

// Tells whether a frame may take activation; a null window is accepted and counts as unusable.
static bool Usable(Window* w) {
    return w && !w->destroying && IsShowing(w) && !(w->style & (WS_DISABLED | WS_MINIMIZED));
}

// Where the focus goes when a frame becomes active.
static HWND FocusTargetOf(HWND frame) {
    Window* f = FindWindow(frame);
    if (!f) return 0;
    // Not every window has enough window words to hold a saved focus, so the size is checked
    // before reading.
    if (f->words.size() >= size_t(QWL_HWNDFOCUSSAVE) + 4) {
        ULONG saved;
        std::memcpy(&saved, &f->words[QWL_HWNDFOCUSSAVE], 4);
        // The saved window may have been destroyed or moved to another frame since, so it is used
        // only if it still lives inside this one. Otherwise the client is chosen, and without a
        // client the frame itself.
        if (saved && TopLevelOf(saved) == frame && FindWindow(saved) && !FindWindow(saved)->destroying) return saved;
    }
    for (HWND c : f->children)
        if (Window* cw = FindWindow(c); cw && cw->id == FID_CLIENT) return c;
    return frame;
}

static void SaveFocusIn(HWND frame, HWND focus) {
    Window* f = FindWindow(frame);
    // Only a focus inside this frame is stored, for FocusTargetOf to find at the next activation.
    // The words are raw bytes, hence the copy.
    if (f && f->words.size() >= size_t(QWL_HWNDFOCUSSAVE) + 4 && focus && TopLevelOf(focus) == frame)
        std::memcpy(&f->words[QWL_HWNDFOCUSSAVE], &focus, 4);
}

// The frames inside the top-level frame that hold hwnd, innermost first:
// a child frame (a document window inside a client) is active while the
// focus is in it, as the top-level frame is.
static std::vector<HWND> ChildFramesOf(HWND hwnd) {
    std::vector<HWND> frames;
    // The walk stops at the child of the desktop, so the top-level frame is never in the list.
    // "#1" is the class name of frame windows.
    for (Window* w = FindWindow(hwnd); w && w->parent != HWND_DESKTOP; w = FindWindow(w->parent))
        if (w->cls && w->cls->name == "#1" && w->parent != HWND_OBJECT) frames.push_back(w->hwnd);
    return frames;
}

static bool Holds(const std::vector<HWND>& v, HWND h) { return std::find(v.begin(), v.end(), h) != v.end(); }

// Clears every reference to a window that is going away. The focus falls back to its parent, or to
// none if the parent is the desktop, the object window or also being destroyed. No messages are
// sent. It must run while the window can still be found, or the parent is lost.
void ForgetWindowInFocus(HWND hwnd) {
    auto& ws = Ws();
    if (ws.focus == hwnd) {
        Window* w = FindWindow(hwnd);
        ws.focus = w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT ? w->parent : 0;
        if (Window* p = FindWindow(ws.focus); !p || p->destroying) ws.focus = 0;
    }
    if (ws.active == hwnd) ws.active = 0;
    if (ws.capture == hwnd) ws.capture = 0;
    if (ws.lockedUpdate == hwnd) ws.lockedUpdate = 0;
    if (ws.sysModal == hwnd) ws.sysModal = 0;
}

}  // namespace os2::pm

using namespace os2::pm;

// State is read and the new focus stored under the tree lock, then messages go out without it:
// first to the window losing the focus, then to the top-level frames, the child frames and finally
// the window gaining the focus. The FC_ flags each suppress one of these steps.
BOOL APIENTRY WinFocusChange(HWND, HWND hwndNew, ULONG fl) {
    HWND oldFocus, oldFrame, newFrame;
    std::vector<HWND> oldChildren, newChildren;
    {
        TreeGuard g(TreeLock());
        if (hwndNew && hwndNew != HWND_DESKTOP && !FindWindow(hwndNew)) { SetError(PMERR_INVALID_HWND); return FALSE; }
        if (hwndNew == HWND_DESKTOP) hwndNew = 0;
        oldFocus = Ws().focus;
        oldFrame = Ws().active;
        newFrame = hwndNew ? TopLevelOf(hwndNew) : 0;
        if (oldFocus == hwndNew && oldFrame == newFrame) return TRUE;
        // This must happen before the focus changes, so that the frame can restore it when it
        // becomes active again.
        if (oldFrame && oldFrame != newFrame) SaveFocusIn(oldFrame, oldFocus);
        oldChildren = ChildFramesOf(oldFocus);
        newChildren = ChildFramesOf(hwndNew);
        // Set before any message goes out, so a handler asking for the focus already sees the new
        // window.
        Ws().focus = hwndNew;
    }
    if (oldFocus && !(fl & FC_NOLOSEFOCUS)) {
        WinSendMsg(oldFocus, WM_FOCUSCHANGE, MPFROMHWND(hwndNew), MPFROM2SHORT(FALSE, fl));
        WinSendMsg(oldFocus, WM_SETSELECTION, MPFROMSHORT(FALSE), MPVOID);
        WinSendMsg(oldFocus, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMSHORT(FALSE));
    }
    if (oldFrame != newFrame) {
        if (oldFrame && !(fl & FC_NOLOSEACTIVE)) WinSendMsg(oldFrame, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(oldFrame));
        {
            TreeGuard g(TreeLock());
            // The active frame changes between the two WM_ACTIVATE messages, so the old frame sees
            // itself still active and the new one finds itself active already.
            Ws().active = newFrame;
        }
        if (newFrame) {
            char title[128] = {};
            WinQueryWindowText(newFrame, sizeof(title), title);
            if (title[0]) os2::CurrentDisplay().SetTitle(title);  // the desktop window is named after the active frame
            if (!(fl & FC_NOBRINGTOTOP)) WinSetWindowPos(newFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
            if (!(fl & FC_NOSETACTIVE)) WinSendMsg(newFrame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(newFrame));
        }
    }
    // Frames holding both the old and the new focus stay active and hear nothing. The others are
    // deactivated from the inside out; an earlier handler may have destroyed one, hence the
    // WinIsWindow test.
    for (HWND f : oldChildren)
        if (!Holds(newChildren, f) && !(fl & FC_NOLOSEACTIVE) && WinIsWindow(0, f))
            WinSendMsg(f, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(f));
    // Reversed, so that an outer frame becomes active before the frames inside it.
    for (auto it = newChildren.rbegin(); it != newChildren.rend(); ++it)
        if (!Holds(oldChildren, *it) && !(fl & FC_NOSETACTIVE)) WinSendMsg(*it, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(*it));
    HWND current;
    {
        TreeGuard g(TreeLock());
        current = Ws().focus;
    }
    // A handler above may have moved the focus again; the window meant here must then not be told
    // that it has it.
    if (current == hwndNew && hwndNew && !(fl & FC_NOSETFOCUS)) {
        WinSendMsg(hwndNew, WM_FOCUSCHANGE, MPFROMHWND(oldFocus), MPFROM2SHORT(TRUE, fl));
        WinSendMsg(hwndNew, WM_SETFOCUS, MPFROMHWND(oldFocus), MPFROMSHORT(TRUE));
        WinSendMsg(hwndNew, WM_SETSELECTION, MPFROMSHORT(TRUE), MPVOID);
    }
    return TRUE;
}

BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus) {
    return WinFocusChange(hwndDesktop, hwndSetFocus, 0);
}

HWND APIENTRY WinQueryFocus(HWND) {
    TreeGuard g(TreeLock());
    return Ws().focus;
}

BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd) {
    HWND target;
    {
        TreeGuard g(TreeLock());
        HWND frame = TopLevelOf(hwnd);
        if (!frame) { SetError(PMERR_INVALID_HWND); return FALSE; }
        // If the focus is already somewhere in the active frame it stays there, rather than
        // jumping to the saved window or client.
        if (Ws().active == frame && Ws().focus && TopLevelOf(Ws().focus) == frame) return TRUE;
        target = FocusTargetOf(frame);
    }
    // Activation follows from the focus: WinFocusChange makes the target's top-level frame the
    // active one.
    return WinFocusChange(hwndDesktop, target, 0);
}

HWND APIENTRY WinQueryActiveWindow(HWND) {
    TreeGuard g(TreeLock());
    return Ws().active;
}

namespace os2::pm {

// A frame went out of sight: the next visible frame takes activation.
void AfterFrameHidden(HWND hwnd) {
    HWND next = 0;
    {
        TreeGuard g(TreeLock());
        HWND active = Ws().active;
        // Hiding a window outside the active frame changes nothing.
        if (!active || active != TopLevelOf(hwnd)) return;
        Window* a = FindWindow(active);
        // The active frame may still be usable, for instance when only a window inside it was
        // hidden.
        if (a && Usable(a)) return;
        Window* d = FindWindow(HWND_DESKTOP);
        for (HWND c : d->children)
            if (c != active && Usable(FindWindow(c))) { next = c; break; }
    }
    // Called after the lock is released, because the change sends messages. With no usable frame
    // left, both the focus and the active frame become 0.
    if (next) WinSetActiveWindow(HWND_DESKTOP, next);
    else WinFocusChange(HWND_DESKTOP, 0, 0);
}

}  // namespace os2::pm
