// The window a drag is over: asks it with DM_DRAGOVER, tells it when the
// pointer leaves, and drops on it. Used by the drag loop and by drops from
// the Linux desktop. Runs on the thread that drives the drag.
#pragma once
#include "os2/pmdrag.h"

namespace os2::pm {

class DragTarget {
public:
    explicit DragTarget(PDRAGINFO info) : info_(info) {}
    // Moves to the window under a desktop point and asks it; true when it
    // answered DOR_DROP.
    bool Over(POINTL desktop);
    // DM_DRAGLEAVE to the current window, if any.
    void Leave();
    // DM_DROP to the window under the point when it accepts; else leaves.
    // The window that took the drop, or NULLHANDLE.
    HWND Drop(POINTL desktop);

private:
    PDRAGINFO info_;
    HWND window_ = NULLHANDLE;  // window last asked with DM_DRAGOVER
    bool accepted_ = false;     // its last answer was DOR_DROP
};

// The operation the modifier keys ask for: Ctrl copy, Shift move, both link.
USHORT DragOperationFromKeys();

}  // namespace os2::pm
