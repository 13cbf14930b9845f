// The load threads' trap: real faults and raised exceptions on a thread of
// their own, the report in "qp_except.log" at a fixed clock, the resume at
// the recovery point and the per-thread trapped state.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include "editor/startup/EditorState.h"
#include "editor/startup/LoadTrap.h"
#include "editor/startup/QuillpadLogs.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/Main.h"

namespace {

using quillpad::LoadTrapRecord;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An address that is never mapped, and that the sanitizers do not flag
// before the hardware does.
int* WildPointer() {
    static volatile uintptr_t address = 0x10;
    return reinterpret_cast<int*>(address);
}

// What a trapped thread saw: whether it came back to its recovery point,
// the number the record kept and its thread id.
struct Outcome {
    bool recovered = false;
    bool trappedAtRecovery = false;
    ULONG number = 0;
    ULONG copied = 0;
    TID tid = 0;
};

TID ThisThread() {
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    return tib->tib_ptib2->tib2_ultid;
}

// Runs `fault` on a thread of its own under the trap.
template <class F> Outcome TrapOnThread(F fault) {
    Outcome out;
    std::thread t([&] {
        out.tid = ThisThread();
        LoadTrapRecord trap;
        ASSERT_TRUE(quillpad::SetLoadTrap(&trap));
        if (DosSetRecoveryPoint(&trap.rr) != 0) {
            out.recovered = true;
            out.trappedAtRecovery = quillpad::ThreadTrapped();
            out.number = trap.area.exceptionNum;
            out.copied = trap.area.report[0];
            quillpad::ClearThreadTrap();
            quillpad::UnsetLoadTrap(&trap);
            return;
        }
        fault();
        quillpad::UnsetLoadTrap(&trap);
    });
    t.join();
    return out;
}

// A handler below the trap that takes whatever reaches it, so that the
// trap's "continue the search" can be watched without ending the process.
std::atomic<int> passedOn{0};
ULONG APIENTRY TakeEverything(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD, PCONTEXTRECORD, PVOID) {
    if (report->fHandlerFlags & (EH_UNWINDING | EH_EXIT_UNWIND)) return XCPT_CONTINUE_SEARCH;
    ++passedOn;
    return XCPT_CONTINUE_EXECUTION;
}

class LoadTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qp_trap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        quillpad::Editor().IniDir = os2::DrivePathOf(dir_);
        std::strcpy(main_.Version, kEditorVersion);
        SetMainObject(&main_);
        quillpad::SetLogClock([] {
            DATETIME t{};
            t.hours = 13, t.minutes = 2, t.seconds = 3, t.hundredths = 4;
            t.day = 19, t.month = 12, t.year = 2026;
            return t;
        });
        passedOn = 0;
    }
    void TearDown() override {
        quillpad::SetLogClock(nullptr);
        SetMainObject(nullptr);
        quillpad::Editor().IniDir.clear();
        quillpad::Editor().TrapFlag = 0;
        quillpad::Editor().PMFault = 0;
        std::filesystem::remove_all(dir_);
    }
    std::string Report() { return Read(dir_ + "/qp_except.log"); }
    std::string dir_;
    Main main_;
};

std::string Dashes() { return std::string(60, '-'); }

TEST_F(LoadTrapTest, ARealAccessViolationIsReportedAndTheThreadResumes) {
    Outcome out = TrapOnThread([] { *WildPointer() = 1; });
    EXPECT_TRUE(out.recovered);
    EXPECT_TRUE(out.trappedAtRecovery) << "trapped until its recovery clears it";
    EXPECT_EQ(out.number, XCPT_ACCESS_VIOLATION) << "the number at offset 76";
    EXPECT_EQ(out.copied, XCPT_ACCESS_VIOLATION) << "the report copied to offset 8";
    EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 0);

    std::string r = Report();
    const std::string head = "\r\n" + Dashes() + "\r\nLogged @ 1:02:03.04 pm on 12/19/26\r\n"
                             "QUILLPAD.DLL Version 1.02.00 Error\r\n\r\n" +
                             "Exception C0000005   Info[2]  tid[" + std::to_string(out.tid) + "]\r\n" +
                             "Access violation occurred at CS:EIP = 0x";
    EXPECT_EQ(r.substr(0, head.size()), head) << r;
    EXPECT_NE(r.find("Invalid Write Access at 0x"), std::string::npos) << r;
    EXPECT_NE(r.find(":00000010\r\n\r\nRegisters:\r\nEAX = "), std::string::npos) << r;
    EXPECT_NE(r.find("Instruction pointer:\r\nCS = "), std::string::npos);
    EXPECT_NE(r.find("Stack:\r\nSS = "), std::string::npos);
    const std::string process = "Process Id: " + std::to_string(getpid()) + ", Thread Id: " + std::to_string(out.tid) +
                                ", Priority ";
    EXPECT_NE(r.find(process), std::string::npos) << "no thread name: " << r;
    EXPECT_NE(r.find("Executable name: "), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 62), Dashes() + "\r\n");
}

