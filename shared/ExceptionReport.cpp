// The exception report of "tw_except.log". It is written on the faulting
// thread from its handler, so it uses fixed buffers and plain writes only.
#include "shared/Clock.h"
#include "shared/ExceptionTrap.h"
#include "shared/TextUtil.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace tw {
namespace {

// One formatted write; "\n" goes to the file as CR LF.
void Put(int fd, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into a stack buffer, widens line ends into a second one and writes that out. Text beyond
// 1023 characters is dropped.
void Put(int fd, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n <= 0) return;
    char out[2048];
    size_t o = 0;
    // vsnprintf returns the length the full text would have had, so n can exceed the buffer and
    // the second test stops at what was stored. The third keeps room for a CR LF pair.
    for (int i = 0; i < n && i < int(sizeof text) - 1 && o + 2 < sizeof out; ++i) {
        if (text[i] == '\n') out[o++] = '\r';
        out[o++] = text[i];
    }
    // write may take only part of the bytes, so the loop goes on from where it stopped. An error
    // gives up the rest of this piece, and the report continues with the next Put.
    for (size_t done = 0; done < o;) {
        ssize_t w = ::write(fd, out + done, o - done);
        if (w <= 0) return;
        done += size_t(w);
    }
}

// "PM" counts only in capitals but anywhere in the path, directories included; "OS2PM" counts in
// either case. So "libos2pm.so" matches and "libpm.so" does not.
bool NamesWindowSystem(const char* module) {
    if (std::strstr(module, "PM")) return true;
    char upper[260];
    size_t i = 0;
    for (; module[i] && i + 1 < sizeof upper; ++i) upper[i] = char(std::toupper(static_cast<unsigned char>(module[i])));
    upper[i] = 0;
    return std::strstr(upper, "OS2PM") != nullptr;
}

}  // namespace

