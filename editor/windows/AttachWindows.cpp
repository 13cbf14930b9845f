// Moving edit windows between the main client and the desktop. The flags
// always follow the frame's real parent: a frame on the desktop is
// Detached (object and table) and counted by the main window.
#include <algorithm>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/WindowArrange.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"

using quillpad::Ini;

namespace {

// A null window or one without a frame gives false, so callers can pass a lookup result straight
// in.
bool OnDesktop(const EditWindow* w) { return w && w->hWndFrame && WinQueryWindow(w->hWndFrame, QW_PARENT) == HWND_DESKTOP; }

// A main window with no edit windows does not count as all detached. The answer rests on the
// stored count, so it is current only after Recount.
bool AllDetached(const MainWindow* m) { return m->EWndCount > 0 && m->Detached == m->EWndCount; }

// While files load the main window is not repositioned, except when just one file is loading.
bool LoadingAllowsBar(const MainWindow* m) {
    const Main* main = MainObject();
    return !m->Loading || (main && main->LoadingOneFile);
}

// Counts the frames on the desktop again: the main window's count is the
// truth of the frames, whatever a failed step left behind.
void Recount(MainWindow* m) {
    LONG n = 0;
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (EditWindow* w = EditWindowAt(m, i)) {
            // Only slots with a window are written; marks set for empty slots in the table survive
            // a recount.
            w->Detached = OnDesktop(w);
            Ini().editPositions.Detached[i] = w->Detached;
            n += w->Detached;
        }
    m->Detached = std::min<LONG>(n, kEditWindowsPerMain);
}

void FocusClient(HWND client) {
    if (client && WinQueryFocus(HWND_DESKTOP) != client) WinSetFocus(HWND_DESKTOP, client);
}

}  // namespace

// Does nothing for a frame that is already inside the client. With quiet set, focus, title and the
// main window's Attaching flag are left to the caller, as AttachAllEditWindows needs for its loop.
void AttachEditWindow(MainWindow* m, LONG i, BOOL quiet) {
    EditWindow* w = EditWindowAt(m, i);
    if (!OnDesktop(w)) return;
    // Must be read before the move, since Recount below changes the count it depends on.
    const bool wasAll = AllDetached(m);
    if (!quiet && WinQueryActiveWindow(HWND_DESKTOP) != m->hWndFrame) {
        WinSetWindowPos(m->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER);
        FocusClient(m->hWndClient);
    }
    // Ready stays 0 while the frame has its new parent but flags and menus do not match it yet.
    m->Ready = 0;
    m->Attaching = 1;
    w->Attaching = 1;
    // Hidden during the change of parent, so the frame does not flash at its old coordinates in
    // the new window.
    WinShowWindow(w->hWndFrame, FALSE);
    if (LoadingAllowsBar(m) && !quiet && wasAll && !(WinQueryWindowULong(m->hWndFrame, QWL_STYLE) & WS_MAXIMIZED))
        RestoreMainPos(m, m->MainWnd, TRUE);
    WinSetParent(w->hWndFrame, m->hWndClient, FALSE);
    DestroyEditMenus(w);
    auto& e = Ini().editPositions;
    e.AttachedPos[i].fl = SWP_RESTORE;
    e.Detached[i] = 0;
    w->Detached = 0;
    m->Ready = 1;
    // One window placed inside ends the all-detached state of this main window.
    if (PlaceEditWindowAt(m, i, TRUE)) Ini().mainPositions.DetachAll[m->MainWnd] = 0;
    else
        // The frame is inside the client now: it fills it.
        WinSetWindowPos(w->hWndFrame, HWND_TOP, m->ClientRect[0], m->ClientRect[1], m->ClientRect[2],
                        m->ClientRect[3], SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE);
    w->Attaching = 0;
    Recount(m);
    m->hMenuPrepared = 0;
    // The handle is forgotten only if the entry was really removed, so a failed removal can be
    // tried again.
    if (w->hSwitch && WinRemoveSwitchEntry(w->hSwitch) == 0) w->hSwitch = 0;
    if (!WinIsWindowVisible(w->hWndFrame)) WinShowWindow(w->hWndFrame, TRUE);
    if (quiet) return;
    FocusClient(w->hWndClient);
    m->Attaching = 0;
    SetMainTitle(m, nullptr);
}

