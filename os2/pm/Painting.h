// Presentation spaces handed to windows (WinGetPS, WinBeginPaint).
#pragma once
#include "WindowSystem.h"

namespace os2::pm {

// Drops the presentation spaces of a destroyed window (tree lock held).
void ForgetPresentationSpacesOf(HWND hwnd);
// Moves the window presentation spaces of every thread after windows moved
// or were covered (tree lock held).
void RefreshPresentationSpaces();

}  // namespace os2::pm
