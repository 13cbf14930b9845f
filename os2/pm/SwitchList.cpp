// The task list: entries the desktop can switch to.
#include "os2/pm/SwitchList.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace os2::pm;

namespace {
// Handles only grow, so walking the map gives the entries in the order they were added.
std::map<HSWITCH, SWCNTRL> entries;  // tree lock
// Starts at 1, as 0 is what the functions here return for no entry.
HSWITCH nextSwitch = 1;
}  // namespace

// Keeps a copy of the caller's record. An entry may have no window, but a window that is named
// must exist; a zero process id becomes this process.
HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL p) {
    if (!p) { SetError(PMERR_INVALID_PARAMETERS); return 0; }
    TreeGuard g(TreeLock());
    if (p->hwnd && !FindWindow(p->hwnd)) { SetError(PMERR_INVALID_HWND); return 0; }
    SWCNTRL e = *p;
    // The title is later read as a C string, so it must end within its array.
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

// The whole record is replaced, so the caller passes every field, not just the changed ones.
ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL p) {
    TreeGuard g(TreeLock());
    auto it = entries.find(hsw);
    if (it == entries.end() || !p) { SetError(PMERR_INVALID_SWITCH_HANDLE); return PMERR_INVALID_SWITCH_HANDLE; }
    it->second = *p;
    it->second.szSwtitle[MAXNAMEL] = 0;
    return 0;
}

// With a window given, the process id is not looked at; it counts only when hwnd is 0. Among
// several matches the oldest entry wins.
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

// Without a buffer the result is the number of entries, with one it is the number stored: for five
// entries and cMax 3, 5 and 3.
ULONG APIENTRY WinQuerySwitchList(HAB, PSWCNTRL p, ULONG cMax) {
    TreeGuard g(TreeLock());
    ULONG n = 0;
    for (auto& [h, e] : entries) {
        if (p && n < cMax) p[n] = e;
        ++n;
    }
    return p ? std::min(n, cMax) : n;
}

// The lock covers only the lookup, since the window calls below send messages. An entry without a
// window counts as success and does nothing.
ULONG APIENTRY WinSwitchToProgram(HSWITCH hsw) {
    HWND hwnd;
    {
        TreeGuard g(TreeLock());
        auto it = entries.find(hsw);
        if (it == entries.end()) return PMERR_INVALID_SWITCH_HANDLE;
        hwnd = it->second.hwnd;
    }
    if (!hwnd) return 0;
    // A minimized window is restored first; the next call then shows, raises and activates it.
    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return 0;
}

// Eight places are used in turn, each 20 to the right of and below the last. On a 1024 by 768
// desktop the frame is 768 by 576, and its lower left corner goes from (128, 176) at step 0 to
// (268, 36) at step 7, then starts over.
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

// The window list: a titled frame whose client holds a list box of the
// task-list entries. Enter or a double click switches to the chosen entry,
// Esc or a switch elsewhere closes it.
constexpr USHORT kWindowListBox = 1;
// Closing goes through this posted message, so the window is not destroyed inside the call that
// asked for it.
constexpr ULONG kCloseWindowList = WM_USER;
HWND windowList = 0;  // tree lock: the open window list's frame, one at a time

HWND ListBoxOf(HWND client) { return WinWindowFromID(client, kWindowListBox); }

// The list box is still handling its own notification when this runs, so the close is posted and
// the entry's handle is read before it. No selection gives a negative index and thus handle 0,
// which only closes the list.
void SwitchToChosen(HWND client) {
    HWND list = ListBoxOf(client);
    LONG chosen = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    HSWITCH h = chosen < 0 ? 0 : HSWITCH(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(chosen), MPVOID)));
    WinPostMsg(client, kCloseWindowList, MPVOID, MPVOID);
    if (h) WinSwitchToProgram(h);
}

MRESULT OnWindowListChar(HWND client, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    // Only the press counts; the release of the same key would ask for a second close.
    if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && vk == VK_ESC) {
        WinPostMsg(client, kCloseWindowList, MPVOID, MPVOID);
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

// The second parameter carries the client's new width and height, and the list box is made to fill
// them.
MRESULT OnWindowListSize(HWND client, MPARAM mp2) {
    WinSetWindowPos(ListBoxOf(client), HWND_TOP, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
    return nullptr;
}

MRESULT OnWindowListControl(HWND client, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) == kWindowListBox && SHORT2FROMMP(mp1) == LN_ENTER) SwitchToChosen(client);
    return nullptr;
}

