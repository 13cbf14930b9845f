// The demo dialog: its controls are filled at WM_INITDLG; their
// notifications, the file dialog's outcome and, on OK, every control's
// value go into a log that a test reads or the program prints.
#include "tests/os2/dialogs/demo/DemoDialog.h"
#include "tests/os2/dialogs/demo/DemoValues.h"
#include <cstdio>
#include <cstring>
#include <mutex>

namespace demo {

namespace {

// Fills the demo dialog and turns what happens in it into lines of a shared log. DemoDlgProc is
// the entry: WM_INITDLG fills the controls, notifications of the tree and the notebook go to their
// own handlers, and the commands open the file dialog or log the values. Lines added here and
// through AddToLog all pass through Log. This mutex guards both the lines and the echo stream, and
// DemoLog returns a copy, so another thread can read while the dialog runs.
std::mutex logMutex;
std::vector<std::string> log;  // logMutex
std::FILE* echo = nullptr;     // logMutex

// Writing under the lock keeps the echoed lines in log order. The mutex isn't recursive, so a
// function that holds it must not call Log.
void Log(const std::string& line) {
    std::lock_guard g(logMutex);
    log.push_back(line);
    if (echo) {
        std::fprintf(echo, "%s\n", line.c_str());
        // Flushed per line, so that the output appears as things happen and not when a buffer
        // fills.
        std::fflush(echo);
    }
}

// A null record or a record without text gives an empty string, which lets callers pass on
// whatever a notification holds.
std::string TextOf(PRECORDCORE r) { return r && r->pszIcon ? r->pszIcon : ""; }

// A record of the tree under `parent` (null: the top level); the texts are
// literals, so they outlive the records.
PRECORDCORE AddRecord(HWND tree, const char* text, PRECORDCORE parent) {
    auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(1))));
    if (!r) return nullptr;
    r->flRecordAttr = CRA_EXPANDED;
    r->pszIcon = const_cast<PSZ>(text);
    // CMA_END places the record after its last sibling, so the tree shows records in the order of
    // the calls. TRUE has the container repaint by itself.
    RECORDINSERT ri{sizeof(ri), reinterpret_cast<PRECORDCORE>(CMA_END), parent, TRUE, CMA_TOP, 1};
    WinSendMsg(tree, CM_INSERTRECORD, r, &ri);
    return r;
}

// The tree the FTP connections monitor shows: hosts, a META drive and the
// FTP connections below them.
void FillTree(HWND tree) {
    CNRINFO ci{};
    ci.cb = sizeof(ci);
    ci.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
    // The mask names the one field to apply, so the zeros in the rest of ci change nothing.
    WinSendMsg(tree, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    PRECORDCORE host = AddRecord(tree, "F:  -  ftp://ftp.example.org/", nullptr);
    AddRecord(tree, "Idle", host);
    AddRecord(tree, "Open file /pub/a.zip [65536 bytes, 21.1k cps]", host);
    PRECORDCORE meta = AddRecord(tree, "M:", nullptr);
    PRECORDCORE inner = AddRecord(tree, "ftp.example.net  -  ftp://ftp.example.net/", meta);
    AddRecord(tree, "Connecting...", inner);
}

void FillChoices(HWND dlg) {
    for (const char* pattern : {"*.txt", "readme", "index.html"})
        WinSendDlgItemMsg(dlg, kHistory, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(pattern));
    for (const char* ext : {"TXT", "DOC", "HTM"})
        WinSendDlgItemMsg(dlg, kExtension, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(ext));
    WinSetDlgItemText(dlg, kExtension, "TXT");
    for (const char* cp : {"437", "850", "1004", "1252"})
        WinSendDlgItemMsg(dlg, kCodePage, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(cp));
    // Indexes start at 0, so this selects "850".
    WinSendDlgItemMsg(dlg, kCodePage, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    WinSendDlgItemMsg(dlg, kDay, SPBM_SETARRAY, MPFROMP(days), MPFROMLONG(7));
    const char* speeds[] = {"1", "2", "3", "4", "5"};
    // Each of the five ticks gets a length of 4 and its label, from tick 0 with "1" to tick 4 with
    // "5".
    for (USHORT tick = 0; tick < 5; ++tick) {
        WinSendDlgItemMsg(dlg, kSpeed, SLM_SETTICKSIZE, MPFROM2SHORT(tick, 4), MPVOID);
        WinSendDlgItemMsg(dlg, kSpeed, SLM_SETSCALETEXT, MPFROMSHORT(tick), MPFROMP(speeds[tick]));
    }
}

void FillControls(HWND dlg) {
    FillNotebook(dlg);
    FillChoices(dlg);
    FillTree(WinWindowFromID(dlg, kTree));
    WinSendDlgItemMsg(dlg, kName, EM_SETTEXTLIMIT, MPFROMSHORT(40), MPVOID);
    for (const char* server : {"ftp.example.org", "ftp.example.net", "mirror.example.com"})
        WinSendDlgItemMsg(dlg, kServers, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(server));
    (void)WinCheckButton(dlg, kBinary, 1);
}

// What mp2 points to depends on the code: for CN_ENTER a structure that holds the record, which is
// null when no record was hit, and for the tree codes the record itself.
MRESULT OnTree(USHORT code, MPARAM mp2) {
    switch (code) {
    case CN_ENTER: Log("enter: " + TextOf(static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord)); break;
    case CN_EXPANDTREE: Log("expand: " + TextOf(static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)))); break;
    case CN_COLLAPSETREE: Log("collapse: " + TextOf(static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)))); break;
    default: break;
    }
    return nullptr;
}

