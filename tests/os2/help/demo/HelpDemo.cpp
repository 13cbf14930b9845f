// A small program with help and the file dialog: F1 shows the help window
// (the help table leads from the client to its panel), "o" opens the
// standard file dialog. It prints the panel the help window shows ("help
// panel: 10") and the file chosen in the dialog. With TW_DEMO_HELP_EXIT set
// it ends by itself once the help window shows, writing the desktop to
// TW_DEMO_SHOT.
#include "os2.h"
#include "os2/internal/Display.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr ULONG kTimerId = 1;
HWND helpInstance = 0;
LONG shownPanel = 0;  // the help window's panel at the last look

std::string ProgramDir() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string p = n > 0 ? std::string(path, size_t(n)) : "./x";
    return p.substr(0, p.find_last_of('/'));
}

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return;
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, CLR_WHITE);
    const char text[] = "F1: help    o: file dialog";
    POINTL p{8, all.yTop - 20};
    GpiSetColor(hps, CLR_BLACK);
    GpiCharStringAt(hps, &p, LONG(sizeof(text) - 1), text);
    WinEndPaint(hps);
}

void OpenFile(HWND hwnd) {
    FILEDLG fd{};
    fd.cbSize = sizeof(fd);
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER | FDS_HELPBUTTON;
    std::snprintf(fd.szFullFile, sizeof(fd.szFullFile), "*");
    if (WinFileDlg(HWND_DESKTOP, hwnd, &fd) && fd.lReturn == DID_OK) std::printf("chosen: %s\n", fd.szFullFile);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_CHAR:
        if ((SHORT1FROMMP(mp1) & KC_CHAR) && !(SHORT1FROMMP(mp1) & KC_KEYUP) && SHORT1FROMMP(mp2) == 'o') {
            OpenFile(hwnd);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_TIMER: {
        // Tells which panel the help window shows, and ends the run once it
        // shows one with TW_DEMO_HELP_EXIT.
        LONG panel = LONG(LONGFROMMR(WinSendMsg(helpInstance, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID)));
        if (panel && panel != shownPanel) {
            std::printf("help panel: %d\n", int(panel));
            std::fflush(stdout);
            if (std::getenv("TW_DEMO_HELP_EXIT")) WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        }
        shownPanel = panel;
        return nullptr;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

int main() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "HelpDemoClient", ClientProc, CS_SIZEREDRAW, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "HelpDemoClient", "Help Demo", 0, 0, 1, &client);
    std::string library = ProgramDir() + "/HELPDEMO.HLP";
    HELPINIT init{};
    init.cb = sizeof(init);
    init.phtHelpTable = HELPTABLE_FROM_RESOURCE(1);
    init.pszHelpWindowTitle = const_cast<PSZ>("Help Demo help");
    init.pszHelpLibraryName = library.data();
    helpInstance = WinCreateHelpInstance(hab, &init);
    if (!helpInstance) std::fprintf(stderr, "no help: error %x for %s\n", unsigned(init.ulReturnCode), library.c_str());
    WinAssociateHelpInstance(helpInstance, frame);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(frame, HWND_TOP, sw / 20, sh / 20, sw / 2, sh / 2, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    WinStartTimer(hab, client, kTimerId, 100);
    os2::CurrentDisplay().SetTitle("Help Demo");
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    if (const char* shot = std::getenv("TW_DEMO_SHOT")) os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), shot);
    std::fflush(stdout);
    WinStopTimer(hab, client, kTimerId);
    if (helpInstance) WinDestroyHelpInstance(helpInstance);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::ShutdownDisplay();
    return 0;
}
