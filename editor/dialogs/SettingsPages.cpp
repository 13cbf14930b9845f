// The settings notebook's page procedures and their initialisers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/FontList.h"
#include "editor/windows/PresParams.h"
#include "editor/dialogs/SettingsRules.h"
#include "editor/dialogs/SettingsState.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmgpi.h"
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"

using quillpad::Editor;
using quillpad::Ini;
using quillpad::Settings;

namespace {

// A check box and the record field it shows. The pointer to member lets one loop fill a whole
// page, and it fits int32_t fields only.
struct CheckField {
    USHORT id;
    int32_t quillpad::SettingsRecord::*field;
};
using R = quillpad::SettingsRecord;
const CheckField kOptionChecks[] = {
    {3102, &R::FillWithTabs},    {3104, &R::UseTabs},          {3106, &R::CursorAfterBlock}, {3114, &R::WrapCursor},
    {3112, &R::RestoreState},    {3128, &R::LineEndLF},        {3118, &R::NullAsSpace},      {3134, &R::AutoExtendMenus},
    {3108, &R::AutoSave},        {3110, &R::SaveBak},          {3124, &R::ConfirmDelete},    {3126, &R::LoadNextOnDelete},
    {3130, &R::NoBeeps},         {3132, &R::SystemSounds},     {3119, &R::DiscardCmdEAs},    {3136, &R::ColorControls},
};
// Boxes 3416 and 3424 stand here too, but InitDisplayPage sets them again after the loop, because
// each also depends on its position box.
const CheckField kDisplayChecks[] = {
    {3402, &R::ShowMenu},   {3403, &R::ShowRuler},   {3404, &R::ShowRightMargin},  {3406, &R::StatusAtBottom},
    {3408, &R::ToolBar},    {3410, &R::ToolBarHelp}, {3412, &R::GeneralHelp},      {3414, &R::SaveWndPos},
    {3416, &R::SaveWndSize}, {3422, &R::SaveCollectorPos}, {3424, &R::SaveCollectorSize},
};

void Check(HWND page, USHORT id, bool on) { WinCheckButton(page, id, on ? 1 : 0); }

// Clamps the value so that a record out of range shows the nearest limit: a tab size of 40 with
// limits 2 to 16 shows 16. The caller must keep lower <= upper, which std::clamp requires.
void SetSpin(HWND page, USHORT id, LONG textLimit, LONG lower, LONG upper, LONG value) {
    HWND spin = WinWindowFromID(page, id);
    WinSendMsg(spin, SPBM_SETTEXTLIMIT, MPFROMLONG(textLimit), MPVOID);
    // The message takes the upper limit first, then the lower.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(std::clamp(value, lower, upper)), MPVOID);
}

// For a spin button with a text array the current value is an index, not the number shown, so the
// value is looked up first: 1024 in the line length list becomes entry 2.
void SetListSpin(HWND page, USHORT id, LONG textLimit, const char* const* texts, int count, LONG value) {
    HWND spin = WinWindowFromID(page, id);
    WinSendMsg(spin, SPBM_SETTEXTLIMIT, MPFROMLONG(textLimit), MPVOID);
    WinSendMsg(spin, SPBM_SETARRAY, MPFROMP(const_cast<char**>(texts)), MPFROMLONG(count));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(ListEntryOf(texts, count, value)), MPVOID);
}

// Emptying the list first lets the same combo be filled again without doubling its entries.
// LIT_END keeps the order of the items.
void FillCombo(HWND combo, const std::vector<std::string>& items) {
    WinSendMsg(combo, LM_DELETEALL, MPVOID, MPVOID);
    for (const std::string& item : items) WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.c_str()));
}

