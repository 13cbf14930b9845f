// The live tree of a running skiffd: drives attached with skiffattach,
// files copied through the mount, a META drive reaching two servers, a
// login that fails, and the daemon's end.
#include "tests/ftpmon/support/ConnViewKit.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/internal/AttachedDrives.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace cvtest;
using namespace ftptest;

#define MISSING_PEER(why)                                                \
    do {                                                                 \
        if (std::getenv("TW_REQUIRE_PEERS")) FAIL() << (why);            \
        GTEST_SKIP() << (why);                                           \
    } while (0)

std::string Title(HWND frame) { return os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)); }

// A file read through the mount by another process with a time limit, so
// that a daemon that stops answering fails the test instead of holding it.
std::string ReadThroughMount(const std::string& path) {
    std::string output;
    if (RunTool({"timeout", "-s", "KILL", "60", "cat", path}, &output) != 0) return "(not read: " + output + ")";
    return output;
}

// A skiffd of the test's own, ended with the test. It gets 20 seconds to
// end on SIGTERM, then SIGKILL; mounts it leaves behind are taken away.
struct Daemon {
    int pid = -1;
    std::string out, mountsBelow;
    ~Daemon() { Stop(SIGTERM); }
    void Stop(int signal) {
        if (pid > 0 && kill(pid, signal) == 0) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            int status = 0;
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        pid = -1;
        UnmountLeftovers();
    }
    void UnmountLeftovers() {
        if (mountsBelow.empty()) return;
        std::ifstream mounts("/proc/mounts");
        std::string device, point, rest;
        while (mounts >> device >> point && std::getline(mounts, rest))
            if (point.rfind(mountsBelow, 0) == 0) RunTool({"umount", "-l", point});
    }
};

struct LiveTree : ::testing::Test {
    PrivateRuntime runtime;
    std::string drives = runtime.dir + "/drives";
    os2::pmtest::PmThread pm;
    ConnViewModule cv;
    MonitorBlocks blocks{runtime.dir};
    Daemon daemon;
    ConnWindowHandle* h = nullptr;

    void SetUp() override {
        setenv("TW_DRIVE_ROOT", drives.c_str(), 1);
        ASSERT_TRUE(cv.Load());
        pm.Run([&] { cv.SetFTPGlobalVars(blocks); });
    }
    void TearDown() override {
        if (h && h->frame) {
            WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
            EXPECT_EQ(DosWaitEventSem(h->closedEvent, 20000), NO_ERROR);
        }
    }
    // Starts skiffd and waits until its pipe takes monitors.
    bool StartDaemon() {
        daemon.out = runtime.dir + "/skiffd.out";
        daemon.mountsBelow = drives + "/";
        daemon.pid = StartTool({SKIFFD_PATH, runtime.dir + "/skiffd.log", "1"}, daemon.out);
        if (daemon.pid <= 0) return false;
        return os2::pmtest::WaitUntil([&] {
            HFILE pipe = 0;
            ULONG action = 0;
            if (DosOpen("\\PIPE\\SKIFF\\IPC", &pipe, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
                return false;
            DosClose(pipe);
            return true;
        });
    }
    int Attach(const std::vector<std::string>& words, std::string* output) {
        std::vector<std::string> argv{"timeout", "-s", "KILL", "60", SKIFFATTACH_PATH};
        argv.insert(argv.end(), words.begin(), words.end());
        return RunTool(argv, output);
    }
    bool OpenWindow() {
        h = pm.Run([&] { return cv.FTPConnections(); });
        return h != nullptr;
    }
    std::string Tree() { return pm.Run([&] { return TreeText(h->frame); }); }
    // The end of the daemon's trace, for a failure's message.
    std::string TraceTail() {
        std::string log = ReadFile(runtime.dir + "/skiffd.log");
        return "\nskiffd's trace ends:\n" + log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    }
};

TEST_F(LiveTree, ADriveAndACopyThroughItsMount) {
    if (std::string why = FuseMissing(); !why.empty()) MISSING_PEER(why);
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) MISSING_PEER(FtpTestServer::LastError());
    ASSERT_TRUE(StartDaemon()) << ReadFile(daemon.out);
    const std::string port = std::to_string(server->Port());
    std::string output;
    ASSERT_EQ(Attach({"F:", "-o", "PA", "127.0.0.1:" + port + ";" + server->User() + ";" + server->Password()}, &output), 0)
        << output;
    ASSERT_TRUE(OpenWindow()) << ReadFile(blocks.LogPath());
    const std::string host = "F:  -  ftp://127.0.0.1:" + port + "/\n";
    std::string tree;
    ASSERT_TRUE(WaitForTreePart(pm, h->frame, host + "  Idle\n", &tree)) << tree << ReadFile(daemon.out);
    EXPECT_EQ(tree.find("secret"), std::string::npos) << "no password in the tree";
    EXPECT_EQ(tree.find("test@"), std::string::npos) << "no user part";

    // 200 MB into the drive: the connection shows the open file with its
    // bytes growing and the title follows the transfer.
    const std::string source = runtime.dir + "/big.bin";
    {
        std::ofstream out(source, std::ios::binary);
        std::string block = PatternText(1 << 20);
        for (int i = 0; i < 200; ++i) out << block;
    }
    int copy = StartTool({"timeout", "-s", "KILL", "120", "cp", source, drives + "/F/big.bin"}, runtime.dir + "/cp.out");
    ASSERT_GT(copy, 0);
    const std::regex open(R"(Open file /big\.bin \[(\d+) bytes, [0-9.k]* cps\])");
    const std::regex title(R"(Transferring big\.bin - (\d+) bytes, [0-9.k]* cps)");
    std::vector<long long> positions;
    bool titled = false;
    os2::pmtest::WaitUntil(
        [&] {
            std::smatch m;
            std::string now = Tree(), caption = Title(h->frame);
            if (std::regex_search(now, m, open) && (positions.empty() || std::stoll(m[1]) != positions.back()))
                positions.push_back(std::stoll(m[1]));
            titled = titled || std::regex_search(caption, title);
            return positions.size() >= 2 && titled;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(WaitTool(copy), 0) << ReadFile(runtime.dir + "/cp.out");
    ASSERT_GE(positions.size(), 2u) << "the open file's bytes as seen: " << positions.size() << "\n" << Tree();
    EXPECT_LT(positions.front(), positions.back()) << "the bytes grow";
    EXPECT_TRUE(titled) << Title(h->frame);
    EXPECT_EQ(server->ReadFile("big.bin").size(), 200u << 20);
    // Done: back to idle, and the title to the window's name.
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] {
        std::string now = Tree();
        return now.find("Open ") == std::string::npos && now.find("  Idle\n") != std::string::npos;
    })) << Tree();
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] { return Title(h->frame) == "FTP Connections"; })) << Title(h->frame);
}

