// The window helpers over the platform's window system.
#include "shared/WindowCalls.h"
#include "shared/Globals.h"
#include "os2/pmgpi.h"

namespace tw {

// Wraps direct window-system calls behind one liveness test, so a zero or stale handle makes a
// setter do nothing and a query return zero or empty text. The window helpers below pass through
// this test before they touch the window. Message loading needs no window and checks its buffer
// instead.
bool IsLiveWindow(HWND hwnd) { return hwnd && WinIsWindow(0, hwnd); }
bool IsShowing(HWND hwnd) { return IsLiveWindow(hwnd) && WinIsWindowVisible(hwnd); }

void ShowWindow(HWND hwnd, bool show, bool toTop) {
    if (IsLiveWindow(hwnd))
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, (show ? SWP_SHOW : SWP_HIDE) | (toTop ? SWP_ZORDER : 0));
}

void SizeWindow(HWND hwnd, LONG cx, LONG cy) {
    if (IsLiveWindow(hwnd)) WinSetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_SIZE);
}

void WindowSize(HWND hwnd, LONG* cx, LONG* cy) {
    // Stays zero for a dead window, which gives the caller 0 by 0.
    SWP swp{};
    if (IsLiveWindow(hwnd)) WinQueryWindowPos(hwnd, &swp);
    *cx = swp.cx;
    *cy = swp.cy;
}

void SetText(HWND hwnd, const std::string& text) {
    if (IsLiveWindow(hwnd)) WinSetWindowText(hwnd, text.c_str());
}

std::string TextOf(HWND hwnd) {
    // Zero-filled, so a dead window yields an empty string; live texts are cut at 511 characters.
    char buf[512] = {};
    if (IsLiveWindow(hwnd)) WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

void SetItemText(HWND parent, ULONG id, const std::string& text) {
    if (HWND child = IsLiveWindow(parent) ? WinWindowFromID(parent, id) : 0) WinSetWindowText(child, text.c_str());
}

void SetColors(HWND hwnd, LONG rgbFore, LONG rgbBack) {
    if (!IsLiveWindow(hwnd)) return;
    if (rgbFore >= 0) {
        ULONG rgb = ULONG(rgbFore);
        WinSetPresParam(hwnd, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
    }
    if (rgbBack >= 0) {
        ULONG rgb = ULONG(rgbBack);
        WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    }
}

void Invalidate(HWND hwnd) {
    if (IsLiveWindow(hwnd)) WinInvalidateRect(hwnd, nullptr, TRUE);
}

ULONG WindowWord(HWND hwnd, LONG index) { return IsLiveWindow(hwnd) ? WinQueryWindowULong(hwnd, index) : 0; }

ULONG LoadMessageText(HMODULE hmod, ULONG id, char* buf, ULONG cb) {
    if (!buf || cb == 0) return 0;
    // Leaves an empty string in the buffer if loading fails.
    buf[0] = 0;
    AppData* app = App();
    // Before the program's block exists, anchor 0 is passed instead.
    LONG n = WinLoadMessage(app ? app->hab : 0, hmod, id, LONG(cb), buf);
    return n > 0 ? ULONG(n) : 0;
}

}  // namespace tw
