// The buffers dialog: its procedure, its frame subclass, the rows and
// their buffers.
#include "editor/dialogs/BuffersDialog.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include "editor/windows/CloseWindows.h"
#include "editor/windows/CommandSeams.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogObject.h"
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"

namespace {

// The lock toggle of the text-command executor (its command id).
constexpr LONG kToggleFileLockCommand = 738;

// In the order of the four texts FillBufferList puts in each row, since it pairs list i with text
// i. Reordering one without the other puts texts in the wrong columns.
constexpr USHORT kLists[] = {kBuffersWindows, kBuffersNames, kBuffersModified, kBuffersLocked};

// The state of one buffers dialog.
struct BuffersState {
    // Indexes, not pointers: MainWindowAt and EditWindowAt look the windows up again at each use,
    // and callers check for null.
    LONG mainWindow = 0, editWindow = 0, buffer = 0;  // from the creation record
    bool ready = false;                                // list notifications count
    bool selecting = false;                            // SelectBufferRow selects in all four lists
    LONG row = 0;                                      // the selected row, kept for refills
    // Entry i belongs to item i of all four lists. The stored pointer is only compared, never
    // followed, so it may outlive its buffer.
    std::vector<std::pair<LONG, const EditBuffer*>> rows;  // each row's buffer index and buffer
    LONG templateCx = 0, templateCy = 0;               // the smallest size; the height is also the largest
    LONG lastCx = 0, lastCy = 0;                       // the size WM_SIZE laid out for
    PFNWP frameProc = nullptr;                         // the dialog's procedure before the subclass
};
// Owns the state of each open dialog, keyed by its window. OnInitDlg adds an entry and WM_DESTROY
// erases it.
std::unordered_map<HWND, std::unique_ptr<BuffersState>>& States() {
    static std::unordered_map<HWND, std::unique_ptr<BuffersState>> states;
    return states;
}
// Null before WM_INITDLG has stored a state and after WM_DESTROY has erased it, so each caller
// needs the check.
BuffersState* StateOf(HWND hwnd) {
    auto it = States().find(hwnd);
    return it == States().end() ? nullptr : it->second.get();
}

LONG Send(HWND dlg, USHORT id, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return LONGFROMMR(WinSendDlgItemMsg(dlg, id, msg, mp1, mp2));
}

HWND ListScrollBar(HWND dlg, USHORT list) { return WinWindowFromID(WinWindowFromID(dlg, list), FID_VERTSCROLL); }

// The buffer of a row while it is still the one the row was made for.
EditBuffer* RowBuffer(const BuffersState& st, LONG row) {
    // A list without a selection reports a negative row, which ends here as no buffer.
    if (row < 0 || row >= LONG(st.rows.size())) return nullptr;
    EditBuffer* buf = BufferAt(MainWindowAt(st.mainWindow), st.rows[size_t(row)].first);
    return buf && buf == st.rows[size_t(row)].second ? buf : nullptr;
}

// The names list answers for all four, because SelectBufferRow keeps their selections on the same
// row.
LONG SelectedRow(HWND dlg) { return Send(dlg, kBuffersNames, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }

// Runs from CloseDialog and again from WM_DESTROY. The comparison makes the second call harmless
// and leaves the handle alone if it already belongs to a newer dialog.
void Forget(HWND dlg, const BuffersState& st) {
    if (MainWindow* main = MainWindowAt(st.mainWindow); main && main->hBuffersDlg == dlg) main->hBuffersDlg = 0;
}

// Must run while the window still exists. Fields not set here are zeroed. OnInitDlg reads the
// record back, using the height only to judge whether the record is usable.
void SavePosition(HWND dlg) {
    SWP swp{};
    WinQueryWindowPos(dlg, &swp);
    quillpad::PositionRecord& pos = quillpad::Ini().saveLockPos;
    pos = {};
    pos.fl = LONG(swp.fl);
    pos.cy = swp.cy;
    pos.cx = swp.cx;
    pos.y = swp.y;
    pos.x = swp.x;
}

// The position is read before the window goes, and the main window drops its handle before the
// destruction. WinDestroyWindow brings WM_DESTROY, which erases the state, so neither this
// function nor its callers may touch `st` afterwards.
void CloseDialog(HWND dlg, BuffersState& st, bool repaintEdit) {
    SavePosition(dlg);
    WinShowWindow(dlg, FALSE);
    Forget(dlg, st);
    MainWindow* main = MainWindowAt(st.mainWindow);
    // This is the edit window that was active when the dialog was created, which need not be the
    // active one now.
    if (EditWindow* w = EditWindowAt(main, st.editWindow); w && repaintEdit) WinInvalidateRect(w->hWndClient, nullptr, FALSE);
    WinDestroyWindow(dlg);
}

// Shows a row's buffer in the main window's active edit window.
void ShowRowBuffer(HWND dlg, BuffersState& st) {
    MainWindow* main = MainWindowAt(st.mainWindow);
    if (!main) return;
    LONG row = SelectedRow(dlg);
    // With nothing selected the dialog stays open and only the focus moves to the active edit
    // window.
    if (row < 0) {
        if (EditWindow* w = EditWindowAt(main, main->EWnd)) WinSetFocus(HWND_DESKTOP, w->hWndClient);
        return;
    }
    // A row whose buffer is gone falls back to the main window's current buffer, so the dialog
    // still closes on a valid view.
    LONG b = RowBuffer(st, row) ? st.rows[size_t(row)].first : main->EBuf;
    if (EditCursor* cur = main->EditCursors[main->EWnd]; cur && EditWindowAt(main, main->EWnd) && BufferAt(main, b)) {
        cur->eBuf = b;
        ResetEditCursor(cur);
        ShowBufferInWindow(cur, main->EWnd, b);
    }
    CloseDialog(dlg, st, true);
}

// The lock of a row's buffer, through a cursor on that buffer: one of an
// edit window that shows it, else a copy of the active one.
void ToggleLock(const BuffersState& st, LONG b) {
    MainWindow* main = MainWindowAt(st.mainWindow);
    if (!main) return;
    // The first edit window that shows the buffer and has a cursor is enough; returning at once
    // keeps the command from running twice and undoing the toggle.
    for (LONG w = 0; w < kEditWindowsPerMain; ++w)
        if (EditWindow* wnd = EditWindowAt(main, w); wnd && wnd->EBuf == b && main->EditCursors[w]) {
            DoTextCommand(main->EditCursors[w], kToggleFileLockCommand);
            return;
        }
    if (EditCursor* active = main->EditCursors[main->EWnd]) {
        // Lives only for this call. It takes its edit window from the active cursor but points at
        // buffer `b`, so the active cursor itself is not moved to another buffer.
        EditCursor other;
        other.mWnd = main->MainWnd;
        other.eWnd = active->eWnd;
        other.eBuf = b;
        DoTextCommand(&other, kToggleFileLockCommand);
    }
}

void CloseRowBuffer(BuffersState& st, LONG b) {
    MainWindow* main = MainWindowAt(st.mainWindow);
    if (!main) return;
    // Stays set through both the save question and the close, and is cleared below whether or not
    // the buffer was closed.
    main->BufDlgClosing = 1;
    if (QuerySaveOnClose(main, st.editWindow, b)) {
        // Collected before CloseBuffer, while the edit windows still name `b` as their buffer;
        // afterwards there may be no way to tell which ones showed it.
        std::vector<HWND> showing;
        for (LONG w = 0; w < kEditWindowsPerMain; ++w)
            if (EditWindow* wnd = EditWindowAt(main, w); wnd && wnd->EBuf == b) showing.push_back(wnd->hWndClient);
        if (CloseBuffer(main, -1, b))
            for (HWND client : showing) WinInvalidateRect(client, nullptr, FALSE);
    }
    main->BufDlgClosing = 0;
}

// Moves and stretches the controls by the change since the last layout, not from absolute places.
// If the width goes from 400 to 460, dx is 60: the names list gets 60 wider, and the modified and
// locked columns with their headings move 60 to the right. Skipping or repeating a change would
// leave the controls shifted for good.
void OnSize(HWND dlg, BuffersState& st, LONG cx, LONG cy) {
    const LONG dx = cx - st.lastCx, dy = cy - st.lastCy;
    st.lastCx = cx;
    st.lastCy = cy;
    // The last size is already recorded, so a repeated WM_SIZE with the same size does no work.
    if (!dx && !dy) return;
    // Keeps the controls from being drawn one by one as they move; the lists are invalidated at
    // the end to paint the result.
    WinEnableWindowUpdate(dlg, FALSE);
    auto change = [&](USHORT id, LONG mx, LONG my, LONG gx, LONG gy) {
        HWND h = WinWindowFromID(dlg, id);
        SWP p{};
        WinQueryWindowPos(h, &p);
        WinSetWindowPos(h, 0, p.x + mx, p.y + my, p.cx + gx, p.cy + gy, SWP_MOVE | SWP_SIZE);
    };
    change(kBuffersWindows, 0, 0, 0, dy);
    change(kBuffersNames, 0, 0, dx, dy);
    change(kBuffersModified, dx, dy, 0, dy);
    change(kBuffersLocked, dx, dy, 0, dy);
    change(kBuffersModHeading, dx, dy, 0, 0);
    change(kBuffersLockHeading, dx, dy, 0, 0);
    change(kBuffersBox, 0, dy, dx, dy);
    // The locked list's scroll bar is left alone. Its scrolling reaches the other three through
    // LN_SCROLL and OnSyncLists.
    for (USHORT id : {kBuffersWindows, kBuffersNames, kBuffersModified})
        if (HWND bar = ListScrollBar(dlg, id)) WinShowWindow(bar, FALSE);
    WinEnableWindowUpdate(dlg, TRUE);
    for (USHORT id : kLists) WinInvalidateRect(WinWindowFromID(dlg, id), nullptr, TRUE);
}

MRESULT OnInitDlg(HWND dlg, const BuffersCreateRecord* rec) {
    auto owned = std::make_unique<BuffersState>();
    BuffersState& st = *owned;
    // Without a record the indexes stay 0, which means the first main window, edit window and
    // buffer.
    if (rec) {
        st.mainWindow = rec->mainWindow;
        st.editWindow = rec->editWindow;
        st.buffer = rec->buffer;
    }
    // Must come before the window calls below: the messages they cause reach BuffersDlgProc and
    // BuffersFrameProc, which find the state only through this map.
    States()[dlg] = std::move(owned);
    AddCloseButton(dlg);
    st.frameProc = WinSubclassWindow(dlg, BuffersFrameProc);
    ApplyDialogFont(dlg);
    ColorDialogItems(dlg, {kBuffersWindows, kBuffersNames, kBuffersModified, kBuffersLocked},
                     {kBuffersSave, kBuffersLock, kBuffersClose, DID_OK});
    MainWindow* main = MainWindowAt(st.mainWindow);
    char title[300] = {};
    if (main) WinQueryWindowText(main->hWndFrame, sizeof title - 8, title);
    WinSetWindowText(dlg, (std::string("Buffers - ") + title).c_str());
    SWP t{};
    WinQueryWindowPos(dlg, &t);
    // The last size starts as the template's, so the first OnSize moves the controls from their
    // template places.
    st.templateCx = st.lastCx = t.cx;
    st.templateCy = st.lastCy = t.cy;
    // A saved size is used when it fits the screen; the height stays the
    // template's, and a place off the screen is pulled back onto it.
    const quillpad::PositionRecord& pos = quillpad::Ini().saveLockPos;
    const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // On a screen 1024 wide, a saved width of 500 at x 700 is pulled back to x 524, which is 1024
    // - 500. The inner max keeps the upper bound of the clamp from falling below 0 when the dialog
    // is larger than the screen.
    if (pos.cx > 100 && pos.cy > 100 && pos.cx < cxScreen && pos.cy < cyScreen) {
        const LONG cx = std::max(pos.cx, st.templateCx);
        const LONG x = std::clamp<LONG>(pos.x, 0, std::max<LONG>(0, cxScreen - cx));
        const LONG y = std::clamp<LONG>(pos.y, 0, std::max<LONG>(0, cyScreen - st.templateCy));
        WinSetWindowPos(dlg, 0, x, y, cx, st.templateCy, SWP_MOVE | SWP_SIZE | SWP_HIDE);
    } else {
        // The zero sizes are ignored, as SWP_SIZE is not given: the dialog keeps its template size
        // and is centred.
        WinSetWindowPos(dlg, 0, (cxScreen - t.cx) / 2, (cyScreen - t.cy) / 2, 0, 0, SWP_MOVE | SWP_SHOW);
    }
    SWP now{};
    WinQueryWindowPos(dlg, &now);
    // If the call above already brought a WM_SIZE, the differences are zero and this does nothing.
    OnSize(dlg, st, now.cx, now.cy);
    for (USHORT id : {kBuffersWindows, kBuffersNames, kBuffersModified})
        if (HWND bar = ListScrollBar(dlg, id)) WinShowWindow(bar, FALSE);
    // Turns the buffer index into a row by counting allocated buffers in the order BufferRowsOf
    // uses. With buffers 0, 2 and 5 allocated, buffer 5 is row 2. A buffer that is not found
    // leaves row 0.
    st.row = 0;
    if (main)
        for (LONG b = 0, row = 0; b < kBuffersPerMain; ++b)
            if (BufferAt(main, b)) {
                if (b == st.buffer) st.row = row;
                ++row;
            }
    FillBufferList(dlg);
    // Set only after the fill, so notifications from building the lists are ignored.
    st.ready = true;
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    // FALSE tells Presentation Manager that the focus was not set here.
    return MRFROMLONG(FALSE);
}

void OnControl(HWND dlg, BuffersState& st, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
    if (!st.ready || std::find(std::begin(kLists), std::end(kLists), id) == std::end(kLists)) return;
    switch (code) {
    case LN_SELECT: {
        // SelectBufferRow's own LM_SELECTITEM messages come back as LN_SELECT; without this check
        // they would start it again.
        if (st.selecting) return;
        LONG row = Send(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
        if (row < 0) return;
        st.row = row;
        SelectBufferRow(dlg, row);
        return;
    }
    case LN_SCROLL:
        // Posted, not sent, so the list finishes its own scrolling before its top index is read.
        // The low half of `mp1` carries the id of the list that scrolled.
        WinPostMsg(dlg, WM_QP_SYNCLISTS, mp1, mp2);
        if (HWND owner = WinQueryWindow(dlg, QW_OWNER)) WinSendMsg(owner, WM_CONTROL, mp1, mp2);
        return;
    case LN_ENTER: ShowRowBuffer(dlg, st); return;
    default: return;
    }
}

void OnSyncLists(HWND dlg, MPARAM mp1) {
    const LONG top = Send(dlg, SHORT1FROMMP(mp1), LM_QUERYTOPINDEX);
    if (top < 0) return;
    // Setting only the lists that differ also ends the chain: a list moved here may report
    // LN_SCROLL in turn, but the next round finds all four equal.
    for (USHORT id : kLists)
        if (Send(dlg, id, LM_QUERYTOPINDEX) != top) Send(dlg, id, LM_SETTOPINDEX, MPFROMSHORT(top));
}

MRESULT OnCommand(HWND dlg, BuffersState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    if (id == DID_CANCEL || id == kCloseButtonCommand || id == SC_CLOSE) {
        CloseDialog(dlg, st, true);
        return 0;
    }
    // Anything that is not one of the four buttons goes to the default procedure under its own
    // message, as WM_COMMAND and WM_SYSCOMMAND both arrive here.
    if (id != DID_OK && id != kBuffersSave && id != kBuffersLock && id != kBuffersClose) return WinDefDlgProc(dlg, msg, mp1, mp2);
    const LONG row = SelectedRow(dlg);
    EditBuffer* buf = RowBuffer(st, row);
    if (!buf) {
        // The row's buffer was closed meanwhile: the list shows what is there now.
        FillBufferList(dlg);
        return 0;
    }
    // Copied out first, because a refill during the command would rebuild `rows`.
    const LONG b = st.rows[size_t(row)].first;
    switch (id) {
    case DID_OK: ShowRowBuffer(dlg, st); return 0;
    case kBuffersSave: SaveBufferFile(buf, buf->FileName); break;
    case kBuffersLock: ToggleLock(st, b); break;
    case kBuffersClose: CloseRowBuffer(st, b); break;
    default: break;
    }
    // The dialog may be destroyed while a command runs, and its state with it, so the handle is
    // checked and `st` is not used again.
    if (WinIsWindow(0, dlg)) FillBufferList(dlg);
    return 0;
}

}  // namespace

// One row for each allocated buffer, in index order. Window numbers are shown from 1, so a buffer
// in edit windows 0 and 2 reads "1, 3".
std::vector<BufferRow> BufferRowsOf(const MainWindow* main) {
    std::vector<BufferRow> rows;
    if (!main) return rows;
    for (LONG b = 0; b < kBuffersPerMain; ++b) {
        const EditBuffer* buf = BufferAt(main, b);
        if (!buf) continue;
        BufferRow row{b, "", buf->FileName, buf->Modified ? "Yes" : "No ", buf->Locked ? "Yes" : "No "};
        for (LONG w = 0; w < kEditWindowsPerMain; ++w)
            if (const EditWindow* wnd = EditWindowAt(main, w); wnd && wnd->EBuf == b)
                row.windows += (row.windows.empty() ? "" : ", ") + std::to_string(w + 1);
        if (row.windows.empty()) row.windows = "None";
        rows.push_back(std::move(row));
    }
    return rows;
}

void FillBufferList(HWND dlg) {
    BuffersState* st = StateOf(dlg);
    MainWindow* main = st ? MainWindowAt(st->mainWindow) : nullptr;
    if (!st) return;
    // Emptying and filling the lists must not count as the user selecting a row, which would
    // overwrite the remembered one.
    st->selecting = true;
    for (USHORT id : kLists) Send(dlg, id, LM_DELETEALL);
    st->rows.clear();
    const bool hasEdit = main && main->EWndCount > 0;
    // A first setting for all four buttons. SelectBufferRow then narrows Save, Lock and OK for the
    // selected buffer, while Close depends only on there being an edit window.
    for (USHORT id : {kBuffersSave, kBuffersLock, kBuffersClose, USHORT(DID_OK)}) WinEnableControl(dlg, id, hasEdit);
    WinSetDlgItemText(dlg, kBuffersActiveNumber, "");
    for (const BufferRow& row : BufferRowsOf(main)) {
        const std::string* texts[] = {&row.windows, &row.name, &row.modified, &row.locked};
        for (size_t i = 0; i < 4; ++i) Send(dlg, kLists[i], LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(texts[i]->c_str()));
        st->rows.push_back({row.buffer, BufferAt(main, row.buffer)});
    }
    for (USHORT id : {kBuffersWindows, kBuffersNames, kBuffersModified})
        if (HWND bar = ListScrollBar(dlg, id)) WinSetWindowPos(bar, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    st->selecting = false;
    // The remembered row may lie past the end after a close: row 4 with four rows left becomes 3.
    // SelectBufferRow raises and clears `selecting` itself.
    if (!st->rows.empty()) SelectBufferRow(dlg, std::min<LONG>(st->row, LONG(st->rows.size()) - 1));
    if (hasEdit && EditWindowAt(main, main->EWnd))
        WinSetDlgItemText(dlg, kBuffersActiveNumber, std::to_string(main->EWnd + 1).c_str());
}

// Does not record the row in the state; OnControl does that for the user's own selections.
void SelectBufferRow(HWND dlg, LONG row) {
    BuffersState* st = StateOf(dlg);
    if (!st) return;
    st->selecting = true;
    for (USHORT id : kLists) Send(dlg, id, LM_SELECTITEM, MPFROMSHORT(row), MPFROMSHORT(TRUE));
    st->selecting = false;
    MainWindow* main = MainWindowAt(st->mainWindow);
    EditBuffer* buf = RowBuffer(*st, row);
    const bool editable = buf && !buf->ReadOnly && main && main->EWndCount > 0;
    WinEnableControl(dlg, kBuffersSave, editable);
    WinEnableControl(dlg, kBuffersLock, editable);
    // OK is off for the buffer that is already active. The test of `buf` comes first because it
    // proves that `row` is a valid index into `rows`.
    WinEnableControl(dlg, DID_OK, buf && main && main->EWndCount > 0 && st->rows[size_t(row)].first != main->EBuf);
    WinSetDlgItemText(dlg, kBuffersSelectedNumber, buf ? std::to_string(st->rows[size_t(row)].first + 1).c_str() : "");
}

HWND OpenBuffersDialog(MainWindow* main) {
    if (!main) return 0;
    // A handle alone is not enough, as its window may be gone; then a new dialog is created.
    if (main->hBuffersDlg && WinIsWindow(0, main->hBuffersDlg)) {
        WinSetWindowPos(main->hBuffersDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        return main->hBuffersDlg;
    }
    // May live on the stack: WinLoadDlg delivers WM_INITDLG before it returns, and OnInitDlg
    // copies the values.
    BuffersCreateRecord rec{main->MainWnd, main->EWnd, main->EBuf};
    main->hBuffersDlg =
        WinLoadDlg(HWND_DESKTOP, main->hWndClient, BuffersDlgProc, quillpad::Editor().hmodEditor, kBuffersDialogId, &rec);
    return main->hBuffersDlg;
}

MRESULT EXPENTRY BuffersDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the lookup, since this message creates the state.
    if (msg == WM_INITDLG) return OnInitDlg(hwnd, static_cast<const BuffersCreateRecord*>(PVOIDFROMMP(mp2)));
    BuffersState* st = StateOf(hwnd);
    if (!st) return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE: OnSize(hwnd, *st, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_WINDOWPOSCHANGED:
        if (WinIsWindowShowing(hwnd)) WinDefWindowProc(hwnd, msg, mp1, mp2);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CONTROL: OnControl(hwnd, *st, mp1, mp2); return 0;
    case WM_QP_SYNCLISTS: OnSyncLists(hwnd, mp1); return 0;
    case WM_COMMAND:
    case WM_SYSCOMMAND: return OnCommand(hwnd, *st, msg, mp1, mp2);
    // Unlike Cancel and the close commands, this way out does not repaint the edit window.
    case WM_CLOSE: CloseDialog(hwnd, *st, false); return 0;
    case WM_DESTROY: {
        Forget(hwnd, *st);
        // The state goes last, so messages sent during the default handling still find it.
        MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
        States().erase(hwnd);
        return r;
    }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY BuffersFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    BuffersState* st = StateOf(hwnd);
    PFNWP previous = st && st->frameProc ? st->frameProc : WinDefDlgProc;
    switch (msg) {
    case WM_TRACKFRAME: {
        const USHORT tf = SHORT1FROMMP(mp1);
        // TF_MOVE is made up of all four border bits, so a move also contains TF_TOP and TF_BOTTOM
        // and must be told apart first. Dragging the left border passes; the top border or a top
        // corner is refused, since the height is fixed.
        if ((tf & TF_MOVE) != TF_MOVE && (tf & (TF_TOP | TF_BOTTOM))) {
            WinSetActiveWindow(HWND_DESKTOP, hwnd);
            return MRFROMLONG(TRUE);
        }
        return previous(hwnd, msg, mp1, mp2);
    }
    case WM_QUERYTRACKINFO: {
        // The previous procedure fills the structure first, then the limits are replaced. Equal
        // minimum and maximum heights fix the height, while the greatest width stays as it was
        // given.
        MRESULT r = previous(hwnd, msg, mp1, mp2);
        if (auto* ti = static_cast<PTRACKINFO>(PVOIDFROMMP(mp2)); ti && st) {
            ti->ptlMinTrackSize.x = st->templateCx;
            ti->ptlMinTrackSize.y = st->templateCy;
            ti->ptlMaxTrackSize.y = st->templateCy;
        }
        return r;
    }
    default: return previous(hwnd, msg, mp1, mp2);
    }
}
