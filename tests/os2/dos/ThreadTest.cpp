/*
 * Checks thread creation, ids, suspension, killing, priority and process exit. The small thread
 * functions at the top are started with DosCreateThread and report through an atomic or an event
 * passed as their single argument, which the test keeps alive until the thread has ended. Where a
 * test needs a thread to be blocked first, it polls ThreadBlocked instead of trusting a delay.
 * Ending the whole process cannot be tried inside the test program, so that case runs a separate
 * program and judges its exit status and output.
 */
#include "os2.h"
#include "os2/internal/ThreadIds.h"
#include "tests/support/WaitUntil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <thread>

// POSIX leaves the declaration of this variable to the program; it hands the test's environment on
// to the spawned process.
extern char** environ;

namespace {

// Reads the id through the thread's own info block and not through CurrentTid, so a test can
// compare it with the id DosCreateThread returned.
void APIENTRY StoreTid(ULONG_PTR arg) {
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    reinterpret_cast<std::atomic<ULONG>*>(arg)->store(tib->tib_ptib2->tib2_ultid);
}

void APIENTRY WaitOnEvent(ULONG_PTR arg) { DosWaitEventSem(HEV(arg), SEM_INDEFINITE_WAIT); }

// Never returns by itself. The repeated sleep gives DosKillThread a blocking call at which to end
// the thread.
void APIENTRY SleepForever(ULONG_PTR) {
    for (;;) DosSleep(1000);
}

void APIENTRY ExitEarly(ULONG_PTR arg) {
    reinterpret_cast<std::atomic<int>*>(arg)->store(1);
    DosExit(EXIT_THREAD, 0);
    // Reached only if DosExit came back, so a final state of 2 would reveal that.
    reinterpret_cast<std::atomic<int>*>(arg)->store(2);
}

TEST(Threads, MainThreadIsOne) { EXPECT_EQ(os2::CurrentTid(), 1u); }

TEST(Threads, CreatedThreadSeesItsOwnIdInItsInfoBlock) {
    std::atomic<ULONG> seen{0};
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, StoreTid, ULONG_PTR(&seen), CREATE_READY, 8192), NO_ERROR);
    EXPECT_GE(tid, 2u);
    DosWaitThread(&tid, DCWW_WAIT);
    EXPECT_EQ(seen.load(), tid);
}

// The event keeps both threads alive together, which forces two different ids. After both have
// ended, a new thread must get the lower one: if they were 2 and 3, it gets 2.
TEST(Threads, IdOfAnEndedThreadIsReused) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    TID first = 0, second = 0;
    ASSERT_EQ(DosCreateThread(&first, WaitOnEvent, hev, CREATE_READY, 8192), NO_ERROR);
    ASSERT_EQ(DosCreateThread(&second, WaitOnEvent, hev, CREATE_READY, 8192), NO_ERROR);
    EXPECT_NE(first, second);
    // One post is enough for two waiters, because the event stays posted until it is reset.
    DosPostEventSem(hev);
    TID w = first;
    DosWaitThread(&w, DCWW_WAIT);
    w = second;
    DosWaitThread(&w, DCWW_WAIT);
    TID again = 0;
    std::atomic<ULONG> seen{0};
    ASSERT_EQ(DosCreateThread(&again, StoreTid, ULONG_PTR(&seen), CREATE_READY, 8192), NO_ERROR);
    EXPECT_EQ(again, std::min(first, second));
    DosWaitThread(&again, DCWW_WAIT);
    DosCloseEventSem(hev);
}

// A thread not made by DosCreateThread gets its id when it first asks. By the time join returns,
// that id must no longer count as alive.
TEST(Threads, ForeignThreadGetsAnIdOnFirstAskAndGivesItBack) {
    TID seen = 0;
    std::thread([&] { seen = os2::CurrentTid(); }).join();
    EXPECT_GE(seen, 2u);
    EXPECT_FALSE(os2::ThreadAlive(seen));
}

TEST(Threads, SuspendedThreadStartsOnlyWhenResumed) {
    std::atomic<ULONG> seen{0};
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, StoreTid, ULONG_PTR(&seen), CREATE_SUSPENDED, 8192), NO_ERROR);
    // Gives a thread that wrongly started time to store its id, which would show as a nonzero
    // value.
    DosSleep(50);
    EXPECT_EQ(seen.load(), 0u);
    // DosWaitThread takes the id by pointer, so a copy keeps tid intact for the final comparison.
    TID w = tid;
    EXPECT_EQ(DosWaitThread(&w, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    EXPECT_EQ(DosResumeThread(tid), NO_ERROR);
    DosWaitThread(&w, DCWW_WAIT);
    EXPECT_EQ(seen.load(), tid);
}

TEST(Threads, WaitForAnyThreadReportsWhichEnded) {
    std::atomic<ULONG> seen{0};
    TID tid = 0;
    // Created suspended so that it cannot end before the main thread waits. The resumer lets it go
    // once the main thread is seen blocked.
    ASSERT_EQ(DosCreateThread(&tid, StoreTid, ULONG_PTR(&seen), CREATE_SUSPENDED, 8192), NO_ERROR);
    const TID waiter = os2::CurrentTid();
    std::atomic<bool> resumedWhileWaiting{false};
    std::thread resumer([&] {
        resumedWhileWaiting = twtest::WaitUntil([&] { return os2::ThreadBlocked(waiter); });
        DosResumeThread(tid);
    });
    // Zero asks for whichever thread ends next, and the call writes that thread's id back.
    TID any = 0;
    EXPECT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(any, tid);
    resumer.join();
    EXPECT_TRUE(resumedWhileWaiting);
}

TEST(Threads, KillEndsAThreadAtItsSleep) {
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, SleepForever, 0, CREATE_READY, 8192), NO_ERROR);
    ASSERT_TRUE(twtest::WaitUntil([&] { return os2::ThreadBlocked(tid); }));
    EXPECT_EQ(DosKillThread(tid), NO_ERROR);
    // Only the kill ends a thread that sleeps forever.
    EXPECT_TRUE(twtest::WaitUntil([&] { return !os2::ThreadAlive(tid); }));
    TID w = tid;
    // Once a killed thread is gone its id is unknown, so even a poll is refused.
    EXPECT_EQ(DosWaitThread(&w, DCWW_NOWAIT), ERROR_INVALID_THREADID);
}

