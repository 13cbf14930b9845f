// META drives against two real servers: the first path element names the
// host, sub-hosts are made only below it, the root lists them, and removing
// or detaching one leaves the drive attached.
#include "ftpfs/host/AttachHost.h"
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/host/DriveRequests.h"
#include "ftpfs/host/DriveTable.h"
#include "ftpfs/file/FileRequests.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/host/HostTestSupport.h"
#include "ftpfs/host/ResolvePath.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

using namespace skiffd;
using ftptest::Answer;
using ftptest::FtpTestServer;
using ftptest::ServerKind;
using hosttest::Parameter;
using hosttest::SendAttach;

namespace {

// SetUp attaches M: as a META drive, and the tests then reach the two servers by path alone. The
// drive's handle goes into the requests whichever server the path leads to.
class MetaDrive : public testing::Test {
protected:
    std::unique_ptr<FtpTestServer> one, two;
    std::unique_ptr<ftptest::RunningDaemon> daemon;
    ftptest::KernelTestDriver driver;
    HandleData m;

    void SetUp() override {
        SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        one = FtpTestServer::Start(ServerKind::PyFtpd);
        two = FtpTestServer::Start(ServerKind::PyFtpd);
        if (!one || !two) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        // Each server gets a file of its own, so a listing shows which server it came from. The
        // lengths 1 and 2 differ as well.
        one->WriteFile("first.txt", "1");
        two->WriteFile("second.txt", "22");
        InstallDriveRequestHandlers();
        InstallDirectoryRequestHandlers();
        InstallFileRequestHandlers();
        daemon = std::make_unique<ftptest::RunningDaemon>();
        // The mark in place of a host part makes this a META drive, which has no server of its
        // own.
        Answer a = SendAttach(driver, 0, "M:", Parameter({"PA"}, std::string(kMetaHostMark)));
        ASSERT_EQ(a.rc(), 0);
        m = HandleData::Read(a.record, rec::Attach::Vpfsd);
    }
    void TearDown() override {
        daemon.reset();
        DetachAllDrives();
    }

