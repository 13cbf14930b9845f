// The frame window: creates its controls from the FCF_ flags, lays them out
// through WM_QUERYFRAMECTLCOUNT/WM_FORMATFRAME (so that a subclassed frame
// can add its own), moves and sizes, handles the system commands and the
// accelerator table, and passes activation and focus on to its client.
#include "os2/pm/controls/Frame.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/Accelerators.h"
#include "os2/pm/Hooks.h"
#include "os2/pm/SwitchList.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pm/controls/Menu.h"
#include "os2/internal/Display.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace os2::pm {

namespace {

// What a frame remembers beyond its window words. FCF_ACCELTABLE in fcf doubles as the ownership
// mark for accel: while it is set, OnDestroy destroys the table.
struct FrameData {
    ULONG fcf = 0;
    HACCEL accel = 0;
    HPOINTER icon = 0;
    POINTL border{0, 0};
};
// Entries live from OnCreate to OnDestroy. The handlers hold the lock just for the map access and
// send messages or load resources outside it.
std::unordered_map<HWND, FrameData> frames;  // tree lock

// The caller must hold the tree lock for as long as it uses the pointer, because OnDestroy erases
// the entry under that lock. Null means the window has no entry.
FrameData* Data(HWND hwnd) {
    auto it = frames.find(hwnd);
    return it == frames.end() ? nullptr : &it->second;
}

USHORT Flags(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_FLAGS); }
// The clear mask is applied before the set mask, so a bit given in both ends up set.
void SetFlags(HWND hwnd, USHORT set, USHORT clear) {
    WinSetWindowUShort(hwnd, QWS_FLAGS, USHORT((Flags(hwnd) & ~clear) | set));
}

// Returns a copy, so callers can go on using it after the lock is released. A window without an
// entry counts as having no border.
POINTL BorderOf(HWND hwnd) {
    TreeGuard g(TreeLock());
    FrameData* d = Data(hwnd);
    return d ? d->border : POINTL{0, 0};
}

HWND Control(HWND frame, USHORT id) { return WinWindowFromID(frame, id); }

// Builds the frame's parts from the creation flags. The title bar and scroll bars start with zero
// size and get their places when FormatFrameNow runs. FALSE lets the creation go on.
MRESULT OnCreate(HWND hwnd, PFRAMECDATA fcd, PCREATESTRUCT cs) {
    ULONG fcf = fcd ? fcd->flCreateFlags : 0;
    ULONG style = cs ? cs->flStyle : 0;
    FrameData d;
    d.fcf = fcf;
    // The first match wins: a size border beats a dialog border, which beats a thin one. Each can
    // be asked for by an FCF_ flag or by an FS_ style.
    if ((fcf & FCF_SIZEBORDER) || (style & FS_SIZEBORDER)) d.border = {LONG(SysValue(SV_CXSIZEBORDER)), LONG(SysValue(SV_CYSIZEBORDER))};
    else if ((fcf & FCF_DLGBORDER) || (style & FS_DLGBORDER)) d.border = {LONG(SysValue(SV_CXDLGFRAME)), LONG(SysValue(SV_CYDLGFRAME))};
    else if ((fcf & FCF_BORDER) || (style & FS_BORDER)) d.border = {LONG(SysValue(SV_CXBORDER)), LONG(SysValue(SV_CYBORDER))};
    {
        // The entry goes in before any control is created, so a message that reaches the frame
        // meanwhile already finds its border.
        TreeGuard g(TreeLock());
        frames[hwnd] = d;
    }
    HMODULE hmod = fcd ? fcd->hmodResources : 0;
    ULONG idRes = fcd ? fcd->idResources : 0;
    char title[256] = {};
    // The buffer limits the title bar's first text to 255 characters; later changes arrive through
    // OnSetWindowParams.
    WinQueryWindowText(hwnd, sizeof(title), title);
    if (fcf & FCF_TITLEBAR)
        WinCreateWindow(hwnd, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
    if (fcf & FCF_SYSMENU) CreateSystemMenu(hwnd);
    if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON)) CreateMinMaxMenu(hwnd, fcf);
    // The menu, the accelerator table and the icon are all looked up under the same resource id.
    if (fcf & FCF_MENU) WinLoadMenu(hwnd, hmod, idRes);
    if (fcf & FCF_VERTSCROLL)
        WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP, FID_VERTSCROLL, nullptr, nullptr);
    if (fcf & FCF_HORZSCROLL)
        WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, hwnd, HWND_TOP, FID_HORZSCROLL, nullptr, nullptr);
    if (fcf & FCF_ACCELTABLE) {
        HACCEL a = WinLoadAccelTable(0, hmod, idRes);
        TreeGuard g(TreeLock());
        frames[hwnd].accel = a;
    }
    if (fcf & FCF_ICON) {
        HPOINTER icon = WinLoadPointer(HWND_DESKTOP, hmod, idRes);
        TreeGuard g(TreeLock());
        frames[hwnd].icon = icon;
    }
    return MRFROMLONG(FALSE);
}

