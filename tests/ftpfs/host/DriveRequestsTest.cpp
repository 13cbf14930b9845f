// The drive requests through the kernel channel against a real server:
// attach, detach and query (FS_ATTACH), size and label (FS_FSINFO), the
// current directory (FS_CHDIR) and a search on the attached drive.
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/host/DriveRequests.h"
#include "ftpfs/host/DriveTable.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/host/HostTestSupport.h"
#include "ftpfs/net/Resolver.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

using namespace skiffd;
using ftptest::Answer;
using ftptest::FtpTestServer;
using ftptest::ServerKind;
using hosttest::LoginHostPart;
using hosttest::Parameter;
using hosttest::SendAttach;

namespace {

// Every name is the loopback address: no lookup leaves the machine.
ResolveResult Loopback(const std::string&, in_addr& out, int&) {
    // s_addr is kept in network byte order, so the host-order constant has to be converted. The
    // name and the error argument are ignored, which lets a test invent a host name and still
    // reach the local server.
    out.s_addr = htonl(INADDR_LOOPBACK);
    return ResolveResult::Ok;
}

// Each test runs once per server kind. The test plays the kernel's part through the driver, and
// the running daemon answers with the installed handlers, while the drive table is also looked at
// directly in this process.
class DriveRequests : public testing::TestWithParam<ServerKind> {
protected:
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<ftptest::RunningDaemon> daemon;
    ftptest::KernelTestDriver driver;

    void SetUp() override {
        // Only the presence of the variable counts, so even an empty value turns tracing on.
        SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        server = FtpTestServer::Start(GetParam());
        // A skip here leaves the daemon unset, yet gtest still calls TearDown, which therefore has
        // to cope with a null daemon.
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        // The handlers go in before the daemon is made, so it has them from its first request on.
        InstallDriveRequestHandlers();
        InstallDirectoryRequestHandlers();
        daemon = std::make_unique<ftptest::RunningDaemon>();
    }
    void TearDown() override {
        // The daemon goes first, so that it serves no request while the drives are being detached.
        // The drive table outlives the fixture: an X: left in it would make the next test's attach
        // answer 15.
        daemon.reset();
        DetachAllDrives();
        // Two tests put Loopback in place of the name lookup; without this the replacement would
        // carry over into later tests.
        SetNameLookupForTest(nullptr);
    }

    std::string Login(const std::vector<std::string>& options = {"PA"}) {
        return Parameter(options, LoginHostPart(server->Port(), server->User(), server->Password()));
    }
    // Attaches drive X: and answers its handle (object 0 on failure).
    HandleData Attach(const std::string& device, const std::string& parameter, uint16_t expectRc = 0) {
        // Flag 0 attaches; the tests below use 1 to detach and 2 to query. The handle comes back
        // in the record itself, written to both the Vpfsd and the Cdfsd area, and is only checked
        // when the attach is meant to succeed.
        Answer a = SendAttach(driver, 0, device, parameter);
        EXPECT_EQ(a.rc(), expectRc) << device;
        HandleData h = HandleData::Read(a.record, rec::Attach::Vpfsd);
        if (expectRc == 0) {
            EXPECT_TRUE(h.Check());
            EXPECT_EQ(HandleData::Read(a.record, rec::Attach::Cdfsd).object, h.object);
        }
        return h;
    }
    // The size is the data length the request announces, which the tests vary to find the smallest
    // one each level accepts.
    Answer FsInfo(const HandleData& vpfsd, uint16_t level, uint16_t size, uint16_t flag = 0) {
        RequestRecord r = driver.Make(FS_FSINFO);
        r.SetU16(rec::FsInfo::Flag, flag);
        vpfsd.Write(r, rec::FsInfo::Vpfsd);
        r.SetU16(rec::FsInfo::DataSize, size);
        r.SetU16(rec::FsInfo::Level, level);
        auto a = driver.Send(r);
        EXPECT_TRUE(a);
        return a ? *a : Answer{};
    }
    // 0xffff stands for a request that got no answer; it equals none of the codes the tests
    // expect, so a lost request shows up as a failure.
    uint16_t ChDir(const HandleData& cdfsd, const std::string& path) {
        RequestRecord r = driver.Make(FS_CHDIR);
        r.SetU16(rec::ChDir::Flag, 0);
        cdfsd.Write(r, rec::ChDir::Cdfsd);
        r.SetText(rec::ChDir::Path, path);
        auto a = driver.Send(r);
        return a ? a->rc() : 0xffff;
    }
    // Deleting a file and removing a directory differ here only in the function code and in where
    // the record keeps the handle and the path, so the caller passes both offsets.
    uint16_t PathRequest(uint8_t function, size_t cdfsdAt, size_t pathAt, const HandleData& cdfsd,
                         const std::string& path) {
        RequestRecord r = driver.Make(function);
        cdfsd.Write(r, cdfsdAt);
        r.SetText(pathAt, path);
        auto a = driver.Send(r);
        return a ? a->rc() : 0xffff;
    }
    // The drive path of a name in the server's writable base.
    std::string DrivePath(const std::string& name) {
        // The server's path uses '/', while drive paths use '\\'. If RemotePath gives "/base/sub",
        // the result is "X:\\base\\sub".
        std::string remote = server->RemotePath(name);
        std::replace(remote.begin(), remote.end(), '/', '\\');
        return "X:" + remote;
    }
};

TEST_P(DriveRequests, AttachDetachAndAttachAgain) {
    HandleData x = Attach("X:", Login());
    ASSERT_NE(x.object, 0u);
    Attach("x:", Login(), 15);                  // already attached, either case
    HostConPtr host = LockDriveHost(DriveIndex('X'));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Id(), x.object);
    EXPECT_EQ(host->Name(), "X:");
    EXPECT_TRUE(host->Options().passive);
    // Our reference is given back before the detach below, so that the test itself does not keep
    // the host alive.
    host.reset();

