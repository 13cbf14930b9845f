// The table behind every semaphore handle. One lock guards all semaphores,
// so that a muxwait can test and take all of its members at one time.
#pragma once
#include "os2/doscalls.h"
#include "os2/internal/WaitHook.h"
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace os2 {

enum class SemKind { Event, Mutex, MuxWait };

struct Semaphore {
    SemKind kind;
    std::string name;                // folded "\SEM32\..." or empty
    ULONG attributes = 0;
    ULONG openCount = 1;
    std::vector<Waker*> waiters;     // threads blocked on it now
    ULONG postCount = 0;             // event
    TID owner = 0;                   // mutex: 0 when free
    ULONG nesting = 0;               // mutex
    bool ownerDied = false;          // mutex: owner ended holding it
    std::vector<SEMRECORD> records;  // muxwait
};

using SemPtr = std::shared_ptr<Semaphore>;

struct SemTable {
    std::mutex mutex;  // guards every Semaphore and the table
    SemPtr Find(ULONG handle, SemKind kind);
    SemPtr FindAny(ULONG handle);
    // Creates and registers; rc ERROR_DUPLICATE_NAME, ERROR_INVALID_NAME.
    APIRET Create(SemKind kind, PCSZ name, ULONG attributes, SemPtr* sem, ULONG* handle);
    // Opens by name or by *handle (name null).
    APIRET Open(SemKind kind, PCSZ name, ULONG* handle);
    // Drops one open; removes the semaphore at the last.
    void Close(ULONG handle);
    void ForEach(const std::function<void(Semaphore&)>& visit);
    // Wakes every thread that waits on the semaphore.
    static void WakeWaiters(Semaphore& sem);
};

SemTable& Sems();

// Waits with Sems().mutex held by `lock`. `attempt` runs under the lock and
// returns true when the wait is over (setting rc); `watch` names the
// semaphores whose changes end a sleep. Returns ERROR_TIMEOUT, or
// ERROR_INTERRUPT when the thread was asked to end.
APIRET WaitLoop(std::unique_lock<std::mutex>& lock, ULONG timeout,
                const std::function<bool(APIRET&)>& attempt,
                const std::function<std::vector<SemPtr>()>& watch);

// Ends the calling thread when the wait ended for a kill request.
APIRET FinishWait(std::unique_lock<std::mutex>& lock, APIRET rc);

}  // namespace os2
