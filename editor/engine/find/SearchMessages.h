// The window messages of the find and replace threads and what the edit
// window and the main window do with them. The threads post and send them
// to the handles of the target's windows; the window procedures route them
// here (one call each) on the thread of the editor's windows:
//
//   edit client  kSearchEnded     OnSearchEnded(edit window)
//   edit client  kReplaceQuery    OnReplaceQuery(edit window, title in mp1)
//   edit client  kReplaceEnded    OnReplaceEnded(edit window)
//   main window  kFindCollector   the window side opens the Collector (slot
//                                 10) unless the current buffer wraps; it
//                                 answers 0 when the Collector will not open
//   main window  kCollectorUpdate the window side fills the Collector with
//                                 the marked lines of edit window mp1
//
// A window that closes while a search runs in it sets SearchAbort and waits
// on the search semaphore before it frees its cursor or buffer; a replace
// query open on it is destroyed with it, which answers Cancel.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/pmwin.h"
#include "editor/records/EditWindow.h"

namespace qp {

constexpr ULONG kSearchEnded = WM_USER + 804;       // posted or sent by FindThread, sent by ReplaceThread
constexpr ULONG kReplaceQuery = WM_USER + 805;      // sent by ReplaceThread before each question
constexpr ULONG kReplaceEnded = WM_USER + 806;      // sent by ReplaceThread when something matched
constexpr ULONG kFindCollector = WM_USER + 811;     // sent by FindThread to the main frame
constexpr ULONG kCollectorUpdate = WM_USER + 812;   // posted after a Find All, mp1 = edit window index

// The search ended: SearchRunning cleared, the PM cursor shown and placed
// again, the scroll positions set; after a Find All (cleared here) that
// counted something in a buffer without view or window wrap, the main
// window is told to fill the Collector (kCollectorUpdate). The window side
// checks its heap before it calls this.
void OnSearchEnded(EditWindow* wnd);
// Before a question of the replace thread: the cursor brought into view,
// the status fields updated, the query dialog (template 2800) made when
// there is none, given its title (when one is passed), placed beside the
// cursor row and shown with the focus.
// SearchRunning is cleared while the question is open, so that the text
// and the commands stay usable. When the dialog cannot be made the thread
// finds no query and takes that as Cancel.
void OnReplaceQuery(EditWindow* wnd, const char* title = nullptr);
// A replace run that matched ended: the cursor set again at its offset,
// the view repainted and the edit window activated.
void OnReplaceEnded(EditWindow* wnd);

// The module whose resources hold the query's template (the editor's;
// NULLHANDLE, the program's own, until set).
void SetSearchDialogModule(HMODULE module);
HMODULE SearchDialogModule();

} // namespace qp