    static std::string Element(const FtpTestServer& s, bool withPassword = true) {
        return s.User() + (withPassword ? "=" + s.Password() : "") + "@127.0.0.1;" + std::to_string(s.Port());
    }
    // Each call takes a new reference. Used as a temporary it is dropped at the end of the
    // statement, but kept in a variable it counts towards LockCount.
    HostConPtr Meta() { return LockDriveHost(DriveIndex('M')); }
    // The names a search of the drive path lists.
    std::string Search(const std::string& path, uint16_t* rc = nullptr) {
        namespace f = rec::FindFirst;
        RequestRecord r = driver.Make(FS_FINDFIRST);
        m.Write(r, f::Cdfsd);
        r.SetText(f::Path, path);
        r.SetU16(f::Attribute, 0x37);
        r.SetU16(f::DataSize, 8192);
        r.SetU16(f::Entries, 200);
        r.SetU16(f::Level, 1);
        auto a = driver.Send(r);
        if (!a) return {};
        // rc is set only if an answer came; without one the caller's value stays as it was. The
        // returned text is the raw data area, good for finding names but not for reading entries.
        if (rc) *rc = a->rc();
        return std::string(a->data.begin(), a->data.begin() + 8192);
    }
};

TEST_F(MetaDrive, TwoHostsByPath) {
    // No host was attached for these elements: the searches themselves make the sub-hosts, one for
    // each server.
    EXPECT_NE(Search("M:\\" + Element(*one) + "\\*").find("first.txt"), std::string::npos);
    EXPECT_NE(Search("M:\\" + Element(*two) + "\\*").find("second.txt"), std::string::npos);
    HostConPtr meta = Meta();
    ASSERT_EQ(meta->SubHostCount(), 2);
    // The element less its password names the same sub-host.
    EXPECT_NE(Search("M:\\" + Element(*one, false) + "\\*").find("first.txt"), std::string::npos);
    EXPECT_EQ(meta->SubHostCount(), 2);
    HostConPtr sub = meta->LockSubHostAt(0);
    ASSERT_TRUE(sub);
    // A sub-host's name leaves out the password, which is why the shorter element finds it again.
    // The password from the first path is kept.
    EXPECT_EQ(sub->Name(), Element(*one, false));
    EXPECT_EQ(sub->ParentId(), meta->Id());
    EXPECT_EQ(sub->Port(), one->Port());
    EXPECT_TRUE(sub->HasPassword());
}

TEST_F(MetaDrive, RootListingIsMadeAnewPerRequest) {
    HostConPtr meta = Meta();
    auto empty = meta->GetDirCache("/");
    ASSERT_TRUE(empty);
    // Before any sub-host exists the listing is empty, but it is still a listing and not a
    // failure.
    EXPECT_EQ(empty->text(), "");
    Search("M:\\" + Element(*one) + "\\*");
    auto listed = meta->GetDirCache("/");
    EXPECT_NE(listed, empty);
    // The root has one line per sub-host: a byte of value 1, the name without the password and a
    // carriage return. Joining two strings also keeps the first letters of the name from being
    // read as part of the \x01 escape.
    EXPECT_EQ(listed->text(), "\x01" + Element(*one, false) + "\r");
    EXPECT_FALSE(meta->GetDirCache("/a/b/"));  // a META drive lists only its root
    EXPECT_NE(Search("M:\\*").find(Element(*one, false)), std::string::npos);
}

TEST_F(MetaDrive, TopLevelNameAloneMakesNoSubHost) {
    HostPath resolved;
    // An element with nothing after it resolves to the META drive itself and stays in the remote
    // path as written, password included.
    ASSERT_EQ(ResolvePath("M:\\" + Element(*one), nullptr, resolved), 0u);
    EXPECT_EQ(resolved.host->Type(), kHostMeta);
    EXPECT_EQ(resolved.remote, "/" + Element(*one));
    EXPECT_EQ(Meta()->SubHostCount(), 0);
    // With something after it, the element picks the host and leaves the path: "\\dir\\" becomes
    // "/dir" on the sub-host, which is made at this point.
    ASSERT_EQ(ResolvePath("M:\\" + Element(*one) + "\\dir\\", nullptr, resolved), 0u);
    EXPECT_EQ(resolved.host->Type(), kHostFtpServer);
    EXPECT_EQ(resolved.remote, "/dir");
    EXPECT_EQ(Meta()->SubHostCount(), 1);
}

TEST_F(MetaDrive, TopLevelNamesAreDirectoriesAndFilesBelowReachTheirHost) {
    namespace f = rec::PathInfo;
    // The answer holds the size at 12 and the attributes at 20, low byte first. They mean
    // something only when the code is 0. The cast on 0xffff gives both returns the same type,
    // which a lambda without a stated return type requires.
    auto pathInfo = [&](const std::string& path, DirEntry& info) {
        RequestRecord r = driver.Make(FS_PATHINFO);
        m.Write(r, f::Cdfsd);
        r.SetU16(f::Level, 1);
        r.SetU16(f::DataSize, 64);
        r.SetText(f::Path, path);
        auto a = driver.Send(r);
        if (!a) return uint16_t(0xffff);
        const uint8_t* d = a->data.data();
        info.size = uint32_t(d[12] | d[13] << 8 | d[14] << 16 | uint32_t(d[15]) << 24);
        info.attributes = uint16_t(d[20] | d[21] << 8);
        return a->rc();
    };
    DirEntry info;
    // Any name at the root is a host's directory; probing it connects nowhere.
    ASSERT_EQ(pathInfo("M:\\no.such.host", info), 0);
    EXPECT_TRUE(info.attributes & kAttrDirectory);
    EXPECT_EQ(Meta()->SubHostCount(), 0);
    ASSERT_EQ(pathInfo("M:\\" + Element(*two) + "\\second.txt", info), 0);
    // second.txt holds "22", so a size of 2 shows that the answer came from the second server.
    EXPECT_EQ(info.size, 2u);
    EXPECT_FALSE(info.attributes & kAttrDirectory);
    EXPECT_EQ(pathInfo("M:\\" + Element(*two) + "\\missing.txt", info), 2);
}

TEST_F(MetaDrive, RemoveDirectoryOfASubHostRemovesIt) {
    Search("M:\\" + Element(*one) + "\\*");
    ASSERT_EQ(Meta()->SubHostCount(), 1);
    namespace f = rec::RmDir;
    auto rmdir = [&](const std::string& path) {
        RequestRecord r = driver.Make(FS_RMDIR);
        m.Write(r, f::Cdfsd);
        r.SetText(f::Path, path);
        auto a = driver.Send(r);
        return a ? a->rc() : 0xffff;
    };
    // The name without the password is enough to remove the sub-host. Only the entry below M:
    // goes, and a second removal finds nothing and answers 3.
    EXPECT_EQ(rmdir("M:\\" + Element(*one, false)), 0);
    EXPECT_EQ(Meta()->SubHostCount(), 0);
    EXPECT_EQ(rmdir("M:\\" + Element(*one, false)), 3);
    // Nothing is removed on the server itself: its file is still there.
    EXPECT_TRUE(one->Exists("first.txt"));
}

TEST_F(MetaDrive, AttachAndDetachANamedSubHost) {
    std::string login = "127.0.0.1:" + std::to_string(two->Port()) + ";" + two->User() + ";" + two->Password();
    // The trailing backslash is not part of the name; the searches and detaches below use plain
    // "second".
    Answer a = SendAttach(driver, 0, "M:\\second\\", Parameter({"PA"}, login));
    ASSERT_EQ(a.rc(), 0);
    HandleData sub = HandleData::Read(a.record, rec::Attach::Vpfsd);
    EXPECT_EQ(Meta()->SubHostCount(), 1);
    EXPECT_NE(Search("M:\\second\\*").find("second.txt"), std::string::npos);
    EXPECT_EQ(SendAttach(driver, 0, "M:\\a\\b", Parameter({}, login)).rc(), 253);  // two elements
    // Detaching the sub-host leaves the drive (and its reference) alone.
    EXPECT_EQ(SendAttach(driver, 1, "M:\\second", "", sub).rc(), 0);
    HostConPtr meta = Meta();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->SubHostCount(), 0);
    EXPECT_EQ(meta->LockCount(), 2);  // the drive table's and ours
    // The handle now belongs to a sub-host that is gone. Detaching again answers 0 and must not
    // fall through to the drive itself.
    EXPECT_EQ(SendAttach(driver, 1, "M:\\second", "", sub).rc(), 0);
    EXPECT_TRUE(Meta());
}

