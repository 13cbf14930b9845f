// A mounted drive when things go wrong: a server that drops the
// connection in the middle of a read, a server killed in the middle of a
// write, a pool with one connection, a detach while a program holds a file
// open.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ftptest;

// A server with one file, listed in ls form, whose RETR sends the first
// `breakAfter` bytes and then drops the control connection.
struct DroppingServer {
    std::string content = PatternText(400000);
    size_t breakAfter = 150000;

    // Serves one control connection until the client leaves, sends QUIT or has had one RETR. It
    // only reads the struct's fields and keeps the restart offset in a local, so a new session
    // starts again at 0.
    void Serve(ScriptedSession& s) {
        s.Login();
        long rest = 0;
        for (;;) {
            std::string line = s.ReadLine();
            if (line.empty()) return;
            if (line == "PASV") {
                s.ReplyPassive();
            } else if (line.rfind("REST", 0) == 0) {
                rest = std::atol(line.c_str() + 5);
                s.Send("350 restarting\r\n");
            } else if (line.rfind("LIST", 0) == 0) {
                s.Send("150 listing\r\n");
                s.AcceptData();
                // The listing tells the full 400000 bytes, which is what lets the client know that
                // a transfer ending at 150000 is short.
                s.SendData("-rw-r--r-- 1 u g " + std::to_string(content.size()) + " Jan 01 12:00 data.bin\r\n");
                s.CloseData();
                s.Send("226 listed\r\n");
            } else if (line.rfind("RETR", 0) == 0) {
                s.Send("150 here it comes\r\n");
                s.AcceptData();
                // An offset past the end is cut to the content's size, since substr throws when
                // its start lies beyond it.
                size_t from = size_t(std::min<long>(rest, long(content.size())));
                // The break is a fixed place in the file, not a count per transfer: a RETR after
                // REST 100000 sends 50000 bytes, and one after REST 150000 sends none. Restarting
                // therefore never gets a client past byte 150000.
                s.SendData(content.substr(from, breakAfter > from ? breakAfter - from : 0));
                s.CloseData();
                // The control connection goes without a 226, so the end of the data is never
                // confirmed as the end of the file.
                s.CloseControl();
                return;
            } else if (line == "QUIT") {
                s.Send("221 bye\r\n");
                return;
            } else if (line.rfind("CWD", 0) == 0) {
                s.Send("250 ok\r\n");
            } else {
                s.Send("200 ok\r\n");
            }
        }
    }
};

TEST(DriveFaults, ADroppedConnectionInAReadIsEioNeverAShortFile) {
    if (std::string why = FuseMissing(); !why.empty()) TW_SKIP_WITHOUT_PEER() << why;
    DroppingServer dropping;
    ScriptedFtpServer server([&](ScriptedSession& s) { dropping.Serve(s); });
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "127.0.0.1:" + std::to_string(server.Port()) + ";user;secret"}));
    std::string error;
    EXPECT_NE(RunTool({"cp", drive.At("data.bin"), drive.Local("copy.bin")}, &error), 0);
    EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
    int fd = open(drive.At("data.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string buffer(1 << 20, '\0');
    size_t total = 0;
    // n outlives the loop because its last value is the result: 0 would mean a normal end of file,
    // -1 a reported error.
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) total += size_t(n);
    // errno is saved before close can change it.
    int readError = errno;
    close(fd);
    EXPECT_EQ(n, -1) << "the read ended as if the file had " << total << " bytes";
    EXPECT_EQ(readError, EIO);
}

// The fixture starts the server but leaves the attach to each test, which picks its own options.
class DriveOfPyftpd : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FuseMissing(); !why.empty()) TW_SKIP_WITHOUT_PEER() << why;
        server = FtpTestServer::Start(ServerKind::PyFtpd);
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        server->WriteFile("one.txt", "first file");
        server->WriteFile("two.txt", "second file");
    }
    std::string Host() const {
        return "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password();
    }
    // Members are destroyed in reverse order, so the drive goes before the server it talks to.
    std::unique_ptr<FtpTestServer> server;
    MountedDrive drive;
};

TEST_F(DriveOfPyftpd, WithOneConnectionAReadWaitsForTheOpenFile) {
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "L=1", Host()}));
    int held = open(drive.At("one.txt").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    char first[32] = {};
    // The 10 bytes are the whole of "first file"; the descriptor stays open and keeps the only
    // connection busy.
    ASSERT_EQ(read(held, first, sizeof first), 10);
    std::atomic<bool> done{false};  // set by the reader thread
    std::string second;
    std::thread reader([&] {
        // The string needs no lock: the main thread reads it only after the join.
        second = ReadFileText(drive.At("two.txt"));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This must not be an ASSERT: returning while the thread is still joinable would end the whole
    // test program.
    EXPECT_FALSE(done.load()) << "the pool had a second connection";
    // The close has to come before the join, as the reader waits for the connection that this file
    // holds.
    close(held);
    reader.join();
    EXPECT_EQ(second, "second file");
    EXPECT_EQ(std::string(first, 10), "first file");
}

// Writes are answered before the server has their bytes: a server that
// dies meanwhile must reach the program as EIO at a later write or at
// the close, never as a saved file.
TEST_F(DriveOfPyftpd, AServerKilledInTheMiddleOfAWriteIsEioNeverASavedFile) {
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=5", Host()}));
    const std::string piece = PatternText(1 << 20);
    int fd = open(drive.At("dying.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, piece.data(), piece.size()), ssize_t(piece.size()));
    server->Kill();
    int writeError = 0;
    // Up to 64 MiB more are offered, stopping at the first error. Early writes may still succeed
    // after the kill, so no particular one is expected to fail.
    for (int i = 0; i < 64 && writeError == 0; ++i)
        if (write(fd, piece.data(), piece.size()) < 0) writeError = errno;
    const int closed = close(fd);
    const int closeError = errno;
    // No write error is accepted too, because the failure may first show at the close. The close
    // itself must fail in both cases, even when a write has already told the error.
    if (writeError != 0) {
        EXPECT_EQ(writeError, EIO);
    }
    EXPECT_EQ(closed, -1) << "the close said the file was saved";
    EXPECT_EQ(closeError, EIO);
}

TEST_F(DriveOfPyftpd, DetachingWhileAFileIsOpenWritesItBack) {
    ASSERT_TRUE(drive.Attach({"-o", "PA", Host()}));
    int fd = open(drive.At("kept.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "kept data", 9), 9);
    // The file is deliberately still open here, so the 9 bytes must reach the server through the
    // detach and not through a close.
    EXPECT_EQ(drive.Detach(), 0u);
    EXPECT_EQ(server->ReadFile("kept.txt"), "kept data");
    errno = 0;
    // The descriptor outlives the mount, and using it must give an error instead of seeming to
    // store a byte.
    EXPECT_EQ(write(fd, "x", 1), -1);
    EXPECT_EQ(errno, ENOTCONN);
    close(fd);
}

}  // namespace
