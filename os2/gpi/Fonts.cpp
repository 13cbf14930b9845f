// Font calls: enumeration, logical fonts, char sets, metrics, code pages.
#include "os2/gpi/CodePageMap.h"
#include "os2/gpi/LogicalFont.h"
#include "os2/gpi/PresentationSpace.h"
#include "os2/spl/PrinterHooks.h"
#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace os2;
using namespace os2::gpi;

namespace os2::gpi {

// Built on first use and kept for the life of the process. CurrentGlyphs compares font addresses,
// so this object has to keep one address.
static const LogicalFont& DefaultLogicalFont() {
    static const LogicalFont font = [] {
        LogicalFont f;
        f.font = DefaultFont();
        return f;
    }();
    return font;
}

// The result refers into ps.fonts or to the shared default font. It is good only until its id is
// redefined or deleted, so use it while the PS is locked. An id that has no font falls back to the
// default font instead of failing.
const LogicalFont& CurrentLogicalFont(PresentationSpace& ps) {
    if (ps.attrs.charSet != LCID_DEFAULT) {
        auto it = ps.fonts.find(ps.attrs.charSet);
        if (it != ps.fonts.end()) return *it->second;
    }
    return DefaultLogicalFont();
}

// A code page given with the logical font wins over the PS's, and the process default comes last:
// a font created with 850 in a PS set to 437 draws in 850.
ULONG TextCodePage(PresentationSpace& ps) {
    const LogicalFont& font = CurrentLogicalFont(ps);
    if (font.codePage) return font.codePage;
    return ps.attrs.codePage ? ps.attrs.codePage : DefaultCodePage();
}

// The cached set is reused only while the font's address and the code page both stay the same, so
// GpiSetCharSet and GpiSetCp need not clear it. A null result does not count as cached and is
// looked up again on the next call.
std::shared_ptr<const GlyphSet> CurrentGlyphs(PresentationSpace& ps) {
    const LogicalFont& font = CurrentLogicalFont(ps);
    ULONG cp = TextCodePage(ps);
    if (ps.glyphs && ps.glyphsFont == &font && ps.glyphsCodePage == cp) return ps.glyphs;
    ps.glyphs = font.font ? FindGlyphSet(*font.font, font.bold, cp) : nullptr;
    ps.glyphsFont = &font;
    ps.glyphsCodePage = cp;
    return ps.glyphs;
}

}  // namespace os2::gpi

namespace {

// A null or empty name matches every entry, which lets GpiQueryFonts list the whole catalog.
bool FaceMatches(const FontEntry& entry, const char* face) {
    return !face || !*face || strcasecmp(entry.face.c_str(), face) == 0;
}

// Copies no more than the caller's length or the structure's size, whichever is less; bytes of a
// longer buffer past the structure stay as they were. The length must not be negative, since it
// would turn into a huge size_t.
void CopyMetrics(const FONTMETRICS& fm, LONG length, PFONTMETRICS out) {
    std::memcpy(out, &fm, size_t(std::min<LONG>(length, LONG(sizeof(FONTMETRICS)))));
}

}  // namespace

extern "C" {

// Gives back the number of matching fonts that did not fit and stores the number taken in
// *plReqFonts. With 9 matches and room for 4, it stores 4 and returns 5; asking for 0 returns the
// full count of 9, from which a caller can size its buffer.
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength, PFONTMETRICS afmMetrics) {
    if (!PresentationSpaces().Find(hps) || !plReqFonts || *plReqFonts < 0 || lMetricsLength < 0) return GPI_ALTERROR;
    if (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics) return GPI_ALTERROR;
    if (PsLock ps(hps); ps && ps->printer)
        return spl::PrinterQueryFonts(*ps, flOptions, pszFacename, plReqFonts, lMetricsLength, afmMetrics);
    if (!(flOptions & QF_PUBLIC)) {  // the display has no private fonts
        *plReqFonts = 0;
        return 0;
    }
    std::vector<const FontEntry*> found;
    for (const auto& entry : FontCatalog())
        if (FaceMatches(entry, pszFacename)) found.push_back(&entry);
    LONG wanted = std::min<LONG>(*plReqFonts, LONG(found.size()));
    if (lMetricsLength > 0) {
        // Records lie lMetricsLength bytes apart, not sizeof(FONTMETRICS), because the caller may
        // have been built for a shorter structure: at 64 bytes each, the third record starts at
        // byte 128.
        auto* out = reinterpret_cast<char*>(afmMetrics);
        for (LONG i = 0; i < wanted; ++i)
            CopyMetrics(found[size_t(i)]->metrics, lMetricsLength, reinterpret_cast<PFONTMETRICS>(out + size_t(i) * size_t(lMetricsLength)));
    }
    *plReqFonts = wanted;
    return LONG(found.size()) - wanted;
}

