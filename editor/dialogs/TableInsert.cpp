// Where the code-page table's Insert and double click put a character: the
// open find or replace dialog, the open character dialog, or the text.
#include "editor/dialogs/CodePageTable.h"

#include "editor/dialogs/DialogTargets.h"
#include "editor/dialogs/SmallDialogs.h"
#include "editor/records/Main.h"
#include "os2/pmcombo.h"

namespace {

// The entry field of a dialog item when the dialog is open, else 0.
HWND OpenField(HWND dlg, USHORT id) {
    if (!dlg || !WinIsWindow(0, dlg)) return 0;
    HWND item = WinWindowFromID(dlg, id);
    if (HWND inner = WinWindowFromID(item, CBID_EDIT)) return inner;  // a combo box's field
    return item;
}

HWND Alive(HWND h) { return h && WinIsWindow(0, h) ? h : 0; }

HWND ActiveEditClient() {
    const Main* m = MainObject();
    MainWindow* main = MainWindowAt(m ? m->AMwnd : -1);
    EditWindow* w = main ? EditWindowAt(main, main->EWnd) : nullptr;
    return w ? w->hWndClient : 0;
}

}  // namespace

HWND InsertTarget(InsertFrom from, bool* selectFirst) {
    const SearchDialogHandles& search = SearchDialogs();
    const CharDialogState& chars = CharDialogs();
    *selectFirst = true;
    HWND target = 0;
    if (from == InsertFrom::Grid) {
        target = OpenField(search.replaceDialog, 2744);
        if (!target) target = OpenField(search.findDialog, 2608);
    } else {
        target = Alive(search.replaceDialog) ? Alive(search.replaceFocusField) : 0;
        if (!target) target = Alive(search.findDialog) ? Alive(search.findTextField) : 0;
        if (target) *selectFirst = false;
    }
    if (!target) target = OpenField(chars.quote, kQuoteChar);
    if (!target) target = OpenField(chars.fill, kFillChar);
    if (!target) target = OpenField(chars.strip, kStripChar);
    if (!target) target = OpenField(chars.findChar, kFindChar);
    if (!target) {
        *selectFirst = false;
        target = ActiveEditClient();
    }
    return target;
}

void InsertTableCharacter(InsertFrom from, BYTE ch) {
    bool selectFirst = false;
    HWND target = InsertTarget(from, &selectFirst);
    if (!target) return;
    if (selectFirst) WinSendMsg(target, EM_SETSEL, MPFROM2SHORT(0, 1), MPVOID);
    // A character without scan code and repeat count: the find and replace
    // dialogs know it comes from the table.
    WinSendMsg(target, WM_CHAR, MPFROMSH2CH(KC_CHAR, 0, 0), MPFROM2SHORT(ch, 0));
}
