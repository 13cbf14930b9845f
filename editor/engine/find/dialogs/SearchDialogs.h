// The Find dialog (template 2600) and the Replace dialog (template 2700):
// modal DialogObjects in which the user types the find text and the
// replacement, picks them from their histories and sets the options.
// Their procedures write everything into FindOptions and the histories and
// end with 1 after a search button (FindOptions says which) or 2 after
// Cancel; the search commands then start the threads. A used text moves to
// the history's front; Delete in a box's entry field removes its text from
// the history, Ctrl+Delete empties the history. Everything here runs on
// the editor's thread.
#pragma once
#include <string>
#include "editor/dialogs/DialogObject.h"

constexpr ULONG kFindDialogId = 2600, kReplaceDialogId = 2700;
// The Find dialog's items.
constexpr USHORT kFindBox = 2608, kFindCase = 2610, kFindWords = 2602, kFindFromCursor = 2604,
                 kFindFullScope = 2606, kFindScopeFile = 2618, kFindScopeBlock = 2620, kFindForward = 2614,
                 kFindBackward = 2616, kFindClearAndFill = 2638, kFindAdd = 2636, kFindAllButton = 2632,
                 kFindTableButton = 2635, kFindHelpButton = 2640;
// The Replace dialog's items.
constexpr USHORT kReplaceFindBox = 2708, kReplaceWithBox = 2744, kReplaceCase = 2710, kReplaceWords = 2702,
                 kReplaceFromCursor = 2704, kReplaceAsScoped = 2706, kReplaceForward = 2714,
                 kReplaceBackward = 2716, kReplaceScopeFile = 2718, kReplaceScopeBlock = 2720,
                 kReplaceScopeAll = 2719, kReplaceAllButton = 2746, kReplaceTableButton = 2747,
                 kReplaceHelpButton = 2748;

class FindDialog : public DialogObject {
public:
    // The initial text is the one GetFindDefault gave (may be empty).
    FindDialog(LONG mainWindow, LONG editWindow, HWND owner, std::string initialText);
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

    std::string InitialText;
    // The list index of the box text in the history (21: empty list).
    LONG ListIndex = 21;
    // The last text read from the find box.
    std::string LastText;
};

class ReplaceDialog : public DialogObject {
public:
    ReplaceDialog(LONG mainWindow, LONG editWindow, HWND owner, std::string initialText);
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

    std::string InitialText;
    LONG FindListIndex = 21;
    LONG ReplaceListIndex = 21;
};

// The dialog procedures of the two dialogs.
MRESULT FindDlgProc(FindDialog* dialog, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ReplaceDlgProc(ReplaceDialog* dialog, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Runs a dialog over edit window eWnd of main window mWnd: 1 after a
// search button, 2 cancelled, -1 when another dialog runs.
LONG RunFindDialog(LONG mWnd, LONG eWnd, HWND owner, const std::string& initialText);
LONG RunReplaceDialog(LONG mWnd, LONG eWnd, HWND owner, const std::string& initialText);

// Dismisses a Find or Replace dialog that is still open.
void DropSearchDialogs();
