// The print dialog (1800): the queues and the ports LPT1-LPT3, the printer
// fonts for the text and for the header and footer, the files to print,
// the number of copies; Setup opens Page Setup for a queue or the port
// options for a port; Print hands a job to the spool thread (a queue) or
// to the "Printing" dialog, which runs the port thread (a port), and
// closes the dialog. Loaded modeless with a PRINTREQUEST; one dialog at a
// time.
#include "shared/print/DialogControls.h"
#include "shared/print/PageSetup.h"
#include "shared/print/PrintDialogData.h"
#include "shared/print/PrintJobs.h"
#include "tarncore/PrintRequest.h"
#include "tarncore/tarncore.h"
#include "os2/errors.h"
#include "os2/pmspl.h"
#include <algorithm>
#include <cstring>

using namespace tarncore;
using namespace tarncore::print;

namespace {

// Caps both the files taken over from a request and the files read back from the list selection.
constexpr size_t kMaxFiles = 50;
const char* const kPorts[] = {"LPT1", "LPT2", "LPT3"};

// Set in OnInitDlg and cleared when the dialog goes. OwnerPrintDialog and FirstSelectedFile
// compare a handle with it before reading the window pointer, so no other window's pointer is
// taken for a PrintDialogData.
HWND openPrintDialog = 0;  // the dialog thread's only

// Null until OnInitDlg has stored the data and again after OnDestroy, so message handlers test it
// first.
PrintDialogData* DataOf(HWND dlg) { return static_cast<PrintDialogData*>(WinQueryWindowPtr(dlg, QWL_USER)); }

void Warn(const std::string& text) {
    if (AppData* app = tw::App()) {
        std::snprintf(app->szWarn, sizeof app->szWarn, "%s", text.c_str());
        PostWarnMsg(0, TRUE);
    }
}
HMODULE CoreModule() { return tw::G().hmod.load(); }

// The spooler's queues, sorted by what the list shows.
std::vector<Queue> ReadQueues() {
    std::vector<Queue> queues;
    ULONG returned = 0, total = 0, needed = 0;
    // The first call passes no buffer and only asks for the size; the "too small" and "more data"
    // codes are therefore the expected answers.
    SPLERR rc = SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if ((rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA && rc != NO_ERROR) || needed == 0) {
        return queues;
    }
    std::vector<char> buffer(needed);
    // A failure here gives an empty list, and the dialog then offers the ports alone.
    if ((rc = SplEnumQueue(nullptr, 3, buffer.data(), needed, &returned, &total, &needed, nullptr)) != NO_ERROR) {
        return queues;
    }
    // The records' strings and driver data lie in this same buffer, so everything kept is copied
    // into Queue before the buffer goes.
    auto* q = reinterpret_cast<PRQINFO3*>(buffer.data());
    for (ULONG i = 0; i < returned; ++i) {
        Queue e;
        e.name = q[i].pszName ? q[i].pszName : "";
        e.description = q[i].pszComment && *q[i].pszComment ? q[i].pszComment : e.name;
        e.driverName = q[i].pszDriverName ? q[i].pszDriverName : "";
        e.printers = q[i].pszPrinters ? q[i].pszPrinters : "";
        // cb is the length of the whole driver data block, header included. A shorter block than
        // the fixed part is ignored, and OpenInfoContext then passes no driver data.
        if (q[i].pDriverData && q[i].pDriverData->cb >= DRIVDATA_FIXED) {
            const char* d = reinterpret_cast<const char*>(q[i].pDriverData);
            e.driverData.assign(d, d + q[i].pDriverData->cb);
        }
        e.isDefault = q[i].fsType & PRQ3_TYPE_APPDEFAULT;
        if (!e.name.empty()) queues.push_back(std::move(e));
    }
    // Sorting comes before the list is filled because the dialog uses a list position directly as
    // an index into this vector. Queues with equal descriptions keep the spooler's order.
    std::stable_sort(queues.begin(), queues.end(),
                     [](const Queue& a, const Queue& b) { return a.description < b.description; });
    return queues;
}

PrnFont StoredFont(bool header) {
    IniData* ini = tw::Ini();
    static const BYTE none[sizeof(PrnFont)] = {};
    return LoadPrnFont(ini ? (header ? ini->PrnFontHeader : ini->PrnFontText) : none);
}
void StoreFont(bool header, const PrnFont& f) {
    if (IniData* ini = tw::Ini()) StorePrnFont(f, header ? ini->PrnFontHeader : ini->PrnFontText);
}

// The result is a signed short, so "nothing selected" (LIT_NONE) arrives as -1; callers test for a
// negative value.
LONG SelectedIndex(HWND dlg, USHORT id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(SHORT(LIT_FIRST)), MPVOID));
}

