// The message line in the info bar: SetMsgToTop shows a text coloured by its
// class for the configured time; SetOpToTop, SetOpToHide and ResetInfoWindow
// switch the bar between the message line and a pane's operation windows.
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"

namespace tw {
namespace {

// The info bar shows either the message line or the operation windows, and these functions swap
// them while keeping the AppData fields in step. A poster sets ulMsgClass and the show factor
// first; SetMsgToTop then picks colours, width and time, and remembers the text in szLastShown so
// that a repeat can be recognised. SetOpToTop brings the operation windows forward, SetOpToHide
// takes them away, and ResetInfoWindow restores the normal width and forgets the last text. They
// call one another under PostLock, which therefore has to be recursive.
constexpr ULONG kDtCenter = 0x100;
constexpr LONG kCharWidth = 8;  // average character width of the bar's font, plus one

// Callers must have checked Wnd() already. A frame 1000 wide gives full = 990 and a room of 765;
// at a width of 235 the room is 0, and below that it is negative.
LONG RoomForText() {
    WndData* wnd = Wnd();
    LONG cx = 0, cy = 0;
    WindowSize(wnd->hwndFrame, &cx, &cy);
    LONG border = 2 * 4;
    LONG full = cx - border - 2;
    return full - 2 * 60 - 80 - border - 3 * 5 - 2;  // the bar's side items take their fixed widths
}

DriveInfo* CurrentDrive(DirWndData* pane) {
    // The limit keeps the index within 0 to 26; a larger drive number counts as no drive.
    return pane->ulDrive < 27 ? TwDeref<DriveInfo>(pane->arefDrives[pane->ulDrive]) : nullptr;
}

LONG Rgb(LONG r, LONG g, LONG b) { return (r << 16) | (g << 8) | b; }

}  // namespace
}  // namespace tw

using namespace tw;

// Error and warning colours need both the class and a text equal to szError or szWarn. A different
// text sent while one of those classes is still set therefore keeps the colours the line had.
extern "C" void APIENTRY SetMsgToTop(DirWndData* pdwd, PCSZ pszText) {
    AppData* app = App();
    IniData* ini = Ini();
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    if (!app || !ini || !wnd) return;
    // A live hwndNoMessages window suppresses the message line completely.
    if (!IsLiveWindow(wnd->hwndInfoBar) || !IsLiveWindow(wnd->hwndMsgLine) || IsLiveWindow(wnd->hwndNoMessages)) return;
    std::lock_guard lock(PostLock());
    DirWndData* pane = pdwd ? pdwd : ActivePane();
    if (!pane) return;
    // While the pane's drive is being scanned the bar is left as it is.
    if (DriveInfo* drive = CurrentDrive(pane); drive && drive->fScanning) return;
    std::string text = pszText ? std::string(pszText, strnlen(pszText, 259)) : std::string();
    // A copy is taken because szLastShown is overwritten further down.
    std::string last = FieldText(app->szLastShown);
    bool lineVisible = IsShowing(wnd->hwndMsgLine);

    // The text is up already: returning here leaves its timer running, so a repeat does not
    // prolong it.
    if (!last.empty() && !pane->usBusy && !text.empty() && text == last && lineVisible) {
        pane->szOpText[0] = 0;
        return;
    }
    // Colours by class.
    if (!text.empty() && app->ulMsgClass == kClassError && text == FieldText(app->szError))
        SetColors(wnd->hwndMsgLine, 0xFFFFFF, 0xC04040);
    else if (!text.empty() && app->ulMsgClass == kClassWarn && text == FieldText(app->szWarn))
        SetColors(wnd->hwndMsgLine, 0x000000, 0xFFFFC0);
    else if (!text.empty() && app->ulMsgClass == kClassInfoShown && flag && flag->fMsgMode)
        SetColors(wnd->hwndMsgLine, 0x000000, 0x00FF00);
    else if (app->ulMsgClass == kClassInfoShown || app->ulMsgClass == 0)
        SetColors(wnd->hwndMsgLine, app->lMsgFore, app->lMsgBack);
    Invalidate(wnd->hwndMsgLine);

    if (!ini->fMsgLineBackground) {
        // The line is shown before the panes are handled, so SetOpToHide finds it visible and only
        // has to hide the operation windows.
        ShowWindow(wnd->hwndMsgLine, true, true);
        for (DirWndData* p : {pane, OtherPane(pane)})
            if (p && (IsShowing(p->hwndOp1) || IsShowing(p->hwndOp2))) SetOpToHide(p);
        if (IsShowing(wnd->hwndOpWnd2)) ShowWindow(wnd->hwndOpWnd2, false, false);
    }
    if (!last.empty() && text != last && !(flag && flag->fMsgMode)) {
        if (flag) { flag->fErrorUp = 0; flag->fWarnUp = 0; flag->fInfoUp = 0; flag->fMsgUp4 = 0; }
        // Otherwise the timer of the previous text would end the new one too early.
        WinStopTimer(app->hab, wnd->hwndInfoBar, kMsgLineTimer);
    }
    // Layout: a text wider than the room takes the whole bar, left-aligned.
    LONG room = RoomForText();
    // With a room of 765, 95 characters need 760 and fit, while 96 need 768 and count as wide.
    bool wide = LONG(text.size()) * kCharWidth > room;
    if (wide) {
        // The line takes the whole bar over the thread and clock items.
        LONG cx = 0, cy = 0;
        WindowSize(wnd->hwndMsgLine, &cx, &cy);
        SizeWindow(wnd->hwndMsgLine, room + 2 * 60 + 80, cy);
        app->ulMsgAlign = 0;
    } else {
        // A text that fits changes only the alignment; the normal width is set in ResetInfoWindow.
        app->ulMsgAlign = kDtCenter;
    }
    int factor = ShowFactor();
    // Five configured seconds with factor 2 give ten. With no time configured, class 0 gets 0
    // seconds and any other class 8.
    if (ini->ulMsgLineSecs) app->ulShowSecs = ULONG(factor) * ini->ulMsgLineSecs;
    else app->ulShowSecs = app->ulMsgClass == 0 ? 0 : 8;

    if (!text.empty()) {
        SetText(wnd->hwndMsgLine, text);
        // A text equal to the pane's own status is not a passing message, so no timer is started
        // for it.
        if (text != FieldText(pane->szStatus)) {
            ShowWindow(wnd->hwndMsgLine, true, true);
            WinStartTimer(app->hab, wnd->hwndInfoBar, kMsgLineTimer, app->ulShowSecs * 1000);
            CopyText(app->szLastShown, text.c_str());
        } else if (ini->fMsgLineBackground) {
            CopyText(app->szLastShown, text.c_str());
        } else {
            app->ulShowSecs = 0;
        }
    }
    Invalidate(wnd->hwndInfoBar);
}

