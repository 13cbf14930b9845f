// Window procedures of the program's main window and its parts.
#include "MainWindow.h"
#include "os2/pmfiledlg.h"
#include "os2/pmgpi.h"
#include "os2/pmwin.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr LONG kInfoBarHeight = 24, kThreadBarWidth = 5;
constexpr ULONG kMsgLineTimer = 12;
constexpr ULONG kItemMsgLine = 1036;
AppData* gApp = nullptr;  // the block the info bar clears the display time in
MainWindow* gWin = nullptr;  // the window whose menu hands files to the editor
constexpr USHORT kMenuFile = 3000, kMenuEdit = 3001;

// "File > Edit...": the chosen files open in the editor.
MRESULT OnEditCommand(HWND hwnd) {
    if (!gWin || !gWin->onEditFiles) return 0;
    FILEDLG dlg{};
    dlg.cbSize = sizeof dlg;
    dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER | FDS_MULTIPLESEL;
    dlg.pszTitle = const_cast<PSZ>("Edit");
    std::strcpy(dlg.szFullFile, "*");
    if (!WinFileDlg(HWND_DESKTOP, hwnd, &dlg) || dlg.lReturn != DID_OK) return 0;
    std::vector<std::string> files;
    for (ULONG i = 0; i < dlg.ulFQFCount && dlg.papszFQFilename; ++i) files.push_back((*dlg.papszFQFilename)[i]);
    if (files.empty() && dlg.szFullFile[0]) files.push_back(dlg.szFullFile);
    if (dlg.papszFQFilename) WinFreeFileDlgList(dlg.papszFQFilename);
    if (!files.empty()) gWin->onEditFiles(files);
    return 0;
}

void AddFileMenu(HWND frame) {
    HWND bar = WinCreateWindow(frame, WC_MENU, "", MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
    HWND file = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, bar, HWND_TOP, kMenuFile, nullptr, nullptr);
    if (!bar || !file) return;
    MENUITEM edit{MIT_END, MIS_TEXT, 0, kMenuEdit, 0, 0};
    WinSendMsg(file, MM_INSERTITEM, MPFROMP(&edit), MPFROMP("~Edit..."));
    MENUITEM sub{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, kMenuFile, file, 0};
    WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&sub), MPFROMP("~File"));
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
}

MRESULT OnClientSize(HWND hwnd, LONG cx, LONG cy) {
    HWND bar = WinWindowFromID(hwnd, 1);
    HWND threads = WinWindowFromID(hwnd, 2);
    if (bar) WinSetWindowPos(bar, 0, 0, 0, cx - kThreadBarWidth, kInfoBarHeight, SWP_MOVE | SWP_SIZE);
    if (threads) WinSetWindowPos(threads, 0, cx - kThreadBarWidth, 0, kThreadBarWidth, 0, SWP_MOVE);
    if (HWND line = bar ? WinWindowFromID(bar, kItemMsgLine) : 0)
        WinSetWindowPos(line, 0, 2, 2, cx - kThreadBarWidth - 4, kInfoBarHeight - 4, SWP_MOVE | SWP_SIZE);
    if (HWND dir = WinWindowFromID(hwnd, 3))
        WinSetWindowPos(dir, 0, 0, kInfoBarHeight, cx - kThreadBarWidth, cy - kInfoBarHeight, SWP_MOVE | SWP_SIZE);
    return 0;
}

MRESULT OnClientPaint(HWND hwnd) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, CLR_PALEGRAY);
    WinEndPaint(hps);
    return 0;
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_SIZE: return OnClientSize(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        case WM_PAINT: return OnClientPaint(hwnd);
        case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, 0, 0); return 0;
        case WM_COMMAND: return SHORT1FROMMP(mp1) == kMenuEdit ? OnEditCommand(hwnd) : 0;
        case kWmObjectGone: return 0;     // the object thread's windows are gone; nothing to rebuild here
        case kWmThreadTrapped: return 0;  // the box that follows tells the user
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY InfoBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_TIMER:
            if (SHORT1FROMMP(mp1) != kMsgLineTimer) break;
            WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kMsgLineTimer);
            // The message has had its time: the line goes back to empty.
            if (HWND line = WinWindowFromID(hwnd, kItemMsgLine)) WinSetWindowText(line, "");
            if (gApp) gApp->ulShowSecs = 0;
            return 0;
        case WM_PAINT: return OnClientPaint(hwnd);
        default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The directory window: an empty pane until the file manager's panes exist.
