// The file requests as the kernel sends them, against real FTP servers
// (pyftpdlib always; vsftpd and pure-ftpd where they can run): records go
// through the daemon's channel to drive X:, whose host speaks to the server
// over real connections, and every change is checked on the server's disk.
#include "ftpfs/file/FileRequests.h"
#include "tests/ftpfs/file/FileTestHost.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::ServerKind;

namespace {

// Each test gets its own server, a host logged in to it and drive X: on that host. The tests act
// through the client's requests and then look at the server's files directly with Local and
// LocalSize, so a wrong answer from the drive cannot hide a wrong file.
class FileServers : public testing::TestWithParam<ServerKind> {
protected:
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<FileTestHost> host;
    std::unique_ptr<FileDrive> drive;
    FileClient client;

    void SetUp() override {
        SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        server = FtpTestServer::Start(GetParam());
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        host = std::make_unique<FileTestHost>(server->Port(), server->User(), server->Password());
        // RemotePath wants a name, so a one-letter one is passed and cut off again; what remains
        // is the remote directory with its trailing separator, which becomes the root of X:.
        std::string base = server->RemotePath("x");
        base.pop_back();
        drive = std::make_unique<FileDrive>(*host, base);
    }
    // The drive was built on a reference to the host, so it goes first. Both pointers are still
    // null when SetUp stopped early, and reset does nothing then. The server outlives them, as a
    // member destroyed after TearDown.
    void TearDown() override {
        drive.reset();
        host.reset();
    }
    std::string Local(const std::string& name) { return server->ReadFile(name); }
    uint64_t LocalSize(const std::string& name) { return std::filesystem::file_size(server->LocalPath(name)); }
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the hyphens of a
// server name are taken out.
std::string KindName(const testing::TestParamInfo<ServerKind>& info) {
    std::string name = ftptest::ServerName(info.param);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

TEST_P(FileServers, WrittenAndReadBackFilesAreByteIdentical) {
    struct Case {
        size_t size;
        uint16_t chunk;
    };
    // The sizes cover the edges of the chunking: nothing, one byte, exactly one chunk, three full
    // chunks and 3395 bytes (200000 by 65535), and 123 small chunks with 457 bytes left.
    for (Case c : {Case{0, 65535}, Case{1, 65535}, Case{4096, 4096}, Case{200000, 65535}, Case{123457, 1000}}) {
        SCOPED_TRACE(c.size);
        // The size also serves as the seed, so content left over from another case would not pass
        // for this one.
        const std::string content = PatternBytes(c.size, uint32_t(c.size));
        const std::string name = "rt" + std::to_string(c.size);
        ASSERT_EQ(client.WriteWhole("X:\\" + name, content, kCreateNew | kReplaceExisting, c.chunk), 0);
        EXPECT_EQ(Digest(Local(name)), Digest(content));
        FileHandle handle;
        uint16_t action = 0;
        ASSERT_EQ(client.Open("X:\\" + name, kReadOnly, kOpenExisting, handle, &action), 0);
        // The action tells what the open did: 1 opened an existing file, 2 created one, 3 replaced
        // one, as the tests below expect.
        EXPECT_EQ(action, 1);
        std::string back;
        EXPECT_EQ(client.ReadAll(handle, back, c.chunk), 0);
        EXPECT_EQ(Digest(back), Digest(content));
        EXPECT_EQ(client.Close(handle), 0);
    }
}

TEST_P(FileServers, ReadsAtOffsetsFollowTheFilePointer) {
    const std::string content = PatternBytes(300000);
    server->WriteFile("big", content);
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\big", kReadOnly, kOpenExisting, h), 0);
    struct Case {
        int32_t offset;
        uint16_t type;
        uint16_t length;
        int64_t expectAt;  // where the bytes come from
    };
    // Forward on the open transfer, back (a new transfer), relative, from the end.
    const Case cases[] = {{150000, 0, 5000, 150000}, {10, 0, 100, 10},        {1000, 1, 50, 1110},
                          {-10, 2, 10, 299990},      {299999, 0, 10, 299999}, {0, 0, 65535, 0}};
    // The order of the cases matters, since type 1 counts from where the last read ended: 100
    // bytes read at 10 leave the pointer at 110, and 1000 more gives 1110. Type 2 counts from the
    // end, 300000 - 10 = 299990. At 299999 just one byte is left, and substr shortens the expected
    // text in the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectAt);
        ASSERT_EQ(client.Seek(h, c.offset, c.type), 0);
        EXPECT_EQ(h.Position(), uint32_t(c.expectAt));
        std::string got;
        ASSERT_EQ(client.Read(h, c.length, got), 0);
        EXPECT_EQ(got, content.substr(size_t(c.expectAt), c.length));
    }
    // The end is known now: reading beyond it answers 0 bytes, return code 0.
    ASSERT_EQ(client.Seek(h, 400000, 0), 0);
    std::string none;
    EXPECT_EQ(client.Read(h, 100, none), 0);
    EXPECT_TRUE(none.empty());
    // A pointer beyond the end is accepted, but one before the start is not: 300000 - 300001 is
    // -1, and both seeks answer 131.
    EXPECT_EQ(client.Seek(h, -300001, 2), 131);
    EXPECT_EQ(client.Seek(h, -1, 0), 131);
    EXPECT_EQ(client.Close(h), 0);
}

// The reads of both handles alternate with different lengths, so each must keep its own position
// and data although they share one file.
TEST_P(FileServers, TwoHandlesReadOneFileAtOnce) {
    const std::string content = PatternBytes(400000);
    server->WriteFile("shared", content);
    FileHandle first, second;
    ASSERT_EQ(client.Open("X:\\shared", kReadOnly, kOpenExisting, first), 0);
    ASSERT_EQ(client.Open("X:\\shared", kReadOnly, kOpenExisting, second), 0);
    std::string a, b, piece;
    // The handles reach the end at different times, after 7 reads of up to 65535 and 14 of up to
    // 30000. The loop goes on until both come back empty in the same round, so the faster one is
    // also read repeatedly at its end.
    for (bool more = true; more;) {
        more = false;
        ASSERT_EQ(client.Read(first, 65535, piece), 0);
        a += piece;
        more |= !piece.empty();
        ASSERT_EQ(client.Read(second, 30000, piece), 0);
        b += piece;
        more |= !piece.empty();
    }
    EXPECT_EQ(Digest(a), Digest(content));
    EXPECT_EQ(Digest(b), Digest(content));
    EXPECT_EQ(client.Close(first), 0);
    EXPECT_EQ(client.Close(second), 0);
}

// The first seek comes before any read, so the end must be found without one: 100 - 10 = 90. Going
// back 200 would land at -100 and is refused.
TEST_P(FileServers, SeekFromTheEndOfAHundredByteFile) {
    server->WriteFile("hundred", std::string(100, 'h'));
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\hundred", kReadOnly, kOpenExisting, h), 0);
    ASSERT_EQ(client.Seek(h, -10, 2), 0);
    EXPECT_EQ(h.Position(), 90u);
    EXPECT_EQ(client.Seek(h, -200, 2), 131);
    EXPECT_EQ(client.Close(h), 0);
}

// Only the first write is preceded by a seek; the second relies on the pointer having moved from 5
// to 11. The size counts unsent bytes as well: 5 + 6 + 1 = 12 before the close.
TEST_P(FileServers, AppendAtTheEnd) {
    server->WriteFile("log.txt", "hello");
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\log.txt", kReadWrite, kOpenExisting, h), 0);
    ASSERT_EQ(client.Seek(h, 0, 2), 0);
    ASSERT_EQ(client.Write(h, " world"), 0);
    ASSERT_EQ(client.Write(h, "!"), 0);
    EXPECT_EQ(h.Size(), 12u);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("log.txt"), "hello world!");
}

// Six bytes are changed at 5000 and the length stays 10000. The digest of the whole file shows
// that the parts before and after the change were carried over when the file was stored.
TEST_P(FileServers, WriteIntoTheMiddleKeepsTheRest) {
    const std::string content = PatternBytes(10000);
    server->WriteFile("mid", content);
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\mid", kReadWrite, kOpenExisting, h), 0);
    ASSERT_EQ(client.Seek(h, 5000, 0), 0);
    ASSERT_EQ(client.Write(h, "MIDDLE"), 0);
    EXPECT_EQ(client.Close(h), 0);
    std::string expected = content;
    expected.replace(5000, 6, "MIDDLE");
    EXPECT_EQ(Digest(Local("mid")), Digest(expected));
}

TEST_P(FileServers, NewSizeCutsAndGrowsWithZerosAndKeepsThePosition) {
    server->WriteFile("sized", PatternBytes(10000));
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\sized", kReadWrite, kOpenExisting, h), 0);
    // No write follows, so the new size alone must be enough to make the close store the file.
    ASSERT_EQ(client.NewSize(h, 100), 0);
    EXPECT_EQ(h.Size(), 100u);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("sized"), PatternBytes(10000).substr(0, 100));

