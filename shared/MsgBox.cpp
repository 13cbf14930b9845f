// MsgBox: the modal message dialog 4530 with up to three lines, a system
// icon and a button set chosen by a style number. Each call works on its
// own copy of the lines, so boxes of several threads do not show each
// other's texts; AppData holds them too while the box is up.
#include "shared/MsgBox.h"
#include "shared/DialogPlacement.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmdlg.h"
#include <atomic>
#include <cstring>

namespace tw {
namespace {

// MsgBox and MsgBoxLine3 turn message ids into text and end in MsgBoxLines, which fills a
// MsgBoxState on its stack, runs the modal dialog and returns the id of the button pressed.
// OnInitDlg stores the state's address in the window, where OnPaint finds the icon. It also hides
// all four buttons before ApplyStyle shows those of the style. The copy in AppData is written and
// cleared under PostLock, but MsgBoxLines does not hold that lock while the box waits for the
// user, as posts from other threads would then wait too.
constexpr USHORT kIdNo = 7, kIdOk = 1, kIdCancel = 2, kIdYes = 6;
constexpr ULONG kItemOpFocus = 4518;

std::atomic<LONG> lastIcon{0};  // a style without buttons keeps the previous box's icon

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Loads a line from the message table of AppData's module; empty on failure.
std::string LoadLine(USHORT id) {
    if (id == kTwNoLine) return {};
    AppData* app = App();
    char buf[128] = {};
    if (app && LoadMessageText(app->hmodMsg, id, buf, sizeof buf)) return buf;
    // A missing text is announced, but the caller's box still appears, with this line empty.
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                  "A resource text string was not found. Text may be missing in the next message box.",
                  "Message Error", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
    return {};
}

std::string ConfirmationHint() {
    DirWndData* pane = ActivePane();
    WndData* wnd = Wnd();
    // The hint appears only for a pending confirmation in the pane with the focus, and only with
    // more than one item, as a single one leaves nothing further to ask.
    if (pane && wnd && pane->usBusy == 64 && pane->fConfirmPending && pane->hwndFiles == wnd->hwndFocus &&
        pane->ulOpItems > 1)
        return "To suppress asking again, press Yes with Ctrl key down.";
    return {};
}

// The mask limits the change to the default bit; the button's other style bits survive.
void SetDefault(HWND button, bool on) { WinSetWindowBits(button, QWL_STYLE, on ? BS_DEFAULT : 0, BS_DEFAULT); }

void Place(HWND dlg, USHORT id, LONG x, LONG y) {
    // Without SWP_SIZE the zero width and height are ignored. SWP_SHOW matters as well, since
    // OnInitDlg has hidden the button.
    if (HWND b = WinWindowFromID(dlg, id)) WinSetWindowPos(b, 0, x, y, 0, 0, SWP_MOVE | SWP_SHOW);
}

// The buttons, texts, default and icon of a style.
void ApplyStyle(HWND dlg, MsgBoxState& box) {
    SWP no{};
    // The No button's position in the dialog template anchors the layouts, so it is read before
    // Place moves that button.
    WinQueryWindowPos(WinWindowFromID(dlg, kIdNo), &no);
    // With x = 200 and cx = 80 the pair lands at 150 and 250, which leaves a gap of 20 between two
    // buttons of that width.
    LONG left = no.x - no.cx / 2 - 10, right = no.x + no.cx / 2 + 10;
    USHORT def = 0;
    switch (box.style) {
        case 20:
            Place(dlg, kIdYes, left, no.y);
            Place(dlg, kIdNo, right, no.y);
            // The captions depend on the wording of the lines, so rewording these messages can
            // change the buttons. The ids returned stay Yes and No.
            if (Contains(box.line1, " allocation") || Contains(box.line1, " deallocation")) {
                WinSetDlgItemText(dlg, kIdYes, "Continue");
                WinSetDlgItemText(dlg, kIdNo, "~Close");
            } else if (Contains(box.line2, "this directory")) {
                WinSetDlgItemText(dlg, kIdYes, "Continue");
                WinSetDlgItemText(dlg, kIdNo, "~Cancel");
            }
            // The default is the refusing button, so that Enter alone does not confirm.
            def = kIdNo;
            box.icon = SPTR_ICONQUESTION;
            break;
        case 21:
            // The three buttons keep their template positions. No default is set; the focus goes
            // to Yes at the end.
            for (USHORT id : {kIdYes, kIdNo, kIdCancel}) ShowWindow(WinWindowFromID(dlg, id), true, false);
            box.icon = SPTR_ICONQUESTION;
            break;
        case 33:
            Place(dlg, kIdOk, left, no.y);
            Place(dlg, kIdCancel, right, no.y);
            def = kIdCancel;
            box.icon = SPTR_ICONWARNING;
            break;
        case 16:
            Place(dlg, kIdOk, no.x, no.y);
            def = kIdOk;
            box.icon = SPTR_ICONINFORMATION;
            break;
        case 39:
        case 71:
            Place(dlg, kIdOk, no.x, no.y);
            // The button returns the OK id even when its caption is "~Cancel".
            WinSetDlgItemText(dlg, kIdOk, Contains(box.line2, "this directory") ? "~Cancel" : "Enter");
            def = kIdOk;
            box.icon = box.style == 39 ? SPTR_ICONWARNING : SPTR_ICONERROR;
            break;
        default:
            // No button is shown for such a style, because OnInitDlg has hidden them all.
            box.icon = lastIcon.load();
            break;
    }
    lastIcon = box.icon;
    // Clears the default bit on the other buttons too, so that at most one of them has it; with
    // def = 0 none does.
    for (USHORT id : {kIdNo, kIdOk, kIdCancel, kIdYes}) SetDefault(WinWindowFromID(dlg, id), id == def);
    if (def) WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, def));
    else if (box.style == 21) WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kIdYes));
}

