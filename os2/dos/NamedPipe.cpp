/*
 * Carries named pipes over Unix domain sockets: byte pipes use stream sockets, message pipes
 * SOCK_SEQPACKET sockets, which keep message boundaries. CreatePipeInstance binds a listening
 * socket for a name, shared by this process's instances of it, and Connect accepts a client there.
 * OpenPipeClient connects, then waits for a one-byte answer from Connect before its end is usable.
 * Both sides become a PipeEnd, whose mutex guards the connection and the unread rest of a message.
 * Socket calls work on a shared copy of the connection outside that lock, so another thread can
 * disconnect or close during a blocked read.
 */
#include "os2/dos/NamedPipe.h"
#include "os2/internal/RuntimeFolder.h"
#include "os2/dosfiles.h"
#include "os2/internal/ThreadIds.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace os2 {

// Closing here, not in Disconnect or Close, keeps the descriptor number from being reused while
// another thread is still in recv or send on it.
Socket::~Socket() {
    if (fd >= 0) ::close(fd);
}

// The listening socket of one pipe name served by this process.
struct PipeListener {
    std::string key;   // folded name
    std::string path;  // socket file
    int fd = -1;       // non-blocking
    bool messageType = false;
    ULONG maxInstances = 1;
    ULONG instances = 0;  // guarded by the listeners' mutex
    // fd is set only after bind and listen succeed, so a creation that fails earlier does not
    // remove a socket file that belongs to another server.
    ~PipeListener() {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }
};

