/*
 * Checks bitmaps from end to end: pixels get into a bitmap by drawing, by initial bits or from a
 * ready surface, and are then blitted, drawn or queried back. The blit tests paint into a MemoryPS
 * and copy to a PaintTarget, whose pels are read back as 0xRRGGBB; pels that nothing has touched
 * read 0x101010 there, and several expected values rest on that. Coordinates start at the bottom
 * left, and rectangles leave out their right and top edges. A bitmap has to be taken out of its PS
 * before it can be deleted, which shapes the MemoryPS destructor.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include "os2/internal/BitmapAccess.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// A memory DC and PS with a bitmap of its own set into it.
struct MemoryPS {
    HDC dc = NULLHANDLE;
    HPS hps = NULLHANDLE;
    HBITMAP bitmap = NULLHANDLE;
    MemoryPS(ULONG cx, ULONG cy) {
        dc = DevOpenDC(1, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
        SIZEL size{0, 0};
        hps = GpiCreatePS(1, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        BITMAPINFOHEADER2 h{};
        h.cbFix = sizeof h;
        h.cx = cx;
        h.cy = cy;
        h.cPlanes = 1;
        h.cBitCount = 24;
        bitmap = GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
        // The call returns the bitmap that was set before, and a fresh PS has none. A failed
        // EXPECT does not stop the test, so tests that depend on the handles must check them
        // themselves.
        EXPECT_EQ(GpiSetBitmap(hps, bitmap), NULLHANDLE);
    }
    ~MemoryPS() {
        // The order matters: GpiDeleteBitmap refuses a bitmap that is still set in a PS, so it is
        // taken out first. The PS then goes before the DC it is associated with.
        GpiSetBitmap(hps, NULLHANDLE);
        GpiDeleteBitmap(bitmap);
        GpiDestroyPS(hps);
        DevCloseDC(dc);
    }
};

TEST(MemoryPS, DrawsIntoItsBitmapAndBlitsToAWindow) {
    MemoryPS mem(8, 4);
    ASSERT_NE(mem.hps, NULLHANDLE);
    RECTL all{0, 0, 8, 4}, corner{0, 0, 2, 2};
    WinFillRect(mem.hps, &all, CLR_BLUE);
    // Painted after the blue fill, so it overwrites the four pels x 0..1, y 0..1. The bitmap then
    // holds 4 red and 28 blue pels.
    WinFillRect(mem.hps, &corner, CLR_RED);
    PaintTarget t(20, 20);
    // The first two points are the target's bottom left and its top right, which is not included;
    // the third is the source's bottom left. The target is therefore x 10..17, y 10..13, and (12,
    // 12) shows source pel (2, 2), which is blue.
    POINTL pts[3] = {{10, 10}, {18, 14}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(t.hps, mem.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(t.Pel(10, 10), 0xFF0000u);
    EXPECT_EQ(t.Pel(11, 11), 0xFF0000u);
    EXPECT_EQ(t.Pel(12, 12), 0x0000FFu);
    EXPECT_EQ(t.Pel(17, 13), 0x0000FFu);
    EXPECT_EQ(t.Pel(18, 14), 0x101010u);
    EXPECT_EQ(t.CountPels(0x0000FF) + t.CountPels(0xFF0000), 32);
    BITMAPINFOHEADER bmp;
    ASSERT_TRUE(GpiQueryBitmapParameters(mem.bitmap, &bmp));
    EXPECT_EQ(bmp.cx, 8);
    EXPECT_EQ(bmp.cy, 4);
    EXPECT_EQ(bmp.cBitCount, 24);
}

TEST(MemoryPS, RopsCombineSourceAndTarget) {
    MemoryPS mem(4, 4);
    RECTL all{0, 0, 4, 4};
    // In RGB mode the fill value below is the colour itself and not an index.
    GpiCreateLogColorTable(mem.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(mem.hps, &all, 0x00FF00);
    // The source is 0x00FF00 and the target 0x101010. For example, OR gives 0x10FF10, AND gives
    // 0x001000 and XOR gives 0x10EF10.
    struct { LONG rop; uint32_t expected; } cases[] = {
        {ROP_SRCCOPY, 0x00FF00}, {ROP_SRCPAINT, 0x10FF10}, {ROP_SRCAND, 0x001000}, {ROP_SRCINVERT, 0x10EF10},
        {ROP_NOTSRCCOPY, 0xFF00FF}, {ROP_DSTINVERT, 0xEFEFEF}, {ROP_ZERO, 0x000000}, {ROP_ONE, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        // A new target for each case, because the rops that read the target need it to be 0x101010
        // again.
        PaintTarget t(4, 4);
        POINTL pts[3] = {{0, 0}, {4, 4}, {0, 0}};
        ASSERT_EQ(GpiBitBlt(t.hps, mem.hps, 3, pts, c.rop, BBO_IGNORE), GPI_OK);
        EXPECT_EQ(t.Pel(1, 1), c.expected) << std::hex << c.rop;
    }
    PaintTarget t(4, 4);
    POINTL pts[3] = {{0, 0}, {4, 4}, {0, 0}};
    GpiSetColor(t.hps, CLR_RED);
    // With no source PS, two points are enough. ROP_PATCOPY paints the pattern in the current
    // colour, here red.
    EXPECT_EQ(GpiBitBlt(t.hps, NULLHANDLE, 2, pts, ROP_PATCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(t.Pel(3, 3), 0xFF0000u);
    EXPECT_EQ(GpiBitBlt(t.hps, NULLHANDLE, 2, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);  // needs a source
}

TEST(MemoryPS, BlitWithinOneWindowScrolls) {
    PaintTarget t(10, 10);
    RECTL bottom{0, 0, 10, 2};
    WinFillRect(t.hps, &bottom, CLR_GREEN);
    // Source rows 0..7 go to rows 2..9 of the same surface, so the two areas overlap. Copying row
    // by row from the bottom would read rows already overwritten and spread green over the whole
    // window. Done properly, green is left in rows 0..1 and copied to rows 2..3, giving 4 * 10 =
    // 40 pels.
    POINTL pts[3] = {{0, 2}, {10, 10}, {0, 0}};
    GpiBitBlt(t.hps, t.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(t.Pel(5, 3), 0x00FF00u);
    EXPECT_EQ(t.CountPels(0x00FF00), 40);
}

TEST(MemoryPS, StretchWithFourPoints) {
    MemoryPS mem(2, 2);
    RECTL one{0, 0, 1, 1};
    WinFillRect(mem.hps, &one, CLR_RED);
    PaintTarget t(8, 8);
    // The fourth point is the source's top right, so 2x2 pels are stretched to 8x8. The single red
    // pel becomes a 4x4 block that ends at (3, 3).
    POINTL pts[4] = {{0, 0}, {8, 8}, {0, 0}, {2, 2}};
    GpiBitBlt(t.hps, mem.hps, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(t.CountPels(0xFF0000), 16);
    EXPECT_EQ(t.Pel(3, 3), 0xFF0000u);
    EXPECT_NE(t.Pel(4, 4), 0xFF0000u);
}

TEST(Bitmaps, InitialBitsWithAPalette) {
    PaintTarget t(8, 8);
    // The palette must follow the header directly, because the struct is passed as a BITMAPINFO2.
    // RGB2 stores blue first, then green and red.
    struct { BITMAPINFOHEADER2 h; RGB2 palette[2]; } info{};
    info.h.cbFix = sizeof info.h;
    info.h.cx = 8;
    info.h.cy = 2;
    info.h.cPlanes = 1;
    info.h.cBitCount = 1;
    info.palette[0] = {0, 0, 0, 0};
    info.palette[1] = {0, 0, 0xFF, 0};  // red
    // Eight pels at one bit each need one byte, but rows are padded to four, so the second row
    // starts at bits[4]. The highest bit is the leftmost pel.
    BYTE bits[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};  // bottom row: left half red; top row: right half
    HBITMAP hbm = GpiCreateBitmap(t.hps, &info.h, CBM_INIT, bits, reinterpret_cast<PBITMAPINFO2>(&info));
    ASSERT_NE(hbm, NULLHANDLE);
    POINTL at{0, 0};
    ASSERT_TRUE(WinDrawBitmap(t.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
    EXPECT_EQ(t.Pel(0, 0), 0xFF0000u);
    EXPECT_EQ(t.Pel(7, 0), 0x000000u);
    EXPECT_EQ(t.Pel(7, 1), 0xFF0000u);
    EXPECT_EQ(t.CountPels(0xFF0000), 8);
    // DBM_STRETCH reads a whole RECTL through the point parameter. The 8x2 bitmap fills 8x4 pels,
    // so its 8 red pels become 16. They lie above the first drawing, whose 8 still count.
    RECTL target{0, 4, 8, 8};
    ASSERT_TRUE(WinDrawBitmap(t.hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&target), 0, 0, DBM_STRETCH));
    EXPECT_EQ(t.CountPels(0xFF0000), 8 + 16);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    EXPECT_FALSE(WinDrawBitmap(t.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
}

TEST(Bitmaps, BitsRoundTripAndErrors) {
    MemoryPS mem(3, 2);
    struct { BITMAPINFOHEADER2 h; } info{};
    info.h.cbFix = sizeof info.h;
    info.h.cx = 3;
    info.h.cy = 2;
    info.h.cPlanes = 1;
    info.h.cBitCount = 24;
    // A row is 3 * 3 = 9 bytes, padded to 12. The comparison below covers the padding too, so the
    // query has to write zeros there.
    BYTE in[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    // Both bit calls return the number of scan lines they handled.
    EXPECT_EQ(GpiSetBitmapBits(mem.hps, 0, 2, in, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
    BYTE out[24];
    EXPECT_EQ(GpiQueryBitmapBits(mem.hps, 0, 2, out, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    EXPECT_FALSE(GpiDeleteBitmap(mem.bitmap));  // still set in the PS
    PaintTarget t(2, 2);
    EXPECT_EQ(GpiSetBitmap(t.hps, mem.bitmap), HBM_ERROR);  // a window PS takes no bitmap
    BITMAPINFOHEADER2 huge{};
    huge.cbFix = sizeof huge;
    huge.cx = 100000;
    huge.cy = 1;
    EXPECT_EQ(GpiCreateBitmap(t.hps, &huge, 0, nullptr, nullptr), NULLHANDLE);
    huge.cx = 16384;
    huge.cy = 16384;  // each side allowed, but too many pixels together
    EXPECT_EQ(GpiCreateBitmap(t.hps, &huge, 0, nullptr, nullptr), NULLHANDLE);
    huge.cx = 4;
    huge.cy = 4;
    huge.cBitCount = 7;
    EXPECT_EQ(GpiCreateBitmap(t.hps, &huge, 0, nullptr, nullptr), NULLHANDLE);
}

TEST(Bitmaps, ReadyPixelsBlendTheirAlpha) {
    os2::Surface pixels(2, 1, 0x00000000u);
    // Pixels are 0xAARRGGBB: this one is opaque red, while its neighbour has alpha 0 and must
    // leave the target's 0x101010 showing.
    pixels.At(0, 0) = 0xFFFF0000u;
    HBITMAP hbm = os2::CreateBitmapFromSurface(pixels);
    PaintTarget t(2, 1);
    POINTL at{0, 0};
    WinDrawBitmap(t.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
    EXPECT_EQ(t.Pel(0, 0), 0xFF0000u);
    EXPECT_EQ(t.Pel(1, 0), 0x101010u);
    os2::Surface copy;
    EXPECT_TRUE(os2::CopyBitmapPixels(hbm, &copy));
    EXPECT_EQ(copy.width, 2);
    GpiDeleteBitmap(hbm);
}

}  // namespace
