/*
 * Checks the queues through creation, writing, peeking, reading and closing, within one process.
 * Data pointers carry small numbers instead of addresses, so the order of reading can be compared
 * directly. Where a read has to block, a second thread is used and the test waits until the reader
 * is seen to be blocked before it goes on. A queue ends with its creator's close, while closing an
 * opened handle leaves it in place.
 */
#include "os2.h"
#include "os2/internal/ThreadIds.h"
#include "tests/support/WaitUntil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Read {
    ULONG data;
    ULONG request;
    BYTE priority;
};

// Reads without waiting until a read fails, which on a valid handle happens once the queue is
// empty.
std::vector<Read> Drain(HQUEUE hq) {
    std::vector<Read> out;
    REQUESTDATA req;
    ULONG cb;
    PVOID p;
    BYTE prio;
    while (DosReadQueue(hq, &req, &cb, &p, 0, DCWW_NOWAIT, &prio, 0) == NO_ERROR)
        out.push_back({ULONG(reinterpret_cast<uintptr_t>(p)), req.ulData, prio});
    return out;
}

void WriteThree(HQUEUE hq) {
    // The elements carry data 1, 2, 3 with priorities 1, 9, 5, so a priority queue returns 2, then
    // 3, then 1; the other kinds ignore these values.
    ULONG prio[] = {1, 9, 5};
    for (ULONG i = 0; i < 3; ++i)
        ASSERT_EQ(DosWriteQueue(hq, 100 + i, 4, reinterpret_cast<PVOID>(uintptr_t(i + 1)), prio[i]), NO_ERROR);
}

TEST(Queues, OrderFollowsTheQueueKind) {
    struct Case { ULONG kind; std::vector<ULONG> order; } cases[] = {
        {QUE_FIFO, {1, 2, 3}}, {QUE_LIFO, {3, 2, 1}}, {QUE_PRIORITY, {2, 3, 1}}};
    for (auto& c : cases) {
        HQUEUE hq;
        ASSERT_EQ(DosCreateQueue(&hq, c.kind, "\\QUEUES\\TEST\\ORDER"), NO_ERROR);
        WriteThree(hq);
        ULONG count = 0;
        DosQueryQueue(hq, &count);
        EXPECT_EQ(count, 3u);
        std::vector<ULONG> got;
        for (auto& r : Drain(hq)) got.push_back(r.data);
        EXPECT_EQ(got, c.order) << "kind " << c.kind;
        EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
    }
}

TEST(Queues, NoticeFromAnOpenedHandleReachesTheCreator) {
    HQUEUE owner, writer;
    ASSERT_EQ(DosCreateQueue(&owner, QUE_FIFO, "\\QUEUES\\TW\\NOTICE"), NO_ERROR);
    PID pid = 0;
    // The lower-case name must find the queue created in upper case.
    ASSERT_EQ(DosOpenQueue(&pid, &writer, "\\queues\\tw\\notice"), NO_ERROR);
    EXPECT_EQ(pid, ULONG(getpid()));
    // Taken before the thread starts, since inside it the call would give that thread's own id.
    const TID reader = os2::CurrentTid();
    std::atomic<bool> readerWasWaiting{false};
    std::thread editor([&] {
        // The notice comes while the creator waits for it.
        readerWasWaiting = twtest::WaitUntil([&] { return os2::ThreadBlocked(reader); });
        // Written even if the wait above failed: the read below then still ends, and the failure
        // shows in readerWasWaiting.
        DosWriteQueue(writer, 7, 0, nullptr, 0);
        DosCloseQueue(writer);
    });
    REQUESTDATA req;
    ULONG cb;
    PVOID p;
    BYTE prio;
    ASSERT_EQ(DosReadQueue(owner, &req, &cb, &p, 0, DCWW_WAIT, &prio, 0), NO_ERROR);
    EXPECT_EQ(req.ulData, 7u);
    EXPECT_EQ(req.pid, ULONG(getpid()));
    editor.join();
    EXPECT_TRUE(readerWasWaiting);
    // The writer's close left the queue to its creator.
    ULONG count;
    EXPECT_EQ(DosQueryQueue(owner, &count), NO_ERROR);
    EXPECT_EQ(DosCloseQueue(owner), NO_ERROR);
    // The creator's close removed the name along with the queue.
    EXPECT_EQ(DosOpenQueue(&pid, &writer, "\\QUEUES\\TW\\NOTICE"), ERROR_QUE_NAME_NOT_EXIST);
}