TEST(ResolvePath, DriveLettersSeparatorsAndTrailingSlash) {
    // release() gives up our reference without dropping it, so it passes to the drive table. There
    // is no fixture here, so DetachAllDrives at the end has to clear Q: again.
    HostCon* host = MakeItem<HostCon>(kHostFtpServer, "h", 21, HostOptions{}).release();
    ASSERT_TRUE(SetDriveHost(DriveIndex('Q'), host));
    // A path with a carriage return or a line feed is refused with 123, and one with a
    // 300-character name with 206. The other paths lose their drive letter and any trailing
    // separator, but the root keeps its "/".
    struct Case {
        std::string path;
        uint32_t rc;
        std::string remote;
        bool hosted;
    } cases[] = {
        {"Q:\\", 0, "/", true},
        {"q:\\dir\\", 0, "/dir", true},
        {"Q:\\dir\\sub\\name.txt", 0, "/dir/sub/name.txt", true},
        {"/plain/path/", 0, "/plain/path", false},  // no drive letter: taken as it is
        {"/", 0, "/", false},
        {"R:\\x", 0, "/x", false},                  // a drive without a host
        {"Q:\\bad\rname", 123, "", false},
        {"Q:\\new\nline", 123, "", false},
        {"Q:\\" + std::string(300, 'a'), 206, "", false},
    };
    for (const Case& c : cases) {
        HostPath out;
        EXPECT_EQ(ResolvePath(c.path, nullptr, out), c.rc) << c.path;
        // After a failure the output is not looked at; only the code counts.
        if (c.rc) continue;
        EXPECT_EQ(out.remote, c.remote) << c.path;
        EXPECT_EQ(bool(out.host), c.hosted) << c.path;
    }
    DetachAllDrives();
}

}  // namespace

