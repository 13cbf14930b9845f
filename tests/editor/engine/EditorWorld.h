// Main window 0 with one edit window on buffer 0, entered in the editor's
// tables as the window code would: the engine's tests and benchmarks drive
// it with no window made. Cells of 8 x 14 pixels; rows and columns as given.
#pragma once
#include "editor/engine/EngineContext.h"

struct EditorWorld {
    MainWindow main;
    EditWindow window;
    TextView view;
    EditCursor cursor;
    EditBuffer buffer;

    EditorWorld(LONG rows, LONG cols) {
        MainWnds[0] = &main;
        MainWndAllocated[0] = 1;
        main.EditWnds[0] = &window;
        main.TextViews[0] = &view;
        main.EditCursors[0] = &cursor;
        main.EWndAllocated[0] = 1;
        main.EditBuffers[0] = &buffer;
        main.BufAllocated[0] = 1;
        cursor.eBuf = 0;
        view.Rows = rows;
        view.Cols = cols;
        view.CellCx = 8;
        view.CellCy = 14;
    }
    ~EditorWorld() {
        MainWndAllocated[0] = 0;
        MainWnds[0] = nullptr;
    }
    EditorWorld(const EditorWorld&) = delete;
    EditorWorld& operator=(const EditorWorld&) = delete;
};
