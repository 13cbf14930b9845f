// Edit windows and buffers of a main window: creating and destroying them,
// the free-index searches, making a window and a buffer current, showing
// a buffer in a window and emptying a buffer for reuse.
#include "editor/windows/EditWindows.h"
#include "editor/windows/MenuStates.h"

#include <cstring>
#include <strings.h>
#include "editor/windows/CloseWindows.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorFonts.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/Toolbar.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;

// A null window gives all nulls. With an EWnd outside the table, main is still filled while view,
// cur, hex and buf stay null, so a caller has to test each pointer it uses and not main alone.
EditParts PartsOf(const EditWindow* wnd) {
    EditParts p;
    if (!wnd) return p;
    p.main = MainWindowAt(wnd->MainWnd);
    if (!p.main || wnd->EWnd < 0 || wnd->EWnd >= kEditWindowsPerMain) return p;
    p.view = p.main->TextViews[wnd->EWnd];
    p.cur = p.main->EditCursors[wnd->EWnd];
    p.hex = p.main->HexViews[wnd->EWnd];
    p.buf = BufferAt(p.main, wnd->EBuf);
    return p;
}

// Keeps the margin within 0 to 4096 pixels: -5 gives 0 and 5000 gives 4096.
LONG LeftMarginSetting() {
    LONG m = Settings().LeftMargin;
    return m < 0 ? 0 : m > 4096 ? 4096 : m;
}

// Keeps the length within 80 to 32767: 40 gives 80 and 40000 gives 32767.
LONG MaxLineLenSetting() {
    LONG n = Settings().MaxLineLen;
    return n < 80 ? 80 : n > 32767 ? 32767 : n;
}

namespace {

void CreationError(MainWindow* m, const std::string& text) {
    quillpad::WriteErrorLog(text, false);
    MainErrorBox(m, text);
}

}  // namespace

// Copes with a half-built window, since each object is tested before use; CreateEditWindow relies
// on this to undo a failed creation. An index without a window only has its flag cleared and any
// remaining objects freed.
void DestroyEditWindow(MainWindow* m, LONG index) {
    if (!m || index < 0 || index >= kEditWindowsPerMain) return;
    // A search may hold this window's cursor and view.
    qp::EndRunningSearch();
    EditWindow* w = m->EditWnds[index];
    m->EWndAllocated[index] = 0;
    if (w) {
        if (w->hSwitch) WinRemoveSwitchEntry(w->hSwitch);
        w->hSwitch = 0;
        // WinDestroyWindow sends messages to the window procedures before it returns, so the mark
        // has to be set before the first of those calls.
        w->Destroying = 1;
        for (HWND& popup : w->hPopups) {
            if (popup) WinDestroyWindow(popup);
            popup = 0;
        }
        // The loop runs over the addresses of the two fields, so that each handle can be zeroed in
        // place once its menu is destroyed.
        for (HWND* menu : {&w->hMenuView, &w->hMenuEdit}) {
            if (*menu) WinDestroyWindow(*menu);
            *menu = 0;
        }
        w->hMenuCurrent = 0;
        // Destroying a frame also destroys its child windows, so the client goes first, while its
        // handle is still valid.
        if (w->hWndClient) WinDestroyWindow(w->hWndClient);
        if (w->hWndFrame) WinDestroyWindow(w->hWndFrame);
        w->hWndClient = w->hWndFrame = 0;
        w->SavedFrameProc = nullptr;
        // This table is indexed by edit window alone, so windows of several main windows share an
        // entry. It is cleared only when the stored handle no longer names a window; a live client
        // of another main window keeps its entry.
        if (TWData* tw = Editor().tw; tw && tw->hwndEditClients[index] && !WinIsWindow(0, tw->hwndEditClients[index]))
            tw->hwndEditClients[index] = 0;
    }
    // The paint state hangs on the view, so it is released before the view is deleted, and before
    // the table lock is taken.
    if (TextView* v = m->TextViews[index]) ReleaseViewPaintState(v);
    // Held to the end of the function, so a thread that takes the same lock finds either whole
    // objects or null pointers, not a pointer to freed memory.
    std::lock_guard tables(WindowTablesLock());
    delete m->TextViews[index];
    delete m->EditCursors[index];
    delete m->HexViews[index];
    delete w;
    m->TextViews[index] = nullptr;
    m->EditCursors[index] = nullptr;
    m->HexViews[index] = nullptr;
    m->EditWnds[index] = nullptr;
}

