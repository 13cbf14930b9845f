// The Find dialog (template 2600).
#include <atomic>
#include "editor/dialogs/CodePageTable.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/dialogs/HistoryBox.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/find/dialogs/SearchDialogs.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace {

bool Checked(HWND dlg, USHORT id) { return WinQueryButtonCheckstate(dlg, id) != 0; }
void Check(HWND dlg, USHORT id, bool on) { WinCheckButton(dlg, id, on ? 1 : 0); }
void Enable(HWND dlg, USHORT id, bool on) { WinEnableWindow(WinWindowFromID(dlg, id), on ? TRUE : FALSE); }

// The stored settings go into the controls first; switches the target buffer cannot use are then
// turned off. The base procedure runs before the focus is set, so the focus chosen here is the one
// that stays.
MRESULT OnInitDlg(FindDialog* d, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SearchDialogs().findDialog = hwnd;
    // A new dialog begins the count of found matches again.
    Finds().FoundCount = 0;
    FindSettings& s = FindOptions();
    ColorDialogItems(hwnd, {kFindBox}, {kFindAllButton, kFindTableButton, DID_OK});
    PrepareHistoryBox(hwnd, kFindBox);
    FillHistoryBox(hwnd, kFindBox, qp::History::Find, false);
    // A text passed by the caller goes before the current history entry.
    SetHistoryBoxText(hwnd, kFindBox,
                      !d->InitialText.empty() ? d->InitialText : qp::CurrentFindText().value_or(std::string()));
    Check(hwnd, kFindCase, s.CaseSensitive);
    Check(hwnd, kFindWords, s.WholeWords);
    MainWindow* main = MainWindowAt(d->MainWnd);
    EditCursor* cur = EditWindowAt(main, d->EditWnd) ? main->EditCursors[d->EditWnd] : nullptr;
    EditBuffer* buf = cur ? BufferOf(cur) : nullptr;
    const bool viewWrap = buf && buf->ViewWrap, wndWrap = buf && buf->WndWrap, readOnly = buf && buf->ReadOnly;
    Check(hwnd, kFindClearAndFill, s.ClearAndFill && !viewWrap);
    Check(hwnd, kFindAdd, s.AddToCollector && !viewWrap);
    // Only a read-only buffer with view wrap loses the Collector switches in the settings too; an
    // editable one merely shows them unchecked, and they can be checked again.
    if (viewWrap && readOnly) {
        s.ClearAndFill = s.AddToCollector = 0;
        Enable(hwnd, kFindClearAndFill, false);
        Enable(hwnd, kFindAdd, false);
    }
    // Here whole words goes as well. In hex editing a stored WholeWords of 1 first checks its box
    // above; it is then cleared and disabled, so OnSearchButton reads 0.
    if ((wndWrap && readOnly) || (cur && cur->Hexedit)) {
        s.ClearAndFill = s.AddToCollector = s.WholeWords = 0;
        Check(hwnd, kFindClearAndFill, false);
        Check(hwnd, kFindAdd, false);
        Check(hwnd, kFindWords, false);
        Enable(hwnd, kFindClearAndFill, false);
        Enable(hwnd, kFindAdd, false);
        Enable(hwnd, kFindWords, false);
    }
    Check(hwnd, s.Direction == kSearchBackward ? kFindBackward : kFindForward, true);
    // "All buffers" is no scope of a find: it shows as the file.
    Check(hwnd, s.Scope == kScopeBlock ? kFindScopeBlock : kFindScopeFile, true);
    Check(hwnd, s.Origin == kOriginFullScope ? kFindFullScope : kFindFromCursor, true);
    WinSendDlgItemMsg(hwnd, kFindAllButton, BM_SETDEFAULT, MPFROMSHORT(FALSE), MPVOID);
    WinSendDlgItemMsg(hwnd, kFindTableButton, BM_SETDEFAULT, MPFROMSHORT(FALSE), MPVOID);
    d->DefDlgProc(hwnd, WM_INITDLG, mp1, mp2);
    HWND field = HistoryBoxField(hwnd, kFindBox);
    SearchDialogs().findTextField = field;
    WinSetFocus(HWND_DESKTOP, field);
    // TRUE tells Presentation Manager that the focus has been set; with FALSE it would place the
    // focus itself.
    return MRFROMLONG(TRUE);
}

// Find or Find All: the settings read back from the dialog; 1 ends it.
MRESULT OnSearchButton(FindDialog* d, HWND hwnd, bool findAll) {
    const std::string text = HistoryBoxText(hwnd, kFindBox);
    if (text.empty()) return 0;
    // PrepareSearch takes its text from the history, not from the dialog, so the text must be
    // entered there first. A negative answer leaves the dialog open, with the switches not yet
    // read back.
    if (qp::AddToHistory(qp::History::Find, text) < 0) {
        Windows().MessageBox(BoxKind::Error, "Find string error", "Find string memory allocation error.");
        return 0;
    }
    FindSettings& s = FindOptions();
    s.CaseSensitive = Checked(hwnd, kFindCase);
    s.WholeWords = Checked(hwnd, kFindWords);
    s.ClearAndFill = Checked(hwnd, kFindClearAndFill);
    s.AddToCollector = Checked(hwnd, kFindAdd);
    Finds().SelectionFinds = s.WholeWords;
    // One button of each pair decides, and the other value stands for its absence. A stored scope
    // of all buffers was shown as the file, so confirming the dialog unchanged stores the file
    // scope.
    s.Direction = Checked(hwnd, kFindForward) ? kSearchForward : kSearchBackward;
    s.Scope = Checked(hwnd, kFindScopeFile) ? kScopeFile : kScopeBlock;
    s.Origin = Checked(hwnd, kFindFromCursor) ? kOriginCursor : kOriginFullScope;
    // Lets SearchStart follow the origin setting once.
    s.Confirmed = 1;
    s.FindAll = findAll ? 1 : 0;
    d->Result = 1;
    WinDismissDlg(hwnd, 1);
    // Repaints the owner's uncovered area at once instead of leaving it until its queue is idle.
    if (d->Owner) WinUpdateWindow(d->Owner);
    return 0;
}

