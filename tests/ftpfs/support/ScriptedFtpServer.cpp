/*
 * Plays the server's end of FTP conversations over loopback sockets. One thread accepts control
 * connections and gives each its own worker, which runs the test's script on a ScriptedSession.
 * The script drives everything in order: it reads commands, sends replies, and opens a data
 * connection with ReplyPassive then AcceptData, or with ConnectActive. Descriptors are -1 while
 * closed, and the helpers test for that instead of failing hard.
 */
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ftptest {

namespace {

int ListenLoopback(uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is 0, so bind picks a free one and getsockname has to read it back.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

int AcceptWithin(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // A negative fd is ignored by poll, so a listener that failed to open ends here as a time-out.
    if (poll(&p, 1, timeoutMs) != 1) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; SIGPIPE would end the test process.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

ScriptedSession::~ScriptedSession() {
    CloseData();
    if (listen_ >= 0) close(listen_);
    CloseControl();
}

bool ScriptedSession::Send(const std::string& bytes) { return fd_ >= 0 && SendAll(fd_, bytes); }

// Takes one byte per recv, so nothing after the line feed is consumed and no buffer is needed
// between calls. The time-out applies to each byte, not the whole line. A line cut off by a
// time-out or close is dropped, and an empty line looks the same as the end.
std::string ScriptedSession::ReadLine(int timeoutMs) {
    std::string line;
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return {};
        char c;
        if (recv(fd_, &c, 1, 0) != 1) return {};
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += c;
    }
    return {};
}

std::string ScriptedSession::Expect(const std::string& word, const std::string& reply) {
    std::string line = ReadLine();
    // Another command gets no reply; the script sees it in the returned line and has to answer it
    // itself.
    if (line.rfind(word, 0) == 0) Send(reply);
    return line;
}

void ScriptedSession::Login() {
    Send("220 scripted server\r\n");
    Expect("USER", "331 password please\r\n");
    Expect("PASS", "230 logged in\r\n");
}

bool ScriptedSession::ReplyPassive(const std::string& addressText) {
    uint16_t port = 0;
    if (listen_ >= 0) close(listen_);
    // Listens before the reply goes out, so the client can connect as soon as it reads the port;
    // the connection waits in the backlog until AcceptData.
    listen_ = ListenLoopback(port);
    if (listen_ < 0) return false;
    char reply[128];
    // The port goes out as high and low byte: 50000 becomes 195,80, as 195 * 256 + 80 = 50000. A
    // given address text changes only what is announced; the listener stays on loopback.
    std::snprintf(reply, sizeof reply, "227 Entering Passive Mode (%s,%d,%d)\r\n",
                  addressText.empty() ? "127,0,0,1" : addressText.c_str(), port >> 8, port & 255);
    return Send(reply);
}

bool ScriptedSession::AcceptData(int timeoutMs) {
    CloseData();
    data_ = AcceptWithin(listen_, timeoutMs);
    return data_ >= 0;
}

bool ScriptedSession::ConnectActive(const std::string& args, uint32_t fromAddress) {
    unsigned h1, h2, h3, h4, p1, p2;
    if (std::sscanf(args.c_str(), "%u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) != 6) return false;
    CloseData();
    data_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fromAddress != 0) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // Already in network order, so it is copied without htonl, unlike the address built from
        // the PORT numbers below.
        from.sin_addr.s_addr = fromAddress;
        if (bind(data_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(p1 << 8 | p2));
    a.sin_addr.s_addr = htonl(h1 << 24 | h2 << 16 | h3 << 8 | h4);
    return connect(data_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool ScriptedSession::SendData(const std::string& bytes) { return data_ >= 0 && SendAll(data_, bytes); }

std::string ScriptedSession::ReceiveData(int timeoutMs) {
    std::string out;
    char buf[4096];
    // The time-out runs anew for each wait. Bytes received before a time-out or error are still
    // returned, so the result alone doesn't show that the client closed.
    while (data_ >= 0) {
        pollfd p{data_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) break;
        ssize_t n = recv(data_, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

std::string ScriptedSession::ReceiveSome(int timeoutMs) {
    char buf[4096];
    pollfd p{data_, POLLIN, 0};
    if (data_ < 0 || poll(&p, 1, timeoutMs) != 1) return {};
    ssize_t n = recv(data_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

void ScriptedSession::CloseData() {
    // Closing is also how the client learns that a transfer has ended. The -1 makes a second call
    // harmless.
    if (data_ >= 0) close(data_);
    data_ = -1;
}

void ScriptedSession::CloseControl() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

ScriptedFtpServer::ScriptedFtpServer(Script script) : script_(std::move(script)) {
    // Done before the thread starts, so Port() is valid once the constructor returns.
    listen_ = ListenLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    stop_ = true;
    // The accept thread is joined first because it appends to workers_. Each worker join then
    // waits for its script to return, as stop_ ends only the accept loop. The listener is closed
    // last, when nothing polls it.
    thread_.join();
    for (auto& w : workers_) w.join();
    if (listen_ >= 0) close(listen_);
}

void ScriptedFtpServer::Serve() {
    while (!stop_) {
        // The short wait lets the loop notice stop_ within about 50 ms.
        int fd = AcceptWithin(listen_, 50);
        if (fd < 0) continue;
        ++sessions_;
        workers_.emplace_back([this, fd] {
            ScriptedSession session(fd);
            script_(session);
        });
    }
}

}  // namespace ftptest
