// The port options dialog (2950): lines per page, tab size, margins in
// lines and spaces, the printer initialisation text, header, footer and
// range of port printing; every change is stored at once. And the
// "Printing" dialog (2964), the progress of a port job: it starts the port
// thread with its job, shows the page and the page count the thread
// posts, and stops the job on Cancel.
#include "shared/print/DialogControls.h"
#include "shared/print/PrintDialogData.h"
#include "shared/print/PrintJobs.h"
#include "tarncore/tarncore.h"
#include <memory>

using namespace tarncore;
using namespace tarncore::print;

namespace {

// Dialog item ids of both dialogs' controls; the four range buttons kFile, kPages, kLines and
// kBlock each stand for one range flag in the settings.
constexpr USHORT kStartPage = 1860, kEndPage = 1862, kStartLine = 1870, kEndLine = 1872, kTop = 2996, kLeft = 2997,
                 kRight = 2998, kBottom = 2999, kHeader = 2980, kInit = 2962, kFooter = 2982, kUseFileName = 1848,
                 kTimeStamp = 1850, kPageNumbers = 1852, kPageSize = 2972, kTabSize = 2994, kFile = 2952,
                 kPages = 2990, kLines = 2970, kBlock = 2986, kHelp = 2951;
// The two fields of the progress dialog: kPageShown takes the number from kPortPageMsg, kPageTotal
// the one from kPortPageCountMsg.
constexpr USHORT kPageShown = 2966, kPageTotal = 2968;

// The open port options window, or 0. It is set on WM_INITDLG and cleared both in CloseOptions and
// on WM_DESTROY, so it does not outlive the window whichever way that goes.
HWND portOptionsDialog = 0;

// Start and end of a kind are switched as a pair. Callers pass at most one true value; for a whole
// file or a block both are false and all four spins are disabled.
void EnableRangeSpins(HWND dlg, bool pages, bool lines) {
    Enable(dlg, kStartPage, pages);
    Enable(dlg, kEndPage, pages);
    Enable(dlg, kStartLine, lines);
    Enable(dlg, kEndLine, lines);
}

// Validates the stored settings before copying them, so the controls are filled from checked
// values. The local copy is not refreshed by later ChangeSettings calls, which is why the file
// name header is read back through StoredSettings.
MRESULT OnInitOptions(HWND dlg) {
    portOptionsDialog = dlg;
    ChangeSettings([](PrintSettings& s) { ValidatePrintSettings(&s); });
    PrintSettings s = StoredSettings();
    char title[96];
    std::snprintf(title, sizeof title, "Print Options - %s     [Default Font]", s.port);
    WinSetWindowText(dlg, title);
    HWND owner = WinQueryWindow(dlg, QW_OWNER);
    if (owner) CenterDialog(owner, dlg, 0, 0);
    WinSendDlgItemMsg(dlg, kHeader, EM_SETTEXTLIMIT, MPFROMSHORT(80), MPVOID);
    WinSendDlgItemMsg(dlg, kFooter, EM_SETTEXTLIMIT, MPFROMSHORT(80), MPVOID);
    WinSendDlgItemMsg(dlg, kInit, EM_SETTEXTLIMIT, MPFROMSHORT(32), MPVOID);
    // Picks one button even if several flags are set: file wins over pages, pages over block, and
    // lines is the choice when none of those three is set.
    USHORT range = s.rangeFile ? kFile : s.rangePages ? kPages : s.rangeBlock ? kBlock : kLines;
    SetChecked(dlg, range, true);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, range));
    EnableRangeSpins(dlg, range == kPages, range == kLines);
    // With the file name option on, the selected file replaces the stored header as soon as the
    // dialog opens. Without an owner or a selection the stored header becomes empty and the field
    // is left as it is.
    if (s.useFileName) {
        std::string file = owner ? FirstSelectedFile(owner) : "";
        ChangeSettings([&](PrintSettings& t) { CopyText(t.header, file, 127); });
        if (!file.empty()) WinSetDlgItemText(dlg, kHeader, StoredSettings().header);
    } else {
        WinSetDlgItemText(dlg, kHeader, s.header);
    }
    if (s.printerInit[0]) WinSetDlgItemText(dlg, kInit, s.printerInit);
    if (s.footer[0]) WinSetDlgItemText(dlg, kFooter, s.footer);
    SetChecked(dlg, kUseFileName, s.useFileName);
    SetChecked(dlg, kTimeStamp, s.timeStamp);
    SetChecked(dlg, kPageNumbers, s.pageNumbers);
    SetSpin(dlg, kStartLine, 1, 99999, 6, s.startLine);
    SetSpin(dlg, kEndLine, 1, 99999, 6, s.endLine);
    SetSpin(dlg, kStartPage, 1, 9999, 4, s.startPage);
    SetSpin(dlg, kEndPage, 1, 9999, 4, s.endPage);
    SetSpin(dlg, kTop, 0, 50, 2, s.portTopMargin);
    SetSpin(dlg, kLeft, 0, 50, 2, s.portLeftMargin);
    SetSpin(dlg, kRight, 0, 50, 2, s.portRightMargin);
    SetSpin(dlg, kBottom, 0, 50, 2, s.portBottomMargin);
    SetSpin(dlg, kPageSize, 1, 150, 3, s.pageSize);
    SetSpin(dlg, kTabSize, 2, 16, 2, s.tabSize);
    // TRUE tells Presentation Manager that the focus was set here, on the range button; FALSE
    // would let it move the focus to its own default control.
    return MRFROMLONG(TRUE);
}

