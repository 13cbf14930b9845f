// The edit window's class, frame and titles: the class procedure that
// finds the object, the frame and title-bar subclasses, the menu bars and
// task-list entry of a detached edit window, the frame procedure with the
// key translation ahead of the frame accelerators, and the window title.
#include <cstdio>
#include <cstring>
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditPopups.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/LoadTrap.h"
#include "editor/windows/MainWindows.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/windows/WindowObjects.h"
#include "os2/doscalls.h"
#include "os2/pmdrag.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

namespace {

// Creates the edit window's frame and routes its messages. CreateEditFrame registers a class per
// window, creates the frame and client, and then places EditWndSubProc and, in multi mode,
// EditTitleBarProc in front of the system's own procedures. From then on EditWndProc passes client
// messages to the window object, and EditWndSubProc passes frame messages to FrameProc, which
// adjusts a few and leaves the rest to SavedFrameProc. The replaced procedures are kept both in
// the object and in window word 0, so they can be reached while no object is available. A title
// change also renews the task-list entry of a detached window.
constexpr char kEditClassTemplate[] = " EditWindow";

// Messages listed here go to the default procedure before any object lookup, so ClientProc never
// sees them; a case added there for one of these numbers would not run.
bool PassesStraight(ULONG msg) {
    switch (msg) {
    case 0x09: case 0x0C: case 0x0E: case 0x0F: case 0x10: case 0x34: case 0x38: case 0x3A: case 0x41: case 0x42:
    case 0x43: case 0x4C: case 0x4F: case 0x50: case 0x51: case 0x52: case 0x55: case 0x56: case 0x59: case 0x407:
    case 0x41F:
        return true;
    default: return false;
    }
}

// The cast yields null when the client's object is of another kind, so callers need only one test.
EditWindow* EditObjectOf(HWND client) { return client ? dynamic_cast<EditWindow*>(ObjectOf(client)) : nullptr; }

// The high bit of the key state tells that the key is down; the low bits carry other information
// and are masked off.
bool IsKeyDown(LONG vk) { return (WinGetKeyState(HWND_DESKTOP, vk) & 0x8000) != 0; }

}  // namespace

MRESULT EXPENTRY EditWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (!main) {
        quillpad::WriteErrorLog(MessageText("EditWndProc error", ": ", hwnd, msg, mp1, mp2), false);
        return 0;
    }
    // Once the main object is marked Closed no window object is looked up, because it may already
    // be gone.
    if (PassesStraight(msg) || main->Closed) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    return ToClientObject(main, hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY EditWndSubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!MainObject()) {
        quillpad::WriteErrorLog(MessageText("EditWndSubProc error", ": ", hwnd, msg, mp1, mp2), false);
        // A frame without a main object cannot work, so it is asked to close. Posting avoids
        // destroying it inside the current message.
        WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        return 0;
    }
    EditWindow* wnd = EditObjectOf(WinWindowFromID(hwnd, FID_CLIENT));
    if (msg == WM_SYSVALUECHANGED || msg == WM_SAVEAPPLICATION || msg == WM_DESTROY) {
        // The frame's own procedure still sees its destruction.
        PFNWP saved = wnd ? wnd->SavedFrameProc : reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, 0));
        // Only WM_DESTROY goes to the saved procedure; the other two get the default handling.
        // None of the three reaches FrameProc.
        return saved && msg == WM_DESTROY ? saved(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (wnd) return wnd->FrameProc(hwnd, msg, mp1, mp2);
    // Before the client exists (frame creation) the frame's own procedure
    // answers, from its window word.
    if (auto saved = reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, 0))) return saved(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY EditTitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND client = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_CLIENT);
    EditWindow* wnd = EditObjectOf(client);
    // The window word supplies the original procedure when the client or its object is already
    // gone.
    auto saved = wnd && wnd->SavedTitleProc ? wnd->SavedTitleProc : reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, 0));
    // A press on the title bar of a window without the focus activates its frame first, so the
    // menu or drag that follows applies to the right window.
    if ((msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN) && client && WinQueryFocus(HWND_DESKTOP) != client)
        WinSetActiveWindow(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT));
    if (msg == WM_BUTTON1DOWN && IsKeyDown(VK_CTRL) && IsKeyDown(VK_ALT) && Editor().DebugOn) {
        // The test trap: only while the debug log is on.
        quillpad::RaiseTestException(IsKeyDown(VK_SHIFT) ? XCPT_ASYNC_PROCESS_TERMINATE : XCPT_ACCESS_VIOLATION);
    }
    if (msg == WM_BUTTON2DOWN && client) {
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        POINTL p{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
        if (WinPtInRect(0, &r, &p)) {
            // The request is marked before the context menu message is posted, so the handler
            // finds it set. A press outside the bar's rectangle goes to the saved procedure
            // instead.
            RequestTitleBarPopup();
            WinPostMsg(client, WM_CONTEXTMENU, mp1, mp2);
            return 0;
        }
    }
    return saved ? saved(hwnd, msg, mp1, mp2) : 0;
}

