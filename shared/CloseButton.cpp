// CreateCloseBtn and CloseBtnFrameProc: a close button at the right end of
// a dialog's title bar. The button is a title-button menu (child 21000 of
// the frame) whose one item, 21002, the frame procedure draws with the
// program's bitmaps; choosing it sends the dialog command 21002, its Cancel.
// Each frame finds its own button by id, so that open dialogs never place
// each other's buttons.
#include "shared/Globals.h"
#include "os2/pmwin.h"
#include "os2/pmgpi.h"
#include "os2/resources.h"
#include <atomic>

namespace tw {
namespace {

constexpr USHORT kButtonMenu = 21000, kButtonItem = 21002;
constexpr ULONG kSmallNormal = 10078, kSmallPressed = 10080, kNormal = 10086, kPressed = 10088;

// Process-wide: the size of a button with usable bitmaps (0 until one was
// made) and the two bitmaps, loaded once from the program.
std::atomic<LONG> buttonCx{0}, buttonCy{0};
std::atomic<HBITMAP> normalBitmap{0}, pressedBitmap{0};

PFNWP PreviousProc(HWND frame) {
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    return title ? reinterpret_cast<PFNWP>(WinQueryWindowPtr(title, 0)) : nullptr;
}

MRESULT Previous(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP prev = PreviousProc(hwnd);
    return prev ? prev(hwnd, msg, mp1, mp2) : nullptr;
}

MRESULT OnDrawItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    if (!item || item->idItem != kButtonItem) return Previous(hwnd, WM_DRAWITEM, mp1, mp2);
    HBITMAP bitmap = (item->fsAttribute & MIA_HILITED) ? pressedBitmap.load() : normalBitmap.load();
    HPS hps = WinGetPS(item->hwnd);
    POINTL at{item->rclItem.xLeft, item->rclItem.yBottom};
    if (hps && bitmap) WinDrawBitmap(hps, bitmap, nullptr, &at, 0, 0, DBM_NORMAL);
    // The bitmap shows the state: the menu draws no highlight of its own.
    item->fsAttributeOld &= ~ULONG(MIA_HILITED | MIA_CHECKED | MIA_FRAMED);
    item->fsAttribute = item->fsAttributeOld;
    if (hps) WinReleasePS(hps);
    return MRFROMLONG(TRUE);
}

MRESULT OnMeasureItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    LONG cx = buttonCx, cy = buttonCy;
    if (!item || item->idItem != kButtonItem || !cx || !cy) return Previous(hwnd, WM_MEASUREITEM, mp1, mp2);
    item->rclItem.xRight = item->rclItem.xLeft + cx;
    item->rclItem.yTop = item->rclItem.yBottom + cy;
    return MRFROMLONG(cy);
}

MRESULT OnQueryFrameCtlCount(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    LONG count = LONG(SHORT1FROMMR(Previous(hwnd, WM_QUERYFRAMECTLCOUNT, mp1, mp2)));
    return MRFROMSHORT(count + (buttonCx ? 1 : 0));
}

MRESULT OnFormatFrame(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    LONG count = LONG(SHORT1FROMMR(Previous(hwnd, WM_FORMATFRAME, mp1, mp2)));
    LONG cx = buttonCx, cy = buttonCy;
    auto* swps = static_cast<PSWP>(PVOIDFROMMP(mp1));
    HWND button = WinWindowFromID(hwnd, kButtonMenu);
    if (!cx || !swps || !button) return MRFROMSHORT(count);
    for (LONG i = 0; i < count; ++i) {
        if (WinQueryWindowUShort(swps[i].hwnd, QWS_ID) != FID_TITLEBAR) continue;
        SWP& title = swps[i];
        title.cx -= cx;
        SWP& added = swps[count];
        added = SWP{};
        added.fl = SWP_SIZE | SWP_MOVE | SWP_SHOW;
        added.cx = cx;
        added.cy = cy;
        added.x = title.x + title.cx;
        added.y = title.y;
        added.hwndInsertBehind = 0;
        added.hwnd = button;
        return MRFROMSHORT(count + 1);
    }
    return MRFROMSHORT(count);
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) && !(fs & KC_SHIFT)) return MRFROMLONG(FALSE);
    return Previous(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT EXPENTRY CloseBtnFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_DRAWITEM: return OnDrawItem(hwnd, mp1, mp2);
        case WM_MEASUREITEM: return OnMeasureItem(hwnd, mp1, mp2);
        case WM_QUERYFRAMECTLCOUNT: return OnQueryFrameCtlCount(hwnd, mp1, mp2);
        case WM_FORMATFRAME: return OnFormatFrame(hwnd, mp1, mp2);
        case WM_CHAR: return OnChar(hwnd, mp1, mp2);
        default: return Previous(hwnd, msg, mp1, mp2);
    }
}

// Loads the program's two bitmaps once and sizes the buttons by them.
void LoadBitmaps(HWND button) {
    if (normalBitmap.load() && pressedBitmap.load()) return;
    Globals& g = G();
    bool small = g.minorVersion.load() > 30 && g.cxScreen.load() <= 800;
    HPS hps = WinGetPS(button);
    if (!hps) return;
    HBITMAP normal = GpiLoadBitmap(hps, 0, small ? kSmallNormal : kNormal, 0, 0);
    HBITMAP pressed = GpiLoadBitmap(hps, 0, small ? kSmallPressed : kPressed, 0, 0);
    BITMAPINFOHEADER info{};
    if (normal && pressed && GpiQueryBitmapParameters(normal, &info) && info.cx > 11 && info.cx < 39) {
        HBITMAP none = 0;
        if (normalBitmap.compare_exchange_strong(none, normal)) {
            pressedBitmap = pressed;
            LONG side = g.cyTitleBar.load();
            buttonCx = side;
            buttonCy = side;
            normal = pressed = 0;
        }
    }
    if (normal) GpiDeleteBitmap(normal);
    if (pressed) GpiDeleteBitmap(pressed);
    WinReleasePS(hps);
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" HWND APIENTRY CreateCloseBtn(HWND hwndFrame) {
    IniData* ini = Ini();
    if (!hwndFrame || !ini || !ini->fDlgCloseButtons) return 0;
    HWND title = WinWindowFromID(hwndFrame, FID_TITLEBAR);
    if (!title || WinWindowFromID(hwndFrame, FID_MENU) || WinQueryWindowPtr(title, 0)) return 0;
    PFNWP prev = WinSubclassWindow(hwndFrame, CloseBtnFrameProc);
    if (!prev) return 0;
    WinSetWindowPtr(title, 0, reinterpret_cast<PVOID>(prev));
    PVOID menuTemplate = nullptr;
    if (DosGetResource(0, RT_MENU, kButtonMenu, &menuTemplate) != 0 || !menuTemplate) return 0;
    HWND button = WinCreateWindow(hwndFrame, WC_MENU, nullptr, MS_ACTIONBAR | MS_TITLEBUTTON, 0, 0, 0, 0, hwndFrame,
                                  HWND_TOP, kButtonMenu, menuTemplate, nullptr);
    DosFreeResource(menuTemplate);
    if (!button) return 0;
    LoadBitmaps(button);
    WinSetParent(button, hwndFrame, FALSE);
    WinSetOwner(button, hwndFrame);
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPVOID, MPVOID);
    return button;
}
