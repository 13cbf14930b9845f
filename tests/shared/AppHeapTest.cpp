// The private heap: block space, slots, limits, lock time-out and
// allocations from several threads.
#include "tests/shared/Blocks.h"
#include "tarncore/AppHeap.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using twtest::TestBlocks;

namespace {
// Lays an AppHeap with four slots over zeroed bytes, so each slot starts with pHeap 0, meaning no
// sub-heap. storage must stay declared before heap, whose initialiser takes its address.
struct HeapFixture : ::testing::Test {
    TestBlocks b;
    std::vector<unsigned char> storage = std::vector<unsigned char>(AppHeapBytes(4));
    AppHeap* heap = reinterpret_cast<AppHeap*>(storage.data());
    void SetUp() override {
        b.Init();
        heap->cSlots = 4;
        heap->cbSubHeap = 65536;
        // The mutex is created unowned, so the first thread that allocates can take it.
        ASSERT_EQ(DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE), NO_ERROR);
    }
    void TearDown() override { DosCloseMutexSem(heap->hsmAccess); }
};
}  // namespace

TEST_F(HeapFixture, BlockSpaceFollowsTheRequest) {
    struct Case { ULONG cb; ULONG space; };
    // The space covers the 4-byte length in front of the block and ends at the next higher
    // multiple of 8, even when the sum is already one: 1 + 4 = 5 gives 8, 4 + 4 = 8 gives 16, 100
    // + 4 = 104 gives 112.
    for (Case c : {Case{1, 8}, Case{4, 16}, Case{12, 24}, Case{100, 112}}) {
        PVOID p = nullptr;
        ASSERT_EQ(AppMalloc(heap, c.cb, &p), kHeapOk);
        // Comparing with the space of one block works only because the previous round freed its
        // own.
        EXPECT_EQ(heap->aSlots[0].used, c.space) << c.cb;
        EXPECT_EQ(*reinterpret_cast<ULONG*>(static_cast<char*>(p) - 4), c.cb);
        std::memset(p, 0xAB, c.cb);
        ASSERT_EQ(FreeAppMem(heap, p), kHeapOk);
    }
}

TEST_F(HeapFixture, FreeingTheOnlyBlockReleasesTheSubHeapAndTheNextMakesANewOne) {
    PVOID p = nullptr;
    ASSERT_EQ(AppMalloc(heap, 100, &p), kHeapOk);
    EXPECT_NE(heap->aSlots[0].pHeap, 0u);
    EXPECT_EQ(heap->aSlots[0].HeapRef, 1u);
    ASSERT_EQ(FreeAppMem(heap, p), kHeapOk);
    EXPECT_EQ(heap->aSlots[0].pHeap, 0u);
    ASSERT_EQ(AppMalloc(heap, 100, &p), kHeapOk);
    EXPECT_NE(heap->aSlots[0].pHeap, 0u);
    FreeAppMem(heap, p);
}

TEST_F(HeapFixture, TooLargeRequestsTouchNoSlot) {
    // Not null at first, so the check below proves that a failed call clears the pointer.
    PVOID p = reinterpret_cast<PVOID>(1);
    // The first size is below the 65536 of a sub-heap but leaves too little for its overhead. The
    // last two would wrap in 32 bits once the 4-byte length is added: 0xFFFFFFFC + 4 is 0.
    for (ULONG cb : {65536u - 64u, 65536u, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
        EXPECT_EQ(AppMalloc(heap, cb, &p), kHeapTooLarge) << cb;
        EXPECT_EQ(p, nullptr);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heap->aSlots[i].pHeap, 0u);
}

TEST_F(HeapFixture, FullSlotsAnswerNoRoomAndKeepTheirSubHeaps) {
    // Three blocks of 20000 need about 60000 bytes and a fourth would pass 65536, so the four
    // slots are full after at most 12 blocks.
    std::vector<PVOID> blocks;
    PVOID p = nullptr;
    USHORT rc;
    while ((rc = AppMalloc(heap, 20000, &p)) == kHeapOk) blocks.push_back(p);
    EXPECT_EQ(rc, kHeapNoRoom);
    BlockRef bases[4];
    for (int i = 0; i < 4; ++i) { bases[i] = heap->aSlots[i].pHeap; EXPECT_NE(bases[i], 0u); }
    EXPECT_EQ(AppMalloc(heap, 20000, &p), kHeapNoRoom);
    // A request that finds no room must not replace or release a sub-heap whose blocks are still
    // in use.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heap->aSlots[i].pHeap, bases[i]);
    for (PVOID q : blocks) EXPECT_EQ(FreeAppMem(heap, q), kHeapOk);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heap->aSlots[i].pHeap, 0u);
}

