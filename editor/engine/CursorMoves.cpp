// Cursor steps by line and column, the column/offset conversion with tab
// stops, jumps to offsets and lines, and keeping the cursor in view.
#include "editor/engine/CursorMoves.h"
#include <algorithm>
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace {

// Columns count from 1. With tabs of 8, columns 1 to 8 lead to 9 and column 9 leads to 17. The
// lower limit of 1 keeps a TabSize of 0 from dividing by zero.
LONG NextTabStop(LONG c) {
    LONG t = std::max<LONG>(1, Settings().TabSize);
    return ((c - 1) / t + 1) * t + 1;
}

LONG MaxLineLen() { return std::max<LONG>(2, Settings().MaxLineLen); }

} // namespace

LONG LineStartOf(EditCursor* cur, LONG offset) {
    EditBuffer* buf = BufferOf(cur);
    return buf ? ScanLineStart(buf, offset) : 0;
}

LONG NextLineStartFrom(EditCursor* cur, LONG offset) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG p = ScanPastLineFeed(buf, offset);
    return p < 0 ? buf->TextLen : p;
}

void FindLineStart(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return;
    // Window-wrapped rows are cut by width, not by line feeds, so the start comes from the column:
    // offset 205 at column 6 gives 200. CursorColumn must already belong to CursorOffset;
    // RestorePosition sets both before it calls this.
    if (buf->WndWrap)
        cur->LineStart = std::max<LONG>(0, cur->CursorOffset - (cur->CursorColumn - 1));
    else
        cur->LineStart = ScanLineStart(buf, cur->CursorOffset);
}

// Puts the offset and LineStart at the start of the next line and leaves CursorColumn alone, as
// PrevLine does for the line above. Callers then use ColumnToOffset to get back to the column.
BOOL NextLine(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorLine >= buf->Lines) return 0;
    if (buf->WndWrap) {
        LONG cols = ColumnsOf(cur);
        cur->LineStart += cols;
        cur->CursorOffset = std::min(cur->LineStart, buf->TextLen);
        cur->LineStart = cur->CursorOffset;
    } else {
        LONG p = ScanPastLineFeed(buf, cur->CursorOffset);
        cur->CursorOffset = p < 0 ? buf->TextLen : p;
        cur->LineStart = cur->CursorOffset;
    }
    ++cur->CursorLine;
    return 1;
}

BOOL PrevLine(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorLine <= 1) return 0;
    if (buf->WndWrap) {
        LONG cols = ColumnsOf(cur);
        cur->LineStart = std::max<LONG>(0, cur->LineStart - cols);
        cur->CursorOffset = cur->LineStart;
    } else {
        LONG start = ScanLineStart(buf, cur->CursorOffset);
        // start - 1 is the line feed that ends the line above. In the text abc, line feed, def
        // with the cursor on e, start is 4 and the search from 3 gives 0.
        cur->LineStart = start > 0 ? ScanLineStart(buf, start - 1) : 0;
        cur->CursorOffset = cur->LineStart;
    }
    --cur->CursorLine;
    return 1;
}

BOOL ColumnRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorColumn >= MaxLineLen()) return 0;
    ++cur->CursorColumn;
    if (buf->WndWrap && cur->CursorColumn > ColumnsOf(cur)) {
        if (NextLine(cur)) cur->CursorColumn = 1;
        else --cur->CursorColumn;
    }
    return 1;
}

BOOL ColumnLeft(EditCursor* cur) {
    if (cur->CursorColumn <= 1 || cur->CursorOffset == 0) return 0;
    --cur->CursorColumn;
    return 1;
}

BOOL MoveToLineStart(EditCursor* cur) {
    cur->CursorColumn = 1;
    ColumnToOffset(cur, kKeepBefore);
    return 1;
}

