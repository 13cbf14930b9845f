// Painting edit views on the headless desktop: a full repaint of a
// maximised 1920 x 1080 edit window whose text has tabs, a block and marked
// lines, and paging down through a 100 MB text of 2 million lines (each
// page a full repaint of the view at the next top line).
#include "bench/os2/HeadlessPm.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include "editor/windows/EditorFonts.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/windows/PaintSettings.h"
#include "editor/windows/Painting.h"
#include "editor/engine/TextStore.h"

namespace {

MRESULT EXPENTRY QuietProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One maximised edit window in slot 0, laid out as the layout would: the
// editor font's cell, rows and columns of the client.
struct EditWorld {
    MainWindow main;
    EditWindow window;
    TextView view;
    EditCursor cursor;
    std::unique_ptr<EditBuffer> buffer = std::make_unique<EditBuffer>();
    quillpad::SettingsRecord settings = quillpad::DefaultSettings(false);

    EditWorld(LONG cx, LONG cy) {
        HeadlessPm& pm = Session("1920x1080");
        InstallPaintEnvironment({&settings, nullptr, 850, nullptr});
        Settings().MaxLineLen = 4096;
        Settings().TabSize = 8;
        Settings().LeftMargin = 8;
        main.LaidOut = 1;
        main.Starting = 0;
        MainWnds[0] = &main;
        MainWndAllocated[0] = 1;
        main.EditWnds[0] = &window;
        main.TextViews[0] = &view;
        main.EditCursors[0] = &cursor;
        main.EditBuffers[0] = buffer.get();
        main.EWndAllocated[0] = main.BufAllocated[0] = 1;
        cursor.eBuf = window.EBuf = view.EBuf = main.EBuf = 0;
        view.CodePage = 850;
        WinRegisterClass(pm.hab, "BenchEdit", QuietProc, 0, 0);
        window.hWndClient = WinCreateWindow(HWND_DESKTOP, "BenchEdit", nullptr, WS_VISIBLE, 0, 0, cx, cy, 0, HWND_TOP, 1, nullptr, nullptr);
        window.ClientCx = cx;
        window.ClientCy = cy;
        window.Created = window.LayoutValid = 1;
        MeasureFont(&view);
        view.Rows = cy / view.CellCy;
        view.Cols = (cx - Settings().LeftMargin) / view.CellCx;
        ResetBufferText(buffer.get());
        ResetEditCursor(&cursor);
    }
    ~EditWorld() {
        WinDestroyWindow(window.hWndClient);
        MainWnds[0] = nullptr;
        MainWndAllocated[0] = 0;
        InstallPaintEnvironment({});
    }
    void Load(const std::string& text) {
        FillBufferText(buffer.get(), text.data(), LONG(text.size()));
        ResetEditCursor(&cursor);
        AllocLineTags(buffer.get());
    }
};

// A C-like source line of 52 bytes with tabs and CR LF.
std::string SourceLine(long i) {
    std::string line = (i % 4 == 0) ? "" : "\t";
    if (i % 3 == 0) line += "\t";
    line += "value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7 % 1000) + ");\t/* note */";
    line.resize(50, ' ');
    return line + "\r\n";
}

void full_repaint_1920x1080_tabs_block_marks(benchmark::State& state) {
    EditWorld w(1920, 1080 - 60);  // the client of a maximised frame with title, menu and status line
    std::string text;
    for (long i = 0; i < 2000; ++i) text += SourceLine(i);
    w.Load(text);
    w.cursor.BlockBegin = {3, 5, 5 * 51 + 3};
    w.cursor.BlockEnd = {20, 30, 30 * 51 + 20};
    for (LONG line = 2; line < w.buffer->Lines; line += 5) w.buffer->LineMarks[line] = line;
    w.cursor.CursorMark = 1;
    for (auto _ : state) RepaintView(&w.view, FALSE);
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows"] = double(w.view.Rows);
    state.counters["cols"] = double(w.view.Cols);
}
BENCHMARK(full_repaint_1920x1080_tabs_block_marks)->Unit(benchmark::kMillisecond);

void page_down_100mb(benchmark::State& state) {
    EditWorld w(1920, 1080 - 60);
    std::string text;
    text.reserve(100u << 20);
    for (long i = 0; i < 2000000; ++i) text += SourceLine(i);
    w.Load(text);
    text.clear();
    text.shrink_to_fit();
    LONG moved = 0;
    for (auto _ : state) {
        LONG next = ScanLinesForward(w.buffer.get(), w.cursor.TopOffset, w.view.Rows, &moved);
        if (moved < w.view.Rows) {  // the end: back to the start
            next = 0;
            w.cursor.TopLine = 1;
        } else {
            w.cursor.TopLine += moved;
        }
        w.cursor.TopOffset = next;
        RepaintView(&w.view, FALSE);
    }
    state.counters["pages_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["text_mb"] = double(w.buffer->TextLen) / (1 << 20);
}
BENCHMARK(page_down_100mb)->Unit(benchmark::kMillisecond);

}  // namespace
