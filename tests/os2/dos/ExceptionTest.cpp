/*
 * Checks that hardware faults and raised exceptions reach the thread's chain of registered
 * handlers. The fault tests run a function on a worker thread, which registers a handler, sets a
 * recovery point and then faults; the handler notes what it saw through the shared pointer seen
 * and jumps back to the recovery point. Other tests let a handler continue execution with a
 * changed context, or count handler calls to prove the order of the chain. The last one forks,
 * because the signal it sends is expected to end the process.
 */
#include "os2.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Written by the handler on the worker thread and read by the test's thread, hence the atomics.
struct FaultSeen {
    std::atomic<ULONG> number{0};
    std::atomic<ULONG_PTR> info0{0};
    std::atomic<ULONG_PTR> info1{0};
    std::atomic<bool> recovered{false};
    std::atomic<bool> haveRegisters{false};
};
// Handlers are plain functions with no argument for test data, so they reach the running test's
// state through this. It is null outside an Exceptions test.
FaultSeen* seen = nullptr;

ULONG APIENTRY RecoverHandler(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD reg, PCONTEXTRECORD ctx,
                              PVOID) {
    // Handlers are called again while the chain is unwound. Such a call is no new fault, so it
    // must neither overwrite the record nor resume a second time.
    if (report->fHandlerFlags & (EH_UNWINDING | EH_EXIT_UNWIND)) return XCPT_CONTINUE_SEARCH;
    seen->number = report->ExceptionNum;
    seen->info0 = report->ExceptionInfo[0];
    seen->info1 = report->ExceptionInfo[1];
    seen->haveRegisters = (ctx->ContextFlags & CONTEXT_CONTROL) && ctx->ctx_RegEip != 0 && ctx->ctx_RegEsp != 0;
    // The cast relies on reg standing at the start of RECOVERYREGISTRATION. The call does not come
    // back: DosSetRecoveryPoint returns a second time, now with 1.
    DosResumeAtRecoveryPoint(reinterpret_cast<PRECOVERYREGISTRATION>(reg), 1);
}

// An address that is never mapped, and that the sanitizers do not flag
// before the hardware does.
int* WildPointer() {
    // Being volatile, the address is read at run time, so the compiler cannot reason about a
    // constant bad pointer.
    static volatile uintptr_t address = 0x10;
    return reinterpret_cast<int*>(address);
}

void APIENTRY WriteToWildPointer(ULONG_PTR) {
    RECOVERYREGISTRATION rr = {};
    rr.reg.ExceptionHandler = RecoverHandler;
    ASSERT_EQ(DosSetExceptionHandler(&rr.reg), NO_ERROR);
    // Returns 0 when the point is set and the handler's 1 after a fault, so this branch is the way
    // back from the write below.
    if (DosSetRecoveryPoint(&rr) != 0) {
        seen->recovered = true;
        DosUnsetExceptionHandler(&rr.reg);
        return;
    }
    *WildPointer() = 1;
    DosUnsetExceptionHandler(&rr.reg);
}

volatile int recursionLimit = 1 << 30;  // never reached: the stack ends first

// The volatile frame and the addition after the call keep each level on the stack. At 512 bytes or
// more a level, 128 levels use up the 65536 bytes RunOnWorker asks for.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth > recursionLimit) return 0;
    return Recurse(depth + 1) + frame[0];
}

void APIENTRY OverflowTheStack(ULONG_PTR) {
    RECOVERYREGISTRATION rr = {};
    rr.reg.ExceptionHandler = RecoverHandler;
    DosSetExceptionHandler(&rr.reg);
    if (DosSetRecoveryPoint(&rr) != 0) {
        seen->recovered = true;
        DosUnsetExceptionHandler(&rr.reg);
        return;
    }
    Recurse(0);
}

#if defined(__x86_64__)
void APIENTRY DivideByZero(ULONG_PTR) {
    RECOVERYREGISTRATION rr = {};
    rr.reg.ExceptionHandler = RecoverHandler;
    DosSetExceptionHandler(&rr.reg);
    if (DosSetRecoveryPoint(&rr) != 0) {
        seen->recovered = true;
        DosUnsetExceptionHandler(&rr.reg);
        return;
    }
    int result;
    // Divides 7 by 0 in assembly, since in C++ the division would be undefined and the compiler
    // could drop it. cltd extends the dividend into edx, which idivl needs.
    __asm__ volatile("movl $7, %%eax\n\tcltd\n\txorl %%ecx, %%ecx\n\tidivl %%ecx" : "=a"(result) : : "ecx", "edx");
    (void)result;
}
#endif

void RunOnWorker(PFNTHREAD fn) {
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, fn, 0, CREATE_READY, 65536), NO_ERROR);
    // A short thread may be gone before the wait begins, so an unknown thread id also counts as
    // finished.
    APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
    ASSERT_TRUE(rc == NO_ERROR || rc == ERROR_INVALID_THREADID);
}

class Exceptions : public ::testing::Test {
protected:
    void SetUp() override { seen = &state; }
    void TearDown() override { seen = nullptr; }
    FaultSeen state;
};

TEST_F(Exceptions, WorkerRecoversFromARealAccessViolation) {
    RunOnWorker(WriteToWildPointer);
    EXPECT_TRUE(state.recovered);
    EXPECT_EQ(state.number.load(), XCPT_ACCESS_VIOLATION);
    // For an access violation the first value is the kind of access and the second the address,
    // here the 0x10 of WildPointer.
    EXPECT_EQ(state.info0.load(), XCPT_WRITE_ACCESS);
    EXPECT_EQ(state.info1.load(), 0x10u);
    EXPECT_TRUE(state.haveRegisters);
}

