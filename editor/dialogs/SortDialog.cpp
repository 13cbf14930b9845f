// The sort dialog (template 5100): order, case, the lines and key columns
// of the sort. While the user sets them the edit window's block follows,
// so that the text shows what will be sorted.
#include "editor/dialogs/SmallDialogs.h"

#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/Painting.h"

namespace {

// Lets the user choose order, case and range of a sort, and keeps the edit window's block equal to
// the range shown. DlgProc sends control notifications to OnControl, which changes the block in
// the cursor record and redraws the lines touched; clicks on the block kind and on All lines go
// through BlockKindChanged and AllLinesChanged. The block's lines and columns are set first and
// its offsets worked out from them, which moves the text cursor. SaveBlock keeps the block in the
// settings, from where a later run without a block can bring it back.
enum BlockKind : LONG { kNoBlock = 0, kLineBlock = 1, kColumnBlock = 2 };

// The value starts at 0, so a query that writes nothing gives 0, which lies below the lower limit
// of 1 that OnInitDlg sets for these fields.
LONG SpinValue(HWND dlg, USHORT id) {
    LONG v = 0;
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    return v;
}

void SetSpin(HWND dlg, USHORT id, LONG value) { WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), MPVOID); }

// Lines and columns are switched apart from each other, because a line block uses only the line
// fields.
void EnableSpins(HWND dlg, bool lines, bool columns) {
    WinEnableControl(dlg, kSortFirstLine, lines);
    WinEnableControl(dlg, kSortLastLine, lines);
    WinEnableControl(dlg, kSortFirstColumn, columns);
    WinEnableControl(dlg, kSortLastColumn, columns);
}

// `kind` serves both as index into the texts and as check state of the three-state button, so it
// must be 0, 1 or 2. BlockKindChanged reads the same number back from the button.
void ShowKind(HWND dlg, LONG kind) {
    static const char* const texts[] = {"No block", "Line block", "Column block"};
    WinSetDlgItemText(dlg, kSortBlockKind, texts[kind]);
    WinCheckButton(dlg, kSortBlockKind, kind);
}

// The offset of a line and column: the cursor goes there.
LONG OffsetAt(EditCursor* cur, LONG line, LONG column) {
    // The line has to be reached first, as the column is then turned into an offset within the
    // cursor's line. Columns count from 1, so a 0 or a negative column is taken as 1.
    GoToLine(cur, line, 0);
    cur->CursorColumn = std::max<LONG>(column, 1);
    ColumnToOffset(cur, 0);
    return cur->CursorOffset;
}

// The start of a line.
LONG LineStart(EditCursor* cur, LONG line) {
    // This moves the cursor too; callers must not count on its old place afterwards.
    GoToLine(cur, line, 0);
    return cur->LineStart;
}

// The block's ends in order: begin at the lower offset.
void OrderBlock(EditCursor* cur) {
    // Whole points are swapped, so each offset keeps its own line and column.
    if (cur->BlockBegin.offset > cur->BlockEnd.offset) std::swap(cur->BlockBegin, cur->BlockEnd);
}

}  // namespace

SortDialog::SortDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kSortDialogId) {
    // Stays -1 unless OK is pressed, so cancelling and closing need no code of their own for the
    // result.
    Result = -1;
}

LONG SortDialog::Run() {
    // The base class's return value is dropped; the answer is the Result that DlgProc has set.
    DialogObject::Run();
    return Result;
}

void SortDialog::SaveBlock() {
    EditParts p = TargetOf(MainWnd, EditWnd);
    // hadBlock_ is set only when the dialog opens. Without a block at that time the stored one is
    // left alone, so it can still be brought back.
    if (!hadBlock_ || !p.cur) return;
    int32_t* b = quillpad::Settings().SortBlock;
    // Begin and end alternate: 0 and 1 are offsets, 2 and 3 lines, 4 and 5 columns.
    // BlockKindChanged reads lines and columns by the same places.
    b[0] = p.cur->BlockBegin.offset;
    b[1] = p.cur->BlockEnd.offset;
    b[2] = p.cur->BlockBegin.line;
    b[3] = p.cur->BlockEnd.line;
    b[4] = p.cur->BlockBegin.column;
    b[5] = p.cur->BlockEnd.column;
}

