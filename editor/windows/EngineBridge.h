// The windows' side of the text engine: the window services the engine
// draws through, the notices of its load threads, and its copies of the
// settings.
#pragma once
#include "editor/records/MainWindow.h"

// Installs the window services and the load notices (at the first start).
void InstallEngineBridge();
// Copies the settings the engine, the executor and the loads read (at
// every start and after the settings change).
void ApplySettingsToEngine();

// Installs the answers to the editor's questions, the save notices and the
// log writers of the save side (at the first start).
void InstallSaveBridge();
// The save side's copies of the debug switch and of the operations-log
// switch (at every start).
void ApplySaveSettings();
// Save As of edit window eWnd's buffer: the name from the file dialog, the
// file flag set, the buffer saved and the titles rewritten. 0 when the
// dialog was cancelled or nothing was written.
BOOL SaveBufferAs(MainWindow* main, LONG eWnd);
