// Repainting an editor-sized text window: 200 x 60 cells of "System VIO"
// drawn row by row in runs of changing colours, as the editor paints, on a
// headless surface.
#include "os2/pmgpi.h"
#include "os2/internal/WindowPS.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kCols = 200, kRows = 60;

struct TextWindow {
    os2::Surface surface;
    HPS hps = NULLHANDLE;
    FONTMETRICS fm{};
    TextWindow() {
        os2::Surface probe(1, 1);
        os2::WindowPSInfo info;
        info.surface = &probe;
        HPS temp = os2::CreateWindowPS(info);
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "System VIO");
        fat.lMaxBaselineExt = 16;
        GpiCreateLogFont(temp, nullptr, 1, &fat);
        GpiSetCharSet(temp, 1);
        GpiQueryFontMetrics(temp, sizeof fm, &fm);
        os2::DestroyWindowPS(temp);

        surface.Resize(kCols * fm.lAveCharWidth, kRows * fm.lMaxBaselineExt);
        info.surface = &surface;
        info.visible = {{0, 0, surface.width, surface.height}};
        hps = os2::CreateWindowPS(info);
        GpiCreateLogFont(hps, nullptr, 1, &fat);
        GpiSetCharSet(hps, 1);
        GpiSetCp(hps, 850);
        GpiSetBackMix(hps, BM_OVERPAINT);
        GpiSetMix(hps, FM_OVERPAINT);
    }
    ~TextWindow() { os2::DestroyWindowPS(hps); }
};

// One frame: every row in runs of 8 to 20 characters, the colours of each
// run different from the last and shifting from frame to frame.
// With transparent: each row's background first, then the text with the
// background left alone (the glyph-mask path rather than whole cells).
void PaintFrame(TextWindow& w, const std::vector<std::string>& rows, int frame, bool transparent = false) {
    for (int r = 0; r < kRows; ++r) {
        if (transparent) {
            RECTL row{0, w.surface.height - (r + 1) * w.fm.lMaxBaselineExt, w.surface.width, w.surface.height - r * w.fm.lMaxBaselineExt};
            WinFillRect(w.hps, &row, (frame + r) % 16);
        }
        const std::string& text = rows[size_t(r)];
        int col = 0, run = 0;
        while (col < kCols) {
            int n = std::min(kCols - col, 8 + (r + run) % 13);
            GpiSetColor(w.hps, (frame + run) % 16);
            GpiSetBackColor(w.hps, (frame + run + 7) % 16);
            POINTL at{col * w.fm.lAveCharWidth, w.surface.height - (r + 1) * w.fm.lMaxBaselineExt + w.fm.lMaxDescender};
            GpiCharStringAt(w.hps, &at, n, text.data() + col);
            col += n;
            ++run;
        }
    }
}

void Repaint(benchmark::State& state, bool transparent) {
    TextWindow w;
    if (transparent) GpiSetBackMix(w.hps, BM_LEAVEALONE);
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) {
        std::string row;
        for (int c = 0; c < kCols; ++c) row += char(32 + (r * 7 + c * 3) % 224);  // CP 850 text, box and national characters
        rows.push_back(row);
    }
    int frame = 0;
    for (auto _ : state) {
        PaintFrame(w, rows, frame++, transparent);
        benchmark::DoNotOptimize(w.surface.pixels.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void repaint_200x60_system_vio(benchmark::State& state) { Repaint(state, false); }
void repaint_200x60_system_vio_transparent(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(repaint_200x60_system_vio)->Unit(benchmark::kMillisecond);
BENCHMARK(repaint_200x60_system_vio_transparent)->Unit(benchmark::kMillisecond);

}  // namespace
