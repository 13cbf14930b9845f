// Input and journal hooks of a queue (WinSetHook).
#pragma once
#include "WindowSystem.h"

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

}  // namespace os2::pm
