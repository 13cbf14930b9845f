// FtpConnection against real FTP servers, in passive and active mode.
#include "ftpfs/ftp/FtpConnection.h"

#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/net/NetTestUtil.h"

#include <gtest/gtest.h>
#include <random>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::ServerKind;

namespace {

// One way to run every test: the server program to start, and whether data connections are passive
// (the client connects to the server) or active (the server connects back).
struct Mode {
    ServerKind kind;
    bool passive;
};

// gtest allows only letters, digits and underscores in a parameter name, so hyphens are dropped. A
// server called "a-b" gives "ab_passive" or "ab_active".
std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    std::string name = ftptest::ServerName(info.param.kind);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name + (info.param.passive ? "_passive" : "_active");
}

// The same seed gives the same bytes on every run, so a failure can be repeated. Random bytes
// include CR, LF and NUL, so a transfer that translated line ends or stopped at a zero would show
// up as a difference.
std::string Binary(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = char(rng() & 0xFF);
    return s;
}

class Servers : public testing::TestWithParam<Mode> {
protected:
    // Declared first and so destroyed last: traces are still off while the server is torn down.
    QuietTraces quiet;
    std::unique_ptr<FtpTestServer> server;
    // A raw pointer that carries one reference, taken in SetUp and given back in TearDown. It
    // stays null if SetUp stops early.
    ConnectionHost* host = nullptr;

    void SetUp() override {
        server = FtpTestServer::Start(GetParam().kind);
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        HostOptions o;
        o.passive = GetParam().passive;
        o.timeoutSec = 30;
        host = MakeItem<ConnectionHost>(kHostFtpServer, "127.0.0.1", server->Port(), o).release();
    }
    // gtest calls TearDown after a skipped or failed SetUp too, hence the null check. The server
    // goes later, with the fixture's members.
    void TearDown() override {
        if (host) host->Unlock();
    }
    // The caller wraps the result in Owned, which takes over the creator's reference. A failed
    // login shows as a null Control(), with the cause in Error().
    FtpConnection* Connect(const std::string& password) {
        return new FtpConnection(host, "127.0.0.1", server->Port(), server->User(), password, true);
    }
    // Reads until a call moves no bytes and hands that final result to the caller. A transfer that
    // breaks off also returns what was read so far, so only `last` tells it from a normal end.
    // ASSERT macros cannot be used here, because they need a void function.
    std::string ReadAll(FtpConnection& c, TransferResult& last) {
        std::string out;
        std::vector<char> buf(65536);
        for (;;) {
            const TransferResult r = c.Read(buf.data(), int(buf.size()));
            if (!r.MovedBytes()) {
                last = r;
                return out;
            }
            out.append(buf.data(), size_t(r.bytes));
        }
    }
    void WriteAll(FtpConnection& c, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // The offset advances by what the call reports, which may be less than was offered. At
            // best 100000 bytes go out as 65536 and then 34464.
            const TransferResult r = c.Write(data.data() + done, int(std::min<size_t>(data.size() - done, 65536)));
            // A failure leaves only this helper; the calling test runs on to its own checks.
            ASSERT_TRUE(r.MovedBytes()) << testing::PrintToString(r);
            done += size_t(r.bytes);
        }
    }
};

}  // namespace

TEST_P(Servers, DownloadsAWholeFileAndEndsWith226) {
    // Needs at least eleven reads, as ReadAll asks for 65536 bytes at a time.
    std::string content = Binary(700000, 1);
    server->WriteFile("big.bin", content);
    Owned<FtpConnection> c(Connect(server->Password()));
    ASSERT_NE(c->Control(), nullptr) << c->Error();
    ASSERT_EQ(c->OpenFile(server->RemotePath("big.bin"), 0, kOpenRead), 0u);
    TransferResult last;
    // Compared inside EXPECT_TRUE so that a mismatch does not print 700000 bytes.
    EXPECT_TRUE(ReadAll(*c.p, last) == content);
    EXPECT_EQ(last, TransferResult::Complete(226));
    EXPECT_EQ(c->Bytes(), int64_t(content.size()));
}

TEST_P(Servers, RestartsAtAPosition) {
    std::string content = Binary(50000, 2);
    server->WriteFile("rest.bin", content);
    Owned<FtpConnection> c(Connect(server->Password()));
    ASSERT_EQ(c->OpenFile(server->RemotePath("rest.bin"), 12345, kOpenRead), 0u);
    EXPECT_EQ(c->RestState(), 1);
    TransferResult last;
    // The server must skip the first 12345 bytes and send the remaining 37655.
    EXPECT_TRUE(ReadAll(*c.p, last) == content.substr(12345));
    EXPECT_EQ(last, TransferResult::Complete(226));
}

