/*
 * Checks one-shot and repeating timers by the posts they make on an event semaphore. Each test
 * waits for the event, resets it to read or clear the posts, then makes sure that no more arrive
 * once the timer is done or stopped.
 */
#include "os2.h"
#include <gtest/gtest.h>
#include <chrono>

namespace {

TEST(Timers, AsyncTimerPostsOnce) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    HTIMER timer;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(DosAsyncTimer(30, hev, &timer), NO_ERROR);
    ASSERT_EQ(DosWaitEventSem(hev, 30000), NO_ERROR);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    ULONG count;
    DosResetEventSem(hev, &count);
    EXPECT_EQ(count, 1u);
    // Over three periods of 30 ms pass without a second post.
    EXPECT_EQ(DosWaitEventSem(hev, 100), ERROR_TIMEOUT);
    EXPECT_EQ(DosStopTimer(timer), ERROR_TS_HANDLE);  // already done
    DosCloseEventSem(hev);
}

TEST(Timers, IntervalTimerPostsUntilStopped) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    HTIMER timer;
    ASSERT_EQ(DosStartTimer(5, hev, &timer), NO_ERROR);
    ULONG count;
    for (int ticks = 0; ticks < 3; ++ticks) {
        ASSERT_EQ(DosWaitEventSem(hev, 30000), NO_ERROR);
        // Without this reset the event would stay posted and the next wait would return at once
        // without a new tick.
        DosResetEventSem(hev, &count);
    }
    EXPECT_EQ(DosStopTimer(timer), NO_ERROR);
    DosResetEventSem(hev, &count);  // ticks before the stop
    // Twelve periods of 5 ms without a post show that the timer has stopped.
    EXPECT_EQ(DosWaitEventSem(hev, 60), ERROR_TIMEOUT);
    DosCloseEventSem(hev);
}

TEST(Timers, BadSemaphoreIsRefused) {
    HTIMER timer;
    EXPECT_EQ(DosStartTimer(10, 0x7777777, &timer), ERROR_TS_SEMHANDLE);
    EXPECT_EQ(DosStopTimer(0x7777), ERROR_TS_HANDLE);
}

}  // namespace
