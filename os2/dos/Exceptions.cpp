// Exception handler chains per thread. Faults arrive as signals on a stack
// of the thread's own; the handler turns them into the platform's exception
// reports and walks the calling thread's chain. What no handler takes goes
// to whatever handled the signal before us (the sanitizer, or the default
// action), so that a fault nobody expects still ends the process loudly.
#include "os2/dos/ThreadRecord.h"
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <ucontext.h>

namespace os2 {
namespace {

// Registration links a record at the head of the calling thread's chain, and the first one also
// installs process-wide signal handlers and gives the thread its signal stack. A fault then goes
// from OnFault through FillReport and FillContext to RunChain, which asks the records from newest
// to oldest. If one answers XCPT_CONTINUE_EXECUTION, the edited registers are written back and the
// code resumes; otherwise PassOn takes the signal. DosRaiseException runs the same chain without a
// signal, on the caller's own stack. DosUnwindException and DosResumeAtRecoveryPoint shorten the
// chain when frames are left.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Generous because the registered handlers run on this stack too: OnFault calls RunChain directly.
constexpr size_t kAltStackSize = 256 * 1024;

// Indexed by signal number; InstallHandlers fills the entries for the fault signals and PassOn
// reads them.
struct sigaction previousActions[NSIG];
std::atomic<bool> handlersInstalled{false};
std::mutex installMutex;

// The thread's signal stack, given back when the thread ends.
struct AltStack {
    void* memory = nullptr;
    stack_t previous{};
    ~AltStack() {
        if (!memory) return;
        // The former stack goes back first. Unmapping first would leave the kernel with a signal
        // stack that no longer exists.
        sigaltstack(&previous, nullptr);
        munmap(memory, kAltStackSize);
    }
};
thread_local AltStack altStack;
thread_local int dispatchDepth = 0;  // >0 while the chain of this thread runs

// Runs once per thread with success. A failure leaves memory null, so the next registration on
// this thread tries again; until then signals run on the ordinary stack, where a stack overflow
// cannot be handled.
void EnsureAltStack() {
    if (altStack.memory) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = memory;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, &altStack.previous) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    // Set only once the kernel has accepted the stack, since a non-null value makes the destructor
    // restore and unmap.
    altStack.memory = memory;
}

// On other processors than x86-64 the record stays all zero, ContextFlags included, which tells a
// handler that no register group is valid.
void FillContext(const ucontext_t* uc, CONTEXTRECORD& ctx) {
    std::memset(&ctx, 0, sizeof ctx);
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    ctx.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
    ctx.ctx_RegEax = ULONG_PTR(r[REG_RAX]);
    ctx.ctx_RegEbx = ULONG_PTR(r[REG_RBX]);
    ctx.ctx_RegEcx = ULONG_PTR(r[REG_RCX]);
    ctx.ctx_RegEdx = ULONG_PTR(r[REG_RDX]);
    ctx.ctx_RegEsi = ULONG_PTR(r[REG_RSI]);
    ctx.ctx_RegEdi = ULONG_PTR(r[REG_RDI]);
    ctx.ctx_RegEbp = ULONG_PTR(r[REG_RBP]);
    ctx.ctx_RegEsp = ULONG_PTR(r[REG_RSP]);
    ctx.ctx_RegEip = ULONG_PTR(r[REG_RIP]);
    ctx.ctx_EFlags = ULONG(r[REG_EFL]);
    // Four 16-bit selectors share this one value: CS lowest, then GS, FS and SS. For example
    // 0x002B000000000033 gives CS 0x33, GS 0, FS 0 and SS 0x2B.
    uint64_t csgsfs = uint64_t(r[REG_CSGSFS]);
    ctx.ctx_SegCs = ULONG(csgsfs & 0xFFFF);
    ctx.ctx_SegGs = ULONG((csgsfs >> 16) & 0xFFFF);
    ctx.ctx_SegFs = ULONG((csgsfs >> 32) & 0xFFFF);
    ctx.ctx_SegSs = ULONG((csgsfs >> 48) & 0xFFFF);
#else
    (void)uc;
#endif
}

// Writes a handler's register changes into the signal frame. The segment registers are left out,
// so changes to them have no effect, and registers that the record does not carry keep their
// values from the fault.
void StoreContext(const CONTEXTRECORD& ctx, ucontext_t* uc) {
#if defined(__x86_64__)
    greg_t* r = uc->uc_mcontext.gregs;
    r[REG_RAX] = greg_t(ctx.ctx_RegEax);
    r[REG_RBX] = greg_t(ctx.ctx_RegEbx);
    r[REG_RCX] = greg_t(ctx.ctx_RegEcx);
    r[REG_RDX] = greg_t(ctx.ctx_RegEdx);
    r[REG_RSI] = greg_t(ctx.ctx_RegEsi);
    r[REG_RDI] = greg_t(ctx.ctx_RegEdi);
    r[REG_RBP] = greg_t(ctx.ctx_RegEbp);
    r[REG_RSP] = greg_t(ctx.ctx_RegEsp);
    r[REG_RIP] = greg_t(ctx.ctx_RegEip);
    r[REG_EFL] = greg_t(ctx.ctx_EFlags);
#else
    (void)ctx;
    (void)uc;
#endif
}

ULONG ExceptionNumber(int sig, int code) {
    switch (sig) {
        case SIGSEGV: return XCPT_ACCESS_VIOLATION;
        // A misaligned address has its own code; other bus errors count as a page that could not
        // be read in.
        case SIGBUS: return code == BUS_ADRALN ? XCPT_DATATYPE_MISALIGNMENT : XCPT_IN_PAGE_ERROR;
        case SIGILL: return code == ILL_PRVOPC || code == ILL_PRVREG ? XCPT_PRIVILEGED_INSTRUCTION
                                                                    : XCPT_ILLEGAL_INSTRUCTION;
        case SIGFPE:
            switch (code) {
                case FPE_INTDIV: return XCPT_INTEGER_DIVIDE_BY_ZERO;
                case FPE_INTOVF: return XCPT_INTEGER_OVERFLOW;
                case FPE_FLTDIV: return XCPT_FLOAT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF: return XCPT_FLOAT_OVERFLOW;
                case FPE_FLTUND: return XCPT_FLOAT_UNDERFLOW;
                case FPE_FLTRES: return XCPT_FLOAT_INEXACT_RESULT;
                case FPE_FLTINV: return XCPT_FLOAT_INVALID_OPERATION;
                case FPE_FLTSUB: return XCPT_ARRAY_BOUNDS_EXCEEDED;
                // An unknown arithmetic code is still reported as a floating-point error, so that
                // a handler gets a number it can sort.
                default: return XCPT_FLOAT_INVALID_OPERATION;
            }
        default: return XCPT_SIGNAL;
    }
}

void FillReport(int sig, const siginfo_t* info, const ucontext_t* uc, EXCEPTIONREPORTRECORD& report) {
    std::memset(&report, 0, sizeof report);
    report.ExceptionNum = ExceptionNumber(sig, info->si_code);
#if defined(__x86_64__)
    // This is the instruction that faulted. The data address it touched goes into ExceptionInfo[1]
    // for an access violation.
    report.ExceptionAddress = reinterpret_cast<PVOID>(uc->uc_mcontext.gregs[REG_RIP]);
#else
    report.ExceptionAddress = info->si_addr;
#endif
    if (report.ExceptionNum == XCPT_ACCESS_VIOLATION) {
        ULONG kind = XCPT_UNKNOWN_ACCESS;
#if defined(__x86_64__)
        // Page-fault error code: bit 1 write, bit 4 instruction fetch.
        greg_t err = uc->uc_mcontext.gregs[REG_ERR];
        // Only these two codes come from a page fault with a usable error value; for others the
        // kind stays unknown. Error 0x6 has bit 1 set and reads as a write, 0x14 has bit 4 set and
        // reads as an execute, and 0x4 has neither and reads as a read. The fetch bit is tested
        // first.
        if (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR)
            kind = (err & 0x10) ? XCPT_EXECUTE_ACCESS : (err & 0x2) ? XCPT_WRITE_ACCESS : XCPT_READ_ACCESS;
#endif
        report.cParameters = 2;
        report.ExceptionInfo[0] = kind;
        report.ExceptionInfo[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }
}

// Runs the chain; returns the disposition of the handler that decided, or
// XCPT_CONTINUE_SEARCH when none did.
ULONG RunChain(PEXCEPTIONREPORTRECORD report, PCONTEXTRECORD ctx) {
    TIB& tib = CurrentThread().tib;
    // The depth is already above zero when a handler itself faults or raises, so the inner report
    // is marked as nested.
    if (dispatchDepth > 0) report->fHandlerFlags |= EH_NESTED_CALL;
    ++dispatchDepth;
    ULONG disposition = XCPT_CONTINUE_SEARCH;
    // Null and END_OF_CHAIN both end the walk, so a chain may close with either.
    for (PEXCEPTIONREGISTRATIONRECORD rec = tib.tib_pexchain; rec && rec != END_OF_CHAIN; rec = rec->prev_structure) {
        if (!rec->ExceptionHandler) continue;
        ULONG result = rec->ExceptionHandler(report, rec, ctx, nullptr);
        // Another answer, XCPT_CONTINUE_SEARCH included, moves on to the next older record.
        if (result == XCPT_CONTINUE_EXECUTION || result == XCPT_CONTINUE_STOP) {
            disposition = result;
            break;
        }
    }
    // A handler that jumps out never gets here, which is why DosResumeAtRecoveryPoint clears the
    // depth itself.
    --dispatchDepth;
    return disposition;
}

void PassOn(int sig, siginfo_t* info, void* context) {
    const struct sigaction& before = previousActions[sig];
    // The flag tells which member of the handler union is in use, so it must be tested before
    // either is called. An earlier SIG_IGN is treated like SIG_DFL and leads to the default action
    // below.
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
        return;
    }
    // Default action: put it back and let the fault happen again on return;
    // a signal sent by kill() does not come again by itself.
    signal(sig, SIG_DFL);
    if (info->si_code <= 0) raise(sig);
}

void OnFault(int sig, siginfo_t* info, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    // Sent by another process or thread, not a fault of this thread's code.
    if (info->si_code <= 0) return PassOn(sig, info, context);
    EXCEPTIONREPORTRECORD report;
    CONTEXTRECORD ctx;
    FillReport(sig, info, uc, report);
    FillContext(uc, ctx);
    ULONG disposition = RunChain(&report, &ctx);
    // The kernel reloads the registers from this frame when the handler returns. If the handler
    // changed nothing, the same instruction runs again and may fault again.
    if (disposition == XCPT_CONTINUE_EXECUTION) {
        StoreContext(ctx, uc);
        return;
    }
    PassOn(sig, info, context);
}

void InstallHandlers() {
    // A quick look without the lock for the usual case; the second test under the lock keeps two
    // first registrations from installing twice. A second install would save OnFault as its own
    // predecessor, and PassOn would then call it without end.
    if (handlersInstalled) return;
    std::lock_guard lock(installMutex);
    if (handlersInstalled) return;
    for (int sig : kFaultSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        // SA_ONSTACK lets a stack overflow be reported at all. SA_NODEFER leaves the signal
        // unblocked, so a fault inside a chain handler comes back to OnFault instead of ending the
        // process at once.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, &previousActions[sig]);
    }
    // Set last, so a thread that sees true finds all the signal actions in place.
    handlersInstalled = true;
}

bool InChain(PEXCEPTIONREGISTRATIONRECORD head, PEXCEPTIONREGISTRATIONRECORD wanted) {
    for (auto rec = head; rec && rec != END_OF_CHAIN; rec = rec->prev_structure)
        if (rec == wanted) return true;
    return false;
}

}  // namespace
}  // namespace os2

