/*
 * Runs submitted jobs on threads that are started on demand and kept until the pool is destroyed.
 * Submit queues a job, then wakes a worker, starts one or, with no thread to be had, runs the job
 * itself. Workers leave only when stopping_ is set and the queue is empty, so the destructor's
 * joins wait for the queued work.
 */
#include "WorkerPool.h"

#include "Trace.h"

#include <system_error>

namespace skiffd {

WorkerPool::WorkerPool(size_t maxWorkers) : max_(maxWorkers ? maxWorkers : 1) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    // Jobs that no thread took (every start failed) are served here.
    while (!jobs_.empty()) {
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        job();
    }
}

size_t WorkerPool::WorkerCount() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::Submit(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    // The whole queue is compared, since a notified worker counts as idle until it wakes: 1 idle
    // and 2 queued jobs still start a thread.
    if (idle_ >= jobs_.size() || threads_.size() >= max_) {
        wake_.notify_one();
        return;
    }
    try {
        if (failStarts_) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        threads_.emplace_back([this] { Work(); });
        return;
    } catch (const std::system_error& e) {
        Trace("Cant start a worker thread: %s\n", e.what());
    }
    if (!threads_.empty()) {
        wake_.notify_one();  // a running worker takes it when it is free
        return;
    }
    // The mutex was held since the push, so the last entry is this job.
    auto inline_job = std::move(jobs_.back());
    jobs_.pop_back();
    lock.unlock();
    inline_job();
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping with nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace skiffd
