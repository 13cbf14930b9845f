// Window drawing helpers that fill and frame rectangles through a PS:
// WinFillRect, WinInvertRect and WinDrawBorder.
#include "os2/gpi/PresentationSpace.h"
#include "os2/internal/SysColors.h"

using namespace os2;
using namespace os2::gpi;

namespace {

// Rectangles arrive in PS coordinates and ToDevice converts them. A PS that cannot draw is skipped
// silently, so the callers still return TRUE.
void Fill(PresentationSpace& ps, const RECTL& r, uint32_t rgb, LONG mix) {
    if (ps.CanDraw()) FillDeviceRect(*ps.surface, ps.Clip(), ps.ToDevice(r), rgb, mix);
}

}  // namespace

extern "C" {

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    PsLock ps(hps);
    uint32_t rgb;
    // The null tests must come first, because ResolveColor gets *ps.
    if (!ps || !prcl || !ResolveColor(*ps, lColor, true, &rgb)) return FALSE;
    Fill(*ps, *prcl, rgb, FM_OVERPAINT);
    return TRUE;
}

BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl) {
    PsLock ps(hps);
    if (!ps || !prcl) return FALSE;
    // FM_INVERT flips what is already there, so the 0 is only a filler colour.
    Fill(*ps, *prcl, 0, FM_INVERT);
    return TRUE;
}

BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
    PsLock ps(hps);
    if (!ps || !prcl || cx < 0 || cy < 0) return FALSE;
    uint32_t fore = 0, back = 0xFFFFFF;
    // With DB_AREAATTRS the two colour arguments are not read; otherwise both must resolve, even
    // if only one is drawn.
    if (flCmd & DB_AREAATTRS) {
        fore = ForegroundRGB(*ps);
        back = BackgroundRGB(*ps);
    } else if (!ResolveColor(*ps, clrFore, false, &fore) || !ResolveColor(*ps, clrBack, true, &back)) {
        return FALSE;
    }
    LONG mix = FM_OVERPAINT;
    // One mix serves border and interior alike; a DB_ROP value not listed here overpaints.
    switch (flCmd & DB_ROP) {
    case DB_PATINVERT: mix = FM_XOR; break;
    case DB_DESTINVERT: mix = FM_INVERT; break;
    case DB_AREAMIXMODE: mix = EffectiveMix(*ps); break;
    default: break;
    }
    const RECTL& r = *prcl;
    // Takes precedence over DB_RAISED and DB_DEPRESSED when they are set too.
    if (flCmd & DB_DLGBORDER) {
        // A raised dialog frame: light top and left, dark bottom and right.
        ULONG light = 0xFFFFFF, dark = 0x808080;
        LookupSysColor(-41, &light);  // SYSCLR_BUTTONLIGHT
        LookupSysColor(-39, &dark);   // SYSCLR_BUTTONDARK
        Fill(*ps, {r.xLeft, r.yTop - cy, r.xRight, r.yTop}, light, mix);
        Fill(*ps, {r.xLeft, r.yBottom, r.xLeft + cx, r.yTop}, light, mix);
        Fill(*ps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, dark, mix);
        Fill(*ps, {r.xRight - cx, r.yBottom, r.xRight, r.yTop}, dark, mix);
    } else if (flCmd & (DB_RAISED | DB_DEPRESSED)) {
        // clrFore is the dark edge and clrBack the light one; depressed swaps them.
        uint32_t topLeft = (flCmd & DB_RAISED) ? back : fore, bottomRight = (flCmd & DB_RAISED) ? fore : back;
        Fill(*ps, {r.xLeft, r.yTop - cy, r.xRight, r.yTop}, topLeft, mix);
        Fill(*ps, {r.xLeft, r.yBottom, r.xLeft + cx, r.yTop}, topLeft, mix);
        // Starting at xLeft + cx and, below, stopping at yTop - cy leaves the bottom-left and
        // top-right corners in the topLeft colour.
        Fill(*ps, {r.xLeft + cx, r.yBottom, r.xRight, r.yBottom + cy}, bottomRight, mix);
        Fill(*ps, {r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, bottomRight, mix);
    } else {
        Fill(*ps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, fore, mix);
        Fill(*ps, {r.xLeft, r.yTop - cy, r.xRight, r.yTop}, fore, mix);
        // The sides leave out the rows already filled: for yBottom 0, yTop 10 and cy 1 they cover
        // 1 to 9, so DB_DESTINVERT does not flip the corners back.
        Fill(*ps, {r.xLeft, r.yBottom + cy, r.xLeft + cx, r.yTop - cy}, fore, mix);
        Fill(*ps, {r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, fore, mix);
    }
    // {0, 0, 100, 50} with cx 2 and cy 3 fills {2, 3, 98, 47}.
    if (flCmd & DB_INTERIOR) Fill(*ps, {r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, back, mix);
    return TRUE;
}

}  // extern "C"
