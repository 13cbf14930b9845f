// TARNCORE on the platform's window system: MsgBox as a real message box
// answered with the keyboard, and a posted error on a real message line.
#include "tests/shared/Blocks.h"
#include "shared/MsgBox.h"
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// The frame handle this returns can be null while nothing is active, so the wait below tests it
// before asking for a title.
HWND ActiveFrame() { return WinQueryActiveWindow(HWND_DESKTOP); }
// The title is read from the title bar control, a child of the frame, and not from the frame
// itself.
std::string TitleOf(HWND frame) { return os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)); }

struct PmFixture : ::testing::Test {
    os2::pmtest::PmThread pm;
    twtest::TestBlocks b;
    void SetUp() override {
        b.app->hmodMsg = 0;
    }
};

}  // namespace

TEST_F(PmFixture, MsgBoxIsARealBoxWhoseEnterTakesTheDefaultButton) {
    b.wnd->hwndFrame = HWND_DESKTOP;
    ASSERT_EQ(b.Init(), 1u);
    std::atomic<USHORT> result{0};
    // MsgBox does not return until the box is answered, so a second thread waits for it while the
    // test thread stays free to press the key.
    std::thread asker([&] {
        result = pm.Run([] { return MsgBox(8014, "Allocation error in CountDirs module", 8832, 20, FALSE); });
    });
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return ActiveFrame() && TitleOf(ActiveFrame()) == "Interactive Message"; }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressKey(VK_ENTER);  // "~Close" (No) is the default of this style
    // The join comes before the result is read, because the asker stores it only after the box has
    // closed.
    asker.join();
    EXPECT_EQ(result.load(), kTwMbidNo);
}

TEST_F(PmFixture, PostedErrorShowsOnARealMessageLine) {
    HWND line = pm.Run([] {
        // The class reserves 8 window bytes; the block reference of the pane is stored in them at
        // offset 0 below.
        WinRegisterClass(WinQueryAnchorBlock(HWND_DESKTOP), "PaneForTest", WinDefWindowProc, 0, 8);
        HWND bar = WinCreateWindow(HWND_DESKTOP, "PaneForTest", "", WS_VISIBLE, 10, 10, 400, 30, 0, HWND_TOP, 1,
                                   nullptr, nullptr);
        return WinCreateWindow(bar, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 2, 2, 396, 26, bar,
                               HWND_TOP, 1036, nullptr, nullptr);
    });
    HWND bar = WinQueryWindow(line, QW_PARENT);
    // A child of HWND_OBJECT is never shown. It serves as the active directory window and needs
    // only its window bytes.
    HWND dir = pm.Run([] {
        return WinCreateWindow(HWND_OBJECT, "PaneForTest", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    });
    ASSERT_TRUE(dir);
    WinSetWindowULong(dir, 0, TwBlockRef(b.pane.get()));
    b.wnd->hwndInfoBar = bar;
    b.wnd->hwndMsgLine = line;
    b.wnd->hwndActiveDir = dir;
    b.ini->ulMsgLineSecs = 5;
    ASSERT_EQ(b.Init(), 1u);
    pm.Run([&] {
        tw::CopyText(b.app->szError, "Drive F: is not ready");
        PostErrorMsg(0, FALSE, 1);
    });
    // The error is posted, so the text and colours can be checked only once the queue has been
    // worked off.
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowText(line), "Drive F: is not ready");
    ULONG back = 0, fore = 0, id = 0;
    WinQueryPresParam(line, PP_BACKGROUNDCOLOR, 0, &id, sizeof back, &back, 0);
    WinQueryPresParam(line, PP_FOREGROUNDCOLOR, 0, &id, sizeof fore, &fore, 0);
    // Colours read as 0xRRGGBB: red C0, green 40 and blue 40 behind white text.
    EXPECT_EQ(back, 0xC04040u);
    EXPECT_EQ(fore, 0xFFFFFFu);
}
