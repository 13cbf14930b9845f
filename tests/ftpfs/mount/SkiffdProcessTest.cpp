// The daemon as a program: drives attached on its command line and with the
// attach tool, detached with the tool and when the daemon ends, and opened
// by another process (this test) through the platform's drive letters.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/HostileFtpServers.h"
#include "tests/ftpfs/mount/MountedDrive.h"

#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/internal/AttachedDrives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ftptest;

bool WaitForMount(char letter, bool mounted) {
    for (int i = 0; i < 200; ++i) {
        if (os2::AttachedDriveMount(letter).empty() != mounted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(SkiffdProcess, AttachesFromItsCommandLineAndTheToolAndServesOtherProcesses) {
    if (std::string why = FuseMissing(); !why.empty()) TW_SKIP_WITHOUT_PEER() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    server->WriteFile("a.txt", "from the server");
    MountedDrive folders;  // only for its scratch folder
    std::string runtime = folders.Local("runtime"), drives = folders.Local("drives");
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TW_DRIVE_ROOT", drives.c_str(), 1);
    const std::string host = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User();
    setenv("FTPPASSWORD", server->Password().c_str(), 1);

    std::string output;
    EXPECT_EQ(RunTool({SKIFFATTACH_PATH, "Z:", host}, &output), 1);
    EXPECT_NE(output.find("no FTP daemon"), std::string::npos) << output;

    int daemon = StartTool({SKIFFD_PATH, "--attach", "Y:", "-o", "PA", host + ";" + server->Password(),
                            folders.Local("skiffd.log"), "0"},
                           folders.Local("skiffd.out"));
    ASSERT_GT(daemon, 0);
    // Whatever fails below, the daemon ends with the test.
    struct Ender {
        int pid;
        ~Ender() {
            if (pid > 0 && kill(pid, SIGTERM) == 0) WaitTool(pid);
        }
    } ender{daemon};
    ASSERT_TRUE(WaitForMount('Y', true)) << ReadFileText(folders.Local("skiffd.out"));
    EXPECT_EQ(os2::AttachedDriveMount('Y'), drives + "/Y");
    // Every user can read a command line: the password given on it is gone.
    std::string commandLine = ReadFileText("/proc/" + std::to_string(daemon) + "/cmdline");
    EXPECT_NE(commandLine.find(host + ";****"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find(server->Password()), std::string::npos) << commandLine;

    // Another process opens the drive's file by its drive letter.
    HFILE file = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("Y:\\a.txt", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              0u);
    char buffer[64] = {};
    ULONG got = 0;
    EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), 0u);
    EXPECT_EQ(std::string(buffer, got), "from the server");
    DosClose(file);

    // The tool attaches and detaches as the kernel's attach request does.
    ASSERT_EQ(RunTool({SKIFFATTACH_PATH, "Z:", "-o", "PA", host}, &output), 0) << output;
    EXPECT_NE(output.find("Z: attached at " + drives + "/Z"), std::string::npos) << output;
    EXPECT_EQ(ReadFileText(drives + "/Z/a.txt"), "from the server");
    EXPECT_EQ(RunTool({SKIFFATTACH_PATH, "Z:", "-o", "PA", host}, &output), 1);
    EXPECT_NE(output.find("rc 15"), std::string::npos) << output;
    ASSERT_EQ(RunTool({SKIFFATTACH_PATH, "-d", "Z:"}, &output), 0) << output;
    EXPECT_TRUE(WaitForMount('Z', false));
    EXPECT_EQ(RunTool({SKIFFATTACH_PATH, "-d", "Z:"}, &output), 1);

    // The daemon detaches its drives when it ends.
    kill(daemon, SIGTERM);
    EXPECT_EQ(WaitTool(daemon), 0) << ReadFileText(folders.Local("skiffd.out"));
    ender.pid = -1;
    EXPECT_TRUE(WaitForMount('Y', false));
}

}  // namespace

namespace {

// A skiffd of its own, with its runtime and drive folders, ended with the test.
class SkiffdDaemon : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
        runtime = folders.Local("runtime");
        drives = folders.Local("drives");
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TW_DRIVE_ROOT", drives.c_str(), 1);
    }
    void TearDown() override {
        if (daemon > 0 && kill(daemon, SIGTERM) == 0) WaitToolWithin(daemon, 60000);
    }
    void Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{SKIFFD_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        daemon = StartTool(argv, folders.Local("skiffd.out"));
        ASSERT_GT(daemon, 0);
    }
    // Ends the daemon with SIGTERM: its exit code, kStillRunning when it
    // had not ended after `withinMs`.
    int Terminate(int withinMs) {
        kill(daemon, SIGTERM);
        int rc = WaitToolWithin(daemon, withinMs);
        daemon = -1;
        return rc;
    }
    std::string Output() const { return ReadFileText(folders.Local("skiffd.out")); }
    // The daemon's log file, in the scratch folder.
    std::string Log() const { return folders.Local("skiffd.log"); }

    MountedDrive folders;  // only for its scratch folder
    std::string runtime, drives;
    int daemon = -1;
};

