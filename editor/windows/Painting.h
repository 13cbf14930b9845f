// Painting text and hex rows of an edit window's client: whole views, row
// ranges, single rows, the moves of rows and columns, the drag feedback
// lines, the block display and the drawing switch. Every operation that
// takes its own presentation space hides the PM cursor around its work.
// Painting runs on the editor's thread and on worker threads; each call
// uses a presentation space of its own.
#pragma once
#include "os2/pmgpi.h"
#include "records/TextView.h"

// Repaints all rows of edit window eWnd of the view's main window, then the
// scroll bars; with refreshStatus also the cursor and the status fields.
// FALSE while drawing is off or the window, cursor or buffer is missing.
BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL refreshStatus);
// The same for the view's own edit window when its buffer is allocated.
void RepaintView(TextView* view, BOOL refreshStatus);
// As RepaintView on a presentation space the caller holds (font selected).
void RepaintRowsOnPS(TextView* view, HPS hps, BOOL refreshStatus);
// Draws rows first..last, the first starting at `offset`. FALSE when
// nothing could be drawn.
BOOL DrawTextScreen(TextView* view, HPS hps, LONG offset, LONG firstRow, LONG lastRow);
// One row, or the whole view when a full redraw is pending.
void DrawRow(TextView* view, HPS hps, LONG offset, LONG row);
// One row; the offset of the next row, -1 on failure.
LONG DrawLine(TextView* view, HPS hps, LONG offset, LONG row);
// After an edit that removed (delta > 0) or inserted (delta < 0) lines.
void RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta);
// Moves the pixels of rows first..last by delta rows (positive: up).
void ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow);
// Moves the pixels right of the left margin by delta columns (positive: left).
void ScrollColumns(TextView* view, LONG delta);
// The feedback lines while the vertical ruler or the right margin is dragged.
void DrawRulerTrack(TextView* view, LONG column);
void DrawMarginTrack(TextView* view, LONG column);
// Switches the block display (1 hidden) and redraws the block's rows.
void SetBlockHidden(TextView* view, LONG hidden);
// Switches all drawing of the view; switching on repaints it.
void EnableDrawing(TextView* view, BOOL on);
// Frees what the painter keeps for a view (the view is going away).
void ReleaseViewPaintState(TextView* view);
