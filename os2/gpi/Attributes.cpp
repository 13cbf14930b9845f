// Colour tables, colours, mixes, patterns and line types of a PS.
#include "os2/gpi/PresentationSpace.h"

using namespace os2;
using namespace os2::gpi;

// Calls here lock the PS with PsLock and then read or change its attributes in ps->attrs; a PS
// that cannot be locked gives the call's own error value. The attribute setters check a value
// first and store it as given, so a refused one leaves the attribute as it was and the query
// returns just what was set. Colours are checked by the PS's own colour table, so a table has to
// be set up before the colours that depend on it. A later change of the table does not check the
// stored colours again.
static bool ValidMix(LONG mix) { return mix >= FM_DEFAULT && mix <= FM_ONE; }
// Named one by one, so that a number between or beyond them is refused; ValidMix can test a plain
// range.
static bool ValidBackMix(LONG mix) { return mix == BM_DEFAULT || mix == BM_OR || mix == BM_OVERPAINT || mix == BM_XOR || mix == BM_LEAVEALONE || mix == BM_AND; }

extern "C" {

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
    PsLock ps(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !alTable)) return FALSE;
    ColorTable& table = ps->attrs.colors;
    switch (lFormat) {
    case LCOLF_DEFAULT:
        table.Reset();
        return TRUE;
    // Only the mode changes: the entries stay and LCOL_RESET is not looked at, so a later
    // LCOLF_CONSECRGB without a reset builds on them.
    case LCOLF_RGB:
        table.rgbMode = true;
        return TRUE;
    case LCOLF_CONSECRGB: {
        // The sum is taken in 64 bits, so a huge lStart cannot wrap past the test. Index 0xFFFF is
        // the last one: start 0xFFFF with count 1 passes, with count 2 it fails.
        if (lStart < 0 || int64_t(lStart) + lCount > 0x10000) return FALSE;
        if (flOptions & LCOL_RESET) table.Reset();
        table.rgbMode = false;
        // The table only grows here. With 4 entries, start 6 and count 2 make it 8 long, and the
        // skipped entries 4 and 5 become 0 (black).
        if (table.entries.size() < size_t(lStart + lCount)) table.entries.resize(size_t(lStart + lCount), 0);
        for (LONG i = 0; i < lCount; ++i) table.entries[size_t(lStart + i)] = uint32_t(alTable[i]) & 0xFFFFFF;
        return TRUE;
    }
    case LCOLF_INDRGB: {
        // lCount counts array elements, not colours: 4 elements are two pairs of index and RGB
        // value.
        if (lCount % 2) return FALSE;
        if (flOptions & LCOL_RESET) table.Reset();
        table.rgbMode = false;
        for (LONG i = 0; i < lCount; i += 2) {
            LONG index = alTable[i];
            if (index < 0 || index >= 0x10000) return FALSE;
            if (table.entries.size() <= size_t(index)) table.entries.resize(size_t(index) + 1, 0);
            table.entries[size_t(index)] = uint32_t(alTable[i + 1]) & 0xFFFFFF;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// QCD_LCT_FORMAT, QCD_LCT_LOINDEX, QCD_LCT_HIINDEX, QCD_LCT_OPTIONS.
LONG APIENTRY GpiQueryColorData(HPS hps, LONG lCount, PLONG alArray) {
    PsLock ps(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
    const ColorTable& table = ps->attrs.colors;
    // The highest index is the size less one, so an empty table reports -1. In RGB mode it still
    // tells of the entries kept.
    LONG data[4] = {table.rgbMode ? LCOLF_RGB : LCOLF_CONSECRGB, 0, LONG(table.entries.size()) - 1, 0};
    for (LONG i = 0; i < lCount && i < 4; ++i) alArray[i] = data[i];
    return TRUE;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColor) {
    PsLock ps(hps);
    uint32_t rgb;
    if (!ps || !ps->attrs.colors.Resolve(lColor, false, &rgb)) return RGB_ERROR;
    return LONG(rgb);
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
    PsLock ps(hps);
    if (!ps || lRgbColor < 0 || lRgbColor > 0xFFFFFF) return GPI_ALTERROR;
    return ps->attrs.colors.IndexOf(uint32_t(lRgbColor));
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    PsLock ps(hps);
    if (!ps || !ps->attrs.colors.Valid(lColor)) return FALSE;
    ps->attrs.color = lColor;
    return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.color : CLR_ERROR;
}

BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
    PsLock ps(hps);
    if (!ps || !ps->attrs.colors.Valid(lColor)) return FALSE;
    ps->attrs.backColor = lColor;
    return TRUE;
}

LONG APIENTRY GpiQueryBackColor(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.backColor : CLR_ERROR;
}

BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
    PsLock ps(hps);
    if (!ps || !ValidMix(lMixMode)) return FALSE;
    ps->attrs.mix = lMixMode;
    return TRUE;
}

LONG APIENTRY GpiQueryMix(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.mix : FM_ERROR;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
    PsLock ps(hps);
    if (!ps || !ValidBackMix(lMixMode)) return FALSE;
    ps->attrs.backMix = lMixMode;
    return TRUE;
}

LONG APIENTRY GpiQueryBackMix(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.backMix : BM_ERROR;
}

BOOL APIENTRY GpiSetPattern(HPS hps, LONG lPatternSymbol) {
    PsLock ps(hps);
    // PATSYM_BLANK is tested by itself because it lies outside the run that ends at PATSYM_SOLID.
    if (!ps || lPatternSymbol < 0 || (lPatternSymbol > PATSYM_SOLID && lPatternSymbol != PATSYM_BLANK)) return FALSE;
    ps->attrs.pattern = lPatternSymbol;
    return TRUE;
}

LONG APIENTRY GpiQueryPattern(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.pattern : PATSYM_ERROR;
}

BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType) {
    PsLock ps(hps);
    if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
    ps->attrs.lineType = lLineType;
    return TRUE;
}

LONG APIENTRY GpiQueryLineType(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.lineType : LINETYPE_ERROR;
}

}  // extern "C"