MRESULT SortDialog::OnInitDlg(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EditParts p = TargetOf(MainWnd, EditWnd);
    const quillpad::SettingsRecord& s = quillpad::Settings();
    ColorDialogItems(hwnd, {}, {DID_OK});
    hadBlock_ = HasBlock(p.cur);
    // The first fields show the begin and the last fields the end, so a block marked backwards is
    // turned round before it is shown or saved.
    if (hadBlock_) OrderBlock(p.cur);
    WinSetWindowText(hwnd, hadBlock_ ? "Sort Block" : "Sort File");
    WinCheckButton(hwnd, s.SortAscending ? kSortAscending : kSortDescending, 1);
    WinCheckButton(hwnd, s.SortCaseSensitive ? kSortSensitive : kSortInsensitive, 1);
    // The caps match the text limits set below: five digits for lines, four for columns. A buffer
    // of 120000 lines gets 99999 as its upper limit.
    const LONG lastLine = std::min<LONG>(p.buf->Lines, 99999);
    const LONG lastColumn = std::clamp<LONG>(s.MaxLineLen, 1, 9999);
    for (USHORT id : {kSortFirstLine, kSortLastLine}) {
        WinSendDlgItemMsg(hwnd, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(5), MPVOID);
        // The upper limit is the first parameter and the lower one the second. Limits are set
        // before the values further down, so that each value is checked against the right range.
        WinSendDlgItemMsg(hwnd, id, SPBM_SETLIMITS, MPFROMLONG(lastLine), MPFROMLONG(1));
    }
    for (USHORT id : {kSortFirstColumn, kSortLastColumn}) {
        WinSendDlgItemMsg(hwnd, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(4), MPVOID);
        WinSendDlgItemMsg(hwnd, id, SPBM_SETLIMITS, MPFROMLONG(lastColumn), MPFROMLONG(1));
    }
    // Starts with everything off; the fields come on below only when there is a block.
    EnableSpins(hwnd, false, false);
    WinEnableControl(hwnd, kSortAllLines, FALSE);
    const bool columns = OptionsOf(EditWindowAt(p.main, EditWnd)).ColumnBlocking != 0;
    ShowKind(hwnd, hadBlock_ ? (columns ? kColumnBlock : kLineBlock) : kNoBlock);
    if (hadBlock_) {
        SaveBlock();
        WinEnableControl(hwnd, kSortAllLines, TRUE);
        WinCheckButton(hwnd, kSortAllLines, p.cur->BlockBegin.line == 1 && p.cur->BlockEnd.line == p.buf->Lines);
        EnableSpins(hwnd, true, columns);
        SetSpin(hwnd, kSortFirstLine, p.cur->BlockBegin.line);
        SetSpin(hwnd, kSortLastLine, p.cur->BlockEnd.line);
        if (columns) {
            SetSpin(hwnd, kSortFirstColumn, p.cur->BlockBegin.column);
            SetSpin(hwnd, kSortLastColumn, p.cur->BlockEnd.column);
        }
    }
    return DefDlgProc(hwnd, WM_INITDLG, mp1, mp2);
}

