// What the dialog tests share: a dialog procedure that records what it sees.
#pragma once
#include "os2/pm/testkit/PmTestKit.h"
#include <mutex>
#include <string>
#include <vector>

namespace dialogtest {

// Records what a test dialog receives as text lines that tests search afterwards. RecordingDlgProc
// appends to the one Seen that Recorder returns, and the mutex guards the event list between
// threads. Events returns a copy, so a caller can walk it while more lines arrive.
struct Seen {
    std::mutex m;
    std::vector<std::string> events;
    PVOID createParams = nullptr;
    void Add(std::string e) { std::lock_guard<std::mutex> g(m); events.push_back(std::move(e)); }
    std::vector<std::string> Events() { std::lock_guard<std::mutex> g(m); return events; }
    void Clear() { std::lock_guard<std::mutex> g(m); events.clear(); }
};

inline Seen& Recorder() {
    static Seen seen;
    return seen;
}

inline MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        Recorder().createParams = mp2;
        Recorder().Add("init " + std::to_string(WinQueryWindowUShort(HWND(LONGFROMMP(mp1)), QWS_ID)));
        break;
    case WM_CONTROL: Recorder().Add("control " + std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1))); return nullptr;
    case WM_COMMAND: Recorder().Add("command " + std::to_string(SHORT1FROMMP(mp1))); break;
    default: break;
    }
    // WM_INITDLG and WM_COMMAND still get the default handling after being recorded, and that is
    // what dismisses the dialog on OK or Cancel.
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

inline USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

}  // namespace dialogtest
