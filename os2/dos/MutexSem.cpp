// Mutex semaphores: owned by one thread at a time, requests nest on the
// owner; a mutex whose owner ended holding it reports ERROR_SEM_OWNER_DIED.
#include "os2/dos/SemTable.h"
#include "os2/dos/ThreadRecord.h"
#include "os2/internal/ThreadIds.h"
#include <unistd.h>

using namespace os2;

namespace os2 {

// Takes the mutex for `me` when it can: free, or already ours.
// Returns true with rc set when the request is decided.
bool TryTakeMutex(Semaphore& sem, TID me, APIRET& rc) {
    // Tested before ownership, because MutexOwnerEnded leaves the owner at 0: in the other order
    // the next request would take the mutex as if it were simply free. The flag is not cleared
    // here, so later requests get the same error.
    if (sem.ownerDied) { rc = ERROR_SEM_OWNER_DIED; return true; }
    if (sem.owner == 0) {
        sem.owner = me;
        sem.nesting = 1;
        rc = NO_ERROR;
        return true;
    }
    if (sem.owner != me) return false;
    // The count stays within 16 bits: at 65535 a further request by the owner fails and leaves the
    // count as it was.
    if (sem.nesting >= 0xFFFF) { rc = ERROR_TOO_MANY_SEM_REQUESTS; return true; }
    ++sem.nesting;
    rc = NO_ERROR;
    return true;
}

void MutexOwnerEnded(TID tid) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    // Scanning every semaphore is fine: threads end seldom.
    table.ForEach([&](Semaphore& sem) {
        if (sem.kind != SemKind::Mutex || sem.owner != tid) return;
        sem.owner = 0;
        sem.nesting = 0;
        sem.ownerDied = true;
        // The woken threads repeat their check and get the owner-died error from TryTakeMutex,
        // rather than waiting for a thread that is gone.
        SemTable::WakeWaiters(sem);
    });
}

}  // namespace os2

extern "C" {

APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState) {
    if (!phmtx || (flAttr & ~ULONG(DC_SEM_SHARED))) return ERROR_INVALID_PARAMETER;
    TID me = CurrentTid();
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    SemPtr sem;
    APIRET rc = table.Create(SemKind::Mutex, pszName, flAttr, &sem, phmtx);
    // Ownership is set under the same table lock as the creation, so no other thread can take the
    // new mutex in between.
    if (rc == NO_ERROR && fState) {
        sem->owner = me;
        sem->nesting = 1;
    }
    return rc;
}

APIRET APIENTRY DosOpenMutexSem(PCSZ pszName, PHMTX phmtx) {
    if (!phmtx) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    return table.Open(SemKind::Mutex, pszName, phmtx);
}

APIRET APIENTRY DosCloseMutexSem(HMTX hmtx) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hmtx, SemKind::Mutex);
    if (!sem) return ERROR_INVALID_HANDLE;
    // Waiters block any close; ownership blocks only the last one. With openCount 2 an owned mutex
    // can still be closed once.
    if (!sem->waiters.empty() || (sem->owner != 0 && sem->openCount == 1)) return ERROR_SEM_BUSY;
    table.Close(hmtx);
    return NO_ERROR;
}

APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
    ThreadSafePoint();
    TID me = CurrentTid();
    SemTable& table = Sems();
    std::unique_lock lock(table.mutex);
    auto sem = table.Find(hmtx, SemKind::Mutex);
    if (!sem) return ERROR_INVALID_HANDLE;
    APIRET rc = NO_ERROR;
    if (TryTakeMutex(*sem, me, rc)) return rc;  // the common case: no wait at all
    rc = WaitLoop(
        lock, ulTimeout,
        [&](APIRET& result) {
            // The handle may be closed while this thread sleeps, so it is looked up at each check.
            // Comparing with the saved pointer also catches a handle that now names another
            // semaphore.
            if (table.Find(hmtx, SemKind::Mutex) != sem) { result = ERROR_INVALID_HANDLE; return true; }
            return TryTakeMutex(*sem, me, result);
        },
        [&] { return std::vector<SemPtr>{sem}; });
    return FinishWait(lock, rc);
}

APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx) {
    TID me = CurrentTid();
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hmtx, SemKind::Mutex);
    if (!sem) return ERROR_INVALID_HANDLE;
    if (sem->owner != me) return ERROR_NOT_OWNER;
    // Three nested requests need three releases; the first two keep the owner, and only the third
    // wakes the waiters.
    if (--sem->nesting == 0) {
        sem->owner = 0;
        SemTable::WakeWaiters(*sem);
    }
    return NO_ERROR;
}

APIRET APIENTRY DosQueryMutexSem(HMTX hmtx, PPID ppid, PTID ptid, PULONG pulCount) {
    if (!ppid || !ptid || !pulCount) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hmtx, SemKind::Mutex);
    if (!sem) return ERROR_INVALID_HANDLE;
    *ppid = sem->owner ? ULONG(getpid()) : 0;
    *ptid = sem->owner;
    *pulCount = sem->nesting;
    // The outputs are filled in first, so a caller told of a dead owner also receives process,
    // thread and count.
    return sem->ownerDied ? ERROR_SEM_OWNER_DIED : NO_ERROR;
}

}