// The range radio buttons: the chosen kind alone.
void ChooseRange(HWND dlg, USHORT id) {
    // The button's state is read once and drives all four flags. Choosing kPages, for example,
    // sets rangePages to 1 and the other three to 0; a button that is off clears just its own flag
    // and leaves the spins alone.
    const bool on = Checked(dlg, id);
    ChangeSettings([&](PrintSettings& s) {
        LONG* kinds[] = {&s.rangeFile, &s.rangePages, &s.rangeLines, &s.rangeBlock};
        const USHORT ids[] = {kFile, kPages, kLines, kBlock};
        for (int i = 0; i < 4; ++i)
            if (ids[i] == id) *kinds[i] = on;
            else if (on) *kinds[i] = 0;
    });
    if (!on) return;
    PrintSettings s = StoredSettings();
    // A block shows the stored line numbers in the line spins, but the call below then disables
    // them, since a block's extent is not typed here.
    if (id == kBlock) {
        WinSendDlgItemMsg(dlg, kStartLine, SPBM_SETCURRENTVALUE, MPFROMLONG(s.startLine), MPVOID);
        WinSendDlgItemMsg(dlg, kEndLine, SPBM_SETCURRENTVALUE, MPFROMLONG(s.endLine), MPVOID);
    }
    EnableRangeSpins(dlg, id == kPages, id == kLines);
}

// Stores the three text fields together, whichever of them lost the focus, so all three controls
// must still exist when this runs. OnOptionsOk therefore calls it before the window is destroyed.
void StoreFields(HWND dlg) {
    ChangeSettings([&](PrintSettings& s) {
        CopyText(s.printerInit, ItemText(dlg, kInit, 79), 79);
        CopyText(s.header, ItemText(dlg, kHeader, 79), 79);
        CopyText(s.footer, ItemText(dlg, kFooter, 79), 79);
    });
}

