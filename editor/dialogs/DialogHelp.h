// The help that the dialogs ask for: a help panel by id, and the panel of
// the control with the focus (F1). The help code installs its calls here;
// until it does, asking for help does nothing.
#pragma once
#include "os2/pmwin.h"

struct DialogHelpCalls {
    void (*showPanel)(ULONG panel) = nullptr;
    MRESULT (*showControlHelp)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) = nullptr;
};
DialogHelpCalls& DialogHelp();

// The help panel with this id.
void AskHelpPanel(ULONG panel);
// The help panel of the control the WM_HELP came from; always 0.
MRESULT AskControlHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The WM_HELP rule of the dialogs with a Help button: the button's panel
// and then the default processing, the control's panel from anything else.
MRESULT AnswerDialogHelp(HWND hwnd, MPARAM mp1, MPARAM mp2, USHORT helpButton);