// Called by ThreadExceptHandler with an open file, which stays open for the caller to close. ctx
// and entry may be null: the register part or the thread name is then left out. report must not be
// null.
void WriteExceptionReport(int fd, PEXCEPTIONREPORTRECORD report, PCONTEXTRECORD ctx, const ThreadEntry* entry,
                          TID tid) {
    DateTime t = Now();
    ULONG number = report->ExceptionNum;
    uintptr_t address = uintptr_t(report->ExceptionAddress);
    ULONG_PTR info0 = report->ExceptionInfo[0], info1 = report->ExceptionInfo[1];
    Put(fd, "\n%s", "----------------------------------------------------------------");
    // The date is month/day/year whatever the national order, with a two-digit year: 2007 prints
    // as 07.
    Put(fd, "\nLogged @ %d:%02d:%02d.%02d %cm on %02d/%02d/%02d\n", Hour12(t.hours), t.minutes, t.seconds,
        t.hundredths, DayHalf(t.hours), t.month, t.day, t.year % 100);
    Put(fd, "Tarnwell/2 %s\n\n", "");
    // Info is the first parameter when it is below 40 and 0 otherwise, so a larger value does not
    // appear on this line.
    if (number) Put(fd, "Exception %lX   Info[%lu]  tid[%lu]\n", (unsigned long)number,
                    (unsigned long)(info0 < 40 ? info0 : 0), (unsigned long)tid);
    ULONG cs = ctx ? ctx->ctx_SegCs : 0, ds = ctx ? ctx->ctx_SegDs : 0;
    if (number == XCPT_ACCESS_VIOLATION) {
        Put(fd, "Access violation occurred at CS:EIP = 0x%04x:%08lx\n", cs, (unsigned long)address);
        // The access bits are tested in order and the first one set decides the line. A non-zero
        // value with none of these bits adds no line.
        if (info0 & XCPT_READ_ACCESS) Put(fd, "Invalid Read Access at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
        else if (info0 & XCPT_WRITE_ACCESS) Put(fd, "Invalid Write Access at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
        else if (info0 & XCPT_SPACE_ACCESS) Put(fd, "Invalid Space Access at 0x%04lx\n\n", (unsigned long)info1);
        else if (info0 & XCPT_LIMIT_ACCESS) Put(fd, "Invalid Limit Access occurred\n\n");
        else if (info0 == 0) Put(fd, "Invalid Unknown at 0x%04x:%08lx\n\n", ds, (unsigned long)info1);
    } else if (address) {
        const char* what;
        switch (number) {
            case XCPT_FLOAT_DIVIDE_BY_ZERO: case XCPT_INTEGER_DIVIDE_BY_ZERO: what = "Divide-by-zero error"; break;
            case XCPT_ILLEGAL_INSTRUCTION: what = "Illegal instruction error"; break;
            case XCPT_ASYNC_PROCESS_TERMINATE: what = "An async process termination exception"; break;
            case XCPT_PRIVILEGED_INSTRUCTION: what = "Privileged instruction error"; break;
            case XCPT_INTEGER_OVERFLOW: what = "Integer overflow error"; break;
            case XCPT_BAD_STACK: what = "Bad stack exception"; break;
            // Codes without a name of their own are printed as a hexadecimal number below.
            default: what = nullptr; break;
        }
        if (what) Put(fd, "%s occurred at:  0x%8.8lx\n\n", what, (unsigned long)address);
        else Put(fd, "Exception %lX occurred at:  0x%8.8lx\n\n", (unsigned long)number, (unsigned long)address);
    }
    // Without a fault address there is nothing to locate, so registers, process and module are all
    // skipped.
    if (address) {
        Put(fd, "Registers:\n");
        if (ctx) {
            Put(fd, "EAX = %8.8lx, EBX = %8.8lx, ECX = %8.8lx\n", (unsigned long)ctx->ctx_RegEax,
                (unsigned long)ctx->ctx_RegEbx, (unsigned long)ctx->ctx_RegEcx);
            Put(fd, "EDX = %8.8lx, ESI = %8.8lx, EDI = %8.8lx\n", (unsigned long)ctx->ctx_RegEdx,
                (unsigned long)ctx->ctx_RegEsi, (unsigned long)ctx->ctx_RegEdi);
            // ContextFlags tells which register groups the context really holds; a group that is
            // not flagged is left out instead of printing meaningless values.
            if (ctx->ContextFlags & CONTEXT_CONTROL) {
                Put(fd, "Instruction pointer:\nCS = %8.8x, EIP = %8.8lx, Flags = %8.8x\n", ctx->ctx_SegCs,
                    (unsigned long)ctx->ctx_RegEip, ctx->ctx_EFlags);
                Put(fd, "Stack:\nSS = %8.8x, ESP = %8.8lx, EBP = %8.8lx\n", ctx->ctx_SegSs,
                    (unsigned long)ctx->ctx_RegEsp, (unsigned long)ctx->ctx_RegEbp);
            }
            if (ctx->ContextFlags & CONTEXT_SEGMENTS)
                Put(fd, "DS = %8.8x, ES  = %8.8x, FS  = %8.8x, GS = %8.8x\n", ctx->ctx_SegDs, ctx->ctx_SegEs,
                    ctx->ctx_SegFs, ctx->ctx_SegGs);
            PTIB tib = nullptr;
            PPIB pib = nullptr;
            if (DosGetInfoBlocks(&tib, &pib) == NO_ERROR && tib && pib) {
                Put(fd, "Stack Addr: %8.8lx  to  %8.8lx\n\n", (unsigned long)uintptr_t(tib->tib_pstack),
                    (unsigned long)uintptr_t(tib->tib_pstacklimit));
                Put(fd, "Process Id: %lu, Thread Id: %lu [%s], Priority %lX\n", (unsigned long)pib->pib_ulpid,
                    (unsigned long)tid, entry ? entry->szText : "",
                    (unsigned long)(tib->tib_ptib2 ? tib->tib_ptib2->tib2_ulpri : 0));
                char exe[260];
                // readlink does not end the text with a zero. One byte is held back for it, so n
                // is at most 259 and exe[n] stays inside the buffer.
                ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
                if (n > 0) {
                    exe[n] = 0;
                    Put(fd, "Executable name: %s\n", exe);
                }
            }
            Dl_info where{};
            // Finds the loaded module that contains the fault address. The line gives the offset
            // from its load base, which stays comparable between runs: base 0x10000 and address
            // 0x12345 print as 0001:00002345.
            if (dladdr(reinterpret_cast<void*>(address), &where) && where.dli_fname && where.dli_fname[0]) {
                Put(fd, "%s  %04x:%08lx\n", where.dli_fname, 1u,
                    (unsigned long)(address - uintptr_t(where.dli_fbase)));
                // The handler reads this flag when a thread is being terminated, and then passes
                // the exception on instead of recovering the thread.
                if (NamesWindowSystem(where.dli_fname)) pmFault = true;
            }
        }
    }
    Put(fd, "%s\n", "------------------------------------------------------------");
}

}  // namespace tw
