/*
 * Measures and changes the blanks and tabs around the words of single lines, for callers that join
 * and break lines. The queries work on line starts and leave the cursor alone; the changes go
 * through InsertText, DeleteText and FillToColumn. Columns count from 1, so an indentation of n
 * columns ends at column n + 1.
 */
#include "editor/engine/format/ParagraphTools.h"
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"

namespace qp {
namespace {

// At least 1, so that a tab always has a width.
LONG TabSize() { return std::max<LONG>(1, Settings().TabSize); }

// The width of the blanks and tabs at the start of the line at `start`,
// and their count.
LONG IndentWidthAt(EditBuffer* buf, LONG start, LONG* bytes = nullptr) {
    // With a tab size of 8, a blank, a tab and a blank give width 10 in 3 bytes.
    LONG width = 0, p = start;
    for (; p < buf->TextLen; ++p) {
        BYTE c = BufferCharAt(buf, p);
        if (c == ' ') ++width;
        else if (c == '\t') width += TabSize();
        else break;
    }
    if (bytes) *bytes = p - start;
    return width;
}

} // namespace

BOOL IsWordBreak(EditCursor* cur, LONG offset, LONG flags) {
    BYTE c = GetCharAt(cur, offset);
    if (c == '\r' || c == '\n') return 0;
    return (flags & kBreakAtBlank) && IsBlankOrTab(c);
}

LONG NextLineStart(EditCursor* cur, LONG lineStart) { return NextLineStartFrom(cur, lineStart); }

bool IsEmptyLine(EditCursor* cur, LONG lineStart) { return IsLineEnd(cur, lineStart) != 0; }

bool IsBlankLine(EditCursor* cur, LONG lineStart) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || IsEmptyLine(cur, lineStart)) return false;
    LONG p = lineStart;
    while (p < buf->TextLen && IsBlankOrTab(BufferCharAt(buf, p))) ++p;
    return IsLineEnd(cur, p) != 0;
}

LONG LineIndent(EditCursor* cur, LONG which) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG start = LineStartOf(cur, cur->CursorOffset);
    if (which > 0) {
        if (cur->CursorLine >= buf->Lines) return 0;
        LONG next = NextLineStartFrom(cur, start);
        if (!IsEmptyLine(cur, next)) start = next;
    } else if (which < 0 && start > 0) {
        // start - 1 is the last byte of the previous line's end, so its line start is the one
        // wanted.
        start = LineStartOf(cur, start - 1);
    }
    if (IsEmptyLine(cur, start)) return 0;
    return IndentWidthAt(buf, start);
}

LONG TrimNextLineIndent(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorLine >= buf->Lines) return 0;
    LONG next = NextLineStartFrom(cur, cur->CursorOffset);
    if (next >= buf->TextLen || IsEmptyLine(cur, next)) return 0;
    LONG bytes = 0;
    LONG width = IndentWidthAt(buf, next, &bytes);
    // A line of blanks alone keeps them, though their width is still returned.
    if (bytes > 0 && !IsLineEnd(cur, next + bytes)) DeleteText(cur, next, bytes, cur->CursorLine + 1, 0);
    return width;
}

BOOL IndentLineTo(EditCursor* cur, LONG column) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    FindLineStart(cur);
    cur->CursorOffset = cur->LineStart;
    cur->CursorColumn = 1;
    LONG start = cur->LineStart;
    LONG oldBytes = 0;
    IndentWidthAt(buf, start, &oldBytes);
    // Going from 4 blanks to 2 fills up to column 3, which leaves 6 blanks for a moment, and the
    // delete below takes the last 4.
    if (column > 0) FillToColumn(cur, column + 1, Settings().FillWithTabs);
    // The old indentation follows the new one.
    if (oldBytes > 0) DeleteText(cur, cur->CursorOffset, oldBytes, cur->CursorLine, 0);
    OffsetToColumn(cur, 0);
    return 1;
}

BOOL AtFirstWord(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    LONG start = LineStartOf(cur, cur->CursorOffset);
    // Indentation counts as well, so the first word of an indented line gives 0. The minimum keeps
    // the walk inside the text.
    for (LONG p = std::min(cur->CursorOffset, buf->TextLen) - 1; p >= start; --p)
        if (IsBlankOrTab(BufferCharAt(buf, p))) return 0;
    return 1;
}

BOOL NeedsJoinBlank(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG at = cur->CursorOffset;
    // At the line start there is no byte of this line before the cursor; the test also keeps at -
    // 1 from going below 0.
    if (at == LineStartOf(cur, at)) return 0;
    if (at < buf->TextLen && IsBlankOrTab(BufferCharAt(buf, at))) return 0;
    return !IsBlankOrTab(BufferCharAt(buf, at - 1));
}

void InsertBlank(EditCursor* cur) {
    // The cursor moves only when the insert succeeded.
    if (InsertText(cur, cur->CursorOffset, " ", 1, cur->CursorLine, 0)) {
        ++cur->CursorOffset;
        ++cur->CursorColumn;
    }
}

} // namespace qp
