// The running slot, DialogObjectProc, the base Run and the common part of
// the dialog procedures.
#include "editor/dialogs/DialogObject.h"

#include <atomic>
#include <cstring>
#include "editor/dialogs/DialogLook.h"
#include "editor/startup/EditorState.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"
#include "os2.h"

namespace {

// The object that runs now. Taken and emptied by Run on whichever thread
// runs the dialog; read by DialogObjectProc on the same thread.
std::atomic<DialogObject*> running{nullptr};
std::atomic<TID> runningThread{0};
// Posted whenever the slot is emptied; worker threads wait on it.
HEV SlotFreedEvent() {
    static HEV hev = [] {
        HEV h = 0;
        DosCreateEventSem(nullptr, &h, 0, FALSE);
        return h;
    }();
    return hev;
}

TID CurrentThread() {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    return tib && tib->tib_ptib2 ? tib->tib_ptib2->tib2_ultid : 0;
}

// A thread that may wait for the slot: a worker of the running editor that
// does not hold the slot itself.
bool MayWaitForSlot(TID me) {
    const Main* main = MainObject();
    return main && !main->Closing && me != main->tid && me != runningThread.load();
}

}  // namespace

DialogObject::DialogObject(LONG mainWindow, LONG editWindow, HWND owner, ULONG dialogId)
    : DialogId(dialogId), Owner(owner), MainWnd(mainWindow), EditWnd(editWindow) {}

DialogObject::~DialogObject() {
    // An object destroyed while it runs (it cannot, Run returns first) must
    // never stay in the slot.
    DialogObject* self = this;
    if (running.compare_exchange_strong(self, nullptr)) DosPostEventSem(SlotFreedEvent());
}

bool DialogObject::TakeRunningSlot() {
    const TID me = CurrentThread();
    HEV freed = SlotFreedEvent();
    for (;;) {
        DialogObject* none = nullptr;
        if (running.compare_exchange_strong(none, this)) {
            runningThread = me;
            return true;
        }
        if (!MayWaitForSlot(me) || !freed) return false;
        ULONG posts = 0;
        DosResetEventSem(freed, &posts);
        none = nullptr;
        if (running.compare_exchange_strong(none, this)) {
            runningThread = me;
            return true;
        }
        DosWaitEventSem(freed, 100);
    }
}

void DialogObject::ReleaseRunningSlot() {
    runningThread = 0;
    DialogObject* self = this;
    running.compare_exchange_strong(self, nullptr);
    DosPostEventSem(SlotFreedEvent());
}

LONG DialogObject::Run() {
    if (!TakeRunningSlot()) return -1;
    ULONG r = WinDlgBox(HWND_DESKTOP, Owner, DialogObjectProc, quillpad::Editor().hmodEditor, DialogId, nullptr);
    ReleaseRunningSlot();
    return LONG(r);
}

DialogObject* RunningDialog() { return running.load(); }

MRESULT EXPENTRY DialogObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (DialogObject* d = running.load()) return d->DlgProc(hwnd, msg, mp1, mp2);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

POINTL CentredPlace(const RECTL& over, LONG width, LONG height, LONG screenWidth, LONG screenHeight) {
    POINTL at{over.xLeft + (over.xRight - over.xLeft) / 2 - width / 2,
              over.yBottom + (over.yTop - over.yBottom) / 2 - height / 2};
    if (at.x < 0) at.x = 0;
    if (at.y < 0) at.y = 0;
    if (at.x + width > screenWidth) at.x = screenWidth - width - 1;
    if (at.y + height > screenHeight) at.y = screenHeight - height - 1;
    return at;
}

RECTL DesktopRectOf(HWND hwnd) {
    SWP p{};
    WinQueryWindowPos(hwnd, &p);
    POINTL corner{p.x, p.y};
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent && parent != HWND_DESKTOP) WinMapWindowPoints(parent, HWND_DESKTOP, &corner, 1);
    return RECTL{corner.x, corner.y, corner.x + p.cx, corner.y + p.cy};
}

MRESULT DialogObject::DefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        hwndDlg = hwnd;
        AddCloseButton(hwnd);
        ApplyDialogFont(hwnd);
        RECTL me{};
        WinQueryWindowRect(hwnd, &me);
        // The owner's rectangle on the desktop: an owner inside a main
        // window's client is mapped out of it.
        RECTL over = Owner && WinIsWindow(0, Owner) ? DesktopRectOf(Owner) : RECTL{};
        if (!Owner || !WinIsWindow(0, Owner))
            over = RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
        POINTL at = CentredPlace(over, me.xRight - me.xLeft, me.yTop - me.yBottom,
                                 WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
        WinSetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_MOVE);
        WinSetSysModalWindow(HWND_DESKTOP, NULLHANDLE);
        break;
    }
    case WM_DESTROY:
        // A dialog destroyed while it runs ends as cancelled; one that ended
        // already keeps its result.
        if (!(WinQueryWindowUShort(hwnd, QWS_FLAGS) & FF_DLGDISMISSED)) WinDismissDlg(hwnd, DID_CANCEL);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == kCloseButtonCommand) {
            WinDismissDlg(hwnd, DID_CANCEL);
            return 0;
        }
        break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