// Each query starts behind the item found last, so the loop walks the selection from top to
// bottom. Positions match d.files because OnInitDlg appends the paths in that order.
std::vector<std::string> SelectedFiles(HWND dlg, const PrintDialogData& d) {
    std::vector<std::string> chosen;
    SHORT at = SHORT(LIT_FIRST);
    while (chosen.size() < kMaxFiles) {
        at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, kFileList, LM_QUERYSELECTION, MPFROMSHORT(at), MPVOID));
        if (at < 0 || size_t(at) >= d.files.size()) break;
        chosen.push_back(d.files[size_t(at)]);  // the whole path, whatever the list shows
    }
    return chosen;
}

void ShowBox(HWND dlg, const char* text, const char* title) {
    WinMessageBox(HWND_DESKTOP, dlg, text, title, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

void ShowFontCount(HWND dlg, const PrintDialogData& d) {
    WinSetDlgItemText(dlg, kFontCount, std::to_string(d.fonts.listedFontCount).c_str());
}

// Setup and Print need a font face and a chosen printer.
void EnableActions(HWND dlg, const PrintDialogData& d) {
    // A port needs no font. For a queue, the font now being edited must have a face: with a queue
    // chosen and an empty face name both buttons stay off. Print also needs at least one file.
    const bool printer = d.portMode || d.SelectedQueue();
    const bool on = printer && (d.portMode || StoredFont(!d.textFontChosen).faceName[0]);
    Enable(dlg, kSetup, on);
    Enable(dlg, DID_OK, on && !d.files.empty());
}

// The face list for the font being edited, its sizes and the stored choice.
LONG FillFonts(HWND dlg, PrintDialogData& d) {
    // Returns 0 without a presentation space, -2 when the lists' selection could not be stored as
    // a font, and otherwise what GetPrnFonts returned.
    if (!d.infoPS) return 0;
    PrintSettings s = StoredSettings();
    const bool header = !d.textFontChosen;
    PrnFont f = StoredFont(header);
    // Filling the lists raises the same notifications as a user's choice. While this is set
    // OnControl ignores them; otherwise it would store a font from half-filled lists over the
    // user's.
    d.filling = true;
    LONG n = GetPrnFonts(d.infoPS, WinWindowFromID(dlg, kFontList), s.fixedFonts, s.printerFonts, &f, d.fonts);
    if (n != 0 && n != -1) GetPrnSizes(WinWindowFromID(dlg, kFontList), WinWindowFromID(dlg, kSizeList), &f, d.fonts);
    BOOL stored = StorePrnFontSelection(WinWindowFromID(dlg, kFontList), WinWindowFromID(dlg, kSizeList), &f, d.fonts);
    d.filling = false;
    StoreFont(header, f);
    ShowFontCount(dlg, d);
    if (!stored) return -2;
    return n;
}

void EnableFontControls(HWND dlg, bool on) {
    for (USHORT id : {kFontList, kSizeList, kFixedFonts, kPrinterFonts, kFontCount}) Enable(dlg, id, on);
}

void CloseSetup(PrintDialogData& d) {
    // The handle may be that of a setup dialog already closed, hence the window test. The message
    // is sent, not posted, so it has been processed before the caller reads the settings or frees
    // the data.
    if (d.setupDialog && WinIsWindow(0, d.setupDialog)) WinSendMsg(d.setupDialog, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID);
    d.setupDialog = 0;
}

// Working margins at the opening: the stored ones, else the current form's.
void InitWorkMargins(PrintDialogData& d) {
    ChangeSettings([](PrintSettings& s) {
        if (!s.unitsInch) s.unitsMm = 1;
    });
    PrintSettings s = StoredSettings();
    auto form = d.CurrentForm();
    // Stored margins count only when the printer's own are not asked for and the top margin is not
    // zero; a zero top margin is taken as nothing stored.
    if (!s.unitsPrinter && s.topMargin != 0.0) {
        d.workMargins[0] = s.leftMargin, d.workMargins[1] = s.rightMargin;
        d.workMargins[2] = s.topMargin, d.workMargins[3] = s.bottomMargin;
        d.workMarginsInInches = s.unitsInch;
    } else if (form) {
        // The clip limits are measured in millimetres from the form's left and bottom edges, so
        // the right and top margins are differences: a form 210 wide with xRightClip 204 gives a
        // right margin of 6.
        d.workMargins[0] = form->xLeftClip, d.workMargins[1] = form->cx - form->xRightClip;
        d.workMargins[2] = form->cy - form->yTopClip, d.workMargins[3] = form->yBottomClip;
        d.workMarginsInInches = false;
    } else {
        // With neither stored margins nor a form, each side gets 12 millimetres.
        ChangeSettings([](PrintSettings& t) { t.unitsMm = 1; });
        std::fill(std::begin(d.workMargins), std::end(d.workMargins), 12.0);
        d.workMarginsInInches = false;
    }
}

// Builds the dialog in a fixed order: files from the request, settings put in order, header font,
// lists, then the printer selection, whose notification does the rest. The data object belongs to
// the window and is deleted in OnDestroy.
MRESULT OnInitDlg(HWND dlg, const PRINTREQUEST* request) {
    auto* d = new PrintDialogData;
    WinSetWindowPtr(dlg, QWL_USER, d);
    openPrintDialog = dlg;
    // The fields are read only when the caller's record is at least as long as the structure known
    // here. Without a request the dialog opens with no files, and Print stays disabled.
    if (request && request->cb >= sizeof(PRINTREQUEST)) {
        if (request->kind == PRINT_REQUEST_PATH && request->pszPath && *request->pszPath) {
            d->files.push_back(request->pszPath);
            d->fromEditor = true;
        } else if (request->kind == PRINT_REQUEST_FILES && request->apszFiles) {
            for (ULONG i = 0; i < request->cFiles && d->files.size() < kMaxFiles; ++i)
                if (request->apszFiles[i] && *request->apszFiles[i]) d->files.push_back(request->apszFiles[i]);
            d->multiSelection = d->files.size() > 1;
        }
    }
    Enable(dlg, kSetup, false);
    Enable(dlg, DID_OK, false);
    PrintDialogMemory& memory = DialogMemory();
    // A block of lines survives only when blockLines is set and either rangeBlock is set or an
    // earlier dialog had a printer chosen. With blockLines 12 and rangeBlock 1 it is kept; with
    // blockLines 0 the range goes back to the whole file.
    ChangeSettings([&](PrintSettings& s) {
        if ((!memory.listInitialised && !s.rangeBlock) || !s.blockLines) {
            s.blockLines = 0, s.startPage = 1, s.endPage = 9999;
            s.rangeFile = 1, s.rangePages = s.rangeLines = s.rangeBlock = 0;
        }
        // No stored unit means the printer's own margins. This must be settled before
        // InitWorkMargins, which sets unitsMm whenever inches are not chosen and so hides that no
        // unit was stored.
        if (!s.unitsInch && !s.unitsMm) s.unitsPrinter = 1;
        if (!d->fromEditor) {  // the editor's fields are not the file manager's
            s.startLine = 1, s.endLine = 99999, s.blockLines = 0, s.fromEditor = 0;
            s.rangeFile = 1, s.rangePages = s.rangeLines = s.rangeBlock = 0;
        }
        if (!s.rangePages) s.endPage = 9999;
    });
    // Face and size get their defaults separately, so a stored face without a size keeps its name.
    // Sizes are in tenths of a point: 100 is 10 points.
    PrnFont header = StoredFont(true);
    if (!header.faceName[0]) std::strcpy(header.faceName, "Courier");
    if (!header.decipoints) header.decipoints = 100, header.points = 10;
    StoreFont(true, header);
    PrintSettings s = StoredSettings();
    d->queues = ReadQueues();
    SHORT choose = -1;
    for (size_t i = 0; i < d->queues.size(); ++i) {
        // Positions below queues.size() stand for queues and the ones after them for ports;
        // OnPrinterSelected and OnPrint rely on this.
        WinSendDlgItemMsg(dlg, kPrinterList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(d->queues[i].description.c_str()));
        if (d->queues[i].description == s.printer) choose = SHORT(i);  // a repeated description: the later one
    }
    for (const char* port : kPorts) {
        SHORT at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, kPrinterList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(port)));
        // A stored port is considered only when no queue matched the stored description.
        if (choose < 0 && PortOf(s) && std::strcmp(s.port, port) == 0) choose = at;
    }
    // The last resorts are the queue marked as default, the later one if several are, and then the
    // first queue. A port is never chosen unless it was stored.
    if (choose < 0)
        for (size_t i = 0; i < d->queues.size(); ++i)
            if (d->queues[i].isDefault) choose = SHORT(i);
    if (choose < 0 && !d->queues.empty()) choose = 0;
    if (choose < 0) memory.listInitialised = false;
    // Each file is selected as it is added, so Print takes them all unless the user deselects
    // some.
    for (size_t i = 0; i < d->files.size(); ++i) {
        WinSendDlgItemMsg(dlg, kFileList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(d->files[i].c_str()));
        WinSendDlgItemMsg(dlg, kFileList, LM_SELECTITEM, MPFROMSHORT(SHORT(i)), MPFROMSHORT(TRUE));
    }
    WinSendDlgItemMsg(dlg, kCopies, SPBM_SETTEXTLIMIT, MPFROMLONG(3), MPVOID);
    // The upper limit comes first in this message. Three digits in the text limit match the 999.
    WinSendDlgItemMsg(dlg, kCopies, SPBM_SETLIMITS, MPFROMLONG(999), MPFROMLONG(1));
    WinSendDlgItemMsg(dlg, kCopies, SPBM_SETCURRENTVALUE, MPFROMLONG(memory.copies), MPVOID);
    SetChecked(dlg, kFixedFonts, s.fixedFonts);
    SetChecked(dlg, kPrinterFonts, s.printerFonts);
    SetChecked(dlg, kTextFont, true);
    d->textFontChosen = true;
    // Selecting the printer opens its information context, lists its
    // fonts and reads its forms (the LN_SELECT handler below).
    d->ready = true;
    // OnControl drops list notifications until ready is set, so it has to be set before this.
    // Otherwise no information context would open and no fonts or forms would be read.
    if (choose >= 0) WinSendDlgItemMsg(dlg, kPrinterList, LM_SELECTITEM, MPFROMSHORT(choose), MPFROMSHORT(TRUE));
    // Comes after the selection, because the current form is known only once ReadForms has run for
    // the chosen queue.
    InitWorkMargins(*d);
    // Tested by the next dialog when it decides whether a block of lines may stay.
    memory.listInitialised = choose >= 0;
    EnableActions(dlg, *d);
    return MRFROMLONG(FALSE);
}

