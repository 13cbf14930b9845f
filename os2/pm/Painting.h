// Presentation spaces handed to windows (WinGetPS, WinBeginPaint).
#pragma once
#include "os2/pm/WindowSystem.h"

namespace os2::pm {

// Drops the presentation spaces of a destroyed window (tree lock held).
void ForgetPresentationSpacesOf(HWND hwnd);
// Moves the window presentation spaces of every thread after windows moved
// or were covered (tree lock held).
void RefreshPresentationSpaces();
// A WM_PAINT came back: what it left of the update region is valid now,
// as WinBeginPaint/WinEndPaint would have left it.
void ValidateAfterPaint(HWND hwnd);

}  // namespace os2::pm