MRESULT OnDestroy(HWND hwnd) {
    HACCEL accel = 0;
    {
        TreeGuard g(TreeLock());
        // The handle is copied out before the entry goes, so the table can be destroyed after the
        // lock is released. A table set through WM_SETACCELTABLE has the flag cleared and is left
        // to its owner.
        if (FrameData* d = Data(hwnd)) accel = d->fcf & FCF_ACCELTABLE ? d->accel : 0;
        frames.erase(hwnd);
    }
    if (accel) WinDestroyAccelTable(accel);
    return nullptr;
}

// OnFormatFrame writes one entry for each of these controls that exists. A control added there
// must be added here too, or the count that sizes the callers' arrays falls short.
static const USHORT kFrameIds[] = {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT};

MRESULT OnQueryFrameCtlCount(HWND hwnd) {
    LONG n = 0;
    for (USHORT id : kFrameIds)
        if (Control(hwnd, id)) ++n;
    return MRFROMSHORT(n);
}

// SWP lists its fields as fl, cy, cx, y, x, so height precedes width and y precedes x, the reverse
// of the arguments. Negative sizes, which a very small frame can produce, become 0.
SWP Place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
    return SWP{SWP_MOVE | SWP_SIZE | SWP_SHOW, std::max<LONG>(cy, 0), std::max<LONG>(cx, 0), y, x, HWND_TOP, hwnd, 0, 0};
}

// Fills pswp with the positions of the standard controls inside `frame`
// (frame coordinates); writes the client rectangle to *client.
MRESULT OnFormatFrame(HWND hwnd, PSWP pswp, PRECTL prcl) {
    // A caller that passes no rectangle, as FormatFrameNow does, gets the layout for the window's
    // present size. Space is taken from the outside inwards: border, title row, menu, scroll bars,
    // and the client gets what remains.
    RECTL frame;
    if (prcl) frame = *prcl;
    else WinQueryWindowRect(hwnd, &frame);
    POINTL b = BorderOf(hwnd);
    RECTL in{frame.xLeft + b.x, frame.yBottom + b.y, frame.xRight - b.x, frame.yTop - b.y};
    LONG top = in.yTop, bottom = in.yBottom, left = in.xLeft, right = in.xRight;
    int n = 0;
    // With no array the entries are merely counted, so the return value is the same either way.
    auto add = [&](SWP s) {
        if (pswp) pswp[n] = s;
        ++n;
    };
    HWND title = Control(hwnd, FID_TITLEBAR), sys = Control(hwnd, FID_SYSMENU), minmax = Control(hwnd, FID_MINMAX);
    if (title || sys || minmax) {
        // The row is shared from its ends inwards. With left 4, right 304, a height of 20 and two
        // buttons of 20, the system menu takes 4 to 24, the buttons 264 to 304, and the title bar
        // the 240 between.
        LONG h = LONG(SysValue(SV_CYTITLEBAR));
        LONG x0 = left, x1 = right;
        if (sys) { add(Place(sys, x0, top - h, h, h)); x0 += h; }
        if (minmax) {
            // An empty button menu still gets the width of one button.
            LONG count = std::max<LONG>(1, LONG(SHORT1FROMMR(WinSendMsg(minmax, MM_QUERYITEMCOUNT, MPVOID, MPVOID))));
            LONG w = count * LONG(SysValue(SV_CXMINMAXBUTTON));
            add(Place(minmax, x1 - w, top - h, w, h));
            x1 -= w;
        }
        if (title) add(Place(title, x0, top - h, x1 - x0, h));
        top -= h;
    }
    if (HWND menu = Control(hwnd, FID_MENU)) {
        // The menu is asked for its height at the width it is about to get, so this has to follow
        // the border calculation.
        LONG h = MenuHeight(menu, right - left);
        add(Place(menu, left, top - h, right - left, h));
        top -= h;
    }
    HWND vs = Control(hwnd, FID_VERTSCROLL), hs = Control(hwnd, FID_HORZSCROLL);
    // Needed before the horizontal bar is placed: that bar stops short by this width so the two do
    // not overlap in the bottom right corner.
    LONG cxv = vs ? LONG(SysValue(SV_CXVSCROLL)) : 0;
    if (hs) {
        LONG h = LONG(SysValue(SV_CYHSCROLL));
        add(Place(hs, left, bottom, right - left - cxv, h));
        bottom += h;
    }
    if (vs) {
        // By now bottom has been raised above the horizontal bar, so the vertical bar ends on top
        // of it.
        add(Place(vs, right - cxv, bottom, cxv, top - bottom));
        right -= cxv;
    }
    if (HWND client = Control(hwnd, FID_CLIENT)) add(Place(client, left, bottom, right - left, top - bottom));
    // The maxima keep the rectangle from turning inside out when the decorations need more room
    // than the frame has.
    if (prcl) *prcl = RECTL{left, bottom, std::max(left, right), std::max(bottom, top)};
    return MRFROMSHORT(n);
}

