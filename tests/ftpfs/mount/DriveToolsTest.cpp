// A drive of a real FTP server used with ordinary Linux tools through the
// mount: what the tools see must be what the server holds, byte for byte.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ftptest;

class DriveTools : public testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (std::string why = FuseMissing(); !why.empty()) TW_SKIP_WITHOUT_PEER() << why;
        server = FtpTestServer::Start(GetParam());
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        server->WriteFile("a.txt", "hello, world\n");
        server->WriteFile("dir/b.bin", PatternText(300000));
        std::string host = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password();
        ASSERT_TRUE(drive.Attach({"-o", "PA", host})) << drive.Why();
    }
    // The drive path of a name in the server's writable base.
    std::string On(const std::string& name) const { return drive.At(server->RemotePath(name).substr(1)); }

    std::unique_ptr<FtpTestServer> server;
    MountedDrive drive;
};

TEST_P(DriveTools, LsShowsWhatTheServerHoldsAndCatReadsIt) {
    std::string listing;
    ASSERT_EQ(RunTool({"ls", "-l", On("")}, &listing), 0) << listing;
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 13 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("drwxr-xr-x"), std::string::npos) << listing;
    std::string text;
    ASSERT_EQ(RunTool({"cat", On("a.txt")}, &text), 0);
    EXPECT_EQ(text, "hello, world\n");
    EXPECT_EQ(Sha256Of(On("dir/b.bin")), Sha256Of(server->LocalPath("dir/b.bin")));
    std::string error;
    EXPECT_NE(RunTool({"cat", On("missing.txt")}, &error), 0);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_P(DriveTools, CopiesInOutAndWithinAreByteIdentical) {
    WriteFileText(drive.Local("in.bin"), PatternText(3 * 1024 * 1024 + 17));
    ASSERT_EQ(RunTool({"cp", drive.Local("in.bin"), On("in.bin")}), 0);
    EXPECT_EQ(Sha256Of(server->LocalPath("in.bin")), Sha256Of(drive.Local("in.bin")));
    ASSERT_EQ(RunTool({"cp", On("in.bin"), drive.Local("out.bin")}), 0);
    EXPECT_EQ(Sha256Of(drive.Local("out.bin")), Sha256Of(drive.Local("in.bin")));
    ASSERT_EQ(RunTool({"cp", On("in.bin"), On("again.bin")}), 0);
    EXPECT_EQ(Sha256Of(server->LocalPath("again.bin")), Sha256Of(drive.Local("in.bin")));
}

