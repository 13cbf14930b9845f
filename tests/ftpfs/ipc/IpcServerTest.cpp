// The pipe server with real monitors on a real pipe: one that reads and one
// that never does.
#include "ftpfs/host/HostCon.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/protocol/IpcProtocol.h"
#include "ftpfs/ipc/IpcServer.h"
#include "tests/ftpfs/support/PipeMonitor.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"
#include "os2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace skiffd;
using namespace std::chrono_literals;

namespace {

// Runs an IpcServer in the test process and drives it through PipeMonitor clients, comparing the
// messages they read with what the Encode functions build. Changes to hosts are announced to the
// connected monitors, while an answer goes to its requester alone, framed by a start and an end
// message that carry the request's number. Tests therefore start the server, open their monitors
// and wait for ClientCount before they touch a host, so that the expected announcements have
// receivers. Each host made must be given back with Unlock, which is what brings its done message.
const char* kPipe = "\\PIPE\\SKIFF\\IPCTEST";

// A monitor of the test's pipe.
class Monitor : public ftptest::PipeMonitor {
public:
    Monitor() : PipeMonitor(kPipe) {}
};

// release() takes the new host out of its smart pointer, so the caller holds the reference and
// must end it with Unlock().
HostCon* MakeHost(const std::string& name, int port = 21) {
    auto* h = MakeItem<HostCon>(kHostFtpServer, name, port, HostOptions{}).release();
    return h;
}

// What the last argument means depends on the type: an enumeration passes the object type to list
// there and leaves the object fields 0, a property request passes the property number and names
// the object in the two fields before it.
std::string Request(int32_t number, uint16_t type, uint16_t objectType, uint32_t object, uint32_t argument) {
    return EncodeIpcRequest({number, type, objectType, object, argument});
}

class IpcServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "skiff-ipc-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, hence the mutable buffer; dir_ is
        // copied only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Must be set before Server() runs, so that the pipe belongs to this test's own directory.
        setenv("TW_RUNTIME_DIR", dir_.c_str(), 1);
        SetTraceToStdout(false);
        CreateRegistries();
    }
    void TearDown() override {
        // The server goes before its runtime directory does. In a test that has already reset it,
        // this does nothing.
        server_.reset();
        std::error_code ec;
        // With an error_code, a failed removal is not thrown, so leftovers in the temporary
        // directory do not fail a test.
        std::filesystem::remove_all(dir_, ec);
    }
    // The fixture keeps ownership and the reference is good until server_ is reset. Call it once
    // per test: a second call would construct a new server on the same pipe before the old one is
    // destroyed.
    IpcServer& Server(size_t queueBytes = IpcServer::kDefaultQueueBytes) {
        server_ = std::make_unique<IpcServer>(kPipe, queueBytes);
        server_->Start();
        return *server_;
    }
    // Polls every 2 ms for up to 20 s. The condition is tested before the clock, so one that
    // already holds returns true without a sleep. A timeout returns false and leaves it to the
    // caller whether the test stops or goes on.
    static bool WaitFor(const std::function<bool()>& condition) {
        auto end = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    std::string dir_;
    std::unique_ptr<IpcServer> server_;
};

TEST_F(IpcServerTest, EnumeratesRegistryToRequesterOnly) {
    IpcServer& server = Server();
    Monitor asking, other;
    ASSERT_TRUE(asking.Open());
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    // A braced list is evaluated from left to right, so the hosts are announced in the order a, b,
    // c that the loop below expects.
    HostCon* hosts[3] = {MakeHost("a"), MakeHost("b"), MakeHost("c")};
    for (HostCon* h : hosts) {  // both see the creations
        EXPECT_EQ(asking.Next(), EncodeNewObject({1, h->Id()}));
        EXPECT_EQ(other.Next(), EncodeNewObject({1, h->Id()}));
    }
    asking.Send(Request(42, kReqEnumerate, 0, 0, kTypeHostCon));
    std::vector<std::string> answer = asking.Answer(42);
    // Start, one item for each of the three hosts, end.
    ASSERT_EQ(answer.size(), 5u);
    EXPECT_EQ(answer[0], EncodeReqStart(42));
    std::set<uint32_t> listed;
    for (uint32_t i = 0; i < 3; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(answer[1 + i].data());
        ASSERT_EQ(answer[1 + i].size(), kMesGetColItemSize);
        EXPECT_EQ(ReadLe16(p), kMesGetColItem);
        // Offset 12 carries the item's running index, 0 to 2 here, and offset 20 the object's
        // identifier. The identifiers are gathered in a set, so the test does not depend on the
        // order in which the registry lists them.
        EXPECT_EQ(ReadLe32(p + 12), i);
        listed.insert(ReadLe32(p + 20));
    }
    EXPECT_EQ(listed, (std::set<uint32_t>{hosts[0]->Id(), hosts[1]->Id(), hosts[2]->Id()}));
    // The creations were read above, so anything arriving within these 300 ms would be a part of
    // the answer sent to the wrong monitor.
    EXPECT_EQ(other.Next(300ms), std::nullopt);
    // Copied while the references are still held, since a host must not be read after its
    // Unlock().
    uint32_t ids[3] = {hosts[0]->Id(), hosts[1]->Id(), hosts[2]->Id()};
    for (HostCon* h : hosts) h->Unlock();
    for (uint32_t id : ids) EXPECT_EQ(other.Next(), EncodeDoneObject({1, id}));
}

