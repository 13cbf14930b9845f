// The status line of a main window: its object, class and frame, and the
// message field with its time-out (timer 12 of the main window). The
// boxes, buttons and gauge of the line come with the status fields.
#pragma once
#include <string>
#include "editor/records/MainWindow.h"
#include "editor/records/StatusWindow.h"

struct StatusWindowObject final : StatusWindow {
    MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// One field of the line: its text and whether it is drawn highlighted.
struct StatusField {
    std::string text;
    bool highlight = false;
};
// The fields of the current edit window and buffer, left to right: wrap,
// position, insert, mode, lock, auto indent, macro; all empty without a
// buffer and edit window.
struct StatusFieldTexts {
    StatusField wrap, position, insert, mode, lock, autoIndent, macro;
};
StatusFieldTexts StatusFields(MainWindow* main);
// The undo gauge: the share of the undo store in use (100 when it is full),
// and its colour (CLR_DARKGREEN, from 80 CLR_YELLOW, from 90 CLR_RED).
LONG UndoGaugePercent(LONG usedBytes, LONG maxKilobytes, bool full);
LONG UndoGaugeColor(LONG percent);

// Creates the frame (id 1250) and client of the status window in the main frame.
BOOL CreateStatusFrame(StatusWindow* status, HWND parentFrame);
// The status line's "Active Buffer" popup, centred on the window `at`.
void ShowActiveBufferPopup(MainWindow* main, HWND at);
// Shows a message for `time` x the message time-out (0: until replaced).
// Callable from any thread.
void StatusMessage(MainWindow* main, const std::string& text, LONG highlight, LONG time, LONG clearable, LONG beep);
// A hint for one period, drawn with the given presentation space (or none).
void StatusHint(MainWindow* main, const std::string& text, LONG highlight);
// Forgets a toolbar hint: clears the message field when a hint shows.
void ClearStatusHint(MainWindow* main);
// With flag 1 clears the message field and the kept message.
void ClearStatusMessage(MainWindow* main, LONG flag);
// The message a main window slot shows now (empty when none).
std::string StatusText(LONG slot);
// A message is shown that the next editing key clears.
bool StatusClearableByKey(MainWindow* main);
// The timer tick of a main window: clears a message that waits for it.
void StatusTimerTick(MainWindow* main);
// Redraws all fields, or the position field, of the status line.
void UpdateStatusFields(MainWindow* main);
void UpdateStatusPosition(MainWindow* main);
void PaintStatusWindow(StatusWindow* status, BOOL fill);
void PlaceStatusWindow(StatusWindow* status);
