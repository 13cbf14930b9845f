// The toolbar of an editor main window (slots 0-9): a row of picture
// buttons across the top of the main window's client.
#pragma once
#include "editor/records/WindowObject.h"

struct ToolWindow : WindowObject {
    LONG MainWnd = 0;               // slot 0-9
    LONG EWnd = 0;                  // edit window whose state the buttons show
    LONG Created = 0;               // the frame exists
    LONG Placed = 0;                // PlaceToolWindow ran
    PFNWP SavedFrameProc = nullptr; // 0: the frame keeps its standard procedure
};
