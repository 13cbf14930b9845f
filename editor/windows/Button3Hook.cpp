// The button-3 input hook and its button-1 playback.
#include "editor/windows/Button3Hook.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "editor/startup/EditorState.h"

using quillpad::Editor;

namespace {

// Turns button-3 messages into button-1 messages through two hooks. Button3InputHook stores a
// message's point and time, picks what to play from the window class, and has StartButton1Playback
// fill up to two messages and set the journal playback hook. Button3PlaybackHook then hands these
// out and releases itself after the last. Both halves work on the shared button3 and playback
// records, so the point and times must be stored before a playback is started.
constexpr Button1PlaybackRow kPlaybackTable[3] = {
    {1, 1, {WM_BUTTON1DOWN, 0}},
    {2, 1, {WM_BUTTON1UP, 0}},
    {3, 2, {WM_BUTTON1DOWN, WM_BUTTON1UP}},
};

// What the last button-3 messages left: their point and times, and the
// choice made at the press.
struct Button3State {
    POINTL at{0, 0};
    ULONG pressTime = 0, releaseTime = 0;
    bool doubleClick = false;
    SHORT kind = 3;
};
Button3State button3;
Button1Playback playback;
// Nonzero doubles as the sign that the input hook is set; the release needs the same handle.
HAB hookedHab = 0;         // the anchor block the input hook was set for
bool playbackHooked = false;

// Falls back to the system's own screen size while the editor's stored size is not positive.
bool OnScreen(POINTL p) {
    LONG cx = Editor().cxScreen, cy = Editor().cyScreen;
    if (cx <= 0 || cy <= 0) {
        cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }
    return p.x >= 0 && p.y >= 0 && p.x <= cx && p.y <= cy;
}

// Tests the stored point, child windows included, so button3.at must be set first.
bool UnderPointer(HWND hwnd) {
    POINTL p = button3.at;
    return WinWindowFromPoint(HWND_DESKTOP, &p, TRUE) == hwnd;
}

// Clears the playback record even when no hook is set, so calling it twice does no harm.
void ReleasePlaybackHook(HAB hab) {
    if (playbackHooked)
        WinReleaseHook(hab, HMQ_CURRENT, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(Button3PlaybackHook),
                       Editor().hmodEditor);
    playbackHooked = false;
    playback.active = false;
    playback.count = playback.next = 0;
}

}  // namespace

Button3Choice ChooseButton3Play(const char* name) {
    Button3Choice c;
    if (!name) return c;
    const size_t n = std::strlen(name);
    // At most three characters, such as "#7" or "#12"; the number after the sign picks the case.
    if (n < 4 && name[0] == '#') {
        switch (std::atoi(name + 1)) {
        case 7:  // list box
        case 9:  // title bar
            c.doubleClick = true;
            break;
        case 3:  // button
        case 4:  // menu
            c.kind = 1;
            break;
        default: break;
        }
    } else if (n < 12 && n > 5 && name[5] == 'W') {
        // The editor's own classes: "<slot>MainWindow", "<slot>EditWindow".
        if (name[1] == 'M') c.kind = 1;
        else if (name[1] == 'E') c.doubleClick = true;
    }
    return c;
}

const Button1PlaybackRow* Button1PlaybackRowOf(LONG kind) {
    for (const Button1PlaybackRow& row : kPlaybackTable)
        if (row.kind == kind) return &row;
    return nullptr;
}

BOOL EXPENTRY Button3InputHook(HAB hab, PQMSG q, ULONG) {
    Main* main = MainObject();
    if (!main || hab != main->hab || !q || !q->msg || !q->hwnd) return FALSE;
    if (q->msg != WM_BUTTON3DOWN && q->msg != WM_BUTTON3UP) return FALSE;
    button3.at = q->ptl;
    if (!OnScreen(button3.at)) return FALSE;
    if (q->msg == WM_BUTTON3DOWN) {
        char name[49] = {};
        WinQueryClassName(q->hwnd, sizeof name, name);
        const Button3Choice c = ChooseButton3Play(name);
        button3.doubleClick = c.doubleClick;
        button3.kind = c.kind;
        button3.pressTime = q->time;
        // When this test fails, control falls through to the release part, where the same test
        // fails again and the press is passed on.
        if (UnderPointer(q->hwnd)) return StartButton1Playback(hab, q->hwnd, button3.kind);
    }
    // The release, or a press whose window is not the one under the pointer.
    button3.releaseTime = q->time;
    if (!UnderPointer(q->hwnd)) return FALSE;
    // Kind 3 here is the second click of a double click; otherwise a lone release ends what the
    // press began.
    return StartButton1Playback(hab, q->hwnd, button3.doubleClick ? 3 : 2);
}

