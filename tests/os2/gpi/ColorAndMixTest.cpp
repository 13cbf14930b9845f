/*
 * Checks how colour numbers turn into pixels, and how a pen colour combines with what is already
 * on the screen. The colour table tests fill a rectangle and compare the painted pel with the RGB
 * value that the index, or in RGB mode the value itself, should give. The mix tests set colour and
 * mix before drawing, since both are attributes held in the PS that later drawing calls pick up.
 * Refused settings are tested too, as are saving and restoring the attributes.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include <gtest/gtest.h>

namespace {

struct IndexCase { LONG index; uint32_t rgb; };

TEST(ColorTable, DefaultIndexesPaintPmColours) {
    const IndexCase cases[] = {
        {CLR_BACKGROUND, 0xFFFFFF}, {CLR_BLUE, 0x0000FF}, {CLR_RED, 0xFF0000}, {CLR_PINK, 0xFF00FF},
        {CLR_GREEN, 0x00FF00}, {CLR_CYAN, 0x00FFFF}, {CLR_YELLOW, 0xFFFF00}, {CLR_NEUTRAL, 0x000000},
        {CLR_DARKGRAY, 0x808080}, {CLR_DARKBLUE, 0x000080}, {CLR_DARKRED, 0x800000}, {CLR_DARKPINK, 0x800080},
        {CLR_DARKGREEN, 0x008000}, {CLR_DARKCYAN, 0x008080}, {CLR_BROWN, 0x808000}, {CLR_PALEGRAY, 0xCCCCCC},
        {CLR_WHITE, 0xFFFFFF}, {CLR_BLACK, 0x000000},
    };
    // One target serves all cases, because each fill covers all of it and replaces the colour
    // before.
    PaintTarget t(4, 4);
    for (const auto& c : cases) {
        RECTL r{0, 0, 4, 4};
        ASSERT_TRUE(WinFillRect(t.hps, &r, c.index)) << c.index;
        EXPECT_EQ(t.Pel(2, 2), c.rgb) << "index " << c.index;
        // The query must agree with the painted pel, so both ways of resolving an index are held
        // to the same table.
        EXPECT_EQ(GpiQueryRGBColor(t.hps, 0, c.index), LONG(c.rgb));
    }
}

TEST(ColorTable, RgbModeTakesValuesAsThemselves) {
    PaintTarget t(4, 4);
    ASSERT_TRUE(GpiCreateLogColorTable(t.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    RECTL r{0, 0, 4, 4};
    ASSERT_TRUE(WinFillRect(t.hps, &r, 0x123456));
    EXPECT_EQ(t.Pel(0, 0), 0x123456u);
    POINTL p{1, 1};
    // In RGB mode the query answers with an RGB value too. With the default table it gives an
    // index instead.
    EXPECT_EQ(GpiQueryPel(t.hps, &p), 0x123456);
}

TEST(ColorTable, ConsecutiveEntriesReplaceIndexes) {
    PaintTarget t(4, 4);
    LONG table[] = {0x112233, 0x445566};
    // Two entries starting at 16 make index 16 0x112233 and index 17 0x445566, so 18 is the first
    // one refused.
    ASSERT_TRUE(GpiCreateLogColorTable(t.hps, 0, LCOLF_CONSECRGB, 16, 2, table));
    RECTL r{0, 0, 4, 4};
    ASSERT_TRUE(WinFillRect(t.hps, &r, 17));
    EXPECT_EQ(t.Pel(3, 3), 0x445566u);
    EXPECT_FALSE(GpiSetColor(t.hps, 18));  // past the table
    // LCOL_RESET drops the added entries, so index 16 is refused again.
    ASSERT_TRUE(GpiCreateLogColorTable(t.hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
    EXPECT_FALSE(GpiSetColor(t.hps, 16));
}

TEST(ColorTable, BadHandleAndBadIndexFail) {
    RECTL r{0, 0, 1, 1};
    EXPECT_FALSE(WinFillRect(0x7777, &r, CLR_RED));
    PaintTarget t(2, 2);
    EXPECT_FALSE(GpiSetColor(t.hps, 16));
    EXPECT_FALSE(GpiSetBackColor(t.hps, 1000));
    // Refused colours leave the attribute as it was, here still the initial CLR_DEFAULT.
    EXPECT_EQ(GpiQueryColor(t.hps), CLR_DEFAULT);
    EXPECT_FALSE(WinFillRect(t.hps, nullptr, CLR_RED));
}

struct MixCase { LONG mix; uint32_t expected; };

TEST(Mix, ForegroundMixesCombineWithTheScreen) {
    // Screen 0x0F0F0F, pen 0x00FF00 (CLR_GREEN).
    const MixCase cases[] = {
        {FM_OVERPAINT, 0x00FF00}, {FM_DEFAULT, 0x00FF00}, {FM_XOR, 0x0FF00F}, {FM_OR, 0x0FFF0F},
        {FM_AND, 0x000F00}, {FM_INVERT, 0xF0F0F0}, {FM_LEAVEALONE, 0x0F0F0F}, {FM_ZERO, 0x000000},
        {FM_ONE, 0xFFFFFF}, {FM_NOTCOPYSRC, 0xFF00FF}, {FM_SUBTRACT, 0x0F000F},
    };
    for (const auto& c : cases) {
        // Each mix needs its own target, filled with 0x0F0F0F again, since the result depends on
        // what is on the screen. FM_SUBTRACT, for instance, clears the pen's bits from it:
        // 0x0F0F0F & 0xFF00FF = 0x0F000F.
        PaintTarget t(8, 8);
        GpiCreateLogColorTable(t.hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all{0, 0, 8, 8};
        WinFillRect(t.hps, &all, 0x0F0F0F);
        ASSERT_TRUE(GpiSetColor(t.hps, 0x00FF00));
        ASSERT_TRUE(GpiSetMix(t.hps, c.mix));
        // The box includes both corners and covers 1..5 on each axis, so (6, 6) lies just outside
        // and must keep the screen colour.
        POINTL a{1, 1}, b{5, 5};
        GpiMove(t.hps, &a);
        GpiBox(t.hps, DRO_FILL, &b, 0, 0);
        EXPECT_EQ(t.Pel(3, 3), c.expected) << "mix " << c.mix;
        EXPECT_EQ(t.Pel(6, 6), 0x0F0F0Fu) << "mix " << c.mix;
    }
}

TEST(Mix, XorTwiceRestoresTheScreen) {
    PaintTarget t(8, 8);
    RECTL all{0, 0, 8, 8};
    WinFillRect(t.hps, &all, CLR_DARKCYAN);
    GpiSetColor(t.hps, CLR_YELLOW);
    GpiSetMix(t.hps, FM_XOR);
    POINTL a{0, 0}, b{7, 0};
    for (int i = 0; i < 2; ++i) {
        // GpiLine leaves the current position at its end point, so each pass has to move back to
        // the start to cover the same pels. The first pass turns 0x008080 into 0xFF7F80, and the
        // second turns it back.
        GpiMove(t.hps, &a);
        GpiLine(t.hps, &b);
    }
    EXPECT_EQ(t.CountPels(0x008080), 64);
}

TEST(Mix, InvalidMixesAreRefused) {
    PaintTarget t(2, 2);
    EXPECT_FALSE(GpiSetMix(t.hps, 99));
    EXPECT_FALSE(GpiSetBackMix(t.hps, 7));
    EXPECT_TRUE(GpiSetBackMix(t.hps, BM_OVERPAINT));
    EXPECT_EQ(GpiQueryBackMix(t.hps), BM_OVERPAINT);
}

TEST(Mix, SaveAndRestoreBringBackAttributes) {
    PaintTarget t(2, 2);
    GpiSetColor(t.hps, CLR_RED);
    // The returned level counts the saved states, so the first save gives 1.
    LONG level = GpiSavePS(t.hps);
    EXPECT_EQ(level, 1);
    GpiSetColor(t.hps, CLR_BLUE);
    GpiSetMix(t.hps, FM_XOR);
    // -1 means the most recent save. Restoring also removes it, which is why the second restore
    // below has nothing left and fails.
    EXPECT_TRUE(GpiRestorePS(t.hps, -1));
    EXPECT_EQ(GpiQueryColor(t.hps), CLR_RED);
    // The mix was changed only after the save, so it returns to its default along with the colour.
    EXPECT_EQ(GpiQueryMix(t.hps), FM_DEFAULT);
    EXPECT_FALSE(GpiRestorePS(t.hps, -1));
}

}  // namespace
