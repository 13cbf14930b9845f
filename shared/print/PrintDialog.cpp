// The print dialog (1800): the queues and the ports LPT1-LPT3, the files
// to print, the number of copies; Print hands a job to the spool thread or
// the port thread and closes the dialog. Loaded modeless with a
// PRINTREQUEST; one dialog at a time.
#include "PrintJobs.h"
#include "../Globals.h"
#include "tarncore/PrintRequest.h"
#include "os2/errors.h"
#include "os2/pmdlg.h"
#include "os2/pmspin.h"
#include "os2/pmspl.h"
#include <algorithm>
#include <cstring>

using namespace tarncore;
using namespace tarncore::print;

namespace {

constexpr USHORT kPrinterList = 1804, kFileList = 1802, kCopies = 1873, kSetup = 1810, kHelpButton = 1812;
constexpr size_t kMaxFiles = 50;

struct Queue {
    std::string name, description, driverName;
    std::vector<char> driverData;
    bool isDefault = false;
};

struct PrintDialog {
    std::vector<Queue> queues;  // sorted by description; the ports follow them in the list
    std::vector<std::string> files;
    bool fromEditor = false;
};

// The spooler's queues, sorted by what the list shows.
std::vector<Queue> ReadQueues() {
    std::vector<Queue> queues;
    ULONG returned = 0, total = 0, needed = 0;
    SPLERR rc = SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if ((rc != NERR_BufTooSmall && rc != ERROR_MORE_DATA) || needed == 0) return queues;
    std::vector<char> buffer(needed);
    if (SplEnumQueue(nullptr, 3, buffer.data(), needed, &returned, &total, &needed, nullptr) != NO_ERROR) return queues;
    auto* q = reinterpret_cast<PRQINFO3*>(buffer.data());
    for (ULONG i = 0; i < returned; ++i) {
        Queue e;
        e.name = q[i].pszName ? q[i].pszName : "";
        e.description = q[i].pszComment && *q[i].pszComment ? q[i].pszComment : e.name;
        e.driverName = q[i].pszDriverName ? q[i].pszDriverName : "";
        if (q[i].pDriverData && q[i].pDriverData->cb >= DRIVDATA_FIXED) {
            const char* d = reinterpret_cast<const char*>(q[i].pDriverData);
            e.driverData.assign(d, d + q[i].pDriverData->cb);
        }
        e.isDefault = q[i].fsType & PRQ3_TYPE_APPDEFAULT;
        if (!e.name.empty()) queues.push_back(std::move(e));
    }
    std::stable_sort(queues.begin(), queues.end(),
                     [](const Queue& a, const Queue& b) { return a.description < b.description; });
    return queues;
}

PrnFont FontOr(const BYTE (&stored)[sizeof(PrnFont)]) {
    PrnFont f = LoadPrnFont(stored);
    if (!f.faceName[0]) {
        std::strcpy(f.faceName, "Courier");
        f.points = 10;
        f.decipoints = 100;
        f.lMatch = 0;
        f.bitmapFont = 0;
    }
    return f;
}

LONG SelectedIndex(HWND dlg, USHORT id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(SHORT(LIT_FIRST)), MPVOID));
}

std::vector<std::string> SelectedFiles(HWND dlg, const PrintDialog& d) {
    std::vector<std::string> chosen;
    SHORT at = SHORT(LIT_FIRST);
    for (;;) {
        at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, kFileList, LM_QUERYSELECTION, MPFROMSHORT(at), MPVOID));
        if (at < 0 || size_t(at) >= d.files.size()) break;
        chosen.push_back(d.files[size_t(at)]);  // the whole path, whatever the list shows
    }
    return chosen;
}

void ShowBox(HWND dlg, const char* text, const char* title) {
    WinMessageBox(HWND_DESKTOP, dlg, text, title, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

MRESULT OnInitDlg(HWND dlg, const PRINTREQUEST* request) {
    auto* d = new PrintDialog;
    WinSetWindowPtr(dlg, QWL_USER, d);
    if (request && request->cb >= sizeof(PRINTREQUEST)) {
        if (request->kind == PRINT_REQUEST_PATH && request->pszPath && *request->pszPath) {
            d->files.push_back(request->pszPath);
            d->fromEditor = true;
        } else if (request->kind == PRINT_REQUEST_FILES && request->apszFiles) {
            for (ULONG i = 0; i < request->cFiles && d->files.size() < kMaxFiles; ++i)
                if (request->apszFiles[i] && *request->apszFiles[i]) d->files.push_back(request->apszFiles[i]);
        }
    }
    IniData* ini = tw::Ini();
    PrintSettings s = ini ? LoadPrintSettings(ini->PrintSettings) : PrintSettings{};
    d->queues = ReadQueues();
    SHORT choose = -1;
    for (size_t i = 0; i < d->queues.size(); ++i) {
        WinSendDlgItemMsg(dlg, kPrinterList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)),
                          MPFROMP(d->queues[i].description.c_str()));
        if (choose < 0 && d->queues[i].description == s.printer) choose = SHORT(i);
    }
    for (const char* port : {"LPT1", "LPT2", "LPT3"}) {
        SHORT at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, kPrinterList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(port)));
        if (choose < 0 && PortOf(s) && std::strcmp(s.port, port) == 0) choose = at;
    }
    if (choose < 0)
        for (size_t i = 0; i < d->queues.size(); ++i)
            if (d->queues[i].isDefault) choose = SHORT(i);
    WinSendDlgItemMsg(dlg, kPrinterList, LM_SELECTITEM, MPFROMSHORT(std::max<SHORT>(choose, 0)), MPFROMSHORT(TRUE));
    for (size_t i = 0; i < d->files.size(); ++i) {
        WinSendDlgItemMsg(dlg, kFileList, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(d->files[i].c_str()));
        WinSendDlgItemMsg(dlg, kFileList, LM_SELECTITEM, MPFROMSHORT(SHORT(i)), MPFROMSHORT(TRUE));
    }
    WinSendDlgItemMsg(dlg, kCopies, SPBM_SETLIMITS, MPFROMLONG(999), MPFROMLONG(1));
    WinSendDlgItemMsg(dlg, kCopies, SPBM_SETCURRENTVALUE, MPFROMLONG(1), MPVOID);
    WinEnableWindow(WinWindowFromID(dlg, kSetup), FALSE);  // Page Setup comes later
    if (d->files.empty()) WinEnableWindow(WinWindowFromID(dlg, DID_OK), FALSE);
    return MRFROMLONG(FALSE);
}

