// The task list: entries the desktop can switch to.
#include "WindowSystem.h"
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
