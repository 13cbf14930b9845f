// The window-object pattern of the main windows: the class procedure that
// finds the object in window word 0 of the client (at WM_CREATE through
// the Main object), the frame subclass that hands the frame's messages to
// the object, and the creation of a main window's frame, bars and menus.
#include "editor/windows/MainWindows.h"
#include "editor/windows/PresParams.h"

#include <cstdio>
#include <cstring>
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowObjects.h"
#include "os2/bpmcc.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Settings;

namespace {

// The leading blank is a place for the slot's letter. CreateMainWindow overwrites it, so slot 0
// registers "AMainWindow" and slot 11 "LMainWindow", and each slot has a class of its own.
constexpr char kMainClassTemplate[] = " MainWindow";

// The messages the class procedure passes straight on.
bool PassesStraight(ULONG msg) {
    // These messages reach neither the client object nor the record of the last message in Main.
    // The frame's own formatting and tracking messages are not affected, since they arrive at
    // MainFrameSubProc.
    switch (msg) {
    case WM_SHOW: case WM_CALCVALIDRECTS: case WM_SETWINDOWPARAMS: case WM_HITTEST: case 14: case WM_SETFOCUS:
    case WM_SETSELECTION: case WM_MENUSELECT: case WM_QUERYDLGCODE: case WM_FORMATFRAME: case WM_UPDATEFRAME:
    case WM_FOCUSCHANGE: case WM_QUERYTRACKINFO: case WM_ERASEBACKGROUND: case WM_QUERYFRAMEINFO:
    case WM_QUERYFOCUSCHAIN: case WM_OWNERPOSCHANGE: case WM_WINDOWPOSCHANGED: case WM_ADJUSTFRAMEPOS:
    case WM_QUERYFRAMECTLCOUNT: case 1031: case 1055:
        return true;
    default: return false;
    }
}

// A menu bar is kept under the object window while it is not shown.
void ParkMenu(HWND menu) {
    // Under the object window the menu is invisible and no longer a child of the frame, so the
    // frame does not lay it out, but its handle stays valid for later use.
    if (menu) WinSetParent(menu, HWND_OBJECT, FALSE);
}

LONG MenuBarHeight(HWND menu) {
    if (!menu) return 0;
    SWP swp{};
    WinQueryWindowPos(menu, &swp);
    // A menu that has not been laid out yet can still have height 0; the system's menu height is
    // used then.
    return swp.cy > 0 ? swp.cy : LONG(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
}

}  // namespace

MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (!main) {
        quillpad::WriteErrorLog(MessageText("MainWndProcExit (no Main)", ":\n", hwnd, msg, mp1, mp2), false);
        WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        return 0;
    }
    if (!hwnd || PassesStraight(msg) || main->Closed) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The message is recorded before it is dispatched, so after a failure Main still shows what
    // was being handled. LastCmd changes only on WM_COMMAND and so outlives the messages that
    // follow.
    main->LastHwnd = hwnd;
    main->LastMsg = msg;
    main->LastMp1 = uintptr_t(mp1);
    main->LastMp2 = uintptr_t(mp2);
    if (msg == WM_COMMAND) main->LastCmd = LONG(SHORT1FROMMP(mp1));
    return ToClientObject(main, hwnd, msg, mp1, mp2);
}

