// Closing main windows, edit windows and buffers: the save questions, the
// end of running loads before their text goes, and the editor's close-down
// after its last main window, which hands control back to the file
// manager through its queue, its semaphore and its editor object window.
#include "CloseWindows.h"
#include "EditorHelp.h"
#include "CodePageTable.h"
#include "ErrorTexts.h"

#include "Autosave.h"

#include <cstring>
#include "CommandSeams.h"
#include "EditWindows.h"
#include "EditorBoxes.h"
#include "EditorFonts.h"
#include "EditorIds.h"
#include "EditorState.h"
#include "InitSettings.h"
#include "MainWindows.h"
#include "QuillpadLogs.h"
#include "StatusLine.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;

extern HPOINTER XHair;
extern HPOINTER Drag;

namespace {

// A running load stops at its next block; its thread posts the semaphore
// as its last step, so that the text can go after the wait.
void EndLoad(EditBuffer* buf) {
    if (!buf || !buf->LoadingFile) return;
    buf->LoadingFile = 0;
    if (buf->LoadSem) DosWaitEventSem(buf->LoadSem, SEM_INDEFINITE_WAIT);
}

bool ShownElsewhere(MainWindow* m, LONG eWnd, LONG eBuf) {
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (i != eWnd && EditWindowAt(m, i) && m->EditWnds[i]->EBuf == eBuf) return true;
    return false;
}

void WriteSettings() {
    const Main* main = MainObject();
    quillpad::IniContext ctx;
    ctx.iniDir = Editor().IniDir;
    ctx.hab = main ? main->hab : 0;
    ctx.notify = [](const quillpad::Notice& n) { ErrorBox(HWND_DESKTOP, n.title, n.text); };
    ctx.logError = [](const std::string& text) { quillpad::WriteErrorLog(text, false); };
    quillpad::WriteIniSettings(ctx, quillpad::Ini());
}

}  // namespace

LONG QuerySaveOnClose(MainWindow* m, LONG eWnd, LONG eBuf) {
    EditBuffer* buf = BufferAt(m, eBuf);
    if (!buf || !buf->Modified || m->DiscardAll || m->DiscardOthers) return 1;
    LONG answer = QuerySaveBuffer(buf, eWnd);
    if (answer == kAnswerCancel) return 0;
    if (answer == kAnswerYes && !SaveBufferFile(buf, buf->FileName)) return 0;
    return 1;
}

