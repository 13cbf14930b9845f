// The load thread: reads a file into a buffer off the editor's thread and
// then tells the window side what became of it.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include "EditCursor.h"
#include "FileLoad.h"

namespace qp {

// What the load thread asks of the window side. Each runs on the load
// thread; a null one is skipped.
struct LoadNotices {
    // The text is in the buffer: lay the edit window out for it.
    std::function<void(LONG mWnd, LONG eWnd, LONG eBuf)> display;
    // Memory ran out: close the main window.
    std::function<void(LONG mWnd)> closeMain;
    // The open was cancelled or failed: close the edit window.
    std::function<void(LONG mWnd, LONG eWnd)> closeEditWindow;
    // A macro replay runs in the edit window: post PlayMacro to the window
    // thread (the load thread never runs a command itself).
    std::function<void(LONG mWnd, LONG eWnd)> playMacro;
    // Any other error: show the message, then close the buffer.
    std::function<void(LONG mWnd, LONG eWnd, LONG eBuf, const std::string& title, const std::string& text)> loadError;
};
LoadNotices& LoadThreadNotices();

// The options every load thread passes to LoadFile.
LoadOptions& LoadThreadOptions();

// Worker threads of the editor that are running.
std::atomic<LONG>& EditorThreadCount();

// Starts a load of the name into the buffer (which must hold its empty
// text). 1 when the thread runs; 0 for a buffer outside the table or a name
// that does not fit.
BOOL StartLoadFileThread(EditBuffer* buf, const std::string& name);

// Empties the buffer, gives it the name as a new file and waits for the
// load thread to finish with it. 0 when the main window or buffer is missing.
BOOL ReloadBufferFromFile(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf, const std::string& name);

}  // namespace qp
