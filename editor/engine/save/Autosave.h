// Autosave: a thread that wakes every few minutes and has every modified
// buffer of the open editor windows written to its autosave copy
// (".bka", then ".bkb" ... up to ".bkz" while such files exist). The
// saves run on the window thread (WM_USER+803); the thread only waits.
#pragma once
#include <atomic>
#include <string>
#include "EditBuffer.h"
#include "os2/types.h"

struct MainWindow;

namespace qp {

// 1 while the autosave thread runs.
std::atomic<LONG>& AutosaveRunning();
// Posted by the autosave thread as it ends; the close waits on it.
HEV AutosaveEnded();

// The autosave thread's stack: every start gets at least this much (its
// saves and the sanitizer's frames do not fit in less).
constexpr ULONG kAutosaveStackSize = 32768;
// Starts the autosave thread with a stack of at least kAutosaveStackSize.
// 0 when it runs already or cannot start.
BOOL StartAutosaveThread(ULONG stackSize = kAutosaveStackSize);

// The thread body: waits the autosave interval on Main's autosave
// semaphore (a post ends the wait early), autosaves, and ends when
// AutoSaveEnabled is cleared, the editor closes or aborts, or no autosave
// name can be made. Posts AutosaveEnded as it ends.
void AutosaveThread();

// Chooses the buffer's autosave name and creates the file empty. 1 when
// done or nothing is to be done (no name, AutoSave off, Collector or
// Clipboard view); 0 after a message box.
BOOL MakeAutosaveName(EditBuffer* buf, LONG mWnd, const std::string& name);

// The main window's answer to WM_USER+803: the autosave of buffer eBuf.
void HandleAutosaveMessage(MainWindow* main, LONG eBuf);

} // namespace qp
