// Interrupts of the FUSE requests a drive serves. The kernel tells the file
// system when the program whose call it serves got a signal (a kill,
// Ctrl-C); the daemon requests made for that call are then given up at once
// (FsInterrupt), the daemon stops serving them, and the call answers EINTR.
// So no program waits, unkillable, on a server that has gone silent.
#pragma once
#include "os2/internal/FsCtlChannel.h"

#include <condition_variable>
#include <mutex>
#include <set>

struct fuse_req;

namespace os2::fsd {

// The requests of one drive that can be interrupted now.
class InterruptSet {
public:
    void Add(FsInterrupt* interrupt);
    void Remove(FsInterrupt* interrupt);
    // Waits until none is left (true) or the time ran out.
    bool WaitIdle(int timeoutMs);
    // Gives up every request in the set, and every one added later (the
    // drive goes).
    void InterruptAll();

private:
    std::mutex mutex_;  // guards active_ and closed_
    bool closed_ = false;
    std::condition_variable idle_;
    std::set<FsInterrupt*> active_;
};

// For the length of one FUSE request on this thread: hooks the request's
// interrupt up and makes it the thread's current one, which every daemon
// request sent meanwhile (KernelRequests) carries. Ends (unhooks) before
// the request is answered.
class RequestInterrupt {
public:
    RequestInterrupt(fuse_req* req, InterruptSet& set);
    ~RequestInterrupt();
    RequestInterrupt(const RequestInterrupt&) = delete;
    RequestInterrupt& operator=(const RequestInterrupt&) = delete;

    // The current thread's interrupt, or nullptr.
    static FsInterrupt* Current();

private:
    fuse_req* req_;
    InterruptSet& set_;
    FsInterrupt interrupt_;
    FsInterrupt* previous_;
};

}  // namespace os2::fsd
