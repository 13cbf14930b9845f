// The toolbar's object, class and frame in an editor main window, placed
// by the main frame's formatting, and its buttons: the layout, hit test,
// drawing with bevels and halftone, the disabled rules, hints and the
// press-move-release machine that runs a button's command.
#include "editor/windows/Toolbar.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/windows/PresParams.h"

#include <cstring>
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/WindowObjects.h"
#include "editor/engine/BusyState.h"
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/exec/Macro.h"
#include "editor/records/EditOptions.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

constexpr char kToolClassTemplate[] = " ToolWindow";
// The position in this table is the item number used by drawing, the hit test, ToolStates and the
// pressed and hinted items, so reordering entries changes what each number means.
constexpr ToolbarItem kDefaultLayout[] = {
    {942, {}}, {982, {}}, {984, {}}, {kToolGap, {}}, {978, {}}, {1010, {}}, {1018, {}}, {kToolSeparator, {}},
    {686, {}}, {692, {}}, {684, {}}, {688, {}}, {kToolGap, {}}, {848, {}}, {1030, {}}, {kToolGap, {}},
    {891, {}}, {892, {}}, {kToolGap, {}}, {896, {}}, {895, {}}, {kToolSeparator, {}}, {800, {}}, {802, {}},
    {kToolSeparator, {}}, {704, {}}, {705, {}}, {kToolSeparator, {}}, {736, {}}, {737, {}},
};
constexpr LONG kDefaultToolbarItems = LONG(std::size(kDefaultLayout));
// Stops the build when the table grows or shrinks without this number being updated too.
static_assert(kDefaultToolbarItems == 30);

// Shared by all toolbars: the pressed item, whether it is drawn pressed,
// and the item hinted last (-1 none). Editor thread only.
LONG pressedItem = -1;
// Separate from pressedItem because a held button is drawn released while the pointer is off it
// and pressed again when the pointer returns.
bool pressedDrawn = false;
LONG hintedItem = -1;

LONG WidthOf(LONG command) {
    return command == kToolGap ? kToolGapWidth : command == kToolSeparator ? kToolSeparatorWidth : kToolButtonWidth;
}

bool IsButton(LONG command) { return command != kToolGap && command != kToolSeparator; }

// Loads the bitmap at first use and keeps the handle for all toolbars. A failed load leaves it 0,
// so the next draw tries again.
HBITMAP ToolBitmap(HPS hps) {
    static HBITMAP bitmap = 0;
    if (!bitmap) bitmap = GpiLoadBitmap(hps, quillpad::Editor().hmodEditor, kResToolBitmap, 0, 0);
    return bitmap;
}

// Picks the picture number from the command's table row, or -1 when there is no row or no image.
// Two commands shift to another picture by state: 942 adds 2 without a manager window, 716 adds 5
// while auto indent is on.
LONG PictureOf(const ToolWindow* tool, LONG command) {
    const quillpad::CommandEntry* row = quillpad::Keys().commands().FindById(command);
    if (!row || row->image < 0) return -1;
    LONG picture = row->image;
    if (command == 942 && !quillpad::Editor().hwndManager) picture += 2;
    if (command == 716 && EditOptionsAt(tool->EWnd).AutoIndent) picture += 5;
    return picture;
}

// Draws connected segments, each starting where the last one ended, and leaves the given colour
// set in the presentation space.
void Line(HPS hps, LONG color, POINTL from, std::initializer_list<POINTL> to) {
    GpiSetColor(hps, color);
    GpiMove(hps, &from);
    for (POINTL p : to) GpiLine(hps, &p);
}

// Without an edit window, cursor or buffer nothing can be busy, so the toolbar still reacts to the
// mouse in an empty main window.
bool Busy(ToolWindow* tool, MainWindow* m) {
    EditWindow* w = EditWindowAt(m, tool->EWnd);
    EditCursor* cur = w ? m->EditCursors[tool->EWnd] : nullptr;
    return cur && BufferAt(m, m->EBuf) && IsWindowBusy(cur);
}

