// Attaching through the daemon's pipe with a real pipe client: the new host
// is announced to every monitor, and its properties hold its login without
// the password.
#include "ftpfs/host/AttachHost.h"
#include "ftpfs/host/DriveTable.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/host/HostTestSupport.h"
#include "ftpfs/ipc/IpcServer.h"
#include "tests/ftpfs/support/PipeMonitor.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::PipeMonitor;

namespace {

const char* kPipe = "\\PIPE\\SKIFF\\HOSTTEST";

// The pipe server runs in the test process, so a test can compare what a client reads from the
// pipe with the host in the drive table.
class IpcAttach : public testing::Test {
protected:
    std::string dir;
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<IpcServer> ipc;

    void SetUp() override {
        server = FtpTestServer::Start(ftptest::ServerKind::PyFtpd);
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        std::string pattern = (std::filesystem::temp_directory_path() / "skiff-host-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the name is copied to dir only afterwards. If the
        // test is skipped or this fails, dir stays empty, and TearDown then removes nothing.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The runtime directory and the registries are set up before the pipe server is made.
        setenv("TW_RUNTIME_DIR", dir.c_str(), 1);
        SetTraceToStdout(false);
        CreateRegistries();
        ipc = std::make_unique<IpcServer>(kPipe);
        // The handler is set before the server starts, so that the first attach request already
        // finds it.
        ipc->SetAttachHandler([](const std::string& device, const std::string& parameter) {
            return AttachHost(device, parameter);
        });
        ipc->Start();
    }
    void TearDown() override {
        // The pipe server goes first, so that no client can attach a drive while the drives are
        // being detached.
        ipc.reset();
        DetachAllDrives();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    // The property's answer: the message of that property between start
    // and end (announcements of the pool's connections may come between).
    std::string Property(PipeMonitor& m, int32_t number, uint32_t host, uint32_t property) {
        m.Send(EncodeIpcRequest({number, kReqGetProperty, kTypeHostCon, host, property}));
        // The first 12 characters are what the answers for one property of one object have in
        // common, whatever the value, so a message without a value serves as the pattern. If no
        // message fits, the result is an empty string.
        const std::string head = EncodePropNone({kTypeHostCon, host}, property).substr(0, 12);
        for (const std::string& message : m.Answer(number))
            if (message.compare(0, head.size(), head) == 0) return message;
        return {};
    }
};

TEST_F(IpcAttach, AttachThroughThePipe) {
    // Two clients are needed: one sends the request, and the other only listens. Both must be
    // connected before the attach, or the listener could miss the announcement.
    PipeMonitor asking(kPipe), watching(kPipe);
    ASSERT_TRUE(asking.Open());
    ASSERT_TRUE(watching.Open());
    while (ipc->ClientCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::string parameter = hosttest::Parameter(
        {"PA", "S=/"}, "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password());
    asking.Send(EncodeAttachRequest(5, "X:", parameter));
    std::vector<std::string> answer = asking.Answer(5);
    ASSERT_GE(answer.size(), 3u);
    EXPECT_EQ(answer.front(), EncodeReqStart(5));
    // Announcements of the pool's connections may come between the done
    // and the end: the done is found among them.
    EXPECT_NE(std::find(answer.begin(), answer.end(), EncodeReqDone(0)), answer.end());
    HostConPtr host = LockDriveHost(DriveIndex('X'));
    ASSERT_TRUE(host);
    // The message can only be built now, because the new host's number becomes known through the
    // drive table.
    const std::string created = EncodeNewObject({kTypeHostCon, host->Id()});
    EXPECT_NE(std::find(answer.begin(), answer.end(), created), answer.end());
    // The other monitor hears of the new host too.
    bool seen = false;
    // The assignment inside the condition is intended: seen takes the result of the comparison.
    // The loop ends at the match or once nothing arrives for five seconds.
    while (auto message = watching.Next(std::chrono::seconds(5)))
        if ((seen = *message == created)) break;
    EXPECT_TRUE(seen);

    IpcObject self{kTypeHostCon, host->Id()};
    // The address shows "****" where the password was.
    std::string url = "ftp://" + server->User() + ":****@127.0.0.1:" + std::to_string(server->Port()) + "/";
    EXPECT_EQ(Property(asking, 6, host->Id(), 1), EncodePropText(self, 1, url));
    EXPECT_EQ(Property(asking, 7, host->Id(), 3), EncodePropText(self, 3, "X:"));
    // Property 4 is the parent. A host attached directly to a drive letter has none, so the object
    // is empty; the next test shows it filled in for a sub-host.
    EXPECT_EQ(Property(asking, 8, host->Id(), 4), EncodePropObject(self, 4, {}));
    EXPECT_EQ(Property(asking, 9, host->Id(), 5), EncodePropInt(self, 5, kHostFtpServer));

    // A drive already attached.
    asking.Send(EncodeAttachRequest(10, "X:", parameter));
    // A refused attach has the same form of answer as a successful one. Only the code in the done
    // message tells them apart, here 15.
    answer = asking.Answer(10);
    ASSERT_GE(answer.size(), 3u);
    EXPECT_NE(std::find(answer.begin(), answer.end(), EncodeReqDone(15)), answer.end());
}

TEST_F(IpcAttach, SubHostsOfAMetaDriveOnThePipe) {
    PipeMonitor m(kPipe);
    ASSERT_TRUE(m.Open());
    // The hosts are attached by direct calls, as only the questions go over the pipe here. The
    // META drive must come first, because the sub-host is made below it.
    ASSERT_EQ(AttachHost("M:", std::string(kMetaHostMark)), 0u);
    std::string login = "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() + ";" + server->Password();
    ASSERT_EQ(AttachHost("M:\\one", login), 0u);
    HostConPtr meta = LockDriveHost(DriveIndex('M'));
    ASSERT_TRUE(meta);
    HostConPtr sub = meta->LockSubHostAt(0);
    ASSERT_TRUE(sub);
    IpcObject metaObject{kTypeHostCon, meta->Id()};
    IpcObject subObject{kTypeHostCon, sub->Id()};
    // Number 2 is the collection of sub-hosts. The single sub-host is expected in it at index 0,
    // the same index LockSubHostAt uses.
    m.Send(EncodeIpcRequest({3, kReqEnumerate, kTypeHostCon, meta->Id(), 2}));
    std::vector<std::string> answer = m.Answer(3);
    auto item = EncodeGetColItem(metaObject, 2, 0, subObject);
    EXPECT_NE(std::find(answer.begin(), answer.end(), item), answer.end());
    EXPECT_EQ(Property(m, 4, meta->Id(), 1), EncodePropText(metaObject, 1, "Meta drive"));
    EXPECT_EQ(Property(m, 5, sub->Id(), 4), EncodePropObject(subObject, 4, metaObject));
    EXPECT_EQ(Property(m, 6, sub->Id(), 3), EncodePropText(subObject, 3, "one"));
    std::string url = Property(m, 7, sub->Id(), 1);
    // The sub-host was given its login when it was attached, yet its address must not contain the
    // password.
    EXPECT_EQ(url.find(server->Password()), std::string::npos);
}

}  // namespace
