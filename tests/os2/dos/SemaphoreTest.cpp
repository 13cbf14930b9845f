/*
 * Exercises event, mutex and muxwait semaphores through the Dos calls, checking return codes, post
 * counts and ownership. Each test creates its own semaphores and closes them at its end, so the
 * tests share no state. Blocking cases use a helper thread that posts, requests or waits while the
 * main thread looks on, and the helper is joined before the handles it uses are finally closed.
 * Waits expected to succeed get long limits, so a slow machine does not fail them, while waits
 * expected to time out are kept short.
 */
#include "os2.h"
#include "os2/internal/ThreadIds.h"
#include "tests/support/WaitUntil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock cannot distort a measured wait. The result
// is truncated to whole milliseconds.
long ElapsedMs(Clock::time_point since) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(EventSem, PostResetAndCounts) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    ULONG count = 9;
    // Resetting an event that is not posted reports that as a status, yet still writes the count:
    // the 9 put there beforehand must become 0.
    EXPECT_EQ(DosResetEventSem(hev, &count), ERROR_ALREADY_RESET);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
    // A post on an already posted event counts as well, so the query below sees 2 although this
    // call does not return NO_ERROR.
    EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosQueryEventSem(hev, &count), NO_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), NO_ERROR);
    // The successful wait above left the event posted, otherwise this would be
    // ERROR_ALREADY_RESET. The count handed back is the one from before the reset.
    EXPECT_EQ(DosResetEventSem(hev, &count), NO_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
    EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
}

TEST(EventSem, WaitTimesOut) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    auto start = Clock::now();
    EXPECT_EQ(DosWaitEventSem(hev, 60), ERROR_TIMEOUT);
    // The limit is 5 ms under the requested 60 to allow for timer granularity and the truncation
    // in ElapsedMs.
    EXPECT_GE(ElapsedMs(start), 55);
    DosCloseEventSem(hev);
}

TEST(EventSem, PostFromAnotherThreadEndsTheWait) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    // The delay makes it likely that the wait has begun before the post. If it has not, the test
    // still passes, since the event stays posted.
    std::thread poster([&] { DosSleep(20); DosPostEventSem(hev); });
    EXPECT_EQ(DosWaitEventSem(hev, 30000), NO_ERROR);
    poster.join();
    DosCloseEventSem(hev);
}

TEST(EventSem, CloseWhileWaitedOnIsBusy) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    // With no name given, DosOpenEventSem takes the handle to open from this variable, so it must
    // be set first.
    HEV extra = hev;
    ASSERT_EQ(DosOpenEventSem(nullptr, &extra), NO_ERROR);  // a spare open while probing
    std::thread waiter([&] { DosWaitEventSem(hev, 30000); });
    APIRET rc = NO_ERROR;
    auto start = Clock::now();
    // Until the waiter blocks, a close only drops the spare open: take it again.
    while ((rc = DosCloseEventSem(hev)) == NO_ERROR && ElapsedMs(start) < 20000) {
        ASSERT_EQ(DosOpenEventSem(nullptr, &extra), NO_ERROR);
        DosSleep(1);
    }
    EXPECT_EQ(rc, ERROR_SEM_BUSY);
    // Must come before the join, or the waiter would sit out its 30 seconds.
    DosPostEventSem(hev);
    waiter.join();
    // The refused close dropped nothing, so two opens are left, one from the create and one spare.
    // Two closes succeed and the third finds no such handle.
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
}

TEST(EventSem, NamedOpenAndCloseCount) {
    HEV a, b = 0, c = 0;
    // TRUE creates the event already posted, which the zero wait further down depends on.
    ASSERT_EQ(DosCreateEventSem("\\SEM32\\TEST\\EV", &a, 0, TRUE), NO_ERROR);
    // Names are compared without regard to case, and the open below shows that forward slashes
    // match backslashes too.
    EXPECT_EQ(DosCreateEventSem("\\sem32\\test\\ev", &c, 0, FALSE), ERROR_DUPLICATE_NAME);
    ASSERT_EQ(DosOpenEventSem("/SEM32/Test/Ev", &b), NO_ERROR);
    EXPECT_EQ(a, b);
    EXPECT_EQ(DosCloseEventSem(a), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(b, 0), NO_ERROR);  // still open once
    EXPECT_EQ(DosCloseEventSem(b), NO_ERROR);
    // The last close removed the name along with the semaphore, so it can no longer be opened.
    EXPECT_EQ(DosOpenEventSem("\\SEM32\\TEST\\EV", &b), ERROR_SEM_NOT_FOUND);
    EXPECT_EQ(DosCreateEventSem("NOPREFIX", &c, 0, FALSE), ERROR_INVALID_NAME);
    // The old handle value is just as dead as the name.
    c = a;
    EXPECT_EQ(DosOpenEventSem(nullptr, &c), ERROR_INVALID_HANDLE);
}