    server->WriteFile("grown", "abc");
    ASSERT_EQ(client.Open("X:\\grown", kReadWrite, kOpenExisting, h), 0);
    // Writes X over the a and leaves the pointer at 1. Growing from 3 to 5000 adds 4997 zeros and
    // must not move the pointer, so Y then replaces the b, giving XYc and the zeros.
    ASSERT_EQ(client.Write(h, "X"), 0);
    ASSERT_EQ(client.NewSize(h, 5000), 0);
    EXPECT_EQ(h.Size(), 5000u);
    EXPECT_EQ(h.Position(), 1u);  // the next write lands where the caller stands
    ASSERT_EQ(client.Write(h, "Y"), 0);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("grown"), "XYc" + std::string(4997, '\0'));
}

// Seeking beyond the end of an empty file changes nothing by itself; the write at 100 makes the
// gap part of the file, so the size is 100 + 10 = 110 and the gap reads as zeros.
TEST_P(FileServers, WriteBeyondTheEndPadsWithZeros) {
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\padded", kWriteOnly, kCreateNew, h), 0);
    ASSERT_EQ(client.Seek(h, 100, 0), 0);
    ASSERT_EQ(client.Write(h, "0123456789"), 0);
    EXPECT_EQ(h.Size(), 110u);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("padded"), std::string(100, '\0') + "0123456789");
}

