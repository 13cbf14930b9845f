// Presentation spaces of one window used by several threads: worker threads
// paint views too. Each PS follows its window when the window thread moves
// or covers it, a window destroyed under a worker's PS leaves only a stale
// handle, and drawing from two threads at once keeps every pixel inside the
// window it belongs to.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr ULONG kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

MRESULT EXPENTRY WhiteProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    WinEndPaint(hps);
    return nullptr;
}

MRESULT EXPENTRY GreenProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinFillRect(hps, &r, CLR_GREEN);
    WinEndPaint(hps);
    return nullptr;
}

// A second thread that runs one job at a time, each with an anchor block
// and a message queue of its own, as the editor's worker threads have them
// (a queue that nobody reads would keep the test kit from ever seeing the
// system idle, so it lives only as long as its job).
class Worker {
public:
    Worker() : thread_([this] { Loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Run(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        cv_.notify_all();
        cv_.wait(lock, [&] { return !job_; });
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            cv_.wait(lock, [&] { return done_ || job_; });
            if (done_) break;
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            job_();
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            job_ = nullptr;
            cv_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool done_ = false;
    std::thread thread_;
};

struct PaintThreads : ::testing::Test {
    os2::pmtest::PmThread pm;
    HWND window = 0;
    void SetUp() override {
        window = pm.Run([] {
            WinRegisterClass(0, "PtWhite", WhiteProc, CS_SIZEREDRAW, 0);
            WinRegisterClass(0, "PtGreen", GreenProc, CS_SIZEREDRAW, 0);
            return WinCreateWindow(HWND_DESKTOP, "PtWhite", nullptr, WS_VISIBLE, 100, 100, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void TearDown() override {
        pm.Run([&] { WinDestroyWindow(window); });
    }
    static void Fill(HPS hps, LONG colour) {
        RECTL all{0, 0, 200, 100};
        WinFillRect(hps, &all, colour);
    }
};

TEST_F(PaintThreads, WorkersPresentationSpaceFollowsTheMovedWindow) {
    Worker worker;
    HPS hps = 0;
    worker.Run([&] { hps = WinGetPS(window); });
    ASSERT_NE(hps, NULLHANDLE);
    pm.Run([&] { WinSetWindowPos(window, 0, 400, 300, 0, 0, SWP_MOVE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    worker.Run([&] {
        Fill(hps, CLR_RED);
        WinReleasePS(hps);
    });
    EXPECT_EQ(os2::pmtest::Pixel(450, 350), kRed);   // where the window is now
    EXPECT_NE(os2::pmtest::Pixel(150, 150), kRed);   // where it was
}

TEST_F(PaintThreads, WorkersPresentationSpaceKeepsOffAWindowThatCoversIt) {
    Worker worker;
    HPS hps = 0;
    worker.Run([&] { hps = WinGetPS(window); });
    HWND cover = pm.Run([&] {
        return WinCreateWindow(HWND_DESKTOP, "PtGreen", nullptr, WS_VISIBLE, 150, 120, 60, 40, 0, HWND_TOP, 2, nullptr, nullptr);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    worker.Run([&] {
        Fill(hps, CLR_RED);
        WinReleasePS(hps);
    });
    EXPECT_EQ(os2::pmtest::Pixel(170, 140), kGreen);
    EXPECT_EQ(os2::pmtest::Pixel(120, 110), kRed);
    pm.Run([&] { WinDestroyWindow(cover); });
}

TEST_F(PaintThreads, WindowDestroyedUnderAWorkersPresentationSpace) {
    Worker worker;
    HWND other = pm.Run([&] {
        // Above the window and inside its bounds, so painting the window
        // takes the cursor off.
        HWND h = WinCreateWindow(HWND_DESKTOP, "PtWhite", nullptr, WS_VISIBLE, 150, 120, 100, 50, 0, HWND_TOP, 3, nullptr, nullptr);
        WinCreateCursor(h, 10, 10, 4, 16, CURSOR_SOLID, nullptr);
        WinShowCursor(h, TRUE);
        return h;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    ULONG cursorOn = os2::pmtest::WindowPixel(other, 11, 11);
    HPS hps = 0;
    worker.Run([&] { hps = WinGetPS(window); });
    // While a PS is out, the cursor is kept off the desktop.
    EXPECT_NE(os2::pmtest::WindowPixel(other, 11, 11), cursorOn);
    pm.Run([&] { WinDestroyWindow(window); });
    worker.Run([&] {
        RECTL r{0, 0, 10, 10};
        EXPECT_FALSE(WinFillRect(hps, &r, CLR_RED));
        EXPECT_FALSE(WinReleasePS(hps));
    });
    // The PS ended with its window, so the cursor is drawn again (once the
    // repaint of what the destroyed window showed is done: that paint takes
    // the cursor off while it runs).
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowPixel(other, 11, 11), cursorOn);
    window = pm.Run([&] {
        WinDestroyCursor(other);
        WinDestroyWindow(other);
        return WinCreateWindow(HWND_DESKTOP, "PtWhite", nullptr, WS_VISIBLE, 100, 100, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
    });
}

// Covers itself with a sibling in the middle of its paint, then fills all
// it may: only what is still its own.
std::atomic<ULONG> underCover{0};
MRESULT EXPENTRY SelfCoveringProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    HWND cover = WinWindowFromID(HWND_DESKTOP, 9);
    if (cover) WinSetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    RECTL all{0, 0, 200, 100};
    WinFillRect(hps, &all, CLR_BLUE);
    // The cover has not painted itself yet: what lies under it now is what
    // this paint left there.
    if (cover) underCover = os2::pmtest::Pixel(440, 440);
    WinEndPaint(hps);
    return nullptr;
}

TEST_F(PaintThreads, PaintingPresentationSpaceLosesWhatIsCoveredMeanwhile) {
    HWND painter = pm.Run([&] {
        WinRegisterClass(0, "PtSelfCover", SelfCoveringProc, 0, 0);
        WinCreateWindow(HWND_DESKTOP, "PtGreen", nullptr, 0, 420, 420, 50, 50, 0, HWND_TOP, 9, nullptr, nullptr);
        return WinCreateWindow(HWND_DESKTOP, "PtSelfCover", nullptr, WS_VISIBLE, 400, 400, 200, 100, 0, HWND_TOP, 8, nullptr, nullptr);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_NE(underCover.load(), kBlue);
    EXPECT_EQ(os2::pmtest::Pixel(440, 440), kGreen);
    EXPECT_EQ(os2::pmtest::Pixel(550, 450), kBlue);
    pm.Run([&] {
        WinDestroyWindow(WinWindowFromID(HWND_DESKTOP, 9));
        WinDestroyWindow(painter);
    });
}

TEST_F(PaintThreads, TwoThreadsDrawOnOneWindowAtOnceWhileItMoves) {
    std::atomic<bool> stop{false};
    auto draw = [&](LONG x0, LONG colour) {
        return [&, x0, colour] {
            for (int i = 0; i < 300; ++i) {
                HPS hps = WinGetPS(window);
                if (!hps) continue;
                RECTL half{x0, 0, x0 + 100, 100};
                WinFillRect(hps, &half, colour);
                POINTL at{x0 + 5, 40};
                GpiSetColor(hps, CLR_BLACK);
                GpiCharStringAt(hps, &at, 5, "paint");
                WinReleasePS(hps);
            }
        };
    };
    Worker a, b;
    std::thread mover([&] {
        for (int i = 0; !stop; ++i) pm.Run([&] { WinSetWindowPos(window, 0, 100 + (i % 7) * 10, 100, 0, 0, SWP_MOVE); });
    });
    std::thread ta([&] { a.Run(draw(0, CLR_RED)); });
    std::thread tb([&] { b.Run(draw(100, CLR_BLUE)); });
    ta.join();
    tb.join();
    stop = true;
    mover.join();
    pm.Run([&] { WinSetWindowPos(window, 0, 100, 100, 0, 0, SWP_MOVE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Nothing was drawn outside the window: the desktop around it is
    // only background and the window's own last paint.
    ULONG background = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
    for (LONG x = 100; x < 400; x += 7) {
        EXPECT_EQ(os2::pmtest::Pixel(x, 95), background) << x;
        EXPECT_EQ(os2::pmtest::Pixel(x, 205), background) << x;
    }
    a.Run([&] {
        HPS hps = WinGetPS(window);
        Fill(hps, CLR_WHITE);
        WinReleasePS(hps);
    });
    EXPECT_EQ(os2::pmtest::WindowPixel(window, 150, 50), kWhite);
}

}  // namespace
