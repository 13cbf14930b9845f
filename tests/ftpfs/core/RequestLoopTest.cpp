#include "tests/ftpfs/support/KernelTestDriver.h"
#include "ftpfs/requests/RequestHandlers.h"
#include "ftpfs/requests/RequestLoop.h"
#include "ftpfs/trace/Trace.h"
#include "tests/support/WaitUntil.h"
#include "os2/errors.h"
#include "os2/internal/FsCtlChannel.h"

#include <atomic>
#include <cstring>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace skiffd;
using ftptest::KernelTestDriver;
using ftptest::RunningDaemon;

namespace {

std::atomic<bool> g_release{false};
std::atomic<int> g_slowStarted{0};

uint16_t EchoHandler(RequestRecord& r, uint8_t* data) {
    // Writes the path back upper-cased into the data buffer and answers 0.
    std::string path = r.Text(rec::ProcessName::Name);
    for (size_t i = 0; i < path.size(); ++i) data[i] = uint8_t(std::toupper(path[i]));
    return 0;
}

uint16_t SlowHandler(RequestRecord&, uint8_t*) {
    ++g_slowStarted;
    while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

uint16_t DataLengthHandler(RequestRecord& r, uint8_t* data) {
    // Counts the 'd' bytes handed in and answers the count in the record.
    uint16_t n = 0;
    while (n < kDataBufferSize && data[n] == 'd') ++n;
    r.SetU16(rec::Read::Length, n);
    return 0;
}

struct LoopFixture : ::testing::Test {
    void SetUp() override {
        SetTraceToStdout(false);
        SetTraceLevel(0);
    }
    void TearDown() override {
        for (int f = 0; f < kFunctionCount; ++f) SetRequestHandler(uint8_t(f), nullptr);
        SetTraceLevel(kDefaultTraceLevel);
    }
};

}  // namespace

TEST_F(LoopFixture, HandlerAnswerComesBackWithItsData) {
    SetRequestHandler(FS_PROCESSNAME, EchoHandler);
    RunningDaemon daemon;
    KernelTestDriver driver;
    auto r = driver.Make(FS_PROCESSNAME);
    r.SetText(rec::ProcessName::Name, "x:\\dir\\file");
    auto answer = driver.Send(r);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->rc(), 0);
    EXPECT_EQ(answer->record.RequestNumber(), r.RequestNumber());
    EXPECT_EQ(answer->record.Text(rec::ProcessName::Name), "x:\\dir\\file");
    ASSERT_EQ(answer->data.size(), kDataBufferSize);
    EXPECT_EQ(std::string(answer->data.begin(), answer->data.begin() + 11), "X:\\DIR\\FILE");
}

TEST_F(LoopFixture, DataBufferReachesTheHandler) {
    SetRequestHandler(FS_WRITE, DataLengthHandler);
    RunningDaemon daemon;
    KernelTestDriver driver;
    auto answer = driver.Send(driver.Make(FS_WRITE), std::vector<uint8_t>(4000, 'd'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->record.U16(rec::Read::Length), 4000);
}

TEST_F(LoopFixture, FileBytesGoBetweenTheCallersOwnBuffers) {
    SetRequestHandler(FS_WRITE, DataLengthHandler);
    SetRequestHandler(FS_PROCESSNAME, EchoHandler);
    RunningDaemon daemon;
    KernelTestDriver driver;
    auto& channel = os2::FsCtlChannel::ForRoute("FTP");
    // In: the daemon sees the caller's bytes, not the (empty) data vector.
    std::vector<uint8_t> bytes(3000, 'd');
    os2::FsRequest write;
    std::memcpy(write.record, driver.Make(FS_WRITE).data(), kRecordSize);
    write.in = bytes;
    ASSERT_EQ(channel.Transact(write, 30000), os2::FsTransactResult::Answered);
    EXPECT_EQ(RequestRecord(write.record).U16(rec::Read::Length), 3000);
    // Out: the answer's first bytes land in the caller's buffer; data stays as it was.
    os2::FsRequest read;
    auto r = driver.Make(FS_PROCESSNAME);
    r.SetText(rec::ProcessName::Name, "x:\\abc");
    std::memcpy(read.record, r.data(), kRecordSize);
    uint8_t out[6] = {};
    read.out = std::span<uint8_t>(out, 5);
    ASSERT_EQ(channel.Transact(read, 30000), os2::FsTransactResult::Answered);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "X:\\AB");
    EXPECT_EQ(out[5], 0);
    EXPECT_TRUE(read.data.empty());
}

TEST_F(LoopFixture, UnknownAndStubFunctionsAnswerNotSupported) {
    RunningDaemon daemon;
    KernelTestDriver driver;
    for (uint8_t f : {uint8_t(200), uint8_t(27), uint8_t(FS_CANCELLOCKREQUEST), uint8_t(FS_COMMIT),
                      uint8_t(FS_FILELOCKS), uint8_t(FS_FLUSHBUF)}) {
        auto answer = driver.Send(driver.Make(f));
        ASSERT_TRUE(answer) << int(f);
        EXPECT_EQ(answer->rc(), ERROR_NOT_SUPPORTED) << int(f);
    }
}

