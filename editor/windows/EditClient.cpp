// The client procedure of an edit window: its guards, placement and
// activation, closing, menus, the keyboard road (keys to command ids to
// the three executors) and the notifications that load threads and other
// windows send to it. The mouse and drag messages go to EditMouse.
#include <cstring>
#include "editor/dialogs/EditorHelp.h"
#include "editor/engine/BusyState.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditMouse.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditPopups.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/windows/RestoreRecords.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/exec/Macro.h"
#include "os2.h"
#include "os2/pmdrag.h"
#include "os2/pmfiledlg.h"
#include "tarncore/BlockRefs.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;

namespace {

// Serves the messages of one edit window's client area. ClientProc first gathers the window's main
// window, view, cursor and buffer with PartsOf and gives up early when a needed one is gone, so
// the handlers behind it work on parts already checked. A key passes through twice:
// OnEditTranslateAccel, called from the frame procedure, translates it while it is still in the
// queue, and OnChar later collects that result and sends the command to the executor of its range.
// KeyInProgress links the two, since the frame translates no key while it is set. StartLine, the
// jump to a requested line, is shared by OnDisplay and OnActivate.
bool MainClosing() {
    const Main* m = MainObject();
    // A missing main object counts as closing, so callers get one answer for both states.
    return !m || m->Closing;
}

// Names the messages that ClientProc hands to the default procedure when the window has no buffer.
// A message added here may use p.buf in its handler without a test.
bool NeedsBuffer(ULONG msg) {
    if (msg == WM_TIMER || msg == WM_VSCROLL || msg == WM_HSCROLL) return true;
    // OnDisplay and OnDeleteDragged dereference p.buf unchecked and rely on this range for it. A
    // new notification numbered inside the range is dropped for a window without a buffer.
    if (msg >= WM_QP_DISPLAY && msg <= WM_QP_DELETEDRAGGED) return true;
    // Tested before the mouse range, so these two get through wherever their numbers lie: a
    // context menu can open on an empty window.
    if (msg == WM_BUTTON2MOTIONSTART || msg == WM_CONTEXTMENU) return false;
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

MRESULT OnCreate(EditWindow* w, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Both pointers are shared by all edit windows: the first window created loads them, and later
    // ones find them set.
    if (!XHair) XHair = WinLoadPointer(HWND_DESKTOP, Editor().hmodEditor, kResPointerXHair);
    if (!Drag) Drag = WinLoadPointer(HWND_DESKTOP, Editor().hmodEditor, kResPointerDrag);
    // The table is written only for slots 0 to 19; a window outside that range is still created
    // but not entered.
    if (TWData* tw = Editor().tw; tw && w->EWnd >= 0 && w->EWnd < 20) tw->hwndEditClients[w->EWnd] = hwnd;
    return WinDefWindowProc(hwnd, WM_CREATE, mp1, mp2);
}

// Common tail of OnMove and OnSize. Saving is skipped while positions are being restored, so
// intermediate placements are not recorded. The main window follows a detached window in the
// stacking order, except halfway through attaching or detaching.
void SaveAndStack(EditWindow* w, MainWindow* m) {
    if (!m->Restoring) SaveEditWindowPos(m, w->EWnd);
    if (w->Detached && !w->Attaching && !w->Detaching) StackMainOnEditWindow(m, m->MainWnd, w->EWnd);
}

MRESULT OnMove(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!w->Created || !p.main->LaidOut) return WinDefWindowProc(hwnd, WM_MOVE, mp1, mp2);
    MRESULT r = WinDefWindowProc(hwnd, WM_MOVE, mp1, mp2);
    SWP swp{};
    WinQueryWindowPos(w->hWndFrame, &swp);
    // A hidden frame, or one under 16 units either way such as an icon, is not recorded, so the
    // last useful position survives.
    if (WinIsWindowVisible(w->hWndFrame) && swp.cx >= 16 && swp.cy >= 16) SaveAndStack(w, p.main);
    return r;
}

MRESULT OnSize(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MRESULT r = WinDefWindowProc(hwnd, WM_SIZE, mp1, mp2);
    // WM_SIZE carries the old size in mp1 and the new one in mp2, so equal values mean that
    // nothing changed.
    const bool changed = mp1 != mp2;
    w->Resizing = changed;
    w->ClientCx = SHORT1FROMMP(mp2);
    w->ClientCy = SHORT2FROMMP(mp2);
    const ULONG style = w->hWndFrame ? WinQueryWindowULong(w->hWndFrame, QWL_STYLE) : 0;
    // An unchanged size, or a window not yet laid out, needs no work, except when the frame is
    // maximized. That case still gets a new layout below, but its position is saved only if the
    // size really changed.
    if ((!w->Created || !p.main->LaidOut || !changed) && !(style & WS_MAXIMIZED)) return r;
    // OnPaint leaves painting to the default procedure while this is 0, so no text is drawn
    // against a half-finished layout. It has to be set back on the way out.
    w->PaintEnabled = 0;
    // A size change caused by a running layout must not request another one, hence the LayingOut
    // test.
    if (!w->LayingOut && p.buf && !(style & WS_MINIMIZED)) RequestEditLayout(w);
    SWP swp{};
    WinQueryWindowPos(w->hWndFrame, &swp);
    if (WinIsWindowVisible(w->hWndFrame) && changed && swp.cx > 15 && swp.cy > 15) SaveAndStack(w, p.main);
    w->PaintEnabled = 1;
    return r;
}

// Jumps to the requested line once the text is long enough to hold it. A StartLine of 500 in a
// buffer of 120 lines stays pending here, and a later activation tries again. Setting it to 0
// after the jump keeps further activations from moving the cursor back.
void ApplyStartLine(EditWindow* w, const EditParts& p) {
    if (w->StartLine > 1 && p.buf && w->StartLine <= p.buf->Lines) {
        ShowLine(p.cur, w->StartLine, 1);
        DoTextCommand(p.cur, 840);
        RepaintView(p.view, 1);
        w->StartLine = 0;
    }
}

// Makes the window current in its main window. The steps run from the cheapest state to the most
// visible: active flags, bars, shared handles, clipboard state, then current window, title and
// focus. Several early returns stop the chain partway, so a new step belongs after the returns
// whose conditions it depends on.
MRESULT OnActivate(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MainWindow* m = p.main;
    // During shutdown or after a trap only the text cursor is released; the main window's state is
    // left untouched.
    if (MainClosing() || Editor().TrapFlag) {
        if (p.buf) WinDestroyCursor(hwnd);
        return WinDefWindowProc(hwnd, WM_ACTIVATE, mp1, mp2);
    }
    MRESULT r = WinDefWindowProc(hwnd, WM_ACTIVATE, mp1, mp2);
    DismissMenus(m);
    const bool active = SHORT1FROMMP(mp1) != 0;
    // Covers losing activation, activation that names another frame, and a window or main window
    // on its way out. The text cursor goes in each case, and PrevEWnd remembers this window unless
    // it is closing.
    if (!active || HWNDFROMMP(mp2) != w->hWndFrame || w->Closing || m->Closing) {
        if (p.buf) WinDestroyCursor(hwnd);
        if (!w->Closing) m->PrevEWnd = w->EWnd;
        // Activation that names the main window's frame continues, because this edit window then
        // acts for it. Activation of an unrelated frame ends here.
        if (active && HWNDFROMMP(mp2) != w->hWndFrame && HWNDFROMMP(mp2) != m->hWndFrame) return r;
        if (!active) return r;
    }
    if (!m->LaidOut) return r;
    HWND activeWnd = WinQueryActiveWindow(HWND_DESKTOP);
    m->Active = activeWnd == m->hWndFrame || activeWnd == w->hWndFrame;
    if (m->hWndTool) {
        if (m->ToolWnd) m->ToolWnd->Placed = 1;
        // Only SWP_SHOW and SWP_ZORDER are given, so the zero position and size are ignored and
        // the toolbar stays where it is.
        WinSetWindowPos(m->hWndTool, m->MainWnd < kEditorSlots ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                        SWP_SHOW | SWP_ZORDER);
    }
    if (Main* main = MainObject()) main->LastEWnd = w->EWnd;
    m->LastEWnd = w->EWnd;
    if (m->StatusWnd) {
        m->StatusWnd->PaintAllowed = 1;
        if (m->hWndStatus && !WinIsWindowShowing(m->hWndStatus))
            WinSetWindowPos(m->hWndStatus, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    }
    m->hWndActive = hwnd;
    if (TWData* tw = Editor().tw) {
        tw->hwndActiveEdit = hwnd;
        tw->hwndEditClients[w->EWnd] = hwnd;
        tw->ActiveEditIndex = ULONG(w->EWnd);
    }
    if (!m->Loading) {
        if (Main* main = MainObject(); main && WinOpenClipbrd(main->hab)) {
            // Only the handle is kept, as a number, and it is 0 when the clipboard holds no text.
            // The clipboard is closed again at once because no other program can open it in the
            // meantime.
            m->ClipboardText = ULONG(WinQueryClipbrdData(main->hab, CF_TEXT));
            WinCloseClipbrd(main->hab);
        }
    }
    // Activation can arrive while windows are being arranged, closed or held for a pending redraw.
    // Making this window current then would disturb that work, so only the handles and flags above
    // have been updated.
    if (!m->EWndAllocated[w->EWnd] || (p.cur && p.cur->RedrawPending) || m->Arranging || w->Closing) return r;
    // A client handle this window has not recorded yet invalidates the prepared menu, which must
    // be built again for it.
    if (hwnd != w->hLastClient) {
        m->hMenuPrepared = 0;
        w->hLastClient = hwnd;
    }
    MakeCurrent(m, w->EWnd, p.buf ? w->EBuf : kNoIndex);
    // A running search keeps its target even when the user activates another window.
    if (p.buf && !AnySearchRunning(p.cur)) qp::SetSearchTarget(p.cur, m->MainWnd, w->EWnd, w->EBuf);
    if (p.buf && p.cur && p.view && !m->Sizing) {
        m->BufReadOnly[w->EBuf] = p.buf->ReadOnly;
        RefreshEditCursor(p.cur, w->EWnd);
        ApplyStartLine(w, p);
    }
    if (!m->Sizing) RefreshStatus(m, FALSE);
    if (TWData* tw = Editor().tw; tw && p.buf && p.buf->FileName[0]) tw->pActivePath = TwBlockRef(p.buf->FileName);
    const Main* main = MainObject();
    if (!(main && main->MultiFileStart) && !m->Sizing) SetMainTitle(m, p.buf && p.buf->FileName[0] ? p.buf->FileName : nullptr);
    // Removes the message that OnEscape put up when it moved the focus to the main frame, since
    // the edit window is now active again.
    if (StatusText(m->MainWnd).find("Focus") != std::string::npos) ClearStatusMessage(m, 1);
    if (m->MainWnd >= kCollectorSlot) return r;
    // The test for an existing focus avoids a needless round of focus messages.
    if (!w->Creating && !Editor().TrapFlag && WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
    // A start line still pending means the wanted position has not been reached, so the repaint is
    // left to whoever performs the jump.
    if (w->StartLine == 0 && p.view) RepaintView(p.view, 1);
    return r;
}

MRESULT OnClose(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (w->Closing) return WinDefWindowProc(hwnd, WM_CLOSE, mp1, mp2);
    MainWindow* m = p.main;
    // The clipboard window has no life apart from its main window, so closing it closes the whole
    // main window. The message is posted, which lets this handler return before the teardown
    // begins.
    if (m->MainWnd == kClipboardSlot) {
        WinPostMsg(m->hWndClient, WM_CLOSE, MPVOID, MPVOID);
        return 0;
    }
    if (m->EWndAllocated[w->EWnd] && !CloseEditWindow(m, w->EWnd)) return 0;
    return 0;
}

// Esc: stops a load or a search, ends open menus, and without a block
// moves the focus to the main frame. Returns true when the key is done.
bool OnEscape(EditWindow* w, const EditParts& p) {
    MainWindow* m = p.main;
    if (p.buf && p.buf->LoadingFile) p.buf->LoadingFile = 0;
    if (p.cur->SearchRunning) qp::RequestSearchAbort();
    if (p.cur->Busy) p.cur->Busy = 0;
    DismissMenus(m);
    // With a block marked, Esc is not used up: OnChar goes on to translate it, so a command bound
    // to Esc still runs. The load, search and menus have already been stopped by then.
    if (HasBlock(p.cur)) return false;
    if (WinQueryFocus(HWND_DESKTOP) != m->hWndFrame) {
        WinSetFocus(HWND_DESKTOP, m->hWndFrame);
        if (m->StatusWnd) StatusMessage(m, "Focus set to main window.", 0, 1, 0, 0);
    }
    (void)w;
    return true;
}

// Turns a key press into a command and runs it. The order matters: Esc is handled before
// translation, dead keys before dispatch, and a pending key sequence before an unbound key is
// treated as a command.
MRESULT OnChar(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    MainWindow* m = p.main;
    if (!m->EWndAllocated[w->EWnd] || !p.cur) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // Releases and lone modifiers leave before KeyInProgress is set, so they cannot block the
    // frame's translation of the next key.
    if ((fs & (KC_KEYUP | KC_INVALIDCHAR)) || IsLoneModifier(mp1, mp2)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (fs & KC_DEADKEY) w->DeadKeyPending = 1;
    // A command can open a dialog with its own message loop. While this is set,
    // OnEditTranslateAccel translates no key that arrives in that loop for this window.
    w->KeyInProgress = 1;
    if ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC && OnEscape(w, p)) {
        w->KeyInProgress = 0;
        // Esc also abandons a half-typed key sequence; otherwise the next key would be read as its
        // continuation.
        quillpad::Keys().ResetSequence();
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    LONG key = 0, ch = 0;
    // Collects the result the frame stored for this same message; translating again would advance
    // a key sequence twice.
    const LONG command = ClientTranslateKey(m, w, hwnd, mp1, mp2, &key, &ch);
    if (command >= 601 && command <= 711 && p.cur && !p.cur->Hexedit && StatusClearableByKey(m)) ClearStatusMessage(m, 1);
    if (p.buf) {
        if ((IsWindowBusy(p.cur)) && command == 727) p.buf->Wrapping = 0;
        // Brings the cursor back into view before a character is inserted, for a user who scrolled
        // away from it.
        if (fs & KC_CHAR) ScrollToCursor(p.cur, 1, 0, 0);
    }
    // A composed character takes two passes. The accent key finds DeadKey at 0 and sets it to
    // 65534; the following letter finds it nonzero and clears both fields. Both passes send
    // kComposedChar and return before the normal dispatch, so the letter is not also typed on its
    // own.
    if (w->DeadKeyPending) {
        if (p.buf) DoEditCommand(p.cur, kComposedChar, 0, key, ch);
        if (w->DeadKey == 0) {
            w->DeadKey = USHORT(-2);
        } else {
            w->DeadKeyPending = 0;
            w->DeadKey = 0;
        }
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    // Without this return, the -1 of an unfinished sequence would satisfy the test for ids up to
    // kLastEditCommand and reach the edit executor.
    if (command == -1 && quillpad::Keys().SequencePending()) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (command == kTypedChar && (fs & KC_ALT) && (fs & KC_CHAR) && !(fs & KC_CTRL)) {
        // Alt with a letter that no key binds opens the menu of its mnemonic
        // (the frame's own handling); it is never typed.
        PFNWP frameProc = w->Detached && w->SavedFrameProc ? w->SavedFrameProc : m->SavedFrameProc;
        // A detached window has its own menu bar, so its own frame gets the key; an attached one
        // uses the main window's. The saved procedure is called directly, which bypasses the
        // subclass procedure and its translation.
        HWND frame = w->Detached && w->SavedFrameProc ? w->hWndFrame : m->hWndFrame;
        if (frameProc) frameProc(frame, WM_CHAR, mp1, mp2);
        w->KeyInProgress = 0;
        return MRFROMLONG(TRUE);
    }
    // The ranges are tested upward, so negative results such as -2 also go to the edit executor.
    if (command <= kLastEditCommand) {
        if (p.buf && !(ch & 0x1000)) DoEditCommand(p.cur, command, 0, key, ch);
    } else if (command <= 900) {
        DoTextCommand(p.cur, command);
    } else {
        DoWindowCommand(m, command);
    }
    // The window may have closed under the command.
    if (EditWindowAt(MainWindowAt(w->MainWnd), w->EWnd) == w) w->KeyInProgress = 0;
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// 4896: the buffer holds new or rebuilt text.
MRESULT OnDisplay(EditWindow* w, const EditParts& p, HWND hwnd) {
    MainWindow* m = p.main;
    const Main* main = MainObject();
    const bool several = main && main->MultiFileStart;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    // True when one of this program's related windows is active and no multi-file start is
    // running. Only then is the text cursor hidden now and shown again at the end.
    const bool handled = (active == m->hWndFrame || active == w->hWndFrame || active == hwnd ||
                          (Editor().hwndManager && active == Editor().hwndManager)) &&
                         !several;
    if (WinQueryWindowULong(m->hWndFrame, QWL_STYLE) & WS_MINIMIZED) return 0;
    EditBuffer* buf = p.buf;
    // Turns off view wrapping when it would make too many rows. With a client 650 wide, a margin
    // of 10 and cells of 8 there are 80 columns, and a WrapColumn of 72 lowers that to 72. A text
    // of 3,000,000 bytes gives 41,666 rows, over 32,768, so wrapping goes off; 2,000,000 bytes
    // give 27,777 and keep it. The lower bound of 1 prevents a division by zero.
    if (buf->ViewWrap && p.view->CellCx > 0 && w->ClientCx > 50) {
        LONG cols = std::max<LONG>(1, (w->ClientCx - LeftMarginSetting()) / p.view->CellCx);
        LONG wrap = std::max<LONG>(1, std::min(cols, buf->WrapColumn > 0 ? buf->WrapColumn : cols));
        if (buf->TextLen / wrap > 32768) buf->ViewWrap = 0;
    }
    if (handled) ShowEditCursor(w, FALSE);
    if (m->LaidOut) {
        // The first display positions the window; later ones only need a layout, and only while
        // the buffer has not been displayed.
        if (!w->Placed) PlaceEditWindow(w, FALSE);
        else if (!buf->Displayed) RequestEditLayout(w);
    }
    if (buf->FileIsHex && !buf->ReadOnly) {
        // The hex view is made once and kept in the main window's table. If memory runs out none
        // is made, and the layout below still runs.
        if (!p.cur->Hexedit && !m->HexViews[w->EWnd]) {
            auto* hex = new (std::nothrow) HexView;
            if (hex) {
                hex->mWnd = m->MainWnd;
                hex->eWnd = w->EWnd;
                hex->eBuf = w->EBuf;
                // Rounds down to the start of a 16-byte row: offset 1000 becomes 992.
                hex->TopOffset = p.cur->CursorOffset & ~15;
                hex->TopRow = 1;
                hex->Pane = 1;
                m->HexViews[w->EWnd] = hex;
                SizeHexView(hex);
            }
        }
        LayoutEditWindow(w);
        RefreshToolButtons(m);
    } else if (!several && !buf->Displayed) {
        RepaintView(p.view, 0);
    }
    if (buf->TextLen > 0) {
        if (!buf->WordWrap) OptionsOf(w).WordWrap = 0;
        // Unlike ApplyStartLine, a line outside the text is dropped here, since the text has
        // arrived. The window then falls back on its restore record, but not for a reloaded
        // buffer.
        if (w->StartLine < 2 || w->StartLine > buf->Lines) {
            if (m->MainWnd < kEditorSlots && Editor().tw) Editor().tw->OpenAtLine = 0;
            w->StartLine = 0;
            if (Settings().RestoreState && m->MainWnd < kEditorSlots && !buf->Reloaded) {
                ApplyRestoreRecord(m, w->EWnd, w->EBuf);
                // A restored cursor below the first screenful would be out of sight, so the view
                // is moved to it.
                if (p.cur->CursorLine > p.view->Rows) ShowLine(p.cur, p.cur->CursorLine, 1);
            }
            RepaintView(p.view, 1);
        } else {
            ShowLine(p.cur, w->StartLine, 1);
            DoTextCommand(p.cur, 840);
            RepaintView(p.view, 1);
            w->StartLine = 0;
        }
    }
    if (m->hWndTool && !several) {
        if (!buf->ReadOnly && main && WinOpenClipbrd(main->hab)) {
            m->ClipboardText = ULONG(WinQueryClipbrdData(main->hab, CF_TEXT));
            WinCloseClipbrd(main->hab);
        }
        RefreshToolButtons(m);
    }
    // Each call depends on the one before: the cursor is shown only if it was created and its
    // position lies in view.
    if (handled && CreateEditCursor(w) && PositionCursor(w)) ShowEditCursor(w, TRUE);
    // The menus belong to the main window's current edit window, so a background window must not
    // switch them.
    if (!several && w->EWnd == m->EWnd) SwitchModeMenus(m, w->EWnd, w->EBuf);
    return 0;
}

// 4900: a find or replace ended.
MRESULT OnFindDone(EditWindow* w, const EditParts& p) {
    if (!qp::CheckHeapAndStack(p.main->MainWnd, 1, "Find termination")) {
        EditorMessageBox(HWND_DESKTOP, "Memory error", "Memory heap error.", MB_MOVEABLE | MB_ICONHAND | MB_CANCEL);
        // The search is over either way: a busy flag left set would keep
        // the window refusing every command.
        p.cur->SearchRunning = 0;
        return 0;
    }
    qp::OnSearchEnded(w);
    // OnActivate stops early while this is set; it is cleared after the search has ended and
    // before the held-back painting is done.
    p.cur->RedrawPending = 0;
    PaintPending(w);
    return 0;
}

// 4903: load a file into the window. One request at a time; a second one
// meanwhile is repeated by the deferred-load thread once this one ends.
MRESULT OnLoadFile(EditWindow* w, const EditParts& p) {
    // The flag is static and so covers all edit windows, not just this one. The dialogs below run
    // message loops, which is how a second request can arrive during the first.
    static bool busy = false;
    if (busy) {
        qp::StartDeferredLoadThread(w->EWnd);
        return 0;
    }
    busy = true;
    HEV loadBusy = Editor().hevLoadBusy;
    if (loadBusy) {
        ULONG posts = 0;
        // The semaphore is reset for the whole request and posted at the end. From here on there
        // must be no early return, or waiting threads would stay blocked and busy would remain
        // set.
        DosResetEventSem(loadBusy, &posts);
    }
    MainWindow* m = p.main;
    const LONG eWnd = w->EWnd, eBuf = w->EBuf;
    EditBuffer* buf = p.buf;
    // Ask about the changes first: nothing is dropped unasked, and Cancel
    // anywhere leaves the buffer as it is.
    bool go = true;
    if (buf && buf->Modified) {
        LONG answer = QuerySaveBuffer(buf, eWnd);
        // Cancel stops the load, No lets it continue, and Yes continues only if the file was
        // really written.
        go = answer != kAnswerCancel && (answer != kAnswerYes || SaveBufferFile(buf, buf->FileName));
    }
    std::string name;
    if (go) go = RunLoadFileDialog(m, "Load file", buf ? buf->FileName : "", &name);
    if (go) {
        // With no buffer in the slot the file is opened as a new one. Otherwise the buffer is
        // emptied first, and a refusal there ends the request.
        if (!BufferAt(m, eBuf)) {
            OpenNamedFile(m, name);
        } else if (ResetBufferAsked(m, eWnd, eBuf, true)) {
            if (HexView* hex = m->HexViews[eWnd]) {
                hex->Pane = hex->Nibble = 0;
                hex->TopOffset = 0;
                hex->TopRow = 1;
            }
            // The buffer pointer is read from the table again after the dialogs and the reset,
            // instead of using the one fetched before them.
            qp::StartLoadFileThread(m->EditBuffers[eBuf], name);
        }
    }
    busy = false;
    if (loadBusy) DosPostEventSem(loadBusy);
    return 0;
}

MRESULT OnDeleteDragged(EditWindow*, const EditParts& p) {
    if (p.buf->ReadOnly) {
        StatusMessage(p.main, "View mode!", 0, 1, 1, 1);
        return 0;
    }
    if (HasBlock(p.cur)) {
        // Position slot 10 holds the cursor while the deletion moves it. The block mark goes only
        // if the text was deleted, so a failed deletion leaves the selection standing.
        SavePosition(p.cur, 10);
        if (DeleteBlockText(p.cur, 1)) ClearBlock(p.cur);
        RestorePosition(p.cur, 10, 0);
    }
    return 0;
}

MRESULT OnPaint(EditWindow* w, const EditParts& p, HWND hwnd) {
    // In these states the window's data may be changing or going away, so none of it is read and
    // the default procedure answers.
    if (!w->Created || !w->PaintEnabled || w->Closing || MainClosing() || (p.cur && IsWindowBusy(p.cur)) || !p.view)
        return WinDefWindowProc(hwnd, WM_PAINT, MPVOID, MPVOID);
    if (p.buf && !p.buf->LoadingFile) {
        PaintEditWindow(w, hwnd);
        return 0;
    }
    // With no buffer, or one still loading, the area is filled with the background colour.
    // WinBeginPaint also validates the region, which stops further paint messages for it.
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    if (hps) {
        WinFillRect(hps, &update, SYSCLR_WINDOW);
        WinEndPaint(hps);
    }
    return 0;
}

// F1: the edit window's panel while its client has the focus, else what
// the help makes of it.
MRESULT OnHelp(const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Help is started on first use, so the first F1 may take longer than later ones.
    if (!HelpActive()) InitHelp(p.main->hWndClient);
    if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
        ShowHelpPanel(kEditHelpPanel);
        return 0;
    }
    HelpMessageHandler(hwnd, WM_HELP, mp1, mp2);
    return WinDefWindowProc(hwnd, WM_HELP, mp1, mp2);
}

}  // namespace

MRESULT EditWindowObject::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return OnCreate(this, hwnd, mp1, mp2);
    // Answered before PartsOf, because the tables it reads may no longer describe this window
    // during destruction.
    if (msg == WM_DESTROY) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    EditParts p = PartsOf(this);
    if (!p.main || MainClosing() || Closing || !p.main->EWndAllocated[EWnd] || !p.view || !p.cur) {
        if (msg == WM_PAINT) {
            // The empty begin and end pair validates the region. Without it the system would keep
            // sending WM_PAINT to a window that cannot draw.
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
            if (hps) WinEndPaint(hps);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (!p.buf && NeedsBuffer(msg)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Only the auto-scroll timer belongs to the mouse code; other timers fall through to the
    // default procedure.
    if (IsEditMouseMessage(msg) && (msg != WM_TIMER || SHORT1FROMMP(mp1) == kAutoScrollTimer))
        return OnEditMouse(this, hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_MOVE: return OnMove(this, p, hwnd, mp1, mp2);
    case WM_SIZE: return OnSize(this, p, hwnd, mp1, mp2);
    case WM_ACTIVATE: return OnActivate(this, p, hwnd, mp1, mp2);
    case WM_COMMAND:
        // Edit window commands are carried out by the main window's client. Posting returns from
        // this window first, which matters when the command closes it.
        WinPostMsg(p.main->hWndClient, WM_COMMAND, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) {
            // The close goes to the frame as a posted message, so the window is not torn down
            // inside its own system menu command.
            WinPostMsg(hWndFrame, WM_CLOSE, MPVOID, MPVOID);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE: return OnClose(this, p, hwnd, mp1, mp2);
    case WM_MENUEND: p.main->hMenuOpen = 0; return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR: return OnChar(this, p, hwnd, mp1, mp2);
    case WM_HELP: return OnHelp(p, hwnd, mp1, mp2);
    case WM_CONTEXTMENU:
        ShowEditContextMenu(this, hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        return 0;
    case WM_PAINT: return OnPaint(this, p, hwnd);
    case WM_VSCROLL: return OnEditVScroll(this, hwnd, mp1, mp2);
    case WM_HSCROLL: return OnEditHScroll(this, hwnd, mp1, mp2);
    case WM_QP_DISPLAY: return OnDisplay(this, p, hwnd);
    case WM_QP_FINDDONE: return OnFindDone(this, p);
    case WM_QP_REPLACEQUERY: qp::OnReplaceQuery(this, static_cast<const char*>(PVOIDFROMMP(mp1))); return 0;
    case WM_QP_FOUNDTEXT: qp::OnReplaceEnded(this); return 0;
    case WM_QP_LOADFILE: return OnLoadFile(this, p);
    case WM_QP_MACROSTEP: RunMacroStep(p.cur, ULONG(LONGFROMMP(mp1))); return 0;
    case WM_QP_MACROEND:
        EndMacroReplay(p.cur);
        // Drawing is switched on again only after the replay has ended, so its intermediate states
        // are not painted.
        EnableDrawing(p.view, TRUE);
        return 0;
    case WM_QP_DELETEDRAGGED: return OnDeleteDragged(this, p);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Runs for each queued message before it is dispatched. Answering FALSE means that no accelerator
// took the key, so it travels on to OnChar.
MRESULT OnEditTranslateAccel(EditWindow* w, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MainWindow* m = MainWindowAt(w->MainWnd);
    auto* qmsg = static_cast<PQMSG>(PVOIDFROMMP(mp1));
    if (!m || !m->EWndAllocated[w->EWnd]) return WinDefWindowProc(hwnd, WM_TRANSLATEACCEL, mp1, mp2);
    // Key releases and lone modifiers skip translation here just as they do in OnChar; the two
    // tests must agree, or a stored result would go unclaimed.
    if (qmsg && qmsg->msg == WM_CHAR && !w->KeyInProgress && !(SHORT1FROMMP(qmsg->mp1) & KC_KEYUP) &&
        !IsLoneModifier(qmsg->mp1, qmsg->mp2)) {
        // A literal character comes back as -2 and also counts as taken, so an ordinary letter
        // never triggers a frame accelerator.
        LONG command = FrameTranslateKey(m, w, qmsg->hwnd, qmsg->mp1, qmsg->mp2);
        // A bound key reaches the client as it is: no frame accelerator
        // takes it. So does a key that opens a sequence.
        if (command != -1 || quillpad::Keys().SequencePending()) return MRFROMLONG(FALSE);
    }
    // Reached by keys without a binding and by other messages, which get the frame's usual
    // accelerator handling.
    return w->SavedFrameProc ? w->SavedFrameProc(hwnd, WM_TRANSLATEACCEL, mp1, mp2)
                             : WinDefWindowProc(hwnd, WM_TRANSLATEACCEL, mp1, mp2);
}