TEST(Queues, EmptyReadPostsTheSemaphoreOnTheNextWrite) {
    HQUEUE hq;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\TEST\\SEM"), NO_ERROR);
    HEV hev;
    DosCreateEventSem(nullptr, &hev, 0, FALSE);
    REQUESTDATA req;
    ULONG cb;
    PVOID p;
    // The read fails at once but leaves the semaphore with the queue, to be posted by a later
    // write.
    EXPECT_EQ(DosReadQueue(hq, &req, &cb, &p, 0, DCWW_NOWAIT, nullptr, hev), ERROR_QUE_EMPTY);
    // A wait of 0 just looks at the semaphore: it is not posted until something has been written.
    EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_TIMEOUT);
    DosWriteQueue(hq, 1, 0, nullptr, 0);
    EXPECT_EQ(DosWaitEventSem(hev, 0), NO_ERROR);
    DosCloseEventSem(hev);
    DosCloseQueue(hq);
}

TEST(Queues, PeekWalksAndReadTakesThePeekedElement) {
    HQUEUE hq;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\TEST\\PEEK"), NO_ERROR);
    WriteThree(hq);
    REQUESTDATA req;
    // Starting from 0, the first peek takes the head. Each peek stores the element it returned,
    // and the next moves on from there, so after two peeks this names the one with request 101.
    ULONG cb, element = 0;
    PVOID p;
    BYTE prio;
    ASSERT_EQ(DosPeekQueue(hq, &req, &cb, &p, &element, DCWW_NOWAIT, &prio, 0), NO_ERROR);
    EXPECT_EQ(req.ulData, 100u);
    ASSERT_EQ(DosPeekQueue(hq, &req, &cb, &p, &element, DCWW_NOWAIT, &prio, 0), NO_ERROR);
    EXPECT_EQ(req.ulData, 101u);
    ASSERT_EQ(DosReadQueue(hq, &req, &cb, &p, element, DCWW_NOWAIT, &prio, 0), NO_ERROR);
    EXPECT_EQ(req.ulData, 101u);
    // The element was taken by the read before, so its number no longer names anything, although
    // 100 and 102 are still queued.
    EXPECT_EQ(DosReadQueue(hq, &req, &cb, &p, element, DCWW_NOWAIT, &prio, 0), ERROR_QUE_ELEMENT_NOT_EXIST);
    EXPECT_EQ(DosPurgeQueue(hq), NO_ERROR);
    // Starts at 9 so that a count that was not filled in would not pass as zero.
    ULONG count = 9;
    DosQueryQueue(hq, &count);
    EXPECT_EQ(count, 0u);
    DosCloseQueue(hq);
}

TEST(Queues, BadCallsAreRefused) {
    HQUEUE hq;
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "NOQUEUE"), ERROR_QUE_INVALID_NAME);
    // 3 is none of the three kinds of queue.
    EXPECT_EQ(DosCreateQueue(&hq, 3, "\\QUEUES\\X"), ERROR_QUE_INVALID_PRIORITY);
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\X"), NO_ERROR);
    HQUEUE again;
    EXPECT_EQ(DosCreateQueue(&again, QUE_FIFO, "\\QUEUES\\x"), ERROR_QUE_DUPLICATE);
    // Priorities run from 0 to 15, so 16 is the first one refused.
    EXPECT_EQ(DosWriteQueue(hq, 0, 0, nullptr, 16), ERROR_QUE_INVALID_PRIORITY);
    DosCloseQueue(hq);
    EXPECT_EQ(DosWriteQueue(hq, 0, 0, nullptr, 0), ERROR_QUE_INVALID_HANDLE);
    EXPECT_EQ(DosCloseQueue(hq), ERROR_QUE_INVALID_HANDLE);
}

TEST(Queues, OwnerCloseEndsABlockedRead) {
    HQUEUE owner, other;
    ASSERT_EQ(DosCreateQueue(&owner, QUE_FIFO, "\\QUEUES\\TEST\\END"), NO_ERROR);
    PID pid;
    ASSERT_EQ(DosOpenQueue(&pid, &other, "\\QUEUES\\TEST\\END"), NO_ERROR);
    std::atomic<APIRET> rc{0};
    std::atomic<TID> readerTid{0};
    std::thread reader([&] {
        readerTid = os2::CurrentTid();
        REQUESTDATA req;
        ULONG cb;
        PVOID p;
        rc = DosReadQueue(other, &req, &cb, &p, 0, DCWW_WAIT, nullptr, 0);
    });
    // The id is 0 until the reader has stored it, so that is checked first. Closing before the
    // reader blocks would test a read on a closed queue instead of the waking of a waiting one.
    EXPECT_TRUE(twtest::WaitUntil([&] { return readerTid != 0 && os2::ThreadBlocked(readerTid); }));
    DosCloseQueue(owner);
    reader.join();
    EXPECT_EQ(rc.load(), ERROR_QUE_INVALID_HANDLE);
    // The opened handle is closed separately, after the reader that used it has ended.
    DosCloseQueue(other);
}

}  // namespace
