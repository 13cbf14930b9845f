// The small modal dialogs that ask for one number, one character or the
// range and order of a sort: go to a line or a file position (template
// 1702), strip, quote and fill characters (1770, 1760, 1650), find a
// character (2680) and sort (5100). Each is a DialogObject made with the
// edit window's main window and edit window index, run once and read.
//
// The character dialogs enter a byte as a character, in decimal or in
// hexadecimal, kept in step; their Table button opens the code-page table,
// whose Insert writes into the open character dialog. Everything here runs
// on the editor's thread.
#pragma once
#include <string>
#include "editor/dialogs/DialogObject.h"

// Template and item ids.
constexpr ULONG kGoToDialogId = 1702, kStripDialogId = 1770, kQuoteDialogId = 1760, kFillDialogId = 1650,
                kFindCharDialogId = 2680, kSortDialogId = 5100;
constexpr USHORT kGoToDecimal = 1706, kGoToHex = 1708;
constexpr USHORT kStripChar = 1784, kStripDecimal = 1786, kStripHex = 1788, kStripTable = 1790, kStripHelp = 1792;
constexpr USHORT kStripChoiceChar = 1774, kStripChoiceCR = 1776, kStripChoiceLF = 1778, kStripChoiceCRLF = 1780;
constexpr USHORT kQuoteChar = 1784, kQuoteTable = 1790;
constexpr USHORT kFillChar = 1654, kFillTable = 1660;
constexpr USHORT kFindChar = 2682, kFindDecimal = 2684, kFindHex = 2686, kFindTable = 2688, kFindNext = 2690,
                 kFindHelp = 2692;
constexpr USHORT kSortAscending = 5202, kSortDescending = 5204, kSortSensitive = 5206, kSortInsensitive = 5208,
                 kSortFirstLine = 5210, kSortLastLine = 5212, kSortFirstColumn = 5214, kSortLastColumn = 5216,
                 kSortBlockKind = 5218, kSortAllLines = 5222;

// What the character dialogs share between runs. Written on the editor's
// thread only.
struct CharDialogState {
    // The open character dialogs, 0 when closed; the code-page table's
    // Insert writes into them.
    HWND strip = 0, quote = 0, fill = 0, findChar = 0;
    // Set while a procedure rewrites one of its linked fields, so that the
    // notifications the rewrite causes are ignored.
    bool updating = false;
    // Byte offset of the last find-character search; kept between openings.
    LONG searchPosition = 0;
};
CharDialogState& CharDialogs();

// The linked fields: after a change of `source` (one of the three fields)
// the other two are rewritten. The decimal form is "%d"; the hexadecimal
// form `hexFormat` ("0x%x", or "0x%02x" in the find-character dialog). A
// value that is no byte (not a number, negative, 256 and more) sounds the
// warning and leaves the other fields as they are.
void LinkCharFields(HWND dlg, USHORT source, USHORT charField, USHORT decimalField, USHORT hexField,
                    const char* hexFormat);
// The two fields of the go-to-position dialog: an offset in decimal and
// in hexadecimal.
void LinkOffsetFields(HWND dlg, USHORT source);
// A field's number: decimal, or hexadecimal with or without "0x". False
// for an empty text, no number, or a value outside 0..max.
bool ReadNumber(const std::string& text, bool hex, long long max, long long* value);

class GoToLineDialog : public DialogObject {
public:
    GoToLineDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // The line entered (within 1 and the buffer's last line), -1 cancelled.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

class GoToPositionDialog : public DialogObject {
public:
    GoToPositionDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // The offset entered (within 0 and the text length), -1 cancelled.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

class StripCharDialog : public DialogObject {
public:
    StripCharDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // 0 the character (QuoteChar set), 1 CR, 2 LF, 3 CR LF, -1 cancelled.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

private:
    void Choose(HWND hwnd, USHORT choice);
};

class QuoteCharDialog : public DialogObject {
public:
    QuoteCharDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // Sets QuoteChar on OK; the result is not used.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

class FillCharDialog : public DialogObject {
public:
    FillCharDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // The window system's result: 1 OK (FillChar set), 2 cancelled.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

class FindCharDialog : public DialogObject {
public:
    FindCharDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // Searches FindChar itself and stays open until Cancel.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// The find-character search on edit window `eWnd` of main window `slot`:
// Find (next = false) from offset 0, Next from behind the last find. It
// moves the cursor, reports in the status line and returns the status
// text ("" when the window or buffer is missing).
std::string FindCharacter(LONG slot, LONG eWnd, BYTE ch, bool next);

class SortDialog : public DialogObject {
public:
    SortDialog(LONG mainWindow, LONG editWindow, HWND owner);
    // 1 when Sort was pressed (order and case set), -1 cancelled.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

private:
    MRESULT OnInitDlg(HWND hwnd, MPARAM mp1, MPARAM mp2);
    void OnControl(HWND hwnd, USHORT id, USHORT code);
    void BlockKindChanged(HWND hwnd);
    void AllLinesChanged(HWND hwnd);
    void SaveBlock();
    bool hadBlock_ = false;
};