TEST_F(SkiffdDaemon, TheAttachToolWarnsWithTheServersReplyWhenTheLoginIsRefused) {
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    Start({Log()});
    const std::string host = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";wrong";
    std::string output;
    int rc = 1;
    for (int i = 0; i < 200 && rc != 0; ++i) {  // until the daemon serves the attach pipe
        rc = RunTool({SKIFFATTACH_PATH, "W:", "-o", "PA", "-o", "T=5", host}, &output);
        if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(rc, 0) << output;  // the drive stays attached
    EXPECT_NE(output.find("W: attached at " + drives + "/W"), std::string::npos) << output;
    EXPECT_NE(output.find("warning: the login to 127.0.0.1:" + std::to_string(server->Port()) + " was refused: 530"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("wrong"), std::string::npos) << output;
    EXPECT_EQ(os2::AttachedDriveMount('W'), drives + "/W");
}

// The daemon's end while a program waits on a server that never answers
// (a time-out of ten minutes): it ends within the graces all the same.
TEST_F(SkiffdDaemon, SigtermEndsTheDaemonWhileARequestWaitsOnASilentServer) {
    ftptest::SilentFtpServer silent;
    Start({"--attach", "V:", "-o", "PA", "-o", "T=600", "127.0.0.1:" + std::to_string(silent.Port()) + ";u;p", Log()});
    ASSERT_TRUE(WaitForMount('V', true)) << Output();
    int ls = StartTool({"ls", drives + "/V"}, folders.Local("ls.out"));
    for (int i = 0; i < 2000 && silent.Sessions() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Terminate(40000), 0) << Output();
    EXPECT_NE(WaitToolWithin(ls, 10000), kStillRunning);
}

// A program that holds a written file when the daemon is told to end: the
// file is written back first, and the program's close() succeeds.
TEST_F(SkiffdDaemon, FilesOpenAtSigtermAreWrittenBackAndCloseNormally) {
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    Start({"--attach", "U:", "-o", "PA",
           "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password(), Log()});
    ASSERT_TRUE(WaitForMount('U', true)) << Output();
    int fd = open((drives + "/U/kept.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "kept at the end", 15), 15);
    kill(daemon, SIGTERM);
    for (int i = 0; i < 1000 && server->ReadFile("kept.txt") != "kept at the end"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server->ReadFile("kept.txt"), "kept at the end");
    EXPECT_EQ(close(fd), 0) << std::strerror(errno);
    EXPECT_EQ(WaitToolWithin(daemon, 30000), 0) << Output();
    daemon = -1;
    EXPECT_EQ(server->ReadFile("kept.txt"), "kept at the end");
}

}  // namespace

namespace {

// A caller of the attach pipe that connects and says nothing: others are
// served meanwhile, it is dropped after a few seconds, and the daemon's
// end does not wait for it.
TEST_F(SkiffdDaemon, ASilentAttachCallerNeitherLocksOutOthersNorHoldsTheEnd) {
    Start({Log()});
    HFILE silent = 0;
    ULONG action = 0;
    APIRET opened = ERROR_FILE_NOT_FOUND;
    for (int i = 0; i < 400 && opened != NO_ERROR; ++i) {  // until the daemon serves its pipe
        opened = DosOpen("\\PIPE\\FSD\\FTP", &silent, &action, 0, FILE_NORMAL,
                         OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                         OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        if (opened != NO_ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_EQ(opened, NO_ERROR);
    std::string output;
    EXPECT_EQ(RunTool({SKIFFATTACH_PATH, "-d", "Q:"}, &output), 1);
    EXPECT_NE(output.find("not attached here"), std::string::npos) << output;
    // The silent caller is dropped.
    bool dropped = false;
    for (int i = 0; i < 1500 && !dropped; ++i) {
        AVAILDATA avail{};
        ULONG state = 0, got = 0;
        char peek[1];
        dropped = DosPeekNPipe(silent, peek, 0, &got, &avail, &state) != NO_ERROR || state != NP_STATE_CONNECTED;
        if (!dropped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(dropped);
    DosClose(silent);
    // Another one that stays is no reason for the end to wait.
    ASSERT_EQ(DosOpen("\\PIPE\\FSD\\FTP", &silent, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
                      nullptr),
              NO_ERROR);
    EXPECT_EQ(Terminate(3000), 0) << Output();
    DosClose(silent);
}

}  // namespace
