// The HTML listings that a real HTTP proxy (squid's FTP gateway) makes of a
// real FTP server's directories (pyftpdlib), walked as the daemon walks them.
// Both peers run on loopback with ports found at run time and are stopped
// by the fixture; the test is skipped where either is missing.
#include "FtpDirectory.h"
#include "Trace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace skiffd;
namespace fs = std::filesystem;

namespace {

uint16_t FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

int Connect(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

bool WaitForPort(uint16_t port, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int s = Connect(port);
        if (s >= 0) {
            close(s);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A host whose listings are the proxy's pages, fetched once per directory.
class ProxyHost : public ListingHost {
public:
    std::map<std::string, std::string> pages;
    std::unique_ptr<ListingStream> OpenListing(const std::string&) override { return nullptr; }
    std::shared_ptr<DirCache> GetDirCache(const std::string& path) override {
        auto cache = MakeDirCache(this, path);
        cache->setcache(pages[path]);
        cache->complete.store(DirCache::kComplete);
        return cache;
    }
    int CheckCwd(const std::string&) override { return 200; }
    ListingKind GetListingKind() const override { return ListingKind::Html; }
};

class ProxyListing : public testing::Test {
protected:
    std::string dir;
    pid_t ftp = -1, squid = -1;
    uint16_t ftpPort = 0, proxyPort = 0;

    void SetUp() override {
        SetTraceLevel(0);
        if (access("/usr/sbin/squid", X_OK) != 0) GTEST_SKIP() << "squid is not installed";
        if (system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0) GTEST_SKIP() << "pyftpdlib is missing";
        char tmpl[] = "/tmp/skiffd_proxy_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        chmod(dir.c_str(), 0755);
        fs::create_directories(dir + "/root/sub dir");
        Write("root/a.txt", "hello");
        Write("root/with blank.bin", std::string(5000, 'b'));
        Write("root/sub dir/inner.txt", "in");
        ftpPort = FreePort();
        Write("ftp.py", "from pyftpdlib.authorizers import DummyAuthorizer\n"
                        "from pyftpdlib.handlers import FTPHandler\n"
                        "from pyftpdlib.servers import FTPServer\n"
                        "a = DummyAuthorizer()\n"
                        "a.add_user('test', 'secret', '" + dir + "/root', perm='elr')\n"
                        "FTPHandler.authorizer = a\n"
                        "FTPServer(('127.0.0.1', " + std::to_string(ftpPort) + "), FTPHandler).serve_forever()\n");
        ftp = Spawn({"/usr/bin/python3", dir + "/ftp.py"}, dir + "/ftp.log");
        ASSERT_TRUE(WaitForPort(ftpPort, 30)) << "pyftpdlib did not start";
        for (int attempt = 0; attempt < 3 && squid < 0; ++attempt) {
            proxyPort = FreePort();
            Write("squid.conf", "http_port 127.0.0.1:" + std::to_string(proxyPort) +
                                    "\nhttp_access allow all\ncache deny all\npid_filename none\n"
                                    "cache_log /dev/null\naccess_log none\nshutdown_lifetime 0 seconds\n"
                                    "pinger_enable off\ncoredump_dir " + dir + "\n");
            squid = Spawn({"/usr/sbin/squid", "-N", "-f", dir + "/squid.conf"}, dir + "/squid.log");
            if (!WaitForPort(proxyPort, 40)) {
                Stop(squid);
                squid = -1;
            }
        }
        ASSERT_GT(squid, 0) << "squid did not start";
    }
    void TearDown() override {
        Stop(squid);
        Stop(ftp);
        if (!dir.empty()) fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // The page the proxy answers for a directory of the FTP server.
    std::string Page(const std::string& path) {
        int s = Connect(proxyPort);
        if (s < 0) return {};
        std::string request = "GET ftp://test:secret@127.0.0.1:" + std::to_string(ftpPort) + path +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(s, request.data(), request.size(), 0);
        std::string answer;
        char buf[4096];
        for (;;) {
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) break;
            ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            answer.append(buf, size_t(n));
        }
        close(s);
        size_t body = answer.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : answer.substr(body + 4);
    }
};

TEST_F(ProxyListing, SquidPagesGiveTheServersEntries) {
    ProxyHost host;
    host.pages["/"] = Page("/");
    ASSERT_NE(host.pages["/"].find("a.txt"), std::string::npos) << host.pages["/"].substr(0, 500);
    host.pages["/sub%20dir/"] = Page("/sub%20dir/");

    std::map<std::string, DirEntry> entries;
    auto root = MakeFtpDirectory(host, "/", true);
    DirEntry entry;
    while (root->NextEntry(entry) == 0) entries[std::string(entry.Name())] = entry;
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(entries.count("a.txt"));
    EXPECT_FALSE(entries["a.txt"].IsDirectory());
    EXPECT_GE(entries["a.txt"].size, 5u);  // shown in kilobytes, rounded up
    ASSERT_TRUE(entries.count("with blank.bin"));
    EXPECT_GE(entries["with blank.bin"].size, 5000u);
    ASSERT_TRUE(entries.count("sub dir"));
    EXPECT_TRUE(entries["sub dir"].IsDirectory());

    auto sub = MakeFtpDirectory(host, "/sub%20dir/", true);
    ASSERT_EQ(sub->NextEntry(entry), 0);
    EXPECT_EQ(entry.Name(), "inner.txt");
    EXPECT_NE(sub->NextEntry(entry), 0);
}

}  // namespace
