// The text-command executor: the commands 713 to 900 of an edit window
// (switches and show settings, bookmarks, undo and redo, case, jumps, the
// small dialogs, the conversion and sort threads, text and hex, view and
// edit, the file lock, reading and writing blocks, find and replace, block
// scroll and align, formatting, the Collector and the marked lines),
// followed by a common tail that repaints and refreshes menus. Runs only on
// the thread that owns the editor's windows; records no macro step.
#pragma once
#include "editor/engine/EditCursor.h"
#include "editor/engine/exec/EditorDialogs.h"
#include "editor/engine/exec/TextWorkers.h"
#include "os2/types.h"

// Runs a command. Result 1 normally; 0 when a dialog was cancelled or a
// limit refused the command; the dialog's own result for
// SetQuoteCharacter and FindHex.
LONG DoTextCommand(EditCursor* cur, LONG command);

// True for the ids the executor acts on; the other ids of 713 to 900 only
// run the tail.
bool IsTextCommandHandled(LONG command);

// Copies the editor's settings record into the engine's and the
// executors' own settings (at start and after the options change).
void ApplyEditorSettings();

// Empties the buffer and reads it again from its file, waiting for the
// load to end. With resetCursor the edit window's cursor starts at the
// text start. 0 when the buffer is missing or the load could not start.
BOOL ReloadInPlace(EditCursor* cur, BOOL resetCursor);

// The initial text of the find and replace dialogs (the block or the word
// at the cursor), set before they run.
std::string& InitialFindText();