// Handles notifications by control id and then by code, since the same control sends several
// codes. Margins, page size and tab size have no case here; their values reach the settings
// through OnOptionsOk.
MRESULT OnOptionsControl(HWND dlg, USHORT id, USHORT code) {
    switch (id) {
        case kUseFileName:
            if (code != BN_CLICKED) break;
            ChangeSettings([&](PrintSettings& s) { s.useFileName = Checked(dlg, id); });
            // Just the visible header changes here. The stored header follows when StoreFields
            // next runs, on loss of focus of a text field or on OK.
            if (Checked(dlg, id)) {
                HWND owner = WinQueryWindow(dlg, QW_OWNER);
                WinSetDlgItemText(dlg, kHeader, owner ? FirstSelectedFile(owner).c_str() : "");
            } else {
                WinSetDlgItemText(dlg, kHeader, "");
            }
            break;
        case kTimeStamp:
            if (code == BN_CLICKED) ChangeSettings([&](PrintSettings& s) { s.timeStamp = Checked(dlg, id); });
            break;
        case kPageNumbers:
            if (code == BN_CLICKED) ChangeSettings([&](PrintSettings& s) { s.pageNumbers = Checked(dlg, id); });
            break;
        case kStartPage: case kEndPage: case kStartLine: case kEndLine:
            // The value is stored when spinning ends, not at each step. A number typed without
            // spinning is picked up by OnOptionsOk.
            if (code != SPBN_ENDSPIN) break;
            ChangeSettings([&](PrintSettings& s) {
                LONG v = SpinValue(dlg, id);
                (id == kStartPage ? s.startPage : id == kEndPage ? s.endPage : id == kStartLine ? s.startLine : s.endLine) = v;
            });
            break;
        case kFile: case kPages: case kLines: case kBlock:
            if (code == BN_CLICKED) ChooseRange(dlg, id);
            break;
        default: break;
    }
    // This test stands outside the switch because the text fields have no case of their own. The
    // spins are then set again from the stored range flags.
    if (code == EN_KILLFOCUS && (id == kInit || id == kHeader || id == kFooter)) {
        StoreFields(dlg);
        PrintSettings s = StoredSettings();
        EnableRangeSpins(dlg, s.rangePages, s.rangeLines);
    }
    return 0;
}

// Both references are cleared only if they still name this window, so closing an old dialog cannot
// wipe the handle of a newer one. They are cleared before the window is destroyed, so nobody finds
// a dead handle in between.
void CloseOptions(HWND dlg) {
    if (PrintDialogData* d = OwnerPrintDialog(dlg); d && d->setupDialog == dlg) d->setupDialog = 0;
    if (portOptionsDialog == dlg) portOptionsDialog = 0;
    WinDestroyWindow(dlg);
}

// All spins and check boxes go into one ChangeSettings call. The controls are read inside it, so
// CloseOptions has to come last.
void OnOptionsOk(HWND dlg) {
    ChangeSettings([&](PrintSettings& s) {
        s.startPage = SpinValue(dlg, kStartPage);
        s.endPage = SpinValue(dlg, kEndPage);
        s.startLine = SpinValue(dlg, kStartLine);
        s.endLine = SpinValue(dlg, kEndLine);
        s.useFileName = Checked(dlg, kUseFileName);
        s.timeStamp = Checked(dlg, kTimeStamp);
        s.pageNumbers = Checked(dlg, kPageNumbers);
        s.portTopMargin = SpinValue(dlg, kTop);
        s.portLeftMargin = SpinValue(dlg, kLeft);
        s.portRightMargin = SpinValue(dlg, kRight);
        s.portBottomMargin = SpinValue(dlg, kBottom);
        s.pageSize = SpinValue(dlg, kPageSize);
        s.tabSize = SpinValue(dlg, kTabSize);
    });
    StoreFields(dlg);
    CloseOptions(dlg);
}

MRESULT OnOptionsCommand(HWND dlg, USHORT command) {
    switch (command) {
        case DID_OK: OnOptionsOk(dlg); return 0;
        // Leaving this way skips OnOptionsOk, but it does not undo anything: what OnOptionsControl
        // has already stored stays stored.
        case DID_CANCEL: case 21002: case SC_CLOSE:
            PortPrintStop().store(true);  // a port job that prints stops before its next page
            CloseOptions(dlg);
            return 0;
        case kHelp: DisplayHelpPanel(kHelp); return 0;
        // Other commands end here with 0 instead of going to WinDefDlgProc, whose default for
        // WM_COMMAND is to dismiss the dialog.
        default: return 0;
    }
}

// --- the "Printing" dialog -------------------------------------------------

std::atomic<HWND> progressDialog{0};