TEST_P(DriveTools, AppendTruncateTouchAndShorterOverwrite) {
    int fd = open(On("a.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "more\n", 5), 5);
    ASSERT_EQ(close(fd), 0);
    EXPECT_EQ(server->ReadFile("a.txt"), "hello, world\nmore\n");
    ASSERT_EQ(RunTool({"truncate", "-s", "5", On("a.txt")}), 0);
    EXPECT_EQ(server->ReadFile("a.txt"), "hello");
    ASSERT_EQ(RunTool({"truncate", "-s", "8", On("a.txt")}), 0);
    EXPECT_EQ(server->ReadFile("a.txt"), std::string("hello\0\0\0", 8));
    ASSERT_EQ(RunTool({"touch", On("empty.txt")}), 0);
    EXPECT_TRUE(server->Exists("empty.txt"));
    EXPECT_EQ(server->ReadFile("empty.txt"), "");
    WriteFileText(drive.Local("short"), "tiny");
    ASSERT_EQ(RunTool({"cp", drive.Local("short"), On("dir/b.bin")}), 0);
    EXPECT_EQ(server->ReadFile("dir/b.bin"), "tiny");
}

TEST_P(DriveTools, DirectoriesWithMkdirMvCpRFindAndRm) {
    ASSERT_EQ(RunTool({"mv", On("a.txt"), On("renamed.txt")}), 0);
    EXPECT_FALSE(server->Exists("a.txt"));
    EXPECT_EQ(server->ReadFile("renamed.txt"), "hello, world\n");
    ASSERT_EQ(RunTool({"mkdir", On("made")}), 0);
    ASSERT_EQ(RunTool({"mv", On("renamed.txt"), On("made/moved.txt")}), 0);
    EXPECT_EQ(server->ReadFile("made/moved.txt"), "hello, world\n");

    std::filesystem::create_directories(drive.Local("tree/deep"));
    WriteFileText(drive.Local("tree/one.txt"), "one");
    WriteFileText(drive.Local("tree/deep/two.txt"), PatternText(70000));
    chmod(drive.Local("tree").c_str(), 0755);
    ASSERT_EQ(RunTool({"cp", "-r", drive.Local("tree"), On("tree")}), 0);
    EXPECT_EQ(server->ReadFile("tree/deep/two.txt"), PatternText(70000));
    std::string found;
    ASSERT_EQ(RunTool({"find", On("tree"), "-type", "f"}, &found), 0);
    EXPECT_NE(found.find("tree/one.txt"), std::string::npos) << found;
    EXPECT_NE(found.find("tree/deep/two.txt"), std::string::npos) << found;
    ASSERT_EQ(RunTool({"rm", "-r", On("tree")}), 0);
    EXPECT_FALSE(server->Exists("tree"));
    EXPECT_NE(RunTool({"rmdir", On("made")}), 0) << "not empty";
    ASSERT_EQ(RunTool({"rm", On("made/moved.txt")}), 0);
    ASSERT_EQ(RunTool({"rmdir", On("made")}), 0);
    EXPECT_FALSE(server->Exists("made"));
}

TEST_P(DriveTools, DdReadsAndWritesAtOffsets) {
    const std::string original = PatternText(300000);
    ASSERT_EQ(RunTool({"dd", "if=" + On("dir/b.bin"), "of=" + drive.Local("piece"), "bs=4096", "skip=20", "count=5",
                   "status=none"}),
              0);
    EXPECT_EQ(ReadFileText(drive.Local("piece")), original.substr(20 * 4096, 5 * 4096));
    WriteFileText(drive.Local("patch"), std::string(1000, 'Z'));
    ASSERT_EQ(RunTool({"dd", "if=" + drive.Local("patch"), "of=" + On("dir/b.bin"), "bs=1000", "seek=150",
                   "conv=notrunc", "status=none"}),
              0);
    std::string expected = original;
    expected.replace(150000, 1000, std::string(1000, 'Z'));
    EXPECT_EQ(server->ReadFile("dir/b.bin"), expected);
}

// rmdir of a directory that holds files is "not empty" (rm -r and rmdir act
// on that), not the server's refusal as a permission; the drive's root is
// dated by its attach, not by 1970.
TEST_P(DriveTools, RmdirOfAFullDirectoryIsNotEmptyAndTheRootHasTheAttachTime) {
    std::string output;
    EXPECT_NE(RunTool({"rmdir", On("dir")}, &output), 0);
    EXPECT_NE(output.find("Directory not empty"), std::string::npos) << output;
    EXPECT_TRUE(server->Exists("dir/b.bin"));
    struct stat st {};
    ASSERT_EQ(stat(drive.At("").c_str(), &st), 0);
    EXPECT_LE(std::labs(long(st.st_mtime - time(nullptr))), 300L) << "the root is dated " << st.st_mtime;
}

// Two handles that write one file would each store their own pages at
// their close, and one writer's bytes would be lost without a word: the
// second open for writing is refused until the first writer has closed.
TEST_P(DriveTools, ASecondWriterOfAFileIsRefusedUntilTheFirstCloses) {
    server->WriteFile("two.txt", "0123456789");
    int first = open(On("two.txt").c_str(), O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_EQ(pwrite(first, "AAAA", 4, 0), 4);
    errno = 0;
    EXPECT_EQ(open(On("two.txt").c_str(), O_RDWR), -1);
    EXPECT_EQ(errno, EBUSY);
    int reader = open(On("two.txt").c_str(), O_RDONLY);  // reading is no harm
    EXPECT_GE(reader, 0);
    if (reader >= 0) close(reader);
    EXPECT_EQ(close(first), 0);
    int second = open(On("two.txt").c_str(), O_RDWR);
    ASSERT_GE(second, 0);
    ASSERT_EQ(pwrite(second, "BBBB", 4, 6), 4);
    EXPECT_EQ(close(second), 0);
    EXPECT_EQ(server->ReadFile("two.txt"), "AAAA45BBBB");
}

// close() returns before the kernel's release of the handle reaches the
// drive: a program that writes, closes and at once opens the file again for
// writing must not meet its own old handle.
TEST_P(DriveTools, AFileClosedCanBeOpenedForWritingAgainAtOnce) {
    server->WriteFile("again.txt", "0");
    for (int round = 0; round < 30; ++round) {
        int fd = open(On("again.txt").c_str(), O_RDWR);
        ASSERT_GE(fd, 0) << "round " << round << ": " << std::strerror(errno);
        char digit = char('0' + round % 10);
        ASSERT_EQ(pwrite(fd, &digit, 1, 0), 1);
        ASSERT_EQ(close(fd), 0);
        // truncate() of the path opens it for writing too.
        ASSERT_EQ(truncate(On("again.txt").c_str(), 1), 0) << "round " << round << ": " << std::strerror(errno);
    }
    EXPECT_EQ(server->ReadFile("again.txt"), "9");
}

TEST_P(DriveTools, TwoProgramsReadOneFileAtOnce) {
    server->WriteFile("shared.bin", PatternText(5 * 1024 * 1024));
    std::string expected = Sha256Of(server->LocalPath("shared.bin"));
    int first = StartTool({"sha256sum", On("shared.bin")}, drive.Local("first"));
    int second = StartTool({"sha256sum", On("shared.bin")}, drive.Local("second"));
    ASSERT_EQ(WaitTool(first), 0);
    ASSERT_EQ(WaitTool(second), 0);
    EXPECT_EQ(ReadFileText(drive.Local("first")).substr(0, 64), expected);
    EXPECT_EQ(ReadFileText(drive.Local("second")).substr(0, 64), expected);
}

// A META drive: the first path element names the host, so one drive
// reaches two servers; a name at its root is a directory without asking.
TEST(MetaDrive, ReachesTwoServersByPath) {
    if (std::string why = FuseMissing(); !why.empty()) TW_SKIP_WITHOUT_PEER() << why;
    auto first = FtpTestServer::Start(ServerKind::PyFtpd);
    auto second = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!first || !second) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    first->WriteFile("where.txt", "first server");
    second->WriteFile("where.txt", "second server");
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "*"}, 'M')) << drive.Why();
    auto element = [](const FtpTestServer& s) {
        return s.User() + "=" + s.Password() + "@127.0.0.1;" + std::to_string(s.Port());
    };
    struct stat st {};
    ASSERT_EQ(stat(drive.At("any.host.name").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(ReadFileText(drive.At(element(*first) + "/where.txt")), "first server");
    EXPECT_EQ(ReadFileText(drive.At(element(*second) + "/where.txt")), "second server");
    WriteFileText(drive.At(element(*second) + "/new.txt"), "written by path");
    EXPECT_EQ(second->ReadFile("new.txt"), "written by path");
}

INSTANTIATE_TEST_SUITE_P(Servers, DriveTools, testing::Values(ServerKind::PyFtpd, ServerKind::Vsftpd),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
