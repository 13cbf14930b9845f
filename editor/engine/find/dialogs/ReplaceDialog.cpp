// The Replace dialog (template 2700).
#include <algorithm>
#include "editor/dialogs/CodePageTable.h"
#include "editor/engine/CursorMoves.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/dialogs/HistoryBox.h"
#include "editor/engine/find/dialogs/SearchDialogs.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace {

bool Checked(HWND dlg, USHORT id) { return WinQueryButtonCheckstate(dlg, id) != 0; }
void Check(HWND dlg, USHORT id, bool on) { WinCheckButton(dlg, id, on ? 1 : 0); }

EditCursor* CursorOf(const DialogObject* d) {
    MainWindow* main = MainWindowAt(d->MainWnd);
    return EditWindowAt(main, d->EditWnd) ? main->EditCursors[d->EditWnd] : nullptr;
}

// With a column block in block scope: the bytes of the block's first line
// between its columns (at most 127); the cursor goes to the block's begin.
std::string ColumnBlockText(EditCursor* cur, LONG eWnd) {
    const FindSettings& s = FindOptions();
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !EditOptionsAt(eWnd).ColumnBlocking || cur->Hexedit || s.Scope != kScopeBlock || !HasBlock(cur))
        return {};
    // A block marked backwards has its begin behind its end, so the point with the smaller offset
    // counts as the first.
    const BlockPoint& first = cur->BlockBegin.offset <= cur->BlockEnd.offset ? cur->BlockBegin : cur->BlockEnd;
    const BlockPoint& last = &first == &cur->BlockBegin ? cur->BlockEnd : cur->BlockBegin;
    // A block from column 10 down to column 5 of a later line has no width to the right and gives
    // no text.
    if (last.column <= first.column) return {};
    GoToOffset(cur, first.offset, 0, 1);
    const LONG from = cur->CursorOffset;
    // The end column is turned into an offset by moving the cursor along the first line; the saved
    // position then brings it back to the block's begin.
    LONG slot = SavePosition(cur, 10);
    cur->CursorColumn = last.column;
    ColumnToOffset(cur, kSnapColumn);
    // If the snap left the first line, the length becomes 0 instead of reaching into another line.
    LONG to = cur->CursorLine == first.line ? cur->CursorOffset : from;
    RestorePosition(cur, slot, 0);
    // Without tabs, columns 5 to 12 of a long enough line give 7 bytes: column 12 itself is not
    // part of the text.
    const LONG length = std::clamp<LONG>(to - from, 0, kHistoryTextMax);
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(static_cast<size_t>(CopyTextOut(buf, from, length, text.data())));
    // The text ends at a NUL byte or a line end.
    text = text.substr(0, text.find_first_of(std::string("\0\r\n", 3)));
    return text;
}