// The record is cleared before the frame goes, and only if it still names this frame, so that a
// newer window list is not forgotten.
MRESULT OnWindowListClose(HWND client) {
    HWND frame = WinQueryWindow(client, QW_PARENT);
    {
        TreeGuard g(TreeLock());
        if (windowList == frame) windowList = 0;
    }
    WinDestroyWindow(frame);
    return nullptr;
}

MRESULT EXPENTRY WindowListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CHAR: return OnWindowListChar(hwnd, mp1, mp2);
    case WM_SIZE: return OnWindowListSize(hwnd, mp2);
    case WM_CONTROL: return OnWindowListControl(hwnd, mp1);
    // A zero low word means that the window loses activation: the user went elsewhere.
    case WM_ACTIVATE: if (!SHORT1FROMMP(mp1)) WinPostMsg(hwnd, kCloseWindowList, MPVOID, MPVOID); return nullptr;
    case WM_CLOSE:
    case kCloseWindowList: return OnWindowListClose(hwnd);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Copies handles and titles under the lock, so that the list box can be filled with messages after
// it is released. Hidden entries and those that cannot be jumped to are left out.
std::vector<std::pair<HSWITCH, std::string>> ListedEntries() {
    std::vector<std::pair<HSWITCH, std::string>> items;
    TreeGuard g(TreeLock());
    for (auto& [h, e] : entries)
        if (e.uchVisibility != SWL_INVISIBLE && e.fbJump != SWL_NOTJUMPABLE) items.emplace_back(h, e.szSwtitle);
    return items;
}

}  // namespace

namespace os2::pm {

// The desktop's window list (Ctrl+Esc), made on the calling thread.
void ShowTaskList() {
    auto q = CurrentQueue();
    if (!q) return;
    {
        TreeGuard g(TreeLock());
        // An open list makes a second request do nothing. The handle is also looked up, so one
        // left from a window that is gone does not block a new list.
        if (windowList && FindWindow(windowList)) return;
    }
    WinRegisterClass(q->hab, "TwWindowList", WindowListProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_DLGBORDER;
    HWND client = 0;
    // Created without a visible style: the frame appears only once it is filled, sized and placed.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "TwWindowList", "Window List", 0, 0, 0, &client);
    if (!frame) return;
    HWND list = WinCreateWindow(client, WC_LISTBOX, nullptr, WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, client, HWND_TOP,
                                kWindowListBox, nullptr, nullptr);
    auto items = ListedEntries();
    for (auto& [h, title] : items) {
        LONG at = LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title.c_str())));
        // The switch handle travels with the item, and SwitchToChosen reads it back from there.
        WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMLONG(h));
    }
    if (items.empty()) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("(no programs)"));
    else WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    // Room for the entries, in the middle of the desktop.
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Height for 1 to 12 rows: three entries make a client 3 * 18 + 8 = 62 high, twenty make 12 *
    // 18 + 8 = 224.
    LONG rows = std::clamp<LONG>(LONG(items.size()), 1, 12);
    RECTL r{0, 0, 320, rows * 18 + 8};
    // Turns the wanted client rectangle into the frame rectangle around it, which is then centred.
    WinCalcFrameRect(frame, &r, FALSE);
    LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    {
        TreeGuard g(TreeLock());
        // Recorded before the frame is shown and activated, so a close that follows finds it.
        windowList = frame;
    }
    WinSetWindowPos(frame, HWND_TOP, (sw - cx) / 2, (sh - cy) / 2, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    // Comes after the activation, which moves the focus itself; the list needs it to get the arrow
    // keys and Enter.
    WinSetFocus(HWND_DESKTOP, list);
}

}  // namespace os2::pm

namespace os2::pm {

// A frame of the task list whose thread can show the window list.
HWND WindowListHost() {
    // The oldest entry whose window lives and has a message queue is taken, since ShowTaskList
    // needs a queue on its thread.
    TreeGuard g(TreeLock());
    for (auto& [h, e] : entries)
        if (Window* w = FindWindow(e.hwnd); w && w->queue) return e.hwnd;
    return 0;
}

// A destroyed frame leaves the task list (tree lock held).
void RemoveSwitchEntriesOf(HWND hwnd) {
    // Goes through all entries, as several may name the same window; erase hands back the next
    // position, which keeps the walk valid.
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.hwnd == hwnd) it = entries.erase(it);
        else ++it;
    }
}

}  // namespace os2::pm
