// The cost of the monitors to transfers: a file written to a mounted drive
// and read back, alone (monitors:0), and while two monitors read the pipe
// and a generator announces property changes at 10,000 or more a second
// (monitors:2). Compare the copy times of the two cases; "props/s" is what
// each monitor received. Needs pyftpdlib and FUSE.
#include "ftpfs/ftp/ConnectionHost.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/ipc/IpcServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "tests/ftpfs/support/PipeMonitor.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace skiffd;
using namespace ftptest;

namespace {

constexpr size_t kFileSize = 16 * 1024 * 1024;
constexpr int kChangesPerMillisecond = 12;  // 12,000 a second

void BM_CopyThroughMount(benchmark::State& state) {
    const bool monitored = state.range(0) != 0;
    SetTraceLevel(0);
    auto ftp = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!ftp) {
        state.SkipWithError("pyftpdlib is missing");
        return;
    }
    MountedDrive drive;
    IpcServer ipc(kIpcPipeName);
    ipc.Start();
    if (!drive.Attach(
            {"-o", "PA", "127.0.0.1:" + std::to_string(ftp->Port()) + ";" + ftp->User() + ";" + ftp->Password()})) {
        state.SkipWithError(drive.Why().c_str());
        return;
    }
    std::atomic<bool> stop{false};  // set by this thread when the timing is done
    std::atomic<long> received{0}, announced{0};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<PipeMonitor>> monitors;
    auto* item = MakeItem<ConnectionHost>(kHostFtpServer, "load", 21, HostOptions{}).release();
    if (monitored) {
        for (int i = 0; i < 2; ++i) {
            monitors.push_back(std::make_unique<PipeMonitor>(kIpcPipeName));
            if (!monitors.back()->Open()) {
                state.SkipWithError("no pipe");
                return;
            }
            threads.emplace_back([&, m = monitors.back().get()] {
                while (!stop.load())
                    if (m->Next(std::chrono::milliseconds(100))) received.fetch_add(1);
            });
        }
        threads.emplace_back([&] {
            auto next = std::chrono::steady_clock::now();
            while (!stop.load()) {
                for (int i = 0; i < kChangesPerMillisecond; ++i) AnnounceProperty(*item, 13, announced.fetch_add(1));
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
    }
    const std::string content = PatternText(kFileSize, 1);
    auto start = std::chrono::steady_clock::now();
    long receivedAtStart = received.load();
    for (auto _ : state) {
        if (!WriteFileText(drive.At("load.bin"), content) ||
            ReadFileText(drive.At("load.bin")).size() != content.size()) {
            state.SkipWithError("copy failed");
            break;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * kFileSize));
    if (monitored) state.counters["props/s"] = double(received.load() - receivedAtStart) / 2 / seconds;
    stop.store(true);
    for (auto& t : threads) t.join();
    item->Unlock();
    ipc.Stop();
}
BENCHMARK(BM_CopyThroughMount)->ArgName("monitors")->Arg(0)->Arg(2)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