BOOL RegisterEditClass(EditWindow* wnd) {
    Main* main = MainObject();
    // CS_MOVENOTIFY is what makes the system send WM_MOVE, on which the client's saving of
    // positions depends. CS_SIZEREDRAW repaints the whole client after a size change. The final 4
    // reserves four bytes of window data.
    if (!main || !WinRegisterClass(main->hab, wnd->ClassName, EditWndProc, CS_SYNCPAINT | CS_SIZEREDRAW | CS_MOVENOTIFY, 4)) {
        ShowPMError(0);
        return FALSE;
    }
    wnd->ClassRegistered = 1;
    return TRUE;
}

// Puts the program's procedures in front of the frame's and, in multi mode, the title bar's. A
// window without a frame counts as success, with both saved pointers null.
BOOL SubclassEditFrame(EditWindow* wnd) {
    wnd->SavedFrameProc = wnd->SavedTitleProc = nullptr;
    if (!wnd->hWndFrame) return TRUE;
    MainWindow* main = MainWindowAt(wnd->MainWnd);
    bool titleOk = true;
    if (main && main->MultiMode) {
        HWND title = WinWindowFromID(wnd->hWndFrame, FID_TITLEBAR);
        wnd->SavedTitleProc = title ? WinSubclassWindow(title, EditTitleBarProc) : nullptr;
        // EditTitleBarProc reads this word when it finds no object, so it must hold the replaced
        // procedure.
        if (wnd->SavedTitleProc) WinSetWindowPtr(title, 0, reinterpret_cast<PVOID>(wnd->SavedTitleProc));
        titleOk = wnd->SavedTitleProc != nullptr;
    }
    wnd->SavedFrameProc = WinSubclassWindow(wnd->hWndFrame, EditWndSubProc);
    if (wnd->SavedFrameProc) WinSetWindowPtr(wnd->hWndFrame, 0, reinterpret_cast<PVOID>(wnd->SavedFrameProc));
    // In multi mode both steps must succeed; in single mode titleOk stays true and the frame alone
    // decides.
    return wnd->SavedFrameProc && titleOk;
}

// Gives a detached window its own menu bar. Both menus are loaded at once, and the buffer's
// read-only state picks the one shown. FALSE can also mean that the window is simply not meant to
// have menus, for instance while attached.
BOOL LoadEditMenus(EditWindow* wnd) {
    if (wnd->MainWnd >= kEditorSlots || !Settings().ShowMenu || !wnd->Detached) return FALSE;
    wnd->hMenuView = wnd->hMenuEdit = wnd->hMenuCurrent = 0;
    MainWindow* main = MainWindowAt(wnd->MainWnd);
    if (!wnd->hWndFrame || !main || !main->MultiMode) return FALSE;
    wnd->hMenuEdit = WinLoadMenu(wnd->hWndFrame, Editor().hmodEditor, kResMenuDetachedEdit);
    wnd->hMenuView = WinLoadMenu(wnd->hWndFrame, Editor().hmodEditor, kResMenuDetachedView);
    for (HWND menu : {wnd->hMenuEdit, wnd->hMenuView})
        if (menu) {
            WinShowWindow(menu, FALSE);
            // Parking the menus under the object window takes them off the frame, so the frame
            // carries at most one of them at a time.
            WinSetParent(menu, HWND_OBJECT, FALSE);
        }
    if (!wnd->hMenuEdit || !wnd->hMenuView) {
        ErrorBox(HWND_DESKTOP, "Quillpad Error", "Error:\nFailed to initialize edit window pulldown menus.");
        return FALSE;
    }
    // Without a buffer the view menu is noted as current but stays parked. FrameProc checks the
    // menu's parent for this reason and does not count it then.
    wnd->hMenuCurrent = wnd->hMenuView;
    if (EditBuffer* buf = BufferAt(main, wnd->EBuf)) {
        wnd->hMenuCurrent = buf->ReadOnly ? wnd->hMenuView : wnd->hMenuEdit;
        WinSetParent(wnd->hMenuCurrent, wnd->hWndFrame, FALSE);
        WinShowWindow(wnd->hMenuCurrent, TRUE);
    }
    return wnd->hMenuCurrent != 0;
}

