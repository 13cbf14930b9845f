/*
 * Picks the saved rectangle or one worked out from the desktop's size; it computes numbers and
 * touches no window.
 */
#include "ftpmon/WindowPlacement.h"

namespace connview {

Placement PlaceConnectionsWindow(const SWPREC* saved, LONG cxScreen, LONG cyScreen, LONG cxDesktop, LONG cyDesktop) {
    if (saved && saved->cx > 100 && saved->cy > 20 && saved->cx < cxScreen && saved->cy < cyScreen)
        return {saved->x, saved->y, saved->cx, saved->cy};
    // A desktop of 1024 by 768 gives 128, 96, 682, 192.
    return {cxDesktop / 8, cyDesktop / 8, (cxDesktop / 3) * 2, cyDesktop / 4};
}

}  // namespace connview
