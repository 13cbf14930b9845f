// The character and editing executor: every editing command below 713 and
// every typed or composed character of an edit window, with the repaints
// that follow. Runs only on the thread that owns the editor's windows.
#pragma once
#include "editor/engine/EditCursor.h"
#include "editor/engine/exec/Macro.h"
#include "editor/records/CommandIds.h"
#include "os2/types.h"


// Key code bits built by the key translation.
constexpr LONG kVirtualKeyBit = 0x8000;
constexpr LONG kSpaceAfterDeadKey = 16;

// 0 no dead key pending, -2 an accent waits at the cursor, -1 the last input
// was a typed character. One value for all windows.
extern LONG DeadKeyState;

// Settings the executor reads beside the engine's own.
struct ExecutorSettings {
    LONG RightMargin = 78;
    LONG UseTabs = 0;
    LONG ToolBar = 1;
    LONG ShowMenu = 1;
};
ExecutorSettings& ExecSettings();

// What the executor asks of the window side beyond the window services.
// Each may be left null; the defaults then do nothing (or count no repeats).
struct ExecutorHooks {
    // Takes the queued key messages of the same command out of the queue
    // and returns how many there were.
    LONG (*CountRepeatedKeys)(EditCursor* cur, LONG command) = nullptr;
    // RecordMacro / PlayMacro of the keyboard macro (Macro.h).
    void (*RecordMacro)(EditCursor* cur) = ::RecordMacro;
    void (*PlayMacro)(EditCursor* cur) = ::PlayMacro;
    void (*UpdateMenuEnables)(EditCursor* cur) = nullptr;
    void (*EnableWrapButton)(EditCursor* cur, BOOL enable) = nullptr;
    // True while Alt is held without Backspace.
    bool (*AltHeld)() = nullptr;
};
ExecutorHooks& ExecHooks();

// Runs one editing command or character. Result 0 when the command was
// refused or ended early, 1 when the repaint tail ran.
LONG DoEditCommand(EditCursor* cur, LONG command, LONG value, LONG key, LONG character);