TEST_F(LiveTree, AMetaDriveShowsItsTwoServersBelowIt) {
    if (std::string why = FuseMissing(); !why.empty()) MISSING_PEER(why);
    auto first = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!first) MISSING_PEER(FtpTestServer::LastError());
    auto second = FtpTestServer::Start(ServerKind::Vsftpd);
    if (!second) MISSING_PEER(FtpTestServer::LastError());
    first->WriteFile("where.txt", "first server");
    second->WriteFile("where.txt", "second server");
    ASSERT_TRUE(StartDaemon()) << ReadFile(daemon.out);
    std::string output;
    ASSERT_EQ(Attach({"M:", "-o", "PA", "*"}, &output), 0) << output;
    auto element = [](const FtpTestServer& s) {
        return s.User() + "=" + s.Password() + "@127.0.0.1;" + std::to_string(s.Port());
    };
    // The sub-hosts log in before the window opens: the daemon as built can
    // hang a login that a monitor looks up meanwhile.
    EXPECT_EQ(ReadThroughMount(drives + "/M/" + element(*first) + "/where.txt"), "first server");
    EXPECT_EQ(ReadThroughMount(drives + "/M/" + element(*second) + second->RemotePath("where.txt")), "second server");
    ASSERT_TRUE(OpenWindow());
    std::string tree;
    const std::string firstUrl = "ftp://127.0.0.1:" + std::to_string(first->Port()) + "/";
    const std::string secondUrl = "ftp://127.0.0.1:" + std::to_string(second->Port()) + "/";
    // Both hosts hang under the META drive, each with its connections below.
    int subHosts = 0, connections = 0;
    auto count = [&] {
        subHosts = connections = 0;
        std::istringstream lines(tree);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("  ", 0) == 0 && line.rfind("    ", 0) != 0) ++subHosts;
            if (line.rfind("    ", 0) == 0) ++connections;
        }
    };
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] {
        tree = Tree();
        count();
        return tree.rfind("M:\n", 0) == 0 && tree.find("  -  " + firstUrl) != std::string::npos &&
               tree.find("  -  " + secondUrl) != std::string::npos && connections >= 2;
    })) << tree;
    EXPECT_EQ(subHosts, 2) << tree;
    EXPECT_GE(connections, 2) << tree;
    EXPECT_EQ(tree.find(first->Password()), std::string::npos) << tree;
    EXPECT_EQ(tree.find(second->Password()), std::string::npos) << tree;
    auto icons = pm.Run([&] { return TreeIcons(h->frame); });
    ASSERT_GE(icons.size(), 3u);
    EXPECT_NE(icons[0], icons[1]) << "the META drive has its own icon";
}