MRESULT OnInitDlg(HWND dlg, MsgBoxState* box) {
    // The pointer must be in place before the dialog is shown, because OnPaint reads the icon
    // through it.
    WinSetWindowPtr(dlg, QWL_USER, box);
    IniData* ini = Ini();
    AppData* app = App();
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    if (DirWndData* pane = ActivePane(); pane && IsLiveWindow(pane->hwndFiles) && WinIsWindowEnabled(pane->hwndFiles))
        WinEnableWindowUpdate(pane->hwndFiles, TRUE);
    if (wnd) wnd->hwndMsgBox = dlg;
    // The length passed includes the terminating zero.
    if (ini && ini->szDlgFont[0])
        WinSetPresParam(dlg, PP_FONTNAMESIZE, ULONG(FieldLen(ini->szDlgFont) + 1), ini->szDlgFont);
    SWP me{};
    WinQueryWindowPos(dlg, &me);
    if (app && wnd && (app->ulDlgPlacement == 1 || app->ulDlgPlacement == 32) && IsLiveWindow(wnd->hwndFrame))
        CenterDialog(wnd->hwndFrame, dlg, 0, -me.cy / 2);
    else
        CenterWindow(dlg);
    if (ini && flag && ini->fOwnColors && flag->fMainReady) {
        for (ULONG id : {kItemLine1, kItemLine2, kItemLine3, kItemHint})
            SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbTextFore, ini->rgbTextBack);
        for (USHORT id : {kIdYes, kIdNo, kIdOk})
            SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbButtonFore, ini->rgbButtonBack);
    }
    WinSetWindowText(dlg, "Interactive Message");
    for (USHORT id : {kIdYes, kIdNo, kIdCancel, kIdOk}) ShowWindow(WinWindowFromID(dlg, id), false, false);
    WinSetDlgItemText(dlg, kItemLine1, box->line1.c_str());
    WinSetDlgItemText(dlg, kItemLine2, box->line2.c_str());
    WinSetDlgItemText(dlg, kItemLine3, box->line3.c_str());
    WinSetDlgItemText(dlg, kItemHint, box->hint.c_str());
    // Comes after the hiding loop, which would otherwise hide the style's buttons again. It takes
    // the wording from the state, not from the controls.
    ApplyStyle(dlg, *box);
    ShowWindow(dlg, true, true);
    return MRFROMLONG(TRUE);  // the focus is set
}

MRESULT OnPaint(HWND dlg, MPARAM mp1, MPARAM mp2) {
    // The default painting comes first, as it would otherwise cover the icon.
    MRESULT r = WinDefDlgProc(dlg, WM_PAINT, mp1, mp2);
    auto* box = static_cast<MsgBoxState*>(WinQueryWindowPtr(dlg, QWL_USER));
    if (box && box->icon) {
        HPS hps = WinGetPS(dlg);
        // Used when the first line cannot be measured. Coordinates count from the bottom: a line
        // at y = 100 with height 20 gives 88, so an icon 32 high ends level with the line's top at
        // 120.
        POINTL at{20, 20};
        HWND line = WinWindowFromID(dlg, kItemLine1);
        SWP swp{};
        // The icon stands beside the first line, inside the framed area.
        if (line && WinQueryWindowPos(line, &swp)) at = POINTL{12, swp.y + swp.cy - 32};
        WinDrawPointer(hps, at.x, at.y, WinQuerySysPointer(HWND_DESKTOP, box->icon, FALSE), DP_NORMAL);
        WinReleasePS(hps);
    }
    return r;
}

