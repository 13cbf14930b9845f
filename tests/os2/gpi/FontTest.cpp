/*
 * Tests font queries and logical fonts on a small headless presentation space. The helpers build
 * on each other: AllFonts counts the fonts and then fetches their metrics, MatchOf picks the match
 * number of one point size out of these, and CreateFont turns a face and a match number into
 * logical font 1. A test has to select set id 1 with GpiSetCharSet before the metrics it queries
 * are those of that font. Every test opens its own target, so set ids and the code page of one
 * test do not reach the next.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include "os2/codepage.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Fonts are fetched in two calls: with a count of 0 GpiQueryFonts returns how many it held back,
// which is the total, and with room for all of them it must hold back 0. A null face asks for the
// fonts of all faces. A negative total, the error result, is clamped to 0 so that it cannot become
// a huge vector size.
std::vector<FONTMETRICS> AllFonts(HPS hps, const char* face = nullptr) {
    LONG count = 0;
    LONG total = GpiQueryFonts(hps, QF_PUBLIC, face, &count, sizeof(FONTMETRICS), nullptr);
    EXPECT_GE(total, 0);
    std::vector<FONTMETRICS> fonts(size_t(std::max<LONG>(total, 0)));
    // The count goes both ways: room in the buffer on entry, fonts delivered on return.
    count = total;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, face, &count, sizeof(FONTMETRICS), fonts.data()), 0);
    EXPECT_EQ(count, total);
    return fonts;
}

// The font always goes under set id 1, so a second call on the same space redefines that id. A
// match of 0 leaves the choice to the face name, and a codePage of 0 gives the font no page of its
// own. The result is FONT_MATCH, FONT_DEFAULT or GPI_ERROR, for the caller to check.
LONG CreateFont(HPS hps, const char* face, LONG match, USHORT codePage = 0, USHORT selection = 0) {
    FATTRS fat{};
    fat.usRecordLength = sizeof(FATTRS);
    fat.fsSelection = selection;
    fat.lMatch = match;
    // The structure was zeroed and at most FACESIZE - 1 bytes are copied, so even a name that is
    // too long stays terminated.
    std::strncpy(fat.szFacename, face, FACESIZE - 1);
    fat.usCodePage = codePage;
    fat.fsFontUse = FATTR_FONTUSE_NOMIX;
    return GpiCreateLogFont(hps, nullptr, 1, &fat);
}

// Nominal sizes are in tenths of a point, so 110 / 10 gives 11; the integer division would also
// take 115 for 11. The first hit wins, and 0 means that the face has no such size.
LONG MatchOf(HPS hps, const char* face, int points) {
    for (const auto& fm : AllFonts(hps, face))
        if (fm.sNominalPointSize / 10 == points) return fm.lMatch;
    return 0;
}

TEST(Fonts, MappedFacesAreBitmapFontsOfTheDisplay) {
    PaintTarget t(4, 4);
    auto fonts = AllFonts(t.hps);
    std::map<std::string, int> faces;
    std::set<LONG> matches;
    for (const auto& fm : fonts) {
        faces[fm.szFacename]++;
        // A match number is what CreateFont picks a font by, so two fonts may not share one;
        // insert reports a repeat through second.
        EXPECT_TRUE(matches.insert(fm.lMatch).second) << "lMatch " << fm.lMatch << " twice";
        EXPECT_EQ(fm.fsDefn & FM_DEFN_OUTLINE, 0);
        EXPECT_EQ(fm.sXDeviceRes, 96);
        EXPECT_EQ(fm.sYDeviceRes, 96);
        EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
        EXPECT_GT(fm.lAveCharWidth, 0);
    }
    LONG caps[2];
    HDC dc = GpiQueryDevice(t.hps);
    ASSERT_NE(dc, NULLHANDLE);
    // Two values starting at the horizontal font resolution are the horizontal and the vertical
    // one. They must agree with the resolution the fonts above report.
    ASSERT_TRUE(DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, caps));
    EXPECT_EQ(caps[0], 96);
    EXPECT_EQ(caps[1], 96);
    // Looking up an absent face in the map gives 0, so a missing face fails here under its own
    // name.
    for (const char* face : {"System VIO", "System Monospaced", "Courier", "Helv", "WarpSans", "System Proportional"})
        EXPECT_GE(faces[face], 5) << face;
}

TEST(Fonts, MonospacedFacesAreFixedPitchWithCellsThatGrow) {
    PaintTarget t(4, 4);
    auto vio = AllFonts(t.hps, "System VIO");
    ASSERT_FALSE(vio.empty());
    // Starting from 0 and comparing strictly demands that the sizes arrive sorted by cell height,
    // with no height repeated.
    LONG previous = 0;
    for (const auto& fm : vio) {
        EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
        EXPECT_EQ(fm.lAveCharWidth, fm.lMaxCharInc);
        EXPECT_GT(fm.lMaxBaselineExt, previous);
        previous = fm.lMaxBaselineExt;
    }
    EXPECT_NE(MatchOf(t.hps, "System VIO", 11), 0);  // the editor's default
    for (const auto& fm : AllFonts(t.hps, "Helv")) EXPECT_FALSE(fm.fsType & FM_TYPE_FIXED);
}

// The result counts the fonts that did not fit, not those delivered: with 5 fonts and room for 2
// it would be 3, and the count would stay 2.
TEST(Fonts, QueryCountsAndPartialBuffers) {
    PaintTarget t(4, 4);
    LONG none = 0;
    LONG total = GpiQueryFonts(t.hps, QF_PUBLIC, "System VIO", &none, sizeof(FONTMETRICS), nullptr);
    ASSERT_GT(total, 2);
    FONTMETRICS two[2];
    LONG asked = 2;
    EXPECT_EQ(GpiQueryFonts(t.hps, QF_PUBLIC, "System VIO", &asked, sizeof(FONTMETRICS), two), total - 2);
    EXPECT_EQ(asked, 2);
    EXPECT_STREQ(two[1].szFacename, "System VIO");
    LONG unknown = 0;
    EXPECT_EQ(GpiQueryFonts(t.hps, QF_PUBLIC, "No Such Face", &unknown, sizeof(FONTMETRICS), nullptr), 0);
    LONG privateOnly = 5;
    EXPECT_EQ(GpiQueryFonts(t.hps, QF_PRIVATE, nullptr, &privateOnly, sizeof(FONTMETRICS), two), 0);
    // A handle that is no presentation space needs an error value of its own, since 0 is a valid
    // number of fonts, as the two queries above show.
    EXPECT_EQ(GpiQueryFonts(0x4242, QF_PUBLIC, nullptr, &none, 0, nullptr), GPI_ALTERROR);
}

// Set id 1 is selected once and stays selected, so each later metrics query sees the font that was
// last created under that id.
TEST(Fonts, CreateByMatchByFaceAndDefault) {
    PaintTarget t(4, 4);
    LONG match = MatchOf(t.hps, "System VIO", 11);
    EXPECT_EQ(CreateFont(t.hps, "System VIO", match), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(t.hps, 1));
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(t.hps, sizeof fm, &fm));
    EXPECT_EQ(fm.lMatch, match);
    EXPECT_STREQ(fm.szFacename, "System VIO");
    EXPECT_EQ(fm.sNominalPointSize, 110);
    // An unknown face falls back to the default font; that is no error.
    EXPECT_EQ(CreateFont(t.hps, "", 0), FONT_DEFAULT);
    EXPECT_EQ(CreateFont(t.hps, "Nonexistent", 0), FONT_DEFAULT);
    GpiQueryFontMetrics(t.hps, sizeof fm, &fm);
    EXPECT_STREQ(fm.szFacename, "System Proportional");
    // A face asked for by name only gets one of its sizes.
    EXPECT_EQ(CreateFont(t.hps, "Courier", 0), FONT_MATCH);
    GpiQueryFontMetrics(t.hps, sizeof fm, &fm);
    EXPECT_STREQ(fm.szFacename, "Courier");
    EXPECT_EQ(CreateFont(t.hps, "System VIO", 0, 9999), GPI_ERROR);  // no such code page
    FATTRS fat{};
    // Id 0 is LCID_DEFAULT and 255 lies above the usable ids, so neither can hold a logical font.
    EXPECT_EQ(GpiCreateLogFont(t.hps, nullptr, 0, &fat), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(t.hps, nullptr, 255, &fat), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(t.hps, 7));
    // Deleting the selected font puts the space back on the default one, so it is not left
    // pointing at an id that is gone. The second delete finds nothing and fails.
    EXPECT_TRUE(GpiDeleteSetId(t.hps, 1));
    EXPECT_EQ(GpiQueryCharSet(t.hps), LCID_DEFAULT);
    EXPECT_FALSE(GpiDeleteSetId(t.hps, 1));
}

TEST(Fonts, SetIdsInUse) {
    PaintTarget t(4, 4);
    EXPECT_EQ(GpiQueryNumberSetIds(t.hps), 0);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Helv");
    // A STR8 is eight characters with no terminator, hence the blanks as padding and the memcmp
    // over exactly 8 bytes below.
    STR8 name = {'M', 'Y', 'F', 'O', 'N', 'T', ' ', ' '};
    ASSERT_EQ(GpiCreateLogFont(t.hps, &name, 3, &fat), FONT_MATCH);
    ASSERT_EQ(GpiCreateLogFont(t.hps, nullptr, 1, &fat), FONT_MATCH);
    ASSERT_EQ(GpiQueryNumberSetIds(t.hps), 2);
    LONG types[2], ids[2];
    STR8 names[2];
    ASSERT_TRUE(GpiQuerySetIds(t.hps, 2, types, names, ids));
    // Id 3 was created before id 1, so this order shows that ids are listed by number and not by
    // age.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(types[1], LCIDT_FONT);
    EXPECT_EQ(std::memcmp(names[1], "MYFONT  ", 8), 0);
    EXPECT_EQ(GpiQueryNumberSetIds(0x1234), GPI_ALTERROR);
}

TEST(Fonts, TextBoxOfACellFont) {
    PaintTarget t(4, 4);
    LONG match = MatchOf(t.hps, "System VIO", 11);
    CreateFont(t.hps, "System VIO", match);
    GpiSetCharSet(t.hps, 1);
    FONTMETRICS fm;
    GpiQueryFontMetrics(t.hps, sizeof fm, &fm);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(t.hps, 1, "A", TXTBOX_COUNT, box));
    // The box is relative to the start of the text with the baseline at y 0: the top is the
    // ascender above it, the bottom the descender below it as a negative number.
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x, fm.lAveCharWidth);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
    ASSERT_TRUE(GpiQueryTextBox(t.hps, 10, "0123456789", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 10 * fm.lAveCharWidth);
    // Three characters give four positions, the start and the point after each character. With a
    // cell width of 8 the last one would be 5 + 3 * 8 = 29.
    POINTL start{5, 7}, positions[4];
    ASSERT_TRUE(GpiQueryCharStringPosAt(t.hps, &start, 0, 3, "abc", nullptr, positions));
    EXPECT_EQ(positions[3].x, 5 + 3 * fm.lAveCharWidth);
    LONG widths[3];
    ASSERT_TRUE(GpiQueryWidthTable(t.hps, 'a', 3, widths));
    EXPECT_EQ(widths[2], fm.lAveCharWidth);
    // Ten codes from 250 would run to 259, past the last single-byte code 255, so the whole
    // request is refused.
    EXPECT_FALSE(GpiQueryWidthTable(t.hps, 250, 10, widths));
}

TEST(Fonts, CodePagesOfThePs) {
    PaintTarget t(4, 4);
    ULONG pages[4], filled = 0;
    ASSERT_EQ(DosQueryCp(sizeof pages, pages, &filled), 0u);
    // A new space takes over the first code page of the process, except that 1208, which is UTF-8,
    // is replaced by 850. The expected value follows the process, so the test holds under either
    // setting.
    EXPECT_EQ(GpiQueryCp(t.hps), pages[0] == 1208 ? 850u : pages[0]);  // the process code page
    EXPECT_TRUE(GpiSetCp(t.hps, 437));
    EXPECT_EQ(GpiQueryCp(t.hps), 437u);
    EXPECT_FALSE(GpiSetCp(t.hps, 1208));  // not a single-byte page
    EXPECT_FALSE(GpiSetCp(t.hps, 12345));
    // The two refused pages must leave the earlier 437 in force.
    EXPECT_EQ(GpiQueryCp(t.hps), 437u);
}

}  // namespace
