// The code-page character table (template 2900), a modeless window that
// shows the 256 characters of a code page in a 16 by 16 grid, inserts a
// chosen character into the open character, find or replace dialog or
// into the text, and switches the code page of the active edit window.
// It always works on the active edit window of the active main window.
// The translation dialog (4500) asks for the two code pages of a text
// translation. Everything here runs on the editor's thread.
#pragma once
#include <string>
#include "editor/dialogs/DialogObject.h"

constexpr ULONG kAsciiTableId = 2900, kTranslateDialogId = 4500;
constexpr USHORT kTableCodePages = 2902, kTableSelectedChar = 2908, kTableDecimal = 2904, kTableHex = 2906,
                 kTableGrid = 2910, kTableInsert = 2914, kTableApply = 2916, kTableSet = 2918, kTableReset = 2922,
                 kTableHelp = 2924;
constexpr USHORT kTranslateSource = 4502, kTranslateTarget = 4504, kTranslateHelp = 4508;

// One entry of the code-page list.
struct CodePageEntry {
    ULONG number;
    char name[24];
};
constexpr int kCodePageCount = 26;
// The 26 code pages in list order.
const CodePageEntry* CodePageList();
// The list entry of a code page, null when it is not in the list.
const CodePageEntry* FindCodePage(ULONG number);

// Loads the table on first use (owner and parent the desktop), then shows
// and activates it. Nothing happens when it cannot be loaded.
void ShowAsciiTable();
// The table window, 0 while it is closed.
HWND AsciiTableWindow();
MRESULT EXPENTRY AsciiTableDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The table's title for a kind (0 "Active Window", 1 "ASCII Table",
// 2 "Set Process") and a code page name.
std::string AsciiTableTitle(int kind, const char* name);
void SetAsciiTableTitle(HWND table, int kind, const char* name);

// The find and replace dialogs' windows while they are open, kept by their
// procedures (0 otherwise): the table inserts characters through them.
struct SearchDialogHandles {
    HWND findDialog = 0;
    HWND findTextField = 0;       // the find box's entry field
    HWND replaceDialog = 0;
    HWND replaceFocusField = 0;   // the replace dialog's entry field that last had the focus
};
SearchDialogHandles& SearchDialogs();

// Which dialog field or window takes a character the table inserts.
enum class InsertFrom { Grid, Button };
// The window that the table's Insert (or a double click) writes to now:
// the open replace, find and character dialogs in their order, else the
// active edit window's client. `selectFirst` tells whether the field's
// first character is selected first, so that the character replaces it.
HWND InsertTarget(InsertFrom from, bool* selectFirst);
// Inserts the character into the target.
void InsertTableCharacter(InsertFrom from, BYTE ch);

// The record the translation thread reads: {edit window index, main
// window slot, source code page, target code page}.
struct TranslateRecord {
    LONG eWnd = 0;
    LONG mWnd = 0;
    LONG source = 0;
    LONG target = 0;
};

class TranslateCpDialog : public DialogObject {
public:
    TranslateCpDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // The window system's result: 1 translate (Record filled), 2 cancelled.
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
    TranslateRecord Record;
};

// The code-page number of a list text such as "850 - Latin 1", 0 for none.
ULONG CodePageOfText(const char* text);