BOOL MoveToLineEnd(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (cur->CursorOffset >= buf->TextLen) {
        OffsetToColumn(cur, 0);
        return 0;
    }
    LONG p;
    if (buf->WndWrap) {
        p = std::min(cur->LineStart + ColumnsOf(cur) - 1, buf->TextLen);
    } else {
        p = ScanToLineFeed(buf, cur->CursorOffset);
        // The end of a line is before the carriage return of a CR LF pair: in ab CR LF the line
        // feed is at 3 and the cursor goes to 2.
        if (p < buf->TextLen && p > cur->LineStart && BufferCharAt(buf, p - 1) == '\r') --p;
    }
    cur->CursorOffset = p;
    OffsetToColumn(cur, 0);
    return 1;
}

// Walks from LineStart with c as the column of off, so LineStart must be right beforehand. A line
// that ends early leaves the offset at its end and CursorColumn as it was, past the text.
BOOL ColumnToOffset(EditCursor* cur, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    if (buf->WndWrap) {
        cur->CursorOffset = std::min(cur->LineStart + cur->CursorColumn - 1, buf->TextLen);
        return 1;
    }
    if (cur->CursorColumn >= MaxLineLen()) cur->CursorColumn = MaxLineLen() - 1;
    if (cur->CursorColumn < 1) cur->CursorColumn = 1;
    LONG want = cur->CursorColumn;
    LONG off = cur->LineStart, c = 1, before = 1;
    while (c < want && off < buf->TextLen) {
        BYTE b = BufferCharAt(buf, off);
        if (b == '\n') break;
        before = c;
        c = b == '\t' ? NextTabStop(c) : c + 1;
        ++off;
    }
    // With tabs of 8 and a tab first in the line, column 4 gives c = 9 with off behind the tab.
    // kSnapColumn moves the cursor to column 9, kKeepBefore to the tab itself at column 1. Another
    // mode leaves the column inside the tab and the offset behind it.
    if (c > want) {
        // The column lies inside a tab.
        if (mode == kSnapColumn) {
            cur->CursorColumn = c;
        } else if (mode == kKeepBefore) {
            --off;
            cur->CursorColumn = before;
        }
    }
    // The cursor must not stand between the two characters of a CR LF pair, or text put in there
    // would split it.
    if (off > 0 && off < buf->TextLen && BufferCharAt(buf, off) == '\n' && BufferCharAt(buf, off - 1) == '\r')
        --off;
    cur->CursorOffset = off;
    return 1;
}

BOOL OffsetToColumn(EditCursor* cur, BOOL adjust) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    if (buf->WndWrap) {
        cur->CursorColumn = cur->CursorOffset - cur->LineStart + 1;
        return 1;
    }
    LONG c = 1;
    LONG end = std::min(cur->CursorOffset, buf->TextLen);
    for (LONG off = cur->LineStart; off < end; ++off)
        c = BufferCharAt(buf, off) == '\t' ? NextTabStop(c) : c + 1;
    if (c >= MaxLineLen()) c = MaxLineLen() - 1;
    cur->CursorColumn = c;
    // Brings the offset in line with the column found. On a line of 5000 characters without tabs
    // and a MaxLineLen of 1000, the column is cut to 999 and the offset comes back to LineStart +
    // 998.
    if (adjust) ColumnToOffset(cur, kKeepBefore);
    return 1;
}

BOOL GoToOffset(EditCursor* cur, LONG offset, BOOL scroll, BOOL recomputeColumn) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    offset = std::clamp<LONG>(offset, 0, buf->TextLen);
    BufferCharAt(buf, cur->CursorOffset);
    if (buf->WndWrap) {
        LONG cols = ColumnsOf(cur);
        cur->CursorLine = std::min(offset / cols + 1, buf->Lines);
        cur->CursorOffset = offset;
        cur->LineStart = (cur->CursorLine - 1) * cols;
    } else {
        LONG from = std::clamp<LONG>(cur->CursorOffset, 0, buf->TextLen);
        // Just the line feeds between the old and the new offset are counted, so CursorLine must
        // match CursorOffset on entry; a difference there would be carried along.
        if (offset >= from)
            cur->CursorLine = std::min(cur->CursorLine + ScanCountLineFeeds(buf, from, offset), buf->Lines);
        else
            cur->CursorLine = std::max<LONG>(1, cur->CursorLine - ScanCountLineFeeds(buf, offset, from));
        cur->CursorOffset = offset;
        FindLineStart(cur);
    }
    if (recomputeColumn) OffsetToColumn(cur, 1);
    if (scroll) ScrollToCursor(cur, 0, 0, 0);
    return 1;
}

