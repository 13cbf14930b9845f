// The "BubbleHelp" window: waits for the pointer to rest, measures and
// places the bubble above (or below) its control, paints the rounded box
// with its pointer, and hides itself after the display time or at a click.
#include "shared/BubbleHelp.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "tarncore/BlockRefs.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace tw {
namespace {

// The bubble settings block: window word 0 of the settings window.
const BYTE* SettingsBlock() {
    WndData* wnd = Wnd();
    return wnd ? static_cast<const BYTE*>(TwBlockPtr(WinQueryWindowULong(wnd->hwndBubbleSettings, 0))) : nullptr;
}

ULONG SettingsValue(const BYTE* settings, size_t offset) {
    ULONG v;
    std::memcpy(&v, settings + offset, sizeof v);
    return v;
}

std::string SettingsFont(const BYTE* settings) {
    const char* f = reinterpret_cast<const char*>(settings + kBubbleFontOffset);
    // The length is capped at 64, so a font text that fills its field needs no terminating zero.
    return std::string(f, strnlen(f, kBubbleFontSize));
}

// The window procedure finds the block through the client's window word, not through the create
// parameter, so that word must be set before the bubble window is created, or WM_CREATE stores
// nothing.
BblData* BblOfClient() {
    WndData* wnd = Wnd();
    return wnd ? TwDeref<BblData>(WinQueryWindowULong(wnd->hwndClient, kClientBblWord)) : nullptr;
}

// The current text lives as an allocated copy behind the block's reference.
std::string CurrentText(BblData* bbl) {
    auto* s = TwDeref<std::string>(bbl->refText);
    return s ? *s : std::string();
}

// Releases the reference before deleting the string behind it. text must not be the stored string
// itself, as that is gone before the copy is made. Empty text leaves the reference 0.
void SetCurrentText(BblData* bbl, const std::string& text) {
    if (auto* old = TwDeref<std::string>(bbl->refText)) {
        TwBlockUnref(bbl->refText);
        delete old;
    }
    bbl->refText = text.empty() ? 0 : TwBlockRef(new std::string(text));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // The rest after the last newline is added even when empty, so there is at least one line and
    // ShowBubble gets a first height.
    lines.push_back(text.substr(start));
    return lines;
}

RECTL DesktopRect(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
    return r;
}

LONG InfoItemWidth(USHORT id) {
    WndData* wnd = Wnd();
    SWP s{};
    HWND item = wnd ? WinWindowFromID(wnd->hwndInfoBar, id) : 0;
    return item && WinQueryWindowPos(item, &s) ? s.cx : 0;
}

// The part of the target that the bubble points at.
RECTL TargetRect(BblData* bbl) {
    RECTL r = DesktopRect(bbl->hwndTarget);
    LONG mid = r.xLeft + (r.xRight - r.xLeft) / 2;
    switch (USHORT(bbl->sCtlId)) {
    // With the right edge at 800 and item 1006 being 100 wide, the part starts at 592. A missing
    // item counts as 0 and leaves the last 8; max keeps the part inside the control.
    case 1036: r.xLeft = std::max(r.xLeft, r.xRight - 2 * InfoItemWidth(1006) - 8); break;
    case 1040: r.xRight = std::min(r.xRight, r.xLeft + 2 * InfoItemWidth(1002)); break;
    // BubbleHitTest answers 1027 for the right half of control 1026, so the target window is
    // halved here to point each bubble at its own side.
    case 1026: r.xRight = mid; break;
    case 1027: r.xLeft = mid; break;
    }
    return r;
}

void StopTimers(HWND hwnd) {
    WinStopTimer(0, hwnd, kBubbleDelayTimer);
    WinStopTimer(0, hwnd, kBubbleDisplayTimer);
}

void ShowBubble(HWND hwnd, BblData* bbl, const BYTE* settings) {
    std::string text = CurrentText(bbl);
    if (text.empty()) {
        HideBubble(false);
        return;
    }
    // 1-2: the size from the measured lines.
    HPS hps = WinGetPS(hwnd);
    LONG widest = 0, total = 0, first = -1;
    for (const std::string& line : Lines(text)) {
        RECTL r{0, 0, 0x7fff, 0x7fff};
        WinDrawText(hps, LONG(line.size()), line.c_str(), &r, 0, 0, DT_QUERYEXTENT | DT_CENTER | DT_TEXTATTRS);
        LONG h = r.yTop - r.yBottom;
        if (first < 0) first = h;
        widest = std::max(widest, r.xRight - r.xLeft);
        total += h;
    }
    WinReleasePS(hps);
    // Three lines of 16 with a widest of 120 give cyLine 22, cxBubble 132, cyBubble 54, cyPointer
    // 11 and cxPointer 10, which the mask makes even. BubbleDrawText takes the 6 off cyLine again
    // to get its line step, so both must change together.
    bbl->cyLine = first + 6;
    bbl->cxBubble = std::max(widest + 12, bbl->cyLine * 3 / 2);
    bbl->cyBubble = total + 6;
    bbl->cyPointer = bbl->cyLine / 2;
    bbl->cxPointer = bbl->cyPointer & ~1;
    bbl->fAbove = 1;
    // 3-5: anchor and position, kept on the screen.
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    RECTL target = TargetRect(bbl);
    POINTL anchor{target.xLeft + (target.xRight - target.xLeft) / 2, target.yTop};
    // y grows upwards. On a screen 768 high, a control top at 760 plus 54 and 11 gives 825, so the
    // bubble goes below and points at the control's lower edge.
    if (anchor.y + bbl->cyBubble + bbl->cyPointer > cyScreen) {
        bbl->fAbove = 0;
        anchor.y = target.yBottom;
    }
    anchor.x = std::clamp<LONG>(anchor.x, 0, cxScreen - 1);
    LONG x = std::min<LONG>(std::max<LONG>(anchor.x - bbl->cyBubble / 4, 0), cxScreen - bbl->cxBubble);
    LONG y = bbl->fAbove ? anchor.y : anchor.y - bbl->cyBubble - bbl->cyPointer;
    bbl->xBubble = x;
    bbl->yBubble = y;
    // The anchor relative to the bubble window: yAnchor is 0 above the control and cyBubble +
    // cyPointer below it, so Paint puts the tip at the window's edge.
    bbl->xAnchor = anchor.x - x;
    bbl->yAnchor = anchor.y - y;
    // 6: place it hidden, let waiting paints run, then show it on top.
    WinSetWindowPos(hwnd, HWND_TOP, x, y, bbl->cxBubble, bbl->cyBubble + bbl->cyPointer,
                    SWP_MOVE | SWP_SIZE | SWP_HIDE);
    HAB hab = WinQueryAnchorBlock(hwnd);
    QMSG m;
    while (WinPeekMsg(hab, &m, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) WinDispatchMsg(hab, &m);
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Shortens the wait for the next control to 20 and lets TWHookInput hide the bubble over the
    // main frame.
    bbl->fJustShown = 1;
    // A setting of 500 gives 1500 milliseconds; 200 would give 600 and is raised to 1000.
    WinStartTimer(hab, hwnd, kBubbleDisplayTimer, std::max<ULONG>(SettingsValue(settings, kBubbleDisplayOffset) * 3, 1000));
}

void Paint(HWND hwnd, BblData* bbl) {
    RECTL update;
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    // Only the box and its pointer are painted: around them the window
    // shows what lay beneath when it was shown (the message line, the
    // frame's edge).
    LONG boxBottom = bbl->fAbove ? bbl->cyPointer : 0;
    LONG boxTop = boxBottom + bbl->cyBubble - 1;
    GpiSetColor(hps, CLR_YELLOW);
    POINTL corner{0, boxBottom};
    GpiMove(hps, &corner);
    corner = POINTL{bbl->cxBubble - 1, boxTop};
    GpiBox(hps, DRO_FILL, &corner, bbl->cyLine / 2, bbl->cyLine / 2);
    GpiSetColor(hps, CLR_BLACK);
    corner = POINTL{0, boxBottom};
    GpiMove(hps, &corner);
    corner = POINTL{bbl->cxBubble - 1, boxTop};
    GpiBox(hps, DRO_OUTLINE, &corner, bbl->cyLine / 2, bbl->cyLine / 2);
    // The pointer: tip at the anchor, base on the edge that faces the control.
    LONG edge = bbl->fAbove ? boxBottom : boxTop;
    // The base lies towards the middle of the box. With cxBubble 132 and cyLine 22, an anchor at
    // 100 gives start 89 and end 79, an anchor at 20 gives 31 and 41.
    bool rightHalf = bbl->xAnchor > bbl->cxBubble / 2;
    LONG start = rightHalf ? bbl->xAnchor - bbl->cyLine / 2 : bbl->xAnchor + bbl->cyLine / 2;
    LONG end = rightHalf ? start - bbl->cxPointer : start + bbl->cxPointer;
    POINTL tip{bbl->xAnchor, bbl->yAnchor}, a{start, edge}, b{end, edge};
    // Filled after the outline so that yellow covers the box's edge between a and b. The black
    // lines then follow only the two sides, which leaves box and pointer joined.
    GpiSetColor(hps, CLR_YELLOW);
    GpiBeginArea(hps, BA_NOBOUNDARY);
    GpiMove(hps, &tip);
    POINTL sides[3] = {a, b, tip};
    GpiPolyLine(hps, 3, sides);
    GpiEndArea(hps);
    GpiSetColor(hps, CLR_BLACK);
    GpiMove(hps, &a);
    GpiLine(hps, &tip);
    GpiLine(hps, &b);
    RECTL text{6, boxBottom + 3, bbl->cxBubble, boxTop - 2};
    BubbleDrawText(hps, text, CurrentText(bbl), DT_CENTER | DT_TOP | DT_TEXTATTRS);
    WinEndPaint(hps);
}

HWND bubbleWindow = 0;  // main thread only

}  // namespace

bool BubbleVisible() { return bubbleWindow && WinIsWindowVisible(bubbleWindow); }

// Does nothing while the bubble is invisible, not even stopping a pending delay timer; callers
// that need that call StopTimers themselves. Without toBottom the window order is kept, since
// SWP_ZORDER is absent.
void HideBubble(bool toBottom) {
    if (!BubbleVisible()) return;
    WinSetWindowPos(bubbleWindow, toBottom ? HWND_BOTTOM : 0, 0, 0, 0, 0, SWP_HIDE | (toBottom ? SWP_ZORDER : 0));
    StopTimers(bubbleWindow);
}

void BubbleDrawText(HPS hps, RECTL rect, const std::string& text, ULONG flags) {
    BblData* bbl = Bbl();
    // cyLine 22 gives a step of 16. Without the block, or before cyLine is set, the step is
    // negative and 1 is used instead.
    LONG step = (bbl ? bbl->cyLine : 0) - 6;
    size_t at = 0;
    while (at < text.size()) {
        LONG n = WinDrawText(hps, LONG(text.size() - at), text.c_str() + at, &rect, 0, 0, flags);
        if (n <= 0) break;  // nothing drawn: stop rather than loop
        at += size_t(n);
        rect.yTop -= step > 0 ? step : 1;
    }
}

MRESULT EXPENTRY BubbleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    BblData* bbl = BblOfClient();
    const BYTE* settings = SettingsBlock();
    if (!bbl || !ActivePane() || !settings) return nullptr;
    bbl->refSettings = TwBlockRef(settings);
    switch (msg) {
    case WM_CREATE:
        WinSetWindowULong(hwnd, 0, TwBlockRef(bbl));
        return nullptr;
    case kBubbleResting:
        HideBubble(false);
        StopTimers(hwnd);
        if (!bbl->fSuppressed) {
            bbl->sCtlId = SHORT(SHORT1FROMMP(mp1));
            bbl->hwndTarget = HWNDFROMMP(mp2);
            ULONG delay = bbl->fJustShown ? 20 : SettingsValue(settings, kBubbleDelayOffset) * 2;
            WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kBubbleDelayTimer, delay);
        }
        return nullptr;
    case kBubbleShowNow:
        if (USHORT id = SHORT1FROMMP(mp1)) {
            std::string text;
            // An unknown id leaves text empty, which drops the old text and makes ShowBubble hide;
            // id 0 shows the text already stored.
            BubbleFindText(id, text);
            SetCurrentText(bbl, text);
        }
        ShowBubble(hwnd, bbl, settings);
        return nullptr;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kBubbleDelayTimer) {
            WinStopTimer(0, hwnd, kBubbleDelayTimer);
            HideBubble(false);
            POINTL p;
            WinQueryPointerPos(HWND_DESKTOP, &p);
            // The pointer may have left during the wait, so the bubble is asked for only if the
            // target is still the window under it.
            if (!bbl->fSuppressed && WinWindowFromPoint(HWND_DESKTOP, &p, TRUE) == bbl->hwndTarget)
                WinPostMsg(hwnd, kBubbleShowNow, MPFROMSHORT(USHORT(bbl->sCtlId)), MPFROMHWND(bbl->hwndTarget));
        } else if (SHORT1FROMMP(mp1) == kBubbleDisplayTimer) {
            WinStopTimer(0, hwnd, kBubbleDisplayTimer);
            HideBubble(false);
            bbl->fJustShown = 0;
        }
        return nullptr;
    case kBubbleButtonDown:
        if (!bbl->fSuppressed) {
            // Stays set until a button comes up with the setting on, nothing held and both panes
            // idle; until then resting messages start no timer.
            bbl->fSuppressed = 1;
            StopTimers(hwnd);
            bbl->fJustShown = 0;
            HideBubble(false);
        }
        return nullptr;
    case kBubbleButtonUp: {
        IniData* ini = Ini();
        if (ini && ini->ulBubbleHelp && bbl->fSuppressed && !bbl->fHeld && !EitherPaneBusy()) bbl->fSuppressed = 0;
        bbl->fJustShown = 0;
        return nullptr;
    }
    case WM_PAINT: Paint(hwnd, bbl); return nullptr;
    case WM_DESTROY:
        SetCurrentText(bbl, "");
        if (bubbleWindow == hwnd) bubbleWindow = 0;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace tw

using namespace tw;

extern "C" void APIENTRY CreateBubbleWindow(HWND owner, BblData* pBbl) {
    if (!pBbl || !SettingsBlock()) return;
    HAB hab = WinQueryAnchorBlock(owner ? owner : HWND_DESKTOP);
    WinRegisterClass(hab, "BubbleHelp", BubbleWndProc, 0, 4);
    pBbl->hwndBubble = WinCreateWindow(HWND_DESKTOP, "BubbleHelp", "", 0, 0, 0, 0, 0, owner, HWND_TOP, 0, pBbl, nullptr);
    // WM_CREATE has already run here. If creation failed this is 0 and HideBubble does nothing.
    bubbleWindow = pBbl->hwndBubble;
    std::string font = SettingsFont(SettingsBlock());
    if (!font.empty() && pBbl->hwndBubble)
        WinSetPresParam(pBbl->hwndBubble, PP_FONTNAMESIZE, ULONG(font.size() + 1), const_cast<char*>(font.c_str()));
}
