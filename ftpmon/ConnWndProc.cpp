// The client of the FTP Connections frame. Window word 0 may hold a window
// procedure that then gets every message not answered here.
#include "ftpmon/ConnWindow.h"
#include "ftpmon/ContainerRecord.h"
#include "ftpmon/ErrorBoxes.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/PendingTexts.h"
#include "ftpmon/PipeClient.h"
#include "ftpmon/WindowMessages.h"
#include "os2/pmcontainer.h"

namespace connview {

namespace {

MRESULT Default(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (auto chained = reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, 0))) return chained(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT OnSize(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (HWND container = State().hwndCnr.load())
        WinSetWindowPos(container, 0, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_SIZE);
    return Default(hwnd, msg, mp1, mp2);
}

MRESULT OnActivate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (WndData* wnd = State().wnd.load(); wnd && wnd->hwndFrame)
        WinSetWindowPos(wnd->hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window ends: its place is kept, the reader stops, the loop ends.
MRESULT OnClose(HWND hwnd) {
    SaveWindowPosition();
    ShutDownIpcPipe();
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return 0;
}

MRESULT OnCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnClose(hwnd);
    return Default(hwnd, msg, mp1, mp2);
}

MRESULT OnFlushTexts() {
    if (PendingTexts* pending = State().pendingTexts.load()) pending->Flush(State().hwndFrame.load());
    return 0;
}

MRESULT OnSetRecordIcon(MPARAM mp1, MPARAM mp2) {
    static_cast<ContainerRecord*>(mp1)->ShowIcon(HPOINTER(LONGFROMMP(mp2)));
    return 0;
}

}  // namespace

MRESULT EXPENTRY ConnWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE: return OnSize(hwnd, msg, mp1, mp2);
    case WM_ACTIVATE: return OnActivate(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
    case WM_COMMAND: return OnCommand(hwnd, msg, mp1, mp2);
    case WM_CLOSE: return OnClose(hwnd);
    case kWmFlushTexts: return OnFlushTexts();
    case kWmErrorBox: return ShowErrorBox(ULONG(LONGFROMMP(mp1)), ULONG(LONGFROMMP(mp2)));
    case kWmSetRecordIcon: return OnSetRecordIcon(mp1, mp2);
    default: return Default(hwnd, msg, mp1, mp2);
    }
}

}  // namespace connview
