// The daemon as a program: drives attached on its command line and with the
// attach tool, detached with the tool and when the daemon ends, and opened
// by another process (this test) through the platform's drive letters.
#include "FtpTestServer.h"
#include "MountedDrive.h"

#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/internal/AttachedDrives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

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