void OnPrinterSelected(HWND dlg, PrintDialogData& d) {
    LONG item = SelectedIndex(dlg, kPrinterList);
    if (item < 0) return;
    const bool port = size_t(item) >= d.queues.size();
    d.portMode = port;
    if (port) {
        // With three queues, item 4 gives index 1, which is LPT2. The clamp keeps the index inside
        // kPorts.
        const char* name = kPorts[std::clamp<LONG>(item - LONG(d.queues.size()), 0, 2)];
        ChangeSettings([&](PrintSettings& s) {
            std::memset(s.port, 0, sizeof s.port);
            std::memcpy(s.port, name, 4);
            if (!d.fromEditor) s.fromEditor = 0;
        });
        // The information context stays open on the last queue while a port is chosen; d.selected
        // still names that queue.
        EnableFontControls(dlg, false);
    } else {
        EnableFontControls(dlg, true);
        // Port options make no sense for a queue, so this dialog's own are closed. The handle is
        // cleared at once because the close is only posted, and Setup can then open Page Setup.
        if (HWND options = PortOptionsDialog(); options && options == d.setupDialog) {
            WinPostMsg(options, WM_CLOSE, MPVOID, MPVOID);
            d.setupDialog = 0;
        }
        const Queue& q = d.queues[size_t(item)];
        ChangeSettings([&](PrintSettings& s) {
            // The description is what the next opening compares with the list to find this queue
            // again.
            CopyText(s.printer, q.description);
            std::memset(s.port, 0, sizeof s.port);
            std::memcpy(s.port, q.description.c_str(), std::min<size_t>(4, q.description.size()));
        });
        // Coming back from a port to the same queue reuses the open context, its fonts and its
        // forms.
        if (item != d.selected) {
            // Must be set before OpenInfoContext, which finds its queue through SelectedQueue.
            d.selected = item;
            CloseInfoContext(d);
            if (OpenInfoContext(d, dlg)) {
                LONG n = FillFonts(dlg, d);
                if (n == -2) Warn("No font selected.  [" + std::to_string(d.fonts.fontCount) + "]");
                // Needs the device context just opened.
                ReadForms(d);
            }
        }
    }
    ShowFontCount(dlg, d);
    EnableActions(dlg, d);
}

