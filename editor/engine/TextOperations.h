// What the editing keys and the pointer do to the text of an edit window:
// selecting, typing, line breaks, the deleting keys, word moves, placing
// the cursor from a pointer position, and the small range operations that
// other commands build on.
#pragma once
#include <functional>
#include <string>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

// Operations of the paragraph reflow, installed by the reflow code; while
// none is installed, typing with word wrap simply does not reflow.
struct ReflowHooks {
    LONG (*ReflowParagraph)(EditCursor* cur, BOOL fromCursor, BOOL inGroup) = nullptr;
    LONG (*ReflowColumnParagraph)(EditCursor* cur, BOOL fromCursor, BOOL inGroup) = nullptr;
    // Makes a text the current find text (the find dialogs' history).
    void (*AddFindHistory)(const char* text) = nullptr;
};
ReflowHooks& Reflow();

// True for the bytes that end a word (and for 0, the text end).
bool IsWordDelimiter(BYTE c);

// Selection and the default text of a search.
BOOL GetFindDefault(EditCursor* cur, char** text);   // allocated, zero-terminated; free with FreeText
void FreeText(char* text);
BOOL SelectLine(EditCursor* cur, BOOL fromFirstNonBlank);
BOOL SelectWord(EditCursor* cur);
BOOL SelectChars(EditCursor* cur, LONG count, BOOL backwards);
void KeepBlockVisible(EditCursor* cur, LONG from, LONG to);

// Pointer placement: kind 0 click, 1 drag, 2 place only. `shift` and `ctrl`
// tell which keys are held.
constexpr LONG kPointerClick = 0;
constexpr LONG kPointerDrag = 1;
constexpr LONG kPointerPlace = 2;
void SetCursorFromPoint(EditCursor* cur, LONG x, LONG y, LONG kind, BOOL shift = 0, BOOL ctrl = 0);

// Clipboard and ranges.
BOOL PutBlockOnClipboard(EditCursor* cur, BOOL append);
// Writes the clipboard text's bytes into the area it is given.
using ClipboardSource = std::function<void(char* out)>;
// Puts length bytes (written by source) on the clipboard as its text; with
// append after the text already there, and with joinLines CR LF between
// when that text does not end with a line feed. Every step is checked: a
// failure shows its box ("Clipboard error", "Memory allocation error") and
// gives 0, and the clipboard then keeps the text it had.
BOOL PutTextOnClipboard(const ClipboardSource& source, LONG length, BOOL append, BOOL joinLines);
// The clipboard's text. 0 when the clipboard cannot be opened (after its
// box) or holds no text.
BOOL GetClipboardText(std::string* text);
BOOL CopyRange(EditCursor* cur, LONG from, LONG to, LONG length);
char* ExtractRange(EditCursor* cur, LONG from, LONG length);   // free with FreeText; null on failure

// Blanks and fills.
LONG RemoveLeadingBlanks(EditCursor* cur, LONG firstLine, LONG count);
LONG RemoveTrailingBlanks(EditCursor* cur, LONG firstLine, LONG count);
BOOL FillToColumn(EditCursor* cur, LONG column, BOOL useTabs);
BOOL FillVirtualSpace(EditCursor* cur);

// Edit keys; every change is recorded for undo. Each returns 0 when the
// cursor has no buffer. TypeText and InsertLineBreak also return 0 when
// the bytes could not be inserted (memory ran out, after a message box);
// the cursor then stays where it was.
BOOL MoveWordRight(EditCursor* cur);
BOOL MoveWordLeft(EditCursor* cur);
BOOL InsertLineBreak(EditCursor* cur);
BOOL DeleteLeft(EditCursor* cur);
BOOL TypeText(EditCursor* cur, const char* text, LONG length, BOOL stay);
BOOL DeleteChar(EditCursor* cur);
BOOL DeleteWordRight(EditCursor* cur);
BOOL DeleteToLineEnd(EditCursor* cur);
BOOL DeleteCursorLine(EditCursor* cur);