TEST_F(LiveTree, AWrongPasswordShowsTheLoginErrorWithTheServersReplyInOneBox) {
    if (std::string why = FuseMissing(); !why.empty()) MISSING_PEER(why);
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) MISSING_PEER(FtpTestServer::LastError());
    ASSERT_TRUE(StartDaemon()) << ReadFile(daemon.out);
    ASSERT_TRUE(OpenWindow()) << ReadFile(blocks.LogPath());
    std::string output;
    const std::string port = std::to_string(server->Port());
    const std::string url = "ftp://127.0.0.1:" + port + "/";
    // The attach tries the login, which fails twice; the connection of the
    // last failure waits in the host's pool with the server's reply.
    Attach({"W:", "-o", "PA", "127.0.0.1:" + port + ";" + server->User() + ";wrong"}, &output);
    const std::string failed =
        "W:  -  " + url + "\n  Idle | Error: Login failed. Check user name and password. | Message received: ";
    std::string tree;
    EXPECT_TRUE(WaitForTreePart(pm, h->frame, failed, &tree)) << tree << output << TraceTail();
    EXPECT_TRUE(os2::pmtest::WaitUntil([] { return ActiveTitle() == "FTP Connection Error"; })) << tree;
    EXPECT_EQ(h->lastError, 0xEE03);
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 1);
    ASSERT_TRUE(AnswerBox("FTP Connection Error", false));

    // Using the drive logs in again (with the waiting connection and a new
    // one), and fails again: the host's error has had its box.
    auto failures = [&] {  // the failures the daemon announced, from its trace
        std::string log = ReadFile(runtime.dir + "/skiffd.log");
        size_t n = 0;
        for (size_t at = log.find("propid=8, newval=60931"); at != std::string::npos;
             at = log.find("propid=8, newval=60931", at + 1))
            ++n;
        return n;
    };
    const size_t boxed = failures();
    EXPECT_NE(RunTool({"timeout", "-s", "KILL", "60", "ls", drives + "/W"}, &output), 0) << output;
    EXPECT_GT(failures(), boxed) << "the drive's use logged in again";
    // A drive attached after it: once the monitor shows it, it has read all
    // that the daemon announced of the failures before.
    ASSERT_EQ(Attach({"X:", "-o", "PA", "127.0.0.1:" + port + ";" + server->User() + ";" + server->Password()},
                     &output),
              0)
        << output;
    EXPECT_TRUE(WaitForTreePart(pm, h->frame, "X:  -  " + url, &tree)) << tree << TraceTail();
    EXPECT_NE(Tree().find(failed), std::string::npos) << Tree();
    // The box would have been asked for before the drive's text.
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 0) << tree;
    EXPECT_NE(h->frame, 0u) << "OK keeps the window";
}

TEST_F(LiveTree, TheDaemonsEndClosesTheWindowAndKeepsItsPlace) {
    if (std::string why = FuseMissing(); !why.empty()) MISSING_PEER(why);
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) MISSING_PEER(FtpTestServer::LastError());
    ASSERT_TRUE(StartDaemon()) << ReadFile(daemon.out);
    std::string output;
    ASSERT_EQ(Attach({"F:", "-o", "PA", "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" +
                                             server->Password()},
                     &output),
              0)
        << output;
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(WaitForTreePart(pm, h->frame, "F:  -  "));
    pm.Run([&] { WinSetWindowPos(h->frame, 0, 111, 122, 456, 234, SWP_MOVE | SWP_SIZE); });
    daemon.Stop(SIGKILL);
    ASSERT_EQ(DosWaitEventSem(h->closedEvent, 20000), NO_ERROR);
    EXPECT_EQ(h->frame, 0u);
    SWPREC saved = blocks.SavedPosition();
    EXPECT_EQ(saved.x, 111);
    EXPECT_EQ(saved.cx, 456);
    EXPECT_EQ(blocks.wnd->fFtpConnections, 0);
}

}  // namespace
