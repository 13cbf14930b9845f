// Arranging a main window's edit windows (Full Stack, Stack, Cascade, Tile,
// Minimize, Restore/Unrestore) and the editor's main windows among
// themselves (Cascade, Stack), and moving edit windows between the main
// client (attached) and the desktop (detached).
//
// The arrangement kinds, in the order of MainWindow::ArrangeKind; the last
// one applied is 1, the others 0.
#pragma once
#include "editor/records/MainWindow.h"

enum ArrangeKindIndex { kArrangedFullStack, kArrangedStack, kArrangedCascade, kArrangedMinimize, kArrangedTile };

// The area the edit windows are arranged in: the client, or with every
// edit window detached the place the attached main window would cover
// below its bar. x, y, width, height.
struct ArrangeArea {
    LONG x = 0, y = 0, cx = 0, cy = 0;
};
ArrangeArea ArrangementArea(MainWindow* main);

void FullStackEditWindows(MainWindow* main);
void StackEditWindows(MainWindow* main);
void CascadeEditWindows(MainWindow* main);
// A grid of TileRows x TileColumns, shrunk (columns first) to the windows.
void TileEditWindows(MainWindow* main);
void MinimizeEditWindows(MainWindow* main);
void ToggleRestoreEditWindows(MainWindow* main);
void CascadeMainWindows(MainWindow* main);
void StackMainWindows(MainWindow* main);

// The tile grid actually used for `count` windows and a wanted grid.
void TileGrid(LONG count, LONG* rows, LONG* columns);

// Attaching and detaching keep one rule: a frame on the desktop is marked
// Detached in its object and in the editor-wide table, and the main window
// counts such frames. `quiet` skips activation and the bar step (the All
// forms and callers that attach before closing).
void AttachEditWindow(MainWindow* main, LONG eWnd, BOOL quiet);
LONG AttachAllEditWindows(MainWindow* main);
void DetachEditWindow(MainWindow* main, LONG eWnd, BOOL quiet);
void DetachAllEditWindows(MainWindow* main);