TEST_P(FileServers, CreatedEmptyFileAppearsOnTheServer) {
    std::vector<uint8_t> info;
    EXPECT_EQ(client.PathInfo("X:\\touched", 1, 22, info), 2);  // caches the listing without it
    FileHandle h;
    uint16_t action = 0;
    ASSERT_EQ(client.Open("X:\\touched", kWriteOnly, kCreateNew | kOpenExisting, h, &action), 0);
    // With both create and open-existing allowed, action 2 shows that the file was found absent
    // and created.
    EXPECT_EQ(action, 2);
    EXPECT_EQ(h.Size(), 0u);
    EXPECT_EQ(client.Close(h), 0);
    ASSERT_TRUE(server->Exists("touched"));
    EXPECT_EQ(LocalSize("touched"), 0u);
    EXPECT_EQ(client.PathInfo("X:\\touched", 1, 22, info), 0);  // the close dropped the cached listing
}

// Replacing must drop the old 5000 bytes at the open, where the size already reads 0, so that no
// old tail follows the five new ones.
TEST_P(FileServers, ReplacedFileTakesTheNewShorterContent) {
    server->WriteFile("old.txt", PatternBytes(5000));
    FileHandle h;
    uint16_t action = 0;
    ASSERT_EQ(client.Open("X:\\old.txt", kWriteOnly, kReplaceExisting | kCreateNew, h, &action), 0);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(h.Size(), 0u);
    ASSERT_EQ(client.Write(h, "short"), 0);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("old.txt"), "short");

    // Nothing is written this time: the replacement alone has to reach the server at the close.
    ASSERT_EQ(client.Open("X:\\old.txt", kWriteOnly, kReplaceExisting, h, &action), 0);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(LocalSize("old.txt"), 0u);  // replaced by nothing
}

