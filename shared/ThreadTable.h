// The thread table in AppData: every PM worker thread of TARNCORE and of the
// file manager registers with StartMsgQueue as its first call and ends with
// TerminateThread. Threads count toward a limit of 25; the thread bar shows
// how many run.
//
// The table keeps the layout of 40 entries of 124 bytes. An entry is found
// by the thread's id (the tid field), not by using the id as an index: a
// thread takes entry TID when that is free and below 40, else the first free
// entry from 2 on, and is refused when all are taken.
#pragma once
#include "tarncore/tarncore.h"
#include <csetjmp>
#include <mutex>

namespace tw {

constexpr ULONG kThreadLimit = 25;   // counted threads
constexpr ULONG kThreadEntries = 40;
constexpr ULONG kWmClose = 0x0029;

// Registers the calling thread (StartMsgQueue without its recovery point).
BOOL RegisterThread(HAB* phab, HMQ* phmq, BOOL fHandler, BOOL fCount, LONG cmsgQueue, const char* pszName);
// The calling thread's recovery buffer; marks the point as set.
sigjmp_buf* RecoveryBuffer();
// Runs on a trapped thread after it resumed; ends the thread or the process.
[[noreturn]] void TrapThread();

// Guards the choice and clearing of entries and every change of the total
// that a recount could overlap, so that the last recount sees the table as
// it is.
std::mutex& ThreadTableMutex();
// The entry of a thread, or nullptr.
ThreadEntry* FindThreadEntry(TID tid);
// The calling thread's id from its information block, 0 when unknown.
TID CurrentThreadId();
// Lowers ulThreadCnt by one, never below 0.
void LowerThreadCount();

// Installs the exception handler of the calling thread in its entry.
void SetThreadExcptHandler(TID tid, ThreadEntry* entry);
// Removes it; 1 when the system call succeeded.
ULONG UnsetExceptHandler(TID tid, ThreadEntry* entry);

// Updates the thread display: the count text while AppData 26400 is set,
// else UpdateThreadDisplay.
void UpdateThreadDisplayOrText();

}  // namespace tw

// Registers the calling thread and sets its trap's recovery point in the
// caller's own frame, which must be the thread's outermost function: after a
// trapped fault the thread resumes here, TrapThread tells the user and ends
// it. Returns TRUE when registered, FALSE when refused (then the thread ends
// without calling TerminateThread).
#define StartMsgQueue(phab, phmq, fHandler, fCount, cmsgQueue, pszName)                              \
    (tw::RegisterThread((phab), (phmq), (fHandler), (fCount), (cmsgQueue), (pszName))                \
         ? (sigsetjmp(*tw::RecoveryBuffer(), 1) == 0 ? TRUE : (tw::TrapThread(), FALSE))             \
         : FALSE)

// The last call of a registered thread: removes its handler, queue and
// entry and ends the thread (tid 0: the calling thread). Never returns.
[[noreturn]] void TerminateThread(HAB hab, HMQ hmq, BOOL fUpdate, TID tid);
