/*
 * Runs real FTP servers as child processes, each with its own temporary directory, and takes them
 * down again. Start prepares directories, login and configuration for one kind of server, then
 * Launch spawns it and waits until it greets. The pyftpdlib script reports the port it was given;
 * the other two are told a port that was free a moment before, and get up to five attempts.
 * Failures leave a text in one process-wide string, as there is no server object to ask then. The
 * file helpers work on the local directory behind the server, without using FTP.
 */
#include "tests/ftpfs/support/FtpTestServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace ftptest {

namespace {

// Guards g_lastError, which all servers of the process share; LastError returns a copy made under
// the lock.
std::mutex g_errorMutex;
std::string g_lastError;

void SetLastError(std::string text) {
    std::lock_guard lock(g_errorMutex);
    g_lastError = std::move(text);
}

// The script binds port 0, so the kernel picks a free port and no other process can take it in
// between. It prints the number before it serves, and the flush is needed because Python buffers
// output to a pipe. Launch waits for that line.
constexpr char kPyServer[] = R"(import sys, logging
logging.basicConfig(level=logging.CRITICAL)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_user("test", "secret", sys.argv[1], perm="elradfmwMT")
authorizer.add_user("u@x/#", "p@ss:/#?", sys.argv[1], perm="elradfmwMT")
class Handler(FTPHandler):
    pass
Handler.authorizer = authorizer
Handler.banner = "skiffd test server ready"
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

// PURE_FTPD wins if it names an executable; otherwise the fixed places are tried in order. An
// empty string means that none was found.
std::string FindPureFtpd() {
    if (const char* env = std::getenv("PURE_FTPD"); env && access(env, X_OK) == 0) return env;
    for (const char* p : {TW_PEERS_DIR "/pure-ftpd/usr/sbin/pure-ftpd", "/usr/sbin/pure-ftpd", "/usr/local/sbin/pure-ftpd"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

std::string FindPurePw(const std::string& daemon) {
    if (daemon.empty()) return {};
    // Goes from the daemon's directory to its sibling bin: /x/usr/sbin/pure-ftpd leads to
    // /x/usr/bin/pure-pw. An unpacked package is thus used with its own tool before an installed
    // one is tried.
    std::string beside = fs::path(daemon).parent_path().parent_path() / "bin" / "pure-pw";
    for (const std::string& p : {beside, std::string("/usr/bin/pure-pw"), std::string("/usr/local/bin/pure-pw")})
        if (access(p.c_str(), X_OK) == 0) return p;
    return {};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

const char* ServerName(ServerKind kind) {
    switch (kind) {
    case ServerKind::PyFtpd: return "pyftpdlib";
    case ServerKind::Vsftpd: return "vsftpd";
    case ServerKind::PureFtpd: return "pure-ftpd";
    }
    return "?";
}

std::string FtpTestServer::LastError() {
    std::lock_guard lock(g_errorMutex);
    return g_lastError;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it was. The port is
// free again after the close, so another process may take it before the server does; Launch checks
// for that with ListensOn. The result is 0 if the bind fails.
uint16_t FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// An accepted connection is not enough, since the kernel accepts before the server is ready to
// talk. Each attempt opens a new connection and drops it after the greeting, so the server sees a
// session without a login. The deadline is looked at between attempts, and the last one may run
// past it.
bool WaitForGreeting(uint16_t port, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            pollfd p{fd, POLLIN, 0};
            char buf[4] = {};
            // MSG_WAITALL collects the three digits even if they arrive in pieces.
            bool ok = poll(&p, 1, 5000) == 1 && recv(fd, buf, 3, MSG_WAITALL) == 3 && std::memcmp(buf, "220", 3) == 0;
            close(fd);
            if (ok) return true;
        } else {
            close(fd);
        }
        // A refused connection on loopback returns at once, and without the pause the loop would
        // spin while the server starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool ListensOn(pid_t pid, uint16_t port) {
    // The listening socket's inode from the kernel's table, then the same
    // inode among the process's descriptors.
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::string line, inode;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // State 0A is a listening socket. Connections accepted on the port have the same local
        // address but another state, and must not match.
        if (local == wanted && state == "0A") break;
        // Without this, the inode of the table's last row would remain after a search that found
        // nothing.
        inode.clear();
    }
    if (inode.empty()) return false;
    const std::string socket = "socket:[" + inode + "]";
    std::error_code error;
    // With the error argument, a process that has already gone gives an empty walk instead of an
    // exception.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        // A descriptor may be closed between the walk and this call; the link then reads as empty
        // and does not match.
        if (fs::read_symlink(fd.path(), linkError).string() == socket) return true;
    }
    return false;
}

// Returns true once the server greets on port_. After a false result pid_ may still name a running
// child, so the caller must stop it or let the destructor do so.
bool FtpTestServer::Launch(const std::vector<std::string>& args, bool portFromStdout) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    // The pipe ends close on exec, but the copy that dup2 makes as descriptor 1 stays open. The
    // server thus holds the write end as its standard output and nothing else of the pipe.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The server's complaints go to a file in its directory, from which Start takes the text for a
    // failed pyftpdlib.
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/server.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A group of its own, so that the session processes a server forks go
    // with it when the test ends.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would not see the end of the pipe when
    // the child dies.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        // The value of pid_ is unspecified after a failed spawn, and the destructor would signal
        // whatever it names.
        pid_ = -1;
        return false;
    }
    bool ok = true;
    if (portFromStdout) {
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The number may arrive in pieces, so reading goes on to the line end. The short poll lets
        // the deadline be checked again about five times a second.
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 200) == 1) {
                char buf[64];
                ssize_t n = read(out[0], buf, sizeof buf);
                // The end of the pipe means that the script has exited. The line is then empty,
                // the port becomes 0 and the launch fails without the long wait.
                if (n <= 0) break;
                line.append(buf, size_t(n));
            }
        }
        port_ = uint16_t(std::atoi(line.c_str()));
        ok = port_ != 0;
    }
    close(out[0]);
    // A port read from the child's own output needs no further proof. A port chosen beforehand
    // does, because the greeting may come from another server that took it first.
    return ok && WaitForGreeting(port_, 30000) && (portFromStdout || ListensOn(pid_, port_));
}

