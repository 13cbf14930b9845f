#include "os2.h"
#include "os2/internal/ThreadIds.h"
#include "os2/internal/WaitHook.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

// A thread blocked in a semaphore wait runs its pump when woken, and then
// goes on waiting: what a window thread needs to answer sent messages.
TEST(WaitHook, PumpRunsWhileWaitingAndTheWaitGoesOn) {
    HEV done;
    ASSERT_EQ(DosCreateEventSem(nullptr, &done, 0, FALSE), NO_ERROR);
    std::atomic<int> pumped{0};
    os2::SetWaitPump([&] { ++pumped; });
    TID me = os2::CurrentTid();
    std::thread sender([&] {
        while (pumped == 0) {
            os2::WakeThread(me);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        DosPostEventSem(done);
    });
    EXPECT_EQ(DosWaitEventSem(done, 30000), NO_ERROR);
    EXPECT_GE(pumped.load(), 1);
    sender.join();
    os2::SetWaitPump({});
    DosCloseEventSem(done);
}

TEST(WaitHook, WakesDoNotEndAWaitWithoutPump) {
    HEV never;
    ASSERT_EQ(DosCreateEventSem(nullptr, &never, 0, FALSE), NO_ERROR);
    TID me = os2::CurrentTid();
    std::thread waker([&] { for (int i = 0; i < 5; ++i) { os2::WakeThread(me); DosSleep(5); } });
    EXPECT_EQ(DosWaitEventSem(never, 80), ERROR_TIMEOUT);
    waker.join();
    EXPECT_FALSE(os2::WakeThread(4000));
    DosCloseEventSem(never);
}
