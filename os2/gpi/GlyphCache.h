// The glyphs of one font in one code page: all 256 bytes rendered once into
// coverage masks, so that drawing a row of text copies masks and never
// calls FreeType. Sets are shared and never change once built.
#pragma once
#include "os2/gpi/FontCatalog.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace os2::gpi {

struct Glyph {
    int16_t width = 0, height = 0;  // mask size
    int16_t left = 0;               // mask's left edge from the pen position
    int16_t top = 0;                // rows of the mask above the baseline
    int16_t advance = 0;
    uint32_t offset = 0;            // into GlyphSet::masks
};

struct GlyphSet {
    std::array<Glyph, 256> glyphs;
    std::vector<uint8_t> masks;     // 0 (clear) to 255 (set) per pixel, rows of Glyph::width
    LONG ascender = 0, descender = 0;
    bool fixed = false;
    // Fixed-pitch sets also keep each byte as a whole cell (cellWidth x
    // cellHeight, top row first, 0 or 255), so that a run of text with an
    // opaque background is one pass over its pixels.
    int cellWidth = 0, cellHeight = 0;
    std::vector<uint8_t> cells;
    const uint8_t* Cell(unsigned char byte) const { return cells.data() + size_t(byte) * size_t(cellWidth * cellHeight); }
};

// The glyph set of a font; bold picks the bold file. Null when the code
// page is unknown.
std::shared_ptr<const GlyphSet> FindGlyphSet(const FontEntry& font, bool bold, ULONG codePage);

}  // namespace os2::gpi
