// Window-system speed: the post/get/dispatch round trip on one thread, and
// a full repaint of a maximized 200 x 60 cell text window whose colours
// change every frame (headless desktop).
#include "bench/os2/HeadlessPm.h"
#include "os2.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

namespace {

// Times message passing and painting on one thread, each through a window class of its own. Sink
// answers WM_USER at once, so the first benchmark measures the queue rather than any work.
// TextProc draws the complete text grid at each WM_PAINT, taking its colours and letters from
// frameNo, which the second benchmark raises before each repaint. Both ask Session for the same
// desktop size, because only the first call's size counts.
MRESULT EXPENTRY Sink(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return MRFROMLONG(1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void post_get_dispatch_round_trip(benchmark::State& state) {
    HeadlessPm& pm = Session("1640x1000");
    WinRegisterClass(pm.hab, "BenchSink", Sink, 0, 0);
    // A child of HWND_OBJECT is never shown, so no painting mixes with the posted messages.
    HWND w = WinCreateWindow(HWND_OBJECT, "BenchSink", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    QMSG q;
    for (auto _ : state) {
        WinPostMsg(w, WM_USER, MPVOID, MPVOID);
        WinGetMsg(pm.hab, &q, 0, 0, 0);
        WinDispatchMsg(pm.hab, &q);
    }
    state.SetItemsProcessed(state.iterations());
    WinDestroyWindow(w);
}
BENCHMARK(post_get_dispatch_round_trip);

constexpr int kCols = 200, kRows = 60;
// Carries the frame from the benchmark loop to TextProc. It is not reset, so a repeated run
// continues the sequence.
int frameNo = 0;

MRESULT EXPENTRY TextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    FATTRS fa{};
    fa.usRecordLength = sizeof(fa);
    std::strcpy(fa.szFacename, "System VIO");
    fa.usCodePage = 850;
    fa.lMaxBaselineExt = 16;
    fa.lAveCharWidth = 8;
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof(fm), &fm);
    // Falls back to a cell of 8 x 16 if the metrics report no size, so rows and columns cannot
    // collapse onto each other.
    LONG ch = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16, cw = fm.lAveCharWidth > 0 ? fm.lAveCharWidth : 8;
    static std::string line(kCols, 'x');
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) line[size_t(c)] = char('A' + (r + c + frameNo) % 26);
        // Four colour runs per row, moving each frame.
        for (int run = 0; run < 4; ++run) {
            // With 200 columns the runs cover 0-50, 50-100, 100-150 and 150-200, the end not
            // included.
            int from = run * kCols / 4, to = (run + 1) * kCols / 4;
            // Colours stay within 1 to 15. The background is 7 steps ahead in the same cycle, so
            // it never equals the foreground: a sum of 8 gives 9 on 1.
            GpiSetColor(hps, (run + r + frameNo) % 15 + 1);
            GpiSetBackColor(hps, (run + r + frameNo + 7) % 15 + 1);
            GpiSetBackMix(hps, BM_OVERPAINT);
            // The origin is at the bottom left, so row 0 gets the highest position: 59 * 16 = 944
            // plus the descender for cells 16 high.
            POINTL p{from * cw, (kRows - 1 - r) * ch + fm.lMaxDescender};
            GpiCharStringAt(hps, &p, to - from, line.data() + from);
        }
    }
    // A font cannot be deleted while it is selected, so the default set is chosen first.
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, 1);
    WinEndPaint(hps);
    return nullptr;
}

void full_repaint_200x60_cells_changing_colours(benchmark::State& state) {
    HeadlessPm& pm = Session("1640x1000");
    WinRegisterClass(pm.hab, "BenchText", TextProc, 0, 0);
    // 200 * 8 by 60 * 16 is 1600 x 960, which fits on the 1640 x 1000 desktop.
    HWND w = WinCreateWindow(HWND_DESKTOP, "BenchText", nullptr, WS_VISIBLE, 0, 0, kCols * 8, kRows * 16, 0, HWND_TOP, 2, nullptr, nullptr);
    WinUpdateWindow(w);
    for (auto _ : state) {
        ++frameNo;
        WinInvalidateRect(w, nullptr, FALSE);
        // Sends WM_PAINT straight to TextProc and returns after it, so the loop needs no message
        // queue and each iteration is one whole frame.
        WinUpdateWindow(w);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    WinDestroyWindow(w);
}
BENCHMARK(full_repaint_200x60_cells_changing_colours)->Unit(benchmark::kMillisecond);

}  // namespace
