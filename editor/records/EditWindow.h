// One edit window: a child frame inside its main window's client (or a
// top-level frame when detached) that shows one buffer of that main
// window. Its state records the mouse, key, layout and close states of its
// client; the edit switches of its index are in EditOptions.
#pragma once
#include "editor/records/EditOptions.h"
#include "editor/records/WindowObject.h"

constexpr int kEditPopupMenus = 7;

struct EditWindow : WindowObject {
    LONG MainWnd = 0;               // slot of the owning main window
    LONG EWnd = 0;                  // own edit window index
    LONG EBuf = 20;                 // buffer index shown, 20 none
    LONG ClassRegistered = 0;
    LONG Placed = 0;                // placed once
    LONG Persistent = 0;            // files opened later do not replace its buffer ('P')
    LONG Button1Down = 0, Button2Down = 0, ColumnDrag = 0, MarginDrag = 0, RulerDrag = 0, KeepBlock = 0;
    LONG ColumnBlockMade = 0, DragSource = 0, DropDone = 0;
    LONG Created = 0;               // frame created and subclassed
    LONG Creating = 0;              // during the frame creation
    LONG Attaching = 0, Detaching = 0;
    LONG Detached = 0;              // the window is top-level
    LONG RestoringPos = 0;          // around the placement a restore triggers
    LONG Resizing = 0, LayingOut = 0;
    LONG Closing = 0;               // being closed
    LONG Destroying = 0;            // being destroyed
    LONG SyncScroll = 0;            // takes part in synchronized scrolling ('S')
    LONG ScrollBarActive = 0;       // a scroll-bar message scrolls it: the partner follows the message
    LONG LayoutValid = 0;           // rows may be painted
    LONG PaintEnabled = 1;          // WM_PAINT paints
    LONG KeyInProgress = 0;         // a key sequence of two or three keys is under way
    LONG DeadKeyPending = 0;        // a dead key waits for its character
    void* DragInfo = nullptr;       // drag information of an outgoing text drag
    PFNWP SavedFrameProc = nullptr; // replaced frame procedure
    PFNWP SavedTitleProc = nullptr; // replaced title-bar procedure
    long double ScrollScale = 1.0L; // vertical scroll scale factor (lines per scroll unit)
    LONG VRange = 0;                // vertical scroll range
    LONG ClientCx = 0, ClientCy = 0;  // client size in pixels
    LONG StartLine = 0;             // line to show after the load, 0 none
    LONG ClickColumn = 0;           // column boundary at the last button press
    HWND hPopups[kEditPopupMenus] = {};
    HWND hMenuView = 0;             // menu bar 9206 of a detached window
    HWND hMenuEdit = 0;             // menu bar 9204 of a detached window
    HWND hMenuCurrent = 0;
    HWND hLastClient = 0;           // client remembered after the first activation
    HWND hHScroll = 0, hVScroll = 0;
    HSWITCH hSwitch = 0;            // task-list entry of a detached window
    USHORT DeadKey = 0;             // the pending dead key

    // Ours, for the engine's commands and the pointer.
    LONG Relayout = 0;              // the right margin moved: the next command lays the view out
    LONG NoHints = 0;               // suppresses status hints
    LONG MarkByClick = 0;           // a click marks the line
    LONG MarkByDrag = 0;            // a drag marks the lines it passes
    LONG ColumnMark = 0;            // a Shift+click began a block that the next click ends (cross-hair)
    LONG SavedOffset = 0;           // cursor offset when button 2 went down
    LONG SelectFrom = -1;           // offset where a mouse selection began, -1 none
    LONG LastPointerX = 0, LastPointerY = 0;  // the pointer at the last move of a selection
    LONG PointerMoved = 0;
};

// The edit switches of the window's index.
inline EditOptions& OptionsOf(const EditWindow* wnd) { return EditOptionsAt(wnd ? wnd->EWnd : -1); }
