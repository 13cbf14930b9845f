// FTP Connections as a user meets it: tarnhost --connections on a real X
// server while a file is being copied from a drive of a real skiffd. The
// title follows the transfer; Alt+F4 closes the window after it was moved;
// Tools > FTP Connections opens it again where it was left. Screenshots of
// the X server show the tree (kept in $TW_SHOT_DIR when that is set).
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/ftpmon/xvfb/XScreen.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace ftptest;

#define MISSING_PEER(why)                                     \
    do {                                                      \
        if (std::getenv("TW_REQUIRE_PEERS")) FAIL() << (why); \
        GTEST_SKIP() << (why);                                \
    } while (0)

// The row of the screen where a window's active title bar (dark blue) starts
// within columns x0..x1, or -1.
int TitleBarTop(const XScreen& s, int x0, int x1) {
    for (int y = 0; y < s.height; ++y)
        if (s.Count(x0, y, x1, y + 1, 0x000080) > (x1 - x0) / 2) return y;
    return -1;
}

// Grabs the screen until pred holds for it (or 20 s have passed); the last grab.
template <class Pred>
XScreen GrabUntil(const std::string& display, const std::string& png, Pred pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    XScreen s = Grab(display, png);
    while (!pred(s) && std::chrono::steady_clock::now() < end) s = Grab(display, png);
    return s;
}

