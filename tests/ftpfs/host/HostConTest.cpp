// A host's pool, known directories and listing cache against real servers
// (pyftpdlib always, vsftpd where it runs).
#include "ftpfs/directory/DirectoryChanges.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/host/HostCon.h"
#include "tests/ftpfs/host/HostTestSupport.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace skiffd;
using namespace std::chrono_literals;
using ftptest::FtpTestServer;
using ftptest::ServerKind;

namespace {

// These tests call the host object directly, without a daemon or a drive letter. Each makes its
// own hosts, mostly with a connection limit chosen so that it can tell which connection is used or
// who has to wait.
class HostConServers : public testing::TestWithParam<ServerKind> {
protected:
    std::unique_ptr<FtpTestServer> server;
    std::string base;  // the writable base directory, without a trailing '/' ("" for the root)

    void SetUp() override {
        server = FtpTestServer::Start(GetParam());
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        // The path of "x" ends in "/x", so cutting two characters leaves the base: "/srv/x"
        // becomes "/srv", and "/x" becomes "". Tests can then append "/name" in both cases.
        base = server->RemotePath("x");
        base.resize(base.size() - 2);
    }

    // The server is given by its address, so no name has to be looked up. The limit is the most
    // connections the pool may open.
    HostConPtr MakeHost(int limit, bool returnToStart = false, const std::string& startDirectory = "") {
        HostConArgs a;
        a.name = "X:";
        a.options.passive = true;
        a.options.timeoutSec = 30;
        a.maxConnections = limit;
        a.returnToStart = returnToStart;
        a.startDirectory = startDirectory;
        a.host = "127.0.0.1";
        a.port = server->Port();
        a.user = server->User();
        a.password = server->Password();
        return MakeItem<HostCon>(a);
    }
    // The reply to PWD on a connection.
    static std::string Pwd(FtpConnection* c) {
        c->SendCommand("PWD", true, true);
        return std::string(c->Control()->Reply());
    }
};

TEST_P(HostConServers, LimitedPoolWaitsForAReturnedConnection) {
    hosttest::TraceCapture trace(0);  // the limit line is written whatever the level
    HostConPtr host = MakeHost(2);
    FtpConnection* first = host->TakeConnection();
    FtpConnection* second = host->TakeConnection();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->State(), kConnInUse);
    EXPECT_EQ(host->ConnectionsMade(), 2);

    // The third request has to run on a thread of its own, because it blocks until a connection
    // comes back.
    auto third = std::async(std::launch::async, [&] { return host->TakeConnection(); });
    EXPECT_EQ(third.wait_for(300ms), std::future_status::timeout);
    EXPECT_GE(trace.Count("Cant create connection: limit reached. Awaiting for connection to free"), 1u);
    // Only the second connection is returned while the first stays in use, so the waiting request
    // must get exactly that one, and the number of connections made must stay at 2.
    host->PutConnection(second);
    ASSERT_EQ(third.wait_for(20s), std::future_status::ready);
    FtpConnection* got = third.get();
    EXPECT_EQ(got, second);
    EXPECT_EQ(host->ConnectionsMade(), 2);
    host->PutConnection(first);
    host->PutConnection(got);
    EXPECT_EQ(host->IdleCount(), 2);
}

TEST_P(HostConServers, FileRequestsTakeThePoolsConnections) {
    HostConPtr host = MakeHost(2);
    // Services() is typed as the directory side of the host. File requests get to the pool by
    // casting that same object to FileHost, so the cast failing would cut them off from it.
    DirectoryHost* resolved = &host->Services();  // what a resolved path carries
    auto* files = dynamic_cast<FileHost*>(resolved);
    ASSERT_TRUE(files);
    FtpConnection* c = files->TakeFileConnection();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->State(), kConnInUse);
    EXPECT_TRUE(c->Control());
    // The request may have started a second connection meanwhile: wait for it.
    for (int i = 0; i < 2000 && host->IdleCount() < host->ConnectionsMade() - 1; ++i) std::this_thread::sleep_for(5ms);
    // The count is read only once the other connections are idle, so the rise by one comes from
    // the returned connection alone: from 1 to 2 if two were made, from 0 to 1 if only one was.
    const int idle = host->IdleCount();
    files->PutFileConnection(c);
    EXPECT_EQ(host->IdleCount(), idle + 1);
    EXPECT_EQ(c->State(), kConnIdle);
}

