// A drive of a server that misbehaves on purpose: what it sends must never
// take the daemon's memory, change a name into another, or lose a file.
#include "ftpfs/listing/DirCache.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/HostileFtpServers.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "ftpfs/items/Registries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace ftptest;

// Bytes held by the listings the daemon keeps now.
size_t ListingBytesHeld() {
    size_t bytes = 0;
    skiffd::List& registry = skiffd::Registry(skiffd::kTypeDirCache);
    for (int i = 0; i < registry.GetCount(); ++i) {
        if (skiffd::Item* item = registry.LockElementAt(i)) {
            bytes += static_cast<skiffd::DirCache*>(item)->size();
            item->Unlock();
        }
    }
    return bytes;
}

TEST(HostileServers, AnEndlessListingIsNotTakenAndHoldsNoMemory) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    MemoryFtpServer server;
    server.endlessList = true;
    skiffd::DirCache::SetMaxListing(size_t(1) << 20);
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=2", server.HostPart()}));
    const std::string out = drive.Local("ls.out");
    EXPECT_EQ(WaitToolWithin(StartTool({"ls", drive.At("")}, out), 60000), 2) << ReadFileText(out);
    EXPECT_NE(ReadFileText(out).find("Input/output error"), std::string::npos) << ReadFileText(out);
    EXPECT_LT(ListingBytesHeld(), size_t(1) << 20);
    skiffd::DirCache::SetMaxListing(size_t(64) << 20);
}

// Names keep every byte: a leading blank is part of the name, on a real
// server as well; and a name the drive cannot show exactly is not shown.
TEST(HostileServers, NamesKeepEveryByteOrAreNotShown) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile(" lead.txt", "blank first");
    {
        MountedDrive drive;
        ASSERT_TRUE(drive.Attach({"-o", "PA", "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() +
                                                  ";" + server->Password()}));
        std::string listing;
        ASSERT_EQ(RunTool({"ls", "-1", drive.At("")}, &listing), 0) << listing;
        EXPECT_NE(listing.find(" lead.txt\n"), std::string::npos) << listing;
        EXPECT_EQ(ReadFileText(drive.At(" lead.txt")), "blank first");
        WriteFileText(drive.At("lead.txt"), "another file");
        EXPECT_EQ(server->ReadFile(" lead.txt"), "blank first");
        EXPECT_EQ(server->ReadFile("lead.txt"), "another file");
    }
    MemoryFtpServer hostile;
    hostile.Put("cr", "not the file that was listed");
    hostile.rawListing = "-rw-r--r-- 1 u g 5 Jan 01 12:00 cr\rname.txt\r\n-rw-r--r-- 1 u g 2 Jan 01 12:00 ok.txt\r\n";
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", hostile.HostPart()}));
    std::string listing;
    ASSERT_EQ(RunTool({"ls", "-1", drive.At("")}, &listing), 0) << listing;
    EXPECT_EQ(listing, "ok.txt\n");
    std::string error;
    EXPECT_NE(RunTool({"cat", drive.At("cr")}, &error), 0);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// An overwrite goes to a temporary name and replaces the file only once
// the server has confirmed the store: a full disk leaves the old content
// whole (and no temporary file), and tells ENOSPC.
class Overwrite : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
        server.Put("keep.bin", old);
        WriteFileText(drive.Local("new.bin"), PatternText(1000000));
    }
    void Attach(const std::string& timeOut = "T=600") {
        ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", timeOut, server.HostPart()}));
    }
    // cp onto the drive's keep.bin: cp's exit code, its words in `output`.
    int CopyOver(std::string& output) { return RunTool({"cp", drive.Local("new.bin"), drive.At("keep.bin")}, &output); }
    bool StoredAside() const {
        auto commands = server.Commands();
        return std::any_of(commands.begin(), commands.end(),
                           [](const std::string& c) { return c.rfind("STOR /.skiffd-", 0) == 0; });
    }
    const std::string old = PatternText(100000);
    MemoryFtpServer server;
    MountedDrive drive;
};

TEST_F(Overwrite, AFullDiskLeavesTheOldContentWholeAndSaysSo) {
    server.storeFailCode = 552;
    server.storeFailAfter = 241664;
    Attach();
    std::string output;
    EXPECT_NE(CopyOver(output), 0);
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    EXPECT_TRUE(StoredAside());
    EXPECT_EQ(server.Get("keep.bin"), old);
    EXPECT_EQ(server.Names(), std::vector<std::string>{"keep.bin"});  // no temporary file left
}