TEST(ConnectionsUnderX, FollowsACopyClosesAndOpensAgainWhereItWasLeft) {
    if (std::string why = FuseMissing(); !why.empty()) MISSING_PEER(why);
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) MISSING_PEER(FtpTestServer::LastError());
    xvfbtest::Xvfb x;
    if (x.display.empty()) MISSING_PEER("Xvfb did not start");

    MountedDrive scratch;  // for its scratch folder
    const std::string dir = scratch.Local("x");
    std::filesystem::create_directories(dir);
    chmod(dir.c_str(), 0700);
    const std::string shots = std::getenv("TW_SHOT_DIR") ? std::getenv("TW_SHOT_DIR") : dir;
    const std::string runtime = dir + "/run", drives = dir + "/drives";
    std::vector<std::string> env = {"TW_RUNTIME_DIR=" + runtime, "TW_DRIVE_ROOT=" + drives, "TW_HOME_DIR=" + dir,
                                    "TW_LOG_DIR=" + dir,         "DISPLAY=" + x.display,    "TW_DISPLAY=sdl",
                                    "SDL_AUDIODRIVER=dummy",     "LSAN_OPTIONS=suppressions=" + dir + "/lsan.supp"};
    xvfbtest::WriteLsanSuppressions(dir + "/lsan.supp");
    setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TW_DRIVE_ROOT", drives.c_str(), 1);

    pid_t daemon = xvfbtest::Spawn({SKIFFD_PATH, dir + "/skiffd.log", "0"}, env, dir + "/skiffd.out");
    ASSERT_GT(daemon, 0);
    struct Ender {
        pid_t pid;
        std::string mounts;
        ~Ender() {
            if (pid > 0) {
                kill(pid, SIGTERM);
                if (xvfbtest::WaitFor(pid, std::chrono::seconds(20)) < 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
            }
            std::ifstream table("/proc/mounts");
            std::string device, point, rest;
            while (table >> device >> point && std::getline(table, rest))
                if (point.rfind(mounts, 0) == 0) RunTool({"umount", "-l", point});
        }
    } ender{daemon, drives + "/"};
    const std::string host = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" +
                             server->Password();
    std::string output;
    bool attached = false;
    for (int i = 0; i < 100 && !attached; ++i) {  // until the daemon takes attach requests
        attached = RunTool({SKIFFATTACH_PATH, "F:", "-o", "PA", host}, &output) == 0;
        if (!attached) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(attached) << output;

    // A copy from the drive that keeps its file open for a while: 64 KiB
    // every 50 ms of a 200 MB file.
    {
        std::string block = PatternText(1 << 20), all;
        for (int i = 0; i < 200; ++i) all += block;
        server->WriteFile("big.bin", all);
    }
    pid_t copy = xvfbtest::Spawn({"sh", "-c", "i=0; while [ $i -lt 1200 ]; do dd bs=65536 count=1 status=none; sleep 0.05; "
                                              "i=$((i+1)); done < " + drives + "/F/big.bin > /dev/null"},
                                 env, dir + "/copy.out");
    ASSERT_GT(copy, 0);

    pid_t host_ = xvfbtest::Spawn({TARNHOST_PATH, "--connections"}, env, dir + "/tarnhost.out");
    ASSERT_GT(host_, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    // The desktop window's title is the active frame's: the transfer.
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "search", "--sync", "--name", "^Transferring big\\.bin - [0-9]+ bytes, "},
                                xenv, std::chrono::seconds(60)),
              0)
        << xvfbtest::ReadFile(dir + "/tarnhost.out.err") << xvfbtest::ReadFile(dir + "/tw_error.log");
    XScreen first = Grab(x.display, shots + "/connections-during-copy.png");
    ASSERT_EQ(first.width, 1024);
    // The default place: an eighth in from the lower left, two thirds wide.
    const int top = TitleBarTop(first, 140, 800);
    // The frame's top edge is at 768 - 96 - 192; its title bar begins below the border.
    EXPECT_GE(top, 768 - 96 - 192);
    EXPECT_LE(top, 768 - 96 - 192 + 8) << "the title bar of the connections window";
    EXPECT_GT(first.Count(130, top, 810, 768 - 96, 0x285AC8), 20) << "the host icon's blue";
    EXPECT_GT(first.Count(130, top + 22, 810, 768 - 96, 0x1E963C), 10) << "the connection icon's green";

    // Move it by its title bar: the first step starts the drag, the second
    // takes it 200 pixels up; then close it with Alt+F4.
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "mousemove", "--sync", "469", std::to_string(top + 10), "mousedown", "1",
                                 "mousemove", "--sync", "469", std::to_string(top + 9), "mousemove", "--sync", "369",
                                 std::to_string(top - 190), "sleep", "0.3", "mouseup", "1"},
                                xenv),
              0);
    XScreen moved = GrabUntil(x.display, shots + "/connections-moved.png",
                              [&](const XScreen& s) { return TitleBarTop(s, 40, 700) == top - 200; });
    const int movedTop = TitleBarTop(moved, 40, 700);
    EXPECT_EQ(movedTop, top - 200) << "dragged up";
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "search", "--sync", "--name", "^Tarnwell/2$"}, xenv), 0);

    // Tools > FTP Connections: the window comes back where it was left.
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "key", "alt+t", "c"}, xenv), 0);
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "search", "--sync", "--name", "^(Transferring big\\.bin|FTP Connections)"},
                                xenv, std::chrono::seconds(30)),
              0);
    XScreen again = GrabUntil(x.display, shots + "/connections-reopened.png",
                              [&](const XScreen& s) { return TitleBarTop(s, 40, 700) == movedTop; });
    EXPECT_EQ(TitleBarTop(again, 40, 700), movedTop) << "opened at the saved place";

    kill(copy, SIGTERM);
    xvfbtest::WaitFor(copy, std::chrono::seconds(10));
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);  // the connections window
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "search", "--sync", "--name", "^Tarnwell/2$"}, xenv), 0);
    ASSERT_EQ(xvfbtest::RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);  // the program
    int rc = xvfbtest::WaitFor(host_, std::chrono::seconds(30));
    if (rc < 0) {
        kill(host_, SIGKILL);
        waitpid(host_, nullptr, 0);
    }
    EXPECT_EQ(rc, 0) << xvfbtest::ReadFile(dir + "/tarnhost.out.err");
}

}  // namespace