// Builds the job from the settings and the dialog, and starts its thread.
void OnPrint(HWND dlg, PrintDialog& d) {
    IniData* ini = tw::Ini();
    PrintSettings s = ini ? LoadPrintSettings(ini->PrintSettings) : PrintSettings{};
    ValidatePrintSettings(&s);
    if (!d.fromEditor) {  // the editor's fields are not the file manager's
        s.fromEditor = 0;
        s.rangeLines = s.rangeBlock = 0;
        s.blockLines = 0;
        if (!s.rangePages) s.rangeFile = 1;
    }
    std::vector<std::string> files = SelectedFiles(dlg, d);
    if (files.empty()) return ShowBox(dlg, "Select the files to print.", "Print");
    LONG item = SelectedIndex(dlg, kPrinterList);
    if (item < 0) return ShowBox(dlg, "Select a printer or port.", "Print");
    // Typed copies count as well as spun ones.
    LONG copies = 1;
    WinSendDlgItemMsg(dlg, kCopies, SPBM_QUERYVALUE, MPFROMP(&copies), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    copies = std::clamp<LONG>(copies, 1, 999);
    bool port = size_t(item) >= d.queues.size();
    if (port) {
        const char* ports[] = {"LPT1", "LPT2", "LPT3"};
        std::memcpy(s.port, ports[std::clamp<LONG>(item - LONG(d.queues.size()), 0, 2)], 5);
    } else {
        const Queue& q = d.queues[size_t(item)];
        std::snprintf(s.printer, sizeof s.printer, "%s", q.description.c_str());
        std::memset(s.port, 0, sizeof s.port);
        std::memcpy(s.port, q.description.c_str(), std::min<size_t>(4, q.description.size()));
    }
    if (ini) {
        PrintSettings stored = LoadPrintSettings(ini->PrintSettings);
        std::memcpy(stored.printer, s.printer, sizeof s.printer);
        std::memcpy(stored.port, s.port, sizeof s.port);
        StorePrintSettings(stored, ini->PrintSettings);
    }
    bool started;
    if (port) {
        auto job = std::make_unique<PortJob>();
        job->settings = s;
        job->files = files;
        started = StartPortThread(std::move(job));
    } else {
        const Queue& q = d.queues[size_t(item)];
        auto job = std::make_unique<SpoolJob>();
        job->settings = s;
        static const BYTE none[sizeof(PrnFont)] = {};
        job->textFont = FontOr(ini ? ini->PrnFontText : none);
        job->headerFont = FontOr(ini ? ini->PrnFontHeader : none);
        bool printerMargins = s.unitsPrinter != 0;
        job->margins[0] = printerMargins ? 0 : s.leftMargin;
        job->margins[1] = printerMargins ? 0 : s.rightMargin;
        job->margins[2] = printerMargins ? 0 : s.topMargin;
        job->margins[3] = printerMargins ? 0 : s.bottomMargin;
        job->marginsInInches = !printerMargins && s.unitsInch;
        job->copiesParam = "COP=" + std::to_string(copies);
        job->files = files;
        job->queueName = q.name;
        job->driverName = q.driverName;
        job->driverData = q.driverData;
        job->printerDescription = q.description;
        started = StartSpoolThread(std::move(job));
    }
    if (!started) ShowBox(dlg, "The print thread could not be started.", "Printer thread");
    WinDestroyWindow(dlg);
}

void OnDestroy(HWND dlg) {
    delete static_cast<PrintDialog*>(WinQueryWindowPtr(dlg, QWL_USER));
    WinSetWindowPtr(dlg, QWL_USER, nullptr);
}

}  // namespace

extern "C" MRESULT EXPENTRY PrintDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* d = static_cast<PrintDialog*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, static_cast<const PRINTREQUEST*>(PVOIDFROMMP(mp2)));
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case DID_OK: if (d) OnPrint(dlg, *d); return 0;
                case DID_CANCEL: WinDestroyWindow(dlg); return 0;
                default: return 0;
            }
        case WM_CLOSE: WinDestroyWindow(dlg); return 0;
        case WM_DESTROY: OnDestroy(dlg); break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}