TEST_F(Exceptions, WorkerRecoversFromStackOverflow) {
    RunOnWorker(OverflowTheStack);
    EXPECT_TRUE(state.recovered);
    EXPECT_EQ(state.number.load(), XCPT_ACCESS_VIOLATION);
}

#if defined(__x86_64__)
TEST_F(Exceptions, IntegerDivisionByZeroHasItsOwnNumber) {
    RunOnWorker(DivideByZero);
    EXPECT_TRUE(state.recovered);
    EXPECT_EQ(state.number.load(), XCPT_INTEGER_DIVIDE_BY_ZERO);
}

ULONG APIENTRY SkipUd2(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD, PCONTEXTRECORD ctx, PVOID) {
    if (report->ExceptionNum != XCPT_ILLEGAL_INSTRUCTION) return XCPT_CONTINUE_SEARCH;
    ctx->ctx_RegEip += 2;  // ud2 is two bytes long
    return XCPT_CONTINUE_EXECUTION;
}

// Runs on the test's own thread with no recovery point. Execution goes on only because the changed
// instruction pointer is put back; otherwise the same ud2 would fault again.
TEST_F(Exceptions, ContinueExecutionResumesWithTheChangedContext) {
    EXCEPTIONREGISTRATIONRECORD reg = {nullptr, SkipUd2};
    ASSERT_EQ(DosSetExceptionHandler(&reg), NO_ERROR);
    __asm__ volatile("ud2");
    EXPECT_EQ(DosUnsetExceptionHandler(&reg), NO_ERROR);
}
#endif

// Each kind of call adds its own digit: 1 for PassItOn, 10 for the exception taken, 100 for
// TakeUserException while unwinding.
std::atomic<int> calls{0};
ULONG APIENTRY PassItOn(PEXCEPTIONREPORTRECORD, PEXCEPTIONREGISTRATIONRECORD, PCONTEXTRECORD, PVOID) {
    calls += 1;
    return XCPT_CONTINUE_SEARCH;
}
ULONG APIENTRY TakeUserException(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD, PCONTEXTRECORD,
                                 PVOID) {
    if (report->fHandlerFlags & EH_UNWINDING) { calls += 100; return XCPT_CONTINUE_SEARCH; }
    if (report->ExceptionNum != 0xE0001234) return XCPT_CONTINUE_SEARCH;
    calls += 10;
    return XCPT_CONTINUE_EXECUTION;
}

TEST_F(Exceptions, RaisedExceptionWalksTheChainFromTheHead) {
    calls = 0;
    EXCEPTIONREGISTRATIONRECORD outer = {nullptr, TakeUserException};
    EXCEPTIONREGISTRATIONRECORD inner = {nullptr, PassItOn};
    ASSERT_EQ(DosSetExceptionHandler(&outer), NO_ERROR);
    ASSERT_EQ(DosSetExceptionHandler(&inner), NO_ERROR);
    // A record has a single link to the next handler, so one already in the chain is refused.
    EXPECT_EQ(DosSetExceptionHandler(&inner), ERROR_INVALID_PARAMETER);
    EXCEPTIONREPORTRECORD report = {};
    report.ExceptionNum = 0xE0001234;
    EXPECT_EQ(DosRaiseException(&report), NO_ERROR);
    // PassItOn as the head adds 1 and passes on, then the outer handler adds 10 and ends the
    // search.
    EXPECT_EQ(calls.load(), 11);
    PTIB tib;
    DosGetInfoBlocks(&tib, nullptr);
    EXPECT_EQ(tib->tib_pexchain, &inner);
    EXPECT_EQ(DosUnsetExceptionHandler(&inner), NO_ERROR);
    EXPECT_EQ(DosUnsetExceptionHandler(&inner), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(tib->tib_pexchain, &outer);
    // Unwinding to the end of the chain calls the one handler left, taking 11 to 111, and removes
    // it, so outer needs no unset.
    EXPECT_EQ(DosUnwindException(END_OF_CHAIN, nullptr, nullptr), NO_ERROR);
    EXPECT_EQ(calls.load(), 111);
    EXPECT_EQ(tib->tib_pexchain, END_OF_CHAIN);
}

}  // namespace

namespace {

ULONG APIENTRY RecoverAnything(PEXCEPTIONREPORTRECORD, PEXCEPTIONREGISTRATIONRECORD reg, PCONTEXTRECORD, PVOID) {
    DosResumeAtRecoveryPoint(reinterpret_cast<PRECOVERYREGISTRATION>(reg), 1);
}

// A SIGSEGV sent with kill() is no fault of the thread: the chain does not
// see it and the process ends as it would without handlers.
TEST(ExceptionSignals, SentSignalIsNotTakenForAFault) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RECOVERYREGISTRATION rr = {};
        rr.reg.ExceptionHandler = RecoverAnything;
        DosSetExceptionHandler(&rr.reg);
        // 42 tells the parent that the handler saw the signal, 43 below that the signal did not
        // end the process.
        if (DosSetRecoveryPoint(&rr) != 0) _exit(42);
        kill(getpid(), SIGSEGV);
        _exit(43);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Rules out just those two codes, so death by the signal passes, and so does another exit
    // code, such as one from a sanitizer.
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 42 || WEXITSTATUS(status) == 43)) << status;
}

}  // namespace