    // A handle written by another daemon process changes nothing.
    HandleData foreign = x;
    // The object number still matches and only the process id differs. The detach answers 0 all
    // the same, so the table has to be looked at to see that the drive is still there.
    foreign.pid = x.pid + 1;
    EXPECT_EQ(SendAttach(driver, 1, "X:", "", foreign).rc(), 0);
    EXPECT_TRUE(LockDriveHost(DriveIndex('X')));
    EXPECT_EQ(SendAttach(driver, 1, "X:", "", x).rc(), 0);
    EXPECT_FALSE(LockDriveHost(DriveIndex('X')));
    // Detaching again is harmless (the drive table is not unlocked twice).
    EXPECT_EQ(SendAttach(driver, 1, "X:", "", x).rc(), 0);
    // Attaching once more shows that the detach really freed the letter; otherwise the answer
    // would be 15, as above.
    EXPECT_NE(Attach("X:", Login()).object, 0u);
}

TEST_P(DriveRequests, AttachRefusals) {
    // The fourth case has a host part of 60 + 6 + 40 = 106 characters behind a proxy and is
    // refused with 87. The last one gets 15 only if the refused attaches before it left no host on
    // Y:, because a name below an ordinary drive answers 253, as the end of the test shows.
    struct Case {
        const char* device;
        std::string parameter;
        uint16_t rc;
    } cases[] = {
        {"\\\\server\\share", Login(), 50},           // a UNC name
        {"1:", Login(), 15},                          // no drive letter
        {"Y:", Parameter({"L=2"}, ""), 87},           // nothing after the option block
        {"Y:", Parameter({"PR=proxy.example"}, std::string(60, 'h') + ":2121;" + std::string(40, 'u')), 87},
        {"Y:\\name", Login(), 15},                    // no META drive Y:
    };
    for (const Case& c : cases) EXPECT_EQ(SendAttach(driver, 0, c.device, c.parameter).rc(), c.rc) << c.device;
    // A named sub-host under an ordinary drive.
    Attach("X:", Login());
    EXPECT_EQ(SendAttach(driver, 0, "X:\\name", Login()).rc(), 253);
}

TEST_P(DriveRequests, ConnectionLimitIsAtMost500) {
    // A limit above the maximum is lowered and not refused: the attach still answers 0, and 600
    // becomes 500.
    Attach("X:", Login({"L=600"}));
    HostConPtr host = LockDriveHost(DriveIndex('X'));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->MaxConnections(), 500);
}

TEST_P(DriveRequests, QueryAnswersTheHostName) {
    SetNameLookupForTest(Loopback);
    std::string name = "elevenchars";  // 11 characters
    HandleData x = Attach("X:", Parameter({"PA"}, name + ":" + std::to_string(server->Port())));
    // The answer needs a 2-byte length, 11 characters and a closing zero, 14 bytes in all. So 13
    // is still too short (122) and 14 is the first length that fits.
    struct Case {
        uint16_t length;
        uint16_t rc;
    } cases[] = {{5, 122}, {13, 122}, {14, 0}, {64, 0}};
    for (const Case& c : cases) {
        Answer a = SendAttach(driver, 2, "X:", "", x, c.length);
        ASSERT_EQ(a.rc(), c.rc) << c.length;
        if (c.rc) continue;
        // The length is stored low byte first and counts the closing zero: 11 + 1 = 12.
        EXPECT_EQ(a.data[0] | a.data[1] << 8, 12);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data.data() + 2)), name);
    }
    HandleData foreign = x;
    // An exclusive or with a nonzero value is certain to change the process id. Unlike a detach, a
    // query with a foreign handle is refused, with 21.
    foreign.pid ^= 0x5a5a;
    EXPECT_EQ(SendAttach(driver, 2, "X:", "", foreign, 64).rc(), 21);
}

