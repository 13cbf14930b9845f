// Where main windows and edit windows stand: the first layout of a main
// window, putting it back at its place, and the saved positions. The
// arranging, attaching and detaching operations build on these.
#pragma once
#include "editor/records/MainWindow.h"

// The first size and place of a main window (slots 0-9 and 11), shown,
// LaidOut set and hevLayout posted. Returns 1.
LONG InitMainLayout(MainWindow* main, LONG eWnd);
// Puts the main window of `slot` at its saved place; 0 when nothing was done.
LONG RestoreMainPos(MainWindow* main, LONG slot, BOOL onTop);
// Saves the main window's position when it is laid out and not being moved.
void SaveMainPos(MainWindow* main);
// Saves an edit window's frame position.
void SaveEditWindowPos(MainWindow* main, LONG eWnd);
// Puts an edit window at its saved place; 0 when nothing was placed.
LONG PlaceEditWindowAt(MainWindow* main, LONG eWnd, BOOL onTop);
void RaiseEditWindow(MainWindow* main, LONG eWnd);
// Puts an unusable saved place of a detached edit window (too small, off
// the screen, flags without meaning) back to its default.
void CheckEditWindowPos(MainWindow* main, LONG eWnd);
void StackMainOnEditWindow(MainWindow* main, LONG slot, LONG eWnd);

// Set while a main frame is being moved onto a detached edit window.
extern LONG StackingMain;