void OnFontChoice(HWND dlg, PrintDialogData& d, USHORT id) {
    const bool checked = Checked(dlg, id);
    // Only the button that is now on decides which font is edited.
    if (!checked) return;
    d.textFontChosen = id == kTextFont;
    // With a port chosen the lists are disabled, so only the choice is recorded and they are not
    // refilled.
    if (d.ready && !d.portMode && FillFonts(dlg, d) == -2) Warn("No font selected/font size not found.");
}

MRESULT OnControl(HWND dlg, PrintDialogData* d, USHORT id, USHORT code) {
    if (!d) return 0;
    switch (id) {
        case kCopies:
            if (code == SPBN_ENDSPIN) DialogMemory().copies = std::clamp<LONG>(SpinValue(dlg, kCopies), 1, 999);
            return 0;
        case kTextFont: case kHeaderFont:
            if (code == BN_CLICKED && d->ready) OnFontChoice(dlg, *d, id);
            return 0;
        case kFixedFonts: case kPrinterFonts:
            if (code != BN_CLICKED || !d->ready) return 0;
            // Both boxes are stored before the refill because FillFonts reads the filters from the
            // stored settings, not from the controls.
            ChangeSettings([&](PrintSettings& s) {
                s.printerFonts = Checked(dlg, kPrinterFonts);
                s.fixedFonts = Checked(dlg, kFixedFonts);
            });
            FillFonts(dlg, *d);
            return 0;
        default: break;
    }
    // Notification codes of different control classes share numbers, so the cases below test again
    // for the code that belongs to their own control.
    if (!d->ready || d->filling || !(code == LN_SELECT || code == LN_ENTER || code == CBN_LBSELECT)) return 0;
    const bool header = !d->textFontChosen;
    switch (id) {
        case kPrinterList: if (code != CBN_LBSELECT) OnPrinterSelected(dlg, *d); break;
        case kFontList: {
            if (code != CBN_LBSELECT) break;
            PrnFont f = StoredFont(header);
            // The sizes depend on the face, so they are listed anew before the selection is read
            // from both lists.
            GetPrnSizes(WinWindowFromID(dlg, kFontList), WinWindowFromID(dlg, kSizeList), &f, d->fonts);
            StorePrnFontSelection(WinWindowFromID(dlg, kFontList), WinWindowFromID(dlg, kSizeList), &f, d->fonts);
            StoreFont(header, f);
            break;
        }
        case kSizeList: {
            if (code != CBN_LBSELECT) break;
            // Starts empty, since StorePrnFontSelection takes the font from the selections in the
            // two lists.
            PrnFont f{};
            StorePrnFontSelection(WinWindowFromID(dlg, kFontList), WinWindowFromID(dlg, kSizeList), &f, d->fonts);
            StoreFont(header, f);
            break;
        }
        default: break;
    }
    return 0;
}

