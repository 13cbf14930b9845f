// The demo dialog: its controls are filled at WM_INITDLG and their
// notifications written to a log the program prints when it ends.
#include "DemoDialog.h"
#include <cstring>
#include <mutex>

namespace demo {

namespace {

std::mutex logMutex;
std::vector<std::string> log;  // logMutex

void Log(const std::string& line) {
    std::lock_guard g(logMutex);
    log.push_back(line);
}

std::string TextOf(PRECORDCORE r) { return r && r->pszIcon ? r->pszIcon : ""; }

// A record of the tree under `parent` (null: the top level); the texts are
// literals, so they outlive the records.
PRECORDCORE AddRecord(HWND tree, const char* text, PRECORDCORE parent) {
    auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(1))));
    if (!r) return nullptr;
    r->flRecordAttr = CRA_EXPANDED;
    r->pszIcon = const_cast<PSZ>(text);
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
    WinSendMsg(tree, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    PRECORDCORE host = AddRecord(tree, "F:  -  ftp://ftp.example.org/", nullptr);
    AddRecord(tree, "Idle", host);
    AddRecord(tree, "Open file /pub/a.zip [65536 bytes, 21.1k cps]", host);
    PRECORDCORE meta = AddRecord(tree, "M:", nullptr);
    PRECORDCORE inner = AddRecord(tree, "ftp.example.net  -  ftp://ftp.example.net/", meta);
    AddRecord(tree, "Connecting...", inner);
}

MRESULT OnTree(USHORT code, MPARAM mp2) {
    switch (code) {
    case CN_ENTER: Log("enter: " + TextOf(static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord)); break;
    case CN_EXPANDTREE: Log("expand: " + TextOf(static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)))); break;
    case CN_COLLAPSETREE: Log("collapse: " + TextOf(static_cast<PRECORDCORE>(PVOIDFROMMP(mp2)))); break;
    default: break;
    }
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillTree(WinWindowFromID(hwnd, kTree));
        FillNotebook(hwnd);
        break;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kTree) return OnTree(SHORT2FROMMP(mp1), mp2);
        if (SHORT1FROMMP(mp1) == kNotebook) return OnNotebook(SHORT2FROMMP(mp1), mp2);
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

PRECORDCORE FindTreeRecord(HWND dlg, const char* text) {
    HWND tree = WinWindowFromID(dlg, kTree);
    SEARCHSTRING ss{sizeof(ss), const_cast<PSZ>(text), TRUE, TRUE, CV_TREE};
    for (auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_SEARCHSTRING, &ss, MPFROMLONG(CMA_FIRST)))); r && r != reinterpret_cast<PRECORDCORE>(intptr_t(-1));
         r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(tree, CM_SEARCHSTRING, &ss, r))))
        if (std::strcmp(r->pszIcon, text) == 0) return r;
    return nullptr;
}

}  // namespace demo
