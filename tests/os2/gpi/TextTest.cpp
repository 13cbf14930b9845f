/*
 * Tests text drawing by reading pels back: glyphs of code-page bytes, cell backgrounds, mixes,
 * clipping and the current position. CellText prepares a space with a fixed-pitch font and known
 * colours, and its Cell method turns a drawn character into rows of text. ReferenceGlyph builds
 * the same kind of rows from the installed Terminus font through Fontconfig and FreeType, using
 * the cell size of the metrics CellText has queried, so both can be compared with plain equality.
 * Cells drawn on one target are placed at different x offsets to keep them apart.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A PS with "System VIO" 11 selected, RGB colours, white on blue cells.
struct CellText : PaintTarget {
    // Metrics of the selected font, from which the tests take cell width, height and baseline
    // instead of assuming numbers.
    FONTMETRICS fm{};
    // The order matters: the base class creates the space, then the font is created, selected and
    // only then measured, since metrics are those of the selected font.
    CellText(int w, int h, USHORT codePage = 0) : PaintTarget(w, h) {
        LONG count = 0;
        LONG total = GpiQueryFonts(hps, QF_PUBLIC, "System VIO", &count, sizeof(FONTMETRICS), nullptr);
        std::vector<FONTMETRICS> fonts(static_cast<size_t>(total));
        count = total;
        GpiQueryFonts(hps, QF_PUBLIC, "System VIO", &count, sizeof(FONTMETRICS), fonts.data());
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "System VIO");
        for (const auto& f : fonts)
            if (f.sNominalPointSize == 110) fat.lMatch = f.lMatch;
        // With 0 the font names no page and follows the one of the space, so a later GpiSetCp
        // changes what its bytes mean.
        fat.usCodePage = codePage;
        EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);
        GpiSetCharSet(hps, 1);
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        // This has to come before the colours are set: it makes the numbers below RGB values,
        // where they would otherwise be taken as colour indexes.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        GpiSetColor(hps, 0xFFFFFF);
        GpiSetBackColor(hps, 0x0000FF);
        GpiSetBackMix(hps, BM_OVERPAINT);
    }
    // Draws one byte in a cell at the bottom left; returns its cell as rows
    // of '#' (foreground) and '.' (anything else), top row first.
    std::vector<std::string> Cell(unsigned char byte, LONG atX = 0) {
        // The y of a text position is its baseline. Raising it by the descender puts the lowest
        // row of the cell at y 0, so the cell fills y 0 to lMaxBaselineExt - 1.
        POINTL at{atX, fm.lMaxDescender};
        char c = char(byte);
        GpiCharStringAt(hps, &at, 1, &c);
        std::vector<std::string> rows;
        // Pel counts y upwards, so the loop runs down to give the top row first.
        for (int y = fm.lMaxBaselineExt - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < fm.lAveCharWidth; ++x) row += Pel(atX + x, y) == 0xFFFFFF ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

// The glyph of a Unicode character as the system's Terminus font draws it,
// straight from FreeType: the reference a code-page byte must match.
std::vector<std::string> ReferenceGlyph(char32_t u, int pixels, int ascender, int width) {
    // The cell starts out blank. An empty result means that no font file was found, while a glyph
    // that fails to load leaves a blank cell of full size.
    std::vector<std::string> rows(size_t(pixels), std::string(size_t(width), '.'));
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Terminus:style=Medium"));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    std::string file;
    FcChar8* path;
    // The path belongs to the font set, so it is copied before the set is destroyed.
    if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    if (file.empty()) return {};
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        // A bitmap font has only certain sizes, so the one whose height equals the cell height is
        // looked for.
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].height == pixels) FT_Select_Size(face, i);
        if (FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned r = 0; r < b.rows; ++r)
                for (unsigned c = 0; c < b.width; ++c) {
                    // bitmap_top counts from the baseline up to the first row of the glyph. With
                    // an ascender of 12 and a top of 8, that row lands in row 4 of the cell.
                    int y = ascender - face->glyph->bitmap_top + int(r), x = face->glyph->bitmap_left + int(c);
                    // A monochrome bitmap packs 8 pels into a byte, leftmost in the highest bit:
                    // column 10 is byte 1 with mask 0x20. Pels outside the cell are dropped, which
                    // also keeps the index in range.
                    if (y >= 0 && y < pixels && x >= 0 && x < width && (b.buffer[r * unsigned(b.pitch) + c / 8] & (0x80 >> (c % 8))))
                        rows[size_t(y)][size_t(x)] = '#';
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return rows;
}

int Count(const std::vector<std::string>& rows, char c) {
    int n = 0;
    for (const auto& r : rows) for (char x : r) n += x == c;
    return n;
}

TEST(Text, NationalCharacterOfCodePage850ShowsItsGlyph) {
    CellText t(64, 32, 850);
    auto drawn = t.Cell(0x81);  // u with diaeresis in CP 850
    auto reference = ReferenceGlyph(0x00FC, t.fm.lMaxBaselineExt, t.fm.lMaxAscender, t.fm.lAveCharWidth);
    // Checked first, so that a missing Terminus font shows up as such and not as a wrong glyph.
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(drawn, reference);
    EXPECT_NE(t.Cell(0x75, 16), drawn);  // a plain u differs
    // The same character through another code page draws the same cell.
    CellText latin(64, 32, 1252);
    EXPECT_EQ(latin.Cell(0xFC), drawn);
}

TEST(Text, PsCodePageAppliesWhenTheFontNamesNone) {
    CellText t(64, 32);
    ASSERT_TRUE(GpiSetCp(t.hps, 850));
    auto e850 = t.Cell(0x82);  // e acute
    ASSERT_TRUE(GpiSetCp(t.hps, 437));
    EXPECT_EQ(t.Cell(0x82, 16), e850);  // also e acute in 437
    auto reference = ReferenceGlyph(0x00E9, t.fm.lMaxBaselineExt, t.fm.lMaxAscender, t.fm.lAveCharWidth);
    EXPECT_EQ(e850, reference);
    // Byte 0x82 is the same letter in both pages and cannot show that the switch worked; 0xD5 is a
    // box character in 437 but a letter in 850.
    EXPECT_EQ(t.Cell(0xD5, 32), ReferenceGlyph(0x2552, t.fm.lMaxBaselineExt, t.fm.lMaxAscender, t.fm.lAveCharWidth));  // box in 437
}

TEST(Text, BoxCharactersOfCodePage437FillTheirCell) {
    CellText t(64, 32, 437);
    auto full = t.Cell(0xDB);
    EXPECT_EQ(Count(full, '.'), 0);
    // The line must span the whole width of the cell, or lines drawn across neighbouring cells
    // would show gaps. The vertical line below needs the full height for the same reason.
    auto horizontal = t.Cell(0xC4, 8);
    bool fullRow = false;
    for (const auto& row : horizontal) fullRow = fullRow || row == std::string(size_t(t.fm.lAveCharWidth), '#');
    EXPECT_TRUE(fullRow);
    auto vertical = t.Cell(0xB3, 16);
    bool fullColumn = false;
    for (int x = 0; x < t.fm.lAveCharWidth; ++x) {
        bool all = true;
        for (const auto& row : vertical) all = all && row[size_t(x)] == '#';
        fullColumn = fullColumn || all;
    }
    EXPECT_TRUE(fullColumn);
    // A cross joins both.
    auto cross = t.Cell(0xC5, 24);
    // A full row and a full column share one pel, so strokes one pel wide give width + height - 1.
    // For a cell of 8 by 16 that is 23, against a limit of 20 that leaves some slack.
    EXPECT_GT(Count(cross, '#'), t.fm.lAveCharWidth + t.fm.lMaxBaselineExt - 4);
    // Control bytes are the PC symbols, not blanks: 1 is a smiley.
    EXPECT_GT(Count(t.Cell(0x01, 32), '#'), 10);
}

TEST(Text, BackgroundCellsFollowTheBackMix) {
    CellText t(80, 20);
    POINTL at{0, t.fm.lMaxDescender};
    GpiCharStringAt(t.hps, &at, 3, "ab ");
    // The third character is a blank: its cell is all background.
    for (int y = 0; y < t.fm.lMaxBaselineExt; ++y)
        for (int x = 2 * t.fm.lAveCharWidth; x < 3 * t.fm.lAveCharWidth; ++x) ASSERT_EQ(t.Pel(x, y), 0x0000FFu);
    POINTL now;
    GpiQueryCurrentPosition(t.hps, &now);
    EXPECT_EQ(now.x, 3 * t.fm.lAveCharWidth);
    // The first column after the third cell keeps the colour of the bare surface, so the
    // background ends exactly with the text.
    EXPECT_EQ(t.Pel(3 * t.fm.lAveCharWidth, 0), 0x101010u);
    GpiSetBackMix(t.hps, BM_LEAVEALONE);
    POINTL next{40, t.fm.lMaxDescender};
    GpiCharStringAt(t.hps, &next, 1, " ");
    // With the background left alone, a blank draws nothing at all.
    EXPECT_EQ(t.Pel(41, 2), 0x101010u);
}

TEST(Text, XorTextTwiceLeavesNoTrace) {
    CellText t(80, 20);
    // Painted cell backgrounds would overwrite the old pels, and a second drawing could not bring
    // them back. XOR alone undoes itself, as (p ^ c) ^ c is p.
    GpiSetBackMix(t.hps, BM_LEAVEALONE);
    GpiSetMix(t.hps, FM_XOR);
    std::vector<uint32_t> before = t.surface.pixels;
    POINTL at{3, 4};
    GpiCharStringAt(t.hps, &at, 5, "Hello");
    // Without this check the test would also pass if nothing were drawn.
    EXPECT_NE(t.surface.pixels, before);
    GpiCharStringAt(t.hps, &at, 5, "Hello");
    EXPECT_EQ(t.surface.pixels, before);
}

TEST(Text, PosAtOpaqueClipAndVector) {
    CellText t(100, 30);
    GpiSetBackMix(t.hps, BM_LEAVEALONE);
    RECTL rect{0, 0, 50, 30};
    POINTL at{0, t.fm.lMaxDescender};
    // With these steps the characters start at x 0, 20 and 40 and the position ends at 60. That
    // lies beyond the right edge 50 of the rectangle, so clipping does not hold back the position.
    LONG adx[3] = {20, 20, 20};
    ASSERT_EQ(GpiCharStringPosAt(t.hps, &at, &rect, CHS_OPAQUE | CHS_CLIP | CHS_VECTOR, 3, "###", adx), GPI_OK);
    EXPECT_EQ(t.Pel(49, 29), 0x0000FFu);  // opaque rectangle
    EXPECT_EQ(t.Pel(55, 5), 0x101010u);   // the third character is clipped away
    POINTL now;
    GpiQueryCurrentPosition(t.hps, &now);
    EXPECT_EQ(now.x, 60);
    // An opaque background needs a rectangle to fill, so a null one is an error with this option.
    EXPECT_EQ(GpiCharStringPosAt(t.hps, &at, nullptr, CHS_OPAQUE, 1, "x", nullptr), GPI_ERROR);
    // CHS_LEAVEPOS draws without moving on, so the position is still the 60 of the first call.
    // Without CHS_VECTOR the steps may be null.
    EXPECT_EQ(GpiCharStringPosAt(t.hps, &at, &rect, CHS_LEAVEPOS, 2, "ab", nullptr), GPI_OK);
    GpiQueryCurrentPosition(t.hps, &now);
    EXPECT_EQ(now.x, 60);
}

TEST(Text, BadArgumentsAreRefused) {
    CellText t(10, 10);
    POINTL at{0, 0};
    EXPECT_EQ(GpiCharStringAt(t.hps, &at, -1, "x"), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(t.hps, &at, 3, nullptr), GPI_ERROR);
    EXPECT_EQ(GpiCharStringAt(t.hps, nullptr, 1, "x"), GPI_ERROR);
    // A count of 0 is valid and draws nothing; only a negative count or a null pointer is refused
    // above.
    EXPECT_EQ(GpiCharStringAt(t.hps, &at, 0, ""), GPI_OK);
    // Six points are one more than the TXTBOX_COUNT a text box has.
    EXPECT_FALSE(GpiQueryTextBox(t.hps, 1, "x", 6, &at));
}

}  // namespace