BOOL DestroyEditMenus(EditWindow* wnd) {
    if (!wnd->hWndFrame) return FALSE;
    // Stops at the first failure and keeps the handles, so the caller can tell that the menus were
    // not all removed.
    BOOL ok = (!wnd->hMenuEdit || WinDestroyWindow(wnd->hMenuEdit)) && (!wnd->hMenuView || WinDestroyWindow(wnd->hMenuView));
    if (!ok) return FALSE;
    wnd->hMenuEdit = wnd->hMenuView = wnd->hMenuCurrent = 0;
    // Makes the frame arrange its controls again, now without the menu.
    WinSendMsg(wnd->hWndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    return TRUE;
}

void AddEditSwitchEntry(EditWindow* wnd) {
    // An entry is replaced, not edited: the old one goes first, also when the window has since
    // been attached and gets no new one.
    if (wnd->hSwitch) WinRemoveSwitchEntry(wnd->hSwitch);
    wnd->hSwitch = 0;
    if (!wnd->Detached || !wnd->hWndFrame) return;
    char title[281] = {};
    WinQueryWindowText(wnd->hWndFrame, sizeof title - 1, title);
    // Leaves at most 59 characters, to suit the short title field of a task-list entry.
    title[59] = 0;
    if (!title[0]) return;
    SWCNTRL entry{};
    entry.hwnd = wnd->hWndFrame;
    PPIB pib = nullptr;
    // If the process information cannot be read the id stays 0, and the entry is added all the
    // same.
    entry.idProcess = DosGetInfoBlocks(nullptr, &pib) == NO_ERROR && pib ? pib->pib_ulpid : 0;
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    entry.bProgType = 3;  // a window-system program
    std::snprintf(entry.szSwtitle, sizeof entry.szSwtitle, "%s", title);
    wnd->hSwitch = WinAddSwitchEntry(&entry);
}

// Builds the window in a fixed order: class, frame and client, subclassing, saved state. Created
// is set last, and until then the client ignores moves, paints text for no one and mostly skips
// layout.
BOOL CreateEditFrame(EditWindow* wnd, HWND parent) {
    MainWindow* main = MainWindowAt(wnd->MainWnd);
    Main* m = MainObject();
    std::memcpy(wnd->ClassName, kEditClassTemplate, sizeof kEditClassTemplate);
    // The blank at the front of the template becomes a letter for the slot, giving each window its
    // own class: slot 0 registers AEditWindow, slot 3 DEditWindow.
    wnd->ClassName[0] = char('A' + wnd->EWnd);
    if (!main || !m || !RegisterEditClass(wnd)) {
        std::string text = Format("Error:\nFailed to register edit window %ld.", (long)wnd->EWnd + 1);
        ErrorBox(HWND_DESKTOP, "Quillpad Error", text);
        quillpad::WriteErrorLog(text, false);
        return FALSE;
    }
    wnd->Button1Down = wnd->Button2Down = wnd->ColumnDrag = wnd->ColumnBlockMade = wnd->MarginDrag = wnd->RulerDrag = 0;
    wnd->hWndFrame = wnd->hWndClient = 0;
    // The client receives messages before WinCreateStdWindow returns, when no handle is stored in
    // the object yet. Creating names the object during that time and is cleared on both outcomes.
    m->Creating = wnd;
    ULONG flags;
    if (main->MultiMode) {
        flags = kEditFrameMulti;
        main->PersistentEWnd = 0;
    } else {
        flags = kEditFrameSingle;
        main->PersistentEWnd = 1;
    }
    HWND client = 0;
    HWND frame = WinCreateStdWindow(parent, 0, &flags, wnd->ClassName, "", 0, Editor().hmodEditor, kResMainWindow,
                                    &client);
    // Creating found null after the call also counts as failure, and a frame that was made is
    // destroyed again.
    if (!frame || !m->Creating) {
        if (frame) WinDestroyWindow(frame);
        quillpad::WriteErrorLog(Format("Error:\nFailed WinCreateStdWindow.  EWnd[%ld]  this[%p]  hWndParent[%lX]",
                                       (long)wnd->EWnd + 1, static_cast<void*>(m->Creating), (unsigned long)parent),
                                false);
        m->Creating = nullptr;
        return FALSE;
    }
    m->Creating = nullptr;
    wnd->hWndFrame = frame;
    wnd->hWndClient = client;
    if (!SubclassEditFrame(wnd)) {
        std::string text = Format("Error:\nFailed to subclass edit window %ld.", (long)wnd->EWnd + 1);
        ErrorBox(HWND_DESKTOP, "Quillpad Error", text);
        quillpad::WriteErrorLog(text, false);
        return FALSE;
    }
    wnd->Creating = 1;
    // The saved setting decides whether the window starts detached; it is read only after the
    // frame exists.
    wnd->Detached = Ini().editPositions.Detached[wnd->EWnd];
    main->Unrestored = 0;
    if (!wnd->hHScroll) wnd->hHScroll = WinWindowFromID(frame, FID_HORZSCROLL);
    if (!wnd->hVScroll) wnd->hVScroll = WinWindowFromID(frame, FID_VERTSCROLL);
    wnd->Creating = 0;
    wnd->Created = 1;
    return TRUE;
}

MRESULT OnEditTranslateAccel(EditWindow* wnd, HWND hwnd, MPARAM mp1, MPARAM mp2);

MRESULT EditWindowObject::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MainWindow* main = MainWindowAt(MainWnd);
    // Without a main window or a saved procedure the cases below have nothing to work on, so the
    // default procedure answers.
    if (!main || !SavedFrameProc) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_ADJUSTWINDOWPOS: {
        // The saved procedure first fills in the proposed position, which is then corrected. An
        // attached window maximizes to the main window's client area only. A detached one gives up
        // the height of the bar: a proposed height of 768 with a BarHeight of 40 becomes 728.
        MRESULT r = SavedFrameProc(hwnd, msg, mp1, mp2);
        auto* swp = static_cast<PSWP>(mp1);
        if (swp && main->MainWnd < kEditorSlots && (swp->fl & SWP_MAXIMIZE)) {
            if (!Detached) {
                swp->x = 0;
                swp->y = 0;
                swp->cx = main->ClientRect[2];
                swp->cy = main->ClientRect[3];
            } else {
                swp->cy -= main->BarHeight;
            }
        }
        return r;
    }
    case WM_SYSCOMMAND: {
        // Attached and detached positions are kept apart, so maximizing in one state does not
        // disturb the position saved for the other.
        auto& table = Detached ? Ini().editPositions.DetachedPos : Ini().editPositions.AttachedPos;
        if (SHORT1FROMMP(mp1) == SC_MAXIMIZE) {
            // The normal position must be saved before the flags are overwritten, or a later
            // restore would have nothing to return to.
            SaveEditWindowPos(main, EWnd);
            table[EWnd].fl = SWP_MAXIMIZE | SWP_SHOW | SWP_ZORDER;
            PlaceEditWindowAt(main, EWnd, TRUE);
        } else if (SHORT1FROMMP(mp1) == SC_RESTORE) {
            table[EWnd].fl = SWP_RESTORE;
            if (EditWindowAt(main, EWnd)) {
                // Marks the placement as a restore for as long as the call lasts.
                RestoringPos = 1;
                PlaceEditWindowAt(main, EWnd, TRUE);
                RestoringPos = 0;
            }
        }
        return SavedFrameProc(hwnd, msg, mp1, mp2);
    }
    case WM_FORMATFRAME: {
        MRESULT r = SavedFrameProc(hwnd, msg, mp1, mp2);
        auto* swps = static_cast<PSWP>(mp1);
        // The reply is the number of positions filled in, which limits the loop. The client's new
        // size is noted here, before its WM_SIZE arrives.
        for (LONG i = 0; swps && i < SHORT1FROMMR(r); ++i)
            if (swps[i].hwnd == hWndClient) {
                ClientCx = swps[i].cx;
                ClientCy = swps[i].cy;
            }
        return r;
    }
    case WM_TRANSLATEACCEL: return OnEditTranslateAccel(this, hwnd, mp1, mp2);
    case WM_QUERYTRACKINFO: {
        MRESULT r = SavedFrameProc(hwnd, msg, mp1, mp2);
        auto* info = static_cast<PTRACKINFO>(mp2);
        // An attached window can be sized between 100 units wide by its title bar plus two borders
        // and the main window's client area. With a title bar of 20 and borders of 4 the least
        // height is 28. A detached window keeps the frame's own limits.
        if (info && !Detached && !Attaching && !Detaching && Created) {
            info->ptlMinTrackSize = POINTL{100, main->cyTitleBar + 2 * main->cySizeBorder};
            info->ptlMaxTrackSize = POINTL{main->ClientRect[2], main->ClientRect[3]};
        }
        return r;
    }
    case WM_QUERYFRAMECTLCOUNT: {
        LONG n = SHORT1FROMMR(SavedFrameProc(hwnd, msg, mp1, mp2));
        // The frame counts a menu by itself only under the id FID_MENU. A menu attached to this
        // frame under another id needs one more place in the count.
        if (Detached && hMenuCurrent && WinQueryWindow(hMenuCurrent, QW_PARENT) == hwnd &&
            WinQueryWindowUShort(hMenuCurrent, QWS_ID) != FID_MENU)
            ++n;
        return MRFROMSHORT(n);
    }
    case DM_DRAGLEAVE:
    // Drag messages on the frame end here and do not reach the saved procedure.
    case DM_DRAGOVER: return 0;
    default: return SavedFrameProc(hwnd, msg, mp1, mp2);
    }
}

