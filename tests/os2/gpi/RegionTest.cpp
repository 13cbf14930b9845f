/*
 * Tests region arithmetic and clipping by regions. The region tests pass NULLHANDLE as the
 * presentation space and judge results by area, bounding box and point tests, while the clip tests
 * draw on a PaintTarget and count the pels that changed. Rectangles hold their left and bottom
 * edges but not their right and top ones, so widths are plain differences and areas add up
 * exactly. The tests destroy the regions they create, and a region set as the clip region has to
 * be taken out of the space first.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include <gtest/gtest.h>

namespace {

// Adds up the rectangles of a region, which works because they do not overlap. A failed query
// gives -1, so it cannot pass for an empty region with area 0. At most 100 rectangles are counted,
// far more than the shapes here need.
LONG Area(HRGN rgn) {
    // Rectangles are numbered from 1, the 100 must not exceed the size of the array, and the 0 is
    // replaced by the number returned.
    RGNRECT control{1, 100, 0, RECTDIR_LFRT_TOPBOT};
    RECTL rects[100];
    if (!GpiQueryRegionRects(NULLHANDLE, rgn, nullptr, &control, rects)) return -1;
    LONG area = 0;
    for (ULONG i = 0; i < control.crcReturned; ++i) area += (rects[i].xRight - rects[i].xLeft) * (rects[i].yTop - rects[i].yBottom);
    return area;
}

struct CombineCase { LONG mode; LONG area; LONG complexity; };

// Each square has area 100 and they share 25, so OR gives 100 + 100 - 25 = 175, XOR 175 - 25 = 150
// and DIFF 100 - 25 = 75. COPY takes the first square alone.
TEST(Region, CombineModes) {
    // Two 10x10 squares overlapping in a 5x5 corner.
    const CombineCase cases[] = {
        {CRGN_OR, 175, RGN_COMPLEX}, {CRGN_AND, 25, RGN_RECT}, {CRGN_XOR, 150, RGN_COMPLEX},
        {CRGN_DIFF, 75, RGN_COMPLEX}, {CRGN_COPY, 100, RGN_RECT},
    };
    for (const auto& c : cases) {
        RECTL ra{0, 0, 10, 10}, rb{5, 5, 15, 15};
        HRGN a = GpiCreateRegion(NULLHANDLE, 1, &ra), b = GpiCreateRegion(NULLHANDLE, 1, &rb);
        // GpiCombineRegion writes into a region that already exists, so an empty one is made
        // first; zero rectangles are a legal request.
        HRGN dest = GpiCreateRegion(NULLHANDLE, 0, nullptr);
        ASSERT_NE(dest, RGN_ERROR);
        EXPECT_EQ(GpiCombineRegion(NULLHANDLE, dest, a, b, c.mode), c.complexity) << c.mode;
        EXPECT_EQ(Area(dest), c.area) << c.mode;
        GpiDestroyRegion(NULLHANDLE, a);
        GpiDestroyRegion(NULLHANDLE, b);
        GpiDestroyRegion(NULLHANDLE, dest);
    }
}

TEST(Region, BoxPointsAndEquality) {
    RECTL rects[] = {{0, 0, 4, 4}, {2, 2, 8, 6}};
    HRGN r = GpiCreateRegion(NULLHANDLE, 2, rects);
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(NULLHANDLE, r, &box), RGN_COMPLEX);
    EXPECT_EQ(box.xLeft, 0);
    EXPECT_EQ(box.yBottom, 0);
    EXPECT_EQ(box.xRight, 8);
    EXPECT_EQ(box.yTop, 6);
    // The first point is the last pel inside the upper right corner of the second rectangle. The
    // next lies on its top edge y 6, which is excluded, and the third on the right edge x 4 of the
    // first rectangle and below the second.
    POINTL in{7, 5}, out{7, 6}, corner{4, 1};
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, r, &in), PRGN_INSIDE);
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, r, &out), PRGN_OUTSIDE);
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, r, &corner), PRGN_OUTSIDE);
    // The same area described differently is equal.
    RECTL other[] = {{0, 0, 4, 2}, {0, 2, 8, 4}, {2, 4, 8, 6}};
    // Both descriptions cover 36 pels: 16 + 24 - 4 for the overlapping pair, 8 + 16 + 12 for the
    // three bands. Equality must depend on the points covered, not on the rectangles passed in.
    HRGN s = GpiCreateRegion(NULLHANDLE, 3, other);
    EXPECT_EQ(GpiEqualRegion(NULLHANDLE, r, s), EQRGN_EQUAL);
    POINTL offset{1, 0};
    // The region is moved in place; the same shape one pel further right is no longer equal.
    GpiOffsetRegion(NULLHANDLE, s, &offset);
    EXPECT_EQ(GpiEqualRegion(NULLHANDLE, r, s), EQRGN_NOTEQUAL);
    RECTL inside{1, 1, 3, 3}, partial{3, 3, 10, 10}, away{20, 20, 30, 30};
    EXPECT_EQ(GpiRectInRegion(NULLHANDLE, r, &inside), RRGN_INSIDE);
    EXPECT_EQ(GpiRectInRegion(NULLHANDLE, r, &partial), RRGN_PARTIAL);
    EXPECT_EQ(GpiRectInRegion(NULLHANDLE, r, &away), RRGN_OUTSIDE);
    GpiDestroyRegion(NULLHANDLE, r);
    GpiDestroyRegion(NULLHANDLE, s);
    // A destroyed handle must give an error, not RGN_NULL, which is the answer for a valid but
    // empty region.
    EXPECT_EQ(GpiQueryRegionBox(NULLHANDLE, r, &box), RGN_ERROR);
}

TEST(Region, EmptyRectanglesMakeANullRegion) {
    // Left and right are both 5, so the rectangle holds no pel although it is 4 high.
    RECTL empty{5, 5, 5, 9};
    HRGN r = GpiCreateRegion(NULLHANDLE, 1, &empty);
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(NULLHANDLE, r, &box), RGN_NULL);
    GpiDestroyRegion(NULLHANDLE, r);
    EXPECT_EQ(GpiCreateRegion(NULLHANDLE, -1, nullptr), RGN_ERROR);
}

TEST(Clip, ClipRegionLimitsDrawingAndIsOwnedByThePs) {
    PaintTarget t(20, 20);
    RECTL rects[] = {{0, 0, 5, 5}, {10, 10, 12, 12}};
    HRGN clip = GpiCreateRegion(t.hps, 2, rects);
    // Preset to a value that is no result here, so the check below proves that the call wrote
    // NULLHANDLE for "no clip region before".
    HRGN old = 123;
    EXPECT_EQ(GpiSetClipRegion(t.hps, clip, &old), RGN_COMPLEX);
    EXPECT_EQ(old, NULLHANDLE);
    EXPECT_FALSE(GpiDestroyRegion(t.hps, clip));  // in use
    RECTL all{0, 0, 20, 20};
    WinFillRect(t.hps, &all, CLR_RED);
    // The fill covers all 400 pels, but only the 5x5 and the 2x2 rectangle of the clip region let
    // it through.
    EXPECT_EQ(t.CountPels(0xFF0000), 25 + 4);
    RECTL box;
    EXPECT_EQ(GpiQueryClipBox(t.hps, &box), RGN_COMPLEX);
    EXPECT_EQ(box.xRight, 12);
    // Setting NULLHANDLE removes the clip region and hands back the old handle. From then on the
    // caller can destroy it, which was refused while it was in use.
    EXPECT_EQ(GpiSetClipRegion(t.hps, NULLHANDLE, &old), RGN_RECT);
    EXPECT_EQ(old, clip);
    EXPECT_TRUE(GpiDestroyRegion(t.hps, clip));
    WinFillRect(t.hps, &all, CLR_BLUE);
    EXPECT_EQ(t.CountPels(0x0000FF), 400);
}

TEST(Clip, IntersectAndExcludeRectangles) {
    PaintTarget t(20, 20);
    RECTL keep{0, 0, 10, 10}, hole{2, 2, 4, 4};
    // Both calls narrow the clipping the space already has, so their order adds up: 10x10 leaves
    // 100 pels, and the 2x2 hole takes 4 of them.
    EXPECT_EQ(GpiIntersectClipRectangle(t.hps, &keep), RGN_RECT);
    EXPECT_EQ(GpiExcludeClipRectangle(t.hps, &hole), RGN_COMPLEX);
    RECTL all{0, 0, 20, 20};
    WinFillRect(t.hps, &all, CLR_GREEN);
    EXPECT_EQ(t.CountPels(0x00FF00), 100 - 4);
    EXPECT_NE(t.Pel(3, 3), 0x00FF00u);
}

TEST(Clip, ClipBoxOfAWindowIsItsVisibleArea) {
    // The visible rectangle is given in surface coordinates and the clip box in those of the
    // window, so the origin 10,10 is subtracted: 10..30 becomes 0..20 and 10..20 becomes 0..10.
    PaintTarget t(50, 50, {10, 10}, {{10, 10, 30, 20}});
    RECTL box;
    EXPECT_EQ(GpiQueryClipBox(t.hps, &box), RGN_RECT);
    EXPECT_EQ(box.xLeft, 0);
    EXPECT_EQ(box.yBottom, 0);
    EXPECT_EQ(box.xRight, 20);
    EXPECT_EQ(box.yTop, 10);
}

TEST(Clip, PaintRegionFillsItInTheForegroundColour) {
    PaintTarget t(10, 10);
    RECTL r{1, 1, 3, 3};
    HRGN rgn = GpiCreateRegion(t.hps, 1, &r);
    GpiSetColor(t.hps, CLR_YELLOW);
    EXPECT_EQ(GpiPaintRegion(t.hps, rgn), GPI_OK);
    EXPECT_EQ(t.CountPels(0xFFFF00), 4);
    GpiDestroyRegion(t.hps, rgn);
}

}  // namespace

// A rectangle over the whole coordinate range is a region like any other:
// one rectangle that holds every point a window can have.
TEST(Region, RectangleOverTheWholeRangeIsOneRectangle) {
    // The width of this rectangle, 0xFFFFFFFE, does not fit a signed 32-bit number. The checks
    // therefore use the kind of region and single points instead of Area.
    RECTL all{-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    HRGN r = GpiCreateRegion(NULLHANDLE, 1, &all);
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(NULLHANDLE, r, &box), RGN_RECT);
    POINTL far{-1000000, 2000000};
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, r, &far), PRGN_INSIDE);
    RECTL hole{0, 0, 10, 10};
    HRGN h = GpiCreateRegion(NULLHANDLE, 1, &hole);
    // The region is both source and destination, so the combination must also work in place.
    EXPECT_EQ(GpiCombineRegion(NULLHANDLE, r, r, h, CRGN_DIFF), RGN_COMPLEX);
    POINTL inHole{5, 5};
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, r, &inHole), PRGN_OUTSIDE);
    GpiDestroyRegion(NULLHANDLE, r);
    GpiDestroyRegion(NULLHANDLE, h);
}