MRESULT EXPENTRY DirProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    WinEndPaint(hps);
    return 0;
}

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool MainWindow::Create(HAB anchor, HostBlocks& blocks, CoreModule& core) {
    hab = anchor;
    gApp = blocks.app.get();
    WinRegisterClass(hab, "TarnwellClient", ClientProc, CS_SIZEREDRAW, 96);
    WinRegisterClass(hab, "TarnwellInfoBar", InfoBarProc, CS_SIZEREDRAW, 8);
    WinRegisterClass(hab, "TarnwellObject", PlainProc, 0, 96);
    WinRegisterClass(hab, "TarnwellDir", DirProc, CS_SIZEREDRAW, 8);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TarnwellClient", "Tarnwell/2", 0, 0, 0, &client);
    if (!frame || !client) return false;
    gWin = this;
    AddFileMenu(frame);
    infoBar = WinCreateWindow(client, "TarnwellInfoBar", "", WS_VISIBLE, 0, 0, 600, kInfoBarHeight, client, HWND_TOP, 1,
                              nullptr, nullptr);
    msgLine = WinCreateWindow(infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 2, 2, 596,
                              kInfoBarHeight - 4, infoBar, HWND_TOP, kItemMsgLine, nullptr, nullptr);
    threadBar = WinCreateWindow(client, WC_STATIC, "", SS_TEXT, 600, 0, kThreadBarWidth, 3, client, HWND_TOP, 2,
                                nullptr, nullptr);
    dirWindow = WinCreateWindow(client, "TarnwellDir", "", WS_VISIBLE, 0, kInfoBarHeight, 600, 400, client, HWND_TOP,
                                3, nullptr, nullptr);
    object = WinCreateWindow(HWND_OBJECT, "TarnwellObject", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    paneObject = WinCreateWindow(HWND_OBJECT, "TarnwellObject", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!infoBar || !msgLine || !threadBar || !dirWindow || !object || !paneObject) return false;

    WndData* wnd = blocks.wnd.get();
    wnd->hwndFrame = frame;
    wnd->hwndClient = client;
    wnd->hwndObject = object;
    wnd->hwndInfoBar = infoBar;
    wnd->hwndMsgLine = msgLine;
    wnd->hwndThreadBar = threadBar;
    wnd->hwndActiveDir = dirWindow;
    wnd->hwndOpWnd1 = 0;
    wnd->hwndOpWnd2 = 0;
    blocks.pane->hwndObject = paneObject;
    blocks.pane->hwndDir = dirWindow;
    blocks.tw->hwndManager = frame;
    WinSetWindowULong(dirWindow, 0, core.TwBlockRef(blocks.pane.get()));
    for (size_t i = 0; i < blocks.heaps.size(); ++i) {
        HWND home = i < 2 ? client : object;
        WinSetWindowULong(home, i == 0 ? 72 : i == 1 ? 76 : 80, core.TwBlockRef(blocks.heaps[i].data()));
    }
    WinSetWindowULong(client, 92, core.TwBlockRef(blocks.bbl.get()));
    bubbleSettings = WinCreateWindow(HWND_OBJECT, "TarnwellObject", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ULONG delay = 250, display = 1500;  // half a second to wait, 4.5 s to show
    std::memcpy(bubbleBlock + 100, &delay, sizeof delay);
    std::memcpy(bubbleBlock + 104, &display, sizeof display);
    WinSetWindowULong(bubbleSettings, 0, core.TwBlockRef(bubbleBlock));
    wnd->hwndBubbleSettings = bubbleSettings;
    blocks.app->fBubbleOn = 1;
    blocks.ini->ulBubbleHelp = 1;
    WinSetWindowPos(frame, HWND_TOP, 40, 40, 800, 500, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return true;
}

void MainWindow::StartBubbleHelp(HostBlocks& blocks, CoreModule& core) {
    core.CreateBubbleWindow(client, blocks.bbl.get());
    WinSetHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(core.TWHookInput), 0);
}

void MainWindow::Destroy() {
    for (HWND* w : {&paneObject, &object, &bubbleSettings, &frame})
        if (*w) { WinDestroyWindow(*w); *w = 0; }
}
