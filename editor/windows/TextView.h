// The view of one edit window: what the engine reads of the window side to
// know how much text fits and whether drawing is on.
#pragma once
#include <atomic>
#include "os2/types.h"

struct TextView {
    LONG mWnd = 0;                  // main window slot 0-11
    LONG eWnd = 0;                  // edit window index 0-19
    // 0: every drawing operation of the view does nothing. Worker threads and
    // macro replay switch it off and repaint once at the end.
    std::atomic<LONG> Drawing{1};
    LONG WholeScreen = 0;           // a full repaint replaces partial drawing
    LONG CellWidth = 8;             // pixels
    LONG CellHeight = 14;           // pixels
    LONG VisibleRows = 25;
    LONG VisibleColumns = 80;
    ULONG CodePage = 850;           // code page of the view
};
