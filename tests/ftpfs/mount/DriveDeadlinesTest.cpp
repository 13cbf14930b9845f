// What a drive answers when its server does not serve: a refused login is
// "permission denied" and an unreachable or silent server an I/O error (a
// file is "not found" only when a listing was read and lacks it), every
// operation ends within its time-out whatever the server sends, a program
// killed while it waits is let go at once, and a detach ends in bounded
// time.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/HostileFtpServers.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ftptest;

// Waits until a program waits on the drive: the host's first connection
// is made at the attach, a second one for the program's request.
bool WaitForTheRequest(const SilentFtpServer& server) {
    for (int i = 0; i < 2000 && server.Sessions() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.Sessions() >= 2;
}

TEST(DriveAnswers, ARefusedLoginIsPermissionDeniedNeverNotFound) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("a.txt", "there");
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=5",
                              "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";wrong"}));
    std::string output;
    EXPECT_NE(RunTool({"ls", drive.At("")}, &output), 0);
    EXPECT_NE(output.find("Permission denied"), std::string::npos) << output;
    EXPECT_NE(RunTool({"cat", drive.At("a.txt")}, &output), 0);
    EXPECT_NE(output.find("Permission denied"), std::string::npos) << output;
    EXPECT_EQ(output.find("No such file"), std::string::npos) << output;
}

TEST(DriveAnswers, AnUnreachableServerIsAnIoErrorNeverNotFound) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=5", "127.0.0.1:1;user;pw"}));
    std::string output;
    EXPECT_NE(RunTool({"ls", drive.At("")}, &output), 0);
    EXPECT_NE(output.find("Input/output error"), std::string::npos) << output;
    EXPECT_NE(RunTool({"cat", drive.At("a.txt")}, &output), 0);
    EXPECT_NE(output.find("Input/output error"), std::string::npos) << output;
}

// A file of 4 GiB and more (a sparse one on the server): stat shows its true
// size, and its open fails at once: it could be read only in part.
TEST(DriveAnswers, AFileOfFourGibibytesShowsItsSizeAndRefusesToOpen) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("huge.img", "");
    ASSERT_EQ(truncate(server->LocalPath("huge.img").c_str(), 5368709120), 0);
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" +
                                              server->Password()}));
    struct stat st {};
    ASSERT_EQ(stat(drive.At("huge.img").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5368709120);
    std::string listing;
    EXPECT_EQ(RunTool({"ls", "-l", drive.At("")}, &listing), 0);
    EXPECT_NE(listing.find(" 5368709120 "), std::string::npos) << listing;
    errno = 0;
    EXPECT_EQ(open(drive.At("huge.img").c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, EFBIG);
    std::string output;
    EXPECT_NE(RunTool({"cat", drive.At("huge.img")}, &output), 0);
    EXPECT_NE(output.find("File too large"), std::string::npos) << output;
}

// One reply line every half second never ends the greeting: the login is
// given up after the time-out, tried once more, and the drive answers.
TEST(DriveDeadlines, AServerThatDripsLinesIsGivenUpWithinItsTimeOut) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    DripFtpServer server(500);
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=2", "127.0.0.1:" + std::to_string(server.Port()) + ";user;pw"}));
    const std::string out = drive.Local("ls.out");
    EXPECT_EQ(WaitToolWithin(StartTool({"ls", drive.At("")}, out), 30000), 2) << ReadFileText(out);
    EXPECT_NE(ReadFileText(out).find("Input/output error"), std::string::npos) << ReadFileText(out);
}

// A drive of a server that never answers (a time-out of ten minutes) and a
// program that waits on it.
class WaitingOnASilentServer : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=600", "127.0.0.1:" + std::to_string(server.Port()) + ";user;pw"}));
        ls = StartTool({"ls", drive.At("")}, drive.Local("ls.out"));
        ASSERT_TRUE(WaitForTheRequest(server));
    }
    SilentFtpServer server;
    MountedDrive drive;
    int ls = -1;
};

// The program is killed: it must not hang on, the drive gives its request up.
TEST_F(WaitingOnASilentServer, AKilledProgramIsLetGo) {
    kill(ls, SIGKILL);
    EXPECT_EQ(WaitToolWithin(ls, 10000), -1) << "the killed program still waited on the drive";
    // The next program is not held up by the given-up request either.
    int again = StartTool({"stat", drive.At("")}, drive.Local("stat.out"));
    EXPECT_EQ(WaitToolWithin(again, 10000), 0) << ReadFileText(drive.Local("stat.out"));
}

TEST_F(WaitingOnASilentServer, ADetachEndsAllTheSame) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(drive.Detach(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(WaitToolWithin(ls, 10000), kStillRunning);
}

}  // namespace

namespace {

using namespace ftptest;

// A download whose data stops coming (the data connection stays open, no
// reply follows): the read is given up after the time-out without progress
// and the program gets an I/O error, never a short file.
TEST(DriveDeadlines, ADownloadThatStallsIsAnIoErrorWithinItsTimeOut) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        for (;;) {
            const std::string line = s.ReadLine(600000);
            if (line.empty()) return;
            if (line == "PASV") {
                s.ReplyPassive();
            } else if (line.rfind("LIST", 0) == 0) {
                s.Send("150 listing\r\n");
                if (!s.AcceptData(10000)) return;
                s.SendData("-rw-r--r-- 1 u g 100000 Jan 01 12:00 stall.bin\r\n");
                s.CloseData();
                s.Send("226 listed\r\n");
            } else if (line.rfind("RETR", 0) == 0) {
                s.Send("150 here it comes\r\n");
                if (!s.AcceptData(10000)) return;
                s.SendData(std::string(1000, 's'));
                while (!s.ReadLine(600000).empty()) {  // and nothing more
                }
                return;
            } else {
                s.Send(line.rfind("PWD", 0) == 0 ? "257 \"/\"\r\n" : "250 ok\r\n");
            }
        }
    });
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=2", "127.0.0.1:" + std::to_string(server.Port()) + ";user;pw"}));
    const std::string copy = drive.Local("copy.bin");
    EXPECT_EQ(WaitToolWithin(StartTool({"cp", drive.At("stall.bin"), copy}, drive.Local("cp.out")), 60000), 1);
    EXPECT_NE(ReadFileText(drive.Local("cp.out")).find("Input/output error"), std::string::npos)
        << ReadFileText(drive.Local("cp.out"));
}

}  // namespace
