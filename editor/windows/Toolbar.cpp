// The toolbar's object, class and frame in an editor main window, placed
// by the main frame's formatting. Its buttons come with its contents.
#include "Toolbar.h"

#include <cstring>
#include "EditorBoxes.h"
#include "EditorIds.h"
#include "EditorState.h"
#include "MainWindows.h"
#include "WindowObjects.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

constexpr char kToolClassTemplate[] = " ToolWindow";
constexpr LONG kDefaultToolbarItems = 30;

MRESULT EXPENTRY ToolWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (main && !main->Closed) return ToClientObject(main, hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

LONG ToolbarBackground() {
    LONG rgb = 0;
    std::memcpy(&rgb, Ini().presParams + 316, sizeof rgb);
    return rgb > 0 ? rgb : 0xCCD8FF;
}

}  // namespace

LONG ToolbarItemCount() { return kDefaultToolbarItems; }

BOOL CreateToolFrame(ToolWindow* tool, HWND parentFrame) {
    const BarFrame made = CreateBarFrame(tool, tool->MainWnd, kToolClassTemplate, ToolWndProc, parentFrame, kFrameIdTool);
    if (made != BarFrame::Made) {
        ShowPMError(0);
        if (made == BarFrame::NoFrame) WinPostMsg(parentFrame, WM_CLOSE, MPVOID, MPVOID);
        return FALSE;
    }
    tool->Created = 1;
    if (MainWindow* m = MainWindowAt(tool->MainWnd)) m->Ready = 1;
    return TRUE;
}

MRESULT ToolWindowObject::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return SavedFrameProc ? SavedFrameProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT ToolWindowObject::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MainWindow* main = MainWnd < kEditorSlots ? MainWindowAt(MainWnd) : nullptr;
    if (!main) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        if (!main->Closing && !main->Arranging) PaintToolWindow(this);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON2DOWN:
        if (WinQueryFocus(HWND_DESKTOP) != main->hWndFrame) WinSetFocus(HWND_DESKTOP, main->hWndFrame);
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void PlaceToolWindow(ToolWindow* tool) {
    tool->Placed = 1;
    MainWindow* m = MainWindowAt(tool->MainWnd);
    if (!m || !tool->hWndFrame) return;
    if (!Settings().ToolBar) {
        WinShowWindow(tool->hWndFrame, FALSE);
        return;
    }
    WinSetWindowPos(tool->hWndFrame, HWND_TOP, m->cxSizeBorder, m->ToolY, m->ClientRect[2], m->ToolHeight,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}

void PaintToolWindow(ToolWindow* tool) {
    MainWindow* m = MainWindowAt(tool->MainWnd);
    if (!Settings().ToolBar || tool->MainWnd >= kEditorSlots || !m || !tool->hWndClient) return;
    RECTL all;
    WinQueryWindowRect(tool->hWndClient, &all);
    HPS hps = WinGetPS(tool->hWndClient);
    if (!hps) return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &all, ToolbarBackground());
    WinDrawBorder(hps, &all, 3, 3, 0x808080, 0xFFFFFF, DB_STANDARD);
    WinReleasePS(hps);
    m->ToolPainted = 1;
}

void RefreshToolButtons(MainWindow* main) {
    if (!main || main->MainWnd >= kEditorSlots || !Settings().ToolBar || !main->ToolWnd || !main->hWndTool) return;
    if (main->ToolWnd->hWndClient) WinInvalidateRect(main->ToolWnd->hWndClient, nullptr, FALSE);
}
