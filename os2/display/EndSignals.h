// SIGTERM, SIGINT and SIGHUP while the desktop is shown in a window. The
// first such signal asks every message queue to quit (WM_QUIT), so that a
// program ends through its own loops whatever its windows' states (hidden,
// minimized, in a modal loop). A second signal, or a program still running
// after the grace time, ends the process the signal's default way.
#pragma once

namespace os2 {

// Takes the signals whose action is still the default one (a program's own
// handlers stay); RestoreEndSignals gives those back.
void CatchEndSignals();
void RestoreEndSignals();
// Called by the display's thread at least every 50 ms: turns a caught signal
// into the quit, and forces the end once the grace time has passed.
void ServeEndSignals();

}  // namespace os2
