// One edit window as the engine sees it: its place in the main window, its
// client size and the per-window edit options.
#pragma once
#include "os2/types.h"

// The edit switches of one edit window (insert mode, indentation, blocking,
// wrapping), set from the options of the file it shows.
struct EditOptions {
    LONG InsertMode = 1;            // 1 insert, 0 overwrite
    LONG AutoIndent = 1;
    LONG ColumnBlocking = 0;        // 1 column blocks, 0 line blocks
    LONG PersistentBlocking = 0;
    LONG WordWrap = 0;
    LONG ViewWrap = 0;
    LONG RightMargin = 78;          // wrap column
};

struct EditWindow {
    HWND hwndFrame = 0;
    HWND hwndClient = 0;
    LONG mWnd = 0;                  // main window slot
    LONG eWnd = 0;                  // edit window index
    LONG eBuf = 20;                 // buffer shown, 20 = none
    LONG ClientWidth = 640;         // pixels
    LONG ClientHeight = 350;        // pixels
    LONG Detached = 0;
    LONG Persistent = 0;
    LONG Relayout = 0;
    LONG BeingClosed = 0;
    LONG NoHints = 0;               // suppresses status hints
    LONG MarkByClick = 0;           // line marking mode of the pointer
    LONG MarkByDrag = 0;
    LONG PendingGoToLine = 0;
    LONG LiteralChar = 0;
    HWND hwndHScroll = 0;
    EditOptions Options;
};
