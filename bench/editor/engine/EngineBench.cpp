// The text engine on a 100 MB text of 2 million lines: sequential reads,
// typing at random offsets, jumps to lines, and the memory the text takes.
// Compare the sequential reads in one run, interleaved:
//   quillpad_engine_bench --benchmark_filter=sequential --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include "tests/editor/engine/EditorWorld.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/TextWalk.h"
#include "editor/engine/UndoRing.h"

namespace {

constexpr LONG kLines = 2000000;
constexpr LONG kTargetSize = 100 * 1000 * 1000;

// One main window with one edit window and a buffer holding the big text.
struct BigText : EditorWorld {
    BigText() : EditorWorld(25, 80) {
        window.ClientCx = 640;
        window.ClientCy = 350;
        std::string text;
        text.reserve(kTargetSize + 100);
        std::mt19937 rng(7);
        const LONG average = kTargetSize / kLines - 2;
        for (LONG i = 0; i < kLines - 1; ++i) {
            LONG n = average - 20 + static_cast<LONG>(rng() % 41);
            for (LONG j = 0; j < n; ++j) text.push_back(static_cast<char>('a' + (i + j) % 26));
            text += "\r\n";
        }
        while (static_cast<LONG>(text.size()) < kTargetSize) text.push_back('z');
        FillBufferText(&buffer, text.data(), static_cast<LONG>(text.size()));
        AllocLineTags(&buffer);
        ResetEditCursor(&cursor);
    }
};

BigText& Big() {
    static auto* big = new BigText();   // kept for the whole run
    return *big;
}

void Memory_loaded_100mb(benchmark::State& state) {
    BigText& b = Big();
    double blocks = 0, descriptors = 0;
    for (auto _ : state) {
        blocks = 0;
        for (LONG k = FirstTextList(&b.buffer); k >= 0; k = b.buffer.TextLists[k].next)
            blocks += b.buffer.TextLists[k].allocated;
        descriptors = static_cast<double>(b.buffer.TextListsCapacity) * sizeof(TextList);
        benchmark::DoNotOptimize(blocks);
    }
    double text = b.buffer.TextLen;
    state.counters["text_MB"] = text / 1e6;
    state.counters["store_overhead_pct"] = (blocks + descriptors - text) * 100.0 / text;
    state.counters["line_marks_MB"] = b.buffer.LineMarksSize / 1e6;
}
BENCHMARK(Memory_loaded_100mb)->Iterations(1);

void GetCharAt_sequential_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        unsigned sum = 0;
        const LONG n = b.buffer.TextLen;
        for (LONG i = 0; i < n; ++i) sum += GetCharAt(&b.cursor, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.buffer.TextLen));
}
BENCHMARK(GetCharAt_sequential_100mb)->Unit(benchmark::kMillisecond);

// The same walk through the buffer's own read (no cursor to resolve).
void BufferCharAt_sequential_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        unsigned sum = 0;
        const LONG n = b.buffer.TextLen;
        for (LONG i = 0; i < n; ++i) sum += BufferCharAt(&b.buffer, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.buffer.TextLen));
}
BENCHMARK(BufferCharAt_sequential_100mb)->Unit(benchmark::kMillisecond);

// The walk the engine's byte-by-byte scanners use.
void TextWalk_sequential_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        unsigned sum = 0;
        const LONG n = b.buffer.TextLen;
        TextWalk walk(&b.buffer, 0);
        for (LONG i = 0; i < n; ++i) sum += walk.Next();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.buffer.TextLen));
}
BENCHMARK(TextWalk_sequential_100mb)->Unit(benchmark::kMillisecond);

// The same bytes summed straight from the blocks: the floor for the above.
void RawBlockSum_sequential_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        unsigned sum = 0;
        for (LONG k = FirstTextList(&b.buffer); k >= 0; k = b.buffer.TextLists[k].next) {
            const TextList& t = b.buffer.TextLists[k];
            for (LONG i = 0; i < t.used; ++i) {
                sum += static_cast<BYTE>(t.data[i]);
                benchmark::DoNotOptimize(sum);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.buffer.TextLen));
}
BENCHMARK(RawBlockSum_sequential_100mb)->Unit(benchmark::kMillisecond);

void GoToLastLine_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        state.PauseTiming();
        ResetEditCursor(&b.cursor);
        BufferCharAt(&b.buffer, 0);
        state.ResumeTiming();
        GoToLine(&b.cursor, b.buffer.Lines, 0);
        benchmark::DoNotOptimize(b.cursor.CursorOffset);
    }
}
BENCHMARK(GoToLastLine_100mb)->Unit(benchmark::kMillisecond);

void GoToTextEnd_100mb(benchmark::State& state) {
    BigText& b = Big();
    for (auto _ : state) {
        state.PauseTiming();
        ResetEditCursor(&b.cursor);
        BufferCharAt(&b.buffer, 0);
        state.ResumeTiming();
        GoToOffset(&b.cursor, b.buffer.TextLen, 0, 1);
        benchmark::DoNotOptimize(b.cursor.CursorLine);
    }
}
BENCHMARK(GoToTextEnd_100mb)->Unit(benchmark::kMillisecond);

void LineToOffset_random_100mb(benchmark::State& state) {
    BigText& b = Big();
    std::mt19937 rng(5);
    for (auto _ : state) {
        LONG line = 1 + static_cast<LONG>(rng() % static_cast<unsigned>(b.buffer.Lines));
        GoToLine(&b.cursor, line, 0);
        benchmark::DoNotOptimize(b.cursor.LineStart);
    }
}
BENCHMARK(LineToOffset_random_100mb)->Unit(benchmark::kMillisecond);

// Typing splits full blocks: these run last so that the jumps above see
// the text as loaded.
void TypeChar_random_offset_100mb(benchmark::State& state) {
    BigText& b = Big();
    std::mt19937 rng(11);
    for (auto _ : state) {
        LONG off = static_cast<LONG>(rng() % static_cast<unsigned>(b.buffer.TextLen));
        state.PauseTiming();
        b.cursor.CursorOffset = off;   // the caret is where the user types
        b.cursor.LineStart = off;
        state.ResumeTiming();
        InsertText(&b.cursor, off, "x", 1, 1, 0);
        state.PauseTiming();
        DeleteText(&b.cursor, off, 1, 1, kNoUndo);
        state.ResumeTiming();
    }
}
// The caret was moved to the offset before (the access cache is there, as
// after any move); the typed character alone is timed.
void TypeChar_at_caret_random_offset_100mb(benchmark::State& state) {
    BigText& b = Big();
    std::mt19937 rng(13);
    for (auto _ : state) {
        LONG off = static_cast<LONG>(rng() % static_cast<unsigned>(b.buffer.TextLen));
        state.PauseTiming();
        b.cursor.CursorOffset = off;
        b.cursor.LineStart = off;
        BufferCharAt(&b.buffer, off);
        state.ResumeTiming();
        InsertText(&b.cursor, off, "x", 1, 1, 0);
        state.PauseTiming();
        DeleteText(&b.cursor, off, 1, 1, kNoUndo);
        state.ResumeTiming();
    }
}
BENCHMARK(TypeChar_at_caret_random_offset_100mb)->Unit(benchmark::kMicrosecond)->Iterations(20000)
    ->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(TypeChar_random_offset_100mb)->Unit(benchmark::kMicrosecond)->Iterations(20000)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