// Runs the command of a button: to the main client without an edit
// window or buffer, else through the executor of its range.
void RunButton(ToolWindow* tool, MainWindow* m, LONG command) {
    EditWindow* w = EditWindowAt(m, tool->EWnd);
    EditCursor* cur = w ? m->EditCursors[tool->EWnd] : nullptr;
    if (!w || !BufferAt(m, m->EBuf) || !cur) {
        // Sent with the source and flag of a menu choice made with the mouse, and handled before
        // the call returns.
        WinSendMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(USHORT(command)), MPFROM2SHORT(CMDSRC_MENU, 1));
        return;
    }
    RunCommand(m, cur, command, 0, 0);
}

// Does two jobs per move: it keeps the hint in step with the item under the pointer, and it
// redraws a held button when the pointer leaves or re-enters it.
MRESULT OnToolMouseMove(ToolWindow* tool, MainWindow* m, MPARAM mp1) {
    if (Busy(tool, m)) return 0;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    const LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
    const LONG item = ToolButtonAt(tool, x);
    if (y < 8 || y > 29) {
        hintedItem = -1;
        if (Settings().ToolBarHelp && m->StatusWnd) ClearStatusHint(m);
    } else if (item != hintedItem) {
        if (Settings().ToolBarHelp && m->StatusWnd) ShowToolButtonHint(tool, item);
        hintedItem = item;
    }
    if (pressedItem >= 0) {
        // The vertical band for pressing, 5 to 29, is the height of the button's black frame:
        // DrawToolButton uses y = 7 and draws from y - 2 to y + 22. OnToolButton1Up tests the same
        // band.
        const bool on = item == pressedItem && y >= 5 && y <= 29;
        if (on && !pressedDrawn) {
            DrawToolButton(tool, 0, pressedItem, TRUE);
            pressedDrawn = true;
        } else if (!on && pressedDrawn) {
            DrawToolButton(tool, 0, pressedItem, FALSE);
            pressedDrawn = false;
        }
    }
    return 0;
}

MRESULT OnToolButton1Down(ToolWindow* tool, MainWindow* m, HWND hwnd, MPARAM mp1) {
    DismissMenus(m);
    if (Busy(tool, m)) return 0;
    pressedItem = -1;
    const LONG item = ToolButtonAt(tool, SHORT1FROMMP(mp1));
    // A click beside the buttons repaints the bar and moves the focus to the toolbar frame, with
    // no press started.
    if (item < 0) {
        PaintToolWindow(tool);
        if (WinQueryFocus(HWND_DESKTOP) != tool->hWndFrame) WinSetFocus(HWND_DESKTOP, tool->hWndFrame);
        return 0;
    }
    // Relies on the state DrawToolButton stored at its last draw, not on a new check of the rules.
    // A disabled item, or a window without the state array, ignores the press.
    if (m->ToolStates && m->ToolStates[item] == 0) {
        // The capture brings the release to this window even when the pointer has left it;
        // OnToolButton1Up gives it back.
        WinSetCapture(HWND_DESKTOP, hwnd);
        pressedDrawn = true;
        pressedItem = item;
        DrawToolButton(tool, 0, item, TRUE);
    }
    return 0;
}

