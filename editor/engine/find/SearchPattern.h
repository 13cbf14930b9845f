// The search of the find and replace threads: the search target, the
// pattern with its switches, range and skip table, and the search steps
// forward and backward. One search runs at a time in the process (the
// search claim of BusyState.h), so the pattern is process-wide: the thread
// that holds the claim makes it, searches with it and frees it.
//
// Bytes compare exactly, or with a to z taken as A to Z when the case does
// not matter (no other byte is folded). With whole words, the bytes before
// and after a match must be separators; the text's start and end count as
// blanks and the NUL byte is always a separator. In a column block (scope
// block, column blocking on, text mode) every match lies inside the
// block's columns on its line; columns count bytes from the line start.
#pragma once
#include <optional>
#include <string>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

// Names the main window slot, edit window index and buffer index the next
// search thread works on; the cursor is not used.
void SetSearchTarget(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf);

// The word separators: the bytes of the "Separators" setting up to its
// first NUL (at most size bytes), and NUL itself. Until set, the default
// separators stand.
void SetSeparators(const char* bytes, size_t size);
bool IsSeparator(BYTE c);

// Fills the skip table of the direction (1 forward, 2 backward) from the
// pattern; SkipTable gives its 256 values (-1: the byte does not occur).
void BuildSkipTable(LONG direction);
const int32_t* SkipTable(LONG direction);

// Makes the pattern from the current find entry with the switches of
// FindOptions, and the range: the target cursor's block with scope block
// (the whole text when it has none), otherwise 0 to the text end. 0 after
// the "Find string error" box when memory ran out, or when the target or
// its buffer is missing.
BOOL PrepareSearch();
// The same with a given text and switches over a cursor (tests, driver).
BOOL PreparePattern(const std::string& text, bool caseSensitive, bool wholeWords, LONG scope, EditCursor* cur);
// Frees the pattern; PatternLen keeps its value.
void FreePattern();
// The pattern as made (upper-cased without case), empty while none is.
std::string PatternText();
// Sets the end of the range (the replace thread takes it anew each pass).
void SetSearchRangeEnd(LONG end);
// The range of the pattern.
LONG SearchRangeBegin();
LONG SearchRangeEnd();

// One search step from *position over the buffer of index eBuf in the
// cursor's main window, with the cursor's block columns for a column
// search (edit window eWnd's options). Forward: a match that starts at or
// after the position and ends inside the range; *position becomes the
// offset behind it (or the range end, within the text, when none was
// found). Backward: a match that ends at or before the position and starts
// inside the range; *position becomes its start. 0 when nothing was found,
// the search was stopped (SearchAbort), or the position lies outside the
// range (then it stays).
BOOL SearchForward(EditCursor* cur, LONG* position, LONG eWnd, LONG eBuf);
BOOL SearchBackward(EditCursor* cur, LONG* position, LONG eWnd, LONG eBuf);

// The origin rule: where a search thread starts on its target. With the
// origin "full scope" right after a dialog (Confirmed), the start of the
// scope forward and its end backward; otherwise the cursor. Clears
// Confirmed.
LONG SearchStart(EditCursor* cur);

} // namespace qp