// Converts in place between a frame rectangle and its client rectangle, by running the real layout
// on a trial frame without moving any window.
MRESULT OnCalcFrameRect(HWND hwnd, PRECTL prcl, bool fClient) {
    if (!prcl) return MRFROMLONG(FALSE);
    // Goes through messages instead of calling OnFormatFrame directly, so that controls added by a
    // subclassed frame are counted as well.
    auto clientOf = [&](RECTL frame, RECTL* client) {
        LONG count = LONG(SHORT1FROMMR(WinSendMsg(hwnd, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)));
        // Eight entries more than the reported count are provided, and the loop below stops at the
        // array's end even if n claims more.
        std::vector<SWP> swps(size_t(std::max<LONG>(count, 0)) + 8);
        RECTL r = frame;
        LONG n = LONG(SHORT1FROMMR(WinSendMsg(hwnd, WM_FORMATFRAME, MPFROMP(swps.data()), MPFROMP(&r))));
        HWND c = Control(hwnd, FID_CLIENT);
        for (LONG i = 0; i < n && i < LONG(swps.size()); ++i)
            if (c && swps[size_t(i)].hwnd == c) {
                // The client's own entry takes precedence over the rectangle the handler left in
                // r; that one serves when there is no client window.
                auto& s = swps[size_t(i)];
                r = RECTL{s.x, s.y, s.x + s.cx, s.y + s.cy};
            }
        *client = r;
    };
    if (fClient) {
        RECTL f = *prcl, c;
        // The layout runs on a frame moved to the origin, and the result is shifted back by the
        // frame's position.
        clientOf(RECTL{0, 0, f.xRight - f.xLeft, f.yTop - f.yBottom}, &c);
        *prcl = RECTL{f.xLeft + c.xLeft, f.yBottom + c.yBottom, f.xLeft + c.xRight, f.yBottom + c.yTop};
    } else {
        // Decorations have fixed sizes: measure them on a roomy frame.
        RECTL want = *prcl, c;
        LONG w = want.xRight - want.xLeft, h = want.yTop - want.yBottom;
        // For a wanted client of 200 by 100 the probe is 600 by 500. If the client comes out as 4,
        // 4 to 596, 476, the margins are 4 left, bottom and right and 24 on top, which gives a
        // frame of 208 by 128.
        RECTL probe{0, 0, w + 400, h + 400};
        clientOf(probe, &c);
        LONG l = c.xLeft, bt = c.yBottom, r = probe.xRight - c.xRight, t = probe.yTop - c.yTop;
        *prcl = RECTL{want.xLeft - l, want.yBottom - bt, want.xRight + r, want.yTop + t};
    }
    return MRFROMLONG(TRUE);
}

