// What the main window's commands share with the window command executor:
// saving and closing buffers with the busy test, and the executor itself.
#pragma once
#include <string>
#include "editor/records/MainWindow.h"

struct EditBuffer;
struct EditCursor;
struct EditWindow;

// A load, wrap, search or other long operation runs on the buffer.
BOOL IsBufferBusy(MainWindow* main, LONG eBuf);
// Saves the buffer when it is modified; a busy buffer is left as it is,
// with a status message, and gives FALSE (so does a failed save).
BOOL SaveBufferIfModified(MainWindow* main, LONG eBuf);
// Saves every modified buffer, 19 down to 0; returns how many stayed unsaved.
LONG SaveModifiedBuffers(MainWindow* main);
// Buffers > Close: asks to save, closes the buffer, keeps the edit window.
BOOL CloseCurrentBuffer(MainWindow* main);

// The window command executor (ids 901 and up): 1 carried out, 0 refused,
// cancelled or only forwarded.
BOOL ExecuteWindowCommand(MainWindow* main, LONG command);
// Print (1030): the print dialog for the current buffer (PrintBuffer.cpp).
BOOL PrintBuffer(MainWindow* main, EditBuffer* buf, EditCursor* cur, EditWindow* w);

// The history entry the stepping commands start their search from, for a
// current file name (empty: none): Up gives the entry before a match, 19
// for a match at 0, 18 without a match; Down the one after it, 0 after 19
// or without a match.
LONG HistoryStart(const FileHistory& history, const std::string& current, bool up);
// The entry stepping opens, -1 for none.
LONG HistoryPick(const FileHistory& history, const std::string& current, bool up);

// The target of "~GoTo" of the edit window's popup (a path or URL of at
// most 259 characters), set by the popup code.
std::string& GoToTarget();
