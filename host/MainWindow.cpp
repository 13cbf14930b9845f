// Window procedures of the program's main window, its info bar and its
// object window.
#include "host/MainWindow.h"
#include "host/HostApp.h"
#include "host/HostIds.h"
#include "host/MenuTable.h"
#include "os2/pmgpi.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace host;

namespace {

// Builds the main window's tree, lays it out on every resize and turns window messages into calls
// on the one HostApp. Create sets the shared app pointer, makes the windows and then puts their
// handles and the block references where the libraries read them. StartBubbleHelp needs the client
// window and anchor that Create leaves behind, and Destroy undoes both. In between, the client
// handles commands and closing, the info bar its message timer and button, and the hidden object
// window posted results and the screenshot timer.
constexpr LONG kInfoBarHeight = 26, kThreadBarWidth = 5, kSizeButtonWidth = 70, kDirCountWidth = 170;
constexpr ULONG kMsgLineTimer = 12;
// Null before Create and again after Destroy, so the handlers test it before use.
HostApp* app = nullptr;  // the program's one object; main thread

// Presentation Manager counts y from the bottom, so the info bar sits at y 0 and the panes start
// above it. A client of 800 by 600 gives a bar 795 wide and panes 399 wide and 574 high, at x 0
// and 401, with a gap of 2 between them. Children that don't exist yet are skipped.
MRESULT OnClientSize(HWND hwnd, LONG cx, LONG cy) {
    LONG bar = cx - kThreadBarWidth;
    if (HWND info = WinWindowFromID(hwnd, kIdInfoBar)) {
        WinSetWindowPos(info, 0, 0, 0, bar, kInfoBarHeight, SWP_MOVE | SWP_SIZE);
        // With a bar of 795 the line gets 543, the button starts at 549 and the count at 623,
        // ending at 793. Below a bar width of 292 the line stays at 40 and the items after it run
        // past the bar's end.
        LONG lineWidth = std::max<LONG>(bar - kSizeButtonWidth - kDirCountWidth - 12, 40);
        if (HWND line = WinWindowFromID(info, kItemMsgLine))
            WinSetWindowPos(line, 0, 2, 2, lineWidth, kInfoBarHeight - 4, SWP_MOVE | SWP_SIZE);
        if (HWND size = WinWindowFromID(info, kItemSizeButton))
            WinSetWindowPos(size, 0, lineWidth + 6, 2, kSizeButtonWidth, kInfoBarHeight - 4, SWP_MOVE | SWP_SIZE);
        if (HWND count = WinWindowFromID(info, kItemDirCount))
            WinSetWindowPos(count, 0, lineWidth + kSizeButtonWidth + 10, 2, kDirCountWidth, kInfoBarHeight - 4,
                            SWP_MOVE | SWP_SIZE);
    }
    // Only the position changes here; the width and height stay as Create set them.
    if (HWND threads = WinWindowFromID(hwnd, kIdThreadBar)) WinSetWindowPos(threads, 0, bar, 0, 0, 0, SWP_MOVE);
    LONG half = cx / 2, top = cy - kInfoBarHeight;
    if (HWND left = WinWindowFromID(hwnd, kIdPane1)) WinSetWindowPos(left, 0, 0, kInfoBarHeight, half - 1, top, SWP_MOVE | SWP_SIZE);
    if (HWND right = WinWindowFromID(hwnd, kIdPane2))
        WinSetWindowPos(right, 0, half + 1, kInfoBarHeight, cx - half - 1, top, SWP_MOVE | SWP_SIZE);
    return 0;
}

// Shared by the client and the info bar. The begin and end calls also validate the update region;
// without them WM_PAINT would keep coming back.
MRESULT OnPaint(HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, CLR_PALEGRAY);
    WinEndPaint(hps);
    return 0;
}

