// The per-thread wake-up of semaphore waits and the pump hook.
#include "os2/internal/WaitHook.h"
#include "os2/dos/ThreadRecord.h"

namespace os2 {

// The flag stays set until a wait or TakeWake uses it up, so a wake sent before the thread starts
// to wait is not lost.
void Waker::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

// Clearing the flag uses the wake up: two Wake calls before one wait end that wait only once.
// False means the deadline passed first.
bool Waker::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    bool woken = cv_.wait_until(lock, deadline, [this] { return woken_; });
    woken_ = false;
    return woken;
}

bool Waker::TakeWake() {
    std::lock_guard lock(mutex_);
    bool woken = woken_;
    woken_ = false;
    return woken;
}

void SetWaitPump(WaitPump pump) { CurrentThread().pump = std::move(pump); }

const WaitPump& CurrentWaitPump() { return CurrentThread().pump; }

std::shared_ptr<Waker> ThreadWaker() { return CurrentThread().waker; }

std::shared_ptr<Waker> ThreadWaker(TID tid) {
    auto thread = FindThread(tid);
    return thread ? thread->waker : nullptr;
}

// The shared pointer keeps the waker alive through Wake even if the thread's record is dropped
// meanwhile.
bool WakeThread(TID tid) {
    auto waker = ThreadWaker(tid);
    if (!waker) return false;
    waker->Wake();
    return true;
}

}  // namespace os2
