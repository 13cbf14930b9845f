/*
 * Renders the 256 bytes of a code page in one font and keeps the result for the life of the
 * process. FindGlyphSet looks in its map first; on a miss, Build loads each glyph under
 * FreeTypeLock and appends its mask to one shared buffer. Fixed fonts then get whole cells made
 * from those masks.
 */
#include "os2/gpi/GlyphCache.h"
#include "os2/gpi/CodePageMap.h"
#include "os2/gpi/FreeTypeFaces.h"
#include <map>
#include <tuple>

namespace os2::gpi {

namespace {

// Appends the rows without their padding, one byte per pixel. In a mono bitmap, column 10 is
// tested in byte 1 (10 >> 3) with mask 0x20 (0x80 >> 2).
void CopyBitmap(const FT_Bitmap& bitmap, std::vector<uint8_t>& out) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out.push_back((src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0);
            else
                out.push_back(src[col]);
        }
    }
}

void BuildCells(GlyphSet& set, int width) {
    int height = int(set.ascender + set.descender);
    if (width <= 0 || height <= 0) return;
    set.cellWidth = width;
    set.cellHeight = height;
    set.cells.assign(size_t(256) * size_t(width) * size_t(height), 0);
    for (int b = 0; b < 256; ++b) {
        const Glyph& g = set.glyphs[size_t(b)];
        uint8_t* cell = set.cells.data() + size_t(b) * size_t(width * height);
        for (int row = 0; row < g.height; ++row) {
            // Lines the glyph up on the baseline: with an ascender of 12 and a top of 9, its first
            // row lands in cell row 3. Pixels outside the cell are dropped, so a glyph cannot
            // spill into the next byte's cell.
            int y = int(set.ascender) - g.top + row;
            if (y < 0 || y >= height) continue;
            for (int col = 0; col < g.width; ++col) {
                int x = g.left + col;
                if (x < 0 || x >= width) continue;
                cell[y * width + x] = set.masks[g.offset + size_t(row) * g.width + col] >= 128 ? 255 : 0;
            }
        }
    }
}

std::shared_ptr<GlyphSet> Build(const FontEntry& font, bool bold, const CodePageMap& map) {
    auto set = std::make_shared<GlyphSet>();
    set->ascender = font.metrics.lMaxAscender;
    set->descender = font.metrics.lMaxDescender;
    set->fixed = font.fixed;
    std::lock_guard lock(FreeTypeLock());
    FT_Face face = OpenFace(bold ? font.boldFile : font.file);
    // When the bold file cannot be opened or set to the height, the regular file takes its place.
    // If that fails too, the set is still built with empty masks, and fixed fonts keep their
    // advance.
    if (!face || !SetPixelHeight(face, font.pixels)) face = OpenFace(font.file);
    if (face && !SetPixelHeight(face, font.pixels)) face = nullptr;
    FT_Int32 flags = FT_LOAD_RENDER | (font.fixed ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    for (int b = 0; b < 256; ++b) {
        Glyph& g = set->glyphs[size_t(b)];
        g.advance = int16_t(font.fixed ? font.metrics.lAveCharWidth : 0);
        if (!face) continue;
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(map[size_t(b)]));
        // Characters the font lacks are drawn as a question mark, except the space.
        if (index == 0 && map[size_t(b)] != 0x20) index = FT_Get_Char_Index(face, '?');
        if (FT_Load_Glyph(face, index, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        // FreeType advances are in 1/64 pixel, and adding 32 rounds to the nearest: 490 gives 522
        // >> 6 = 8.
        if (!font.fixed) g.advance = int16_t((slot->advance.x + 32) >> 6);
        g.width = int16_t(slot->bitmap.width);
        g.height = int16_t(slot->bitmap.rows);
        g.left = int16_t(slot->bitmap_left);
        g.top = int16_t(slot->bitmap_top);
        g.offset = uint32_t(set->masks.size());
        CopyBitmap(slot->bitmap, set->masks);
    }
    if (font.fixed) BuildCells(*set, int(font.metrics.lAveCharWidth));
    return set;
}

}  // namespace

std::shared_ptr<const GlyphSet> FindGlyphSet(const FontEntry& font, bool bold, ULONG codePage) {
    const CodePageMap* map = FindCodePageMap(codePage);
    if (!map) return nullptr;
    static std::mutex mutex;
    static std::map<std::tuple<LONG, bool, ULONG>, std::shared_ptr<const GlyphSet>> sets;
    auto key = std::make_tuple(font.match, bold, codePage);
    {
        std::lock_guard lock(mutex);
        auto it = sets.find(key);
        if (it != sets.end()) return it->second;
    }
    // Built outside the map's mutex, so that lookups of other sets need not wait for the
    // rendering. Two threads may build the same set; emplace keeps the first, and both get that
    // one.
    auto set = Build(font, bold, *map);
    std::lock_guard lock(mutex);
    return sets.emplace(key, std::move(set)).first->second;
}

}  // namespace os2::gpi
