// What a window does with a message its procedure does not handle.
#include "os2/pm/WindowSystem.h"
#include <algorithm>
#include <cstring>
#include <vector>

using namespace os2::pm;

// The handle is read under the tree lock, which is released on return, so PassToOwner sends its
// message without holding it.
static HWND OwnerOf(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    return w ? w->owner : 0;
}

// A parent that is the desktop or the object window counts as none, which ends the passing of a
// message upwards.
static HWND ParentOf(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    return w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT ? w->parent : 0;
}

// Only the text can be set here; other flags are ignored and still answer TRUE. The text is
// measured by its terminating zero, not by cchText, and a null pointer empties it.
static MRESULT OnSetWindowParams(HWND hwnd, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) return MRFROMLONG(FALSE);
    if (wp->fsStatus & WPM_TEXT) w->text.assign(wp->pszText ? wp->pszText : "", wp->pszText ? std::strlen(wp->pszText) : 0);
    return MRFROMLONG(TRUE);
}

static MRESULT OnQueryWindowParams(HWND hwnd, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) return MRFROMLONG(FALSE);
    if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = ULONG(w->text.size());
    if ((wp->fsStatus & WPM_TEXT) && wp->pszText && wp->cchText) {
        // One place is kept for the terminating zero: for a text of 5 characters and a cchText of
        // 4, 3 characters are copied and cchText comes back as 3. The test for a nonzero cchText
        // above keeps the subtraction from wrapping.
        size_t n = std::min<size_t>(w->text.size(), wp->cchText - 1);
        std::memcpy(wp->pszText, w->text.data(), n);
        wp->pszText[n] = 0;
        wp->cchText = ULONG(n);
    }
    // Default windows have no control data or presentation parameters to report, so both sizes are
    // 0.
    if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
    if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
    return MRFROMLONG(TRUE);
}

// The first SWP of the pair is the new position, the second the old one. WM_SIZE goes out before
// any WM_MOVE. The tree lock is held only to read window data, never across a send, because the
// receiving procedures may call back into the window system.
static MRESULT OnWindowPosChanged(HWND hwnd, PSWP pair) {
    if (!pair) return nullptr;
    const SWP& now = pair[0];
    const SWP& old = pair[1];
    if (now.cx != old.cx || now.cy != old.cy)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(now.cx, now.cy));
    bool notify;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        // Looked up after WM_SIZE was sent, since its handler may have destroyed the window; in
        // that case no WM_MOVE follows.
        notify = w && w->cls && (w->cls->style & CS_MOVENOTIFY);
    }
    if (notify && (now.x != old.x || now.y != old.y || now.cx != old.cx || now.cy != old.cy))
        WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
    // The windows inside moved on the screen too: those that ask to be
    // told (a frame's client) get WM_MOVE as well.
    if (now.x != old.x || now.y != old.y) {
        std::vector<HWND> told;
        {
            TreeGuard g(TreeLock());
            // The walk goes through the whole subtree, also below windows that did not ask to be
            // told. Handles are gathered first and messaged later, so that a handler changing the
            // tree cannot disturb the loops over the child lists.
            std::vector<HWND> walk{hwnd};
            while (!walk.empty()) {
                Window* w = FindWindow(walk.back());
                walk.pop_back();
                if (!w) continue;
                for (HWND child : w->children) {
                    Window* c = FindWindow(child);
                    if (!c) continue;
                    if (c->cls && (c->cls->style & CS_MOVENOTIFY)) told.push_back(child);
                    walk.push_back(child);
                }
            }
        }
        for (HWND child : told) WinSendMsg(child, WM_MOVE, MPVOID, MPVOID);
    }
    return nullptr;
}

// Beginning and ending the paint validates the update region even though nothing is drawn;
// otherwise WM_PAINT would keep coming.
static MRESULT OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (hps) WinEndPaint(hps);
    return nullptr;
}

// Owner chains can loop (a window owning its owner); the depth bound ends
// such a loop instead of the stack.
static thread_local int passDepth = 0;

// The receiver may itself end in WinDefWindowProc and pass the message on, so the calls nest along
// the chain. Depths 0 to 32 may send, 33 nested sends at most on a thread; beyond that the message
// counts as unhandled and yields null.
static MRESULT Pass(HWND to, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!to || to == HWND_DESKTOP || passDepth > 32) return nullptr;
    ++passDepth;
    MRESULT r = WinSendMsg(to, msg, mp1, mp2);
    --passDepth;
    return r;
}

static MRESULT PassToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return Pass(OwnerOf(hwnd), msg, mp1, mp2); }
static MRESULT PassToParent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return Pass(ParentOf(hwnd), msg, mp1, mp2); }

static MRESULT OnClose(HWND hwnd) {
    // Posted rather than sent, so WM_QUIT reaches the message loop through the queue and ends it
    // there.
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return nullptr;
}

// Messages that a window leaves alone either get a fixed answer, are handled by a helper above, or
// climb to the owner or parent, whose result becomes the result here. Input and help follow the
// owner chain; accelerator translation and the focus chain query follow the parents.
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, static_cast<PWNDPARAMS>(mp1));
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(hwnd, static_cast<PWNDPARAMS>(mp1));
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(hwnd, static_cast<PSWP>(mp1));
    case WM_PAINT: return OnPaint(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_CHAR: return PassToOwner(hwnd, msg, mp1, mp2);
    case WM_TRANSLATEACCEL: return PassToParent(hwnd, msg, mp1, mp2);
    case WM_HELP: return PassToOwner(hwnd, msg, mp1, mp2);
    // Returning mp2 accepts the pointer that the control proposed.
    case WM_CONTROLPOINTER: return mp2;
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return MRFROMLONG(TRUE);
    case WM_HITTEST: return MRFROMLONG(HT_NORMAL);
    case WM_MENUSELECT: return MRFROMLONG(TRUE);  // let the menu post its command
    case WM_QUERYFOCUSCHAIN: return PassToParent(hwnd, msg, mp1, mp2);
    case WM_CONTEXTMENU:
    case WM_BEGINDRAG:
    case WM_ENDDRAG:
        return PassToOwner(hwnd, msg, mp1, mp2);
    default: return nullptr;
    }
}