TEST_F(IpcServerTest, PropertiesOfHostAndLastAnnouncedValues) {
    Server();
    Monitor m;
    ASSERT_TRUE(m.Open());
    ASSERT_TRUE(WaitFor([&] { return server_->ClientCount() == 1; }));
    HostCon* h = MakeHost("ftp.example.org", 2121);
    EXPECT_EQ(m.Next(), EncodeNewObject({1, h->Id()}));
    // Property 7 is announced first because the table below asks for it again and expects the same
    // 3 back.
    AnnounceProperty(*h, 7, int64_t(3));
    EXPECT_EQ(m.Next(), EncodePropInt({1, h->Id()}, 7, 3));
    struct Case {
        uint32_t property;
        std::string expected;
    } cases[] = {
        {1, EncodePropText({1, h->Id()}, 1, "ftp://ftp.example.org:2121/")},
        {2, EncodePropNone({1, h->Id()}, 2)},
        {4, EncodePropObject({1, h->Id()}, 4, {})},
        {5, EncodePropInt({1, h->Id()}, 5, kHostFtpServer)},
        {7, EncodePropInt({1, h->Id()}, 7, 3)},
    };
    int32_t number = 100;
    for (const Case& c : cases) {
        // The number is raised before use, so the five requests run from 101 to 105 and no answer
        // can be taken for another's.
        m.Send(Request(++number, kReqGetProperty, kTypeHostCon, h->Id(), c.property));
        std::vector<std::string> answer = m.Answer(number);
        // Start, the one value, end.
        ASSERT_EQ(answer.size(), 3u) << c.property;
        EXPECT_EQ(answer[1], c.expected) << c.property;
    }
    // The daemon's collections answer 0; a vanished object only start and end.
    m.Send(Request(7, kReqGetProperty, 0, 0, 5));
    EXPECT_EQ(m.Answer(7), (std::vector<std::string>{EncodeReqStart(7), EncodePropInt({}, 5, 0), EncodeReqEnd(7)}));
    uint32_t gone = h->Id();
    h->Unlock();
    EXPECT_EQ(m.Next(), EncodeDoneObject({1, gone}));
    m.Send(Request(8, kReqGetProperty, kTypeHostCon, gone, 5));
    EXPECT_EQ(m.Answer(8), (std::vector<std::string>{EncodeReqStart(8), EncodeReqEnd(8)}));
}

TEST_F(IpcServerTest, BadRequestsEndOnlyThatMonitor) {
    IpcServer& server = Server();
    Monitor bad, good;
    ASSERT_TRUE(bad.Open());
    ASSERT_TRUE(good.Open());
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    // Request type 3 ends the connection without an answer. That the count then settles at 1, not
    // 0, shows that the other monitor was kept.
    bad.Send(Request(1, 3, 0, 0, 0));
    EXPECT_EQ(bad.Next(), std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 1; }));
    // Here the request type is valid and the object type 9 is what gets the monitor dropped.
    good.Send(Request(2, kReqEnumerate, 9, 0, 0));
    EXPECT_EQ(good.Next(), std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 0; }));
    // Too short to be a request, and longer than a request may be.
    const std::string refused[] = {std::string("\x01\0\0\0\0\0", 6), Request(3, kReqEnumerate, 0, 0, 1).substr(0, 12),
                                   Request(4, kReqEnumerate, 0, 0, 1) + std::string(40000, 'x')};
    // A fresh monitor for each request, because a refusal costs the connection. The first text is
    // built with an explicit length of 6, as its zero bytes would otherwise cut it to one byte.
    for (const std::string& request : refused) {
        Monitor m;
        ASSERT_TRUE(m.Open());
        m.Send(request);
        EXPECT_EQ(m.Next(), std::nullopt) << request.size();
    }
    Monitor after;  // the server still serves
    ASSERT_TRUE(after.Open());
    after.Send(Request(5, kReqEnumerate, 0, 0, 1));
    EXPECT_EQ(after.Answer(5), (std::vector<std::string>{EncodeReqStart(5), EncodeReqEnd(5)}));
}

