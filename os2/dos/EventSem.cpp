// Event semaphores: a post count that waits watch; posting wakes every waiter.
#include "os2/dos/SemTable.h"
#include "os2/internal/ThreadIds.h"

using namespace os2;

namespace {
// Each call takes the one semaphore table lock and then finds the event by handle or name, so a
// post count is read and changed only under that lock. A post raises the count and wakes the
// waiters, a wait passes while the count is above zero without lowering it, and a reset sets it to
// zero. An event therefore stays open to later waits until someone resets it.
constexpr ULONG kMaxPosts = 0xFFFF;
}

extern "C" {

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
    if (!phev || (flAttr & ~ULONG(DC_SEM_SHARED))) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    SemPtr sem;
    APIRET rc = table.Create(SemKind::Event, pszName, flAttr, &sem, phev);
    // Set while the table lock is still held, so no other thread can find the event before its
    // starting state is in place.
    if (rc == NO_ERROR) sem->postCount = fState ? 1 : 0;
    return rc;
}

APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    return table.Open(SemKind::Event, pszName, phev);
}

APIRET APIENTRY DosCloseEventSem(HEV hev) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hev, SemKind::Event);
    if (!sem) return ERROR_INVALID_HANDLE;
    // Refused while a thread waits, so the entry stays in the table for as long as a wait depends
    // on it.
    if (!sem->waiters.empty()) return ERROR_SEM_BUSY;
    table.Close(hev);
    return NO_ERROR;
}

APIRET APIENTRY DosPostEventSem(HEV hev) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hev, SemKind::Event);
    if (!sem) return ERROR_INVALID_HANDLE;
    // At 65535 the post fails with the count unchanged, and nobody is woken.
    if (sem->postCount >= kMaxPosts) return ERROR_TOO_MANY_POSTS;
    // The old count decides the result: 0 becomes 1 and gives NO_ERROR, while 1 becomes 2 and
    // gives ERROR_ALREADY_POSTED. The second post still counts.
    bool wasPosted = sem->postCount++ > 0;
    SemTable::WakeWaiters(*sem);
    return wasPosted ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt) {
    if (!pulPostCt) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hev, SemKind::Event);
    if (!sem) return ERROR_INVALID_HANDLE;
    *pulPostCt = sem->postCount;
    // The count has been stored by now, so the caller reads 0 along with this error.
    if (sem->postCount == 0) return ERROR_ALREADY_RESET;
    sem->postCount = 0;
    return NO_ERROR;
}

APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout) {
    ThreadSafePoint();
    SemTable& table = Sems();
    std::unique_lock lock(table.mutex);
    auto sem = table.Find(hev, SemKind::Event);
    if (!sem) return ERROR_INVALID_HANDLE;
    if (sem->postCount > 0) return NO_ERROR;
    APIRET rc = WaitLoop(
        lock, ulTimeout,
        [&](APIRET& result) {
            // Closed while waiting cannot happen (close refuses), but a
            // handle may be reused by a new semaphore: compare the object.
            if (table.Find(hev, SemKind::Event) != sem) { result = ERROR_INVALID_HANDLE; return true; }
            // The event may be posted and reset again before this thread gets the lock back; the
            // count is then zero and the condition is not met.
            if (sem->postCount == 0) return false;
            result = NO_ERROR;
            return true;
        },
        [&] { return std::vector<SemPtr>{sem}; });
    return FinishWait(lock, rc);
}

APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt) {
    if (!pulPostCt) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hev, SemKind::Event);
    if (!sem) return ERROR_INVALID_HANDLE;
    *pulPostCt = sem->postCount;
    return NO_ERROR;
}

}
