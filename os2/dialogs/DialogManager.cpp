// Dialogs from templates, their default procedure and modal runs. A dialog
// is a frame window subclassed with the dialog manager's own procedure,
// which hands every message to the program's dialog procedure; what that
// one leaves to WinDefDlgProc goes on to the frame.
#include "os2/dialogs/DialogState.h"
#include "os2/internal/ResourceTemplates.h"
#include "os2/resources.h"
#include "os2/pm/WindowSystem.h"
#include <mutex>
#include <unordered_map>

namespace os2::dlg {

namespace {

// Builds dialogs from templates and runs them until they are dismissed. A frame window is created
// hidden, entered in a map of shared DialogState records, subclassed, filled with its items, sent
// WM_INITDLG and shown last if its template asks for that. DialogShellProc then passes its
// messages to the program's procedure, and WinDefDlgProc carries on to the frame. WinProcessDlg
// pumps messages until WinDismissDlg sets the flag in the shared record, and the two settle
// through ownerDisabled which of them enables the owner again.
std::mutex& StateLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<HWND, std::shared_ptr<DialogState>>& States() {
    static auto* states = new std::unordered_map<HWND, std::shared_ptr<DialogState>>;
    return *states;
}

PFNWP FrameClassProc() {
    CLASSINFO ci{};
    return WinQueryClassInfo(0, WC_FRAME, &ci) ? ci.pfnWindowProc : nullptr;
}

// Keeps its own reference to the state, so the record outlives a message that destroys the dialog.
// A dialog without a program procedure goes straight to WinDefDlgProc.
MRESULT EXPENTRY DialogShellProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto st = FindDialog(hwnd);
    PFNWP proc = st && st->dlgProc ? st->dlgProc : WinDefDlgProc;
    MRESULT r = proc(hwnd, msg, mp1, mp2);
    // frameSawDestroy is set when WinDefDlgProc got the message, which keeps the frame from seeing
    // it twice. The record is erased last, because WinDefDlgProc still looks it up by handle.
    if (msg == WM_DESTROY && st) {
        // The frame must always see its WM_DESTROY, or its records stay behind.
        if (!st->frameSawDestroy && st->frameProc) st->frameProc(hwnd, msg, mp1, mp2);
        std::lock_guard<std::mutex> g(StateLock());
        States().erase(hwnd);
    }
    return r;
}

// Climbs the parent chain to the window directly below the desktop; 0 for a null handle or the
// desktop itself.
HWND FrameOf(HWND hwnd) {
    for (HWND h = hwnd; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
        if (WinQueryWindow(h, QW_PARENT) == HWND_DESKTOP) return h;
    return 0;
}

// Nested items get their container as parent, while the dialog stays the owner at each depth.
// HWND_BOTTOM puts each item beneath the one before, so the sibling order that Tab follows is the
// template's order. The first failure ends the recursion and the caller destroys what was made.
bool CreateChildren(HWND parent, HWND dlg, const std::vector<DialogTemplateItem>& items, const DialogUnits& u) {
    for (const auto& item : items) {
        HWND h = WinCreateWindow(parent, item.className.c_str(), item.text.c_str(), item.style, u.X(item.x), u.Y(item.y),
                                 u.X(item.cx), u.Y(item.cy), dlg, HWND_BOTTOM, item.id,
                                 item.ctlData.empty() ? nullptr : const_cast<unsigned char*>(item.ctlData.data()),
                                 item.presParams.empty() ? nullptr : const_cast<unsigned char*>(item.presParams.data()));
        if (!h) return false;
        if (!item.children.empty() && !CreateChildren(h, dlg, item.children, u)) return false;
    }
    return true;
}

HWND CreateDialogFromTemplate(HWND parent, HWND owner, PFNWP dlgProc, const DialogTemplate& t, PVOID createParams) {
    const DialogTemplateItem& d = t.dialog;
    DialogUnits u = QueryDialogUnits();
    FRAMECDATA fcd{};
    fcd.cb = sizeof(fcd);
    fcd.flCreateFlags = d.createFlags;
    if (!parent) parent = HWND_DESKTOP;
    // WS_VISIBLE is held back so that no half-filled dialog shows; the template's style is looked
    // at again at the end.
    HWND dlg = WinCreateWindow(parent, d.className.empty() ? WC_FRAME : d.className.c_str(), d.text.c_str(),
                               d.style & ~WS_VISIBLE, u.X(d.x), u.Y(d.y), u.X(d.cx), u.Y(d.cy), owner, HWND_TOP, d.id,
                               &fcd, d.presParams.empty() ? nullptr : const_cast<unsigned char*>(d.presParams.data()));
    if (!dlg) return 0;
    auto st = std::make_shared<DialogState>();
    st->dlgProc = dlgProc;
    {
        // The record must be in the map before subclassing, or DialogShellProc would find no
        // program procedure to call.
        std::lock_guard<std::mutex> g(StateLock());
        States()[dlg] = st;
    }
    st->frameProc = WinSubclassWindow(dlg, DialogShellProc);
    if (!st->frameProc) st->frameProc = FrameClassProc();
    if (!CreateChildren(dlg, dlg, d.children, u)) {
        // This also destroys the items made so far, and WM_DESTROY passing through DialogShellProc
        // drops the record.
        WinDestroyWindow(dlg);
        return 0;
    }
    HWND first = WinEnumDlgItem(dlg, 0, EDI_FIRSTTABITEM);
    st->firstFocus = first;
    // A nonzero answer means the program has set the focus itself; firstFocus is then cleared so
    // that neither this function nor WinProcessDlg moves it.
    BOOL focusTaken = LONGFROMMR(WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(first), createParams)) != 0;
    if (!WinIsWindow(0, dlg)) return 0;  // the dialog procedure gave up on it
    if (focusTaken) st->firstFocus = 0;
    if (d.style & WS_VISIBLE) {
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        if (st->firstFocus) WinSetFocus(HWND_DESKTOP, st->firstFocus);
    }
    return dlg;
}

}  // namespace

