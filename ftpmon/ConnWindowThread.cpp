// The window thread: builds the frame and the tree container, opens the
// daemon's pipe, starts the reader and runs the message loop; at the end it
// waits for the reader, closes the pipe, saves the window's place, and
// tells the caller through closedEvent.
#include "ftpmon/BlockCheck.h"
#include "ftpmon/ConnWindow.h"
#include "ftpmon/HandleBlock.h"
#include "ftpmon/MirrorList.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/PendingTexts.h"
#include "ftpmon/PipeClient.h"
#include "ftpmon/StringIds.h"
#include "ftpmon/ThreadTotal.h"
#include "ftpmon/WindowPlacement.h"
#include "os2/doscalls.h"
#include "os2/pmcontainer.h"
#include "os2/pmgpi.h"
#include "os2/errors.h"
#include <cstring>

namespace connview {

namespace {

constexpr ULONG kFrameStyle = 0x80000030;      // WS_VISIBLE | FS_NOBYTEALIGN | FS_NOMOVEWITHOWNER
constexpr ULONG kFrameFlags = 0x83B;           // title bar, system menu, size border, min and max buttons, task list
constexpr ULONG kContainerStyle = 0x80000064;  // WS_VISIBLE | CCS_MINIRECORDCORE | CCS_READONLY | CCS_SINGLESEL
constexpr ULONG kContainerAttr = 0x420041;     // CV_TREE | CV_TEXT | CA_DRAWBITMAP | CA_TREELINE
constexpr ULONG kContainerMask = 0x4884;       // window attributes, picture sizes, tree bitmaps
static_assert(kFrameStyle == (WS_VISIBLE | FS_NOBYTEALIGN | FS_NOMOVEWITHOWNER));
static_assert(kFrameFlags ==
              (FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST));
static_assert(kContainerStyle == (WS_VISIBLE | CCS_MINIRECORDCORE | CCS_READONLY | CCS_SINGLESEL));
static_assert(kContainerAttr == (CV_TREE | CV_TEXT | CA_DRAWBITMAP | CA_TREELINE));
static_assert(kContainerMask == (CMA_FLWINDOWATTR | CMA_SLBITMAPORICON | CMA_TREEBITMAP | CMA_SLTREEBITMAPORICON));
constexpr ULONG kQueueSize = 100;
constexpr ULONG kReaderEndWaitMs = 30000;

// What the window thread made, for the end of the window.
struct Window {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, client = 0, container = 0;
    HBITMAP expanded = 0, collapsed = 0;
    bool readerStarted = false;
};

void SetFont(HWND hwnd) { WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof kFont, const_cast<char*>(kFont)); }

bool CreateFrame(Window& w) {
    ModuleState& s = State();
    ULONG flags = kFrameFlags;
    w.frame = WinCreateStdWindow(HWND_DESKTOP, kFrameStyle, &flags, kClientClass, kWindowTitle, 0, s.module.load(),
                                 kIdFrame, &w.client);
    if (!w.frame) return false;
    s.hwndFrame.store(w.frame);
    s.hwndClient.store(w.client);
    if (WndData* wnd = s.wnd.load()) WinSetOwner(w.frame, wnd->hwndFrame);

    SWP desktop{};
    WinQueryWindowPos(HWND_DESKTOP, &desktop);
    IniData* ini = s.ini.load();
    SWPREC saved{};
    if (ini) std::memcpy(&saved, reinterpret_cast<char*>(ini) + offsetof(IniData, swpFtpConnections), sizeof saved);
    Placement at = PlaceConnectionsWindow(ini ? &saved : nullptr, s.cxScreen.load(), s.cyScreen.load(), desktop.cx,
                                          desktop.cy);
    SetFont(w.frame);
    WinSetWindowPos(w.frame, 0, at.x, at.y, at.cx, at.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_RESTORE);
    HPOINTER icon = s.frameIcon.load();
    if (!icon) {
        icon = WinLoadPointer(HWND_DESKTOP, s.module.load(), kIdFrame);
        s.frameIcon.store(icon);
    }
    WinSendMsg(w.frame, WM_SETICON, MPFROMLONG(icon), MPVOID);
    return true;
}

bool CreateContainer(Window& w) {
    ModuleState& s = State();
    SWP client{};
    WinQueryWindowPos(w.client, &client);
    w.container = WinCreateWindow(w.frame, WC_CONTAINER, nullptr, kContainerStyle, client.x, client.y, client.cx,
                                  client.cy, w.frame, HWND_TOP, kIdContainer, nullptr, nullptr);
    if (!w.container) return false;
    s.hwndCnr.store(w.container);
    SetFont(w.container);
    LONG background = SYSCLR_WINDOW;
    WinSetPresParam(w.container, PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
    if (HPS hps = WinGetPS(w.container)) {
        w.expanded = GpiLoadBitmap(hps, s.module.load(), kIdExpandedBitmap, 15, 15);
        w.collapsed = GpiLoadBitmap(hps, s.module.load(), kIdCollapsedBitmap, 15, 15);
        WinReleasePS(hps);
    }
    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = kContainerAttr;
    info.slBitmapOrIcon = {20, 20};
    info.slTreeBitmapOrIcon = {15, 15};
    info.hbmExpanded = w.expanded;
    info.hbmCollapsed = w.collapsed;
    WinSendMsg(w.container, CM_SETCNRINFO, &info, MPFROMLONG(kContainerMask));
    return true;
}

// Opens the pipe and starts the reader; false when either fails.
bool StartReading(Window& w) {
    ModuleState& s = State();
    if (ConnWindowHandle* block = s.handleBlock.load()) DosCreateEventSem(nullptr, &block->closedEvent, 0, FALSE);
    DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, -31, 0);
    s.pipeShutDown.store(false);
    s.pendingTexts.store(new PendingTexts(w.client));
    HEV readerEnded = 0;
    DosCreateEventSem(nullptr, &readerEnded, 0, FALSE);
    s.readerEnded.store(readerEnded);
    if (OpenIpcPipe() != 0) return false;
    if (!s.readerThread.Start(IpcReaderThread, ULONG_PTR(w.container), kReaderThreadStack)) return false;
    w.readerStarted = true;
    return true;
}

// Releases the mirrors the daemon did not end: connections first, so that
// no host's end moves its connections about.
void ReleaseMirrors() {
    ModuleState& s = State();
    MirrorList* list = s.mirrorList.load();
    if (!list) return;
    for (BYTE type : {BYTE(5), BYTE(1)})
        for (LONG i = list->GetCount() - 1; i >= 0; --i)
            if (MirrorItem* m = list->ElementAt(i); m && m->ObjectType() == type) m->Release();
    // Anything else the list still holds (nothing takes a second reference).
    for (LONG n = list->GetCount(); n > 0 && list->GetCount() == n; --n) list->ElementAt(n - 1)->Release();
    s.mirrorList.store(nullptr);
    list->Release();
}

void EndWindow(Window& w) {
    ModuleState& s = State();
    ShutDownIpcPipe();
    bool readerDone = true;
    if (HEV ended = s.readerEnded.load()) {
        // The reader may be sending to the container: this wait serves it.
        if (w.readerStarted) readerDone = WinWaitEventSem(ended, kReaderEndWaitMs) == NO_ERROR;
        if (readerDone) {
            s.readerThread.Join();  // it has posted its end: the join is quick
            s.readerEnded.store(0);
            DosCloseEventSem(ended);
        }
    }
    if (readerDone) {
        CloseIpcPipe();
        ReleaseMirrors();
        delete s.pendingTexts.exchange(nullptr);
    }  // else the reader still holds them: they are left to it rather than freed under it
    SaveWindowPosition();
    if (w.frame) WinDestroyWindow(w.frame);
    if (w.expanded) GpiDeleteBitmap(w.expanded);
    if (w.collapsed) GpiDeleteBitmap(w.collapsed);
    if (WndData* wnd = s.wnd.load(); wnd && wnd->fFtpConnections) wnd->fFtpConnections = 0;
    s.hwndFrame.store(0);
    s.hwndClient.store(0);
    s.hwndCnr.store(0);
    s.bFTPConnect.store(FALSE);
    if (ConnWindowHandle* block = s.handleBlock.exchange(nullptr)) {
        block->frame = 0;
        if (block->closedEvent) DosPostEventSem(block->closedEvent);
        RetireHandleBlock(block);
    }
}

}  // namespace

