/*
 * Turns the find text into one process-wide pattern and runs single search steps over an edit
 * buffer with it. PreparePattern stores the bytes, fills both skip tables and fixes the range.
 * SearchForward and SearchBackward then hand stretches of the buffer to FindFirstIn and
 * FindLastIn, the whole range at once or, in a column search, one line's columns at a time. The
 * caller carries the position from step to step; without a prepared pattern a step answers 0 and
 * leaves it alone.
 */
#include "editor/engine/find/SearchPattern.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include "editor/engine/find/ChainSearch.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "editor/records/FindSettings.h"

namespace qp {
namespace {

const char kDefaultSeparators[] = " :;.,/\\=-+*><[]{}()&|\t\r\n";

// The pattern of the running search. Written by PrepareSearch and
// FreePattern on the thread that holds the search claim, read by the
// search steps on the same thread.
struct Pattern {
    char* bytes = nullptr;          // from Allocate, length + 1 bytes
    LONG length = 0;
    bool caseSensitive = true;
    bool wholeWords = false;
    bool blockScope = false;
    LONG begin = 0, end = 0;        // the range
    // The block's rectangle for a column search: columns (1-based, left
    // inclusive, right exclusive) and the starts of its first and last line.
    LONG leftColumn = 0, rightColumn = 0;
    // -1 stands for no block; ColumnSearch tests the first of them before it trusts the columns.
    LONG firstLineStart = -1, lastLineStart = -1;
    // Row 0 serves forward and row 1 backward; both are filled with the pattern, so the direction
    // can change without preparing again.
    int32_t skip[2][256] = {};
};

Pattern& ThePattern() {
    static Pattern p;
    return p;
}

struct SeparatorTable {
    bool table[256] = {};
    SeparatorTable() { Set(kDefaultSeparators, sizeof kDefaultSeparators - 1); }
    void Set(const char* bytes, size_t size) {
        std::fill(std::begin(table), std::end(table), false);
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        for (size_t i = 0; i < size && bytes[i]; ++i) table[static_cast<BYTE>(bytes[i])] = true;
        table[0] = true;
    }
};

SeparatorTable& Separators() {
    static SeparatorTable t;
    return t;
}

// The view borrows the pattern's bytes and tables, so it must not outlive FreePattern. It carries
// the address of SearchAbort, not its value, so that a request made during a scan can be noticed.
PatternView ViewOf(const Pattern& p) {
    PatternView v;
    v.bytes = p.bytes;
    v.length = p.length;
    v.fold = !p.caseSensitive;
    v.wholeWords = p.wholeWords;
    v.forwardSkip = p.skip[0];
    v.backwardSkip = p.skip[1];
    v.separators = Separators().table;
    v.abort = &Finds().SearchAbort;
    return v;
}

// When this is false, a block is searched as one stretch from its begin to its end, whatever its
// columns.
bool ColumnSearch(EditCursor* cur, LONG eWnd) {
    const Pattern& p = ThePattern();
    return p.blockScope && p.firstLineStart >= 0 && EditOptionsAt(eWnd).ColumnBlocking && !cur->Hexedit;
}

// The window of the block's columns on the line that starts at ls: from
// its left column to its right column or the line's end (without CR LF).
void ColumnWindow(EditBuffer* buf, LONG ls, LONG* from, LONG* to) {
    const Pattern& p = ThePattern();
    // With columns 5 to 9 and a line at offset 100, the window is 104 to 108. If that line holds
    // only "abc" and CR LF, its end is 103, before the left column, and no match fits.
    LONG lineEnd = ScanToLineFeed(buf, ls);
    if (lineEnd > ls && lineEnd < buf->TextLen && BufferCharAt(buf, lineEnd - 1) == '\r') --lineEnd;
    *from = ls + p.leftColumn - 1;
    *to = std::min(ls + p.rightColumn - 1, lineEnd);
}

EditBuffer* SearchedBuffer(EditCursor* cur, LONG eBuf) { return BufferAt(MainOf(cur), eBuf); }

} // namespace

void SetSearchTarget(EditCursor*, LONG mWnd, LONG eWnd, LONG eBuf) {
    FindState& f = Finds();
    f.TargetMain = mWnd;
    f.TargetEdit = eWnd;
    f.TargetBuffer = eBuf;
}

void SetSeparators(const char* bytes, size_t size) { Separators().Set(bytes, size); }
bool IsSeparator(BYTE c) { return Separators().table[c]; }

void BuildSkipTable(LONG direction) {
    Pattern& p = ThePattern();
    if (direction == kSearchBackward) FillBackwardSkip(p.bytes ? p.bytes : "", p.length, p.skip[1]);
    else FillForwardSkip(p.bytes ? p.bytes : "", p.length, p.skip[0]);
}

const int32_t* SkipTable(LONG direction) { return ThePattern().skip[direction == kSearchBackward ? 1 : 0]; }

BOOL PreparePattern(const std::string& text, bool caseSensitive, bool wholeWords, LONG scope, EditCursor* cur) {
    FreePattern();
    Pattern& p = ThePattern();
    // PatternLen is set before the checks, so after an empty text it is 1 although no pattern
    // exists.
    const LONG m = std::max<LONG>(1, static_cast<LONG>(text.size()));
    Finds().PatternLen = m;
    EditBuffer* buf = cur ? BufferOf(cur) : nullptr;
    if (text.empty() || !buf) return 0;
    p.bytes = static_cast<char*>(Allocate(static_cast<size_t>(m) + 1));
    if (!p.bytes) {
        Windows().MessageBox(BoxKind::Error, "Find string error", "Find string memory allocation error.");
        return 0;
    }
    p.length = m;
    p.caseSensitive = caseSensitive;
    p.wholeWords = wholeWords;
    for (LONG i = 0; i < m; ++i) {
        BYTE c = static_cast<BYTE>(text[static_cast<size_t>(i)]);
        p.bytes[i] = static_cast<char>(caseSensitive ? c : FoldByte(c));
    }
    // The tables must come from the stored bytes, after folding; built from the raw text they
    // would list lower-case letters that the folded pattern does not contain.
    FillForwardSkip(p.bytes, m, p.skip[0]);
    FillBackwardSkip(p.bytes, m, p.skip[1]);
    // Without a block, a block search covers the text.
    p.blockScope = scope == kScopeBlock && HasBlock(cur);
    p.firstLineStart = p.lastLineStart = -1;
    if (p.blockScope) {
        // The block may be marked in either direction and reach past the text: offsets 120 and 40
        // in a text of 100 bytes give the range 40 to 100.
        p.begin = std::clamp<LONG>(std::min(cur->BlockBegin.offset, cur->BlockEnd.offset), 0, buf->TextLen);
        p.end = std::clamp<LONG>(std::max(cur->BlockBegin.offset, cur->BlockEnd.offset), 0, buf->TextLen);
        // Columns are ordered apart from the offsets, since a block drawn from upper right to
        // lower left has its smaller column at the larger offset. The minimum of 1 keeps the
        // window from starting before its line.
        p.leftColumn = std::max<LONG>(1, std::min(cur->BlockBegin.column, cur->BlockEnd.column));
        p.rightColumn = std::max<LONG>(1, std::max(cur->BlockBegin.column, cur->BlockEnd.column));
        p.firstLineStart = ScanLineStart(buf, p.begin);
        p.lastLineStart = ScanLineStart(buf, p.end);
    } else {
        p.begin = 0;
        p.end = buf->TextLen;
    }
    return 1;
}

BOOL PrepareSearch() {
    FindState& f = Finds();
    MainWindow* main = MainWindowAt(f.TargetMain);
    // The target is kept as indexes and looked up only now; a window that is gone gives a null
    // cursor, which PreparePattern answers with 0.
    EditCursor* cur = EditWindowAt(main, f.TargetEdit) ? main->EditCursors[f.TargetEdit.load()] : nullptr;
    const std::string text = CurrentFindText().value_or(std::string());
    FindSettings& s = FindOptions();
    // The switches are copied into the pattern, so a later change of the settings takes effect
    // only with the next preparation.
    const bool caseSensitive = std::atomic_ref<int32_t>(s.CaseSensitive).load() != 0;
    const bool wholeWords = std::atomic_ref<int32_t>(s.WholeWords).load() != 0;
    const LONG scope = std::atomic_ref<uint8_t>(s.Scope).load();
    return PreparePattern(text, caseSensitive, wholeWords, scope, cur);
}

void FreePattern() {
    Pattern& p = ThePattern();
    Release(p.bytes);
    // The null pointer is what tells the search steps and PatternText that there is no pattern;
    // the range and switches keep their old values.
    p.bytes = nullptr;
    p.length = 0;
}

std::string PatternText() {
    const Pattern& p = ThePattern();
    return p.bytes ? std::string(p.bytes, static_cast<size_t>(p.length)) : std::string();
}

void SetSearchRangeEnd(LONG end) { ThePattern().end = end; }
LONG SearchRangeBegin() { return ThePattern().begin; }
LONG SearchRangeEnd() { return ThePattern().end; }

// Matches do not overlap, because the position moves behind each one: "aa" in "aaaa" is found at 0
// and then at 2, leaving the position at 2 and then 4.
BOOL SearchForward(EditCursor* cur, LONG* position, LONG eWnd, LONG eBuf) {
    const Pattern& p = ThePattern();
    EditBuffer* buf = SearchedBuffer(cur, eBuf);
    if (!buf || !p.bytes) return 0;
    const LONG end = std::min(p.end, buf->TextLen);
    LONG P = *position;
    if (P < p.begin) return 0;
    const PatternView v = ViewOf(p);
    LONG found = kNoMatch;
    if (!ColumnSearch(cur, eWnd)) {
        found = FindFirstIn(buf, v, P, end);
    } else {
        // Starts on the line that holds the position, but not above the block's first line.
        LONG ls = std::max(ScanLineStart(buf, std::min(P, buf->TextLen)), p.firstLineStart);
        while (found == kNoMatch && ls >= 0 && ls <= p.lastLineStart) {
            LONG from, to;
            ColumnWindow(buf, ls, &from, &to);
            // The position cuts the window only on the line where the step begins; the range end
            // cuts it on the block's last line.
            found = FindFirstIn(buf, v, std::max(from, P), std::min(to, end));
            ls = ScanPastLineFeed(buf, ls);
        }
    }
    // A stop leaves the position alone, while a miss moves it to the range end, or keeps it if it
    // is already beyond.
    if (found == kStopped) return 0;
    if (found == kNoMatch) {
        *position = std::min(std::max(P, end), buf->TextLen);
        return 0;
    }
    *position = found + p.length;
    return 1;
}

// The next match must end at or before the start of the last: "aa" in "aaaa" from 4 is found at 2
// and then at 0.
BOOL SearchBackward(EditCursor* cur, LONG* position, LONG eWnd, LONG eBuf) {
    const Pattern& p = ThePattern();
    EditBuffer* buf = SearchedBuffer(cur, eBuf);
    if (!buf || !p.bytes) return 0;
    LONG P = *position;
    if (P > p.end) return 0;
    P = std::min(P, buf->TextLen);
    const PatternView v = ViewOf(p);
    LONG found = kNoMatch;
    if (!ColumnSearch(cur, eWnd)) {
        found = FindLastIn(buf, v, p.begin, P);
    } else {
        LONG ls = std::min(ScanLineStart(buf, P), p.lastLineStart);
        while (found == kNoMatch && ls >= p.firstLineStart) {
            LONG from, to;
            ColumnWindow(buf, ls, &from, &to);
            found = FindLastIn(buf, v, std::max(from, p.begin), std::min(to, P));
            // The line at offset 0 has none before it. For other lines, ls - 1 is the line feed
            // that ends the previous line, from which its start is found.
            if (ls == 0) break;
            ls = ScanLineStart(buf, ls - 1);
        }
    }
    if (found == kStopped) return 0;
    if (found == kNoMatch) {
        *position = std::max<LONG>(0, std::min(P, p.begin));
        return 0;
    }
    *position = found;
    return 1;
}

LONG SearchStart(EditCursor* cur) {
    FindSettings& s = FindOptions();
    // Taken and cleared in one step, even when no buffer is found, so the origin applies to one
    // search and repeats go on from the cursor.
    const bool confirmed = std::atomic_ref<int32_t>(s.Confirmed).exchange(0) != 0;
    const LONG origin = std::atomic_ref<uint8_t>(s.Origin).load();
    const LONG direction = std::atomic_ref<uint8_t>(s.Direction).load();
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (!confirmed || origin != kOriginFullScope) return cur->CursorOffset;
    const bool block = std::atomic_ref<uint8_t>(s.Scope).load() == kScopeBlock && HasBlock(cur);
    // With a block from 40 to 90, a backward search starts at 90 and a forward one at 40.
    if (direction == kSearchBackward)
        return block ? std::max(cur->BlockBegin.offset, cur->BlockEnd.offset) : buf->TextLen;
    return block ? std::min(cur->BlockBegin.offset, cur->BlockEnd.offset) : 0;
}

} // namespace qp
