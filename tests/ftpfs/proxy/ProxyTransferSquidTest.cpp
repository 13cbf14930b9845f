// FtpConnection on an HTTP proxy host through Debian's squid, whose FTP
// gateway reaches a pyftpdlib server: reads (also at an offset), writes read
// back, uploads that must end, and credentials that the URL must encode.
// Both peers run on loopback; the tests are skipped where either is missing.
#include "ftpfs/ftp/FtpConnection.h"

#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/SquidProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::ServerKind;
using ftptest::SquidProxy;

namespace {

// The generator is seeded, so a size and seed give the same content in each run and a failure can
// be repeated. Zero bytes and line ends can occur in it, so a transfer that treats the data as
// text would show up in the comparison.
std::string Bytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = char(random());
    return out;
}

// Both peers are static and shared by the suite, because starting them is slow compared with a
// test. The connection host is made anew for each test from their ports.
class SquidTransfer : public ::testing::Test {
protected:
    static inline std::unique_ptr<FtpTestServer> ftp;
    static inline std::unique_ptr<SquidProxy> squid;
    static inline std::string skipReason;

    // The FTP server is started after squid is up. Where either fails, its pointer stays null and
    // skipReason keeps the text that SetUp reports for each test.
    static void SetUpTestSuite() {
        squid = SquidProxy::Start();
        if (!squid) {
            skipReason = SquidProxy::LastError();
            return;
        }
        ftp = FtpTestServer::Start(ServerKind::PyFtpd);
        if (!ftp) skipReason = FtpTestServer::LastError();
    }
    static void TearDownTestSuite() {
        squid.reset();
        ftp.reset();
    }
    void SetUp() override {
        if (!squid || !ftp) TW_SKIP_WITHOUT_PEER() << skipReason;
        unsetenv("FTPPASSWORD");
        HostOptions o;
        o.timeoutSec = 30;
        o.proxyHost = "127.0.0.1";
        o.proxyPort = squid->Port();
        // release() takes the host out of its owner, so the fixture holds it by a plain pointer
        // and TearDown gives it back with Unlock.
        host = MakeItem<ConnectionHost>(kHostHttpProxy, "127.0.0.1", ftp->Port(), o).release();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no host was made.
        if (host) host->Unlock();
    }

    // The address and port given here are those of the FTP server; the way through squid comes
    // from the host's options. The result is a plain pointer, which the tests put into an Owned at
    // once.
    FtpConnection* Connect(const std::string& user = "test", const std::string& password = "secret") {
        auto* c = MakeItem<FtpConnection>(host, "127.0.0.1", ftp->Port(), user, password, false).release();
        return c;
    }
    // The file from position on, read through the proxy; rc the open's answer.
    static std::string ReadFile(FtpConnection& c, const std::string& path, int64_t position, uint32_t& rc,
                                TransferResult& last) {
        std::string out;
        rc = c.OpenFile(path, position, kOpenRead);
        // A failed open leaves last as the caller passed it, so rc has to be looked at first.
        if (rc != 0) return out;
        char buffer[8192];
        while ((last = c.Read(buffer, sizeof buffer)).MovedBytes()) out.append(buffer, size_t(last.bytes));
        return out;
    }
    // Writes the bytes as a new file: CloseTransfer's result (or the open's error).
    static int WriteFile(FtpConnection& c, const std::string& path, const std::string& bytes, int64_t declared) {
        // Errors come back negated, which keeps them apart from a 2xx result: an open that answers
        // 550 gives -550.
        if (uint32_t rc = c.OpenFile(path, 0, kOpenWrite, declared); rc != 0) return -int(rc);
        size_t done = 0;
        while (done < bytes.size()) {
            // Write may take less than it is offered, so the next piece starts after the bytes it
            // reports. If each piece is taken whole, 70000 bytes go out as 17 pieces of 4096 and a
            // last one of 368.
            const TransferResult r = c.Write(bytes.data() + done, int(std::min<size_t>(bytes.size() - done, 4096)));
            // Without a reply code there is nothing to negate, and -1 stands for the failure.
            if (!r.MovedBytes()) return r.reply > 0 ? -r.reply : -1;
            done += size_t(r.bytes);
        }
        return c.CloseTransfer();
    }

    QuietTraces quiet;
    ConnectionHost* host = nullptr;
};

