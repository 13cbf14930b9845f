// HelpDlgDllHelp and DisplayHelpPanel: help panels of the file manager's
// help through the help manager.
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/TextUtil.h"
#include "os2/pmhelp.h"

using namespace tw;

extern "C" MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG, MPARAM, MPARAM) {
    // The panels of TARNCORE's dialogs are in the file manager's help: a
    // dialog the editor owns would otherwise reach the editor's library,
    // whose panels of the same numbers are the editor's own.
    WndData* wnd = Wnd();
    HWND instance = wnd && wnd->hwndHelp ? wnd->hwndHelp : hwnd ? WinQueryHelpInstance(hwnd) : 0;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    USHORT id = focus ? WinQueryWindowUShort(focus, QWS_ID) : 0;
    // The list and entry field of a combination box show the box's help.
    if (id == 666 || id == 667) id = WinQueryWindowUShort(WinQueryWindow(focus, QW_PARENT), QWS_ID);
    if (hwnd && instance) WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID));
    return 0;
}

extern "C" void APIENTRY DisplayHelpPanel(USHORT idPanel) {
    WndData* wnd = Wnd();
    if (!wnd || !wnd->hwndHelp) return;
    ULONG error = LONGFROMMR(WinSendMsg(wnd->hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(idPanel), MPFROMSHORT(HM_RESOURCEID)));
    if (!error) return;
    WinSendMsg(wnd->hwndHelp, HM_ERROR, MPVOID, MPVOID);
    LogDebugMsg(Format("Help Error[%lX]  idPanel[%u]", (unsigned long)error, unsigned(idPanel)).c_str(), FALSE);
}
