// Closing main windows, edit windows and buffers: the save questions, the
// waits for loads, and the hand-back to the file manager when the last
// main window closes.
#pragma once
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

// Closes a main window's edit windows and buffers; FALSE when the user
// cancelled (Closing is then clear) or the slot is gone. The caller posts
// 4898 to destroy the slot.
//
// The order: the other edit windows from index 19 down, each asked about
// its changes; then the buffers no window shows, asked as well; then the
// current edit window. The last editor window also closes the Collector and
// the Clipboard view and writes "QUILLPAD.INI", once.
BOOL CloseWindow(MainWindow* main);
// 0 when the user cancelled or the save failed, 1 to go on (saved, or not
// to be saved). The close flags are the same afterwards on every path.
LONG QuerySaveOnClose(MainWindow* main, LONG eWnd, LONG eBuf);
// Releases a buffer (named or not) after storing its restore record in the
// record of edit window eWnd (-1: none) and deleting its autosave copy. A
// clone shown by another window stays. FALSE when b holds no buffer.
BOOL CloseBuffer(MainWindow* main, LONG eWnd, LONG eBuf);
// Asks about the buffer of edit window eWnd and closes it; 0 when refused.
LONG CloseEditor(MainWindow* main, LONG eWnd, LONG eBuf);
// Closes an edit window and activates a neighbour; FALSE when it does not
// exist or the user kept it.
BOOL CloseEditWindow(MainWindow* main, LONG eWnd);
// Switches the autosave thread off, wakes it and waits (at most 3 s) until
// it has ended.
void StopAutosave(Main* main);
// Frees the Main object (and its autosave semaphore) when bit 0 of flags
// is set.
void DeleteMain(Main* main, ULONG flags);
// The teardown of the editor's windows, tables, input hook, the notice to
// the file manager's queue and the editor-wide semaphores.
void MainClose(Main* main);

// The editor's close-down after its last main window (or on the file
// manager's request): the remaining windows go, the file manager is told
// through its queue, its semaphore and its editor object window, and the
// Main object is deleted. Returns the result of the post to that window.
// A thread that is still running at the close (the autosave thread) keeps
// Main until it has ended.
extern "C" int APIENTRY CloseQuillpad(void* exceptionRecord);
// The close after a failed start or a trap: the autosave thread is told to
// stop (never killed), the thread bar keeps counting the editor's threads,
// and after a trap the file manager's entry of its editor thread is cleared.
extern "C" int APIENTRY AbortQuillpad(void* exceptionRecord);
