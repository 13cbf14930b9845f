// OpenAboutBox and EditorAboutDlgProc.
#include "editor/dialogs/AboutBox.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/startup/EditorState.h"
#include "os2/pmdlg.h"
#include "os2/pmgpi.h"
#include "editor/records/Main.h"
#include "tarncore/tarncore.h"

namespace {

// The main window whose frame owns the box: the box knows its opener only
// through its owner, so two main windows each clear only their own handle.
MainWindow* OpenerOf(HWND box) {
    HWND owner = WinQueryWindow(box, QW_OWNER);
    // The owner is tested as well, so a box without one cannot match a main window whose frame
    // handle is still 0.
    for (LONG slot = 0; slot < kMainWindowSlots; ++slot)
        if (MainWindow* main = MainWindowAt(slot); main && owner && main->hWndFrame == owner) return main;
    return nullptr;
}

MRESULT OnInitDlg(HWND dlg, MPARAM mp1, MPARAM mp2) {
    Main* m = MainObject();
    // Without an active main window the box stays where its template puts it.
    if (MainWindow* active = m ? MainWindowAt(m->AMwnd) : nullptr) CenterDialog(active->hWndFrame, dlg, 0, 0);
    if (const IniData* ini = quillpad::Editor().ini; ini && ini->fOwnColors)
        for (USHORT id : {kAboutInfo, kAboutLicense})
            SetWindowColors(WinWindowFromID(dlg, id), ini->rgbButtonFore, ini->rgbButtonBack);
    WinSetDlgItemText(dlg, kAboutVersion, kEditorVersion);
    SWP box{}, version{}, picture{};
    WinQueryWindowPos(dlg, &box);
    WinQueryWindowPos(WinWindowFromID(dlg, kAboutVersion), &version);
    HWND pictureWnd = WinWindowFromID(dlg, kAboutPicture);
    // The picture is the editor's resource, not the program's.
    if (HPS hps = WinGetPS(dlg)) {
        HBITMAP picture = GpiLoadBitmap(hps, quillpad::Editor().hmodEditor, kAboutPicture, 0, 0);
        WinReleasePS(hps);
        if (picture) {
            // The box owns the bitmap and the picture control only shows it. The handle is kept in
            // the window word so that WM_DESTROY can delete it; it stays 0 when loading fails.
            WinSetWindowULong(dlg, QWL_USER, picture);
            WinSendMsg(pictureWnd, SM_SETHANDLE, MPFROMLONG(picture), MPVOID);
        }
    }
    // Read after the bitmap is set, so that the centring uses the size the control has from then
    // on.
    WinQueryWindowPos(pictureWnd, &picture);
    // Window coordinates grow upwards, so this places the picture above the version text with one
    // text height and 4 pixels between them. In a box 400 wide, a picture 100 wide goes to x 150;
    // a text at y 60 and 16 high puts it at y 96.
    WinSetWindowPos(pictureWnd, HWND_TOP, box.cx / 2 - picture.cx / 2, version.y + 2 * version.cy + 4, 0, 0,
                    SWP_MOVE | SWP_ZORDER);
    return WinDefDlgProc(dlg, WM_INITDLG, mp1, mp2);
}

MRESULT OnActivate(HWND dlg, MPARAM mp1, MPARAM mp2) {
    HWND close = WinWindowFromID(dlg, kAboutClose);
    if (close && WinQueryFocus(HWND_DESKTOP) != close) WinSetFocus(HWND_DESKTOP, close);
    return WinDefDlgProc(dlg, WM_ACTIVATE, mp1, mp2);
}

MRESULT OnCommand(HWND dlg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
    case DID_CANCEL:
    case kAboutClose: {
        // The opener is found through the box's owner, so it must be looked up before the box is
        // destroyed. Its handle is cleared only if it still names this box, which leaves a newer
        // box alone.
        MainWindow* opener = OpenerOf(dlg);
        WinDestroyWindow(dlg);
        if (opener && opener->hAboutDlg == dlg) opener->hAboutDlg = 0;
        return 0;
    }
    case kAboutInfo: AskHelpPanel(kAboutInfo); return 0;
    case kAboutLicense: AskHelpPanel(kAboutLicense); return 0;
    default: return WinDefDlgProc(dlg, WM_COMMAND, mp1, mp2);
    }
}

MRESULT OnPaint(HWND dlg, MPARAM mp1, MPARAM mp2) {
    if (HPS hps = WinBeginPaint(dlg, 0, nullptr)) {
        RECTL r{};
        WinQueryWindowRect(dlg, &r);
        GpiErase(hps);
        WinFillRect(hps, &r, CLR_PALEGRAY);
        WinDrawBorder(hps, &r, WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME),
                      WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME), CLR_DARKGRAY, CLR_WHITE, DB_RAISED);
        // The rectangle's right and top edges lie just outside it, while GpiBox includes its
        // corner: for 400 by 300 the far corner is 399, 299.
        POINTL corner{r.xLeft, r.yBottom}, far{r.xRight - 1, r.yTop - 1};
        GpiMove(hps, &corner);
        GpiBox(hps, DRO_OUTLINE, &far, 0, 0);
        WinEndPaint(hps);
    }
    return WinDefDlgProc(dlg, WM_PAINT, mp1, mp2);
}

}  // namespace

HWND OpenAboutBox(MainWindow* main) {
    if (!main) return 0;
    // The handle is checked against the window system too, so one left over from a destroyed box
    // leads to a new box instead of a dead window.
    if (main->hAboutDlg && WinIsWindow(0, main->hAboutDlg)) {
        WinSetWindowPos(main->hAboutDlg, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER | SWP_ACTIVATE);
        return main->hAboutDlg;
    }
    // The frame becomes the owner, and OpenerOf later compares exactly this handle to find the
    // main window again.
    main->hAboutDlg = WinLoadDlg(HWND_DESKTOP, main->hWndFrame, EditorAboutDlgProc, quillpad::Editor().hmodEditor,
                                 kAboutDialogId, nullptr);
    if (!main->hAboutDlg) return 0;
    WinShowWindow(main->hAboutDlg, TRUE);
    // If showing the box did not bring the focus to the close button, activating it does:
    // OnActivate then moves the focus there.
    if (WinQueryFocus(HWND_DESKTOP) != WinWindowFromID(main->hAboutDlg, kAboutClose))
        WinSetActiveWindow(HWND_DESKTOP, main->hAboutDlg);
    return main->hAboutDlg;
}

MRESULT EXPENTRY EditorAboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd, mp1, mp2);
    case WM_ACTIVATE: return OnActivate(hwnd, mp1, mp2);
    case WM_COMMAND: return OnCommand(hwnd, mp1, mp2);
    case WM_HELP: return AskControlHelp(hwnd, msg, mp1, mp2);
    case WM_PAINT: return OnPaint(hwnd, mp1, mp2);
    case WM_DESTROY:
        // Releases the bitmap that OnInitDlg stored.
        if (HBITMAP picture = WinQueryWindowULong(hwnd, QWL_USER)) GpiDeleteBitmap(picture);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
