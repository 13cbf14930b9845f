// The editor's about box over a running editor: one box per main window,
// opened again it comes back to the front, Esc and the close button end it
// and clear only the handle of the main window that opened it.
#include <gtest/gtest.h>
#include "editor/dialogs/AboutBox.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/StartWindows.h"

namespace {

using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// Each test starts an editor session on one small file, sends the about command to a main window's
// client and then follows that window's hAboutDlg. That handle is the state the tests turn on:
// non-zero while the box is open, zero again once it has ended. The fixture's own message and
// window calls go through s.pm.Run, and a wait comes before the result is read.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        s.Start(s.Write("a.txt", "about\r\n"));
        // When this wait fails, the fatal assertion keeps the test body from running, so the tests
        // use MainAt(0) without a null check.
        ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0) && s.MainAt(0)->BufCount == 1; }));
    }
    // The Help menu's "~About..." as the main window's client gets it.
    void ChooseAbout(MainWindow* main) {
        s.pm.Run([&] { WinSendMsg(main->hWndClient, WM_COMMAND, MPFROMSHORT(2422), MPFROM2SHORT(CMDSRC_MENU, FALSE)); });
        WaitIdle();
    }
    DialogSession s;
};

TEST_F(AboutBox, ShowsTheVersionOverItsPictureAndTakesTheFocusOnItsCloseButton) {
    MainWindow* m = s.MainAt(0);
    ChooseAbout(m);
    HWND box = m->hAboutDlg;
    ASSERT_NE(box, HWND(0));
    EXPECT_TRUE(WinIsWindowVisible(box));
    EXPECT_EQ(WinQueryWindow(box, QW_OWNER), m->hWndFrame);
    EXPECT_EQ(s.ItemText(box, kAboutVersion), "Version 1.02.00");
    EXPECT_EQ(s.ItemText(box, kAboutInfo), "~Info");
    EXPECT_EQ(s.ItemText(box, kAboutLicense), "~License");
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.Item(box, kAboutClose));
    EXPECT_EQ(WinWindowFromID(box, FID_TITLEBAR), HWND(0)) << "no title bar";
    SWP me{}, version{}, picture{};
    WinQueryWindowPos(box, &me);
    WinQueryWindowPos(s.Item(box, kAboutVersion), &version);
    WinQueryWindowPos(s.Item(box, kAboutPicture), &picture);
    // Each width is halved by itself, which matters for odd sizes: 300 and 101 give 150 - 50 =
    // 100, while (300 - 101) / 2 gives 99.
    EXPECT_EQ(picture.x, me.cx / 2 - picture.cx / 2);
    // Window coordinates grow upwards from the bottom left. With the version text at y 10 and 16
    // high, the picture's lower edge is at 10 + 32 + 4 = 46.
    EXPECT_EQ(picture.y, version.y + 2 * version.cy + 4);
    EXPECT_GT(picture.cx, 0) << "the picture is the bitmap's size";
}

TEST_F(AboutBox, ChosenTwiceOneBoxComesBackAndEscEndsIt) {
    MainWindow* m = s.MainAt(0);
    ChooseAbout(m);
    HWND box = m->hAboutDlg;
    ASSERT_NE(box, HWND(0));
    // The frame is activated first; otherwise the box would still be active from its first opening
    // and the check below would prove nothing.
    s.pm.Run([&] { WinSetActiveWindow(HWND_DESKTOP, m->hWndFrame); });
    WaitIdle();
    ChooseAbout(m);
    EXPECT_EQ(m->hAboutDlg, box) << "one box per main window";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box) << "brought back and activated";
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(WaitUntil([&] { return m->hAboutDlg == 0; }));
    // A cleared handle shows only that the main window forgot the box; this shows that the window
    // itself is gone.
    EXPECT_FALSE(WinIsWindow(0, box));
    ChooseAbout(m);
    EXPECT_NE(m->hAboutDlg, HWND(0)) << "a new box after Esc";
    s.Command(m->hAboutDlg, kAboutClose);
    EXPECT_TRUE(WaitUntil([&] { return m->hAboutDlg == 0; }));
}

TEST_F(AboutBox, EachMainWindowHasItsOwnBox) {
    Main* main = MainObject();
    LONG second = s.pm.Run([&] { return CreateMain(main, 1); });
    ASSERT_EQ(second, 1);
    MainWindow* a = s.MainAt(0);
    MainWindow* b = s.MainAt(second);
    ChooseAbout(a);
    ChooseAbout(b);
    ASSERT_NE(a->hAboutDlg, HWND(0));
    ASSERT_NE(b->hAboutDlg, HWND(0));
    EXPECT_NE(a->hAboutDlg, b->hAboutDlg);
    // Kept before the second box closes, to compare with afterwards.
    HWND kept = a->hAboutDlg;
    s.Command(b->hAboutDlg, DID_CANCEL);
    ASSERT_TRUE(WaitUntil([&] { return b->hAboutDlg == 0; }));
    EXPECT_EQ(a->hAboutDlg, kept) << "closing one box clears only its opener's handle";
    EXPECT_TRUE(WinIsWindow(0, kept));
    s.Command(kept, kAboutClose);
    EXPECT_TRUE(WaitUntil([&] { return a->hAboutDlg == 0; }));
}

}  // namespace
