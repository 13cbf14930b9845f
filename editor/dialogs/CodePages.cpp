// The code pages the table and the translation dialog offer, and the
// translation dialog (template 4500).
#include "editor/dialogs/CodePageTable.h"

#include <cstdlib>
#include <cstring>
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/records/Main.h"

namespace {

// Each name must begin with its own number followed by " - ", because CodePageOfText recovers the
// number from the list text. The order here is also the order on screen.
constexpr CodePageEntry kCodePages[kCodePageCount] = {
    {437, "437 - IBM PC"},           {850, "850 - Latin 1"},           {852, "852 - Latin 2"},
    {855, "855 - Cyrillic"},         {857, "857 - Turkish"},           {860, "860 - Portuguese"},
    {861, "861 - Icelandic"},        {862, "862 - Hebrew"},            {863, "863 - French Canadian"},
    {864, "864 - Arabic"},           {865, "865 - Nordic"},            {866, "866 - Cyrillic"},
    {869, "869 - Greek"},            {874, "874 - Thai"},              {932, "932 - Japanese"},
    {949, "949 - Korean"},           {950, "950 - Chinese"},           {1004, "1004 - Windows Extended"},
    {1250, "1250 - Windows Europe"}, {1251, "1251 - Windows Cyrillic"}, {1252, "1252 - Windows Latin 1"},
    {1253, "1253 - Windows Greek"},  {1254, "1254 - Windows Turkey"},  {1255, "1255 - Windows Hebrew"},
    {1256, "1256 - Windows Arabic"}, {1257, "1257 - Windows Baltic"},
};

// Fills a list with the entries' names and selects the one of `select`.
void FillNames(HWND dlg, USHORT id, ULONG select) {
    // Each name is appended at the end, so in a list that starts empty and unsorted the position
    // equals i, which the selection relies on. A number missing from the table, such as 0, selects
    // nothing.
    for (int i = 0; i < kCodePageCount; ++i) {
        WinSendDlgItemMsg(dlg, id, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(kCodePages[i].name));
        if (kCodePages[i].number == select) WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    }
}

// The number is read back from the item's text, not from its position. If no text is fetched, the
// zeroed buffer yields 0.
ULONG SelectedCodePage(HWND dlg, USHORT id) {
    LONG i = LONGFROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    char text[32] = {};
    if (i >= 0) WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    return CodePageOfText(text);
}

}  // namespace

const CodePageEntry* CodePageList() { return kCodePages; }

// The returned pointer leads into the constant table, so it stays valid and must not be freed.
const CodePageEntry* FindCodePage(ULONG number) {
    for (const CodePageEntry& e : kCodePages)
        if (e.number == number) return &e;
    return nullptr;
}

ULONG CodePageOfText(const char* text) {
    std::string t = text ? text : "";
    // "850 - Latin 1" is cut to "850"; a bare "850" passes through unchanged.
    size_t cut = t.find(" - ");
    if (cut != std::string::npos) t.resize(cut);
    // What remains may hold only digits and blanks, six characters at most, so a free text yields
    // 0 instead of a partly read number.
    if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789 ") != std::string::npos) return 0;
    return ULONG(std::strtoul(t.c_str(), nullptr, 10));
}

SearchDialogHandles& SearchDialogs() {
    static SearchDialogHandles handles;
    return handles;
}

TranslateCpDialog::TranslateCpDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kTranslateDialogId) {
    Result = DID_CANCEL;
}

MRESULT TranslateCpDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        hwndDlg = hwnd;
        ColorDialogItems(hwnd, {kTranslateSource, kTranslateTarget}, {DID_OK});
        // The code page the active edit window shows its text in.
        const Main* m = MainObject();
        // Prefers the main window that is active now and its current edit window. Without a Main
        // object or a window in that slot, the numbers given to the constructor are used.
        MainWindow* main = MainWindowAt(m ? m->AMwnd : MainWnd);
        EditParts p = TargetOf(main ? main->MainWnd : MainWnd, main ? main->EWnd : EditWnd);
        // Without a view the code page is 0, which matches no entry, so both lists open with
        // nothing selected.
        ULONG cp = p.view ? ULONG(p.view->CodePage) : 0;
        FillNames(hwnd, kTranslateSource, cp);
        FillNames(hwnd, kTranslateTarget, cp);
        return DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            // The active window is looked up again, so Record names the one that is active when OK
            // is pressed, not when the dialog opened.
            const Main* m = MainObject();
            MainWindow* main = MainWindowAt(m ? m->AMwnd : MainWnd);
            Record.eWnd = main ? main->EWnd : EditWnd;
            Record.mWnd = main ? main->MainWnd : MainWnd;
            // A list without a selection stores 0 here, and the dialog still closes with DID_OK,
            // so the caller must expect 0 in either code page.
            Record.source = LONG(SelectedCodePage(hwnd, kTranslateSource));
            Record.target = LONG(SelectedCodePage(hwnd, kTranslateTarget));
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        // Cancelling comes through here and leaves Record as it was, so its contents count only
        // after DID_OK.
        return DefDlgProc(hwnd, msg, mp1, mp2);
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kTranslateHelp);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}