TEST_F(IpcServerTest, AttachAnswersHandlerResultAndAnnouncesToAll) {
    const std::string log = dir_ + "/trace.log";
    SetTraceLog(log, "", 0);
    IpcServer& server = Server();
    std::vector<HostCon*> made;
    std::string seenParameter;
    // The handler fills locals of this test, which are read only after Answer has returned, when
    // the handler's result has already been sent.
    server.SetAttachHandler([&](const std::string& device, const std::string& parameter) -> uint32_t {
        seenParameter = parameter;
        if (device != "F:") return 15;
        made.push_back(MakeHost("h"));
        return 0;
    });
    Monitor asking, other;
    ASSERT_TRUE(asking.Open());
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    asking.Send(EncodeAttachRequest(5, "F:", "h;bob;secret"));
    std::vector<std::string> answer = asking.Answer(5);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(seenParameter, "h;bob;secret");
    // The host is made while the request is being answered, so its announcement lands between
    // start and result for the requester; the other monitor gets the same message without a frame.
    EXPECT_EQ(answer, (std::vector<std::string>{EncodeReqStart(5), EncodeNewObject({1, made[0]->Id()}),
                                                EncodeReqDone(0), EncodeReqEnd(5)}));
    EXPECT_EQ(other.Next(), EncodeNewObject({1, made[0]->Id()}));
    asking.Send(EncodeAttachRequest(6, "G:", "h"));
    EXPECT_EQ(asking.Answer(6), (std::vector<std::string>{EncodeReqStart(6), EncodeReqDone(15), EncodeReqEnd(6)}));
    // Texts that run past the message, and a wrong object type.
    asking.Send(std::string("\x09\0\0\0\x02\0\x01\0F:", 10) + std::string(6, 'x'));
    // A malformed attach is answered with a code and the monitor stays connected, unlike the bad
    // requests of the test above: the next request goes out on the same pipe.
    EXPECT_EQ(asking.Answer(9), (std::vector<std::string>{EncodeReqStart(9), EncodeReqDone(87), EncodeReqEnd(9)}));
    asking.Send(Request(10, kReqAttach, 5, 0, 0));
    EXPECT_EQ(asking.Answer(10), (std::vector<std::string>{EncodeReqStart(10), EncodeReqDone(1), EncodeReqEnd(10)}));
    for (HostCon* h : made) h->Unlock();
    // Tracing is moved off the file before the file is read back.
    SetTraceLog("", "", 0);
    std::ifstream in(log);
    std::string traced((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The third field of "h;bob;secret" must be masked in this line, and the search after it makes
    // sure that no other line of the log gives it away.
    EXPECT_NE(traced.find("IPC: Creating hostcon: F: h;bob;****\n"), std::string::npos);
    EXPECT_EQ(traced.find("secret"), std::string::npos);
}

TEST_F(IpcServerTest, MonitorThatNeverReadsIsDroppedAndBlocksNobody) {
    // At about 1 KB a message, some 256 of the 3000 changes fill this queue, so the monitor that
    // never reads is sure to overflow it.
    IpcServer& server = Server(256 * 1024);
    Monitor reading, stuck;
    ASSERT_TRUE(reading.Open());
    ASSERT_TRUE(stuck.Open());
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    HostCon* h = MakeHost("h");
    ASSERT_EQ(reading.Next(), EncodeNewObject({1, h->Id()}));
    constexpr int kChanges = 3000;  // about 3 MB of text messages
    constexpr int kBatch = 50;      // the reading monitor keeps up between batches
    std::atomic<int> received{0};
    std::thread reader([&] {
        for (int i = 0; i < kChanges; ++i) {
            auto m = reading.Next();
            // A closed pipe, a timeout or a foreign message ends the reader early, and the count
            // below then falls short.
            if (!m || m->size() != kMesPropTextSize) break;
            received.fetch_add(1);
        }
    });
    const std::string text(1000, 'p');
    for (int i = 0; i < kChanges; i += kBatch) {
        for (int j = 0; j < kBatch; ++j) AnnounceProperty(*h, 9, text);
        // Waiting here keeps at most one batch, about 50 KB, outstanding for the reading monitor,
        // far below the 256 KB limit, so it cannot be dropped for lagging.
        ASSERT_TRUE(WaitFor([&] { return received.load() >= i + kBatch; })) << received.load();
    }
    reader.join();
    EXPECT_EQ(received.load(), kChanges);
    EXPECT_TRUE(WaitFor([&] { return server.ClientCount() == 1; }));
    h->Unlock();
}

TEST_F(IpcServerTest, RequestsAndRegistryChangesDoNotDeadlock) {
    IpcServer& server = Server();
    Monitor m;
    ASSERT_TRUE(m.Open());
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 1; }));
    std::atomic<bool> stop{false};
    // Creates, changes and destroys hosts while the main thread enumerates the same registry, so
    // announcements and answers compete for the one monitor.
    std::thread churn([&] {
        while (!stop.load()) {
            HostCon* h = MakeHost("churn");
            AnnounceProperty(*h, 7, int64_t(1));
            h->Unlock();
            std::this_thread::sleep_for(50us);  // a busy daemon, not a flood
        }
    });
    for (int32_t n = 1; n <= 200; ++n) {
        m.Send(Request(n, kReqEnumerate, 0, 0, kTypeHostCon));
        std::vector<std::string> answer = m.Answer(n);
        ASSERT_FALSE(answer.empty());
        // Only the end message is checked, since whether a churn host is listed depends on timing.
        ASSERT_EQ(answer.back(), EncodeReqEnd(n));
    }
    stop.store(true);
    churn.join();
}