MRESULT OnPaint(HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    if (!hps) return nullptr;
    UseRgb(hps);
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    bool active = Flags(hwnd) & FF_ACTIVE;
    POINTL b = BorderOf(hwnd);
    // The background covers the whole window first; the border strips and edges are then painted
    // over it.
    FillRgb(hps, all, ControlColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    if (b.x > 0 || b.y > 0) {
        LONG border = ControlColor(hwnd, active ? PP_ACTIVECOLOR : PP_INACTIVECOLOR, active ? PP_ACTIVECOLORINDEX : PP_INACTIVECOLORINDEX,
                                   active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER);
        FillRgb(hps, RECTL{all.xLeft, all.yBottom, all.xRight, all.yBottom + b.y}, border);
        FillRgb(hps, RECTL{all.xLeft, all.yTop - b.y, all.xRight, all.yTop}, border);
        FillRgb(hps, RECTL{all.xLeft, all.yBottom, all.xLeft + b.x, all.yTop}, border);
        FillRgb(hps, RECTL{all.xRight - b.x, all.yBottom, all.xRight, all.yTop}, border);
        Draw3DEdge(hps, all, true);
        // The sunken edge lies on the innermost pixels of the border: with a border of 4 and a
        // width of 100 it uses columns 3 and 96. Borders of up to 2 have just the outer edge.
        if (b.x > 2) Draw3DEdge(hps, RECTL{all.xLeft + b.x - 1, all.yBottom + b.y - 1, all.xRight - b.x + 1, all.yTop - b.y + 1}, false);
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT OnActivate(HWND hwnd, bool active) {
    // The flag changes before the repaint is requested, because OnPaint chooses the border colours
    // by it.
    SetFlags(hwnd, active ? FF_ACTIVE : 0, active ? 0 : FF_ACTIVE);
    if (HWND t = Control(hwnd, FID_TITLEBAR)) WinSendMsg(t, TBM_SETHILITE, MPFROMSHORT(active), MPVOID);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // The client hears of the change last, when the frame's flag and title bar already agree with
    // it.
    if (HWND c = Control(hwnd, FID_CLIENT)) WinSendMsg(c, WM_ACTIVATE, MPFROMSHORT(active), MPFROMHWND(hwnd));
    return nullptr;
}

MRESULT OnSetFocus(HWND hwnd, bool gaining) {
    if (!gaining) return nullptr;
    // The frame itself never keeps the focus: it goes to the saved window or the client.
    HWND saved = HWND(WinQueryWindowULong(hwnd, QWL_HWNDFOCUSSAVE));
    // The saved handle may be out of date, so it has to be a descendant of this frame still. The
    // frame itself is ruled out because focusing it would lead straight back here.
    HWND target = saved && WinIsChild(saved, hwnd) && saved != hwnd ? saved : Control(hwnd, FID_CLIENT);
    if (target && target != hwnd) WinSetFocus(HWND_DESKTOP, target);
    return nullptr;
}

// A client decides for itself what closing means; default processing applies just to a frame
// without one.
MRESULT OnClose(HWND hwnd) {
    if (HWND c = Control(hwnd, FID_CLIENT)) return WinSendMsg(c, WM_CLOSE, MPVOID, MPVOID);
    return WinDefWindowProc(hwnd, WM_CLOSE, MPVOID, MPVOID);
}

// Looks for the next visible and enabled window, puts this one at the bottom and activates the
// other. If none qualifies, nothing is moved.
void ActivateNextFrame(HWND hwnd) {
    HWND next = WinQueryWindow(hwnd, QW_NEXTTOP);
    // The limit of 256 steps ends the walk even if the window order changes while it runs and hwnd
    // never comes round again.
    for (int i = 0; next && next != hwnd && i < 256; ++i) {
        if (WinIsWindowVisible(next) && WinIsWindowEnabled(next)) {
            WinSetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
            WinSetActiveWindow(HWND_DESKTOP, next);
            return;
        }
        next = WinQueryWindow(next, QW_NEXTTOP);
    }
}

MRESULT OnSysCommand(HWND hwnd, USHORT cmd) {
    switch (cmd) {
    // Posted rather than sent, so the command handler has returned before the close, which may
    // destroy the window, begins.
    case SC_CLOSE: WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); return nullptr;
    case SC_MINIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE); return nullptr;
    case SC_MAXIMIZE: WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW | SWP_ZORDER); return nullptr;
    case SC_RESTORE: WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE); return nullptr;
    // Moving and sizing can start from a menu or the keyboard, with the pointer anywhere, so
    // TF_SETPOINTERPOS has the tracking bring it to the rectangle first.
    case SC_MOVE: WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE | TF_SETPOINTERPOS), MPVOID); return nullptr;
    case SC_SIZE: WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS), MPVOID); return nullptr;
    case SC_NEXT:
    case SC_NEXTFRAME:
    case SC_NEXTWINDOW: ActivateNextFrame(hwnd); return nullptr;
    case SC_SYSMENU:
        if (HWND s = Control(hwnd, FID_SYSMENU)) StartMenuMode(s, true);
        return nullptr;
    case SC_TASKMANAGER: ShowTaskList(); return nullptr;
    case SC_HIDE:
        // The frame is hidden before another is activated, so it is out of sight while the
        // activation changes hands.
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDE);
        ActivateNextFrame(hwnd);
        return nullptr;
    case SC_APPMENU:
        if (HWND m = Control(hwnd, FID_MENU)) StartMenuMode(m, false);
        return nullptr;
    default: return nullptr;
    }
}

