// The parts of the multi-line entry field's window that its message,
// key and mouse handlers share. All run on the window's own thread.
#pragma once
#include "os2/dialogs/MleState.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include <string>

namespace os2::dlg {

// Who makes a change: it decides the undo record, where the cursor goes
// and whether the text limit beeps.
enum class MleEditKind {
    Typed,     // a key: merges with the typing before it, beeps at the limit
    Inserted,  // paste, MLM_INSERT: the cursor goes behind the new text
    Program,   // MLM_DELETE, MLM_IMPORT, MLM_SEARCH: the selection moves with the text
    Whole,     // the window text: as Program, but the text stays whole beyond the limit
    Undo,      // MLM_UNDO: no new undo record; what it brings back stays whole
};

// The field's record, or null once it is destroyed.
MleState* FindMle(HWND h);
void NotifyMle(HWND h, USHORT code);
// The rectangle the text is drawn in (inside border and scroll bars).
RECTL MleTextArea(HWND h, const MleState& st);
size_t MleRows(HWND h, const MleState& st);
// Takes the font's widths and the wrap width again and lays the text out.
void MleMeasure(HWND h, MleState& st);
void MleScrollToCursor(HWND h, MleState& st);
void MleUpdateScrollBars(HWND h, MleState& st);
void MlePlaceCursor(HWND h, MleState& st);
// Repaints (unless refresh is off), first bringing the cursor into view.
void MleRefresh(HWND h, MleState& st, bool toCursor);
// Replaces count characters at pos, held to the text limit (MLN_OVERFLOW
// when cut). Sends MLN_CHANGE; false when nothing changed.
bool MleEdit(HWND h, MleState& st, size_t pos, size_t count, std::string insert, MleEditKind kind);
bool MleReplaceSelection(HWND h, MleState& st, const std::string& insert, MleEditKind kind);
void MleSelect(HWND h, MleState& st, size_t anchor, size_t cursor, bool keepColumn = false);
bool MleCopy(HWND h, MleState& st);
bool MlePaste(HWND h, MleState& st);
bool MleUndoLast(HWND h, MleState& st);
void MleScrollTo(HWND h, MleState& st, size_t top, LONG x);

MRESULT MleOnChar(HWND h, MleState& st, MPARAM mp1, MPARAM mp2);
MRESULT MleOnMouse(HWND h, MleState& st, ULONG msg, MPARAM mp1, MPARAM mp2);
// The MLM_ messages and window parameters; others go to WinDefWindowProc.
MRESULT MleOnMessage(HWND h, MleState& st, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace os2::dlg
