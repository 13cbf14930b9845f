// The load threads' trap. The handler runs on the faulting thread's signal
// stack: it formats into fixed buffers and writes with plain calls; the
// report's path was made when the trap was set.
#include "editor/startup/LoadTrap.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "editor/startup/EditorState.h"
#include "editor/startup/QuillpadLogs.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/Main.h"

namespace quillpad {
namespace {

// Set between a fault and the recovery of this thread. Editor().TrapFlag changes along with it and
// counts the threads in that state.
thread_local bool threadTrapped = false;

constexpr char kDashes[] = "------------------------------------------------------------";  // 60
static_assert(sizeof kDashes == 61);

bool TakenByTheTrap(ULONG number) {
    switch (number) {
        case XCPT_ACCESS_VIOLATION: case XCPT_IN_PAGE_ERROR: case XCPT_ILLEGAL_INSTRUCTION: case XCPT_UNWIND:
        case XCPT_BAD_STACK: case XCPT_INVALID_UNWIND_TARGET: case XCPT_ASYNC_PROCESS_TERMINATE:
        case XCPT_UNABLE_TO_GROW_STACK:
            return true;
        default:
            // Both ends belong to the range; a number outside it and not named above goes to the
            // next handler.
            return number >= 0xC0000094UL && number <= 0xC000009EUL;
    }
}

// One formatted write in text mode: "\n" goes to the file as CR LF.
void Put(int fd, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Put(int fd, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n <= 0) return;
    char out[2048];
    size_t o = 0;
    // vsnprintf returns the length the full text would have had, which can exceed the buffer, so
    // the loop also stops after 1023 characters. The output test keeps room for a CR LF pair.
    for (int i = 0; i < n && i < int(sizeof text) - 1 && o + 2 < sizeof out; ++i) {
        if (text[i] == '\n') out[o++] = '\r';
        out[o++] = text[i];
    }
    // write may take only part of the bytes, so the loop goes on from where it stopped; an error
    // drops the rest of this text.
    for (size_t done = 0; done < o;) {
        ssize_t w = ::write(fd, out + done, o - done);
        if (w <= 0) return;
        done += size_t(w);
    }
}

// Our window system's library, or a module that names PM.
bool IsWindowSystemModule(const char* module) {
    // This test looks at the whole path and respects case. The one below looks at the base name in
    // upper case, so "/lib/libos2pm.so" matches through "LIBOS2PM.SO".
    if (std::strstr(module, "PM")) return true;
    const char* base = std::strrchr(module, '/');
    base = base ? base + 1 : module;
    char upper[260];
    size_t i = 0;
    for (; base[i] && i + 1 < sizeof upper; ++i) upper[i] = char(std::toupper(static_cast<unsigned char>(base[i])));
    upper[i] = 0;
    return std::strstr(upper, "OS2PM") != nullptr;
}

// For an access violation, info0 gives the kind of access and info1 the address that was touched;
// the first matching kind is written. Other exceptions need a code address, and without one they
// add no line here. A missing context shows the selectors as 0.
void KindLines(int fd, ULONG number, uintptr_t address, ULONG_PTR info0, ULONG_PTR info1, const CONTEXTRECORD* ctx,
               TID tid) {
    const unsigned cs = ctx ? ctx->ctx_SegCs : 0, ds = ctx ? ctx->ctx_SegDs : 0;
    if (number == XCPT_ACCESS_VIOLATION) {
        Put(fd, "Access violation occurred at CS:EIP = 0x%04x:%08lx\n", cs, (unsigned long)address);
        if (info0 & XCPT_READ_ACCESS) Put(fd, "Invalid Read Access at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
        else if (info0 & XCPT_WRITE_ACCESS) Put(fd, "Invalid Write Access at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
        else if (info0 & XCPT_SPACE_ACCESS) Put(fd, "Invalid Space Access at 0x%04lx\n\n", (unsigned long)info1);
        else if (info0 & XCPT_LIMIT_ACCESS) Put(fd, "Invalid Limit Access occurred\n\n");
        else if (info0 == 0) Put(fd, "Invalid Unknown at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
        return;
    }
    if (!address) return;
    const char* what = nullptr;
    switch (number) {
        case XCPT_FLOAT_DIVIDE_BY_ZERO: case XCPT_INTEGER_DIVIDE_BY_ZERO: what = "Divide-by-zero error"; break;
        case XCPT_ILLEGAL_INSTRUCTION: what = "Illegal instruction error"; break;
        case XCPT_PRIVILEGED_INSTRUCTION: what = "Privileged instruction error"; break;
        case XCPT_INTEGER_OVERFLOW: what = "Integer overflow error"; break;
        case XCPT_BAD_STACK: what = "Bad stack exception"; break;
        case XCPT_ASYNC_PROCESS_TERMINATE:
            Put(fd, "An async process termination exception occurred at:  0x%8.8lx [%lu]\n\n", (unsigned long)address,
                (unsigned long)tid);
            if (info0 >= 1 && info0 <= 39) Put(fd, "Exception occurred in thread %lu\n\n", (unsigned long)info0);
            return;
        default: break;
    }
    if (what) Put(fd, "%s occurred at:  0x%8.8lx\n\n", what, (unsigned long)address);
    else Put(fd, "Exception %lX occurred at:  0x%8.8lx\n\n", (unsigned long)number, (unsigned long)address);
}

// Writes the machine state and then the module that holds the faulting address, setting PMFault
// when it belongs to the window system. Without a context it stops after the heading, so the
// module is not looked up and PMFault stays as it was.
void RegisterLines(int fd, const CONTEXTRECORD* ctx, uintptr_t address) {
    Put(fd, "Registers:\n");
    if (!ctx) return;
    Put(fd, "EAX = %8.8lx, EBX = %8.8lx, ECX = %8.8lx\n", (unsigned long)ctx->ctx_RegEax, (unsigned long)ctx->ctx_RegEbx,
        (unsigned long)ctx->ctx_RegEcx);
    Put(fd, "EDX = %8.8lx, ESI = %8.8lx, EDI = %8.8lx\n", (unsigned long)ctx->ctx_RegEdx, (unsigned long)ctx->ctx_RegEsi,
        (unsigned long)ctx->ctx_RegEdi);
    // ContextFlags tells which register groups were filled in, so the control and segment lines
    // depend on it.
    if (ctx->ContextFlags & CONTEXT_CONTROL) {
        Put(fd, "Instruction pointer:\nCS = %8.8x, EIP = %8.8lx, Flags = %8.8x\n", ctx->ctx_SegCs,
            (unsigned long)ctx->ctx_RegEip, ctx->ctx_EFlags);
        Put(fd, "Stack:\nSS = %8.8x, ESP = %8.8lx, EBP = %8.8lx\n", ctx->ctx_SegSs, (unsigned long)ctx->ctx_RegEsp,
            (unsigned long)ctx->ctx_RegEbp);
    }
    if (ctx->ContextFlags & CONTEXT_SEGMENTS)
        Put(fd, "DS = %8.8x, ES  = %8.8x, FS  = %8.8x, GS = %8.8x\n", ctx->ctx_SegDs, ctx->ctx_SegEs, ctx->ctx_SegFs,
            ctx->ctx_SegGs);
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    if (DosGetInfoBlocks(&tib, &pib) == NO_ERROR && tib && pib) {
        Put(fd, "Stack Addr: %8.8lx  to  %8.8lx\n\n", (unsigned long)uintptr_t(tib->tib_pstack),
            (unsigned long)uintptr_t(tib->tib_pstacklimit));
        Put(fd, "Process Id: %lu, Thread Id: %lu, Priority %lX\n", (unsigned long)pib->pib_ulpid,
            (unsigned long)(tib->tib_ptib2 ? tib->tib_ptib2->tib2_ultid : 0),
            (unsigned long)(tib->tib_ptib2 ? tib->tib_ptib2->tib2_ulpri : 0));
        char exe[260];
        // readlink does not terminate its result, hence the byte held back for the zero.
        ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = 0;
            Put(fd, "Executable name: %s\n", exe);
        }
    }
    Dl_info where{};
    if (dladdr(reinterpret_cast<void*>(address), &where) && where.dli_fname && where.dli_fname[0]) {
        // The offset from the module's load base stays the same wherever the module is loaded:
        // base 0x7000 and address 0x7120 give 00000120.
        Put(fd, "%s  %04x:%08lx\n", where.dli_fname, 1u, (unsigned long)(address - uintptr_t(where.dli_fbase)));
        if (IsWindowSystemModule(where.dli_fname)) Editor().PMFault = 1;
    }
}

void WriteReport(int fd, PEXCEPTIONREPORTRECORD report, const CONTEXTRECORD* ctx, TID tid) {
    DATETIME t = LogTime();
    const ULONG number = report->ExceptionNum;
    const uintptr_t address = uintptr_t(report->ExceptionAddress);
    const Main* main = MainObject();
    Put(fd, "\n%s", kDashes);
    // The 12-hour clock needs the shift by 11: hour 0 gives 11 % 12 + 1 = 12 and hour 13 gives 24
    // % 12 + 1 = 1.
    Put(fd, "\nLogged @ %d:%02d:%02d.%02d %cm on %02d/%02d/%02d\n", (t.hours + 11) % 12 + 1, t.minutes, t.seconds,
        t.hundredths, t.hours < 12 ? 'a' : 'p', t.month, t.day, t.year % 100);
    // The precision limits the read to the size of the Version field, so the field needs no
    // terminating zero.
    Put(fd, "QUILLPAD.DLL %.*s Error\n\n", main ? int(sizeof main->Version) : 0, main ? main->Version : "");
    if (number)
        Put(fd, "Exception %lX   Info[%lu]  tid[%lu]\n", (unsigned long)number, (unsigned long)report->ExceptionInfo[0],
            (unsigned long)tid);
    KindLines(fd, number, address, report->ExceptionInfo[0], report->ExceptionInfo[1], ctx, tid);
    if (address) RegisterLines(fd, ctx, address);
    Put(fd, "%s\n", kDashes);
}

TID ThisThread() {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    return tib && tib->tib_ptib2 ? tib->tib_ptib2->tib2_ultid : 0;
}

}  // namespace

// The handler chain points into the record, so it must stay alive and in place until UnsetLoadTrap
// runs on the same thread. The caller must also set the recovery point before the load starts,
// because the handler resumes there.
bool SetLoadTrap(LoadTrapRecord* trap) {
    trap->installed = false;
    threadTrapped = false;  // also makes the thread's flag before any fault needs it
    std::string path = LogFileName("qp_except.log");
    std::string linux = path.empty() ? std::string() : os2::LinuxPathOf(path);
    // A path that does not fit is stored as empty rather than cut. The handler then writes no
    // report but still recovers the thread.
    std::snprintf(trap->reportPath, sizeof trap->reportPath, "%s", linux.size() < sizeof trap->reportPath ? linux.c_str() : "");
    trap->rr.reg.ExceptionHandler = ThreadExceptionHandler;
    if (DosSetExceptionHandler(&trap->rr.reg) != NO_ERROR) return false;
    trap->area.handler = 1;
    trap->installed = true;
    return true;
}

void UnsetLoadTrap(LoadTrapRecord* trap) {
    // Makes a second call, or a call after a failed SetLoadTrap, do nothing.
    if (!trap->installed) return;
    DosUnsetExceptionHandler(&trap->rr.reg);
    trap->installed = false;
    trap->area.handler = 0;
}

// Copies the report into the record, appends the text report to the file and decides whether the
// thread can resume. A serious exception with a record does not return to the system: control
// leaves through the recovery point. The other paths hand the exception to the next handler.
ULONG APIENTRY ThreadExceptionHandler(PEXCEPTIONREPORTRECORD report, PEXCEPTIONREGISTRATIONRECORD registration,
                                      PCONTEXTRECORD context, PVOID) {
    // Calls made during unwinding or for a nested exception are passed on before anything is
    // copied or written.
    if (!report || (report->fHandlerFlags & (EH_UNWINDING | EH_EXIT_UNWIND | EH_NESTED_CALL))) return XCPT_CONTINUE_SEARCH;
    const ULONG number = report->ExceptionNum;
    if (!TakenByTheTrap(number)) return XCPT_CONTINUE_SEARCH;
    // Valid only while the registration lies at the very start of LoadTrapRecord.
    auto* trap = reinterpret_cast<LoadTrapRecord*>(registration);
    if (trap) {
        // Five header words and four info words fill the nine entries. Pointers keep their low 32
        // bits here; the text report uses the full values.
        uint32_t* copy = trap->area.report;
        copy[0] = report->ExceptionNum;
        copy[1] = report->fHandlerFlags;
        copy[2] = uint32_t(uintptr_t(report->NestedExceptionReportRecord));
        copy[3] = uint32_t(uintptr_t(report->ExceptionAddress));
        copy[4] = report->cParameters;
        for (int i = 0; i < 4; ++i) copy[5 + i] = uint32_t(report->ExceptionInfo[i]);
        trap->area.exceptionNum = number;
    }
    const TID tid = ThisThread();
    const bool serious = number >= 0xC0000000UL;
    // A second serious fault before recovery goes on to the next handler, which keeps a fault
    // inside the handler from starting another report. The unwind number is exempt, as it does not
    // resume the thread.
    if (number != XCPT_UNWIND && serious && threadTrapped) return XCPT_CONTINUE_SEARCH;
    // With no path or a failed open, fd is -1 and just the writing is skipped.
    const int fd = trap && trap->reportPath[0]
                       ? ::open(trap->reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                       : -1;
    if (number == XCPT_UNWIND) {
        if (fd >= 0) {
            Put(fd, "The exception handler is being unwound./n/n");
            ::close(fd);
        }
        return XCPT_CONTINUE_SEARCH;
    }
    if (fd >= 0) WriteReport(fd, report, context, tid);
    if (fd >= 0) ::close(fd);
    // Numbers below 0xC0000000 are reported, but the thread is neither marked nor resumed.
    if (!serious) return XCPT_CONTINUE_SEARCH;
    // Flag and count must change before the resume, since no line after it runs; ClearThreadTrap
    // takes both back at the recovery point.
    threadTrapped = true;
    Editor().TrapFlag.fetch_add(1);
    if (!trap || !number) return XCPT_CONTINUE_SEARCH;
    if (const IniData* ini = Editor().ini; ini && ini->fBeep) DosBeep(1200, 100);
    DosResumeAtRecoveryPoint(&trap->rr, 1);
}

void RaiseTestException(ULONG number) {
    EXCEPTIONREPORTRECORD report;
    // Clears the handler flags as well; with an unwinding or nested bit set,
    // ThreadExceptionHandler would pass the report on untouched.
    std::memset(&report, 0, sizeof report);
    report.ExceptionNum = number;
    DosRaiseException(&report);
    DosAcknowledgeSignalException(number);
}

bool ThreadTrapped() { return threadTrapped; }

void ClearThreadTrap() {
    // Keeps the count balanced when called twice: with two threads trapped TrapFlag is 2, and
    // repeated calls from one of them lower it to 1 and no further.
    if (!threadTrapped) return;
    threadTrapped = false;
    Editor().TrapFlag.fetch_sub(1);
}

}  // namespace quillpad
