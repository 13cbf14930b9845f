// The frame procedure of a main window: the height pinning of a window
// whose edit windows are all detached, the toolbar and status line as
// frame controls, the track limits, the system commands and the keys that
// reach the frame itself.
#include <algorithm>
#include "editor/windows/PresParams.h"
#include <vector>
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/records/Main.h"
#include "os2/pmdrag.h"

using quillpad::Ini;

namespace {

// With no edit windows this is false, so an empty main window keeps its full height instead of
// shrinking to its bars.
bool AllDetached(const MainWindow* m) { return m->EWndCount > 0 && m->Detached == m->EWndCount; }

bool IsMaximized(HWND frame) { return (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0; }

// The handlers below come through here to reach the procedure that was in place before the
// subclassing. While SavedFrameProc is still null, the default window procedure answers instead.
MRESULT Saved(MainWindow* m, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return m->SavedFrameProc ? m->SavedFrameProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The saved procedure runs first, so whatever it put into the SWP is overridden by the pinned
// height. Reversing the order would let it undo the pinning.
MRESULT OnAdjustWindowPos(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MRESULT r = Saved(m, hwnd, WM_ADJUSTWINDOWPOS, mp1, mp2);
    auto* swp = static_cast<PSWP>(mp1);
    const LONG slot = m->MainWnd;
    // The slot test must come before DetachAll is indexed, because the Collector and Clipboard
    // slots lie beyond the editor slots. Attaching suspends the pinning so that the window can
    // grow again while an edit window returns to it.
    if (swp && slot < kEditorSlots && (AllDetached(m) || Ini().mainPositions.DetachAll[slot]) && !m->Attaching) {
        // Window coordinates grow upward and y is the bottom edge, so this puts the top of the
        // short window at the top of the screen. With cyScreen 768 and BarHeight 100, y becomes
        // 668 and the top edge 768.
        if (swp->fl & SWP_MAXIMIZE) swp->y = m->cyScreen - m->BarHeight;
        swp->cy = m->BarHeight;
    }
    return r;
}

void ActivateCurrentEdit(MainWindow* m) {
    if (EditWindow* w = EditWindowAt(m, m->EWnd); w && w->hWndFrame) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
}

// Maximize and restore first write the wanted state into the stored positions, apply it with
// RestoreMainPos, and then still pass the command to the saved procedure. Close is the exception
// and ends here.
MRESULT OnSysCommand(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const LONG slot = m->MainWnd;
    switch (SHORT1FROMMP(mp1)) {
    case SC_MAXIMIZE: {
        // Desktop updates stay locked while the window is moved and its edit window activated. The
        // call with NULLHANDLE below must be reached on each path, or the screen stays frozen.
        WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
        auto& pos = AllDetached(m) ? Ini().mainPositions.Detached[slot] : Ini().mainPositions.Attached[slot];
        // A record already marked maximized keeps its other flags; otherwise the flags are
        // replaced as a whole, so an earlier restore or minimize flag does not survive beside
        // SWP_MAXIMIZE.
        if (!(pos.fl & SWP_MAXIMIZE)) pos.fl = SWP_MAXIMIZE | SWP_SHOW | SWP_ZORDER;
        RestoreMainPos(m, slot, TRUE);
        WinInvalidateRect(m->hWndClient, nullptr, TRUE);
        ActivateCurrentEdit(m);
        WinLockWindowUpdate(HWND_DESKTOP, NULLHANDLE);
        break;
    }
    // Posting lets this message finish before the closing starts. Returning 0 keeps the saved
    // procedure from handling the close a second time.
    case SC_CLOSE: WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); return 0;
    case SC_RESTORE:
        if (slot < kEditorSlots) {
            WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
            // Both records are switched, unlike in SC_MAXIMIZE, so the window is no longer marked
            // maximized in the other state when its edit windows are later attached or detached.
            for (auto* pos : {&Ini().mainPositions.Attached[slot], &Ini().mainPositions.Detached[slot]})
                if (!(pos->fl & SWP_RESTORE)) pos->fl = SWP_RESTORE | SWP_SHOW | SWP_ZORDER;
            RestoreMainPos(m, slot, TRUE);
            WinInvalidateRect(m->hWndClient, nullptr, TRUE);
            if (EditWindow* w = EditWindowAt(m, m->EWnd)) {
                ActivateCurrentEdit(m);
                WinInvalidateRect(w->hWndClient, nullptr, TRUE);
            }
            WinLockWindowUpdate(HWND_DESKTOP, NULLHANDLE);
        }
        break;
    default: break;
    }
    return Saved(m, hwnd, WM_SYSCOMMAND, mp1, mp2);
}

MRESULT OnPresParamChanged(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Changes that arrive while the window is sized or loaded are not stored. A new font can
    // change the height of the status text, so that is measured again; the layout picks it up at
    // the next WM_FORMATFRAME.
    if (m->PresParamsOn && !m->Sizing && !m->Loading) {
        SavePresParams(m);
        if (m->StatusWnd) StatusLineHeight(m);
    }
    return Saved(m, hwnd, WM_PRESPARAMCHANGED, mp1, mp2);
}

// The saved procedure fills the SWP array for the standard controls and returns their count.
// FormatMainFrameControls then inserts the two bars and shrinks the client, and the larger count
// goes back to the caller.
MRESULT OnFormatFrame(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MRESULT r = Saved(m, hwnd, WM_FORMATFRAME, mp1, mp2);
    LONG count = SHORT1FROMMR(r);
    auto* swps = static_cast<PSWP>(mp1);
    if (!m->hWndFrame || !m->hWndClient || !swps || count <= 0) return r;
    if (m->StatusWnd) StatusLineHeight(m);
    LONG n = FormatMainFrameControls(m, swps, count);
    // Posted rather than sent, so it is handled only after this formatting has returned and the
    // new positions can be applied.
    if (m->hMenuCurrent && AllDetached(m)) WinPostMsg(m->hWndClient, WM_QP_STACKMAIN, MPVOID, MPVOID);
    return MRFROMSHORT(n);
}

MRESULT OnTrackFrame(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // TF_MOVE is all four edge bits together. A full set therefore means the window is being
    // moved, and a smaller nonempty set means that a border or corner is dragged.
    const USHORT track = SHORT1FROMMP(mp1) & TF_MOVE;
    const bool vertical = (track & (TF_TOP | TF_BOTTOM)) != 0;
    const bool border = track != 0 && track != TF_MOVE;
    if (border) {
        const bool maximized = IsMaximized(hwnd);
        // A maximized window refuses any border drag. A window with all edit windows detached
        // refuses those that touch the top or bottom, corners included, because its height is
        // pinned; its left and right borders still work.
        if ((vertical && (AllDetached(m) || maximized)) || (!vertical && maximized)) {
            WinSetActiveWindow(HWND_DESKTOP, hwnd);
            return 0;
        }
    }
    return Saved(m, hwnd, WM_TRACKFRAME, mp1, mp2);
}

MRESULT OnQueryTrackInfo(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    MRESULT r = Saved(m, hwnd, WM_QUERYTRACKINFO, mp1, mp2);
    auto* info = static_cast<PTRACKINFO>(mp2);
    // As in OnAdjustWindowPos, Attaching lifts the limits, since the window has to leave its
    // pinned height then.
    if (info && m->MainWnd < kEditorSlots && MainWndAllocated[m->MainWnd] && !m->Attaching) {
        info->ptlMinTrackSize = POINTL{638, m->BarHeight};
        if (AllDetached(m) && IsMaximized(hwnd)) info->ptlMaxTrackSize.y = m->BarHeight;
    }
    return r;
}

// This count sizes the array that WM_FORMATFRAME fills. It must test the same two handles as
// FormatMainFrameControls, or the added entries would run past the end of the array.
MRESULT OnQueryFrameCtlCount(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    LONG n = SHORT1FROMMR(Saved(m, hwnd, WM_QUERYFRAMECTLCOUNT, mp1, mp2));
    if (m->hWndStatus) ++n;
    if (m->hWndTool) ++n;
    return MRFROMSHORT(n);
}

MRESULT OnFrameChar(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    // Key releases, lone modifier keys and keys during closing never become commands.
    if ((fs & KC_KEYUP) || m->Closing || IsLoneModifier(mp1, mp2)) return Saved(m, hwnd, WM_CHAR, mp1, mp2);
    EditWindow* current = EditWindowAt(m, m->EWnd);
    // Esc clears the loading flag of every buffer in this window and brings the focus back, then
    // still goes through the key translation below, so a command bound to it runs too.
    if ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
        for (LONG i = 0; i < kBuffersPerMain; ++i)
            if (EditBuffer* b = BufferAt(m, i)) b->LoadingFile = 0;
        EscapeToEditWindow(m);
    }
    LONG key = 0, ch = 0;
    LONG command = TranslateKey(m, current, mp1, mp2, &key, &ch);
    // The key may be the start of a longer key sequence, so nothing is run until the next key
    // decides.
    if (command == -1 && quillpad::Keys().SequencePending()) return Saved(m, hwnd, WM_CHAR, mp1, mp2);
    // Alt with a letter that no key binds is the menu's mnemonic, never text.
    if (command == -1 && (fs & KC_ALT) && (fs & KC_CHAR) && !(fs & KC_CTRL)) return Saved(m, hwnd, WM_CHAR, mp1, mp2);
    EditCursor* cur = current ? m->EditCursors[m->EWnd] : nullptr;
    // Commands above 900 work on the window and run without a cursor. Everything else, including
    // -1 with only a key or character, needs the cursor of a current edit window.
    if (command > 900 || cur) RunCommand(m, cur, command, key, ch);
    return Saved(m, hwnd, WM_CHAR, mp1, mp2);
}

}  // namespace

