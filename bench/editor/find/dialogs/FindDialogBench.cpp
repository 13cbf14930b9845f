// Opening the Find and Replace dialogs on the headless desktop, with full
// histories: from Run to the end of WM_INITDLG and the first message after
// it, which closes the dialog again. Goal: under 50 ms an open.
#include <benchmark/benchmark.h>
#include <string>
#include "bench/os2/HeadlessPm.h"
#include "editor/dialogs/CodePageTable.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/dialogs/SearchDialogs.h"

namespace {

// Dialogs the closer found open.
int gClosed = 0;

MRESULT EXPENTRY CloserProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        const SearchDialogHandles& h = SearchDialogs();
        if (HWND dlg = h.findDialog ? h.findDialog : h.replaceDialog) {
            WinDismissDlg(dlg, DID_CANCEL);
            ++gClosed;
        }
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The editor's module and full histories, once.
HWND Prepare() {
    static HWND closer = [] {
        HeadlessPm& pm = Session("1024x768");
        char failed[260] = {};
        HMODULE module = 0;
        DosLoadModule(failed, sizeof failed, "QUILLPAD", &module);
        quillpad::Editor().hmodEditor = module;
        for (int i = 0; i < 20; ++i) {
            qp::AddToHistory(qp::History::Find, "find text " + std::to_string(i));
            qp::AddToHistory(qp::History::Replace, "replacement " + std::to_string(i));
        }
        WinRegisterClass(pm.hab, "QpFindBenchCloser", CloserProc, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "QpFindBenchCloser", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    }();
    return closer;
}

void BM_FindDialogOpen(benchmark::State& state) {
    HWND closer = Prepare();
    gClosed = 0;
    for (auto _ : state) {
        WinPostMsg(closer, WM_USER, MPVOID, MPVOID);
        if (RunFindDialog(-1, -1, HWND_DESKTOP, "word") != 2) state.SkipWithError("the dialog did not open");
    }
    if (gClosed != int(state.iterations())) state.SkipWithError("a dialog was not shown");
}
BENCHMARK(BM_FindDialogOpen)->Unit(benchmark::kMillisecond);

void BM_ReplaceDialogOpen(benchmark::State& state) {
    HWND closer = Prepare();
    gClosed = 0;
    for (auto _ : state) {
        WinPostMsg(closer, WM_USER, MPVOID, MPVOID);
        if (RunReplaceDialog(-1, -1, HWND_DESKTOP, "") != 2) state.SkipWithError("the dialog did not open");
    }
    if (gClosed != int(state.iterations())) state.SkipWithError("a dialog was not shown");
}
BENCHMARK(BM_ReplaceDialogOpen)->Unit(benchmark::kMillisecond);

}  // namespace
