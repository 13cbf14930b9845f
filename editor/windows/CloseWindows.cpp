// Closing main windows, edit windows and buffers: the save questions, the
// end of running loads before their text goes, and the editor's close-down
// after its last main window, which hands control back to the file
// manager through its queue, its semaphore and its editor object window.
#include "editor/windows/CloseWindows.h"
#include "editor/startup/StateDump.h"
#include "editor/windows/PresParams.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/dialogs/CodePageTable.h"
#include "editor/dialogs/ErrorTexts.h"

#include "editor/engine/save/Autosave.h"

#include <cstdio>
#include <cstring>
#include "editor/windows/Collector.h"
#include "editor/windows/CommandSeams.h"
#include "editor/windows/Button3Hook.h"
#include "editor/windows/EditMouse.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorFonts.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/InitSettings.h"
#include "editor/windows/MainWindows.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/RestoreRecords.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/engine/format/ViewWrap.h"
#include "editor/windows/StatusLine.h"
#include "os2.h"
#include "tarncore/BlockRefs.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;


namespace {

// A running load stops at its next block; its thread posts the semaphore
// as its last step, so that the text can go after the wait.
void EndLoad(EditBuffer* buf) {
    if (!buf || !buf->LoadingFile) return;
    buf->LoadingFile = 0;
    if (buf->LoadSem) DosWaitEventSem(buf->LoadSem, SEM_INDEFINITE_WAIT);
}

bool FileExists(const char* name) {
    FILESTATUS3 status{};
    return DosQueryPathInfo(name, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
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
    if (!buf) return 1;
    EditWindow* w = EditWindowAt(m, eWnd);
    // The windows answer normally while the questions are up; the close
    // flags come back on every way out.
    struct KeepFlags {
        MainWindow* m;
        EditWindow* w;
        LONG closing, editClosing, ready;
        ~KeepFlags() {
            m->Closing = closing;
            m->Ready = ready;
            if (w) w->Closing = editClosing;
        }
    } keep{m, w, m->Closing, w ? w->Closing : 0, m->Ready};
    m->Closing = 0;
    m->Ready = 1;
    if (w) w->Closing = 0;
    if (!buf->Modified || m->DiscardAll || m->DiscardOthers) return 1;
    if (w && w->hWndClient && WinQueryFocus(HWND_DESKTOP) != w->hWndClient) {
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
        WinSetFocus(HWND_DESKTOP, w->hWndClient);
    }
    if (buf->LoadNullAsSpace && !buf->ReadOnly) {
        const std::string text = std::string("File:\n") + buf->FileName +
                                 "\nNulls have been replaced with spaces. If saved,\nit may not be readable except as a "
                                 "text file.\n\nSave?";
        const LONG answer = ShowMessageDialog(m, eWnd, w ? w->hWndFrame : m->hWndFrame, "File Save Advisory", text, 0,
                                              kButtonsYesNoCancel);
        if (answer == kAnswerNo) return 1;
        if (answer != kAnswerYes) return 0;
    }
    const LONG answer = QuerySaveBuffer(buf, eWnd);
    if (answer == kAnswerCancel) return 0;
    if (answer == kAnswerYes && !SaveBufferFile(buf, buf->FileName)) return 0;
    return 1;
}

namespace {

// Another edit window shows the same buffer (a clone).
bool ShownElsewhere(MainWindow* m, LONG eWnd, LONG eBuf) {
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (i != eWnd && EditWindowAt(m, i) && m->EditWnds[i]->EBuf == eBuf) return true;
    return false;
}

// The restore record of a closing buffer: the full state when the window
// shows the file as it is on disk, else only its options.
void StoreRecordOfClosing(MainWindow* m, LONG eWnd, LONG eBuf, EditBuffer* buf) {
    if (eWnd < 0 || eWnd >= kEditWindowsPerMain || !EditWindowAt(m, eWnd)) return;
    EditCursor* cur = m->EditCursors[eWnd];
    if (Settings().RestoreState && !buf->Modified && cur && cur->CursorOffset >= cur->LineStart) {
        if (buf->Wrapped) qp::UnwrapLines(cur, cur->CursorLine);
        StoreRestoreRecord(m, eWnd, eBuf);
    } else {
        StoreBufferOptions(m, eWnd, eBuf);
    }
}

}  // namespace

BOOL CloseBuffer(MainWindow* m, LONG eWnd, LONG eBuf) {
    StopCollectorFillFor(m);  // the fill writes these windows and buffers
    EditBuffer* buf = BufferAt(m, eBuf);
    if (!buf) return FALSE;
    QP_DEBUG("CloseBuffer:  EWnd[%ld]  eBuf[%ld]  WndCount[%ld]  BufCnt[%ld]", (long)eWnd, (long)eBuf,
             (long)m->EWndCount, (long)m->BufCount);
    const bool editor = m->MainWnd < kEditorSlots;
    EndLoad(buf);
    // A clone: another window shows the buffer besides the closing one
    // (without a closing window, two windows do).
    LONG showing = 0;
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (i != eWnd && EditWindowAt(m, i) && m->EditWnds[i]->EBuf == eBuf) ++showing;
    const bool shared = editor && !m->BufDlgClosing && !m->Closing && showing >= (EditWindowAt(m, eWnd) ? 1 : 2);
    const bool named = buf->FileName[0] != 0;
    const bool missing = named && !FileExists(buf->FileName);
    if (editor && buf->AutosaveName[0]) {
        if (buf->AutosaveSem) DosWaitEventSem(buf->AutosaveSem, 0);
        if (FileExists(buf->AutosaveName)) DosForceDelete(buf->AutosaveName);
        buf->AutosaveName[0] = 0;
    }
    if (shared) return TRUE;
    if (named && !missing && editor) {
        if (buf->Wrapping) {
            buf->Wrapping = 0;
            if (m->hevWrap) DosWaitEventSem(m->hevWrap, 10000);
        }
        StoreRecordOfClosing(m, eWnd, eBuf, buf);
    }
    if (editor && eWnd >= 0 && eWnd < kEditWindowsPerMain && EditWindowAt(m, eWnd) && m->EditWnds[eWnd]->EBuf == eBuf &&
        m->EditWnds[eWnd]->hWndClient)
        WinDestroyCursor(m->EditWnds[eWnd]->hWndClient);
    if (editor) m->OpenNames[eBuf][0] = 0;
    const quillpad::EditorState& e = Editor();
    if (editor && named && e.hwndManager && e.ini && e.ini->fLogOps)
        quillpad::WriteOpsLog(Format("InfoMsg: Quillpad[%ld] closed buffer[%ld].  [%s]", (long)m->MainWnd + 1,
                                     (long)eBuf + 1, buf->FileName));
    // Unnamed buffers go too: a New and Close must not leave a buffer
    // behind that fills the window's 20.
    LONG shownBy = kNoIndex;
    for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
        if (EditWindow* w = EditWindowAt(m, i); w && w->EBuf == eBuf) {
            w->EBuf = kNoIndex;
            shownBy = i;
        }
    DestroyBuffer(m, eBuf);
    if (m->EBuf == eBuf) m->EBuf = kNoIndex;
    if (!m->Closing) {
        m->Ready = 1;
        if (EditWindow* w = EditWindowAt(m, shownBy); w && w->hWndFrame) {
            WinSetWindowText(w->hWndFrame, Format("[%ld] - No buffer", (long)shownBy + 1).c_str());
            WinInvalidateRect(w->hWndClient, nullptr, TRUE);
        }
        SetMainTitle(m, nullptr);
        WinInvalidateRect(m->hWndClient, nullptr, TRUE);
        RefreshStatus(m, FALSE);
    }
    return TRUE;
}

LONG CloseEditor(MainWindow* m, LONG eWnd, LONG eBuf) {
    m->Ready = 1;
    if (!EditWindowAt(m, eWnd)) return 1;
    if (TextView* view = m->TextViews[eWnd]) view->Drawing = 1;
    if (BufferAt(m, eBuf)) {
        const bool clone = ShownElsewhere(m, eWnd, eBuf);
        if (!clone && m->MainWnd < kEditorSlots && !QuerySaveOnClose(m, eWnd, eBuf)) return 0;
        if (!clone && !CloseBuffer(m, eWnd, eBuf)) return 0;
    }
    m->EditWnds[eWnd]->Closing = 1;
    if (TextView* view = m->TextViews[eWnd]) view->Drawing = 0;
    return 1;
}

BOOL CloseEditWindow(MainWindow* m, LONG eWnd) {
    StopCollectorFillFor(m);  // the fill writes these windows and buffers
    EditWindow* w = EditWindowAt(m, eWnd);
    if (!w) return FALSE;
    QP_DEBUG("CloseEditWindow1:  EWnd[%ld]  eWnd[%ld]  eBuf[%ld]  WndCnt[%ld]  BufCnt[%ld]", (long)m->EWnd, (long)eWnd,
             (long)w->EBuf, (long)m->EWndCount, (long)m->BufCount);
    w->Closing = 1;
    if (m->hWndFrame) WinSetWindowText(m->hWndFrame, Format("Closing Edit Window [%ld] . . .", (long)eWnd).c_str());
    if (TWData* tw = Editor().tw; tw && tw->hwndFileInfo[eWnd]) WinSendMsg(tw->hwndFileInfo[eWnd], WM_CLOSE, MPVOID, MPVOID);
    if (!CloseEditor(m, eWnd, w->EBuf)) {
        QP_DEBUG("CloseEditWindow2:  EWnd[%ld]  eWnd[%ld]  eBuf[%ld]  WndCnt[%ld]  BufCnt[%ld]", (long)m->EWnd,
                 (long)eWnd, (long)w->EBuf, (long)m->EWndCount, (long)m->BufCount);
        m->Closing = 0;
        m->Ready = 1;
        if (EditWindowAt(m, eWnd) == w && w->hWndFrame) {
            w->Closing = 0;
            if (TextView* view = m->TextViews[eWnd]) view->Drawing = 1;
            RefreshStatus(m, FALSE);
            WinInvalidateRect(w->hWndClient, nullptr, TRUE);
            EditBuffer* buf = BufferAt(m, w->EBuf);
            SetEditWindowTitle(w, m->MainWnd, eWnd, w->EBuf, buf ? buf->FileName : nullptr);
        }
        SetMainTitle(m, nullptr);
        return FALSE;
    }
    m->ClosingEdit = 1;
    if (w->Detached && m->Detached > 0) --m->Detached;
    if (m->hWndActive == w->hWndClient) m->hWndActive = 0;
    if (TWData* tw = Editor().tw) tw->hwndEditClients[eWnd] = 0;
    DestroyEditWindow(m, eWnd);
    if (m->EWndCount > 0) --m->EWndCount;
    if (m->EWndCount > 0 && m->MultiMode) m->ClosingEWnd = eWnd;
    if (m->EWnd == eWnd) m->EWnd = kNoIndex;
    WinInvalidateRect(m->hWndClient, nullptr, TRUE);
    if (!m->Closing) {
        m->Ready = 1;
        // The window active before is the next one, else any that is left.
        LONG next = EditWindowAt(m, m->PrevEWnd) ? m->PrevEWnd : -1;
        for (LONG i = 0; next < 0 && i < kEditWindowsPerMain; ++i)
            if (EditWindowAt(m, i)) next = i;
        if (next >= 0) {
            MakeCurrent(m, next, m->EditWnds[next]->EBuf);
            WinSetActiveWindow(HWND_DESKTOP, m->EditWnds[next]->hWndFrame);
        } else {
            MakeCurrent(m, kNoIndex, kNoIndex);
            if (TWData* tw = Editor().tw) tw->pActivePath = 0;
            ClearStatusMessage(m, 1);
            WinSetFocus(HWND_DESKTOP, m->hWndFrame);
            m->DiscardAll = 0;
        }
        SetMainTitle(m, nullptr);
    }
    m->ClosingEdit = 0;
    QP_DEBUG("CloseEditWindowReturn:  eWnd[%ld]  EWnd[%ld]  WndCnt[%ld]  BufCnt[%ld]  Closing[%ld]", (long)eWnd,
             (long)m->EWnd, (long)m->EWndCount, (long)m->BufCount, (long)m->Closing);
    return TRUE;
}

namespace {

// Notes the file of edit window i for the next start's "previous files".
void NoteLastFile(MainWindow* m, LONG i) {
    EditWindow* w = EditWindowAt(m, i);
    EditBuffer* buf = w ? BufferAt(m, w->EBuf) : nullptr;
    if (buf && buf->FileName[0]) std::snprintf(quillpad::Ini().lastList[i], 260, "%s", buf->FileName);
}

bool OnlyEditorWindow(const MainWindow* m) {
    const Main* main = MainObject();
    return m->MainWnd < kEditorSlots && main && main->MWndCount <= 1;
}

// The window stays: its remaining edit windows are usable again.
BOOL KeepWindow(MainWindow* m) {
    m->Closing = 0;
    m->Ready = 1;
    if (m->hWndFrame) SetMainTitle(m, nullptr);
    WinInvalidateRect(m->hWndClient, nullptr, TRUE);
    RefreshToolButtons(m);
    RefreshStatus(m, FALSE);
    return FALSE;
}

}  // namespace

BOOL CloseWindow(MainWindow* m) {
    StopCollectorFillFor(m);  // the fill writes these windows and buffers
    if (!m || !MainWindowAt(m->MainWnd)) return FALSE;
    m->Closing = 1;
    QP_DEBUG("Closing Main Window [%ld]:  EWnd[%ld]  EBuf[%ld]  EWndCnt[%ld]  BufCnt[%ld]", (long)m->MainWnd,
             (long)m->EWnd, (long)m->EBuf, (long)m->EWndCount, (long)m->BufCount);
    SaveMainPos(m);
    SavePresParams(m);
    for (LONG b = 0; b < kBuffersPerMain; ++b)
        if (EditBuffer* buf = BufferAt(m, b)) {
            buf->Wrapping = 0;
            EndLoad(buf);
        }
    const bool multi = m->MultiMode && m->MainWnd <= kCollectorSlot;
    auto& lastList = quillpad::Ini().lastList;
    if (multi && m->EWndCount > 0 && m->MainWnd < kEditorSlots) std::memset(lastList, 0, sizeof lastList);
    // The other edit windows first, from the last index down.
    if (multi && m->EWndCount > 1)
        for (LONG i = kEditWindowsPerMain - 1; i >= 0 && m->Closing; --i) {
            if (i == m->EWnd || !EditWindowAt(m, i)) continue;
            if (m->MainWnd < kEditorSlots) NoteLastFile(m, i);
            if (!CloseEditWindow(m, i)) return KeepWindow(m);
        }
    // Buffers no window shows are asked about as well, then released.
    const LONG keptWnd = EditWindowAt(m, m->EWnd) ? m->EWnd : kNoIndex;
    const LONG kept = keptWnd != kNoIndex ? m->EditWnds[keptWnd]->EBuf : kNoIndex;
    for (LONG b = kBuffersPerMain - 1; b >= 0 && m->Closing; --b) {
        if (b == kept || !BufferAt(m, b)) continue;
        bool shown = false;
        for (LONG i = 0; i < kEditWindowsPerMain; ++i) shown |= EditWindowAt(m, i) && m->EditWnds[i]->EBuf == b;
        if (shown) continue;
        if (!QuerySaveOnClose(m, -1, b)) return KeepWindow(m);
        if (!CloseBuffer(m, -1, b)) {
            MainErrorBox(m, Format("Error: Buffer %ld is not closed.", (long)b));
            return KeepWindow(m);
        }
    }
    for (LONG i = 0; i < kEditWindowsPerMain && m->Closing; ++i) {
        if (!EditWindowAt(m, i)) continue;
        if (m->MainWnd < kEditorSlots && multi) NoteLastFile(m, i);
        if (!CloseEditWindow(m, i)) return KeepWindow(m);
    }
    if (m->EWndCount > 0) return KeepWindow(m);
    // The help instance goes with the main window that has it.
    if (HelpActive() && m->hHelp == HelpActive()) DestroyHelp();
    if (!OnlyEditorWindow(m)) {
        if (m->hWndFrame) WinSetWindowText(m->hWndFrame, "Closing...");
        WinPostMsg(m->hWndClient, WM_QP_DESTROYSLOT, MPFROMLONG(m->MainWnd), MPVOID);
        return TRUE;
    }
    // The last editor window: the views go first, the settings are written
    // once, and the window itself ends the editor through its slot's end.
    if (m->hWndFrame) WinSetWindowText(m->hWndFrame, "Closing...");
    if (Main* main = MainObject()) StopAutosave(main);
    for (LONG slot : {kClipboardSlot, kCollectorSlot})
        if (MainWindowAt(slot)) DestroyMainSlot(slot);
    m->Ready = 0;
    if (m->hWndFrame) WinShowWindow(m->hWndFrame, FALSE);
    WriteSettings();
    QP_DEBUG("CloseWindow_return:  MWnd[%ld]  EWnd[%ld]  WndCnt[%ld]  BufCnt[%ld]", (long)m->MainWnd, (long)m->EWnd,
             (long)m->EWndCount, (long)m->BufCount);
    WinPostMsg(m->hWndClient, WM_QP_DESTROYSLOT, MPFROMLONG(m->MainWnd), MPVOID);
    return TRUE;
}

void StopAutosave(Main* main) {
    // The thread may be between its start and its first wait, where it
    // switches itself on again: it is told again until it has ended, for
    // at most 3 seconds. The wait serves the messages sent to this thread:
    // the thread may be in the middle of asking a main window for its
    // round. One that is still running then keeps what it reads (see
    // CloseQuillpad).
    for (int tries = 0; tries < 30 && qp::AutosaveRunning(); ++tries) {
        main->AutoSaveEnabled = 0;
        if (main->hevAutoSave) DosPostEventSem(main->hevAutoSave);
        WinWaitEventSem(qp::AutosaveEnded(), 100);
    }
    main->AutoSaveEnabled = 0;
}

void DeleteMain(Main* main, ULONG flags) {
    if (!main || !(flags & 1)) return;
    if (main->hevAutoSave) DosCloseEventSem(main->hevAutoSave);
    main->hevAutoSave = 0;
    delete main;
}

// Tears down what is left of the editor's windows and tables. An abort
// (semaphores of a main window could not be made) tears down as well: its
// windows would otherwise stay up over a Main that is gone.
void MainClose(Main* main) {
    QP_DEBUG("MainClose:   Main[%p]   pGTWData[%p]  hmq[%lX]  Abort[%ld]", static_cast<void*>(main),
             static_cast<void*>(Editor().tw), (unsigned long)main->hmq, (long)main->Abort);
    if (XHair) WinDestroyPointer(XHair);
    if (Drag) WinDestroyPointer(Drag);
    XHair = Drag = 0;
    RemoveDragWorkFolder();
    ReleaseButton3Hook(main);
    for (LONG slot = 0; slot < kMainWindowSlots; ++slot)
        if (MainWnds[slot]) DestroyMainSlot(slot);
    Editor().ProcessCodePage = 0;
    TWData* tw = Editor().tw;
    if (tw && tw->hqManager) {
        PPIB pib = nullptr;
        if (DosGetInfoBlocks(nullptr, &pib) == NO_ERROR && pib) DosWriteQueue(tw->hqManager, pib->pib_ulpid, 0, nullptr, 0);
    }
    // Main's own autosave semaphore goes with Main (DeleteMain).
    quillpad::FreeSettingsSemaphores(nullptr);
    QP_DEBUG("MainClose_return:   Main[%p]   pGTWData[%p]  hmq[%lX]  Abort[%ld]", static_cast<void*>(main),
             static_cast<void*>(Editor().tw), (unsigned long)main->hmq, (long)main->Abort);
}

extern "C" int APIENTRY CloseQuillpad(void* exceptionRecord) {
    // A close after a trap keeps the state it left.
    if (auto* report = static_cast<PEXCEPTIONREPORTRECORD>(exceptionRecord); report && report->ExceptionNum)
        quillpad::WriteStateDump(report->ExceptionNum);
    quillpad::EditorState& e = Editor();
    TWData* tw = e.tw;
    Main* main = MainObject();
    if (main && main->Abort)
        QP_DEBUG("MainAbort:   Main[%p]  hab[%lX]  hmq[%lX]", static_cast<void*>(main), (unsigned long)main->hab,
                 (unsigned long)main->hmq);
    QP_DEBUG("CloseQuillpad:   Main[%p]   Data[%p]  hmq[%lX]  Abort[%ld]", static_cast<void*>(main),
             static_cast<void*>(tw), (unsigned long)(main ? main->hmq : 0), (long)(main ? main->Abort : 0));
    if (tw) tw->EditorClosing = 1;
    if (main) {
        if (HWND table = AsciiTableWindow()) WinSendMsg(table, WM_CLOSE, MPVOID, MPVOID);
        main->Closing = 1;
        if (!main->Abort && e.hwndManager) WinSetActiveWindow(HWND_DESKTOP, e.hwndManager);
        QP_DEBUG("CloseQuillpad_01:   Main[%p]   Data[%p]  hmq[%lX]  Autosave[%ld]  ASRunning[%ld]",
                 static_cast<void*>(main), static_cast<void*>(tw), (unsigned long)main->hmq,
                 (long)main->AutoSaveEnabled, (long)qp::AutosaveRunning().load());
        StopAutosave(main);
        QP_DEBUG("CloseQuillpad_02:   Main[%p]   Data[%p]  hmq[%lX]  Autosave[%ld]", static_cast<void*>(main),
                 static_cast<void*>(tw), (unsigned long)main->hmq, (long)main->AutoSaveEnabled);
        MainClose(main);
        if (e.hevEditorClosed) DosPostEventSem(e.hevEditorClosed);
        if (e.hevCloseWait) DosPostEventSem(e.hevCloseWait);
        if (e.hevStartGate) DosPostEventSem(e.hevStartGate);
        if (!main->Abort && e.DebugOn) HeapCheckReport();
        QP_DEBUG("CloseQuillpad_03:   Main[%p]   Data[%p]  hmq[%lX]", static_cast<void*>(main),
                 static_cast<void*>(tw), (unsigned long)main->hmq);
        main->Closed = 1;
        {
            // A dump on another thread reads Main under the lock: after this
            // no reader finds it.
            std::lock_guard tables(WindowTablesLock());
            SetMainObject(nullptr);
        }
        // An autosave thread that has not ended yet may still read Main:
        // it goes when the thread is done, at once when none runs.
        qp::WhenAutosaveEnded([main] { DeleteMain(main, 3); });
        QP_DEBUG("CloseQuillpad_04:  Closed Main");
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
    QP_DEBUG("Main Closed:  ThdCount[%ld]", (long)e.ThreadCount.load());
    if (tw && tw->hwndManager && e.ini && e.ini->fLogOps) quillpad::WriteOpsLog("InfoMsg: Closed Quillpad.");
    int posted = 0;
    if (e.wnd && e.wnd->hwndObjEditor) posted = WinPostMsg(e.wnd->hwndObjEditor, WM_CLOSE, MPVOID, MPVOID);
    QP_DEBUG("CloseQuillpad_return:  ThdCount[%ld]\n\n", (long)e.ThreadCount.load());
    return posted;
}

extern "C" int APIENTRY AbortQuillpad(void* record) {
    quillpad::EditorState& e = Editor();
    if (Main* main = MainObject()) {
        if (HWND table = AsciiTableWindow()) WinSendMsg(table, WM_CLOSE, MPVOID, MPVOID);
        // The autosave thread is stopped, never killed: a kill could end it
        // in the middle of a write. CloseQuillpad waits for it.
        if (main->AutoSaveEnabled && Settings().AutoSave) {
            main->AutoSaveEnabled = 0;
            if (main->hevAutoSave) DosPostEventSem(main->hevAutoSave);
        }
        // The thread bar goes on counting the editor's threads themselves.
        if (TWData* tw = e.tw) tw->pThreadCount = TwBlockRef(&e.ThreadCount);
    }
    if (record && e.TrapFlag) e.DebugOn = 1;
    const int posted = CloseQuillpad(record);
    AppData* app = e.app;
    if (e.TrapFlag && app && app->tidObjEditor && e.wnd && e.wnd->hwndObjEditor) {
        for (ThreadEntry& entry : app->aThreads)
            if (entry.tid == app->tidObjEditor) std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        e.wnd->hwndObjEditor = 0;
        app->tidObjEditor = 0;
    }
    return posted;
}