void SortDialog::BlockKindChanged(HWND hwnd) {
    EditParts p = TargetOf(MainWnd, EditWnd);
    EditOptions& options = OptionsOf(EditWindowAt(p.main, EditWnd));
    // After the click the check state is the kind now wanted: 0 none, 1 lines, 2 columns.
    const LONG kind = LONG(WinQueryButtonCheckstate(hwnd, kSortBlockKind));
    EditCursor* cur = p.cur;
    switch (kind) {
    case kNoBlock:
        // Must come before ClearBlock, or the block's ends would be lost for the settings.
        SaveBlock();
        EnableSpins(hwnd, false, false);
        WinEnableControl(hwnd, kSortAllLines, FALSE);
        ShowKind(hwnd, kNoBlock);
        ClearBlock(cur);
        break;
    case kLineBlock: {
        EnableSpins(hwnd, true, false);
        // There was no block when the dialog opened, so the fields hold nothing of use and the
        // range comes from the settings. It may stem from a longer text, so its lines are held
        // within this buffer: a stored last line of 500 becomes 40 in a buffer of 40 lines. The
        // offsets are worked out further down.
        if (!hadBlock_) {
            const int32_t* b = quillpad::Settings().SortBlock;
            cur->BlockBegin = {b[4], std::clamp<LONG>(b[2], 1, p.buf->Lines), 0};
            cur->BlockEnd = {b[5], std::clamp<LONG>(b[3], 1, p.buf->Lines), 0};
            SetSpin(hwnd, kSortFirstLine, cur->BlockBegin.line);
            SetSpin(hwnd, kSortLastLine, cur->BlockEnd.line);
            SetSpin(hwnd, kSortFirstColumn, std::max<LONG>(1, cur->BlockBegin.column));
            SetSpin(hwnd, kSortLastColumn, std::max<LONG>(1, cur->BlockEnd.column));
        }
        // Read from the fields in both cases, just restored or already filled.
        cur->BlockBegin.line = SpinValue(hwnd, kSortFirstLine);
        cur->BlockEnd.line = SpinValue(hwnd, kSortLastLine);
        WinEnableControl(hwnd, kSortAllLines, TRUE);
        // All lines takes precedence over the line fields, which are then disabled.
        if (WinQueryButtonCheckstate(hwnd, kSortAllLines)) {
            EnableSpins(hwnd, false, false);
            cur->BlockBegin.line = 1;
            cur->BlockEnd.line = p.buf->Lines;
        }
        ShowKind(hwnd, kLineBlock);
        options.ColumnBlocking = 0;
        SetBlockHidden(p.view, 0);
        cur->BlockBegin.offset = LineStart(cur, cur->BlockBegin.line);
        cur->BlockEnd.offset =
            cur->BlockEnd.line >= p.buf->Lines ? p.buf->TextLen : LineStart(cur, cur->BlockEnd.line + 1);
        cur->BlockBegin.column = 1;
        cur->BlockEnd.column = 1;
        break;
    }
    default:
        EnableSpins(hwnd, !WinQueryButtonCheckstate(hwnd, kSortAllLines), true);
        ShowKind(hwnd, kColumnBlock);
        options.ColumnBlocking = 1;
        // Lines and columns are read before the offsets are worked out, since OffsetAt needs both.
        cur->BlockBegin.line = SpinValue(hwnd, kSortFirstLine);
        cur->BlockEnd.line = SpinValue(hwnd, kSortLastLine);
        cur->BlockBegin.column = SpinValue(hwnd, kSortFirstColumn);
        cur->BlockEnd.column = SpinValue(hwnd, kSortLastColumn);
        cur->BlockBegin.offset = OffsetAt(cur, cur->BlockBegin.line, cur->BlockBegin.column);
        cur->BlockEnd.offset = OffsetAt(cur, cur->BlockEnd.line, cur->BlockEnd.column);
        break;
    }
}

void SortDialog::AllLinesChanged(HWND hwnd) {
    EditParts p = TargetOf(MainWnd, EditWnd);
    EditCursor* cur = p.cur;
    const bool columns = OptionsOf(EditWindowAt(p.main, EditWnd)).ColumnBlocking != 0;
    if (WinQueryButtonCheckstate(hwnd, kSortAllLines)) {
        WinEnableControl(hwnd, kSortFirstLine, FALSE);
        WinEnableControl(hwnd, kSortLastLine, FALSE);
        cur->BlockBegin.line = 1;
        cur->BlockEnd.line = p.buf->Lines;
        // A column block keeps its columns and only stretches over all lines, so its offsets
        // depend on them. A line block is simply the whole text, from 0 to the text length.
        if (columns) {
            cur->BlockBegin.offset = OffsetAt(cur, 1, cur->BlockBegin.column);
            cur->BlockEnd.offset = OffsetAt(cur, p.buf->Lines, cur->BlockEnd.column);
        } else {
            cur->BlockBegin.offset = 0;
            cur->BlockEnd.offset = p.buf->TextLen;
        }
        return;
    }
    // Checking the box did not rewrite the line fields, so they still hold the range from before,
    // and unchecking takes it from there.
    WinEnableControl(hwnd, kSortFirstLine, TRUE);
    WinEnableControl(hwnd, kSortLastLine, TRUE);
    cur->BlockBegin.line = SpinValue(hwnd, kSortFirstLine);
    cur->BlockEnd.line = SpinValue(hwnd, kSortLastLine);
    cur->BlockBegin.column = SpinValue(hwnd, kSortFirstColumn);
    cur->BlockEnd.column = SpinValue(hwnd, kSortLastColumn);
    if (columns) {
        cur->BlockBegin.offset = OffsetAt(cur, cur->BlockBegin.line, cur->BlockBegin.column);
        cur->BlockEnd.offset = OffsetAt(cur, cur->BlockEnd.line, cur->BlockEnd.column);
    } else {
        cur->BlockBegin.offset = LineStart(cur, cur->BlockBegin.line);
        cur->BlockEnd.offset =
            cur->BlockEnd.line >= p.buf->Lines ? p.buf->TextLen : LineStart(cur, cur->BlockEnd.line + 1);
    }
}

