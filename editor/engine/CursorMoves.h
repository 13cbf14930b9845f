// Moving the cursor and the window over the text: line and column steps,
// column/offset conversion with tabs, jumps, scrolling, bookmarks and the
// position stack, and the cursor keys. Moves never change the text.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

// Vertical scrolling and visibility.
BOOL ScrollLines(EditCursor* cur, LONG delta, BOOL redraw);     // 0 without buffer or view
void ScrollToCursor(EditCursor* cur, BOOL redraw, BOOL full, LONG extra);
BOOL ScrollWindowUp(EditCursor* cur, LONG lines);              // 0
BOOL ScrollWindowDown(EditCursor* cur, LONG lines);            // 0
BOOL ScrollWindowLeft(EditCursor* cur, LONG columns);          // 0
BOOL ScrollWindowRight(EditCursor* cur, LONG columns);         // 0
BOOL ScrollHorizontal(EditCursor* cur, LONG delta);            // 0
void FindLineStart(EditCursor* cur);

// Line and column steps (no repaint).
BOOL NextLine(EditCursor* cur);         // 0 on the last line
BOOL PrevLine(EditCursor* cur);         // 0 on line 1
BOOL ColumnRight(EditCursor* cur);      // 0 at MaxLineLen
BOOL ColumnLeft(EditCursor* cur);       // 0 at column 1 or offset 0
BOOL MoveToLineStart(EditCursor* cur);  // 1
BOOL MoveToLineEnd(EditCursor* cur);    // 0 at or beyond the text end
constexpr LONG kSnapColumn = 1;         // column behind a tab it falls into
constexpr LONG kKeepBefore = 2;         // offset on the tab, column at its start
BOOL ColumnToOffset(EditCursor* cur, LONG mode);
BOOL OffsetToColumn(EditCursor* cur, BOOL adjust);

// Jumps.
BOOL GoToOffset(EditCursor* cur, LONG offset, BOOL scroll, BOOL recomputeColumn);
BOOL GoToTextStart(EditCursor* cur, BOOL redraw);
BOOL GoToTextEnd(EditCursor* cur, BOOL redraw);
BOOL GoToLine(EditCursor* cur, LONG line, BOOL redraw);
BOOL ShowLine(EditCursor* cur, LONG line, BOOL keep);

// Positions: slots 0-9 bookmarks, 10 and up the position stack.
LONG SavePosition(EditCursor* cur, LONG slot);
BOOL RestorePosition(EditCursor* cur, LONG slot, BOOL redraw);

// Cursor keys. Each returns 0 when the cursor has no buffer (nothing
// moved); MoveCursorDown also 0 when the cursor could not go down.
BOOL MoveCursorDown(EditCursor* cur, LONG count);
BOOL MoveCursorUp(EditCursor* cur, LONG count);
BOOL MoveCursorLeft(EditCursor* cur);
BOOL MoveCursorRight(EditCursor* cur);
BOOL PageDown(EditCursor* cur);
BOOL PageUp(EditCursor* cur);
BOOL MoveHome(EditCursor* cur);
BOOL MoveEnd(EditCursor* cur);
BOOL MoveToWindowTop(EditCursor* cur);
BOOL MoveToWindowBottom(EditCursor* cur);
BOOL CursorToDocStart(EditCursor* cur);
BOOL CursorToDocEnd(EditCursor* cur);
BOOL MoveToLineStartIfNeeded(EditCursor* cur);
BOOL MoveToLineEndIfNeeded(EditCursor* cur);

// Ours: the offset just behind the line feed that ends the line holding
// the offset, or the text end. Scans whole blocks at a time.
LONG NextLineStartFrom(EditCursor* cur, LONG offset);
// Ours: the start of the line holding the offset.
LONG LineStartOf(EditCursor* cur, LONG offset);
