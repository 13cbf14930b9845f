// Placing the files of a start: a main window slot with room, an edit
// window with a buffer that loads one file, and the teardown of a slot.
#include "editor/windows/StartWindows.h"

#include <cstring>
#include "editor/windows/CloseWindows.h"
#include "editor/windows/Collector.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"
#include "tarncore/BlockRefs.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;

char SavedStatusMessage[12][64] = {};

namespace {

// The key file and toolbar layout are set up once per editor start.
bool InitKeysAndToolbar() {
    static bool done = false;
    // Both conditions count: done stays set for the life of the process, while with LoopRunning at
    // zero the key file is read again.
    if (done && MainObject() && MainObject()->LoopRunning) return true;
    // Begins from fresh bindings, so that a key bound by an earlier load does not linger when the
    // file read now leaves it out.
    quillpad::Keys() = quillpad::KeyBindings();
    quillpad::Keys().LoadKeyFile(Editor().StartDir, Settings().KeyFileName, [](const quillpad::Notice& n) {
        ErrorBox(HWND_DESKTOP, n.title, n.text);
    });
    done = true;
    return true;
}

// Either handle may still be 0, since a slot can be torn down before its semaphores exist or after
// only the first was made.
void CloseSlotSemaphores(MainWindow* m) {
    if (m->hevLayout) DosCloseEventSem(m->hevLayout);
    if (m->hevWrap) DosCloseEventSem(m->hevWrap);
    m->hevLayout = m->hevWrap = 0;
}

}  // namespace

// Also undoes a slot that CreateMain could not finish, so handles are tested before use. An index
// out of range or an empty table entry is ignored. The caller must not use the slot's object
// afterwards: it is deleted here.
void DestroyMainSlot(LONG slot) {
    if (slot < 0 || slot >= kMainWindowSlots || !MainWnds[slot]) return;
    // A Collector fill reads the source and writes the Collector.
    StopCollectorFill();
    MainWindow* m = MainWnds[slot];
    Main* main = MainObject();
    // Worked out now because MainWndAllocated is cleared further down. Slots from kEditorSlots
    // upwards are left out, as CreateMain does not add them to MWndCount.
    const bool wasCounted = MainWndAllocated[slot] && slot < kEditorSlots;
    // Set before any window is destroyed: the status line's paint and field updates return early
    // once Closing is set or Ready is cleared.
    m->Closing = 1;
    m->Ready = 0;
    if (TWData* tw = Editor().tw) {
        tw->hwndMainFrames[slot] = 0;
        // The shared reference is dropped only while it still points at this slot's names; a slot
        // created later has put its own block there.
        if (slot < kEditorSlots && tw->pOpenNames == TwBlockRef(m->OpenNames)) tw->pOpenNames = 0;
    }
    TwBlockUnref(TwBlockRef(m->OpenNames));
    if (main) main->ClosedMWnd = slot;
    if (m->hSwitch) WinRemoveSwitchEntry(m->hSwitch);
    m->hSwitch = 0;
    // Its buffers dialog lists what goes away now.
    if (m->hBuffersDlg && WinIsWindow(0, m->hBuffersDlg)) WinDestroyWindow(m->hBuffersDlg);
    m->hBuffersDlg = 0;
    // Edit windows and buffers that are still there go with the slot.
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (m->EditWnds[i]) DestroyEditWindow(m, i);
    for (LONG b = 0; b < kBuffersPerMain; ++b)
        if (m->EditBuffers[b]) DestroyBuffer(m, b);
    delete[] m->ToolStates;
    m->ToolStates = nullptr;
    MainWndAllocated[slot] = 0;
    // Done while the table entry and m still stand, because WinDestroyWindow sends messages to the
    // window procedures, and the status line's procedure looks its main window up by slot.
    if (m->hWndFrame) WinDestroyWindow(m->hWndFrame);
    m->hWndFrame = m->hWndClient = 0;
    m->SavedFrameProc = nullptr;
    CloseSlotSemaphores(m);
    {
        // The deletes and the clearing of the entry happen under one lock, so a thread that reads
        // the table under the same lock finds a whole object or null, not a half-deleted one.
        std::lock_guard tables(WindowTablesLock());
        delete m->ToolWnd;
        delete m->StatusWnd;
        MainWnds[slot] = nullptr;
        delete m;
    }
    if (wasCounted && main && main->MWndCount > 0) --main->MWndCount;
    if (slot != kClipboardSlot && Editor().hevEditorClosed) DosPostEventSem(Editor().hevEditorClosed);
    // With no counted window left the editor itself ends. The Closing test keeps a shutdown
    // already under way from being started again here. The queue handle is copied first, so main
    // is not read after CloseQuillpad.
    if (main && main->MWndCount == 0 && !main->Closing) {
        HMQ hmq = main->hmq;
        CloseQuillpad(nullptr);
        if (hmq) WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID);
    }
}

