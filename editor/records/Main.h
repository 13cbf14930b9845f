// The editor's single main object: the anchor block and queue of the
// thread it runs on, the count and the active one of its main windows, and
// the flags with which a start, a close and the windows coordinate. Made by
// the first start, deleted when the editor closes.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include "os2/types.h"

struct WindowObject;

constexpr char kEditorVersion[] = "Version 1.02.00";

struct Main {
    HAB hab = 0;                    // anchor block of the editor's thread
    HMQ hmq = 0;                    // its message queue
    TID tid = 0;                    // the thread that made the first start
    PID pid = 0;
    LONG MWndCount = 0;             // open editor main windows (slots 0-9)
    LONG AMwnd = -1;                // active editor slot, -1 none
    LONG LastAMwnd = -1;            // editor main window that was active last
    LONG LastEWnd = -1;             // current edit window index
    LONG ClosedEWnd = -1;           // last edit window closed (WM_CLOSE notes it)
    LONG ClosedMWnd = -1;           // last main window closed
    // Set by a creator just before it creates a window, read by the class
    // procedures at WM_CREATE, cleared by every window object's constructor.
    WindowObject* Creating = nullptr;
    LONG Ready = 1;
    LONG Abort = 0;                 // a main window's semaphores failed: shortened close-down
    std::atomic<LONG> AutoSaveEnabled{0};  // the autosave thread runs
    std::atomic<LONG> Closing{0};   // the whole editor closes; set by CloseQuillpad
    std::atomic<LONG> Closed{0};    // class procedures stop forwarding
    LONG LoopRunning = 0;           // set by the first start
    LONG ShowBufferCount = 0;       // the start ends by showing the buffer count
    LONG LoadingOneFile = 0;        // a start loads one file, or into single-buffer windows
    LONG LoadingWindows = 0;        // a start spreads its files over several main windows
    LONG reserved21 = 0;
    LONG NewWnd = 0;                // this start opens a new main window (one per file)
    HEV hevAutoSave = 0;            // wakes the autosave thread
    char Version[24] = {};

    // Ours, named by the windows' side of the start-up.
    LONG NewPersistent = 0;         // new main windows are persistent
    LONG MultiFileStart = 0;        // a start with several files runs: no status updates or hints
    LONG CollectorSource = -1;      // the Collector's source slot
    LONG MainListModified = 0;      // written by the main window list
    TID tidAutoSave = 0;

    // The last message the main window procedure handled and the last
    // command id it saw; the state dump prints them from any thread.
    std::atomic<HWND> LastHwnd{0};
    std::atomic<ULONG> LastMsg{0};
    std::atomic<uintptr_t> LastMp1{0}, LastMp2{0};
    std::atomic<LONG> LastCmd{0};
};

// The editor's main object, null while the editor does not run. Written
// only by the editor's thread (first start and close-down).
Main* MainObject();
void SetMainObject(Main* main);

// Held while the main object or a main window, edit window, view, cursor
// or buffer is freed, and by a reader on another thread (the state dump of
// a trapped load) while it walks them: what the reader finds through the
// checked lookups stays alive until it lets go. Never held across a wait
// or a window call.
std::recursive_mutex& WindowTablesLock();

// The editor's cross-hair and drag pointers, loaded by the edit windows and
// destroyed at the close.
extern HPOINTER XHair;
extern HPOINTER Drag;
