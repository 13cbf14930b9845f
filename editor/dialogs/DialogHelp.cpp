/*
 * Routes the dialogs' help requests through one shared table of function pointers, testing each
 * pointer before its call. AnswerDialogHelp picks the route: a click on the Help button asks for
 * that button's panel, anything else for the control's.
 */
#include "editor/dialogs/DialogHelp.h"
#include "os2/pmdlg.h"

DialogHelpCalls& DialogHelp() {
    static DialogHelpCalls calls;
    return calls;
}

void AskHelpPanel(ULONG panel) {
    if (DialogHelp().showPanel) DialogHelp().showPanel(panel);
}

MRESULT AskControlHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (DialogHelp().showControlHelp) DialogHelp().showControlHelp(hwnd, msg, mp1, mp2);
    return 0;
}

MRESULT AnswerDialogHelp(HWND hwnd, MPARAM mp1, MPARAM mp2, USHORT helpButton) {
    if (SHORT1FROMMP(mp1) == helpButton && SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON) {
        AskHelpPanel(helpButton);
        return WinDefDlgProc(hwnd, WM_HELP, mp1, mp2);
    }
    return AskControlHelp(hwnd, WM_HELP, mp1, mp2);
}
