// What the demo dialog's controls hold, written into its log when OK ends it.
#pragma once
#include "os2.h"
#include <string>

namespace demo {

// Writes one line per control value ("name: x", "passive: 1") into the log.
void LogValues(HWND dlg);

}  // namespace demo
