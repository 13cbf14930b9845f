// Selections, block clicks, ruler and margin drags, and text drag and drop
// of an edit window's client.
#include "editor/windows/EditMouse.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/LineMarks.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/WindowServices.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowObjects.h"
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/format/ViewWrap.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "os2/pmdrag.h"

using quillpad::Settings;


namespace {

// A drop is taken as dragged text by this name together with the full path, see IsWorkFile; any
// other file is opened instead.
constexpr char kWorkFileName[] = "QP_DRAG.TXT";
// Offers the text as a file that the target reads itself; OnDragOver accepts items with this
// mechanism.
constexpr char kTextRmf[] = "<DRM_OS2FILE, DRF_TEXT>";

// The keys held when the mouse message was made (its KC_ flags), not the
// keys held now.
struct Keys {
    explicit Keys(MPARAM mp2) : fs(SHORT2FROMMP(mp2)) {}
    bool shift() const { return fs & KC_SHIFT; }
    bool ctrl() const { return fs & KC_CTRL; }
    bool alt() const { return fs & KC_ALT; }
    USHORT fs;
};

void SetPointer(HPOINTER p) { WinSetPointer(HWND_DESKTOP, p); }
void SetSysPointer(LONG id) { SetPointer(WinQuerySysPointer(HWND_DESKTOP, id, FALSE)); }

bool HasRealBlock(const EditCursor* cur) { return HasBlock(cur); }

// A click without movement can leave begin and end on the same offset. Negative offsets mean that
// there is no block at all.
void DropEmptyBlock(EditCursor* cur) {
    if (cur->BlockBegin.offset >= 0 && cur->BlockBegin.offset == cur->BlockEnd.offset) ClearBlock(cur);
}

// A block of zero columns made by a column drag is one column wide.
void WidenEmptyColumnBlock(EditWindow* w, EditCursor* cur) {
    if (cur->BlockBegin.offset < 0 || cur->BlockBegin.column != cur->BlockEnd.column) return;
    // Offset and column of the end grow together, so that they go on naming the same place.
    ++cur->BlockEnd.offset;
    ++cur->BlockEnd.column;
    RedrawLines(w, std::min(cur->BlockBegin.line, cur->BlockEnd.line), std::max(cur->BlockBegin.line, cur->BlockEnd.line));
}

// Stops auto scrolling and gives the mouse back, provided this window is the one that holds it.
// Each way out of a selection goes through here: button up, chord, copying with the other button,
// and the start of a drag.
void EndSelection(EditWindow* w, HWND hwnd) {
    WinStopTimer(0, hwnd, kAutoScrollTimer);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    (void)w;
}

// The caller reads `before` ahead of its changes; the toolbar is refreshed just when a block has
// appeared or gone. Windows from kEditorSlots up are left out.
void RefreshBlockTools(MainWindow* m, bool before, const EditCursor* cur) {
    if (m->MainWnd < kEditorSlots && m->hWndTool && before != HasRealBlock(cur)) RefreshToolButtons(m);
}

// The block to the clipboard, unmarked (button 2 during a button-1
// selection, or the other way round).
void BlockToClipboard(EditCursor* cur, TextView* view) {
    // Copied first, since ClearBlock forgets where the block was.
    CopyBlockTo(cur, kToClipboard);
    ClearBlock(cur);
    if (view) RepaintView(view, 1);
}

// Column 0 stands for no ruler, so a click there does not grab one. OnMargin follows the same
// pattern with the wrap column.
bool OnRuler(const EditParts& p, LONG column) {
    return Settings().ShowRuler && !p.cur->Hexedit && column > 0 && column == p.cur->RulerColumn;
}
bool OnMargin(const EditParts& p, LONG column) {
    return Settings().ShowRightMargin && !p.cur->Hexedit && column > 0 && column == p.buf->WrapColumn;
}

// Decides what a press starts: a clipboard copy with both buttons, a ruler or margin drag, a
// marked block by Shift+click, or a plain selection. OnMouseMove and the button-up handlers carry
// on from the flags set here.
MRESULT OnButtonDown(EditWindow* w, const EditParts& p, HWND hwnd, int button, MPARAM mp1, MPARAM mp2) {
    const Keys keys(mp2);
    EditCursor* cur = p.cur;
    MainWindow* m = p.main;
    // A click ends a running search.
    if (cur->SearchRunning) qp::RequestSearchAbort();
    const LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
    if (button == 2) {
        if (w->Button1Down && !w->DragSource) {
            BlockToClipboard(cur, p.view);
            w->Button1Down = 0;
            EndSelection(w, hwnd);
            return 0;
        }
        if (w->Button2Down) return 0;
        // Ruler and margin drags move the cursor while they track; OnButton2Up goes back to this
        // offset when they end.
        w->SavedOffset = cur->CursorOffset;
        w->Button2Down = 1;
        // With a block present the press may be the start of a text drag, so cursor and block are
        // left as they are for OnBeginDrag.
        if (HasRealBlock(cur)) return 0;
    }
    w->DragSource = 0;
    DismissMenus(m);
    if (button == 1 && w->Button2Down && HasRealBlock(cur)) {
        BlockToClipboard(cur, p.view);
        w->Button2Down = 0;
        return 0;
    }
    // A second press while button 1 is still held does nothing, nor does one in an empty window
    // from kEditorSlots up.
    if (w->Button1Down || (m->MainWnd >= kEditorSlots && p.buf->TextLen == 0)) return 0;
    if (m->MainWnd != kCollectorSlot && WinQueryFocus(HWND_DESKTOP) != hwnd) {
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
        WinSetFocus(HWND_DESKTOP, hwnd);
    }
    // In the collector a click places the cursor but keeps the block, since KeepBlock stops
    // ExtendSelection from starting one.
    if (m->MainWnd == kCollectorSlot && p.buf->Lines > 0) {
        w->KeepBlock = 1;
        SetCursorFromPoint(cur, x, y, kPointerClick);
    }
    // Tested after the focus change, so a busy window can still be brought forward by a click.
    if (IsWindowBusy(cur)) return 0;
    if (button == 1) {
        w->Button1Down = 1;
        if (w->MarginDrag) {
            w->MarginDrag = 0;
            RepaintView(p.view, 1);
        }
    }
    w->ClickColumn = ClickColumn(x, std::max<LONG>(1, p.view->CellCx), LeftMarginSetting());
    if (button == 1 && keys.ctrl() && keys.shift()) w->KeepBlock = 1;
    // The click column counts from the visible edge; adding HScroll gives the column in the line,
    // which is what ruler and margin are stored in.
    const LONG column = w->ClickColumn + cur->HScroll;
    if (!(w->Button1Down && w->Button2Down) && button == 2) {
        // The ruler is tested first and so wins where both lines share a column.
        if (OnRuler(p, column)) w->RulerDrag = 1;
        else if (OnMargin(p, column)) w->MarginDrag = 1;
    }
    const bool shift = keys.shift(), ctrl = keys.ctrl();
    // Both are read before the click is carried out, so the branch below goes by the state the
    // user clicked on.
    const bool hadBlockBegin = cur->BlockBegin.offset >= 0;
    const bool columnMark = w->ColumnMark != 0;
    SetCursorFromPoint(cur, x, y, (w->RulerDrag || w->MarginDrag) ? kPointerPlace : kPointerClick, shift, ctrl);
    EditOptions& opt = OptionsOf(w);
    // All first clicks come through here. The remaining case, a block begun by an earlier
    // Shift+click, is finished at the end of the function.
    if (!hadBlockBegin || !columnMark) {
        if (shift && !ctrl && !w->RulerDrag && !w->MarginDrag) {
            // The first Shift+click sets the beginning of a block and ColumnMark, so that the next
            // click sets its end; with a block already there, Shift+click moves its end to the
            // pointer at once.
            if (!HasRealBlock(cur) && cur->BlockBegin.offset < 0) {
                opt.PersistentBlocking = 1;
                DoEditCommand(cur, kBeginBlock, 0, 0, 0);
                if (XHair) SetPointer(XHair);
                w->ColumnMark = 1;
            } else {
                DoEditCommand(cur, kEndBlock, 0, 0, 0);
            }
            return 0;
        }
        if (button == 1 && !w->KeepBlock && !opt.PersistentBlocking) {
            w->ColumnDrag = 0;
            w->ColumnBlockMade = 0;
        }
        if (button == 2 && !cur->Hexedit) {
            if (w->RulerDrag || w->MarginDrag) {
                SetSysPointer(SPTR_SIZEWE);
                // The cursor is hidden while the ruler or margin line is dragged; OnButton2Up
                // shows it again.
                ShowEditCursor(w, FALSE);
            } else if (w->ColumnBlockMade) {
                if (w->ColumnDrag) opt.ColumnBlocking = 0;
                w->ColumnBlockMade = w->ColumnDrag = 0;
            }
        }
        // No block is made yet, just the starting offset kept in SelectFrom, so a plain click
        // leaves no mark. Capture keeps the moves coming from outside the window, and the 50 ms
        // timer scrolls while the pointer rests there.
        if (!HasRealBlock(cur) && !w->KeepBlock && !w->RulerDrag && !w->MarginDrag) {
            WinSetCapture(HWND_DESKTOP, hwnd);
            WinStartTimer(0, hwnd, kAutoScrollTimer, 50);
            w->LastPointerX = x;
            w->LastPointerY = y;
            w->SelectFrom = cur->CursorOffset;
        }
        return 0;
    }
    // The second click after a Shift+click ends the marked block.
    DoEditCommand(cur, kEndBlock, 0, 0, 0);
    if (opt.ColumnBlocking) WidenEmptyColumnBlock(w, cur);
    SetSysPointer(SPTR_TEXT);
    w->ColumnMark = 0;
    return 0;
}

// Extends the selection to the last pointer position (moves and timer ticks).
void ExtendSelection(EditWindow* w, const EditParts& p) {
    EditCursor* cur = p.cur;
    // Moves count just while a button is held and no ruler, margin or kept block is in play; a
    // negative SelectFrom means that the press began no selection.
    if (IsWindowBusy(cur) || !(w->Button1Down || w->Button2Down) || w->RulerDrag || w->MarginDrag || w->KeepBlock)
        return;
    if (w->SelectFrom < 0) return;
    if (cur->BlockBegin.offset < 0) {
        // The block starts where the button went down.
        const LONG here = cur->CursorOffset;
        // The cursor visits the press position to get its line and column, then returns. The
        // offset is held to TextLen in case the text has become shorter since the press.
        GoToOffset(cur, std::min(w->SelectFrom, p.buf->TextLen), 0, 1);
        cur->BlockBegin = cur->BlockEnd = BlockPoint{cur->CursorColumn, cur->CursorLine, cur->CursorOffset};
        // RedrawBlockChange works out block changes from the anchor, so it must start equal to the
        // empty block.
        cur->AnchorOffset = cur->CursorOffset;
        cur->AnchorLine = cur->CursorLine;
        cur->AnchorColumn = cur->CursorColumn;
        GoToOffset(cur, here, 0, 1);
    }
    SetCursorFromPoint(cur, w->LastPointerX, w->LastPointerY, kPointerDrag);
}

// Shows the fitting pointer, then passes a move with a button held to whichever drag is running:
// ruler, margin or selection. Moves over a window with neither focus nor capture get default
// processing.
MRESULT OnMouseMove(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd && WinQueryCapture(HWND_DESKTOP) != hwnd)
        return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    EditCursor* cur = p.cur;
    if (IsWindowBusy(cur)) {
        SetSysPointer(SPTR_WAIT);
        return MRFROMLONG(TRUE);
    }
    if (!w->RulerDrag && !w->MarginDrag) {
        if (w->ColumnMark && XHair) SetPointer(XHair);
        else SetSysPointer(p.buf->ReadOnly ? SPTR_ARROW : SPTR_TEXT);
    }
    if (!w->Button1Down && !w->Button2Down) return MRFROMLONG(TRUE);
    const LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
    // A shift of one pixel or less either way is hand tremor and starts no selection; ruler and
    // margin drags follow each move.
    if (!w->RulerDrag && !w->MarginDrag && std::abs(x - w->LastPointerX) <= 1 && std::abs(y - w->LastPointerY) <= 1) {
        w->PointerMoved = 0;
        return MRFROMLONG(TRUE);
    }
    w->LastPointerX = x;
    w->LastPointerY = y;
    w->PointerMoved = 1;
    UpdateStatusPosition(p.main);
    EditOptions& opt = OptionsOf(w);
    // With Ctrl and Shift held the press had set KeepBlock; moving on with them held clears it, so
    // the block can be extended.
    if (w->Button1Down && Keys(mp2).ctrl() && Keys(mp2).shift()) {
        w->KeepBlock = 0;
    } else if (!w->MarginDrag && !w->RulerDrag && cur->BlockBegin.offset < 0) {
        w->KeepBlock = 0;
        if (w->Button1Down) opt.ColumnBlocking = 0;
        if (w->Button2Down) {
            w->ColumnDrag = 1;
            opt.ColumnBlocking = 1;
        }
    }
    const LONG cellCx = std::max<LONG>(1, p.view->CellCx), left = LeftMarginSetting();
    if (w->RulerDrag) {
        if (x > left - cellCx) {
            // Rounded to the nearest cell edge: with left 10 and a cell of 8, x = 50 gives (50 + 4
            // - 10) / 8 + 1 = 6. Column 1 is taken as 0, so dragging the ruler to the left edge
            // switches it off.
            LONG column = x < left ? 0 : (x + cellCx / 2 - left) / cellCx + 1;
            if (column == 1) column = 0;
            cur->RulerColumn = column;
            DrawRulerTrack(p.view, column);
            UpdateStatusFields(p.main);
        }
        return MRFROMLONG(TRUE);
    }
    if (w->MarginDrag) {
        SetCursorFromPoint(cur, x, y, kPointerPlace);
        // Columns up to 10 are ignored, so the margin cannot be pulled down to a width too small
        // to use.
        if (cur->CursorColumn > 10) {
            // The wrap column follows the drag at once; OnButton2Up copies the final value to the
            // window's options.
            p.buf->WrapColumn = cur->CursorColumn;
            DrawMarginTrack(p.view, cur->CursorColumn);
        }
        UpdateStatusFields(p.main);
        return MRFROMLONG(TRUE);
    }
    ExtendSelection(w, p);
    return MRFROMLONG(TRUE);
}

