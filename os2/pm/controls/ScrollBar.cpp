// The scroll bar (WC_SCROLLBAR, "#8"): a position in a 16-bit range, a
// thumb sized to the visible part, arrows and page areas that send
// WM_VSCROLL/WM_HSCROLL to the owner with the SB_ commands.
#include "os2/pm/controls/SystemControls.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>

namespace os2::pm {

namespace {
// Keeps a position, a range and a thumb size for a scroll bar window, draws them, and turns mouse,
// timer and key input into scroll commands for the owner. Handlers take a copy of the state with
// Get, change it and store it with Put. Input never moves pos: the owner receives a command and
// answers with SBM_SETPOS. Since commands are sent, that answer can arrive before Notify returns,
// so changed state must be stored before notifying, or a later Put would overwrite the owner's new
// position.
struct ScrollData {
    SHORT pos = 0, first = 0, last = 0;
    // If either is 0 the thumb is as long as the bar is thick, otherwise its length follows
    // visible / total.
    USHORT visible = 0, total = 0;
    // Nonzero from the button press until OnButtonUp clears it, so it also tells whether a mouse
    // action is in progress.
    int pressed = 0;        // 0 none, 1 line back, 2 line forward, 3 page back, 4 page forward, 5 thumb
    // Distance from the thumb's start to the pointer at the press, so that the thumb doesn't jump
    // under the pointer when a drag begins.
    LONG dragOffset = 0;
    // The position shown and reported during a thumb drag; pos keeps the owner's value meanwhile.
    SHORT trackPos = 0;
};
std::unordered_map<HWND, ScrollData> bars;  // tree lock

bool Vertical(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT; }

// Returns a copy, so the lock is free again before any painting or messaging. A window seen for
// the first time gets a default entry with the empty range 0 to 0.
ScrollData Get(HWND hwnd) {
    TreeGuard g(TreeLock());
    return bars[hwnd];
}
void Put(HWND hwnd, const ScrollData& d) {
    TreeGuard g(TreeLock());
    bars[hwnd] = d;
}

// Geometry along the bar's axis (pixels from the start, which is the top
// of a vertical bar and the left of a horizontal one).
struct Layout {
    LONG length, arrow, trackStart, trackEnd, thumbStart, thumbEnd;
};

// Example: a vertical bar 16 wide and 200 high has arrows of 16 and a track from 16 to 184, 168
// long. With visible 10 of total 40 the thumb is 168 * 10 / 40 = 42, leaving 126 free. Position 10
// in the range 0 to 30 gives offset 126 * 10 / 30 = 42, so the thumb covers 58 to 100.
Layout Measure(HWND hwnd, const ScrollData& d, SHORT pos) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    Layout l{};
    bool v = Vertical(hwnd);
    l.length = v ? r.yTop : r.xRight;
    LONG thick = v ? r.xRight : r.yTop;
    // In a bar too short for two square arrows each takes half of the length, and the track
    // shrinks to nothing or a single pixel.
    l.arrow = std::min(thick, l.length / 2);
    l.trackStart = l.arrow;
    l.trackEnd = l.length - l.arrow;
    LONG track = std::max<LONG>(l.trackEnd - l.trackStart, 0);
    LONG range = LONG(d.last) - LONG(d.first);
    LONG thumb = thick;
    // The lower limit of half the thickness keeps the thumb large enough to grab when total is far
    // greater than visible.
    if (d.total > 0 && d.visible > 0) thumb = std::max<LONG>(thick / 2, LONG(int64_t(track) * d.visible / d.total));
    // Comes after the lower limit, so a thumb never outgrows its track, even when visible exceeds
    // total.
    thumb = std::min(thumb, track);
    LONG free = track - thumb;
    LONG offset = range > 0 ? LONG(int64_t(free) * (pos - d.first) / range) : 0;
    l.thumbStart = l.trackStart + offset;
    l.thumbEnd = l.thumbStart + thumb;
    return l;
}

// Turns an axis span into a rectangle of the window.
RECTL Span(HWND hwnd, LONG from, LONG to) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Window coordinates grow upwards while the axis runs down from the top, so the ends swap: in
    // a bar 200 high, the span 58 to 100 becomes yBottom 100 and yTop 142.
    if (Vertical(hwnd)) return RECTL{0, r.yTop - to, r.xRight, r.yTop - from};
    return RECTL{from, 0, to, r.yTop};
}

