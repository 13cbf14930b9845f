// Monitors on the daemon's pipe while files are copied through a mounted
// drive: one enumerates the hosts and connections, reads their properties
// and follows every change; a second one connects and never reads. The
// copies must finish all the same (a monitor never holds the daemon up),
// and the reading monitor must see every transfer. Skipped where
// pyftpdlib or FUSE is missing.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/ipc/IpcServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/ftpfs/support/PipeMonitor.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace ftptest;
using namespace skiffd;

namespace {

constexpr uint32_t kHostType = 5;        // host property: 1 an FTP server
constexpr uint32_t kConnectionPath = 10;  // connection property: path of the open transfer

// What the reading monitor saw while it followed the pipe.
struct Seen {
    std::mutex mutex;
    std::set<std::string> paths;             // connection paths announced
    std::map<uint32_t, int> changes;         // property -> count, of FTP connections
    int messages = 0;
};

uint16_t Kind(const std::string& m) { return m.size() >= 2 ? ReadLe16(reinterpret_cast<const uint8_t*>(m.data())) : 0xFFFF; }

TEST(MonitoredDrive, MonitorsFollowCopiesAndOneThatNeverReadsHoldsNothingUp) {
    SetTraceLevel(0);
    auto ftp = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!ftp) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
    MountedDrive drive;  // the pipe below lives in its folder
    IpcServer ipc(kIpcPipeName, 64 * 1024);
    ipc.Start();
    if (!drive.Attach(
            {"-o", "PA", "127.0.0.1:" + std::to_string(ftp->Port()) + ";" + ftp->User() + ";" + ftp->Password()})) {
        if (!FuseMissing().empty()) TW_SKIP_WITHOUT_PEER() << drive.Why();
        FAIL() << drive.Why();
    }

    PipeMonitor reader(kIpcPipeName), sleeper(kIpcPipeName);
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(sleeper.Open());  // never reads from here on

    // Enumerate the hosts: the drive's host, an FTP server.
    reader.Send(EncodeIpcRequest({1, kReqEnumerate, 0, 0, kTypeHostCon}));
    std::vector<std::string> answer = reader.Answer(1);
    std::vector<uint32_t> hosts;
    for (const std::string& m : answer)
        if (Kind(m) == kMesGetColItem && m.size() == kMesGetColItemSize)
            hosts.push_back(ReadLe32(reinterpret_cast<const uint8_t*>(m.data()) + 20));
    ASSERT_EQ(hosts.size(), 1u);
    reader.Send(EncodeIpcRequest({2, kReqGetProperty, kTypeHostCon, hosts[0], kHostType}));
    answer = reader.Answer(2);
    bool typeRead = false;
    for (const std::string& m : answer)
        if (m == EncodePropInt({kTypeHostCon, hosts[0]}, kHostType, 1)) typeRead = true;
    EXPECT_TRUE(typeRead) << "the host's type property";
    // Enumerate its connections (the pool made at least one at the attach).
    reader.Send(EncodeIpcRequest({3, kReqEnumerate, 0, 0, kTypeFtpConnection}));
    int connections = 0;
    for (const std::string& m : reader.Answer(3)) connections += Kind(m) == kMesGetColItem;
    EXPECT_GE(connections, 1);

    // Follow the pipe while the files are copied.
    Seen seen;
    std::atomic<bool> stop{false};  // set by the test thread when the copies are done
    std::thread follower([&] {
        while (!stop.load()) {
            auto m = reader.Next(std::chrono::milliseconds(200));
            if (!m) continue;
            std::lock_guard lock(seen.mutex);
            ++seen.messages;
            auto* p = reinterpret_cast<const uint8_t*>(m->data());
            if (Kind(*m) != kMesPropChanged || m->size() < kMesPropHeaderSize) continue;
            if (ReadLe16(p + 2) != kTypeFtpConnection) continue;
            uint32_t property = ReadLe32(p + 8);
            ++seen.changes[property];
            if (property == kConnectionPath && m->size() == kMesPropTextSize)
                seen.paths.insert(std::string(m->c_str() + kMesPropHeaderSize));
        }
    });

    constexpr int kFiles = 20;
    auto start = std::chrono::steady_clock::now();
    bool allCopied = true;
    for (int i = 0; i < kFiles; ++i) {
        const std::string content = PatternText(256 * 1024, unsigned(i));
        const std::string name = "copy" + std::to_string(i) + ".bin";
        allCopied = WriteFileText(drive.At(name), content) && ReadFileText(drive.At(name)) == content && allCopied;
    }
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(allCopied);
    EXPECT_LT(took, std::chrono::seconds(60)) << "a monitor that never reads must not hold the copies up";

    // The reader is still served: a last request is answered.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard lock(seen.mutex);
            if (seen.paths.size() >= kFiles || std::chrono::steady_clock::now() > until) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop.store(true);
    follower.join();
    reader.Send(EncodeIpcRequest({4, kReqEnumerate, 0, 0, kTypeHostCon}));
    answer = reader.Answer(4);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), EncodeReqEnd(4));

    std::lock_guard lock(seen.mutex);
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "/copy" + std::to_string(i) + ".bin";
        EXPECT_TRUE(seen.paths.count(name)) << name << " not seen among " << seen.paths.size() << " paths";
    }
    EXPECT_GT(seen.changes[7], 0) << "state changes";
    // The monitor that never read fell behind its bounded queue and was
    // dropped; the reader kept up.
    EXPECT_EQ(ipc.ClientCount(), 1);
    ipc.Stop();
}

}  // namespace
