// Busy flags of the worker threads and the search semaphore.
#include "editor/engine/BusyState.h"
#include <atomic>
#include "editor/engine/EngineContext.h"
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace {
std::atomic<HEV> gSearchSem{0};
// Written by the command that starts a search thread (taking it) and by
// that thread as it ends (giving it back).
std::atomic<LONG> gSearchClaimed{0};
}

BOOL IsWindowBusy(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    MainWindow* main = MainOf(cur);
    // A load builds the block chain without a lock; an edit meanwhile would
    // race it, so a loading buffer counts as busy too.
    return (main && main->CollectorBusy) || cur->SearchRunning || buf->Wrapping || cur->Busy || cur->SortBusy ||
           buf->LoadingFile;
}

void SetSearchRunning(EditCursor* cur, BOOL on) {
    cur->SearchRunning = on ? 1 : 0;
    HEV sem = gSearchSem.load();
    if (!sem) return;
    if (on) {
        ULONG count = 0;
        DosResetEventSem(sem, &count);
    } else {
        DosPostEventSem(sem);
    }
}

BOOL AnySearchRunning(EditCursor*) {
    if (gSearchClaimed.load()) return 1;
    for (LONG slot = 0; slot < kMainWindowSlots; ++slot) {
        MainWindow* main = MainOfSlot(slot);
        if (!main) continue;
        for (int i = 0; i < kEditWindowsPerMain; ++i) {
            EditCursor* c = main->EWndAllocated[i] ? main->EditCursors[i] : nullptr;
            if (c && c->SearchRunning) return 1;
        }
    }
    return 0;
}

BOOL ClaimSearch() {
    LONG free = 0;
    return gSearchClaimed.compare_exchange_strong(free, 1) ? 1 : 0;
}

void ReleaseSearch() { gSearchClaimed = 0; }

BOOL SearchClaimed() { return gSearchClaimed.load() ? 1 : 0; }

BOOL CreateSearchSemaphore() {
    if (gSearchSem.load()) return 1;
    HEV sem = 0;
    if (DosCreateEventSem(nullptr, &sem, 0, TRUE) != NO_ERROR) return 0;
    gSearchSem.store(sem);
    return 1;
}

void CloseSearchSemaphore() {
    HEV sem = gSearchSem.exchange(0);
    if (sem) DosCloseEventSem(sem);
}

HEV SearchSemaphore() { return gSearchSem.load(); }
