// What the dialog manager keeps for each dialog window it made.
#pragma once
#include "os2/pmdlg.h"
#include <atomic>
#include <memory>

namespace os2 {
struct DialogTemplate;
}

namespace os2::dlg {

struct DialogState {
    PFNWP dlgProc = nullptr;    // the program's dialog procedure (or null)
    PFNWP frameProc = nullptr;  // the frame procedure WinDefDlgProc falls back on
    std::atomic<ULONG> result{DID_ERROR};
    std::atomic<bool> dismissed{false};  // a run may be ended from another thread
    bool frameSawDestroy = false;
    HWND firstFocus = 0;
    // The owner's frame that a modal run disabled; whoever ends the run
    // first (WinDismissDlg, or the run itself) enables it again.
    HWND ownerFrame = 0;
    std::atomic<bool> ownerDisabled{false};
};

// Shared so that a run keeps its state while the window goes away under it.
std::shared_ptr<DialogState> FindDialog(HWND hwnd);
bool IsDialog(HWND hwnd);
// A dialog made from a template built in memory (as WinLoadDlg does from a
// resource); NULLHANDLE when a control cannot be made.
HWND LoadDialogFromTemplate(HWND parent, HWND owner, PFNWP dlgProc, const DialogTemplate& t, PVOID createParams);

// Keyboard handling of WinDefDlgProc: TRUE when the key was used.
bool HandleDialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2);
// The control inside the dialog that holds the focus (a direct child), or 0.
HWND FocusItem(HWND hwndDlg);

// Pixels of dialog units of the dialog font.
struct DialogUnits {
    LONG cxChar = 8;  // average character width
    LONG cyChar = 16; // character cell height
    LONG X(LONG units) const { return units * cxChar / 4; }
    LONG Y(LONG units) const { return units * cyChar / 8; }
};
DialogUnits QueryDialogUnits();

}  // namespace os2::dlg