TEST_F(SquidTransfer, ReadsAWholeFileAndFromAnOffset) {
    const std::string content = Bytes(200000, 1);
    ftp->WriteFile("dir/data.bin", content);
    Owned<FtpConnection> c(Connect());
    // The start, a place inside the file and its last byte: at 199999 of 200000 just one byte must
    // arrive. All three reads use the same connection, so each has to leave it fit for the next.
    for (int64_t position : {int64_t(0), int64_t(54321), int64_t(199999)}) {
        uint32_t rc = 1;
        TransferResult last;
        std::string got = ReadFile(*c.p, "/dir/data.bin", position, rc, last);
        ASSERT_EQ(rc, 0u) << position;
        // The code at the end is the proxy's HTTP status 200, not the 226 of an FTP server.
        EXPECT_EQ(last, TransferResult::Complete(200)) << position;
        // A plain truth check keeps a failure from printing up to 200000 binary bytes; the length
        // is enough to tell a short read from a wrong one.
        EXPECT_TRUE(got == content.substr(size_t(position))) << position << ": " << got.size() << " bytes";
        EXPECT_EQ(c->State(), kConnInUse);
    }
}

TEST_F(SquidTransfer, MissingFileFailsTheOpen) {
    Owned<FtpConnection> c(Connect());
    EXPECT_EQ(c->OpenFile("/no such file.bin", 0, kOpenRead), kFtpConnectFailed);
    EXPECT_TRUE(c->Path().empty());
}

TEST_F(SquidTransfer, WritesANewFileThatReadsBack) {
    const std::string content = Bytes(70000, 2);
    Owned<FtpConnection> c(Connect());
    auto start = std::chrono::steady_clock::now();
    int result = WriteFile(*c.p, "/new file.bin", content, int64_t(content.size()));
    EXPECT_TRUE(result >= 200 && result <= 299) << result;
    // The limit is half of the 30 seconds set in SetUp, so an upload that ended by running into
    // that time-out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the upload must end";
    EXPECT_EQ(c->Error(), 0u);
    // This looks at the file on the server's disk, without the proxy. The read below then takes
    // the way back through squid.
    EXPECT_TRUE(ftp->ReadFile("new file.bin") == content);
    uint32_t rc = 1;
    TransferResult last;
    EXPECT_TRUE(ReadFile(*c.p, "/new file.bin", 0, rc, last) == content);
    EXPECT_EQ(rc, 0u);
}

TEST_F(SquidTransfer, UploadOfUnknownLengthEndsWithoutClaimingSuccess) {
    // squid takes no request body without a length; the sending side is
    // shut down, so the refusal arrives at once instead of after the
    // time-out, and it is no success.
    Owned<FtpConnection> c(Connect());
    auto start = std::chrono::steady_clock::now();
    int result = WriteFile(*c.p, "/unsized.bin", "some bytes", -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // A negated error and a reply outside 2xx both pass, since the test does not fix how the
    // refusal is reported.
    EXPECT_FALSE(result >= 200 && result <= 299) << result;
    EXPECT_EQ(c->State(), kConnInUse);
}

TEST_F(SquidTransfer, CredentialsThatNeedEncodingReachTheRightHost) {
    // "@", "/", "#" and ":" in the raw URL would name another host or path.
    const std::string content = Bytes(3000, 3);
    ftp->WriteFile("odd.bin", content);
    // This login is the second account in the pyftpdlib script, so the read succeeds only if both
    // texts arrive there unchanged after decoding.
    Owned<FtpConnection> c(Connect("u@x/#", "p@ss:/#?"));
    uint32_t rc = 1;
    TransferResult last;
    EXPECT_TRUE(ReadFile(*c.p, "/odd.bin", 0, rc, last) == content);
    EXPECT_EQ(rc, 0u);
    // The same user with another password must be refused, which shows that the password is really
    // checked for this file.
    Owned<FtpConnection> wrong(Connect("u@x/#", "wrong"));
    EXPECT_NE(wrong->OpenFile("/odd.bin", 0, kOpenRead), 0u);
}

TEST_F(SquidTransfer, ListingIsTheProxysPage) {
    ftp->WriteFile("listed/a.bin", "a");
    // The space in the name makes the encoded form in the page differ from the plain one.
    ftp->WriteFile("listed/b c.bin", "bc");
    Owned<FtpConnection> c(Connect());
    ASSERT_EQ(c->OpenListing("/listed/"), 0u);
    std::string page;
    char buffer[4096];
    TransferResult n;
    while ((n = c->Read(buffer, sizeof buffer)).MovedBytes()) page.append(buffer, size_t(n.bytes));
    EXPECT_EQ(n, TransferResult::Complete(200));
    EXPECT_NE(page.find("a.bin"), std::string::npos) << page.substr(0, 400);
    // The encoded name is what a link carries, so finding it shows that the page is the proxy's
    // HTML and not a raw FTP listing.
    EXPECT_NE(page.find("b%20c.bin"), std::string::npos) << page.substr(0, 400);
}

}  // namespace