TEST_F(LoopFixture, UnknownFunctionIsTracedWhateverTheLevel) {
    testing::internal::CaptureStdout();
    SetTraceToStdout(true);
    {
        RunningDaemon daemon;
        KernelTestDriver driver;
        ASSERT_TRUE(driver.Send(driver.Make(200)));
    }
    SetTraceToStdout(false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unknown IFS function code: 200"), std::string::npos);
}

TEST_F(LoopFixture, RequestsAreServedWhileASlowOneRuns) {
    g_release = false;
    g_slowStarted = 0;
    SetRequestHandler(FS_READ, SlowHandler);
    SetRequestHandler(FS_PROCESSNAME, EchoHandler);
    RunningDaemon daemon;
    std::thread slow([] {
        KernelTestDriver d;
        auto a = d.Send(d.Make(FS_READ));
        EXPECT_TRUE(a);
    });
    while (g_slowStarted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    KernelTestDriver driver;
    for (int i = 0; i < 2; ++i) {
        auto answer = driver.Send(driver.Make(FS_PROCESSNAME));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->rc(), 0);
    }
    g_release = true;
    slow.join();
}

TEST_F(LoopFixture, AnswerWithoutWaitingCallerIsToleratedAndServingGoesOn) {
    g_release = false;
    g_slowStarted = 0;
    SetRequestHandler(FS_READ, SlowHandler);
    RunningDaemon daemon;
    KernelTestDriver driver;
    EXPECT_FALSE(driver.Send(driver.Make(FS_READ), {}, 50));  // the caller gives up
    while (g_slowStarted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_release = true;  // the worker's answer now gets 0xEF03
    auto answer = driver.Send(driver.Make(200));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->rc(), ERROR_NOT_SUPPORTED);
}

TEST_F(LoopFixture, ShutDownEndsTheLoopInOrder) {
    auto daemon = std::make_unique<RunningDaemon>();
    os2::FsCtlChannel::ForRoute("FTP").ShutDown();
    EXPECT_TRUE(daemon->WaitEnded(30000));
    EXPECT_EQ(daemon->exitCode(), 0);
}

TEST_F(LoopFixture, FailedThreadStartsStillAnswerEveryRequest) {
    SetRequestHandler(FS_PROCESSNAME, EchoHandler);
    RunningDaemon daemon;
    daemon.Loop().FailThreadStartsForTest(true);
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&] {
            KernelTestDriver driver;
            for (int k = 0; k < 5; ++k) {
                auto answer = driver.Send(driver.Make(FS_PROCESSNAME));
                if (answer && answer->rc() == 0) ++answered;
            }
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(daemon.Loop().ThreadCount(), 1u);  // the one thread served them all
}

TEST_F(LoopFixture, ThreadsAreBoundedAndQueuedRequestsWaitForAFreeOne) {
    g_release = false;
    g_slowStarted = 0;
    SetRequestHandler(FS_READ, SlowHandler);
    RunningDaemon daemon(3);
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int i = 0; i < 6; ++i)
        senders.emplace_back([&] {
            KernelTestDriver driver;
            if (auto answer = driver.Send(driver.Make(FS_READ)); answer && answer->rc() == 0) ++answered;
        });
    // Three threads busy, three requests queued: nothing changes that
    // until the handlers are released.
    EXPECT_TRUE(twtest::WaitUntil(
        [&] { return g_slowStarted == 3 && os2::FsCtlChannel::ForRoute("FTP").QueuedCount() == 3; }));
    EXPECT_EQ(g_slowStarted, 3);
    EXPECT_EQ(daemon.Loop().ThreadCount(), 3u);
    g_release = true;
    for (auto& t : senders) t.join();
    EXPECT_EQ(answered, 6);
    EXPECT_EQ(g_slowStarted, 6);
}

TEST(RecordDump, ShowsEveryByteAndHidesPasswords) {
    RequestRecord r;
    r.SetU8(rec::Function, FS_OPEN);
    r.SetText(rec::Open::Path, "X:\\joe=topsecret@host\\file");
    std::string dump = DumpRecord(r.data());
    EXPECT_EQ(dump.find("topsecret"), std::string::npos);
    EXPECT_EQ(dump.find("(p)    "), std::string::npos);  // no byte of the password shows
    EXPECT_NE(dump.find("020 0x14 ( )    "), std::string::npos);
    EXPECT_NE(dump.find("088 0x58 (X)    "), std::string::npos);
    size_t cells = 0;
    for (size_t p = dump.find("    "); p != std::string::npos; p = dump.find(")    ", p + 1)) ++cells;
    EXPECT_GE(cells, kRecordSize);
}