// Only notes that the dialog came up; the standard procedure still handles each message.
MRESULT EXPENTRY FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) Log("file dialog: shown");
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

// The standard file dialog over the current directory; what it gave goes
// into the log.
void OpenFileDialog(HWND dlg) {
    FILEDLG fd{};
    fd.pfnDlgProc = FileDlgProc;
    fd.cbSize = sizeof(fd);
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd.pszTitle = const_cast<PSZ>("Open a file");
    std::snprintf(fd.szFullFile, sizeof(fd.szFullFile), "*");
    // A zero result means that the dialog couldn't run. Otherwise lReturn tells which button
    // closed it, and szFullFile counts as the choice only after OK.
    if (!WinFileDlg(HWND_DESKTOP, dlg, &fd)) Log("file: failed");
    else if (fd.lReturn == DID_OK) Log(std::string("file: ") + fd.szFullFile);
    else Log("file: cancelled");
}

}  // namespace

void EchoLog(std::FILE* to) {
    std::lock_guard g(logMutex);
    // Lines logged earlier are not written again. The stream is never closed here, so it must stay
    // open until echo is set to something else.
    echo = to;
}

MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: FillControls(hwnd); break;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kTree) return OnTree(SHORT2FROMMP(mp1), mp2);
        if (SHORT1FROMMP(mp1) == kNotebook) return OnNotebook(SHORT2FROMMP(mp1), mp2);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == kFiles) {
            OpenFileDialog(hwnd);
            // Returns without the default procedure, which would dismiss the dialog on a
            // WM_COMMAND.
            return nullptr;
        }
        // The values are read before the default procedure dismisses the dialog.
        if (SHORT1FROMMP(mp1) == DID_OK) LogValues(hwnd);
        break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void AddToLog(const std::string& line) { Log(line); }

std::vector<std::string> DemoLog() {
    std::lock_guard g(logMutex);
    return log;
}

void ClearDemoLog() {
    std::lock_guard g(logMutex);
    log.clear();
}

PRECORDCORE FindTreeRecord(HWND dlg, const char* text) {
    HWND tree = WinWindowFromID(dlg, kTree);
    SEARCHSTRING ss{sizeof(ss), const_cast<PSZ>(text), TRUE, TRUE, CV_TREE};
    // The search matches prefixes, so "Idle" would also stop at a longer text that begins with it;
    // strcmp accepts only the exact one. Each hit is the start of the next search, until null (no
    // more) or -1 (an error) ends the loop.
    for (auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_SEARCHSTRING, &ss, MPFROMLONG(CMA_FIRST)))); r && r != reinterpret_cast<PRECORDCORE>(intptr_t(-1));
         r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_SEARCHSTRING, &ss, r))))
        if (std::strcmp(r->pszIcon, text) == 0) return r;
    return nullptr;
}

HWND CreateDemoHelp(HAB hab, HWND dlg, const std::string& library) {
    HELPINIT init{};
    init.cb = sizeof(init);
    init.phtHelpTable = HELPTABLE_FROM_RESOURCE(kHelpTable);
    init.pszHelpWindowTitle = const_cast<PSZ>("Dialogs Demo help");
    init.pszHelpLibraryName = const_cast<PSZ>(library.c_str());
    HWND help = WinCreateHelpInstance(hab, &init);
    if (!help) {
        std::fprintf(stderr, "no help: error %x for %s\n", unsigned(init.ulReturnCode), library.c_str());
        return 0;
    }
    // The association ties the help instance to the dialog's window, so help requests from there
    // reach it.
    WinAssociateHelpInstance(help, dlg);
    return help;
}

}  // namespace demo
