// Character output and the text queries. The string's bytes are glyphs of
// the current font in the PS's code page; the pen starts at the baseline
// and moves right by each character's width (or by the caller's
// increments with CHS_VECTOR).
#include "os2/gpi/LogicalFont.h"
#include "os2/gpi/TextOutput.h"
#include "os2/spl/PrinterHooks.h"

using namespace os2;
using namespace os2::gpi;

namespace {

// Inclusive upper limit for a string, which also bounds the offset table that CharOffsets
// allocates.
const LONG kMaxChars = 0x10000;

bool BadString(LONG count, PCCH string) { return count < 0 || count > kMaxChars || (count > 0 && !string); }

}  // namespace

namespace os2::gpi {

// Returns count + 1 pen offsets from the start: advances of 5, 6 and 4 give 0, 5, 11, 15, the last
// being the total width. The caller's increments replace the font's widths, and with neither a
// font nor increments every offset is 0. Bytes are cast to unsigned so that codes from 128 up do
// not index the glyph table negatively.
std::vector<LONG> CharOffsets(const GlyphSet* glyphs, LONG count, PCCH string, const LONG* increments) {
    std::vector<LONG> x(size_t(count) + 1, 0);
    for (LONG i = 0; i < count; ++i) {
        LONG advance = increments ? increments[i] : glyphs ? glyphs->glyphs[static_cast<unsigned char>(string[i])].advance : 0;
        x[size_t(i) + 1] = x[size_t(i)] + advance;
    }
    return x;
}

// A run of cells with an opaque background: each pixel written once.
static void DrawCells(PresentationSpace& ps, const std::vector<DeviceRect>& clip, const GlyphSet& glyphs, POINTL start,
                      LONG count, PCCH string, uint32_t fore, uint32_t back) {
    const int w = glyphs.cellWidth, h = glyphs.cellHeight;
    // PS coordinates grow upwards and the baseline row is the lowest row of the ascender: with a
    // baseline at y 100 and an ascender of 12, the rows are 100 to 111, so the top is y 111.
    const int x0 = ps.DeviceX(start.x), top = ps.DeviceY(start.y + glyphs.ascender - 1);
    const uint32_t fg = 0xFF000000u | fore, bg = 0xFF000000u | back;
    Surface& surface = *ps.surface;
    DeviceRect box = DeviceRect{x0, top, x0 + int(count) * w, top + h}.Intersect({0, 0, surface.width, surface.height});
    for (const auto& c : clip) {
        DeviceRect r = box.Intersect(c);
        if (r.Empty()) continue;
        // Visits only the cells that the clip rectangle touches. With x0 = 10, w = 8 and a
        // rectangle from 20 to 30, these are cells 10 / 8 = 1 to 19 / 8 = 2. The right edge is
        // exclusive, hence the - 1.
        int first = (r.x0 - x0) / w, last = (r.x1 - 1 - x0) / w;
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* out = &surface.pixels[size_t(y) * surface.width];
            int cellRow = y - top;
            for (int i = first; i <= last; ++i) {
                const uint8_t* mask = glyphs.Cell(static_cast<unsigned char>(string[i])) + cellRow * w;
                int cx = x0 + i * w;
                // The first and last cells may stick out of the clip rectangle, so each cell is
                // cut to it; mask columns are still counted from the cell's own left edge.
                int from = std::max(cx, r.x0), to = std::min(cx + w, r.x1);
                for (int x = from; x < to; ++x) out[x] = mask[x - cx] ? fg : bg;
            }
        }
    }
}

static void HorizontalLine(PresentationSpace& ps, const std::vector<DeviceRect>& clip, LONG x0, LONG x1, LONG y, uint32_t rgb, LONG mix) {
    // A zero or leftward advance draws no line.
    if (x1 <= x0) return;
    FillDeviceRect(*ps.surface, clip, ps.ToDevice({x0, y, x1, y + 1}), rgb, mix);
}

