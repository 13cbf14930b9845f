// The slider (WC_SLIDER, "#38"): one scale of increments along a shaft,
// tick marks and texts at the increments, an arm that keys, clicks and
// drags move from increment to increment. Positions are worked out along
// the shaft's axis from its home end, so that the four orientations share
// one piece of arithmetic.
#include "os2/dialogs/ControlSupport.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pmdlg.h"
#include "os2/pmslider.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace os2::dlg {

namespace {

constexpr LONG kArmLength = 10;
constexpr LONG kShaftBreadth = 6;

// One record per slider window, reached through With. The arm stays within 0 to increments - 1,
// and OnCreate gives ticks and texts one entry per increment; the handlers check indexes against
// those sizes.
struct Slider {
    LONG increments = 10;  // steps of the scale, 0 .. increments - 1
    LONG spacing = 0;      // pixels between steps; 0: spread over the shaft
    LONG arm = 0;          // the increment the arm stands at
    std::vector<USHORT> ticks;         // tick lengths by increment
    std::vector<std::string> texts;    // scale texts by increment
    bool dragging = false;
    LONG dragStart = 0;  // the arm's increment when the drag began
};

// Created on first use and not deleted, so no static destructor takes the records away at exit.
ControlRecords<Slider>& Sliders() {
    static auto* sliders = new ControlRecords<Slider>;
    return *sliders;
}

template <class F>
auto With(HWND h, F f) {
    return Sliders().With(h, f);
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
bool Vertical(HWND h) { return Style(h) & SLS_VERTICAL; }
// The same bit serves vertical sliders, where it puts the home end at the top.
bool HomeFar(HWND h) { return Style(h) & SLS_HOMERIGHT; }

// Sent rather than posted, so the owner has handled the notification before the caller goes on.
// The id and code travel in mp1, the increment in mp2.
void Notify(HWND h, USHORT code, LONG increment) {
    HWND owner = WinQueryWindow(h, QW_OWNER);
    if (owner) WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(h, QWS_ID), code), MPFROMLONG(increment));
}

// The window's length along the shaft and across it.
std::pair<LONG, LONG> Extent(HWND h) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    return Vertical(h) ? std::make_pair(r.yTop, r.xRight) : std::make_pair(r.xRight, r.yTop);
}

// Half the arm plus 2 pixels, 7 in all, so that the arm still fits in the window when it stands at
// either end of the shaft.
LONG ShaftStart() { return kArmLength / 2 + 2; }

// Never below 1, so a tiny or still unsized window can't give a negative length.
LONG ShaftLength(HWND h) { return std::max<LONG>(Extent(h).first - 2 * ShaftStart(), 1); }

// Pixels from the home end of the window to increment i.
LONG PlaceOf(HWND h, const Slider& s, LONG i) {
    if (s.spacing > 0) return ShaftStart() + i * s.spacing;
    // Multiplying before dividing keeps rounding errors from adding up. A shaft of 100 with 10
    // increments puts them 11 pixels apart, and the last lands on the shaft's last pixel, 7 + 99 =
    // 106. A single increment sits at the start, which also avoids dividing by zero.
    return ShaftStart() + (s.increments > 1 ? i * (ShaftLength(h) - 1) / (s.increments - 1) : 0);
}

// Searches by PlaceOf itself, so it agrees with the drawing for fixed and for spread spacing. A
// place halfway between two increments goes to the lower one.
LONG NearestIncrement(HWND h, const Slider& s, LONG place) {
    LONG best = 0;
    for (LONG i = 1; i < s.increments; ++i)
        if (std::abs(PlaceOf(h, s, i) - place) < std::abs(PlaceOf(h, s, best) - place)) best = i;
    return best;
}

// A point's distance from the home end along the shaft.
LONG AxisOf(HWND h, MPARAM mp1) {
    // The casts keep the sign: during a captured drag the pointer can be left of or below the
    // window.
    LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    LONG a = Vertical(h) ? y : x;
    return HomeFar(h) ? Extent(h).first - 1 - a : a;
}

// A rectangle in window coordinates from a span along the shaft and one across it.
RECTL Box(HWND h, LONG along0, LONG along1, LONG across0, LONG across1) {
    LONG len = Extent(h).first;
    // Mirrors the span and swaps its ends so the lower one stays first: in a length of 100, 7 to 8
    // becomes 92 to 93. AxisOf maps pixel 92 back to 7, so the two must change together.
    if (HomeFar(h)) { std::swap(along0, along1); along0 = len - along0; along1 = len - along1; }
    return Vertical(h) ? RECTL{across0, along0, across1, along1} : RECTL{along0, across0, along1, across1};
}

