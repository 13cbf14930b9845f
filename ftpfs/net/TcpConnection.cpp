/*
 * Runs blocking-style socket calls on top of poll, so that a wait can end by time-out, by
 * cancellation or by the host's stop. A factory makes the socket and sets the state; Send, SendAll
 * and ReceiveV then try the system call first and go to WaitFor only when it would block. WaitFor
 * and Accept share WaitReady, which does the polling. state_ is the gate: once a failure sets it
 * to kTcpNotConnected, later transfers answer -1 without touching the socket, whose descriptor
 * stays open until the destructor.
 */
#include "ftpfs/net/TcpConnection.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace skiffd {

namespace {

constexpr int64_t kMillisPerSecond = 1000;
// The largest value, so std::min with a real deadline picks the real one; WaitReady turns it into
// poll's endless -1.
constexpr int64_t kNever = INT64_MAX;

// The steady clock keeps a change of the system time from stretching or cutting a wait.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The end of a wait that starts now: the time-out, within the operation's deadline.
int64_t DeadlineIn(int timeoutSec, int64_t operationDeadline) {
    int64_t deadline = timeoutSec > 0 ? NowMs() + timeoutSec * kMillisPerSecond : kNever;
    // An operation deadline of 0 means none. With a 30 s time-out and an operation begun 20 s ago,
    // a new wait gets the 10 s left, not 30.
    return operationDeadline ? std::min(deadline, operationDeadline) : deadline;
}

// Waits until fd is ready for `events` or the deadline passes. The request
// of the calling thread ending (its token) ends the wait at once; the host
// stopping shortens it to the grace period. False with errno ETIMEDOUT or
// ECANCELED.
bool WaitReady(int fd, short events, int64_t deadline, const StopSignal* stop) {
    CancelToken* token = CurrentCancelToken();
    bool stopHeeded = false;
    auto heedStop = [&] {
        // The grace can only shorten: with 25 s left and a grace of 10000 ms the wait ends in 10
        // s, with 3 s left it stays at 3. It also bounds a wait that had no deadline.
        deadline = std::min(deadline, NowMs() + stop->GraceMs());
        stopHeeded = true;
    };
    // A wait that begins after the stop gets its own grace, counted from its start.
    if (stop && stop->Stopping()) heedStop();
    for (;;) {
        // Looked at before the deadline, so a cancelled request reports ECANCELED even when its
        // time has run out too.
        if (token && token->Cancelled()) {
            errno = ECANCELED;
            return false;
        }
        pollfd p[3] = {{fd, events, 0}};
        int n = 1, cancelAt = -1, stopAt = -1;
        if (token && token->Fd() >= 0) {
            cancelAt = n;
            p[n++] = pollfd{token->Fd(), POLLIN, 0};
        }
        // Once heeded, the stop descriptor is left out: it stays readable, so poll would return at
        // once on each turn and the loop would spin until the deadline.
        if (stop && !stopHeeded && stop->Fd() >= 0) {
            stopAt = n;
            p[n++] = pollfd{stop->Fd(), POLLIN, 0};
        }
        int timeout = -1;
        if (deadline != kNever) {
            int64_t left = deadline - NowMs();
            if (left <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            // poll takes an int; a longer wait wakes after INT_MAX milliseconds and the loop then
            // waits for the rest.
            timeout = int(std::min<int64_t>(left, INT_MAX));
        }
        int rc = poll(p, nfds_t(n), timeout);
        if (rc < 0 && errno != EINTR) return false;
        if (rc <= 0) continue;  // interrupted, or the deadline is looked at again
        // Tested before the socket, so cancellation wins when both are ready.
        if (cancelAt >= 0 && p[cancelAt].revents) {
            errno = ECANCELED;
            return false;
        }
        // The stop does not end the wait: a socket ready in the same poll still answers true,
        // otherwise the loop goes on with the shorter deadline.
        if (stopAt >= 0 && p[stopAt].revents) heedStop();
        if (p[0].revents) return true;  // errors and hang-ups too: the call reports them
    }
}

// Connects within the time-out: the socket is non-blocking only for the connect.
bool ConnectWithin(int fd, const sockaddr_in& peer, int timeoutSec, const StopSignal* stop) {
    // The old flags are put back on success and failure alike; later transfers ask for
    // non-blocking behaviour call by call.
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (rc != 0 && errno == EINPROGRESS) {
        int err = 0;
        socklen_t len = sizeof err;
        // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for connected,
        // otherwise the reason for the failure, such as a refusal.
        rc = WaitReady(fd, POLLOUT, DeadlineIn(timeoutSec, 0), stop) &&
                     getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0
                 ? 0
                 : -1;
    }
    fcntl(fd, F_SETFL, flags);
    return rc == 0;
}

}  // namespace

std::string FormatAddress(const sockaddr_in& a) {
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

TcpConnection::TcpConnection(const char* className, int timeoutSec)
    : Item(kTypeTcpConnection, className), timeoutSec_(timeoutSec) {}

// Answers an object even when the socket or the connect fails, so callers must look at the state.
// The peer address is filled in only on success.
ItemPtr<TcpConnection> TcpConnection::CreateClient(const sockaddr_in& peer, int timeoutSec, const StopSignal* stop) {
    ItemPtr<TcpConnection> owned = AdoptItem(new TcpConnection("TCP client Connection", timeoutSec));
    TcpConnection* c = owned.get();
    c->stop_ = stop;
    if (Tracing()) Trace("%08x: Creating TCP connection to %s (%d)\n", c->Id(), FormatAddress(peer).c_str(), peer.sin_family);
    c->SetState(kTcpNotConnected);
    c->socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (Tracing()) Trace("%08x:   New socket %d\n", c->Id(), c->socket_);
    if (c->socket_ < 0) return owned;
    if (ConnectWithin(c->socket_, peer, timeoutSec, stop)) {
        c->peer_ = peer;
        int one = 1;
        // Without this, a short command line could be held back until the peer acknowledges
        // earlier data.
        setsockopt(c->socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        c->SetTimeouts(timeoutSec);
        c->SetState(kTcpConnected);
    } else if (Tracing()) {
        Trace("%08x:   Error connecting.\n", c->Id());
    }
    return owned;
}

// With port 0 the system picks the port, and LocalAddress reads it back. A failure at any step
// leaves state 1 with the socket, if there is one, for the destructor to close.
ItemPtr<TcpConnection> TcpConnection::CreateServer(uint16_t port, int timeoutSec, const StopSignal* stop) {
    ItemPtr<TcpConnection> owned = AdoptItem(new TcpConnection("TCP server Connection", timeoutSec));
    TcpConnection* c = owned.get();
    c->stop_ = stop;
    if (Tracing()) Trace("%08x: Creating TCP server connection on port %d\n", c->Id(), port);
    c->SetState(kTcpNotConnected);
    c->socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (c->socket_ < 0) return owned;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(c->socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return owned;
    if (listen(c->socket_, 1) != 0) return owned;
    c->SetTimeouts(timeoutSec);
    c->SetState(kTcpListening);
    return owned;
}

ItemPtr<TcpConnection> TcpConnection::FromSocket(int fd, int timeoutSec) {
    ItemPtr<TcpConnection> owned = AdoptItem(new TcpConnection("TCP socket Connection", timeoutSec));
    TcpConnection* c = owned.get();
    if (Tracing()) Trace("%08x: Creating TCP connection using socket %d\n", c->Id(), fd);
    c->socket_ = fd;
    socklen_t len = sizeof c->peer_;
    // The result is not needed for the state: if the peer cannot be read, peer_ stays zero.
    getpeername(fd, reinterpret_cast<sockaddr*>(&c->peer_), &len);
    c->SetTimeouts(timeoutSec);
    c->SetState(kTcpConnected);
    return owned;
}

TcpConnection::~TcpConnection() {
    if (socket_ >= 0) {
        // GetState probes a connected socket first, so one that has failed is closed without a
        // shutdown.
        if (GetState() != kTcpNotConnected) shutdown(socket_, SHUT_RDWR);
        close(socket_);
    }
}

void TcpConnection::SetState(int32_t state) {
    state_ = state;
    if (Tracing()) Trace("%08x: New state=%d\n", Id(), state);
}

// Zero seconds means no limit to the kernel, as it does to DeadlineIn.
int TcpConnection::SetTimeouts(int seconds) {
    timeval tv{seconds, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void TcpConnection::BeginOperation() {
    // The deadline stays fixed however many waits follow. After it has passed, bytes already there
    // can still be read, but a call that would have to wait fails at once.
    operationDeadline_ = timeoutSec_ > 0 ? NowMs() + timeoutSec_ * kMillisPerSecond : 0;
}

bool TcpConnection::WaitFor(short events) {
    if (WaitReady(socket_, events, DeadlineIn(timeoutSec_, operationDeadline_), stop_)) return true;
    // Kept aside because tracing may change errno, and put back for the caller.
    int err = errno;
    if (Tracing())
        Trace("%08x: %s\n", Id(), err == ECANCELED ? "Request given up: connection dropped" : "Time-out: connection dropped");
    state_ = kTcpNotConnected;
    // Stays set for the life of the object, unlike errno, so the cause can be asked for later.
    wentSilent_ = true;
    errno = err;
    return false;
}

int32_t TcpConnection::GetState() {
    if (state_ != kTcpConnected) return state_;
    int err = 0;
    socklen_t len = sizeof err;
    // Reading SO_ERROR also clears it, so the failure must be kept in state_ or the next probe
    // would find nothing. An orderly close by the peer is no error and shows only when a receive
    // answers 0.
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) state_ = kTcpNotConnected;
    return state_;
}

int32_t TcpConnection::Accept(uint32_t allowedPeer) {
    if (GetState() != kTcpListening) return -1;
    // One deadline for the whole wait, also across refused strangers.
    const int64_t deadline = DeadlineIn(timeoutSec_, operationDeadline_);
    for (;;) {
        // This does not go through WaitFor, so a time-out or cancellation leaves the socket
        // listening and the answer is 2.
        if (!WaitReady(socket_, POLLIN, deadline, stop_)) return GetState();
        sockaddr_in from{};
        socklen_t len = sizeof from;
        int fd = accept4(socket_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // A peer can vanish between poll and accept; the wait then goes on under the same
            // deadline.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            return GetState();
        }
        // Both addresses are in network order, so they compare without conversion.
        if (allowedPeer != 0 && from.sin_addr.s_addr != allowedPeer) {
            Trace("%08x: Refused data connection from %s: not the server\n", Id(), FormatAddress(from).c_str());
            close(fd);
            continue;
        }
        // The listening socket gives way to the accepted one: the object is now that connection,
        // and a second Accept answers -1.
        close(socket_);
        socket_ = fd;
        peer_ = from;
        SetTimeouts(timeoutSec_);
        SetState(kTcpConnected);
        return GetState();
    }
}

void TcpConnection::TraceBytes(const void* bytes, int length) {
    std::string dump;
    // Each byte takes nine characters: 65 becomes "065 (41) ".
    dump.reserve(size_t(length) * 9);
    char cell[16];
    auto* b = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < length; ++i) {
        std::snprintf(cell, sizeof cell, "%03d (%02x) ", b[i], b[i]);
        dump += cell;
    }
    Trace("%s", dump.c_str());
}

int TcpConnection::Send(const void* bytes, int length, bool secret) {
    bool dump = TracingBits(kTraceBytes);
    if (dump) Trace("%08x: Sending %d bytes:\n", Id(), length);
    // No probe of the socket first: send itself reports a pending error.
    if (state_ != kTcpConnected) return -1;
    if (dump && !secret && !bytesSecret_) TraceBytes(bytes, length);
    // A longer request is cut, not refused: 10000 bytes need three calls, of 4096, 4096 and 1808
    // at best, so callers go on from the count.
    int n = length < kMaxSend ? length : kMaxSend;
    ssize_t sent;
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process. MSG_DONTWAIT leaves the waiting to WaitFor, where
        // cancellation and the stop are heeded.
        sent = send(socket_, bytes, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) break;
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLOUT)) break;
    }
    // The socket reports an error once; keep it, so the next probe sees it.
    if (sent < 0) state_ = kTcpNotConnected;
    if (dump) Trace("\n%08x: Sent %d bytes.\n", Id(), int(sent));
    return int(sent);
}

int TcpConnection::SendAll(const void* bytes, int length) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    if (TracingBits(kTraceBytes)) {
        for (int sent = 0; sent < length;) {
            int n = Send(from + sent, length - sent);
            if (n < 1) return -1;
            sent += n;
        }
        return length;
    }
    if (state_ != kTcpConnected) return -1;
    for (int sent = 0; sent < length;) {
        ssize_t n = send(socket_, from + sent, size_t(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Outside an operation each wait gets a fresh time-out, so a long upload may outlast the
        // time-out as long as the socket keeps taking bytes.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT)) continue;
        // Part of the data may have gone out already, so the stream cannot be taken up again from
        // a known place.
        state_ = kTcpNotConnected;
        return -1;
    }
    return length;
}

int TcpConnection::Receive(void* buffer, int size) {
    // A negative size becomes 0; converted directly to size_t it would be a huge length.
    iovec one{buffer, size_t(size > 0 ? size : 0)};
    return ReceiveV(&one, 1);
}

int TcpConnection::ReceiveV(const iovec* buffers, int count) {
    // The total tells an empty request from the end of the stream: a 0 answer breaks the
    // connection only when bytes were asked for.
    size_t size = 0;
    for (int i = 0; i < count; ++i) size += buffers[i].iov_len;
    bool dump = TracingBits(kTraceBytes);
    if (dump) Trace("%08x: Receiving %d bytes:\n", Id(), int(size));
    // No probe of the socket first: the receive itself reports a pending
    // error (after the bytes that came before it).
    if (state_ != kTcpConnected) return -1;
    ssize_t got;
    for (;;) {
        // Built anew for each try, since recvmsg writes into the header.
        msghdr message{};
        message.msg_iov = const_cast<iovec*>(buffers);
        message.msg_iovlen = size_t(count);
        got = recvmsg(socket_, &message, MSG_DONTWAIT);
        if (got >= 0) break;
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLIN)) break;
    }
    // An error, a time-out (a late reply would be taken for the next one)
    // or the peer's end of stream: the connection is of no further use.
    if (got <= 0 && size > 0) state_ = kTcpNotConnected;
    if (dump) {
        if (got > 0 && !bytesSecret_)
            for (ssize_t left = got, i = 0; left > 0; ++i) {
                // The buffers fill in order: 120 bytes into buffers of 100 and 50 are dumped as
                // 100 and 20.
                int piece = int(std::min<size_t>(size_t(left), buffers[i].iov_len));
                TraceBytes(buffers[i].iov_base, piece);
                left -= piece;
            }
        Trace("\n%08x: Got %d bytes.\n", Id(), int(got));
    }
    return int(got);
}

