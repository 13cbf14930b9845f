/*
 * Runs the print options dialog: it fills the controls from the stored print settings and writes
 * most changes back as soon as a control reports them, so closing without OK undoes nothing
 * already stored. `PageSetupDlgProc` passes messages to `OnInit`, `OnControl` and `OnCommand`,
 * which share the owner's `PrintDialogData` (queues, forms, working margins) and a small state
 * block kept in the dialog's window words. Margins are shown through `SetMarginControls`, which
 * reads the stored unit flags, so those flags must be stored before it is called. OK gathers what
 * the controls still hold.
 */
#include "shared/print/PageSetup.h"
#include "shared/print/DialogControls.h"
#include "tarncore/tarncore.h"
#include <cmath>
#include <cstring>

using namespace tarncore;
using namespace tarncore::print;

namespace {

// `kHelp` serves twice: as the id of the help button and as the number of the help panel.
constexpr USHORT kStartPage = 1860, kEndPage = 1862, kTop = 1828, kLeft = 1824, kRight = 1826, kBottom = 1830,
                 kStartLine = 1870, kEndLine = 1872, kHeader = 1832, kFooter = 1834, kForms = 1846,
                 kUseFileName = 1848, kLineNumbers = 1842, kTimeStamp = 1850, kPageNumbers = 1852, kWrap = 1874,
                 kUnitsPrinter = 1876, kUnitsInch = 1856, kUnitsMm = 1858, kFile = 1878, kPages = 1880,
                 kLines = 1882, kBlock = 1884, kJobProperties = 1853, kHelp = 1854, kFormState = 1838,
                 kHeaderFontShown = 1899;
constexpr USHORT kMarginIds[4] = {kLeft, kRight, kTop, kBottom};  // in the order of workMargins

// What each margin field showed when the margins were last shown: an
// untouched field keeps its exact value at OK.
struct PageSetupState {
    // False while `OnInit` sets the first texts and checks. Header, footer and unit notifications
    // are ignored until then, so half-filled controls cannot overwrite the stored settings.
    bool ready = false;
    std::string shown[4];
};

// Null before `OnInit` has stored the block and again after WM_DESTROY, so callers that use its
// fields test it first.
PageSetupState* StateOf(HWND dlg) { return static_cast<PageSetupState*>(WinQueryWindowPtr(dlg, QWL_USER)); }

// The result points into the caller's `s` and lives no longer than it. Index 0 to 3 follows the
// order left, right, top, bottom, as in `kMarginIds`.
double* StoredMargin(PrintSettings& s, int i) {
    double* m[4] = {&s.leftMargin, &s.rightMargin, &s.topMargin, &s.bottomMargin};
    return m[i];
}

// Clip limits count from the form's left and bottom edges, in millimetres, so the right and top
// margins are what remains of the size: `cx` 210 with `xRightClip` 205 gives a right margin of 5.
void FormMargins(const HCINFO& f, double out[4]) {
    out[0] = f.xLeftClip;
    out[1] = f.cx - f.xRightClip;
    out[2] = f.cy - f.yTopClip;
    out[3] = f.yBottomClip;
}

std::string HeaderFontText() {
    IniData* ini = tw::Ini();
    static const BYTE none[sizeof(PrnFont)] = {};
    PrnFont f = LoadPrnFont(ini ? ini->PrnFontHeader : none);
    char text[64];
    // Decipoints are tenths of a point and the division drops the rest: 125 shows as 12. A long
    // face name is cut to fit the buffer.
    std::snprintf(text, sizeof text, "[%d.%s]", int(f.decipoints / 10), f.faceName);
    return text;
}

// Decides from the stored settings, not from the controls, so a change must be stored before this
// is called.
void ShowHeaderFontState(HWND dlg) {
    PrintSettings s = StoredSettings();
    Enable(dlg, kHeaderFontShown, s.header[0] || s.footer[0] || s.timeStamp);
}

// Stores both texts even when one changed, then refreshes the header font field, which depends on
// either being non-empty.
void StoreHeaderFooter(HWND dlg) {
    ChangeSettings([&](PrintSettings& s) {
        CopyText(s.header, ItemText(dlg, kHeader, 127), 127);
        CopyText(s.footer, ItemText(dlg, kFooter, 127), 127);
    });
    ShowHeaderFontState(dlg);
}

void EnableSpins(HWND dlg, bool pages, bool lines) {
    Enable(dlg, kStartPage, pages);
    Enable(dlg, kEndPage, pages);
    Enable(dlg, kStartLine, lines);
    Enable(dlg, kEndLine, lines);
}

// Being current is tested first, so a form that is also selectable still shows green. Of the
// others, which share one text, selectable forms are yellow and the rest red.
void ShowFormState(HWND dlg, const HCINFO& form) {
    ULONG black = 0x000000, colour;
    const char* text;
    if (form.flAttributes & HCAPS_CURRENT) {
        text = "Current form";
        colour = 0x00FF00;
    } else {
        text = "Form selectable in Job Properties";
        colour = form.flAttributes & HCAPS_SELECTABLE ? 0xFFFF00 : 0xFF0000;
    }
    HWND state = WinWindowFromID(dlg, kFormState);
    WinSetPresParam(state, PP_BACKGROUNDCOLOR, sizeof black, &black);
    WinSetPresParam(state, PP_FOREGROUNDCOLOR, sizeof colour, &colour);
    WinSetWindowText(state, text);
}

// No print dialog and no current form both give an empty result, so callers need a single test
// before they touch margins.
std::optional<HCINFO> FormOf(const PrintDialogData* d) { return d ? d->CurrentForm() : std::nullopt; }

MRESULT OnInit(HWND dlg) {
    auto* state = new PageSetupState;
    // Attached before the early return below, so that WM_DESTROY frees the block on that path too.
    WinSetWindowPtr(dlg, QWL_USER, state);
    PrintDialogData* d = OwnerPrintDialog(dlg);
    if (!d) return MRFROMLONG(FALSE);  // opened without a print dialog: nothing to fill
    WinSendDlgItemMsg(dlg, kHeader, EM_SETTEXTLIMIT, MPFROMSHORT(128), MPVOID);
    WinSendDlgItemMsg(dlg, kFooter, EM_SETTEXTLIMIT, MPFROMSHORT(128), MPVOID);
    // Must come before the margins are shown: `FormOf` finds the current form among the forms read
    // here.
    GetForms(dlg, *d);
    PrintSettings s = StoredSettings();
    WinSetDlgItemText(dlg, kHeader, s.header);
    WinSetDlgItemText(dlg, kFooter, s.footer);
    SetChecked(dlg, kUseFileName, s.useFileName);
    SetChecked(dlg, kLineNumbers, s.lineNumbers);
    SetChecked(dlg, kTimeStamp, s.timeStamp);
    SetChecked(dlg, kPageNumbers, s.pageNumbers);
    SetChecked(dlg, kWrap, s.wrapLines);
    // Exactly one unit is ticked even if several flags are stored: printer wins over millimetres,
    // millimetres over inches, and millimetres stand in when none is set.
    SetChecked(dlg, s.unitsPrinter ? kUnitsPrinter : s.unitsMm ? kUnitsMm : s.unitsInch ? kUnitsInch : kUnitsMm, true);
    // A block range is stored with `rangeLines` set as well, so lines are ticked only while
    // `rangeBlock` is clear.
    SetChecked(dlg, s.rangeFile ? kFile : s.rangePages ? kPages : s.rangeLines && !s.rangeBlock ? kLines : kBlock, true);
    state->ready = true;
    // No conversion here, because the stored margins are already in the stored unit. Without a
    // current form the margin fields are left unfilled.
    if (auto form = FormOf(d)) SetMarginControls(dlg, &*form, FALSE, TRUE);
    if (s.blockLines) ChangeSettings([](PrintSettings& t) { t.startPage = 1, t.endPage = 9999; });
    // Read again because the line above may have reset the page range, which the older copy would
    // not show.
    s = StoredSettings();
    SetSpin(dlg, kStartPage, 1, 9999, 4, s.startPage);
    SetSpin(dlg, kEndPage, 1, 9999, 4, s.endPage);
    // A stored zero means no line was set and is shown as the full range, 1 to 99999.
    SetSpin(dlg, kStartLine, 1, 99999, 5, s.startLine ? s.startLine : 1);
    SetSpin(dlg, kEndLine, 1, 99999, 5, s.endLine ? s.endLine : 99999);
    if (s.useFileName) {
        WinSetDlgItemText(dlg, kHeader, FirstSelectedFile(WinQueryWindow(dlg, QW_OWNER)).c_str());
        WinSendDlgItemMsg(dlg, kHeader, EM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID);
    }
    if (HWND owner = WinQueryWindow(dlg, QW_OWNER)) CenterDialog(owner, dlg, 0, 0);
    if (d->multiSelection || s.rangeFile) EnableSpins(dlg, false, false);
    else EnableSpins(dlg, s.rangePages && !s.rangeBlock, s.rangeLines && !s.rangeBlock);
    // Several selected files can only be printed whole, so the other range buttons are disabled.
    if (d->multiSelection) {
        for (USHORT id : {kPages, kLines, kBlock}) Enable(dlg, id, false);
        SetChecked(dlg, kFile, true);
    }
    // Outside the editor there is no marked block, so a range left from an earlier print is
    // replaced by the whole file.
    if (!s.fromEditor) {
        ChangeSettings([](PrintSettings& t) {
            t.startLine = 1, t.endLine = 99999, t.blockLines = 0;
            t.rangeFile = 1, t.rangePages = t.rangeLines = t.rangeBlock = 0;
        });
        if (!d->multiSelection) SetChecked(dlg, kFile, true), EnableSpins(dlg, false, false);
        Enable(dlg, kBlock, false);
    }
    // Needs a fresh read, since the step above may just have cleared `blockLines`.
    if (!StoredSettings().blockLines) Enable(dlg, kBlock, false);
    IniData* ini = tw::Ini();
    static const BYTE none[sizeof(PrnFont)] = {};
    PrnFont text = LoadPrnFont(ini ? ini->PrnFontText : none);
    char title[400];
    std::snprintf(title, sizeof title, "Print Options    [%s]   [%d.%s]", s.printer, int(text.decipoints / 10), text.faceName);
    // Replaces the title with the form name that `FillFormsList` set earlier.
    WinSetWindowText(dlg, title);
    WinSetDlgItemText(dlg, kHeaderFontShown, HeaderFontText().c_str());
    ShowHeaderFontState(dlg);
    return MRFROMLONG(FALSE);
}

// The printer unit leaves the inch or millimetre flag standing, which remembers the unit of the
// stored margins. Choosing inches or millimetres clears the other two flags and may convert the
// margins.
void OnUnits(HWND dlg, USHORT id) {
    PageSetupState* state = StateOf(dlg);
    PrintDialogData* d = OwnerPrintDialog(dlg);
    if (!state || !state->ready || !d) return;
    const bool on = Checked(dlg, id);
    auto form = FormOf(d);
    if (id == kUnitsPrinter) {
        ChangeSettings([&](PrintSettings& s) {
            s.unitsPrinter = on;
            // Saved before `SetMarginControls` overwrites the working margins with the form's, so
            // they can return when the user goes back to an own unit.
            if (form && on && (s.unitsInch || s.unitsMm))
                for (int i = 0; i < 4; ++i) *StoredMargin(s, i) = d->workMargins[i];  // the user's values stay
        });
        if (form && on) SetMarginControls(dlg, &*form, FALSE, TRUE);
        return;
    }
    // Taken before the flags change, because whether to convert depends on the unit that was set
    // until now.
    PrintSettings before = StoredSettings();
    const bool inch = id == kUnitsInch;
    const bool wasOff = inch ? !before.unitsInch : !before.unitsMm;
    const bool otherWasSet = inch ? before.unitsMm : before.unitsInch;
    ChangeSettings([&](PrintSettings& s) { (inch ? s.unitsInch : s.unitsMm) = on; });
    if (!form || !on) return;
    // Must be done before the margins are shown: a leftover `unitsPrinter` would bring the form's
    // margins, and with both other flags set the conversion would take the millimetre branch.
    ChangeSettings([&](PrintSettings& s) {
        s.unitsPrinter = 0;
        if (otherWasSet) (inch ? s.unitsMm : s.unitsInch) = 0;
    });
    // Going from millimetres to inches converts 25 to about 0.98. Choosing inches again, with the
    // flag already on, passes FALSE, so the value is not divided twice.
    SetMarginControls(dlg, &*form, otherWasSet ? TRUE : BOOL(wasOff), TRUE);
}

void OnRange(HWND dlg, USHORT id) {
    const bool on = Checked(dlg, id);
    ChangeSettings([&](PrintSettings& s) {
        switch (id) {
            case kFile: s.rangeFile = on; if (on) s.rangePages = s.rangeLines = s.rangeBlock = 0; break;
            case kPages: s.rangePages = on; if (on) s.rangeFile = s.rangeLines = s.rangeBlock = 0; break;
            case kLines: s.rangeLines = on; if (on) s.rangeFile = s.rangePages = s.rangeBlock = 0; break;
            // A block counts as a line range too, so code that tells the two apart has to look at
            // `rangeBlock` first.
            case kBlock: s.rangeBlock = on; if (on) s.rangeFile = s.rangePages = 0, s.rangeLines = 1; break;
        }
    });
    if (!on) return;
    // The block's lines are shown for information; the call below keeps the line fields disabled,
    // as only `kLines` enables them.
    if (id == kBlock) {
        PrintSettings s = StoredSettings();
        WinSendDlgItemMsg(dlg, kStartLine, SPBM_SETCURRENTVALUE, MPFROMLONG(s.startLine), MPVOID);
        WinSendDlgItemMsg(dlg, kEndLine, SPBM_SETCURRENTVALUE, MPFROMLONG(s.endLine), MPVOID);
    }
    EnableSpins(dlg, id == kPages, id == kLines);
}

// `id` must be one of the four margin ids, since the search loop has no other end.
void OnMarginSpun(HWND dlg, USHORT id) {
    PrintDialogData* d = OwnerPrintDialog(dlg);
    PageSetupState* state = StateOf(dlg);
    if (!d || !state) return;
    int i = 0;
    while (kMarginIds[i] != id) ++i;
    // Four characters are enough for the values offered, such as "3.95" or "100".
    std::string text = SpinText(dlg, id).substr(0, 4);
    double value = std::atof(text.c_str());
    d->workMargins[i] = value;
    // Remembering the new text makes OK treat the field as untouched, which is right because its
    // value is kept here.
    state->shown[i] = SpinText(dlg, id);
    ChangeSettings([&](PrintSettings& s) {
        // In printer units the stored margins are the user's own and must not be replaced by the
        // form's.
        if (!s.unitsPrinter) *StoredMargin(s, i) = value;
    });
}

MRESULT OnControl(HWND dlg, USHORT id, USHORT code) {
    PageSetupState* state = StateOf(dlg);
    const bool ready = state && state->ready;
    switch (id) {
        case kLeft: case kRight: case kTop: case kBottom:
            if (code == SPBN_ENDSPIN) OnMarginSpun(dlg, id);
            break;
        case kStartPage: case kEndPage: case kStartLine: case kEndLine:
            if (code != SPBN_ENDSPIN) break;
            ChangeSettings([&](PrintSettings& s) {
                LONG v = SpinValue(dlg, id);
                (id == kStartPage ? s.startPage : id == kEndPage ? s.endPage : id == kStartLine ? s.startLine : s.endLine) = v;
            });
            break;
        case kLineNumbers: case kPageNumbers: case kWrap:
            if (code != BN_CLICKED) break;
            ChangeSettings([&](PrintSettings& s) {
                (id == kLineNumbers ? s.lineNumbers : id == kPageNumbers ? s.pageNumbers : s.wrapLines) = Checked(dlg, id);
            });
            break;
        case kUseFileName:
            if (code == BN_CLICKED) {
                const bool on = Checked(dlg, id);
                ChangeSettings([&](PrintSettings& s) { s.useFileName = on; });
                WinSetDlgItemText(dlg, kHeader, on ? FirstSelectedFile(WinQueryWindow(dlg, QW_OWNER)).c_str() : "");
                WinSendDlgItemMsg(dlg, kHeader, EM_SETREADONLY, MPFROMSHORT(on), MPVOID);
            }
            // Runs after the text was replaced or emptied, so the stored header matches what the
            // field shows.
            ChangeSettings([&](PrintSettings& s) { CopyText(s.header, ItemText(dlg, kHeader, 127), 127); });
            ShowHeaderFontState(dlg);
            break;
        case kTimeStamp:
            if (code == BN_CLICKED) ChangeSettings([&](PrintSettings& s) { s.timeStamp = Checked(dlg, id); });
            StoreHeaderFooter(dlg);
            break;
        case kUnitsPrinter: case kUnitsInch: case kUnitsMm:
            if (code == BN_CLICKED) OnUnits(dlg, id);
            break;
        case kFile: case kPages: case kLines: case kBlock:
            if (code == BN_CLICKED) OnRange(dlg, id);
            break;
        case kForms:
            if (code == CBN_LBSELECT || code == LN_SELECT)
                if (PrintDialogData* d = OwnerPrintDialog(dlg); d && !d->forms.empty()) {
                    // List positions equal indexes into `forms`, as `FillFormsList` adds them in
                    // order. A negative answer means no selection. Picking a form only shows its
                    // state; the current form and the margins stay.
                    SHORT at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, kForms, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
                    if (at >= 0 && size_t(at) < d->forms.size()) ShowFormState(dlg, d->forms[size_t(at)]);
                }
            break;
        case kHeader: case kFooter:
            if (ready && (code == EN_KILLFOCUS || code == EN_CHANGE)) StoreHeaderFooter(dlg);
            break;
        default: break;
    }
    return 0;
}

// The owner's reference is cleared only if it names this dialog, and before the window goes, since
// the owner is found through it. The state block is freed during the destruction, so callers must
// not use it afterwards.
void Close(HWND dlg) {
    if (PrintDialogData* d = OwnerPrintDialog(dlg); d && d->setupDialog == dlg) d->setupDialog = 0;
    WinDestroyWindow(dlg);
}

void OnOk(HWND dlg) {
    PrintDialogData* d = OwnerPrintDialog(dlg);
    PageSetupState* state = StateOf(dlg);
    PrintSettings s = StoredSettings();
    // With printer units the margin fields show the form's values, so the stored margins are left
    // alone.
    if (d && state && !s.unitsPrinter) {
        for (int i = 0; i < 4; ++i) {
            // The shown text can be coarser than the value: 0.98 inch shows as 0.95. Comparing
            // texts keeps 0.98 unless the user changed the field.
            std::string text = SpinText(dlg, kMarginIds[i]);
            if (text == state->shown[i]) continue;  // untouched: the value as it is, not the shown step
            // In inches the spin button holds a list of texts and its text is parsed; in
            // millimetres its number is read directly.
            d->workMargins[i] = s.unitsInch ? std::atof(text.c_str()) : double(SpinValue(dlg, kMarginIds[i]));
        }
        ChangeSettings([&](PrintSettings& t) {
            for (int i = 0; i < 4; ++i) *StoredMargin(t, i) = d->workMargins[i];
        });
    }
    // Picks up values typed without a closing spin notification. Unit and range flags are absent
    // because their clicks have stored them already.
    ChangeSettings([&](PrintSettings& t) {
        t.startPage = SpinValue(dlg, kStartPage);
        t.endPage = SpinValue(dlg, kEndPage);
        t.startLine = SpinValue(dlg, kStartLine);
        t.endLine = SpinValue(dlg, kEndLine);
        CopyText(t.header, ItemText(dlg, kHeader, 127), 127);
        CopyText(t.footer, ItemText(dlg, kFooter, 127), 127);
        t.useFileName = Checked(dlg, kUseFileName);
        t.lineNumbers = Checked(dlg, kLineNumbers);
        t.timeStamp = Checked(dlg, kTimeStamp);
        t.pageNumbers = Checked(dlg, kPageNumbers);
        t.wrapLines = Checked(dlg, kWrap);
    });
    Close(dlg);
}

void OnJobProperties(HWND dlg) {
    PrintDialogData* d = OwnerPrintDialog(dlg);
    if (!d || !d->SelectedQueue()) return;
    Queue& q = d->queues[size_t(d->selected)];
    std::string driver = q.driverName, device;
    // "DRIVER.Device" is split at the first dot. Without a dot, or with one in front, the whole
    // name stays the driver and the device is empty.
    if (size_t dot = driver.find('.'); dot != std::string::npos && dot > 0) {
        device = driver.substr(dot + 1);
        driver.resize(dot);
    }
    // `q` refers to the queue in the shared data, so the shortening to the first printer name
    // lasts beyond this call.
    if (size_t comma = q.printers.find(','); comma != std::string::npos) q.printers.resize(comma);
    // Data shorter than the fixed part of DRIVDATA has no complete header for the driver to read,
    // so the job properties are then not shown.
    if (q.driverData.size() >= DRIVDATA_FIXED)
        DevPostDeviceModes(0, reinterpret_cast<PDRIVDATA>(q.driverData.data()), driver.c_str(), device.c_str(),
                           q.printers.empty() ? q.name.c_str() : q.printers.c_str(), DPDM_POSTJOBPROP);
    // The open context was made with the earlier driver data; it is closed and opened again so
    // that forms and margins follow the new job properties. If that fails, the dialog closes.
    CloseInfoContext(*d);
    if (!OpenInfoContext(*d, dlg)) return Close(dlg);
    GetForms(dlg, *d);
    if (auto form = FormOf(d)) SetMarginControls(dlg, &*form, FALSE, TRUE);
}

// Unknown commands are answered here too, because the default dialog procedure would dismiss the
// dialog on WM_COMMAND.
MRESULT OnCommand(HWND dlg, USHORT command) {
    switch (command) {
        case DID_OK: OnOk(dlg); return 0;
        case DID_CANCEL: case 21002: case SC_CLOSE: Close(dlg); return 0;  // the controls' changes stay
        case kJobProperties: OnJobProperties(dlg); return 0;
        case kHelp: DisplayHelpPanel(kHelp); return 0;
        default: return 0;
    }
}

}  // namespace

