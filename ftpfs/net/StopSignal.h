// The end of a host (its drive is detached, or the daemon ends): from then
// on the host's sockets wait at most a grace period without progress,
// whatever their time-out, so that writing back the open files and ending
// the transfers in flight take a bounded time even when a server has gone
// silent. A server that still answers finishes its work.
#pragma once
#include <atomic>
#include <cstdint>

namespace skiffd {

class StopSignal {
public:
    // The grace of every host's end (10 s; tests shorten it).
    static int DefaultGraceMs();
    static void SetDefaultGraceMs(int graceMs);

    StopSignal();   // an eventfd, readable once stopping
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // From any thread; waits that run now are woken to shorten themselves.
    void Begin(int graceMs = DefaultGraceMs());
    bool Stopping() const { return stopping_.load(); }
    int GraceMs() const { return graceMs_.load(); }
    int Fd() const { return fd_; }

private:
    std::atomic<bool> stopping_{false};
    std::atomic<int> graceMs_{0};
    int fd_ = -1;
};

}  // namespace skiffd