TEST_P(FileServers, OpenReportsTheListedFile) {
    server->WriteFile("listed", std::string(1234, 'l'));
    FileHandle h;
    uint16_t action = 0;
    ASSERT_EQ(client.Open("X:\\listed", kReadOnly, kOpenExisting, h, &action), 0);
    EXPECT_EQ(action, 1);
    // The size comes with the open itself, before any byte is read.
    EXPECT_EQ(h.Size(), 1234u);
    EXPECT_EQ(h.Position(), 0u);  // not the allocated size
    EXPECT_NE(h.sffsi[rec::sffsi::DateTimes + 8] | h.sffsi[rec::sffsi::DateTimes + 9], 0);  // last-write date

    std::vector<uint8_t> info;
    ASSERT_EQ(client.FileInfo(h, 1, 22, info), 0);
    // The size is stored low byte first: 1234 is 210 + 4 * 256, so bytes 12 and 13 hold 210 and 4.
    // The same value is expected again from byte 16.
    EXPECT_EQ(info[12] | info[13] << 8 | info[14] << 16, 1234);
    EXPECT_EQ(info[16] | info[17] << 8 | info[18] << 16, 1234);
    // The first 12 bytes of the answer must match bytes 6 to 17 of the open file's own record, so
    // both ways of asking give the same dates and times.
    EXPECT_EQ(std::vector<uint8_t>(info.begin(), info.begin() + 12),
              std::vector<uint8_t>(h.sffsi.begin() + 6, h.sffsi.begin() + 18));
    // A buffer too short for its level answers 111: level 2 takes 26 bytes and level 1 takes 22,
    // one more than the 21 tried below.
    EXPECT_EQ(client.FileInfo(h, 2, 24, info), 111);
    EXPECT_EQ(client.FileInfo(h, 2, 26, info), 0);
    EXPECT_EQ(client.FileInfo(h, 1, 21, info), 111);
    EXPECT_EQ(client.FileInfo(h, 3, 100, info), 0);
    EXPECT_EQ(info[0], 4);
    EXPECT_EQ(client.FileInfo(h, 5, 100, info), 50);
    EXPECT_EQ(client.Close(h), 0);
}

// The same information asked by path, without opening the file. The errors stay distinct: 2 for an
// absent name, 111 for a short buffer, 124 for an unknown level and 123 for a control character in
// the name.
TEST_P(FileServers, PathInfoAndAttributesFromTheListing) {
    server->WriteFile("p/file", std::string(77, 'p'));
    std::vector<uint8_t> info;
    ASSERT_EQ(client.PathInfo("X:\\p\\file", 1, 22, info), 0);
    EXPECT_EQ(info[12], 77);
    EXPECT_EQ(client.PathInfo("X:\\p\\absent", 1, 22, info), 2);
    EXPECT_EQ(client.PathInfo("X:\\p\\file", 2, 25, info), 111);
    EXPECT_EQ(client.PathInfo("X:\\p\\file", 3, 100, info), 0);
    EXPECT_EQ(info[0], 4);
    EXPECT_EQ(client.PathInfo("X:\\p\\file", 9, 100, info), 124);
    EXPECT_EQ(client.PathInfo("X:\\p\\fi\rle", 1, 22, info), 123);
    uint16_t attribute = 0xFFFF;
    EXPECT_EQ(client.Attribute("X:\\p", attribute), 0);
    EXPECT_TRUE(attribute & kAttrDirectory);
    EXPECT_EQ(client.Attribute("X:\\p\\file", attribute), 0);
    EXPECT_FALSE(attribute & kAttrDirectory);
    EXPECT_EQ(client.Attribute("X:\\p\\none", attribute), 2);
}

