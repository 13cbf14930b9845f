// One more edit window for a test world: its window, view, cursor, buffer
// and hex view, entered into a main window's tables as the window code
// does (a 640 x 350 client of 8 x 14 cells).
#pragma once
#include <memory>
#include "editor/engine/EngineContext.h"
#include "editor/engine/TextStore.h"

struct Pane {
    EditWindow wnd;
    TextView view;
    EditCursor cur;
    std::unique_ptr<EditBuffer> buf = std::make_unique<EditBuffer>();
    HexView hex;

    // Enters the pane as edit window eWnd of the main window showing buffer
    // eBuf, which becomes this pane's buffer unless the index is taken
    // (then the pane shows the buffer there). The buffer starts empty.
    void Enter(MainWindow& main, LONG eWnd, LONG eBuf) {
        const LONG slot = main.MainWnd;
        wnd.MainWnd = view.MainWnd = cur.mWnd = hex.mWnd = slot;
        wnd.EWnd = view.EWnd = cur.eWnd = eWnd;
        wnd.EBuf = view.EBuf = cur.eBuf = eBuf;
        view.CellCx = 8;
        view.CellCy = 14;
        view.Rows = 25;
        view.Cols = 80;
        wnd.ClientCx = 640;
        wnd.ClientCy = 350;
        main.EditWnds[eWnd] = &wnd;
        main.TextViews[eWnd] = &view;
        main.EditCursors[eWnd] = &cur;
        main.HexViews[eWnd] = &hex;
        main.EWndAllocated[eWnd] = 1;
        ++main.EWndCount;
        if (!main.BufAllocated[eBuf]) {
            buf->mWnd = slot;
            buf->eWnd = eWnd;
            ResetBufferText(buf.get());
            main.EditBuffers[eBuf] = buf.get();
            main.BufAllocated[eBuf] = 1;
            ++main.BufCount;
        }
        ResetEditCursor(&cur);
    }
    // The buffer the pane shows.
    EditBuffer* Shown() const { return BufferAt(MainWindowAt(cur.mWnd), cur.eBuf); }
};
