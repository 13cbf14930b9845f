// Drawing helpers shared by the standard controls.
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace os2::pm {

// One query asks for both forms of the parameter and id reports which was found. A missing or
// short value, or an index outside both ranges below, falls through to the system colour.
LONG ControlColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclr) {
    ULONG id = 0;
    LONG value = 0;
    if (WinQueryPresParam(hwnd, ppRgb, ppIndex, &id, sizeof(value), &value, 0) == sizeof(value)) {
        // Dropping the top byte keeps the result from being negative, which DrawTextRgb and
        // DrawRadioMark would take as "no colour".
        if (id == ppRgb) return value & 0xFFFFFF;
        // An index colour names an entry of the default table.
        static const LONG table[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
                                       0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};
        if (value >= 0 && value < 16) return table[value];
        if (value >= SYSCLR_SHADOWHILITEBGND && value <= SYSCLR_HELPHILITE) return WinQuerySysColor(HWND_DESKTOP, value, 0);
    }
    return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
}

void UseRgb(HPS hps) { GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr); }

void FillRgb(HPS hps, const RECTL& r, LONG rgb) {
    RECTL c = r;
    WinFillRect(hps, &c, rgb);
}

// Rectangles exclude their right and top edges, so yTop - 1 is the topmost row. The strips overlap
// in the corners and the later ones win: the top left pixel keeps the topLeft colour, the other
// three corners get bottomRight.
void Draw3DEdge(HPS hps, const RECTL& r, bool raised) {
    LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
    LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
    LONG topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
    FillRgb(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, topLeft);
    FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, topLeft);
    FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, bottomRight);
    FillRgb(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, bottomRight);
}

void DrawRadioMark(HPS hps, const RECTL& box, LONG dot) {
    LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
    LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
    LONG inside = WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0);
    // In a box that is not square the mark takes the shorter side and sits in the bottom left
    // corner, not in the middle.
    const LONG size = std::min(box.xRight - box.xLeft, box.yTop - box.yBottom);
    const double radius = size / 2.0, cx = box.xLeft + radius, cy = box.yBottom + radius;
    // Row by row: the disc's span at each row, with its first and last
    // pixels as the ring (dark above the middle, light below: sunken).
    for (LONG y = box.yBottom; y < box.yBottom + size; ++y) {
        // Rows are measured at their pixel centres. With a box of 10 at the origin, row 0 has dy
        // -4.5 and an outer half width of about 2.18, so pixels 3 to 6 are filled.
        const double dy = y + 0.5 - cy;
        // The -1 marks a row that the circle of radius r does not reach.
        auto spanAt = [&](double r) { return r > std::abs(dy) ? std::sqrt(r * r - dy * dy) : -1.0; };
        const double outer = spanAt(radius), inner = spanAt(radius - 1.2), mark = spanAt(radius * 0.45);
        if (outer < 0) continue;
        const LONG x0 = LONG(std::lround(cx - outer)), x1 = LONG(std::lround(cx + outer));
        // The order matters: the whole span gets the ring colour, then the narrower inside and dot
        // spans cover its middle, leaving the ring at both ends.
        FillRgb(hps, RECTL{x0, y, x1, y + 1}, dy > 0 ? dark : light);
        if (inner >= 0) FillRgb(hps, RECTL{LONG(std::lround(cx - inner)), y, LONG(std::lround(cx + inner)), y + 1}, inside);
        if (dot >= 0 && mark >= 0) FillRgb(hps, RECTL{LONG(std::lround(cx - mark)), y, LONG(std::lround(cx + mark)), y + 1}, dot);
    }
}

void DrawTextRgb(HPS hps, const char* text, const RECTL& r, LONG fore, LONG back, ULONG dt) {
    RECTL c = r;
    if (back >= 0) {
        FillRgb(hps, r, back);
    }
    // Text leaves the pixels between its strokes alone, so the fill above shows through, or the
    // existing picture when back is negative.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    WinDrawText(hps, LONG(std::strlen(text)), text, &c, fore, back >= 0 ? back : 0, dt);
}

void DrawSystemIcon(HPS hps, const RECTL& r, LONG sptr) {
    LONG color;
    const char* mark;
    switch (sptr) {
    case SPTR_ICONERROR: color = 0xC00000; mark = "!"; break;
    case SPTR_ICONWARNING: color = 0xE0A000; mark = "!"; break;
    case SPTR_ICONQUESTION: color = 0x0050C0; mark = "?"; break;
    case SPTR_ICONINFORMATION: color = 0x0050C0; mark = "i"; break;
    case SPTR_APPICON: color = 0x008080; mark = ""; break;
    default: return;
    }
    // The colours here are RGB values, so the mode is set first; the presentation space stays in
    // it afterwards.
    UseRgb(hps);
    FillRgb(hps, r, color);
    DrawTextRgb(hps, mark, r, 0xFFFFFF, -1, DT_CENTER | DT_VCENTER);
}

void DrawArrow(HPS hps, const RECTL& box, int direction, LONG rgb) {
    // Rows of a triangle, widest at the base.
    LONG cx = (box.xLeft + box.xRight) / 2, cy = (box.yBottom + box.yTop) / 2;
    // A 16 by 16 box gives size 4. Pointing up, i = 0 is the one-pixel tip at y 10 and i = 3 the
    // seven-pixel base at y 7, since y grows upwards.
    LONG size = std::max<LONG>(2, std::min(box.xRight - box.xLeft, box.yTop - box.yBottom) / 4);
    for (LONG i = 0; i < size; ++i) {
        RECTL line;
        switch (direction) {
        case 0: line = RECTL{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}; break;
        case 1: line = RECTL{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}; break;
        case 2: line = RECTL{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}; break;
        default: line = RECTL{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}; break;
        }
        FillRgb(hps, line, rgb);
    }
}

}  // namespace os2::pm
