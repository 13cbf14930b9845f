// The Collector (main window slot 10): read-only copies of the block lines
// and marked lines of an editor window's buffers, each Collector line
// remembering its source line. Its edit window i and buffer j serve the
// source window's edit window i and buffer j.
#pragma once
#include "editor/records/MainWindow.h"

// Creates the Collector for main window `main`'s edit window eWnd when it
// does not exist yet; TRUE when it exists afterwards with that buffer.
BOOL OpenCollector(MainWindow* main, LONG eWnd);
// Sizes and places the Collector below the source slot's frame (or at its
// kept place); FALSE when the frame could not be set.
BOOL PlaceCollector(MainWindow* collector, LONG sourceSlot, LONG eWnd);
// Starts the fill thread for edit window eWnd of `main`; FALSE when there is
// no Collector buffer for it or no thread could be started.
BOOL StartCollectorFill(MainWindow* main, LONG eWnd);
// The fill: copies the block and the marked lines of the source into the
// Collector. Runs on its own thread (started by StartCollectorFill).
void CollectorFillThread(LONG sourceSlot, LONG eWnd, LONG eBuf);
// The same copy on the caller's thread, appended; FALSE without a
// Collector or when its line map cannot grow.
BOOL AddToCollector(MainWindow* main, LONG eWnd);
// Appends one source line; FALSE without a Collector buffer for it.
BOOL AddLineToCollector(MainWindow* main, LONG eWnd, LONG line);
// The ShowCollector command: opens and fills the Collector, adds the edit
// windows it lacks, or moves the focus between it and its source.
BOOL ShowCollector(MainWindow* main);
// Ends a running fill and waits (up to 10 s) until its thread has let go
// of the Collector and its source; before either window goes.
void StopCollectorFill();
// The same when `m` is the Collector or the running fill's source: before
// any of its windows or buffers is closed.
void StopCollectorFillFor(const MainWindow* m);
// Keeps the Collector frame's place in `main` and in the settings file.
void SaveCollectorPos(MainWindow* main);
