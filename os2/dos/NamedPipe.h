// Named pipes over Unix domain sockets. A message pipe is a SOCK_SEQPACKET
// socket, so that each write arrives as one message; a byte pipe is a
// SOCK_STREAM socket. All instances of a name in this process share one
// listening socket; each server instance takes one connection from it.
//
// A connection starts with one byte from the server: 'Y' when the client is
// accepted, 'N' when refused (another user). A client that gets no byte in
// time found no listening instance: ERROR_PIPE_BUSY.
#pragma once
#include "os2/doscalls.h"
#include "os2/internal/FileObject.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace os2 {

// A socket descriptor closed when the last holder lets go, so that a reader
// blocked in recv never sees its descriptor number reused.
struct Socket {
    int fd;
    explicit Socket(int f) : fd(f) {}
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};
using SocketPtr = std::shared_ptr<Socket>;

struct PipeListener;

class PipeEnd : public FileObject {
public:
    PipeEnd(bool server, bool messageType, bool canRead, bool canWrite, ULONG state);
    ~PipeEnd() override;

    APIRET Read(void* buffer, ULONG length, ULONG* actual) override;
    APIRET Write(const void* buffer, ULONG length, ULONG* actual) override;
    APIRET Close() override;
    int Fd() const override;

    APIRET Connect();
    APIRET Disconnect();
    APIRET Peek(void* buffer, ULONG length, ULONG* actual, AVAILDATA* avail, ULONG* pipeState);
    APIRET SetState(ULONG state);
    ULONG QueryState() const;
    bool MessageType() const { return messageType_; }
    // Reads one whole message whatever the read mode (transactions).
    APIRET ReadMessage(void* buffer, ULONG length, ULONG* actual);

    void Attach(SocketPtr connection);
    void SetListener(std::shared_ptr<PipeListener> listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }

private:
    SocketPtr Connection() const;
    APIRET ReadWhole(void* buffer, ULONG length, ULONG* actual, bool messageMode);
    APIRET TakeRemainder(void* buffer, ULONG length, ULONG* actual, bool messageMode);

    const bool server_;
    const bool messageType_;
    const bool canRead_;
    const bool canWrite_;
    std::atomic<ULONG> state_;  // NP_NOWAIT | NP_READMODE_MESSAGE | instance count
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;  // guards connection_ and the remainder
    SocketPtr connection_;
    std::vector<char> remainder_;  // rest of a message longer than the last read
    size_t remainderPos_ = 0;
    std::shared_ptr<PipeListener> listener_;  // server ends only; guarded by mutex_
};

// Creates a server instance; see DosCreateNPipe.
APIRET CreatePipeInstance(const std::string& name, ULONG openMode, ULONG pipeMode, HPIPE* handle);
// Opens the client end of a pipe ("\PIPE\..."); see DosOpen.
APIRET OpenPipeClient(const std::string& name, ULONG openMode, HFILE* handle);
// The socket path of a pipe name, or rc.
APIRET PipeSocketPath(const std::string& name, std::string* path);
std::shared_ptr<PipeEnd> FindPipe(HPIPE handle);

}  // namespace os2
