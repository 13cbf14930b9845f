// The load thread: reads a file into a buffer off the editor's thread and
// then tells the window side what became of it; the deferred-load thread
// that repeats a load request once the running one ends; the heap and
// stack check that brackets every load.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include "editor/engine/EditCursor.h"
#include "editor/engine/load/FileLoad.h"

namespace qp {

// What the load threads ask of the window side. Each runs on the calling
// worker thread; a null one is skipped.
struct LoadNotices {
    // The thread starts and ends: its window-system queue (512 messages).
    std::function<void()> threadBegin;
    std::function<void()> threadEnd;
    // The text is in the buffer: lay the edit window out for it (the load
    // waits until the window has done so).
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
    // A message box owned by the main window (memory, trap and open errors).
    std::function<void(LONG mWnd, const std::string& title, const std::string& text)> tell;
    // The code page of a file's ".CODEPAGE" EA, 0 none.
    std::function<USHORT(const std::string& name)> codePage;
    // The new titles after a load (edit window and main window).
    std::function<void(LONG mWnd, LONG eWnd, LONG eBuf, const std::string& name)> titles;
    // The deferred-load thread hands its request back to edit window eWnd
    // of the active main window.
    std::function<void(LONG eWnd)> postLoadRequest;
};
LoadNotices& LoadThreadNotices();

// The options every load thread passes to LoadFile.
LoadOptions& LoadThreadOptions();

// Worker threads of the editor that are running (the editor's thread counter).
std::atomic<LONG>& EditorThreadCount();

// Test hooks: called by the load thread right before LoadFile (a test
// raises an exception there), and a forced result of the heap check.
struct LoadTestHooks {
    std::function<void()> beforeLoad;
    std::function<int(const char* where)> heapCheck;  // 1 ok, 0 empty, -1 corrupted
};
LoadTestHooks& LoadHooks();

// Starts a load of the name into the buffer (which must hold its empty
// text). 1 when the thread runs; 0 for a buffer outside the table or a name
// that does not fit.
BOOL StartLoadFileThread(EditBuffer* buf, const std::string& name);

// A name with '*' or '?' becomes the buffer's name as a pattern for the
// caller's file dialog (nothing is loaded); any other name is loaded. With
// `newFile`, or without a name, the buffer stands for no file on disk.
void LoadFileOrPattern(EditBuffer* buf, const std::string& name, BOOL newFile);

// Empties the buffer, gives it the name as a new file and waits for the
// load thread to finish with it. 0 when the main window or buffer is missing.
BOOL ReloadBufferFromFile(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf, const std::string& name);

// Starts the thread that waits for the running load request to end and
// then posts the request of edit window eWnd again. 0 when it did not start.
BOOL StartDeferredLoadThread(LONG eWnd);

// Checks the heap and the calling thread's stack; on failure with `report`
// two beeps, a status message (2 s) and an error-log line naming `where`.
BOOL CheckHeapAndStack(LONG mWnd, BOOL report, const char* where);

}  // namespace qp