LONG APIENTRY GpiQueryFontAction(HAB, ULONG) { return 0; }  // the display's fonts never change

// Binds a local id from 1 to 254 to a font of the catalog. FONT_MATCH means that the match number
// or the face search found an entry, even if its size is only the closest; FONT_DEFAULT means that
// the default font stands in.
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs) {
    PsLock ps(hps);
    if (!ps || !pfatAttrs || lLcid < 1 || lLcid > 254) return GPI_ERROR;
    if (pfatAttrs->usCodePage && !FindCodePageMap(pfatAttrs->usCodePage)) return GPI_ERROR;
    if (ps->printer) {
        LONG result = spl::PrinterCreateLogFont(*ps, pName, lLcid, *pfatAttrs);
        ps->glyphs.reset();
        ps->glyphsFont = nullptr;
        return result;
    }
    // The name may fill all FACESIZE bytes without a terminator, so the buffer has one more byte
    // that stays zero.
    char face[FACESIZE + 1] = {};
    std::memcpy(face, pfatAttrs->szFacename, FACESIZE);
    auto logical = std::make_shared<LogicalFont>();
    logical->attrs = *pfatAttrs;
    logical->bold = pfatAttrs->fsSelection & FATTR_SEL_BOLD;
    logical->underscore = pfatAttrs->fsSelection & FATTR_SEL_UNDERSCORE;
    logical->strikeout = pfatAttrs->fsSelection & FATTR_SEL_STRIKEOUT;
    logical->codePage = pfatAttrs->usCodePage;
    if (pName) std::memcpy(logical->name, *pName, sizeof(STR8));
    LONG result = FONT_MATCH;
    const FontEntry* entry = nullptr;
    // A match number counts only when its entry also has the wanted face. The number of a "Helv"
    // font sent with the face "Courier" is dropped, and the search by face and size decides.
    if (pfatAttrs->lMatch != 0) {
        entry = FindFontByMatch(pfatAttrs->lMatch);
        if (entry && !FaceMatches(*entry, face)) entry = nullptr;
    }
    if (!entry) entry = FindFontByFace(face, pfatAttrs->lMaxBaselineExt, pfatAttrs->lAveCharWidth);
    if (!entry) {
        entry = DefaultFont();
        result = FONT_DEFAULT;
    }
    logical->font = entry;
    // Redefining an id replaces its font, so that a PS kept across paints
    // can take a new setting.
    ps->fonts[lLcid] = std::move(logical);
    // The replaced font's memory may be freed and given to a later LogicalFont. Without this
    // reset, CurrentGlyphs could see the same address and code page and return the old font's
    // glyphs.
    ps->glyphs.reset();
    ps->glyphsFont = nullptr;
    return result;
}

// The id is also taken out of the current and all saved attributes, so that restoring a saved
// state cannot select an id that is gone or has since been given to another font. The glyph cache
// is cleared because the font's address may be reused.
BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid) {
    PsLock ps(hps);
    if (!ps || !ps->fonts.count(lLcid)) return FALSE;
    if (ps->attrs.charSet == lLcid) ps->attrs.charSet = LCID_DEFAULT;
    for (auto& saved : ps->saved)
        if (saved.charSet == lLcid) saved.charSet = LCID_DEFAULT;
    ps->fonts.erase(lLcid);
    ps->glyphs.reset();
    ps->glyphsFont = nullptr;
    return TRUE;
}

LONG APIENTRY GpiQueryNumberSetIds(HPS hps) {
    PsLock ps(hps);
    return ps ? LONG(ps->fonts.size()) : GPI_ALTERROR;
}

