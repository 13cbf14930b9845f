// The toolbar of an editor main window (slots 0-9): its object, class and
// frame, and its row of picture buttons, gaps and separators. A button
// greys out while its command cannot run, shows its command's description
// in the status line while the pointer rests on it, and runs its command
// when it is pressed and released on it.
#pragma once
#include "editor/records/MainWindow.h"
#include "editor/records/ToolWindow.h"

struct ToolWindowObject final : ToolWindow {
    MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// Creates the frame (id 1202) and client of the toolbar in the main frame;
// on failure the PM error box and WM_CLOSE to the parent frame.
BOOL CreateToolFrame(ToolWindow* tool, HWND parentFrame);
void PlaceToolWindow(ToolWindow* tool);
void PaintToolWindow(ToolWindow* tool);
// Redraws the buttons so that their states follow the editor's.
void RefreshToolButtons(MainWindow* main);
// The toolbar layout: 12-byte items whose first int is a command id, 88888
// a 4-pixel gap or 99999 an 8-pixel separator.
struct ToolbarItem {
    LONG command;
    LONG reserved[2];
};
static_assert(sizeof(ToolbarItem) == 12);
constexpr LONG kToolGap = 88888, kToolSeparator = 99999;
constexpr LONG kToolButtonWidth = 26, kToolGapWidth = 4, kToolSeparatorWidth = 8;

// The number of items of the toolbar layout, and one of them (null past the end).
LONG ToolbarItemCount();
const ToolbarItem* ToolbarItemAt(LONG item);
// The item a pointer x hits (buttons only), -1 none.
LONG ToolButtonAt(ToolWindow* tool, LONG x);
// Where item's picture starts, -1 past the layout.
LONG ToolButtonX(LONG item);
BOOL IsToolButtonDisabled(ToolWindow* tool, LONG item);
void DrawToolButton(ToolWindow* tool, HPS hps, LONG item, BOOL pressed);
void ShowToolButtonHint(ToolWindow* tool, LONG item);
