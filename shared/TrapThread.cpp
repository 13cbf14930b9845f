// TrapThread: what a trapped thread does after it resumed at its recovery
// point. It tells the user, logs the fault, cleans up what the thread did in
// the directory windows, and ends the thread, or the process when the user
// interface cannot go on.
#include "shared/ExceptionTrap.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/MsgBox.h"
#include "tarncore/AppHeap.h"
#include "shared/TextUtil.h"
#include "shared/ThreadTable.h"
#include "shared/WindowCalls.h"
#include <cstdlib>
#include <unistd.h>

namespace tw {
namespace {

constexpr ULONG kWmUserTrapped = 4330, kWmUserObjectGone = 4328, kWmUserCloseOp = 4669, kWmUserOpWindow = 4662;
constexpr ULONG kWmSysCommand = 0x0021, kScClose = 0x8004;

// Returns as soon as hevWait is posted and after ms milliseconds at the latest. Without the
// semaphore there is no wait at all.
void ShortWait(ULONG ms) {
    AppData* app = App();
    if (app && app->hevWait) DosWaitEventSem(app->hevWait, ms);
}

void WaitPane(DirWndData* pane, ULONG ms) {
    if (pane->hevObject) DosWaitEventSem(pane->hevObject, ms);
}

// The phrases lack their noun because the callers append "exception" and the number in hex. An
// unlisted 0x1234 therefore reads "A fatal (1234) exception [1234] has occurred".
std::string KindText(ULONG number) {
    switch (number) {
        case 0: return "A fatal";
        case XCPT_ACCESS_VIOLATION: return "An access violation";
        case XCPT_FLOAT_DIVIDE_BY_ZERO: return "A float divide-by-zero";
        case XCPT_INTEGER_DIVIDE_BY_ZERO: return "An integer divide-by-zero";
        case XCPT_ILLEGAL_INSTRUCTION: return "An invalid instruction";
        case XCPT_ASYNC_PROCESS_TERMINATE: return "An asynchronous process";
        default: return Format("A fatal (%lX)", (unsigned long)number);
    }
}

// The copy block of a pane: 5516 bytes, its thread at 5404, stop flag at 5416.
constexpr size_t kCopyBlockSize = 5516, kCopyTid = 5404, kCopyStop = 5416;
void SetCopyStop(BYTE* copy) { ULONG one = 1; std::memcpy(copy + kCopyStop, &one, 4); }

// Stops and releases a copy that the trapped thread ran.
void CopyCleanUp(TID tid) {
    // The copy is looked for in the active pane first, and in the other pane when the active one
    // has no copy block.
    DirWndData* pane = ActivePane();
    if (!pane) return;
    if (!pane->refCopyBlock) pane = TwDeref<DirWndData>(pane->refOther);
    WndData* wnd = Wnd();
    BYTE* copy = pane ? static_cast<BYTE*>(TwBlockPtr(pane->refCopyBlock)) : nullptr;
    ULONG copyTid = 0;
    if (copy) std::memcpy(&copyTid, copy + kCopyTid, 4);
    // Only a block that carries the trapped thread's id is released, so a copy run by another
    // thread keeps its memory.
    if (copy && copyTid == tid) {
        SetCopyStop(copy);
        std::memset(copy, 0, kCopyBlockSize);
        AppHeap* heap = wnd ? TwDeref<AppHeap>(WindowWord(wnd->hwndClient, 76)) : nullptr;
        if (FreeAppMem(heap, copy) != kHeapOk) MemErrorBox(8015, "CopyThread");
        TwBlockUnref(pane->refCopyBlock);
        // With the reference at 0, later lookups through this pane find no block instead of the
        // freed one.
        pane->refCopyBlock = 0;
    }
    if (pane && pane->usBusy) pane->fStop = 1;
}

// Undoes what the thread left in the active pane's operation windows.
void DirectoryCleanUp(const std::string& name) {
    // Only the active pane is treated, whichever pane the thread worked for. The timeouts below
    // add up to 100 + 5000 + 5000 + 5000 + 50 ms, so a thread whose windows do not answer can
    // spend about 15 seconds here.
    DirWndData* pane = ActivePane();
    WndData* wnd = Wnd();
    if (!pane || !wnd) return;
    if (name.find("ChangeDir") != std::string::npos) pane->fChangeDir = 0;
    if (pane->fPostHev320 && pane->hev320) DosPostEventSem(pane->hev320);
    pane->usBusy = 0;
    // The stop flags are set before the close is posted, so an operation that checks them while
    // the dialog goes down already finds them.
    if (IsLiveWindow(wnd->hwndOpDialog)) {
        if (BYTE* copy = static_cast<BYTE*>(TwBlockPtr(pane->refCopyBlock))) SetCopyStop(copy);
        pane->fStop = 1;
        WinPostMsg(wnd->hwndOpDialog, kWmClose, MPFROMLONG(2), MPFROMLONG(0));
        ShortWait(100);
    }
    if (IsLiveWindow(pane->hwndOpDialog)) {
        ULONG count;
        // The reset comes before the post. Otherwise an event left posted from earlier would end
        // the wait at once, before the window had handled the request.
        if (pane->hevObject) DosResetEventSem(pane->hevObject, &count);
        WinPostMsg(pane->hwndObject, kWmUserCloseOp, MPFROMLONG(TwBlockRef(pane)), MPFROMLONG(0));
        WaitPane(pane, 5000);
        // A handle that is still set means the object window did not close the dialog within the
        // wait, so the dialog is now asked directly.
        if (pane->hwndOpDialog) {
            if (pane->hevObject) DosResetEventSem(pane->hevObject, &count);
            WinPostMsg(pane->hwndOpDialog, kWmClose, MPFROMLONG(0), MPFROMLONG(0));
            WaitPane(pane, 5000);
        }
    }
    if (pane->hwndOp2) {
        WinPostMsg(pane->hwndObject, kWmUserOpWindow, MPFROMLONG(TwBlockRef(pane)), MPFROMLONG(0));
        WaitPane(pane, 5000);
    }
    if (pane->hwndOp1) pane->szOpText[0] = 0;
    if (pane->hwndTrapClose) {
        WinPostMsg(pane->hwndTrapClose, kWmSysCommand, MPFROMLONG(kScClose), MPFROMLONG(0x00010002));
        ShortWait(50);
    }
}

// Both panes are told to stop. The flag is set before hev344 is posted, so a thread woken by the
// event finds it set.
void StopScreen() {
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    if (wnd && IsLiveWindow(wnd->hwndNoMessages)) WinPostMsg(wnd->hwndNoMessages, WM_CLOSE, 0, 0);
    if (flag) { flag->fUiUp = 1; flag->fThreadBarOk = 1; }
    DirWndData* pane = ActivePane();
    // With no active pane both elements are null and the loop does nothing.
    for (DirWndData* p : {pane, pane ? TwDeref<DirWndData>(pane->refOther) : nullptr}) {
        if (!p) continue;
        p->fStopScreen = 1;
        if (p->hev344) DosPostEventSem(p->hev344);
    }
}

// Leaves ulThreadCnt alone. A branch that wants the count lowered must do so before this call,
// because the clearing also wipes the counted mark.
[[noreturn]] void EndThread(TID tid, ThreadEntry* entry) {
    if (entry) {
        // The handler goes first, since its registration is found through pRegrec in the entry
        // that is cleared next.
        if (entry->pRegrec) UnsetExceptHandler(tid, entry);
        std::lock_guard table(ThreadTableMutex());
        std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    }
    if (FlagData* flag = Flag()) flag->fDetailedLog = 0;
    DosExit(EXIT_THREAD, 0);
    for (;;) pause();
}

}  // namespace

// Reached from StartMsgQueue's recovery point, in the thread's outermost frame. It reports the
// fault, then ends the process if the user interface cannot go on, and otherwise picks the cleanup
// by words in the thread's registered name. The first matching branch wins and every path ends the
// thread or the process.
[[noreturn]] void TrapThread() {
    AppData* app = App();
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    TID tid = CurrentThreadId();
    ThreadEntry* entry = FindThreadEntry(tid);
    if (!tid || !entry || !app) {
        LogDebugMsg(Format("TrapThread return  rc[%d]", tid ? 0 : int(ERROR_INVALID_THREADID)).c_str(), FALSE);
        // The thread must not go back to the code that faulted.
        EndThread(tid, entry);
    }
    // Kept for comparison after the message box, which can stay open for any length of time.
    ULONG regrec = entry->pRegrec;
    if (flag) { flag->fTrapClear1 = 0; flag->fTrapClear2 = 0; }
    ULONG number = entry->regExceptNum;
    std::string kind = KindText(number);
    // Once thread 1 is marked as trapped, this thread adds no log line and no box of its own, and
    // it ends without the cleanup by name.
    bool thread1Trapped = app->aThreads[1].inException != 0;
    std::string name = entry->szText[0] ? FieldText(entry->szText) : "No ID";
    if (!thread1Trapped) {
        std::string line = Format("%s exception [%lX] has occurred in DLL thread %lu [%s]. Logged to tw_except.log.",
                                  kind.c_str(), (unsigned long)number, (unsigned long)tid, name.c_str());
        LogDebugMsg(line.c_str(), FALSE);
        LogOpsMsg(line.c_str());
        // The box needs a live frame window as its owner and is left out while the program closes;
        // the log lines above are written in either case.
        if (wnd && IsLiveWindow(wnd->hwndFrame) && !(flag && flag->fClosing)) {
            WinPostMsg(wnd->hwndFrame, kWmUserTrapped, MPFROMLONG(0), MPFROMLONG(0));
            DosSleep(100);
            std::string box = Format("%s exception [%lX] has occurred in thread %lu [%s].\n\n Logged to tw_except.log.\n\n",
                                     kind.c_str(), (unsigned long)number, (unsigned long)tid, name.c_str());
            WinMessageBox(HWND_DESKTOP, wnd->hwndFrame, box.c_str(), "Tarnwell/2 Thread Error", 0,
                          MB_OK | MB_ERROR | MB_MOVEABLE);
        }
    }
    // Past this test flag is known to be non-null, which the use of flag->fNoStopScreen near the
    // end relies on.
    if (!flag || !flag->fUiUp || pmFault || flag->fClosing) {
        entry->inException = 1;
        // Lowered here so that the log line below shows the count without this thread.
        if (entry->counted) LowerThreadCount();
        LogDebugMsg(Format("EH ThreadTrap exit 00:  tid[%lu]  ulThreadCnt[%lu]  szText[%s]", (unsigned long)tid,
                           (unsigned long)app->ulThreadCnt, FieldText(entry->szText).c_str()).c_str(), FALSE);
        // A fatal fault ends the process with a failure status, at once: the
        // logs are closed after every entry, and running exit handlers while
        // other threads go on could let the process end with status 0.
        std::_Exit(3);
    }
    // A pRegrec that changed since the start means the entry no longer describes the same
    // registration, so the cleanup by name is skipped.
    if (entry->pRegrec != regrec || thread1Trapped || tid == 1) EndThread(tid, entry);
    std::string text = FieldText(entry->szText);
    if (text.find("ObjEditor") != std::string::npos) {
        LogDebugMsg(Format("EH ThreadTrap exit 01:  hwndObjEditor[%X]  ulThreadCnt[%lu]  tidObjEditor[%lu]  pfn[%X]  "
                           "Name[%s]", wnd ? wnd->hwndObjEditor : 0, (unsigned long)app->ulThreadCnt,
                           (unsigned long)app->tidObjEditor, entry->regHandler, text.c_str()).c_str(), FALSE);
        // The handle and the id are cleared after the log line, which prints both.
        if (wnd) wnd->hwndObjEditor = 0;
        app->tidObjEditor = 0;
        if (entry->counted) LowerThreadCount();
        EndThread(tid, entry);
    }
    if (text.find("Object") != std::string::npos) {
        // Must run before the branch below zeroes the pane's hwndObject, because the close
        // requests are posted to that window.
        DirectoryCleanUp(text);
        HWND paneObject = 0;
        // The main object thread is recognised by its id in AppData; otherwise the two panes are
        // searched for it. The pane's window handle is saved before it is cleared, only for the
        // log line.
        if (app->tidObject == tid) {
            app->tidObject = 0;
            if (wnd) wnd->hwndObject = 0;
        } else if (DirWndData* pane = ActivePane()) {
            for (DirWndData* p : {pane, TwDeref<DirWndData>(pane->refOther)}) {
                if (p && p->tidObject == tid) { paneObject = p->hwndObject; p->tidObject = 0; p->hwndObject = 0; break; }
            }
        }
        if (entry->counted) LowerThreadCount();
        LogDebugMsg(Format("EH ThreadTrap exit 02:  tid[%lu]  ulThreadCnt[%lu]  szText[%s]  hwndMainObj[%X]  "
                           "hwndWinObj[%X]", (unsigned long)tid, (unsigned long)app->ulThreadCnt, text.c_str(),
                           wnd ? wnd->hwndObject : 0, paneObject).c_str(), FALSE);
        // Posted after the ids and handles are cleared, so whoever reads them on receipt finds 0
        // and not the dead thread.
        if (wnd) WinPostMsg(wnd->hwndClient, kWmUserObjectGone, MPFROMLONG(0), MPFROMLONG(0));
        EndThread(tid, entry);
    }
    if (text.find("Swap") != std::string::npos || text.find("Time") != std::string::npos) {
        DirectoryCleanUp(text);
        // The name only selects this branch. The stored ids decide which field is cleared, and
        // neither is touched when the trapped thread is not the one recorded.
        if (app->tidTime == tid) app->tidTime = 0;
        else if (app->tidSwap == tid) app->tidSwap = 0;
        if (entry->counted) LowerThreadCount();
        LogDebugMsg(Format("EH ThreadTrap exit 03:  tid[%lu]  ulThreadCnt[%lu]  szText[%s]", (unsigned long)tid,
                           (unsigned long)app->ulThreadCnt, text.c_str()).c_str(), FALSE);
        if (wnd) WinPostMsg(wnd->hwndClient, kWmUserObjectGone, MPFROMLONG(0), MPFROMLONG(0));
        EndThread(tid, entry);
    }
    // Threads whose names match none of the words above come here, copy threads among them;
    // CopyCleanUp does nothing for a thread that ran no copy.
    DirectoryCleanUp(text);
    CopyCleanUp(tid);
    if (!flag->fNoStopScreen) StopScreen();
    LogDebugMsg(Format("EH ThreadTrap exit 04:  tid[%lu]  ulThreadCnt[%lu]  szText[%s]", (unsigned long)tid,
                       (unsigned long)app->ulThreadCnt, text.c_str()).c_str(), FALSE);
    entry->inException = 0;
    if (entry->counted) LowerThreadCount();
    EndThread(tid, entry);
}

}  // namespace tw