void SortDialog::OnControl(HWND hwnd, USHORT id, USHORT code) {
    // Notifications that arrive while OnInitDlg is still filling the fields must not change the
    // block; the dialog is not visible then.
    if (!WinIsWindowVisible(hwnd)) return;
    EditParts p = TargetOf(MainWnd, EditWnd);
    EditCursor* cur = p.cur;
    EditWindow* wnd = EditWindowAt(p.main, EditWnd);
    if (!cur || !p.buf || !wnd) return;
    const bool columns = OptionsOf(wnd).ColumnBlocking != 0;
    // Taken before the change, so that lines which drop out of the block are drawn again too. The
    // smaller and the larger are chosen because the fields allow a first line behind the last.
    const LONG oldFirst = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    const LONG oldLast = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
    bool wholeView = false;
    switch (id) {
    case kSortFirstLine:
    case kSortLastLine: {
        if (code != SPBN_CHANGE) return;
        BlockPoint& end = id == kSortFirstLine ? cur->BlockBegin : cur->BlockEnd;
        end.line = SpinValue(hwnd, id);
        end.offset = OffsetAt(cur, end.line, end.column);
        // Takes over the column at which the cursor stands after the move, so that column and
        // offset of this end agree.
        end.column = cur->CursorColumn;
        break;
    }
    case kSortFirstColumn: {
        if (code != SPBN_CHANGE) return;
        // Moving the first column shifts a column block as a whole and keeps its width. With
        // columns 5 to 12, a new first column of 8 gives a delta of 3 and a last column of 15. A
        // shift to the left stops the last column at 1.
        const LONG value = SpinValue(hwnd, id), delta = value - cur->BlockBegin.column;
        cur->BlockBegin.column = value;
        cur->BlockBegin.offset = OffsetAt(cur, cur->BlockBegin.line, value);
        if (columns && delta) {
            cur->BlockEnd.column = std::max<LONG>(1, cur->BlockEnd.column + delta);
            cur->BlockEnd.offset = OffsetAt(cur, cur->BlockEnd.line, cur->BlockEnd.column);
            SetSpin(hwnd, kSortLastColumn, cur->BlockEnd.column);
        }
        break;
    }
    case kSortLastColumn:
        if (code != SPBN_CHANGE) return;
        cur->BlockEnd.column = SpinValue(hwnd, id);
        if (columns) cur->BlockEnd.offset = OffsetAt(cur, cur->BlockEnd.line, cur->BlockEnd.column);
        break;
    case kSortBlockKind:
        if (code != BN_CLICKED) return;
        BlockKindChanged(hwnd);
        wholeView = true;
        break;
    case kSortAllLines:
        if (code != BN_CLICKED) return;
        AllLinesChanged(hwnd);
        wholeView = true;
        break;
    // The order and case buttons end here: they change nothing in the text and are read when OK is
    // pressed.
    default: return;
    }
    const LONG first = std::min({oldFirst, cur->BlockBegin.line, cur->BlockEnd.line});
    const LONG last = std::max({oldLast, cur->BlockBegin.line, cur->BlockEnd.line});
    RedrawLines(wnd, std::max<LONG>(1, first - 1), last + 1);
    if (wholeView) RepaintView(p.view, 0);
}

MRESULT SortDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EditParts p = TargetOf(MainWnd, EditWnd);
    // The target is looked up again for each message; if cursor, buffer or edit window is missing,
    // the default procedure takes over, so the code below can use them unchecked.
    if (!p.cur || !p.buf || !EditWindowAt(p.main, EditWnd)) return DefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd, mp1, mp2);
    case WM_CONTROL: OnControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            // Order and case are stored on OK only, while the block is saved on the shared path
            // below, for cancelling as well.
            quillpad::Settings().SortAscending = WinQueryButtonCheckstate(hwnd, kSortAscending) ? 1 : 0;
            quillpad::Settings().SortCaseSensitive = WinQueryButtonCheckstate(hwnd, kSortSensitive) ? 1 : 0;
            Result = 1;
            [[fallthrough]];
        case DID_CANCEL:
        case kCloseButtonCommand:
            SaveBlock();
            // The close button's command is passed on as a cancel, so the dialog ends with one of
            // two results.
            WinDismissDlg(hwnd, SHORT1FROMMP(mp1) == DID_OK ? DID_OK : DID_CANCEL);
            return 0;
        default: return DefDlgProc(hwnd, msg, mp1, mp2);
        }
    case WM_HELP: return AskControlHelp(hwnd, msg, mp1, mp2);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}
