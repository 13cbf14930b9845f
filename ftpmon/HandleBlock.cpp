#include "ftpmon/HandleBlock.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/ModuleStrings.h"
#include "os2/doscalls.h"
#include "os2/pmwin.h"
#include <cstdlib>
#include <mutex>

namespace connview {

namespace {

std::mutex retiredMutex;  // guards retired
ConnWindowHandle* retired = nullptr;

void FreeBlock(ConnWindowHandle* block) {
    if (!block) return;
    if (block->closedEvent) DosCloseEventSem(block->closedEvent);
    std::free(block);
}

// When the module goes: a window still open is closed first, so that its
// threads are done with the module before it leaves.
struct ModuleEnd {
    ~ModuleEnd() {
        ModuleState& s = State();
        if (!s.windowThreadEnded.load()) {
            if (HWND frame = s.hwndFrame.load()) WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
            DosWaitEventSem(s.endedEvent, 10000);
        }
        if (!s.windowThreadEnded.load()) return;  // still running: leave its blocks alone
        s.windowThread.Join();  // past its last instruction of this module
        std::lock_guard lock(retiredMutex);
        FreeBlock(retired);
        retired = nullptr;
        FreeBlock(s.handleBlock.exchange(nullptr));
        ReleaseModuleStrings();
        ReleaseState();
    }
} moduleEnd;

}  // namespace

ConnWindowHandle* NewHandleBlock() {
    {
        std::lock_guard lock(retiredMutex);
        FreeBlock(retired);
        retired = nullptr;
    }
    return static_cast<ConnWindowHandle*>(std::calloc(1, sizeof(ConnWindowHandle)));
}

void RetireHandleBlock(ConnWindowHandle* block) {
    std::lock_guard lock(retiredMutex);
    if (retired && retired != block) FreeBlock(retired);
    retired = block;
}

}  // namespace connview
