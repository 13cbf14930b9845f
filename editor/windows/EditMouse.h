// The mouse side of an edit window's client: stream blocks with button 1
// and column blocks with button 2, the auto-scroll timer while a selection
// leaves the window, Shift+click blocks, the double-click table, the chord,
// ruler and margin drags, and text drags between edit windows through a
// work file in the user's own temporary folder.
#pragma once
#include <string>
#include "editor/records/EditWindow.h"

constexpr ULONG kAutoScrollTimer = 1;

// The column boundary nearest to a pointer x (-1 left of the text, 0 at the
// left margin), for a view with that cell width and left margin.
LONG ClickColumn(LONG x, LONG cellCx, LONG leftMargin);

// The client's mouse and drag messages; null result when not handled here.
bool IsEditMouseMessage(ULONG msg);
MRESULT OnEditMouse(EditWindow* wnd, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The folder for the drag work file: this process's own folder inside a
// folder of this user only (both 0700, no link), made when missing; empty
// when none can be had.
std::string DragWorkFolder();
// Removes this process's work folder (and a work file left in it) at the
// editor's end.
void RemoveDragWorkFolder();
// The work file's full name (drive form) in that folder, empty without one.
std::string DragWorkFile();