namespace {

constexpr char kAccepted = 'Y';
constexpr char kRefused = 'N';
constexpr int kHandshakeMs = 5000;  // a listening instance answers at once; this allows for a loaded machine
constexpr int kPollSliceMs = 200;

std::mutex listenersMutex;
// Weak pointers leave the lifetime to the pipe ends that hold the listener. The map is never
// deleted, so ends destroyed late in process exit can still reach it. Callers hold listenersMutex.
std::map<std::string, std::weak_ptr<PipeListener>>& Listeners() {
    static auto* listeners = new std::map<std::string, std::weak_ptr<PipeListener>>;
    return *listeners;
}

// Makes spellings of one name equal: "/pipe/Demo" becomes "\PIPE\DEMO". The cast matters because
// toupper is undefined for negative char values.
std::string Fold(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Compares the peer's user id as the kernel reports it with our effective one. Failure to get it
// counts as a mismatch.
bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// A lost connection is named by side: the server hears that no client is connected, the client
// that the pipe is broken.
APIRET MapSocketError(int err, bool server) {
    switch (err) {
        case EAGAIN: return ERROR_NO_DATA;
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN: return server ? ERROR_PIPE_NOT_CONNECTED : ERROR_BROKEN_PIPE;
        case EMSGSIZE: return ERROR_INVALID_PARAMETER;
        case ENOMEM:
        case ENOBUFS: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_BROKEN_PIPE;
    }
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // Equality is refused too, to leave room for the closing zero: a 108-byte sun_path holds at
    // most 107 characters.
    if (path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until fd is readable; false on time-out.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = poll(&p, 1, timeoutMs);
        // A signal starts the wait again with the full time-out. A hang-up or socket error also
        // ends poll with n > 0, and the caller's next recv or accept meets it.
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

}  // namespace

APIRET PipeSocketPath(const std::string& name, std::string* path) {
    std::string folded = Fold(name);
    static const std::string prefix = "\\PIPE\\";
    // The bare prefix is refused as well, since a name must follow it. The test runs on the folded
    // name, so forward slashes and lower case pass.
    if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0) return ERROR_INVALID_NAME;
    std::string dir;
    if (APIRET rc = RuntimeSubdir("pipes", &dir)) return rc;
    *path = dir + "/" + SocketFileName(folded.substr(prefix.size()));
    // Callers build the address from this path without looking at FillAddress's result, so the
    // length has to be settled here.
    if (path->size() >= sizeof(sockaddr_un::sun_path)) return ERROR_FILENAME_EXCED_RANGE;
    return NO_ERROR;
}

PipeEnd::PipeEnd(bool server, bool messageType, bool canRead, bool canWrite, ULONG state)
    : server_(server), messageType_(messageType), canRead_(canRead), canWrite_(canWrite), state_(state) {}

PipeEnd::~PipeEnd() = default;

SocketPtr PipeEnd::Connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

// Bytes left from an earlier client's message are dropped, or the new client's reader would
// receive them first.
void PipeEnd::Attach(SocketPtr connection) {
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
    remainder_.clear();
    remainderPos_ = 0;
}

int PipeEnd::Fd() const {
    auto sock = Connection();
    return sock ? sock->fd : -1;
}

// The caller holds mutex_. With 10 bytes left and a length of 4, three calls give 4, 4 and 2
// bytes; in message mode the first two return ERROR_MORE_DATA and the last NO_ERROR.
APIRET PipeEnd::TakeRemainder(void* buffer, ULONG length, ULONG* actual, bool messageMode) {
    size_t left = remainder_.size() - remainderPos_;
    size_t n = std::min<size_t>(left, length);
    std::memcpy(buffer, remainder_.data() + remainderPos_, n);
    remainderPos_ += n;
    *actual = ULONG(n);
    if (remainderPos_ < remainder_.size()) return messageMode ? ERROR_MORE_DATA : NO_ERROR;
    remainder_.clear();
    remainderPos_ = 0;
    return NO_ERROR;
}

APIRET PipeEnd::ReadWhole(void* buffer, ULONG length, ULONG* actual, bool messageMode) {
    *actual = 0;
    if (!canRead_) return ERROR_ACCESS_DENIED;
    {
        std::lock_guard lock(mutex_);
        // The rest of an earlier message goes out before the socket is read, which keeps the bytes
        // in order.
        if (remainderPos_ < remainder_.size()) return TakeRemainder(buffer, length, actual, messageMode);
    }
    auto sock = Connection();
    if (!sock) return server_ ? ERROR_PIPE_NOT_CONNECTED : ERROR_BROKEN_PIPE;
    // Non-blocking mode is a flag on each call, not a property of the descriptor, so a change by
    // SetState applies from the next read.
    int flags = (state_ & NP_NOWAIT) ? MSG_DONTWAIT : 0;
    for (;;) {
        ssize_t n;
        if (!messageType_) {
            n = recv(sock->fd, buffer, length, flags);
        } else {
            // The whole message's length first, so that none of it is lost.
            n = recv(sock->fd, nullptr, 0, flags | MSG_PEEK | MSG_TRUNC);
            if (n > 0 && ULONG(n) > length) {
                // A 250-byte message read with length 100 leaves the socket at once: the caller
                // gets 100 bytes and 150 stay in remainder_. A second recv could not fetch them,
                // because this socket type discards what does not fit and moves on to the next
                // message.
                std::vector<char> whole(static_cast<size_t>(n));
                ssize_t got = recv(sock->fd, whole.data(), whole.size(), flags);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    return MapSocketError(errno, server_);
                }
                whole.resize(size_t(got));
                std::lock_guard lock(mutex_);
                remainder_ = std::move(whole);
                remainderPos_ = 0;
                return TakeRemainder(buffer, length, actual, messageMode);
            }
            if (n > 0) n = recv(sock->fd, buffer, length, flags);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return MapSocketError(errno, server_);
        }
        *actual = ULONG(n);  // 0: the other end has gone
        return NO_ERROR;
    }
}

APIRET PipeEnd::Read(void* buffer, ULONG length, ULONG* actual) {
    return ReadWhole(buffer, length, actual, (state_ & NP_READMODE_MESSAGE) != 0);
}

// Ignores the read mode chosen with SetState, so a partly read message is reported as
// ERROR_MORE_DATA even on an end set to byte reads.
APIRET PipeEnd::ReadMessage(void* buffer, ULONG length, ULONG* actual) {
    return ReadWhole(buffer, length, actual, true);
}

APIRET PipeEnd::Write(const void* buffer, ULONG length, ULONG* actual) {
    *actual = 0;
    if (!canWrite_) return ERROR_ACCESS_DENIED;
    auto sock = Connection();
    if (!sock) return server_ ? ERROR_PIPE_NOT_CONNECTED : ERROR_BROKEN_PIPE;
    if (length == 0) return NO_ERROR;
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default ends
    // the process; with it, send fails with EPIPE and the error is mapped.
    int flags = MSG_NOSIGNAL | ((state_ & NP_NOWAIT) ? MSG_DONTWAIT : 0);
    const char* p = static_cast<const char*>(buffer);
    ULONG done = 0;
    // A stream socket may accept only part of the data. If a non-blocking write of 8000 bytes
    // stops after 3000, *actual is 3000 and the result is ERROR_NO_DATA.
    while (done < length) {
        ssize_t n = send(sock->fd, p + done, length - done, flags);
        if (n < 0) {
            if (errno == EINTR) continue;
            *actual = done;
            return MapSocketError(errno, server_);
        }
        done += ULONG(n);
        if (messageType_) break;  // one send is one message
    }
    *actual = done;
    return NO_ERROR;
}

APIRET PipeEnd::Connect() {
    if (!server_) return ERROR_BAD_PIPE;
    if (Connection()) return NO_ERROR;
    bool nowait = state_ & NP_NOWAIT;
    // Another thread may close this end while it waits: the copy keeps the
    // listening socket alive until the wait sees closed_.
    std::shared_ptr<PipeListener> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (!listener) return ERROR_BROKEN_PIPE;
    for (;;) {
        // Close does not wake the poll on the listening socket, so closing and a pending thread
        // kill are looked for between slices of 200 ms.
        if (closed_) return ERROR_BROKEN_PIPE;
        if (ThreadKillPending()) {
            ThreadSafePoint();
            return ERROR_INTERRUPT;
        }
        if (!WaitReadable(listener->fd, nowait ? 0 : kPollSliceMs)) {
            if (nowait) return ERROR_PIPE_NOT_CONNECTED;
            continue;
        }
        // Instances of a name poll the same listening socket, so another one may have accepted the
        // client first. As the socket is non-blocking, accept4 then fails at once and the loop
        // returns to its checks.
        int fd = accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (nowait && (errno == EAGAIN || errno == EWOULDBLOCK)) return ERROR_PIPE_NOT_CONNECTED;
            continue;  // another instance took it, or the client left
        }
        // Owns the descriptor from here on, so the early exits below close it.
        auto sock = std::make_shared<Socket>(fd);
        if (!PeerIsUs(fd)) {
            char refuse = kRefused;
            (void)!send(fd, &refuse, 1, MSG_NOSIGNAL);
            if (nowait) return ERROR_PIPE_NOT_CONNECTED;
            continue;
        }
        // The kernel completes a client's connect as soon as it is queued, before an instance has
        // accepted it. This byte tells OpenPipeClient that one really has.
        char accept = kAccepted;
        if (send(fd, &accept, 1, MSG_NOSIGNAL) != 1) continue;  // the client gave up waiting
        Attach(std::move(sock));
        return NO_ERROR;
    }
}