TEST_P(DriveRequests, FsInfoReportsSizeAndLabel) {
    SetNameLookupForTest(Loopback);
    HandleData x = Attach("X:", Parameter({"DS=2048", "PA"}, "a.long.host.name:" + std::to_string(server->Port())));
    // Level 1 fills 18 bytes: four 32-bit values at 0, 4, 8 and 12 and a 16-bit one at 16. The
    // DS=2048 option shows up in the two values at 8 and 12.
    Answer one = FsInfo(x, 1, 18);
    ASSERT_EQ(one.rc(), 0);
    const uint8_t* d = one.data.data();
    // The bytes are put together low byte first. The top byte is widened to unsigned before the
    // shift, since a value of 0x80 or more moved up by 24 bits would not fit a signed int.
    auto u32 = [&](size_t at) { return uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24); };
    EXPECT_EQ(u32(0), 0u);
    EXPECT_EQ(u32(4), 1u);
    EXPECT_EQ(u32(8), 2048u);
    EXPECT_EQ(u32(12), 2048u);
    EXPECT_EQ(d[16] | d[17] << 8, 512);

    // Level 2 needs 17 bytes: the label's length at 4, up to 11 characters from 5 and a zero at
    // 16. The host name has 16 characters, so it is cut to its first 11, "a.long.host".
    Answer two = FsInfo(x, 2, 17);
    ASSERT_EQ(two.rc(), 0);
    EXPECT_EQ(two.data[4], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(two.data.data() + 5), 11), "a.long.host");
    EXPECT_EQ(two.data[16], 0);

    // One byte less than each level needs gives 122. The requests after these announce 64 bytes,
    // so that their codes come from the level, the flag or the handle and not from the size.
    EXPECT_EQ(FsInfo(x, 1, 17).rc(), 122);
    EXPECT_EQ(FsInfo(x, 2, 16).rc(), 122);
    EXPECT_EQ(FsInfo(x, 3, 64).rc(), 124);
    EXPECT_EQ(FsInfo(x, 1, 64, 1).rc(), 50);
    HandleData foreign = x;
    foreign.pid ^= 1;
    EXPECT_EQ(FsInfo(foreign, 1, 64).rc(), 21);
}

TEST_P(DriveRequests, ChangeDirectoryAndForgetARemovedOne) {
    server->WriteFile("sub/inner.txt", "in");
    HandleData x = Attach("X:", Login());
    EXPECT_EQ(ChDir(x, DrivePath("sub")), 0);
    EXPECT_EQ(ChDir(x, DrivePath("sub") + "\\"), 0);
    EXPECT_EQ(ChDir(x, DrivePath("missing")), 3);
    // Names are case-sensitive: "Sub" is not "sub".
    EXPECT_EQ(ChDir(x, DrivePath("Sub")), 3);

    // The file goes first so that the directory is empty when it is removed. The earlier ChDir
    // made "sub" known to the host; had the removal left it known, the last ChDir could still
    // answer 0.
    EXPECT_EQ(PathRequest(FS_DELETE, rec::Delete::Cdfsd, rec::Delete::Path, x, DrivePath("sub\\inner.txt")), 0);
    EXPECT_EQ(PathRequest(FS_RMDIR, rec::RmDir::Cdfsd, rec::RmDir::Path, x, DrivePath("sub")), 0);
    EXPECT_FALSE(server->Exists("sub"));
    // The known directory went with it.
    EXPECT_EQ(ChDir(x, DrivePath("sub")), 3);
}

TEST_P(DriveRequests, SearchOnTheAttachedDrive) {
    server->WriteFile("listed.txt", "12345");
    HandleData x = Attach("X:", Login());
    namespace f = rec::FindFirst;
    RequestRecord r = driver.Make(FS_FINDFIRST);
    x.Write(r, f::Cdfsd);
    r.SetText(f::Path, DrivePath("*"));
    r.SetU16(f::Attribute, 0x37);
    r.SetU16(f::DataSize, 4096);
    r.SetU16(f::Entries, 100);
    r.SetU16(f::Level, 1);
    auto a = driver.Send(r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rc(), 0);
    // Entries works both ways: the request carries the most entries wanted, here 100, and the
    // answer the number found.
    EXPECT_GE(a->record.U16(f::Entries), 1);
    // The entries are not decoded; the name is looked for in the raw bytes of the data area, over
    // the full DataSize asked for.
    std::string text(a->data.begin(), a->data.begin() + 4096);
    EXPECT_NE(text.find("listed.txt"), std::string::npos);
}

// Where a kind of server cannot be started, SetUp skips its tests and does not fail them.
INSTANTIATE_TEST_SUITE_P(Servers, DriveRequests, testing::Values(ServerKind::PyFtpd, ServerKind::Vsftpd), hosttest::KindName);

}  // namespace
