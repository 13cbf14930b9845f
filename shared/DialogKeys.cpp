// KybdDialogs: the keys that all of the file manager's dialogs share
// (Alt+arrows between the main window's panes, F2 to F9), and the Window
// List entry a dialog gets when F9 makes it a window of its own.
#include "shared/DialogPlacement.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"

extern "C" void APIENTRY SetModKeys(USHORT flags);

namespace tw {

constexpr ULONG kWmViewCurrentFile = 4519;  // WM_USER + 423: the pane's F3 command

void AddDialogSwitchEntry(HWND hwndDlg) {
    SWCNTRL entry{};
    entry.hwnd = hwndDlg;
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(hwndDlg, &pid, &tid);
    entry.idProcess = pid;
    entry.idSession = 0;
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    entry.bProgType = PROG_PM;
    WinQueryWindowText(hwndDlg, MAXNAMEL + 1, entry.szSwtitle);
    if (entry.szSwtitle[0]) WinAddSwitchEntry(&entry);
}

namespace {

// F9: a dialog owned by the main window becomes a window of its own with
// a Window List entry, and back.
void SwitchOwnership(HWND dlg) {
    WndData* wnd = Wnd();
    if (!dlg || !wnd) return;
    HWND owner = WinQueryWindow(dlg, QW_OWNER);
    bool ownedByMain = owner == wnd->hwndClient || owner == wnd->hwndFrame;
    if (WinQueryActiveWindow(HWND_DESKTOP) == dlg && ownedByMain) {
        WinSetOwner(dlg, HWND_DESKTOP);
        AddDialogSwitchEntry(dlg);
        WinSetActiveWindow(HWND_DESKTOP, wnd->hwndFocus);
        return;
    }
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(dlg, &pid, &tid);
    if (HSWITCH sw = WinQuerySwitchHandle(dlg, pid)) WinRemoveSwitchEntry(sw);
    WinSetOwner(dlg, wnd->hwndClient);
    WinSetActiveWindow(HWND_DESKTOP, dlg);
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" BOOL APIENTRY KybdDialogs(HWND hwndDlg, USHORT flags, MPARAM mp2) {
    USHORT vk = SHORT2FROMMP(mp2);
    if (flags & KC_KEYUP) return TRUE;
    if ((flags & KC_CHAR) || ((flags & KC_VIRTUALKEY) && vk == VK_TAB)) return FALSE;
    SetModKeys(flags);
    WndData* wnd = Wnd();
    IniData* ini = Ini();
    BOOL result = TRUE;
    if ((flags & KC_ALT) && (flags & KC_VIRTUALKEY)) {
        if (vk == VK_PAGEUP || vk == VK_UP) {
            if (wnd) AppSetFocus(wnd->hwndFocusUp);
            return TRUE;
        }
        if (vk == VK_PAGEDOWN || vk == VK_DOWN) {
            bool second = ini && ini->fAltDownSecondFocus && wnd && IsLiveWindow(wnd->hwndFocusDown);
            if (wnd) AppSetFocus(second ? wnd->hwndFocusDown : wnd->hwndFocusUp);
            return TRUE;
        }
        result = FALSE;
    } else if (flags & KC_ALT) {
        result = FALSE;
    }
    if (!(flags & KC_VIRTUALKEY)) return (flags & KC_SHIFT) ? FALSE : result;
    DirWndData* pane = ActivePane();
    if (!pane || !wnd || vk < VK_F2 || vk > VK_F9) return FALSE;
    switch (vk) {
        case VK_F2: WinSetFocus(HWND_DESKTOP, wnd->hwndFocusDown); break;
        case VK_F3:
            if (!wnd->hwndNoF3) WinPostMsg(pane->hwndObject, kWmViewCurrentFile, MPFROMP(pane), MPVOID);
            break;
        case VK_F4: WinSetFocus(HWND_DESKTOP, wnd->hwndFrame); break;
        case VK_F5: WinSetFocus(HWND_DESKTOP, wnd->hwndF5); break;
        case VK_F6: WinSetFocus(HWND_DESKTOP, pane->hwndTree); break;
        case VK_F7: WinSetFocus(HWND_DESKTOP, wnd->hwndF7); break;
        case VK_F8: WinSetFocus(HWND_DESKTOP, wnd->hwndF8); break;
        case VK_F9: SwitchOwnership(hwndDlg); break;
        default: break;
    }
    return result;
}
