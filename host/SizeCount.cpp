// "~Size": the branch of the active pane's folder counted by GetBranchSum on
// a counted thread of its own, into SizeQuery, with the pane's operation
// dialog showing the progress and its "~Stop" button setting the pane's
// stop request. The end is posted back to the main thread.
#include "host/HostApp.h"
#include "host/HostIds.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include <cstring>

using namespace host;

// Created by StartSizeCount, filled by CountThread and deleted by FinishSizeCount. The path and
// filter are copies, so changing the pane's folder during the count does not disturb the thread.
struct SizeJob {
    HostApp* app;
    DirPane* pane;
    std::string path, filter;
    BranchSums sums{};
    ULONG dirs = 0;
    TID tid = 0;
    HPOINTER icon = 0;
};

namespace {

// Only raises the two flags; the dialog and the job stay until the thread has posted its end. The
// button is disabled because one request is enough.
void RequestStop(HWND dlg, SizeJob* job) {
    job->pane->data.fStopRequest = 1;
    if (SizeQuery* size = job->app->blocks.size.get()) size->fAbort = 1;
    WinSetDlgItemText(dlg, kItemOpStop, "Stopping");
    WinEnableWindow(WinWindowFromID(dlg, kItemOpStop), FALSE);
}

MRESULT EXPENTRY OperationDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null for messages that arrive before WM_INITDLG has stored the pointer, hence the tests of
    // job below.
    auto* job = static_cast<SizeJob*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
        case WM_INITDLG: {
            // mp2 carries the last argument of WinLoadDlg, which is the job.
            job = static_cast<SizeJob*>(PVOIDFROMMP(mp2));
            WinSetWindowPtr(dlg, QWL_USER, job);
            CoreModule& core = job->app->core;
            core.CreateCloseBtn(dlg);
            job->icon = core.RemoveMenuItems(dlg);
            core.CenterDialog(job->app->main.frame, dlg, 0, 0);
            WinSetDlgItemText(dlg, 4510, ("Counting " + job->path).c_str());
            return 0;
        }
        // Any command counts as a stop, whichever control sent it. It is not passed to
        // WinDefDlgProc, which would dismiss the dialog while the count is still running.
        case WM_COMMAND:
            if (job) RequestStop(dlg, job);
            return 0;
        case WM_CLOSE:
            if (job) RequestStop(dlg, job);
            return 0;  // the window goes when the count has ended
        case WM_HELP: return job ? job->app->core.HelpDlgDllHelp(dlg, msg, mp1, mp2) : 0;
        case WM_CHAR:
            if (job && job->app->core.KybdDialogs(dlg, SHORT1FROMMP(mp1), mp2)) return MRFROMLONG(TRUE);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

void APIENTRY CountThread(ULONG_PTR arg) {
    auto* job = reinterpret_cast<SizeJob*>(arg);
    HostApp& app = *job->app;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    // The thread reads its id from its own information block, as it may be running before
    // DosCreateThread has filled job->tid for the creator.
    TID tid = tib ? tib->tib_ptib2->tib2_ultid : 0;
    app.RegisterThread(tid, hab, hmq, "SizeQuery");
    // The results go only into the job, and the main thread reads them after this thread has
    // ended.
    job->dirs = app.core.GetBranchSum(0, job->path.c_str(), job->filter.empty() ? nullptr : job->filter.c_str(), TRUE,
                                      TRUE, &job->sums);
    app.UnregisterThread(tid);
    // From here on the job belongs to the main thread, which may delete it, so nothing below
    // touches it.
    WinPostMsg(app.main.object, kWmCountDone, MPFROMP(job), MPVOID);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace

void HostApp::StartSizeCount() {
    if (sizeDialog && WinIsWindow(0, sizeDialog)) {
        WinSetWindowPos(sizeDialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        return;
    }
    DirPane& pane = ActivePane();
    if (pane.folder.empty()) return;
    auto* job = new SizeJob{this, &pane, pane.folder, pane.filter};
    // Cleared before the dialog exists, so that a stop pressed right after the start is not lost.
    pane.data.fStopRequest = 0;
    sizeDialog = WinLoadDlg(HWND_DESKTOP, main.frame, OperationDlgProc, 0, kDlgOperation, job);
    // The handle is entered in both blocks before the thread starts, so it is there from the first
    // moment of the count.
    pane.data.hwndOpDialog = sizeDialog;
    blocks.wnd->hwndOpDialog = sizeDialog;
    // If either step fails, no thread holds the job, so it can be deleted here once the dialog is
    // gone.
    if (!sizeDialog || DosCreateThread(&job->tid, CountThread, reinterpret_cast<ULONG_PTR>(job), 0, 256 * 1024) != NO_ERROR) {
        if (sizeDialog) WinDestroyWindow(sizeDialog);
        sizeDialog = pane.data.hwndOpDialog = blocks.wnd->hwndOpDialog = 0;
        delete job;
        PostError("The count could not be started.");
        return;
    }
    WinSetWindowPos(sizeDialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
}

// Ends a count in the main thread: waits for the thread, removes the dialog, shows the result and
// deletes the job.
void HostApp::FinishSizeCount(SizeJob* job) {
    TID tid = job->tid;
    // The thread posts its message before it closes its queue, so it may still be running. The
    // wait gets a copy of the id because the call writes to it.
    DosWaitThread(&tid, DCWW_WAIT);
    DirPane& pane = *job->pane;
    // Read before the stop request is reset below; afterwards a stopped count would look like a
    // complete one.
    bool stopped = pane.data.fStopRequest || (blocks.size && blocks.size->fAbort);
    // The dialog holds a pointer to the job and goes first, before the icon and the job.
    if (sizeDialog) WinDestroyWindow(sizeDialog);
    if (job->icon) WinDestroyPointer(job->icon);
    sizeDialog = pane.data.hwndOpDialog = blocks.wnd->hwndOpDialog = 0;
    pane.data.fStopRequest = 0;
    const BranchSums& s = job->sums;
    USHORT unit = s.fKilobytes ? 2 : 1;
    char files[16], bytes[16], alloc[16];
    core.CommaFormat(s.ulFiles, files, TRUE, 0);
    core.CommaFormat(s.ulBytes, bytes, s.fKilobytes ? FALSE : TRUE, unit);
    core.CommaFormat(s.ulAlloc, alloc, s.fKilobytes ? FALSE : TRUE, unit);
    std::string text = std::string(stopped ? "Stopped: " : "") + job->path + ": " + std::to_string(job->dirs) +
                       " directories, " + files + " files, " + bytes + " bytes (" + alloc + " allocated)";
    WinSetWindowText(pane.status, text.c_str());
    PostInfo(text);
    ULONG drive = pane.data.ulDrive <= 26 ? pane.data.ulDrive : 0;
    DriveInfo& info = pane.drives[drive];
    // One more than the figure in the status text: 12 directories there give 13 here.
    info.ulDirs = job->dirs + 1;
    info.fCountStopped = stopped;
    WinSetWindowText(main.dirCount, "");  // the count's own figure and form, even when the number is the same
    core.UpdateDirData(&pane.data, &info);
    delete job;
}
