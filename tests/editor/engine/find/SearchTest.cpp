// The search steps against a naive search over random texts in random
// block chains; the skip tables; the origin rule; column blocks.
#include <gtest/gtest.h>
#include <set>
#include "tests/editor/engine/find/SearchFixture.h"

namespace {

// Half of the draws give blocks of mixed sizes and a quarter each goes to the two extremes.
// FillInBlocks repeats the last size when the text is longer than the list reaches.
std::vector<LONG> RandomSizes(std::mt19937& rng) {
    std::vector<LONG> sizes;
    switch (rng() % 4) {
    case 0: sizes = {kMaxBlockSize}; break;                 // as a load leaves it
    case 1: sizes = {1}; break;                             // one byte a block
    default:
        // Sizes from 1 to 40 make patterns of up to 7 bytes cross block borders often, and
        // sometimes several of them.
        for (int i = 0; i < 200; ++i) sizes.push_back(1 + static_cast<LONG>(rng() % 40));
    }
    return sizes;
}

std::string RandomPattern(std::mt19937& rng, const std::string& text) {
    const size_t m = 1 + rng() % 7;
    // Two thirds of the patterns are cut from the text, since purely random ones would seldom
    // match. A cut close to the end may be shorter than m but has at least one byte, because at is
    // below the text size. An empty text goes to the random pattern below.
    if (!text.empty() && rng() % 3 != 0) {
        size_t at = rng() % text.size();
        std::string p = text.substr(at, m);
        // Sometimes in the other case, so that folding matters.
        if (rng() % 2)
            for (char& c : p)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return p;
    }
    return RandomText(rng, m);
}

TEST(Search, BothDirectionsAgreeWithANaiveSearchOverRandomTextsChainsAndRanges) {
    EngineWorld w;
    // The seed is fixed, so a failing round comes back with the same text, chain and pattern on
    // every run.
    std::mt19937 rng(20261219);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = RandomText(rng, rng() % 300);
        FillInBlocks(w.buf(), text, RandomSizes(rng));
        // The values are text, pattern, fold and words. A braced list is evaluated from left to
        // right, which keeps the order of the random draws fixed; in plain call arguments that
        // order would be open.
        NaiveSearch naive{text, RandomPattern(rng, text), rng() % 2 == 0, rng() % 3 == 0};
        const LONG n = static_cast<LONG>(text.size());
        // Scope file, or a block of the text.
        const bool block = rng() % 3 == 0 && n > 1;
        LONG B = 0, E = n;
        ResetEditCursor(&w.cursor);
        if (block) {
            B = static_cast<LONG>(rng() % n);
            E = B + 1 + static_cast<LONG>(rng() % (n - B));
            GoToOffset(&w.cursor, B, 0, 1);
            // Column and line are read from the cursor after it has moved, so that they agree with
            // the offset. The same is done for the other end.
            w.cursor.BlockBegin = {w.cursor.CursorColumn, w.cursor.CursorLine, B};
            GoToOffset(&w.cursor, E, 0, 1);
            w.cursor.BlockEnd = {w.cursor.CursorColumn, w.cursor.CursorLine, E};
        }
        // The engine is told whether case counts, while the naive search stores whether it is
        // folded, hence the negation.
        ASSERT_TRUE(qp::PreparePattern(naive.pattern, !naive.fold, naive.words, block ? kScopeBlock : kScopeFile,
                                       &w.cursor));
        // P runs from 0 to n inclusive, so with a block it falls before, inside and behind the
        // range.
        const LONG P = static_cast<LONG>(rng() % (n + 1));
        SCOPED_TRACE("round " + std::to_string(round) + " P " + std::to_string(P) + " range " + std::to_string(B) +
                     "-" + std::to_string(E));
        const LONG m = static_cast<LONG>(naive.pattern.size());

        LONG forward = P;
        const BOOL foundForward = qp::SearchForward(&w.cursor, &forward, 0, 0);
        // A start before the range finds nothing, even if a match lies further on inside it. The
        // naive search knows no such rule and would find that match, so the case is decided here.
        const long expectForward = P < B ? -1 : naive.First(P, E);
        ASSERT_EQ(foundForward != 0, expectForward >= 0);
        if (foundForward) {
            // A forward step leaves the position at the end of the match, so that the next step
            // can go on from there. A pattern of 3 bytes found at 10 gives 13.
            EXPECT_EQ(forward, expectForward + m);
        }
        if (P < B) {
            EXPECT_EQ(forward, P) << "a start before the range stays";
        }

        LONG backward = P;
        const BOOL foundBackward = qp::SearchBackward(&w.cursor, &backward, 0, 0);
        // The mirrored rule: a backward start behind the range finds nothing. Otherwise the match
        // must end at or before P, and the position is set to its first byte.
        const long expectBackward = P > E ? -1 : naive.Last(B, P);
        ASSERT_EQ(foundBackward != 0, expectBackward >= 0);
        if (foundBackward) {
            EXPECT_EQ(backward, expectBackward);
        }
    }
    qp::FreePattern();
}

