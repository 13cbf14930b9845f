// DoFilter: name patterns, excluding patterns and size and date comparisons
// taken from the right; unsigned sizes; a pattern of many "*" on a long
// name decided at once.
#include "shared/FilterMatch.h"
#include "tests/shared/FormatBlocks.h"
#include <gtest/gtest.h>
#include <chrono>
#include <functional>

using twtest::DateWord;
using twtest::FormatBlocks;

TEST(DoFilter, TableOfCases) {
    FormatBlocks f;
    f.app->ulDateOrder = 0;
    ULONG july4 = DateWord(4, 7, 1996), july3 = DateWord(3, 7, 1996), y2020 = DateWord(1, 1, 2020);
    struct Case { const char* filter; const char* name; ULONG date; ULONG size; ULONG pass; };
    Case cases[] = {
        {"*.TXT;-A*;>10000", "B.TXT", july4, 20000, 1},
        {"*.TXT;-A*;>10000", "A.TXT", july4, 20000, 0},  // excluded
        {"*.TXT;-A*;>10000", "B.TXT", july4, 5000, 0},   // size
        {">10000;*.TXT", "SMALL.TXT", july4, 10, 1},      // every .TXT file
        {">10000;*.TXT", "BIG.DAT", july4, 20000, 1},     // other files by size
        {">10000;*.TXT", "SMALL.DAT", july4, 20000 / 4, 0},
        {"-*.BAK", "NOTES.BAK", july4, 1, 0},
        {"-*.BAK", "NOTES.TXT", july4, 1, 1},
        {"*.txt", "NOTES.TXT", july4, 1, 1},
        {"*.txt", "notes.txt", july4, 1, 1},
        {">=07/04/1996", "F", july4, 1, 1},
        {">=07/04/1996", "F", july3, 1, 0},
        {">=07/04/96", "F", july3, 1, 1},                 // a two-digit year is a year of the first century
        {"<07/04/1996", "F", july3, 1, 1},
        {"=07/04/1996", "F", july4, 1, 1},
        {"==07/04/1996", "F", y2020, 1, 0},
        {"<=1000", "F", july4, 1000, 1},
        {"<1000", "F", july4, 1000, 0},
        {"*.TXT;", "A.TXT", july4, 1, 1},                 // a trailing ";" is dropped
        {";*.TXT", "A.TXT", july4, 1, 0},                 // one term that begins with ";"
        {";*.TXT", ";A.TXT", july4, 1, 1},
        {"", "A.TXT", july4, 1, 0},
        {"A?C", "ABC", july4, 1, 1},
        {"A?C", "AC", july4, 1, 0},
        {"A\\[B", "A\\[B", july4, 1, 1},                  // backslash and "[" are ordinary
        {"*.TXT;;", "A.TXT", july4, 1, 1},                // empty terms are skipped
        {"x=1", "F", july4, 1, 1},                        // "x=": no operator, always holds
        {"=07/1996", "F", july4, 1, 1},                   // a missing part: counts as equal
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoFilter(c.filter, c.name, c.date, c.size), c.pass) << c.filter << " " << c.name << " " << c.size;
    EXPECT_EQ(DoFilter(nullptr, "A", july4, 1), 0u);
}

TEST(DoFilter, SizesAreUnsignedAndNumbersSaturate) {
    FormatBlocks f;
    ULONG threeGB = 3000000000u;
    EXPECT_EQ(DoFilter(">10000", "BIG.ISO", DateWord(1, 1, 2000), threeGB), 1u);
    EXPECT_EQ(DoFilter("<10000", "BIG.ISO", DateWord(1, 1, 2000), threeGB), 0u);
    EXPECT_EQ(DoFilter(">99999999999999999999999999", "BIG.ISO", DateWord(1, 1, 2000), 0xFFFFFFFFu), 0u);
    EXPECT_EQ(DoFilter("<99999999999999999999999999", "BIG.ISO", DateWord(1, 1, 2000), 0xFFFFFFFFu), 1u);
}

TEST(DoFilter, LoneOperatorsAndLongFiltersAreHandled) {
    FormatBlocks f;
    ULONG d = DateWord(1, 1, 2000);
    EXPECT_EQ(DoFilter(">", "A", d, 1), 0u);           // a comparison without a value is no term
    EXPECT_EQ(DoFilter("*.C;>=", "A.C", d, 1), 1u);
    std::string longFilter(200, 'A');
    EXPECT_EQ(DoFilter(longFilter.c_str(), std::string(127, 'A').c_str(), d, 1), 1u);  // cut to 127
    EXPECT_EQ(DoFilter(">13/45/99999", "A", d, 1), 0u);  // a strange date compares, never crashes
}

TEST(DoFilter, ManyStarsOnALongNameAreDecidedAtOnce) {
    FormatBlocks f;
    std::string name(5000, 'A');
    std::string pattern;
    for (int i = 0; i < 60; ++i) pattern += "*A";
    pattern += "*B";  // never matches: every try of the old walk was repeated at every position
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DoFilter(pattern.substr(0, 127).c_str(), name.c_str(), 0, 1), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(FilterMatch, AgreesWithAFullBacktrackingMatch) {
    // A plain recursive matcher of the same rules as a reference.
    std::function<bool(const char*, const char*)> ref = [&](const char* p, const char* n) -> bool {
        if (!*p) return !*n;
        if (*p == '*') return ref(p + 1, n) || (*n && ref(p, n + 1));
        if (!*n) return false;
        return (*p == '?' || *p == (*n >= 'a' && *n <= 'z' ? *n - 32 : *n)) && ref(p + 1, n + 1);
    };
    const char* patterns[] = {"*", "*.*", "A*B", "*AB*", "?", "??*", "*A*A*", "A*", "*B", "A?B*C", "**", ""};
    const char* names[] = {"", "A", "AB", "ab", "AAB", "ABAB", "AXB", "A.B", "ACBC", "AXBYC", "BA", "AAAA"};
    for (const char* p : patterns)
        for (const char* n : names) EXPECT_EQ(tw::FilterMatch(p, n), ref(p, n)) << p << " / " << n;
}
