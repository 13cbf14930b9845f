// Painting an edit view: every pixel of an edit window's client except the
// PM cursor. A view is drawn row by row (RowComposer builds each row's
// characters and colour bytes, RowPainter draws them in runs of one colour
// with the editor font); the operations below repaint views, rows and
// line ranges, move pixels when the view scrolls, and switch drawing off
// and on around long operations.
//
// Threads: the editor's window thread and worker threads (load, line
// wrap, reflow, sort, find, replace, the Collector fill) call these. Each
// call gets and releases its own presentation space (or draws on the one
// it is given), and the painter keeps no state between rows, so views may
// be painted from several threads at once. One buffer is painted by one
// thread at a time: while a worker uses a buffer the window's busy state
// keeps the window thread from painting it.
//
// What the painter asks of the window side goes through the installed
// WindowServices: ShowEditCursor, PositionCursor, SetScrollRanges,
// SetScrollPositions, RefreshScrollBarsAndCursor (hide, re-create,
// position and show the PM cursor), UpdateStatusFields, RedrawLines,
// RefreshToolButtons and MessageBox. PaintingWindowServices below is the
// painter's half of that interface for the window side to derive from.
#pragma once
#include "editor/engine/WindowServices.h"
#include "os2/pmgpi.h"
#include "editor/records/TextView.h"

// Rows of a view drawn below the last whole row: the partly visible row
// and one more.
constexpr LONG kExtraRows = 2;
// A run of one colour is drawn in pieces of at most this many characters.
constexpr LONG kMaxRunPiece = 512;
// A main window with this DrawOption draws no text, only the vertical lines.
constexpr LONG kDrawLinesOnly = 1024;
// Clients narrower than this draw nothing (and count as shown).
constexpr LONG kMinPaintWidth = 50;

// Repaints every row of edit window `eWnd` of the view's main window,
// then sets its scroll ranges and positions; with `refreshStatus` the PM
// cursor (when the client has the focus) and the status fields, else the
// cursor is shown again. False when drawing is off or the edit window, its
// cursor or its buffer is missing; true (without drawing) while the buffer
// has no lines or the main window is starting.
BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL refreshStatus);

// Repaints the view's own edit window when its cursor's buffer exists;
// afterwards the scroll ranges, the PM cursor when the client has the
// focus and, with `refreshStatus`, the status fields. Clears the cursor's
// rows-scrolled and columns-scrolled marks.
void RepaintView(TextView* view, BOOL refreshStatus);

// As RepaintView on a presentation space the caller holds (with the editor
// font selected); needs the main window's current buffer.
void RepaintRowsOnPS(TextView* view, HPS hps, BOOL refreshStatus);

// Draws rows first..last from `offset` (text: the first row's start; hex:
// the first row's first byte). Rows beyond the text are blank. False when
// nothing could be drawn (drawing off, objects missing, the window
// closing) or a row failed.
BOOL DrawTextScreen(TextView* view, HPS hps, LONG offset, LONG firstRow, LONG lastRow);

// One row; with FullRedraw set the whole view instead. Returns the next
// row's offset (the offset itself when drawing is off).
LONG DrawRow(TextView* view, HPS hps, LONG offset, LONG row);

// One row from `offset` on screen row `row` (1 is the top row). Returns
// the offset of the next row, the offset unchanged while drawing is off or
// the main window is not laid out, or -1 when the cursor, buffer or edit
// window is missing, a cell is wider than the client, or the row's memory
// could not be had (after a "Draw line error" box).
LONG DrawLine(TextView* view, HPS hps, LONG offset, LONG row);

// After an edit that removed `delta` lines at `line` (negative: inserted):
// moves the rows below and redraws the changed line (and the line after
// inserted ones); the rows uncovered by the move are repainted on WM_PAINT.
void RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta);

// Moves the pixels of rows first..last by `delta` rows (positive: up) and
// invalidates what is uncovered; forwards the scroll to the synchronized
// partner window.
void ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow);
// Moves the text area's pixels by `delta` columns (positive: left).
void ScrollColumns(TextView* view, LONG delta);

// Feedback while the vertical ruler or the right margin is dragged: a line
// at the column over the whole client, then all rows again.
void DrawRulerTrack(TextView* view, LONG column);
void DrawMarginTrack(TextView* view, LONG column);

// Shows or hides the block (its offsets stay); redraws the block's rows.
void SetBlockHidden(TextView* view, LONG hidden);

// Switches all drawing of the view; switching on repaints it and sets the
// scroll ranges. While off, the window keeps its old content.
void EnableDrawing(TextView* view, BOOL on);

// Frees what the painter keeps for a view, before the view is freed. The
// painter keeps nothing between passes today; the window side calls this
// so that it may.
void ReleaseViewPaintState(TextView* view);

// The painter's half of the window services: the window side derives its
// WindowServices from this and implements the rest.
class PaintingWindowServices : public WindowServices {
public:
    BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL updateStatus) override;
    void RepaintView(TextView* view, BOOL updateStatus) override;
    void RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta) override;
    void ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow) override;
    void ScrollColumns(TextView* view, LONG delta) override;
    void SetBlockShown(TextView* view, LONG hide) override;
};
