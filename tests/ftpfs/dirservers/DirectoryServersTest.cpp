// Listings and directory changes against real FTP servers (pyftpdlib
// always; vsftpd and pure-ftpd where they can run): what the server lists is
// what the walk gives, and changes land on the server's disk.
#include "ftpfs/directory/DirectoryChanges.h"
#include "ftpfs/directory/DirectorySearch.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/dirservers/RealFtpHost.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::ServerKind;

namespace {

// Runs each test with a fresh server and host for one kind of server. Tests prepare and inspect
// files on the local disk through server and act over FTP through host, so each side checks the
// other.
class DirectoryServers : public testing::TestWithParam<ServerKind> {
protected:
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<RealFtpHost> host;
    std::string base;  // remote path of the writable base directory, ending in '/'

    void SetUp() override {
        SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        server = FtpTestServer::Start(GetParam());
        // A server that cannot run here skips the test. The host is then still null, which
        // TearDown copes with.
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        host = std::make_unique<RealFtpHost>(server->Port(), server->User(), server->Password(), true);
        // Asks for the path of a one-letter name and cuts the letter off, so "/home/x" would leave
        // "/home/". A slash is added if none is left at the end.
        base = server->RemotePath("x");
        base.pop_back();
        if (base.empty() || base.back() != '/') base.push_back('/');
    }
    // Closes the host's connections while the server is still running.
    void TearDown() override { host.reset(); }