#if defined(__x86_64__)
TEST_F(LoadTrapTest, ARealDivisionByZeroIsReportedAndTheThreadResumes) {
    Outcome out = TrapOnThread([] {
        int result;
        // The hardware's division, which the sanitizer does not look at first.
        __asm__ volatile("movl $7, %%eax\n\tcltd\n\txorl %%ecx, %%ecx\n\tidivl %%ecx" : "=a"(result) : : "ecx", "edx");
        (void)result;
    });
    EXPECT_TRUE(out.recovered);
    EXPECT_EQ(out.number, XCPT_INTEGER_DIVIDE_BY_ZERO);
    std::string r = Report();
    EXPECT_NE(r.find("Exception C000009B   Info[0]  tid["), std::string::npos) << r;
    EXPECT_NE(r.find("Divide-by-zero error occurred at:  0x"), std::string::npos) << r;
}
#endif

// The kind lines of raised exceptions: the report's address is the caller's.
TEST_F(LoadTrapTest, KindLinesOfRaisedExceptions) {
    struct Case {
        ULONG number;
        ULONG_PTR info0;
        const char* line;
    };
    const Case cases[] = {
        {XCPT_ACCESS_VIOLATION, 0, "Invalid Unknown at 0x"},
        {XCPT_ACCESS_VIOLATION, XCPT_READ_ACCESS, "Invalid Read Access at 0x"},
        {XCPT_ILLEGAL_INSTRUCTION, 0, "Illegal instruction error occurred at:  0x"},
        {XCPT_BAD_STACK, 0, "Bad stack exception occurred at:  0x"},
        {XCPT_INTEGER_OVERFLOW, 0, "Integer overflow error occurred at:  0x"},
        {XCPT_PRIVILEGED_INSTRUCTION, 0, "Privileged instruction error occurred at:  0x"},
        {XCPT_FLOAT_INVALID_OPERATION, 0, "Exception C0000097 occurred at:  0x"},
        {XCPT_ASYNC_PROCESS_TERMINATE, 5, "An async process termination exception occurred at:  0x"},
        {XCPT_IN_PAGE_ERROR, 77, "Exception C0000006   Info[77]  tid["},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir_ + "/qp_except.log");
        Outcome out = TrapOnThread([&] {
            EXCEPTIONREPORTRECORD report{};
            report.ExceptionNum = c.number;
            report.cParameters = 1;
            report.ExceptionInfo[0] = c.info0;
            DosRaiseException(&report);
        });
        EXPECT_TRUE(out.recovered) << std::hex << c.number;
        EXPECT_NE(Report().find(c.line), std::string::npos) << std::hex << c.number << "\n" << Report();
    }
    // The async termination names its thread and the one that ends the process.
    std::string r = Report();
    EXPECT_EQ(r.find("Exception occurred in thread"), std::string::npos) << "77 is no thread number";
    std::filesystem::remove(dir_ + "/qp_except.log");
    Outcome out = TrapOnThread([] {
        EXCEPTIONREPORTRECORD report{};
        report.ExceptionNum = XCPT_ASYNC_PROCESS_TERMINATE;
        report.ExceptionInfo[0] = 5;
        DosRaiseException(&report);
    });
    r = Report();
    EXPECT_NE(r.find(" [" + std::to_string(out.tid) + "]\r\n\r\nException occurred in thread 5\r\n\r\n"),
              std::string::npos)
        << r;
}

TEST_F(LoadTrapTest, TheTestTrapRaisesTheNumberWithAClearedReport) {
    Outcome out = TrapOnThread([] { quillpad::RaiseTestException(XCPT_ACCESS_VIOLATION); });
    EXPECT_TRUE(out.recovered);
    EXPECT_EQ(out.number, XCPT_ACCESS_VIOLATION);
    EXPECT_NE(Report().find("Exception C0000005   Info[0]  tid["), std::string::npos);
    EXPECT_EQ(DosAcknowledgeSignalException(XCPT_ACCESS_VIOLATION), ERROR_INVALID_SIGNAL_NUMBER);
    EXPECT_EQ(DosAcknowledgeSignalException(XCPT_SIGNAL_INTR), NO_ERROR);
}

