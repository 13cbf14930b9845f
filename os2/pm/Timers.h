// Window timers (WinStartTimer, WinStopTimer).
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

// A window is being destroyed: its timers stop.
void StopTimersOfWindow(HWND hwnd);

}  // namespace os2::pm
