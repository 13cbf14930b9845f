// The HTML listings that a real HTTP proxy (squid's FTP gateway) makes of a
// real FTP server's directories (pyftpdlib), fetched by the daemon's own
// proxy transfers and walked as the daemon walks them. Both peers run on
// loopback with ports found at run time and are stopped by the fixture; the
// test is skipped where either is missing.
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/SquidProxy.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <map>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::SquidProxy;

namespace {

// A host whose listings are the proxy's pages, fetched once per directory.
class ProxyHost : public ListingHost {
public:
    std::map<std::string, std::string> pages;
    std::unique_ptr<ListingStream> OpenListing(const std::string&) override { return nullptr; }
    std::shared_ptr<DirCache> GetDirCache(const std::string& path) override {
        auto cache = MakeDirCache(this, path);
        cache->setcache(pages[path]);
        cache->complete.store(DirCache::kComplete);
        return cache;
    }
    int CheckCwd(const std::string&) override { return 200; }
    ListingKind GetListingKind() const override { return ListingKind::Html; }
};

class ProxyListing : public testing::Test {
protected:
    std::unique_ptr<SquidProxy> squid;
    std::unique_ptr<FtpTestServer> ftp;

    void SetUp() override {
        SetTraceLevel(0);
        squid = SquidProxy::Start();
        if (!squid) TW_SKIP_WITHOUT_PEER() << SquidProxy::LastError();
        ftp = FtpTestServer::Start(ftptest::ServerKind::PyFtpd);
        if (!ftp) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        ftp->WriteFile("a.txt", "hello");
        ftp->WriteFile("with blank.bin", std::string(5000, 'b'));
        ftp->WriteFile("sub dir/inner.txt", "in");
    }
    void TearDown() override { SetTraceLevel(kDefaultTraceLevel); }

    // The page the proxy answers for a directory, through an FTP connection
    // of an HTTP proxy host.
    std::string Page(const std::string& directory) {
        HostOptions o;
        o.proxyHost = "127.0.0.1";
        o.proxyPort = squid->Port();
        o.timeoutSec = 30;
        auto* host = MakeItem<ConnectionHost>(kHostHttpProxy, "127.0.0.1", ftp->Port(), o).release();
        auto* c = MakeItem<FtpConnection>(host, "127.0.0.1", ftp->Port(), ftp->User(), ftp->Password(), false).release();
        std::string page;
        if (c->OpenListing(directory) == 0) {
            char buffer[4096];
            TransferResult n;
            while ((n = c->Read(buffer, sizeof buffer)).MovedBytes()) page.append(buffer, size_t(n.bytes));
            if (n != TransferResult::Complete(200)) page.clear();
        }
        c->Unlock();
        host->Unlock();
        return page;
    }
};

TEST_F(ProxyListing, SquidPagesGiveTheServersEntries) {
    ProxyHost host;
    host.pages["/"] = Page("/");
    ASSERT_NE(host.pages["/"].find("a.txt"), std::string::npos) << host.pages["/"].substr(0, 500);
    host.pages["/sub%20dir/"] = Page("/sub dir/");

    std::map<std::string, DirEntry> entries;
    auto root = MakeFtpDirectory(host, "/", true);
    DirEntry entry;
    while (root->NextEntry(entry) == 0) entries[std::string(entry.Name())] = entry;
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(entries.count("a.txt"));
    EXPECT_FALSE(entries["a.txt"].IsDirectory());
    EXPECT_GE(entries["a.txt"].size, 5u);  // shown in kilobytes, rounded up
    ASSERT_TRUE(entries.count("with blank.bin"));
    EXPECT_GE(entries["with blank.bin"].size, 5000u);
    ASSERT_TRUE(entries.count("sub dir"));
    EXPECT_TRUE(entries["sub dir"].IsDirectory());

    auto sub = MakeFtpDirectory(host, "/sub%20dir/", true);
    ASSERT_EQ(sub->NextEntry(entry), 0);
    EXPECT_EQ(entry.Name(), "inner.txt");
    EXPECT_NE(sub->NextEntry(entry), 0);
}

}  // namespace
