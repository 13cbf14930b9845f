// The title bar (WC_TITLEBAR, "#9"): shows the frame's title, highlighted
// while the frame is active; dragging it moves the frame, a double click
// maximizes or restores.
#include "os2/pm/controls/SystemControls.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"

namespace os2::pm {

namespace {
// Draws a frame's title in active or inactive colours and turns mouse presses into requests to the
// frame, which is the window's owner. The highlight flag is the one piece of state kept here:
// TBM_SETHILITE stores it and invalidates the window, and OnPaint chooses the colours by it.
// Moving, maximizing and restoring are left to the frame, whose style tells which request fits.
std::unordered_map<HWND, bool> hilite;  // tree lock

bool Hilited(HWND hwnd) {
    TreeGuard g(TreeLock());
    // Uses find so that a query adds no entry; a title bar never told otherwise counts as
    // inactive.
    auto it = hilite.find(hwnd);
    return it != hilite.end() && it->second;
}

MRESULT OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    bool on = Hilited(hwnd);
    LONG back = on ? ControlColor(hwnd, PP_ACTIVETEXTBGNDCOLOR, PP_ACTIVETEXTBGNDCOLORINDEX, SYSCLR_ACTIVETITLE)
                   : ControlColor(hwnd, PP_INACTIVETEXTBGNDCOLOR, PP_INACTIVETEXTBGNDCOLORINDEX, SYSCLR_INACTIVETITLE);
    LONG fore = on ? ControlColor(hwnd, PP_ACTIVETEXTFGNDCOLOR, PP_ACTIVETEXTFGNDCOLORINDEX, SYSCLR_ACTIVETITLETEXT)
                   : ControlColor(hwnd, PP_INACTIVETEXTFGNDCOLOR, PP_INACTIVETEXTFGNDCOLORINDEX, SYSCLR_INACTIVETITLETEXT);
    char text[256] = {};
    // Titles are cut to 255 characters and the terminating zero.
    WinQueryWindowText(hwnd, sizeof(text), text);
    DrawTextRgb(hps, text, r, fore, back, DT_CENTER | DT_VCENTER);
    Draw3DEdge(hps, r, true);
    WinEndPaint(hps);
    return nullptr;
}

MRESULT OnSetHilite(HWND hwnd, bool on) {
    {
        // The inner block ends the lock before the window is invalidated.
        TreeGuard g(TreeLock());
        hilite[hwnd] = on;
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

HWND Frame(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }

}  // namespace

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: return OnPaint(hwnd);
    case TBM_SETHILITE: return OnSetHilite(hwnd, SHORT1FROMMP(mp1) != 0);
    case TBM_QUERYHILITE: return MRFROMLONG(Hilited(hwnd));
    case WM_DESTROY: {
        TreeGuard g(TreeLock());
        // Otherwise the map would keep a flag for every title bar ever highlighted, and a reused
        // handle value would inherit it.
        hilite.erase(hwnd);
        return nullptr;
    }
    case WM_SETWINDOWPARAMS: {
        // Runs before the invalidation so that the repaint finds the new title.
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_BUTTON1DOWN:
        // A maximized frame is not dragged, but the press still counts as handled.
        if (HWND f = Frame(hwnd); f && !(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED))
            WinSendMsg(f, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), MPVOID);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        // The style at the time of the double click picks the command: a maximized frame gets
        // SC_RESTORE, any other SC_MAXIMIZE. It is posted, so the frame changes size after this
        // handler has returned.
        if (HWND f = Frame(hwnd))
            WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT((WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE),
                       MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace os2::pm
