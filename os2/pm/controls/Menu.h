// The menu control (WC_MENU, "#4"): what frames need of it.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The system menu of a frame (FID_SYSMENU), with its pull-down.
HWND CreateSystemMenu(HWND frame);
// The minimize/maximize buttons of a frame (FID_MINMAX) for its FCF_ flags.
HWND CreateMinMaxMenu(HWND frame, ULONG fcf);
// Alt+key on a menu bar: opens the item with that mnemonic; false when none has it.
bool MenuMnemonic(HWND menu, UCHAR ch);
// Enters menu mode on a menu bar (F10), its first pull-down open or not.
void StartMenuMode(HWND menu, bool openFirst);
// The height of a menu bar laid out in `width` pixels (it wraps).
LONG MenuHeight(HWND menu, LONG width);

}  // namespace os2::pm
