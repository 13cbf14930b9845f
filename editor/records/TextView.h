// The display state of one edit window: its character cell, the rows and
// columns that fit, the code page in use and the drawing switch. Layout,
// cursor placement and painting compute with it; the engine reads it to
// know how much text is on screen.
#pragma once
#include <atomic>
#include "os2/types.h"

// Per-view state that the painter keeps between drawing passes; defined
// and owned by the painting code.
struct ViewPaintState;

struct TextView {
    LONG MainWnd = 0;               // slot of the main window
    LONG EWnd = 0;                  // edit window index
    LONG EBuf = 20;                 // buffer index shown, 20 none
    LONG FontOk = 0;                // the font was measured
    // 0: every drawing operation of the view does nothing. Worker threads
    // and macro replay switch it off and repaint once at the end.
    std::atomic<LONG> Drawing{1};
    // The next row draw repaints the whole view; set by the executors,
    // cleared by the row painter.
    std::atomic<LONG> FullRedraw{0};
    LONG CodePageForced = 0;        // the user chose the display code page; the file's is ignored
    std::atomic<USHORT> EACodePage{0};  // from the file's ".CODEPAGE" EA, 0 none; written by the load thread
    LONG CellCy = 0;                // character cell height in pixels
    LONG Descender = 0;             // pixels below the baseline
    LONG CellCx = 0;                // character cell width in pixels
    LONG Rows = 0;                  // visible rows
    LONG Cols = 0;                  // visible columns
    LONG CodePage = 0;              // code page in use (the code page setting at construction)

    // Ours.
    LONG FontLcid = 1;              // local identifier of the editor font in a presentation space
    ViewPaintState* PaintState = nullptr;  // the painter's; freed by it when the view goes
};