// Repeated steps walk the matches as Find All and a replace run do: forward
// behind each match, backward before it.
TEST(Search, RepeatedStepsVisitEveryMatchWithoutOverlapInBothDirections) {
    EngineWorld w;
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomText(rng, 200 + rng() % 2000);
        FillInBlocks(w.buf(), text, RandomSizes(rng));
        NaiveSearch naive{text, RandomPattern(rng, text), rng() % 2 == 0, rng() % 4 == 0};
        ASSERT_TRUE(qp::PreparePattern(naive.pattern, !naive.fold, naive.words, kScopeFile, &w.cursor));
        const LONG n = static_cast<LONG>(text.size()), m = static_cast<LONG>(naive.pattern.size());
        std::vector<LONG> expected, got;
        // The next search begins at s + m, which leaves out overlapping matches. The two
        // directions can therefore visit different places: "aa" in "aaa" is found at 0 going
        // forward and at 1 going backward, so each needs its own expected list.
        for (long s = naive.First(0, n); s >= 0; s = naive.First(s + m, n)) expected.push_back(static_cast<LONG>(s));
        // S is moved by the call itself, to the match end, and the start is S - m. The pattern has
        // at least one byte, so S grows with every match and the loop comes to an end.
        for (LONG S = 0; qp::SearchForward(&w.cursor, &S, 0, 0);) got.push_back(S - m);
        ASSERT_EQ(got, expected) << "round " << round;
        expected.clear();
        got.clear();
        for (long s = naive.Last(0, n); s >= 0; s = naive.Last(0, s)) expected.push_back(static_cast<LONG>(s));
        for (LONG S = n; qp::SearchBackward(&w.cursor, &S, 0, 0);) got.push_back(S);
        ASSERT_EQ(got, expected) << "round " << round;
    }
    qp::FreePattern();
}

// Large texts take the sixteen-at-a-time path; matches at both ends of the
// text and across block boundaries are found.
TEST(Search, MatchesAtTheTextEndsAndAcrossBlocksOfALargeText) {
    EngineWorld w;
    std::string text(200000, 'x');
    const std::string word = "needle";
    for (LONG at : {0L, 8189L, 16381L, 100001L, 200000L - 6}) text.replace(static_cast<size_t>(at), 6, word);
    // In the second chain the first block ends at 8191, so the word at 8189 is split: "ne" lies in
    // that block and "edle" in the five-byte block behind it.
    for (std::vector<LONG> sizes : {std::vector<LONG>{kMaxBlockSize}, std::vector<LONG>{8191, 5, 8000}}) {
        FillInBlocks(w.buf(), text, sizes);
        ASSERT_TRUE(qp::PreparePattern("NEEDLE", false, true, kScopeFile, &w.cursor));
        std::vector<LONG> got;
        for (LONG S = 0; qp::SearchForward(&w.cursor, &S, 0, 0);) got.push_back(S - 6);
        // "xneedlex" is no whole word; the others stand between x bytes too,
        // except at the two ends.
        EXPECT_EQ(got, (std::vector<LONG>{})) << "x is no separator";
        // The pattern is prepared again with whole words off, on the same text and chain.
        ASSERT_TRUE(qp::PreparePattern("NEEDLE", false, false, kScopeFile, &w.cursor));
        got.clear();
        for (LONG S = 0; qp::SearchForward(&w.cursor, &S, 0, 0);) got.push_back(S - 6);
        EXPECT_EQ(got, (std::vector<LONG>{0, 8189, 16381, 100001, 199994}));
        got.clear();
        for (LONG S = 200000; qp::SearchBackward(&w.cursor, &S, 0, 0);) got.push_back(S);
        EXPECT_EQ(got, (std::vector<LONG>{199994, 100001, 16381, 8189, 0}));
    }
    qp::FreePattern();
}

