// Painting: update regions, WM_PAINT rectangles, scrolling that repaints
// only the rows it uncovers, pixels on the desktop.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

constexpr LONG kRow = 16;
std::mutex paintsMutex;
std::vector<RECTL> paints;

MRESULT EXPENTRY RowsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        {
            std::lock_guard lock(paintsMutex);
            paints.push_back(r);
        }
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<RECTL> TakePaints() {
    std::lock_guard lock(paintsMutex);
    auto p = paints;
    paints.clear();
    return p;
}

struct Painting : ::testing::Test {
    os2::pmtest::PmThread pm;
    HWND hwnd = 0;
    void SetUp() override {
        hwnd = pm.Run([] {
            WinRegisterClass(0, "PRows", RowsProc, CS_SIZEREDRAW, 0);
            return WinCreateWindow(HWND_DESKTOP, "PRows", nullptr, WS_VISIBLE, 100, 100, 200, 10 * kRow, 0, HWND_TOP, 1, nullptr, nullptr);
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        TakePaints();
    }
    void TearDown() override { pm.Run([&] { WinDestroyWindow(hwnd); }); }
};

TEST_F(Painting, InvalidRectIsWhatGetsPainted) {
    RECTL r{0, 2 * kRow, 200, 3 * kRow};
    pm.Run([&] { WinInvalidateRect(hwnd, &r, FALSE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto p = TakePaints();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].yBottom, 2 * kRow);
    EXPECT_EQ(p[0].yTop, 3 * kRow);
}

TEST_F(Painting, ScrollRepaintsOnlyUncoveredRows) {
    pm.Run([&] {
        RECTL upd;
        LONG kind = WinScrollWindow(hwnd, 0, kRow, nullptr, nullptr, NULLHANDLE, &upd, SW_INVALIDATERGN);
        EXPECT_EQ(kind, RGN_RECT);
        EXPECT_EQ(upd.yBottom, 0);
        EXPECT_EQ(upd.yTop, kRow);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto p = TakePaints();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].yBottom, 0);
    EXPECT_EQ(p[0].yTop, kRow);
    EXPECT_EQ(p[0].xRight, 200);
}

TEST_F(Painting, ValidatedAreaIsNotPainted) {
    pm.Run([&] {
        WinInvalidateRect(hwnd, nullptr, FALSE);
        WinValidateRect(hwnd, nullptr, FALSE);
        RECTL r;
        EXPECT_FALSE(WinQueryUpdateRect(hwnd, &r));
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(TakePaints().empty());
}

TEST_F(Painting, HiddenWindowUncoversTheDesktop) {
    ULONG before = os2::pmtest::WindowPixel(hwnd, 5, 5);
    pm.Run([&] { WinShowWindow(hwnd, FALSE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::Pixel(105, 105), ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)));
    (void)before;
    pm.Run([&] { WinShowWindow(hwnd, TRUE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(TakePaints().empty());
}

}  // namespace

namespace {

TEST_F(Painting, RegionInvalidatesOnlyItsRectangles) {
    pm.Run([&] {
        HPS hps = WinGetPS(hwnd);
        RECTL parts[2] = {{0, 0, 200, kRow}, {0, 5 * kRow, 200, 6 * kRow}};
        HRGN rgn = GpiCreateRegion(hps, 2, parts);
        EXPECT_TRUE(WinInvalidateRegion(hwnd, rgn, FALSE));
        RECTL r;
        EXPECT_TRUE(WinQueryUpdateRect(hwnd, &r));
        EXPECT_EQ(r.yBottom, 0);
        EXPECT_EQ(r.yTop, 6 * kRow);
        // Rows between the two rectangles stay valid.
        WinValidateRect(hwnd, &parts[0], FALSE);
        WinValidateRect(hwnd, &parts[1], FALSE);
        EXPECT_FALSE(WinQueryUpdateRect(hwnd, &r));
        GpiDestroyRegion(hps, rgn);
        WinReleasePS(hps);
    });
}

}  // namespace

namespace {

TEST_F(Painting, TextCursorInvertsItsCellAndBlinks) {
    ULONG before = os2::pmtest::WindowPixel(hwnd, 11, 11);
    pm.Run([&] {
        ASSERT_TRUE(WinCreateCursor(hwnd, 10, 10, 2, 16, CURSOR_SOLID | CURSOR_FLASH, nullptr));
        ASSERT_TRUE(WinShowCursor(hwnd, TRUE));
        CURSORINFO ci{};
        ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
        EXPECT_EQ(ci.hwnd, hwnd);
        EXPECT_EQ(ci.x, 10);
        EXPECT_EQ(ci.cy, 16);
    });
    EXPECT_EQ(os2::pmtest::WindowPixel(hwnd, 11, 11), before ^ 0xFFFFFFu);
    // It blinks: within a few blink periods it is seen off once.
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] { return os2::pmtest::WindowPixel(hwnd, 11, 11) == before; }, std::chrono::seconds(10)));
    pm.Run([&] { EXPECT_TRUE(WinDestroyCursor(hwnd)); });
    EXPECT_EQ(os2::pmtest::WindowPixel(hwnd, 11, 11), before);
}

}  // namespace

namespace {

// A group box usually comes before the items it frames, so it lies above
// them: they still show, and the box draws its frame around them.
TEST_F(Painting, GroupBoxAboveItsItemsNeitherHidesNorCoversThem) {
    HWND item = 0, box = 0;
    pm.Run([&] {
        WinRegisterClass(0, "PRed", os2::pmtest::RedWindowProc, 0, 0);
        item = WinCreateWindow(hwnd, "PRed", nullptr, WS_VISIBLE, 40, 40, 60, 30, hwnd, HWND_TOP, 2, nullptr, nullptr);
        box = WinCreateWindow(hwnd, WC_STATIC, "Group", WS_VISIBLE | SS_GROUPBOX, 10, 10, 180, 120, hwnd, HWND_TOP, 3,
                              nullptr, nullptr);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowPixel(item, 30, 15), 0xFF0000u);
    pm.Run([&] { WinInvalidateRect(box, nullptr, TRUE); });  // the box repaints alone
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowPixel(item, 30, 15), 0xFF0000u);
    EXPECT_NE(os2::pmtest::WindowPixel(box, 90, 0), os2::pmtest::WindowPixel(box, 90, 40));  // the frame's bottom line
    pm.Run([&] { WinDestroyWindow(box); WinDestroyWindow(item); });
}

// A word-wrapped static text shows every line, not only the first: the
// rows that hold ink follow the line ends and the wraps, centred as a block.
TEST_F(Painting, WordWrappedStaticShowsAllItsLines) {
    auto inkRows = [&](HWND h) {
        SWP p = os2::pmtest::WindowPos(h);
        std::vector<LONG> rows;
        for (LONG y = 0; y < p.cy; ++y)
            for (LONG x = 0; x < p.cx; ++x)
                if (os2::pmtest::WindowPixel(h, x, y) != os2::pmtest::WindowPixel(h, 0, 0)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    auto lines = [](const std::vector<LONG>& rows) {
        int n = rows.empty() ? 0 : 1;
        for (size_t i = 1; i < rows.size(); ++i) n += rows[i] > rows[i - 1] + 1;
        return n;
    };
    HWND one = 0, wrapped = 0;
    pm.Run([&] {
        one = WinCreateWindow(hwnd, WC_STATIC, "one", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER | DT_WORDBREAK, 0, 0,
                              200, 150, hwnd, HWND_TOP, 4, nullptr, nullptr);
        wrapped = WinCreateWindow(hwnd, WC_STATIC, "first\nsecond\n\nfourth after an empty line", WS_VISIBLE | SS_TEXT |
                                  DT_CENTER | DT_VCENTER | DT_WORDBREAK, 0, 0, 120, 150, hwnd, HWND_TOP, 5, nullptr, nullptr);
        WinShowWindow(one, FALSE);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<LONG> many = inkRows(wrapped);
    EXPECT_GE(lines(many), 4) << "first, second, and the long line wrapped in two";
    pm.Run([&] { WinShowWindow(wrapped, FALSE); WinShowWindow(one, TRUE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<LONG> single = inkRows(one);
    ASSERT_EQ(lines(single), 1);
    LONG middle = (single.front() + single.back()) / 2;
    EXPECT_NEAR(middle, 75, 4) << "one line sits in the middle";
    pm.Run([&] { WinDestroyWindow(one); WinDestroyWindow(wrapped); });
}

// A radio button's mark is round, a check box's square: the corners of a
// radio button's box show the background, and a chosen one has a dot in
// the middle.
TEST_F(Painting, RadioButtonsAreRoundAndCheckBoxesSquare) {
    HWND radio = 0, check = 0;
    pm.Run([&] {
        radio = WinCreateWindow(hwnd, WC_BUTTON, "Radio", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 10, 120, 16, hwnd, HWND_TOP, 2,
                                nullptr, nullptr);
        check = WinCreateWindow(hwnd, WC_BUTTON, "Check", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 120, 16, hwnd, HWND_TOP, 3,
                                nullptr, nullptr);
        WinSendMsg(radio, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    const ULONG back = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0)) & 0xFFFFFF;
    const ULONG field = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0)) & 0xFFFFFF;
    // The 12-pixel box sits at x 1..12, y 2..13 of a 16-pixel button.
    for (auto [x, y] : {std::pair{1, 2}, std::pair{12, 2}, std::pair{1, 13}, std::pair{12, 13}}) {
        EXPECT_EQ(os2::pmtest::WindowPixel(radio, x, y), back) << "radio corner " << x << "," << y;
        EXPECT_NE(os2::pmtest::WindowPixel(check, x, y), back) << "check box corner " << x << "," << y;
    }
    EXPECT_NE(os2::pmtest::WindowPixel(radio, 7, 8), field) << "the chosen radio button's dot";
    pm.Run([&] { WinSendMsg(radio, BM_SETCHECK, MPFROMSHORT(0), MPVOID); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowPixel(radio, 7, 8), field) << "no dot once it is not chosen";
    pm.Run([&] { WinDestroyWindow(radio); WinDestroyWindow(check); });
}

}  // namespace

namespace {

// An invalidated desktop area reaches each window only where it shows:
// not under a window above it, not outside its own rectangle, not at all
// while it is hidden.
TEST_F(Painting, ADesktopAreaReachesEachWindowOnlyWhereItShows) {
    pm.Run([&] {
        HWND child = WinCreateWindow(hwnd, "PRows", nullptr, WS_VISIBLE, 10, 10, 80, 40, hwnd, HWND_TOP, 2, nullptr, nullptr);
        HWND far = WinCreateWindow(hwnd, "PRows", nullptr, WS_VISIBLE, 150, 120, 40, 30, hwnd, HWND_TOP, 3, nullptr, nullptr);
        HWND hidden = WinCreateWindow(hwnd, "PRows", nullptr, 0, 10, 60, 50, 30, hwnd, HWND_TOP, 4, nullptr, nullptr);
        HWND upper = WinCreateWindow(HWND_DESKTOP, "PRows", nullptr, WS_VISIBLE, 170, 90, 100, 200, 0, HWND_TOP, 5, nullptr, nullptr);
        for (HWND h : {hwnd, child, far, hidden, upper}) WinValidateRect(h, nullptr, TRUE);
        RECTL all{0, 0, 400, 400};
        WinInvalidateRect(HWND_DESKTOP, &all, TRUE);
        RECTL r{};
        ASSERT_TRUE(WinQueryUpdateRect(child, &r));  // its left 60 pixels: the rest lies under `upper`
        EXPECT_EQ(r.xLeft, 0);
        EXPECT_EQ(r.xRight, 60);
        EXPECT_EQ(r.yTop, 40);
        ASSERT_TRUE(WinQueryUpdateRect(far, &r));  // right of `upper`
        EXPECT_EQ(r.xLeft, 20);
        EXPECT_EQ(r.xRight, 40);
        EXPECT_FALSE(WinQueryUpdateRect(hidden, &r));
        ASSERT_TRUE(WinQueryUpdateRect(upper, &r));
        EXPECT_EQ(r.xRight, 100);
        for (HWND h : {hwnd, child, far, hidden, upper}) WinValidateRect(h, nullptr, TRUE);
        RECTL right{200, 100, 300, 300};  // over `upper` and `far`, away from `child`
        WinInvalidateRect(HWND_DESKTOP, &right, TRUE);
        EXPECT_FALSE(WinQueryUpdateRect(child, &r));
        EXPECT_TRUE(WinQueryUpdateRect(far, &r));
        WinDestroyWindow(upper);
        for (HWND h : {child, far, hidden}) WinDestroyWindow(h);
    });
}

}  // namespace

namespace {

// Many scattered invalid rectangles stay exactly those rectangles: the update
// region is not widened to their bounding box, so validating them leaves
// nothing to paint, and the rows between them never were invalid.
TEST_F(Painting, ManyScatteredRectanglesStayExact) {
    pm.Run([&] {
        std::vector<RECTL> cells;
        for (LONG row = 0; row < 10; ++row)
            for (LONG col = 0; col < 12; ++col) cells.push_back({col * 16, row * kRow, col * 16 + 8, row * kRow + 8});
        ASSERT_GT(cells.size(), 64u);
        for (auto& c : cells) WinInvalidateRect(hwnd, &c, FALSE);
        RECTL r;
        ASSERT_TRUE(WinQueryUpdateRect(hwnd, &r));
        EXPECT_EQ(r.xLeft, 0);
        EXPECT_EQ(r.yTop, 9 * kRow + 8);
        for (auto& c : cells) WinValidateRect(hwnd, &c, FALSE);
        EXPECT_FALSE(WinQueryUpdateRect(hwnd, &r));
    });
}

}  // namespace
