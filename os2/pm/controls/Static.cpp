// Static controls (WC_STATIC, "#5"): text with DT_ alignment in the style,
// bitmaps and icons named "#id", filled and framed rectangles, group boxes.
#include "os2/pm/controls/SystemControls.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace os2::pm {

namespace {
// Paints static controls according to the type in the window style and keeps the handle that
// SM_SETHANDLE gives a window. OnPaint reads style, colours and text afresh each time and draws
// one type per call, passing word-wrapped text on to DrawWrappedText. The handle map is the sole
// state held here; an entry appears with SM_SETHANDLE and goes with WM_DESTROY. Changes to text,
// colours or handle just invalidate the window, and the next paint picks them up.
std::unordered_map<HWND, ULONG> handles;  // tree lock: SM_SETHANDLE

// Text with DT_WORDBREAK: as many lines as the words and line ends make,
// the block placed as a whole by DT_TOP, DT_VCENTER or DT_BOTTOM, each
// line aligned by the horizontal flags.
void DrawWrappedText(HPS hps, const char* text, const RECTL& r, LONG fore, LONG back, ULONG dt) {
    FillRgb(hps, r, back);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    const LONG lineHeight = std::max<LONG>(1, fm.lMaxBaselineExt);
    // Vertical placement is worked out for the whole block below, so each line is drawn from the
    // top of its own rectangle.
    const ULONG lineFlags = (dt & ~ULONG(DT_VCENTER | DT_BOTTOM)) | DT_TOP;
    std::vector<std::pair<LONG, LONG>> lines;  // start and length of each line
    const LONG total = LONG(std::strlen(text));
    for (LONG at = 0; at < total;) {
        // A fresh rectangle for each query, because DT_QUERYEXTENT writes the measured extent back
        // into it.
        RECTL q{r.xLeft, r.yBottom, r.xRight, r.yTop};
        // Draws nothing yet: the return value is the number of characters that fit on this line,
        // which is where the next one starts.
        LONG used = WinDrawText(hps, total - at, text + at, &q, fore, back, lineFlags | DT_QUERYEXTENT);
        // Without progress the loop would never end.
        if (used <= 0) break;
        lines.push_back({at, used});
        at += used;
    }
    const LONG height = r.yTop - r.yBottom, block = lineHeight * LONG(lines.size());
    // Example with yBottom 0, yTop 100 and three lines of 16, a block of 48: centred, the top is
    // 100 - 52 / 2 = 74; at the bottom it is 48; otherwise 100. A centred block taller than the
    // rectangle sticks out equally at both ends.
    LONG top = dt & DT_VCENTER ? r.yTop - (height - block) / 2 : dt & DT_BOTTOM ? r.yBottom + block : r.yTop;
    // The whole background is already filled, so the characters are drawn without painting their
    // own.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    for (const auto& [start, length] : lines) {
        RECTL line{r.xLeft, top - lineHeight, r.xRight, top};
        WinDrawText(hps, length, text + start, &line, fore, back, lineFlags);
        top -= lineHeight;
    }
}

MRESULT OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    // The low seven bits hold the type, but SS_AUTOSIZE lies among them and would keep the switch
    // from matching.
    ULONG kind = style & 0x7F & ~ULONG(SS_AUTOSIZE);
    LONG fore = ControlColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWSTATICTEXT);
    LONG back = ControlColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    char text[512] = {};
    // Longer text is cut to what the buffer holds, 511 characters and the terminating zero.
    WinQueryWindowText(hwnd, sizeof(text), text);
    switch (kind) {
    case SS_TEXT:
        if (style & DT_WORDBREAK) {
            DrawWrappedText(hps, text, r, fore, back, ULONG(style & 0xFF00));
            break;
        }
        // The DT_ flags sit in the style itself from bit 8 up. With bits 8 to 23 all clear the
        // text goes to the top left.
        DrawTextRgb(hps, text, r, fore, back, ULONG(style >> 8) & 0xFFFF ? ULONG(style & 0xFF00) | (style & DT_MNEMONIC) : DT_LEFT | DT_TOP);
        break;
    case SS_GROUPBOX: {
        FillRgb(hps, r, back);
        // The frame's top edge lies 7 pixels down, the middle of the 14-pixel title strip: in a
        // box 100 high the edge is at 93 and the title spans 86 to 100. The title is drawn second
        // so that it lies over the edge.
        RECTL frame{r.xLeft, r.yBottom, r.xRight, r.yTop - 7};
        Draw3DEdge(hps, frame, false);
        RECTL t{r.xLeft + 6, r.yTop - 14, r.xRight - 6, r.yTop};
        DrawTextRgb(hps, text, t, fore, -1, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
        break;
    }
    case SS_FGNDRECT: FillRgb(hps, r, fore); break;
    case SS_BKGNDRECT: FillRgb(hps, r, back); break;
    case SS_HALFTONERECT: FillRgb(hps, r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOW, 0)); break;
    case SS_FGNDFRAME:
    case SS_BKGNDFRAME:
    case SS_HALFTONEFRAME: {
        LONG c = kind == SS_FGNDFRAME ? fore : kind == SS_BKGNDFRAME ? back : WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOW, 0);
        // Four fills, each one pixel thick. The upper and right bounds of a rectangle are
        // exclusive, so yTop - 1 to yTop is the last row inside the window.
        FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, c);
        FillRgb(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, c);
        FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, c);
        FillRgb(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, c);
        break;
    }
    case SS_BITMAP:
    case SS_ICON:
    case SS_SYSICON: {
        FillRgb(hps, r, back);
        ULONG handle;
        {
            TreeGuard g(TreeLock());
            // Asking count first keeps a mere lookup from adding an entry. The value is copied out
            // so that drawing runs without the lock.
            handle = handles.count(hwnd) ? handles[hwnd] : 0;
        }
        HBITMAP hbm = kind == SS_BITMAP ? HBITMAP(handle) : 0;
        bool loaded = false;
        // A handle that was set wins over the text. Otherwise "#12" loads bitmap resource 12, and
        // if that fails just the background shows.
        if (!hbm && kind == SS_BITMAP && text[0] == '#') {
            hbm = GpiLoadBitmap(hps, 0, ULONG(std::strtoul(text + 1, nullptr, 10)), 0, 0);
            loaded = hbm != 0;
        }
        if (hbm) {
            POINTL at{0, 0};
            WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
            // A bitmap loaded here is loaded again at the next paint, so it must be deleted now.
            // One set through SM_SETHANDLE belongs to whoever set it and stays.
            if (loaded) GpiDeleteBitmap(hbm);
        }
        break;
    }
    default: FillRgb(hps, r, back); break;
    }
    WinEndPaint(hps);
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: return OnPaint(hwnd);
    case WM_DESTROY: { TreeGuard g(TreeLock()); handles.erase(hwnd); return nullptr; }
    case SM_SETHANDLE: { TreeGuard g(TreeLock()); handles[hwnd] = LONGFROMMP(mp1); WinInvalidateRect(hwnd, nullptr, FALSE); return mp1; }
    case SM_QUERYHANDLE: { TreeGuard g(TreeLock()); return MRFROMLONG(handles.count(hwnd) ? handles[hwnd] : 0); }
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED: {
        // The default procedure goes first so that the new text or colour is in place before the
        // repaint is requested.
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    // Lets mouse input pass through to the window underneath, so a label or group box doesn't
    // block it.
    case WM_HITTEST: return MRFROMLONG(HT_TRANSPARENT);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace os2::pm