// The toolbar and the status line are frame controls: they take the top
// and the bottom (or the top, below the toolbar) of the client's place.
LONG FormatMainFrameControls(MainWindow* m, PSWP swps, LONG count) {
    LONG clientAt = -1, menuAt = -1;
    // The search stops at the client, so a menu entry is noticed only when it stands before the
    // client's entry.
    for (LONG i = 0; i < count; ++i) {
        if (m->hMenuCurrent && swps[i].hwnd == m->hMenuCurrent) menuAt = i;
        if (swps[i].hwnd == m->hWndClient) {
            clientAt = i;
            break;
        }
    }
    if (clientAt < 0) return count;
    // A copy is needed because the entries from clientAt on are overwritten below.
    SWP client = swps[clientAt];
    const LONG toolH = m->hWndTool ? m->ToolHeight : 0;
    const LONG statusH = m->hWndStatus ? m->StatusHeight : 0;
    // With the client at y 4 and height 500, a toolbar of 40 and a status line of 30, ToolY is
    // 464. A status line at the bottom gets y 4 and the client y 34; one at the top gets y 434 and
    // the client stays at 4. The client's height is 430 either way.
    m->ToolY = client.y + client.cy - toolH;
    m->StatusY = m->StatusBottom ? client.y : m->ToolY - statusH;
    SWP placed = client;
    placed.y = client.y + (m->StatusBottom ? statusH : 0);
    placed.cy = std::max<LONG>(0, client.cy - toolH - statusH);
    m->ClientRect[0] = 0;
    m->ClientRect[1] = 0;
    m->ClientRect[2] = client.cx;
    m->ClientRect[3] = placed.cy;
    // A menu bar that wraps to another number of rows changes the pinned height, so BarHeight and
    // the stored detached position follow it here. BarHeight is the height of the whole frame with
    // no client area left.
    if (menuAt >= 0 && swps[menuAt].cy != m->MenuHeight) {
        m->MenuHeight = swps[menuAt].cy;
        m->BarHeight = m->cyTitleBar + m->MenuHeight + m->ToolHeight + m->StatusHeight + 2 * m->cySizeBorder;
        Ini().mainPositions.Detached[m->MainWnd].cy = m->BarHeight;
        swps[menuAt].fl |= SWP_SIZE | SWP_MOVE | SWP_SHOW;
    }
    // The entries after the client's move up behind the two bars.
    std::vector<SWP> rest(swps + clientAt + 1, swps + count);
    // With 5 entries, the client at 3 and both bars present, the toolbar goes to 3, the status
    // line to 4, the client to 5 and the last entry to 6, and 7 is returned.
    LONG n = clientAt;
    // The SWP fields begin with fl, cy, cx, y, x, so height comes before width and y before x.
    if (m->hWndTool)
        swps[n++] = SWP{SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW, toolH, client.cx, m->ToolY, client.x, HWND_TOP,
                        m->hWndTool, 0, 0};
    if (m->hWndStatus)
        swps[n++] = SWP{SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW, statusH, client.cx, m->StatusY, client.x,
                        HWND_TOP, m->hWndStatus, 0, 0};
    placed.fl |= SWP_SIZE | SWP_MOVE;
    placed.hwndInsertBehind = m->hWndStatus ? m->hWndStatus : HWND_TOP;
    swps[n++] = placed;
    for (const SWP& s : rest) swps[n++] = s;
    return n;
}

