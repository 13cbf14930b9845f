// Downloads one large file from a loopback FTP server (vsftpd when it can
// run, else pyftpdlib) through FtpConnection with tracing off and at the
// default level 37, and with curl, side by side in one run.
//   SKIFFD_BENCH_MB   file size in MiB (default 1024)
#include "bench/ftpfs/BenchFileServer.h"
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/trace/Trace.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace skiffd;

namespace {

BenchFileServer& Server() {
    static BenchFileServer s(1024);
    return s;
}

void DownloadThroughFtpConnection(benchmark::State& state, int32_t traceLevel) {
    auto& s = Server();
    if (!s.server) {
        state.SkipWithError("no FTP server can run here");
        return;
    }
    std::string log = s.server->LocalPath("../bench-trace.log");
    SetTraceLog(traceLevel ? log : "", "", 0);
    SetTraceLevel(traceLevel);
    HostOptions o;
    o.passive = true;
    o.timeoutSec = 60;
    auto* host = MakeItem<ConnectionHost>(kHostFtpServer, "127.0.0.1", s.server->Port(), o).release();
    std::vector<char> buffer(65535);
    for (auto _ : state) {
        auto* c = MakeItem<FtpConnection>(host, "127.0.0.1", s.server->Port(), s.server->User(), s.server->Password(), true).release();
        int64_t got = 0;
        if (c->OpenFile(s.server->RemotePath(s.name), 0, kOpenRead) == 0) {
            TransferResult r;
            while ((r = c->Read(buffer.data(), int(buffer.size()))).MovedBytes()) got += r.bytes;
        }
        c->Unlock();
        if (got != s.size) state.SkipWithError("short download");
    }
    host->Unlock();
    SetTraceLevel(kDefaultTraceLevel);
    SetTraceLog("", "", 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

void BM_read_1gb_ftpconnection(benchmark::State& state) { DownloadThroughFtpConnection(state, 0); }
void BM_read_1gb_ftpconnection_trace37(benchmark::State& state) { DownloadThroughFtpConnection(state, 37); }

void BM_read_1gb_curl(benchmark::State& state) {
    auto& s = Server();
    if (!s.server) {
        state.SkipWithError("no FTP server can run here");
        return;
    }
    std::string url = "ftp://127.0.0.1:" + std::to_string(s.server->Port()) + s.server->RemotePath(s.name);
    std::string userpw = s.server->User() + ":" + s.server->Password();
    std::vector<std::string> args{"/usr/bin/curl", "-s", "-o", "/dev/null", "-u", userpw, url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid;
        int status = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
        if (status != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

// One trace line as the request loop writes it, to a log file.
void BM_trace_line_to_log(benchmark::State& state) {
    auto& s = Server();
    std::string log = s.server ? s.server->LocalPath("../line-trace.log") : "/dev/null";
    SetTraceLog(log, log + ".old", 1 << 20);
    for (auto _ : state) Trace("%08x: req=%x func=%x\n", 0x12345678u, 42, 23);
    SetTraceLog("", "", 0);
}

}  // namespace

// Interleaved rounds, so that the machine's load hits each side alike;
// compare the medians of the rounds.
#define DOWNLOAD_ROUND()                                                                                       \
    BENCHMARK(BM_read_1gb_curl)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);                  \
    BENCHMARK(BM_read_1gb_ftpconnection)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);         \
    BENCHMARK(BM_read_1gb_ftpconnection_trace37)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond)
DOWNLOAD_ROUND();
DOWNLOAD_ROUND();
DOWNLOAD_ROUND();
DOWNLOAD_ROUND();
DOWNLOAD_ROUND();
BENCHMARK(BM_trace_line_to_log);
