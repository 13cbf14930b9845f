// A small PM program: a frame with a menu, scroll bars and a client that
// paints text in "System VIO" in two code pages, shows typed text, counts
// timer ticks and opens a message box (File menu or Ctrl+M). Runs on the
// desktop's display or headless. It prints what happens to its frame
// ("frame: minimized", "frame: restored", "message box: shown") and, at the
// end, the text typed into it. With TW_DEMO_SHOT set it writes the desktop
// as PNG on exit.
#include "os2.h"
#include "os2/internal/Display.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Builds a frame with its menu and scroll bars, then runs the message loop until WM_QUIT. Keys,
// timer ticks and scrolling arrive in ClientProc, which changes the globals below and invalidates
// the client; Paint draws the whole picture from them. FrameProc sits in front of the frame's own
// procedure to report its changes. The menu item and its accelerator arrive as the same
// WM_COMMAND. After the loop, main saves the picture while the windows still exist, prints the
// typed text and tears everything down.
constexpr USHORT kMenuFile = 10, kCmdMessage = 101, kCmdExit = 102;
constexpr ULONG kTimerId = 1;
// Window procedures run on the thread that owns the queue, here main's, so these globals need no
// lock.
std::string typed;
int ticks = 0;
LONG scrollPos = 0;
PFNWP frameProc = nullptr;

constexpr char kUsage[] =
    "usage: pm_demo [--help]\n"
    "A window of the window system: type into it; Ctrl+M opens a message box, Alt+F9\n"
    "minimizes it, Ctrl+Esc opens the window list (which restores it), Alt+F4 ends it.\n"
    "It shows a window on a desktop (DISPLAY or WAYLAND_DISPLAY set, or TW_DISPLAY=sdl)\n"
    "and runs headless otherwise.\n";

void Say(const char* what) {
    std::printf("%s\n", what);
    // Output to a file or pipe is buffered in blocks; without the flush a process waiting for the
    // line would see it only at the end.
    std::fflush(stdout);
}

// Tells what happens to the frame.
MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_WINDOWPOSCHANGED) {
        ULONG fl = LONGFROMMP(mp2);
        if (fl & SWP_MINIMIZE) Say("frame: minimized");
        else if (fl & SWP_RESTORE) Say("frame: restored");
    }
    // Each message goes on to the frame's own procedure, so reporting changes nothing in how the
    // frame behaves.
    return frameProc(hwnd, msg, mp1, mp2);
}

// Creates a logical font under the local id lcid and selects it. The code page belongs to the
// font, so the same byte can draw different characters under ids 1 and 2.
void UseFont(HPS hps, USHORT codepage, LONG lcid) {
    FATTRS fa{};
    fa.usRecordLength = sizeof(fa);
    std::strcpy(fa.szFacename, "System VIO");
    fa.usCodePage = codepage;
    fa.lMaxBaselineExt = 16;
    fa.lAveCharWidth = 8;
    GpiCreateLogFont(hps, nullptr, lcid, &fa);
    GpiSetCharSet(hps, lcid);
}

