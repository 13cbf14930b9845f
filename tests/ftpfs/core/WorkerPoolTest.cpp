/*
 * Checks that a slow job does not delay later ones, that the number of workers stays within its
 * limit, and that a job runs in the caller when no thread can be started. The jobs capture locals
 * by reference, so those are declared outside the pool's scope and the final counts are read after
 * the pool's destructor.
 */
#include "WorkerPool.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace skiffd;

TEST(WorkerPool, SlowJobsDoNotHoldBackOthers) {
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    {
        WorkerPool pool(8);
        pool.Submit([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
        pool.Submit([&] { ++done; });
        pool.Submit([&] { ++done; });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (done < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // This must not be an ASSERT: leaving the test with release still false would keep the
        // first job looping while the pool is destroyed.
        EXPECT_EQ(done, 2);
        release = true;
    }
    EXPECT_EQ(done, 3);
}

TEST(WorkerPool, WorkersAreBoundedAndEveryJobRuns) {
    std::atomic<int> done{0};
    {
        WorkerPool pool(3);
        for (int i = 0; i < 100; ++i)
            pool.Submit([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++done;
            });
        EXPECT_LE(pool.WorkerCount(), 3u);
    }
    EXPECT_EQ(done, 100);
}

TEST(WorkerPool, FailedThreadStartServesTheJobInline) {
    WorkerPool pool(4);
    pool.FailThreadStartsForTest(true);
    std::thread::id ranOn;
    pool.Submit([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(pool.WorkerCount(), 0u);
}
