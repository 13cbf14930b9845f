// Where the editor's windows hand commands on: ids up to 712 to the
// character and editing executor, 713 to 900 to the text-command
// executor, 901 and up to the window command executor. The last is reached
// through this seam until its executor is installed.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/engine/exec/TextExecutor.h"  // DoTextCommand (713-900)
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"

// The window command executor (901 and up); a test may install its own.
// Arranging, attaching and detaching run through the placement code.
BOOL DoWindowCommand(MainWindow* main, LONG command);

struct CommandExecutors {
    BOOL (*windowCommand)(MainWindow* main, LONG command) = nullptr;
};
CommandExecutors& Executors();

// Runs a translated key's command through the executor of its range, with
// the main window's current cursor for ids up to 900. `cur` may be null.
void RunCommand(MainWindow* main, EditCursor* cur, LONG command, LONG key, LONG character);

// A shift, control or lock key pressed alone: it runs nothing and leaves
// an open key sequence open.
bool IsLoneModifier(MPARAM mp1, MPARAM mp2);

// Key translation: a key is translated once. The edit frame translates the
// key in the queue (WM_TRANSLATEACCEL) and keeps the result; the edit
// client takes that result for the same message instead of translating
// it again. Returns the command id (-1 none or a sequence pending, -2 a
// literal character) with the key code and character.
LONG TranslateKey(MainWindow* main, EditWindow* current, MPARAM mp1, MPARAM mp2, LONG* key, LONG* character);
LONG FrameTranslateKey(MainWindow* main, EditWindow* wnd, HWND client, MPARAM mp1, MPARAM mp2);
LONG ClientTranslateKey(MainWindow* main, EditWindow* wnd, HWND client, MPARAM mp1, MPARAM mp2, LONG* key,
                        LONG* character);

// The save question before a modified buffer goes: 1120 Yes, 1122 No,
// 2 Cancel; 1122 at once for a buffer that needs no save.
LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd);
// Writes the buffer under the name (Save As first for a buffer without a
// file); FALSE when nothing was written, the failure having been shown.
BOOL SaveBufferFile(EditBuffer* buf, const char* name);

// WM_COMMAND of a main window client: its menu items, toolbar and status
// line ids in three stages (MainCommands.cpp).
MRESULT OnMainCommand(MainWindow* main, HWND hwnd, MPARAM mp1, MPARAM mp2);
