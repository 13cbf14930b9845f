// Selecting a line, a word or a number of bytes, and the default text of a
// search.
#include <algorithm>
#include <cstring>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

// Selects a line, a word or a run of bytes as the cursor's block, and derives search text from it.
// The block ends get their line and column by moving the cursor to each of them, so the selecting
// calls save the position first and restore it afterwards. Line and word selections are then
// offered as find text, which reads the block just set. The hooks returned here are one shared
// set, and the history hook is called only if it has been filled in.
ReflowHooks& Reflow() {
    static ReflowHooks hooks;
    return hooks;
}

// Anything not listed belongs to a word, including underscores, quotes and digits.
bool IsWordDelimiter(BYTE c) {
    switch (c) {
        case 0: case ' ': case ':': case ';': case '.': case ',': case '/': case '\\': case '=':
        case '-': case '+': case '*': case '>': case '<': case '[': case ']': case '{': case '}':
        case '(': case ')': case '&': case '|': case '\t': case '\r': case '\n':
            return true;
        default:
            return false;
    }
}

void FreeText(char* text) { qp::Release(text); }

namespace {

// The word around an offset: behind the previous delimiter up to the next.
void WordAround(EditBuffer* buf, LONG offset, LONG* begin, LONG* end) {
    // In "one two" offset 5 gives 4 to 7. On a delimiter the end does not move, so offset 3 gives
    // the preceding word, 0 to 3; between two delimiters the range is empty.
    LONG b = offset;
    while (b > 0 && !IsWordDelimiter(BufferCharAt(buf, b - 1))) --b;
    LONG e = offset;
    while (e < buf->TextLen && !IsWordDelimiter(BufferCharAt(buf, e))) ++e;
    *begin = b;
    *end = e;
}

// Fills a block end at the offset: column and line from the cursor moved there.
void SetBlockPoint(EditCursor* cur, BlockPoint* point, LONG offset, bool withColumn) {
    // Moves the cursor and leaves it there, so a caller has to restore the position itself.
    // Without withColumn the column is stored as 1.
    GoToOffset(cur, offset, 0, 0);
    if (withColumn) OffsetToColumn(cur, 0);
    point->offset = offset;
    point->line = cur->CursorLine;
    point->column = withColumn ? cur->CursorColumn : 1;
}

void OfferAsFindText(EditCursor* cur) {
    if (!Finds().SelectionFinds) return;
    char* text = nullptr;
    if (GetFindDefault(cur, &text) && text) {
        if (Reflow().AddFindHistory) Reflow().AddFindHistory(text);
        Finds().LastSearchKind = 1;
    }
    FreeText(text);
}

} // namespace

// Takes the block if there is one, otherwise the word at the cursor, and hands back a terminated
// copy that the caller frees with FreeText. On a result of 0 the text is null. Unlike WordAround,
// it takes no word when the cursor is on a delimiter.
BOOL GetFindDefault(EditCursor* cur, char** text) {
    *text = nullptr;
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG begin, end;
    if (HasBlock(cur)) {
        // The block may have been drawn backwards, so its ends are put in order first.
        begin = std::min(cur->BlockBegin.offset, cur->BlockEnd.offset);
        end = std::max(cur->BlockBegin.offset, cur->BlockEnd.offset);
    } else {
        if (IsWordDelimiter(BufferCharAt(buf, cur->CursorOffset))) return 0;
        WordAround(buf, cur->CursorOffset, &begin, &end);
    }
    end = std::min(end, buf->TextLen);
    if (end <= begin) return 0;
    // At most 128 bytes are taken, plus one for the terminator.
    LONG n = std::min<LONG>(end - begin, 128);
    char* out = static_cast<char*>(qp::Allocate(static_cast<size_t>(n) + 1));
    if (!out) {
        Windows().MessageBox(BoxKind::Error, "Find string error", "Find string memory allocation error.");
        return 0;
    }
    CopyTextOut(buf, begin, n, out);
    out[n] = 0;
    *text = out;
    return 1;
}

