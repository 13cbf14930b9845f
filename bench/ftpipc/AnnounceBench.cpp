// Announcing property changes with two monitors reading the pipe: the time
// per announcement as the announcing worker sees it, and the messages the
// monitors received.
#include "ftpfs/host/HostCon.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/ipc/IpcServer.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"
#include "os2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace skiffd;

namespace {

const char* kPipe = "\\PIPE\\SKIFF\\IPCBENCH";

// Tries up to 500 times, waiting up to 20 ms for the pipe after each failed open, which bounds the
// waiting at about 10 seconds. Returns 0 if no open succeeded.
HFILE OpenMonitor() {
    HFILE h = 0;
    ULONG action = 0;
    for (int i = 0; i < 500; ++i) {
        if (DosOpen(kPipe, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR)
            return h;
        DosWaitNPipe(kPipe, 20);
    }
    return 0;
}

void BM_PropertyChangeToTwoMonitors(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skiff-ipcb-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temp dir");
        return;
    }
    // mkdtemp has filled in the X's in place, so pattern is now the real folder. The variable is
    // set before the server is made.
    setenv("TW_RUNTIME_DIR", pattern.c_str(), 1);
    SetTraceLevel(int32_t(state.range(0)));
    SetTraceToStdout(false);
    CreateRegistries();
    {
        IpcServer server(kPipe);
        server.Start();
        std::atomic<long> received{0};
        std::vector<std::thread> readers;
        std::vector<HFILE> monitors{OpenMonitor(), OpenMonitor()};
        for (HFILE h : monitors) {
            // The handle is captured by value because h changes with each turn of the loop. A
            // reader ends at the first error or empty read.
            readers.emplace_back([h, &received] {
                std::string m(2048, '\0');
                ULONG n = 0;
                while (DosRead(h, m.data(), ULONG(m.size()), &n) == NO_ERROR && n > 0) received.fetch_add(1);
            });
        }
        while (server.ClientCount() < 2) std::this_thread::yield();
        // Made only once both monitors are connected, so neither misses what is announced from
        // here on.
        auto* host = MakeItem<HostCon>(kHostFtpServer, "h", 21, HostOptions{}).release();
        int64_t i = 0;
        // The value rises each time, so no announcement repeats the one before.
        for (auto _ : state) AnnounceProperty(*host, 13, ++i);
        // Delivery lags behind announcing, so the readers get time to catch up outside the timed
        // loop. The wait expects i changes and one more message per monitor: 200,002 for 100,000
        // iterations. After 30 seconds the run goes on with what has arrived.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received.load() < 2 * i + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        state.counters["delivered"] = double(received.load());
        // A rate of announcements, not of the two deliveries each one causes.
        state.counters["msgs/s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
        host->Unlock();
        // The readers block in DosRead, so the server is stopped and the handles are closed before
        // the joins, which could otherwise wait forever.
        server.Stop();
        for (HFILE h : monitors) DosClose(h);
        for (auto& t : readers) t.join();
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
// The argument is the trace level.
BENCHMARK(BM_PropertyChangeToTwoMonitors)->Arg(0)->Arg(37)->Iterations(100000)->UseRealTime();

}  // namespace
