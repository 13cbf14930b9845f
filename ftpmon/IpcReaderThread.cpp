// The reader thread: applies the daemon's messages to the tree until the
// pipe ends, then closes the window.
#include "ftpmon/ConnWindow.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/PipeClient.h"
#include "os2/doscalls.h"

namespace connview {

void APIENTRY IpcReaderThread(ULONG_PTR argument) {
    const HWND container = HWND(argument);
    ModuleState& s = State();
    if (HAB hab = WinInitialize(0)) {
        if (HMQ hmq = WinCreateMsgQueue(hab, 0)) {
            ReadIpcMessages(container, hab);
            // The pipe failed or was shut down: the window closes as for WM_CLOSE.
            WinPostMsg(WinQueryWindow(container, QW_PARENT), WM_CLOSE, MPVOID, MPVOID);
            WinDestroyMsgQueue(hmq);
        }
        WinTerminate(hab);
    }
    if (HEV ended = s.readerEnded.load()) DosPostEventSem(ended);
}

}  // namespace connview
