// The window system on the headless desktop, started once for a benchmark
// program and kept to its end.
#pragma once
#include "os2.h"
#include <cstdlib>

struct HeadlessPm {
    HAB hab;
    HMQ hmq;
    // desktopSize: "WIDTHxHEIGHT", or nullptr for the default desktop.
    explicit HeadlessPm(const char* desktopSize) {
        setenv("TW_DISPLAY", "headless", 1);
        if (desktopSize) setenv("TW_DESKTOP_SIZE", desktopSize, 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    ~HeadlessPm() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

// The program's session (the first call's desktop size holds).
// It is never destroyed: the window system's own tables may go first at exit.
inline HeadlessPm& Session(const char* desktopSize = nullptr) {
    static HeadlessPm* pm = new HeadlessPm(desktopSize);
    return *pm;
}
