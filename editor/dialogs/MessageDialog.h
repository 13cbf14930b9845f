// The editor's message dialog (template 4002): a text, a title and one of
// four button sets, shown over the edit window the message concerns. It
// replaces the system's message box for the editor's questions and errors.
#pragma once
#include <string>
#include "editor/dialogs/DialogObject.h"
#include "editor/records/MainWindow.h"

// Template and item ids.
constexpr ULONG kMessageDialogId = 4002;
constexpr USHORT kMessageOk = 1, kMessageCancel = 2, kMessageYes = 1120, kMessageNo = 1122;
constexpr USHORT kMessageText = 4006, kMessageButtonBox = 4008;
// Button sets.
constexpr LONG kMessageButtonsOk = 0, kMessageButtonsYesNo = 4, kMessageButtonsYesNoCancel = 5,
               kMessageButtonsCancel = 6;

class MessageDialog : public DialogObject {
public:
    // The text is cut to 299 characters and the title to 79 (the fields'
    // sizes less their terminating zeros).
    MessageDialog(LONG mainWindow, LONG editWindow, HWND owner, LONG buttons, const std::string& text,
                  const std::string& title);
    // The base Run, then the result field: the id of the button that ended
    // the dialog (1 OK, 1120 Yes, 1122 No, 2 Cancel or closed), 2 when it
    // never showed.
    LONG Run() override;
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

    char Text[300] = {};
    char Title[80] = {};
    LONG Buttons = 0;

private:
    MRESULT OnInitDlg(HWND hwnd, MPARAM mp1, MPARAM mp2);
    MRESULT OnCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
};

// Where a message dialog of this size goes: over the visible edit frame of
// its edit window, else over its main frame, else the screen's centre;
// pulled inside the screen.
POINTL MessageDialogPlace(LONG mainWindow, LONG editWindow, LONG width, LONG height);
// Lays the buttons out for a button set and makes one of them the default.
void LayoutMessageButtons(HWND dialog, LONG buttons);

// Runs a message dialog and returns the button id. With a return code the
// system's text for it follows the text. A dialog that cannot run because
// another one runs on this thread becomes a plain message box, so that no
// question or error is lost; one that cannot run at all answers 2.
LONG RunMessageDialogFor(MainWindow* main, LONG eWnd, HWND owner, const std::string& title, const std::string& text,
                         ULONG rc, LONG buttons);
