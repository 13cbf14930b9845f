// Interactive budgets of the menus, toolbar and status line, measured on a
// running editor (headless desktop) with one main window that holds 20
// buffers in 20 edit windows and 20 history entries:
//   preparing the edit bar's pulldown with its lists   <= 10 ms
//   a cursor key's position field repainted            <= 0.5 ms
//   RefreshToolButtons                                 <= 2 ms
//   a toolbar click to its command done                <= 5 ms
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include "tests/editor/windows/EditorSession.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/records/ToolWindow.h"

namespace {

struct World {
    qptest::EditorSession s;
    MainWindow* m = nullptr;
    World() {
        s.Prefs([](quillpad::SettingsRecord& r) { r.MultiWnd = 1; });
        std::string args;
        for (int i = 0; i < 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "file%02d.txt", i);
            args += s.Write(name, std::string(2000, 'x') + "\r\n") + " ";
        }
        s.Start(args);
        m = s.MainAt(0);
        s.pm.Run([&] {
            for (int i = 0; i < kHistoryEntries; ++i)
                std::snprintf(m->History.entries[i], kHistoryNameSize, "C:\\HISTORY\\ENTRY%02d.TXT", i);
            m->Active = 1;
        });
    }
};

World& TheWorld() {
    static auto* w = new World;  // lives as long as the process: its thread ends with it
    return *w;
}

void BM_PrepareEditBarPulldown(benchmark::State& state) {
    World& w = TheWorld();
    MainWindow* m = w.m;
    for (auto _ : state) {
        w.s.pm.Run([&] {
            m->hMenuPrepared = 0;  // the texts too, as after a bar swap
            PrepareMenu(m, m->hMenuEdit);
            FillHistoryMenu(m, m->hMenuEdit);
            FillEditWindowMenu(m, m->hMenuEdit);
            FillMainWindowMenu(m, m->hMenuEdit);
            WinUpdateWindow(m->hMenuEdit);
        });
    }
    state.counters["edit_windows"] = double(m->EWndCount);
    state.counters["buffers"] = double(m->BufCount);
}
BENCHMARK(BM_PrepareEditBarPulldown)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void BM_StatusPositionRepaint(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) w.s.pm.Run([&] { UpdateStatusPosition(w.m); });
}
BENCHMARK(BM_StatusPositionRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();

void BM_RefreshToolButtons(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) w.s.pm.Run([&] { RefreshToolButtons(w.m); });
}
BENCHMARK(BM_RefreshToolButtons)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

// A click on a toolbar button, pressed and released: state.range(0) is the
// item (28 "Toggle text - hex", 29 "Toggle view - edit mode", whose bar
// swap includes the menu code's 5 ms pause).
void BM_ToolbarClickToCommandDone(benchmark::State& state) {
    World& w = TheWorld();
    const HWND tool = w.m->ToolWnd->hWndClient;
    const LONG x = ToolButtonX(LONG(state.range(0))) + 10;
    for (auto _ : state) {
        w.s.pm.Run([&] {
            WinSendMsg(tool, WM_BUTTON1DOWN, MPFROM2SHORT(x, 15), MPVOID);
            WinSendMsg(tool, WM_BUTTON1UP, MPFROM2SHORT(x, 15), MPVOID);
        });
    }
}
BENCHMARK(BM_ToolbarClickToCommandDone)->Arg(28)->Arg(29)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

}  // namespace

// The editor's thread may still be painting after the last benchmark (the
// view - edit swap repaints): the process ends here, without running the
// static destructors of the window system's tables under it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
