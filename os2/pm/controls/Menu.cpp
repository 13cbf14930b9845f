// Menus (WC_MENU, "#4"): placeholder until the menu window lands.
#include "../WindowSystem.h"

namespace os2::pm {

HWND CreateSystemMenu(HWND) { return 0; }
HWND CreateMinMaxMenu(HWND, ULONG) { return 0; }
bool MenuMnemonic(HWND, UCHAR) { return false; }
void StartMenuMode(HWND, bool) {}
LONG MenuHeight(HWND, LONG) { return LONG(SysValue(SV_CYMENU)); }
MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

}  // namespace os2::pm

using namespace os2::pm;

HWND APIENTRY WinLoadMenu(HWND, HMODULE, ULONG) { SetError(PMERR_RESOURCE_NOT_FOUND); return 0; }
HWND APIENTRY WinCreateMenu(HWND, PVOID) { return 0; }
BOOL APIENTRY WinPopupMenu(HWND, HWND, HWND, LONG, LONG, LONG, ULONG) { return FALSE; }
HACCEL APIENTRY WinLoadAccelTable(HAB, HMODULE, ULONG) { SetError(PMERR_RESOURCE_NOT_FOUND); return 0; }
HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE, ULONG) { SetError(PMERR_RESOURCE_NOT_FOUND); return 0; }
BOOL APIENTRY WinDestroyPointer(HPOINTER) { return TRUE; }
