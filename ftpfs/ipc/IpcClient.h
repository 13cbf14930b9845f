// One connected monitor: its pipe instance and a bounded queue of messages
// that a writer thread of its own drains. Senders never wait on the pipe; a
// monitor whose queue overflows has fallen behind and is dropped.
#pragma once
#include "os2.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace skiffd {

class IpcClient {
public:
    IpcClient(HPIPE pipe, size_t maxQueuedBytes);
    ~IpcClient();  // stops the writer; the pipe is closed
    IpcClient(const IpcClient&) = delete;
    IpcClient& operator=(const IpcClient&) = delete;

    HPIPE Pipe() const { return pipe_; }
    // Queues one message; false (and the client is dropped) when the queue
    // would exceed its bound or the client is already dropped.
    bool Send(std::string message);
    // Disconnects the pipe: the reader and the writer end.
    void Drop();
    bool Dropped() const { return dropped_.load(); }

private:
    void WriterLoop();

    HPIPE pipe_;
    size_t maxQueuedBytes_;
    std::mutex mutex_;  // a leaf lock: guards queue_ and queuedBytes_
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    size_t queuedBytes_ = 0;
    std::atomic<bool> dropped_{false};
    std::atomic<bool> stopping_{false};
    std::thread writer_;
};

}  // namespace skiffd
