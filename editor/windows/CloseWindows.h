// Closing main windows, edit windows and buffers: the save questions, the
// waits for loads, and the hand-back to the file manager when the last
// main window closes.
#pragma once
#include "records/Main.h"
#include "records/MainWindow.h"

// Closes a main window's edit windows and buffers; FALSE when the user
// cancelled (Closing is then clear) or the slot is gone. The caller posts
// 4898 to destroy the slot.
BOOL CloseWindow(MainWindow* main);
// 0 when the user cancelled, 1 to go on (a modified buffer was saved or
// dropped as answered).
LONG QuerySaveOnClose(MainWindow* main, LONG eWnd, LONG eBuf);
BOOL CloseBuffer(MainWindow* main, LONG eWnd, LONG eBuf);
BOOL CloseEditWindow(MainWindow* main, LONG eWnd);
// Switches the autosave thread off, wakes it and waits (at most 10 s) until
// it has ended, so that it never reads a Main or buffer that is gone.
void StopAutosave(Main* main);

// The editor's close-down after its last main window (or on the file
// manager's request): the remaining windows go, the file manager is told
// through its queue, its semaphore and its editor object window, and the
// Main object is deleted. Returns the result of the post to that window.
extern "C" int APIENTRY CloseQuillpad(void* exceptionRecord);