// A server that closes the data connection of a store it cannot finish and
// never answers it (pyftpdlib on a full disk does so at times): the
// connection that waited is given up, and the temporary file goes through
// another one.
TEST_F(Overwrite, AStoreThatIsNeverAnsweredLeavesNoTemporaryFile) {
    server.storeFailCode = 552;
    server.storeFailAfter = 241664;
    server.storeFailUnanswered = true;
    Attach("T=2");
    std::string output;
    EXPECT_NE(CopyOver(output), 0);
    EXPECT_NE(output.find("Input/output error"), std::string::npos) << output;
    EXPECT_TRUE(StoredAside());
    EXPECT_EQ(server.Get("keep.bin"), old);
    EXPECT_EQ(server.Names(), std::vector<std::string>{"keep.bin"});
}

TEST_F(Overwrite, AConfirmedStoreReplacesTheFile) {
    Attach();
    std::string output;
    EXPECT_EQ(CopyOver(output), 0) << output;
    EXPECT_TRUE(StoredAside());
    EXPECT_EQ(server.Get("keep.bin"), PatternText(1000000));
    EXPECT_EQ(server.Names(), std::vector<std::string>{"keep.bin"});
}

TEST_F(Overwrite, AServerThatRenamesOntoNoNameGetsTheOldFileDeletedFirst) {
    server.renameOverRefused = true;
    Attach();
    std::string output;
    EXPECT_EQ(CopyOver(output), 0) << output;
    EXPECT_EQ(server.Get("keep.bin"), PatternText(1000000));
    EXPECT_EQ(server.Names(), std::vector<std::string>{"keep.bin"});
}

TEST_F(Overwrite, AServerWithoutRenameIsStoredInPlace) {
    server.noRename = true;
    Attach();
    std::string output;
    EXPECT_EQ(CopyOver(output), 0) << output;
    EXPECT_FALSE(StoredAside());
    EXPECT_EQ(server.Get("keep.bin"), PatternText(1000000));
}

// The same on a real server whose disk runs full (a small tmpfs).
TEST(OverwriteOnPyftpd, AFullDiskLeavesTheOldContentWhole) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    if (geteuid() != 0) GTEST_SKIP() << "a tmpfs is mounted only as root";
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("full/.made", "");
    const std::string full = server->LocalPath("full");
    ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{full};
    const std::string old = PatternText(100000);
    server->WriteFile("full/keep.bin", old);
    MountedDrive drive;
    // pyftpdlib may answer a store that filled its disk late, or never (when
    // closing its file fails again): the time-out ends the wait then.
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=5",
                              "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" +
                                  server->Password()}));
    WriteFileText(drive.Local("new.bin"), PatternText(1000000));
    std::string output;
    EXPECT_NE(RunTool({"cp", drive.Local("new.bin"), drive.At(server->RemotePath("full/keep.bin").substr(1))}, &output),
              0);
    // pyftpdlib answers "426 None; transfer aborted.": no word of the disk.
    EXPECT_NE(output.find("Input/output error"), std::string::npos) << output;
    EXPECT_EQ(server->ReadFile("full/keep.bin"), old);
    std::string listing;
    RunTool({"ls", "-A", full}, &listing);
    EXPECT_EQ(listing, "keep.bin\n");
}

// A new file written with large writes onto a disk that runs full: the
// writes were answered before the server refused them, so a later write or
// the close must say so.
TEST(WriteBehindOnPyftpd, AFullDiskFailsALaterWriteOrTheClose) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    if (geteuid() != 0) GTEST_SKIP() << "a tmpfs is mounted only as root";
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("small/.made", "");
    const std::string small = server->LocalPath("small");
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k"), 0) << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=5",
                              "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" +
                                  server->Password()}));
    const std::string piece = PatternText(1 << 20);
    int fd = open(drive.At(server->RemotePath("small/big.bin").substr(1)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    int writeError = 0;
    for (int i = 0; i < 4 && writeError == 0; ++i)
        if (write(fd, piece.data(), piece.size()) < 0) writeError = errno;
    const int closed = close(fd);
    const int closeError = errno;
    if (writeError != 0) {
        EXPECT_TRUE(writeError == EIO || writeError == ENOSPC) << std::strerror(writeError);
    }
    EXPECT_EQ(closed, -1) << "the close said 4 MB were saved on a 512 KB disk";
    EXPECT_TRUE(closeError == EIO || closeError == ENOSPC) << std::strerror(closeError);
}

}  // namespace
