// An open remote file (FtpFile) on an HTTP proxy host through Debian's
// squid and a pyftpdlib server: the write-back declares its length, so the
// proxy stores the file; reads at any position give the right bytes.
#include "ftpfs/file/FtpFile.h"

#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/items/Item.h"
#include "tests/ftpfs/support/SquidProxy.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::SquidProxy;

namespace {

// A host that gives every file a fresh connection of an HTTP proxy host.
class ProxyFileHost : public FileHost {
public:
    ProxyFileHost(uint16_t proxyPort, uint16_t ftpPort) : ftpPort_(ftpPort) {
        HostOptions o;
        o.timeoutSec = 30;
        o.proxyHost = "127.0.0.1";
        o.proxyPort = proxyPort;
        host_ = MakeItem<ConnectionHost>(kHostHttpProxy, "127.0.0.1", ftpPort, o).release();
    }
    ~ProxyFileHost() override { host_->Unlock(); }
    FtpConnection* TakeFileConnection() override {
        auto* c = MakeItem<FtpConnection>(host_, "127.0.0.1", ftpPort_, "test", "secret", false).release();
        return c;
    }
    void PutFileConnection(FtpConnection* c) override { c->Unlock(); }
    DirectoryConnection* TakeConnection() override { return nullptr; }
    void PutConnection(DirectoryConnection*) override {}
    void InvalidateDirCache(const std::string&) override {}
    std::unique_ptr<ListingStream> OpenListing(const std::string&) override { return nullptr; }
    std::shared_ptr<DirCache> GetDirCache(const std::string& path) override { return MakeDirCache(this, path); }
    int CheckCwd(const std::string&) override { return 200; }
    ListingKind GetListingKind() const override { return ListingKind::Html; }

private:
    ConnectionHost* host_;
    uint16_t ftpPort_;
};

std::string Bytes(size_t size) {
    std::mt19937 random(7);
    std::string out(size, '\0');
    for (char& c : out) c = char(random());
    return out;
}

TEST(ProxyFile, WrittenFileIsStoredAndReadsBackAtAnyPosition) {
    QuietTraces quiet;
    auto squid = SquidProxy::Start();
    if (!squid) TW_SKIP_WITHOUT_PEER() << SquidProxy::LastError();
    auto ftp = FtpTestServer::Start(ftptest::ServerKind::PyFtpd);
    if (!ftp) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    ProxyFileHost host(squid->Port(), ftp->Port());
    const std::string content = Bytes(100000);
    {
        ItemPtr<FtpFile> file = MakeItem<FtpFile>(host, "/written.bin", 1, 1, 0, true, true);
        ASSERT_TRUE(file->HasConnection());
        for (size_t at = 0; at < content.size(); at += 30000) {
            std::string piece = content.substr(at, 30000);
            ASSERT_EQ(file->Write(piece.data(), int(piece.size())), int(piece.size()));
        }
        EXPECT_EQ(file->WriteBack(), 0) << "the proxy takes a body of declared length";
    }
    EXPECT_TRUE(ftp->ReadFile("written.bin") == content);

    ItemPtr<FtpFile> file = MakeItem<FtpFile>(host, "/written.bin", 0, 1, int64_t(content.size()), false, false);
    for (int64_t position : {int64_t(70000), int64_t(123), int64_t(99990)}) {
        file->SetPosition(position);
        std::string got(200, '\0');
        int n = file->Read(got.data(), int(got.size()));
        ASSERT_GT(n, 0) << position;
        got.resize(size_t(n));
        EXPECT_TRUE(got == content.substr(size_t(position), got.size())) << position;
    }
}

}  // namespace
