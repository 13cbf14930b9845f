// Opening CONNVIEW's window and waiting for its end.
#include "host/ConnectionsWindow.h"
#include "os2/errors.h"
#include "os2/pmwin.h"

namespace {
constexpr ULONG kWmConnectionsEnded = WM_USER + 0x310;  // the waiter saw closedEvent
// The waiter looks at stopWaiting_ between slices, so a stop is noticed within about half a
// second.
constexpr ULONG kWaitSliceMs = 500;
}  // namespace

// Runs on the thread that called Load, since that thread created the object window. The waiter's
// post thus moves the clearing of handle_ and frame_ onto the thread that uses them.
MRESULT EXPENTRY ConnectionsWindow::NoticeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != kWmConnectionsEnded) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (auto* self = static_cast<ConnectionsWindow*>(WinQueryWindowPtr(hwnd, 0))) self->Ended();
    return 0;
}

bool ConnectionsWindow::Load(HAB hab, HostBlocks& blocks, std::string* error) {
    char failed[260] = {};
    if (APIRET rc = DosLoadModule(failed, sizeof failed, "CONNVIEW", &module_); rc != NO_ERROR) {
        *error = "CONNVIEW could not be loaded (rc " + std::to_string(rc) + ")";
        return false;
    }
    PFN setGlobalVars = nullptr, ftpConnections = nullptr;
    if (DosQueryProcAddr(module_, 0, "SetFTPGlobalVars", &setGlobalVars) != NO_ERROR ||
        DosQueryProcAddr(module_, 0, "FTPConnections", &ftpConnections) != NO_ERROR) {
        *error = "CONNVIEW lacks its exports";
        return false;
    }
    // Set once both exports are found; until then Open returns false. After a failure module_
    // stays set for the destructor to free.
    ftpConnections_ = reinterpret_cast<decltype(ftpConnections_)>(ftpConnections);
    blocks_ = &blocks;
    WinRegisterClass(hab, "TarnwellConnections", NoticeProc, 0, 8);
    notice_ = WinCreateWindow(HWND_OBJECT, "TarnwellConnections", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    // NoticeProc finds its object through this pointer, so it must be in place before Open starts
    // a waiter that posts there.
    WinSetWindowPtr(notice_, 0, this);
    reinterpret_cast<BOOL(APIENTRY*)(IniData*, AppData*, WndData*, FlagData*, LONG)>(setGlobalVars)(
        blocks.ini.get(), blocks.app.get(), blocks.wnd.get(), blocks.flag.get(), 0);
    return true;
}

// Needs the flag as well as frame_: once the flag is cleared this gives 0, even if Ended has not
// run yet.
HWND ConnectionsWindow::Frame() const { return blocks_ && blocks_->wnd->fFtpConnections ? frame_ : 0; }

bool ConnectionsWindow::Open() {
    if (!ftpConnections_) return false;
    if (HWND frame = Frame()) {
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_RESTORE | SWP_ACTIVATE);
        return true;
    }
    // Assigning to a std::thread that is still joinable would end the program.
    JoinWaiter();  // the window before has ended
    handle_ = ftpConnections_();
    if (!handle_) return false;
    frame_ = handle_->frame;
    blocks_->wnd->fFtpConnections = 1;
    // The waiter gets copies of both handles, so it never reads handle_, which Ended sets to null
    // on another thread.
    HEV closed = handle_->closedEvent;
    HWND notice = notice_;
    stopWaiting_.store(false);
    waiter_ = std::thread([this, closed, notice] {
        while (!stopWaiting_.load()) {
            if (DosWaitEventSem(closed, kWaitSliceMs) == NO_ERROR) {
                WinPostMsg(notice, kWmConnectionsEnded, MPVOID, MPVOID);
                return;
            }
        }
    });
    return true;
}

void ConnectionsWindow::Ended() {
    handle_ = nullptr;  // CONNVIEW's from here on
    frame_ = 0;
    JoinWaiter();
}

void ConnectionsWindow::JoinWaiter() {
    if (waiter_.joinable()) waiter_.join();
}

ConnectionsWindow::~ConnectionsWindow() {
    if (HWND frame = Frame(); frame && handle_) {
        // Copied before the close is posted, because the block may not be touched once the window
        // has ended.
        HEV closed = handle_->closedEvent;
        WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
        // This wait serves what the ending window sends to the program's windows.
        WinWaitEventSem(closed, 10000);
    }
    // The order matters: the waiter posts to notice_ and waits on an event that lives until the
    // module is freed, so it is joined before either goes.
    stopWaiting_.store(true);
    JoinWaiter();
    if (notice_) WinDestroyWindow(notice_);
    if (module_) DosFreeModule(module_);
}
