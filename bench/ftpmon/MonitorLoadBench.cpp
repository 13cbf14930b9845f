// CONNVIEW under load: the daemon's pipe server with 10 hosts and 100 FTP
// connections announces 10,000 property changes a second (bytes, position
// and time of transfers, now and then a state and a path) for 30 seconds to
// CONNVIEW, headless in a process of its own, and in the same run to a bare
// reader that only decodes. Counters:
//   connview_cpu_s, bare_cpu_s   CPU seconds per second of each process
//   ratio                        CONNVIEW's over the bare reader's (goal: at most 5)
//   lag_ms                       from the last change to its text in all 100 records (goal: under 100)
//   dropped                      monitors the daemon dropped for falling behind (goal: 0)
//   changes_s                    changes announced per second
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/host/HostCon.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/ipc/IpcServer.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace skiffd;

extern char** environ;

namespace {

constexpr int kHosts = 10, kConnections = 100;
constexpr int kChangesPerSecond = 10000;
constexpr auto kLoadTime = std::chrono::seconds(30);

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A monitor process with its standard input and output as pipes.
struct Monitor {
    pid_t pid = -1;
    FILE* in = nullptr;   // its standard input
    FILE* out = nullptr;  // its standard output
    bool Start(const std::vector<std::string>& args) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) || pipe(fromChild)) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&fa, toChild[1]);
        posix_spawn_file_actions_addclose(&fa, fromChild[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(toChild[0]);
        close(fromChild[1]);
        in = fdopen(toChild[1], "w");
        out = fdopen(fromChild[0], "r");
        return rc == 0;
    }
    std::string Line() {
        char buf[512];
        if (!out || !fgets(buf, sizeof buf, out)) return "";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void Say(const std::string& line) {
        std::fprintf(in, "%s\n", line.c_str());
        std::fflush(in);
    }
    // CPU seconds (user and system) the process has used so far.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    void End() {
        if (pid <= 0) return;
        Say("quit");
        fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        fclose(out);
        pid = -1;
    }
};

void BM_ChangesToConnView(benchmark::State& state) {
    SetTraceLevel(0);
    signal(SIGPIPE, SIG_IGN);  // a monitor that ended is seen by its answers
    std::string runtime = (std::filesystem::temp_directory_path() / "ftpmon-load-XXXXXX").string();
    if (!mkdtemp(runtime.data())) {
        state.SkipWithError("no runtime folder");
        return;
    }
    setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TW_DISPLAY", "headless", 1);
    IpcServer ipc;
    ipc.Start();
    std::vector<HostCon*> hosts;
    std::vector<FtpConnection*> connections;
    for (int h = 0; h < kHosts; ++h) {
        auto* host = MakeItem<HostCon>(kHostFtpServer, "10.0.0." + std::to_string(h + 1), 21, HostOptions{}).release();
        hosts.push_back(host);
    }
    for (int c = 0; c < kConnections; ++c) {
        auto* connection = MakeItem<FtpConnection>(hosts[size_t(c % kHosts)], "10.0.0.1", 21, "u", "", false).release();
        connections.push_back(connection);
        AnnounceProperty(*connection, kPropState, int64_t(0));
    }

    Monitor connview, bare;
    bool started = connview.Start({MONITOR_PATH, "--connview", std::to_string(kConnections)}) &&
                   bare.Start({MONITOR_PATH, "--bare"});
    // A host shows once it has its name, which these hosts get only by
    // announcement: it is repeated until CONNVIEW has all of them.
    std::atomic<bool> named{false};
    std::thread naming([&] {
        while (!named.load()) {
            for (int h = 0; h < kHosts; ++h) AnnounceProperty(*hosts[size_t(h)], 3, "H" + std::to_string(h) + ":");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const bool ready = started && connview.Line() == "ready" && bare.Line() == "ready";
    named.store(true);
    naming.join();
    if (!ready) {
        state.SkipWithError("the monitors did not start");
        connview.End();
        bare.End();
        return;
    }

    double connviewCpu = 0, bareCpu = 0, lagMs = 0;
    long announced = 0;
    for (auto _ : state) {
        const double connviewStart = connview.CpuSeconds(), bareStart = bare.CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        long tick = 0;
        constexpr int kPerTick = kChangesPerSecond / 1000;  // one tick a millisecond
        while (std::chrono::steady_clock::now() - start < kLoadTime) {
            for (int i = 0; i < kPerTick; ++i, ++announced) {
                FtpConnection& c = *connections[size_t(announced % kConnections)];
                const int64_t round = announced / kConnections;
                switch (announced % 10) {
                case 0: AnnounceProperty(c, kPropPosition, round * 4096); break;
                case 1: AnnounceProperty(c, kPropMillis, round * 10 + 1); break;
                case 7:
                    if (round % 50 == 0) AnnounceProperty(c, kPropPath, "/pub/file" + std::to_string(round) + ".bin");
                    else AnnounceProperty(c, kPropBytes, round * 4096);
                    break;
                case 9: AnnounceProperty(c, kPropState, int64_t(round % 20 == 0 ? 1 : 2)); break;
                default: AnnounceProperty(c, kPropBytes, round * 4096 + announced % 10); break;
                }
            }
            ++tick;
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        connviewCpu = (connview.CpuSeconds() - connviewStart) / seconds;
        bareCpu = (bare.CpuSeconds() - bareStart) / seconds;
        // The last changes: every connection shows the same open file.
        for (FtpConnection* c : connections) {
            AnnounceProperty(*c, kPropPath, "/final.bin");
            AnnounceProperty(*c, kPropListingKind, int64_t(0));
            AnnounceProperty(*c, kPropPosition, int64_t(65536));
            AnnounceProperty(*c, kPropMillis, int64_t(3000));
            AnnounceProperty(*c, kPropBytes, int64_t(65536));
            AnnounceProperty(*c, kPropState, int64_t(2));
        }
        const int64_t sent = NowNs();
        connview.Say("final " + std::to_string(sent) + " Open file /final.bin [65536 bytes, 21.3k cps]");
        std::string lag = connview.Line();
        lagMs = lag.rfind("lag ", 0) == 0 ? std::stod(lag.substr(4)) : -1;
        state.counters["changes_s"] = double(announced) / seconds;
    }
    state.counters["connview_cpu_s"] = connviewCpu;
    state.counters["bare_cpu_s"] = bareCpu;
    state.counters["ratio"] = bareCpu > 0 ? connviewCpu / bareCpu : 0;
    state.counters["lag_ms"] = lagMs;
    state.counters["dropped"] = 2 - ipc.ClientCount();
    connview.End();
    bare.End();
    for (FtpConnection* c : connections) c->Unlock();
    for (HostCon* h : hosts) h->Unlock();
    ipc.Stop();
    std::filesystem::remove_all(runtime);
}
BENCHMARK(BM_ChangesToConnView)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