// Moves the arm to increment i; true when it moved.
bool MoveArm(HWND h, LONG i) {
    // Clamps and repaints but does not notify; callers choose between SLN_CHANGE, SLN_SLIDERTRACK
    // and silence.
    bool moved = With(h, [&](Slider& s) {
        LONG to = std::clamp<LONG>(i, 0, std::max<LONG>(s.increments - 1, 0));
        bool m = to != s.arm;
        s.arm = to;
        return m;
    });
    if (moved) WinInvalidateRect(h, nullptr, FALSE);
    return moved;
}

LONG Arm(HWND h) { return With(h, [](Slider& s) { return s.arm; }); }

void UserMove(HWND h, LONG to) {
    // The arm is read again because MoveArm may have clamped the target. A step past either end
    // moves nothing and sends nothing.
    if (MoveArm(h, to)) Notify(h, SLN_CHANGE, Arm(h));
}

MRESULT OnPaint(HWND h) {
    PaintScope paint(h);
    if (!paint) return nullptr;
    using namespace os2::pm;
    HPS hps = paint.hps;
    FillRgb(hps, paint.rect, ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    // Painting works on a copy of the record, so the drawing calls run outside With.
    Slider s = With(h, [](Slider& rec) { return rec; });
    LONG across = Extent(h).second, mid = across / 2;
    LONG ink = WinQuerySysColor(HWND_DESKTOP, WinIsWindowEnabled(h) ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT, 0);
    RECTL shaft = Box(h, ShaftStart(), ShaftStart() + ShaftLength(h), mid - kShaftBreadth / 2, mid + kShaftBreadth / 2);
    FillRgb(hps, shaft, WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0));
    Draw3DEdge(hps, shaft, false);
    for (LONG i = 0; i < s.increments; ++i) {
        LONG at = PlaceOf(h, s, i);
        LONG len = i < LONG(s.ticks.size()) ? s.ticks[size_t(i)] : 0;
        // Ticks start 2 pixels off the shaft and grow toward coordinate 0 across it: downward on a
        // horizontal slider, to the left on a vertical one.
        LONG below = mid - kShaftBreadth / 2 - 2;
        if (len > 0) FillRgb(hps, Box(h, at, at + 1, below - len, below), ink);
        if (i < LONG(s.texts.size()) && !s.texts[size_t(i)].empty()) {
            // The text gets a band 40 pixels long centered on its increment, from the window's
            // edge to the end of the tick.
            RECTL t = Box(h, at - 20, at + 20, 0, below - len);
            DrawTextRgb(hps, s.texts[size_t(i)].c_str(), t, ink, -1, DT_CENTER | DT_VCENTER);
        }
    }
    // The arm is drawn after the shaft and ticks so that it covers them.
    LONG armAt = PlaceOf(h, s, s.arm);
    LONG breadth = std::min<LONG>(across - 2, 3 * kShaftBreadth);
    RECTL arm = Box(h, armAt - kArmLength / 2, armAt + kArmLength / 2, mid - breadth / 2, mid + breadth / 2);
    FillRgb(hps, arm, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    Draw3DEdge(hps, arm, true);
    if (WinQueryFocus(HWND_DESKTOP) == h) FillRgb(hps, Box(h, armAt, armAt + 1, mid - breadth / 4, mid + breadth / 4), ink);
    return nullptr;
}

// A disabled window counts as read-only for mouse and keys; SLM_SETSLIDERINFO doesn't ask this and
// can still move the arm.
bool ReadOnly(HWND h) { return (Style(h) & SLS_READONLY) || !WinIsWindowEnabled(h); }

MRESULT OnButtonDown(HWND h, MPARAM mp1) {
    if (ReadOnly(h)) return MRFROMLONG(TRUE);
    if (WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
    LONG a = AxisOf(h, mp1);
    LONG armAt = With(h, [&](Slider& s) { return PlaceOf(h, s, s.arm); });
    // Within 5 pixels of the arm's center the press takes hold of it; anything farther is a step.
    if (std::abs(a - armAt) <= kArmLength / 2) {
        // The starting increment is kept for OnButtonUp, and the capture brings later moves and
        // the release here even from outside the window.
        With(h, [](Slider& s) { s.dragging = true; s.dragStart = s.arm; return 0; });
        WinSetCapture(HWND_DESKTOP, h);
        return MRFROMLONG(TRUE);
    }
    // A click beside the arm steps it one increment toward the click.
    UserMove(h, Arm(h) + (a > armAt ? 1 : -1));
    return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND h, MPARAM mp1, MPARAM mp2) {
    if (!With(h, [](Slider& s) { return s.dragging; })) return WinDefWindowProc(h, WM_MOUSEMOVE, mp1, mp2);
    LONG to = With(h, [&](Slider& s) { return NearestIncrement(h, s, AxisOf(h, mp1)); });
    // The owner hears of a new increment, not of each mouse move, and the arm snaps from one to
    // the next.
    if (MoveArm(h, to)) Notify(h, SLN_SLIDERTRACK, to);
    return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND h) {
    LONG start = 0;
    // Dragging is cleared before the capture is released and the owner told, so moves arriving
    // from then on no longer drag.
    bool was = With(h, [&](Slider& s) { bool d = s.dragging; s.dragging = false; start = s.dragStart; return d; });
    if (!was) return MRFROMLONG(TRUE);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    // A drag from 3 to 7 and back to 3 has sent track notifications but ends without SLN_CHANGE.
    if (Arm(h) != start) Notify(h, SLN_CHANGE, Arm(h));
    return MRFROMLONG(TRUE);
}

MRESULT OnChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || (fs & (KC_ALT | KC_CTRL)) || ReadOnly(h)) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    // With home at the far end increments grow the other way on screen, so the arrows are flipped
    // to move the arm in their own direction. Home and End go by increment and need no flip.
    bool flip = HomeFar(h);
    LONG last = With(h, [](Slider& s) { return s.increments - 1; });
    switch (vk) {
    case VK_RIGHT: case VK_UP: UserMove(h, Arm(h) + (flip ? -1 : 1)); return MRFROMLONG(TRUE);
    case VK_LEFT: case VK_DOWN: UserMove(h, Arm(h) + (flip ? 1 : -1)); return MRFROMLONG(TRUE);
    case VK_HOME: UserMove(h, 0); return MRFROMLONG(TRUE);
    case VK_END: UserMove(h, last); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    }
}