void DestroyDialog(HWND dlg, PrintDialogData& d) {
    CloseSetup(d);
    CloseInfoContext(d);
    if (openPrintDialog == dlg) openPrintDialog = 0;
    // Destroying the window sends WM_DESTROY, and OnDestroy deletes the object behind d. Callers
    // must do this last and not touch d afterwards.
    WinDestroyWindow(dlg);
}

// Builds the job from the settings and the dialog, and hands it over.
void OnPrint(HWND dlg, PrintDialogData& d) {
    std::vector<std::string> files = SelectedFiles(dlg, d);
    if (files.empty()) return Warn("No selection in 'File(s) To Print:'.");
    LONG item = SelectedIndex(dlg, kPrinterList);
    if (item < 0) return ShowBox(dlg, "Select a printer or port.", "Print");
    // Comes before the settings are read, so the setup dialog has handled its closing by then.
    CloseSetup(d);
    // Typed copies count as well as spun ones.
    DialogMemory().copies = std::clamp<LONG>(SpinValue(dlg, kCopies), 1, 999);
    // A copy: the job keeps these values when the stored settings change below or in a later
    // dialog.
    PrintSettings s = StoredSettings();
    ValidatePrintSettings(&s);
    const bool port = size_t(item) >= d.queues.size();
    if (port) {
        auto job = std::make_unique<PortJob>();
        job->settings = s;
        job->files = files;
        PortJob* handed = job.release();  // the "Printing" dialog owns it from here
        HWND progress = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PrintProgressDlgProc, CoreModule(), 2964, handed);
        if (!progress) ShowBox(dlg, "The printing progress could not be shown.", "Print error");
    } else {
        const Queue& q = d.queues[size_t(item)];
        auto job = std::make_unique<SpoolJob>();
        job->settings = s;
        job->textFont = StoredFont(false);
        job->headerFont = StoredFont(true);
        // The fallback to 10-point Courier applies to this job only; the stored text font is left
        // as it is.
        if (!job->textFont.faceName[0]) std::strcpy(job->textFont.faceName, "Courier"), job->textFont.decipoints = 100;
        bool printerMargins = s.unitsPrinter != 0;
        // With the printer's own margins, working margins such as 12 are not handed on: the job
        // gets four zeros and no inch flag.
        for (int i = 0; i < 4; ++i) job->margins[i] = printerMargins ? 0 : d.workMargins[i];
        job->marginsInInches = !printerMargins && d.workMarginsInInches;
        // Copies travel as text; three copies give "COP=3".
        job->copiesParam = "COP=" + std::to_string(DialogMemory().copies);
        job->files = files;
        job->queueName = q.name;
        // Names, driver data and files are copied into the job because the dialog and its queues
        // are destroyed below while the thread may still be waiting.
        job->driverName = q.driverName;
        job->driverData = q.driverData;
        job->printerDescription = q.description;
        if (!StartSpoolThread(std::move(job))) MsgBox(8008, "Printer thread", 8830, 0x47, TRUE);
    }
    // The block has been used up by this job; with blockLines at 0 the next opening goes back to
    // the whole file.
    ChangeSettings([](PrintSettings& t) { t.blockLines = 0; });
    DestroyDialog(dlg, d);
}