MRESULT OnCommand(USHORT id) {
    if (app) app->Command(id);
    return 0;
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_SIZE: return OnClientSize(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        case WM_PAINT: return OnPaint(hwnd);
        case WM_COMMAND: return OnCommand(SHORT1FROMMP(mp1));
        case WM_CLOSE:
            // When MayExit answers false the window simply stays, and kWmEditorClosed later brings
            // the editor's answer.
            if (!app || app->MayExit()) WinPostMsg(hwnd, WM_QUIT, 0, 0);
            return 0;
        case kWmEditorClosed:
            if (app) app->EditorCloseAnswered(LONGFROMMP(mp1) != 0);
            return 0;
        case kWmTrapObjectGone: return 0;  // the object thread's windows are gone; nothing to rebuild here
        case kWmTrapped: return 0;         // the box that follows tells the user
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT OnInfoBarTimer(HWND hwnd, USHORT id) {
    if (id != kMsgLineTimer) return 0;
    // A PM timer repeats until it is stopped, so this makes the message's timeout fire once.
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kMsgLineTimer);
    // The message has had its time: the line goes back to empty.
    if (HWND line = WinWindowFromID(hwnd, kItemMsgLine)) WinSetWindowText(line, "");
    if (app) app->blocks.app->ulShowSecs = 0;
    return 0;
}

MRESULT EXPENTRY InfoBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_TIMER: return OnInfoBarTimer(hwnd, SHORT1FROMMP(mp1));
        case WM_PAINT: return OnPaint(hwnd);
        // The button sends its own window id, 1010, which becomes the menu's size command, 2007;
        // other ids pass through unchanged.
        case WM_COMMAND: return OnCommand(SHORT1FROMMP(mp1) == kItemSizeButton ? kCmdSize : SHORT1FROMMP(mp1));
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The main object window: a file to show (4301 from the editor).
MRESULT OnShowFile(MPARAM mp1) {
    // At most 259 characters are copied into a string of our own, and a null pointer is ignored.
    const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
    if (app && text) app->ShowFile(std::string(text, strnlen(text, 259)));
    return 0;
}

MRESULT OnCountDone(MPARAM mp1) {
    if (app) app->FinishSizeCount(static_cast<SizeJob*>(PVOIDFROMMP(mp1)));
    return 0;
}

// This window is a child of HWND_OBJECT and never shows; it exists to receive messages on the main
// thread.
MRESULT EXPENTRY ObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case kWmShowFile: return OnShowFile(mp1);
        case kWmCountDone: return OnCountDone(mp1);
        case WM_TIMER:
            if (app && SHORT1FROMMP(mp1) == kShotTimer) TakeRequestedScreenshot(*app);
            return 0;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

}  // namespace

HostApp* TheApp() { return app; }

