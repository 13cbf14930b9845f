// Message queues: order, filters, WM_QUIT, sending within and across
// threads, and a window thread that keeps answering while it waits.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <vector>

namespace {

// Counts the calls that reach the window procedure; atomic because the procedure also serves
// windows on other threads.
std::atomic<int> received{0};

MRESULT EXPENTRY CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Doubling the number makes the answer recognisable as coming from this procedure and not from
    // default handling.
    if (msg == WM_USER + 1) { ++received; return MRFROMLONG(LONGFROMMP(mp1) * 2); }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The queue belongs to the test's own thread. No loop runs in the background, so a posted message
// stays queued until the test fetches it.
struct QueueOnThisThread : ::testing::Test {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwnd = 0;
    void SetUp() override {
        os2::pmtest::UseHeadlessDisplay();
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_TRUE(hmq);
        ASSERT_TRUE(WinRegisterClass(hab, "QTest", CountingProc, 0, 0));
        // An object window is never shown, so no paint or activation messages mix with those the
        // tests count.
        hwnd = WinCreateWindow(HWND_OBJECT, "QTest", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_TRUE(hwnd);
    }
    void TearDown() override {
        // Torn down in reverse order: the window needs its queue, and the queue needs the anchor
        // block.
        WinDestroyWindow(hwnd);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

TEST_F(QueueOnThisThread, PostedMessagesComeInOrder) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + 10 + i, MPFROMLONG(i), MPVOID));
    QMSG q;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(q.msg, ULONG(WM_USER + 10 + i));
        EXPECT_EQ(LONGFROMMP(q.mp1), ULONG(i));
    }
    // The queue has to be empty now, so nothing was doubled or added.
    EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
}

TEST_F(QueueOnThisThread, PeekHonoursRangeAndNoRemove) {
    WinPostMsg(hwnd, WM_USER + 1, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_USER + 5, MPVOID, MPVOID);
    QMSG q;
    // The filter passes over the older message in front, and PM_NOREMOVE leaves the match in place
    // for the next call to find again.
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER + 5));
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, WM_USER + 5, WM_USER + 6, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER + 5));
    EXPECT_FALSE(WinPeekMsg(hab, &q, 0, WM_USER + 5, WM_USER + 6, PM_REMOVE));
    // A range of 0 to 0 means no filter. The message passed over earlier is still there.
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER + 1));
}

TEST_F(QueueOnThisThread, QuitEndsGetMsg) {
    WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID);
    QMSG q;
    // WM_QUIT makes the result FALSE, which ends the usual loop, but the message is still stored
    // in q.
    EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, ULONG(WM_QUIT));
}

TEST_F(QueueOnThisThread, SendOnOwnThreadCallsDirectly) {
    received = 0;
    // Nothing fetches messages here, so only a direct call can give the answer: 21 doubled is 42.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER + 1, MPFROMLONG(21), MPVOID)), 42u);
    EXPECT_EQ(received.load(), 1);
}

TEST_F(QueueOnThisThread, BadWindowFailsWithError) {
    EXPECT_FALSE(WinPostMsg(0x12345678, WM_USER, MPVOID, MPVOID));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INVALID_HWND);
    EXPECT_EQ(WinGetLastError(hab), 0u);  // reading clears it
    EXPECT_EQ(WinGetErrorInfo(hab), nullptr);
    // The error was cleared by reading it above, so a second failure is needed to have something
    // to describe.
    WinPostMsg(0x12345678, WM_USER, MPVOID, MPVOID);
    PERRINFO info = WinGetErrorInfo(hab);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ERRORIDERROR(info->idError), PMERR_INVALID_HWND);
    EXPECT_EQ(ERRORIDSEV(info->idError), SEVERITY_ERROR);
    const char* base = reinterpret_cast<const char*>(info);
    // The text is reached in two steps: offaoffszMsg leads to an array of offsets, and its first
    // entry leads to the string. Both count from the start of the block.
    USHORT first = *reinterpret_cast<const USHORT*>(base + info->offaoffszMsg);
    EXPECT_STREQ(base + first, "PMERR_INVALID_HWND");
    // The caller has to free the block, and info and its strings are not to be used afterwards.
    WinFreeErrorInfo(info);
}

TEST_F(QueueOnThisThread, TimerFiresForItsWindow) {
    ASSERT_EQ(WinStartTimer(hab, hwnd, 7, 10), 7u);
    QMSG q;
    ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, ULONG(WM_TIMER));
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 7);
    EXPECT_TRUE(WinStopTimer(hab, hwnd, 7));
    // The second stop fails because the first has already removed the timer.
    EXPECT_FALSE(WinStopTimer(hab, hwnd, 7));
}

// A worker sends to a window while that window's thread waits on a
// semaphore the worker posts only after the answer: the wait must serve it.
TEST(CrossThreadSend, ReceiverWaitingOnSemaphoreStillAnswers) {
    os2::pmtest::PmThread pm;
    HWND target = pm.Run([] {
        WinRegisterClass(0, "QTestX", CountingProc, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "QTestX", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
    });
    ASSERT_TRUE(target);
    HEV done = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &done, 0, FALSE), 0u);
    std::atomic<ULONG> answer{0};
    // Declared out here so that the thread outlives the function that starts it and can be joined
    // by the test thread.
    std::thread worker;
    APIRET rc = pm.Run([&] {
        worker = std::thread([&] {
            answer = LONGFROMMR(WinSendMsg(target, WM_USER + 1, MPFROMLONG(50), MPVOID));
            DosPostEventSem(done);
        });
        // If this wait did not answer sent messages, the worker would stay in WinSendMsg and never
        // post the semaphore. The limit of 20 seconds turns that into a failed result code instead
        // of an endless wait.
        return WinWaitEventSem(done, 20000);
    });
    // The worker has to be finished before the semaphore it posts is closed.
    worker.join();
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(answer.load(), 100u);
    DosCloseEventSem(done);
    pm.Run([&] { WinDestroyWindow(target); });
}

// Two window threads sending to each other at the same time.
MRESULT EXPENTRY RelayProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Passes the number on to the window named in mp1 and returns that window's answer, so the
    // first sender waits through both calls.
    if (msg == WM_USER + 2) {
        HWND other = HWNDFROMMP(mp1);
        return WinSendMsg(other, WM_USER + 1, MPFROMLONG(LONGFROMMP(mp2)), MPVOID);
    }
    return CountingProc(hwnd, msg, mp1, mp2);
}

TEST(CrossThreadSend, NestedSendsBetweenTwoThreadsDoNotStall) {
    os2::pmtest::PmThread a, b;
    auto make = [](int id) {
        WinRegisterClass(0, "QRelay", RelayProc, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "QRelay", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, ULONG(id), nullptr, nullptr);
    };
    HWND wa = a.Run([&] { return make(1); });
    HWND wb = b.Run([&] { return make(2); });
    // a asks b to send back to a: a must answer b's send while it waits for b.
    ULONG r = a.Run([&] { return LONGFROMMR(WinSendMsg(wb, WM_USER + 2, MPFROMHWND(wa), MPFROMLONG(8))); });
    // The 8 goes from a to b and back to a, where CountingProc doubles it, and 16 returns the same
    // way.
    EXPECT_EQ(r, 16u);
    // Each window is destroyed on the thread that created it.
    a.Run([&] { WinDestroyWindow(wa); });
    b.Run([&] { WinDestroyWindow(wb); });
}

}  // namespace
