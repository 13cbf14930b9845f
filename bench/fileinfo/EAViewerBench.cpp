// The EA viewer loading 1,000 files of 6 EAs each (one of 3 KB binary, one
// multi-value), headless, one UpdateEAViewer per file, against getfattr
// reading the same EAs of the same files in one run; the two alternate
// under --benchmark_repetitions.
#include "HostApp.h"
#include "../os2/HeadlessPm.h"
#include "tarncore/tarncore.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace {

constexpr int kFiles = 1000;

std::vector<unsigned char> Value(std::initializer_list<unsigned char> head, size_t dataBytes, unsigned char fill) {
    std::vector<unsigned char> v(head);
    v.insert(v.end(), dataBytes, fill);
    return v;
}

const std::vector<std::string>& Files() {
    static std::vector<std::string> files = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "tw-eaviewer-bench").string();
        std::vector<std::string> out;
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
            for (auto& [name, value] : eas) setxattr(f.c_str(), ("user.os2ea." + name).c_str(), value.data(), value.size(), 0);
        }
        std::ofstream(dir + "/.made");
        return out;
    }();
    return files;
}

void update_ea_viewer_1000_files(benchmark::State& state) {
    HeadlessPm& pm = Session("1024x768");
    const auto& files = Files();
    std::string config = (std::filesystem::temp_directory_path() / "tw-eaviewer-bench-config").string();
    std::filesystem::create_directories(config);
    setenv("TW_CONFIG_DIR", config.c_str(), 1);
    static HostApp* app = nullptr;
    if (!app) {
        app = new HostApp;
        HostOptions o;
        o.dir = o.other = std::filesystem::temp_directory_path().string();
        o.homeDir = o.logDir = config;
        std::string error;
        if (!app->Start(pm.hab, pm.hmq, o, &error) || !app->OpenEAViewer(files[0])) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    auto update = reinterpret_cast<void(APIENTRY*)(PCSZ, HWND)>(ResolveExport("TARNCORE", 27, nullptr));
    HWND viewer = app->blocks.wnd->hwndEAViewer;
    for (auto _ : state)
        for (const std::string& f : files) update(f.c_str(), viewer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(update_ea_viewer_1000_files)->Unit(benchmark::kMillisecond)->Iterations(3);

void getfattr_1000_files(benchmark::State& state) {
    const auto& files = Files();
    std::string list = std::filesystem::path(files[0]).parent_path().string() + "/file*.txt";
    std::string command = "getfattr -d -e hex -m '^user\\.os2ea\\.' " + list + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("getfattr failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(getfattr_1000_files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