namespace {

// The host an attach parameter makes (on 127.0.0.1:1, where nothing
// listens: its first connection fails at once and stays on loopback).
HostConPtr HostFrom(const std::string& parameter) {
    // A refused attach gives null. On success the host is taken out of the drive table again, so
    // P: is free for the next call even while earlier hosts are still held.
    if (AttachHost("P:", parameter) != 0) return nullptr;
    HostConPtr host = LockDriveHost(DriveIndex('P'));
    if (host) TakeDriveHost(DriveIndex('P'), host->Id())->Unlock();  // ours is the last reference now
    return host;
}

TEST(HostConConstruction, ProxiesStartDirectoriesAndLogins) {
    HostConPtr plain = HostFrom("127.0.0.1/pub/dir/:1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Type(), kHostFtpServer);
    EXPECT_EQ(plain->HostName(), "127.0.0.1");
    EXPECT_EQ(plain->Port(), 1);
    EXPECT_EQ(plain->User(), "anonymous");
    EXPECT_FALSE(plain->HasPassword());
    EXPECT_EQ(plain->StartDirectory(), "/pub/dir");
    std::string path = "/x";
    // For an ordinary host this returns the host itself and changes the path in place, putting the
    // start directory in front: "/x" becomes "/pub/dir/x".
    EXPECT_EQ(plain->ResolveMetaPath(path).get(), plain.get());
    EXPECT_EQ(path, "/pub/dir/x");

    HostConPtr ftpProxy = HostFrom(hosttest::Parameter({"PR=ftp://127.0.0.1:1", "S=/s"}, "target.example:2121;me;pw"));
    ASSERT_TRUE(ftpProxy);
    EXPECT_EQ(ftpProxy->Type(), kHostFtpServer);
    EXPECT_EQ(ftpProxy->HostName(), "127.0.0.1");  // we talk to the proxy
    EXPECT_EQ(ftpProxy->Port(), 1);
    // The connection goes to the FTP proxy, so the real target travels in the user name, with its
    // port if one was given.
    EXPECT_EQ(ftpProxy->User(), "me@target.example:2121");
    EXPECT_EQ(ftpProxy->StartDirectory(), "/s");
    // A proxy without a scheme is treated as an FTP proxy too. No target port was given, so none
    // appears in the user name.
    EXPECT_EQ(HostFrom(hosttest::Parameter({"PR=127.0.0.1"}, "target.example;me"))->User(), "me@target.example");

    HostConPtr http = HostFrom(hosttest::Parameter({"PR=http://127.0.0.1:8080"}, "127.0.0.1:1"));
    ASSERT_TRUE(http);
    EXPECT_EQ(http->Type(), kHostHttpProxy);
    EXPECT_EQ(http->ProxyHost(), "127.0.0.1");
    EXPECT_EQ(http->ProxyPort(), 8080);
    // Without a port of its own, an HTTP proxy gets 80.
    EXPECT_EQ(HostFrom(hosttest::Parameter({"PR=http://127.0.0.1"}, "127.0.0.1:1"))->ProxyPort(), 80);

    HostConPtr meta = HostFrom(std::string(kMetaHostMark));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->Type(), kHostMeta);
    EXPECT_EQ(meta->HostName(), "META drive");
    // A META host opens no connections, and asking it for one gives null.
    EXPECT_EQ(meta->ConnectionsMade(), 0);
    EXPECT_FALSE(meta->TakeConnection());
}

}  // namespace
