// A 10,000-file folder listed into a pane's details container and painted,
// on the headless display, with the program's own windows.
#include "host/HostApp.h"
#include "bench/os2/HeadlessPm.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

// The folder is built once and left in place for later runs. The marker .made is written after the
// last file, so a build that was interrupted is found without it and done again.
std::string Folder() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "tarnhost-list-bench").string();
        if (!std::filesystem::exists(d + "/.made")) {
            std::filesystem::create_directories(d);
            for (int i = 0; i < 10000; ++i) std::ofstream(d + "/file" + std::to_string(i) + ".txt") << i;
            std::ofstream(d + "/.made");
        }
        return d;
    }();
    return dir;
}

void list_and_paint_10000_files(benchmark::State& state) {
    HeadlessPm& pm = Session("1024x768");
    std::string dir = Folder();
    std::string config = (std::filesystem::temp_directory_path() / "tarnhost-list-bench-config").string();
    std::filesystem::create_directories(config);
    setenv("TW_CONFIG_DIR", config.c_str(), 1);
    HostApp app;
    HostOptions o;
    // Both panes start away from the measured folder, so that listing is left to the timed loop.
    o.dir = o.other = std::filesystem::temp_directory_path().string();
    o.homeDir = o.logDir = config;
    std::string error;
    if (!app.Start(pm.hab, pm.hmq, o, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DirPane& pane = app.panes[0];
    for (auto _ : state) {
        pane.GoTo(dir, &error);
        WinUpdateWindow(pane.files);
        // Emptying the pane is not timed. The files and the folder name are cleared and the empty
        // pane painted, so each round starts from the same state and lists the whole folder again.
        state.PauseTiming();
        pane.ClearFiles();
        pane.folder.clear();
        WinUpdateWindow(pane.files);
        state.ResumeTiming();
    }
    app.saveOnExit = false;
    app.Stop();
}
// The count is fixed at five, as a single round already handles 10,000 files.
BENCHMARK(list_and_paint_10000_files)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
