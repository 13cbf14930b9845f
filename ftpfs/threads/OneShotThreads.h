// Threads that each run one job and are joined once they have ended. Every
// Start first joins the ended ones, so an owner that starts threads again
// and again (a connection, a listing refresh, a monitor) keeps no stacks of
// threads long gone. The owner guards the object with its own mutex; at
// shut-down it takes the threads out (TakeAll) and joins them after that
// mutex is released, since they may need it to finish.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace skiffd {

class OneShotThreads {
public:
    OneShotThreads() = default;
    OneShotThreads(OneShotThreads&&) = default;
    OneShotThreads& operator=(OneShotThreads&&) = default;
    ~OneShotThreads() { JoinAll(); }

    // Starts a thread for the job: false when none can be started (the job
    // does not run).
    bool Start(std::function<void()> job);
    OneShotThreads TakeAll() { return std::move(*this); }
    void JoinAll();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set by the thread as its last step
    };
    void JoinEnded();

    std::vector<Entry> threads_;
};

}  // namespace skiffd