// Messages without a case of their own go to the saved procedure unchanged. The handlers may index
// per-slot tables because the slot has been checked before the switch.
MRESULT MainWindowObject::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (MainWnd < 0 || MainWnd >= kMainWindowSlots || !MainWndAllocated[MainWnd]) {
        // Still being made: the frame's own procedure answers.
        return Saved(this, hwnd, msg, mp1, mp2);
    }
    if (!SavedFrameProc) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_ADJUSTWINDOWPOS: return OnAdjustWindowPos(this, hwnd, mp1, mp2);
    case WM_SYSCOMMAND: return OnSysCommand(this, hwnd, mp1, mp2);
    case WM_PRESPARAMCHANGED: return OnPresParamChanged(this, hwnd, mp1, mp2);
    case WM_FORMATFRAME: return OnFormatFrame(this, hwnd, mp1, mp2);
    case WM_TRACKFRAME: return OnTrackFrame(this, hwnd, mp1, mp2);
    case WM_QUERYTRACKINFO: return OnQueryTrackInfo(this, hwnd, mp1, mp2);
    case WM_QUERYFRAMECTLCOUNT: return OnQueryFrameCtlCount(this, hwnd, mp1, mp2);
    case WM_CHAR: return OnFrameChar(this, hwnd, mp1, mp2);
    case WM_HELP:
        if (!HelpActive()) InitHelp(hWndClient);  // F1 while help is not ready
        return Saved(this, hwnd, msg, mp1, mp2);
    // Zero answers DM_DRAGOVER with DOR_NODROP, so the frame itself accepts no drop.
    case DM_DRAGLEAVE:
    case DM_DRAGOVER: return 0;
    // These messages reach the frame but belong to the client, so they are handed over with the
    // client's handle.
    case WM_QP_AUTOSAVE:
    case WM_QP_FINDCOLLECTOR:
    case WM_QP_COLLECTORUPDATE: return ClientProc(hWndClient, msg, mp1, mp2);
    default: return Saved(this, hwnd, msg, mp1, mp2);
    }
}