TEST(Search, WholeWordsTakeTheTextEndsNulAndTheSeparatorsAsBoundaries) {
    EngineWorld w;
    struct Case {
        const char* name;
        std::string text;
        LONG first;   // -1 none
    };
    // In "wordword word" the candidate at 0 is followed by a letter and the one at 4 is preceded
    // by one, so the search has to go on to 9 after two refusals. The NUL case gives its length of
    // 8, since the literal would otherwise end after the "x".
    const Case cases[] = {
        {"text start and end", "word", 0},
        {"blank and full stop", "a word.", 2},
        {"NUL beside the match", std::string("x\0word\0y", 8), 2},
        {"inside a longer word", "swords", -1},
        {"overlapping candidates", "wordword word", 9},
        {"tab and CR LF", "\tword\r\n", 1},
    };
    for (const Case& c : cases) {
        w.Load(c.text);
        ASSERT_TRUE(qp::PreparePattern("word", true, true, kScopeFile, &w.cursor));
        LONG S = 0;
        BOOL found = qp::SearchForward(&w.cursor, &S, 0, 0);
        // S is the end of the match, so the four bytes of "word" are taken off to get its start.
        EXPECT_EQ(found ? S - 4 : -1, c.first) << c.name;
    }
    qp::FreePattern();
}

TEST(Search, CaseFoldingTakesOnlyAToZ) {
    EngineWorld w;
    // The three words start at 0, 6 and 12. Only their first bytes decide which pattern fits, as
    // the rest is equal once the case is folded.
    w.Load("\xC4rger \xE4rger ARGER");
    // A and a fold; the umlauts (above 127) compare exactly.
    ASSERT_TRUE(qp::PreparePattern("\xE4rger", false, false, kScopeFile, &w.cursor));
    LONG S = 0;
    ASSERT_TRUE(qp::SearchForward(&w.cursor, &S, 0, 0));
    // The match starts at 6 and ends at 11. The word at 0 was passed over because its first byte
    // is another one, and the next step finds nothing behind 11 for the same reason.
    EXPECT_EQ(S, 11);
    EXPECT_FALSE(qp::SearchForward(&w.cursor, &S, 0, 0));
    ASSERT_TRUE(qp::PreparePattern("arger", false, false, kScopeFile, &w.cursor));
    S = 0;
    ASSERT_TRUE(qp::SearchForward(&w.cursor, &S, 0, 0));
    EXPECT_EQ(S, 17);
    EXPECT_EQ(qp::PatternText(), "ARGER") << "the pattern is upper-cased once";
    qp::FreePattern();
}

TEST(Search, APatternLongerThanTheTextOrAnEmptyTextFindsNothing) {
    EngineWorld w;
    w.Load("abc");
    ASSERT_TRUE(qp::PreparePattern("abcd", true, false, kScopeFile, &w.cursor));
    LONG S = 0;
    EXPECT_FALSE(qp::SearchForward(&w.cursor, &S, 0, 0));
    // Backward starts from the text end, 3, where the whole text lies before the position and is
    // still one byte too short.
    S = 3;
    EXPECT_FALSE(qp::SearchBackward(&w.cursor, &S, 0, 0));
    w.Load("");
    ASSERT_TRUE(qp::PreparePattern("a", true, false, kScopeFile, &w.cursor));
    S = 0;
    EXPECT_FALSE(qp::SearchForward(&w.cursor, &S, 0, 0));
    EXPECT_FALSE(qp::PreparePattern("", true, false, kScopeFile, &w.cursor)) << "no pattern of an empty text";
    // The refused call leaves the pattern "a" from before in place, with its length of 1.
    EXPECT_EQ(Finds().PatternLen.load(), 1);
    qp::FreePattern();
}