MRESULT OnTranslateAccel(HWND hwnd, PQMSG pqmsg) {
    HACCEL accel;
    {
        TreeGuard g(TreeLock());
        FrameData* d = Data(hwnd);
        // Just the handle is taken under the lock; the translation runs after it is released.
        accel = d ? d->accel : 0;
    }
    HAB hab = WinQueryAnchorBlock(hwnd);
    // The queue's table is a substitute, not an addition: a frame with its own table does not
    // consult it. The system accelerators come last, when neither has matched.
    if (!accel) accel = WinQueryAccelTable(hab, NULLHANDLE);
    if (accel && WinTranslateAccel(hab, hwnd, accel, pqmsg)) return MRFROMLONG(TRUE);
    return MRFROMLONG(TranslateSystemAccel(hwnd, pqmsg));
}

// The client gets the first say; what it passes back (its default
// processing sends WM_HELP to its owner, the frame) goes to the help hooks.
MRESULT OnHelp(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Holds the frame whose client is being asked on this thread. If that client sends WM_HELP
    // back, askingClient equals hwnd and the call goes on to the hooks instead of round again.
    static thread_local HWND askingClient = 0;
    HWND client = Control(hwnd, FID_CLIENT);
    if (client && askingClient != hwnd) {
        // Asking can nest: when the client of one frame causes help in a second, the first frame's
        // mark has to be back in place afterwards.
        HWND outer = askingClient;
        askingClient = hwnd;
        MRESULT r = WinSendMsg(client, WM_HELP, mp1, mp2);
        askingClient = outer;
        return r;
    }
    RunHelpHooks(hwnd, mp1, mp2);
    return nullptr;
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    HWND menu = Control(hwnd, FID_MENU);
    // Alt pressed and released with no other key between opens the menu. This test must stand
    // before the next one, which turns away all other key releases.
    if ((fs & KC_KEYUP) && (fs & KC_LONEKEY) && vk == VK_ALT && menu) { StartMenuMode(menu, false); return MRFROMLONG(TRUE); }
    if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
    if ((fs & KC_VIRTUALKEY) && vk == VK_F10 && !(fs & (KC_SHIFT | KC_CTRL | KC_ALT)) && menu) {
        StartMenuMode(menu, false);
        return MRFROMLONG(TRUE);
    }
    // With Alt held, a character is offered to the menu as a mnemonic; if the menu does not take
    // it, FALSE reports the key as unused.
    if ((fs & KC_ALT) && (fs & KC_CHAR) && ch && menu && MenuMnemonic(menu, UCHAR(ch))) return MRFROMLONG(TRUE);
    return MRFROMLONG(FALSE);
}

// Which edges a point on the border moves (TF_ flags), 0 inside.
USHORT BorderHit(HWND hwnd, POINTL p) {
    POINTL b = BorderOf(hwnd);
    if (b.x <= 1 && b.y <= 1) return 0;
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Within a title bar's height of a corner the neighbouring edge counts as well, which makes
    // diagonal sizing easier to hit. With a border of 4 and a corner of 20, the point 10, 1 gives
    // TF_BOTTOM and TF_LEFT.
    LONG corner = LONG(SysValue(SV_CYTITLEBAR));
    USHORT tf = 0;
    if (p.x < b.x || (p.x < corner && (p.y < b.y || p.y >= r.yTop - b.y))) tf |= TF_LEFT;
    if (p.x >= r.xRight - b.x || (p.x >= r.xRight - corner && (p.y < b.y || p.y >= r.yTop - b.y))) tf |= TF_RIGHT;
    if (p.y < b.y || (p.y < corner && (p.x < b.x || p.x >= r.xRight - b.x))) tf |= TF_BOTTOM;
    if (p.y >= r.yTop - b.y || (p.y >= r.yTop - corner && (p.x < b.x || p.x >= r.xRight - b.x))) tf |= TF_TOP;
    return tf;
}