// An index already in use is replaced by the first free one, so the caller must go on with the
// returned index, not the one it passed. Every failure returns kNoIndex.
LONG CreateEditWindow(MainWindow* m, LONG index, LONG persistent) {
    if (!m || index < 0 || index >= kEditWindowsPerMain) return kNoIndex;
    if (m->EWndAllocated[index]) {
        // The search goes by slot number and ignores its pointer argument. Its two failure values,
        // -1 and kNoIndex, are both caught by the range check below.
        index = FindFreeEditWindow(m, m->MainWnd);
        if (index < 0 || index >= kEditWindowsPerMain) return kNoIndex;
    }
    auto* w = new (std::nothrow) EditWindowObject;
    if (!w) {
        CreationError(m, Format("Error: Failed to open ZoziRara window %ld.", (long)index + 1));
        return kNoIndex;
    }
    w->MainWnd = m->MainWnd;
    w->EWnd = index;
    w->Persistent = persistent;
    // DestroyEditWindow works from these tables, so the window is entered before anything can
    // fail; each failure exit below can then clean up with that one call.
    m->EditWnds[index] = w;
    m->EWndAllocated[index] = 1;
    m->BufAllocated[kNoIndex] = 0;
    if (!CreateEditFrame(w, m->hWndClient)) {
        CreationError(m, Format("Error: Failed to open ZoziRara window %ld.", (long)index + 1));
        DestroyEditWindow(m, index);
        return kNoIndex;
    }
    if (w->hWndClient) {
        w->Index = index;
        if (TWData* tw = Editor().tw) tw->hwndEditClients[index] = w->hWndClient;
    }
    auto* view = new (std::nothrow) TextView;
    bool ok = view != nullptr;
    if (ok) {
        view->MainWnd = m->MainWnd;
        view->EWnd = index;
        // Has to be set before MeasureFont, which creates the font in the view's code page and
        // leaves its verdict in FontOk, tested below.
        view->CodePage = Settings().CodePage;
        m->TextViews[index] = view;
        MeasureFont(view);
    } else {
        CreationError(m, Format("Error: Failed to open display object %ld.", (long)index));
    }
    if (ok && view->FontOk) {
        auto* cur = new (std::nothrow) EditCursor;
        if (cur) {
            cur->mWnd = m->MainWnd;
            cur->eWnd = index;
            cur->eBuf = kNoIndex;
            cur->Hexedit = 0;
            ResetEditCursor(cur);
            m->EditCursors[index] = cur;
        } else {
            CreationError(m, Format("Error: Failed to open editor object %ld.", (long)index));
            ok = false;
        }
    } else {
        // Reached without a view or without a usable font. The second case has had no box of its
        // own yet and is reported by the general one below.
        ok = false;
    }
    if (!ok) {
        // Nothing half-made stays: a window without its view or cursor goes.
        CreationError(m, Format("Error: Failed to open ZoziRara window %ld.", (long)index + 1));
        DestroyEditWindow(m, index);
        return kNoIndex;
    }
    m->EWnd = index;
    w->Persistent = persistent;
    // Counted only after the last failure exit, so the DestroyEditWindow calls above have no count
    // to take back.
    ++m->EWndCount;
    return index;
}

// The index is given up first and the buffer leaves the table, then a running load is waited for,
// and only then are handles, semaphores and text released.
void DestroyBuffer(MainWindow* m, LONG eBuf) {
    if (!m || eBuf < 0 || eBuf >= kBuffersPerMain) return;
    // A search may hold this buffer.
    if (m->EditBuffers[eBuf]) qp::EndRunningSearch();
    EditBuffer* buf = m->EditBuffers[eBuf];
    // Counts down only for an index marked as allocated, so a second call for the same index does
    // not lower the count again.
    if (m->BufAllocated[eBuf] && m->BufCount > 0) --m->BufCount;
    m->BufAllocated[eBuf] = 0;
    m->EditBuffers[eBuf] = nullptr;
    if (!buf) return;
    if (buf->LoadingFile) {
        // The load stops at its next block; it posts the semaphore last.
        buf->LoadingFile = 0;
        // The semaphore is closed and the text freed further down, so the wait must end before
        // either happens.
        if (buf->LoadSem) DosWaitEventSem(buf->LoadSem, SEM_INDEFINITE_WAIT);
    }
    if (buf->hFile) DosClose(buf->hFile);
    buf->hFile = 0;
    if (buf->LoadSem) DosCloseEventSem(buf->LoadSem);
    if (buf->AutosaveSem) DosCloseEventSem(buf->AutosaveSem);
    buf->LoadSem = buf->AutosaveSem = 0;
    std::lock_guard tables(WindowTablesLock());
    FreeBufferText(buf);
    delete buf;
}

