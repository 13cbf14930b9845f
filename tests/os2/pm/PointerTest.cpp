// Icons made from bitmaps (WinCreatePointerIndirect) with both forms of
// bitmap info header, and shown on an icon button through its control data.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

using namespace os2::pmtest;

constexpr int kSide = 8;

// The bits of a 1-bit image, bottom row first, 4 bytes a row.
std::vector<BYTE> MonoRows(int rows, bool (*set)(int x, int row)) {
    std::vector<BYTE> bits(size_t(rows) * 4, 0);
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < kSide; ++x)
            if (set(x, row)) bits[size_t(row) * 4 + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
    return bits;
}

// The mask of an 8 x 8 icon: the AND mask (upper half) is set on the right
// half; the XOR mask (lower half) is set in the bottom two rows.
bool MaskBit(int x, int row) { return row >= kSide ? x >= kSide / 2 : row < 2; }

// A 1-bit bitmap in the 12-byte header form with its 3-byte colour table.
HBITMAP MakeMask(HPS hps) {
    struct {
        BITMAPINFOHEADER h;
        BYTE colors[2][3];
    } info{{sizeof(BITMAPINFOHEADER), kSide, 2 * kSide, 1, 1}, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}}};
    std::vector<BYTE> bits = MonoRows(2 * kSide, MaskBit);
    return GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(&info.h), CBM_INIT, bits.data(),
                           reinterpret_cast<PBITMAPINFO2>(&info));
}

// A 24-bit red bitmap in the 64-byte header form.
HBITMAP MakeRed(HPS hps) {
    BITMAPINFO2 info{};
    info.cbFix = sizeof(BITMAPINFOHEADER2);
    info.cx = kSide;
    info.cy = kSide;
    info.cPlanes = 1;
    info.cBitCount = 24;
    std::vector<BYTE> bits(size_t(kSide) * 24, 0);
    for (int i = 0; i < kSide * kSide; ++i) bits[size_t(i) * 3 + 2] = 0xFF;  // blue, green, red
    return GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(&info), CBM_INIT, bits.data(), &info);
}

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Pointers, AnIconMadeFromBitmapsShowsOnAnIconButton) {
    PmThread pm;
    HWND parent = pm.Run([] {
        WinRegisterClass(0, "PtrParent", PlainProc, 0, 0);
        return WinCreateWindow(HWND_DESKTOP, "PtrParent", nullptr, WS_VISIBLE, 100, 100, 200, 200, 0, HWND_TOP, 1,
                               nullptr, nullptr);
    });
    HPOINTER icon = pm.Run([&] {
        HPS hps = WinGetPS(parent);
        HBITMAP mask = MakeMask(hps), red = MakeRed(hps);
        POINTERINFO info{FALSE, 0, 0, mask, red, 0, 0};
        HPOINTER made = (mask && red) ? WinCreatePointerIndirect(HWND_DESKTOP, &info) : 0;
        // The bitmaps stay the caller's: deleting them leaves the icon whole.
        GpiDeleteBitmap(mask);
        GpiDeleteBitmap(red);
        WinReleasePS(hps);
        return made;
    });
    ASSERT_NE(icon, 0u);
    // On an icon button through its control data, as WM_SETWINDOWPARAMS gives it.
    HWND button = pm.Run([&] {
        HWND b = WinCreateWindow(parent, WC_BUTTON, "", WS_VISIBLE | BS_PUSHBUTTON | BS_ICON | BS_NOBORDER, 10, 10, 40,
                                 40, parent, HWND_TOP, 12, nullptr, nullptr);
        BTNCDATA data{sizeof(BTNCDATA), 0, 0, icon};
        WNDPARAMS wp{WPM_CTLDATA, 0, nullptr, 0, nullptr, sizeof data, &data};
        WinSendMsg(b, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID);
        return b;
    });
    ASSERT_TRUE(WaitIdle());
    LONG x0 = (40 - kSide) / 2, y0 = (40 - kSide) / 2;
    ULONG face = WindowPixel(button, 2, 2);
    EXPECT_EQ(WindowPixel(button, x0 + 1, y0 + 5), 0xFF0000u);     // AND clear: the colour image
    EXPECT_EQ(WindowPixel(button, x0 + 6, y0 + 5), face);          // AND set, XOR clear: transparent
    EXPECT_EQ(WindowPixel(button, x0 + 6, y0 + 0), 0x000000u);     // AND and XOR set: inverting, shown black
    EXPECT_TRUE(pm.Run([&] { return WinDestroyPointer(icon); }));
    EXPECT_FALSE(pm.Run([&] { return WinDestroyPointer(icon); }));
    pm.Run([&] { WinDestroyWindow(parent); });
}

TEST(Pointers, AMaskAloneGivesBlackAndWhiteAndBadBitmapsNoIcon) {
    PmThread pm;
    HWND parent = pm.Run([] {
        WinRegisterClass(0, "PtrParent2", PlainProc, 0, 0);
        return WinCreateWindow(HWND_DESKTOP, "PtrParent2", nullptr, WS_VISIBLE, 100, 100, 100, 100, 0, HWND_TOP, 1,
                               nullptr, nullptr);
    });
    HPOINTER icon = pm.Run([&] {
        HPS hps = WinGetPS(parent);
        HBITMAP mask = MakeMask(hps);
        POINTERINFO info{FALSE, 0, 0, mask, 0, 0, 0};
        HPOINTER made = WinCreatePointerIndirect(HWND_DESKTOP, &info);
        GpiDeleteBitmap(mask);
        WinReleasePS(hps);
        return made;
    });
    ASSERT_NE(icon, 0u);
    pm.Run([&] {
        HPS hps = WinGetPS(parent);
        WinDrawPointer(hps, 0, 0, icon, DP_NORMAL);
        WinReleasePS(hps);
    });
    EXPECT_EQ(WindowPixel(parent, 1, 5), 0x000000u);  // AND clear, XOR clear: black
    EXPECT_EQ(WindowPixel(parent, 1, 0), 0xFFFFFFu);  // AND clear, XOR set: white
    POINTERINFO bad{FALSE, 0, 0, 0x4711, 0, 0, 0};
    EXPECT_EQ(pm.Run([&] { return WinCreatePointerIndirect(HWND_DESKTOP, &bad); }), 0u);
    EXPECT_EQ(pm.Run([&] { return WinCreatePointerIndirect(HWND_DESKTOP, nullptr); }), 0u);
    pm.Run([&] {
        WinDestroyPointer(icon);
        WinDestroyWindow(parent);
    });
}

}  // namespace
