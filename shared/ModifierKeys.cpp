// SetModKeys, ResetModKeys and UpdateDirData: the labels that held
// modifier keys put on the main window's info bar, and its directory count.
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include <cstdlib>

// While modifier keys are held, the info bar's button or the directory count names the action they
// select for the window with the focus. SetModKeys records the held keys as modes in FlagData,
// which outlast the call, so later key events can tell a new combination from one already
// labelled. Once no modifier is down it calls ResetModKeys, which clears the modes and restores
// the texts, using UpdateDirData for the count.
extern "C" PSZ APIENTRY CommaFormat(ULONG value, PSZ buf, BOOL fExact, USHORT usType);
extern "C" void APIENTRY ResetModKeys(void);
extern "C" void APIENTRY UpdateDirData(DirWndData* pdwd, DriveInfo* pdi);

namespace tw {
namespace {

constexpr ULONG kItemSize = 1010;  // the info bar's "~Size" button

void Label(HWND infoBar, const char* text) { SetItemText(infoBar, kItemSize, text); }

DriveInfo* CurrentDrive(DirWndData* pane) {
    return pane && pane->ulDrive < 27 ? TwDeref<DriveInfo>(pane->arefDrives[pane->ulDrive]) : nullptr;
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" void APIENTRY SetModKeys(USHORT flags) {
    WndData* wnd = Wnd();
    FlagData* flag = Flag();
    if (!wnd || !flag || !wnd->hwndFocus) return;
    DirWndData* pane = ActivePane();
    // Set to 1 first and taken back at the end if a mode is on, so the pane gets the state after a
    // possible ResetModKeys.
    if (pane) pane->lNoModifier = 1;
    // Repeats of a held key do not set the two-key labels again.
    bool fresh = !(flags & (KC_PREVDOWN | KC_LONEKEY));
    bool ctrl = flags & KC_CTRL, alt = flags & KC_ALT, shift = flags & KC_SHIFT;
    // A single key starts a mode only when none is on. After Ctrl+Shift, letting go of Shift keeps
    // "Reset Frame" until Ctrl is released too.
    bool anyMode = flag->lCtrlMode || flag->lAltMode || flag->lShiftMode;
    bool barFocus = wnd->hwndFocus == wnd->hwndInfoBar;
    bool treeFocus = pane && wnd->hwndFocus == pane->hwndTree;
    // Pairs are tested before single keys, since Ctrl with Shift would also satisfy the test for
    // Ctrl alone. With all three held, this first pair wins.
    if (shift && ctrl && fresh) {
        flag->lShiftMode = flag->lCtrlMode = 1;
        if (barFocus) Label(wnd->hwndInfoBar, "Reset Frame");
        else if (treeFocus) SetText(wnd->hwndDirCount, "Add branch");
    } else if (shift && alt && fresh) {
        flag->lAltMode = flag->lShiftMode = 1;
        if (barFocus) Label(wnd->hwndInfoBar, "Reset Ring");
    } else if (ctrl && alt && fresh) {
        flag->lAltMode = flag->lCtrlMode = 1;
        if (barFocus) Label(wnd->hwndInfoBar, "Reset All");
    } else if (ctrl && !anyMode) {
        flag->lCtrlMode = 1;
        if (barFocus) Label(wnd->hwndInfoBar, "Reset");
        else if (treeFocus) SetText(wnd->hwndDirCount, "Add directory");
    } else if (shift && !anyMode) {
        flag->lShiftMode = 1;
    } else if (alt && !anyMode && !barFocus) {
        // Alt alone starts no mode while the info bar itself has the focus.
        flag->lAltMode = 1;
    } else if (!ctrl && !shift && !alt) {
        ResetModKeys();
    }
    if (pane && (flag->lCtrlMode || flag->lAltMode || flag->lShiftMode)) pane->lNoModifier = 0;
}

extern "C" void APIENTRY ResetModKeys(void) {
    FlagData* flag = Flag();
    WndData* wnd = Wnd();
    // The modes are cleared before the checks below, so they end even without a focus window or an
    // active pane.
    if (flag) flag->lCtrlMode = flag->lAltMode = flag->lShiftMode = 0;
    DirWndData* pane = ActivePane();
    if (!wnd || !wnd->hwndFocus || !pane) return;
    Label(wnd->hwndInfoBar, "~Size");
    if (wnd->hwndFocus == pane->hwndTree) {
        // "Add branch" and "Add directory" contain no digits, so UpdateDirData sees a different
        // count and writes the real one back.
        if (DriveInfo* drive = CurrentDrive(pane)) UpdateDirData(pane, drive);
    } else if (wnd->hwndFocus == pane->hwndFiles && TextOf(pane->hwndStatus).substr(0, 36) == "Last Filter") {
        char bytes[16];
        CommaFormat(pane->ulBytes, bytes, TRUE, 1);
        SetText(pane->hwndStatus, Format("%lu files - %s bytes", (unsigned long)pane->ulFiles, bytes));
    }
}

extern "C" void APIENTRY UpdateDirData(DirWndData* pdwd, DriveInfo* pdi) {
    WndData* wnd = Wnd();
    if (!pdwd || !pdi || !wnd || pdi->ulDrive > 26) return;
    std::string shown = TextOf(wnd->hwndDirCount);
    // The field's leading number, after any bracket the forms put first.
    size_t digits = shown.find_first_of("0123456789");
    // The number may start at index 2 at most, which admits "[ 12 directories ]". An equal count
    // is not written again.
    bool same = digits != std::string::npos && digits <= 2 &&
                std::strtoul(shown.c_str() + digits, nullptr, 10) == pdi->ulDirs;
    // A count of zero, or a pane that is not the active one, leaves the field alone.
    if (same || pdi->ulDirs == 0 || pdwd->hwndDir != wnd->hwndActiveDir) return;
    const char* unit = pdi->ulDirs == 1 ? " directory" : " directories";
    const char* form = "%lu%s";
    IniData* ini = Ini();
    // Round brackets take precedence over the angle ones, and both over the square ones of the
    // drive's setting.
    if (pdi->fCountStopped && !pdi->fRoundBrackets) form = "< %lu%s >";
    else if (pdi->fRoundBrackets) form = "( %lu%s )";
    else if (ini && ini->afDriveDirCount[pdi->ulDrive]) form = "[ %lu%s ]";
    // Cutting at 23 characters leaves "[ 1234567 directories ]" whole; with one digit more the
    // closing bracket is lost.
    std::string text = Format(form, (unsigned long)pdi->ulDirs, unit).substr(0, 23);
    SetText(wnd->hwndDirCount, text);
}