// Draws in back-to-front order: opaque rectangle, character background, glyphs, then underscore
// and strikeout. Returns the pen position after the string and leaves it to the caller to store
// it. Callers hold the PS lock and have checked the string with BadString.
POINTL DrawString(PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments,
                  const RECTL* opaque, const RECTL* clipTo, ULONG extra) {
    if (ps.printer) return spl::PrinterDrawString(ps, start, count, string, increments);
    auto glyphs = CurrentGlyphs(ps);
    std::vector<LONG> x = CharOffsets(glyphs.get(), count, string, increments);
    POINTL end{start.x + x.back(), start.y};
    // The end point is worked out before this test and the empty clip test below, so the pen
    // advances even when nothing can be drawn.
    if (!ps.CanDraw()) return end;

    std::vector<DeviceRect> clipped;
    const std::vector<DeviceRect>* clip = &ps.Clip();
    if (clipTo) {
        DeviceRect limit = ps.ToDevice(*clipTo);
        for (const auto& c : *clip) {
            DeviceRect r = c.Intersect(limit);
            if (!r.Empty()) clipped.push_back(r);
        }
        clip = &clipped;
    }
    if (clip->empty()) return end;

    uint32_t fore = ForegroundRGB(ps), back = BackgroundRGB(ps);
    LONG mix = EffectiveMix(ps);
    LONG ascender = glyphs ? glyphs->ascender : 0, descender = glyphs ? glyphs->descender : 0;
    // The rectangle is overpainted whatever the background mix of the PS is.
    if (opaque) FillDeviceRect(*ps.surface, *clip, ps.ToDevice(*opaque), back, FM_OVERPAINT);
    LONG backMix = EffectiveBackMix(ps);
    // DrawCells writes foreground or background outright and spaces characters by the cell width.
    // It therefore fits only a font with fixed cells, without caller increments, and with both
    // mixes set to overpaint.
    bool cells = glyphs && glyphs->cellWidth > 0 && !increments && backMix == BM_OVERPAINT && mix == FM_OVERPAINT;
    if (cells) {
        DrawCells(ps, *clip, *glyphs, start, count, string, fore, back);
    } else if (backMix != BM_LEAVEALONE && count > 0) {
        // Negative increments can leave the pen to the left of its start. With a total of -30 the
        // box runs from start.x - 30 to start.x, where taking the end as the right edge would give
        // an empty box.
        RECTL box{start.x + std::min<LONG>(0, x.back()), start.y - descender, start.x + std::max<LONG>(0, x.back()), start.y + ascender};
        FillDeviceRect(*ps.surface, *clip, ps.ToDevice(box), back, backMix == BM_OVERPAINT ? FM_OVERPAINT : backMix);
    }
    if (glyphs && !cells && mix != FM_LEAVEALONE) {
        int baselineRow = ps.DeviceY(start.y);
        for (LONG i = 0; i < count; ++i) {
            const Glyph& g = glyphs->glyphs[static_cast<unsigned char>(string[i])];
            // Glyphs without a bitmap only move the pen, which the offsets already account for.
            if (g.width == 0 || g.height == 0) continue;
            MaskView mask{glyphs->masks.data() + g.offset, g.width, g.height, g.width};
            // A top of 1 puts the first mask row on the baseline row. With the baseline on row 50
            // and a top of 9, the mask starts at row 42.
            DrawMask(*ps.surface, *clip, mask, ps.DeviceX(start.x + x[size_t(i)] + g.left), baselineRow - g.top + 1, fore, mix);
        }
    }
    const LogicalFont& font = CurrentLogicalFont(ps);
    // The line lies below the baseline by the descender, held between 1 and 2: a descender of 0
    // gives 1, and 4 gives 2.
    if (font.underscore || (extra & CHS_UNDERSCORE))
        HorizontalLine(ps, *clip, start.x, end.x, start.y - std::max<LONG>(1, std::min<LONG>(2, descender)), fore, mix);
    // The line sits a third of the ascender above the baseline, so 4 for an ascender of 12.
    if (font.strikeout || (extra & CHS_STRIKEOUT))
        HorizontalLine(ps, *clip, start.x, end.x, start.y + ascender / 3, fore, mix);
    return end;
}

}  // namespace os2::gpi

extern "C" {

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString) {
    PsLock ps(hps);
    if (!ps || !pptlPoint || BadString(lCount, pchString)) return GPI_ERROR;
    ps->attrs.position = DrawString(*ps, *pptlPoint, lCount, pchString, nullptr, nullptr, nullptr, 0);
    return GPI_OK;
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
    PsLock ps(hps);
    if (!ps || BadString(lCount, pchString)) return GPI_ERROR;
    ps->attrs.position = DrawString(*ps, ps->attrs.position, lCount, pchString, nullptr, nullptr, nullptr, 0);
    return GPI_OK;
}