// Finds the object through the frame's client on every message, because the client may not exist
// yet or may already be gone. Without an object the default procedure answers.
MRESULT EXPENTRY MainFrameSubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!MainObject()) {
        quillpad::WriteErrorLog(MessageText("MainFrameSubProc exit (no Main)", ":\n", hwnd, msg, mp1, mp2), false);
        return 0;
    }
    // These three skip the object's FrameProc and go directly to the procedure saved by
    // SubclassMainFrame.
    if (msg == WM_DESTROY || msg == WM_SYSVALUECHANGED || msg == WM_SAVEAPPLICATION) {
        // The frame's own procedure still has to see its destruction.
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        // The client's object need not be a main window, so the cast is checked before
        // SavedFrameProc is read.
        auto* main = client ? dynamic_cast<MainWindow*>(ObjectOf(client)) : nullptr;
        if (main && main->SavedFrameProc) return main->SavedFrameProc(hwnd, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    if (WindowObject* object = client ? ObjectOf(client) : nullptr) return object->FrameProc(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL RegisterMainClass(MainWindow* main) {
    Main* m = MainObject();
    // ClassName must be filled in before this call. The 4 extra bytes hold the window word in
    // which the client's object is found.
    if (!m || !WinRegisterClass(m->hab, main->ClassName, MainWndProc, CS_SYNCPAINT | CS_SIZEREDRAW | CS_MOVENOTIFY, 4))
        return FALSE;
    main->ClassRegistered = 1;
    return TRUE;
}

BOOL SubclassMainFrame(MainWindow* main) {
    if (!main->hWndFrame) return FALSE;
    // Until this assignment is done, MainWindowObject::FrameProc answers with the default
    // procedure, as there is nothing saved to pass messages to.
    main->SavedFrameProc = WinSubclassWindow(main->hWndFrame, MainFrameSubProc);
    return main->SavedFrameProc != nullptr;
}

// Replaces the entry instead of changing it: the old one is removed first, and an empty title
// leaves the window without any. The title is read from the frame, so it must be set there before
// the call.
void AddMainSwitchEntry(MainWindow* main) {
    if (main->hSwitch) WinRemoveSwitchEntry(main->hSwitch);
    main->hSwitch = 0;
    if (!main->hWndFrame) return;
    char title[261] = {};
    WinQueryWindowText(main->hWndFrame, 260, title);
    // Cuts the title to 59 characters, which fits the switch entry's title field.
    title[59] = 0;
    if (!title[0]) return;
    SWCNTRL entry{};
    entry.hwnd = main->hWndFrame;
    entry.idProcess = MainObject() ? MainObject()->pid : 0;
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    entry.bProgType = 3;  // a window-system program
    std::snprintf(entry.szSwtitle, sizeof entry.szSwtitle, "%s", title);
    main->hSwitch = WinAddSwitchEntry(&entry);
}

// Builds in a fixed order: class, toolbar states, frame, subclass, bars, menus, and last a frame
// update that lays everything out. The steps up to the subclassing end the creation when they
// fail, while a missing bar only gets height 0.
BOOL CreateMainWindow(MainWindow* main) {
    const LONG slot = main->MainWnd;
    Main* m = MainObject();
    std::memcpy(main->ClassName, kMainClassTemplate, sizeof kMainClassTemplate);
    main->ClassName[0] = char('A' + slot);
    if (!m || !RegisterMainClass(main)) {
        ErrorBox(Editor().wnd ? Editor().wnd->hwndObjEditor : HWND_DESKTOP, "Quillpad Error",
                 Format("Error:\nFailed to register main window %ld.", (long)slot + 1));
        return FALSE;
    }
    if (slot < kEditorSlots) {
        LONG items = ToolbarItemCount();
        // At least one element is allocated even for an empty toolbar, and the parentheses set all
        // states to 0.
        main->ToolStates = new (std::nothrow) LONG[size_t(items > 0 ? items : 1)]();
        if (!main->ToolStates) {
            EditorMessageBox(HWND_DESKTOP, "Toolbar error", "Error:\nToolbar memory allocation error.",
                             MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
            return FALSE;
        }
    }
    main->StatusBottom = Settings().StatusAtBottom;
    main->Closing = 0;
    main->hWndFrame = main->hWndClient = 0;
    m->Creating = nullptr;
    BpmccInitialize();
    // Must be set before WinCreateStdWindow: WM_CREATE arrives during that call, while the
    // client's window word is still empty, and the object is then found through Main.
    m->Creating = main;
    if (slot < kEditorSlots) m->AMwnd = slot;

    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_ICON |
                  FCF_NOBYTEALIGN;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, main->ClassName, "", 0, Editor().hmodEditor,
                                    kResMainWindow, &client);
    if (!frame) {
        ShowPMError(0);
        return FALSE;
    }
    main->hWndFrame = frame;
    main->hWndClient = client;
    main->LaidOut = 0;
    if (!SubclassMainFrame(main)) {
        ErrorBox(HWND_DESKTOP, "Quillpad Error", Format("Failed to subclass Quillpad window %ld.", (long)slot + 1));
        return FALSE;
    }
    main->Ready = 1;

    // hWndStatus is set only on success. That handle is what makes the frame count and place the
    // bar, so a failed status line takes no room.
    if (CreateStatusWindow(main, slot, main->EWnd, main->EBuf) && main->StatusWnd) {
        StatusLineHeight(main);
        main->hWndStatus = main->StatusWnd->hWndFrame;
    } else {
        main->StatusHeight = 0;
    }
    // The slot test comes first, so no toolbar is created for the Collector and the Clipboard
    // view.
    if (slot < kEditorSlots && CreateToolWindow(main, slot, main->EWnd) && main->ToolWnd)
        main->hWndTool = main->ToolWnd->hWndFrame;
    else
        main->ToolHeight = 0;

    // The full menu bar came with the frame; the view bar is shown first.
    main->hMenuEdit = WinWindowFromID(frame, FID_MENU);
    // Parked before the view bar is loaded, because WinLoadMenu gives a bar the same FID_MENU
    // identifier and the frame should hold only one such child.
    if (main->hMenuEdit) {
        WinShowWindow(main->hMenuEdit, FALSE);
        ParkMenu(main->hMenuEdit);
    }
    ApplyMenuFont(main, main->hMenuEdit);
    main->hMenuView = WinLoadMenu(frame, Editor().hmodEditor, kResMenuView);
    ApplyMenuFont(main, main->hMenuView);
    if (main->hMenuView) WinShowWindow(main->hMenuView, TRUE);
    main->hMenuCurrent = main->hMenuView;
    // With menus switched off, and in the two special slots, the bar is loaded all the same but
    // parked, and its height counts as 0.
    if (Settings().ShowMenu && slot < kEditorSlots) {
        main->MenuHeight = MenuBarHeight(main->hMenuCurrent);
    } else {
        ParkMenu(main->hMenuCurrent);
        main->MenuHeight = 0;
    }
    main->hPopupMain = WinLoadMenu(HWND_OBJECT, Editor().hmodEditor, kResPopupMain);
    if (main->hPopupMain) WinSetOwner(main->hPopupMain, client);
    // Sent last, when the bar and menu handles are set, so that the frame's new layout includes
    // them.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);

    if (TWData* tw = Editor().tw) tw->hwndMainFrames[slot] = frame;
    return TRUE;
}