namespace tarncore::print {

// Builds 81 texts in steps of 0.05 on the first call and returns the same static array afterwards.
const char* const* InchTexts() {
    static const auto texts = [] {
        static char storage[81][8];
        static const char* pointers[81];
        for (int i = 0; i <= 80; ++i) {
            // Twenty steps make an inch: entry 19 gives 0 and 95, "0.95"; entry 20 gives "1.00".
            std::snprintf(storage[i], sizeof storage[i], "%d.%02d", i / 20, i % 20 * 5);
            pointers[i] = storage[i];
        }
        return pointers;
    }();
    return texts;
}

// Finds the last entry not above the value: 0.98 stops at "1.00", entry 20, and returns 19. It
// returns -1 when no suitable entry is found. Comparing as text matches numeric order only with
// one digit before the point.
LONG InchEntry(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", inches);
    for (LONG i = 0; i < 80; ++i)
        if (std::strcmp(InchTexts()[i], text) > 0) return i - 1;
    return -1;
}

void SetMarginControls(HWND dlg, const HCINFO* form, BOOL convert, BOOL ready) {
    PrintDialogData* d = OwnerPrintDialog(dlg);
    if (!dlg || !form || !ready || !d) return;
    PrintSettings s = StoredSettings();
    // A form without a height carries no usable size, so the stored margins are shown even in
    // printer units.
    const bool fromForm = s.unitsPrinter && form->cy != 0;
    if (fromForm) FormMargins(*form, d->workMargins);
    else
        for (int i = 0; i < 4; ++i) d->workMargins[i] = *StoredMargin(s, i);
    for (USHORT id : kMarginIds) Enable(dlg, id, !fromForm);
    if (convert) {
        // The flags already name the new unit, so the values are still in the old one: 1 inch
        // becomes 25 millimetres, rounded. Inches are not rounded, which keeps 25 millimetres as
        // 0.984.
        for (double& m : d->workMargins) m = s.unitsMm ? std::round(m * 25.4) : s.unitsInch ? m / 25.4 : m;
        ChangeSettings([&](PrintSettings& t) {
            for (int i = 0; i < 4; ++i) *StoredMargin(t, i) = d->workMargins[i];
        });
    }
    // Form margins are in millimetres whatever unit flag is stored.
    d->workMarginsInInches = s.unitsInch && !fromForm;
    PageSetupState* state = StateOf(dlg);
    for (int i = 0; i < 4; ++i) {
        const USHORT id = kMarginIds[i];
        if (s.unitsInch && !s.unitsPrinter) {
            // The spin button now steps through texts, so its current value is an entry index, not
            // a measure.
            WinSendDlgItemMsg(dlg, id, SPBM_SETARRAY, MPFROMP(InchTexts()), MPFROMLONG(80));
            LONG entry = InchEntry(d->workMargins[i]);
            if (entry >= 0) WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(entry), MPVOID);
        } else {
            // Setting limits returns the button to plain numbers from 0 to 100; a margin of 12.7
            // shows as 13.
            WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
            WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(std::lround(d->workMargins[i])), MPVOID);
        }
        // Reads back what the button really shows, which is the text `OnOk` compares with.
        if (state) state->shown[i] = SpinText(dlg, id);
    }
}