// On false, the windows made so far stay until Destroy. The blocks must be filled beforehand,
// since the heap loop below hands over only the heaps that exist by then.
bool MainWindow::Create(HAB anchor, HostApp& program) {
    hab = anchor;
    // Set before any window is made, because window procedures already run during creation.
    app = &program;
    // The last number is the bytes of window words. The client needs 96 because its highest word
    // starts at offset 92 and takes four bytes.
    WinRegisterClass(hab, "TarnwellClient", ClientProc, CS_SIZEREDRAW, 96);
    WinRegisterClass(hab, "TarnwellInfoBar", InfoBarProc, CS_SIZEREDRAW, 8);
    WinRegisterClass(hab, "TarnwellObject", ObjectProc, 0, 96);
    WinRegisterClass(hab, "TarnwellPlain", PlainProc, 0, 8);
    WinRegisterClass(hab, "TarnwellDir", DirPane::WindowProc, CS_SIZEREDRAW, 8);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TarnwellClient", "Tarnwell/2", 0, 0, 1, &client);
    if (!frame || !client) return false;
    menu = BuildMenuBar(frame);
    // The sizes given here and for the items below are only starting values; OnClientSize replaces
    // them.
    infoBar = WinCreateWindow(client, "TarnwellInfoBar", "", WS_VISIBLE, 0, 0, 600, kInfoBarHeight, client, HWND_TOP,
                              kIdInfoBar, nullptr, nullptr);
    msgLine = WinCreateWindow(infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 2, 2, 400,
                              kInfoBarHeight - 4, infoBar, HWND_TOP, kItemMsgLine, nullptr, nullptr);
    sizeButton = WinCreateWindow(infoBar, WC_BUTTON, "~Size", WS_VISIBLE | BS_PUSHBUTTON, 410, 2, kSizeButtonWidth,
                                 kInfoBarHeight - 4, infoBar, HWND_TOP, kItemSizeButton, nullptr, nullptr);
    dirCount = WinCreateWindow(infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 490, 2,
                               kDirCountWidth, kInfoBarHeight - 4, infoBar, HWND_TOP, kItemDirCount, nullptr, nullptr);
    threadBar = WinCreateWindow(client, WC_STATIC, "", SS_TEXT, 600, 0, kThreadBarWidth, 3, client, HWND_TOP, kIdThreadBar,
                                nullptr, nullptr);
    object = WinCreateWindow(HWND_OBJECT, "TarnwellObject", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!menu || !infoBar || !msgLine || !sizeButton || !dirCount || !threadBar || !object) return false;
    // The panes get the ids 3 and 4, which relies on kIdPane2 following kIdPane1, and the numbers
    // 1 and 2.
    for (int i = 0; i < 2; ++i)
        if (!program.panes[i].Create(program, client, USHORT(kIdPane1 + i), ULONG(i + 1))) return false;

    HostBlocks& blocks = program.blocks;
    CoreModule& core = program.core;
    WndData* wnd = blocks.wnd.get();
    wnd->hwndFrame = frame;
    wnd->hwndClient = client;
    wnd->hwndObject = object;
    wnd->hwndInfoBar = infoBar;
    wnd->hwndMsgLine = msgLine;
    wnd->hwndThreadBar = threadBar;
    wnd->hwndDirCount = dirCount;
    wnd->hwndOpWnd1 = 0;
    wnd->hwndOpWnd2 = 0;
    blocks.tw->hwndManager = frame;
    // Each pane's data refers to the other's, so both panes must have been created first.
    program.panes[0].data.refOther = core.TwBlockRef(&program.panes[1].data);
    program.panes[1].data.refOther = core.TwBlockRef(&program.panes[0].data);
    // Heaps 0 and 1 go into the client's words 72 and 76, heap 2 into the object window's word 80.
    // The references are kept in refs so that Release can give them back.
    for (size_t i = 0; i < blocks.heaps.size(); ++i) {
        HWND home = i < 2 ? client : object;
        ULONG ref = core.TwBlockRef(blocks.heaps[i].data());
        blocks.refs.push_back(ref);
        WinSetWindowULong(home, i == 0 ? 72 : i == 1 ? 76 : 80, ref);
    }
    WinSetWindowULong(client, 92, core.TwBlockRef(blocks.bbl.get()));
    bubbleSettings = WinCreateWindow(HWND_OBJECT, "TarnwellPlain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ULONG delay = 250, display = 1500;  // half a second to wait, 4.5 s to show
    std::memcpy(bubbleBlock + 100, &delay, sizeof delay);
    std::memcpy(bubbleBlock + 104, &display, sizeof display);
    WinSetWindowULong(bubbleSettings, 0, core.TwBlockRef(bubbleBlock));
    wnd->hwndBubbleSettings = bubbleSettings;
    blocks.app->fBubbleOn = 1;
    blocks.ini->ulBubbleHelp = 1;
    return true;
}

// HMQ_CURRENT ties the hook to the calling thread's queue, so this must run on the thread that
// owns the windows.
void MainWindow::StartBubbleHelp(HostApp& program) {
    program.core.CreateBubbleWindow(client, program.blocks.bbl.get());
    WinSetHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(program.core.TWHookInput), 0);
}

// The input hook goes first, so that no input reaches the library while its windows are being
// taken down.
void MainWindow::Destroy() {
    if (app && hab) WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(app->core.TWHookInput), 0);
    // The bubble window reads the blocks: it goes before they do.
    if (app && app->blocks.bbl->hwndBubble) {
        WinDestroyWindow(app->blocks.bbl->hwndBubble);
        app->blocks.bbl->hwndBubble = 0;
    }
    // Destroying the frame takes the client, info bar and panes with it; the other two hang under
    // HWND_OBJECT and need their own call. Zeroed handles keep a second Destroy from destroying
    // them again.
    for (HWND* w : {&object, &bubbleSettings, &frame})
        if (*w) {
            WinDestroyWindow(*w);
            *w = 0;
        }
    // Cleared last, because the window procedures still get messages while their windows are being
    // destroyed.
    app = nullptr;
}
