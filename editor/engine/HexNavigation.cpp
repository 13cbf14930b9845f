// Hex-mode moves and scrolling over the shared cursor offset.
#include "editor/engine/HexNavigation.h"
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace {

// The window index is checked before it selects an entry of EditCursors, so a bad slot or index
// gives null.
EditCursor* CursorOfHex(const HexView* hex) {
    MainWindow* m = hex ? MainOfSlot(hex->mWnd) : nullptr;
    if (!m || hex->eWnd < 0 || hex->eWnd >= kEditWindowsPerMain) return nullptr;
    return m->EditCursors[hex->eWnd];
}

// Cursor and buffer of a hex view, both present, or false.
bool Resolve(const HexView* hex, EditCursor** cur, EditBuffer** buf) {
    *cur = CursorOfHex(hex);
    *buf = *cur ? BufferOf(*cur) : nullptr;
    return *cur && *buf;
}

// The byte is read before the move: leaving a line feed enters the next line, so the line number
// rises and the line start is found again. The cursor must be below TextLen.
void StepForward(EditCursor* cur, EditBuffer* buf) {
    if (BufferCharAt(buf, cur->CursorOffset) == '\n') {
        ++cur->CursorLine;
        ++cur->CursorOffset;
        FindLineStart(cur);
    } else {
        ++cur->CursorOffset;
    }
}

// The mirror of StepForward moves first and then tests the byte it lands on, because a line feed
// belongs to the line it ends. The offset must be above 0.
void StepBack(EditCursor* cur, EditBuffer* buf) {
    --cur->CursorOffset;
    if (BufferCharAt(buf, cur->CursorOffset) == '\n') {
        --cur->CursorLine;
        FindLineStart(cur);
    }
}

LONG RowsOfHex(const HexView* hex) { return std::max<LONG>(1, hex->Rows); }

} // namespace

void SizeHexView(HexView* hex) {
    EditCursor* cur = CursorOfHex(hex);
    if (!cur) return;
    EditWindow* wnd = WindowOf(cur);
    // Leaving hex mode clears Hexedit before the window is placed again; a window that is closing
    // itself is not placed.
    if (hex->Closing) {
        cur->Hexedit = 0;
        if (wnd && !wnd->Closing) Windows().PlaceEditWindow(wnd, 0);
        return;
    }
    cur->Hexedit = 1;
    if (wnd) {
        if (wnd->ClientCx <= 0) wnd->ClientCx = 100;
        if (wnd->ClientCy <= 0) wnd->ClientCy = 100;
    }
    TextView* view = ViewOf(cur);
    LONG height = wnd ? wnd->ClientCy : 100;
    // A missing or zero cell height must not become a divisor; it gives 0 rows and the view's own
    // count is used. With height 100 and cell 16 the result is 6 rows.
    LONG cell = view && view->CellCy > 0 ? view->CellCy : 0;
    LONG rows = cell > 0 ? height / cell : 0;
    if (rows < 1) rows = view ? view->Rows : 1;
    hex->Rows = std::max<LONG>(1, rows);
    cur->HScroll = 0;
}

BOOL HexScroll(HexView* hex, LONG rows, BOOL redraw) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    LONG old = hex->TopOffset;
    // The sum is made in 64 bits, so a large row count cannot overflow before the limits below
    // apply.
    long long top = static_cast<long long>(hex->TopOffset) + 16LL * rows;
    if (top > buf->TextLen) top = buf->TextLen / 16 * 16;
    // The lowest view leaves one empty row under the text. With TextLen 1000 the last row is 62;
    // 10 visible rows limit the top row to 54, which is offset 864.
    if (top / 16 + RowsOfHex(hex) - 2 >= buf->TextLen / 16)
        top = static_cast<long long>(buf->TextLen / 16 - RowsOfHex(hex) + 2) * 16;
    // A text shorter than the view makes the limit above negative: TextLen 20 with 10 rows gives
    // row -7, so the top returns to 0.
    if (top < 0) top = 0;
    hex->TopOffset = static_cast<LONG>(top);
    hex->TopRow = hex->TopOffset / 16;
    // The distance is taken from the old and new top, since the limits may have shortened the
    // requested scroll.
    if (redraw && hex->TopOffset != old)
        if (TextView* v = ViewOf(cur)) Windows().ScrollRows(v, (hex->TopOffset - old) / 16, 1, RowsOfHex(hex));
    return 1;
}

