// A drive attached through Debian's squid (PR=http://...) in front of a
// pyftpdlib server, used through its FUSE mount: the directory lists, files
// read whole and at an offset, and a file written reads back. Skipped where
// squid, pyftpdlib or FUSE is missing.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/ftpfs/support/SquidProxy.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

using namespace ftptest;
namespace fs = std::filesystem;

namespace {

TEST(ProxyDrive, ListsReadsAndWritesThroughSquid) {
    skiffd::SetTraceLevel(0);
    auto squid = SquidProxy::Start();
    if (!squid) TW_SKIP_WITHOUT_PEER() << SquidProxy::LastError();
    auto ftp = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!ftp) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    // .bin: squid's gateway moves text types in ASCII mode (CR LF lines).
    const std::string content = PatternText(300000, 1);
    ftp->WriteFile("pub/data.bin", content);
    ftp->WriteFile("pub/sub dir/inner.bin", "in");

    MountedDrive drive;
    if (!drive.Attach({"-o", "PR=http://127.0.0.1:" + std::to_string(squid->Port()),
                       "127.0.0.1:" + std::to_string(ftp->Port()) + ";" + ftp->User() + ";" + ftp->Password()})) {
        if (!FuseMissing().empty()) TW_SKIP_WITHOUT_PEER() << drive.Why();
        FAIL() << drive.Why();
    }

    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(drive.At("pub"), ec)) names.insert(entry.path().filename());
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(names, (std::set<std::string>{"data.bin", "sub dir"}));
    EXPECT_TRUE(fs::is_directory(drive.At("pub/sub dir")));
    EXPECT_EQ(ReadFileText(drive.At("pub/sub dir/inner.bin")), "in");

    EXPECT_TRUE(ReadFileText(drive.At("pub/data.bin")) == content) << "whole file";
    int fd = open(drive.At("pub/data.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    for (off_t at : {off_t(250000), off_t(4097), off_t(299990)}) {
        std::string piece(1000, '\0');
        ssize_t n = pread(fd, piece.data(), piece.size(), at);
        ASSERT_GT(n, 0) << at;
        piece.resize(size_t(n));
        EXPECT_TRUE(piece == content.substr(size_t(at), piece.size())) << "at " << at;
    }
    close(fd);

    const std::string written = PatternText(200000, 2);
    ASSERT_TRUE(WriteFileText(drive.At("pub/new.bin"), written));
    EXPECT_TRUE(ftp->ReadFile("pub/new.bin") == written) << "stored on the server";
    EXPECT_TRUE(ReadFileText(drive.At("pub/new.bin")) == written) << "read back through the proxy";
}

}  // namespace