// Capacity is normally a limit on edit windows: with 5, a slot holding 5 is passed over and one
// holding 3 is returned. With NewWnd set, open slots are not reused and the first empty one is
// built. The values kCollectorSlot and kClipboardSlot instead ask for exactly that slot, returned
// as it is when already open.
LONG CreateMain(Main* main, LONG capacity) {
    if (!main) return -1;
    QP_DEBUG("CreateMain 01:  AMWnd [%ld]  Wnd[%ld]  NewWnd[%ld]", (long)main->AMwnd, (long)capacity,
             (long)main->NewWnd);
    bool failed = false;
    for (LONG i = 0; i <= kCollectorSlot && !failed; ++i) {
        LONG slot = i;
        if (capacity == kCollectorSlot || capacity == kClipboardSlot) {
            slot = capacity;
            if (MainWindowAt(slot)) return slot;
        } else if (MainWindow* m = MainWindowAt(slot)) {
            if (!main->NewWnd && m->EWndCount < capacity && m->EWndCount < kEditWindowsPerMain) return slot;
            continue;
        } else if (slot >= kCollectorSlot) {
            break;  // the editor windows are 0-9; the Collector's slot is not for files
        }
        // An entry can be set although MainWindowAt returned null for it; it is passed over, since
        // overwriting it would lose the object.
        if (MainWnds[slot]) continue;
        if (!InitKeysAndToolbar()) {
            failed = true;
            break;
        }
        auto* m = new (std::nothrow) MainWindowObject;
        if (!m) {
            failed = true;
            break;
        }
        m->MainWnd = slot;
        // With the toolbar on, an editor slot gets 37 and another slot 2; with it off the product
        // is 0 for both.
        m->ToolHeight = (slot < kEditorSlots ? 37 : 2) * (Settings().ToolBar ? 1 : 0);
        m->MultiMode = Settings().MultiWnd;
        m->StatusBottom = Settings().StatusAtBottom;
        m->Starting = 1;
        main->Creating = nullptr;
        // Entered before the windows are created, so that code running during creation can find
        // the object by slot, and because DestroyMainSlot does nothing for an empty entry.
        MainWnds[slot] = m;
        MainWndAllocated[slot] = 1;
        QP_DEBUG("CreateMain 04:  AMWnd [%ld]   Wnd[%ld]", (long)main->AMwnd, (long)slot);
        // The last test checks that the client's window pointer really leads back to this object;
        // without it messages would not reach m.
        if (!CreateMainWindow(m) || !m->hWndClient || WinQueryWindowPtr(m->hWndClient, 0) != m) {
            DestroyMainSlot(slot);
            failed = true;
            break;
        }
        m->Slot = slot;
        if (slot < kEditorSlots) ++main->MWndCount;
        SavedStatusMessage[slot][0] = 0;
        if (slot < kEditorSlots) {
            if (TWData* tw = Editor().tw) tw->pOpenNames = TwBlockRef(m->OpenNames);
            WinSetWindowText(m->hWndFrame, Format("Quillpad [%ld]", (long)slot + 1).c_str());
        }
        if (DosCreateEventSem(nullptr, &m->hevLayout, 0, FALSE) != NO_ERROR ||
            DosCreateEventSem(nullptr, &m->hevWrap, 0, FALSE) != NO_ERROR) {
            ErrorBox(HWND_DESKTOP, "Quillpad Error", "Failed to create main window semaphore(s).");
            main->Abort = 1;
            // A slot without its semaphores is of no use: it goes again.
            DestroyMainSlot(slot);
            continue;
        }
        QP_DEBUG("CreateMain exit:  AMWnd [%ld]   Wnd[%ld]", (long)main->AMwnd, (long)slot);
        // In background mode the new window gives up activation again, provided the window noted
        // in StartActiveWnd is still showing.
        if (Editor().flags.OpenBackground && Editor().StartActiveWnd &&
            WinIsWindowShowing(Editor().StartActiveWnd))
            WinSetActiveWindow(HWND_DESKTOP, Editor().StartActiveWnd);
        return slot;
        if (capacity == kCollectorSlot || capacity == kClipboardSlot) break;
    }
    if (!failed) {
        // Every editor slot is open and full.
        ErrorBox(HWND_DESKTOP, "Quillpad load error",
                 Format("Error:\nMaximum number of Quillpad windows is %d.", kEditorSlots));
        return -1;
    }
    ErrorBox(HWND_DESKTOP, "Quillpad Error", "Failed to open main window.");
    return -1;
}

