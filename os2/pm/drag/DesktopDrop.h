// The window-system side of files dropped from the Linux desktop.
#pragma once
#include "os2/pmdrag.h"

namespace os2::pm {

// Posted to the window under the pointer; WinDispatchMsg runs the drop.
constexpr ULONG kDesktopDropMessage = 0x0f70;

// Runs a posted desktop drop on the calling (target's) thread.
MRESULT RunDesktopDrop(const QMSG& m);

}  // namespace os2::pm
