// Placing the cursor from a pointer position, in the text or in the hex
// panes, with the block and line-mark handling of a click or a drag.
#include <algorithm>
#include <cstring>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace {

// Turns a cell into a byte of the hex view, with h as the column counted from 1. Columns 12 to 58
// hold 16 bytes of three cells each, columns 63 to 78 one cell per byte; the clamps send the gaps
// to the nearest byte of the pane. Column 16 gives m = 4, so byte 1 with Nibble 1, while column 15
// gives byte 1 with Nibble 0.
void PlaceInHex(EditCursor* cur, HexView* hex, LONG c, LONG r) {
    LONG h = c + cur->HScroll + 1;
    LONG byte;
    if (h <= 58) {
        hex->Pane = 1;
        h = std::clamp<LONG>(h, 12, 58);
        LONG m = h - 12;
        byte = m / 3;
        hex->Nibble = 3 * (m / 3) < m ? 1 : 0;
    } else {
        hex->Pane = 0;
        h = std::clamp<LONG>(h, 63, 78);
        byte = h - 63;
    }
    GoToOffset(cur, hex->TopOffset + 16 * r + byte, 0, 0);
    OffsetToColumn(cur, 0);
    // Both rows are taken before any scrolling. With top 10, 20 rows shown and the cursor on row
    // 30, the distance passed is 2, one more than the row lies below the view.
    LONG row = cur->CursorOffset / 16, top = hex->TopOffset / 16;
    if (row < top) HexScroll(hex, row - top - 1, 1);
    else if (row >= top + hex->Rows) HexScroll(hex, row - top - hex->Rows + 1 + 1, 1);
}

void MarkByDrag(EditCursor* cur, EditBuffer* buf) {
    // AnchorLine still holds the line of the previous placement, because SetCursorFromPoint moves
    // the anchor only after this call. Each drag step thus marks the lines crossed since the last
    // one, and a step within one line does nothing.
    if (cur->AnchorLine == cur->CursorLine || cur->AnchorLine <= 0) return;
    LONG from = std::min(cur->AnchorLine, cur->CursorLine), to = std::max(cur->AnchorLine, cur->CursorLine);
    for (LONG line = from; line <= to; ++line) {
        // Counting only a mark that was newly set keeps MarkedCount right when a drag passes over
        // the same lines again.
        if (!IsLineMarked(buf, line) && SetLineMark(buf, line, true)) {
            ++cur->MarkedCount;
            cur->LastMarked = std::max(cur->LastMarked, line);
        }
    }
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, from, to);
}

void MarkByClick(EditCursor* cur, EditBuffer* buf) {
    LONG line = cur->CursorLine;
    bool special = cur->mWnd == kCollectorSlot || cur->mWnd == kClipboardSlot;
    // The Collector keeps a single marked line: the old marks are wiped and the count restarted
    // before the clicked line is marked.
    if (cur->mWnd == kCollectorSlot && buf->LineMarks) {
        std::memset(buf->LineMarks.get(), 0, static_cast<size_t>(MarkEntries(buf)) * 4);
        cur->MarkedCount = 0;
    }
    if (!IsLineMarked(buf, line)) {
        if (SetLineMark(buf, line, true)) {
            ++cur->MarkedCount;
            cur->LastMarked = std::max(cur->LastMarked, line);
        }
    } else if (!special) {
        // A second click removes the mark only in ordinary windows; in the Collector and clipboard
        // slots a marked line stays marked.
        SetLineMark(buf, line, false);
        if (cur->MarkedCount > 0) --cur->MarkedCount;
    }
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, line, line);
    MainWindow* coll = MainOfSlot(kCollectorSlot);
    if (cur->mWnd < kCollectorSlot && coll) Windows().AddLineToCollector(MainOf(cur), cur->eWnd, line);
    if (cur->mWnd == kCollectorSlot) SyncCollectorSelection(cur, cur->eBuf);
}

} // namespace

