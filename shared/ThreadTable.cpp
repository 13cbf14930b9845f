// StartMsgQueue's registration and TerminateThread.
#include "shared/ThreadTable.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "os2/pmwin.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <atomic>
#include <mutex>
#include <unistd.h>

namespace tw {
namespace {


std::atomic_ref<ULONG> ThreadCount(AppData* app) { return std::atomic_ref<ULONG>(app->ulThreadCnt); }

// Takes an entry for tid: entry tid when it is free and in range, else the
// first free one from 2 on. nullptr when all are taken.
ThreadEntry* ClaimEntry(AppData* app, TID tid) {
    // A thread that already has an entry gets the same one back. A tid of 0 would match a free
    // entry here, so RegisterThread turns that id down before the call, and it holds
    // ThreadTableMutex around it.
    for (ULONG i = 0; i < kThreadEntries; ++i)
        if (app->aThreads[i].tid == tid) return &app->aThreads[i];
    if (tid < kThreadEntries && tid >= 1 && app->aThreads[tid].tid == 0) {
        app->aThreads[tid].tid = tid;
        return &app->aThreads[tid];
    }
    // Thread 52 lies outside the 40 entries and lands here, as does thread 7 when another thread
    // holds entry 7. The search starts at 2, so entry 1 goes only to thread 1 and entry 0 is not
    // handed out.
    for (ULONG i = 2; i < kThreadEntries; ++i) {
        if (app->aThreads[i].tid == 0) {
            app->aThreads[i].tid = tid;
            return &app->aThreads[i];
        }
    }
    return nullptr;
}

void RefuseThreadStart(AppData* app, const char* name) {
    WndData* wnd = Wnd();
    ULONG count = ThreadCount(app).load();
    {
        std::lock_guard lock(PostLock());
        CopyText(app->szWarn, Format("The program attempted to start a thread [%s] with %lu existing threads. ",
                                     name ? name : "", (unsigned long)count).c_str());
        // The box promises an entry in the dump log: write it.
        LogLine("tw_dump.log", app->szWarn);
        std::string text = Format("%sThis exceeds the program limit. The program will log this event to "
                                  "tw_dump.log and then close.\n\n", app->szWarn);
        // The refused thread has no queue of its own yet: one is made for the box.
        HAB hab = WinInitialize(0);
        HMQ temporary = WinCreateMsgQueue(hab, 0);
        WinMessageBox(HWND_DESKTOP, wnd && wnd->hwndFrame ? wnd->hwndFrame : HWND_DESKTOP, text.c_str(), "Thread Error",
                      0, MB_OK | MB_ERROR);
        if (temporary) {
            WinDestroyMsgQueue(temporary);
            WinTerminate(hab);
        }
        PostWarnMsg(0, TRUE);
    }
    // The box has said that the program will close; this post starts it, once the user has
    // answered and PostLock is released.
    if (wnd && wnd->hwndFrame) WinPostMsg(wnd->hwndFrame, WM_CLOSE, 0, 0);
}

}  // namespace

std::mutex& ThreadTableMutex() {
    // The mutex is allocated and not deleted, so it still exists for threads that lock it while
    // the process destroys its static objects.
    static std::mutex* m = new std::mutex;
    return *m;
}

// Returns 0 when the call fails or a block pointer is null. Callers treat 0 as an error, because a
// tid of 0 in the table marks a free entry.
TID CurrentThreadId() {
    PTIB tib = nullptr;
    if (DosGetInfoBlocks(&tib, nullptr) != NO_ERROR || !tib || !tib->tib_ptib2) return 0;
    return tib->tib_ptib2->tib2_ultid;
}

ThreadEntry* FindThreadEntry(TID tid) {
    AppData* app = App();
    // Without the test of tid, a search for 0 would return the first free entry as if it belonged
    // to a thread.
    if (!app || !tid) return nullptr;
    for (ULONG i = 0; i < kThreadEntries; ++i)
        if (app->aThreads[i].tid == tid) return &app->aThreads[i];
    return nullptr;
}

void LowerThreadCount() {
    AppData* app = App();
    if (!app) return;
    auto count = ThreadCount(app);
    ULONG now = count.load();
    // A failed exchange reloads now, so the test against 0 is made again on the current value. At
    // 0 the loop ends at once, where a plain subtraction would wrap the ULONG to 4294967295.
    while (now > 0 && !count.compare_exchange_weak(now, now - 1)) {
    }
}

BOOL RegisterThread(HAB* phab, HMQ* phmq, BOOL fHandler, BOOL fCount, LONG cmsgQueue, const char* pszName) {
    AppData* app = App();
    IniData* ini = Ini();
    if (!app || !phab || !phmq) return FALSE;
    {
        // The check and the count's rise are one step, so that threads
        // starting together cannot pass the limit between them.
        std::unique_lock table(ThreadTableMutex());
        // The limit is tested for uncounted threads too; fCount only decides whether the count
        // rises. At 24 a counted thread passes and makes it 25, and the next caller is refused.
        if (ThreadCount(app).load() >= kThreadLimit) {
            // The refusal shows a message box that waits for the user, so the table is released
            // first and other threads can go on registering and ending.
            table.unlock();
            RefuseThreadStart(app, pszName);
            return FALSE;
        }
        if (fCount) ThreadCount(app).fetch_add(1);
    }
    APIRET rc = NO_ERROR;
    TID tid = 0;
    *phab = WinInitialize(0);
    *phmq = WinCreateMsgQueue(*phab, cmsgQueue);
    ThreadEntry* entry = nullptr;
    if (!*phmq) rc = ERROR_NOT_ENOUGH_MEMORY;
    else if ((tid = CurrentThreadId()) == 0) rc = ERROR_INVALID_THREADID;
    std::unique_lock table(ThreadTableMutex());
    if (rc == NO_ERROR && (entry = ClaimEntry(app, tid)) == nullptr) rc = ERROR_MAX_THRDS_REACHED;
    if (rc != NO_ERROR) {
        // Takes back the rise made above, since a thread that fails here gets no entry and will
        // not call TerminateThread.
        if (fCount) LowerThreadCount();
        table.unlock();
        LogDebugMsg(Format("StartMsgQueue error:  rc[%lu]  tid[%lu]", (unsigned long)rc, (unsigned long)tid).c_str(),
                    FALSE);
        // The queue goes before the anchor block it was created with. Both handles are then
        // zeroed, so the caller is not left with dead ones.
        if (*phmq) WinDestroyMsgQueue(*phmq);
        if (*phab) WinTerminate(*phab);
        *phab = *phmq = 0;
        return FALSE;
    }
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    entry->hab = *phab;
    entry->hmq = *phmq;
    entry->priority = tib && tib->tib_ptib2 ? tib->tib_ptib2->tib2_ulpri : 0;
    entry->counted = fCount ? 1 : 0;
    entry->inException = 0;
    // Without a name the text stays as it was: empty in an entry that was cleared on release,
    // which TrapThread reports as "No ID".
    if (pszName && *pszName) CopyText(entry->szText, pszName);
    // The lock must end before the display is updated: UpdateThreadDisplay recounts under this
    // same mutex, which is not recursive, so the thread would block on itself.
    table.unlock();
    if (fHandler && ini && !ini->fNoExceptHandlers && !entry->pRegrec) SetThreadExcptHandler(tid, entry);
    UpdateThreadDisplayOrText();
    return TRUE;
}

}  // namespace tw

