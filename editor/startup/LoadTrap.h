// The exception trap of the editor's load threads: a registration record
// on the thread's handler chain with a recovery point, the handler that
// writes the report to "qp_except.log" and resumes the thread there, the
// test trap and the per-thread trapped state.
//
//   LoadTrapRecord trap;
//   if (SetLoadTrap(&trap) && DosSetRecoveryPoint(&trap.rr) != 0) {
//       ...recovered: ClearThreadTrap(), report, clean up...
//   }
//   ...the load...
//   UnsetLoadTrap(&trap);
#pragma once
#include <cstddef>
#include <cstdint>
#include "os2/doscalls.h"

namespace quillpad {

// The 80-byte registration area with the platform's layout; a copy of what
// the handler saw. The chain link and the jump buffer are native pointers
// and live in the LoadTrapRecord around it.
#pragma pack(push, 1)
struct TrapRegistration {
    uint32_t link;           // kept by the system (the native link is rr.reg)
    uint32_t handler;        // non-zero while the handler is installed
    uint32_t report[9];      // the first 36 bytes of the last report, in 32-bit words
    uint32_t recovery[8];    // the recovery point (the jump buffer is rr.recovery)
    uint32_t exceptionNum;   // the number of the trapped exception
};
#pragma pack(pop)
static_assert(sizeof(TrapRegistration) == 80);
static_assert(offsetof(TrapRegistration, handler) == 4 && offsetof(TrapRegistration, report) == 8 &&
              offsetof(TrapRegistration, recovery) == 44 && offsetof(TrapRegistration, exceptionNum) == 76);

struct LoadTrapRecord {
    RECOVERYREGISTRATION rr{};  // first: the handler casts its registration pointer
    TrapRegistration area{};
    char reportPath[600] = {};  // "qp_except.log", named at registration: the handler allocates nothing
    bool installed = false;
};

// Puts the record on the calling thread's chain with ThreadExceptionHandler.
// false when the platform refused (nothing is installed then).
bool SetLoadTrap(LoadTrapRecord* trap);
// Takes it off again; harmless when it is not installed.
void UnsetLoadTrap(LoadTrapRecord* trap);

// The handler: reports the exceptions of the trap's table (and
// XCPT_UNABLE_TO_GROW_STACK) to "qp_except.log"; for 0xC0000000 and above
// it marks the thread trapped and resumes it at the record's recovery
// point with 1; everything else goes on to the next handler.
ULONG APIENTRY ThreadExceptionHandler(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD registration,
                                      PCONTEXTRECORD context, PVOID dispatcher);

// The test trap: raises the exception (a cleared report with the number)
// and acknowledges it as a signal.
void RaiseTestException(ULONG number);

// Whether the calling thread was trapped and has not reached its recovery
// yet; a further fault of that thread is passed on without a report, while
// other load threads still trap and recover.
bool ThreadTrapped();
// The thread reached its recovery point.
void ClearThreadTrap();

}  // namespace quillpad
