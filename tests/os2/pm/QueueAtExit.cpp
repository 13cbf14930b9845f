// pm_queue_at_exit: a program whose window system session is a static
// object, so that its queue and windows are destroyed at process exit, after
// the main thread's thread-local objects are gone. It prints what the
// teardown answered; the test runs it (under the sanitizers in their build).
#include "os2.h"
#include <cstdio>
#include <cstdlib>

namespace {

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_BLUE);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Session {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0;
    Session() {
        setenv("TW_DISPLAY", "headless", 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "ExitClient", ClientProc, CS_SIZEREDRAW, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND client = 0;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "ExitClient", "At exit", 0, 0, 1, &client);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    }
    ~Session() {
        // The frame is left to the queue's teardown.
        BOOL destroyed = WinDestroyMsgQueue(hmq);
        BOOL terminated = WinTerminate(hab);
        std::printf("queue destroyed: %d, terminated: %d\n", destroyed ? 1 : 0, terminated ? 1 : 0);
        std::fflush(stdout);
    }
};

Session& TheSession() {
    static Session session;
    return session;
}

}  // namespace

int main() {
    std::printf("frame: %s\n", TheSession().frame ? "made" : "missing");
    std::fflush(stdout);
    return 0;
}