// Selects either the whole line with its line feed, or the part from the first non-blank up to the
// line feed. For "  ab" and a line feed at offset 4, the block is 0 to 5 or 2 to 4. A last line
// without a line feed ends at the text length.
BOOL SelectLine(EditCursor* cur, BOOL fromFirstNonBlank) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    LONG slot = SavePosition(cur, 10);
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    if (!fromFirstNonBlank && wnd) OptionsOf(wnd).ColumnBlocking = 0;
    if (view) Windows().SetBlockShown(view, 1);
    LONG start = cur->LineStart;
    if (fromFirstNonBlank)
        while (start < buf->TextLen && (BufferCharAt(buf, start) == ' ' || BufferCharAt(buf, start) == '\t')) ++start;
    SetBlockPoint(cur, &cur->BlockBegin, start, true);
    LONG lf = ScanToLineFeed(buf, start);
    LONG end = lf;
    if (!fromFirstNonBlank && lf < buf->TextLen) end = lf + 1;
    SetBlockPoint(cur, &cur->BlockEnd, end, true);
    if (view) Windows().SetBlockShown(view, fromFirstNonBlank ? 1 : 0);
    // The position goes back before the find text is taken, because without a usable block
    // GetFindDefault falls back to the word at the cursor.
    RestorePosition(cur, slot, 0);
    OfferAsFindText(cur);
    return 1;
}

BOOL SelectWord(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    LONG slot = SavePosition(cur, 10);
    TextView* view = ViewOf(cur);
    if (view) Windows().SetBlockShown(view, 1);
    LONG begin, end;
    WordAround(buf, cur->CursorOffset, &begin, &end);
    SetBlockPoint(cur, &cur->BlockBegin, begin, true);
    SetBlockPoint(cur, &cur->BlockEnd, end, true);
    if (view) Windows().SetBlockShown(view, 0);
    RestorePosition(cur, slot, 0);
    // KeepBlockVisible measures from the LineStart of the current line, so the cursor has to be
    // back on its line first.
    if (!cur->Hexedit) KeepBlockVisible(cur, begin, end);
    OfferAsFindText(cur);
    return 1;
}

BOOL SelectChars(EditCursor* cur, LONG count, BOOL backwards) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG slot = SavePosition(cur, 10);
    TextView* view = ViewOf(cur);
    if (view) Windows().SetBlockShown(view, 1);
    if (count <= 0) {
        RestorePosition(cur, slot, 0);
        return 0;
    }
    LONG start = cur->CursorOffset;
    // Going backwards, the byte at the cursor is the last one selected: offset 10 with a count of
    // 3 gives 8 to 11. Near the start the count is kept, so offset 1 gives 0 to 3.
    if (backwards) start = std::max<LONG>(0, start - (count - 1));
    LONG end = std::min(start + count, buf->TextLen);
    SetBlockPoint(cur, &cur->BlockBegin, start, !cur->Hexedit);
    SetBlockPoint(cur, &cur->BlockEnd, end, !cur->Hexedit);
    if (view) Windows().SetBlockShown(view, 0);
    RestorePosition(cur, slot, 0);
    if (!cur->Hexedit) KeepBlockVisible(cur, start, end);
    return 1;
}

// Scrolls sideways until the block shows, treating an offset within the line as a column. c is the
// first visible offset; a block starting left of it scrolls back to column 0 if it is near enough
// to the line start, else just to its beginning.
void KeepBlockVisible(EditCursor* cur, LONG from, LONG to) {
    if (cur->Hexedit) return;
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    if (!wnd || !view) return;
    LONG cell = std::max<LONG>(1, view->CellCx);
    // At least one visible column, whatever the margin and window width.
    LONG w = std::max<LONG>(1, wnd->ClientCx / cell);
    LONG c = cur->LineStart + cur->HScroll;
    LONG move;
    if (from >= c) move = 0;
    else if (from < cur->LineStart + (cur->BlockEnd.offset - cur->BlockBegin.offset) + w) move = -cur->HScroll;
    else move = from - c;
    // The right end wins over the choice above. With c = 150, a width of 80 and to = 250, the view
    // moves 20 columns.
    if (c + w < to) move = to - c - w;
    if (move != 0) {
        ScrollHorizontal(cur, move);
        Windows().RepaintView(view, 1);
    }
}