// Needs an existing edit window. An eBuf that is out of range or taken is replaced by the first
// free one, which the caller finds in m->EBuf. The tables are written after the last failure exit,
// so a FALSE return leaves them unchanged.
BOOL CreateBuffer(MainWindow* m, LONG eWnd, LONG eBuf, LONG readOnly) {
    if (!m || eWnd < 0 || eWnd >= kNoIndex) return FALSE;
    if (!EditWindowAt(m, eWnd)) {
        MainErrorBox(m, Format("Error: Edit window object %ld not allocated.", (long)eWnd));
        return FALSE;
    }
    if (eBuf < 0 || eBuf >= kNoIndex || m->BufAllocated[eBuf]) {
        eBuf = FindFreeBuffer(m, m->MainWnd);
        if (eBuf < 0 || eBuf >= kNoIndex) return FALSE;
    }
    auto* buf = new (std::nothrow) EditBuffer;
    // A null buf skips the reset, and deleting null does nothing, so one exit serves both
    // failures.
    if (!buf || !ResetBufferText(buf)) {
        delete buf;
        MainErrorBox(m, Format("Error: Failed to open buffer object %ld.", (long)eBuf));
        return FALSE;
    }
    const EditOptions& options = EditOptionsAt(eWnd);
    buf->mWnd = m->MainWnd;
    buf->eWnd = eWnd;
    // A window margin of 78 is used as it is; 0 or less takes the margin from the settings.
    buf->WrapColumn = options.RightMargin > 0 ? options.RightMargin : Settings().RightMargin;
    buf->WordWrap = options.WordWrap;
    buf->ViewWrap = options.ViewWrap;
    buf->WndWrap = 0;
    buf->ReadOnly = readOnly;
    // Unnamed and created in the reset state, so a wait blocks until the semaphore is posted.
    APIRET rc = DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE);
    if (rc != NO_ERROR) {
        FreeBufferText(buf);
        delete buf;
        MainErrorBox(m, Format("Error: Failed to create loadfile semaphore - rc = %lu.", (unsigned long)rc));
        return FALSE;
    }
    rc = DosCreateEventSem(nullptr, &buf->AutosaveSem, 0, FALSE);
    if (rc != NO_ERROR) {
        // DestroyBuffer finds buffers through the table, which does not hold this one yet, so the
        // failure exits release by hand what exists so far.
        DosCloseEventSem(buf->LoadSem);
        FreeBufferText(buf);
        delete buf;
        MainErrorBox(m, Format("Error: Failed to create autosave semaphore - rc = %lu.", (unsigned long)rc));
        return FALSE;
    }
    // The main window, status line, view, edit window and cursor each keep their own copy of the
    // buffer index; all are set here so that they agree.
    m->EditBuffers[eBuf] = buf;
    m->EBuf = eBuf;
    if (m->StatusWnd) m->StatusWnd->EBuf = eBuf;
    if (TextView* v = m->TextViews[eWnd]) v->EBuf = eBuf;
    m->EditWnds[eWnd]->EBuf = eBuf;
    if (EditCursor* cur = m->EditCursors[eWnd]) cur->eBuf = eBuf;
    m->BufAllocated[eBuf] = 1;
    m->BufReadOnly[eBuf] = readOnly;
    ++m->BufCount;
    return TRUE;
}

// Returns the lowest free index: with 0 and 1 in use and 2 free, it gives 2. The pointer argument
// is ignored; the slot alone picks the main window.
LONG FindFreeEditWindow(MainWindow*, LONG slot) {
    MainWindow* m = slot >= 0 && slot <= kCollectorSlot ? MainWindowAt(slot) : nullptr;
    if (!m) return -1;
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (!m->EWndAllocated[i]) return i;
    return kNoIndex;
}

// Works like FindFreeEditWindow: the lowest free index, kNoIndex when all are in use, -1 when the
// slot has no main window.
LONG FindFreeBuffer(MainWindow*, LONG slot) {
    MainWindow* m = slot >= 0 && slot <= kCollectorSlot ? MainWindowAt(slot) : nullptr;
    if (!m) return -1;
    for (LONG i = 0; i < kBuffersPerMain; ++i)
        if (!m->BufAllocated[i]) return i;
    return kNoIndex;
}

// The main window must not be null. A missing edit window drops both indexes to kNoIndex, while a
// missing buffer drops only its own: with window 3 present and buffer 7 absent, EWnd becomes 3 and
// EBuf 20.
void MakeCurrent(MainWindow* m, LONG w, LONG b) {
    if (!EditWindowAt(m, w)) w = b = kNoIndex;
    m->EWnd = w;
    m->LastEWnd = w;
    if (m->ToolWnd) m->ToolWnd->EWnd = w;
    if (m->StatusWnd) m->StatusWnd->EWnd = w;
    if (!BufferAt(m, b)) b = kNoIndex;
    m->EBuf = b;
    if (m->StatusWnd) m->StatusWnd->EBuf = b;
    if (EditWindow* wnd = EditWindowAt(m, m->EWnd)) {
        if (TextView* v = m->TextViews[m->EWnd]) v->EBuf = b;
        wnd->EBuf = b;
        if (b >= 0 && b < kBuffersPerMain && m->EditCursors[m->EWnd]) m->EditCursors[m->EWnd]->eBuf = b;
    }
    if (EditBuffer* buf = BufferAt(m, m->EBuf)) {
        // The back link names one window only, so for a buffer shown in several windows the last
        // one made current wins.
        if (m->EWnd >= 0 && m->EWnd < kEditWindowsPerMain) buf->eWnd = m->EWnd;
        m->BufReadOnly[m->EBuf] = buf->ReadOnly;
    }
    // Comes last because it takes both indexes in their final, checked form.
    SwitchModeMenus(m, m->EWnd, m->EBuf);
}