void OnCancel(HWND dlg, PrintDialogData& d) {
    ChangeSettings([](PrintSettings& t) { t.rangeBlock = 0, t.blockLines = 0; });  // a handed-over block is forgotten
    DestroyDialog(dlg, d);
}

void OnSetup(HWND dlg, PrintDialogData& d) {
    // Only one setup dialog at a time: a second press of Setup brings the open one forward.
    if (d.setupDialog && WinIsWindow(0, d.setupDialog)) return (void)WinSetFocus(HWND_DESKTOP, d.setupDialog);
    // The print dialog is passed as owner, and that is how OwnerPrintDialog finds its data from
    // the setup dialog.
    d.setupDialog = d.portMode ? WinLoadDlg(HWND_DESKTOP, dlg, PortOptionsDlgProc, CoreModule(), 2950, nullptr)
                               : WinLoadDlg(HWND_DESKTOP, dlg, PageSetupDlgProc, CoreModule(), 1820, nullptr);
    if (d.setupDialog) {
        WinShowWindow(d.setupDialog, TRUE);
        WinSetFocus(HWND_DESKTOP, d.setupDialog);
    }
}

// Also covers a window destroyed without DestroyDialog. A second CloseInfoContext does nothing
// because the handles are zero by then, and the cleared pointer makes later messages see no data.
void OnDestroy(HWND dlg) {
    PrintDialogData* d = DataOf(dlg);
    if (d) CloseInfoContext(*d);
    if (openPrintDialog == dlg) openPrintDialog = 0;
    delete d;
    WinSetWindowPtr(dlg, QWL_USER, nullptr);
}