void SaveWindowPosition() {
    ModuleState& s = State();
    IniData* ini = s.ini.load();
    HWND frame = s.hwndFrame.load();
    if (!ini || !frame) return;
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    SWPREC saved{swp.fl, swp.cy, swp.cx, swp.y, swp.x, swp.hwndInsertBehind, swp.hwnd, 0, 0};
    std::memcpy(reinterpret_cast<char*>(ini) + offsetof(IniData, swpFtpConnections), &saved, sizeof saved);
}

void ShowFailureBox(const char* text) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, kErrorCaption, 0, MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

void APIENTRY ConnWindowThread(ULONG_PTR) {
    ModuleState& s = State();
    AddCountedThread(s.app.load());
    Window w;
    w.hab = WinInitialize(0);
    if (!w.hab) {
        ShowFailureBox("Error:\nCreation of anchor block failed.");
    } else if (!(w.hmq = WinCreateMsgQueue(w.hab, kQueueSize))) {
        WinTerminate(w.hab);
        w.hab = 0;
        ShowFailureBox("Error:\nCreation of message queue failed.");
    } else {
        HMODULE module = 0;
        if (DosQueryModuleHandle("CONNVIEW", &module) != NO_ERROR) {
            ShowFailureBox("Error:\nCould not find CONNVIEW.DLL.");
        } else {
            s.module.store(module);
            DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 31, 0);
            WinRegisterClass(w.hab, kClientClass, ConnWndProc, CS_SIZEREDRAW, 4);
            if (CreateFrame(w) && CreateContainer(w) && StartReading(w)) {
                s.bFTPConnect.store(TRUE);
                DosPostEventSem(s.setupEvent);
                QMSG qmsg;
                while (WinGetMsg(w.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(w.hab, &qmsg);
            }
            EndWindow(w);
        }
    }
    if (w.hmq) WinDestroyMsgQueue(w.hmq);
    if (w.hab) WinTerminate(w.hab);
    RemoveCountedThread(s.app.load());
    s.windowThreadEnded.store(true);
    DosPostEventSem(s.endedEvent);
    DosPostEventSem(s.setupEvent);
}

}  // namespace connview
