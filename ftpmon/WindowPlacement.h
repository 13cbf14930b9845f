// Where the FTP Connections window opens: its saved place when that one is
// plausible, else a default place on the desktop.
#pragma once
#include "tarncore/BlockTypes.h"

namespace connview {

struct Placement {
    LONG x = 0, y = 0, cx = 0, cy = 0;
};

// The saved SWP (null: none) is used when cx > 100, cy > 20 and both are
// below the screen's size; otherwise an eighth of the desktop in from its
// lower left corner, two thirds of its width (a third, doubled) and a
// quarter of its height.
Placement PlaceConnectionsWindow(const SWPREC* saved, LONG cxScreen, LONG cyScreen, LONG cxDesktop, LONG cyDesktop);

}  // namespace connview
