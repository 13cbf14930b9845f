// "~Print..." and --print: TARNCORE's print dialog, modeless, for files.
#include "host/HostApp.h"
#include "host/CoreModule.h"
#include "host/MenuTable.h"
#include "tarncore/PrintRequest.h"
#include "os2/pmdlg.h"
#include <climits>
#include <cstdlib>

namespace {

// A command-line name as a whole path.
std::string Absolute(const std::string& path) {
    // Names starting with a slash or a drive stay as they are; others are resolved from the
    // current directory. When realpath fails, as for a file that does not exist, the name goes on
    // unchanged.
    if (path.empty() || path[0] == '/' || (path.size() > 1 && path[1] == ':')) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

void HostApp::OpenPrint(std::vector<std::string> files) {
    // WinIsWindow is asked as well because the stored handle may belong to a dialog that has since
    // closed.
    if (printDialog && WinIsWindow(0, printDialog)) {  // one print dialog at a time
        WinSetFocus(HWND_DESKTOP, printDialog);
        return;
    }
    auto proc = reinterpret_cast<PFNWP>(ResolveExport("TARNCORE", 47, nullptr));
    if (!proc) return PostInfo("Printing is not installed.");
    std::vector<PCSZ> names;
    for (std::string& f : files) {
        // Each string gets its final value before its address is taken. files must not be changed
        // afterwards, since names points into it.
        f = Absolute(f);
        names.push_back(f.c_str());
    }
    // The request and both vectors end with this function, while the modeless dialog goes on. They
    // can be read only while WinLoadDlg is creating the dialog.
    PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_FILES, nullptr, names.data(), ULONG(names.size())};
    printDialog = WinLoadDlg(HWND_DESKTOP, main.frame, proc, core.hmod, 1800, &request);
    if (!printDialog) return PostError("The print dialog could not be opened.");
    if (core.CenterDialog) core.CenterDialog(main.frame, printDialog, 0, 0);
    WinShowWindow(printDialog, TRUE);
    WinSetFocus(HWND_DESKTOP, printDialog);
}

void HostApp::PrintSelection() {
    DirPane& pane = ActivePane();
    std::vector<std::string> files;
    auto* rec = static_cast<FileRecord*>(
        PVOIDFROMMR(WinSendMsg(pane.files, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_SELECTED))));
    // The query gives null after the last selected record and -1 on an error. Each record found is
    // the starting point for the next query.
    while (rec && rec != reinterpret_cast<FileRecord*>(-1)) {
        files.push_back(rec->szName);
        rec = static_cast<FileRecord*>(
            PVOIDFROMMR(WinSendMsg(pane.files, CM_QUERYRECORDEMPHASIS, MPFROMP(rec), MPFROMSHORT(CRA_SELECTED))));
    }
    // With nothing selected, the pane's current file is printed instead.
    if (files.empty())
        if (std::string current = pane.CurrentFile(); !current.empty()) files.push_back(current);
    if (files.empty()) return PostInfo("Select the files to print.");
    OpenPrint(std::move(files));
}
