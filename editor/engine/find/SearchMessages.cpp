/*
 * Carries out, on the window side, what the find and replace threads report to an edit window.
 * Each handler first resolves the window to its main window, cursor and view through PartsOf and
 * returns at once when one of them is missing. OnReplaceQuery runs before each question and
 * OnReplaceEnded after a run that matched, while OnSearchEnded closes a search and may pass a Find
 * All on to the Collector.
 */
#include "editor/engine/find/SearchMessages.h"

#include <atomic>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace qp {
namespace {

std::atomic<HMODULE> gDialogModule{NULLHANDLE};

struct Parts {
    MainWindow* main = nullptr;
    EditCursor* cur = nullptr;
    TextView* view = nullptr;
};

// The objects behind an edit window, all found or none.
Parts PartsOf(EditWindow* wnd) {
    Parts p;
    MainWindow* main = wnd ? MainWindowAt(wnd->MainWnd) : nullptr;
    // A window that its main window does not list under the window's own index yields empty Parts.
    if (!main || EditWindowAt(main, wnd->EWnd) != wnd) return p;
    p.main = main;
    p.cur = main->EditCursors[wnd->EWnd];
    p.view = main->TextViews[wnd->EWnd];
    if (!p.cur || !p.view) p = Parts{};
    return p;
}

} // namespace

void SetSearchDialogModule(HMODULE module) { gDialogModule = module; }
HMODULE SearchDialogModule() { return gDialogModule; }

void OnSearchEnded(EditWindow* wnd) {
    Parts p = PartsOf(wnd);
    if (!p.cur) return;
    p.cur->SearchRunning = 0;
    if (Windows().PositionCursor(wnd)) Windows().ShowEditCursor(wnd, 1);
    Windows().SetScrollPositions(wnd);
    FindSettings& s = FindOptions();
    // Reading and clearing in one step keeps a second end message from filling the Collector again
    // for the same Find All.
    if (!std::atomic_ref<int32_t>(s.FindAll).exchange(0)) return;
    EditBuffer* buf = BufferOf(p.cur);
    if (buf && !buf->ViewWrap && !buf->WndWrap && std::atomic_ref<int32_t>(s.FoundAllCount).load() != 0 &&
        p.main->hWndClient)
        WinPostMsg(p.main->hWndClient, kCollectorUpdate, MPFROMLONG(wnd->EWnd), MPVOID);
}

void OnReplaceQuery(EditWindow* wnd, const char* title) {
    Parts p = PartsOf(wnd);
    if (!p.cur || !wnd->hWndClient) return;
    ScrollToCursor(p.cur, 0, 1, 0);
    Windows().UpdateStatusFields(p.main);
    HWND query = Finds().ReplaceQueryWnd;
    // A query window left from an earlier question is used again; only a missing or dead handle
    // loads the template.
    if (!query || !WinIsWindow(0, query)) {
        query = WinLoadDlg(wnd->hWndClient, wnd->hWndClient, ReplaceQueryDlgProc, SearchDialogModule(),
                           kReplaceQueryDialog, nullptr);
        if (!query) return;
    }
    if (title) WinSetWindowText(query, title);
    PlaceDialogNearCursor(p.cur, query, wnd->MainWnd, wnd->EWnd);
    if (!WinIsWindowVisible(query)) WinShowWindow(query, TRUE);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Focus on a control inside the dialog counts as focus on the dialog and stays where it is.
    if (focus != query && !WinIsChild(focus, query)) WinSetFocus(HWND_DESKTOP, query);
    p.cur->SearchRunning = 0;
}

void OnReplaceEnded(EditWindow* wnd) {
    Parts p = PartsOf(wnd);
    if (!p.cur) return;
    GoToOffset(p.cur, p.cur->CursorOffset, 1, 1);
    Windows().RepaintView(p.view, 1);
    if (wnd->hWndClient && WinQueryFocus(HWND_DESKTOP) != wnd->hWndClient && wnd->hWndFrame)
        WinSetActiveWindow(HWND_DESKTOP, wnd->hWndFrame);
}

} // namespace qp
