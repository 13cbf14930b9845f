// Multi-line entry field speed with a megabyte of text (headless desktop):
// setting the text, typing into its start, a full repaint, exporting it
// through a 64 KiB buffer, all with and without word wrap.
#include "bench/os2/HeadlessPm.h"
#include "os2.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Times a multi-line entry field holding about a megabyte of numbered lines. Megabyte builds the
// text at its first call and keeps it, and MakeMle returns a visible field already loaded with it,
// so loading is outside the timed loops. The benchmark argument, 0 or 1, selects word wrap; the
// export runs without wrap only. Each benchmark destroys its own field, while the session stays
// for the next one.
const std::string& Megabyte() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < (1u << 20); ++i) t += "line " + std::to_string(i) + " of some ordinary text to wrap and scroll\r\n";
        return t;
    }();
    return text;
}

HWND MakeMle(bool wrap) {
    Session();
    HWND h = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | (wrap ? MLS_WORDWRAP : 0), 0, 0,
                             300, 400, 0, HWND_TOP, 1, nullptr, nullptr);
    WinSetWindowText(h, Megabyte().c_str());
    return h;
}

// Peeks and dispatches until the queue is empty. Removing a WM_PAINT does not settle it: the
// dispatch must let the window paint, or the same message would be offered again.
void DrainPaints() {
    QMSG q;
    while (WinPeekMsg(Session().hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(Session().hab, &q);
}

void set_text_1mb(benchmark::State& state) {
    HWND h = MakeMle(state.range(0));
    // The field already holds this text, so each round also pays for discarding a megabyte.
    for (auto _ : state) WinSetWindowText(h, Megabyte().c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte().size()));
    WinDestroyWindow(h);
}
BENCHMARK(set_text_1mb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void type_at_start_of_1mb(benchmark::State& state) {
    HWND h = MakeMle(state.range(0));
    // An empty selection at 0 puts the cursor before the first character, so nearly the whole
    // megabyte lies behind each insertion. The text grows by one character per iteration.
    WinSendMsg(h, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    for (auto _ : state) WinSendMsg(h, WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT('x', 0));
    state.SetItemsProcessed(state.iterations());
    WinDestroyWindow(h);
}
BENCHMARK(type_at_start_of_1mb)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void repaint_1mb_at_the_end(benchmark::State& state) {
    HWND h = MakeMle(state.range(0));
    LONG len = LONG(LONGFROMMR(WinSendMsg(h, MLM_QUERYTEXTLENGTH, MPVOID, MPVOID)));
    // With both ends at the text length, the cursor stands behind the last character and nothing
    // is selected.
    WinSendMsg(h, MLM_SETSEL, MPFROMLONG(len), MPFROMLONG(len));
    for (auto _ : state) {
        WinInvalidateRect(h, nullptr, FALSE);
        WinUpdateWindow(h);
    }
    DrainPaints();
    state.SetItemsProcessed(state.iterations());
    WinDestroyWindow(h);
}
BENCHMARK(repaint_1mb_at_the_end)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void export_1mb(benchmark::State& state) {
    HWND h = MakeMle(false);
    std::vector<char> buf(65536);
    WinSendMsg(h, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(buf.size()));
    for (auto _ : state) {
        IPT from = 0;
        ULONG count = ULONG(LONGFROMMR(WinSendMsg(h, MLM_QUERYTEXTLENGTH, MPVOID, MPVOID)));
        // Each export moves from forward and lowers count by what it copied, so both start afresh
        // in every iteration. Pieces overwrite one another in buf. A result of 0 also ends the
        // loop.
        while (count && LONGFROMMR(WinSendMsg(h, MLM_EXPORT, MPFROMP(&from), MPFROMP(&count)))) {}
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte().size()));
    WinDestroyWindow(h);
}
BENCHMARK(export_1mb)->Unit(benchmark::kMillisecond);

}  // namespace
