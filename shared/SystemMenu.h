// The system menu of a frame, for the services that change its items.
#pragma once
#include "os2/pmwin.h"

namespace tw {

// The pull-down of the frame's system menu (FID_SYSMENU), or 0.
HWND SystemMenuPullDown(HWND frame);

}  // namespace tw
