// The bubble help on the real window system: a resting pointer shows the
// help text of the control (or of the half of a split control) under it, a
// button hides it, and busy panes or a missing entry show nothing.
#include "tests/shared/Blocks.h"
#include "shared/BubbleHelp.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/PmInput.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

using namespace os2::pmtest;


struct Bubble : ::testing::Test {
    PmThread pm;
    twtest::TestBlocks b;
    BYTE settings[256] = {};
    HWND frame = 0, client = 0, sortName = 0, plain = 0, unknown = 0, settingsWnd = 0, dir = 0;

    void SetUp() override {
        ULONG delay = 5, display = 2000;  // 10 ms to wait, 6 s to show
        std::memcpy(settings + tw::kBubbleDelayOffset, &delay, 4);
        std::memcpy(settings + tw::kBubbleDisplayOffset, &display, 4);
        pm.Run([&] {
            HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
            // A red client: what lies beneath the bubble shows.
            WinRegisterClass(hab, "BubbleMain", RedWindowProc, 0, 96);
            WinRegisterClass(hab, "BubblePlain", WinDefWindowProc, 0, 4);
            ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
            frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "BubbleMain", "main", 0, 0, 1, &client);
            WinSetWindowPos(frame, HWND_TOP, 100, 100, 500, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
            sortName = WinCreateWindow(client, "BubblePlain", "", WS_VISIBLE, 20, 20, 200, 30, client, HWND_TOP, 1026,
                                       nullptr, nullptr);
            plain = WinCreateWindow(client, "BubblePlain", "", WS_VISIBLE, 20, 100, 100, 30, client, HWND_TOP, 1002,
                                    nullptr, nullptr);
            unknown = WinCreateWindow(client, "BubblePlain", "", WS_VISIBLE, 20, 200, 100, 30, client, HWND_TOP, 4711,
                                      nullptr, nullptr);
            settingsWnd = WinCreateWindow(HWND_OBJECT, "BubblePlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            dir = WinCreateWindow(HWND_OBJECT, "BubblePlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            WinSetWindowULong(settingsWnd, 0, TwBlockRef(settings));
            WinSetWindowULong(dir, 0, TwBlockRef(b.pane.get()));
            WinSetWindowULong(client, tw::kClientBblWord, TwBlockRef(b.bbl.get()));
        });
        b.wnd->hwndFrame = frame;
        b.wnd->hwndClient = client;
        b.wnd->hwndActiveDir = dir;
        b.wnd->hwndBubbleSettings = settingsWnd;
        b.app->hab = pm.hab();
        b.app->fBubbleOn = 1;
        b.ini->ulBubbleHelp = 1;
        ASSERT_EQ(b.Init(), 1u);
        pm.Run([&] {
            CreateBubbleWindow(client, b.bbl.get());
            WinSetHook(pm.hab(), pm.hmq(), HK_INPUT, reinterpret_cast<PFN>(TWHookInput), 0);
        });
        ASSERT_TRUE(b.bbl->hwndBubble);
        MoveMouse(5, 5);  // off the window
        ASSERT_TRUE(WaitIdle());
    }
    void TearDown() override {
        pm.Run([&] {
            WinReleaseHook(pm.hab(), pm.hmq(), HK_INPUT, reinterpret_cast<PFN>(TWHookInput), 0);
            WinDestroyWindow(b.bbl->hwndBubble);
            WinDestroyWindow(frame);
            WinDestroyWindow(settingsWnd);
            WinDestroyWindow(dir);
        });
        TwBlockUnref(TwBlockRef(settings));
    }
    // Rests the pointer on a point of a control.
    void RestOn(HWND control, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(control, HWND_DESKTOP, &p, 1);
        MoveMouse(p.x, p.y);
    }
    bool Shown() { return WinIsWindowVisible(b.bbl->hwndBubble); }
    std::string Text() {
        auto* s = TwDeref<std::string>(b.bbl->refText);
        return s ? *s : "";
    }
};

TEST_F(Bubble, LeftHalfOfTheSortFieldShowsNameAndRightHalfExt) {
    RestOn(sortName, 30, 15);
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    EXPECT_NE(Text().find("NAME, ASCENDING"), std::string::npos) << Text();
    EXPECT_EQ(b.bbl->sCtlId, 1026);
    RestOn(frame, 2, 150);  // over the main frame's border: the bubble and its target go
    ASSERT_TRUE(WaitUntil([&] { return !Shown() && !b.bbl->hwndTarget; }));
    RestOn(sortName, 170, 15);
    ASSERT_TRUE(WaitUntil([&] { return Shown() && Text().find("EXT") != std::string::npos; }));
    EXPECT_EQ(b.bbl->sCtlId, 1027);
}

TEST_F(Bubble, SitsAboveItsControlWithTheTipAtTheMiddle) {
    RestOn(plain, 50, 15);
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    ASSERT_TRUE(WaitIdle());  // shown first, painted by the WM_PAINT after it
    EXPECT_EQ(Text(), "Push for total fixed disk space");
    EXPECT_EQ(b.bbl->fAbove, 1u);
    SWP bubble = WindowPos(b.bbl->hwndBubble);
    POINTL top{50, 30};
    WinMapWindowPoints(plain, HWND_DESKTOP, &top, 1);
    EXPECT_EQ(bubble.y, top.y);
    EXPECT_EQ(bubble.x + b.bbl->xAnchor, top.x);
    EXPECT_GT(bubble.cx, 12);
    // The box is yellow above the pointer's height.
    EXPECT_EQ(WindowPixel(b.bbl->hwndBubble, bubble.cx / 2, b.bbl->cyPointer + b.bbl->cyBubble - 3) & 0xFFFFFF,
              0xFFFF00u);
}

// The bubble paints only its box and its pointer: beside the pointer what
// lies beneath (here the main window's red client) shows through.
TEST_F(Bubble, BesideItsPointerWhatLiesBeneathShowsThrough) {
    RestOn(plain, 50, 15);
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(b.bbl->fAbove, 1u);
    SWP bubble = WindowPos(b.bbl->hwndBubble);
    // The pointer's rows at the end of the bubble away from the tip.
    const LONG farX = b.bbl->xAnchor > bubble.cx / 2 ? 1 : bubble.cx - 2;
    for (LONG y : {LONG(1), b.bbl->cyPointer / 2, b.bbl->cyPointer - 1})
        EXPECT_EQ(WindowPixel(b.bbl->hwndBubble, farX, y) & 0xFFFFFF, 0xFF0000u) << "the bubble paints over row " << y;
    // The box and the pointer themselves are still drawn.
    EXPECT_EQ(WindowPixel(b.bbl->hwndBubble, bubble.cx / 2, b.bbl->cyPointer + b.bbl->cyBubble - 3) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(WindowPixel(b.bbl->hwndBubble, b.bbl->xAnchor, b.bbl->yAnchor) & 0xFFFFFF, 0u) << "the pointer's tip";
}

TEST_F(Bubble, AButtonHidesItUntilReleased) {
    RestOn(plain, 50, 15);
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    os2::pm::InjectMouseButton(1, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(b.bbl->fSuppressed, 1u);
    RestOn(sortName, 30, 15);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Shown());
    os2::pm::InjectMouseButton(1, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(b.bbl->fSuppressed, 0u);
}

TEST_F(Bubble, BusyPanesAndControlsWithoutAnEntryShowNothing) {
    b.pane->usBusy = 1;
    RestOn(plain, 50, 15);
    ASSERT_TRUE(WaitIdle());
    DosSleep(50);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Shown());
    b.pane->usBusy = 0;
    RestOn(unknown, 50, 15);
    ASSERT_TRUE(WaitIdle());
    DosSleep(50);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Shown());
}

TEST(BubbleTable, EntriesAndSharedTexts) {
    std::string a, c;
    EXPECT_EQ(tw::BubbleFindText(1002, a), 0);
    EXPECT_EQ(tw::BubbleFindText(1100, a), 54);
    EXPECT_EQ(tw::BubbleFindText(4711, a), -1);
    tw::BubbleFindText(1012, a);
    tw::BubbleFindText(1014, c);
    EXPECT_EQ(a, c);
}

}  // namespace