MRESULT OnButton1Up(EditWindow* w, const EditParts& p, HWND hwnd) {
    const bool before = HasRealBlock(p.cur);
    w->Button1Down = 0;
    w->KeepBlock = 0;
    w->SelectFrom = -1;
    EndSelection(w, hwnd);
    // While ColumnMark is set, an empty block is the beginning that waits for the second click and
    // must survive the button going up.
    if (!w->ColumnMark) DropEmptyBlock(p.cur);
    RefreshBlockTools(p.main, before, p.cur);
    UpdateStatusFields(p.main);
    return 0;
}

MRESULT OnButton2Up(EditWindow* w, const EditParts& p, HWND hwnd) {
    EditCursor* cur = p.cur;
    const bool before = HasRealBlock(cur);
    EndSelection(w, hwnd);
    // A column drag straight down has no width yet and becomes one column wide. ColumnBlockMade
    // remembers the finished block until a later press or a chord resets it.
    if (w->ColumnDrag && cur->BlockBegin.offset >= 0) {
        WidenEmptyColumnBlock(w, cur);
        w->ColumnBlockMade = 1;
        w->ColumnDrag = 0;
    }
    w->DragSource = 0;
    w->SelectFrom = -1;
    w->Button2Down = 0;
    if (w->RulerDrag) {
        w->RulerDrag = 0;
        SetSysPointer(SPTR_TEXT);
        // Back to the offset kept at the press, held to TextLen, since tracking may have moved the
        // cursor.
        GoToOffset(cur, std::min(w->SavedOffset, p.buf->TextLen), 0, 1);
        ShowEditCursor(w, TRUE);
        ClearBlock(cur);
        UpdateStatusFields(p.main);
        RepaintView(p.view, 0);
    } else if (w->MarginDrag) {
        w->MarginDrag = 0;
        SetSysPointer(SPTR_TEXT);
        ClearBlock(cur);
        // Saved before any new wrapping starts, so option and buffer agree on the column.
        OptionsOf(w).RightMargin = p.buf->WrapColumn;
        GoToOffset(cur, std::min(w->SavedOffset, p.buf->TextLen), 0, 1);
        ShowEditCursor(w, TRUE);
        // Read-only text wrapped for viewing must be wrapped anew at the new column, unless a wrap
        // is already running; otherwise the moved margin line just needs painting.
        if (p.buf->ReadOnly && p.buf->ViewWrap && !p.buf->Wrapping) qp::StartLineWrap(p.view, w->EWnd);
        else RepaintView(p.view, 1);
    }
    RefreshBlockTools(p.main, before, cur);
    UpdateStatusFields(p.main);
    return 0;
}