BOOL GoToTextStart(EditCursor* cur, BOOL redraw) {
    GoToOffset(cur, 0, 1, 1);
    if (redraw)
        if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
    return 1;
}

BOOL GoToTextEnd(EditCursor* cur, BOOL redraw) {
    EditBuffer* buf = BufferOf(cur);
    GoToOffset(cur, buf ? buf->TextLen : 0, 1, 1);
    if (redraw)
        if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 0);
    return 1;
}

BOOL GoToLine(EditCursor* cur, LONG line, BOOL redraw) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    if (buf->WndWrap) {
        while (cur->CursorLine < line && NextLine(cur)) {}
        while (cur->CursorLine > line && PrevLine(cur)) {}
    } else {
        // The same result as stepping line by line, a block at a time.
        LONG start = ScanLineStart(buf, cur->CursorOffset);
        LONG moved = 0;
        if (line > cur->CursorLine) {
            LONG want = std::min(line, buf->Lines) - cur->CursorLine;
            LONG p = ScanLinesForward(buf, start, want, &moved);
            if (moved > 0) {
                cur->CursorOffset = cur->LineStart = p;
                cur->CursorLine += moved;
            }
        } else if (line < cur->CursorLine) {
            LONG want = cur->CursorLine - std::max<LONG>(line, 1);
            LONG p = ScanLinesBackward(buf, start, want, &moved);
            if (moved > 0) {
                cur->CursorOffset = cur->LineStart = p;
                cur->CursorLine -= moved;
            }
        }
    }
    if (redraw) ScrollToCursor(cur, 1, 0, 0);
    ColumnToOffset(cur, kSnapColumn);
    return 1;
}

BOOL ScrollLines(EditCursor* cur, LONG delta, BOOL redraw) {
    EditBuffer* buf = BufferOf(cur);
    TextView* view = ViewOf(cur);
    if (!buf || !view) return 0;
    LONG rows = RowsOf(cur);
    LONG target = cur->TopLine + delta;
    if (target > buf->Lines) target = buf->Lines - rows - 1;
    if (target < 1) target = 1;
    LONG fromLine = cur->TopLine, fromOffset = cur->TopOffset;
    if (std::abs(cur->CursorLine - target) < std::abs(cur->TopLine - target)) {
        fromLine = cur->CursorLine;
        fromOffset = cur->LineStart;
    }
    LONG offset = fromOffset, line = fromLine, moved = 0;
    if (buf->WndWrap) {
        LONG cols = ColumnsOf(cur);
        while (line < target && offset + cols < buf->TextLen) {
            offset += cols;
            ++line;
        }
        while (line > target && offset - cols >= 0) {
            offset -= cols;
            --line;
        }
    } else if (target > line) {
        offset = ScanLinesForward(buf, offset, target - line, &moved);
        line += moved;
    } else if (target < line) {
        offset = ScanLinesBackward(buf, offset, line - target, &moved);
        line -= moved;
    }
    // The distance really covered, which can be less than delta. Painting by delta would then
    // shift the rows on the screen too far.
    LONG scrolled = line - cur->TopLine;
    cur->TopOffset = offset;
    cur->TopLine = line;
    if (redraw && scrolled != 0) Windows().ScrollRows(view, scrolled, 1, rows);
    return 1;
}

