// Accelerator tables and the keys every frame knows.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

// Turns a key of PM's system accelerator table (Alt+F4, F10 ...) into the
// frame's WM_SYSCOMMAND; TRUE when it was one.
BOOL TranslateSystemAccel(HWND frame, PQMSG pqmsg);

}  // namespace os2::pm