// Fills the three arrays in parallel, in ascending order of id, and stops at lCount or when the
// ids run out. Slots past the last id are not written, so the caller needs the count from
// GpiQueryNumberSetIds.
BOOL APIENTRY GpiQuerySetIds(HPS hps, LONG lCount, PLONG alTypes, PSTR8 aNames, PLONG allcids) {
    PsLock ps(hps);
    if (!ps || lCount < 0 || (lCount > 0 && (!alTypes || !aNames || !allcids))) return FALSE;
    LONG i = 0;
    for (const auto& [lcid, font] : ps->fonts) {
        if (i >= lCount) break;
        alTypes[i] = LCIDT_FONT;
        std::memcpy(aNames[i], font->name, sizeof(STR8));
        allcids[i] = lcid;
        ++i;
    }
    return TRUE;
}

BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid) {
    PsLock ps(hps);
    if (!ps || (llcid != LCID_DEFAULT && !ps->fonts.count(llcid))) return FALSE;
    ps->attrs.charSet = llcid;
    return TRUE;
}

LONG APIENTRY GpiQueryCharSet(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.charSet : LCID_ERROR;
}

// Works on a copy of the catalog's metrics, because the entry is shared by the whole process while
// code page and style belong to this PS and its logical font.
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    PsLock ps(hps);
    if (!ps || !pfmMetrics || lMetricsLength < 0) return FALSE;
    if (ps->printer) return spl::PrinterFontMetrics(*ps, lMetricsLength, pfmMetrics);
    const LogicalFont& font = CurrentLogicalFont(*ps);
    if (!font.font) return FALSE;
    FONTMETRICS fm = font.font->metrics;
    fm.usCodePage = USHORT(TextCodePage(*ps));
    if (font.bold) { fm.fsSelection |= FM_SEL_BOLD; fm.usWeightClass = 7; }
    if (font.underscore) fm.fsSelection |= FM_SEL_UNDERSCORE;
    if (font.strikeout) fm.fsSelection |= FM_SEL_STRIKEOUT;
    CopyMetrics(fm, lMetricsLength, pfmMetrics);
    return TRUE;
}

// Affects text only while the current font has no code page of its own, as TextCodePage asks the
// font first.
BOOL APIENTRY GpiSetCp(HPS hps, ULONG ulCodePage) {
    PsLock ps(hps);
    if (!ps || !FindCodePageMap(ulCodePage)) return FALSE;
    ps->attrs.codePage = ulCodePage;
    return TRUE;
}

// Reports the PS's own setting, which can differ from TextCodePage when the current font brings
// its own code page.
ULONG APIENTRY GpiQueryCp(HPS hps) {
    PsLock ps(hps);
    if (!ps) return 0;
    return ps->attrs.codePage ? ps->attrs.codePage : DefaultCodePage();
}

BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
    PsLock ps(hps);
    if (!ps || !psizfxBox || psizfxBox->cx < 0 || psizfxBox->cy < 0) return FALSE;
    ps->attrs.charBoxCx = psizfxBox->cx;
    ps->attrs.charBoxCy = psizfxBox->cy;
    return TRUE;
}

BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
    PsLock ps(hps);
    if (!ps || !psizfxSize) return FALSE;
    FIXED cy = ps->attrs.charBoxCy, cx = ps->attrs.charBoxCx;
    // A height of 0 stands for the font's own size. A printer PS reports 12 points in its world
    // units, so 1440 units per inch give 12 * 1440 / 72 = 240; a display PS reports the em height.
    // A width of 0 then takes the height.
    if (cy == 0) {  // the font's own size
        LONG em = ps->printer ? LONG(12 * ps->unitsPerInch / 72) : CurrentLogicalFont(*ps).font ? CurrentLogicalFont(*ps).font->metrics.lEmHeight : 0;
        cy = MAKEFIXED(em, 0);
    }
    psizfxSize->cx = cx ? cx : cy;
    psizfxSize->cy = cy;
    return TRUE;
}

BOOL APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData) {
    PsLock ps(hps);
    if (!ps || lFirstChar < 0 || lCount < 0 || lFirstChar + lCount > 256 || (lCount > 0 && !alData)) return FALSE;
    // Widths come from the same glyph set that text is drawn with. When there is no set, the
    // widths are 0 and the call still succeeds.
    auto glyphs = CurrentGlyphs(*ps);
    for (LONG i = 0; i < lCount; ++i) alData[i] = glyphs ? glyphs->glyphs[size_t(lFirstChar + i)].advance : 0;
    return TRUE;
}

}  // extern "C"
