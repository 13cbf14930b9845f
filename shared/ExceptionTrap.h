// The per-thread exception trap: a handler whose registration lives with the
// thread, a report to "tw_except.log", and the resume of the thread at its
// recovery point, from where TrapThread ends it.
#pragma once
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "tarncore/tarncore.h"
#include <atomic>

namespace tw {

// The native registration of one thread. The ThreadEntry's registration
// area keeps the copies the layout names; the chain link and the jump buffer
// do not fit its 32-bit fields and live here.
struct TrapRecord {
    RECOVERYREGISTRATION rr{};  // first: the handler casts its registration pointer
    std::atomic<bool> installed{false};
    std::atomic<bool> pointSet{false};
    TID tid = 0;
    ~TrapRecord();              // unsets the handler if the thread ends holding it
};
TrapRecord& ThisThreadTrap();

// Process-wide state of the trap.
extern std::atomic<bool> reportWritten;  // a report was started
extern std::atomic<bool> pmFault;        // a fault in the window system: later traps end the process

ULONG APIENTRY ThreadExceptHandler(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD reg,
                                   PCONTEXTRECORD ctx, PVOID);

// Writes the exception report to fd; sets pmFault for a window-system module.
void WriteExceptionReport(int fd, PEXCEPTIONREPORTRECORD report, PCONTEXTRECORD ctx, const ThreadEntry* entry,
                          TID tid);
// The Linux path of "tw_except.log" beside the kept home directory.
void ExceptLogPath(char* out, size_t cb);

}  // namespace tw
