// The message dialog: its procedure, its placement and the four button
// layouts, and ShowMessageDialog.
#include "editor/dialogs/MessageDialog.h"

#include <algorithm>
#include <cstring>
#include "editor/dialogs/DialogLook.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/ErrorText.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"

namespace {

// Shows a text with one of four button sets and returns the id of the button that ended it.
// ShowMessageDialog asks the hook if one is set; otherwise RunMessageDialogFor builds the dialog
// object, runs it, and turns to the system's message box when the base Run gives -1. While the
// dialog starts, OnInitDlg hides all four buttons and LayoutMessageButtons brings back those of
// the set. OnCommand writes Result before it dismisses, and that field, not the dismiss code,
// carries the answer. Text and title are cut to their fixed fields with room kept for the zero.
void CopyCut(char* field, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

SWP PosOf(HWND dialog, USHORT id) {
    SWP p{};
    WinQueryWindowPos(WinWindowFromID(dialog, id), &p);
    return p;
}

// The zero width and height are ignored because SWP_SIZE is not passed; `extra` can show or hide
// the item in the same call.
void MoveItem(HWND dialog, USHORT id, LONG x, LONG y, HWND behind, ULONG extra) {
    WinSetWindowPos(WinWindowFromID(dialog, id), behind, x, y, 0, 0, SWP_MOVE | SWP_ZORDER | extra);
}

void ShowItem(HWND dialog, USHORT id, bool show) { WinShowWindow(WinWindowFromID(dialog, id), show); }

// The mark is taken from the other three buttons in the same pass, so one default remains. The
// mask limits the style change to BS_DEFAULT. The focus follows to the same button, so that Enter
// and the mark agree.
void MakeDefault(HWND dialog, USHORT id) {
    for (USHORT b : {kMessageOk, kMessageCancel, kMessageYes, kMessageNo}) {
        HWND h = WinWindowFromID(dialog, b);
        WinSetWindowBits(h, QWL_STYLE, b == id ? BS_DEFAULT : 0, BS_DEFAULT);
        WinSendMsg(h, BM_SETDEFAULT, MPFROMSHORT(b == id), MPVOID);
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, id));
}

// The system message box that stands for a button set, and its answers.
ULONG BoxStyleFor(LONG buttons) {
    switch (buttons) {
    case kMessageButtonsYesNo: return MB_MOVEABLE | MB_YESNO | MB_ICONQUESTION;
    case kMessageButtonsYesNoCancel: return MB_MOVEABLE | MB_YESNOCANCEL | MB_ICONQUESTION;
    case kMessageButtonsCancel: return MB_MOVEABLE | MB_CANCEL | MB_ICONHAND;
    default: return MB_MOVEABLE | MB_OK | MB_ICONEXCLAMATION;
    }
}
LONG AnswerOfBox(ULONG mbid) {
    switch (mbid) {
    case MBID_OK: return kMessageOk;
    case MBID_YES: return kMessageYes;
    case MBID_NO: return kMessageNo;
    // Cancel and a box that failed to open both end here, so a failure is not taken for a Yes.
    default: return kMessageCancel;
    }
}

bool Visible(HWND h) { return h && WinIsWindow(0, h) && WinIsWindowVisible(h); }

bool HasSize(HWND h) {
    SWP p{};
    return h && WinQueryWindowPos(h, &p) && p.cx > 0 && p.cy > 0;
}

}  // namespace

MessageDialog::MessageDialog(LONG mainWindow, LONG editWindow, HWND owner, LONG buttons, const std::string& text,
                             const std::string& title)
    : DialogObject(mainWindow, editWindow, owner, kMessageDialogId), Buttons(buttons) {
    CopyCut(Text, sizeof Text, text);
    CopyCut(Title, sizeof Title, title);
    Result = DID_CANCEL;  // never shown: never a Yes
}

LONG MessageDialog::Run() {
    DialogObject::Run();
    return Result;
}