    // Lists a directory without "." and ".." and keys the entries by name. A failed listing is
    // reported with its path and gives an empty map, so the test goes on.
    std::map<std::string, DirEntry> List(const std::string& directory) {
        std::vector<DirEntry> entries;
        EXPECT_EQ(ListWholeDirectory(*host, directory, false, entries), 0u) << directory;
        std::map<std::string, DirEntry> byName;
        for (auto& e : entries) byName[std::string(e.Name())] = e;
        return byName;
    }
};

std::string KindName(const testing::TestParamInfo<ServerKind>& info) {
    std::string name = ftptest::ServerName(info.param);
    // Test names may not contain dashes, so a name such as a-b becomes ab.
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

TEST_P(DirectoryServers, ListingShowsFilesDirectoriesAndLinks) {
    server->WriteFile("a.txt", "hello");
    server->WriteFile("with blank.txt", std::string(1234, 'x'));
    server->WriteFile("sub/inner.txt", "in");
    std::error_code ec;
    // With an error code the call does not throw where links cannot be made, and the check of
    // "cur" below is left out instead.
    std::filesystem::create_directory_symlink("sub", server->LocalPath("cur"), ec);
    auto entries = List(base);
    ASSERT_TRUE(entries.count("a.txt"));
    EXPECT_EQ(entries["a.txt"].size, 5u);
    EXPECT_FALSE(entries["a.txt"].IsDirectory());
    ASSERT_TRUE(entries.count("with blank.txt"));
    EXPECT_EQ(entries["with blank.txt"].size, 1234u);
    ASSERT_TRUE(entries.count("sub"));
    EXPECT_TRUE(entries["sub"].IsDirectory());
    EXPECT_FALSE(entries.count("."));
    if (!ec && entries.count("cur")) {
        // A link to a directory has to show up as a directory, or it could not be entered.
        EXPECT_TRUE(entries["cur"].IsDirectory());
    }
    auto inner = List(base + "sub/");
    ASSERT_TRUE(inner.count("inner.txt"));
    EXPECT_EQ(inner["inner.txt"].size, 2u);

    DirEntry info;
    EXPECT_EQ(FindFileInfo(base + "a.txt", *host, info), 0);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(FindFileInfo(base + "A.TXT", *host, info), 2);  // names differ in case: two files
    EXPECT_EQ(FindFileInfo(base + "missing", *host, info), 2);
}

TEST_P(DirectoryServers, MakeAndRemoveDirectoriesAndDeleteFiles) {
    List(base);  // cached before the changes: they must drop it
    EXPECT_EQ(MakeRemoteDirectory(*host, base + "newdir"), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(server->LocalPath("newdir")));
    EXPECT_TRUE(List(base).count("newdir"));
    // The server's refusal is only checked to be an error, not for a certain code.
    EXPECT_NE(MakeRemoteDirectory(*host, base + "newdir"), 0u);  // exists already
    EXPECT_EQ(RemoveRemoteDirectory(*host, base + "newdir"), 0u);
    EXPECT_FALSE(server->Exists("newdir"));
    EXPECT_FALSE(List(base).count("newdir"));

    server->WriteFile("gone.txt", "x");
    EXPECT_EQ(DeleteRemoteFile(*host, base + "gone.txt"), 0u);
    EXPECT_FALSE(server->Exists("gone.txt"));
    // The file is already gone, so the server refuses and the result is 5.
    EXPECT_EQ(DeleteRemoteFile(*host, base + "gone.txt"), 5u);
    EXPECT_EQ(DeleteRemoteFile(*host, base + "evil\r\nDELE x"), 123u);
}

TEST_P(DirectoryServers, RenameWithinADirectory) {
    server->WriteFile("d/old.txt", "content");
    // Puts the listing into the cache, so the listing after the rename is right only if the rename
    // dropped it.
    List(base + "d/");
    EXPECT_EQ(MoveRemote(*host, base + "d/old.txt", base + "d/new.txt"), 0u);
    EXPECT_FALSE(server->Exists("d/old.txt"));
    EXPECT_EQ(server->ReadFile("d/new.txt"), "content");
    auto entries = List(base + "d/");
    EXPECT_TRUE(entries.count("new.txt"));
    EXPECT_FALSE(entries.count("old.txt"));
    EXPECT_EQ(MoveRemote(*host, base + "d/missing", base + "d/other"), 5u);
}

TEST_P(DirectoryServers, MoveAcrossDirectoriesIsAServerSideCopyAndDelete) {
    std::string content(300000, '\0');
    // The values repeat every 251 bytes, which is no power of two, so a lost or repeated block of
    // a usual buffer size shows up. They also include the codes of CR and LF, which a transfer in
    // text mode could change.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 % 251);
    server->WriteFile("from/bc", content);
    // Creates the target's directory, whose name is also the start of the source's name "bc".
    // Comparing the paths by prefix would take the two parents for one.
    server->WriteFile("from/b/keep", "k");
    EXPECT_EQ(MoveRemote(*host, base + "from/bc", base + "from/b/c"), 0u);
    EXPECT_FALSE(server->Exists("from/bc"));
    std::string moved = server->ReadFile("from/b/c");
    EXPECT_EQ(moved.size(), content.size());
    // Compared as a bool so that a failure does not print 300000 bytes.
    EXPECT_TRUE(moved == content);
    EXPECT_EQ(server->ReadFile("from/b/keep"), "k");
}

TEST_P(DirectoryServers, MoveOfAMissingFileKeepsEverything) {
    server->WriteFile("t/keep", "k");
    // The target directory exists, so the missing source is the only reason to fail.
    EXPECT_EQ(MoveRemote(*host, base + "nothere", base + "t/x"), 5u);
    EXPECT_EQ(server->ReadFile("t/keep"), "k");
}

TEST_P(DirectoryServers, CopyStoresReplacesAndAppends) {
    server->WriteFile("src.bin", "0123456789");
    EXPECT_EQ(CopyRemote(*host, base + "src.bin", *host, base + "dst.bin", 0), 0u);
    EXPECT_EQ(server->ReadFile("dst.bin"), "0123456789");
    EXPECT_EQ(server->ReadFile("src.bin"), "0123456789");
    // dst.bin was made by the copy above. The target check can see it only because that copy
    // dropped the parent's listing.
    EXPECT_EQ(CopyRemote(*host, base + "src.bin", *host, base + "dst.bin", 0), 5u);  // exists
    // Shorter than the ten digits already in dst.bin, so bytes left over from the old content
    // would be noticed.
    server->WriteFile("src.bin", "abc");
    EXPECT_EQ(CopyRemote(*host, base + "src.bin", *host, base + "dst.bin", kCopyReplace), 0u);
    EXPECT_EQ(server->ReadFile("dst.bin"), "abc");
    EXPECT_EQ(CopyRemote(*host, base + "src.bin", *host, base + "dst.bin", kCopyAppend), 0u);
    EXPECT_EQ(server->ReadFile("dst.bin"), "abcabc");
}

TEST_P(DirectoryServers, SearchWithAPattern) {
    server->WriteFile("s/a.txt", "1");
    // The pattern's star has to run past the first dot for this name to match.
    server->WriteFile("s/b.TXT.txt", "2");
    server->WriteFile("s/c.bin", "3");
    std::vector<uint8_t> buffer(4096);
    FindRequest request;
    request.buffer = buffer.data();
    request.size = buffer.size();
    // More than the directory holds, so a count of 2 means that the pattern, not the limit, ended
    // the search.
    request.wanted = 100;
    uint32_t search = 0;
    ASSERT_EQ(FindFirst(*host, base + "s/*.txt", false, 0x0037, request, search), 0u);
    EXPECT_EQ(request.count, 2u);
    FindClose(search);
}

// Each test above runs once per kind, and a kind that cannot start is skipped on its own.
INSTANTIATE_TEST_SUITE_P(Servers, DirectoryServers,
                         testing::Values(ServerKind::PyFtpd, ServerKind::Vsftpd, ServerKind::PureFtpd), KindName);

TEST(DirectoryServersActive, ListingInActiveMode) {
    SetTraceLevel(0);
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    server->WriteFile("active.txt", "abc");
    // The last argument turns passive mode off, so the server opens the data connection back to
    // the client for the listing.
    RealFtpHost host(server->Port(), server->User(), server->Password(), false);
    std::string dir = server->RemotePath("x");
    dir.pop_back();
    std::vector<DirEntry> entries;
    ASSERT_EQ(ListWholeDirectory(host, dir, false, entries), 0u);
    bool found = false;
    for (auto& e : entries) found |= e.Name() == "active.txt" && e.size == 3;
    EXPECT_TRUE(found);
}

}  // namespace