// The key files of the start folder.
std::vector<std::string> KeyFiles() {
    std::vector<std::string> names;
    const std::string& dir = Editor().StartDir;
    if (dir.empty()) return names;
    // A path of up to three characters is taken for a root such as "C:\", which brings its own
    // backslash; "C:\EDIT" becomes "C:\EDIT\*.KBD".
    std::string spec = dir.size() <= 3 ? dir + "*.KBD" : dir + "\\*.KBD";
    // HDIR_CREATE asks for a search handle of its own. Once the first find succeeds it must be
    // closed; when that find fails there is nothing to close.
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    const ULONG attrs = FILE_NORMAL | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
    if (DosFindFirst(spec.c_str(), &h, attrs, &found, sizeof found, &count, FIL_STANDARD) != NO_ERROR) return names;
    do {
        names.emplace_back(found.achName);
        // The count goes in as the number of entries wanted and comes back as the number found, so
        // it is set again before each call.
        count = 1;
    } while (DosFindNext(h, &found, sizeof found, &count) == NO_ERROR && count == 1);
    DosFindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// The families of the font list that have sizes, and the sizes of one.
std::shared_ptr<const FontFamilyList> FontsOf(HWND page) {
    // Stays null when the page gives no presentation space, so callers must test it. The shared
    // pointer keeps the list usable after the space is released.
    std::shared_ptr<const FontFamilyList> list;
    if (HPS hps = WinGetPS(page)) {
        list = GetBitmapFontList(hps);
        WinReleasePS(hps);
    }
    return list;
}

// Gives each point size of a face once, in rising order. A null list or an unknown face gives no
// sizes.
std::vector<std::string> SizesOf(const FontFamilyList* list, const std::string& face) {
    std::vector<std::string> sizes;
    if (!list) return sizes;
    for (const FontFamily& f : list->Families) {
        if (face != f.FaceName) continue;
        std::vector<LONG> points;
        for (const FontSizeEntry& e : f.Sizes)
            if (std::find(points.begin(), points.end(), e.PointSize) == points.end()) points.push_back(e.PointSize);
        // Sorted as numbers before they become text; as text "10" would come before "8".
        std::sort(points.begin(), points.end());
        for (LONG p : points) sizes.push_back(std::to_string(p));
    }
    return sizes;
}

// Selects the matching entry. Without a match it takes the first entry if asked to, else it writes
// the text into the entry field, so a recorded font or size that is not in the list still shows.
void SelectText(HWND combo, const std::string& text, bool firstWhenMissing) {
    LONG at = LONGFROMMR(WinSendMsg(combo, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(text.c_str())));
    if (at < 0 && firstWhenMissing) at = 0;
    if (at >= 0) WinSendMsg(combo, LM_SELECTITEM, MPFROMLONG(at), MPFROMLONG(TRUE));
    else WinSetWindowText(combo, text.c_str());
}

// The colour being edited: the kind's foreground or background.
int32_t& EditedColor() {
    SettingsState& s = Notebook();
    // The colours lie in pairs, foreground then background: the background of kind 2 is at 2 * 2 +
    // 1 = 5. The result is a reference, so assigning to it changes the notebook's working copy.
    return s.colors[s.kind * 2 + (s.foreground ? 0 : 1)];
}

// Brings the colour cells in line with EditedColor, so it must run after the kind or the
// foreground choice has changed.
void SelectColorCell(HWND page) {
    USHORT row = 1;
    USHORT col = ColorIndexToCell(kColorCellIndexes, &row, EditedColor());
    // No cell shows the colour: none is selected.
    if (col > kColorCells) row = col = 0;
    WinSendDlgItemMsg(page, 3514, VM_SELECTITEM, MPFROM2SHORT(row, col), MPVOID);
}

// The sample in the chosen font and size, in the kind's colours.
void DrawSample(HWND page) {
    SettingsState& s = Notebook();
    HWND sample = WinWindowFromID(page, 3508);
    if (!sample) return;
    const std::string face = DialogItemText(page, 3502, 80), size = DialogItemText(page, 3504, 8);
    if (!face.empty()) {
        // The font parameter has the form "size.face", such as "10.Courier". An empty size or one
        // that is no number reads as 0 and is raised to 1. The length passed below counts the
        // terminator.
        std::string font = std::to_string(std::max(1, std::atoi(size.c_str()))) + "." + face;
        WinSetPresParam(sample, PP_FONTNAMESIZE, ULONG(font.size() + 1), font.data());
    }
    // Only the low byte is the colour index, the same rule ColorIndexToCell compares by. The
    // locals are LONG because the presentation parameter takes a value of that size.
    LONG fore = s.colors[s.kind * 2] & 0xFF, back = s.colors[s.kind * 2 + 1] & 0xFF;
    WinSetPresParam(sample, PP_FOREGROUNDCOLORINDEX, sizeof fore, &fore);
    WinSetPresParam(sample, PP_BACKGROUNDCOLORINDEX, sizeof back, &back);
    if (const char* text = SampleText(s.kind)) s.sample = text;
    WinSetWindowText(sample, s.sample);
    WinInvalidateRect(sample, nullptr, FALSE);
}

// What every page does with a message its own procedure leaves.
MRESULT PageCommon(HWND page, ULONG pageId, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    // Push button commands go to the notebook dialog, which handles them for every page. Left to
    // WinDefDlgProc, a command would dismiss the page itself.
    case WM_COMMAND: return WinSendMsg(Notebook().dialog, msg, mp1, mp2);
    case WM_HELP:
        // The Help button asks for the panel of the whole page. Undo has its own panel on pages
        // 3100 and 3500 only; elsewhere it is treated like any other control.
        if (SHORT1FROMMP(mp1) == kSettingsHelp) AskHelpPanel(pageId);
        else if (SHORT1FROMMP(mp1) == kSettingsUndo && (pageId == 3100 || pageId == 3500)) AskHelpPanel(kSettingsUndo);
        else AskControlHelp(page, msg, mp1, mp2);
        return 0;
    case WM_PRESPARAMCHANGED: {
        // Keeps a font that was set on the page itself; QPF_NOINHERIT leaves out one inherited
        // from an owner. The zeroed buffer and the size less one keep the text terminated, and a
        // result of three bytes or less is ignored.
        char font[64] = {};
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE &&
            WinQueryPresParam(page, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, QPF_NOINHERIT) > 3)
            StorePageFont(font);
        return WinDefDlgProc(page, msg, mp1, mp2);
    }
    case WM_CHAR:
        // A key that was taken must not reach the default procedure as well, or it would act
        // twice.
        if (PageCharProc(page, mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefDlgProc(page, msg, mp1, mp2);
    default: return WinDefDlgProc(page, msg, mp1, mp2);
    }
}

void OnDisplayControl(HWND page, USHORT id) {
    // A size can be saved only together with its position, and the fixed size fields are open only
    // while the size is not saved. With 3414 and 3416 both checked, clearing 3414 also clears and
    // disables 3416 and enables 3420 and 3418. InitDisplayPage sets up the same states.
    const bool on = WinQueryButtonCheckstate(page, id) != 0;
    auto sizePair = [&](USHORT pos, USHORT size, std::initializer_list<USHORT> fixed) {
        if (id == pos) {
            if (!on) Check(page, size, false);
            WinEnableControl(page, size, on);
            const bool sizeOn = on && WinQueryButtonCheckstate(page, size);
            for (USHORT f : fixed) WinEnableControl(page, f, !sizeOn);
        } else if (id == size) {
            for (USHORT f : fixed) WinEnableControl(page, f, !on);
        }
    };
    // Both calls are made for any button; the pair that does not hold the id does nothing.
    sizePair(3414, 3416, {3420, 3418});
    sizePair(3422, 3424, {3428});
}

void OnFontColorControl(HWND page, USHORT id, USHORT code) {
    SettingsState& s = Notebook();
    MainWindow* main = NotebookMain();
    // Filling the lists can itself raise notifications. Those that come while the page is hidden,
    // or while the main window is marked as closing, change nothing.
    if ((main && main->BufDlgClosing) || !WinIsWindowVisible(page)) return;
    switch (id) {
    case 3502:
    case 3504:
        if (code != CBN_LBSELECT) return;
        if (id == 3502) {
            // Read before the list is emptied, so that the same size can be chosen again for the
            // new face. If the new face lacks it, the first size is taken: from 10 with sizes 8
            // and 12 it goes to 8.
            const std::string size = DialogItemText(page, 3504, 8);
            auto list = FontsOf(page);
            HWND sizes = WinWindowFromID(page, 3504);
            FillCombo(sizes, SizesOf(list.get(), DialogItemText(page, 3502, 80)));
            SelectText(sizes, size, true);
        }
        break;
    case 3516: case 3510: case 3518: case 3512:
        if (code != BN_CLICKED) return;
        // The numbers are those SampleText and the colour pairs use; 3 is the kind without a
        // sample text of its own.
        s.kind = id == 3516 ? 0 : id == 3510 ? 1 : id == 3518 ? 2 : 3;
        SelectColorCell(page);
        break;
    case 3520: case 3522:
        if (code != BN_CLICKED) return;
        s.foreground = id == 3520;
        if (s.kind == 0) SetPresParamValue(s.foreground ? presparams::kNormalFore : presparams::kNormalBack, EditedColor());
        SelectColorCell(page);
        break;
    case 3514: {
        if (code == VN_ENTER) {  // Enter on the colours saves, as on any page
            // Posted, not sent, so that this notification has returned before the save closes the
            // notebook and its pages.
            WinPostMsg(Notebook().dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return;
        }
        if (code != VN_SELECT) return;
        MRESULT cell = WinSendDlgItemMsg(page, 3514, VM_QUERYSELECTEDITEM, MPVOID, MPVOID);
        const USHORT col = SHORT2FROMMR(cell);
        // Columns count from 1, the table from 0. A column outside the cells leaves the colour as
        // it was.
        if (col >= 1 && col <= kColorCells) EditedColor() = kColorCellIndexes[col - 1];
        break;
    }
    default: return;
    }
    DrawSample(page);
}

}  // namespace

// Like the other initialisers, takes a page of 0 and does nothing, and may run again on a filled
// page to show the record's values anew.
void InitOptionsPage(HWND page) {
    if (!page) return;
    SetPageFont(page);
    for (const CheckField& c : kOptionChecks) Check(page, c.id, Settings().*c.field != 0);
}

void InitControlsPage(HWND page) {
    if (!page) return;
    SetPageFont(page);
    const R& r = Settings();
    SetSpin(page, 3202, 2, 2, 16, r.TabSize);
    // The margin cannot pass the longest line: 600 with a line length of 512 shows 512. The inner
    // maximum keeps the upper limit from falling below the lower one.
    SetSpin(page, 3204, 5, 2, std::max<LONG>(2, r.MaxLineLen), r.RightMargin);
    SetListSpin(page, 3206, 6, kMaxLineLenTexts, kMaxLineLenEntries, r.MaxLineLen);
    SetSpin(page, 3208, 2, 1, 99, r.MaxFileSize);
    SetListSpin(page, 3210, 4, kUndoSizeTexts, kUndoSizeEntries, r.UndoMaxSize);
    SetSpin(page, 3212, 2, 1, 30, r.AutoSaveTime);
    SetSpin(page, 3214, 2, 1, 30, r.MsgTimeout);
    // Any mode other than 80, 40 or 20 shows as 3216. The loop sets all four buttons, so refilling
    // the page clears the earlier choice.
    const USHORT radio = r.OpenMode == 80 ? 3222 : r.OpenMode == 40 ? 3220 : r.OpenMode == 20 ? 3218 : 3216;
    for (USHORT id : {3216, 3218, 3220, 3222}) Check(page, id, id == radio);
}

void InitMoreControlsPage(HWND page) {
    if (!page) return;
    SetPageFont(page);
    WinSetDlgItemText(page, 3308, DelimitersShown(Ini().separators).c_str());
    WinSetDlgItemText(page, 3306, SentenceEnds().c_str());
    std::vector<std::string> names;
    // Bounds a damaged count to the slots that exist. A count of 0 still lists the first slot.
    const int count = std::clamp<int>(Ini().extensionCount, 1, quillpad::kExtensionNames);
    for (int i = 0; i < count; ++i) names.emplace_back(Ini().extensionNames[i], strnlen(Ini().extensionNames[i], 20));
    HWND ext = WinWindowFromID(page, 3302);
    FillCombo(ext, names);
    const LONG def = Settings().DefExtension;
    // A default index outside the listed names leaves the entry field blank rather than reading
    // past the names.
    WinSetWindowText(ext, def >= 0 && def < count ? names[size_t(def)].c_str() : "");
    HWND keys = WinWindowFromID(page, 3304);
    FillCombo(keys, KeyFiles());
    // Written to the entry field directly, so the recorded key file shows even when the start
    // folder does not hold it.
    WinSetWindowText(keys, Settings().KeyFileName);
}

void InitDisplayPage(HWND page) {
    if (!page) return;
    SetPageFont(page);
    const R& r = Settings();
    MainWindow* main = NotebookMain();
    // Without an edit window or a main window the view stays null, and FixedWindowLimits gives its
    // fallback sizes.
    const TextView* view = NotebookEditWindow() && main ? main->TextViews[Notebook().eWnd] : nullptr;
    const FixedSizeLimits most = FixedWindowLimits(main, view, r.CharHeight);
    SetSpin(page, 3420, 3, 2, most.columns, r.WndColumns);
    SetSpin(page, 3418, 3, 2, most.lines, r.WndLines);
    SetSpin(page, 3428, 3, 2, most.lines, r.CollectorLines);
    for (const CheckField& c : kDisplayChecks) Check(page, c.id, r.*c.field != 0);
    // Overrides the loop above: a saved size counts only with a saved position, so SaveWndPos 0
    // with SaveWndSize 1 shows unchecked and disabled.
    Check(page, 3416, r.SaveWndPos && r.SaveWndSize);
    WinEnableControl(page, 3416, r.SaveWndPos != 0);
    WinEnableControl(page, 3420, !(r.SaveWndPos && r.SaveWndSize));
    WinEnableControl(page, 3418, !(r.SaveWndPos && r.SaveWndSize));
    Check(page, 3424, r.SaveCollectorPos && r.SaveCollectorSize);
    WinEnableControl(page, 3424, r.SaveCollectorPos != 0);
    WinEnableControl(page, 3428, !(r.SaveCollectorPos && r.SaveCollectorSize));
}

void InitFontColorPage(HWND page) {
    if (!page) return;
    SetPageFont(page);
    SettingsState& s = Notebook();
    auto list = FontsOf(page);
    std::vector<std::string> faces;
    if (list)
        for (const FontFamily& f : list->Families)
            if (!f.Sizes.empty()) faces.emplace_back(f.FaceName);
    // The page still opens when no family has sizes; the beep is the only sign, and NoBeeps
    // silences it.
    if (faces.empty() && !Settings().NoBeeps) DosBeep(1000, 40);
    HWND names = WinWindowFromID(page, 3502), sizes = WinWindowFromID(page, 3504);
    FillCombo(names, faces);
    SelectText(names, std::string(Settings().FontName, strnlen(Settings().FontName, sizeof Settings().FontName)), false);
    FillCombo(sizes, SizesOf(list.get(), Settings().FontName));
    // Keeps the recorded size even when the list lacks it, unlike a change of face, which falls
    // back to the first size.
    SelectText(sizes, std::to_string(Settings().FontSize), false);
    for (USHORT col = 1; col <= kColorCells; ++col)
        WinSendDlgItemMsg(page, 3514, VM_SETITEM, MPFROM2SHORT(1, col), MPFROMLONG(kColorCellIndexes[col - 1]));
    // The page edits this copy, not the record, and filling the page again discards the edits. The
    // copy must be made before the cell selection and the sample below, which read it.
    std::copy(std::begin(Ini().colors), std::end(Ini().colors), s.colors);
    // These two values and the two buttons checked below must agree: kind 0 is 3516, background is
    // 3522.
    s.kind = 0;
    s.foreground = false;
    s.sample = SampleText(0);
    Check(page, 3516, true);
    Check(page, 3522, true);
    SelectColorCell(page);
    DrawSample(page);
}

MRESULT EXPENTRY OptionsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // FALSE tells the system that the focus was not moved here.
    if (msg == WM_INITDLG) { InitOptionsPage(hwnd); return MRFROMLONG(FALSE); }
    return PageCommon(hwnd, 3100, msg, mp1, mp2);
}

MRESULT EXPENTRY ControlsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) { InitControlsPage(hwnd); return MRFROMLONG(FALSE); }
    return PageCommon(hwnd, 3200, msg, mp1, mp2);
}

MRESULT EXPENTRY MoreControlsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) { InitMoreControlsPage(hwnd); return MRFROMLONG(FALSE); }
    return PageCommon(hwnd, 3300, msg, mp1, mp2);
}

MRESULT EXPENTRY DisplayPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: InitDisplayPage(hwnd); return MRFROMLONG(FALSE);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED) OnDisplayControl(hwnd, SHORT1FROMMP(mp1));
        return 0;
    default: return PageCommon(hwnd, 3400, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY FontColorPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: InitFontColorPage(hwnd); return MRFROMLONG(FALSE);
    case WM_CONTROL: OnFontColorControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_FOCUSCHANGE:
        // The sample is drawn again when the focus moves on a visible page; the message still goes
        // on to the default handling.
        if (WinIsWindowVisible(hwnd)) DrawSample(hwnd);
        return PageCommon(hwnd, 3500, msg, mp1, mp2);
    default: return PageCommon(hwnd, 3500, msg, mp1, mp2);
    }
}