int TcpConnection::ReadLine(char* buffer, int size) {
    if (GetState() != kTcpConnected) return -1;
    if (Tracing()) Trace("%08x: Want string\n", Id());
    if (size < 1) return -1;
    int n = 0;
    // One place is kept for the closing NUL.
    while (n < size - 1) {
        // One byte at a time, so nothing past the line end leaves the socket and the next read
        // starts right after it.
        if (Receive(buffer + n, 1) != 1) return -1;
        ++n;
        // Only the pair ends a line; a lone CR or LF stays in the text. For "220 ok" with CR LF, n
        // is 8 and the NUL lands at index 6, over the CR.
        if (n >= 2 && buffer[n - 1] == '\n' && buffer[n - 2] == '\r') {
            buffer[n - 2] = '\0';
            if (Tracing()) Trace("%08x: Got string (#13 #10) %s\n", Id(), buffer);
            return 1;
        }
    }
    // The unread rest of a cut line stays in the socket for the next call.
    buffer[size - 1] = '\0';
    if (Tracing()) Trace("%08x: Got string (EOB) %s\n", Id(), buffer);
    return 0;
}

int TcpConnection::WriteLine(const std::string& text, bool secret) {
    std::string shown = secret ? text.substr(0, text.find(' ')) + " ****" : text;
    if (Tracing()) Trace("%08x: Sending string %s\n", Id(), shown.c_str());
    // Text and line end share one buffer, so a short command can go out in a single send.
    std::string line = text + "\r\n";
    // Command lines are far below 4096 bytes; a longer one goes in pieces.
    size_t done = 0;
    while (done < line.size()) {
        int n = Send(line.data() + done, int(line.size() - done), secret);
        if (n <= 0) break;
        done += size_t(n);
    }
    if (Tracing()) Trace("%08x: Sent string %s\n", Id(), shown.c_str());
    // The probe after sending catches an error that arrived meanwhile, even when each byte was
    // handed over.
    return GetState() == kTcpConnected && done == line.size() ? 0 : -1;
}

int TcpConnection::BytesAvailable() {
    if (GetState() != kTcpConnected) return -1;
    int count = 0;
    // A count of 0 can mean that nothing has arrived yet or that the peer has ended its stream.
    return ioctl(socket_, FIONREAD, &count) == 0 ? count : -1;
}

void TcpConnection::Shutdown() {
    // The descriptor stays open and state_ is not changed here; closing is left to the destructor.
    if (GetState() == kTcpConnected) shutdown(socket_, SHUT_RDWR);
}

void TcpConnection::ShutdownSending() {
    // The state stays connected, as ReceiveV needs it to read the peer's answer.
    if (GetState() == kTcpConnected) shutdown(socket_, SHUT_WR);
}

bool TcpConnection::LocalAddress(sockaddr_in& out) const {
    socklen_t len = sizeof out;
    // Asks only for an open socket, not a connected one, so it works while listening too.
    return socket_ >= 0 && getsockname(socket_, reinterpret_cast<sockaddr*>(&out), &len) == 0;
}

}  // namespace skiffd