// Every case must be refused with its own code and leave the server as it was; the checks after
// the loop cover the second half.
TEST_P(FileServers, OpenRefusals) {
    server->WriteFile("d/exists", "e");
    struct Case {
        const char* path;
        uint32_t mode;
        uint16_t flag;
        uint16_t rc;
    };
    const Case cases[] = {
        {"X:\\d", kReadOnly, kOpenExisting, 5},                    // a directory
        {"X:\\d\\absent", kReadOnly, kOpenExisting, 2},            // absent, no create
        {"X:\\d\\exists", kWriteOnly, kFailExisting | kCreateNew, 110},  // exists, flag says fail
        {"X:\\nodir\\f", kWriteOnly, kCreateNew, 3},               // parent missing
        {"X:\\d\\exists", 0x8000, kOpenExisting, 5},               // the raw volume
        {"X:\\d\\A.+,;=[].B", kReadOnly, kOpenExisting, 110},      // refused probe names
        {"X:\\WP ROOT. SF", kReadOnly, kOpenExisting, 110},
        {"X:\\d\\bad\r\nDELE exists", kWriteOnly, kCreateNew, 123},  // control characters
        {"X:\\d\\tab\tname", kWriteOnly, kCreateNew, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileHandle h;
        EXPECT_EQ(client.Open(c.path, c.mode, c.flag, h), c.rc);
    }
    // FTP commands end at CR LF, so the name with "DELE exists" would become a second command if
    // it were sent as it stands. The file still being there shows that it was not.
    EXPECT_EQ(Local("d/exists"), "e");
    // The empty braces make the end iterator, so the distance counts the entries: one means that
    // no refused create left a file beside the existing one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(server->LocalPath("d")), {}), 1);
}

// The sizes differ, 10 and 5 bytes, so each open shows which of the two files it found. A third
// spelling matches neither and answers 2 instead of falling back on a similar name.
TEST_P(FileServers, NamesThatDifferInCaseAreTwoFiles) {
    server->WriteFile("c/README", "upper case");
    server->WriteFile("c/readme", "lower");
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\c\\README", kReadOnly, kOpenExisting, h), 0);
    EXPECT_EQ(h.Size(), 10u);
    std::string got;
    EXPECT_EQ(client.ReadAll(h, got), 0);
    EXPECT_EQ(got, "upper case");
    EXPECT_EQ(client.Close(h), 0);
    ASSERT_EQ(client.Open("X:\\c\\readme", kReadOnly, kOpenExisting, h), 0);
    EXPECT_EQ(h.Size(), 5u);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(client.Open("X:\\c\\ReadMe", kReadOnly, kOpenExisting, h), 2);
}

// With no connection to be had, the open itself fails with 21 rather than handing out a handle
// whose later writes would be lost.
TEST_P(FileServers, OpenWithoutAConnectionIsRefused) {
    host->refuse = true;
    FileHandle h;
    EXPECT_EQ(client.Open("X:\\never", kWriteOnly, kCreateNew, h), 21);
    host->refuse = false;
    EXPECT_FALSE(server->Exists("never"));
}

TEST_P(FileServers, FileLongerThanItsListingIsReadAndKeptWhole) {
    server->WriteFile("g/grow", std::string(100, 'a'));
    std::vector<uint8_t> info;
    ASSERT_EQ(client.PathInfo("X:\\g\\grow", 1, 22, info), 0);  // the listing says 100
    const std::string longer = PatternBytes(150000);
    // Written straight to the server's disk, past the drive, so the cached listing still says 100.
    server->WriteFile("g/grow", longer);
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\g\\grow", kReadOnly, kOpenExisting, h), 0);
    EXPECT_EQ(h.Size(), 100u);  // only a hint
    std::string got;
    EXPECT_EQ(client.ReadAll(h, got), 0);
    EXPECT_EQ(Digest(got), Digest(longer));
    // Reading past the listed 100 bytes up to the true end corrects the size of the open file.
    EXPECT_EQ(h.Size(), 150000u);
    EXPECT_EQ(client.Close(h), 0);

    // A writer must not cut what the listing left out.
    server->WriteFile("g/grow2", std::string(100, 'a'));
    ASSERT_EQ(client.PathInfo("X:\\g\\grow2", 1, 22, info), 0);
    server->WriteFile("g/grow2", longer);
    ASSERT_EQ(client.Open("X:\\g\\grow2", kReadWrite, kOpenExisting, h), 0);
    // The drive believes the file has 100 bytes, and one byte is changed. Storing only the listed
    // length would lose the other 149900, so the digest below covers all 150000.
    ASSERT_EQ(client.Write(h, "Z"), 0);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Digest(Local("g/grow2")), Digest("Z" + longer.substr(1)));
}

