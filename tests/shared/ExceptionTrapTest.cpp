// A worker trapped by a real SIGSEGV: its report lands in "tw_except.log",
// the user is told, and the thread ends while the process goes on. The
// report's kind lines are checked from synthetic reports.
#include "tests/shared/Blocks.h"
#include "shared/ExceptionTrap.h"
#include "shared/ThreadTable.h"
#include <gtest/gtest.h>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

using twtest::TestBlocks;

namespace {

// Exercises the exception trap at two levels. In the whole-path tests a real thread starts its
// message queue, stores through a wild pointer and is waited for, after which the logs, boxes,
// posted messages and thread table are read. In the others a hand-filled record goes straight to
// WriteExceptionReport or ThreadExceptHandler, so the numbers in the text are known beforehand.
// Flags in TestBlocks are set before Init, and fUiUp decides the outcome: 1 ends the thread, 0 the
// process.
int* WildPointer() {
    // Volatile makes the compiler load the address at run time. With a plain constant it could
    // recognise the invalid store and drop or change it, and no SIGSEGV would come. Address 0x10
    // lies in the lowest page, which a normal process has not mapped.
    static volatile uintptr_t address = 0x10;
    return reinterpret_cast<int*>(address);
}

// Written by the worker and read by the test thread, hence atomic.
std::atomic<bool> reachedAfterFault{false};

void APIENTRY FaultingWorker(ULONG_PTR) {
    HAB hab = 0;
    HMQ hmq = 0;
    // The name passed here is the one expected in brackets in the report and in the box. If the
    // queue can't start, the worker returns without a fault and the checks on the report fail.
    if (!StartMsgQueue(&hab, &hmq, TRUE, TRUE, 512, "PrintFiles")) return;
    *WildPointer() = 1;
    reachedAfterFault = true;  // never: the thread must not go on after the fault
    TerminateThread(hab, hmq, TRUE, 0);
}

}  // namespace

TEST(ExceptionTrap, WorkerTrappedBySegvReportsAndEnds) {
    TestBlocks b;
    tw::CopyText(b.app->szHomeDir, b.dir.c_str());
    // With the user interface up the trap ends just the faulting thread. With 0 it would end the
    // whole test process, as the death test below shows.
    b.flag->fUiUp = 1;
    b.flag->fThreadBarOk = 1;
    // Starting from 1 lets the later check for 1 prove that whatever the worker added to the count
    // was taken off again, although the worker never reached TerminateThread.
    b.app->ulThreadCnt = 1;
    ASSERT_EQ(b.Init(), 1u);
    TID tid = 0;
    // The trapped thread tells the user in a box while the test waits for it.
    ASSERT_EQ(b.Call([&] {
        APIRET rc = DosCreateThread(&tid, FaultingWorker, 0, 0, 256 * 1024);
        // DosWaitThread writes the id of the ended thread back through its pointer. Waiting on a
        // copy keeps tid as created for the text checks below.
        TID wait = tid;
        // After a failed create there is no thread to wait for, so the error itself becomes the
        // result and fails the assertion.
        return rc ? rc : DosWaitThread(&wait, DCWW_WAIT);
    }), NO_ERROR);
    EXPECT_FALSE(reachedAfterFault);

    std::string report = b.Log("tw_except.log");
    EXPECT_NE(report.find("\r\n" + std::string(64, '-') + "\r\nLogged @ 1:05:07.42 pm on 12/24/26\r\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Tarnwell/2 \r\n\r\n"), std::string::npos);
    // An access violation carries two information words, the kind of access and the address, which
    // gives Info[2].
    EXPECT_NE(report.find("Exception C0000005   Info[2]  tid[" + std::to_string(tid) + "]"), std::string::npos) << report;
    EXPECT_NE(report.find("Access violation occurred at CS:EIP = 0x"), std::string::npos);
    EXPECT_NE(report.find("Invalid Write Access at 0x"), std::string::npos);
    EXPECT_NE(report.find("[PrintFiles], Priority"), std::string::npos);
    EXPECT_NE(report.find(std::string(60, '-') + "\r\n"), std::string::npos);

    auto boxes = b.boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Tarnwell/2 Thread Error");
    EXPECT_EQ(boxes[0].text, "An access violation exception [C0000005] has occurred in thread " + std::to_string(tid) +
                                 " [PrintFiles].\n\n Logged to tw_except.log.\n\n");
    EXPECT_NE(b.Log("tw_ops.log").find("An access violation exception [C0000005] has occurred in DLL thread"),
              std::string::npos);
    EXPECT_NE(b.Log("tw_debug.log").find("EH ThreadTrap exit 04:  tid[" + std::to_string(tid) + "]"), std::string::npos);
    // The frame may have received other messages too, so one match anywhere in the list is enough.
    bool told = false;
    for (auto& p : b.MessagesOf(b.wnd->hwndFrame)) told |= p.msg == 4330;
    EXPECT_TRUE(told);
    EXPECT_EQ(b.app->ulThreadCnt, 1u);
    // The dead thread must leave no entry behind. Slots 0 and 1 are not examined.
    for (ULONG i = 2; i < 40; ++i) EXPECT_EQ(b.app->aThreads[i].tid, 0u);
    EXPECT_EQ(b.flag->fDetailedLog, 0u);
}