MRESULT OnQuerySliderInfo(HWND h, MPARAM mp1) {
    USHORT what = SHORT1FROMMP(mp1), kind = SHORT2FROMMP(mp1);
    LONG across = Extent(h).second;
    Slider s = With(h, [](Slider& rec) { return rec; });
    switch (what) {
    case SMA_SHAFTDIMENSIONS: return MRFROM2SHORT(ShaftLength(h), kShaftBreadth);
    case SMA_SHAFTPOSITION: {
        RECTL b = Box(h, ShaftStart(), ShaftStart() + ShaftLength(h), across / 2 - kShaftBreadth / 2, across / 2);
        return MRFROM2SHORT(b.xLeft, b.yBottom);
    }
    case SMA_SLIDERARMDIMENSIONS: return MRFROM2SHORT(kArmLength, std::min<LONG>(across - 2, 3 * kShaftBreadth));
    case SMA_SLIDERARMPOSITION:
        if (kind == SMA_INCREMENTVALUE) return MRFROMLONG(s.arm);
        // Pixel offsets from the shaft's start, of the arm and of the last increment: shaft 100,
        // 10 increments and arm at 3 give 33 and 99.
        return MRFROM2SHORT(PlaceOf(h, s, s.arm) - ShaftStart(), PlaceOf(h, s, std::max<LONG>(s.increments - 1, 0)) - ShaftStart());
    default: return MRFROMLONG(0);
    }
}

MRESULT OnSetSliderInfo(HWND h, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return MRFROMLONG(FALSE);
    LONG to = LONGFROMMP(mp2);
    // A range value is a pixel offset from the shaft's start, the counterpart of the query, and is
    // rounded to the nearest increment.
    if (SHORT2FROMMP(mp1) == SMA_RANGEVALUE) to = With(h, [&](Slider& s) { return NearestIncrement(h, s, ShaftStart() + LONG(SHORT(to))); });
    // An increment off the scale is refused here, where MoveArm would have clamped it. The move
    // sends no notification, since the program asked for it.
    if (to < 0 || to >= With(h, [](Slider& s) { return s.increments; })) return MRFROMLONG(FALSE);
    MoveArm(h, to);
    return MRFROMLONG(TRUE);
}

