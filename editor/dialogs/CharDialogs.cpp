// The strip, quote and fill character dialogs (templates 1770, 1760, 1650).
#include "editor/dialogs/SmallDialogs.h"

#include <cstring>
#include "editor/dialogs/CodePageTable.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/startup/EditorState.h"

namespace {

// A one-character setting (QuoteChar, FillChar, FindChar) as field text.
std::string SettingText(const char* setting) { return std::string(setting, strnlen(setting, 1)); }

// Clearing the whole array first means an empty text erases the setting instead of leaving the old
// character. SettingText reads at most one byte, so no terminator has to follow the stored one.
void StoreSetting(char* setting, size_t size, const std::string& text) {
    std::memset(setting, 0, size);
    if (!text.empty()) setting[0] = text[0];
}

void EnableCharFields(HWND dlg, bool on) {
    for (USHORT id : {kStripChar, kStripDecimal, kStripHex}) WinEnableControl(dlg, id, on);
}

}  // namespace

// ---------------------------------------------------------------- strip

StripCharDialog::StripCharDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kStripDialogId) {
    // This value stands for "nothing chosen" and survives unless OK overwrites it.
    Result = -1;
}

// The base's return value is dropped on purpose: a cancelled dialog, a busy running slot and a
// template that fails to load all come back as -1, while OK gives 0 to 3.
LONG StripCharDialog::Run() {
    DialogObject::Run();
    return Result;
}

// Shows what the chosen radio button will strip. The three fields can be edited only for the free
// character; for the fixed choices they are disabled. Setting the text to CR lets the change
// notification fill in 13 and 0xd through LinkCharFields.
void StripCharDialog::Choose(HWND hwnd, USHORT choice) {
    switch (choice) {
    case kStripChoiceChar:
        WinSetDlgItemText(hwnd, kStripChar, SettingText(quillpad::Settings().QuoteChar).c_str());
        EnableCharFields(hwnd, true);
        break;
    case kStripChoiceCR:
    case kStripChoiceLF:
        WinSetDlgItemText(hwnd, kStripChar, choice == kStripChoiceCR ? "\r" : "\n");
        EnableCharFields(hwnd, false);
        break;
    // The character field has to be cleared first: its change notification writes 0 and 0x0 into
    // the number fields, which are then blanked in turn. An empty number field is ignored by
    // LinkCharFields, so all three stay blank.
    case kStripChoiceCRLF:
        // Both bytes go: no single character to show.
        for (USHORT id : {kStripChar, kStripDecimal, kStripHex}) WinSetDlgItemText(hwnd, id, "");
        EnableCharFields(hwnd, false);
        break;
    default: break;
    }
}

MRESULT StripCharDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // Publishes the window in the shared state while the dialog is open; each way out below
        // sets it back to 0.
        CharDialogs().strip = hwnd;
        ColorDialogItems(hwnd, {kStripChar, kStripDecimal, kStripHex}, {DID_OK, kStripTable});
        WinSendDlgItemMsg(hwnd, kStripChar, EM_SETTEXTLIMIT, MPFROMSHORT(1), MPVOID);
        // Three digits are enough for 255, and the four characters of the hexadecimal field below
        // are enough for 0xff.
        WinSendDlgItemMsg(hwnd, kStripDecimal, EM_SETTEXTLIMIT, MPFROMSHORT(3), MPVOID);
        WinSendDlgItemMsg(hwnd, kStripHex, EM_SETTEXTLIMIT, MPFROMSHORT(4), MPVOID);
        WinSetDlgItemText(hwnd, kStripChar, SettingText(quillpad::Settings().QuoteChar).c_str());
        LimitAndSelect(hwnd, kStripChar, 1);
        WinCheckButton(hwnd, kStripChoiceChar, 1);
        WinSetWindowText(hwnd, "Strip Character In Block");
        // With a marked block whose begin and end offsets lie further apart than MaxLineLen, the
        // CR LF choice is disabled. The difference is taken as an absolute value, so the order of
        // the two ends does not matter.
        EditParts p = TargetOf(MainWnd, EditWnd);
        if (p.cur && HasBlock(p.cur) &&
            std::abs(p.cur->BlockEnd.offset - p.cur->BlockBegin.offset) > quillpad::Settings().MaxLineLen)
            WinEnableControl(hwnd, kStripChoiceCRLF, FALSE);
        return DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        // An edit in one of the three fields updates the other two. LinkCharFields ignores the
        // notifications caused by its own writes, so this does not loop.
        if ((id == kStripChar || id == kStripDecimal || id == kStripHex) && code == EN_CHANGE)
            LinkCharFields(hwnd, id, kStripChar, kStripDecimal, kStripHex, "0x%x");
        else if (id >= kStripChoiceChar && id <= kStripChoiceCRLF && code == BN_CLICKED)
            Choose(hwnd, id);
        return 0;
    }
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            const USHORT choices[] = {kStripChoiceChar, kStripChoiceCR, kStripChoiceLF, kStripChoiceCRLF};
            LONG choice = 0;
            // The index in this array becomes Result: 0 for the typed character, 1 for CR, 2 for
            // LF, 3 for both. Reordering the array changes what the caller receives.
            for (LONG i = 0; i < 4; ++i)
                if (WinQueryButtonCheckstate(hwnd, choices[i])) choice = i;
            if (choice == 0) {
                std::string c = DialogItemText(hwnd, kStripChar, 1);
                if (c.empty()) {  // nothing to strip: the user is asked to type it
                    WinAlarm(HWND_DESKTOP, WA_WARNING);
                    // Returning without WinDismissDlg keeps the dialog open and leaves Result at
                    // -1.
                    return 0;
                }
                // Result says only which kind was chosen; the character itself is left in
                // QuoteChar, the same setting the quote dialog edits. The other three choices
                // leave it alone.
                StoreSetting(quillpad::Settings().QuoteChar, sizeof quillpad::Settings().QuoteChar, c);
            }
            Result = choice;
            CharDialogs().strip = 0;
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        // Result is not touched here, so Run reports -1.
        case DID_CANCEL:
        case SC_CLOSE:
            CharDialogs().strip = 0;
            WinDismissDlg(hwnd, DID_CANCEL);
            return 0;
        case kStripTable: ShowAsciiTable(); return 0;
        default: return DefDlgProc(hwnd, msg, mp1, mp2);
        }
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kStripHelp);
    case WM_DESTROY:
        // Catches the ends that bypass the cases above, such as the title bar's close button,
        // whose command DefDlgProc handles itself. The comparison keeps another window's handle
        // from being wiped.
        if (CharDialogs().strip == hwnd) CharDialogs().strip = 0;
        return DefDlgProc(hwnd, msg, mp1, mp2);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------- quote and fill