// The texts come from the first source that has one: the column block, then InitialText, each for
// both boxes, and at last the history entries the settings name, one for each box. The boxes are
// prepared before they get a text, so the limit already holds. The items are set before DefDlgProc
// sees the message, the focus after it.
MRESULT OnInitDlg(ReplaceDialog* d, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SearchDialogs().replaceDialog = hwnd;
    FindSettings& s = FindOptions();
    ColorDialogItems(hwnd, {kReplaceFindBox, kReplaceWithBox}, {kReplaceAllButton, kReplaceTableButton, DID_OK});
    PrepareHistoryBox(hwnd, kReplaceFindBox);
    PrepareHistoryBox(hwnd, kReplaceWithBox);
    FillHistoryBox(hwnd, kReplaceFindBox, qp::History::Find, true);
    FillHistoryBox(hwnd, kReplaceWithBox, qp::History::Replace, true);
    EditCursor* cur = CursorOf(d);
    const std::string column = cur ? ColumnBlockText(cur, d->EditWnd) : std::string();
    if (!column.empty()) {
        SetHistoryBoxText(hwnd, kReplaceFindBox, column);
        SetHistoryBoxText(hwnd, kReplaceWithBox, column);
    } else if (!d->InitialText.empty()) {
        SetHistoryBoxText(hwnd, kReplaceFindBox, d->InitialText);
        SetHistoryBoxText(hwnd, kReplaceWithBox, d->InitialText);
    } else {
        SetHistoryBoxText(hwnd, kReplaceFindBox, FindListRows()[s.FindEntry]);
        SetHistoryBoxText(hwnd, kReplaceWithBox, ReplaceListRows()[s.ReplaceEntry]);
    }
    Check(hwnd, kReplaceCase, s.CaseSensitive);
    Check(hwnd, kReplaceWords, s.WholeWords);
    Check(hwnd, s.Direction == kSearchBackward ? kReplaceBackward : kReplaceForward, true);
    Check(hwnd, s.Scope == kScopeFile ? kReplaceScopeFile : s.Scope == kScopeAllBuffers ? kReplaceScopeAll
                                                                                         : kReplaceScopeBlock,
          true);
    Check(hwnd, s.Origin == kOriginFullScope ? kReplaceAsScoped : kReplaceFromCursor, true);
    for (USHORT id : {USHORT(DID_OK), kReplaceAllButton, kReplaceTableButton})
        WinSendDlgItemMsg(hwnd, id, BM_SETDEFAULT, MPFROMSHORT(FALSE), MPVOID);
    d->DefDlgProc(hwnd, WM_INITDLG, mp1, mp2);
    HWND field = HistoryBoxField(hwnd, kReplaceFindBox);
    SearchDialogs().replaceFocusField = field;
    WinSetFocus(HWND_DESKTOP, field);
    // TRUE tells the system that the focus is already set; with FALSE it would choose the item
    // itself.
    return MRFROMLONG(TRUE);
}

MRESULT OnSearchButton(ReplaceDialog* d, HWND hwnd) {
    const std::string find = HistoryBoxText(hwnd, kReplaceFindBox);
    const std::string with = HistoryBoxText(hwnd, kReplaceWithBox);
    // The find text goes in first, and a failure there leaves the replacement unadded. After
    // either failure the dialog stays open and the options below keep their values.
    if (qp::AddToHistory(qp::History::Find, find) < 0 || qp::AddToHistory(qp::History::Replace, with) < 0) {
        Windows().MessageBox(BoxKind::Error, "Find string error", "Find string memory allocation error.");
        return 0;
    }
    FindSettings& s = FindOptions();
    s.CaseSensitive = Checked(hwnd, kReplaceCase);
    s.WholeWords = Checked(hwnd, kReplaceWords);
    Finds().SelectionFinds = s.WholeWords;
    // A group without a checked button falls to the last choice: backward here, the block for the
    // scope, the full scope for the origin.
    s.Direction = Checked(hwnd, kReplaceForward) ? kSearchForward : kSearchBackward;
    s.Scope = Checked(hwnd, kReplaceScopeFile) ? kScopeFile : Checked(hwnd, kReplaceScopeAll) ? kScopeAllBuffers
                                                                                           : kScopeBlock;
    s.Origin = Checked(hwnd, kReplaceFromCursor) ? kOriginCursor : kOriginFullScope;
    s.Confirmed = 1;
    d->Result = 1;
    WinDismissDlg(hwnd, 1);
    if (d->Owner) WinUpdateWindow(d->Owner);
    return 0;
}

