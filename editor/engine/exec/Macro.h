// The keyboard macro: one for the whole process. While the recorder is on,
// every call of the character and editing executor is stored as a step;
// a replay hands the steps one by one to the edit window, whose client runs
// each through DoEditCommand on the window thread and then releases the
// replay thread for the next. The replay draws nothing until its end and is
// one undo group.
//
// Recorder states: Off (no steps), Recording, Standby (steps stored) and
// Playing (a replay runs in a window). Only one replay runs at a time.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

// One recorded call: four 32-bit fields in this order.
struct MacroStep {
    LONG command = 0;
    LONG key = 0;
    LONG character = 0;
    LONG value = 0;
};
static_assert(sizeof(MacroStep) == 16);

// Messages of the replay to the edit window's client (WM_USER+808 and
// +809): mp1 of the step message is the step's index, all 32 bits of it.
constexpr ULONG kMacroStepMessage = 0x1000 + 808;
constexpr ULONG kMacroEndMessage = 0x1000 + 809;

// The recorder, written on the window thread only.
struct MacroRecorder {
    bool recording = false;
    MacroStep* steps = nullptr;     // from qp::Allocate
    ULONG count = 0;
    ULONG capacity = 0;
};
MacroRecorder& Recorder();

// The status line's macro field: "Rec", "Play" (a replay runs in the
// cursor's window), "Stby" or "Off".
const char* MacroFieldText(const EditCursor* cur);

// Step 1.3 of DoEditCommand: stores the call while recording. Only the
// outermost call of a command is a step (the nested calls a command makes
// run again when it is replayed), and RecordMacro and PlayMacro never are.
// When the step array cannot grow the recording stops and the steps so far
// stay.
void RecordMacroStep(EditCursor* cur, LONG command, LONG key, LONG character, LONG value);

// Commands 704 and 705 (after the view check of DoEditCommand).
void RecordMacro(EditCursor* cur);
void PlayMacro(EditCursor* cur);

// The edit window's handlers of the two replay messages: run step `index`
// (or the end of the replay) on the window thread, then release the replay
// thread.
void RunMacroStep(EditCursor* cur, ULONG index);
void EndMacroReplay(EditCursor* cur);

// True while a replay thread runs.
bool MacroReplayRunning();
// Ends a replay into that cursor's window (its window or buffer goes, or
// the editor closes: null ends any replay) and waits for its thread. On the
// window thread.
void StopMacroReplay(EditCursor* cur);
// Erases the macro (a new settings record, the editor's close).
void ResetMacro();
