// The task list: entries the desktop can switch to.
#include "WindowSystem.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>

using namespace os2::pm;

namespace {
std::map<HSWITCH, SWCNTRL> entries;  // tree lock
HSWITCH nextSwitch = 1;
}  // namespace

HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL p) {
    if (!p) { SetError(PMERR_INVALID_PARAMETERS); return 0; }
    TreeGuard g(TreeLock());
    if (p->hwnd && !FindWindow(p->hwnd)) { SetError(PMERR_INVALID_HWND); return 0; }
    SWCNTRL e = *p;
    e.szSwtitle[MAXNAMEL] = 0;
    if (!e.idProcess) e.idProcess = PID(getpid());
    HSWITCH h = nextSwitch++;
    entries[h] = e;
    return h;
}

ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw) {
    TreeGuard g(TreeLock());
    if (!entries.erase(hsw)) { SetError(PMERR_INVALID_SWITCH_HANDLE); return PMERR_INVALID_SWITCH_HANDLE; }
    return 0;
}

ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL p) {
    TreeGuard g(TreeLock());
    auto it = entries.find(hsw);
    if (it == entries.end() || !p) { SetError(PMERR_INVALID_SWITCH_HANDLE); return PMERR_INVALID_SWITCH_HANDLE; }
    it->second = *p;
    it->second.szSwtitle[MAXNAMEL] = 0;
    return 0;
}

HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid) {
    TreeGuard g(TreeLock());
    for (auto& [h, e] : entries)
        if ((hwnd && e.hwnd == hwnd) || (!hwnd && e.idProcess == pid)) return h;
    SetError(PMERR_INVALID_SWITCH_HANDLE);
    return 0;
}

ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL p) {
    TreeGuard g(TreeLock());
    auto it = entries.find(hsw);
    if (it == entries.end() || !p) return PMERR_INVALID_SWITCH_HANDLE;
    *p = it->second;
    return 0;
}

ULONG APIENTRY WinQuerySwitchList(HAB, PSWCNTRL p, ULONG cMax) {
    TreeGuard g(TreeLock());
    ULONG n = 0;
    for (auto& [h, e] : entries) {
        if (p && n < cMax) p[n] = e;
        ++n;
    }
    return p ? std::min(n, cMax) : n;
}

ULONG APIENTRY WinSwitchToProgram(HSWITCH hsw) {
    HWND hwnd;
    {
        TreeGuard g(TreeLock());
        auto it = entries.find(hsw);
        if (it == entries.end()) return PMERR_INVALID_SWITCH_HANDLE;
        hwnd = it->second.hwnd;
    }
    if (!hwnd) return 0;
    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return 0;
}

BOOL APIENTRY WinQueryTaskSizePos(HAB, ULONG, PSWP pswp) {
    if (!pswp) return FALSE;
    // The shell's place for a new frame: a cascade over the middle of the desktop.
    static std::atomic<int> cascade{0};
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    int step = cascade++ % 8;
    *pswp = SWP{SWP_MOVE | SWP_SIZE, sh * 3 / 4, sw * 3 / 4, std::max<LONG>(0, sh / 8 - step * 20 + 80), sw / 8 + step * 20, HWND_TOP, 0, 0, 0};
    return TRUE;
}

namespace {
constexpr USHORT kFirstEntry = 0x7E00;
std::vector<HSWITCH> shownEntries;  // tree lock: the entries of the open task list menu

MRESULT EXPENTRY TaskListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_MENUSELECT && SHORT2FROMMP(mp1)) {
        // Chosen: switch now, while this window still stands.
        USHORT id = SHORT1FROMMP(mp1);
        HSWITCH h = 0;
        {
            TreeGuard g(TreeLock());
            if (id >= kFirstEntry && size_t(id - kFirstEntry) < shownEntries.size()) h = shownEntries[size_t(id - kFirstEntry)];
        }
        if (h) WinSwitchToProgram(h);
        return MRFROMLONG(FALSE);
    }
    if (msg == WM_MENUEND) {
        WinPostMsg(hwnd, WM_USER, MPFROMHWND(HWNDFROMMP(mp2)), MPVOID);
        return nullptr;
    }
    if (msg == WM_USER) {  // the menu closed: it goes, and with it this window
        WinDestroyWindow(HWNDFROMMP(mp1));
        WinDestroyWindow(hwnd);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

namespace os2::pm {

// The desktop's window list (Ctrl+Esc): the task-list entries as a popup menu.
void ShowTaskList() {
    auto q = CurrentQueue();
    if (!q) return;
    WinRegisterClass(q->hab, "TwTaskList", TaskListProc, 0, 0);
    HWND owner = WinCreateWindow(HWND_OBJECT, "TwTaskList", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, owner, HWND_TOP, 1, nullptr, nullptr);
    std::vector<std::pair<HSWITCH, std::string>> items;
    {
        TreeGuard g(TreeLock());
        shownEntries.clear();
        for (auto& [h, e] : entries)
            if (e.uchVisibility != SWL_INVISIBLE && e.fbJump != SWL_NOTJUMPABLE) {
                shownEntries.push_back(h);
                items.emplace_back(h, e.szSwtitle);
            }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        MENUITEM mi{MIT_END, MIS_TEXT, 0, USHORT(kFirstEntry + i), 0, 0};
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(items[i].second.c_str()));
    }
    if (items.empty()) {
        MENUITEM mi{MIT_END, MIS_TEXT, MIA_DISABLED, 1, 0, 0};
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("(no programs)"));
    }
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinPopupMenu(HWND_DESKTOP, owner, menu, sw / 2 - 80, sh / 2 + 80, kFirstEntry, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_SELECTITEM);
}

}  // namespace os2::pm

namespace os2::pm {

// A destroyed frame leaves the task list (tree lock held).
void RemoveSwitchEntriesOf(HWND hwnd) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.hwnd == hwnd) it = entries.erase(it);
        else ++it;
    }
}

}  // namespace os2::pm
