#include "os2/fsd/RequestInterrupt.h"

#include <fuse_lowlevel.h>

#include <chrono>

namespace os2::fsd {
namespace {

thread_local FsInterrupt* t_current = nullptr;

void OnInterrupt(fuse_req_t, void* data) { static_cast<FsInterrupt*>(data)->Interrupt(); }

}  // namespace

void InterruptSet::Add(FsInterrupt* interrupt) {
    std::lock_guard lock(mutex_);
    active_.insert(interrupt);
    if (closed_) interrupt->Interrupt();
}

void InterruptSet::Remove(FsInterrupt* interrupt) {
    std::lock_guard lock(mutex_);
    active_.erase(interrupt);
    if (active_.empty()) idle_.notify_all();
}

bool InterruptSet::WaitIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return active_.empty(); });
}

void InterruptSet::InterruptAll() {
    // Under the mutex: a request leaves the set (and its interrupt dies)
    // only after taking it.
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (FsInterrupt* interrupt : active_) interrupt->Interrupt();
}

RequestInterrupt::RequestInterrupt(fuse_req* req, InterruptSet& set) : req_(req), set_(set), previous_(t_current) {
    set_.Add(&interrupt_);
    t_current = &interrupt_;
    // Called at once when the interrupt came before the request was served.
    fuse_req_interrupt_func(req_, OnInterrupt, &interrupt_);
}

RequestInterrupt::~RequestInterrupt() {
    // Once this returns no interrupt callback runs any more.
    fuse_req_interrupt_func(req_, nullptr, nullptr);
    t_current = previous_;
    set_.Remove(&interrupt_);
}

FsInterrupt* RequestInterrupt::Current() { return t_current; }

}  // namespace os2::fsd