TEST(MutexSem, NestsOnTheOwnerAndRefusesOthers) {
    HMTX hmtx;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(hmtx), ERROR_NOT_OWNER);
    EXPECT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT), NO_ERROR);
    PID pid;
    TID tid;
    ULONG count;
    ASSERT_EQ(DosQueryMutexSem(hmtx, &pid, &tid, &count), NO_ERROR);
    // The query names the owner by process and thread. The test runs on the main thread, whose id
    // is 1, and its two requests give a nesting count of 2.
    EXPECT_EQ(pid, ULONG(getpid()));
    EXPECT_EQ(tid, 1u);
    EXPECT_EQ(count, 2u);
    APIRET other = 0, otherRelease = 0;
    // Joined at once, so the two plain result variables can be read below without a lock.
    std::thread([&] {
        other = DosRequestMutexSem(hmtx, 50);
        otherRelease = DosReleaseMutexSem(hmtx);
    }).join();
    EXPECT_EQ(other, ERROR_TIMEOUT);
    EXPECT_EQ(otherRelease, ERROR_NOT_OWNER);
    EXPECT_EQ(DosCloseMutexSem(hmtx), ERROR_SEM_BUSY);
    // One release for each of the two requests: after the second the mutex has no owner, shown as
    // thread id 0, and the close that was busy a moment ago succeeds.
    EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
    ASSERT_EQ(DosQueryMutexSem(hmtx, &pid, &tid, &count), NO_ERROR);
    EXPECT_EQ(tid, 0u);
    EXPECT_EQ(DosCloseMutexSem(hmtx), NO_ERROR);
}

TEST(MutexSem, HandsOverWhenReleased) {
    HMTX hmtx;
    // TRUE makes the creating thread the owner from the start, so the taker has to wait.
    ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, TRUE), NO_ERROR);
    // Starts at 1, which differs from NO_ERROR, so an unfinished request can be told from a
    // granted one.
    std::atomic<APIRET> got{1};
    std::atomic<TID> takerTid{0};
    std::thread taker([&] {
        // Published before the request, because the main thread needs the id to ask whether this
        // thread is blocked.
        takerTid = os2::CurrentTid();
        got = DosRequestMutexSem(hmtx, 30000);
        DosReleaseMutexSem(hmtx);
    });
    // The taker waits on the mutex before it is released.
    EXPECT_TRUE(twtest::WaitUntil([&] { return takerTid != 0 && os2::ThreadBlocked(takerTid); }));
    EXPECT_EQ(got.load(), 1u);
    EXPECT_EQ(DosReleaseMutexSem(hmtx), NO_ERROR);
    taker.join();
    EXPECT_EQ(got.load(), NO_ERROR);
    DosCloseMutexSem(hmtx);
}

TEST(MutexSem, OwnerEndingMarksItDead) {
    HMTX hmtx;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &hmtx, 0, FALSE), NO_ERROR);
    // The thread takes the mutex and ends without releasing it.
    std::thread([&] { DosRequestMutexSem(hmtx, 0); }).join();
    EXPECT_EQ(DosRequestMutexSem(hmtx, 1000), ERROR_SEM_OWNER_DIED);
    // A mutex held by this thread would answer ERROR_SEM_BUSY here, so the request that reported
    // the dead owner left it closable.
    EXPECT_EQ(DosCloseMutexSem(hmtx), NO_ERROR);
}

