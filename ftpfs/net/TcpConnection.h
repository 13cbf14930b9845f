// The daemon's wrapper around one IPv4 TCP socket: a client connected to a
// peer, a server listening on a local port, or an already connected socket.
// Every operation first probes the connection state, so a broken connection
// shows at its next use. Used by one thread at a time (its owner's).
//
// Time-outs: every connect, send, receive and accept waits at most the
// time-out without progress; inside an operation (BeginOperation, a command
// and its whole reply) the time-out counts from the operation's start. A
// wait also ends when the request of the calling thread is given up
// (CancelToken.h) and, once the owning host stops (StopSignal.h), after its
// grace period. A wait that ends so leaves the connection broken (state 1):
// what the peer sends late must never be taken for a later answer.
#pragma once
#include "ftpfs/items/Item.h"
#include "ftpfs/net/StopSignal.h"

#include <cstdint>
#include <netinet/in.h>
#include <sys/uio.h>
#include <string>

namespace skiffd {

enum TcpState : int32_t { kTcpNotConnected = 1, kTcpListening = 2, kTcpConnected = 3 };

class TcpConnection : public Item {
public:
    static constexpr int kMaxSend = 4096;

    // Each factory answers the new connection locked for the caller.
    // Connects to peer, waiting at most timeoutSec (also the later send and
    // receive time-out). State 3 when connected, else 1. `stop`: the
    // owning host's end (SetStopSignal).
    static ItemPtr<TcpConnection> CreateClient(const sockaddr_in& peer, int timeoutSec, const StopSignal* stop = nullptr);
    // Listens on the local port (0: any free port). State 2, else 1.
    static ItemPtr<TcpConnection> CreateServer(uint16_t port, int timeoutSec, const StopSignal* stop = nullptr);
    // Wraps a connected socket (taken over). State 3.
    static ItemPtr<TcpConnection> FromSocket(int socket, int timeoutSec);

    int32_t GetState();
    void SetState(int32_t state);
    int SetTimeouts(int seconds);
    // Waits of this socket also heed the host's end (nullptr: none). The
    // signal outlives the connection (its host does).
    void SetStopSignal(const StopSignal* stop) { stop_ = stop; }
    // An operation whose parts together get one time-out from now on (a
    // command and its reply, however many lines it has), until EndOperation.
    void BeginOperation();
    void EndOperation() { operationDeadline_ = 0; }

    // Takes one peer on a listening socket, within the time-out. With
    // allowedPeer (an IPv4 address in network order, not 0) connections
    // from any other address are closed and waiting goes on. Answers the
    // state afterwards (3 when a peer was taken), -1 when not listening.
    int32_t Accept(uint32_t allowedPeer = 0);
    // Sends at most 4096 bytes once; answers the count, -1 when not
    // connected or on error. secret: the bytes are never byte-traced.
    int Send(const void* bytes, int length, bool secret = false);
    // Sends all `length` bytes (a file's upload): in as few calls as the
    // socket takes, waiting while it is full; with byte tracing on, as
    // Send's pieces, so the trace reads as theirs. The count, or -1 when
    // the connection failed (its bytes are lost then).
    int SendAll(const void* bytes, int length);
    // One receive of at most size bytes: the count, 0 at the end of the
    // stream, -1 when not connected or on error (time-out included).
    int Receive(void* buffer, int size);
    // The same into several buffers at once (one system call).
    int ReceiveV(const iovec* buffers, int count);
    // Reads a CR LF line (stored without it): 1 a line, 0 the buffer filled
    // first (cut, NUL-terminated), -1 on error.
    int ReadLine(char* buffer, int size);
    // Writes text and CR LF: 0 when still connected afterwards, else -1.
    // secret: traces show the text up to its first blank and "****".
    int WriteLine(const std::string& text, bool secret = false);
    // True once a wait ended without the peer (time-out, or the request
    // given up): the peer went silent rather than answering or closing.
    bool WentSilent() const { return wentSilent_; }
    // Bytes waiting to be read, -1 when not connected or on error.
    int BytesAvailable();
    void Shutdown();
    // Ends the sending side only (SHUT_WR): the peer reads the end of the
    // stream, and its answer can still be received.
    void ShutdownSending();
    // Keeps every byte sent and received out of the byte traces (a proxy
    // connection: its request and its pages carry the password).
    void HideBytesFromTraces() { bytesSecret_ = true; }

    // The connected peer (zero for a server that accepted nothing).
    const sockaddr_in& PeerAddress() const { return peer_; }
    // The socket's local address; false when it cannot be read.
    bool LocalAddress(sockaddr_in& out) const;
    int Socket() const { return socket_; }

    ~TcpConnection() override;

private:
    TcpConnection(const char* className, int timeoutSec);
    void TraceBytes(const void* bytes, int length);
    // Waits until the socket is ready for `events`: true, or false (errno
    // ETIMEDOUT, ECANCELED) with the connection broken.
    bool WaitFor(short events);

    int32_t state_ = kTcpNotConnected;
    sockaddr_in peer_{};
    int socket_ = -1;
    int timeoutSec_;
    bool bytesSecret_ = false;
    int64_t operationDeadline_ = 0;     // milliseconds of the steady clock; 0: none
    bool wentSilent_ = false;
    const StopSignal* stop_ = nullptr;  // the host's end
};

// "a.b.c.d:port" for traces.
std::string FormatAddress(const sockaddr_in& address);

}  // namespace skiffd
