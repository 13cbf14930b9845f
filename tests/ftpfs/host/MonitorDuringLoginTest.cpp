// Monitors that poll every FTP connection's properties in a tight loop
// while the host's connections log in slowly and fail: a monitor's lookup
// must never free a connection whose creator has not taken its reference
// yet (under the sanitizers, such a free shows as a use after free).
#include "ftpfs/host/HostCon.h"
#include "ftpfs/ipc/IpcServer.h"
#include "tests/ftpfs/support/PipeMonitor.h"
#include "ftpfs/items/Registries.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using namespace skiffd;
using namespace std::chrono_literals;
using ftptest::PipeMonitor;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

const char* kPipe = "\\PIPE\\SKIFF\\LOGINTEST";

// The identifiers of every FTP connection a monitor can enumerate now.
std::vector<uint32_t> ListConnections(PipeMonitor& monitor, int32_t number) {
    monitor.Send(EncodeIpcRequest({number, kReqEnumerate, 0, 0, kTypeFtpConnection}));
    std::vector<uint32_t> ids;
    for (const std::string& m : monitor.Answer(number)) {
        if (m.size() == kMesGetColItemSize && ReadLe16(reinterpret_cast<const uint8_t*>(m.data())) == kMesGetColItem)
            ids.push_back(ReadLe32(reinterpret_cast<const uint8_t*>(m.data()) + 20));
    }
    return ids;
}

TEST(MonitorDuringLogin, PollingMonitorsNeverFreeAConnectionStillLoggingIn) {
    std::string dir = (std::filesystem::temp_directory_path() / "skiff-login-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    setenv("TW_RUNTIME_DIR", dir.c_str(), 1);
    SetTraceToStdout(false);
    SetTraceLevel(0);
    CreateRegistries();
    IpcServer ipc(kPipe);
    ipc.Start();

    // Every login takes a while and is refused.
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Send("220 slow server\r\n");
        if (s.ReadLine(5000).empty()) return;
        std::this_thread::sleep_for(15ms);
        s.Send("331 password please\r\n");
        if (s.ReadLine(5000).empty()) return;
        std::this_thread::sleep_for(15ms);
        s.Send("530 Login incorrect.\r\n");
        s.ReadLine(2000);
    });

    HostConArgs args;
    args.name = "X:";
    args.options.passive = true;
    args.options.timeoutSec = 5;
    args.maxConnections = 8;
    args.host = "127.0.0.1";
    args.port = server.Port();
    args.user = "joe";
    args.password = "wrong";
    auto* host = MakeItem<HostCon>(args).release();

    std::atomic<bool> done{false};  // set by the test thread, read by the monitors
    std::atomic<int> polls{0};
    std::vector<std::thread> monitors;
    for (int m = 0; m < 2; ++m) {
        monitors.emplace_back([&] {
            PipeMonitor monitor(kPipe);
            ASSERT_TRUE(monitor.Open());
            int32_t number = 1;
            while (!done.load()) {
                for (uint32_t id : ListConnections(monitor, number++)) {
                    for (uint32_t property : {4u, 7u, 8u, 9u}) {
                        monitor.Send(EncodeIpcRequest({number, kReqGetProperty, kTypeFtpConnection, id, property}));
                        monitor.Answer(number++);
                    }
                }
                ++polls;
            }
        });
    }

    std::vector<std::thread> takers;
    std::atomic<int> refusedTakes{0}, grantedTakes{0};
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            while (server.Sessions() < 60) {
                if (FtpConnection* c = host->TakeConnection()) {
                    ++grantedTakes;
                    host->PutConnection(c);
                } else {
                    ++refusedTakes;
                }
            }
        });
    }
    for (auto& t : takers) t.join();
    done = true;
    for (auto& m : monitors) m.join();
    host->Unlock();
    ipc.Stop();
    std::filesystem::remove_all(dir);

    EXPECT_EQ(grantedTakes.load(), 0) << "a refused login handed out a connection";
    EXPECT_GT(refusedTakes.load(), 0);
    EXPECT_GT(polls.load(), 0);
    EXPECT_EQ(Registry(kTypeFtpConnection).GetCount(), 0);
}

}  // namespace
