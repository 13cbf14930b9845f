// FTPConnections: opens the window on a thread of its own and waits until
// it is up (or its thread has given up).
#include "ftpmon/ConnWindow.h"
#include "ftpmon/ErrorLog.h"
#include "ftpmon/HandleBlock.h"
#include "ftpmon/ModuleState.h"
#include "os2/doscalls.h"
#include <cstdio>

using namespace connview;

namespace {

constexpr int kWaitSteps = 100;      // at most 101 waits ...
constexpr ULONG kWaitStepMs = 100;   // ... of 100 ms

// A window of an earlier call: brought forward instead of a second one.
ConnWindowHandle* OpenWindow(ModuleState& s) {
    HWND frame = s.hwndFrame.load();
    ConnWindowHandle* block = s.handleBlock.load();
    if (!s.bFTPConnect.load() || !frame || !block) return nullptr;
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_RESTORE | SWP_ACTIVATE);
    return block;
}

}  // namespace

extern "C" ConnWindowHandle* APIENTRY FTPConnections(void) {
    ModuleState& s = State();
    if (ConnWindowHandle* open = OpenWindow(s)) return open;
    // A window that is still closing ends before the next one starts.
    if (!s.windowThreadEnded.load()) WinWaitEventSem(s.endedEvent, 10000);
    if (!s.windowThreadEnded.load()) {
        LogError("FTP Connect Exit: the previous window has not ended");
        return nullptr;
    }
    s.windowThread.Join();
    s.hwndFrame.store(0);
    s.hwndCnr.store(0);
    s.bFTPConnect.store(FALSE);
    s.hIPC.store(0);

    // The block of a window whose thread gave up before its end steps.
    if (ConnWindowHandle* stale = s.handleBlock.exchange(nullptr)) RetireHandleBlock(stale);
    ConnWindowHandle* block = NewHandleBlock();
    if (!block) {
        ShowFailureBox("Error:\nCreation of FTP Connection window failed.");
        return nullptr;
    }
    s.handleBlock.store(block);
    ULONG posts = 0;
    DosResetEventSem(s.setupEvent, &posts);
    DosResetEventSem(s.endedEvent, &posts);
    s.windowThreadEnded.store(false);

    int i = 0;
    if (!s.windowThread.Start(ConnWindowThread, 0, kWindowThreadStack)) {
        s.windowThreadEnded.store(true);
        DosPostEventSem(s.endedEvent);
        ShowFailureBox("Error:\nCreation of FTP Connection thread failed.");
        RetireHandleBlock(s.handleBlock.exchange(nullptr));
    } else {
        // The wait ends early when the window thread gives up; it serves the
        // messages that the new window sends to the caller's windows.
        while (i <= kWaitSteps && !s.bFTPConnect.load() && !s.windowThreadEnded.load()) {
            ++i;
            WinWaitEventSem(s.setupEvent, kWaitStepMs);
        }
    }
    const HWND frame = s.hwndFrame.load(), container = s.hwndCnr.load();
    const BOOL up = s.bFTPConnect.load();
    if (frame && container && up && s.handleBlock.load() == block) {
        block->frame = frame;
        return block;
    }
    char line[96];
    std::snprintf(line, sizeof line, "FTP Connect Exit i[%d]  hwndCnr[%lX]  bFTPConnect[%d]", i,
                  (unsigned long)container, int(up));
    LogError(line);
    return nullptr;
}