std::shared_ptr<DialogState> FindDialog(HWND hwnd) {
    std::lock_guard<std::mutex> g(StateLock());
    auto it = States().find(hwnd);
    return it == States().end() ? nullptr : it->second;
}

bool IsDialog(HWND hwnd) { return FindDialog(hwnd) != nullptr; }

HWND LoadDialogFromTemplate(HWND parent, HWND owner, PFNWP dlgProc, const DialogTemplate& t, PVOID createParams) {
    return CreateDialogFromTemplate(parent, owner, dlgProc, t, createParams);
}

}  // namespace os2::dlg

using namespace os2::dlg;

HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    PVOID bytes = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(hmod, RT_DIALOG, idDlg, &size) || DosGetResource(hmod, RT_DIALOG, idDlg, &bytes)) {
        os2::pm::SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    os2::DialogTemplate t;
    bool ok = os2::ParseDialogTemplate(bytes, size, &t);
    // Freed before the parse result is checked, so both outcomes release the resource.
    DosFreeResource(bytes);
    if (!ok) {
        os2::pm::SetError(PMERR_INVALID_RESOURCE_FORMAT);
        return 0;
    }
    return CreateDialogFromTemplate(hwndParent, hwndOwner, pfnDlgProc, t, pCreateParams);
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
    auto st = FindDialog(hwndDlg);
    HAB hab = WinQueryAnchorBlock(hwndDlg);
    if (!st) return DID_ERROR;
    HWND ownerFrame = FrameOf(WinQueryWindow(hwndDlg, QW_OWNER));
    // A dialog whose owner lies inside itself must not be disabled, or its own run would get no
    // input.
    if (ownerFrame == hwndDlg) ownerFrame = 0;
    // An owner that is already disabled, as by an outer modal run, is left alone here and so is
    // not enabled at the end either.
    bool ownerWasEnabled = ownerFrame && WinIsWindowEnabled(ownerFrame);
    if (ownerWasEnabled) {
        WinEnableWindow(ownerFrame, FALSE);
        st->ownerFrame = ownerFrame;
        st->ownerDisabled = true;
    }
    // A dialog procedure may dismiss the dialog during WM_INITDLG; it is then never shown and the
    // loop below does not run.
    if (!st->dismissed) {
        WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (st->firstFocus && (!focus || !WinIsChild(focus, hwndDlg))) WinSetFocus(HWND_DESKTOP, st->firstFocus);
    }
    QMSG m{};
    bool quit = false;
    // The handle filter is 0, so the thread's other windows get their messages too. The conditions
    // are tested again only after a message has been dispatched.
    while (!st->dismissed && WinIsWindow(0, hwndDlg)) {
        if (!WinGetMsg(hab, &m, 0, 0, 0)) { quit = true; break; }
        WinDispatchMsg(hab, &m);
    }
    // WM_QUIT is posted again with its parameters, so that the message loop outside this run ends
    // as well.
    if (quit) WinPostMsg(0, WM_QUIT, m.mp1, m.mp2);
    if (ownerWasEnabled && WinIsWindow(0, ownerFrame)) {
        // Only the side whose exchange returns true enables the owner, so it happens once even if
        // WinDismissDlg runs on another thread.
        if (st->ownerDisabled.exchange(false)) WinEnableWindow(ownerFrame, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, ownerFrame);
    }
    return st->dismissed ? st->result.load() : ULONG(DID_ERROR);
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    ULONG result = WinProcessDlg(dlg);
    // Dismissal only hides the dialog, so it is destroyed here unless the program has already done
    // so.
    if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
    return result;
}

BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    auto st = FindDialog(hwndDlg);
    if (!st) return FALSE;
    // The result is stored before the flag, so a run that sees dismissed set reads the finished
    // result.
    st->result = usResult;
    st->dismissed = true;
    WinSetWindowUShort(hwndDlg, QWS_FLAGS, USHORT(WinQueryWindowUShort(hwndDlg, QWS_FLAGS) | FF_DLGDISMISSED));
    // The owner takes the activation back before the dialog hides, so that
    // no other window becomes active in between.
    if (st->ownerDisabled.exchange(false) && WinIsWindow(0, st->ownerFrame)) {
        WinEnableWindow(st->ownerFrame, TRUE);
        if (WinQueryActiveWindow(HWND_DESKTOP) == hwndDlg) WinSetActiveWindow(HWND_DESKTOP, st->ownerFrame);
    }
    WinShowWindow(hwndDlg, FALSE);
    WinPostMsg(hwndDlg, WM_NULL, MPVOID, MPVOID);  // wakes the run if another thread dismissed it
    return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto st = FindDialog(hwndDlg);
    PFNWP frame = st && st->frameProc ? st->frameProc : FrameClassProc();
    switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    // A command the program leaves unhandled ends the dialog, with the command's id as the result.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
    // Closing is turned into a posted cancel command, which gives the program's procedure the
    // chance to handle it like the Cancel button.
    case WM_CLOSE: WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); return nullptr;
    case WM_CONTROL: return nullptr;
    case WM_CHAR:
        if (HandleDialogKey(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
        break;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2) && WinQueryFocus(HWND_DESKTOP) == hwndDlg) {
            // The dialog itself never keeps the focus: the saved item or the first tab item gets it.
            HWND saved = HWND(WinQueryWindowULong(hwndDlg, QWL_HWNDFOCUSSAVE));
            HWND target = saved && saved != hwndDlg && WinIsChild(saved, hwndDlg) ? saved : WinEnumDlgItem(hwndDlg, 0, EDI_FIRSTTABITEM);
            if (target) { WinSetFocus(HWND_DESKTOP, target); return nullptr; }
        }
        break;
    case WM_DESTROY:
        if (st) st->frameSawDestroy = true;
        break;
    default: break;
    }
    return frame ? frame(hwndDlg, msg, mp1, mp2) : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}