// Works in a fixed order: check the file, make the edit window, lay it out, attach a buffer, load.
// The buffer needs its window, and the load needs the buffer. Indexes out of range and an edit
// window already in use give 0.
LONG StartBuffer(LONG slot, LONG eWnd, LONG eBuf, const std::string& path, LONG newFile, LONG readOnly,
                 LONG editFlag) {
    MainWindow* m = MainWindowAt(slot);
    if (!m || eWnd < 0 || eWnd >= kEditWindowsPerMain || eBuf < 0 || eBuf >= kBuffersPerMain) return 0;
    TWData* tw = Editor().tw;
    if (!newFile) {
        LONG rc = CheckFileBeforeLoad(m, path, readOnly);
        if (rc != 0) {
            // A refused file is not loaded, whatever the window holds.
            if (m->MultiMode && rc >= qp::LoadAlreadyOpen && rc < qp::LoadAlreadyOpen + kEditWindowsPerMain && tw &&
                tw->OpenAtLine > 1) {
                // Codes from LoadAlreadyOpen upwards carry the edit window that already shows the
                // file: LoadAlreadyOpen + 3 means window 3. That window is activated and moved to
                // the requested line instead of loading the file twice.
                LONG shown = rc - qp::LoadAlreadyOpen;
                if (EditWindow* w = EditWindowAt(m, shown); w && m->EditCursors[shown]) {
                    WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
                    ShowLine(m->EditCursors[shown], LONG(tw->OpenAtLine), 1);
                    DoTextCommand(m->EditCursors[shown], 840);
                    if (m->TextViews[shown]) RepaintView(m->TextViews[shown], 1);
                }
                // The line request is used up here, so the next file of the same start does not
                // jump to it.
                tw->OpenAtLine = 0;
            }
            return 0;
        }
    }
    if (slot == kClipboardSlot) m->MultiMode = 0;
    if (m->EWndCount == 0 && Editor().FileList.size() <= 1)
        WinSetWindowText(m->hWndFrame, Format("Loading %s...", path.c_str()).c_str());
    else if (Editor().FileList.size() > 1 && m->Loading && !(MainObject() && MainObject()->ShowBufferCount))
        WinSetWindowText(m->hWndFrame, Format("Loading %zu files...", Editor().FileList.size()).c_str());
    if (m->EWndAllocated[eWnd]) return 0;
    if (CreateEditWindow(m, eWnd, editFlag) != eWnd) {
        const Main* main = MainObject();
        quillpad::WriteErrorLog(Format("Failed to create Edit/View window %ld", (long)eWnd), true);
        quillpad::WriteErrorLog(Format("HAB: %lX   HMQ: %lX    EWnd: %ld   EWndCount: %ld",
                                       (unsigned long)(main ? main->hab : 0), (unsigned long)(main ? main->hmq : 0),
                                       (long)eWnd, (long)m->EWndCount),
                                true);
        return 0;
    }
    EditWindow* wnd = m->EditWnds[eWnd];
    if (tw && tw->OpenAtLine > 1) {
        // The text is not loaded yet, so the line is kept with the window, and the request is
        // cleared to apply to one file only.
        wnd->StartLine = LONG(tw->OpenAtLine);
        tw->OpenAtLine = 0;
    }
    if (!m->LaidOut) InitMainLayout(m, eWnd);
    PlaceEditWindow(wnd, FALSE);
    if (!CreateBuffer(m, eWnd, eBuf, readOnly)) return 0;
    EditBuffer* buf = m->EditBuffers[eBuf];
    qp::LoadFileOrPattern(buf, path, newFile);
    QP_DEBUG("StartBuffer_01:  mWnd[%ld]   eWnd[%ld]   eBuf[%ld]  FileName[%s]", (long)slot, (long)eWnd, (long)eBuf,
             buf->FileName);
    // Waits at most 30 seconds for the load's semaphore, so the load may still be running
    // afterwards; in that case the window is laid out now. The clipboard slot does not wait at
    // all.
    if (slot != kClipboardSlot && buf->LoadSem) {
        DosWaitEventSem(buf->LoadSem, 30000);
        if (buf->LoadingFile) LayoutEditWindow(wnd);
    }
    // The table is asked again after the load: a buffer that is no longer in it, or was not
    // displayed, counts as not loaded.
    if (!BufferAt(m, eBuf) || !buf->Displayed) return 0;
    if (wnd->Detached && m->TextViews[eWnd]) RepaintView(m->TextViews[eWnd], 0);
    QP_DEBUG("EndStartBuffer:  mWnd[%ld]   eWnd[%ld]   eBuf[%ld]  FileName[%s]", (long)slot, (long)eWnd, (long)eBuf,
             buf->FileName);
    return 1;
}
