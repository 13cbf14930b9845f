// The find-character dialog (template 2680) and its search.
#include "editor/dialogs/SmallDialogs.h"

#include <cstdio>
#include <cstring>
#include "editor/dialogs/CodePageTable.h"
#include "editor/engine/CursorMoves.h"
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/LineScan.h"
#include "editor/windows/Painting.h"
#include "editor/windows/StatusLine.h"
#include "os2.h"

namespace {

// Searches an edit window's text for one byte value and runs the dialog in which that byte is
// chosen. OK stores the typed character in the settings and searches from offset 0; the next
// button takes the stored character and goes on behind the place the last search left. That place
// and the dialog's handle live in the state CharDialogs() returns, so they outlast a single call.
// FindCharacter moves the cursor, repaints and reports in the status line, whether or not the byte
// was found.
std::string CharName(BYTE ch) { return ch ? std::string(1, char(ch)) : std::string("null"); }

void Beep() {
    if (!quillpad::Settings().NoBeeps) DosBeep(100, 100);
}

}  // namespace

// Returns the status text, or an empty string when the target lacks a window, cursor, buffer or
// view; nothing is moved or stored then.
std::string FindCharacter(LONG slot, LONG eWnd, BYTE ch, bool next) {
    EditParts p = TargetOf(slot, eWnd);
    if (!p.main || !p.cur || !p.buf || !p.view) return "";
    CharDialogState& st = CharDialogs();
    const LONG length = p.buf->TextLen;
    // Find compares from offset 0, Next from the byte after the last find.
    LONG from = next ? st.searchPosition + 1 : 0;
    if (!next) GoToOffset(p.cur, 0, 1, 1);
    // After a failed search the stored position is the text length, so the next start is length +
    // 1. The test keeps that out of the scan, and a further Next reports the end of the file
    // again.
    LONG hit = from < length ? ScanToByte(p.buf, from, ch) : -1;
    char text[96];
    if (hit >= 0) {
        st.searchPosition = hit;
        std::snprintf(text, sizeof text, "Found 0x%02x [%s] at 0x%08lx.", unsigned(ch), CharName(ch).c_str(),
                      static_cast<unsigned long>(hit));
    } else if (length > 0) {
        // The position also drives the cursor below: a miss in 500 bytes puts it at offset 500,
        // behind the last byte.
        st.searchPosition = length;
        std::snprintf(text, sizeof text, "0x%02x [%s] not found, end of file [0x%08lx].", unsigned(ch),
                      CharName(ch).c_str(), static_cast<unsigned long>(length));
        Beep();
    } else {
        st.searchPosition = 0;
        std::snprintf(text, sizeof text, "Start of file [0x%08lx].", 0ul);
        Beep();
    }
    StatusHint(p.main, text, 0);
    GoToOffset(p.cur, st.searchPosition, 1, 1);
    RepaintEditWindow(p.view, eWnd, 1);
    if (!next) ShowEditCursor(EditWindowAt(p.main, eWnd), TRUE);
    return text;
}

FindCharDialog::FindCharDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kFindCharDialogId) {
    Result = -1;
}

LONG FindCharDialog::Run() {
    DialogObject::Run();
    return Result;
}

MRESULT FindCharDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!MainWindowAt(MainWnd)) return DefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: {
        CharDialogs().updating = false;
        CharDialogs().findChar = hwnd;
        ColorDialogItems(hwnd, {kFindChar, kFindDecimal, kFindHex}, {DID_OK, kFindTable, kFindNext});
        WinSendDlgItemMsg(hwnd, kFindChar, EM_SETTEXTLIMIT, MPFROMSHORT(1), MPVOID);
        // At most one byte is read, so the setting needs no terminating zero here. A stored zero
        // byte leaves the field empty.
        const char* c = quillpad::Settings().FindChar;
        WinSetDlgItemText(hwnd, kFindChar, std::string(c, strnlen(c, 1)).c_str());
        LimitAndSelect(hwnd, kFindChar, 1);
        WinSetWindowText(hwnd, "Find Character");
        return DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1);
        if ((id == kFindChar || id == kFindDecimal || id == kFindHex) && SHORT2FROMMP(mp1) == EN_CHANGE)
            LinkCharFields(hwnd, id, kFindChar, kFindDecimal, kFindHex, "0x%02x");
        return 0;
    }
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
            std::string c = DialogItemText(hwnd, kFindChar, 1);
            char* setting = quillpad::Settings().FindChar;
            std::memset(setting, 0, sizeof quillpad::Settings().FindChar);
            // An empty field means the zero byte: the search then looks for 0x00 and names it
            // "null".
            setting[0] = c.empty() ? 0 : c[0];
            FindCharacter(MainWnd, EditWnd, BYTE(setting[0]), false);
            return 0;
        }
        // The byte comes from the setting and not from the field, so this continues the search
        // that OK began.
        case kFindNext: FindCharacter(MainWnd, EditWnd, BYTE(quillpad::Settings().FindChar[0]), true); return 0;
        case DID_CANCEL:
        case SC_CLOSE:
            CharDialogs().findChar = 0;
            WinDismissDlg(hwnd, DID_CANCEL);
            return 0;
        case kFindTable: ShowAsciiTable(); return 0;
        default: return DefDlgProc(hwnd, msg, mp1, mp2);
        }
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kFindHelp);
    case WM_DESTROY:
        // The comparison keeps the handle of another find dialog that has registered itself in the
        // meantime.
        if (CharDialogs().findChar == hwnd) CharDialogs().findChar = 0;
        return DefDlgProc(hwnd, msg, mp1, mp2);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}
