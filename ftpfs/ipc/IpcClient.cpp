/*
 * Sends messages to one monitor through a bounded queue, so that a slow pipe holds up only this
 * client's writer thread. Send fills the queue, WriterLoop empties it, and Drop marks the client
 * as dropped and disconnects the pipe.
 */
#include "ftpfs/ipc/IpcClient.h"

#include "ftpfs/trace/Trace.h"

namespace skiffd {

// writer_ is the last member declared, so the mutex, queue and flags exist before its thread uses
// them.
IpcClient::IpcClient(HPIPE pipe, size_t maxQueuedBytes)
    : pipe_(pipe), maxQueuedBytes_(maxQueuedBytes), writer_([this] { WriterLoop(); }) {}

IpcClient::~IpcClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    Drop();
    if (writer_.joinable()) writer_.join();
    // Closed only after the writer has ended, so that it cannot write to a closed handle.
    DosClose(pipe_);
}

bool IpcClient::Send(std::string message) {
    if (dropped_.load()) return false;
    {
        std::lock_guard lock(mutex_);
        if (queuedBytes_ + message.size() > maxQueuedBytes_) {
            queue_.clear();
            queuedBytes_ = 0;
        } else {
            queuedBytes_ += message.size();
            queue_.push_back(std::move(message));
            wake_.notify_one();
            return true;
        }
    }
    if (Tracing()) Trace("IPC: Monitor %lu falls behind, dropped\n", (unsigned long)pipe_);
    Drop();
    return false;
}

void IpcClient::Drop() {
    if (dropped_.exchange(true)) return;
    DosDisConnectNPipe(pipe_);
    wake_.notify_all();
}

void IpcClient::WriterLoop() {
    for (;;) {
        std::string message;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_.load() || dropped_.load() || !queue_.empty(); });
            if (stopping_.load() || dropped_.load()) return;
            message = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= message.size();
        }
        ULONG written = 0;
        // Written without mutex_, so that Send can go on queueing while the pipe blocks.
        if (DosWrite(pipe_, message.data(), ULONG(message.size()), &written) != NO_ERROR) {
            Drop();  // the reader sees the broken pipe and ends the connection
            return;
        }
    }
}

}  // namespace skiffd