void ScrollToCursor(EditCursor* cur, BOOL redraw, BOOL full, LONG extra) {
    EditBuffer* buf = BufferOf(cur);
    TextView* view = ViewOf(cur);
    if (!buf || !view) return;
    LONG rows = RowsOf(cur);
    if (cur->Hexedit) {
        HexView* hex = HexOf(cur);
        if (hex) {
            LONG top = hex->TopOffset / 16, row = cur->CursorOffset / 16;
            // Downwards one row stays free below the cursor: with 20 rows and top 0, row 19
            // scrolls by 1 and lands second from last.
            if (row < top) HexScroll(hex, row - top, redraw);
            else if (row >= top + hex->Rows - 1) HexScroll(hex, row - top - hex->Rows + 2, redraw);
        }
        if (full) Windows().RepaintView(view, 0);
        if (EditWindow* w = WindowOf(cur)) Windows().SetScrollPositions(w);
        return;
    }
    LONG extraColumns = 0;
    // When a block begins at the cursor while a pattern is set, room is made for the pattern's
    // length too: at column 75 with a pattern of 10 and 80 columns, w is 86 and HScroll becomes 6.
    if (Finds().PatternLen != 0 && cur->BlockBegin.offset == cur->CursorOffset)
        extraColumns = Finds().PatternLen + 1;
    LONG oldTop = cur->TopLine, oldH = cur->HScroll;
    if (cur->CursorLine < cur->TopLine)
        ScrollLines(cur, cur->CursorLine - cur->TopLine - 1, 0);
    else if (cur->CursorLine > cur->TopLine + rows - 1)
        ScrollLines(cur, cur->CursorLine - cur->TopLine - rows + extra + 1, 0);
    LONG cols = ColumnsOf(cur);
    LONG w = cur->CursorColumn + extraColumns;
    if (w > cur->HScroll + cols) cur->HScroll = w - cols;
    else if (w < cols) cur->HScroll = 0;
    else if (cur->CursorColumn <= cur->HScroll) cur->HScroll = cur->CursorColumn - 1;
    bool vertical = cur->TopLine != oldTop, horizontal = cur->HScroll != oldH;
    if (full) {
        Windows().RepaintView(view, 0);
    } else if (redraw) {
        if (vertical && horizontal) Windows().RepaintView(view, 0);
        else if (vertical) Windows().ScrollRows(view, cur->TopLine - oldTop, 1, rows);
        else if (horizontal) Windows().ScrollColumns(view, cur->HScroll - oldH);
    }
    if (EditWindow* wnd = WindowOf(cur)) Windows().SetScrollPositions(wnd);
}

BOOL ScrollHorizontal(EditCursor* cur, LONG delta) {
    LONG old = cur->HScroll;
    cur->HScroll = std::clamp<LONG>(cur->HScroll + delta, 0, MaxLineLen() - 1);
    if (cur->HScroll != old)
        if (TextView* v = ViewOf(cur)) Windows().ScrollColumns(v, cur->HScroll - old);
    return 0;
}

static BOOL ScrollWindowBy(EditCursor* cur, LONG lines) {
    cur->ScrolledV = 1;
    ScrollLines(cur, lines, 1);
    if (EditWindow* w = WindowOf(cur)) Windows().SetScrollPositions(w);
    Windows().UpdateStatusPosition(MainOf(cur));
    cur->ScrolledV = 0;
    return 0;
}

// The sign of lines gives the direction here and in ScrollWindowDown; neither negates it, unlike
// ScrollWindowLeft.
BOOL ScrollWindowUp(EditCursor* cur, LONG lines) { return ScrollWindowBy(cur, lines); }
BOOL ScrollWindowDown(EditCursor* cur, LONG lines) { return ScrollWindowBy(cur, lines); }

static BOOL ScrollWindowSideways(EditCursor* cur, LONG columns) {
    EditWindow* w = WindowOf(cur);
    cur->ScrolledH = 1;
    if (w) Windows().ShowEditCursor(w, 0);
    ScrollHorizontal(cur, columns);
    if (w) {
        Windows().PaintPending(w);
        Windows().SetScrollPositions(w);
    }
    Windows().UpdateStatusPosition(MainOf(cur));
    cur->ScrolledH = 0;
    return 0;
}

BOOL ScrollWindowLeft(EditCursor* cur, LONG columns) { return ScrollWindowSideways(cur, -columns); }
BOOL ScrollWindowRight(EditCursor* cur, LONG columns) { return ScrollWindowSideways(cur, columns); }

