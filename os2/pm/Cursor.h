// The text cursor (one for the whole desktop, as in PM), drawn by inverting
// its rectangle on the desktop; painting hides it meanwhile.
#pragma once
#include "os2/pm/WindowSystem.h"

namespace os2::pm {

// Painting starts in a desktop area: take the cursor off if it is there.
void HideCursorIn(const RECTL& desktopArea);
// Painting ended: put the cursor back when no painting is left.
void ShowCursorAgain();
// The blink timer fired (tree lock held).
void BlinkCursor();
// A window is being destroyed: the cursor it owns goes with it.
void DestroyCursorOf(HWND hwnd);

}  // namespace os2::pm