MRESULT OnButton1Down(HWND hwnd, MPARAM mp1) {
    // The coordinates are packed as 16-bit values; the SHORT casts keep the sign of positions left
    // of or below the window.
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    USHORT tf = BorderHit(hwnd, p);
    // A maximized frame is not sized by its border, but the click still counts as handled.
    if (tf && !(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED)) WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(tf), MPVOID);
    return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, MPARAM mp1) {
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    USHORT tf = BorderHit(hwnd, p);
    LONG shape = SPTR_ARROW;
    // Two edges at once mean a corner: top left and bottom right share one diagonal pointer, the
    // other two corners the opposite one.
    if ((tf & (TF_LEFT | TF_RIGHT)) && (tf & (TF_TOP | TF_BOTTOM))) shape = ((tf & TF_LEFT) && (tf & TF_TOP)) || ((tf & TF_RIGHT) && (tf & TF_BOTTOM)) ? SPTR_SIZENWSE : SPTR_SIZENESW;
    else if (tf & (TF_LEFT | TF_RIGHT)) shape = SPTR_SIZEWE;
    else if (tf & (TF_TOP | TF_BOTTOM)) shape = SPTR_SIZENS;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, shape, FALSE));
    return MRFROMLONG(TRUE);
}

// Supplies the defaults for a track. The rectangle and its boundary are both in the parent's
// coordinates, which is also what OnTrackFrame hands to WinSetWindowPos.
MRESULT OnQueryTrackInfo(HWND hwnd, USHORT tf, PTRACKINFO ti) {
    if (!ti) return MRFROMLONG(FALSE);
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    POINTL b = BorderOf(hwnd);
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    RECTL pr;
    WinQueryWindowRect(parent, &pr);
    *ti = TRACKINFO{};
    // Even a frame without a border gets a tracking outline one pixel wide.
    ti->cxBorder = std::max<LONG>(b.x, 1);
    ti->cyBorder = std::max<LONG>(b.y, 1);
    ti->cxGrid = ti->cyGrid = 1;
    ti->cxKeyboard = ti->cyKeyboard = 8;
    ti->rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    ti->rclBoundary = pr;
    // The smallest width holds both borders, three buttons and two squares of the title bar's
    // height: with a border of 4 and 20 for the other sizes, 8 + 60 + 40 = 108.
    LONG minW = 2 * b.x + 3 * LONG(SysValue(SV_CXMINMAXBUTTON)) + 2 * LONG(SysValue(SV_CYTITLEBAR));
    LONG minH = 2 * b.y + LONG(SysValue(SV_CYTITLEBAR));
    ti->ptlMinTrackSize = POINTL{minW, minH};
    // The largest 16-bit signed value serves as "no upper limit".
    ti->ptlMaxTrackSize = POINTL{32767, 32767};
    ti->fs = tf;
    return MRFROMLONG(TRUE);
}

MRESULT OnTrackFrame(HWND hwnd, USHORT tf) {
    TRACKINFO ti;
    // The limits are requested by message so that a subclassed frame can change them or refuse the
    // track with FALSE. The structure is not initialized here; the handler has to fill it
    // completely.
    if (!WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMSHORT(tf), MPFROMP(&ti))) return MRFROMLONG(FALSE);
    // The move bit is put back in case a handler filled in fs without it.
    ti.fs |= tf & TF_MOVE;
    // The track follows live: the frame itself moves while tracking.
    if (!WinTrackRect(hwnd, NULLHANDLE, &ti)) return MRFROMLONG(FALSE);
    WinSetWindowPos(hwnd, 0, ti.rclTrack.xLeft, ti.rclTrack.yBottom, ti.rclTrack.xRight - ti.rclTrack.xLeft,
                    ti.rclTrack.yTop - ti.rclTrack.yBottom, SWP_MOVE | SWP_SIZE);
    return MRFROMLONG(TRUE);
}

MRESULT OnSetWindowParams(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Default processing goes first so that the frame's own text is stored before the title bar
    // and the display follow it.
    MRESULT r = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
    auto* wp = static_cast<PWNDPARAMS>(mp1);
    if (wp && (wp->fsStatus & WPM_TEXT)) {
        if (HWND t = Control(hwnd, FID_TITLEBAR)) WinSetWindowText(t, wp->pszText);
        // The desktop window is named after the active frame, also when its title changes.
        if (WinQueryActiveWindow(HWND_DESKTOP) == hwnd && wp->pszText && wp->pszText[0])
            os2::CurrentDisplay().SetTitle(wp->pszText);
    }
    return r;
}

MRESULT OnQueryBorderSize(HWND hwnd, PPOINTL p) {
    if (!p) return MRFROMLONG(FALSE);
    *p = BorderOf(hwnd);
    return MRFROMLONG(TRUE);
}