MRESULT OnCommand(HWND dlg, PrintDialogData* d, USHORT command) {
    if (!d) return 0;
    switch (command) {
        // OnPrint and OnCancel can delete the data, so nothing may use d after them.
        case DID_OK: OnPrint(dlg, *d); return 0;
        case DID_CANCEL: case 21002: case SC_CLOSE: OnCancel(dlg, *d); return 0;
        case kSetup: OnSetup(dlg, *d); return 0;
        case kPrintHelp: DisplayHelpPanel(kPrintHelp); return 0;
        default: return 0;
    }
}

}  // namespace

namespace tarncore::print {

// One instance for the life of the process, so the number of copies carries over when the dialog
// is opened again.
PrintDialogMemory& DialogMemory() {
    static PrintDialogMemory memory;
    return memory;
}

// Gives a copy, or nothing when formIndex is outside the list: -1 when no form is current, or the
// initial 0 while no forms have been read.
std::optional<HCINFO> PrintDialogData::CurrentForm() const {
    if (formIndex >= 0 && size_t(formIndex) < forms.size()) return forms[size_t(formIndex)];
    return std::nullopt;
}

PrintDialogData* OwnerPrintDialog(HWND setupDialog) {
    HWND owner = WinQueryWindow(setupDialog, QW_OWNER);
    return owner && owner == openPrintDialog ? DataOf(owner) : nullptr;
}

bool OpenInfoContext(PrintDialogData& d, HWND owner) {
    const Queue* q = d.SelectedQueue();
    if (!q) return false;
    // The open structure takes writable pointers, so these are local copies that have to live
    // until DevOpenDC returns.
    std::string driver = q->driverName, queue = q->name, type = "PM_Q_STD";
    // Only the part before the first dot names the driver: "DRIVER.Device" becomes "DRIVER". A
    // name that starts with a dot is left whole.
    if (size_t dot = driver.find('.'); dot != std::string::npos && dot > 0) driver.resize(dot);
    std::vector<char> data = q->driverData;
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = queue.data();
    dop.pszDriverName = driver.data();
    dop.pdriv = data.empty() ? nullptr : reinterpret_cast<PDRIVDATA>(data.data());
    dop.pszDataType = type.data();
    // OD_INFO opens the device for queries only, so no print job is started. The count covers all
    // nine fields of the structure; those not set above are null.
    d.infoDC = DevOpenDC(0, OD_INFO, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    if (d.infoDC == DEV_ERROR) {
        d.infoDC = 0;
        WinMessageBox(HWND_DESKTOP, owner, "Printer Device Context could not be opened.", "Print", 0,
                      MB_ENTER | MB_ICONEXCLAMATION | MB_MOVEABLE);
        return false;
    }
    SIZEL size{0, 0};
    // A zero size asks for the device's default page. The presentation space is tied to the device
    // context from its creation.
    d.infoPS = GpiCreatePS(0, d.infoDC, &size, PU_TWIPS | GPIA_ASSOC);
    if (!d.infoPS) {
        WinMessageBox(HWND_DESKTOP, owner, "Printer Presentation Space could not be created.", "Print", 0,
                      MB_ENTER | MB_ICONEXCLAMATION | MB_MOVEABLE);
        // Closes the device context again, so after a failure neither handle is left open.
        DevCloseDC(d.infoDC);
        d.infoDC = 0;
        return false;
    }
    return true;
}

void CloseInfoContext(PrintDialogData& d) {
    // The presentation space has to be detached before the device context can be closed. Zeroed
    // handles make repeated calls harmless, and the font table goes because it described this
    // context.
    if (d.infoPS) {
        GpiAssociate(d.infoPS, NULLHANDLE);
        GpiDestroyPS(d.infoPS);
    }
    if (d.infoDC) DevCloseDC(d.infoDC);
    d.infoPS = 0;
    d.infoDC = 0;
    d.fonts = PrnFontTable{};
}

void ReadForms(PrintDialogData& d) {
    d.forms.clear();
    d.formIndex = -1;
    if (!d.infoDC) return;
    // Asking for zero forms returns their number; the next call fetches them.
    LONG n = DevQueryHardcopyCaps(d.infoDC, 0, 0, nullptr);
    if (n <= 0) return;
    d.forms.resize(size_t(n));
    n = DevQueryHardcopyCaps(d.infoDC, 0, n, d.forms.data());
    // Trims the list to what was really delivered; an error result (negative) leaves it empty.
    d.forms.resize(size_t(std::max<LONG>(n, 0)));
    for (size_t i = 0; i < d.forms.size(); ++i)
        if (d.forms[i].flAttributes & HCAPS_CURRENT) d.formIndex = LONG(i);  // the last current form
}

// Empty when the handle is not that of the open print dialog or when nothing is selected.
std::string FirstSelectedFile(HWND printDialog) {
    PrintDialogData* d = printDialog == openPrintDialog ? DataOf(printDialog) : nullptr;
    if (!d) return "";
    std::vector<std::string> files = SelectedFiles(printDialog, *d);
    return files.empty() ? "" : files.front();
}

}  // namespace tarncore::print

extern "C" MRESULT EXPENTRY PrintDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PrintDialogData* d = DataOf(dlg);
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, static_cast<const PRINTREQUEST*>(PVOIDFROMMP(mp2)));
        case WM_CONTROL: return OnControl(dlg, d, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        case WM_COMMAND: return OnCommand(dlg, d, SHORT1FROMMP(mp1));
        case WM_SYSCOMMAND:
            // Closing from the system menu or by WM_CLOSE goes the same way as Cancel, so a
            // handed-over block is dropped there too.
            if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnCommand(dlg, d, SC_CLOSE);
            break;
        case WM_CLOSE: return OnCommand(dlg, d, SC_CLOSE);
        case WM_HELP: DisplayHelpPanel(kPrintHelp); return 0;
        // Goes on to the default procedure, which does its own part of the clean-up.
        case WM_DESTROY: OnDestroy(dlg); break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}
