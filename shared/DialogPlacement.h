// Focus and placement of dialogs (exports).
#pragma once
#include "os2/pmwin.h"

extern "C" {
void APIENTRY AppSetFocus(HWND hwnd);
BOOL APIENTRY CenterDialog(HWND hwndRef, HWND hwndDlg, LONG dx, LONG dy);
BOOL APIENTRY CenterWindow(HWND hwnd);
}