MRESULT OnSetBorderSize(HWND hwnd, LONG cx, LONG cy) {
    {
        TreeGuard g(TreeLock());
        // The lock ends with this block because the layout below sends messages whose handlers
        // take it themselves, through BorderOf.
        if (FrameData* d = Data(hwnd)) d->border = POINTL{cx, cy};
    }
    FormatFrameNow(hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

// Setting 0 makes OnTranslateAccel fall back to the queue's table.
MRESULT OnSetAccelTable(HWND hwnd, HACCEL accel) {
    TreeGuard g(TreeLock());
    if (FrameData* d = Data(hwnd)) {
        d->accel = accel;
        d->fcf &= ~ULONG(FCF_ACCELTABLE);  // the caller owns the new table
    }
    return MRFROMLONG(TRUE);
}

// Reports just the frame's own table; 0 does not mean that no accelerators apply.
MRESULT OnQueryAccelTable(HWND hwnd) {
    TreeGuard g(TreeLock());
    FrameData* d = Data(hwnd);
    return MRFROMLONG(d ? d->accel : 0);
}

MRESULT OnSetIcon(HWND hwnd, HPOINTER icon) {
    TreeGuard g(TreeLock());
    if (FrameData* d = Data(hwnd)) d->icon = icon;
    return MRFROMLONG(TRUE);
}

MRESULT OnQueryIcon(HWND hwnd) {
    TreeGuard g(TreeLock());
    FrameData* d = Data(hwnd);
    return MRFROMLONG(d ? d->icon : 0);
}

}  // namespace

// Asks for the count, has the entries filled in and moves all the controls in one call. Both steps
// are messages, so a subclassed frame can add controls by raising the count and appending entries.
void FormatFrameNow(HWND frame) {
    LONG count = LONG(SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)));
    std::vector<SWP> swps(size_t(std::max<LONG>(count, 0)) + 8);
    LONG n = LONG(SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swps.data()), MPVOID)));
    // The handler's count is not taken beyond the array, so a wrong answer cannot make the
    // positioning call read past its end.
    n = std::min<LONG>(n, LONG(swps.size()));
    WinSetMultWindowPos(WinQueryAnchorBlock(frame), swps.data(), ULONG(std::max<LONG>(n, 0)));
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, static_cast<PFRAMECDATA>(mp1), static_cast<PCREATESTRUCT>(mp2));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_QUERYFRAMECTLCOUNT: return OnQueryFrameCtlCount(hwnd);
    case WM_FORMATFRAME: return OnFormatFrame(hwnd, static_cast<PSWP>(mp1), static_cast<PRECTL>(mp2));
    case WM_CALCFRAMERECT: return OnCalcFrameRect(hwnd, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != 0);
    // Used after controls were added or removed: the layout is redone and, unlike on activation,
    // the children are repainted too.
    case WM_UPDATEFRAME: FormatFrameNow(hwnd); WinInvalidateRect(hwnd, nullptr, TRUE); return MRFROMLONG(TRUE);
    case WM_SIZE: FormatFrameNow(hwnd); return nullptr;
    case WM_PAINT: return OnPaint(hwnd);
    case WM_ERASEBACKGROUND: return MRFROMLONG(TRUE);
    case WM_ACTIVATE: return OnActivate(hwnd, SHORT1FROMMP(mp1) != 0);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2) != 0);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_TRANSLATEACCEL: return OnTranslateAccel(hwnd, static_cast<PQMSG>(mp1));
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButton1Down(hwnd, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, mp1);
    case WM_QUERYTRACKINFO: return OnQueryTrackInfo(hwnd, SHORT1FROMMP(mp1), static_cast<PTRACKINFO>(mp2));
    case WM_TRACKFRAME: return OnTrackFrame(hwnd, SHORT1FROMMP(mp1));
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, mp1, mp2);
    case WM_QUERYBORDERSIZE: return OnQueryBorderSize(hwnd, static_cast<PPOINTL>(mp1));
    case WM_SETBORDERSIZE: return OnSetBorderSize(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
    case WM_SETACCELTABLE: return OnSetAccelTable(hwnd, HACCEL(LONGFROMMP(mp1)));
    case WM_QUERYACCELTABLE: return OnQueryAccelTable(hwnd);
    case WM_SETICON: return OnSetIcon(hwnd, HPOINTER(LONGFROMMP(mp1)));
    case WM_QUERYICON: return OnQueryIcon(hwnd);
    case WM_QUERYFRAMEINFO: return MRFROMLONG(FI_FRAME | FI_ACTIVATEOK);
    case WM_MINMAXFRAME: return MRFROMLONG(FALSE);
    case WM_FLASHWINDOW: return MRFROMLONG(TRUE);
    case WM_HELP: return OnHelp(hwnd, mp1, mp2);
    case WM_COMMAND: {
        if (HWND c = Control(hwnd, FID_CLIENT)) return WinSendMsg(c, WM_COMMAND, mp1, mp2);
        return nullptr;
    }
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // Messages of the frame controls belong to the client.
        if (HWND c = Control(hwnd, FID_CLIENT)) return WinSendMsg(c, msg, mp1, mp2);
        // With no client to ask, TRUE lets the menu carry on with the selection.
        return msg == WM_MENUSELECT ? MRFROMLONG(TRUE) : nullptr;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Gives the width of the left and right borders; the height of the others can differ. Windows
// without an entry yield 0.
LONG FrameBorderWidth(HWND hwnd) {
    TreeGuard g(TreeLock());
    FrameData* d = Data(hwnd);
    return d ? d->border.x : 0;
}

}  // namespace os2::pm

