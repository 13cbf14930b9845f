/*
 * Runs each job on its own thread and uses a shared flag to tell which threads can be joined
 * without a long wait. No lock is taken here.
 */
#include "ftpfs/threads/OneShotThreads.h"

#include <exception>

namespace skiffd {

bool OneShotThreads::Start(std::function<void()> job) {
    JoinEnded();
    try {
        // If the list had to grow after the thread started and that failed, destroying the
        // joinable thread would end the process.
        threads_.reserve(threads_.size() + 1);  // the started thread always finds its place
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([job = std::move(job), done] {
                                job();
                                done->store(true);
                            }),
                            done});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void OneShotThreads::JoinEnded() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->done->load()) {
            // The flag is set after the job, so this join waits only for the thread's last
            // moments.
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

void OneShotThreads::JoinAll() {
    for (auto& t : threads_) t.thread.join();
    threads_.clear();
}

}  // namespace skiffd