MRESULT OnCommand(FindDialog* d, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    if ((id == DID_OK || id == kFindAllButton) && HistoryBoxText(hwnd, kFindBox).empty()) return 0;
    // Cleared for the other commands too, Cancel included, so an old Find All request does not
    // survive; OnSearchButton sets it again when Find All was pressed.
    FindOptions().FindAll = 0;
    switch (id) {
    case kFindTableButton: ShowAsciiTable(); return 0;
    case DID_OK: return OnSearchButton(d, hwnd, false);
    case kFindAllButton: return OnSearchButton(d, hwnd, true);
    default: return d->DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT OnControl(FindDialog* d, HWND hwnd, MPARAM mp1) {
    const USHORT id = SHORT1FROMMP(mp1);
    if (id == kFindBox) {
        d->LastText = HistoryBoxText(hwnd, kFindBox);
        // An empty field keeps the last index, which names the entry that the delete key acts on.
        if (!d->LastText.empty()) d->ListIndex = HistoryListIndex(qp::History::Find, d->LastText);
    } else if ((id == kFindAdd || id == kFindClearAndFill) && SHORT2FROMMP(mp1) == BN_CLICKED) {
        // At most one of the Collector's switches.
        if (Checked(hwnd, id)) Check(hwnd, id == kFindAdd ? kFindClearAndFill : kFindAdd, false);
        // Stored at the click, so these two choices remain even when the dialog is cancelled; the
        // other switches wait for OnSearchButton.
        FindOptions().AddToCollector = Checked(hwnd, kFindAdd);
        FindOptions().ClearAndFill = Checked(hwnd, kFindClearAndFill);
    }
    return 0;
}

MRESULT OnHistoryDelete(FindDialog* d, HWND hwnd, bool all) {
    // An index beyond kHistoryTexts stops the deletion, also when all entries were asked for.
    if (d->ListIndex > kHistoryTexts || qp::UsedHistoryEntries(qp::History::Find) == 0) return 0;
    if (qp::DeleteFromHistory(qp::History::Find, d->ListIndex, all))
        FillHistoryBox(hwnd, kFindBox, qp::History::Find, false);
    // Deleting shifts the entries, so the index is looked up again from the text now in the field.
    d->ListIndex = HistoryListIndex(qp::History::Find, HistoryBoxText(hwnd, kFindBox));
    return 0;
}

MRESULT OnDestroy(FindDialog* d, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SearchDialogHandles& h = SearchDialogs();
    // Handles that already belong to another Find dialog are left alone.
    if (h.findDialog == hwnd) h.findDialog = h.findTextField = 0;
    return d->DefDlgProc(hwnd, WM_DESTROY, mp1, mp2);
}

} // namespace

FindDialog::FindDialog(LONG mainWindow, LONG editWindow, HWND owner, std::string initialText)
    : DialogObject(mainWindow, editWindow, owner, kFindDialogId), InitialText(std::move(initialText)) {
    // The answer for a dialog that ends without a search; OnSearchButton replaces it with 1.
    Result = 2;
}

MRESULT FindDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return FindDlgProc(this, hwnd, msg, mp1, mp2);
}

MRESULT FindDlgProc(FindDialog* d, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(d, hwnd, mp1, mp2);
    case WM_COMMAND:
    case WM_SYSCOMMAND: return OnCommand(d, hwnd, msg, mp1, mp2);
    case WM_CONTROL: return OnControl(d, hwnd, mp1);
    // A nonzero mp2 asks for the whole history to be deleted, zero for the one entry.
    case kHistoryDeleteKey: return OnHistoryDelete(d, hwnd, LONGFROMMP(mp2) != 0);
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kFindHelpButton);
    case WM_DESTROY: return OnDestroy(d, hwnd, mp1, mp2);
    default: return d->DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

LONG RunFindDialog(LONG mWnd, LONG eWnd, HWND owner, const std::string& initialText) {
    FindDialog dialog(mWnd, eWnd, owner, initialText);
    const LONG r = dialog.Run();
    // Callers see three answers only: 1 and -1 pass through, and another value, such as 0, becomes
    // 2.
    return r == 1 || r == -1 ? r : 2;
}

void DropSearchDialogs() {
    SearchDialogHandles& h = SearchDialogs();
    // The loop walks copies of both handles, so OnDestroy may clear the shared ones meanwhile.
    for (HWND dialog : {h.findDialog, h.replaceDialog})
        if (dialog && WinIsWindow(0, dialog)) WinDismissDlg(dialog, DID_CANCEL);
}
