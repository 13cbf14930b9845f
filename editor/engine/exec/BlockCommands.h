// The operations on the marked block of an edit window: copy it to the
// clipboard, a file, memory or the cursor; cut, move, delete and paste it;
// move it by a line; lift and put back a column block; align, quote and
// unquote, indent and unindent, fill and change the case of its lines;
// mark the whole text or drop the mark; strip line feeds or carriage
// returns.
//
// A stream block runs between two offsets; a column block (column
// blocking on, text mode) is the rectangle of columns between its two
// ends over its lines. A column block travels as column block text: each
// line's piece followed by CR LF (LineEndIsCRLF) or LF.
//
// Every operation that changes the text runs in one undo group. Whatever
// leaves the buffer (to the clipboard, a file, memory) is delivered before
// anything is deleted: when the delivery fails the text stays as it was and
// the result is 0.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

// Targets of the copies and cuts, as bits of one value.
constexpr LONG kToClipboard = 1;          // bit 0
constexpr LONG kAppendToClipboard = 16;   // bit 4, with bit 0
constexpr LONG kToClipboardAppend = 17;
constexpr LONG kToFile = 4;
constexpr LONG kToMemory = 8;
constexpr LONG kToCursor = 2;             // any value without bits 0, 2 and 3

// Sources of a paste.
constexpr LONG kFromClipboard = 1;
constexpr LONG kFromFile = 4;
constexpr LONG kFromMemory = 8;

// Operations of CopyColumnBlock.
constexpr LONG kColumnCopy = 1;
constexpr LONG kColumnCut = 2;
constexpr LONG kColumnDelete = 4;

// The block to a target. For the memory target *text receives an area from
// qp::Allocate (free with FreeText) and *length its length. 0 without a
// block or when the target could not take it.
BOOL CopyBlockTo(EditCursor* cur, LONG target, const char* fileName = nullptr, char** text = nullptr,
                 LONG* length = nullptr);
// The same for a column block, with cut and delete.
BOOL CopyColumnBlock(EditCursor* cur, LONG operation, LONG target, const char* fileName = nullptr,
                     char** text = nullptr, LONG* length = nullptr);
// To the clipboard (1, 17) and deleted, or moved to the cursor (2).
BOOL CutBlock(EditCursor* cur, LONG target);
// Deletes the block (it collapses to the cursor); redraw repaints.
BOOL DeleteBlockText(EditCursor* cur, BOOL redraw);
// Before typing over a block: deletes a block that is not persistent.
BOOL DeleteMarkedBlock(EditCursor* cur);
// Inserts at the cursor, as a stream or as a column block; the pasted text
// becomes the block. From a file the whole file is read first; a file that
// cannot be read is reported and nothing changes.
BOOL PasteBlock(EditCursor* cur, LONG source = kFromClipboard, const char* fileName = nullptr,
                const char* text = nullptr, LONG length = 0);
// The block, or the cursor line without one, to the clipboard (1, 17).
BOOL LineToClipboard(EditCursor* cur, LONG target, BOOL cut);
// Moves a line block one line up (860) or down (862).
BOOL MoveLineBlock(EditCursor* cur, LONG command);

// Column blocks. The lifted block lives in the cursor's ColumnData, width
// bytes per line.
BOOL LiftColumnBlock(EditCursor* cur, LONG width, LONG lines);
BOOL PutColumnBlock(EditCursor* cur, const char* data, LONG lines, LONG column, LONG width, BOOL redraw, LONG slot);
BOOL InsertColumnText(EditCursor* cur, const char* text, LONG length, LONG lines, LONG width, BOOL redraw,
                      LONG slot);
BOOL DeleteColumns(EditCursor* cur, LONG offset, LONG lines, LONG column, LONG width);

// Line formatting of the block.
constexpr LONG kAlignLeft = 0;
constexpr LONG kAlignRight = 1;
constexpr LONG kAlignCentre = 2;
BOOL AlignLines(EditCursor* cur, LONG mode);
BOOL InsertQuoteChars(EditCursor* cur);
BOOL StripQuoteChars(EditCursor* cur);
BOOL ShiftBlockRight(EditCursor* cur);
BOOL ShiftBlockLeft(EditCursor* cur);
// Fills a column block with FillChar after the fill-character dialog.
BOOL FillColumnBlock(EditCursor* cur);
constexpr LONG kToUpper = 1;
constexpr LONG kToLower = 2;
constexpr LONG kToggleCase = 3;
BOOL ChangeBlockCase(EditCursor* cur, LONG mode);
// (Reflowing the block's paragraphs is qp::ReflowBlock of Reflow.h.)

BOOL MarkWholeText(EditCursor* cur);
// Drops the block unless it is persistent or empty.
BOOL UnmarkBlock(EditCursor* cur);
BOOL StripLineFeeds(EditCursor* cur);
BOOL StripCarriageReturns(EditCursor* cur);
