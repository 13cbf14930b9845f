// Texts in block chains of chosen block sizes, and a naive search to hold
// the real one against.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/TextStore.h"
#include "editor/records/FindSettings.h"

// Puts the text into the buffer in blocks of the given sizes (the last
// size repeats), as edits leave a chain: no undo, unmodified, cursor at 0.
inline void FillInBlocks(EditBuffer* buf, const std::string& text, const std::vector<LONG>& sizes) {
    ASSERT_TRUE(ResetBufferText(buf));
    LONG done = 0, k = 0;
    size_t piece = 0;
    const LONG length = static_cast<LONG>(text.size());
    while (done < length) {
        LONG n = std::min(length - done, std::clamp<LONG>(sizes[std::min(piece, sizes.size() - 1)], 1, kMaxBlockSize));
        ++piece;
        if (done > 0) {
            LONG fresh = NewTextList(buf);
            ASSERT_GE(fresh, 0);
            buf->TextLists[fresh].previous = k;
            buf->TextLists[k].next = fresh;
            k = fresh;
        }
        ResizeTextBlock(buf, k, n);
        ASSERT_GE(buf->TextLists[k].allocated, n);
        std::memcpy(buf->TextLists[k].data, text.data() + done, static_cast<size_t>(n));
        buf->TextLists[k].used = n;
        done += n;
    }
    buf->TextLen = length;
    buf->Lines = CountLineFeeds(text.data(), length) + 1;
    buf->LineFeeds = buf->Lines;
    SetAccessCache(buf, FirstTextList(buf), 0, 0);
    AllocLineTags(buf);
}

// The search as the rules state it, over a plain string.
struct NaiveSearch {
    std::string text, pattern;
    bool fold = false, words = false;

    static unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
    static bool Separator(unsigned char c) {
        return c == 0 || std::strchr(" :;.,/\\=-+*><[]{}()&|\t\r\n", c) != nullptr;
    }
    bool MatchAt(long s) const {
        const long m = static_cast<long>(pattern.size()), n = static_cast<long>(text.size());
        if (s < 0 || s + m > n) return false;
        for (long i = 0; i < m; ++i) {
            unsigned char a = static_cast<unsigned char>(text[static_cast<size_t>(s + i)]);
            unsigned char b = static_cast<unsigned char>(pattern[static_cast<size_t>(i)]);
            if (fold ? Fold(a) != Fold(b) : a != b) return false;
        }
        if (!words) return true;
        unsigned char before = s == 0 ? ' ' : static_cast<unsigned char>(text[static_cast<size_t>(s - 1)]);
        unsigned char after = s + m >= n ? ' ' : static_cast<unsigned char>(text[static_cast<size_t>(s + m)]);
        return Separator(before) && Separator(after);
    }
    // The first start s with from <= s and s + m <= to, -1 none.
    long First(long from, long to) const {
        for (long s = std::max(0L, from); s + static_cast<long>(pattern.size()) <= to; ++s)
            if (MatchAt(s)) return s;
        return -1;
    }
    // The last start s with from <= s and s + m <= to.
    long Last(long from, long to) const {
        for (long s = to - static_cast<long>(pattern.size()); s >= std::max(0L, from); --s)
            if (MatchAt(s)) return s;
        return -1;
    }
};

// A random text over a few bytes that matter to the search: letters in
// both cases, blanks and full stops (separators), NUL, bytes above 127 and
// line ends.
inline std::string RandomText(std::mt19937& rng, size_t length) {
    static const char alphabet[] = {'a', 'b', 'a', 'b', 'A', 'B', ' ', '.', '\0', '\xC4', '\xE4', '\n', '\r', 'z'};
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    std::string s(length, ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}
