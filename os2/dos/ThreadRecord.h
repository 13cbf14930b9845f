// What the layer keeps of one OS/2 thread, shared by the thread calls, the
// semaphores (owner ids, wakes) and the exception chain (the TIB).
#pragma once
#include "os2/doscalls.h"
#include "os2/internal/WaitHook.h"
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace os2 {

struct ThreadRecord {
    TID tid = 0;
    bool created = false;  // by DosCreateThread (false: adopted on first ask)
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    WaitPump pump;         // touched only by the thread itself
    TIB tib{};
    TIB2 tib2{};
    ULONG stackSize = 0;   // as the creator asked

    // Guarded by the registry lock.
    bool ended = false;
    bool suspended = false;  // held at start or at its next safe point
    // Written by DosKillThread, read by the thread at its safe points.
    std::atomic<bool> killRequested{false};
    std::atomic<bool> suspendRequested{false};
    // Above zero while the thread waits in a blocking call (ThreadBlocked).
    std::atomic<int> blocked{0};
};

// Counts the thread as blocked for as long as it lives. Made under the lock
// that the wait releases, so that whoever sees the count and then takes that
// lock finds the thread inside its wait.
class BlockedWait {
public:
    explicit BlockedWait(ThreadRecord& thread) : thread_(thread) { ++thread_.blocked; }
    ~BlockedWait() { --thread_.blocked; }
    BlockedWait(const BlockedWait&) = delete;
    BlockedWait& operator=(const BlockedWait&) = delete;

private:
    ThreadRecord& thread_;
};

// The calling thread's record (adopting the thread if needed).
ThreadRecord& CurrentThread();
// The record of a living thread, or null.
std::shared_ptr<ThreadRecord> FindThread(TID tid);

// Called when a thread ends, after its record left the table: the mutexes
// it owned become "owner died".
void MutexOwnerEnded(TID tid);

}  // namespace os2
