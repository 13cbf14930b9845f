// The FTP Connections window as the program opens it: CONNVIEW loaded as
// the module "CONNVIEW" and given the program's blocks once, its window
// opened (or brought forward while the connections-window flag says it is
// open), and its end awaited on a thread of its own, which tells the
// program's window thread through an object window.
#pragma once
#include "host/HostBlocks.h"
#include "connview/ConnView.h"
#include "os2/doscalls.h"
#include "os2/pmwin.h"
#include <atomic>
#include <string>
#include <thread>

class ConnectionsWindow {
public:
    // Loads CONNVIEW and hands it the blocks (on the program's window
    // thread); false with the reason.
    bool Load(HAB hab, HostBlocks& blocks, std::string* error);
    // Opens the window, or brings the open one forward. False when CONNVIEW
    // could not open it (it has said why in a box or its error log).
    bool Open();
    // The open window, or 0.
    HWND Frame() const;
    // Closes an open window, waits for its end and frees the module.
    ~ConnectionsWindow();

private:
    static MRESULT EXPENTRY NoticeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void Ended();
    void JoinWaiter();

    HMODULE module_ = 0;
    ConnWindowHandle*(APIENTRY* ftpConnections_)() = nullptr;
    HostBlocks* blocks_ = nullptr;
    HWND notice_ = 0;                  // object window that hears of the window's end
    ConnWindowHandle* handle_ = nullptr;  // the open window's block; not touched after its end
    HWND frame_ = 0;
    std::thread waiter_;               // waits on the block's closedEvent
    std::atomic<bool> stopWaiting_{false};  // set by the program's thread at its end
};