BOOL HexGoToTextStart(HexView* hex, BOOL redraw) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    GoToOffset(cur, 0, 0, 0);
    hex->TopOffset = 0;
    hex->TopRow = 0;
    if (redraw)
        if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
    return 1;
}

BOOL HexDocStart(HexView* hex) { return HexGoToTextStart(hex, 1); }

BOOL HexGoToTextEnd(HexView* hex, BOOL redraw) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    GoToOffset(cur, buf->TextLen, 0, 0);
    // With TextLen 1000, 10 rows and the top at 0, the wanted top is 840. Dividing by 16 rounds
    // down to 52 and the added row gives 53, so rows 53 to 62 show and the text end is on the last
    // one.
    LONG span = 16 * RowsOfHex(hex);
    LONG top = hex->TopOffset;
    if (cur->CursorOffset - hex->TopOffset >= span) top = std::max<LONG>(0, cur->CursorOffset - span);
    if (redraw) HexScroll(hex, (top - hex->TopOffset) / 16 + 1, 1);
    return 1;
}

BOOL HexDocEnd(HexView* hex) { return HexGoToTextEnd(hex, 1); }

BOOL HexRowDown(HexView* hex) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    // Past this test the text end is on a lower row, so a step cut short at TextLen still moves
    // exactly one row: from 10 with TextLen 20 the cursor stops at 20.
    if (cur->CursorOffset / 16 == buf->TextLen / 16) return 0;
    for (int i = 0; i < 16 && cur->CursorOffset < buf->TextLen; ++i) StepForward(cur, buf);
    return 1;
}

BOOL HexRowUp(HexView* hex) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    // At least 16 bytes must lie before the cursor, so the column is kept; from offset 10 the
    // cursor does not move to 0.
    if (cur->CursorOffset - 16 < 0) return 0;
    for (int i = 0; i < 16 && cur->CursorOffset > 0; ++i) StepBack(cur, buf);
    return 1;
}

BOOL HexCursorDown(HexView* hex, LONG rows) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    if (cur->CursorOffset / 16 == buf->TextLen / 16) return 0;
    for (LONG i = 0; i < rows; ++i)
        if (!HexRowDown(hex)) break;
    LONG row = cur->CursorOffset / 16;
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, std::max<LONG>(0, row - 8), row);
    LONG topRow = hex->TopOffset / 16;
    // Scrolls just far enough to make the cursor row the last visible one: top row 0, 10 rows and
    // cursor row 12 give a scroll of 3.
    if (row >= topRow + RowsOfHex(hex)) HexScroll(hex, row - topRow - RowsOfHex(hex) + 1, 1);
    return 1;
}

BOOL HexCursorUp(HexView* hex, LONG rows) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    for (LONG i = 0; i < rows; ++i)
        if (!HexRowUp(hex)) break;
    LONG row = cur->CursorOffset / 16, topRow = hex->TopOffset / 16;
    // The difference is negative and brings the cursor row to the top.
    if (row < topRow) HexScroll(hex, row - topRow, 1);
    return 1;
}

BOOL HexCursorLeft(HexView* hex) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf) || cur->CursorOffset <= 0) return 0;
    StepBack(cur, buf);
    // A single byte crosses at most one row border, so one row is enough when the cursor was in
    // view.
    if (cur->CursorOffset < hex->TopOffset) HexScroll(hex, -1, 1);
    return 1;
}

BOOL HexCursorRight(HexView* hex) {
    EditCursor* cur;
    EditBuffer* buf;
    if (!Resolve(hex, &cur, &buf)) return 0;
    if (cur->CursorOffset < buf->TextLen) StepForward(cur, buf);
    if (cur->CursorOffset - hex->TopOffset >= 16 * RowsOfHex(hex)) HexScroll(hex, 1, 1);
    return 1;
}

// The cursor moves first and counts the rows it really passed; scrolling by that count keeps it at
// the same height in the window, unless HexScroll meets its limit.
BOOL HexPageDown(HexView* hex) {
    LONG steps = 0;
    for (LONG i = 0; i < RowsOfHex(hex); ++i) {
        if (!HexRowDown(hex)) break;
        ++steps;
    }
    if (steps) HexScroll(hex, steps, 1);
    return 1;
}

// Works like HexPageDown upwards; on the first row no step succeeds and nothing scrolls, yet the
// result is 1.
BOOL HexPageUp(HexView* hex) {
    LONG steps = 0;
    for (LONG i = 0; i < RowsOfHex(hex); ++i) {
        if (!HexRowUp(hex)) break;
        ++steps;
    }
    if (steps) HexScroll(hex, -steps, 1);
    return 1;
}