void Paint(HWND hwnd) {
    RECTL r;
    // Begin and end paint also validate the update region; without them WM_PAINT would keep
    // coming.
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    if (!hps) return;
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, CLR_WHITE);
    // y grows upward, so lines go down by subtracting, and a larger scrollPos moves the text up.
    // With yTop 500 and scrollPos 16 the lines sit at 496, 476, 456 and 432.
    LONG y = all.yTop - 20 + scrollPos;
    UseFont(hps, 850, 1);
    GpiSetColor(hps, CLR_BLACK);
    // The literal is split because a hex escape swallows all hex digits after it: \xe1 followed
    // directly by e would be read as one number.
    const char line850[] = "CP 850: Gr\x81\xe1" "e, \x82t\x82, \x87" "a va";  // national letters
    POINTL p{8, y};
    GpiCharStringAt(hps, &p, LONG(std::strlen(line850)), line850);
    UseFont(hps, 437, 2);
    const char line437[] = "CP 437: \xc9\xcd\xcd\xcd\xbb \xb0\xb1\xb2\xdb";  // box and shade characters
    p = POINTL{8, y - 20};
    GpiCharStringAt(hps, &p, LONG(std::strlen(line437)), line437);
    GpiSetCharSet(hps, 1);
    char status[64];
    std::snprintf(status, sizeof(status), "Timer ticks: %d", ticks);
    p = POINTL{8, y - 40};
    GpiCharStringAt(hps, &p, LONG(std::strlen(status)), status);
    GpiSetColor(hps, CLR_RED);
    p = POINTL{8, y - 64};
    std::string shown = "Typed: " + typed;
    GpiCharStringAt(hps, &p, LONG(shown.size()), shown.c_str());
    // A set that is selected cannot be deleted, so the default set 0 comes back first.
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, 1);
    GpiDeleteSetId(hps, 2);
    WinEndPaint(hps);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kTimerId) {
            ++ticks;
            // Only marks the client as stale; the drawing follows when the loop delivers WM_PAINT.
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return nullptr;
    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1);
        // Lets through only the press of a key that carries a character, without Ctrl or Alt.
        // Releases would otherwise add each letter a second time.
        if ((fs & KC_KEYUP) || !(fs & KC_CHAR) || (fs & (KC_CTRL | KC_ALT))) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        UCHAR ch = UCHAR(SHORT1FROMMP(mp2));
        // Control characters such as Return (0x0D) are answered as handled but not added.
        if (ch >= 0x20) {
            typed += char(ch);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_VSCROLL: {
        // The scroll bar is a child of the frame, not of the client, so the way to it leads
        // through the parent.
        HWND sb = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_VERTSCROLL);
        switch (SHORT2FROMMP(mp2)) {
        // Keeps the position within 0 to 160, the range main gives the scroll bar: from 150 a step
        // down ends at 160, not 166.
        case SB_LINEDOWN: scrollPos = std::min<LONG>(scrollPos + 16, 160); break;
        case SB_LINEUP: scrollPos = std::max<LONG>(scrollPos - 16, 0); break;
        case SB_SLIDERPOSITION: scrollPos = SHORT(SHORT1FROMMP(mp2)); break;
        default: return nullptr;
        }
        // The scroll bar only reports what the user did; its slider stays at the new place because
        // the position is set here.
        WinSendMsg(sb, SBM_SETPOS, MPFROMSHORT(scrollPos), MPVOID);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case kCmdMessage:
            Say("message box: shown");
            // Runs a message loop of its own until the box is dismissed, so ClientProc can be
            // entered again meanwhile, for instance by the timer.
            WinMessageBox(HWND_DESKTOP, hwnd, "Hello from the demo.", "PM Demo", 1, MB_OK | MB_INFORMATION | MB_MOVEABLE);
            Say("message box: closed");
            return nullptr;
        // Posted, so this handler returns first. The default handling of WM_CLOSE then posts
        // WM_QUIT, which ends the loop in main.
        case kCmdExit: WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); return nullptr;
        default: return nullptr;
        }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// MIT_END appends, so the order of the calls is the order in the menu. The message is sent, not
// posted, so the item may live on the stack.
void AddItem(HWND menu, USHORT style, USHORT id, const char* text, HWND sub = 0) {
    MENUITEM mi{MIT_END, style, 0, id, sub, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs(kUsage, help ? stdout : stderr);
        // Help with a further argument still prints to stdout but returns 2, as a wrong option
        // does.
        return help && argc == 2 ? 0 : 2;
    }
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "PmDemoClient", ClientProc, CS_SIZEREDRAW, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_TASKLIST;
    HWND client = 0;
    // Created without WS_VISIBLE, so the menu and the scroll range are in place before the frame
    // first shows.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PmDemoClient", "PM Demo", 0, 0, 1, &client);
    HWND bar = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
    // The pulldown is parented to HWND_OBJECT, which keeps it off the screen until the File item
    // that receives its handle opens it.
    HWND file = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, bar, HWND_TOP, kMenuFile, nullptr, nullptr);
    AddItem(file, MIS_TEXT, kCmdMessage, "~Message box...\tCtrl+M");
    AddItem(file, MIS_SEPARATOR, 0, "");
    AddItem(file, MIS_TEXT, kCmdExit, "E~xit\tAlt+F4");
    AddItem(bar, MIS_TEXT | MIS_SUBMENU, kMenuFile, "~File", file);
    // The menu bar was added after the frame had been laid out; this message makes the frame take
    // it into its layout.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    frameProc = WinSubclassWindow(frame, FrameProc);
    // The keys the menu shows beside its items.
    ACCELTABLE keys{1, 0, {{AF_CHAR | AF_CONTROL, 'm', kCmdMessage}}};
    HACCEL accel = WinCreateAccelTable(hab, &keys);
    // WinGetMsg now turns Ctrl+M into WM_COMMAND with kCmdMessage, before it could reach the
    // client as a character.
    WinSetAccelTable(hab, accel, frame);
    if (std::strcmp(os2::CurrentDisplay().Name(), "headless") == 0)
        std::fprintf(stderr, "pm_demo: no desktop to show a window on: running headless (see --help); "
                             "SIGTERM ends it\n");
    WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 160));
    WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 20), MPVOID);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // A tenth of the screen stays free on each side: on 1024 by 768 the frame is 819 by 614 at
    // (102, 76).
    WinSetWindowPos(frame, HWND_TOP, sw / 10, sh / 10, sw * 8 / 10, sh * 8 / 10, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    WinStartTimer(hab, client, kTimerId, 500);
    os2::CurrentDisplay().SetTitle("PM Demo");
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    // Must come before WinDestroyWindow, or the frame would be missing from the picture.
    if (const char* shot = std::getenv("TW_DEMO_SHOT")) os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), shot);
    std::printf("typed: %s\n", typed.c_str());
    WinStopTimer(hab, client, kTimerId);
    WinDestroyAccelTable(accel);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::ShutdownDisplay();
    return 0;
}