// The rectangle starts as the whole screen and is replaced when a suitable frame is found. A
// visible edit frame comes first; a missing or hidden one gives way to the main frame if that has
// a size.
POINTL MessageDialogPlace(LONG mainWindow, LONG editWindow, LONG width, LONG height) {
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    RECTL over{0, 0, cx, cy};
    MainWindow* main = MainWindowAt(mainWindow);
    EditWindow* edit = EditWindowAt(main, editWindow);
    HWND editFrame = edit ? edit->hWndFrame : 0;
    if (main && main->hWndClient) {
        if (edit && Visible(editFrame)) over = DesktopRectOf(editFrame);
        else if (!edit && HasSize(main->hWndFrame)) over = DesktopRectOf(main->hWndFrame);
        else if (edit && editFrame && !Visible(editFrame) && HasSize(main->hWndFrame)) over = DesktopRectOf(main->hWndFrame);
    } else if (editFrame && WinIsWindow(0, editFrame)) {
        // Without a main client window the edit frame need only exist; it is not asked whether it
        // is visible.
        over = DesktopRectOf(editFrame);
    }
    return CentredPlace(over, width, height, cx, cy);
}

void LayoutMessageButtons(HWND dialog, LONG buttons) {
    // The template's positions are read before anything moves, because the layouts below are
    // computed from them.
    const SWP box = PosOf(dialog, kMessageButtonBox), no = PosOf(dialog, kMessageNo), yes = PosOf(dialog, kMessageYes);
    const LONG c = box.x + box.cx / 2, w = no.cx;
    HWND boxWnd = WinWindowFromID(dialog, kMessageButtonBox);
    auto shrinkBox = [&](LONG x, LONG width) { WinSetWindowPos(boxWnd, 0, x, box.y, width, box.cy, SWP_MOVE | SWP_SIZE); };
    switch (buttons) {
    case kMessageButtonsOk:
        // The box closes round one button with 10 to spare on either side: centre 170 and button
        // width 80 give x 120 and width 100.
        shrinkBox(c - w / 2 - 10, w + 20);
        MoveItem(dialog, kMessageYes, no.x, no.y, HWND_BOTTOM, 0);
        MoveItem(dialog, kMessageCancel, no.x, no.y, HWND_BOTTOM, 0);
        // OnInitDlg disabled this button; this set alone enables it again, so in the others OK
        // cannot be pressed.
        WinEnableWindow(WinWindowFromID(dialog, kMessageOk), TRUE);
        ShowItem(dialog, kMessageOk, true);
        MakeDefault(dialog, kMessageOk);
        break;
    case kMessageButtonsCancel:
        shrinkBox(c - w / 2 - 10, w + 20);
        MoveItem(dialog, kMessageYes, no.x, no.y, HWND_BOTTOM, 0);
        // Cancel takes the place of No and is shown there in the same call.
        MoveItem(dialog, kMessageCancel, no.x, no.y, HWND_TOP, SWP_SHOW);
        MakeDefault(dialog, kMessageCancel);
        break;
    case kMessageButtonsYesNo:
        // The pair stands 5 either side of the centre. With centre 170 and width 80, Yes covers 85
        // to 165 and No 175 to 255, and the box below runs from 75 to 265.
        MoveItem(dialog, kMessageYes, c - 5 - w, yes.y, HWND_TOP, SWP_SHOW);
        MoveItem(dialog, kMessageNo, c + 5, no.y, HWND_TOP, SWP_SHOW);
        MoveItem(dialog, kMessageCancel, c + 5, no.y, HWND_BOTTOM, SWP_HIDE);
        shrinkBox(c - 5 - w - 10, 2 * w + 30);
        // Enter pressed at once answers No in this set, while the set with Cancel starts on Yes.
        MakeDefault(dialog, kMessageNo);
        break;
    case kMessageButtonsYesNoCancel:
        for (USHORT id : {kMessageNo, kMessageCancel, kMessageYes}) ShowItem(dialog, id, true);
        MakeDefault(dialog, kMessageYes);
        break;
    default: break;  // no button: Esc, the close button or the system menu end it
    }
}