// Returns early on each failure; the destructor of s then stops a child that was started and
// removes the directory, so no branch cleans up the directory itself.
std::unique_ptr<FtpTestServer> FtpTestServer::Start(ServerKind kind) {
    std::unique_ptr<FtpTestServer> s(new FtpTestServer);
    s->kind_ = kind;
    std::string pattern = (fs::temp_directory_path() / "ftp-test-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the directory for its owner alone, which is
    // why the mode is widened below.
    if (!mkdtemp(pattern.data())) {
        SetLastError("mkdtemp failed");
        return nullptr;
    }
    s->dir_ = pattern;
    chmod(s->dir_.c_str(), 0755);  // the servers' own users must reach their root
    std::string root = s->dir_ + "/root";
    fs::create_directories(root);
    chmod(root.c_str(), 0755);
    bool asRoot = geteuid() == 0;

    switch (kind) {
    case ServerKind::PyFtpd: {
        if (access("/usr/bin/python3", X_OK) != 0) {
            SetLastError("/usr/bin/python3 not found");
            return nullptr;
        }
        WriteText(s->dir_ + "/server.py", kPyServer);
        s->base_ = root;
        s->remoteBase_ = "/";
        s->user_ = "test";
        s->password_ = "secret";
        if (!s->Launch({"/usr/bin/python3", s->dir_ + "/server.py", root}, true)) {
            // base_ is the root directory here, so the name leads one level up to the file that
            // Launch gave the child for its errors.
            SetLastError("pyftpdlib did not start: " + s->ReadFile("../server.err"));
            return nullptr;
        }
        return s;
    }
    case ServerKind::Vsftpd: {
        passwd* ftp = getpwnam("ftp");
        if (access("/usr/sbin/vsftpd", X_OK) != 0 || !asRoot || !ftp) {
            SetLastError("vsftpd needs /usr/sbin/vsftpd, root and the user ftp");
            return nullptr;
        }
        s->ownerUid_ = ftp->pw_uid;
        s->ownerGid_ = ftp->pw_gid;
        // vsftpd refuses an anonymous root that its user can write to. The root therefore stays
        // with the superuser, and uploads go to pub, which is given to ftp.
        s->base_ = root + "/pub";
        fs::create_directories(s->base_);
        fs::create_directories(s->dir_ + "/empty");
        chown(s->base_.c_str(), s->ownerUid_, s->ownerGid_);
        s->remoteBase_ = "/pub";
        s->user_ = "anonymous";
        s->password_ = "test@example.org";
        for (int attempt = 0; attempt < 5; ++attempt) {
            s->port_ = FreeLoopbackPort();
            std::ostringstream conf;
            // background=NO, set below, keeps the spawned process as the listener, so pid_ stays
            // the right process to check and to stop.
            conf << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << s->port_
                 << "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                    "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                    "anon_umask=022\nanon_root="
                 << root << "\nsecure_chroot_dir=" << s->dir_
                 << "/empty\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\nconnect_from_port_20=NO\n"
                    "xferlog_enable=NO\nmax_per_ip=0\nmax_clients=0\n";
            WriteText(s->dir_ + "/vsftpd.conf", conf.str());
            if (s->Launch({"/usr/sbin/vsftpd", s->dir_ + "/vsftpd.conf"}, false)) return s;
            // A child that lost the race for its port can still be running. It is killed and
            // reaped before the next Launch overwrites pid_.
            if (s->pid_ > 0) {
                kill(s->pid_, SIGKILL);
                waitpid(s->pid_, nullptr, 0);
                s->pid_ = -1;
            }
        }
        SetLastError("vsftpd did not start");
        return nullptr;
    }
    case ServerKind::PureFtpd: {
        std::string binary = FindPureFtpd();
        std::string pw = FindPurePw(binary);
        passwd* ftp = getpwnam("ftp");
        if (binary.empty() || pw.empty() || !asRoot || !ftp) {
            SetLastError("pure-ftpd needs its binary (PURE_FTPD), pure-pw, root and the user ftp");
            return nullptr;
        }
        s->ownerUid_ = ftp->pw_uid;
        s->ownerGid_ = ftp->pw_gid;
        s->base_ = root;
        chown(root.c_str(), s->ownerUid_, s->ownerGid_);
        s->remoteBase_ = "/";
        s->user_ = "test";
        s->password_ = "secret";
        // A virtual user with an MD5-crypt hash of "secret": the default
        // hash of pure-pw costs seconds per login on a loaded machine.
        WriteText(s->dir_ + "/passwd", "test:$1$skiffdts$3/wW/yMM/3EHUCT.SK1.u0:" + std::to_string(ftp->pw_uid) + ":" +
                                           std::to_string(ftp->pw_gid) + "::" + root + "/./::::::::::::\n");
        std::string pdb = s->dir_ + "/passwd.pdb";
        {
            // pure-pw turns the text file into the database that the server opens through its -l
            // option, so this has to finish before the first launch.
            std::vector<std::string> args{pw, "mkdb", pdb, "-f", s->dir_ + "/passwd"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            pid_t pid;
            // Starting from 1 makes a failed spawn count as a failure, just like an exit with an
            // error.
            int status = 1;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
            if (status != 0) {
                SetLastError("pure-pw mkdb failed");
                return nullptr;
            }
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            s->port_ = FreeLoopbackPort();
            // The server stays in the foreground without -B, so pid_ is the listener that
            // ListensOn examines. The two limits of 1000 leave room for tests that open many
            // sessions from one address.
            if (s->Launch({binary, "-S", "127.0.0.1," + std::to_string(s->port_), "-l", "puredb:" + pdb, "-E", "-A",
                           "-H", "-4", "-u", "1", "-C", "1000", "-c", "1000"},
                          false))
                return s;
            if (s->pid_ > 0) {
                kill(s->pid_, SIGKILL);
                waitpid(s->pid_, nullptr, 0);
                s->pid_ = -1;
            }
        }
        SetLastError("pure-ftpd did not start");
        return nullptr;
    }
    }
    return nullptr;
}

// Waits for the process, so it is gone when the call returns. The cleared pid_ keeps the
// destructor from signalling a number that the system may have given to another process.
void FtpTestServer::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

FtpTestServer::~FtpTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // waitpid answers 0 while the server still runs. It gets ten seconds to leave after
        // SIGTERM and is then killed.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Launch made the child the leader of its own group, so the negated pid reaches that group
        // even after the leader has been reaped.
        kill(-pid_, SIGKILL);  // sessions still open in the server's group
    }
    std::error_code ec;
    // The overload with an error code does not throw when something cannot be removed, which
    // matters in a destructor.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string FtpTestServer::RemotePath(const std::string& name) const {
    // A base of "/" gets no second slash: a.txt becomes /a.txt there, but /pub/a.txt under /pub.
    return remoteBase_ == "/" ? "/" + name : remoteBase_ + "/" + name;
}

