/*
 * Checks drawing into a window PS: how window coordinates map to the desktop surface, how output
 * is clipped to the visible rectangles, and which pels lines, boxes, areas and borders cover. Most
 * tests set a colour, move the current position, draw, and then count pels of that colour on the
 * PaintTarget, so a pel too many or too few shows up. Rectangles leave out their right and top
 * edges, whereas lines and boxes include both end points. Several expected counts differ for that
 * reason alone.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include <gtest/gtest.h>

namespace {

TEST(WindowPS, PmCoordinatesStartAtTheWindowsBottomLeft) {
    // A 10x10 window at (20, 30) on a 100x80 desktop.
    PaintTarget t(100, 80, {20, 30}, {{20, 30, 30, 40}});
    RECTL r{0, 0, 1, 1};
    ASSERT_TRUE(WinFillRect(t.hps, &r, CLR_RED));
    EXPECT_EQ(t.Pel(20, 30), 0xFF0000u);
    EXPECT_EQ(t.CountPels(0xFF0000), 1);
    // Row 9 is the window's top row. It lands on desktop row 30 + 9 = 39, in columns 20..29.
    RECTL top{0, 9, 10, 10};
    WinFillRect(t.hps, &top, CLR_BLUE);
    EXPECT_EQ(t.Pel(29, 39), 0x0000FFu);
    EXPECT_EQ(t.CountPels(0x0000FF), 10);
}

TEST(WindowPS, DrawsOnlyInsideTheVisibleRectangles) {
    // The window's right half is covered by another window.
    PaintTarget t(40, 20, {0, 0}, {{0, 0, 20, 20}});
    // Reaches past the window on all sides, so only clipping can bring the count down to 20 * 20 =
    // 400.
    RECTL all{-5, -5, 100, 100};
    WinFillRect(t.hps, &all, CLR_GREEN);
    EXPECT_EQ(t.CountPels(0x00FF00), 400);
    EXPECT_EQ(t.Pel(25, 5), 0x101010u);
}

TEST(WindowPS, UpdateMovesThePs) {
    PaintTarget t(50, 50);
    os2::WindowPSInfo info;
    info.surface = &t.surface;
    info.origin = {10, 10};
    info.visible = {{10, 10, 20, 20}};
    // The handle stays the same; only its origin and visible rectangles change. The large fill
    // below is then cut to the new 10x10 rectangle, giving 100 pels.
    os2::UpdateWindowPS(t.hps, info);
    RECTL r{0, 0, 100, 100};
    WinFillRect(t.hps, &r, CLR_RED);
    EXPECT_EQ(t.CountPels(0xFF0000), 100);
    EXPECT_EQ(t.Pel(10, 10), 0xFF0000u);
}

TEST(WindowPS, NoVisibleRectanglesDrawNothing) {
    os2::Surface s(10, 10, 0xFF000000u);
    os2::WindowPSInfo info;
    info.surface = &s;
    // The visible list is empty, which means fully hidden and not unclipped. Drawing still reports
    // success, because having nothing to show is no error.
    HPS hps = os2::CreateWindowPS(info);
    RECTL r{0, 0, 10, 10};
    EXPECT_TRUE(WinFillRect(hps, &r, CLR_RED));
    for (auto p : s.pixels) EXPECT_EQ(p, 0xFF000000u);
    os2::DestroyWindowPS(hps);
    // Once the PS is destroyed its handle is refused, unlike that of a hidden window.
    EXPECT_FALSE(WinFillRect(hps, &r, CLR_RED));
}

TEST(Lines, IncludeBothEndPoints) {
    PaintTarget t(20, 20);
    GpiSetColor(t.hps, CLR_RED);
    POINTL a{2, 3}, b{12, 3};
    GpiMove(t.hps, &a);
    EXPECT_EQ(GpiLine(t.hps, &b), GPI_OK);
    // Columns 2..12 with both ends make 11 pels, one more than the difference of the coordinates.
    EXPECT_EQ(t.CountPels(0xFF0000), 11);
    EXPECT_EQ(t.Pel(2, 3), 0xFF0000u);
    EXPECT_EQ(t.Pel(12, 3), 0xFF0000u);
    POINTL now;
    GpiQueryCurrentPosition(t.hps, &now);
    EXPECT_EQ(now.x, 12);
}

TEST(Lines, DiagonalAndDotted) {
    PaintTarget t(20, 20);
    GpiSetColor(t.hps, CLR_BLUE);
    POINTL a{0, 0}, b{9, 9};
    GpiMove(t.hps, &a);
    GpiLine(t.hps, &b);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.Pel(i, i), 0x0000FFu) << i;
    ASSERT_TRUE(GpiSetLineType(t.hps, LINETYPE_DOT));
    GpiSetColor(t.hps, CLR_RED);
    // The line spans 16 pels in a row the diagonal does not touch. A dotted line sets half of
    // them, which gives 8.
    POINTL c{0, 15}, d{15, 15};
    GpiMove(t.hps, &c);
    GpiLine(t.hps, &d);
    EXPECT_EQ(t.CountPels(0xFF0000), 8);
}

TEST(Lines, FarOffEndPointsAreCutToTheWindow) {
    PaintTarget t(20, 20);
    GpiSetColor(t.hps, CLR_RED);
    // The end points are 4000000000 apart on each axis, more than a 32-bit LONG can hold, so
    // differences must be computed in a wider type. Stepping through every pel would also take far
    // too long, so the line has to be cut to the window first.
    POINTL a{-2000000000, -2000000000}, b{2000000000, 2000000000};
    GpiMove(t.hps, &a);
    EXPECT_EQ(GpiLine(t.hps, &b), GPI_OK);  // returns at once, draws the diagonal through the window
    EXPECT_EQ(t.Pel(10, 10), 0xFF0000u);
    EXPECT_EQ(t.CountPels(0xFF0000), 20);
    POINTL c{-5, 30}, d{1000000000, 30};
    GpiMove(t.hps, &c);
    GpiLine(t.hps, &d);  // wholly above the window
    EXPECT_EQ(t.CountPels(0xFF0000), 20);
    // The width and height of this rectangle overflow 32 bits as well, so it must be clipped by
    // its edges and not by its size.
    RECTL huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(WinFillRect(t.hps, &huge, CLR_BLUE));
    EXPECT_EQ(t.CountPels(0x0000FF), 400);
}

TEST(Box, OutlineAndFillIncludeTheCorners) {
    PaintTarget t(20, 20);
    GpiSetColor(t.hps, CLR_RED);
    POINTL a{2, 2}, b{6, 5};
    GpiMove(t.hps, &a);
    EXPECT_EQ(GpiBox(t.hps, DRO_OUTLINE, &b, 0, 0), GPI_OK);
    // The box is 5 pels wide and 4 high: two full rows of 5, plus 2 more pels on each side, make
    // 14.
    EXPECT_EQ(t.CountPels(0xFF0000), 2 * 5 + 2 * 2);
    EXPECT_EQ(t.Pel(6, 5), 0xFF0000u);
    EXPECT_NE(t.Pel(4, 3), 0xFF0000u);
    GpiSetColor(t.hps, CLR_BLUE);
    // There is no GpiMove before this call, since a box leaves the current position at its first
    // corner. The fill covers the old outline too, so all 5 * 4 pels turn blue.
    GpiBox(t.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(t.CountPels(0x0000FF), 5 * 4);
    EXPECT_EQ(GpiBox(t.hps, 0, &b, 0, 0), GPI_ERROR);
}

TEST(Pels, SetAndQuery) {
    PaintTarget t(5, 5);
    GpiSetColor(t.hps, CLR_PINK);
    POINTL p{4, 0};
    EXPECT_EQ(GpiSetPel(t.hps, &p), GPI_OK);
    EXPECT_EQ(t.Pel(4, 0), 0xFF00FFu);
    // With the default table the query translates the pel back to its colour index.
    EXPECT_EQ(GpiQueryPel(t.hps, &p), CLR_PINK);
    POINTL outside{7, 7};
    EXPECT_EQ(GpiQueryPel(t.hps, &outside), CLR_ERROR);
}

TEST(Area, FillsATriangleWithItsBoundary) {
    PaintTarget t(30, 30);
    GpiSetColor(t.hps, CLR_GREEN);
    // From here on, moves and lines are collected as a path instead of being drawn, until
    // GpiEndArea fills it.
    ASSERT_TRUE(GpiBeginArea(t.hps, BA_BOUNDARY | BA_ALTERNATE));
    POINTL p0{0, 0}, p1{20, 0}, p2{0, 20};
    GpiMove(t.hps, &p0);
    GpiLine(t.hps, &p1);
    GpiLine(t.hps, &p2);
    EXPECT_EQ(t.CountPels(0x00FF00), 0);  // nothing until the area ends
    // The path stops at (0, 20), so ending the area has to close it back to (0, 0).
    EXPECT_EQ(GpiEndArea(t.hps), GPI_OK);
    EXPECT_EQ(t.Pel(5, 5), 0x00FF00u);
    EXPECT_EQ(t.Pel(20, 0), 0x00FF00u);
    EXPECT_NE(t.Pel(15, 15), 0x00FF00u);
    // The triangle's area is 20 * 20 / 2 = 200, and counting the pels on its edges gives 21 * 22 /
    // 2 = 231. The bounds leave some room for how the slanted edge is rounded.
    int n = t.CountPels(0x00FF00);
    EXPECT_GT(n, 200);
    EXPECT_LT(n, 260);
    // The first call closed the area, so there is none left to end.
    EXPECT_EQ(GpiEndArea(t.hps), GPI_ERROR);
}

TEST(Area, AlternateLeavesTheInnerBoxOfTwoBoxes) {
    PaintTarget t(30, 30);
    GpiSetColor(t.hps, CLR_RED);
    GpiBeginArea(t.hps, BA_ALTERNATE);
    POINTL a{0, 0}, b{20, 20}, c{5, 5}, d{15, 15};
    GpiMove(t.hps, &a);
    GpiBox(t.hps, DRO_OUTLINEFILL, &b, 0, 0);
    GpiMove(t.hps, &c);
    // In alternate mode a point is filled when a ray from it crosses an odd number of edges. From
    // (2, 2) it crosses one, while from (10, 10) it crosses both boxes, so the inner box stays
    // unpainted.
    GpiBox(t.hps, DRO_OUTLINEFILL, &d, 0, 0);
    GpiEndArea(t.hps);
    EXPECT_EQ(t.Pel(2, 2), 0xFF0000u);
    EXPECT_NE(t.Pel(10, 10), 0xFF0000u);
}

TEST(WindowDrawing, BorderAndInterior) {
    PaintTarget t(10, 10);
    RECTL r{0, 0, 10, 10};
    // The border is 2 pels wide at the left and right but 1 high at the top and bottom. That
    // leaves 10 - 4 = 6 columns and 10 - 2 = 8 rows for the interior colour.
    ASSERT_TRUE(WinDrawBorder(t.hps, &r, 2, 1, CLR_RED, CLR_BLUE, DB_PATCOPY | DB_INTERIOR));
    EXPECT_EQ(t.Pel(0, 5), 0xFF0000u);
    EXPECT_EQ(t.Pel(1, 5), 0xFF0000u);
    EXPECT_EQ(t.Pel(5, 0), 0xFF0000u);
    EXPECT_EQ(t.Pel(5, 9), 0xFF0000u);
    EXPECT_EQ(t.Pel(5, 5), 0x0000FFu);
    EXPECT_EQ(t.CountPels(0x0000FF), 6 * 8);
}

TEST(WindowDrawing, InvertRectTwiceRestores) {
    PaintTarget t(6, 6);
    RECTL r{1, 1, 4, 4};
    WinInvertRect(t.hps, &r);
    // Inverting flips every colour bit, so 0x101010 becomes 0xEFEFEF and a second pass restores
    // it.
    EXPECT_EQ(t.Pel(2, 2), 0xEFEFEFu);
    WinInvertRect(t.hps, &r);
    EXPECT_EQ(t.CountPels(0x101010), 36);
}

TEST(WindowDrawing, SystemColoursResolve) {
    PaintTarget t(2, 2);
    RECTL r{0, 0, 2, 2};
    // Negative values in the system colour range are resolved apart from the colour table; one
    // outside that range is refused, as the last check shows.
    EXPECT_TRUE(WinFillRect(t.hps, &r, -20));  // SYSCLR_WINDOW
    EXPECT_EQ(t.Pel(0, 0), 0xFFFFFFu);
    EXPECT_FALSE(WinFillRect(t.hps, &r, -200));
}

TEST(WindowPS, RaisedAndDepressedBordersUseTheTwoColours) {
    PaintTarget t(20, 20);
    RECTL r{0, 0, 20, 20};
    // The first colour is the dark side and the second the light one. DB_INTERIOR is not given, so
    // the middle is not filled.
    ASSERT_TRUE(WinDrawBorder(t.hps, &r, 2, 2, CLR_DARKGRAY, CLR_WHITE, DB_RAISED));
    EXPECT_EQ(t.Pel(0, 19), 0xFFFFFFu);   // top left: light
    EXPECT_EQ(t.Pel(1, 10), 0xFFFFFFu);
    EXPECT_EQ(t.Pel(19, 0), 0x808080u);   // bottom right: dark
    EXPECT_EQ(t.Pel(18, 10), 0x808080u);
    EXPECT_EQ(t.Pel(10, 10), t.Pel(5, 5));  // the inside is left alone
    // Drawn over the same ring of pels, with the two colours changing sides.
    ASSERT_TRUE(WinDrawBorder(t.hps, &r, 2, 2, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED));
    EXPECT_EQ(t.Pel(1, 10), 0x808080u);
    EXPECT_EQ(t.Pel(18, 10), 0xFFFFFFu);
}

}  // namespace