extern "C" void APIENTRY SetOpToTop(DirWndData* pdwd) {
    AppData* app = App();
    WndData* wnd = Wnd();
    if (!app || !wnd || !pdwd || !IsLiveWindow(wnd->hwndInfoBar)) return;
    std::lock_guard lock(PostLock());
    // The posts drop a repeat only while this is not zero, so clearing it lets the same text be
    // posted again.
    app->ulShowSecs = 0;
    if (app->ulMsgClass == kClassWarn) SetColors(wnd->hwndMsgLine, app->lMsgFore, app->lMsgBack);
    if (IsShowing(wnd->hwndMsgLine)) {
        SetText(wnd->hwndMsgLine, "");
        ShowWindow(wnd->hwndMsgLine, false, false);
        // ResetInfoWindow may call SetOpToTop again for a pane with an operation text. The message
        // line is hidden by then, so the nested call skips this branch and the recursion ends.
        if (app->ulMsgClass == kClassWarn || app->ulMsgClass == kClassError) ResetInfoWindow();
    }
    if (IsShowing(wnd->hwndOpWnd2)) ShowWindow(wnd->hwndOpWnd2, false, false);
    if (IsLiveWindow(pdwd->hwndOp1)) {
        const LONG* c = pdwd->alColors;  // 5112 on: r, g, b of background, -, foreground, -, highlights
        SetColors(pdwd->hwndOp1, Rgb(c[12], c[13], c[14]), Rgb(c[8], c[9], c[10]));
        if (!pdwd->szOpText[0]) {
            std::memset(pdwd->abGroup1, 0, sizeof pdwd->abGroup1);
            std::memset(pdwd->abGroup2, 0, sizeof pdwd->abGroup2);
        }
        ShowWindow(pdwd->hwndOp1, true, true);
        Invalidate(pdwd->hwndOp1);
    }
    // A pane with its own hwndOp2 uses that window and the shared hwndOpWnd1 is hidden; a pane
    // without one gets the shared window.
    if (IsLiveWindow(pdwd->hwndOp2)) {
        ShowWindow(pdwd->hwndOp2, true, true);
        ShowWindow(wnd->hwndOpWnd1, false, false);
    } else {
        ShowWindow(wnd->hwndOpWnd1, true, true);
    }
}

extern "C" void APIENTRY SetOpToHide(DirWndData* pdwd) {
    WndData* wnd = Wnd();
    if (!wnd) return;
    if (!IsShowing(wnd->hwndMsgLine)) {
        ShowWindow(wnd->hwndMsgLine, true, true);
        ShowWindow(wnd->hwndOpWnd2, false, false);
        Invalidate(wnd->hwndMsgLine);
    }
    ShowWindow(wnd->hwndOpWnd1, false, false);
    if (pdwd) {
        ShowWindow(pdwd->hwndOp2, false, false);
        ShowWindow(pdwd->hwndOp1, false, false);
        // With the text cleared, a later ResetInfoWindow does not bring the operation windows
        // back.
        pdwd->szOpText[0] = 0;
    }
}

extern "C" void APIENTRY ResetInfoWindow(void) {
    AppData* app = App();
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    if (!app || !wnd || (flag && flag->fNoResetInfo)) return;
    DirWndData* pane = ActivePane();
    if (!pane || !IsLiveWindow(wnd->hwndMsgLine) || !IsLiveWindow(wnd->hwndInfoBar)) return;
    std::lock_guard lock(PostLock());
    app->ulMsgAlign = kDtCenter;
    LONG room = RoomForText();
    LONG cx = 0, cy = 0;
    WindowSize(wnd->hwndMsgLine, &cx, &cy);
    // A frame too narrow for any room still gets a line of 28 characters, 224 wide.
    SizeWindow(wnd->hwndMsgLine, room > 0 ? room : 28 * kCharWidth, cy);
    Invalidate(wnd->hwndInfoBar);
    // A status containing "Subject:" leaves the line's current text in place.
    if (FieldText(pane->szStatus).find("Subject:") == std::string::npos) SetText(wnd->hwndMsgLine, "");
    // A zero background with a non-negative foreground is replaced by black on light grey, and
    // stays so in AppData.
    if (app->lMsgBack == 0 && app->lMsgFore >= 0) {
        app->lMsgBack = 0xCCCCCC;
        app->lMsgFore = 0x000000;
    }
    SetColors(wnd->hwndMsgLine, app->lMsgFore, app->lMsgBack);
    // The next post counts as new, even with the same text, and may sound again.
    app->szLastShown[0] = 0;
    if (pane->szOpText[0]) SetOpToTop(pane);
}
