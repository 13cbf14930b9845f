// Threads for the kernel requests: a request goes to an idle worker, or to a
// new one while fewer than the maximum run; beyond that it waits for the
// next worker to become free. A thread that cannot be started does not lose
// the request: with no worker at all it is served on the caller's thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace skiffd {

class WorkerPool {
public:
    explicit WorkerPool(size_t maxWorkers);
    // Serves the queued jobs, then joins every worker.
    ~WorkerPool();

    void Submit(std::function<void()> job);
    size_t WorkerCount() const;

    // Test seam: makes the next thread starts fail, as when the system is out of threads.
    void FailThreadStartsForTest(bool fail) { failStarts_ = fail; }

private:
    void Work();

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    size_t max_;
    bool stopping_ = false;
    bool failStarts_ = false;
};

}  // namespace skiffd
