// What the window services need of the graphics: a presentation space that
// draws into a window's part of the desktop surface. The window side owns
// windows, positions and clipping; the graphics side owns presentation spaces.
#pragma once
#include "os2/pmtypes.h"
#include "os2/internal/Surface.h"
#include <vector>

namespace os2 {

struct WindowPSInfo {
    Surface* surface = nullptr;     // the desktop (or a window's own) surface
    POINTL origin{0, 0};            // window's bottom-left corner in PM desktop coordinates (y up)
    std::vector<RECTL> visible;     // where the window may draw, PM desktop coordinates; empty = nowhere
    HWND window = NULLHANDLE;
};

// Creates a presentation space for a window (WinGetPS, WinBeginPaint). The
// colours, font and mix start at their defaults, with the window's
// presentation-parameter colours passed in where the caller has them.
HPS CreateWindowPS(const WindowPSInfo& info);
// Moves an existing window PS when the window moved or its visible region changed.
void UpdateWindowPS(HPS hps, const WindowPSInfo& info);
void DestroyWindowPS(HPS hps);

}  // namespace os2
