// Range operations: copies of ranges, the line block on the clipboard,
// removing leading and trailing blanks, and filling up to a column.
#include <algorithm>
#include <string>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

// Copies, trims and pads text by turning lines, blocks and columns into byte offsets and passing
// them to the InsertText and DeleteText primitives, which record undo and shift saved positions.
// Extracted copies have one extra byte, so they are zero-terminated, and the caller owns them. The
// two blank removers walk the cursor from line to line and put it back afterwards, while the fill
// functions leave it behind the blanks they insert.
char* ExtractRange(EditCursor* cur, LONG from, LONG length) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || length <= 0 || from < 0) return nullptr;
    char* out = static_cast<char*>(qp::Allocate(static_cast<size_t>(length) + 1));
    if (!out) return nullptr;
    CopyTextOut(buf, from, length, out);
    return out;
}

BOOL CopyRange(EditCursor* cur, LONG from, LONG to, LONG length) {
    // The copy is taken first; nothing changes when it fails.
    char* copy = ExtractRange(cur, from, length);
    if (!copy) return 0;
    BOOL ok = InsertText(cur, to, copy, length, cur->CursorLine, 0);
    FreeText(copy);
    return ok;
}

// The block's ends may lie in either order, so they are sorted first, and the end is clamped to
// the text length.
BOOL PutBlockOnClipboard(EditCursor* cur, BOOL append) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    EditWindow* wnd = WindowOf(cur);
    if (wnd && OptionsOf(wnd).ColumnBlocking && !cur->Hexedit) return 1;
    LONG begin = std::min(cur->BlockBegin.offset, cur->BlockEnd.offset);
    LONG end = std::min(std::max(cur->BlockBegin.offset, cur->BlockEnd.offset), buf->TextLen);
    ClipboardSource source = [&](char* out) { CopyTextOut(buf, begin, end - begin, out); };
    return PutTextOnClipboard(source, end - begin, append, 0);
}

namespace {

bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }

} // namespace

// The result is the count from the last line handled, not a sum over the lines.
LONG RemoveLeadingBlanks(EditCursor* cur, LONG firstLine, LONG count) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG slot = SavePosition(cur, 10);
    LONG removed = 0;
    for (LONG line = firstLine; line < firstLine + count; ++line) {
        GoToLine(cur, line, 0);
        // The cursor did not reach the requested line, so there are no further lines to trim.
        if (cur->CursorLine != line) break;
        LONG start = cur->LineStart, n = 0;
        while (start + n < buf->TextLen && IsBlank(BufferCharAt(buf, start + n))) ++n;
        removed = n;
        if (n > 0) DeleteText(cur, start, n, line, 0);
    }
    RestorePosition(cur, slot, 1);
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, firstLine, firstLine + count);
    return removed;
}

LONG RemoveTrailingBlanks(EditCursor* cur, LONG firstLine, LONG count) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG slot = SavePosition(cur, 10);
    LONG removed = 0;
    for (LONG line = firstLine; line < firstLine + count; ++line) {
        GoToLine(cur, line, 0);
        if (cur->CursorLine != line) break;
        LONG end = ScanToLineFeed(buf, cur->LineStart);
        // A CR counts as part of the line end only when the scan stopped before the text end, at a
        // line feed. Stepping over it lets blanks in front of CR LF be found.
        if (end > cur->LineStart && end < buf->TextLen && BufferCharAt(buf, end - 1) == '\r') --end;
        LONG start = end;
        while (start > cur->LineStart && IsBlank(BufferCharAt(buf, start - 1))) --start;
        // Reset for each line, so a last line that keeps its blanks gives 0.
        removed = 0;
        // A run that starts with a tab stays.
        if (start < end && BufferCharAt(buf, start) == ' ') {
            removed = end - start;
            DeleteText(cur, start, removed, line, 0);
        }
    }
    RestorePosition(cur, slot, 1);
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, firstLine, firstLine + count);
    return removed;
}

BOOL FillToColumn(EditCursor* cur, LONG column, BOOL useTabs) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG tab = std::max<LONG>(1, Settings().TabSize);
    std::string fill;
    for (LONG j = cur->CursorColumn; j < column;) {
        // Rounds j up to the last column before the next tab stop. With tab size 8, from column 3
        // to 12: t is 8, so a tab leads to column 9; there t is 16, not below 12, so three spaces
        // finish the fill.
        LONG t = (j + tab - 1) / tab * tab;
        if (useTabs && t < column && t >= j) {
            fill.push_back('\t');
            j = t + 1;
        } else {
            fill.push_back(' ');
            ++j;
        }
    }
    if (fill.empty()) return 1;
    if (!InsertText(cur, cur->CursorOffset, fill.data(), static_cast<LONG>(fill.size()), cur->CursorLine, 0))
        return 0;
    // The offset moves first, because the column is then recomputed from it.
    cur->CursorOffset += static_cast<LONG>(fill.size());
    OffsetToColumn(cur, !cur->Hexedit);
    return 1;
}

BOOL FillVirtualSpace(EditCursor* cur) {
    ColumnToOffset(cur, kSnapColumn);
    // Read before OffsetToColumn replaces the column with the one the real text reaches; the gap
    // between the two is what gets filled.
    LONG wanted = cur->CursorColumn;
    OffsetToColumn(cur, 0);
    FillToColumn(cur, wanted, Settings().FillWithTabs);
    return 1;
}
