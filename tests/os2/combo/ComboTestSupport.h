// What the combo box, spin button and slider tests share: short forms of
// sending a message and reading a text, and the notifications the
// recording dialog procedure saw.
#pragma once
#include "DialogTestSupport.h"
#include <algorithm>
#include <string>

namespace combotest {

inline LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONGFROMMR(WinSendMsg(h, msg, mp1, mp2)); }

inline std::string Text(HWND h) {
    char buf[64] = {};
    WinQueryWindowText(h, sizeof(buf), buf);
    return buf;
}

// The recorder's line for a WM_CONTROL notification.
inline std::string Event(USHORT id, USHORT code) { return "control " + std::to_string(id) + " " + std::to_string(code); }

inline size_t Count(const std::string& event) {
    auto events = dialogtest::Recorder().Events();
    return size_t(std::count(events.begin(), events.end(), event));
}

}  // namespace combotest
