// The national formats and the file filter against the C library doing the
// same work in the same locale: CommaFormat against snprintf "%'lu" and
// "%'.1f", the date and time texts against strftime, DoFilter against
// fnmatch with FNM_CASEFOLD under the same rules, and the cost of a filter
// of many "*" growing with the name's length only.
#include "tests/os2/fs/Locales.h"
#include "tests/shared/FormatBlocks.h"
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "tarncore/tarncore.h"
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The blocks the formats read, with the separators of the locale in use:
// en_US made for the run (else C) for both sides.
struct Formats : twtest::FormatBlocks {
    // Both sides take their separators from the same locale: the C library is switched only when
    // the format blocks could take en_US, so a machine without that locale still compares like
    // with like.
    Formats() {
        if (twtest::UseLocale("en_US")) std::setlocale(LC_ALL, "en_US.UTF-8");
        ini->ulSizeUnit = 2;
        app->f12Hour = 1;
    }
};
// The blocks are built on the first call and stay until the process ends. Benchmarks call this
// before their timed loop, so that the setup does not count as formatting time.
Formats& F() {
    static Formats f;
    return f;
}

constexpr int kValues = 1000000;

// A repeatable sequence of widely spread values, the same for both sides of a comparison. The
// product is taken in 64 bits before it is narrowed; as the multiplier is odd, narrowing to 32
// bits gives no value twice within the million. Index 0 gives 0 and index 1 gives 2654435761.
ULONG Value(int i) { return ULONG(uint64_t(i) * 2654435761u); }