TEST(MuxWaitSem, AnyReturnsTheUserValueOfThePostedEvent) {
    HEV ev[3];
    SEMRECORD rec[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DosCreateEventSem(nullptr, &ev[i], 0, FALSE), NO_ERROR);
        // User values 100 to 102 differ from the indexes, so a returned index would not pass for a
        // user value.
        rec[i] = {ev[i], ULONG(100 + i)};
    }
    HMUX mux;
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 3, rec, DCMW_WAIT_ANY), NO_ERROR);
    ULONG user = 0;
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 30, &user), ERROR_TIMEOUT);
    std::thread poster([&] { DosSleep(20); DosPostEventSem(ev[2]); });
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 30000, &user), NO_ERROR);
    EXPECT_EQ(user, 102u);
    poster.join();
    // The event is still posted, so only taking it off the list makes the next poll time out.
    EXPECT_EQ(DosDeleteMuxWaitSem(mux, ev[2]), NO_ERROR);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), ERROR_TIMEOUT);
    // On input n is the room in records. One is too few for the two left, so the call writes 2
    // back, and the second call passes that on as its room.
    ULONG n = 1, attr = 0;
    SEMRECORD out[3];
    EXPECT_EQ(DosQueryMuxWaitSem(mux, &n, out, &attr), ERROR_PARAM_TOO_SMALL);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(DosQueryMuxWaitSem(mux, &n, out, &attr), NO_ERROR);
    EXPECT_EQ(out[1].ulUser, 101u);
    EXPECT_EQ(attr, ULONG(DCMW_WAIT_ANY));
    EXPECT_EQ(DosCloseMuxWaitSem(mux), NO_ERROR);
    for (HEV h : ev) DosCloseEventSem(h);
}

TEST(MuxWaitSem, AllWaitsForEveryEvent) {
    HEV ev[2];
    SEMRECORD rec[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DosCreateEventSem(nullptr, &ev[i], 0, FALSE), NO_ERROR);
        rec[i] = {ev[i], ULONG(i + 1)};
    }
    HMUX mux;
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 2, rec, DCMW_WAIT_ALL), NO_ERROR);
    ULONG user = 0;
    // One posted event out of two must not satisfy the wait.
    DosPostEventSem(ev[0]);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 30, &user), ERROR_TIMEOUT);
    std::thread poster([&] { DosSleep(20); DosPostEventSem(ev[1]); });
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 30000, &user), NO_ERROR);
    poster.join();
    DosCloseMuxWaitSem(mux);
    for (HEV h : ev) DosCloseEventSem(h);
}

TEST(MuxWaitSem, AllTakesEveryMutexAtOnce) {
    HMTX m[2];
    SEMRECORD rec[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DosCreateMutexSem(nullptr, &m[i], 0, FALSE), NO_ERROR);
        rec[i] = {m[i], ULONG(i)};
    }
    HMUX mux;
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 2, rec, DCMW_WAIT_ALL), NO_ERROR);
    ULONG user;
    // A zero wait suffices because both mutexes are free. The loop below then finds thread 1 as
    // owner of each, and the releases succeed.
    ASSERT_EQ(DosWaitMuxWaitSem(mux, 0, &user), NO_ERROR);
    PID pid;
    TID tid;
    ULONG count;
    for (HMTX h : m) {
        DosQueryMutexSem(h, &pid, &tid, &count);
        EXPECT_EQ(tid, 1u);
        EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    }
    DosCloseMuxWaitSem(mux);
    for (HMTX h : m) DosCloseMutexSem(h);
}

TEST(MuxWaitSem, BadListsAreRefused) {
    HEV ev;
    HMTX mtx;
    DosCreateEventSem(nullptr, &ev, 0, FALSE);
    DosCreateMutexSem(nullptr, &mtx, 0, FALSE);
    HMUX mux;
    // A list holds either events or mutexes, not both.
    SEMRECORD mixed[2] = {{ev, 0}, {mtx, 1}};
    EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 2, mixed, DCMW_WAIT_ANY), ERROR_WRONG_TYPE);
    // Different user values do not excuse listing the same handle twice.
    SEMRECORD twice[2] = {{ev, 0}, {ev, 1}};
    EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 2, twice, DCMW_WAIT_ANY), ERROR_DUPLICATE_HANDLE);
    SEMRECORD bad[1] = {{0x7777777, 0}};
    EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 1, bad, DCMW_WAIT_ANY), ERROR_INVALID_HANDLE);
    // A count of 1 leaves the duplicate record out, so the refusal comes from combining both wait
    // modes.
    EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 1, twice, DCMW_WAIT_ANY | DCMW_WAIT_ALL), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 0, nullptr, DCMW_WAIT_ANY), NO_ERROR);
    ULONG user;
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), ERROR_EMPTY_MUXWAIT);
    // An empty list takes either kind. Once this mutex is in, the event is the wrong type.
    EXPECT_EQ(DosAddMuxWaitSem(mux, &mixed[1]), NO_ERROR);
    EXPECT_EQ(DosAddMuxWaitSem(mux, &mixed[0]), ERROR_WRONG_TYPE);
    DosCloseMuxWaitSem(mux);
    DosCloseEventSem(ev);
    DosCloseMutexSem(mtx);
}

}  // namespace