TEST(Search, AStopRequestEndsTheStepWithoutAResult) {
    EngineWorld w;
    w.Load(std::string(100000, 'a') + "b");
    ASSERT_TRUE(qp::PreparePattern("b", true, false, kScopeFile, &w.cursor));
    Finds().SearchAbort = 1;
    LONG S = 0;
    EXPECT_FALSE(qp::SearchForward(&w.cursor, &S, 0, 0));
    // The position is unchanged after a stop, so the same step can be repeated from there.
    EXPECT_EQ(S, 0);
    // The step does not clear the flag itself. With it cleared, the b at 100000 is found and S
    // becomes 100001.
    Finds().SearchAbort = 0;
    EXPECT_TRUE(qp::SearchForward(&w.cursor, &S, 0, 0));
    EXPECT_EQ(S, 100001);
    qp::FreePattern();
}

// A block without two different ends is no block: the search covers the text.
TEST(Search, ScopeBlockWithoutABlockSearchesTheText) {
    EngineWorld w;
    w.Load("one two one");
    ClearBlock(&w.cursor);
    ASSERT_TRUE(qp::PreparePattern("one", true, false, kScopeBlock, &w.cursor));
    // The range is the whole text, 0 to 11, although the scope asks for a block. The backward step
    // from 11 then finds the second "one" at 8.
    EXPECT_EQ(qp::SearchRangeBegin(), 0);
    EXPECT_EQ(qp::SearchRangeEnd(), 11);
    LONG S = 11;
    EXPECT_TRUE(qp::SearchBackward(&w.cursor, &S, 0, 0));
    EXPECT_EQ(S, 8);
    qp::FreePattern();
}

