// The cursor keys: line, page, home and end moves with the window
// following the cursor.
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace {

bool BelowWindow(const EditCursor* cur) { return cur->CursorLine > cur->TopLine + RowsOf(cur) - 1; }
bool AboveWindow(const EditCursor* cur) { return cur->CursorLine < cur->TopLine; }

// Back to the top of the window with the column kept.
void CursorToTop(EditCursor* cur) {
    LONG column = cur->CursorColumn;
    GoToOffset(cur, cur->TopOffset, 0, 0);
    cur->CursorColumn = column;
}

void RemoveTwoEndedBlockInWrappedView(EditCursor* cur, EditBuffer* buf) {
    if (buf->ReadOnly && buf->WndWrap && HasBlock(cur)) ClearBlock(cur);
}

} // namespace

BOOL MoveCursorDown(EditCursor* cur, LONG count) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (cur->CursorLine >= buf->Lines) {
        if (cur->CursorOffset > buf->TextLen) GoToOffset(cur, buf->TextLen, 1, 1);
        return 0;
    }
    BOOL result = 1;
    LONG tried = 0;
    for (LONG i = 0; i < count; ++i) {
        ++tried;
        result = NextLine(cur);
        if (!result) break;
    }
    if (BelowWindow(cur)) {
        ScrollLines(cur, tried, 1);
        // A cursor that was already outside the window before the move can still be outside after
        // an equal scroll. The cursor then comes to the window's top row instead.
        if (BelowWindow(cur) || AboveWindow(cur)) CursorToTop(cur);
    }
    // NextLine leaves the offset at the line's start, so the kept column is turned into an offset
    // here. On a shorter line CursorColumn keeps its value: column 20 survives a line of 5
    // characters and is reached again on a longer one.
    ColumnToOffset(cur, kSnapColumn);
    return result;
}

BOOL MoveCursorUp(EditCursor* cur, LONG count) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG tried = 0;
    for (LONG i = 0; i < count; ++i) {
        ++tried;
        if (!PrevLine(cur)) break;
    }
    if (AboveWindow(cur)) {
        ScrollLines(cur, -tried, 1);
        if (BelowWindow(cur) || AboveWindow(cur)) CursorToTop(cur);
    }
    ColumnToOffset(cur, kSnapColumn);
    return 1;
}

BOOL MoveCursorLeft(EditCursor* cur) {
    if (!BufferOf(cur)) return 0;
    if (cur->CursorColumn > 1) {
        ColumnLeft(cur);
    } else {
        if (cur->CursorLine == cur->TopLine) MoveCursorUp(cur, 1);
        else PrevLine(cur);
        MoveToLineEnd(cur);
    }
    // With tabs of 8 and a tab at the line's start, left from column 9 gives 8, which is inside
    // the tab. Keeping the position before the tab leads to column 1; snapping forward would put
    // the cursor back on 9, and it could not pass the tab.
    ColumnToOffset(cur, kKeepBefore);
    return 1;
}

BOOL MoveCursorRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    // A block needs two ends at different offsets, and a negative offset counts as unset. With a
    // block, the cursor at a line's end does not wrap but runs on into the columns past it.
    bool noBlock = cur->BlockBegin.offset < 0 || cur->BlockEnd.offset < 0 ||
                   cur->BlockBegin.offset == cur->BlockEnd.offset;
    if (IsLineEnd(cur, cur->CursorOffset) && Settings().WrapCursor && noBlock) {
        if (NextLine(cur)) {
            MoveToLineStart(cur);
            if (BelowWindow(cur)) ScrollLines(cur, 1, 1);
        }
        return 1;
    }
    ColumnRight(cur);
    ColumnToOffset(cur, kSnapColumn);
    return 1;
}

namespace {

// A page down or up: the cursor steps a window of lines less the overlap
// and the window scrolls by the steps that still had text behind them.
// With ScrollOnly the cursor returns to its position afterwards.
BOOL MovePage(EditCursor* cur, bool down) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    EditWindow* wnd = WindowOf(cur);
    LONG slot = -1;
    if (cur->ScrollOnly) {
        slot = SavePosition(cur, 10);
        if (wnd) Windows().ShowEditCursor(wnd, 0);
    }
    LONG rows = RowsOf(cur);
    // 25 rows and an overlap of 2 give 23 steps. An overlap as large as the window would give
    // none, hence the lower limit of 1.
    LONG steps = std::max<LONG>(1, rows - Settings().PageOverlap);
    LONG counted = 0;
    for (LONG i = 0; i < steps; ++i) {
        if (down) {
            if (!NextLine(cur)) break;
            if (cur->TopLine + rows + counted <= buf->Lines) ++counted;
        } else {
            if (!PrevLine(cur)) break;
            // At the top of the text the cursor moves a line and the window stays.
            if (cur->TopLine == 1) break;
            ++counted;
        }
    }
    ScrollLines(cur, down ? counted : -counted, 1);
    // Up, the window's last row plus one still counts as inside.
    bool outside = down ? BelowWindow(cur) || AboveWindow(cur)
                        : AboveWindow(cur) || cur->CursorLine > cur->TopLine + rows;
    if (outside) CursorToTop(cur);
    if (cur->ScrollOnly) {
        // Without redraw the restore sets the cursor and HScroll but not TopLine, so the window
        // stays where the page move took it.
        RestorePosition(cur, slot, 0);
        if (wnd) Windows().ShowEditCursor(wnd, 1);
    } else {
        ColumnToOffset(cur, kSnapColumn);
    }
    return 1;
}

} // namespace