MRESULT OnCommand(ReplaceDialog* d, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    // An empty find text ends the command here, so the dialog stays open and ReplaceAll keeps its
    // value.
    if ((id == DID_OK || id == kReplaceAllButton) && HistoryBoxText(hwnd, kReplaceFindBox).empty()) return 0;
    // Written for the other commands too, so Cancel or the table button sets it to 0.
    FindOptions().ReplaceAll = id == kReplaceAllButton ? 1 : 0;
    switch (id) {
    case kReplaceTableButton: ShowAsciiTable(); return 0;
    case DID_OK:
    case kReplaceAllButton: return OnSearchButton(d, hwnd);
    default: return d->DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// The box whose entry field has the focus, 0 for neither.
USHORT FocusedBox(HWND hwnd) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // The test of focus keeps a missing focus from matching a missing field, as both would be 0.
    if (focus && focus == HistoryBoxField(hwnd, kReplaceFindBox)) return kReplaceFindBox;
    if (focus && focus == HistoryBoxField(hwnd, kReplaceWithBox)) return kReplaceWithBox;
    return 0;
}

qp::History HistoryOf(USHORT box) { return box == kReplaceWithBox ? qp::History::Replace : qp::History::Find; }

MRESULT OnControl(ReplaceDialog* d, HWND hwnd, MPARAM mp1) {
    const USHORT id = SHORT1FROMMP(mp1);
    if (id != kReplaceFindBox && id != kReplaceWithBox) return 0;
    // The index is worked out for the box that has the focus, not for the one that sent the
    // notification, so changes made while neither has it are ignored.
    const USHORT box = FocusedBox(hwnd);
    if (!box) return 0;
    const std::string text = HistoryBoxText(hwnd, box);
    // An emptied field leaves the index of its last text in place.
    if (text.empty()) return 0;
    (box == kReplaceWithBox ? d->ReplaceListIndex : d->FindListIndex) = HistoryListIndex(HistoryOf(box), text);
    return 0;
}

MRESULT OnHistoryDelete(ReplaceDialog* d, HWND hwnd, USHORT box, bool all) {
    const qp::History h = HistoryOf(box);
    LONG& index = box == kReplaceWithBox ? d->ReplaceListIndex : d->FindListIndex;
    if (index > kHistoryTexts || qp::UsedHistoryEntries(h) == 0) return 0;
    if (qp::DeleteFromHistory(h, index, all)) FillHistoryBox(hwnd, box, h, true);
    // Positions may have shifted, so the index is looked up again: with A, B, C and B deleted
    // while the field still shows B, two used entries remain and the index becomes 2, their
    // number.
    index = HistoryListIndex(h, HistoryBoxText(hwnd, box));
    return 0;
}

MRESULT OnFocusMoved(HWND hwnd) {
    // With the focus on a button the last field stays recorded.
    if (USHORT box = FocusedBox(hwnd)) SearchDialogs().replaceFocusField = HistoryBoxField(hwnd, box);
    return 0;
}

MRESULT OnDestroy(ReplaceDialog* d, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SearchDialogHandles& h = SearchDialogs();
    if (h.replaceDialog == hwnd) h.replaceDialog = h.replaceFocusField = 0;
    return d->DefDlgProc(hwnd, WM_DESTROY, mp1, mp2);
}

} // namespace

ReplaceDialog::ReplaceDialog(LONG mainWindow, LONG editWindow, HWND owner, std::string initialText)
    : DialogObject(mainWindow, editWindow, owner, kReplaceDialogId), InitialText(std::move(initialText)) {
    // Stands unless OnSearchButton writes 1, so closing the dialog in another way counts as
    // cancelled.
    Result = 2;
}

MRESULT ReplaceDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return ReplaceDlgProc(this, hwnd, msg, mp1, mp2);
}

MRESULT ReplaceDlgProc(ReplaceDialog* d, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(d, hwnd, mp1, mp2);
    case WM_COMMAND:
    case WM_SYSCOMMAND: return OnCommand(d, hwnd, msg, mp1, mp2);
    case WM_CONTROL: return OnControl(d, hwnd, mp1);
    case kHistoryDeleteKey: return OnHistoryDelete(d, hwnd, SHORT1FROMMP(mp1), LONGFROMMP(mp2) != 0);
    case WM_FOCUSCHANGE:
    case WM_BUTTON1UP:
        // Posted, not called, so that DefDlgProc has dealt with the click or change before
        // OnFocusMoved asks where the focus is.
        WinPostMsg(hwnd, kHistoryFieldFocused, MPVOID, MPVOID);
        return d->DefDlgProc(hwnd, msg, mp1, mp2);
    case kHistoryFieldFocused: return OnFocusMoved(hwnd);
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kReplaceHelpButton);
    case WM_DESTROY: return OnDestroy(d, hwnd, mp1, mp2);
    default: return d->DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

LONG RunReplaceDialog(LONG mWnd, LONG eWnd, HWND owner, const std::string& initialText) {
    ReplaceDialog dialog(mWnd, eWnd, owner, initialText);
    const LONG r = dialog.Run();
    // Results other than 1 and -1 are given as 2, so callers have three values to handle.
    return r == 1 || r == -1 ? r : 2;
}