// The cursor serves only to find the main window. A 0 for a missing window or buffer can come
// after MakeCurrent has already changed the current indexes.
LONG ShowBufferInWindow(EditCursor* cur, LONG w, LONG b) {
    MainWindow* m = cur ? MainWindowAt(cur->mWnd) : nullptr;
    if (!m || b < 0 || b >= kBuffersPerMain) return 0;
    if (EditWindowAt(m, w) && BufferAt(m, b) && w < kEditWindowsPerMain) m->EditBuffers[b]->ShownIn[w] = b;
    MakeCurrent(m, w, b);
    EditWindow* wnd = EditWindowAt(m, w);
    EditBuffer* buf = BufferAt(m, b);
    if (!wnd || !buf) return 0;
    LayoutEditWindow(wnd);
    // The edit window gets a title of its own only in multi mode; the main title follows the
    // buffer either way.
    if (m->MultiMode) SetEditWindowTitle(wnd, m->MainWnd, w, b, buf->FileName);
    SetMainTitle(m, buf->FileName);
    RefreshStatus(m, FALSE);
    return 1;
}

LONG ResetBuffer(MainWindow* m, LONG w, LONG b) { return ResetBufferAsked(m, w, b, false); }

// Empties the buffer but keeps its object, index and semaphores for the next file. A cancel or a
// failed save returns before anything is freed.
LONG ResetBufferAsked(MainWindow* m, LONG w, LONG b, bool asked) {
    EditBuffer* buf = BufferAt(m, b);
    EditCursor* cur = m && w >= 0 && w < kEditWindowsPerMain ? m->EditCursors[w] : nullptr;
    if (!buf || !cur) return 0;
    // Cancel stops the reset and Yes goes on only if the save worked; any other answer drops the
    // changes.
    if (!asked && buf->Modified) {
        LONG answer = QuerySaveBuffer(buf, w);
        if (answer == kAnswerCancel) return 0;
        if (answer == kAnswerYes && !SaveBufferFile(buf, buf->FileName)) return 0;
    }
    if (buf->LoadingFile) {
        // The load must be over before its text is freed: it stops at its
        // next block and posts the semaphore as its very last step.
        EditWindow* wnd = m->EditWnds[w];
        if (wnd) wnd->Closing = 1;
        buf->LoadingFile = 0;
        if (buf->LoadSem) DosWaitEventSem(buf->LoadSem, SEM_INDEFINITE_WAIT);
        if (wnd) wnd->Closing = 0;
    }
    if (cur->Hexedit) {
        // The mode is switched off and the hex view removed from the table before the window is
        // placed and scrolled again, so those calls find the window in text mode.
        cur->Hexedit = 0;
        if (HexView* hex = m->HexViews[w]) {
            hex->Closing = 1;
            SizeHexView(hex);
            delete hex;
            m->HexViews[w] = nullptr;
        }
        if (EditWindow* wnd = EditWindowAt(m, w)) {
            PlaceEditWindow(wnd, FALSE);
            ScrollToCursor(cur, 0, 0, 0);
            OffsetToColumn(cur, 0);
            SetScrollRanges(wnd);
        }
    }
    // By now the changes are saved or given up, so the autosave copy can go. DosForceDelete
    // removes it without keeping it for undelete.
    if (!buf->ReadOnly && buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
    FreeBufferText(buf);
    // Carried across ResetBufferText, so the emptied buffer keeps its read-only state.
    const LONG readOnly = buf->ReadOnly;
    if (!ResetBufferText(buf)) return 0;
    buf->ReadOnly = readOnly;
    buf->AutosaveName[0] = 0;
    buf->FileOnDisk = 1;
    buf->Displayed = 0;
    ResetEditCursor(cur);
    cur->eBuf = b;
    // An event semaphore stays posted until it is reset; without this, a wait for the next load
    // would return at once.
    if (buf->LoadSem) {
        ULONG posts = 0;
        DosResetEventSem(buf->LoadSem, &posts);
    }
    return 1;
}