// Numbers the trap passes on: the unwind writes its line, the stack-growth
// failure its report, a number outside the table nothing; none traps the thread.
TEST_F(LoadTrapTest, UnwindStackGrowthAndForeignNumbersGoOnToTheNextHandler) {
    struct Case {
        ULONG number;
        const char* written;  // null: nothing
    };
    const Case cases[] = {
        {XCPT_UNWIND, "The exception handler is being unwound./n/n"},
        {XCPT_UNABLE_TO_GROW_STACK, "Exception 80010001   Info[0]  tid["},
        {XCPT_BREAKPOINT, nullptr},
        {0xE0000001UL, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir_ + "/qp_except.log");
        passedOn = 0;
        bool trapped = true;
        Outcome out = TrapOnThread([&] {
            // Below the trap: registered first, it comes after the trap in the chain.
            EXCEPTIONREGISTRATIONRECORD below{};
            below.ExceptionHandler = TakeEverything;
            LoadTrapRecord trap;
            DosSetExceptionHandler(&below);
            ASSERT_TRUE(quillpad::SetLoadTrap(&trap));
            quillpad::RaiseTestException(c.number);
            trapped = quillpad::ThreadTrapped();
            quillpad::UnsetLoadTrap(&trap);
            DosUnsetExceptionHandler(&below);
        });
        EXPECT_FALSE(out.recovered) << std::hex << c.number;
        EXPECT_FALSE(trapped) << std::hex << c.number;
        EXPECT_EQ(passedOn.load(), 1) << std::hex << c.number;
        if (c.written) EXPECT_NE(Report().find(c.written), std::string::npos) << std::hex << c.number << Report();
        else EXPECT_FALSE(std::filesystem::exists(dir_ + "/qp_except.log")) << std::hex << c.number;
    }
    // The unwind line is the whole entry.
    std::filesystem::remove(dir_ + "/qp_except.log");
    TrapOnThread([] {
        EXCEPTIONREGISTRATIONRECORD below{};
        below.ExceptionHandler = TakeEverything;
        LoadTrapRecord trap;
        DosSetExceptionHandler(&below);
        ASSERT_TRUE(quillpad::SetLoadTrap(&trap));
        quillpad::RaiseTestException(XCPT_UNWIND);
        quillpad::UnsetLoadTrap(&trap);
        DosUnsetExceptionHandler(&below);
    });
    EXPECT_EQ(Report(), "The exception handler is being unwound./n/n");
}

// A second fault of a thread that is trapped and not yet recovered goes on
// without a report; another thread meanwhile still traps and recovers.
TEST_F(LoadTrapTest, TheTrappedStateIsPerThread) {
    std::atomic<bool> firstTrapped{false}, secondDone{false};
    Outcome second;
    bool secondReported = false;
    std::thread first([&] {
        EXCEPTIONREGISTRATIONRECORD below{};
        below.ExceptionHandler = TakeEverything;
        DosSetExceptionHandler(&below);
        LoadTrapRecord trap;
        ASSERT_TRUE(quillpad::SetLoadTrap(&trap));
        if (DosSetRecoveryPoint(&trap.rr) != 0) {
            firstTrapped = true;
            // Still trapped: while the other thread traps and recovers, and
            // a second fault of this one is not reported.
            while (!secondDone) std::this_thread::yield();
            size_t before = Report().size();
            quillpad::RaiseTestException(XCPT_ACCESS_VIOLATION);
            EXPECT_EQ(passedOn.load(), 1) << "passed on";
            EXPECT_EQ(Report().size(), before) << "without a report";
            quillpad::ClearThreadTrap();
            quillpad::UnsetLoadTrap(&trap);
            DosUnsetExceptionHandler(&below);
            return;
        }
        quillpad::RaiseTestException(XCPT_ACCESS_VIOLATION);
    });
    while (!firstTrapped) std::this_thread::yield();
    EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 1);
    second = TrapOnThread([] { *WildPointer() = 2; });
    secondReported = Report().find("tid[" + std::to_string(second.tid) + "]") != std::string::npos;
    secondDone = true;
    first.join();
    EXPECT_TRUE(second.recovered) << "a second load thread traps while the first is trapped";
    EXPECT_TRUE(secondReported);
    EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 0);
}

TEST_F(LoadTrapTest, AReportThatCannotBeWrittenStillTrapsAndResumes) {
    quillpad::Editor().IniDir = os2::DrivePathOf(dir_) + "\\missing";
    Outcome out = TrapOnThread([] { *WildPointer() = 3; });
    EXPECT_TRUE(out.recovered);
    EXPECT_EQ(out.number, XCPT_ACCESS_VIOLATION);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

}  // namespace