// Brings every edit window back into the main window. The single moves are quiet; title, focus and
// menu state are set once at the end.
LONG AttachAllEditWindows(MainWindow* m) {
    const LONG slot = m->MainWnd;
    auto& pos = Ini().mainPositions;
    m->Restoring = 1;
    m->Attaching = 1;
    // Cleared before RestoreMainPos, so that the main window is no longer marked as having all its
    // windows detached when it is placed.
    pos.DetachAll[slot] = 0;
    RestoreMainPos(m, slot, TRUE);
    if (WinQueryActiveWindow(HWND_DESKTOP) != m->hWndFrame) {
        WinSetWindowPos(m->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE | SWP_ZORDER);
        FocusClient(m->hWndClient);
    }
    if (m->EWndCount == 1) {
        if (OnDesktop(EditWindowAt(m, m->EWnd))) AttachEditWindow(m, m->EWnd, TRUE);
    } else {
        for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i) {
            EditWindow* w = EditWindowAt(m, i);
            if (!w) {
                // Empty slots are marked attached too, so the table agrees with AttachAll for the
                // whole main window.
                Ini().editPositions.Detached[i] = 0;
                continue;
            }
            if (OnDesktop(w)) AttachEditWindow(m, i, TRUE);
            if (!WinIsWindowVisible(w->hWndFrame)) WinShowWindow(w->hWndFrame, TRUE);
        }
    }
    m->Attaching = 0;
    pos.DetachAll[slot] = 0;
    pos.AttachAll[slot] = 1;
    Recount(m);
    SetMainTitle(m, nullptr);
    m->hMenuPrepared = 0;
    m->Ready = 1;
    m->Restoring = 0;
    if (EditWindow* w = EditWindowAt(m, m->EWnd); w && WinQueryFocus(HWND_DESKTOP) != w->hWndClient)
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    return 1;
}

// The counterpart of AttachEditWindow; it also refuses main windows outside the editor slots,
// which have no entry in the position tables used here.
void DetachEditWindow(MainWindow* m, LONG i, BOOL quiet) {
    EditWindow* w = EditWindowAt(m, i);
    if (m->MainWnd >= kEditorSlots || !w || !w->hWndFrame || OnDesktop(w)) return;
    if (!quiet && WinQueryActiveWindow(HWND_DESKTOP) == m->hWndFrame) FocusClient(m->hWndClient);
    const LONG slot = m->MainWnd;
    auto& pos = Ini().mainPositions;
    // DetachAllEditWindows sets DetachAll before its loop, so its calls count as already all
    // detached.
    const bool wasAll = AllDetached(m) || pos.DetachAll[slot];
    // The position is saved before anything moves, and not when all windows are marked detached,
    // so the saved place stays that of a main window with contents.
    if (!m->Loading && !quiet && !pos.DetachAll[slot]) SaveMainPos(m);
    m->Attaching = 0;
    w->Detaching = 1;
    ShowEditCursor(w, FALSE);
    m->Ready = 0;
    WinShowWindow(w->hWndFrame, FALSE);
    WinSetParent(w->hWndFrame, HWND_DESKTOP, FALSE);
    w->Detached = 1;
    // Menus are loaded only once the frame is on the desktop; attaching destroys them again.
    LoadEditMenus(w);
    m->Ready = 1;
    Ini().editPositions.Detached[i] = 1;
    PlaceEditWindowAt(m, i, !m->Starting);
    w->Detaching = 0;
    pos.AttachAll[slot] = 0;
    Recount(m);
    AddEditSwitchEntry(w);
    // True only when this call detached the last window inside: with three windows and two
    // outside, the count goes from 2 to 3 and the main window is placed anew.
    if (LoadingAllowsBar(m) && !quiet && AllDetached(m) && !wasAll) {
        RestoreMainPos(m, slot, TRUE);
        SetMainTitle(m, nullptr);
    }
    if (!quiet && !m->Starting) m->hMenuPrepared = 0;
    if (!WinIsWindowVisible(w->hWndFrame)) WinShowWindow(w->hWndFrame, TRUE);
    if (!m->Loading && !quiet && WinQueryFocus(HWND_DESKTOP) != w->hWndClient)
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    WinInvalidateRect(m->hWndClient, nullptr, TRUE);
}

void DetachAllEditWindows(MainWindow* m) {
    const LONG slot = m->MainWnd;
    if (slot >= kEditorSlots) return;
    auto& pos = Ini().mainPositions;
    SaveMainPos(m);
    m->Attaching = 0;
    // Set before the loop, because DetachEditWindow reads it; set again at the end.
    pos.DetachAll[slot] = 1;
    if (WinQueryActiveWindow(HWND_DESKTOP) == m->hWndFrame) FocusClient(m->hWndClient);
    if (m->EWndCount != 1)
        for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i) {
            // The active edit window is left for after the loop, when the others are already
            // outside.
            if (i == m->EWnd) continue;
            if (EditWindow* w = EditWindowAt(m, i)) {
                if (!OnDesktop(w)) DetachEditWindow(m, i, TRUE);
            } else {
                // An empty slot is marked as detached as well, in step with DetachAll; Recount
                // does not undo this.
                Ini().editPositions.Detached[i] = 1;
            }
        }
    if (EditWindow* w = EditWindowAt(m, m->EWnd); w && !OnDesktop(w)) DetachEditWindow(m, m->EWnd, TRUE);
    Recount(m);
    m->Ready = 1;
    pos.DetachAll[slot] = 1;
    pos.AttachAll[slot] = 0;
    RestoreMainPos(m, slot, TRUE);
    WinSetWindowPos(m->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    RefreshStatus(m, TRUE);
    SetMainTitle(m, nullptr);
    m->hMenuPrepared = 0;
    if (EditWindow* w = EditWindowAt(m, m->EWnd); w && WinQueryFocus(HWND_DESKTOP) != w->hWndClient)
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    // Comes last, since it places the main window relative to the active edit window, whose own
    // position must be settled by then.
    StackMainOnEditWindow(m, slot, m->EWnd);
}
