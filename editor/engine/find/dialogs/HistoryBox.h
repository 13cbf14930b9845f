// A history box of the Find and Replace dialogs: a combo box whose entry
// field holds at most 127 characters and whose list shows a history. Its
// entry field is subclassed, because it takes the Delete key itself: Delete
// goes to the dialog as kHistoryDeleteKey, and a character of the code-page
// table (a WM_CHAR without scan code and repeat count) is appended to the
// field's text within the limit.
#pragma once
#include <string>
#include "editor/engine/find/FindHistory.h"
#include "os2/pmwin.h"

// Posted to the dialog when a box's entry field gets the focus (the Replace
// dialog keeps the one that had it last).
constexpr ULONG kHistoryFieldFocused = WM_USER + 1000;
// Sent to the dialog by a box's entry field: mp1 the box id, mp2 TRUE with Ctrl.
constexpr ULONG kHistoryDeleteKey = WM_USER + 1001;

// The box's entry field.
HWND HistoryBoxField(HWND dialog, USHORT box);
// Limits the field to 127 characters and subclasses it.
void PrepareHistoryBox(HWND dialog, USHORT box);
// Empties the box's list and fills it with the history: the used entries
// in order, or all 20 with the empty ones.
void FillHistoryBox(HWND dialog, USHORT box, qp::History history, bool withEmpty);
// The box's text (at most 127 characters) and setting it (cut to 127),
// selected whole, so that typing replaces it, or with the cursor behind it.
std::string HistoryBoxText(HWND dialog, USHORT box);
void SetHistoryBoxText(HWND dialog, USHORT box, const std::string& text, bool selected = true);
// The list index of a text: its position among the used entries, their
// number when it is none of them, 21 when the history is empty.
LONG HistoryListIndex(qp::History history, const std::string& text);
