// The block and clipboard operations the executor runs: delete, copy, cut,
// paste, line copies, indenting and quoting of the lines of a block.
#pragma once
#include "EditCursor.h"
#include "os2/types.h"

constexpr LONG kToClipboard = 1;
constexpr LONG kToClipboardAppend = 17;
constexpr LONG kToCursor = 2;

// Deletes the block when the cursor has one; 1 when something was deleted.
BOOL DeleteMarkedBlock(EditCursor* cur);
// Drops the block without changing the text.
void UnmarkBlock(EditCursor* cur);
// Marks the whole text.
void MarkWholeText(EditCursor* cur);
// The block's text to the clipboard (1, 17) or copied to the cursor (2).
BOOL CopyBlockTo(EditCursor* cur, LONG target);
// The block's text to the clipboard (1, 17) and deleted, or moved to the
// cursor (2).
BOOL CutBlock(EditCursor* cur, LONG target);
// Deletes the block's text; redraw repaints the view.
BOOL DeleteBlockText(EditCursor* cur, BOOL redraw);
// Inserts the clipboard's text at the cursor, the cursor behind it.
BOOL PasteBlock(EditCursor* cur);
// The cursor's line with its line end to the clipboard (1, 17); cut
// deletes it from the text.
BOOL LineToClipboard(EditCursor* cur, LONG target, BOOL cut);
// Every line of the block gains (or loses) a leading blank.
BOOL ShiftBlockRight(EditCursor* cur);
BOOL ShiftBlockLeft(EditCursor* cur);
// Every line of the block gains (or loses) the quote prefix "> ".
BOOL InsertQuoteChars(EditCursor* cur);
BOOL StripQuoteChars(EditCursor* cur);