TEST_P(HostConServers, ReturnToStartDirectorySendsCwdOnReturn) {
    server->WriteFile("sub/a.txt", "a");
    for (bool returnToStart : {true, false}) {
        // With a limit of 1, the connection taken below is the one that made the listing, so its
        // current directory shows what happened when it was returned.
        HostConPtr host = MakeHost(1, returnToStart, base);
        ASSERT_TRUE(host->GetDirCache(base + "/sub/"));  // the listing changes directory
        FtpConnection* c = host->TakeConnection();
        ASSERT_TRUE(c);
        std::string pwd = Pwd(c);
        // The reply to PWD puts the path in quotes. Matching the closing quote as well keeps the
        // start directory from being found inside the longer path of "sub". An empty base stands
        // for the root, "/".
        std::string start = "\"" + (base.empty() ? std::string("/") : base) + "\"";
        if (returnToStart)
            EXPECT_NE(pwd.find(start), std::string::npos) << pwd;
        else
            EXPECT_NE(pwd.find("sub"), std::string::npos) << pwd;
        host->PutConnection(c);
    }
}

TEST_P(HostConServers, KnownDirectoriesAreExactAndForgotten) {
    server->WriteFile("a/b/f.txt", "f");
    server->WriteFile("ab/f.txt", "f");
    HostConPtr host = MakeHost(2);
    // "/ab" begins with the same text as "/a" but does not lie below it. Forgetting "/a" must take
    // "/a/b" along and leave "/ab" known, so comparing bare prefixes would not do.
    for (const char* d : {"/a", "/a/b", "/ab"}) {
        // 250 is the server's own reply to the first check. The second check gives 200, which
        // marks an answer from memory.
        EXPECT_EQ(host->CheckCwd(base + d), 250) << d;
        EXPECT_TRUE(host->KnowsDirectory(base + d)) << d;
        EXPECT_EQ(host->CheckCwd(base + d), 200) << d;  // from the cwdlist
    }
    EXPECT_NE(host->CheckCwd(base + "/A"), 200);  // another directory on a case-sensitive server
    EXPECT_FALSE(host->KnowsDirectory(base + "/A"));
    host->ForgetDirectory(base + "/a");
    EXPECT_FALSE(host->KnowsDirectory(base + "/a"));
    EXPECT_FALSE(host->KnowsDirectory(base + "/a/b"));
    EXPECT_TRUE(host->KnowsDirectory(base + "/ab"));
}

TEST_P(HostConServers, ForgettingNeverWaitsForACheckThatWaitsForAConnection) {
    server->WriteFile("d/f.txt", "f");
    HostConPtr host = MakeHost(1);
    FtpConnection* held = host->TakeConnection();  // a move in progress holds the only one
    ASSERT_TRUE(held);
    auto check = std::async(std::launch::async, [&] { return host->CheckCwd(base + "/d"); });
    // The check cannot finish while the only connection is held, which sets up the situation for
    // the next step.
    EXPECT_EQ(check.wait_for(200ms), std::future_status::timeout);
    // The directory forgotten has nothing to do with the one being checked. It would still hang if
    // the check kept the list of known directories locked while waiting for its connection.
    auto forget = std::async(std::launch::async, [&] { host->ForgetDirectory(base + "/old"); });
    EXPECT_EQ(forget.wait_for(10s), std::future_status::ready);
    // The returned connection lets the check go on, and it ends with the server's reply.
    host->PutConnection(held);
    EXPECT_EQ(check.get(), 250);
}

TEST_P(HostConServers, RemovedDirectoryIsNoLongerKnown) {
    server->WriteFile("gone/f.txt", "f");
    HostConPtr host = MakeHost(2);
    ASSERT_EQ(host->CheckCwd(base + "/gone"), 250);
    // Both removals go through the services of the same host, since that is how it learns that the
    // directory is gone. The file is deleted first to leave the directory empty.
    ASSERT_EQ(DeleteRemoteFile(host->Services(), base + "/gone/f.txt"), 0u);
    ASSERT_EQ(RemoveRemoteDirectory(host->Services(), base + "/gone"), 0u);
    EXPECT_FALSE(host->KnowsDirectory(base + "/gone"));
    // A 200 would mean that the removed directory was still answered from memory.
    EXPECT_NE(host->CheckCwd(base + "/gone"), 200);
}