// Per-window state, kept in the QWL_USER window word and deleted on WM_DESTROY. The flag is shared
// with the job, so the port thread can still test it after the dialog and this struct are gone.
struct ProgressState {
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

// The state is attached before the job is looked at, so cancelling and destroying work even for a
// dialog created without a job.
MRESULT OnInitProgress(HWND dlg, PortJob* job) {
    progressDialog = dlg;
    auto* state = new ProgressState;
    WinSetWindowPtr(dlg, QWL_USER, state);
    if (!job) return MRFROMLONG(FALSE);
    // The dialog takes over the raw pointer from the creation parameter; the caller must not
    // delete it. From here the job is either moved into the thread or freed on the way out.
    std::unique_ptr<PortJob> owned(job);
    if (owned->settings.fromEditor) WinShowWindow(dlg, TRUE);
    // Flag and window handle must be in the job before StartPortThread, because the job is moved
    // away there and the thread may use both at once.
    owned->cancelled = state->cancelled;
    owned->progressDialog = dlg;
    if (!StartPortThread(std::move(owned))) {
        // Without its thread the dialog has nothing to show.
        MsgBox(8008, "Printer thread", 8830, 0x47, TRUE);
        progressDialog = 0;
        // Posted rather than destroyed directly: the window is still being created while
        // WM_INITDLG runs. The message arrives later and ends in OnProgressCancel.
        WinPostMsg(dlg, WM_CLOSE, MPVOID, MPVOID);
    }
    return MRFROMLONG(FALSE);
}

// Raises two flags, the one of this job and the common PortPrintStop. It must do so before
// WinDestroyWindow, since WM_DESTROY deletes the state that leads to the job's flag.
void OnProgressCancel(HWND dlg) {
    ChangeSettings([](PrintSettings& s) { s.fromEditor = 0; });
    if (auto* state = static_cast<ProgressState*>(WinQueryWindowPtr(dlg, QWL_USER))) state->cancelled->store(true);
    PortPrintStop().store(true);
    HWND self = dlg;
    // Clears the global handle only if it still holds this window; after a failed thread start it
    // is already 0 and the exchange does nothing.
    progressDialog.compare_exchange_strong(self, 0);
    WinDestroyWindow(dlg);
}

void ShowNumber(HWND dlg, USHORT id, MPARAM mp1) { WinSetDlgItemText(dlg, id, std::to_string(LONGFROMMP(mp1)).c_str()); }

}  // namespace

namespace tarncore::print {

// One flag for the whole process, created on first use. Being atomic, it can be set by a dialog
// and polled by a printing thread without a lock.
std::atomic<bool>& PortPrintStop() {
    static std::atomic<bool> stop{false};
    return stop;
}

HWND PortOptionsDialog() { return portOptionsDialog; }
HWND ProgressDialog() { return progressDialog.load(); }

MRESULT EXPENTRY PortOptionsDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitOptions(dlg);
        case WM_CONTROL: return OnOptionsControl(dlg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        case WM_COMMAND: return OnOptionsCommand(dlg, SHORT1FROMMP(mp1));
        case WM_SYSCOMMAND:
            if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnOptionsCommand(dlg, SC_CLOSE);
            break;
        case WM_CLOSE: return OnOptionsCommand(dlg, SC_CLOSE);
        case WM_HELP: DisplayHelpPanel(kHelp); return 0;
        case WM_DESTROY: if (portOptionsDialog == dlg) portOptionsDialog = 0; break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// On WM_INITDLG mp2 carries the PortJob given at creation. The two page messages carry their
// number in mp1, so the thread can post them without sharing memory with the window.
MRESULT EXPENTRY PrintProgressDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitProgress(dlg, static_cast<PortJob*>(PVOIDFROMMP(mp2)));
        case kPortPageMsg: ShowNumber(dlg, kPageShown, mp1); return 0;
        case kPortPageCountMsg: ShowNumber(dlg, kPageTotal, mp1); return 0;
        case WM_COMMAND: if (SHORT1FROMMP(mp1) == DID_CANCEL) OnProgressCancel(dlg); return 0;
        case WM_CLOSE: OnProgressCancel(dlg); return 0;
        // The pointer is reset after the delete, so a later message cannot reach freed state;
        // deleting a null pointer is harmless if none was attached.
        case WM_DESTROY:
            delete static_cast<ProgressState*>(WinQueryWindowPtr(dlg, QWL_USER));
            WinSetWindowPtr(dlg, QWL_USER, nullptr);
            break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}

}  // namespace tarncore::print
