// Installing and removing the thread's handler, and the handler itself.
#include "shared/ExceptionTrap.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/TextUtil.h"
#include "shared/ThreadTable.h"
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

// Catches faults per thread, logs them and lets the thread resume at a point it prepared.
// SetThreadExcptHandler registers the thread's TrapRecord and notes it in the ThreadEntry,
// RecoveryBuffer hands out the jump buffer, and UnsetExceptHandler undoes both on the same thread.
// When a fault arrives, ThreadExceptHandler copies it into the ThreadEntry, writes the report and
// either resumes the thread or passes the exception on. The two flags here are shared by all
// threads, while the registration belongs to one.
std::atomic<bool> reportWritten{false};
std::atomic<bool> pmFault{false};

namespace {
// The system's handler chain points into this record, so it must keep its address while
// registered. Thread-local storage gives that, and its destructor runs at thread end.
thread_local TrapRecord trap;

// Besides the named codes, the range takes both its ends: 0xC000009E is handled, 0xC000009F is
// not.
bool TakenByTheTrap(ULONG number) {
    switch (number) {
        case XCPT_ACCESS_VIOLATION: case XCPT_IN_PAGE_ERROR: case XCPT_ILLEGAL_INSTRUCTION: case XCPT_UNWIND:
        case XCPT_BAD_STACK: case XCPT_INVALID_UNWIND_TARGET: case XCPT_ASYNC_PROCESS_TERMINATE:
            return true;
        default:
            return number >= 0xC0000094UL && number <= 0xC000009EUL;
    }
}

// The handler runs on the faulting thread's signal stack: it pauses with a
// plain sleep, never with a semaphore whose lock the fault may hold.
void ShortWait(ULONG ms) {
    // 1500 ms becomes 1 second and 500000000 nanoseconds; tv_nsec has to stay below one second.
    timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the remaining time in t, so the next round sleeps only for
    // the rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}
}  // namespace

TrapRecord::~TrapRecord() {
    // The exchange lets the handler be unset here only if UnsetExceptHandler has not already done
    // so.
    if (installed.exchange(false)) DosUnsetExceptionHandler(&rr.reg);
}

TrapRecord& ThisThreadTrap() { return trap; }

// Asking for the buffer also marks the recovery point as set, so the caller must fill it with
// sigsetjmp straight away, in a function that is still active when a fault resumes there.
sigjmp_buf* RecoveryBuffer() {
    trap.pointSet = true;
    return &trap.rr.recovery;
}

// Must run on the thread to be protected, because it registers the caller's own record. The tid
// passed in counts only when the current thread's id is 0.
void SetThreadExcptHandler(TID tid, ThreadEntry* entry) {
    TID own = CurrentThreadId();
    if (own) tid = own;
    // A mark left from an earlier fault would make the handler pass on every new one.
    entry->inException = 0;
    trap.rr.reg.ExceptionHandler = ThreadExceptHandler;
    trap.tid = tid;
    APIRET rc = DosSetExceptionHandler(&trap.rr.reg);
    if (rc != NO_ERROR) {
        LogDebugMsg(Format("SetThreadExcptHandler error: tid[%lu]  [%s]", (unsigned long)tid, GetOS2Error(rc)).c_str(),
                    FALSE);
        return;
    }
    trap.installed = true;
    entry->regHandler = 1;
    entry->pRegrec = TwBlockRef(&trap);
}

ULONG UnsetExceptHandler(TID tid, ThreadEntry* entry) {
    APIRET rc = 0;
    bool ok = false;
    // The entry must refer to this very thread's record; another thread's entry fails here and is
    // logged with rc 0.
    if (entry && entry->pRegrec && TwBlockPtr(entry->pRegrec) == &trap && trap.installed) {
        rc = DosUnsetExceptionHandler(&trap.rr.reg);
        ok = rc == NO_ERROR;
        if (ok) trap.installed = false;
    }
    if (!ok) {
        LogDebugMsg(Format("UnsetExceptHandler failed:  rc[%lu]  tid[%lu]  pRegrec[%X]  pfn[%X]", (unsigned long)rc,
                           (unsigned long)tid, entry ? entry->pRegrec : 0, entry ? entry->regHandler : 0).c_str(),
                    TRUE);
        return 0;
    }
    // The reference is released while the entry still holds it; zeroing pRegrec first would lose
    // it.
    TwBlockUnref(entry->pRegrec);
    entry->pRegrec = 0;
    entry->regHandler = 0;
    trap.pointSet = false;
    return 1;
}

void ExceptLogPath(char* out, size_t cb) {
    std::string path = JoinLogDir(G().homeDir, "tw_except.log");
    CopyText(out, cb, path.c_str());
}

ULONG APIENTRY ThreadExceptHandler(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD reg,
                                   PCONTEXTRECORD ctx, PVOID) {
    // Unwinding and nested calls are not new faults and go to the next handler.
    if (!report || (report->fHandlerFlags & (EH_UNWINDING | EH_EXIT_UNWIND | EH_NESTED_CALL))) return XCPT_CONTINUE_SEARCH;
    ShortWait(100);
    // Once a report was started, later exceptions wait 300 ms in all, even those the trap then
    // declines.
    if (reportWritten) ShortWait(200);
    if (!TakenByTheTrap(report->ExceptionNum)) return XCPT_CONTINUE_SEARCH;
    // Works only while the registration is at the very start of TrapRecord.
    auto* rec = reinterpret_cast<TrapRecord*>(reg);
    AppData* app = App();
    FlagData* flag = Flag();
    IniData* ini = Ini();
    TID tid = CurrentThreadId();
    ThreadEntry* entry = FindThreadEntry(tid);
    if (!entry || !app) return XCPT_CONTINUE_SEARCH;
    entry->regReport[0] = report->ExceptionNum;
    entry->regReport[1] = report->fHandlerFlags;
    entry->regReport[2] = ULONG(uintptr_t(report->NestedExceptionReportRecord));
    entry->regReport[3] = ULONG(uintptr_t(report->ExceptionAddress));
    entry->regReport[4] = report->cParameters;
    for (int i = 0; i < 4; ++i) entry->regReport[5 + i] = ULONG(report->ExceptionInfo[i]);
    entry->regExceptNum = report->ExceptionNum;
    // Read before this fault sets inException below, so it tells of an earlier trap on thread 1.
    bool thread1Trapped = app->aThreads[1].inException != 0;

    if (report->ExceptionNum == XCPT_ASYNC_PROCESS_TERMINATE) {
        ULONG_PTR ender = report->ExceptionInfo[0];
        if (ender == 0 || (ender == 1 && tid != 1) || pmFault || thread1Trapped) return XCPT_CONTINUE_SEARCH;
        std::string name = FieldText(entry->szText);
        // Thread 5 ending thread 7 is passed on while thread 7 is registered, unless its name
        // contains "Object"; then it is reported and recovered like a fault.
        if (ender >= 2 && ender < 40 && ender != tid && tid < 40 && entry->pRegrec &&
            name.find("Object") == std::string::npos) {
            if (flag && flag->fDetailedLog) {
                char path[300];
                ExceptLogPath(path, sizeof path);
                int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    std::string text = Format("Continue search: TermThrd[%lu]  tid[%lu]  tidName[%s]  "
                                              "ExceptionNum[%lX]  T1_trapped[%d]\r\n\r\n",
                                              (unsigned long)ender, (unsigned long)tid, name.c_str(),
                                              (unsigned long)report->ExceptionNum, thread1Trapped ? 1 : 0);
                    ssize_t ignored = ::write(fd, text.data(), text.size());
                    (void)ignored;
                    ::close(fd);
                }
            }
            return XCPT_CONTINUE_SEARCH;
        }
    }
    if (entry->inException) return XCPT_CONTINUE_SEARCH;  // a fault during its own recovery
    reportWritten = true;
    char path[300];
    ExceptLogPath(path, sizeof path);
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteExceptionReport(fd, report, ctx, entry, tid);
        if (flag) flag->fDetailedLog = 1;
    }
    // From here until SetThreadExcptHandler clears it, another fault on this thread is passed on.
    entry->inException = 1;
    if (fd >= 0) ::close(fd);
    if (ini && ini->fBeep) DosBeep(1200, 100);
    if (!rec->pointSet || thread1Trapped) return XCPT_CONTINUE_SEARCH;  // no safe place to resume
    // No return follows, so this call must not come back.
    DosResumeAtRecoveryPoint(&rec->rr, 1);
}

}  // namespace tw