TEST_F(IpcServerTest, NineteenthMonitorWaitsForAFreeInstance) {
    IpcServer& server = Server();
    std::vector<std::unique_ptr<Monitor>> monitors;
    for (int i = 0; i < IpcServer::kMaxInstances; ++i) {
        monitors.push_back(std::make_unique<Monitor>());
        ASSERT_TRUE(monitors.back()->Open()) << i;
    }
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == IpcServer::kMaxInstances; }));
    Monitor late;
    // All instances are taken, so this attempt has to run out of time; closing one monitor is what
    // lets the next attempt succeed.
    EXPECT_FALSE(late.Open(300ms));
    monitors.front()->Close();
    EXPECT_TRUE(late.Open());  // the listener retries and serves it
    late.Send(Request(1, kReqGetProperty, 0, 0, 1));
    EXPECT_EQ(late.Answer(1), (std::vector<std::string>{EncodeReqStart(1), EncodePropInt({}, 1, 0), EncodeReqEnd(1)}));
}

// Mappings of this process: each thread that ended without being joined
// keeps its stack (and guard) mapped.
size_t MappingCount() {
    // The kernel writes one line per mapping, so counting newlines counts mappings.
    std::ifstream maps("/proc/self/maps");
    return size_t(std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n'));
}

TEST_F(IpcServerTest, MonitorsThatComeAndGoLeaveNoThreadsBehindAndStopIsQuick) {
    IpcServer& server = Server();
    {
        Monitor warm;  // the first connection maps what every later one reuses
        ASSERT_TRUE(warm.Open());
    }
    const size_t before = MappingCount();
    for (int i = 0; i < 300; ++i) {
        Monitor m;
        ASSERT_TRUE(m.Open()) << i;
        m.Send(Request(1, kReqGetProperty, 0, 0, 1));
        ASSERT_EQ(m.Answer(1).size(), 3u) << i;
    }
    // The last connections must have ended before the mappings are counted, or their live stacks
    // would be counted too.
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 0; }));
    EXPECT_LT(MappingCount(), before + 40);  // 300 stacks would be 600 more
    auto start = std::chrono::steady_clock::now();
    // Destroying the server has to stop it, and the time limit catches a stop that hangs on a
    // waiting thread.
    server_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