BOOL CloseBuffer(MainWindow* m, LONG, LONG eBuf) {
    EditBuffer* buf = BufferAt(m, eBuf);
    if (!buf) return FALSE;
    EndLoad(buf);
    if (buf->AutosaveSem) DosWaitEventSem(buf->AutosaveSem, 0);
    if (!buf->ReadOnly && buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (EditWindow* w = EditWindowAt(m, i); w && w->EBuf == eBuf) w->EBuf = kNoIndex;
    DestroyBuffer(m, eBuf);
    if (m->EBuf == eBuf) m->EBuf = kNoIndex;
    return TRUE;
}

BOOL CloseEditWindow(MainWindow* m, LONG eWnd) {
    EditWindow* w = EditWindowAt(m, eWnd);
    if (!w) return FALSE;
    const LONG eBuf = w->EBuf;
    if (BufferAt(m, eBuf) && !ShownElsewhere(m, eWnd, eBuf) && !QuerySaveOnClose(m, eWnd, eBuf)) return FALSE;
    m->ClosingEdit = 1;
    w->Closing = 1;
    if (TWData* tw = Editor().tw; tw && tw->hwndFileInfo[eWnd]) WinPostMsg(tw->hwndFileInfo[eWnd], WM_CLOSE, MPVOID, MPVOID);
    if (BufferAt(m, eBuf) && !ShownElsewhere(m, eWnd, eBuf)) CloseBuffer(m, eWnd, eBuf);
    if (w->Detached && m->Detached > 0) --m->Detached;
    if (m->hWndActive == w->hWndClient) m->hWndActive = 0;
    DestroyEditWindow(m, eWnd);
    if (m->EWndCount > 0) --m->EWndCount;
    // The window closed before is the next one, else any that is left.
    LONG next = EditWindowAt(m, m->PrevEWnd) ? m->PrevEWnd : -1;
    for (LONG i = 0; next < 0 && i < kEditWindowsPerMain; ++i)
        if (EditWindowAt(m, i)) next = i;
    if (next >= 0) {
        MakeCurrent(m, next, m->EditWnds[next]->EBuf);
        WinSetActiveWindow(HWND_DESKTOP, m->EditWnds[next]->hWndFrame);
    } else {
        MakeCurrent(m, kNoIndex, kNoIndex);
        m->ClosingEdit = 0;
        WinSetFocus(HWND_DESKTOP, m->hWndFrame);
    }
    SetMainTitle(m, nullptr);
    WinInvalidateRect(m->hWndClient, nullptr, TRUE);
    return TRUE;
}

BOOL CloseWindow(MainWindow* m) {
    if (!m || !MainWindowAt(m->MainWnd)) return FALSE;
    for (LONG b = 0; b < kBuffersPerMain; ++b) {
        if (!BufferAt(m, b)) continue;
        if (!QuerySaveOnClose(m, m->EditBuffers[b]->eWnd, b)) {
            m->Closing = 0;
            return FALSE;
        }
    }
    for (LONG b = 0; b < kBuffersPerMain; ++b) EndLoad(BufferAt(m, b));
    m->Ready = 0;
    if (m->hWndFrame) WinSetWindowText(m->hWndFrame, "Closing...");
    if (HelpActive()) DestroyHelp();
    // The buffers go first, each with its autosave copy; then the windows.
    for (LONG b = 0; b < kBuffersPerMain; ++b)
        if (m->EditBuffers[b]) CloseBuffer(m, m->EditBuffers[b]->eWnd, b);
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (m->EditWnds[i]) DestroyEditWindow(m, i);
    m->EWndCount = 0;
    m->Detached = 0;
    const Main* main = MainObject();
    if (main && m->MainWnd < kEditorSlots && main->MWndCount <= 1) WriteSettings();
    WinPostMsg(m->hWndClient, WM_QP_DESTROYSLOT, MPFROMLONG(m->MainWnd), MPVOID);
    return TRUE;
}

void StopAutosave(Main* main) {
    // The thread may be between its start and its first wait, where it
    // switches itself on again: it is told again until it has ended.
    for (int tries = 0; tries < 100 && qp::AutosaveRunning(); ++tries) {
        main->AutoSaveEnabled = 0;
        if (main->hevAutoSave) DosPostEventSem(main->hevAutoSave);
        DosWaitEventSem(qp::AutosaveEnded(), 100);
    }
    main->AutoSaveEnabled = 0;
}

// Tears down what is left of the editor's windows and tables.
void MainClose(Main* main) {
    QP_DEBUG("MainClose:   Main[%p]   pGTWData[%p]  hmq[%lX]  Abort[%ld]", static_cast<void*>(main),
             static_cast<void*>(Editor().tw), (unsigned long)main->hmq, (long)main->Abort);
    if (XHair) WinDestroyPointer(XHair);
    if (Drag) WinDestroyPointer(Drag);
    XHair = Drag = 0;
    if (!main->Abort)
        for (LONG slot = 0; slot < kMainWindowSlots; ++slot)
            if (MainWnds[slot]) DestroyMainSlot(slot);
    Editor().ProcessCodePage = 0;
    TWData* tw = Editor().tw;
    if (tw && tw->hqManager) {
        PPIB pib = nullptr;
        if (DosGetInfoBlocks(nullptr, &pib) == NO_ERROR && pib) DosWriteQueue(tw->hqManager, pib->pib_ulpid, 0, nullptr, 0);
    }
    quillpad::FreeSettingsSemaphores(main);
}

extern "C" int APIENTRY CloseQuillpad(void*) {
    quillpad::EditorState& e = Editor();
    TWData* tw = e.tw;
    Main* main = MainObject();
    QP_DEBUG("CloseQuillpad:   Main[%p]   Data[%p]  hmq[%lX]  Abort[%ld]", static_cast<void*>(main),
             static_cast<void*>(tw), (unsigned long)(main ? main->hmq : 0), (long)(main ? main->Abort : 0));
    if (tw) tw->EditorClosing = 1;
    if (main) {
        if (HWND table = AsciiTableWindow()) WinSendMsg(table, WM_CLOSE, MPVOID, MPVOID);
        main->Closing = 1;
        if (!main->Abort && e.hwndManager) WinSetActiveWindow(HWND_DESKTOP, e.hwndManager);
        StopAutosave(main);
        MainClose(main);
        if (e.hevEditorClosed) DosPostEventSem(e.hevEditorClosed);
        if (e.hevCloseWait) DosPostEventSem(e.hevCloseWait);
        if (e.hevStartGate) DosPostEventSem(e.hevStartGate);
        main->Closed = 1;
        if (e.hwndManager && e.ini && e.ini->fLogOps) quillpad::WriteOpsLog("InfoMsg: Closed Quillpad.");
        SetMainObject(nullptr);
        delete main;
        QP_DEBUG("Closed Main");
        if (e.DebugOn) HeapCheckReport();
    }
    if (tw) {
        tw->hwndActiveEdit = 0;
        tw->OpenAtLine = 0;
        for (HWND& frame : tw->hwndMainFrames) frame = 0;
        tw->EditorClosing = 0;
    }
    for (LONG& allocated : MainWndAllocated) allocated = 0;
    int posted = 0;
    if (e.wnd && e.wnd->hwndObjEditor) posted = WinPostMsg(e.wnd->hwndObjEditor, WM_CLOSE, MPVOID, MPVOID);
    return posted;
}
