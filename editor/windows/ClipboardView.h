// The Clipboard view (main window slot 11): the window system's clipboard
// text in a read-only buffer named "Clipbrd", refilled each time it is
// shown and after the editor's clipboard commands.
#pragma once
#include <string>
#include "editor/records/MainWindow.h"

// Creates the view (when it does not exist) and lays it out; FALSE when
// there is no view afterwards.
BOOL OpenClipboardView(MainWindow* main);
// The ShowClipbrd command: opens or refills the view and moves the focus
// to it, or from it back to the active editor window. TRUE when the view
// shows the clipboard.
BOOL ShowClipboardView(MainWindow* main);
// Empties the view's buffer and fills it with the clipboard's text, read
// only again afterwards; `reader` (default the view) records the text
// handle. FALSE without a view.
BOOL RefillClipboardView(MainWindow* view, MainWindow* reader = nullptr);
// Inserts the clipboard's text (CF_TEXT) at the view's cursor and records
// the text handle in main's ClipboardText (0 when the clipboard holds no
// text). FALSE without text; failures are told in a box.
BOOL ReadClipboardText(MainWindow* main);
// Keeps the view frame's place in `main` and in the settings file.
void SaveClipbrdPos(MainWindow* main);
// The first-layout rectangle of the view: below the active editor window,
// or at its kept place when that is usable.
void ClipboardViewRect(MainWindow* view, LONG* x, LONG* y, LONG* cx, LONG* cy);

// What the last read found besides plain text ("no text", "binary data",
// "first N bytes"), empty for plain text; shown in the view's title.
const std::string& ClipboardViewNote();

// The most text the view takes from the clipboard: the editor's file size
// limit.
ULONG ClipboardViewLimit();