// With no dialog, only the form data is refreshed.
void GetForms(HWND dlg, PrintDialogData& d) {
    ReadForms(d);
    if (dlg) FillFormsList(dlg, d);
}

void FillFormsList(HWND dlg, const PrintDialogData& d) {
    HWND list = dlg ? WinWindowFromID(dlg, kForms) : 0;
    if (!list) return;
    // Painting is held back while the list is refilled and must be switched on again at the end.
    WinEnableWindowUpdate(list, FALSE);
    WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
    for (size_t i = 0; i < d.forms.size(); ++i) {
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d.forms[i].szFormname));
        if (d.forms[i].flAttributes & HCAPS_CURRENT) {
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(SHORT(i)), MPFROMSHORT(TRUE));
            char title[96];
            std::snprintf(title, sizeof title, "Print Options    [Current form - %s]", d.forms[i].szFormname);
            WinSetWindowText(dlg, title);
            ShowFormState(dlg, d.forms[i]);
        }
    }
    WinEnableWindowUpdate(list, TRUE);
}

MRESULT EXPENTRY PageSetupDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInit(dlg);
        case WM_CONTROL: return OnControl(dlg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        case WM_COMMAND: return OnCommand(dlg, SHORT1FROMMP(mp1));
        case WM_SYSCOMMAND:
            // Other system commands, such as moving the window, go on to the default procedure.
            if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnCommand(dlg, SC_CLOSE);
            break;
        case WM_CLOSE: return OnCommand(dlg, SC_CLOSE);
        case WM_HELP: DisplayHelpPanel(kHelp); return 0;
        case WM_DESTROY:
            delete StateOf(dlg);
            // Cleared after the delete so that a later message finds no state instead of a freed
            // block.
            WinSetWindowPtr(dlg, QWL_USER, nullptr);
            break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}

}  // namespace tarncore::print
