// Focus and activation: which window keys go to and which frame is active.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

// The top-level window (child of the desktop) that holds hwnd, or 0.
HWND TopLevelOf(HWND hwnd);
// A window is being destroyed: it no longer has the focus or activation.
void ForgetWindowInFocus(HWND hwnd);
// A frame went out of sight: the next visible frame takes activation.
void AfterFrameHidden(HWND hwnd);

}  // namespace os2::pm