namespace {
// Writes one report into a file of a fresh fixture and returns its text by value, since the
// fixture is gone on return. The last argument, 7, is the thread id that appears as tid[7].
std::string ReportOf(EXCEPTIONREPORTRECORD& report, CONTEXTRECORD* ctx) {
    TestBlocks b;
    b.Init();
    std::string path = b.dir + "/report";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    tw::WriteExceptionReport(fd, &report, ctx, nullptr, 7);
    ::close(fd);
    return twtest::ReadFile(path);
}
}  // namespace

TEST(ExceptionReport, WriteAccessNamesDsAndTheAddress) {
    EXCEPTIONREPORTRECORD r{};
    r.ExceptionNum = XCPT_ACCESS_VIOLATION;
    r.ExceptionAddress = reinterpret_cast<PVOID>(0x1234);
    // The first word selects the "Invalid Write Access" wording and the second is the address
    // printed after it: 0xBEEF with DS 0x53 becomes 0x0053:0000beef.
    r.ExceptionInfo[0] = XCPT_WRITE_ACCESS;
    r.ExceptionInfo[1] = 0xBEEF;
    CONTEXTRECORD ctx{};
    ctx.ContextFlags = CONTEXT_CONTROL | CONTEXT_SEGMENTS;
    ctx.ctx_SegDs = 0x53;
    // CS is paired with the exception address, not with a register: 0x5B and 0x1234 give
    // 0x005b:00001234.
    ctx.ctx_SegCs = 0x5B;
    std::string text = ReportOf(r, &ctx);
    EXPECT_NE(text.find("Access violation occurred at CS:EIP = 0x005b:00001234\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Invalid Write Access at 0x0053:0000beef\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("DS = 00000053"), std::string::npos);
}

TEST(ExceptionReport, DivideByZeroAtAnAddressWritesKindAndRegisters) {
    EXCEPTIONREPORTRECORD r{};
    r.ExceptionNum = XCPT_INTEGER_DIVIDE_BY_ZERO;
    r.ExceptionAddress = reinterpret_cast<PVOID>(0x4000);
    CONTEXTRECORD ctx{};
    // ContextFlags stays 0 in this record, yet EAX is expected in the text, so the register block
    // must not depend on the flags.
    ctx.ctx_RegEax = 0x11;
    std::string text = ReportOf(r, &ctx);
    EXPECT_NE(text.find("Divide-by-zero error occurred at:  0x00004000\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Registers:\r\nEAX = 00000011"), std::string::npos);
}

TEST(ExceptionReport, ZeroAddressWritesNeitherKindNorRegisters) {
    // ExceptionAddress stays null, the one difference that matters from the test above. The
    // heading with number and thread id is still written, but the kind line and the registers are
    // left out.
    EXCEPTIONREPORTRECORD r{};
    r.ExceptionNum = XCPT_INTEGER_DIVIDE_BY_ZERO;
    CONTEXTRECORD ctx{};
    std::string text = ReportOf(r, &ctx);
    EXPECT_EQ(text.find("Divide-by-zero"), std::string::npos);
    EXPECT_EQ(text.find("Registers:"), std::string::npos);
    EXPECT_NE(text.find("Exception C000009B   Info[0]  tid[7]"), std::string::npos);
}

TEST(ExceptionTrap, GuardPageAndSignalAreNotTaken) {
    TestBlocks b;
    b.Init();
    // A guard page exception is how a thread's stack grows, and a signal has handling of its own.
    // Treating either as a crash would end a healthy thread, so the handler must pass both on.
    for (ULONG number : {0x80000001UL, 0xC0010003UL}) {
        EXCEPTIONREPORTRECORD r{};
        r.ExceptionNum = number;
        // The handler is called directly with this thread's own registration record. Nothing has
        // faulted, so a null context is enough.
        tw::TrapRecord& trap = tw::ThisThreadTrap();
        EXPECT_EQ(tw::ThreadExceptHandler(&r, &trap.rr.reg, nullptr, nullptr), XCPT_CONTINUE_SEARCH);
    }
    EXPECT_TRUE(b.Log("tw_except.log").empty());
}

namespace {
void APIENTRY FaultWithoutUi(ULONG_PTR) {
    HAB hab = 0;
    HMQ hmq = 0;
    if (!StartMsgQueue(&hab, &hmq, TRUE, TRUE, 512, "PrintAsciiText")) return;
    *WildPointer() = 2;
    TerminateThread(hab, hmq, TRUE, 0);
}

void TrapWithTheUserInterfaceDown() {
    TestBlocks b;
    tw::CopyText(b.app->szHomeDir, b.dir.c_str());
    // This is what turns the same fault from the end of a thread into the end of the process.
    b.flag->fUiUp = 0;
    b.Init();
    // The user is told in a box first, which the fixture answers.
    b.Call([] {
        TID tid = 0;
        DosCreateThread(&tid, FaultWithoutUi, 0, 0, 256 * 1024);
        DosWaitThread(&tid, DCWW_WAIT);
    });
    // Status 0 differs from the 3 the test expects, so a trap that ended only the thread would let
    // the wait return and fail the test here.
    std::_Exit(0);  // not reached: the trap ends the process
}
}  // namespace

TEST(ExceptionTrapDeathTest, FatalTrapEndsTheProcessWithAFailureStatus) {
    // The threadsafe style starts the test program afresh for the child instead of going on from a
    // bare fork, which would copy locks but not the other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ExitedWithCode accepts a regular exit with status 3. A process killed by the SIGSEGV itself
    // would not match.
    EXPECT_EXIT(TrapWithTheUserInterfaceDown(), ::testing::ExitedWithCode(3), "");
}