BOOL ShowLine(EditCursor* cur, LONG line, BOOL keep) {
    if (!BufferOf(cur)) return 1;
    LONG slot = -1;
    if (!keep) slot = SavePosition(cur, 10);
    GoToLine(cur, line, 0);
    LONG remembered = cur->CursorOffset;
    ScrollToCursor(cur, 0, 0, 0);
    LONG rows = RowsOf(cur);
    if (cur->CursorLine == cur->TopLine + rows - 1) {
        GoToLine(cur, cur->CursorLine + rows / 2, 0);
        ScrollToCursor(cur, 0, 0, 0);
    } else if (cur->CursorLine == cur->TopLine + 1) {
        GoToLine(cur, cur->CursorLine - rows / 2, 0);
        ScrollToCursor(cur, 0, 0, 0);
    }
    GoToOffset(cur, remembered, 0, 1);
    if (TextView* v = ViewOf(cur)) Windows().RepaintEditWindow(v, cur->eWnd, 0);
    Windows().UpdateStatusPosition(MainOf(cur));
    if (!keep) {
        // The old cursor returns but TopLine keeps its new value, so the line stays in view while
        // the cursor may be outside the window.
        RestorePosition(cur, slot, 0);
        if (EditWindow* w = WindowOf(cur)) Windows().PositionCursor(w);
    }
    return 1;
}

// Slots below kBookmarkSlots are written directly and overwrite what they held. Higher numbers
// push on a stack instead, so the slot returned, not the one asked for, must go to
// RestorePosition.
LONG SavePosition(EditCursor* cur, LONG slot) {
    if (slot < 0) slot = 0;
    if (slot >= kBookmarkSlots) {
        // The stack holds 40 positions; a push on a full stack reuses its top
        // slot rather than running past the array.
        cur->StackDepth = std::clamp<LONG>(cur->StackDepth, 0, kStackSlots);
        if (cur->StackDepth < kStackSlots) {
            slot = kBookmarkSlots + cur->StackDepth;
            ++cur->StackDepth;
        } else {
            slot = kPositionSlots - 1;
        }
    }
    PositionSlot& s = cur->Positions[slot];
    s.valid = 1;
    s.offset = cur->CursorOffset;
    s.line = cur->CursorLine;
    s.column = cur->CursorColumn;
    s.topLine = cur->TopLine;
    s.hScroll = cur->HScroll;
    return slot;
}

BOOL RestorePosition(EditCursor* cur, LONG slot, BOOL redraw) {
    if (slot < 0 || slot >= kPositionSlots) return 0;
    PositionSlot& s = cur->Positions[slot];
    if (!s.valid) return 0;
    EditBuffer* buf = BufferOf(cur);
    LONG textLen = buf ? buf->TextLen : 0;
    // The text may have become shorter since the position was saved.
    cur->CursorOffset = std::clamp<LONG>(s.offset, 0, textLen);
    cur->CursorLine = std::max<LONG>(1, s.line);
    cur->CursorColumn = std::max<LONG>(1, s.column);
    cur->HScroll = std::max<LONG>(0, s.hScroll);
    FindLineStart(cur);
    if (redraw && buf) {
        LONG rows = RowsOf(cur);
        bool visible = cur->CursorLine >= cur->TopLine && cur->CursorLine <= cur->TopLine + rows - 1;
        if (cur->Hexedit && !buf->WndWrap) {
            ScrollToCursor(cur, 1, 0, 0);
        } else if (!(visible && !cur->Hexedit)) {
            LONG top = std::clamp<LONG>(s.topLine, 1, cur->CursorLine);
            LONG moved = 0;
            LONG start = ScanLineStart(buf, cur->CursorOffset);
            cur->TopOffset = ScanLinesBackward(buf, start, cur->CursorLine - top, &moved);
            cur->TopLine = cur->CursorLine - moved;
            cur->CursorOffset = std::clamp<LONG>(s.offset, 0, textLen);
            cur->CursorLine = std::max<LONG>(1, s.line);
            FindLineStart(cur);
            ColumnToOffset(cur, kSnapColumn);
        }
    }
    // A restore from the stack just lowers the depth, so stack positions have to be restored in
    // the reverse order of saving. A bookmark slot stays valid and can be used again.
    if (slot >= kBookmarkSlots) {
        if (cur->StackDepth > 0) --cur->StackDepth;
    }
    return 1;
}