void comma_format_exact_1m(benchmark::State& state) {
    F();
    // The longest 32-bit value with separators, 4,294,967,295, takes 13 characters and a null.
    char buf[16];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(CommaFormat(Value(i), buf, TRUE, 0));
    // One iteration counts as a million items, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(comma_format_exact_1m)->Unit(benchmark::kMillisecond);

// The apostrophe flag groups digits by the current LC_NUMERIC, so this needs the locale that F()
// sets up.
void snprintf_grouped_1m(benchmark::State& state) {
    F();
    char buf[32];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%'lu", (unsigned long)Value(i)));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(snprintf_grouped_1m)->Unit(benchmark::kMillisecond);

void comma_format_kilobytes_1m(benchmark::State& state) {
    F();
    char buf[16];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(CommaFormat(Value(i), buf, FALSE, 1));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(comma_format_kilobytes_1m)->Unit(benchmark::kMillisecond);

// Dividing by 1024.0 keeps the tenths: 1536 prints as 1.5K, where an integer division would give
// 1.
void snprintf_kilobytes_1m(benchmark::State& state) {
    F();
    char buf[32];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%'.1fK", Value(i) / 1024.0));
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(snprintf_kilobytes_1m)->Unit(benchmark::kMillisecond);

// Days stay within 1 to 28, so that each day exists in every month. The year counts from 1980:
// index 30 gives day 3, month 7 and year 30, which is 3 July 2010.
FDATE DateOf(int i) {
    FDATE d{};
    d.day = USHORT(1 + i % 28);
    d.month = USHORT(1 + i % 12);
    d.year = USHORT(i % 40);
    return d;
}
// Hours run 0 to 23 and minutes 0 to 59, so both halves of the day are formatted; index 85 gives
// 13:25.
FTIME TimeOf(int i) {
    FTIME t{};
    t.hours = USHORT(i % 24);
    t.minutes = USHORT(i % 60);
    return t;
}

// An item here is a date and a time together, as in strftime_date_time_1m, so compare the two
// rates only with each other.
void format_file_date_time_1m(benchmark::State& state) {
    F();
    char date[16], time[16];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) {
            FormatFileDate(date, DateOf(i));
            FormatFileTime(time, TimeOf(i));
            benchmark::DoNotOptimize(date[0] + time[0]);
        }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(format_file_date_time_1m)->Unit(benchmark::kMillisecond);

void strftime_date_time_1m(benchmark::State& state) {
    F();
    char date[32], time[32];
    for (auto _ : state)
        for (int i = 0; i < kValues; ++i) {
            FDATE d = DateOf(i);
            FTIME t = TimeOf(i);
            struct tm tm {};
            // struct tm counts months from 0 and years from 1900, while FDATE counts years from
            // 1980; year 30 therefore becomes 110.
            tm.tm_mday = d.day, tm.tm_mon = d.month - 1, tm.tm_year = 80 + d.year, tm.tm_hour = t.hours, tm.tm_min = t.minutes;
            std::strftime(date, sizeof date, "%m/%d/%Y", &tm);
            std::strftime(time, sizeof time, "%I:%M %p", &tm);
            benchmark::DoNotOptimize(date[0] + time[0]);
        }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(strftime_date_time_1m)->Unit(benchmark::kMillisecond);

struct Named {
    std::string name;
    ULONG size;
};
const std::vector<Named>& Names() {
    static std::vector<Named> names = [] {
        std::vector<Named> v;
        const char* ext[] = {".txt", ".TXT", ".dat", ".c", ".log"};
        // Every seventh name starts with A and two in five end in .txt in either case, so each
        // rule of the filter both passes and rejects names. Index 7 gives Afile7.dat with size
        // 259; index 300 gives bfile300.txt with size 11100, which passes all three terms.
        for (int i = 0; i < 100000; ++i)
            v.push_back({std::string(i % 7 == 0 ? "A" : "b") + "file" + std::to_string(i) + ext[i % 5], ULONG(i * 37 % 30000)});
        return v;
    }();
    return names;
}

void do_filter_three_terms_100k(benchmark::State& state) {
    F();
    for (auto _ : state)
        for (const Named& n : Names()) benchmark::DoNotOptimize(DoFilter("*.TXT;-A*;>10000", n.name.c_str(), 0, n.size));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(do_filter_three_terms_100k)->Unit(benchmark::kMillisecond);

// The same rules from the right with fnmatch: the size first, then the
// excluded names, then the pattern.
void fnmatch_three_terms_100k(benchmark::State& state) {
    for (auto _ : state)
        for (const Named& n : Names()) {
            // fnmatch returns 0 for a match, so the excluded pattern must give something else. The
            // cheap size test comes first: bfile1.TXT has size 37 and is rejected without a
            // pattern being tried.
            bool pass = n.size > 10000 && fnmatch("A*", n.name.c_str(), FNM_CASEFOLD) != 0 &&
                        fnmatch("*.TXT", n.name.c_str(), FNM_CASEFOLD) == 0;
            benchmark::DoNotOptimize(pass);
        }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(fnmatch_three_terms_100k)->Unit(benchmark::kMillisecond);

void do_filter_one_pattern_100k(benchmark::State& state) {
    F();
    for (auto _ : state)
        for (const Named& n : Names()) benchmark::DoNotOptimize(DoFilter("*.TXT", n.name.c_str(), 0, n.size));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(do_filter_one_pattern_100k)->Unit(benchmark::kMillisecond);

void fnmatch_one_pattern_100k(benchmark::State& state) {
    for (auto _ : state)
        for (const Named& n : Names()) benchmark::DoNotOptimize(fnmatch("*.TXT", n.name.c_str(), FNM_CASEFOLD));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(fnmatch_one_pattern_100k)->Unit(benchmark::kMillisecond);

// Twenty "*A" and a "*B" that never matches, on names of growing length.
void do_filter_many_stars(benchmark::State& state) {
    F();
    std::string pattern;
    for (int i = 0; i < 20; ++i) pattern += "*A";
    pattern += "*B";
    // With a name made only of A, each "*A" can match in many places and the failure shows only at
    // the final "*B". A matcher that retried every combination of stars would take explosively
    // longer as the name grows.
    std::string name(size_t(state.range(0)), 'A');
    for (auto _ : state) benchmark::DoNotOptimize(DoFilter(pattern.c_str(), name.c_str(), 0, 1));
    state.SetComplexityN(state.range(0));
}
// The lengths double from 256 to 4096, and the times are fitted against a straight line.
BENCHMARK(do_filter_many_stars)->RangeMultiplier(2)->Range(256, 4096)->Complexity(benchmark::oN);

}  // namespace