// Composes the title from the window's slot, numbers and file. All numbers shown count from 1, and
// an empty string means that the window does not exist.
std::string EditWindowTitle(LONG slot, LONG eWnd, LONG eBuf, const char* name) {
    MainWindow* main = MainWindowAt(slot);
    EditWindow* wnd = EditWindowAt(main, eWnd);
    if (!wnd) return {};
    EditBuffer* buf = BufferAt(main, eBuf);
    std::string shown;
    // A given name takes precedence, so a title can be shown before the buffer carries that name.
    if (name) shown = name;
    else if (buf) shown = buf->FileName;
    if (!shown.empty()) shown = ShortenPath(shown.c_str(), 48);
    const Main* m = MainObject();
    const LONG mains = m ? m->MWndCount : 0;
    std::string title;
    if (slot < kEditorSlots && !shown.empty()) {
        // For edit window 0, persistent, with read-only buffer 2, the title reads "View [1P:3] - "
        // and the name. Detached from main window slot 1, with two main windows open, it reads
        // "View [2] [1P:3] - " and the name.
        std::string label = Format("%ld%s%s", (long)eWnd + 1, wnd->Persistent ? "P" : "", wnd->SyncScroll ? "S" : "");
        const char* mode = buf && buf->ReadOnly ? "View" : "Edit";
        if (!wnd->Detached || mains < 2)
            title = Format("%s [%s:%ld] - %s", mode, label.c_str(), (long)eBuf + 1, shown.c_str());
        else
            title = Format("%s [%ld] [%s:%ld] - %s", mode, (long)slot + 1, label.c_str(), (long)eBuf + 1, shown.c_str());
    } else if (slot == kCollectorSlot && !shown.empty()) {
        // The collector shows the file only while there is a single main window.
        title = mains == 1 ? Format("Collector [%ld:%ld] - %s", (long)eWnd + 1, (long)eBuf + 1, shown.c_str())
                           : Format("Collector [%ld:%ld]", (long)eWnd + 1, (long)eBuf + 1);
    } else if (slot == kClipboardSlot) {
        title = "Clipboard Text";
    } else {
        title = Format("New window [%ld]", (long)eWnd + 1);
    }
    TextView* view = main->TextViews[eWnd];
    // The code page is added only when the view differs from the general setting.
    if (view && view->CodePage != Settings().CodePage) title += Format("  [CodePage: %ld]", (long)view->CodePage);
    if (title.size() > 280) title.resize(280);
    return title;
}

void SetEditWindowTitle(EditWindow* wnd, LONG slot, LONG eWnd, LONG eBuf, const char* name) {
    MainWindow* main = MainWindowAt(slot);
    EditWindow* target = EditWindowAt(main, eWnd);
    if (!target) return;
    std::string title = EditWindowTitle(slot, eWnd, eBuf, name);
    if (target->hWndFrame) WinSetWindowText(target->hWndFrame, title.c_str());
    // The frame's text must be set first, because AddEditSwitchEntry reads the title back from the
    // frame. A closing window gets no new entry.
    if (!target->Closing && target->Detached) AddEditSwitchEntry(target);
    (void)wnd;
}
