// The filter dialog of the active pane ("Filte~r...").
#include "host/FilterCheck.h"
#include "host/HostApp.h"
#include "host/HostIds.h"
#include "os2/pmdlg.h"

using namespace host;

namespace {

// What the dialog procedure needs between messages. OpenFilter keeps it on its stack, which is
// enough because WinDlgBox returns only after the dialog has been dismissed; icon travels back
// through it.
struct FilterRun {
    HostApp* app;
    DirPane* pane;
    HPOINTER icon = 0;
};

MRESULT OnInitDlg(HWND dlg, FilterRun* run) {
    // Later messages find the run through this window word, so it is set before anything else.
    WinSetWindowPtr(dlg, QWL_USER, run);
    CoreModule& core = run->app->core;
    core.CreateCloseBtn(dlg);
    run->icon = core.RemoveMenuItems(dlg);
    core.CenterDialog(run->app->main.frame, dlg, 0, 0);
    // The same limit as in CheckFilterText; the 200 byte buffer in OnCommand has room for it.
    WinSendDlgItemMsg(dlg, kItemFilterText, EM_SETTEXTLIMIT, MPFROMSHORT(127), MPVOID);
    WinSetDlgItemText(dlg, kItemFilterText, run->pane->filter.c_str());
    std::string label = "Files to show in pane " + std::to_string(run->pane->data.ulPane) + " (*.TXT;-A*;>10000; empty: all):";
    WinSetDlgItemText(dlg, kItemFilterPane, label.c_str());
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kItemFilterText));
    return MRFROMLONG(TRUE);
}

MRESULT OnCommand(HWND dlg, USHORT id) {
    auto* run = static_cast<FilterRun*>(WinQueryWindowPtr(dlg, QWL_USER));
    if (id == DID_OK && run) {
        char text[200] = {};
        WinQueryDlgItemText(dlg, kItemFilterText, sizeof text, text);
        std::string reason;
        // A refused text returns before the dismissal below, so the dialog stays open with the
        // text still there to correct.
        if (!CheckFilterText(text, &reason)) {
            WinMessageBox(HWND_DESKTOP, dlg, reason.c_str(), "Filter", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
            return 0;
        }
        run->pane->SetFilter(text);
    }
    // The close button counts as Cancel and leaves the pane's filter alone.
    if (id == DID_OK || id == DID_CANCEL || id == kCmdCloseButton) WinDismissDlg(dlg, id == DID_OK ? DID_OK : DID_CANCEL);
    return 0;
}

MRESULT EXPENTRY FilterDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null for messages that come before WM_INITDLG has stored the pointer, which is why the cases
    // below test it.
    auto* run = static_cast<FilterRun*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, static_cast<FilterRun*>(PVOIDFROMMP(mp2)));
        case WM_COMMAND: return OnCommand(dlg, SHORT1FROMMP(mp1));
        case WM_HELP: return run ? run->app->core.HelpDlgDllHelp(dlg, msg, mp1, mp2) : 0;
        case WM_CHAR:
            if (run && run->app->core.KybdDialogs(dlg, SHORT1FROMMP(mp1), mp2)) return MRFROMLONG(TRUE);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

}  // namespace

void HostApp::OpenFilter() {
    FilterRun run{this, &ActivePane()};
    WinDlgBox(HWND_DESKTOP, main.frame, FilterDlgProc, 0, kDlgFilter, &run);
    // The icon from RemoveMenuItems is destroyed here, once the dialog that used it has gone.
    if (run.icon) WinDestroyPointer(run.icon);
}