TEST(Search, SkipTablesHoldLastAndFirstOccurrences) {
    EngineWorld w;
    w.Load("x");
    struct Case {
        const char* pattern;
        std::vector<std::pair<char, int32_t>> forward, backward;
    };
    // Forward entries hold the last occurrence counted from 1, backward entries the first
    // occurrence counted from 0, and -1 stands for a byte not in the pattern. In "abcab" the last
    // a is at index 3, which gives 4 forward, and the first one gives 0 backward.
    const Case cases[] = {
        {"abcab", {{'a', 4}, {'b', 5}, {'c', 3}, {'z', -1}}, {{'a', 0}, {'b', 1}, {'c', 2}, {'z', -1}}},
        {"aaaa", {{'a', 4}}, {{'a', 0}}},
        {"x", {{'x', 1}, {'y', -1}}, {{'x', 0}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qp::PreparePattern(c.pattern, true, false, kScopeFile, &w.cursor));
        qp::BuildSkipTable(kSearchForward);
        qp::BuildSkipTable(kSearchBackward);
        for (auto [byte, value] : c.forward)
            EXPECT_EQ(qp::SkipTable(kSearchForward)[static_cast<BYTE>(byte)], value) << c.pattern << " " << byte;
        for (auto [byte, value] : c.backward)
            EXPECT_EQ(qp::SkipTable(kSearchBackward)[static_cast<BYTE>(byte)], value) << c.pattern << " " << byte;
        // Counts the filled entries of the whole table, which would reveal a stray one that the
        // listed pairs do not cover. "abcab" has three different bytes, so exactly three entries
        // may differ from -1.
        int used = 0;
        for (int i = 0; i < 256; ++i) used += qp::SkipTable(kSearchForward)[i] != -1;
        EXPECT_EQ(used, static_cast<int>(std::set<char>(c.pattern, c.pattern + std::strlen(c.pattern)).size()));
    }
    qp::FreePattern();
}

TEST(Search, TheOriginRuleAppliesOnceAfterADialog) {
    EngineWorld w;
    w.Load("0123456789");
    FindSettings& s = FindOptions();
    s = FindSettings{};
    GoToOffset(&w.cursor, 5, 0, 1);
    struct Case {
        uint8_t origin, direction, scope;
        bool block;
        LONG start;
    };
    // The text has 10 bytes and the block runs from 2 to 7. The full scope starts at its lower end
    // going forward and at its upper end going backward, and without a block it falls back to the
    // text, which gives 0.
    const Case cases[] = {
        {kOriginFullScope, kSearchForward, kScopeFile, false, 0},
        {kOriginFullScope, kSearchBackward, kScopeFile, false, 10},
        {kOriginFullScope, kSearchForward, kScopeBlock, true, 2},
        {kOriginFullScope, kSearchBackward, kScopeBlock, true, 7},
        {kOriginFullScope, kSearchForward, kScopeBlock, false, 0},
        {kOriginCursor, kSearchForward, kScopeFile, false, 5},
        {kOriginCursor, kSearchBackward, kScopeBlock, true, 5},
    };
    for (const Case& c : cases) {
        s.Origin = c.origin;
        s.Direction = c.direction;
        s.Scope = c.scope;
        if (c.block) {
            // The two ends are given in reverse, 7 before 2, as a block marked upwards leaves
            // them. The start must come from the smaller and larger offset, not from the names of
            // the fields.
            w.cursor.BlockBegin = {8, 1, 7};
            w.cursor.BlockEnd = {3, 1, 2};
        } else {
            ClearBlock(&w.cursor);
        }
        s.Confirmed = 1;
        EXPECT_EQ(qp::SearchStart(&w.cursor), c.start);
        // The first call uses up the flag and does not move the cursor, which is why the second
        // call gives 5 in every case.
        EXPECT_EQ(s.Confirmed, 0);
        EXPECT_EQ(qp::SearchStart(&w.cursor), 5) << "a repeated search goes on from the cursor";
    }
}

// Column blocks: the match must lie inside the block's columns (bytes from
// the line start) on its line, line after line.
TEST(Search, ColumnBlocksKeepEveryMatchInsideTheColumns) {
    EngineWorld w;
    EditOptionsAt(0).ColumnBlocking = 1;
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            std::string line = RandomText(rng, rng() % 20);
            // Line ends inside the random text would split the line, so both bytes are taken out,
            // and the loop then adds one ending of its own, CR LF in two thirds of the cases.
            std::erase(line, '\n');
            std::erase(line, '\r');
            text += line + (rng() % 3 ? "\r\n" : "\n");
        }
        FillInBlocks(w.buf(), text, RandomSizes(rng));
        std::vector<LONG> starts{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts.push_back(static_cast<LONG>(i + 1));
        const LONG l1 = static_cast<LONG>(rng() % lines), l2 = l1 + static_cast<LONG>(rng() % (lines - l1));
        const LONG left = 1 + static_cast<LONG>(rng() % 10), right = left + 1 + static_cast<LONG>(rng() % 12);
        // Gives the offset behind the last character of line l, before its LF or CR LF. Every line
        // built above ends in LF, so the find succeeds.
        auto lineEnd = [&](LONG l) {
            LONG e = static_cast<LONG>(text.find('\n', static_cast<size_t>(starts[static_cast<size_t>(l)])));
            if (e > starts[static_cast<size_t>(l)] && text[static_cast<size_t>(e - 1)] == '\r') --e;
            return e;
        };
        // Columns count from 1, and a column behind the line's end is brought back to that end. On
        // a line of 2 bytes starting at 10, column 5 gives 12.
        auto at = [&](LONG l, LONG col) { return std::min(starts[static_cast<size_t>(l)] + col - 1, lineEnd(l)); };
        ResetEditCursor(&w.cursor);
        w.cursor.BlockBegin = {left, l1 + 1, at(l1, left)};
        w.cursor.BlockEnd = {right, l2 + 1, at(l2, right)};
        // Both ends can fall on the same offset when one short line holds the block, for instance
        // columns 5 and 8 on a line of 2 bytes. That is no block, and the search would cover the
        // whole text.
        if (!HasBlock(&w.cursor)) continue;
        NaiveSearch naive{text, RandomPattern(rng, text), rng() % 2 == 0, false};
        // A match has to stay on one line, so LF is removed from the pattern. That can leave it
        // empty, and such a round is skipped.
        std::erase(naive.pattern, '\n');
        if (naive.pattern.empty()) continue;
        ASSERT_TRUE(qp::PreparePattern(naive.pattern, !naive.fold, false, kScopeBlock, &w.cursor));
        const LONG m = static_cast<LONG>(naive.pattern.size());
        const LONG E = std::max(w.cursor.BlockBegin.offset, w.cursor.BlockEnd.offset);
        const LONG B = std::min(w.cursor.BlockBegin.offset, w.cursor.BlockEnd.offset);
        // Every match inside the columns, line by line.
        std::vector<LONG> inside;
        for (LONG l = l1; l <= l2; ++l) {
            const LONG from = starts[static_cast<size_t>(l)] + left - 1;
            // The right column is exclusive. With left 3, right 6 and a line start of 10, the
            // range is 12 to 15, and a pattern of 3 bytes fits only at 12. A line shorter than the
            // left column gives a range without any start.
            const LONG to = std::min(starts[static_cast<size_t>(l)] + right - 1, lineEnd(l));
            for (LONG s = from; s + m <= to; ++s)
                if (naive.MatchAt(s) && s + m <= E && s >= B) inside.push_back(s);
        }
        std::vector<LONG> got;
        for (LONG S = B; qp::SearchForward(&w.cursor, &S, 0, 0);) got.push_back(S - m);
        // Forward steps skip overlapping matches; keep the non-overlapping chain.
        std::vector<LONG> chain;
        for (LONG s : inside)
            if (chain.empty() || s >= chain.back() + m) chain.push_back(s);
        ASSERT_EQ(got, chain) << "round " << round;
        got.clear();
        chain.clear();
        // The backward chain is built from the last match towards the first and can differ from
        // the forward one where matches overlap.
        for (auto it = inside.rbegin(); it != inside.rend(); ++it)
            if (chain.empty() || *it + m <= chain.back()) chain.push_back(*it);
        for (LONG S = E; qp::SearchBackward(&w.cursor, &S, 0, 0);) got.push_back(S);
        ASSERT_EQ(got, chain) << "round " << round << " backward";
    }
    // The option lies outside the test's own objects, so it is set back for the tests that follow.
    EditOptionsAt(0).ColumnBlocking = 0;
    qp::FreePattern();
}

} // namespace

