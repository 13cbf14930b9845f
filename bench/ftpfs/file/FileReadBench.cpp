// Reads one large file from a loopback FTP server (vsftpd when it can run,
// else pyftpdlib) sequentially, side by side in one run:
//   read_<n>mb_fs_read_records   FS_OPEN, FS_READ records of 65535 bytes
//                                through the daemon's channel, FS_CLOSE
//   read_<n>mb_ftpfile           FtpFile::Read of 65535 bytes (the page cache alone)
//   read_<n>mb_ftpconnection     FtpConnection::Read of 65535 bytes
//   SKIFFD_BENCH_MB   file size in MiB (default 256)
#include "bench/ftpfs/BenchFileServer.h"
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/file/FileRequests.h"
#include "tests/ftpfs/file/FileTestHost.h"
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/file/FtpFile.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/trace/Trace.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

using namespace skiffd;

namespace {

// The server and its file are made on the first call and shared by the three benchmarks below. The
// trace level stands outside the static's initialiser, so it is set to 0 again at each call.
BenchFileServer& Server() {
    static BenchFileServer s(256);
    SetTraceLevel(0);
    return s;
}

void BM_read_fs_read_records(benchmark::State& state) {
    auto& s = Server();
    if (!s.server) {
        state.SkipWithError("no FTP server can run here");
        return;
    }
    FileTestHost host(s.server->Port(), s.server->User(), s.server->Password());
    // Only the folder is wanted: a path is built for the one-letter name "x", and that letter is
    // then cut off, which leaves whatever RemotePath puts before a name.
    std::string base = s.server->RemotePath("x");
    base.pop_back();
    {
        // The inner scope ends the client first and then the drive, while the host that the drive
        // was built on still exists.
        FileDrive drive(host, base);
        FileClient client;
        for (auto _ : state) {
            FileHandle handle;
            int64_t got = 0;
            if (client.Open("X:\\" + s.name, kReadOnly, kOpenExisting, handle) == 0) {
                // The loop stops at an error as well as at an empty piece, so only the byte count
                // below tells a full read from a broken one. With full records, 256 MiB takes 4096
                // reads of 65535 bytes, one of the last 4096 bytes, and one empty read that ends
                // the loop.
                std::string piece;
                while (client.Read(handle, 65535, piece) == 0 && !piece.empty()) got += int64_t(piece.size());
                client.Close(handle);
            }
            if (got != s.size) state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

void BM_read_ftpfile(benchmark::State& state) {
    auto& s = Server();
    if (!s.server) {
        state.SkipWithError("no FTP server can run here");
        return;
    }
    FileTestHost host(s.server->Port(), s.server->User(), s.server->Password());
    std::vector<char> buffer(65535);
    for (auto _ : state) {
        int64_t got = 0;
        {
            // Each iteration makes its own FtpFile and drops it at the closing brace, so making
            // and releasing it are part of the time. The size is handed in from the server's
            // record of the file.
            ItemPtr<FtpFile> file = MakeItem<FtpFile>(host, s.server->RemotePath(s.name), 0, 1, s.size, false, false);
            // Zero and negative results both end the loop; a failure shows up as a total that
            // differs from s.size.
            int n;
            while ((n = file->Read(buffer.data(), int(buffer.size()))) > 0) got += n;
        }
        if (got != s.size) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

void BM_read_ftpconnection(benchmark::State& state) {
    auto& s = Server();
    if (!s.server) {
        state.SkipWithError("no FTP server can run here");
        return;
    }
    RealFtpHost host(s.server->Port(), s.server->User(), s.server->Password(), true);
    std::vector<char> buffer(65535);
    for (auto _ : state) {
        // TakeFtp may give null. Then, as when the open fails, got stays 0 and the size check
        // reports it. A connection that was taken goes back through PutFtp even if its open
        // failed.
        FtpConnection* c = host.TakeFtp();
        int64_t got = 0;
        if (c && c->OpenFile(s.server->RemotePath(s.name), 0, kOpenRead) == 0) {
            TransferResult r;
            while ((r = c->Read(buffer.data(), int(buffer.size()))).MovedBytes()) got += r.bytes;
        }
        if (c) host.PutFtp(c);
        if (got != s.size) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

}  // namespace

// Interleaved rounds, so that the machine's load hits each side alike;
// compare the medians.
#define READ_ROUND()                                                                                   \
    BENCHMARK(BM_read_ftpconnection)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);     \
    BENCHMARK(BM_read_ftpfile)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);           \
    BENCHMARK(BM_read_fs_read_records)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond)
// Each round registers the three benchmarks once, at two iterations each, so three rounds give
// every benchmark three results and a true middle one.
READ_ROUND();
READ_ROUND();
READ_ROUND();
