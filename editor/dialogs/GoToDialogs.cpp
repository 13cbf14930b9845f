// The two go-to dialogs of template 1702: a line, or a byte offset in
// decimal and hexadecimal.
#include "editor/dialogs/SmallDialogs.h"

#include <algorithm>
#include <cstdio>
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"

// Asks for a line number or a byte offset and hands it back through Result, which starts at -1 in
// both dialogs. On opening, the decimal field shows the cursor's present place. OK reads that
// field, keeps the dialog open after a warning when the number is unusable, and otherwise limits
// it to the buffer before dismissing. Neither dialog moves the cursor itself. Field text is read
// into a buffer one character longer than the limit, which leaves room for the terminating zero.
std::string DialogItemText(HWND dlg, USHORT id, LONG most) {
    std::string text(size_t(most) + 1, '\0');
    ULONG n = WinQueryDlgItemText(dlg, id, most + 1, text.data());
    text.resize(std::min<size_t>(n, size_t(most)));
    return text;
}

// Call this after the text is set: the selection runs from 0 to the limit and so covers the whole
// entry, and the first key typed replaces it.
void LimitAndSelect(HWND dlg, USHORT id, USHORT limit) {
    WinSendDlgItemMsg(dlg, id, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID);
    WinSendDlgItemMsg(dlg, id, EM_SETSEL, MPFROM2SHORT(0, limit), MPVOID);
}

namespace {

void ShowNumber(HWND dlg, USHORT id, LONG value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(value));
    WinSetDlgItemText(dlg, id, text);
}

// The number typed, or false after the warning (no number, negative,
// more than fits).
bool TypedNumber(HWND dlg, USHORT id, LONG most, long long* value) {
    // The upper bound is the largest LONG, so the callers can narrow the result without loss:
    // 2147483647 passes, 2147483648 brings the warning.
    if (ReadNumber(DialogItemText(dlg, id, most), false, 0x7FFFFFFF, value)) return true;
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
    return false;
}

}  // namespace

GoToLineDialog::GoToLineDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kGoToDialogId) {
    Result = -1;
}

LONG GoToLineDialog::Run() {
    DialogObject::Run();
    return Result;
}

MRESULT GoToLineDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        EditParts p = TargetOf(MainWnd, EditWnd);
        ColorDialogItems(hwnd, {kGoToDecimal}, {DID_OK});
        // Both dialogs share one template, and a line number has no use for the hexadecimal field.
        WinEnableControl(hwnd, kGoToHex, FALSE);
        ShowNumber(hwnd, kGoToDecimal, p.cur ? p.cur->CursorLine : 1);
        LimitAndSelect(hwnd, kGoToDecimal, 10);
        WinSetWindowText(hwnd, "Go to line");
        return DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            long long line = 0;
            if (!TypedNumber(hwnd, kGoToDecimal, 10, &line)) return 0;  // the whole field, not 9 of its 10
            EditParts p = TargetOf(MainWnd, EditWnd);
            // In a buffer of 1200 lines, 0 becomes 1 and 5000 becomes 1200. Without a buffer the
            // upper bound is the number itself, raised to 1 so that the bounds stay in order.
            Result = LONG(std::clamp<long long>(line, 1, p.buf ? p.buf->Lines : std::max<long long>(line, 1)));
            WinDismissDlg(hwnd, ULONG(Result));
            return 0;
        }
        return DefDlgProc(hwnd, msg, mp1, mp2);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}

GoToPositionDialog::GoToPositionDialog(LONG mainWindow, LONG editWindow, HWND owner)
    : DialogObject(mainWindow, editWindow, owner, kGoToDialogId) {
    Result = -1;
}

LONG GoToPositionDialog::Run() {
    DialogObject::Run();
    return Result;
}

MRESULT GoToPositionDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        EditParts p = TargetOf(MainWnd, EditWnd);
        ColorDialogItems(hwnd, {kGoToDecimal, kGoToHex}, {DID_OK});
        // The limit is in place before the first number arrives in the field.
        WinSendDlgItemMsg(hwnd, kGoToHex, EM_SETTEXTLIMIT, MPFROMSHORT(10), MPVOID);
        ShowNumber(hwnd, kGoToDecimal, p.cur ? p.cur->CursorOffset : 0);  // the hexadecimal field follows
        LimitAndSelect(hwnd, kGoToDecimal, 10);
        WinSetWindowText(hwnd, "Go to file position (offset)");
        return DefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_CONTROL:
        if ((SHORT1FROMMP(mp1) == kGoToDecimal || SHORT1FROMMP(mp1) == kGoToHex) && SHORT2FROMMP(mp1) == EN_CHANGE)
            LinkOffsetFields(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            long long offset = 0;
            // The decimal field alone is read, even when the offset was typed in hexadecimal.
            if (!TypedNumber(hwnd, kGoToDecimal, 10, &offset)) return 0;
            EditParts p = TargetOf(MainWnd, EditWnd);
            // The offset may equal the text length, the place behind the last byte: in 500 bytes,
            // 500 stays and 900 becomes 500. TypedNumber has already refused negative numbers.
            Result = LONG(std::min<long long>(offset, p.buf ? p.buf->TextLen : offset));
            // The offset travels in Result; the dismiss code says no more than OK.
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        return DefDlgProc(hwnd, msg, mp1, mp2);
    default: return DefDlgProc(hwnd, msg, mp1, mp2);
    }
}
