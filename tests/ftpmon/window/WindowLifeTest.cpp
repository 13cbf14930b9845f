// The window's life against a daemon that answers nothing: it opens, comes
// forward on a second call, saves its place when it closes by either road,
// tells the caller through closedEvent and opens at the saved place again.
#include "tests/ftpmon/support/ConnViewKit.h"
#include "tests/ftpmon/support/FakeDaemon.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>

namespace {

using namespace cvtest;

struct WindowLife : ::testing::Test {
    PrivateRuntime runtime;
    os2::pmtest::PmThread pm;
    ConnViewModule cv;
    MonitorBlocks blocks{runtime.dir};
    HWND mainFrame = 0;

    void SetUp() override {
        ASSERT_TRUE(cv.Load());
        mainFrame = pm.Run([&] {
            ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
            HWND client = 0;
            WinRegisterClass(pm.hab(), "TestMain", WinDefWindowProc, 0, 0);
            HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestMain", "Tarnwell/2", 0, 0, 0, &client);
            WinSetWindowPos(f, 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
            return f;
        });
        blocks.wnd->hwndFrame = mainFrame;
        blocks.wnd->hwndClient = WinWindowFromID(mainFrame, FID_CLIENT);
        pm.Run([&] { cv.SetFTPGlobalVars(blocks); });
    }
    void TearDown() override {
        pm.Run([&] { WinDestroyWindow(mainFrame); });
    }
    ConnWindowHandle* Open() {
        ConnWindowHandle* h = pm.Run([&] { return cv.FTPConnections(); });
        if (h) blocks.wnd->fFtpConnections = 1;  // as the file manager marks it
        return h;
    }
    // Waits for the window's end as the file manager does: on closedEvent.
    bool WaitClosed(ConnWindowHandle* h) { return DosWaitEventSem(h->closedEvent, 20000) == NO_ERROR; }
};

TEST_F(WindowLife, OpensComesForwardAndClosesWithItsPlaceSaved) {
    FakeDaemon daemon;
    blocks.app->ulThreadCnt = 3;
    ConnWindowHandle* h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(daemon.WaitForMonitor());
    auto requests = daemon.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, skiffd::kReqEnumerate);
    EXPECT_EQ(requests[0].argument, 1u);
    EXPECT_EQ(requests[1].argument, 5u);
    EXPECT_NE(h->frame, 0u);
    EXPECT_EQ(h->reserved, 0);
    EXPECT_NE(h->closedEvent, 0u);
    EXPECT_EQ(h->lastError, 0);
    EXPECT_EQ(blocks.app->ulThreadCnt, 4u) << "the window thread counts";
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return os2::pmtest::WindowText(WinWindowFromID(h->frame, FID_TITLEBAR)) == "FTP Connections"; }));
    EXPECT_EQ(pm.Run([&] { return TreeText(h->frame); }), "") << "no hosts: an empty tree";
    SWP at = os2::pmtest::WindowPos(h->frame);
    EXPECT_EQ(at.cx, (1024 / 3) * 2) << "the default place: two thirds wide";
    EXPECT_EQ(WinQueryWindow(h->frame, QW_OWNER), mainFrame);

    // A second call brings the same window forward.
    EXPECT_EQ(Open(), h);
    EXPECT_EQ(FramesTitled("FTP Connections"), 1);

    pm.Run([&] { WinSetWindowPos(h->frame, 0, 50, 60, 500, 300, SWP_MOVE | SWP_SIZE); });
    HWND frame = h->frame;
    WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
    ASSERT_TRUE(WaitClosed(h));
    EXPECT_EQ(h->frame, 0u) << "the block stays readable after closedEvent";
    EXPECT_EQ(blocks.wnd->fFtpConnections, 0);
    EXPECT_FALSE(WinIsWindow(0, frame));
    SWPREC saved = blocks.SavedPosition();
    EXPECT_EQ(saved.x, 50);
    EXPECT_EQ(saved.y, 60);
    EXPECT_EQ(saved.cx, 500);
    EXPECT_EQ(saved.cy, 300);
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return blocks.app->ulThreadCnt == 3; }));
}

TEST_F(WindowLife, SystemMenuCloseSavesAndTheNextWindowOpensThere) {
    HEV firstEvent = 0;
    {
        FakeDaemon daemon;
        ConnWindowHandle* h = Open();
        ASSERT_NE(h, nullptr);
        firstEvent = h->closedEvent;
        pm.Run([&] { WinSetWindowPos(h->frame, 0, 70, 80, 420, 250, SWP_MOVE | SWP_SIZE); });
        WinPostMsg(WinWindowFromID(h->frame, FID_CLIENT), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID);
        ASSERT_TRUE(WaitClosed(h));
        ULONG posts = 0;
        EXPECT_EQ(DosQueryEventSem(firstEvent, &posts), NO_ERROR) << "kept until the next call";
    }
    FakeDaemon daemon;
    ConnWindowHandle* h = Open();
    ASSERT_NE(h, nullptr);
    ULONG posts = 0;
    EXPECT_NE(DosQueryEventSem(firstEvent, &posts), NO_ERROR) << "the next call frees the old event";
    SWP at = os2::pmtest::WindowPos(h->frame);
    EXPECT_EQ(at.x, 70);
    EXPECT_EQ(at.y, 80);
    EXPECT_EQ(at.cx, 420);
    EXPECT_EQ(at.cy, 250);
    WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
    ASSERT_TRUE(WaitClosed(h));
}

TEST_F(WindowLife, AnImplausibleSavedPlaceGivesTheDefault) {
    SWPREC swp{};
    swp.x = 5;
    swp.y = 5;
    swp.cx = 100;  // not more than 100
    swp.cy = 300;
    blocks.SetSavedPosition(swp);
    FakeDaemon daemon;
    ConnWindowHandle* h = Open();
    ASSERT_NE(h, nullptr);
    SWP at = os2::pmtest::WindowPos(h->frame);
    EXPECT_EQ(at.x, 1024 / 8);
    EXPECT_EQ(at.y, 768 / 8);
    EXPECT_EQ(at.cy, 768 / 4);
    WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
    ASSERT_TRUE(WaitClosed(h));
}

TEST_F(WindowLife, TheDaemonGoingClosesTheWindowWithItsPlaceSaved) {
    auto daemon = std::make_unique<FakeDaemon>();
    ConnWindowHandle* h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(daemon->WaitForMonitor());
    pm.Run([&] { WinSetWindowPos(h->frame, 0, 90, 91, 333, 222, SWP_MOVE | SWP_SIZE); });
    daemon->HangUp();
    ASSERT_TRUE(WaitClosed(h));
    EXPECT_EQ(blocks.wnd->fFtpConnections, 0);
    EXPECT_EQ(blocks.SavedPosition().cx, 333);
    EXPECT_EQ(blocks.SavedPosition().x, 90);
}

}  // namespace