TEST_F(HeapFixture, BadPointersAreRefused) {
    int outside = 0;
    EXPECT_EQ(FreeAppMem(heap, reinterpret_cast<PVOID>(0x8000)), kHeapBadPointer);
    EXPECT_NE(b.Log("tw_debug.log").find("pvBuf-8000  Buffer pointer error."), std::string::npos);
    EXPECT_EQ(FreeAppMem(nullptr, &outside), kHeapBadPointer);
    // A valid address of the process, but outside any sub-heap of this heap.
    EXPECT_EQ(FreeAppMem(heap, &outside), kHeapBadPointer);
    PVOID p = nullptr;
    EXPECT_EQ(AppMalloc(nullptr, 10, &p), kHeapBadPointer);
}

TEST_F(HeapFixture, LockTimeOutFailsWithoutTouchingTheHeap) {
    HEV held = 0, done = 0;
    DosCreateEventSem(nullptr, &held, 0, FALSE);
    DosCreateEventSem(nullptr, &done, 0, FALSE);
    // The mutex has to be held by another thread, because its owner could request it again without
    // waiting.
    std::thread holder([&] {
        DosRequestMutexSem(heap->hsmAccess, 1000);
        DosPostEventSem(held);
        DosWaitEventSem(done, 30000);
        DosReleaseMutexSem(heap->hsmAccess);
    });
    // Ensures that the holder owns the mutex before the allocation is tried.
    DosWaitEventSem(held, 5000);
    PVOID p = nullptr;
    EXPECT_EQ(AppMalloc(heap, 10, &p), kHeapLockFailed);
    EXPECT_EQ(heap->aSlots[0].pHeap, 0u);
    // Must come before the join, or the holder would sit out its 30 second wait.
    DosPostEventSem(done);
    holder.join();
    DosCloseEventSem(held);
    DosCloseEventSem(done);
    EXPECT_NE(b.Log("tw_debug.log").find("Failed to set memory semaphore - [640]"), std::string::npos);
}

TEST_F(HeapFixture, ManyThreadsAllocateAndFree) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<PVOID> mine;
            for (int i = 0; i < 300; ++i) {
                PVOID p = nullptr;
                // Sizes run from 8 to 207 and differ between threads at the same step.
                ULONG cb = 8 + (i * 13 + t) % 200;
                if (AppMalloc(heap, cb, &p) != kHeapOk) { ++failures; continue; }
                // Each thread fills its blocks with its own value, 1 to 4, so a block handed out
                // twice or overrun by another thread shows up in the check below.
                std::memset(p, t + 1, cb);
                mine.push_back(p);
                // Freeing the oldest block at every third step mixes frees with allocations. mine
                // cannot be empty here, since p was just added.
                if (i % 3 == 0) {
                    PVOID q = mine.front();
                    ULONG qcb = *reinterpret_cast<ULONG*>(static_cast<char*>(q) - 4);
                    for (ULONG k = 0; k < qcb; ++k) if (static_cast<unsigned char*>(q)[k] != t + 1) ++failures;
                    if (FreeAppMem(heap, q) != kHeapOk) ++failures;
                    mine.erase(mine.begin());
                }
            }
            for (PVOID p : mine) if (FreeAppMem(heap, p) != kHeapOk) ++failures;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, 0);
    // Once every thread has freed its remaining blocks, no slot may still hold a sub-heap.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heap->aSlots[i].pHeap, 0u);
}
