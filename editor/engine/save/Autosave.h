// Autosave: a thread that wakes every few minutes and has every modified
// buffer of the open editor windows written to its autosave copy
// (".bka", then ".bkb" ... up to ".bkz" while such files exist). The
// buffers are looked at and saved on the window thread (WM_USER+803 with
// kAutosaveAllBuffers); the thread only waits and asks.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include "editor/engine/EditBuffer.h"
#include "os2/types.h"

struct MainWindow;

namespace qp {

// 1 while the autosave thread runs.
std::atomic<LONG>& AutosaveRunning();
// Posted by the autosave thread as it ends; the close waits on it.
HEV AutosaveEnded();
// Runs `last` once the autosave thread has ended: at once when none runs,
// else on that thread as its very last step. The close hands it what the
// thread may still read (Main and its semaphore), so that a thread that
// did not stop in time never meets them freed.
void WhenAutosaveEnded(std::function<void()> last);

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

// WM_USER+803's mp1 for the whole window: what the autosave thread sends.
// The answer is kAutosaveNameFailed when a name could not be made.
constexpr LONG kAutosaveAllBuffers = -1;
constexpr LONG kAutosaveNameFailed = 1;

// A round's step for one main window, on its window thread: every
// modified buffer gets its autosave name if it has none, and is saved.
// 0 after a name could not be made (the thread then ends).
BOOL AutosaveWindowBuffers(MainWindow* main);

// The main window's answer to WM_USER+803 for buffer eBuf: its autosave.
void HandleAutosaveMessage(MainWindow* main, LONG eBuf);

} // namespace qp