std::string FtpTestServer::LocalPath(const std::string& name) const { return base_ + "/" + name; }

void FtpTestServer::GiveToServer(const std::string& path) const {
    // An owner of 0 means that Start set none, as for pyftpdlib, which runs as the user of the
    // tests and can write the files anyway.
    if (ownerUid_ != 0) chown(path.c_str(), ownerUid_, ownerGid_);
}

void FtpTestServer::WriteFile(const std::string& name, const std::string& content) const {
    fs::path p = LocalPath(name);
    fs::path dir = p.parent_path();
    fs::create_directories(dir);
    // Hands over each directory between the file and the base, so that the server can also create
    // and delete entries there. For a/b/f this is a/b and then a; the length comparison stops the
    // walk at the base itself.
    for (fs::path d = dir; d.string().size() > base_.size(); d = d.parent_path()) GiveToServer(d.string());
    WriteText(p.string(), content);
    GiveToServer(p.string());
}

// A missing file reads as an empty string, the same as an empty one; Exists tells them apart.
std::string FtpTestServer::ReadFile(const std::string& name) const {
    std::ifstream in(name.rfind("../", 0) == 0 ? base_ + "/" + name : LocalPath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FtpTestServer::Exists(const std::string& name) const { return fs::exists(LocalPath(name)); }

}  // namespace ftptest
