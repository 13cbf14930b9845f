// Costs of the disk calls that the editor and file manager make most:
// open/close with share checks, listing a folder, EA reads, profile writes.
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/prf.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Compares file, folder, extended-attribute and profile calls of the OS/2 layer, two of them
// beside plain Linux counterparts. MakeDir gives each benchmark a fresh temporary folder with the
// requested number of one-byte files, named from file0.txt upwards. Setup and the final remove_all
// stay outside the timed loops. The benchmarks share no state, so they can run in any order or
// alone.
std::string MakeDir(int files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "os2fs-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    std::string dir = ::mkdtemp(pattern.data());
    for (int i = 0; i < files; ++i) std::ofstream(dir + "/file" + std::to_string(i) + ".txt") << "x";
    return dir;
}

void open_close_deny_write(benchmark::State& state) {
    std::string dir = MakeDir(1), name = dir + "/file0.txt";
    for (auto _ : state) {
        HFILE h;
        ULONG action;
        // The handle is closed before the next round opens the file, so the deny-write mode never
        // collides with this benchmark's own earlier open.
        if (DosOpen(name.c_str(), &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
            state.SkipWithError("open failed");
        DosClose(h);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(open_close_deny_write);

// The same open and close with plain Linux calls, for the ratio.
void open_close_linux_baseline(benchmark::State& state) {
    std::string dir = MakeDir(1), name = dir + "/file0.txt";
    for (auto _ : state) {
        int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) state.SkipWithError("open failed");
        ::close(fd);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(open_close_linux_baseline);

void find_all_1000_files(benchmark::State& state) {
    std::string dir = MakeDir(1000), spec = dir + "/*";
    // Reused for each batch; only the entry counts are looked at, not the entries themselves.
    std::vector<unsigned char> buf(64 * 1024);
    for (auto _ : state) {
        // HDIR_CREATE asks for a new search handle, which DosFindFirst stores in h. It must be set
        // again for each listing.
        HDIR h = HDIR_CREATE;
        ULONG count = 200, total = 0;
        APIRET rc = DosFindFirst(spec.c_str(), &h, FILE_NORMAL, buf.data(), buf.size(), &count, FIL_STANDARD);
        while (rc == NO_ERROR) {
            total += count;
            // count is both the request and the number returned. Without this reset, a short batch
            // would shrink all later requests. With 200 per call, 1000 files take at least five
            // successful calls before one reports the end.
            count = 200;
            rc = DosFindNext(h, buf.data(), buf.size(), &count);
        }
        DosFindClose(h);
        // FILE_NORMAL leaves directories out, so "." and ".." do not count and the total must be
        // exactly the 1000 files made.
        if (total != 1000) state.SkipWithError("wrong count");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(find_all_1000_files)->Unit(benchmark::kMillisecond);

// MakeDir attaches no extended attributes, so this is the cost of asking about a file that was
// given none.
void query_ea_size(benchmark::State& state) {
    std::string dir = MakeDir(1), name = dir + "/file0.txt";
    for (auto _ : state) {
        FILESTATUS4 st;
        DosQueryPathInfo(name.c_str(), FIL_QUERYEASIZE, &st, sizeof st);
        benchmark::DoNotOptimize(st.cbList);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(query_ea_size);

void profile_write_string(benchmark::State& state) {
    std::string dir = MakeDir(0);
    HINI h = PrfOpenProfile(0, (dir + "/bench.ini").c_str());
    int i = 0;
    // The counter gives each write a new value, so no write merely repeats the one before. Opening
    // and closing the profile are not timed.
    for (auto _ : state) PrfWriteProfileString(h, "Bench", "Key", std::to_string(i++).c_str());
    PrfCloseProfile(h);
    std::filesystem::remove_all(dir);
}
BENCHMARK(profile_write_string)->Unit(benchmark::kMicrosecond);

// A durable replace with plain Linux calls (write, fsync, rename, fsync of
// the folder): the floor under a profile write.
void durable_replace_linux_baseline(benchmark::State& state) {
    std::string dir = MakeDir(0), name = dir + "/plain.ini", temp = name + ".new";
    int i = 0;
    for (auto _ : state) {
        std::string text = std::to_string(i++);
        // The rename at the end of each round takes this name away, so every round creates the
        // file anew. Its data is synced before the rename, so that the final name does not come to
        // stand for unwritten contents.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (::write(fd, text.data(), text.size()) < 0) state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), name.c_str());
        // Syncing the file does not cover its directory entry; the folder needs its own fsync for
        // the rename to last.
        int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(d);
        ::close(d);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(durable_replace_linux_baseline)->Unit(benchmark::kMicrosecond);

void profile_query_string(benchmark::State& state) {
    std::string dir = MakeDir(0);
    HINI h = PrfOpenProfile(0, (dir + "/bench.ini").c_str());
    // Fills one section with Key0 to Key199 before timing, so the lookup of Key150 has to pick
    // among 200 keys.
    for (int k = 0; k < 200; ++k) PrfWriteProfileString(h, "Bench", ("Key" + std::to_string(k)).c_str(), "value");
    char buf[64];
    for (auto _ : state) benchmark::DoNotOptimize(PrfQueryProfileString(h, "Bench", "Key150", "", buf, sizeof buf));
    PrfCloseProfile(h);
    std::filesystem::remove_all(dir);
}
BENCHMARK(profile_query_string);

}  // namespace
