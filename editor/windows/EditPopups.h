// The context menus of an edit window (2500 "Edit Options", 2502 "View
// Options", 2506 "Block View Options", 2508 "Block Edit Options", 2510
// "Collector Options", 2512 "Clipboard Options", 2518 GoTo and Copy),
// chosen by where the click lands. Editor thread only.
#pragma once
#include <string>
#include "editor/windows/EditorIds.h"
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"

// What the choice looks at.
struct PopupPlace {
    LONG slot = 0;
    bool hasBuffer = false;
    bool readOnly = false;
    bool inside = false;        // the click lies inside the block
    bool oneLine = false;       // the block lies on one line
    LONG blockBytes = 0;        // end - begin + 1
    std::string blockText;      // those bytes, for a one-line block under 260
};

// The popup's resource id (the main window's 2516 without a buffer); for
// 2518 the go-to target.
ULONG ChooseEditPopup(const PopupPlace& place, std::string* goTo);
// The go-to target of a one-line block's bytes: the last byte dropped
// (of more than 3), then a trailing '\' (of more than 4); empty unless it
// holds ':' and '\' or '.' and '/', and never with control characters.
std::string GoToTextOf(const std::string& copied);
// The click at (x, y) of the client lies inside the block.
bool ClickInsideBlock(EditWindow* wnd, LONG x, LONG y);
// WM_CONTEXTMENU of an edit client: the status line's "Active Buffer"
// popup when its title bar asked for it and the pointer is still on the
// title bar, else the popup of where the click lands.
void ShowEditContextMenu(EditWindow* wnd, HWND client, LONG x, LONG y);
// The title bar's right click, before it posts WM_CONTEXTMENU to its client.
void RequestTitleBarPopup();
