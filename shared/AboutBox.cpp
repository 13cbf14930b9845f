// AddAbout and AboutDlgProc: the items "Close w/o Save" and "About..." of
// the file manager's system menu, and the procedure of its modeless about
// window (the template is the program's).
#include "shared/DialogPlacement.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/PresColors.h"
#include "shared/SystemMenu.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include "os2/pmdlg.h"
#include "os2/pmgpi.h"

extern "C" void APIENTRY DisplayHelpPanel(USHORT idPanel);
extern "C" MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
extern "C" void APIENTRY StartBrowser(PCSZ pszUrl);

#ifndef TW_PROJECT_URL  // a build setting of the library
#define TW_PROJECT_URL "file:///usr/share/doc/tarnwell/README.md"
#endif

namespace tw {
namespace {

// These ids must match the controls in the dialog template, because the procedure reaches each
// control through WinWindowFromID or its WM_COMMAND id.
constexpr ULONG kItemVersion = 810, kButtonClose = 10004, kButtonCentred = 10005, kButtonHelp = 4412,
                kButtonProduct = 4414, kButtonWeb = 4418;
constexpr USHORT kCmdCloseNoSave = 3606, kCmdAbout = 4400;

// The create parameter in mp2 only decides whether set-up runs: without an AppData whose
// refWndData resolves, the method returns 0 before it places or fills anything. The values used
// after that come from App(), Wnd() and Ini(), each tested for null before use.
MRESULT OnInitDlg(HWND dlg, MPARAM mp1, MPARAM mp2) {
    auto* given = static_cast<AppData*>(PVOIDFROMMP(mp2));
    WndData* givenWnd = given ? TwDeref<WndData>(given->refWndData) : nullptr;
    if (!given || !givenWnd) return 0;
    // Only the blocks the library was given at start stand for the program:
    // a create parameter that names other blocks is not taken over.
    if (given != App() || givenWnd != Wnd())
        LogDebugMsg(Format("AboutDlgProc: blocks[%X] are not the program's; kept[%X]", TwBlockRef(given),
                           TwBlockRef(App())).c_str(), FALSE);
    AppData* app = App();
    WndData* wnd = Wnd();
    IniData* ini = Ini();
    // Placement 1 or 32 hands the program's frame to CenterDialog. Any other value, or a missing
    // block, falls back to CenterWindow, which needs neither.
    if (app && wnd && (app->ulDlgPlacement == 1 || app->ulDlgPlacement == 32)) CenterDialog(wnd->hwndFrame, dlg, 0, 0);
    else CenterWindow(dlg);
    if (ini && ini->fOwnColors)
        for (ULONG id : {kButtonHelp, kButtonProduct, kButtonWeb})
            SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbButtonFore, ini->rgbButtonBack);
    if (app) WinSetDlgItemText(dlg, kItemVersion, FieldText(app->szVersion).c_str());
    // Zero-filled, so a query that fails leaves zeros in the position sums below instead of stack
    // leftovers.
    SWP me{}, version{}, button{};
    WinQueryWindowPos(dlg, &me);
    WinQueryWindowPos(WinWindowFromID(dlg, kItemVersion), &version);
    HWND centred = WinWindowFromID(dlg, kButtonCentred);
    WinQueryWindowPos(centred, &button);
    // Presentation Manager counts y upwards from the bottom edge. With a dialog 400 wide, a button
    // 80 wide and the version text at y 20 with height 16, the button goes to x 160, y 52, one
    // text height above the top of the text. Without SWP_SIZE the two zeros leave its size alone.
    WinSetWindowPos(centred, HWND_TOP, me.cx / 2 - button.cx / 2, version.y + 2 * version.cy, 0, 0, SWP_MOVE | SWP_ZORDER);
    return WinDefDlgProc(dlg, WM_INITDLG, mp1, mp2);
}

MRESULT OnCommand(HWND dlg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
        case DID_CANCEL:
        case kButtonClose:
        case kButtonCentred: {
            // A modeless dialog has to be destroyed here; the default WM_COMMAND handling would
            // only dismiss it, which hides the window and leaves it in existence.
            WinDestroyWindow(dlg);
            if (WndData* wnd = Wnd()) {
                // The stored handle is cleared along with the window, so that it does not go on
                // naming a destroyed one.
                wnd->hwndAbout = 0;
                WinSetFocus(HWND_DESKTOP, wnd->hwndActiveDir);
            }
            return 0;
        }
        case kButtonHelp: DisplayHelpPanel(3816); return 0;
        case kButtonProduct: DisplayHelpPanel(4414); return 0;
        case kButtonWeb: StartBrowser(TW_PROJECT_URL); return 0;
        default: return WinDefDlgProc(dlg, WM_COMMAND, mp1, mp2);
    }
}

MRESULT OnPaint(HWND dlg, MPARAM mp1, MPARAM mp2) {
    RECTL r{};
    HPS hps = WinBeginPaint(dlg, 0, nullptr);
    if (hps) {
        WinQueryWindowRect(dlg, &r);
        GpiErase(hps);
        WinFillRect(hps, &r, CLR_PALEGRAY);
        WinDrawBorder(hps, &r, WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME), WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME),
                      CLR_DARKGRAY, CLR_WHITE, DB_RAISED);
        // The rectangle's right and top edges lie just outside the window, while GpiBox draws its
        // far corner. A window 200 wide therefore gets its last column at 199.
        POINTL corner{r.xLeft, r.yBottom}, far{r.xRight - 1, r.yTop - 1};
        GpiMove(hps, &corner);
        GpiBox(hps, DRO_OUTLINE, &far, 0, 0);
        WinEndPaint(hps);
    }
    return WinDefDlgProc(dlg, WM_PAINT, mp1, mp2);
}

}  // namespace
}  // namespace tw

using namespace tw;

// Returns the result of the last insertion, the one for "About...", or MIT_ERROR if there is no
// pull-down. The results of the two earlier insertions are not passed on.
extern "C" MRESULT APIENTRY AddAbout(HWND hwndFrame) {
    HWND pull = SystemMenuPullDown(hwndFrame);
    if (!pull) return MRFROMSHORT(MIT_ERROR);
    // Item positions count from zero, so 8 asks for the ninth place. The other two items use
    // MIT_END, and their order in the menu is the order of the calls.
    MENUITEM closeNoSave{8, MIS_TEXT, 0, kCmdCloseNoSave, 0, 0};
    WinSendMsg(pull, MM_INSERTITEM, MPFROMP(&closeNoSave), MPFROMP("Close w/o Save"));
    MENUITEM separator{MIT_END, MIS_SEPARATOR, 0, USHORT(-1), 0, 0};
    WinSendMsg(pull, MM_INSERTITEM, MPFROMP(&separator), MPVOID);
    MENUITEM about{MIT_END, MIS_TEXT, 0, kCmdAbout, 0, 0};
    return WinSendMsg(pull, MM_INSERTITEM, MPFROMP(&about), MPFROMP("About..."));
}

extern "C" MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(hwnd, mp1, mp2);
        case WM_ACTIVATE:
            AppSetFocus(WinWindowFromID(hwnd, kButtonClose));
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        case WM_COMMAND: return OnCommand(hwnd, mp1, mp2);
        case WM_HELP: return HelpDlgDllHelp(hwnd, msg, mp1, mp2);
        case WM_PAINT: return OnPaint(hwnd, mp1, mp2);
        default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
