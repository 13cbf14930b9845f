// Small operations on lines and words that the reflow and the edit keys
// share: word breaks, the indentation of a line and its neighbours, and
// the blank of a join. Indentation widths count every tab as a full tab
// size. IsLineEnd is one of the text primitives (TextStore.h).
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

constexpr LONG kBreakAtBlank = 1;

// False at CR and LF; with kBreakAtBlank true at a blank or a tab.
BOOL IsWordBreak(EditCursor* cur, LONG offset, LONG flags);

// The indentation width of the previous (-1), current (0) or next (+1)
// line; 0 for an empty line. For +1, an empty or missing next line gives
// the current line's width; line 1 is its own previous line.
LONG LineIndent(EditCursor* cur, LONG which);

// Removes the indentation of the next line unless that line holds nothing
// else; returns its width (0 without a next line or for an empty one).
LONG TrimNextLineIndent(EditCursor* cur);

// Gives the cursor line exactly `column` columns of indentation (blanks,
// or tabs and blanks with "Fill with tabs"); the cursor stands behind it.
BOOL IndentLineTo(EditCursor* cur, LONG column);

// True when no blank or tab lies between the line start and the cursor.
BOOL AtFirstWord(EditCursor* cur);

// After a join: true when neither the byte at the cursor nor the one
// before it is a blank or a tab and the cursor is not at its line start.
BOOL NeedsJoinBlank(EditCursor* cur);

// Inserts one blank at the cursor (recorded for undo); the cursor moves
// behind it.
void InsertBlank(EditCursor* cur);

// True for a blank or a tab.
inline bool IsBlankOrTab(BYTE c) { return c == ' ' || c == '\t'; }

// The first offset of the line after the one that starts at lineStart
// (TextLen when it is the last line).
LONG NextLineStart(EditCursor* cur, LONG lineStart);

// True when the line that starts at the offset is empty (begins with its
// line end or is the empty text end).
bool IsEmptyLine(EditCursor* cur, LONG lineStart);

// True when the line holds nothing but blanks and tabs (and is not empty).
bool IsBlankLine(EditCursor* cur, LONG lineStart);

} // namespace qp
