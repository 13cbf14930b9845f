// RemoveMenuItems: a dialog's system menu trimmed to Move, Size and Close,
// the program's icon and the dialog font.
#include "shared/SystemMenu.h"
#include "shared/Globals.h"
#include "shared/TextUtil.h"

namespace tw {

HWND SystemMenuPullDown(HWND frame) {
    HWND sysMenu = frame ? WinWindowFromID(frame, FID_SYSMENU) : 0;
    if (!sysMenu) return 0;
    // The system menu holds one item, whose pull-down carries the commands.
    MENUITEM item{};
    SHORT first = SHORT(SHORT1FROMMR(WinSendMsg(sysMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), MPVOID)));
    if (first == MIT_ERROR) return 0;
    if (!WinSendMsg(sysMenu, MM_QUERYITEM, MPFROM2SHORT(USHORT(first), FALSE), MPFROMP(&item))) return 0;
    return item.hwndSubMenu;
}

}  // namespace tw

using namespace tw;

extern "C" HPOINTER APIENTRY RemoveMenuItems(HWND hwndDlg) {
    if (HWND pull = SystemMenuPullDown(hwndDlg)) {
        // By position, from the end: Window list, the second separator,
        // Hide, Maximize, Minimize and Restore go.
        for (SHORT position : {9, 8, 5, 4, 3, 0}) {
            SHORT count = SHORT(SHORT1FROMMR(WinSendMsg(pull, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
            if (position >= count) continue;
            USHORT id = SHORT1FROMMR(WinSendMsg(pull, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID));
            WinSendMsg(pull, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
        }
    }
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, 1);
    if (!icon) return 0;
    WinPostMsg(hwndDlg, WM_SETICON, MPFROMLONG(icon), MPVOID);
    if (IniData* ini = Ini(); ini && ini->szDlgFont[0])
        WinSetPresParam(hwndDlg, PP_FONTNAMESIZE, ULONG(FieldLen(ini->szDlgFont) + 1), ini->szDlgFont);
    return icon;
}