namespace {

// The quote and fill dialogs differ in field, setting, handle, Table id and title.
struct OneCharDialog {
    // The setting and handle pointers refer to the live settings and shared state, so the
    // procedure writes straight through them. The size travels along because sizeof on the pointer
    // would not give the array's length.
    USHORT field, table;
    char* setting;
    size_t size;
    HWND* handle;
    const char* title;
};

// Serves both dialogs, with their differences supplied in k. It never sets d.Result; the outcome
// shows only in the code given to WinDismissDlg and in the stored setting.
MRESULT OneCharDlgProc(DialogObject& d, const OneCharDialog& k, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        *k.handle = hwnd;
        ColorDialogItems(hwnd, {k.field}, {DID_OK, k.table});
        WinSendDlgItemMsg(hwnd, k.field, EM_SETTEXTLIMIT, MPFROMSHORT(1), MPVOID);
        WinSetDlgItemText(hwnd, k.field, SettingText(k.setting).c_str());
        LimitAndSelect(hwnd, k.field, 1);
        WinSetWindowText(hwnd, k.title);
        return d.DefDlgProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
    case WM_SYSCOMMAND: {
        // The ids are compared with ifs because k.table is known only at run time and cannot be a
        // case label.
        const USHORT id = SHORT1FROMMP(mp1);
        if (id == DID_OK) {
            // Unlike in the strip dialog, an empty field is accepted and clears the setting.
            StoreSetting(k.setting, k.size, DialogItemText(hwnd, k.field, 1));
            *k.handle = 0;
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        if (id == DID_CANCEL || id == SC_CLOSE) {
            *k.handle = 0;
            WinDismissDlg(hwnd, DID_CANCEL);
            return 0;
        }
        if (id == k.table) {
            ShowAsciiTable();
            return 0;
        }
        return d.DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_DESTROY:
        if (*k.handle == hwnd) *k.handle = 0;
        return d.DefDlgProc(hwnd, msg, mp1, mp2);
    default: return d.DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

QuoteCharDialog::QuoteCharDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kQuoteDialogId) {
    Result = -1;
}

LONG QuoteCharDialog::Run() {
    DialogObject::Run();
    return Result;
}

MRESULT QuoteCharDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    quillpad::SettingsRecord& s = quillpad::Settings();
    // The description is rebuilt for each message and lives until the call returns, so
    // OneCharDlgProc must not keep a reference to it.
    return OneCharDlgProc(*this, {kQuoteChar, kQuoteTable, s.QuoteChar, sizeof s.QuoteChar, &CharDialogs().quote,
                                  "Set Quote Character"},
                          hwnd, msg, mp1, mp2);
}

FillCharDialog::FillCharDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kFillDialogId) {
    Result = -1;
}

LONG FillCharDialog::Run() {
    // Here the base's code is passed on: DID_OK or DID_CANCEL from the procedure, or -1 when
    // another dialog holds the running slot.
    Result = DialogObject::Run();
    return Result;
}

MRESULT FillCharDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    quillpad::SettingsRecord& s = quillpad::Settings();
    return OneCharDlgProc(*this, {kFillChar, kFillTable, s.FillChar, sizeof s.FillChar, &CharDialogs().fill,
                                  "Set Fill Character"},
                          hwnd, msg, mp1, mp2);
}