BOOL PageDown(EditCursor* cur) { return MovePage(cur, true); }

BOOL PageUp(EditCursor* cur) { return MovePage(cur, false); }

// Repeated calls climb in stages: start of the line, top of the window, start of the text.
// MoveToWindowTop makes the last step by way of CursorToDocStart.
BOOL MoveHome(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    bool atStart = cur->CursorColumn == 1 && cur->CursorOffset == cur->LineStart;
    if (atStart && cur->CursorLine != 1) return MoveToWindowTop(cur);
    if (!atStart) {
        RemoveTwoEndedBlockInWrappedView(cur, buf);
        MoveToLineStart(cur);
        ColumnToOffset(cur, kSnapColumn);
        if (cur->HScroll != 0) ScrollToCursor(cur, 1, 1, 0);
        if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
    }
    return 1;
}

BOOL MoveToWindowTop(EditCursor* cur) {
    if (!BufferOf(cur)) return 0;
    if (cur->CursorOffset == cur->TopOffset) return CursorToDocStart(cur);
    GoToLine(cur, cur->TopLine, 0);
    MoveToLineEnd(cur);
    ColumnToOffset(cur, kSnapColumn);
    MoveToLineStart(cur);
    ScrollToCursor(cur, 0, 0, 0);
    if (TextView* v = ViewOf(cur)) Windows().RepaintEditWindow(v, cur->eWnd, 1);
    return 1;
}

BOOL CursorToDocStart(EditCursor* cur) {
    if (!BufferOf(cur)) return 0;
    LONG rows = RowsOf(cur);
    bool behindLineStart = cur->CursorOffset > cur->LineStart;
    // A cursor at TopOffset has to be caught here. MoveHome can lead to MoveToWindowTop, which
    // calls back for just that case, and the calls would go round without end.
    if ((cur->CursorLine > 1 && behindLineStart && cur->CursorLine <= rows) || cur->CursorLine > rows ||
        cur->CursorOffset == cur->TopOffset) {
        GoToTextStart(cur, 1);
        ColumnToOffset(cur, kSnapColumn);
        return 1;
    }
    return MoveHome(cur);
}

BOOL MoveEnd(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    RemoveTwoEndedBlockInWrappedView(cur, buf);
    if (cur->LineStart + cur->CursorColumn - 1 > buf->TextLen) {
        GoToOffset(cur, buf->TextLen, 1, 1);
        return 1;
    }
    if (cur->CursorOffset >= buf->TextLen) return 1;
    LONG column = cur->CursorColumn;
    MoveToLineEnd(cur);
    ColumnToOffset(cur, kSnapColumn);
    // An unchanged column means the cursor already stood at the line's end, so this call goes a
    // stage further. Comparing offsets would not do: a cursor at column 20 behind a line of 5
    // characters has the end's offset but first comes back to column 6.
    if (cur->CursorColumn == column) {
        if (cur->CursorLine == cur->TopLine + RowsOf(cur) - 1) return CursorToDocEnd(cur);
        return MoveToWindowBottom(cur);
    }
    if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
    return 1;
}

BOOL MoveToWindowBottom(EditCursor* cur) {
    if (!BufferOf(cur)) return 0;
    LONG last = cur->TopLine + RowsOf(cur) - 1;
    if (cur->CursorLine == last) return CursorToDocEnd(cur);
    GoToLine(cur, last, 0);
    MoveToLineEnd(cur);
    ColumnToOffset(cur, kSnapColumn);
    ScrollToCursor(cur, 1, 0, 0);
    return 1;
}

BOOL CursorToDocEnd(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    GoToTextEnd(cur, 1);
    if (buf->ReadOnly && buf->ViewWrap && !buf->WndWrap) {
        // The line-wrap thread may still be adding breaks: follow the end
        // while it runs, and once more after it ended.
        while (cur->CursorLine < buf->Lines) {
            // Read before the jump: if the thread ends between the two, running is still set and
            // the loop looks once more for lines added last.
            bool running = buf->Wrapping != 0;
            GoToOffset(cur, buf->TextLen, 1, 1);
            if (TextView* v = ViewOf(cur)) Windows().RepaintEditWindow(v, cur->eWnd, 0);
            if (!running) break;
        }
    }
    ColumnToOffset(cur, kSnapColumn);
    MoveEnd(cur);
    if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 0);
    return 1;
}

BOOL MoveToLineStartIfNeeded(EditCursor* cur) {
    if (!BufferOf(cur)) return 0;
    if (cur->CursorOffset != cur->LineStart || cur->CursorColumn != 1) {
        MoveToLineStart(cur);
        ColumnToOffset(cur, kSnapColumn);
    }
    return 1;
}

BOOL MoveToLineEndIfNeeded(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (cur->CursorOffset < buf->TextLen) {
        MoveToLineEnd(cur);
        ColumnToOffset(cur, kSnapColumn);
    }
    return 1;
}