using namespace os2::pm;

// A nonzero fClient turns a frame rectangle into its client rectangle, zero does the reverse. The
// result replaces the input in prcl.
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
    if (!WinIsWindow(0, hwndFrame) || !prcl) return FALSE;
    return WinSendMsg(hwndFrame, WM_CALCFRAMERECT, MPFROMP(prcl), MPFROMSHORT(fClient)) ? TRUE : FALSE;
}

BOOL APIENTRY WinFlashWindow(HWND hwndFrame, BOOL fFlash) {
    return WinSendMsg(hwndFrame, WM_FLASHWINDOW, MPFROMSHORT(fFlash), MPVOID) ? TRUE : FALSE;
}

// Creates the frame hidden, adds the client, lays both out, enters the task list and shows the
// result last. If either window cannot be created it returns 0 and no frame remains.
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient) {
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA fcd{sizeof(FRAMECDATA), fcf, USHORT(hmod), USHORT(idResources)};
    bool visible = flStyle & WS_VISIBLE;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    if (fcf & FCF_SHELLPOSITION) {
        // The shell places new frames in a cascade over the middle of the desktop.
        static std::atomic<int> cascade{0};
        LONG sw = LONG(SysValue(SV_CXSCREEN)), sh = LONG(SysValue(SV_CYSCREEN));
        // The position repeats after eight frames. On a 1024 by 768 desktop step 0 gives x 128, y
        // 176 and step 7 gives x 268, y 36, so each frame sits further right and lower.
        int step = cascade++ % 8;
        cx = sw * 3 / 4;
        cy = sh * 3 / 4;
        x = sw / 8 + step * 20;
        y = sh / 8 - step * 20 + 80;
        // On desktops lower than 480 the last steps would fall below the bottom edge.
        if (y < 0) y = 0;
    }
    // WS_VISIBLE is held back so that the frame does not appear before its client exists and the
    // controls have their places.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~ULONG(WS_VISIBLE), x, y, cx, cy, 0, HWND_TOP,
                                 idResources, &fcd, nullptr);
    if (!frame) return 0;
    HWND client = 0;
    // Predefined classes such as WC_FRAME are numbers in pointer form with 0xFFFF in the upper
    // half. That test has to come first, because reading a character through such a value would
    // fault.
    if (pszClientClass && (reinterpret_cast<uintptr_t>(pszClientClass) >> 16 == 0xFFFF || *pszClientClass)) {
        // The frame is parent and owner of the client, so what the client's default processing
        // sends to its owner, such as WM_HELP, arrives in FrameWndProc.
        client = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                 FID_CLIENT, nullptr, nullptr);
        if (!client) {
            // Destroying the frame also destroys the controls created in OnCreate and releases its
            // entry.
            WinDestroyWindow(frame);
            return 0;
        }
    }
    // Written without a client too, so the caller then reads 0 instead of an old value.
    if (phwndClient) *phwndClient = client;
    // The client was created with zero size after the frame's own controls, so the layout has to
    // run once it exists.
    FormatFrameNow(frame);
    if (fcf & FCF_TASKLIST) {
        SWCNTRL sw{};
        sw.hwnd = frame;
        sw.uchVisibility = SWL_VISIBLE;
        sw.fbJump = SWL_JUMPABLE;
        if (pszTitle) std::strncpy(sw.szSwtitle, pszTitle, MAXNAMEL);
        WinAddSwitchEntry(&sw);
    }
    // Showing and activating come last, when the client can already receive the activation and the
    // focus.
    if (visible) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    return frame;
}
