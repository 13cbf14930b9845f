/*
 * Starts a private squid process for a test and sends it raw HTTP requests. Start writes a
 * configuration into a fresh temporary directory, spawns squid and waits until that very process
 * listens, trying up to three ports. The object then owns both process and directory, and its
 * destructor ends the one before removing the other. Failures give a null pointer, with the reason
 * kept in a text shared by the whole process.
 */
#include "tests/ftpfs/support/SquidProxy.h"

#include "tests/ftpfs/support/FtpTestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace ftptest {

namespace {

constexpr char kSquid[] = "/usr/sbin/squid";

// Guards g_lastError, which a later successful start doesn't clear.
std::mutex g_errorMutex;
std::string g_lastError;

void SetLastError(std::string text) {
    std::lock_guard lock(g_errorMutex);
    g_lastError = std::move(text);
}

int ConnectLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    return -1;
}

// True only if the port answers and the given process is the one listening. An early exit of the
// child ends the wait at once, and that waitpid also reaps it.
bool WaitForPort(uint16_t port, pid_t pid, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int fd = ConnectLoopback(port);
        if (fd >= 0) {
            close(fd);
            return ListensOn(pid, port);  // else another test's server holds the port
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;  // squid gave up (port taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void Stop(pid_t pid) {
    // kill with 0 would signal the caller's own process group, and with -1 every process it may
    // signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie remains.
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string SquidProxy::LastError() {
    std::lock_guard lock(g_errorMutex);
    return g_lastError;
}

std::unique_ptr<SquidProxy> SquidProxy::Start() {
    if (access(kSquid, X_OK) != 0) {
        SetLastError("squid is not installed (/usr/sbin/squid)");
        return nullptr;
    }
    // From here on each early return cleans up through the destructor. The private constructor
    // rules out make_unique.
    std::unique_ptr<SquidProxy> s(new SquidProxy);
    std::string pattern = (fs::temp_directory_path() / "squid-test-XXXXXX").string();
    // Replaces the X characters in place, so pattern then holds the real name. dir_ is set only
    // afterwards, which keeps the destructor from removing anything if this fails.
    if (!mkdtemp(pattern.data())) {
        SetLastError("mkdtemp failed");
        return nullptr;
    }
    s->dir_ = pattern;
    chmod(s->dir_.c_str(), 0755);  // squid drops to its own user
    // The port is only picked here and bound later by squid, so another process can take it in
    // between; each attempt picks anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        s->port_ = FreeLoopbackPort();
        // The temporary stream is destroyed at the end of the statement, so the file is complete
        // before squid reads it.
        std::ofstream(s->dir_ + "/squid.conf")
            << "http_port 127.0.0.1:" << s->port_
            << "\nhttp_access allow all\ncache deny all\npid_filename none\ncache_log /dev/null\n"
               "access_log none\nshutdown_lifetime 0 seconds\npinger_enable off\ncoredump_dir "
            << s->dir_ << "\n";
        // -N keeps squid in the foreground, so the spawned pid is the one to watch and stop. argv
        // points into these strings, so args must not change until the spawn.
        std::vector<std::string> args{kSquid, "-N", "-f", s->dir_ + "/squid.conf"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::string log = s->dir_ + "/squid.out";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order added: output is opened first, then errors are sent to the
        // same file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int rc = posix_spawn(&s->pid_, kSquid, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            s->pid_ = -1;
            // A failed spawn has nothing to do with the port, so it isn't retried.
            break;
        }
        if (WaitForPort(s->port_, s->pid_, 40)) return s;
        Stop(s->pid_);
        // Keeps the destructor from signalling a process that is already gone.
        s->pid_ = -1;
    }
    SetLastError("squid did not start");
    return nullptr;
}

SquidProxy::~SquidProxy() {
    // squid has to be gone before its directory is removed.
    Stop(pid_);
    if (!dir_.empty()) fs::remove_all(dir_);
}

std::string SquidProxy::Fetch(const std::string& request) const {
    int fd = ConnectLoopback(port_);
    if (fd < 0) return {};
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    // Reads until the proxy closes the connection. A silence of 30 seconds also ends it, and what
    // came so far is returned.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, size_t(n));
    }
    close(fd);
    return answer;
}

std::string SquidProxy::Get(const std::string& url) const {
    std::string answer = Fetch("GET " + url + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    size_t body = answer.find("\r\n\r\n");
    // Skips the four bytes of the blank line: in "HTTP/1.1 200 OK\r\n\r\nhi" the match is at 15
    // and the body starts at 19. The status isn't checked, so an error page's body is returned
    // too.
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

}  // namespace ftptest
