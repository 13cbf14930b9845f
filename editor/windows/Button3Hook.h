// The middle mouse button acting as button 1. An input hook on the
// editor's queue turns each button-3 press and release into button-1
// messages that a journal playback hook plays: a double click on edit
// windows, list boxes and title bars; a press at the press and a release
// at the release on buttons, menus and main windows; a click at the press
// (and a further release) anywhere else. Editor thread only.
#pragma once
#include "editor/records/Main.h"
#include "os2.h"

// What a button-3 press over a window of this class plays: kind 1 a
// press, 2 a release, 3 a click; doubleClick: the release plays a click
// as well, which makes a double click.
struct Button3Choice {
    SHORT kind = 3;
    bool doubleClick = false;
};
Button3Choice ChooseButton3Play(const char* className);

// One row of the playback table.
struct Button1PlaybackRow {
    LONG kind, count;
    ULONG messages[2];
};
// The row of a kind (1 to 3), null for any other.
const Button1PlaybackRow* Button1PlaybackRowOf(LONG kind);

// HK_INPUT: TRUE swallows a button-3 message that started a playback.
BOOL EXPENTRY Button3InputHook(HAB hab, PQMSG msg, ULONG fs);
// Prepares the button-1 messages of a kind for window hwnd at the last
// button-3 point and sets the playback hook; FALSE for an unknown kind or
// when the hook cannot be set.
BOOL StartButton1Playback(HAB hab, HWND hwnd, LONG kind);
// HK_JOURNALPLAYBACK: hands PM the prepared messages, one per call, and
// releases itself after the last.
ULONG EXPENTRY Button3PlaybackHook(HAB hab, BOOL skip, PQMSG msg);

// The prepared messages of the last StartButton1Playback (for tests).
struct Button1Playback {
    bool active = false;
    LONG count = 0, next = 0, kind = 0;
    QMSG messages[2] = {};
};
const Button1Playback& CurrentButton1Playback();
// Button-3 times and point as the input hook stored them (for tests).
void SetButton3Times(ULONG pressTime, ULONG releaseTime, POINTL at);

// StartEditor's install (when the file manager asks for it through its
// hook switch) and MainClose's release of the input hook.
void InstallButton3Hook(Main* main);
void ReleaseButton3Hook(Main* main);
// Ends a playback still running (the main window sized or deactivated).
void StopButton1Playback();