MRESULT MessageDialog::OnInitDlg(HWND hwnd, MPARAM, MPARAM) {
    hwndDlg = hwnd;
    AddCloseButton(hwnd);
    ColorDialogItems(hwnd, {}, {kMessageOk, kMessageYes, kMessageNo});
    ApplyDialogFont(hwnd);
    RECTL me{};
    WinQueryWindowRect(hwnd, &me);
    POINTL at = MessageDialogPlace(MainWnd, EditWnd, me.xRight - me.xLeft, me.yTop - me.yBottom);
    // LayoutMessageButtons shows just what its set needs, so it relies on all four being hidden
    // first.
    for (USHORT id : {kMessageYes, kMessageNo, kMessageCancel, kMessageOk}) ShowItem(hwnd, id, false);
    WinEnableWindow(WinWindowFromID(hwnd, kMessageOk), FALSE);
    WinSetDlgItemText(hwnd, kMessageText, Text);
    WinSetWindowText(hwnd, Title);
    // The window is moved while still hidden and shown after the layout, so it does not jump or
    // redraw its buttons in view.
    WinSetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_MOVE | SWP_ACTIVATE);
    LayoutMessageButtons(hwnd, Buttons);
    WinShowWindow(hwnd, TRUE);
    return MRFROMLONG(TRUE);  // the focus went to the default button
}

MRESULT MessageDialog::OnCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    switch (id) {
    case kMessageOk: case kMessageYes: case kMessageNo:
        Result = id;
        WinDismissDlg(hwnd, DID_OK);
        return 0;
    // SC_CLOSE arrives here because DlgProc sends WM_SYSCOMMAND the same way as WM_COMMAND. The
    // system menu's close thus counts as Cancel.
    case kMessageCancel: case kCloseButtonCommand: case SC_CLOSE:
        Result = DID_CANCEL;
        WinDismissDlg(hwnd, DID_OK);
        return 0;
    // The original message number is passed on, so that other system commands are not mistaken for
    // WM_COMMAND.
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT MessageDialog::DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd, mp1, mp2);
    case WM_COMMAND: case WM_SYSCOMMAND: return OnCommand(hwnd, msg, mp1, mp2);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

LONG RunMessageDialogFor(MainWindow* main, LONG eWnd, HWND owner, const std::string& title, const std::string& text,
                         ULONG rc, LONG buttons) {
    std::string full = text;
    // The constructor's cut applies to the joined text, so a long message leaves less room for the
    // system's words.
    if (rc) full += quillpad::OS2ErrorText(rc);
    if (!owner && main) owner = main->hWndFrame;
    MessageDialog dialog(main ? main->MainWnd : -1, eWnd, owner, buttons, full, title);
    const Main* editor = MainObject();
    // The base Run is called directly because the override returns Result and would hide the -1.
    // While the editor is closing no box follows, and the answer stays Cancel.
    if (dialog.DialogObject::Run() == -1 && editor && !editor->Closing) {
        // Another dialog holds the slot: a plain box keeps the message
        // from being lost.
        return AnswerOfBox(WinMessageBox(HWND_DESKTOP, owner ? owner : HWND_DESKTOP, dialog.Text, dialog.Title,
                                         kMessageDialogId, BoxStyleFor(buttons)));
    }
    return dialog.Result;
}

LONG ShowMessageDialog(MainWindow* main, LONG eWnd, HWND owner, const std::string& title, const std::string& text,
                       ULONG rc, LONG buttons) {
    if (!BoxHook()) return RunMessageDialogFor(main, eWnd, owner, title, text, rc, buttons);
    // A test answers instead of the dialog.
    std::string full = rc ? text + quillpad::OS2ErrorText(rc) : text;
    LONG answer = AnswerOfBox(BoxHook()(title, full, BoxStyleFor(buttons)));
    // A hook that answers OK to a question without an OK button is taken as Cancel: OK to a Yes/No
    // set gives 2, not 1.
    return answer == kMessageOk && buttons != kMessageButtonsOk ? kMessageCancel : answer;
}