BOOL StartButton1Playback(HAB hab, HWND hwnd, LONG kind) {
    const Button1PlaybackRow* row = Button1PlaybackRowOf(kind);
    if (!row) return FALSE;
    playback.next = 0;
    playback.kind = kind;
    playback.count = row->count;
    // The messages keep the click's own length between them, so that a
    // click at the press and one at the release make a double click. A
    // release time older than the press (of an earlier click) adds nothing.
    const ULONG first = std::max(button3.pressTime, button3.releaseTime);
    // The times are unsigned, so a plain subtraction would wrap for an older release. Press 1000
    // and release 1080 give message times 1080 and 1160; press 1000 with an old release 900 gives
    // 1000 for both.
    const ULONG step = button3.releaseTime >= button3.pressTime ? button3.releaseTime - button3.pressTime : 0;
    for (LONG j = 0; j < row->count; ++j) {
        QMSG& m = playback.messages[j];
        m = QMSG{};
        m.hwnd = hwnd;
        m.msg = row->messages[j];
        m.mp1 = MPFROM2SHORT(SHORT(button3.at.x), SHORT(button3.at.y));
        m.mp2 = MPFROMLONG(0xFFFF0000);
        m.time = first + ULONG(j) * step;
        m.ptl = button3.at;
    }
    playback.active = true;
    // A hook still set from an earlier playback is reused, and the new messages replace what it
    // had left.
    if (!playbackHooked)
        playbackHooked = WinSetHook(hab, HMQ_CURRENT, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(Button3PlaybackHook),
                                    Editor().hmodEditor) != 0;
    if (!playbackHooked) playback.active = false;
    return playbackHooked;
}

// With skip FALSE the current message is copied and may be asked for again; only skip TRUE moves
// on. A click thus goes copy 0, skip, copy 1, skip, release. The result 0 means no delay before
// the message.
ULONG EXPENTRY Button3PlaybackHook(HAB hab, BOOL skip, PQMSG q) {
    DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, 31, 0);
    // Also covers a call that arrives after the playback was stopped.
    if (!playback.active || playback.next >= playback.count) {
        ReleasePlaybackHook(hab);
    } else if (!skip) {
        if (q) *q = playback.messages[playback.next];
    } else if (++playback.next >= playback.count) {
        ReleasePlaybackHook(hab);
    }
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -31, 0);
    return 0;
}

const Button1Playback& CurrentButton1Playback() { return playback; }

void SetButton3Times(ULONG pressTime, ULONG releaseTime, POINTL at) {
    button3.pressTime = pressTime;
    button3.releaseTime = releaseTime;
    button3.at = at;
}

void InstallButton3Hook(Main* main) {
    if (!main || hookedHab || !Editor().tw || !Editor().tw->HookInput) return;
    // hookedHab is set only on success, so a failed install can be tried again.
    if (WinSetHook(main->hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(Button3InputHook), Editor().hmodEditor))
        hookedHab = main->hab;
}

void ReleaseButton3Hook(Main*) {
    if (!hookedHab) return;
    // Both releases need hookedHab, so it is cleared last.
    ReleasePlaybackHook(hookedHab);
    WinReleaseHook(hookedHab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(Button3InputHook), Editor().hmodEditor);
    hookedHab = 0;
}

void StopButton1Playback() {
    if (playbackHooked) ReleasePlaybackHook(hookedHab ? hookedHab : (MainObject() ? MainObject()->hab : 0));
}