MRESULT OnCommand(HWND dlg, USHORT id, MPARAM mp1, MPARAM mp2) {
    if (id != kIdOk && id != kIdCancel && id != kIdYes && id != kIdNo) return WinDefDlgProc(dlg, WM_COMMAND, mp1, mp2);
    // Yes hands the focus to the pane's operation dialog, if it is alive, and brings the operation
    // windows forward before this box goes away.
    if (id == kIdYes) {
        if (DirWndData* pane = ActivePane(); pane && IsLiveWindow(pane->hwndOpDialog)) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(pane->hwndOpDialog, kItemOpFocus));
            SetOpToTop(pane);
        }
    }
    ShowWindow(dlg, false, false);
    if (AppData* app = App()) {
        // The lock's scope ends before the dialog is dismissed.
        std::lock_guard lock(PostLock());
        // One call clears all three lines, which requires szMsgLine1 to szMsgLine3 to lie next to
        // each other in AppData with equal sizes.
        std::memset(app->szMsgLine1, 0, 3 * sizeof app->szMsgLine1);
    }
    // The id passed here becomes the result of WinDlgBox.
    WinDismissDlg(dlg, id);
    return 0;
}

MRESULT EXPENTRY InteractiveMsgDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, static_cast<MsgBoxState*>(PVOIDFROMMP(mp2)));
        case WM_PAINT: return OnPaint(dlg, mp1, mp2);
        case WM_COMMAND: return OnCommand(dlg, SHORT1FROMMP(mp1), mp1, mp2);
        case WM_CHAR:
            // Key releases end here; only presses reach the default handling.
            if (SHORT1FROMMP(mp1) & KC_KEYUP) return MRFROMLONG(TRUE);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        case WM_DESTROY:
            // A box opened later may have stored its own handle, which must not be cleared.
            if (WndData* wnd = Wnd(); wnd && wnd->hwndMsgBox == dlg) wnd->hwndMsgBox = 0;
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

}  // namespace

USHORT MsgBoxLine3(USHORT idLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm) {
    // The temporary string lives until the call returns, so the pointer stays valid for the whole
    // time the box is up.
    return MsgBoxLines(LoadLine(idLine1).c_str(), pszLine2, pszLine3, usStyle, fAlarm);
}

USHORT MsgBoxLines(const char* pszLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm) {
    AppData* app = App();
    WndData* wnd = Wnd();
    MsgBoxState box;
    // The texts are copied before AppData is written below, so a caller may pass pointers to
    // AppData's own lines.
    box.line1 = pszLine1 ? std::string(pszLine1, strnlen(pszLine1, 127)) : std::string();
    box.line3 = pszLine3 ? pszLine3 : "";
    if (fAlarm) WinAlarm(HWND_DESKTOP, WA_ERROR);
    box.line2 = pszLine2 ? std::string(pszLine2, strnlen(pszLine2, 127)) : std::string();
    box.style = usStyle;
    box.hint = ConfirmationHint();
    if (app) {
        std::lock_guard lock(PostLock());
        CopyText(app->szMsgLine1, box.line1.c_str());
        CopyText(app->szMsgLine2, box.line2.c_str());
        CopyText(app->szMsgLine3, box.line3.c_str());
        app->lMsgBoxStyle = LONG(SHORT(usStyle));
    }
    // Without a live frame window the desktop becomes the owner.
    HWND owner = wnd && IsLiveWindow(wnd->hwndFrame) ? wnd->hwndFrame : HWND_DESKTOP;
    // The state can live on the stack because WinDlgBox returns only after the dialog has ended.
    ULONG result = WinDlgBox(HWND_DESKTOP, owner, InteractiveMsgDlgProc, G().hmod.load(), kMsgDlg, &box);
    // Waits 10 milliseconds at most and goes on whether or not the event was posted.
    if (app && app->hevWait) DosWaitEventSem(app->hevWait, 10);
    if (app) {
        std::lock_guard lock(PostLock());
        // Repeated here for the case that the dialog ended, or failed to start, without passing
        // through OnCommand.
        std::memset(app->szMsgLine1, 0, 3 * sizeof app->szMsgLine1);
    }
    return USHORT(result);
}

}  // namespace tw

extern "C" USHORT APIENTRY MsgBox(USHORT idLine1, PCSZ pszLine2, USHORT idLine3, USHORT usStyle, BOOL fAlarm) {
    using namespace tw;
    // Without AppData a line of the caller's own stays empty, and the box still appears.
    AppData* app = App();
    std::string line1, line3;
    // A line of id 8002 is the caller's own, as it put it into AppData.
    if (idLine1 != kTwNoLine) line1 = LoadLine(idLine1);
    else if (app) line1 = FieldText(app->szMsgLine1);
    if (idLine3 != kTwNoLine) line3 = LoadLine(idLine3);
    else if (app) line3 = FieldText(app->szMsgLine3);
    return MsgBoxLines(line1.c_str(), pszLine2, line3.c_str(), usStyle, fAlarm);
}