TEST_P(HostConServers, CachedListingAnswersAtOnceAndARefreshOfADeletedEntryIsDiscarded) {
    // Level 1 is needed here to get the line about the discarded reload into the log.
    hosttest::TraceCapture trace(1);
    server->WriteFile("dir/one.txt", "1");
    HostConPtr host = MakeHost(1);
    const std::string dir = base + "/dir/";
    auto loaded = host->GetDirCache(dir);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->text().find("one.txt"), std::string::npos);

    // Holding the only connection keeps the background reload waiting.
    FtpConnection* held = host->TakeConnection();
    ASSERT_TRUE(held);
    // The second request hands out the same entry and starts a reload, which now waits for the
    // held connection. The entry has to be dropped before that connection is returned; otherwise
    // the reload could finish first and find its entry still there.
    auto again = host->GetDirCache(dir);
    EXPECT_EQ(again, loaded);  // answered from memory
    EXPECT_EQ(again->state.load(), DirCache::kRefreshing);
    // A change in the directory drops the entry meanwhile.
    host->InvalidateDirCache(dir);
    host->PutConnection(held);
    // The reload writes its line and ends in the background, so the log and the cache are only
    // looked at after this wait.
    host->Caches()->WaitForRefreshes();
    EXPECT_EQ(trace.Count("Cant find dir to replace (May be deleted after some write op)"), 1u);
    EXPECT_FALSE(host->Caches()->Contains(dir));
}

TEST_P(HostConServers, BackgroundRefreshServesTheNextRequest) {
    server->WriteFile("dir/one.txt", "1");
    HostConPtr host = MakeHost(2);
    const std::string dir = base + "/dir/";
    ASSERT_TRUE(host->GetDirCache(dir));
    server->WriteFile("dir/two.txt", "2");
    auto cached = host->GetDirCache(dir);  // starts the reload
    // The reload only serves later requests: this one still gets the old text, without the file
    // just written.
    EXPECT_EQ(cached->text().find("two.txt"), std::string::npos);
    host->Caches()->WaitForRefreshes();
    auto fresh = host->GetDirCache(dir);
    EXPECT_NE(fresh->text().find("two.txt"), std::string::npos);
    // The last request may have started a reload too. It is waited for here, while the host and
    // the server still exist.
    host->Caches()->WaitForRefreshes();
}

TEST_P(HostConServers, TheHundredAndFirstDirectoryDropsTheLeastRecentlyUsed) {
    // The loop runs up to and including 100, which makes 101 directories, one more than the cache
    // keeps.
    for (int i = 0; i <= 100; ++i) server->WriteFile("d" + std::to_string(i) + "/f", "");
    HostConPtr host = MakeHost(3);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(host->GetDirCache(base + "/d" + std::to_string(i) + "/"));
    host->Caches()->WaitForRefreshes();
    // Asking for d0 again moves it to the recent end. Loading d100 then drops d1, while d2, the
    // next oldest, stays, which shows that just one entry had to go.
    ASSERT_TRUE(host->GetDirCache(base + "/d0/"));  // now the most recent one; d1 is the oldest
    host->Caches()->WaitForRefreshes();
    ASSERT_TRUE(host->GetDirCache(base + "/d100/"));
    host->Caches()->WaitForRefreshes();
    EXPECT_EQ(host->Caches()->Count(), 100u);
    EXPECT_TRUE(host->Caches()->Contains(base + "/d0/"));
    EXPECT_FALSE(host->Caches()->Contains(base + "/d1/"));
    EXPECT_TRUE(host->Caches()->Contains(base + "/d2/"));
}

INSTANTIATE_TEST_SUITE_P(Servers, HostConServers, testing::Values(ServerKind::PyFtpd, ServerKind::Vsftpd), hosttest::KindName);

}  // namespace
