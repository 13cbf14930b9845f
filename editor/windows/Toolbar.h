// The toolbar of an editor main window (slots 0-9): its object, class and
// frame. Its buttons come with the toolbar's contents.
#pragma once
#include "records/MainWindow.h"
#include "records/ToolWindow.h"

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
// The number of items of the toolbar layout.
LONG ToolbarItemCount();