LONG APIENTRY GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx) {
    PsLock ps(hps);
    if (!ps || BadString(lCount, pchString)) return GPI_ERROR;
    // The rectangle is required only if an option uses it, and the increments only with
    // CHS_VECTOR; otherwise both may be null.
    if ((flOptions & (CHS_OPAQUE | CHS_CLIP)) && !prclRect) return GPI_ERROR;
    if ((flOptions & CHS_VECTOR) && lCount > 0 && !alAdx) return GPI_ERROR;
    // A null start means the current position, which is how GpiCharStringPos calls this.
    POINTL start = pptlStart ? *pptlStart : ps->attrs.position;
    POINTL end = DrawString(*ps, start, lCount, pchString, (flOptions & CHS_VECTOR) ? alAdx : nullptr,
                            (flOptions & CHS_OPAQUE) ? prclRect : nullptr, (flOptions & CHS_CLIP) ? prclRect : nullptr, flOptions);
    // With CHS_LEAVEPOS the string is drawn but the current position stays where it was.
    if (!(flOptions & CHS_LEAVEPOS)) ps->attrs.position = end;
    return GPI_OK;
}

LONG APIENTRY GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx) {
    return GpiCharStringPosAt(hps, nullptr, prclRect, flOptions, lCount, pchString, alAdx);
}

// Gives the string's box relative to a start at (0, 0), filling only the first lCount2 points. The
// order is top left, bottom left, top right, bottom right, then the pen position after the string.
// A width of 15, ascender 12 and descender 3 give (0,12), (0,-3), (15,12), (15,-3), (15,0).
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
    PsLock ps(hps);
    if (!ps || BadString(lCount1, pchString) || lCount2 < 0 || lCount2 > TXTBOX_COUNT || (lCount2 > 0 && !aptlPoints)) return FALSE;
    if (ps->printer) {
        // The printer call gets an array of full size because the caller may have room for fewer
        // points.
        POINTL box[TXTBOX_COUNT];
        spl::PrinterTextBox(*ps, lCount1, pchString, box);
        for (LONG i = 0; i < lCount2; ++i) aptlPoints[i] = box[i];
        return TRUE;
    }
    auto glyphs = CurrentGlyphs(*ps);
    LONG width = CharOffsets(glyphs.get(), lCount1, pchString, nullptr).back();
    LONG ascender = glyphs ? glyphs->ascender : 0, descender = glyphs ? glyphs->descender : 0;
    const POINTL box[TXTBOX_COUNT] = {{0, ascender}, {0, -descender}, {width, ascender}, {width, -descender}, {width, 0}};
    for (LONG i = 0; i < lCount2; ++i) aptlPoints[i] = box[i];
    return TRUE;
}

BOOL APIENTRY GpiQueryCharStringPosAt(HPS hps, PPOINTL pptlStart, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alXincrements, PPOINTL aptlPositions) {
    PsLock ps(hps);
    if (!ps || BadString(lCount, pchString) || !aptlPositions) return FALSE;
    if ((flOptions & CHS_VECTOR) && lCount > 0 && !alXincrements) return FALSE;
    POINTL start = pptlStart ? *pptlStart : ps->attrs.position;
    if (ps->printer) {
        spl::PrinterCharPositions(*ps, start, lCount, pchString, (flOptions & CHS_VECTOR) ? alXincrements : nullptr, aptlPositions);
        return TRUE;
    }
    auto glyphs = CurrentGlyphs(*ps);
    std::vector<LONG> x = CharOffsets(glyphs.get(), lCount, pchString, (flOptions & CHS_VECTOR) ? alXincrements : nullptr);
    // Writes lCount + 1 points, so the caller's array needs one more than the string has
    // characters; the last is the pen position after the string. From x 100, advances of 5 and 6
    // give 100, 105 and 111.
    for (LONG i = 0; i <= lCount; ++i) aptlPositions[i] = {start.x + x[size_t(i)], start.y};
    return TRUE;
}

BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alXincrements, PPOINTL aptlPositions) {
    return GpiQueryCharStringPosAt(hps, nullptr, flOptions, lCount, pchString, alXincrements, aptlPositions);
}

}  // extern "C"