MRESULT OnTimer(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Other timers of the window go on to default processing.
    if (SHORT1FROMMP(mp1) != kAutoScrollTimer) return WinDefWindowProc(hwnd, WM_TIMER, mp1, mp2);
    if (w->Closing) return 0;
    // The button-up may not have reached this window, so a tick without a held button stops the
    // timer and releases the capture.
    if (!w->Button1Down && !w->Button2Down) {
        EndSelection(w, hwnd);
        return 0;
    }
    // Only a pointer outside the text keeps scrolling by itself.
    const bool outside = w->LastPointerY < 0 || w->LastPointerY >= w->ClientCy || w->LastPointerX < 0 ||
                         w->LastPointerX >= w->ClientCx;
    // A resting pointer sends no moves, so each tick repeats the last position, and
    // ExtendSelection scrolls a little further.
    if (outside) ExtendSelection(w, p);
    return 0;
}

// Serves single clicks too: these act on Ctrl+Alt alone, which marks the line. Double clicks cut,
// copy or add the line to the clipboard by modifier key, or select the word when none is held.
MRESULT OnDoubleClick(EditWindow* w, const EditParts& p, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EditCursor* cur = p.cur;
    if (IsWindowBusy(cur) || cur->Hexedit) {
        cur->SearchRunning = 0;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    const Keys keys(mp2);
    const bool shift = keys.shift(), ctrl = keys.ctrl(), alt = keys.alt();
    if (msg == WM_BUTTON1CLICK) {
        if (ctrl && alt) DoEditCommand(cur, kBlockLine, 0, 0, 0);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    // Alt+Shift has to be tested before Shift alone, which would match it as well.
    if (alt && shift) DoEditCommand(cur, kCutandAddLineToClipbrd, 0, 0, 0);
    else if (shift) DoEditCommand(cur, kCutLineToClipbrd, 0, 0, 0);
    else if (ctrl) DoEditCommand(cur, kCopyLineToClipbrd, 0, 0, 0);
    else if (alt) DoEditCommand(cur, kAddLineToClipbrd, 0, 0, 0);
    else {
        SelectWord(cur);
        RedrawLines(w, cur->CursorLine, cur->CursorLine);
    }
    RefreshToolButtons(p.main);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Both buttons together clear marked lines and the block. With no lines marked the chord also
// toggles persistent blocking; otherwise the marks are saved first, along with their count.
MRESULT OnChord(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EditCursor* cur = p.cur;
    EditBuffer* buf = p.buf;
    if (cur->MarkedCount == 0) {
        OptionsOf(w).PersistentBlocking = !OptionsOf(w).PersistentBlocking;
    } else {
        SaveLineMarks(buf);
        cur->SavedMarkedCount = cur->MarkedCount;
    }
    if (buf->LineMarks) std::memset(buf->LineMarks.get(), 0, size_t(buf->LineMarksSize));
    cur->MarkedCount = 0;
    cur->LastMarked = 0;
    SetBlockHidden(p.view, 1);
    if (cur->StripTrailing && HasRealBlock(cur)) {
        const LONG first = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
        RemoveTrailingBlanks(cur, first, std::abs(cur->BlockEnd.line - cur->BlockBegin.line) + 1);
    }
    cur->StripTrailing = 0;
    const bool before = HasRealBlock(cur);
    ClearBlock(cur);
    if (before && p.main->MainWnd < kEditorSlots) RefreshToolButtons(p.main);
    // A selection in progress ends with the chord, so the button and column flags are reset here
    // and do not wait for the button-up messages.
    w->Button1Down = w->Button2Down = w->ColumnBlockMade = w->ColumnDrag = 0;
    w->StartLine = 0;
    EndSelection(w, hwnd);
    RepaintEditWindow(p.view, w->EWnd, TRUE);
    return WinDefWindowProc(hwnd, WM_CHORD, mp1, mp2);
}

// A zero handle gives an empty string, which OnDrop treats as an item without a file.
std::string StringOf(HSTR h) {
    char text[260] = {};
    if (h) DrgQueryStrName(h, sizeof text, text);
    return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool IsWorkFile(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    // The cheap name test comes first, because DragWorkFile may create folders. A file of the same
    // name in another folder is an ordinary file.
    return strcasecmp(path.c_str() + (slash == std::string::npos ? 0 : slash + 1), kWorkFileName) == 0 &&
           path == DragWorkFile();
}

// Writes the block to the work file and runs the drag, which returns once the user lets go. Column
// blocks and hex views are not dragged, since the text travels as one plain run.
MRESULT OnBeginDrag(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EditCursor* cur = p.cur;
    if (!HasRealBlock(cur) || w->ColumnDrag || OptionsOf(w).ColumnBlocking || cur->Hexedit || p.buf->FileIsHex)
        return WinDefWindowProc(hwnd, WM_BEGINDRAG, mp1, mp2);
    PDRAGINFO info = DrgAllocDraginfo(1);
    if (!info) return WinDefWindowProc(hwnd, WM_BEGINDRAG, mp1, mp2);
    // The drag takes over the mouse, so the selection state is ended here and not left to a
    // button-up.
    w->DropDone = w->Button1Down = w->Button2Down = 0;
    w->SelectFrom = -1;
    EndSelection(w, hwnd);
    const std::string folder = DragWorkFolder();
    const std::string file = DragWorkFile();
    info->usOperation = DO_COPY;
    info->hwndSource = hwnd;
    DRAGITEM item{};
    item.hwndItem = hwnd;
    item.ulItemID = 1;
    item.hstrType = DrgAddStrHandle(DRT_TEXT);
    item.hstrRMF = DrgAddStrHandle(kTextRmf);
    item.hstrContainerName = DrgAddStrHandle(os2::DrivePathOf(folder).c_str());
    item.hstrSourceName = DrgAddStrHandle(kWorkFileName);
    item.hstrTargetName = DrgAddStrHandle(kWorkFileName);
    item.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
    DrgSetDragitem(info, &item, sizeof item, 0);
    DRAGIMAGE image{};
    image.cb = sizeof image;
    image.hImage = Drag;
    image.fl = DRG_ICON;
    // The file must be complete before DrgDrag, as a target may read it during the drop.
    // DragSource records that it was written; OnEndConversation does not delete the block without
    // it.
    if (!file.empty() && CopyBlockTo(cur, kToFile, file.c_str())) w->DragSource = 1;
    w->DragInfo = info;
    HWND owner = WinQueryWindow(w->hWndFrame, QW_OWNER);
    // The frame belongs to the desktop while the drag runs and gets its former owner back
    // afterwards, or the main client if it had none.
    WinSetOwner(w->hWndFrame, HWND_DESKTOP);
    HWND target = DrgDrag(hwnd, info, &image, 1, VK_ENDDRAG, nullptr);
    // The window may have closed during the drag.
    if (EditWindowAt(MainWindowAt(w->MainWnd), w->EWnd) != w) return 0;
    WinSetOwner(w->hWndFrame, owner ? owner : p.main->hWndClient);
    // Without a target no conversation follows, so strings, drag info and work file are disposed
    // of here. After a drop OnEndConversation frees the info, and an editor window receiving the
    // text deletes the file.
    if (!target) {
        DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        w->DragInfo = nullptr;
        w->DragSource = 0;
        ::unlink(os2::LinuxPathOf(file).c_str());
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// DO_DEFAULT means a move inside the window the drag began in.
USHORT DropOperation(const PDRAGINFO info, HWND hwnd) {
    if (info->usOperation == DO_DEFAULT) return info->hwndSource == hwnd ? DO_MOVE : DO_COPY;
    return info->usOperation;
}

MRESULT OnDragOver(EditWindow*, const EditParts&, HWND hwnd, MPARAM mp1) {
    auto info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    // Access to the drag info is given back at the end of the function, so later checks set the
    // indicator and do not return.
    if (!info || !DrgAccessDraginfo(info)) return MRFROM2SHORT(DOR_NEVERDROP, 0);
    const USHORT op = DropOperation(info, hwnd);
    USHORT indicator = DOR_DROP;
    if (op != DO_COPY && op != DO_MOVE) indicator = DOR_NODROPOP;
    // The loop ends at the first item that cannot be taken, so one unsuitable item refuses the
    // whole drag.
    for (ULONG i = 0; indicator == DOR_DROP && i < DrgQueryDragitemCount(info); ++i) {
        PDRAGITEM item = DrgQueryDragitemPtr(info, i);
        if (!item) continue;
        const bool copyOk = op == DO_COPY && (item->fsSupportedOps & DO_COPYABLE);
        // A move is accepted just inside the window it came from; from elsewhere the text can be
        // copied.
        const bool moveOk = op == DO_MOVE && info->hwndSource == hwnd && (item->fsSupportedOps & DO_MOVEABLE);
        if (!copyOk && !moveOk) indicator = DOR_NODROPOP;
        if (!DrgVerifyRMF(item, DRM_OS2FILE, nullptr)) indicator = DOR_NEVERDROP;
    }
    if (indicator == DOR_DROP) {
        // Drawing during a drag needs the special presentation space. The border stays until
        // DM_DRAGLEAVE or the drop repaints the rows.
        if (HPS hps = DrgGetPS(hwnd)) {
            RECTL r;
            WinQueryWindowRect(hwnd, &r);
            WinDrawBorder(hps, &r, 2, 2, -1, -2, DB_STANDARD);
            DrgReleasePS(hps);
        }
    }
    DrgFreeDraginfo(info);
    return MRFROM2SHORT(indicator, indicator == DOR_DROP ? op : 0);
}

void RepaintThroughDragPs(const EditParts& p, HWND hwnd, BOOL status) {
    if (HPS hps = DrgGetPS(hwnd)) {
        RepaintRowsOnPS(p.view, hps, status);
        DrgReleasePS(hps);
    }
}

// Tells the source window that its item was taken; in an edit window this arrives at
// OnEndConversation.
void EndConversation(const DRAGITEM* item) {
    DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID), MPFROMLONG(DMFL_TARGETSUCCESSFUL));
}

// Moves the block of this window to the cursor: the text goes in first and
// the old place goes after, so a failed paste loses nothing.
bool MoveInsideWindow(EditCursor* cur, const std::string& file) {
    // The block may have been marked backwards, so the two ends are put in order first.
    const LONG b = std::min(cur->BlockBegin.offset, cur->BlockEnd.offset);
    const LONG e = std::max(cur->BlockBegin.offset, cur->BlockEnd.offset);
    const LONG at = cur->CursorOffset;
    if (at >= b && at <= e) return false;  // dropped onto itself
    const LONG length = e - b;
    if (!PasteBlock(cur, kFromFile, file.c_str())) return false;
    // The paste shifts whatever lies after it. Moving 100..110 to 50 puts the old text at
    // 110..120, and the new text stays at 50; moving it to 200 leaves the old text at 100, and
    // deleting it pulls the new one from 200 to 190.
    const LONG from = at < b ? b + length : b;
    const LONG newAt = at < b ? at : at - length;
    SavePosition(cur, 10);
    GoToOffset(cur, from, 0, 1);
    // DeleteBlockText works on the block, so the block is set to the old text with line and column
    // read afresh after the paste.
    cur->BlockBegin = BlockPoint{cur->CursorColumn, cur->CursorLine, from};
    GoToOffset(cur, from + length, 0, 1);
    cur->BlockEnd = BlockPoint{cur->CursorColumn, cur->CursorLine, from + length};
    DeleteBlockText(cur, 1);
    RestorePosition(cur, 10, 0);
    GoToOffset(cur, newAt, 0, 1);
    // The moved text is marked at its new place, so it can be dragged on straight away.
    cur->BlockBegin = BlockPoint{cur->CursorColumn, cur->CursorLine, newAt};
    GoToOffset(cur, newAt + length, 1, 1);
    cur->BlockEnd = BlockPoint{cur->CursorColumn, cur->CursorLine, newAt + length};
    return true;
}

// The drag may come from a window of another kind or another program, which gives null.
EditWindow* SourceWindow(HWND client) { return client ? dynamic_cast<EditWindow*>(ObjectOf(client)) : nullptr; }

// Handles each dropped item by itself: ordinary files are opened, the work file of a text drag is
// pasted at the drop point. Skipped items use continue, so the cleanup at the end is still
// reached.
MRESULT OnDrop(EditWindow* w, const EditParts& p, HWND hwnd, MPARAM mp1) {
    auto info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    if (!info || !DrgAccessDraginfo(info)) return 0;
    const USHORT op = DropOperation(info, hwnd);
    if (info->hwndSource != hwnd && p.buf->LoadSem) {
        ULONG posts = 0;
        DosResetEventSem(p.buf->LoadSem, &posts);
        DosWaitEventSem(p.buf->LoadSem, 50);
    }
    for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
        PDRAGITEM item = DrgQueryDragitemPtr(info, i);
        if (!item || !item->hwndItem) continue;
        POINTL at{info->xDrop, info->yDrop};
        // The drop point comes in desktop coordinates; it is mapped afresh for each item, because
        // the mapping changes the point in place.
        WinMapWindowPoints(HWND_DESKTOP, hwnd, &at, 1);
        SetCursorFromPoint(p.cur, at.x, at.y, kPointerPlace);
        const std::string container = StringOf(item->hstrContainerName), source = StringOf(item->hstrSourceName);
        if (container.empty() || source.empty()) continue;
        const std::string path = JoinPath(container, source);
        FILESTATUS3 status{};
        const bool isFile = path.size() < 260 &&
                            DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
                            !(status.attrFile & FILE_DIRECTORY);
        if (!isFile) {
            StatusMessage(p.main, "Dropped object was not a file.", 0, 1, 1, 1);
            continue;
        }
        if (!IsWorkFile(path)) {
            // A drop is accepted while the buffer loads, so the load gets up to ten seconds before
            // another file is opened.
            if (p.buf->LoadingFile && p.buf->LoadSem) DosWaitEventSem(p.buf->LoadSem, 10000);
            OpenNamedFile(p.main, path);
            EndConversation(item);
            RepaintThroughDragPs(p, hwnd, FALSE);
            continue;
        }
        // Text that may not be changed ends the loop before anything is pasted, and the cleanup
        // below still runs.
        if (Windows().CheckViewMode(p.cur)) break;
        // Tells OnEndConversation that the move is dealt with here, so it does not delete the
        // block a second time.
        w->DropDone = 1;
        EditWindow* src = SourceWindow(info->hwndSource);
        bool done;
        if (op == DO_MOVE && info->hwndSource == hwnd) {
            done = MoveInsideWindow(p.cur, path);
        } else {
            done = PasteBlock(p.cur, kFromFile, path.c_str()) != 0;
            // The moved text leaves its window only once it is here.
            if (done && op == DO_MOVE && src) {
                // Set before the source is told to delete its text, for the same reason: the end
                // of the conversation must not ask for the deletion again.
                src->DropDone = 1;
                WinSendMsg(info->hwndSource, WM_QP_DELETEDRAGGED, MPFROMLONG(604), MPFROMLONG(0x10002));
            }
        }
        if (done) {
            StatusMessage(p.main, op == DO_MOVE && !p.buf->ReadOnly ? "Drag moved text." : "Drag copied text.", 0, 1, 1, 0);
            // Success is reported to the source just when the text has arrived, while the work
            // file is removed either way.
            EndConversation(item);
        }
        ::unlink(os2::LinuxPathOf(path).c_str());
        RepaintThroughDragPs(p, hwnd, TRUE);
    }
    DrgDeleteDraginfoStrHandles(info);
    DrgFreeDraginfo(info);
    SetSysPointer(SPTR_TEXT);
    w->DragSource = 0;
    return 0;
}

// Last step on the source side. After a move taken by a target that is not an edit window, the
// block still has to go, and the posted message deletes it once this handler has returned.
MRESULT OnEndConversation(EditWindow* w, const EditParts&, HWND hwnd, MPARAM mp2) {
    auto info = static_cast<PDRAGINFO>(w->DragInfo);
    const bool moved = info && info->usOperation == DO_MOVE;
    if (moved && w->DragSource && !w->DropDone && (LONGFROMMP(mp2) & DMFL_TARGETSUCCESSFUL))
        WinPostMsg(hwnd, WM_QP_DELETEDRAGGED, MPFROMLONG(604), MPFROMLONG(0x10002));
    SetSysPointer(SPTR_TEXT);
    w->DragSource = w->DropDone = 0;
    if (info) {
        DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        // Cleared so that a later end of conversation does not free the same drag info again.
        w->DragInfo = nullptr;
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

}  // namespace

// Gives the text column, counted from 1, nearest to a click; one cell in front of the text gives 0
// and anything further left gives -1.
LONG ClickColumn(LONG x, LONG cellCx, LONG leftMargin) {
    const LONG h = cellCx / 2;
    if (x < leftMargin - h - cellCx) return -1;
    if (x < leftMargin - h) return 0;
    // The change of column lies in the middle of a cell: with margin 10 and width 8, x = 13 gives
    // 7 / 8 + 1 = 1 and x = 14 gives 8 / 8 + 1 = 2.
    if (x > leftMargin) return (x - (leftMargin - h)) / cellCx + 1;
    return -1;
}

// Must name the same messages as the switch in OnEditMouse: one missing here would not be
// recognised as belonging to it.
bool IsEditMouseMessage(ULONG msg) {
    switch (msg) {
    case WM_MOUSEMOVE: case WM_BUTTON1DOWN: case WM_BUTTON2DOWN: case WM_BUTTON1UP: case WM_BUTTON2UP:
    case WM_BUTTON1DBLCLK: case WM_BUTTON1CLICK: case WM_BUTTON2MOTIONSTART: case WM_CHORD: case WM_TIMER:
    case WM_BEGINDRAG: case DM_DRAGOVER: case DM_DRAGLEAVE: case DM_DROP: case DM_ENDCONVERSATION:
        return true;
    default: return false;
    }
}

// Looks up the window's parts once and hands them to the handler for the message. Button presses
// and releases also get default processing afterwards, whatever their handler returned.
MRESULT OnEditMouse(EditWindow* w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EditParts p = PartsOf(w);
    const bool dragMessage = msg == DM_DRAGOVER || msg == DM_DRAGLEAVE || msg == DM_DROP || msg == DM_ENDCONVERSATION;
    // While a file loads, mouse input is left to default processing. Drag messages still pass,
    // since OnDrop can wait for the load and a running conversation has to be ended.
    if (!p.cur || !p.buf || !p.view || (p.buf->LoadingFile && !dragMessage))
        return msg == DM_DRAGOVER ? MRFROM2SHORT(DOR_NODROP, 0) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_MOUSEMOVE: return OnMouseMove(w, p, hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: OnButtonDown(w, p, hwnd, 1, mp1, mp2); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON2DOWN: OnButtonDown(w, p, hwnd, 2, mp1, mp2); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP: OnButton1Up(w, p, hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON2UP: OnButton2Up(w, p, hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1CLICK: return OnDoubleClick(w, p, hwnd, msg, mp1, mp2);
    case WM_BUTTON2MOTIONSTART: DismissMenus(p.main); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHORD: return OnChord(w, p, hwnd, mp1, mp2);
    case WM_TIMER: return OnTimer(w, p, hwnd, mp1, mp2);
    case WM_BEGINDRAG: return OnBeginDrag(w, p, hwnd, mp1, mp2);
    case DM_DRAGOVER: return OnDragOver(w, p, hwnd, mp1);
    case DM_DRAGLEAVE: RepaintThroughDragPs(p, hwnd, FALSE); return 0;
    case DM_DROP: return OnDrop(w, p, hwnd, mp1);
    case DM_ENDCONVERSATION: return OnEndConversation(w, p, hwnd, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

namespace {

// A folder of this user alone (made 0700 when missing): no link, nobody
// else may write in it, so that nobody can plant a name in it.
bool OwnFolder(const std::string& folder) {
    // An existing name is no failure here; the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat looks at the name itself, so a link to a folder fails S_ISDIR. The mask 077 covers the
    // rights of group and others: mode 0755 leaves 055 and is refused, 0700 leaves 0.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

std::string UserFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR would depend on the current folder, so just an absolute one is used. User
    // 1000 without TMPDIR gets /tmp/quillpad-1000.
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    return base + "/quillpad-" + std::to_string(::getuid());
}

}  // namespace

// Each editor process drags through a folder of its own inside the user's:
// two editors of one user (or two sessions side by side) never write,
// read or delete each other's work file.
std::string DragWorkFolder() {
    const std::string user = UserFolder();
    // The outer folder must pass before the inner one is made in it. A failure at either level
    // gives an empty name, and then no work file is written.
    if (!OwnFolder(user)) return "";
    const std::string folder = user + "/" + std::to_string(::getpid());
    return OwnFolder(folder) ? folder : "";
}

void RemoveDragWorkFolder() {
    // The path is put together here and not taken from DragWorkFolder, which would create the
    // folder in order to remove it.
    const std::string folder = UserFolder() + "/" + std::to_string(::getpid());
    struct stat st {};
    // The same test of kind and owner comes before anything is deleted. The folder is removed
    // after its file, since rmdir takes just empty folders.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    ::unlink((folder + "/" + kWorkFileName).c_str());
    ::rmdir(folder.c_str());
}

// Gives the name in drive form, as the drag calls and DosQueryPathInfo expect it; callers that
// unlink the file turn it back with LinuxPathOf.
std::string DragWorkFile() {
    const std::string folder = DragWorkFolder();
    if (folder.empty()) return "";
    return os2::DrivePathOf(folder + "/" + kWorkFileName);
}
