// Reflow: the lines of a paragraph joined and broken again at the buffer's
// wrap column, word by word, keeping the paragraph's indentation (smart
// wrap) or dropping it; the same between the columns of a column block; a
// whole block or the whole text at once; and empty lines put before the
// indented first lines of paragraphs. A paragraph ends at an empty line; a
// line of blanks and tabs counts as empty and is emptied.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

// Results of the paragraph reflows.
constexpr LONG kReflowOwnGroup = 1;        // an undo group of its own was made
constexpr LONG kReflowCancelled = 0x8000;  // the long-paragraph question was cancelled

// Reflows the paragraph that holds the cursor. From cursor (typing): only
// when the cursor line reaches the margin or a typing flag is set, and the
// cursor returns to its text. In group: the caller holds an undo group.
// Otherwise the cursor ends on the first line of the next paragraph.
LONG ReflowParagraph(EditCursor* cur, BOOL fromCursor, BOOL inGroup);
// The same between the left and right columns of the cursor's column block.
LONG ReflowColumnParagraph(EditCursor* cur, BOOL fromCursor, BOOL inGroup);
// Reflows every paragraph of the block in the caller's undo group. 1.
BOOL ReflowBlock(EditCursor* cur);

// Puts the paragraph reflows into the edit keys' hooks, so that typing
// with word wrap on reflows. Done when the program starts; a test that
// cleared the hooks calls it again.
void InstallReflowHooks();

// FormatAll: reflows every paragraph of the text (or of the block) on a
// thread of its own (stack 32768). The cursor's busy flag is raised here
// and cleared by the thread as it ends; 0 when the window is busy or the
// thread cannot start.
BOOL StartReflowThread(EditCursor* cur);
// Puts an empty line before every line indented more than its two equal
// neighbours, on a thread of its own (stack 32768). Busy as above.
BOOL StartAddParagraphBreaksThread(EditCursor* cur);

// The thread bodies, on edit window eWnd of main window mWnd.
void ReflowThread(LONG mWnd, LONG eWnd);
void AddParagraphBreaksThread(LONG mWnd, LONG eWnd);

} // namespace qp
