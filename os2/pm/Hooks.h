// Input and journal hooks of a queue (WinSetHook).
#pragma once
#include "os2/pm/WindowSystem.h"

namespace os2::pm {

// Runs HK_INPUT hooks on a fetched input message; true when one swallowed it.
bool RunInputHooks(MessageQueue& q, QMSG* m);
// Takes the next message from a journal playback hook, when one is set and
// its message is due.
bool FetchJournalPlayback(MessageQueue& q, QMSG* out);
// When the playback hook's next message is due (max when none; tree lock held).
Clock::time_point JournalWakeTime(MessageQueue& q);
// True while a journal playback hook runs: real input is then held back.
bool JournalPlaybackActive();
// A played button message (its desktop point in mp1) goes through the
// input's own processing: target, double click, click, chord. False for
// other messages, which are delivered as they stand.
bool PlayMouseInput(const QMSG& m);
// Posts the real input held back during a playback, once none runs.
void ReleaseHeldInput();

// Help for a WM_HELP that reached a frame's default processing: the HK_HELP
// hooks of the frame's queue and of the system, newest first, then the
// help manager (SetHelpManager); true when one of them gave help.
bool RunHelpHooks(HWND frame, MPARAM mp1, MPARAM mp2);
// The help manager's entry: help for (mode, topic, subtopic) of a frame.
using HelpManagerEntry = bool (*)(HWND frame, SHORT mode, SHORT topic, SHORT subtopic);
void SetHelpManager(HelpManagerEntry entry);

}  // namespace os2::pm
