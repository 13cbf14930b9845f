// A keystroke that reflows a paragraph of 50 lines while typing with word
// wrap (the budget is 5 ms), and a run of edits that changes the line count
// at every step: the line marks must grow amortised, so that the time per
// edit stays flat as the text grows.
#include <benchmark/benchmark.h>
#include <string>
#include "tests/editor/engine/EditorWorld.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"

namespace {

struct World : EditorWorld {
    World() : EditorWorld(25, 80) { qp::InstallReflowHooks(); }
    std::string Text() {
        std::string s(static_cast<size_t>(buffer.TextLen), '\0');
        CopyTextOut(&buffer, 0, buffer.TextLen, s.data());
        return s;
    }
    void Load(const std::string& text) {
        FillBufferText(&buffer, text.data(), static_cast<LONG>(text.size()));
        AllocLineTags(&buffer);
        ResetEditCursor(&cursor);
    }
};

// A paragraph of 50 lines that already fill the margin, in a longer text.
std::string Paragraphs() {
    std::string text;
    const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    for (int p = 0; p < 20; ++p) {
        for (int l = 0; l < 50; ++l) {
            std::string line;
            // Lines that reach the margin: every key reflows the rest.
            for (int w = 0;; ++w) {
                std::string next = (line.empty() ? "" : " ") + std::string(words[(p + l + w) % 8]);
                if (line.size() + next.size() > 77) break;
                line += next;
            }
            text += line + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

void Keystroke_reflows_50_line_paragraph(benchmark::State& state) {
    World w;
    w.buffer.WrapColumn = 78;
    w.buffer.WordWrap = 1;
    std::string text = Paragraphs();
    for (auto _ : state) {
        state.PauseTiming();
        w.Load(text);
        // In the first line of the tenth paragraph, so that the whole
        // paragraph flows on.
        GoToLine(&w.cursor, 9 * 51 + 1, 0);
        w.cursor.CursorColumn = 10;
        ColumnToOffset(&w.cursor, kSnapColumn);
        state.ResumeTiming();
        TypeText(&w.cursor, "x", 1, 0);
        TypeText(&w.cursor, " ", 1, 0);
        TypeText(&w.cursor, "y", 1, 0);
        benchmark::DoNotOptimize(w.buffer.Lines);
    }
    // The typed line still fits the margin: the words it lost went on.
    std::string after = w.Text();
    size_t first = 0;
    for (int l = 0; l < 9 * 51; ++l) first = after.find("\r\n", first) + 2;
    if (after.find("\r\n", first) - first > 77) state.SkipWithError("the paragraph did not reflow");
    state.SetLabel("3 keys, each reflowing the paragraph");
}
BENCHMARK(Keystroke_reflows_50_line_paragraph)->Unit(benchmark::kMillisecond);

// Line ends typed one after another into a text with line marks.
void Line_count_changes_at_every_edit(benchmark::State& state) {
    World w;
    LONG n = static_cast<LONG>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        w.Load("start\r\n");
        state.ResumeTiming();
        for (LONG i = 0; i < n; ++i) InsertText(&w.cursor, w.buffer.TextLen, "\n", 1, w.buffer.Lines, kNoUndo);
    }
    state.SetComplexityN(n);
}
BENCHMARK(Line_count_changes_at_every_edit)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