TEST_P(Servers, StoresAndAppends) {
    std::string first = Binary(100000, 3), second = Binary(30000, 4);
    Owned<FtpConnection> c(Connect(server->Password()));
    ASSERT_EQ(c->OpenFile(server->RemotePath("up.bin"), 0, kOpenWrite), 0u);
    WriteAll(*c.p, first);
    // Closing the data connection marks the end of an FTP upload, and 226 is the server's answer
    // that it has the file. The append waits for it, as it counts on 100000 bytes being there.
    EXPECT_EQ(c->CloseTransfer(), 226);
    ASSERT_EQ(c->OpenFile(server->RemotePath("up.bin"), int64_t(first.size()), kOpenAppend), 0u);
    WriteAll(*c.p, second);
    EXPECT_EQ(c->CloseTransfer(), 226);
    EXPECT_TRUE(server->ReadFile("up.bin") == first + second);
}

// A file's upload hands a whole record to the data connection at once.
TEST_P(Servers, WriteAllSendsALargePieceWhole) {
    const std::string content = Binary(1 << 20, 5);
    Owned<FtpConnection> c(Connect(server->Password()));
    ASSERT_EQ(c->OpenFile(server->RemotePath("whole.bin"), 0, kOpenWrite), 0u);
    // This is the connection's own WriteAll, not the fixture's helper: one call must take all
    // 1048576 bytes, sixteen times the helper's largest piece.
    EXPECT_EQ(c->WriteAll(content.data(), int(content.size())), TransferResult::Moved(int(content.size())));
    EXPECT_EQ(c->Bytes(), int64_t(content.size()));
    EXPECT_EQ(c->CloseTransfer(), 226);
    EXPECT_TRUE(server->ReadFile("whole.bin") == content);
}

TEST_P(Servers, ListsWithListAndNlst) {
    server->WriteFile("dir/one.txt", "1");
    server->WriteFile("dir/two.txt", "22");
    for (int kind : {1, 3}) {
        // Set before the connection is made, so each kind is tried on a connection of its own.
        // Only the names are checked below, because the layout of a LIST line differs between
        // servers.
        host->MutableOptions().listingKind = kind;
        Owned<FtpConnection> c(Connect(server->Password()));
        ASSERT_EQ(c->OpenListing(server->RemotePath("dir/")), 0u);
        TransferResult last;
        std::string listing = ReadAll(*c.p, last);
        EXPECT_EQ(last, TransferResult::Complete(226));
        EXPECT_NE(listing.find("one.txt"), std::string::npos) << listing;
        EXPECT_NE(listing.find("two.txt"), std::string::npos) << listing;
    }
}

TEST_P(Servers, ConnectionIsReusedForSeveralTransfers) {
    server->WriteFile("a.txt", "alpha");
    server->WriteFile("b.txt", "beta");
    Owned<FtpConnection> c(Connect(server->Password()));
    FtpControlConnection* control = c->Control();
    TransferResult last;
    for (int round = 0; round < 3; ++round) {
        // No CloseTransfer is needed in between: ReadAll has read to the end of the transfer,
        // which leaves the connection free for the next one.
        ASSERT_EQ(c->OpenFile(server->RemotePath("a.txt"), 0, kOpenRead), 0u);
        EXPECT_EQ(ReadAll(*c.p, last), "alpha");
        ASSERT_EQ(c->OpenFile(server->RemotePath("b.txt"), 0, kOpenRead), 0u);
        EXPECT_EQ(ReadAll(*c.p, last), "beta");
    }
    EXPECT_EQ(c->Control(), control);
}

TEST_P(Servers, RefusedCommandsAreEE07) {
    Owned<FtpConnection> c(Connect(server->Password()));
    EXPECT_EQ(c->OpenFile(server->RemotePath("missing.bin"), 0, kOpenRead), uint32_t(kFtpCommandRefused));
    EXPECT_EQ(c->OpenListing(server->RemotePath("no/such/dir")), uint32_t(kFtpCommandRefused));
    // The connection stays usable.
    server->WriteFile("ok.txt", "ok");
    ASSERT_EQ(c->OpenFile(server->RemotePath("ok.txt"), 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "ok");
}

// Connect() always logs in as the server's own user, so this test builds its connection by hand.
TEST_P(Servers, LoginIsRefused) {
    // Anonymous-only servers refuse every other user; the others a wrong password.
    bool anonymous = server->User() == "anonymous";
    Owned<FtpConnection> c(new FtpConnection(host, "127.0.0.1", server->Port(), anonymous ? "nosuchuser" : server->User(),
                                             anonymous ? "x" : "wrong password", true));
    EXPECT_EQ(c->Control(), nullptr);
    EXPECT_EQ(c->Error(), uint32_t(kFtpLoginFailed));
}

INSTANTIATE_TEST_SUITE_P(RealServers, Servers,
                         testing::Values(Mode{ServerKind::PyFtpd, true}, Mode{ServerKind::PyFtpd, false},
                                         Mode{ServerKind::Vsftpd, true}, Mode{ServerKind::Vsftpd, false},
                                         Mode{ServerKind::PureFtpd, true}, Mode{ServerKind::PureFtpd, false}),
                         ModeName);