TEST_P(FileServers, CommitStoresWhileTheFileStaysOpen) {
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\committed", kReadWrite, kCreateNew, h), 0);
    ASSERT_EQ(client.Write(h, "first"), 0);
    ASSERT_EQ(client.Commit(h), 0);
    EXPECT_EQ(Local("committed"), "first");
    // The commit left the pointer at 5, so the seek goes back to change the first letter. The
    // later append lands at 5 again, and the close must store both changes on top of what was
    // committed.
    ASSERT_EQ(client.Seek(h, 0, 0), 0);
    ASSERT_EQ(client.Write(h, "F"), 0);
    ASSERT_EQ(client.Seek(h, 0, 2), 0);
    ASSERT_EQ(client.Write(h, "+second"), 0);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("committed"), "First+second");
}

// Read tells two kinds of useless handle apart, 21 for one that belongs to another process and 6
// for a file already closed. Close answers 0 for both, so closing twice does no harm to the
// caller.
TEST_P(FileServers, HandlesOfAnotherProcessOrClosedFiles) {
    server->WriteFile("h", "h");
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\h", kReadOnly, kOpenExisting, h), 0);
    FileHandle foreign = h;
    foreign.sffsd[4] ^= 0xFF;  // another daemon's process id
    std::string got;
    EXPECT_EQ(client.Read(foreign, 10, got), 21);
    EXPECT_EQ(client.Close(foreign), 0);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(client.Read(h, 10, got), 6);  // closed: no such file any more
    EXPECT_EQ(client.Close(h), 0);

    // A file that another holder (the pipe) keeps alive is closed all the same.
    ASSERT_EQ(client.Open("X:\\h", kReadOnly, kOpenExisting, h), 0);
    // The first four bytes of sffsd hold the item's id, low byte first.
    const uint32_t id = uint32_t(h.sffsd[0]) | uint32_t(h.sffsd[1]) << 8 | uint32_t(h.sffsd[2]) << 16 |
                        uint32_t(h.sffsd[3]) << 24;
    // The holder keeps the item in existence to the end of the test, so the 6 from the read below
    // comes from the file having been closed, not from its item having disappeared.
    ItemRef holder(Item::LockById(id, kTypeFtpFile));
    ASSERT_TRUE(holder);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(client.Read(h, 10, got), 6);
    EXPECT_EQ(client.Close(h), 0);
}

// Both ways to change a file, writing and setting its size, answer 5 on a read-only handle. The
// close then has nothing to store, and the server's copy stays as it was.
TEST_P(FileServers, AHandleOpenedForReadingRefusesChanges) {
    server->WriteFile("ro", "read only");
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\ro", kReadOnly, kOpenExisting, h), 0);
    EXPECT_EQ(client.Write(h, "x"), 5);
    EXPECT_EQ(client.NewSize(h, 2), 5);
    EXPECT_EQ(client.Close(h), 0);
    EXPECT_EQ(Local("ro"), "read only");
}

// Runs every test above once for each server kind; a kind that cannot start here is skipped in
// SetUp, so the others still run.
INSTANTIATE_TEST_SUITE_P(Servers, FileServers,
                         testing::Values(ServerKind::PyFtpd, ServerKind::Vsftpd, ServerKind::PureFtpd), KindName);

}  // namespace