using namespace os2;

extern "C" {

APIRET APIENTRY DosSetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec) {
    if (!pERegRec) return ERROR_INVALID_PARAMETER;
    TIB& tib = CurrentThread().tib;
    // Linking a record twice would close the chain into a ring: adding the present head again
    // would make it its own predecessor, and RunChain would not end.
    if (InChain(tib.tib_pexchain, pERegRec)) return ERROR_INVALID_PARAMETER;
    InstallHandlers();
    EnsureAltStack();
    pERegRec->prev_structure = tib.tib_pexchain;
    tib.tib_pexchain = pERegRec;
    return NO_ERROR;
}

APIRET APIENTRY DosUnsetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec) {
    if (!pERegRec) return ERROR_INVALID_PARAMETER;
    TIB& tib = CurrentThread().tib;
    // Walks the links rather than the records, so removing the head and removing one from the
    // middle are the same store. Newer records stay registered.
    PEXCEPTIONREGISTRATIONRECORD* link = &tib.tib_pexchain;
    while (*link && *link != END_OF_CHAIN) {
        if (*link == pERegRec) {
            *link = pERegRec->prev_structure;
            return NO_ERROR;
        }
        link = &(*link)->prev_structure;
    }
    return ERROR_INVALID_PARAMETER;
}