MRESULT OnSetTickSize(HWND h, MPARAM mp1) {
    USHORT tick = SHORT1FROMMP(mp1), length = SHORT2FROMMP(mp1);
    bool ok = With(h, [&](Slider& s) {
        // Tested ahead of the range check, because this value is a request for the whole scale and
        // not an index.
        if (tick == SMA_SETALLTICKS) { std::fill(s.ticks.begin(), s.ticks.end(), length); return true; }
        if (tick >= s.ticks.size()) return false;
        s.ticks[tick] = length;
        return true;
    });
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(ok);
}

MRESULT OnSetScaleText(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT tick = SHORT1FROMMP(mp1);
    const char* text = static_cast<const char*>(mp2);
    bool ok = With(h, [&](Slider& s) {
        if (tick >= s.texts.size()) return false;
        // A null text clears the entry, and OnPaint skips empty ones.
        s.texts[tick] = text ? text : "";
        return true;
    });
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(ok);
}

MRESULT OnQueryScaleText(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT tick = SHORT1FROMMP(mp1), cch = SHORT2FROMMP(mp1);
    std::string text = With(h, [&](Slider& s) { return tick < s.texts.size() ? s.texts[tick] : std::string(); });
    if (char* out = static_cast<char*>(mp2); out && cch > 0) {
        // Cuts the text to leave room for the terminator. The result is the full length, so a
        // caller can tell that its buffer was too short.
        size_t n = std::min<size_t>(text.size(), cch - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    return MRFROMLONG(LONG(text.size()));
}

MRESULT OnQueryTickPos(HWND h, MPARAM mp1) {
    USHORT tick = SHORT1FROMMP(mp1);
    LONG across = Extent(h).second;
    return With(h, [&](Slider& s) {
        if (tick >= s.increments) return MRFROMLONG(0);
        LONG at = PlaceOf(h, s, tick);
        RECTL b = Box(h, at, at + 1, across / 2 - kShaftBreadth / 2, across / 2);
        return MRFROM2SHORT(b.xLeft, b.yBottom);
    });
}

MRESULT OnCreate(HWND h, PSLDCDATA data) {
    // The record has to exist before With can fill it.
    Sliders().Add(h);
    With(h, [&](Slider& s) {
        // The creation data counts only if its stated size reaches past the first scale's fields
        // and it names at least one increment; otherwise the default of 10 stays.
        if (data && data->cbSize >= offsetof(SLDCDATA, usScale2Increments) && data->usScale1Increments) {
            s.increments = data->usScale1Increments;
            s.spacing = data->usScale1Spacing;
        }
        // Sized only now that the increment count is final. Length 0 and empty text mean nothing
        // is drawn at an increment.
        s.ticks.assign(size_t(s.increments), 0);
        s.texts.assign(size_t(s.increments), std::string());
        return 0;
    });
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY SliderWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(h, static_cast<PSLDCDATA>(mp1));
    case WM_DESTROY:
        // Destruction in mid-drag must give the capture back, or the mouse would stay tied to a
        // window that is going away.
        if (WinQueryCapture(HWND_DESKTOP) == h) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        Sliders().Remove(h);
        return nullptr;
    case WM_PAINT: return OnPaint(h);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(h, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(h, mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(h);
    case WM_CHAR: return OnChar(h, mp1, mp2);
    case WM_SETFOCUS:
        // The low word of mp2 is nonzero when the focus arrives. The repaint adds or removes the
        // mark on the arm.
        NotifyOwner(h, SHORT1FROMMP(mp2) ? SLN_SETFOCUS : SLN_KILLFOCUS);
        WinInvalidateRect(h, nullptr, FALSE);
        return nullptr;
    case WM_ENABLE:
    case WM_SIZE: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case SLM_QUERYSLIDERINFO: return OnQuerySliderInfo(h, mp1);
    case SLM_SETSLIDERINFO: return OnSetSliderInfo(h, mp1, mp2);
    case SLM_SETTICKSIZE: return OnSetTickSize(h, mp1);
    case SLM_QUERYTICKSIZE:
        return MRFROMLONG(With(h, [&](Slider& s) { return SHORT1FROMMP(mp1) < s.ticks.size() ? LONG(s.ticks[SHORT1FROMMP(mp1)]) : 0; }));
    case SLM_SETSCALETEXT: return OnSetScaleText(h, mp1, mp2);
    case SLM_QUERYSCALETEXT: return OnQueryScaleText(h, mp1, mp2);
    case SLM_QUERYTICKPOS: return OnQueryTickPos(h, mp1);
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

namespace {
// Exists for its initializer, which registers the class during static initialization, with the
// tree lock held around AddClass.
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#38", SliderWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