TEST(Threads, KillEndsAThreadBlockedOnASemaphore) {
    HEV hev;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, WaitOnEvent, hev, CREATE_READY, 8192), NO_ERROR);
    ASSERT_TRUE(twtest::WaitUntil([&] { return os2::ThreadBlocked(tid); }));
    EXPECT_EQ(DosKillThread(tid), NO_ERROR);
    // The event is never posted: only the kill ends the wait.
    EXPECT_TRUE(twtest::WaitUntil([&] { return !os2::ThreadAlive(tid); }));
    TID w = tid;
    EXPECT_EQ(DosWaitThread(&w, DCWW_NOWAIT), ERROR_INVALID_THREADID);
    // Closing succeeds, so the killed thread no longer counts as a waiter; a remaining one would
    // give ERROR_SEM_BUSY.
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
}

TEST(Threads, ExitThreadSkipsTheRest) {
    std::atomic<int> state{0};
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, ExitEarly, ULONG_PTR(&state), CREATE_READY, 8192), NO_ERROR);
    DosWaitThread(&tid, DCWW_WAIT);
    EXPECT_EQ(state.load(), 1);
}

TEST(Threads, BadIdsAreRefused) {
    TID none = 4000;
    EXPECT_EQ(DosWaitThread(&none, DCWW_WAIT), ERROR_INVALID_THREADID);
    TID self = os2::CurrentTid();
    // A thread waiting for itself could never finish, so the call refuses at once.
    EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosKillThread(1), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosKillThread(4000), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosResumeThread(4000), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosCreateThread(nullptr, StoreTid, 0, 0, 8192), ERROR_INVALID_PARAMETER);
}

TEST(Threads, PriorityIsRecordedAndClamped) {
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 5, 0), NO_ERROR);
    // The class is in the high byte and the level in the low one: class 2 with level 5 gives
    // 0x0205.
    EXPECT_EQ(tib->tib_ptib2->tib2_ulpri, 0x0205u);
    // The class is kept and the delta applied to the current level: 5 - 31 is below zero, so the
    // level stops at 0 and the value becomes 0x0200.
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, -31, 0), NO_ERROR);
    EXPECT_EQ(tib->tib_ptib2->tib2_ulpri, 0x0200u);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, 9, 0, 0), ERROR_INVALID_PCLASS);
    // Deltas reach from -31 to 31, so 32 is just outside.
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 32, 0), ERROR_INVALID_PDELTA);
    EXPECT_EQ(DosSetPriority(7, PRTYC_REGULAR, 0, 0), ERROR_INVALID_SCOPE);
}

TEST(Threads, InfoBlocksGiveProcessAndStack) {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
    EXPECT_EQ(pib->pib_ulpid, ULONG(getpid()));
    int local = 0;
    // tib_pstack is the low end of the stack and tib_pstacklimit the high end, so a local variable
    // must lie between them.
    EXPECT_LE(tib->tib_pstack, static_cast<void*>(&local));
    EXPECT_GT(tib->tib_pstacklimit, static_cast<void*>(&local));
    EXPECT_NE(pib->pib_pchcmd[0], '\0');
}

// Runs the exit program with a time limit; its exit status (-1: it hung,
// 128+n: signal n) and what it printed.
std::pair<int, std::string> RunExitWorker(int code) {
    char outPath[] = "/tmp/exit_worker_XXXXXX";
    int fd = mkstemp(outPath);
    if (fd < 0) return {-2, "mkstemp failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to the same file, so the returned text holds both.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    std::string codeText = std::to_string(code);
    char* argv[] = {const_cast<char*>(EXIT_WORKER), codeText.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, EXIT_WORKER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    // Stays -2 if the program could not be started, which matches none of the codes under test.
    int result = -2;
    if (rc == 0) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child runs, so this polls for up to 60 seconds
        // and a hang cannot block the test.
        bool ended = twtest::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60));
        if (!ended) {
            kill(pid, SIGKILL);
            // Collects the killed child so that it does not remain as a zombie.
            waitpid(pid, nullptr, 0);
            result = -1;
        } else {
            // An exit with 7 gives 7, while an end by signal 11 gives 139.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    std::ifstream in(outPath);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(outPath);
    return {result, text};
}

// DosExit(EXIT_PROCESS) from a worker thread ends the process with its code
// at once, whatever the main thread is doing, and what was printed before
// reaches its reader.
TEST(Threads, ExitProcessFromAWorkerEndsTheProcessWithItsCode) {
    // Zero is tried along with nonzero codes. As it is also the status of a normal end, the output
    // checks must show that the worker ended the process before main finished.
    for (int code : {7, 0, 3}) {
        auto [status, text] = RunExitWorker(code);
        EXPECT_EQ(status, code) << "(-1: it hung)\n" << text;
        EXPECT_NE(text.find("worker: ending the process with " + std::to_string(code)), std::string::npos) << text;
        EXPECT_EQ(text.find("main: done"), std::string::npos) << text;
    }
}

}  // namespace
