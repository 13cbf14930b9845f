// One monitor of the load benchmark, in a process of its own so that its
// CPU time is its own:
//   ftpmon_bench_monitor --connview N   CONNVIEW loaded headless; prints
//       "ready" once the tree holds N connection records under their hosts,
//       then, at the line "final <ns> <text>" on standard input (ns: the
//       steady clock when the last change was sent), waits until N records
//       show the text and prints "lag <ms>".
//   ftpmon_bench_monitor --bare         reads and decodes every message.
// Both end at the line "quit" (or the end of standard input).
#include "tests/ftpmon/support/ConnViewKit.h"
#include "ftpfs/protocol/IpcProtocol.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t Occurrences(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

int RunConnView(int connections) {
    os2::pmtest::PmThread pm;
    cvtest::ConnViewModule cv;
    char dir[] = "/tmp/ftpmon-bench-XXXXXX";
    if (!mkdtemp(dir) || !cv.Load()) {
        std::fprintf(stderr, "ftpmon_bench_monitor: CONNVIEW could not be loaded\n");
        return 1;
    }
    cvtest::MonitorBlocks blocks(dir);
    pm.Run([&] { cv.SetFTPGlobalVars(blocks); });
    ConnWindowHandle* h = pm.Run([&] { return cv.FTPConnections(); });
    if (!h) {
        std::fprintf(stderr, "ftpmon_bench_monitor: no window (%s)\n", cvtest::ReadFile(blocks.LogPath()).c_str());
        return 1;
    }
    // Ready when every connection hangs under its host (its line is indented).
    while (Occurrences(pm.Run([&] { return cvtest::TreeText(h->frame); }), "\n  ") < size_t(connections))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        std::istringstream in(line);
        std::string word, text;
        int64_t sentNs = 0;
        in >> word >> sentNs;
        std::getline(in, text);
        if (word != "final") continue;
        text = "  " + text.substr(1) + "\n";  // every connection shows it, one level down
        int64_t seenNs = 0;
        for (;;) {
            std::string tree = pm.Run([&] { return cvtest::TreeText(h->frame); });
            seenNs = NowNs();
            if (Occurrences(tree, text) == size_t(connections)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::printf("lag %.3f\n", double(seenNs - sentNs) / 1e6);
        std::fflush(stdout);
    }
    WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
    DosWaitEventSem(h->closedEvent, 20000);
    std::remove(blocks.LogPath().c_str());
    rmdir(dir);
    return 0;
}

int RunBare() {
    HFILE pipe = 0;
    ULONG action = 0;
    if (DosOpen(skiffd::kIpcPipeName, &pipe, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return 1;
    DosSetNPHState(pipe, NP_READMODE_MESSAGE);
    std::thread reader([pipe] {
        uint8_t buffer[4096];
        uint64_t sum = 0;  // what was decoded, so that it is not optimised away
        for (;;) {
            ULONG got = 0;
            if (DosRead(pipe, buffer, sizeof buffer, &got) != NO_ERROR || got == 0) break;
            if (got >= 2) sum += skiffd::ReadLe16(buffer);
            if (got >= 8) sum += skiffd::ReadLe32(buffer + 4);
            if (got >= 18) sum += skiffd::ReadLe32(buffer + 14);
        }
        std::fprintf(stderr, "bare reader: %llu\n", (unsigned long long)sum);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
    }
    DosDisConnectNPipe(pipe);
    reader.join();
    DosClose(pipe);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TW_MODULE_PATH", CONNVIEW_DIR, 0);  // the module lies beside the others of the build
    if (argc >= 3 && std::strcmp(argv[1], "--connview") == 0) return RunConnView(std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0) return RunBare();
    std::fprintf(stderr, "usage: ftpmon_bench_monitor --connview N | --bare\n");
    return 2;
}