// The listener is kept, so Connect can take the next client on this same end.
APIRET PipeEnd::Disconnect() {
    SocketPtr sock;
    {
        std::lock_guard lock(mutex_);
        sock = std::move(connection_);
        remainder_.clear();
        remainderPos_ = 0;
    }
    // Wakes a reader blocked on it; the descriptor closes with the last holder.
    if (sock) shutdown(sock->fd, SHUT_RDWR);
    return NO_ERROR;
}

// Both pointers are moved out under the lock, so a second Close finds them null and does not lower
// the instance count again.
APIRET PipeEnd::Close() {
    closed_ = true;
    SocketPtr sock;
    std::shared_ptr<PipeListener> listener;
    {
        std::lock_guard lock(mutex_);
        sock = std::move(connection_);
        listener = std::move(listener_);
    }
    if (sock) shutdown(sock->fd, SHUT_RDWR);
    if (listener) {
        std::lock_guard lock(listenersMutex);
        --listener->instances;
        if (listener->instances == 0) Listeners().erase(listener->key);
    }
    return NO_ERROR;
}

APIRET PipeEnd::Peek(void* buffer, ULONG length, ULONG* actual, AVAILDATA* avail, ULONG* pipeState) {
    *actual = 0;
    *avail = {0, 0};
    {
        std::lock_guard lock(mutex_);
        // While part of a message is still held here, only that part is reported; data waiting in
        // the socket is not counted.
        if (remainderPos_ < remainder_.size()) {
            size_t left = remainder_.size() - remainderPos_;
            size_t n = std::min<size_t>(left, length);
            if (buffer) std::memcpy(buffer, remainder_.data() + remainderPos_, n);
            *actual = ULONG(n);
            // Capped before narrowing: 65536 bytes would otherwise show as 0 in a USHORT.
            avail->cbpipe = USHORT(std::min<size_t>(left, 0xFFFF));
            avail->cbmessage = messageType_ ? avail->cbpipe : 0;
            *pipeState = NP_STATE_CONNECTED;
            return NO_ERROR;
        }
    }
    auto sock = Connection();
    if (!sock) {
        *pipeState = server_ && !closed_ ? NP_STATE_LISTENING : NP_STATE_DISCONNECTED;
        return NO_ERROR;
    }
    // MSG_PEEK leaves the data for the next read, and MSG_DONTWAIT keeps a peek from blocking even
    // on an end in waiting mode.
    ssize_t n = length && buffer ? recv(sock->fd, buffer, length, MSG_PEEK | MSG_DONTWAIT) : 0;
    if (n > 0) *actual = ULONG(n);
    int queued = 0;
    ioctl(sock->fd, FIONREAD, &queued);
    avail->cbpipe = USHORT(std::min(queued, 0xFFFF));
    if (messageType_) {
        // MSG_TRUNC makes recv return the real length of the next message although no buffer is
        // given.
        ssize_t m = recv(sock->fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        avail->cbmessage = m > 0 ? USHORT(std::min<ssize_t>(m, 0xFFFF)) : 0;
    }
    pollfd p{sock->fd, POLLIN | POLLRDHUP, 0};
    poll(&p, 1, 0);
    // What the peer sent before it left can still be read, so the pipe counts as closing only when
    // nothing is queued.
    bool gone = (p.revents & (POLLHUP | POLLRDHUP)) && queued == 0;
    *pipeState = gone ? NP_STATE_CLOSING : NP_STATE_CONNECTED;
    return NO_ERROR;
}

APIRET PipeEnd::SetState(ULONG state) {
    if (state & ~ULONG(NP_NOWAIT | NP_READMODE_MESSAGE)) return ERROR_INVALID_PARAMETER;
    if ((state & NP_READMODE_MESSAGE) && !messageType_) return ERROR_INVALID_PARAMETER;
    // The low byte holds the instance count given at creation and survives, while both mode bits
    // are replaced: SetState(0) on an end made with count 3 and NP_NOWAIT leaves 3.
    ULONG keep = state_ & 0xFF;
    state_ = keep | state;
    return NO_ERROR;
}

ULONG PipeEnd::QueryState() const {
    return state_ | (server_ ? NP_END_SERVER : NP_END_CLIENT) | (messageType_ ? NP_TYPE_MESSAGE : NP_TYPE_BYTE);
}

// Null when the handle belongs to a file object that is not a pipe end.
std::shared_ptr<PipeEnd> FindPipe(HPIPE handle) {
    return std::dynamic_pointer_cast<PipeEnd>(FindFileObject(handle));
}

APIRET CreatePipeInstance(const std::string& name, ULONG openMode, ULONG pipeMode, HPIPE* handle) {
    ULONG access = openMode & 0x3;
    if (access > NP_ACCESS_DUPLEX || (openMode & ~ULONG(0x3 | NP_NOINHERIT | NP_NOWRITEBEHIND)))
        return ERROR_INVALID_PARAMETER;
    if (pipeMode & ~ULONG(0xFF | NP_READMODE_MESSAGE | NP_TYPE_MESSAGE | NP_NOWAIT)) return ERROR_INVALID_PARAMETER;
    bool messageType = pipeMode & NP_TYPE_MESSAGE;
    if ((pipeMode & NP_READMODE_MESSAGE) && !messageType) return ERROR_INVALID_PARAMETER;
    ULONG icount = pipeMode & 0xFF;
    if (icount == 0) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (APIRET rc = PipeSocketPath(name, &path)) return rc;
    std::string key = Fold(name);

    std::lock_guard lock(listenersMutex);
    // The first creation fixes the pipe type and the instance limit for the name; the count passed
    // by a later instance goes only into its own state.
    auto listener = Listeners()[key].lock();
    if (listener) {
        if (listener->messageType != messageType) return ERROR_INVALID_PARAMETER;
        if (listener->maxInstances != NP_UNLIMITED_INSTANCES && listener->instances >= listener->maxInstances)
            return ERROR_PIPE_BUSY;
    } else {
        listener = std::make_shared<PipeListener>();
        listener->key = key;
        listener->path = path;
        listener->messageType = messageType;
        listener->maxInstances = icount;
        int fd = socket(AF_UNIX, (messageType ? SOCK_SEQPACKET : SOCK_STREAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return ERROR_TOO_MANY_OPEN_FILES;
        sockaddr_un addr;
        FillAddress(path, &addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (errno != EADDRINUSE) {
                ::close(fd);
                return ERROR_ACCESS_DENIED;
            }
            // A live server elsewhere owns the name; a dead one left its file.
            int probe = socket(AF_UNIX, (messageType ? SOCK_SEQPACKET : SOCK_STREAM) | SOCK_CLOEXEC, 0);
            // A successful connect means someone listens, EPROTOTYPE that the listener uses the
            // other socket type, and EAGAIN that its queue is full. A file left by an ended
            // process refuses the connection, so it is removed and the bind tried once more.
            bool alive = probe >= 0 && (connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                                        errno == EPROTOTYPE || errno == EAGAIN);
            if (probe >= 0) ::close(probe);
            if (alive || ::unlink(path.c_str()) != 0 ||
                bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(fd);
                return ERROR_PIPE_BUSY;
            }
        }
        // Clients can queue from this point, before any instance calls Connect.
        if (listen(fd, 64) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return ERROR_PIPE_BUSY;
        }
        listener->fd = fd;
        Listeners()[key] = listener;
    }
    ULONG state = (pipeMode & (NP_NOWAIT | NP_READMODE_MESSAGE)) | icount;
    // Inbound: the server reads what clients write; outbound the other way.
    auto end = std::make_shared<PipeEnd>(true, messageType, access != NP_ACCESS_OUTBOUND, access != NP_ACCESS_INBOUND,
                                         state);
    end->SetListener(listener);
    ++listener->instances;
    *handle = RegisterFileObject(end);
    return NO_ERROR;
}

APIRET OpenPipeClient(const std::string& name, ULONG openMode, HFILE* handle) {
    std::string path;
    if (APIRET rc = PipeSocketPath(name, &path)) return rc;
    sockaddr_un addr;
    FillAddress(path, &addr);
    // The client cannot know the pipe's type, so it tries the message type first. EPROTOTYPE
    // reveals a byte pipe, and a new socket is needed because the type of an existing one is
    // fixed.
    bool messageType = true;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return ERROR_TOO_MANY_OPEN_FILES;
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc != 0 && errno == EPROTOTYPE) {
        ::close(fd);
        messageType = false;
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return ERROR_TOO_MANY_OPEN_FILES;
        rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    auto sock = std::make_shared<Socket>(fd);
    if (rc != 0) {
        switch (errno) {
            case EAGAIN: return ERROR_PIPE_BUSY;
            case EACCES:
            case EPERM: return ERROR_ACCESS_DENIED;
            default: return ERROR_PATH_NOT_FOUND;
        }
    }
    if (!PeerIsUs(fd)) return ERROR_ACCESS_DENIED;
    // Connecting only puts the client in the queue. If no instance answers within five seconds,
    // the pipe counts as busy, and so does a server that hangs up without an answer.
    if (!WaitReadable(fd, kHandshakeMs)) return ERROR_PIPE_BUSY;
    char answer = 0;
    // Exactly one byte is asked for: on a stream socket, a longer read could swallow the first
    // pipe data sent after the answer.
    ssize_t n = recv(fd, &answer, 1, 0);
    if (n == 1 && answer == kRefused) return ERROR_ACCESS_DENIED;
    if (n != 1 || answer != kAccepted) return ERROR_PIPE_BUSY;
    ULONG access = openMode & 0x3;
    // A client end starts with state 0, so it waits on reads and reads as bytes, even on a message
    // pipe, until SetState changes that.
    auto end = std::make_shared<PipeEnd>(false, messageType, access != OPEN_ACCESS_WRITEONLY,
                                         access != OPEN_ACCESS_READONLY, 0);
    end->Attach(std::move(sock));
    *handle = RegisterFileObject(end);
    return NO_ERROR;
}

}  // namespace os2
