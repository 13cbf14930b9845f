// Lets a thread that blocks in a semaphore wait keep serving its windows.
//
// The window system installs a pump on each thread that has a message queue
// (SetWaitPump, on that thread). While the thread then waits in
// DosWaitEventSem, DosWaitMuxWaitSem or DosRequestMutexSem, the wait calls
// the pump each time the thread's waker is woken, and goes on waiting (with
// the time left) when the pump returns. A thread that sends a message to a
// window of the waiting thread queues the message and then calls
// WakeThread(tid) (or Wake() on the waker it took with ThreadWaker()), so
// that the pump runs and answers it. Waits of threads without a pump are not
// changed by wakes.
//
// The pump runs on the waiting thread, outside every lock of the layer; it
// may itself wait on semaphores (nested waits pump again).
#pragma once
#include "os2/types.h"
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace os2 {

// A per-thread wake-up: Wake() from any thread makes the owner's current
// (or next) WaitUntil return early.
class Waker {
public:
    void Wake();
    // Returns true when woken, false at the deadline. Clears the wake.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // Returns true when a wake is pending, and clears it.
    bool TakeWake();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

using WaitPump = std::function<void()>;

// Installs (or, with an empty function, removes) the calling thread's pump.
void SetWaitPump(WaitPump pump);
// The calling thread's pump (empty when none).
const WaitPump& CurrentWaitPump();
// The calling thread's waker; stays valid as long as the pointer is held.
std::shared_ptr<Waker> ThreadWaker();
// The waker of an OS/2 thread, or null when no such thread lives.
std::shared_ptr<Waker> ThreadWaker(TID tid);
// Wakes an OS/2 thread; false when no such thread lives.
bool WakeThread(TID tid);

}  // namespace os2