// Moves the cursor to the cell under the pointer, then does what the kind of placement asks for.
// kPointerPlace only moves the cursor; the other kinds also handle the block, redraw and mark
// lines. The anchor is renewed last, since MarkByDrag needs the old one.
void SetCursorFromPoint(EditCursor* cur, LONG x, LONG y, LONG kind, BOOL shift, BOOL ctrl) {
    EditBuffer* buf = BufferOf(cur);
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    if (!buf || !wnd || !view) return;
    cur->PointerPlacing = 1;
    // Cell metrics of at least one pixel: a window without a font yet must
    // not divide by zero.
    LONG cw = std::max<LONG>(1, view->CellCx), ch = std::max<LONG>(1, view->CellCy);
    // Adding about half a cell rounds to the nearer column edge. With a margin of 4 and cells 8
    // wide, x = 8 gives column 0 and x = 9 gives column 1.
    LONG c = (x - Settings().LeftMargin + cw / 2 - 1) / cw;
    // Height counts upward from the bottom edge, so the row is measured down from ClientCy.
    // Division truncates toward zero, so r turns negative only a full cell above the window.
    LONG r = (wnd->ClientCy - y) / ch;
    LONG rows = RowsOf(cur), cols = ColumnsOf(cur);
    LONG oldOffset = cur->CursorOffset;
    bool repaintAll = false;
    HexView* hex = HexOf(cur);
    if (cur->Hexedit && hex) {
        PlaceInHex(cur, hex, c, std::max<LONG>(0, r));
    } else {
        // A cursor outside the window is first brought to the top line, so the line steps below
        // start near their target.
        if (cur->CursorLine < cur->TopLine || cur->CursorLine > cur->TopLine + rows - 1)
            GoToOffset(cur, cur->TopOffset, 0, 0);
        LONG target = cur->TopLine + r;
        while (cur->CursorLine < target && NextLine(cur)) {}
        while (cur->CursorLine > target && PrevLine(cur)) {}
        // ColumnRight has to start from column 1 at the line start to count up to the wanted
        // column. With WndWrap the column is set directly, and ColumnToOffset finds the offset in
        // both cases.
        cur->CursorOffset = cur->LineStart;
        cur->CursorColumn = 1;
        LONG column = std::max<LONG>(1, c + cur->HScroll + 1);
        if (buf->WndWrap) cur->CursorColumn = column;
        else
            while (cur->CursorColumn < column && ColumnRight(cur)) {}
        ColumnToOffset(cur, kSnapColumn);
        // A pointer outside the rows, or right of the columns in a text buffer, makes the view
        // scroll, and the whole view is repainted at the end.
        bool left = r < 0 || r >= rows || (c >= cols && buf->IsText);
        if (left) {
            ScrollToCursor(cur, 0, 0, 0);
            repaintAll = true;
        } else {
            ScrollToCursor(cur, 1, 0, 0);
        }
        // The inner maximum keeps the upper bound at 1 or more, as std::clamp is undefined when
        // its bounds are reversed.
        cur->CursorColumn = std::clamp<LONG>(cur->CursorColumn, 1, std::max<LONG>(1, Settings().MaxLineLen));
    }
    if (kind != kPointerPlace) {
        if (cur->RedrawPending) {
            Windows().RedrawLines(wnd, cur->RedrawLine, cur->RedrawLine);
            cur->RedrawPending = 0;
            cur->RedrawLine = -1;
        }
        EditOptions opt = OptionsOf(wnd);
        if (kind == kPointerClick && !opt.PersistentBlocking && !shift) {
            // The block's state has to be read before ClearBlock; its lines are needed afterwards
            // to redraw the area it covered.
            bool existed = cur->BlockBegin.offset >= 0 || cur->BlockEnd.offset >= 0;
            LONG first = cur->BlockBegin.line, last = cur->BlockEnd.line;
            bool whole = HasBlock(cur) && std::min(cur->BlockBegin.offset, cur->BlockEnd.offset) == 0 &&
                         std::max(cur->BlockBegin.offset, cur->BlockEnd.offset) >= buf->TextLen;
            ClearBlock(cur);
            if (whole) repaintAll = true;
            MainWindow* main = MainOf(cur);
            if (existed && main && HasToolbar(main) && cur->mWnd < kCollectorSlot)
                Windows().RefreshToolButtons(main);
            if (existed) Windows().RedrawLines(wnd, first, last);
        }
        if (kind == kPointerClick) {
            if (cur->ColumnData) {
                qp::Release(cur->ColumnData);
                cur->ColumnData = nullptr;
                cur->ColumnDataSize = 0;
            }
            cur->StripTrailing = 0;
        }
        if (kind == kPointerDrag) cur->DragExtending = 1;
        if (cur->DragExtending && !wnd->MarkByClick && !wnd->MarkByDrag) Windows().RedrawBlockChange(wnd);
        Windows().PositionCursor(wnd);
        Windows().ShowEditCursor(wnd, 1);
        Windows().SetScrollPositions(wnd);
        if (wnd->MarkByDrag && kind == kPointerDrag) MarkByDrag(cur, buf);
        else if (wnd->MarkByClick && kind == kPointerClick) MarkByClick(cur, buf);
    }
    if (cur->BlockBegin.offset >= 0 && cur->BlockBegin.offset == cur->BlockEnd.offset && shift && !ctrl)
        cur->ShiftStart = 1;
    // From here on the new position is the anchor for the next drag step.
    cur->AnchorLine = cur->CursorLine;
    cur->AnchorColumn = cur->CursorColumn;
    cur->AnchorOffset = cur->CursorOffset;
    cur->ScrolledV = cur->ScrolledH = 0;
    Windows().ClearStatusMessage(MainOf(cur), 1);
    if (!(kind == kPointerClick && oldOffset == cur->CursorOffset && cur->mWnd == kCollectorSlot))
        Windows().UpdateStatusPosition(MainOf(cur));
    if (repaintAll) Windows().RepaintView(view, 1);
    cur->PointerPlacing = 0;
}