// Runs the command only when the button is released over the item it was pressed on. Releasing
// elsewhere just redraws the button as raised.
MRESULT OnToolButton1Up(ToolWindow* tool, MainWindow* m, MPARAM mp1) {
    if (!Settings().ToolBar) return 0;
    const LONG item = ToolButtonAt(tool, SHORT1FROMMP(mp1));
    const LONG y = SHORT2FROMMP(mp1);
    LONG command = 0;
    const LONG pressed = pressedItem;
    // The press is forgotten and the capture released before the command runs, so mouse messages
    // handled during the command find no press under way.
    pressedItem = -1;
    pressedDrawn = false;
    WinSetCapture(HWND_DESKTOP, 0);
    if (pressed >= 0 && item == pressed && y >= 5 && y <= 29) {
        DrawToolButton(tool, 0, pressed, FALSE);
        command = ToolbarItemAt(pressed)->command;
        RunButton(tool, m, command);
    } else if (pressed >= 0) {
        DrawToolButton(tool, 0, pressed, FALSE);
    }
    if (!MainWindowAt(tool->MainWnd)) return 0;  // the command closed the window
    // After other commands, or a release that ran none, the edit window becomes active again so
    // typing continues there. Commands 942 and 1030 leave the activation as they set it.
    if (command != 942 && command != 1030) {
        EditWindow* w = EditWindowAt(m, tool->EWnd);
        if (w && w->hWndClient && !WinQueryActiveWindow(w->hWndClient)) WinSetActiveWindow(HWND_DESKTOP, w->hWndClient);
    }
    return 0;
}

// Hands messages to the window's object while the main object exists and is not closed; before and
// after that, default handling keeps the window working.
MRESULT EXPENTRY ToolWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (main && !main->Closed) return ToClientObject(main, hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Reads the colour as raw bytes at offset 316 of the stored presentation parameters; memcpy needs
// no alignment there. Zero or a negative value counts as unset and gives the default 0xCCD8FF.
LONG ToolbarBackground() {
    LONG rgb = 0;
    std::memcpy(&rgb, Ini().presParams + 316, sizeof rgb);
    return rgb > 0 ? rgb : 0xCCD8FF;
}

}  // namespace

LONG ToolbarItemCount() { return kDefaultToolbarItems; }

const ToolbarItem* ToolbarItemAt(LONG item) {
    return item >= 0 && item < kDefaultToolbarItems ? &kDefaultLayout[item] : nullptr;
}

// Gives the left edge of the picture, not of the frame, which starts 2 pixels further left. Item 0
// is at 6 and its frame at 4, where ToolButtonAt starts counting.
LONG ToolButtonX(LONG item) {
    if (item < 0 || item >= kDefaultToolbarItems) return -1;
    LONG x = 6;
    for (LONG i = 0; i < item; ++i) x += WidthOf(kDefaultLayout[i].command);
    return x;
}

// Walks the layout summing widths until x falls in a button. Both edges count, so on the pixel
// shared by two adjacent buttons the left one wins. A miss also clears the toolbar hint, so this
// is more than a query.
LONG ToolButtonAt(ToolWindow* tool, LONG x) {
    LONG x0 = 4;
    for (LONG i = 0; i < kDefaultToolbarItems; ++i) {
        const LONG command = kDefaultLayout[i].command;
        if (IsButton(command) && x >= x0 && x <= x0 + kToolButtonWidth) return i;
        x0 += WidthOf(command);
    }
    if (tool && Settings().ToolBarHelp)
        if (MainWindow* m = MainWindowAt(tool->MainWnd)) ClearStatusHint(m);
    return -1;
}