namespace {

// The "Separators" setting decides the word boundaries; a setting of 40
// bytes without NUL is read no further than its 40 bytes.
TEST(Search, TheSeparatorsSettingDecidesWordBoundaries) {
    EngineWorld w;
    char separators[40];
    std::memset(separators, '#', sizeof separators);
    qp::SetSeparators(separators, sizeof separators);
    EXPECT_TRUE(qp::IsSeparator('#'));
    // NUL counts as a separator although the setting does not contain it, while the blank has lost
    // that role.
    EXPECT_TRUE(qp::IsSeparator('\0'));
    EXPECT_FALSE(qp::IsSeparator(' '));
    w.Load("a word #word# word");
    ASSERT_TRUE(qp::PreparePattern("word", true, true, kScopeFile, &w.cursor));
    LONG S = 0;
    ASSERT_TRUE(qp::SearchForward(&w.cursor, &S, 0, 0));
    // The word at 2 stands between blanks, which separate nothing now. The one at 8 has # on both
    // sides and is the first to count.
    EXPECT_EQ(S - 4, 8);
    const char defaults[] = " :;.,/\\=-+*><[]{}()&|\t\r\n\t";
    qp::SetSeparators(defaults, sizeof defaults);
    S = 0;
    // The pattern is not prepared again after the change, so the separators are looked up during
    // the search. With the blank back among them, the word at 2 is found first.
    ASSERT_TRUE(qp::SearchForward(&w.cursor, &S, 0, 0));
    EXPECT_EQ(S - 4, 2);
    qp::FreePattern();
}

} // namespace
