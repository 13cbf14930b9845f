// The base of the editor's modal dialogs. A DialogObject carries its
// template id, its owner and the main and edit window it serves; its class
// supplies the dialog procedure. One procedure, DialogObjectProc, is given
// to the window system for all of them and hands every message to the
// object that runs now.
//
// One DialogObject runs at a time in the process. Run takes the running
// slot in one atomic step before its modal loop and empties it after.
// Dialogs run on the editor's thread; message dialogs also run on load
// threads, which have a message queue of their own. A second Run on a
// thread that already runs a dialog, or on the editor's thread, returns -1
// at once and shows nothing; any other thread waits for the slot in short
// slices, answering the messages sent to it meanwhile, and gives up when
// the editor closes.
#pragma once
#include "os2/pmdlg.h"

// The close button's command (TARNCORE's button in the title bar): Cancel.
constexpr USHORT kCloseButtonCommand = 21002;

class DialogObject {
public:
    // Fills the base fields; the dialog window and the result are left for
    // the creator and the procedure.
    DialogObject(LONG mainWindow, LONG editWindow, HWND owner, ULONG dialogId);
    virtual ~DialogObject();
    DialogObject(const DialogObject&) = delete;
    DialogObject& operator=(const DialogObject&) = delete;

    // Runs the dialog modally from the editor's module: the code given to
    // WinDismissDlg; -1 when another dialog runs (nothing shown); DID_ERROR
    // when the template cannot be loaded.
    virtual LONG Run();
    // The class's dialog procedure.
    virtual MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) = 0;
    // The common part the class procedures call: at WM_INITDLG the close
    // button, the dialog font, the placement over the owner and no system
    // modal window; WM_DESTROY and the close button end the dialog with 2.
    // Everything else goes to WinDefDlgProc.
    MRESULT DefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    ULONG DialogId;      // template id in the editor's module (0: the file dialog)
    HWND Owner;          // owns the dialog while it runs
    LONG MainWnd;        // main window slot 0..11 the dialog belongs to
    LONG EditWnd;        // edit window 0..19 whose cursor and buffer it works on
    HWND hwndDlg = 0;    // set at WM_INITDLG
    LONG Result = 0;     // the creator sets its first value, the procedure its last

protected:
    // Takes the running slot for this object, waiting for it on a worker
    // thread; false when the caller must give up (-1).
    bool TakeRunningSlot();
    void ReleaseRunningSlot();
};

// The dialog procedure of every DialogObject: the running object's DlgProc,
// WinDefDlgProc while none runs.
MRESULT EXPENTRY DialogObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The object in the running slot, null when none runs.
DialogObject* RunningDialog();

// Where a dialog of the given size goes centred over a window rectangle in
// desktop coordinates, pulled inside the screen with one unit to spare at
// the right and top edges.
POINTL CentredPlace(const RECTL& over, LONG width, LONG height, LONG screenWidth, LONG screenHeight);
// The rectangle of a window in desktop coordinates.
RECTL DesktopRectOf(HWND hwnd);