// An item is disabled as soon as one rule matches; an unknown item or main window is disabled too.
// Commands 942, 978, 982 and 984 match no rule and stay enabled.
BOOL IsToolButtonDisabled(ToolWindow* tool, LONG item) {
    const ToolbarItem* it = ToolbarItemAt(item);
    MainWindow* m = tool ? MainWindowAt(tool->MainWnd) : nullptr;
    if (!it || !m) return TRUE;
    const LONG c = it->command;
    EditWindow* w = EditWindowAt(m, tool->EWnd);
    EditCursor* cur = w ? m->EditCursors[tool->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(m, m->EBuf);
    const bool block = w && buf && cur && HasBlock(cur);
    auto in = [c](std::initializer_list<LONG> ids) {
        for (LONG id : ids)
            if (id == c) return true;
        return false;
    };
    if (in({684, 686, 690, 692, 694, 701, 702, 703, 810, 811, 814, 868, 872, 874, 880, 882}) && !block) return TRUE;
    if (c == 688 && ((buf && buf->ReadOnly) || !m->ClipboardText)) return TRUE;
    if (c == 705 && (m->EWndCount == 0 || Recorder().recording || Recorder().count == 0)) return TRUE;
    // The undo and redo tests need a buffer to ask; without one, the list below disables both
    // commands.
    if (c == 800 && buf && !CanUndo(buf)) return TRUE;
    if (c == 802 && buf && !CanRedo(buf)) return TRUE;
    if (c == 1030 && buf && !buf->FileName[0]) return TRUE;
    // These commands need an edit window and a buffer that is not read-only. The shorter list
    // after it needs only the window and buffer, so its commands stay available for read-only
    // text.
    if (in({684, 688, 690, 694, 702, 703, 704, 705, 716, 800, 802, 810, 811, 814, 848, 868, 872, 874, 880, 882, 892,
            1010, 1018}) &&
        (!w || !buf || buf->ReadOnly))
        return TRUE;
    if (in({736, 737, 891, 895, 896}) && (!w || !buf)) return TRUE;
    return FALSE;
}

// Draws frame, bevel and picture in the given presentation space, or in one it gets and releases
// itself. Callers drawing many buttons pass theirs to avoid getting one per button.
void DrawToolButton(ToolWindow* tool, HPS given, LONG item, BOOL pressed) {
    const ToolbarItem* it = ToolbarItemAt(item);
    MainWindow* m = tool ? MainWindowAt(tool->MainWnd) : nullptr;
    if (!Settings().ToolBar || !m || tool->MainWnd >= kEditorSlots || !it || !IsButton(it->command)) return;
    HPS hps = given ? given : WinGetPS(tool->hWndClient);
    if (!hps) return;
    const BOOL disabled = IsToolButtonDisabled(tool, item);
    // Each draw refreshes the state that OnToolButton1Down checks, so a button's look and its
    // reaction to a click agree.
    if (m->ToolStates) m->ToolStates[item] = disabled;
    const LONG x = ToolButtonX(item), y = 7;
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    Line(hps, CLR_BLACK, {x - 2, y - 2}, {{x - 2, y + 22}, {x + 22, y + 22}, {x + 22, y - 2}, {x - 2, y - 2}});
    if (pressed) {
        Line(hps, CLR_PALEGRAY, {x, y - 1}, {{x, y + 20}, {x + 21, y + 20}});
        Line(hps, CLR_DARKGRAY, {x - 1, y - 1}, {{x - 1, y + 21}, {x + 21, y + 21}});
    } else {
        Line(hps, CLR_WHITE, {x - 1, y}, {{x - 1, y + 21}, {x + 20, y + 21}});
        Line(hps, CLR_DARKGRAY, {x + 21, y + 20}, {{x + 21, y - 1}, {x, y - 1}});
    }
    const LONG picture = PictureOf(tool, it->command);
    if (HBITMAP bitmap = picture >= 0 ? ToolBitmap(hps) : 0) {
        // The bitmap holds rows of 8 cells, 22 pixels apart, with row 0 at the top while y counts
        // from the bottom. Picture 10 is column 2, row 1: left 45, bottom 89, right 66, top 110.
        RECTL src{(picture % 8) * 22 + 1, 111 - (picture / 8) * 22, 0, 0};
        src.xRight = src.xLeft + 21;
        src.yTop = src.yBottom + 21;
        // A pressed picture moves one pixel right and one down, matching the reversed bevel.
        POINTL at{pressed ? x + 1 : x, pressed ? y - 1 : y};
        EditBuffer* buf = BufferAt(m, m->EBuf);
        const bool grey = disabled || (buf && buf->LoadingFile.load());
        WinDrawBitmap(hps, bitmap, &src, &at, CLR_DARKGRAY, CLR_BACKGROUND, grey ? DBM_HALFTONE : DBM_NORMAL);
    }
    if (!given) WinReleasePS(hps);
}

void ShowToolButtonHint(ToolWindow* tool, LONG item) {
    MainWindow* m = tool ? MainWindowAt(tool->MainWnd) : nullptr;
    const ToolbarItem* it = ToolbarItemAt(item);
    if (!Settings().ToolBar || !m || tool->MainWnd >= kEditorSlots || !it || !IsButton(it->command)) return;
    const quillpad::CommandEntry* row = quillpad::Keys().commands().FindById(it->command);
    // The length is bounded by the field's size, so a description that fills it without a
    // terminating zero is still read correctly.
    if (row && row->description[0]) StatusHint(m, std::string(row->description, strnlen(row->description, sizeof row->description)), 0);
}

// Resets the press and hint state shared by all toolbars, then creates the window. On failure an
// error is shown, and if even the frame is missing the parent is asked to close by a posted
// message, which is handled after this call returns.
BOOL CreateToolFrame(ToolWindow* tool, HWND parentFrame) {
    pressedItem = -1;
    pressedDrawn = false;
    hintedItem = -1;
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
        // The painting uses its own presentation space, so the default handling that follows is
        // still needed to validate the update region; otherwise WM_PAINT would keep coming.
        if (!main->Closing && !main->Arranging) PaintToolWindow(this);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE: return OnToolMouseMove(this, main, mp1);
    case WM_HELP: ShowHelpPanel(kToolbarHelpPanel); return 0;
    case WM_PRESPARAMCHANGED:
        if (main->PresParamsOn && !main->Sizing) {
            SavePresParams(main);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN: return OnToolButton1Down(this, main, hwnd, mp1);
    case WM_BUTTON1UP: return OnToolButton1Up(this, main, mp1);
    case WM_BUTTON2DOWN:
        if (WinQueryFocus(HWND_DESKTOP) != main->hWndFrame) {
            WinSetFocus(HWND_DESKTOP, main->hWndFrame);
            if (main->StatusWnd) StatusMessage(main, "Focus set to main window.", 0, 1, 1, 0);
        }
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Marks the bar as placed even when it is switched off and only hidden, or has no frame yet.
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
    // While windows are being arranged the bar is painted once at most; later repaints are
    // skipped.
    if (m->Arranging && m->ToolPainted) return;
    RECTL all;
    WinQueryWindowRect(tool->hWndClient, &all);
    HPS hps = WinGetPS(tool->hWndClient);
    if (!hps) return;
    // The background is an RGB value, while the borders and buttons use CLR_ indexes, so the
    // colour table goes to RGB mode for the fill and is reset straight after.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &all, ToolbarBackground());
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    WinDrawBorder(hps, &all, 3, 3, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED);
    RECTL inner{all.xLeft, all.yBottom, all.xRight - 1, all.yTop - 1};
    WinDrawBorder(hps, &inner, 1, 1, CLR_DARKGRAY, CLR_DARKGRAY, DB_STANDARD);
    if (m->LaidOut || !m->ToolPainted) {
        for (LONG i = 0; i < kDefaultToolbarItems; ++i) DrawToolButton(tool, hps, i, FALSE);
        m->ToolPainted = 1;
    }
    WinReleasePS(hps);
}

// Redraws all buttons over the existing background so that their disabled look follows the current
// state. It does nothing until PaintToolWindow has drawn the bar once.
void RefreshToolButtons(MainWindow* main) {
    if (!main || main->MainWnd >= kEditorSlots || !MainWindowAt(main->MainWnd) || !Settings().ToolBar ||
        !main->ToolWnd || !main->hWndTool || (main->Arranging && main->Starting) || !main->ToolPainted)
        return;
    ToolWindow* tool = main->ToolWnd;
    if (!tool->hWndClient) return;
    HPS hps = WinGetPS(tool->hWndClient);
    if (!hps) return;
    for (LONG i = 0; i < kDefaultToolbarItems; ++i) DrawToolButton(tool, hps, i, FALSE);
    WinReleasePS(hps);
}