LONG AxisOf(HWND hwnd, MPARAM mp1) {
    // The SHORT casts keep the sign: with the mouse captured, the pointer may lie left of or below
    // the window.
    SHORT x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    if (!Vertical(hwnd)) return x;
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // The top pixel row is yTop - 1 and must map to 0: with a height of 200, y 199 gives 0 and y 0
    // gives 199.
    return r.yTop - 1 - y;
}

MRESULT OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    UseRgb(hps);
    ScrollData d = Get(hwnd);
    SHORT shown = d.pressed == 5 ? d.trackPos : d.pos;
    Layout l = Measure(hwnd, d, shown);
    bool v = Vertical(hwnd);
    // An empty range counts as disabled here: the arrows are greyed and no thumb is drawn,
    // matching OnButtonDown, which ignores presses then.
    bool enabled = WinIsWindowEnabled(hwnd) && d.last > d.first;
    LONG track = WinQuerySysColor(HWND_DESKTOP, SYSCLR_SCROLLBAR, 0);
    LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
    LONG ink = WinQuerySysColor(HWND_DESKTOP, enabled ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT, 0);
    FillRgb(hps, Span(hwnd, l.trackStart, l.trackEnd), track);
    RECTL a1 = Span(hwnd, 0, l.arrow), a2 = Span(hwnd, l.length - l.arrow, l.length);
    FillRgb(hps, a1, face);
    FillRgb(hps, a2, face);
    Draw3DEdge(hps, a1, d.pressed != 1);
    Draw3DEdge(hps, a2, d.pressed != 2);
    DrawArrow(hps, a1, v ? 0 : 2, ink);
    DrawArrow(hps, a2, v ? 1 : 3, ink);
    if (enabled && l.thumbEnd > l.thumbStart) {
        RECTL t = Span(hwnd, l.thumbStart, l.thumbEnd);
        FillRgb(hps, t, face);
        Draw3DEdge(hps, t, true);
    }
    WinEndPaint(hps);
    return nullptr;
}

void Notify(HWND hwnd, USHORT cmd, SHORT pos) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner) return;
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    WinSendMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(id), MPFROM2SHORT(pos, cmd));
}

// Reads the state anew for every command, so each repeat carries the position the owner set in
// answer to the one before. The value of pressed indexes cmds; slot 0 is a filler, and the thumb
// (5) has no repeating command.
void Repeat(HWND hwnd) {
    ScrollData d = Get(hwnd);
    static const USHORT cmds[] = {0, SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
    if (d.pressed >= 1 && d.pressed <= 4) Notify(hwnd, cmds[d.pressed], d.pos);
}

MRESULT OnButtonDown(HWND hwnd, MPARAM mp1) {
    ScrollData d = Get(hwnd);
    if (!WinIsWindowEnabled(hwnd) || d.last <= d.first) return MRFROMLONG(TRUE);
    Layout l = Measure(hwnd, d, d.pos);
    LONG a = AxisOf(hwnd, mp1);
    // The tests run from the start of the axis to its end, each relying on the ones before. With
    // arrows of 16, a length of 200 and the thumb at 58 to 100, 30 is a page back, 190 a line
    // forward, and 70 grabs the thumb with a dragOffset of 12.
    if (a < l.arrow) d.pressed = 1;
    else if (a >= l.length - l.arrow) d.pressed = 2;
    else if (a < l.thumbStart) d.pressed = 3;
    else if (a >= l.thumbEnd) d.pressed = 4;
    else { d.pressed = 5; d.dragOffset = a - l.thumbStart; d.trackPos = d.pos; }
    Put(hwnd, d);
    // Capture brings the moves and the release here even when the pointer has left the bar.
    WinSetCapture(HWND_DESKTOP, hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (d.pressed != 5) {
        Repeat(hwnd);
        // The first command has already gone out; this longer first delay separates a single click
        // from holding the button.
        WinStartTimer(0, hwnd, TID_SCROLL, SysValue(SV_FIRSTSCROLLRATE));
    }
    return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, MPARAM mp1) {
    ScrollData d = Get(hwnd);
    if (d.pressed != 5) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, MPVOID);
    // Measured at d.first because just the thumb's length is needed, and that doesn't depend on
    // the position.
    Layout l = Measure(hwnd, d, d.first);
    LONG track = l.trackEnd - l.trackStart - (l.thumbEnd - l.thumbStart);
    LONG at = AxisOf(hwnd, mp1) - d.dragOffset - l.trackStart;
    LONG range = LONG(d.last) - LONG(d.first);
    // Inverse of the offset in Measure: with 126 free pixels and the range 0 to 30, a thumb start
    // 42 pixels into the track gives 42 * 30 / 126 = 10. The clamp holds the thumb at the ends
    // when the pointer runs past them, and a thumb that fills the track yields d.first instead of
    // a division by zero.
    SHORT pos = track > 0 ? SHORT(d.first + std::clamp<LONG>(LONG(int64_t(at) * range / track), 0, range)) : d.first;
    if (pos != d.trackPos) {
        d.trackPos = pos;
        Put(hwnd, d);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, SB_SLIDERTRACK, pos);
    }
    return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd) {
    ScrollData d = Get(hwnd);
    // A release without a press that this bar accepted sends nothing to the owner.
    if (!d.pressed) return MRFROMLONG(TRUE);
    int was = d.pressed;
    d.pressed = 0;
    Put(hwnd, d);
    WinStopTimer(0, hwnd, TID_SCROLL);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // The final position is reported before SB_ENDSCROLL closes the action. The thumb goes back to
    // pos unless the owner sets the new position.
    if (was == 5) Notify(hwnd, SB_SLIDERPOSITION, d.trackPos);
    Notify(hwnd, SB_ENDSCROLL, d.pos);
    return MRFROMLONG(TRUE);
}