APIRET APIENTRY DosRaiseException(PEXCEPTIONREPORTRECORD pexcept) {
    if (!pexcept) return ERROR_INVALID_PARAMETER;
    ucontext_t uc;
    getcontext(&uc);
    CONTEXTRECORD ctx;
    FillContext(&uc, ctx);
    // A caller that gives no address is reported by the place it called from.
    if (!pexcept->ExceptionAddress) pexcept->ExceptionAddress = __builtin_return_address(0);
    ULONG disposition = RunChain(pexcept, &ctx);
    // EH_NONCONTINUABLE overrules a handler that wants to go on, and the process ends below.
    // XCPT_CONTINUE_STOP is not subject to that flag.
    if (disposition == XCPT_CONTINUE_EXECUTION && !(pexcept->fHandlerFlags & EH_NONCONTINUABLE)) return NO_ERROR;
    if (disposition == XCPT_CONTINUE_STOP) return NO_ERROR;
    std::fprintf(stderr, "Unhandled exception %08X in thread %u: the process ends.\n",
                 unsigned(pexcept->ExceptionNum), unsigned(CurrentThread().tid));
    std::abort();
}

APIRET APIENTRY DosUnwindException(PEXCEPTIONREGISTRATIONRECORD pERegRec, PVOID pTargetIP,
                                   PEXCEPTIONREPORTRECORD pERepRec) {
    // Only an unwind that returns to its caller is supported; a jump target is refused before
    // anything is changed.
    if (pTargetIP) return ERROR_INVALID_PARAMETER;
    TIB& tib = CurrentThread().tib;
    bool all = !pERegRec || pERegRec == END_OF_CHAIN;
    // Checked first, because with an unknown record the loop below would empty the whole chain.
    if (!all && !InChain(tib.tib_pexchain, pERegRec)) return ERROR_INVALID_PARAMETER;
    EXCEPTIONREPORTRECORD unwind{};
    unwind.ExceptionNum = XCPT_UNWIND;
    PEXCEPTIONREPORTRECORD report = pERepRec ? pERepRec : &unwind;
    // Without a target record the whole chain goes, and the handlers are told so by
    // EH_EXIT_UNWIND. The flags are added to the caller's own report if one was passed.
    report->fHandlerFlags |= EH_UNWINDING | (all ? EH_EXIT_UNWIND : 0);
    CONTEXTRECORD ctx{};
    while (tib.tib_pexchain && tib.tib_pexchain != END_OF_CHAIN && tib.tib_pexchain != pERegRec) {
        PEXCEPTIONREGISTRATIONRECORD rec = tib.tib_pexchain;
        // Unlinked before its handler runs, so a fault in that handler reaches only older records
        // and no record is unwound twice. The target itself stays as the new head and is not
        // called.
        tib.tib_pexchain = rec->prev_structure;
        if (rec->ExceptionHandler) rec->ExceptionHandler(report, rec, &ctx, nullptr);
    }
    return NO_ERROR;
}

APIRET APIENTRY DosAcknowledgeSignalException(ULONG ulSignalNum) {
    switch (ulSignalNum) {
        // Signals reach this platform as window-system quits (SIGINT, SIGTERM
        // and SIGHUP) or stay held in a must-complete section; none waits
        // for an acknowledgement, so a valid one has nothing to release.
        case XCPT_SIGNAL_INTR: case XCPT_SIGNAL_KILLPROC: case XCPT_SIGNAL_BREAK: return NO_ERROR;
        default: return ERROR_INVALID_SIGNAL_NUMBER;
    }
}

void APIENTRY DosResumeAtRecoveryPoint(PRECOVERYREGISTRATION prr, int value) {
    TIB& tib = CurrentThread().tib;
    // Records above the recovery record belong to frames that are left now.
    if (InChain(tib.tib_pexchain, &prr->reg)) tib.tib_pexchain = &prr->reg;
    // The jump skips the decrement in RunChain; without this, later faults of the thread would be
    // marked as nested.
    dispatchDepth = 0;
    ++prr->ulRecoveries;
    // A zero is turned into 1, since sigsetjmp returns 0 on its first, direct pass and the caller
    // must tell the two apart.
    siglongjmp(prr->recovery, value ? value : 1);
}

}
