// A request that its caller has given up (the kernel's call was
// interrupted). The thread that serves a request holds the request's token
// for its duration; every wait of that thread on a socket ends as soon as
// the token is cancelled, and its waits on other threads' work (a free
// connection, a listing being loaded) give up within a moment. The request
// then ends with ERROR_INTERRUPT and its connections are not used again.
#pragma once
#include <atomic>
#include <chrono>

namespace skiffd {

class CancelToken {
public:
    CancelToken();   // an eventfd, readable once cancelled
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // From any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // For the next request of the same thread.
    void Reset();
    // Polled along with a socket: readable once cancelled (-1: none).
    int Fd() const { return fd_; }

private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1;
};

// Makes `token` the calling thread's request token while it lives.
class CancelScope {
public:
    explicit CancelScope(CancelToken& token);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    CancelToken* previous_;
};

// The token of the request the calling thread serves, or nullptr.
CancelToken* CurrentCancelToken();
// True when the calling thread's request was given up.
bool RequestCancelled();

// How often waits on other threads' work look at the token.
inline constexpr std::chrono::milliseconds kCancelCheck{100};

}  // namespace skiffd
