// The EA viewer loading 1,000 files of 6 EAs each (one of 3 KB binary, one
// multi-value), headless, one UpdateEAViewer per file, against getfattr
// reading the same EAs of the same files in one run. The two alternate
// round by round (BENCH_RUNS rounds, 7 by default); the medians of wall
// time are compared with the goal: within 2x of getfattr.
#include "host/HostApp.h"
#include "bench/os2/HeadlessPm.h"
#include "tarncore/tarncore.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 1000;

// The length in head has to agree with dataBytes, and nothing checks it. It is stored low byte
// first: BLOB's 0x00, 0x0C is 0x0C00, or 3072, the count passed beside it.
std::vector<unsigned char> Value(std::initializer_list<unsigned char> head, size_t dataBytes, unsigned char fill) {
    std::vector<unsigned char> v(head);
    v.insert(v.end(), dataBytes, fill);
    return v;
}

// The files are built on the first call and stay in the temp directory for later runs, which then
// only list the paths. After a change to the EAs below, that directory must be deleted, or the old
// values are measured.
const std::vector<std::string>& Files() {
    static std::vector<std::string> files = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "tw-eaviewer-bench").string();
        std::vector<std::string> out;
        // The marker is written after the last file, so a build that was interrupted is done again
        // from the start. Flag 0 of setxattr replaces EAs that are already there.
        bool made = std::filesystem::exists(dir + "/.made");
        std::filesystem::create_directories(dir);
        // Flag byte, then the value: type and length words, data.
        std::vector<std::pair<std::string, std::vector<unsigned char>>> eas = {
            {".SUBJECT", Value({0, 0xFD, 0xFF, 12, 0}, 12, 's')},
            {".LONGNAME", Value({0, 0xFD, 0xFF, 20, 0}, 20, 'l')},
            {".TYPE", Value({0, 0xFD, 0xFF, 10, 0}, 10, 't')},
            {"BLOB", Value({0, 0xFE, 0xFF, 0x00, 0x0C}, 3072, 0x5A)},
            {".COMMENTS", {0, 0xDF, 0xFF, 0, 0, 3, 0, 0xFD, 0xFF, 3, 0, 'a', 'b', 'c', 0xFD, 0xFF, 2, 0, 'x', 'y', 0xFD, 0xFF, 1, 0, 'z'}},
            {"USER.DATA", Value({0, 0xFD, 0xFF, 8, 0}, 8, 'u')},
        };
        for (int i = 0; i < kFiles; ++i) {
            std::string f = dir + "/file" + std::to_string(i) + ".txt";
            out.push_back(f);
            if (made) continue;
            std::ofstream(f) << i;
            // Linux lets ordinary users set attributes in the "user." namespace. The rest of the
            // prefix must match the pattern RunGetfattr passes with -m.
            for (auto& [name, value] : eas) setxattr(f.c_str(), ("user.os2ea." + name).c_str(), value.data(), value.size(), 0);
        }
        std::ofstream(dir + "/.made");
        return out;
    }();
    return files;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 4, 10
// gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Counts the CPU time of all threads of this process but not of child processes, so getfattr never
// enters the figure. Only the difference of two readings is meaningful.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// getfattr over every file, its output to /dev/null; the wall time, or -1.
double RunGetfattr(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"getfattr", "-d", "-e", "hex", "-m", "^user\\.os2ea\\."};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The time covers starting the process as well as reading the files, as one getfattr takes the
    // whole list.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "getfattr", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. A program that cannot be executed may instead
    // show up as a child exiting with 127, which the status test below catches.
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Seconds(start);
}

}  // namespace

int main() {
    // The last argument 0 keeps a value the caller has already set. This has to come before
    // Session, which brings up the display.
    setenv("TW_DISPLAY", "headless", 0);
    // Text that is not a number reads as 0 and is raised to one round, so the medians always have
    // a value.
    const int rounds = std::max(1, std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 7);
    HeadlessPm& pm = Session("1024x768");
    const auto& files = Files();
    std::string config = (std::filesystem::temp_directory_path() / "tw-eaviewer-bench-config").string();
    std::filesystem::create_directories(config);
    // Here the value is overwritten, and before Start, so that the run uses its own directory and
    // not the user's configuration.
    setenv("TW_CONFIG_DIR", config.c_str(), 1);
    auto* app = new HostApp;  // lives to the end, as the program's does
    HostOptions o;
    o.dir = o.other = std::filesystem::path(files[0]).parent_path().string();
    o.homeDir = o.logDir = config;
    std::string error;
    if (!app->Start(pm.hab, pm.hmq, o, &error) || !app->OpenEAViewer(files[0])) {
        std::fprintf(stderr, "fileinfo_ea_bench: the stand-in or the EA viewer did not start: %s\n", error.c_str());
        return 1;
    }
    // The function is looked up by its number, 27, so the compiler cannot check the signature in
    // the cast; it must be kept equal to the real one by hand.
    auto update = reinterpret_cast<void(APIENTRY*)(PCSZ, HWND)>(ResolveExport("TARNCORE", 27, nullptr));
    HWND viewer = app->blocks.wnd->hwndEAViewer;
    if (!update || !viewer) {
        std::fprintf(stderr, "fileinfo_ea_bench: UpdateEAViewer or the viewer is missing\n");
        return 1;
    }
    // A trial on one file tells a missing tool apart from a failure in the middle of the rounds.
    if (RunGetfattr({files[0]}) < 0) {
        std::fprintf(stderr, "fileinfo_ea_bench: getfattr cannot run (package attr)\n");
        return 1;
    }
    // Neither pass is timed. They keep first-time costs, such as reading the attributes from disk,
    // out of the first round.
    for (const std::string& f : files) update(f.c_str(), viewer);  // warm both sides once
    RunGetfattr(files);
    std::vector<double> viewerWall, viewerCpu, tool;
    for (int r = 0; r < rounds; ++r) {
        double cpu = CpuSeconds();
        auto start = std::chrono::steady_clock::now();
        for (const std::string& f : files) update(f.c_str(), viewer);
        viewerWall.push_back(Seconds(start));
        viewerCpu.push_back(CpuSeconds() - cpu);
        // Each round measures the viewer and then the tool, so a slow spell of the machine tends
        // to touch both sides.
        double t = RunGetfattr(files);
        if (t < 0) {
            std::fprintf(stderr, "fileinfo_ea_bench: getfattr failed\n");
            return 1;
        }
        tool.push_back(t);
    }
    double wall = Median(viewerWall), cpu = Median(viewerCpu), attr = Median(tool);
    // Medians of 30 ms against 20 ms give 1.50x, which meets the goal. The test avoids a division
    // by zero.
    double ratio = attr > 0 ? wall / attr : 0;
    std::printf("EA viewer, %d files of 6 EAs, %d rounds interleaved (medians):\n", kFiles, rounds);
    std::printf("  UpdateEAViewer on each file   %8.1f ms wall  %8.1f ms CPU\n", wall * 1e3, cpu * 1e3);
    std::printf("  getfattr -d -e hex            %8.1f ms wall\n", attr * 1e3);
    std::printf("  ratio %.2fx, goal within 2x of getfattr: %s\n", ratio, ratio <= 2.0 ? "met" : "NOT met");
    // _Exit does not flush stdio, so without this call the results could be lost when the output
    // goes to a pipe or file.
    std::fflush(stdout);
    std::_Exit(0);  // the stand-in's windows and threads end with the process
}