using namespace tw;

void TerminateThread(HAB hab, HMQ hmq, BOOL fUpdate, TID tid) {
    AppData* app = App();
    IniData* ini = Ini();
    FlagData* flag = Flag();
    APIRET rc = NO_ERROR;
    if (tid == 0) {
        tid = CurrentThreadId();
        if (!tid) rc = ERROR_INVALID_THREADID;
    }
    ThreadEntry* entry = FindThreadEntry(tid);
    bool cleaned = false;
    if (entry) {
        // A tid of 0 means the calling thread, which does its cleanup at raised priority.
        DosSetPriority(PRTYS_THREAD, PRTYC_FOREGROUNDSERVER, 31, 0);
        // The handler is removed while the entry still holds pRegrec; the clearing further down
        // wipes that field.
        if (!(ini && ini->fNoExceptHandlers) && entry->pRegrec) UnsetExceptHandler(tid, entry);
        // Handles are destroyed only when they match the registered ones, and the queue goes
        // before its anchor block. A mismatch leaves cleaned false and leads to the log line
        // below, provided hab is not 0.
        bool queueOk = hmq && hmq == entry->hmq && WinDestroyMsgQueue(hmq);
        bool habOk = hab && hab == entry->hab && WinTerminate(hab);
        cleaned = queueOk && habOk;
    }
    if (!cleaned && app && tid && hab) {
        LogDebugMsg(Format("TerminateThread error:   rc[%lu]  tid[%lu]  Text[%s]  hab[%X]  hmq[%X]  pRegrec[%X]  "
                           "ThreadCnt[%lu]",
                           (unsigned long)rc, (unsigned long)tid, entry ? FieldText(entry->szText).c_str() : "",
                           entry ? entry->hab : 0, entry ? entry->hmq : 0, entry ? entry->pRegrec : 0,
                           (unsigned long)app->ulThreadCnt).c_str(), FALSE);
    }
    {
        // Only a counted thread lowers the total: an uncounted one never
        // raised it. The entry goes before the recount, which then counts
        // only the threads that go on.
        std::lock_guard table(ThreadTableMutex());
        if (entry && entry->counted) LowerThreadCount();
        // Zeroing sets tid to 0, which frees the entry for the next ClaimEntry. The lock ends with
        // this block, before the display update takes it again.
        if (entry) std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    }
    if (fUpdate && !(flag && flag->fClosing)) UpdateThreadDisplayOrText();
    DosExit(EXIT_THREAD, 0);
    for (;;) pause();  // DosExit does not return for a thread
}
