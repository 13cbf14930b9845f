// The window procedures of the predefined control classes that have no
// other calls of their own: title bar ("#9"), scroll bar ("#8"), button
// ("#3") and static ("#5"). The desktop registers them at start-up.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace os2::pm