MRESULT OnTimer(HWND hwnd, USHORT id) {
    if (id != TID_SCROLL) return nullptr;
    // Starting the same timer id again replaces its interval, which moves from the first delay to
    // the repeat rate.
    WinStartTimer(0, hwnd, TID_SCROLL, SysValue(SV_SCROLLRATE));
    Repeat(hwnd);
    return nullptr;
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    ScrollData d = Get(hwnd);
    switch (vk) {
    case VK_UP: case VK_LEFT: Notify(hwnd, SB_LINEUP, d.pos); return MRFROMLONG(TRUE);
    case VK_DOWN: case VK_RIGHT: Notify(hwnd, SB_LINEDOWN, d.pos); return MRFROMLONG(TRUE);
    case VK_PAGEUP: Notify(hwnd, SB_PAGEUP, d.pos); return MRFROMLONG(TRUE);
    case VK_PAGEDOWN: Notify(hwnd, SB_PAGEDOWN, d.pos); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
}

MRESULT SetScrollBar(HWND hwnd, SHORT pos, SHORT first, SHORT last) {
    ScrollData d = Get(hwnd);
    // std::clamp needs its bounds in order: a range given as 30 to 0 is stored as 0 to 30, and
    // position 45 then becomes 30.
    if (first > last) std::swap(first, last);
    d.first = first;
    d.last = last;
    d.pos = std::clamp(pos, first, last);
    Put(hwnd, d);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

// Clamps to the stored range, so the range must be set first: a new bar has 0 to 0 and would turn
// any position into 0. An unchanged position causes no repaint.
MRESULT SetPos(HWND hwnd, SHORT pos) {
    ScrollData d = Get(hwnd);
    SHORT p = std::clamp(pos, d.first, d.last);
    if (p != d.pos) {
        d.pos = p;
        Put(hwnd, d);
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return MRFROMLONG(TRUE);
}

MRESULT SetThumbSize(HWND hwnd, USHORT visible, USHORT total) {
    ScrollData d = Get(hwnd);
    d.visible = visible;
    d.total = total;
    Put(hwnd, d);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT EXPENTRY ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: return OnPaint(hwnd);
    // Drops the state with the window, so that a later window with the same handle value would
    // start from defaults.
    case WM_DESTROY: { TreeGuard g(TreeLock()); bars.erase(hwnd); return nullptr; }
    // The casts to SHORT restore negative values: 0xFFFF in a message parameter means -1.
    case SBM_SETSCROLLBAR: return SetScrollBar(hwnd, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT1FROMMP(mp2)), SHORT(SHORT2FROMMP(mp2)));
    case SBM_SETPOS: return SetPos(hwnd, SHORT(SHORT1FROMMP(mp1)));
    case SBM_QUERYPOS: return MRFROMSHORT(Get(hwnd).pos);
    case SBM_QUERYRANGE: { ScrollData d = Get(hwnd); return MRFROM2SHORT(d.first, d.last); }
    case SBM_SETTHUMBSIZE: return SetThumbSize(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click, and must count as a press or
    // fast clicking would lose steps.
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, mp1);
    case WM_BUTTON1UP: return OnButtonUp(hwnd);
    case WM_TIMER: return OnTimer(hwnd, SHORT1FROMMP(mp1));
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace os2::pm
