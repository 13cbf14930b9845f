// The client procedure of a main window (but its menu commands): measuring
// at creation, keeping the attached edit windows sized, activation, the
// empty client, files dropped on it, closing, and the editor's own
// messages to a main window.
#include <cstring>
#include "editor/windows/PresParams.h"
#include <strings.h>
#include "editor/engine/save/Autosave.h"
#include "editor/windows/ClipboardView.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/Collector.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/Button3Hook.h"
#include "editor/windows/EditMouse.h"
#include "editor/windows/EditWindows.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/Painting.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"
#include "os2/pmdrag.h"
#include "editor/records/FindSettings.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

namespace {

LONG Sys(LONG id) { return LONG(WinQuerySysValue(HWND_DESKTOP, id)); }

// Checks the window's own flag and the one of the whole editor. Without a Main object the window's
// flag decides alone.
bool NotClosing(const MainWindow* m) {
    const Main* main = MainObject();
    return !m->Closing && !(main && main->Closing);
}

// False for a window with no edit windows at all, so the empty client is still painted and sized
// as usual.
bool AllDetached(const MainWindow* m) { return m->EWndCount > 0 && m->Detached == m->EWndCount; }

// Null until the window has been laid out and while it has no current edit window.
EditCursor* CurrentCursor(MainWindow* m) {
    return m->LaidOut && EditWindowAt(m, m->EWnd) ? m->EditCursors[m->EWnd] : nullptr;
}

// The background of the empty client: the status line's saved colour, or
// pale gray when none is set.
LONG EmptyBackground() {
    LONG rgb = 0;
    // The colour lies at byte 236 of a packed buffer and is copied out to avoid an unaligned read.
    // A stored 0 counts as not set, so black falls back to the default as well.
    std::memcpy(&rgb, Ini().presParams + 236, sizeof rgb);
    return rgb > 0 ? rgb : 0xCCCCCC;
}

// Measures once what the later layout needs. Slots from kEditorSlots on get neither menu nor
// toolbar height. With a character height of 14 the status line takes 28; with a title bar of 20,
// a menu of 21, the toolbar's 37 and borders of 4, BarHeight is 20 + 21 + 37 + 28 + 8 = 114.
MRESULT OnCreate(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    m->cxScreen = Sys(SV_CXSCREEN);
    m->cyScreen = Sys(SV_CYSCREEN);
    m->cxSizeBorder = Sys(SV_CXSIZEBORDER);
    m->cySizeBorder = Sys(SV_CYSIZEBORDER);
    m->cyTitleBar = Sys(SV_CYTITLEBAR);
    m->cxVScroll = Sys(SV_CXVSCROLL);
    m->cyHScroll = Sys(SV_CYHSCROLL);
    const LONG cell = Settings().CharHeight > 0 ? Settings().CharHeight : 14;
    m->StatusHeight = cell + 14;
    const bool editor = m->MainWnd < kEditorSlots;
    m->MenuHeight = Settings().ShowMenu && editor ? Sys(SV_CYMENU) + 1 : 0;
    m->ToolHeight = Settings().ToolBar && editor ? 37 : 0;
    m->BarHeight = m->cyTitleBar + m->MenuHeight + m->ToolHeight + m->StatusHeight + 2 * m->cySizeBorder;
    return WinDefWindowProc(hwnd, WM_CREATE, mp1, mp2);
}

MRESULT OnDestroy(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    for (HWND* menu : {&m->hMenuEdit, &m->hMenuView, &m->hPopupMain}) {
        // A menu whose parent is the frame is destroyed along with it. The ones not on the frame
        // at the moment have to be destroyed here.
        if (*menu && WinQueryWindow(*menu, QW_PARENT) != m->hWndFrame) WinDestroyWindow(*menu);
        *menu = 0;
    }
    m->hMenuCurrent = 0;
    return WinDefWindowProc(hwnd, WM_DESTROY, mp1, mp2);
}

MRESULT OnMove(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!NotClosing(m)) return WinDefWindowProc(hwnd, WM_MOVE, mp1, mp2);
    MRESULT r = WinDefWindowProc(hwnd, WM_MOVE, mp1, mp2);
    // A maximized position is not saved, so the remembered one stays that of the normal window.
    if ((m->Arranging || m->LaidOut) && !(WinQueryWindowULong(m->hWndFrame, QWL_STYLE) & WS_MAXIMIZED))
        SaveMainPos(m);
    return r;
}

// The attached edit windows follow the main window's size.
void ResizeEditWindows(MainWindow* m, LONG dx, LONG dy, bool maximized) {
    LONG seen = 0;
    for (LONG i = 0; i < kEditWindowsPerMain && seen < m->EWndCount; ++i) {
        EditWindow* w = EditWindowAt(m, i);
        if (!w) continue;
        ++seen;
        // Windows still being created or attached are left to that code, and detached ones do not
        // depend on this size.
        if (!w->Created || w->Attaching || w->Detached || m->Attaching || !w->hWndFrame) continue;
        ULONG style = WinQueryWindowULong(w->hWndFrame, QWL_STYLE);
        if (style & WS_MINIMIZED) continue;
        if (dx == 0 && dy == 0 && !maximized) continue;
        // A maximized edit window is fitted to the client area kept in ClientRect, whose four
        // values serve as x, y, width and height.
        if (style & WS_MAXIMIZED) {
            WinSetWindowPos(w->hWndFrame, HWND_TOP, m->ClientRect[0], m->ClientRect[1], m->ClientRect[2],
                            m->ClientRect[3], SWP_MAXIMIZE | SWP_SHOW | SWP_MOVE | SWP_SIZE);
        } else {
            // Window coordinates start at the bottom left, so y has to fall by what the height
            // gains: y 100 and height 300 with dy 50 become y 50 and height 350, and the top edge
            // stays at 400. Width and height never drop below 1.
            SWP swp{};
            WinQueryWindowPos(w->hWndFrame, &swp);
            // Without SWP_ZORDER the HWND_TOP below is ignored, so just the current edit window
            // comes to the front.
            ULONG fl = SWP_SHOW | SWP_SIZE | (i == m->EWnd ? SWP_ZORDER : 0);
            // The frame grows downwards from its top edge.
            WinSetWindowPos(w->hWndFrame, HWND_TOP, swp.x, swp.y - dy, std::max<LONG>(swp.cx + dx, 1),
                            std::max<LONG>(swp.cy + dy, 1), fl | SWP_MOVE);
        }
        if (w->hWndClient == m->hWndActive) WinSetFocus(HWND_DESKTOP, w->hWndClient);
    }
}

MRESULT OnSize(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!NotClosing(m)) return WinDefWindowProc(hwnd, WM_SIZE, mp1, mp2);
    const LONG oldCx = SHORT1FROMMP(mp1), oldCy = SHORT2FROMMP(mp1);
    const LONG newCx = SHORT1FROMMP(mp2), newCy = SHORT2FROMMP(mp2);
    const bool changed = oldCx != newCx || oldCy != newCy;
    StopButton1Playback();
    // Set across the default handling so that WM_PRESPARAMCHANGED messages arriving meanwhile are
    // not saved as the user's choice. Every way out from here must clear it again.
    m->Sizing = changed ? 1 : 0;
    MRESULT r = WinDefWindowProc(hwnd, WM_SIZE, mp1, mp2);
    if (!m->hWndFrame || !m->LaidOut) {
        m->Sizing = 0;
        return r;
    }
    const ULONG style = WinQueryWindowULong(m->hWndFrame, QWL_STYLE);
    if (style & WS_MINIMIZED) {
        m->Sizing = 0;
        return r;
    }
    // OnPaint draws nothing until this is set, that is, until the first size change after the
    // layout.
    m->Ready = 1;
    EditWindow* current = EditWindowAt(m, m->EWnd);
    // The focus is moved to the current edit window only if it already lies somewhere inside this
    // frame; otherwise a resize would take it from another window.
    if (current && current->hWndClient && WinQueryFocus(HWND_DESKTOP) != current->hWndClient && !StackingMain &&
        WinIsChild(WinQueryFocus(HWND_DESKTOP), m->hWndFrame))
        WinSetFocus(HWND_DESKTOP, current->hWndClient);
    if (m->EWndCount > 0 && !AllDetached(m))
        ResizeEditWindows(m, newCx - oldCx, newCy - oldCy, (style & WS_MAXIMIZED) != 0);
    if (m->ToolWnd) m->ToolWnd->Placed = 1;
    // Saves a real change of a visible, normal-sized window, and outside an arrangement just for
    // the active main window. Sizes set while windows are hidden or maximized would overwrite the
    // user's own.
    if (changed && WinIsWindowShowing(m->hWndFrame) && !(style & WS_MAXIMIZED) &&
        (m->Arranging || (m->LaidOut && MainObject() && MainObject()->AMwnd == m->MainWnd)))
        SaveMainPos(m);
    if (current && m->EditCursors[m->EWnd]) RefreshEditCursor(m->EditCursors[m->EWnd], m->EWnd);
    m->Sizing = 0;
    return r;
}

MRESULT OnActivate(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!NotClosing(m)) return WinDefWindowProc(hwnd, WM_ACTIVATE, mp1, mp2);
    MRESULT r = WinDefWindowProc(hwnd, WM_ACTIVATE, mp1, mp2);
    DismissMenus(m);
    const bool active = SHORT1FROMMP(mp1) != 0;
    if (!active) {
        m->Active = 0;
        StopButton1Playback();
        return r;
    }
    if (HWNDFROMMP(mp2) == m->hWndFrame) {
        m->Active = 1;
        // Publishes the active slot in the shared TWData record, if there is one.
        if (TWData* tw = Editor().tw) tw->ActiveSlot = ULONG(m->MainWnd);
        if (StatusWindow* s = m->StatusWnd) {
            s->PaintAllowed = 1;
            // The status line may still be hidden at the first activation; it is shown here and
            // asked to paint.
            if (s->hWndFrame && !WinIsWindowShowing(s->hWndFrame)) {
                WinSetWindowPos(s->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
                WinPostMsg(s->hWndClient, WM_PAINT, MPVOID, MPVOID);
            }
        }
    }
    // Slots beyond the editor's own, such as the clipboard view, never become AMwnd, so commands
    // aimed at the active main window still reach an editor window.
    if (m->MainWnd < kEditorSlots) {
        if (Main* main = MainObject()) main->AMwnd = m->MainWnd;
        m->hMenuPrepared = 0;
        if (Main* main = MainObject(); main && WinOpenClipbrd(main->hab)) {
            // The clipboard is closed right afterwards, so the value may not be used as an address
            // later; it can only tell whether there was text.
            m->ClipboardText = ULONG(WinQueryClipbrdData(main->hab, CF_TEXT));
            WinCloseClipbrd(main->hab);
        }
        if (!Editor().TrapFlag) WinSetFocus(HWND_DESKTOP, m->hWndFrame);
        return r;
    }
    if (m->MainWnd == kClipboardSlot) RefillClipboardView(m);
    return r;
}

MRESULT OnPaint(MainWindow* m, HWND hwnd) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    if (hps && m->Ready && NotClosing(m) && m->ClientRect[3] > 0) {
        // Switches the presentation space to RGB values. Without it the fill colour would be taken
        // as a colour index.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &update, EmptyBackground());
    }
    // Runs even if nothing was drawn, since it marks the area as painted; otherwise WM_PAINT would
    // keep coming.
    if (hps) WinEndPaint(hps);
    if (m->Ready && NotClosing(m) && m->EWndCount == 0) PaintEmptyMainText(m);
    return 0;
}

MRESULT OnTimer(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    StatusTimerTick(m);
    return WinDefWindowProc(hwnd, WM_TIMER, mp1, mp2);
}

// Closing goes up first, which quiets the move, size, activation and key handlers while the user
// is asked. If it is down again after CloseWindow, the close was cancelled.
MRESULT OnClose(MainWindow* m, HWND hwnd) {
    m->Closing = 1;
    DismissMenus(m);
    Main* main = MainObject();
    if (main && !main->Closing && EditWindowAt(m, m->EWnd)) {
        // Remembers the edit window closed last, but not while the whole editor is shutting down.
        main->ClosedEWnd = m->EWnd;
        main->ClosedMWnd = m->MainWnd;
    }
    if (!MainWndAllocated[m->MainWnd]) return 0;
    if (CloseWindow(m)) return 0;
    if (!m->Closing) {
        // The user kept the window.
        WinSetWindowPos(m->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        return 0;
    }
    // Posted, so the slot is destroyed after this WM_CLOSE has returned and not underneath its own
    // handler.
    WinPostMsg(hwnd, WM_QP_DESTROYSLOT, MPFROMLONG(m->MainWnd), MPVOID);
    return 0;
}

MRESULT OnMouseMove(MainWindow*, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    (void)hwnd, (void)mp1, (void)mp2;
    return MRFROMLONG(TRUE);
}

MRESULT OnButton1Up(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Nothing to do when there are no edit windows or all are detached. Otherwise a click on the
    // main window gives the focus back to the current edit window, or to the frame if none is
    // current.
    if (m->Detached != m->EWndCount || m->EWndCount == 0) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (focus != m->hWndFrame && focus != m->hWndClient) {
            EditWindow* w = EditWindowAt(m, m->EWnd);
            if (w && w->hWndClient && focus != w->hWndClient) WinSetFocus(HWND_DESKTOP, w->hWndClient);
            else if (!w) WinSetFocus(HWND_DESKTOP, m->hWndFrame);
        }
    }
    return WinDefWindowProc(hwnd, WM_BUTTON1UP, mp1, mp2);
}

MRESULT OnChar(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) || m->Closing || IsLoneModifier(mp1, mp2)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    EditWindow* current = EditWindowAt(m, m->EWnd);
    // Escape first returns to the edit window and then still goes through the key translation like
    // other keys.
    if ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
        EscapeToEditWindow(m);
    }
    LONG key = 0, ch = 0;
    LONG command = TranslateKey(m, current, mp1, mp2, &key, &ch);
    // Alt with a character that has no command is left to the default handling, which looks for a
    // menu mnemonic.
    const bool mnemonic = command == -1 && (fs & KC_ALT) && (fs & KC_CHAR) && !(fs & KC_CTRL);
    // While a key sequence is incomplete the translation also gives -1. Nothing may run then, or
    // the first key would be typed as text.
    if (!mnemonic && !(command == -1 && quillpad::Keys().SequencePending())) {
        EditCursor* cur = CurrentCursor(m);
        // Commands above 900 run without an edit cursor: 950 works in an empty main window, 400
        // needs a current edit window.
        if (command > 900 || cur) RunCommand(m, cur, command, key, ch);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// Compares the fully qualified names without regard to case, so a relative and a full path of one
// file match. A name that cannot be resolved matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
    char fa[CCHMAXPATH] = {}, fb[CCHMAXPATH] = {};
    if (DosQueryPathInfo(a.c_str(), FIL_QUERYFULLNAME, fa, sizeof fa) != NO_ERROR) return false;
    if (DosQueryPathInfo(b.c_str(), FIL_QUERYFULLNAME, fb, sizeof fb) != NO_ERROR) return false;
    return strcasecmp(fa, fb) == 0;
}

std::string ItemPath(PDRAGITEM item) {
    char container[CCHMAXPATH] = {}, source[CCHMAXPATH] = {};
    DrgQueryStrName(item->hstrContainerName, sizeof container, container);
    DrgQueryStrName(item->hstrSourceName, sizeof source, source);
    std::string path = container;
    // The container may come with or without its final separator: C:\TMP and A.TXT give
    // C:\TMP\A.TXT. An empty container leaves the source name alone.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + source;
}

MRESULT OnDragOver(MainWindow*, HWND hwnd, MPARAM mp1) {
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    if (!info || !DrgAccessDraginfo(info)) return MRFROM2SHORT(DOR_NEVERDROP, DO_COPY);
    USHORT op = info->usOperation;
    USHORT reply = DOR_DROP;
    // A drag without a chosen operation is treated as a copy.
    if (op == DO_DEFAULT) op = DO_COPY;
    if (op != DO_COPY && op != DO_MOVE) {
        DrgFreeDraginfo(info);
        return MRFROM2SHORT(DOR_NODROPOP, 0);
    }
    for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
        PDRAGITEM item = DrgQueryDragitemPtr(info, i);
        if (!item) continue;
        USHORT need = op == DO_COPY ? DO_COPYABLE : DO_MOVEABLE;
        // Every item must allow the operation, and one that does not refuses the whole drag.
        // DOR_NODROPOP lets the source ask again when the user changes the operation, whereas
        // DOR_NEVERDROP below ends the questions until the pointer leaves and returns.
        if (!(item->fsSupportedOps & need)) {
            reply = DOR_NODROPOP;
            op = 0;
            break;
        }
        if (!DrgVerifyRMF(item, DRM_OS2FILE, nullptr)) {
            reply = DOR_NEVERDROP;
            break;
        }
    }
    if (reply == DOR_DROP) {
        // The screen is locked during a drag, so the border must be drawn through the drag
        // presentation space. RepaintAfterDrag wipes it out again.
        HPS hps = DrgGetPS(hwnd);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        WinDrawBorder(hps, &r, 2, 2, CLR_BLACK, CLR_WHITE, DB_STANDARD);
        DrgReleasePS(hps);
    }
    DrgFreeDraginfo(info);
    return MRFROM2SHORT(reply, op);
}

void RepaintAfterDrag(MainWindow* m, HWND hwnd) {
    HPS hps = DrgGetPS(hwnd);
    // With all edit windows detached the client is not filled.
    if (hps && m->ClientRect[3] > 0 && !AllDetached(m)) {
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, CLR_PALEGRAY);
    }
    if (hps) DrgReleasePS(hps);
    if (m->LaidOut && m->EWndCount == 0) PaintEmptyMainText(m);
}

// Appends the work file to "DRAGGED.TXT" beside the current buffer's file.
std::string AppendToDragged(const std::string& work, const std::string& current) {
    // For C:\SRC\A.C the target is C:\SRC\DRAGGED.TXT. A name without a directory gives a plain
    // DRAGGED.TXT in the current one. If either file cannot be opened, the work file's own name is
    // returned and the drop opens that instead.
    size_t cut = current.find_last_of("\\/");
    std::string target = (cut == std::string::npos ? std::string() : current.substr(0, cut + 1)) + "DRAGGED.TXT";
    HFILE in = 0, out = 0;
    ULONG action = 0;
    if (DosOpen(work.c_str(), &in, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return work;
    if (DosOpen(target.c_str(), &out, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
        DosClose(in);
        return work;
    }
    ULONG at = 0;
    // An existing file opens at its start; without this move the new text would overwrite the
    // earlier drags.
    DosSetFilePtr(out, 0, FILE_END, &at);
    char chunk[8192];
    ULONG got = 0, written = 0;
    while (DosRead(in, chunk, sizeof chunk, &got) == NO_ERROR && got > 0) DosWrite(out, chunk, got, &written);
    DosClose(in);
    DosClose(out);
    return target;
}

MRESULT OnDrop(MainWindow* m, HWND hwnd, MPARAM mp1) {
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    if (!info || !DrgAccessDraginfo(info)) return 0;
    const std::string work = DragWorkFile();
    for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
        PDRAGITEM item = DrgQueryDragitemPtr(info, i);
        // An item without a source window has nobody to answer, so it is passed over.
        if (!item || !item->hwndItem) continue;
        std::string path = ItemPath(item);
        FILESTATUS3 status{};
        if (path.size() >= CCHMAXPATH ||
            DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR ||
            (status.attrFile & FILE_DIRECTORY)) {
            StatusMessage(m, "Dropped object was not a file.", 0, 1, 1, 1);
            continue;
        }
        EditBuffer* current = BufferAt(m, m->EBuf);
        // Text dragged out of the editor arrives as its work file. It is collected in DRAGGED.TXT,
        // but only if the current buffer has a name to take the directory from.
        if (current && current->FileName[0] && !work.empty() && SameFile(path, work)) path = AppendToDragged(work, current->FileName);
        // Sent after AppendToDragged has read the work file, because the source may regard the
        // transfer as over from here on.
        DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                           MPFROMLONG(DMFL_TARGETSUCCESSFUL));
        OpenNamedFile(m, path);
    }
    RepaintAfterDrag(m, hwnd);
    // The target has to release both the string handles and the structure, and the handles go
    // first because they are found through the structure.
    DrgDeleteDraginfoStrHandles(info);
    DrgFreeDraginfo(info);
    return 0;
}

MRESULT OnContextMenu(MainWindow* m, HWND hwnd, MPARAM mp1) {
    // A menu still open is ended before the popup appears, so there are not two in menu mode.
    if (m->hMenuOpen) {
        WinSendMsg(m->hMenuOpen, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
        m->hMenuOpen = 0;
    }
    POINTL p{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    ShowMainContextMenu(m, hwnd, p.x, p.y);
    return 0;
}

// A pulldown of the bar or a popup opens: bring it up to date first.
MRESULT OnInitMenu(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    HWND menu = HWNDFROMMP(mp2);
    MENUITEM mi{};
    // If the opening menu is the bar, or its id is found anywhere in the bar, the whole bar is
    // prepared. Any other menu is a popup and is prepared by itself.
    if (m->hMenuCurrent && (menu == m->hMenuCurrent ||
                            WinSendMsg(m->hMenuCurrent, MM_QUERYITEM, MPFROM2SHORT(SHORT1FROMMP(mp1), TRUE), MPFROMP(&mi))))
        PrepareMenu(m, m->hMenuCurrent);
    else if (menu)
        PrepareMenu(m, menu);
    return WinDefWindowProc(hwnd, WM_INITMENU, mp1, mp2);
}

// TRUE means the buffer is gone. 0 covers an empty slot, a user who cancelled the save question
// and a close that failed.
MRESULT OnCloseBuffer(MainWindow* m, MPARAM mp1) {
    LONG b = LONGFROMMP(mp1);
    if (!EditWindowAt(m, m->EWnd) || !BufferAt(m, b)) return 0;
    if (!QuerySaveOnClose(m, m->EWnd, b) || !CloseBuffer(m, m->EWnd, b)) return 0;
    return MRFROMLONG(TRUE);
}

MRESULT OnAutosave(MainWindow* m, MPARAM mp1) {
    // Just the request for all buffers reports a failure to its sender; the one for a single
    // buffer answers 0 in any case.
    if (static_cast<LONG>(LONGFROMMP(mp1)) == qp::kAutosaveAllBuffers) return MRFROMLONG(qp::AutosaveWindowBuffers(m) ? 0 : qp::kAutosaveNameFailed);
    qp::HandleAutosaveMessage(m, LONGFROMMP(mp1));
    return 0;
}

// 4907 from a Find All: the Collector opens for its marks (from every
// main window slot), unless the current buffer wraps. The answer tells the
// find thread whether to wait for it.
MRESULT OnFindCollector(MainWindow* m) {
    EditBuffer* buf = BufferAt(m, m->EBuf);
    if (buf && (buf->ViewWrap || buf->WndWrap)) return MRFROMLONG(0);
    return MRFROMLONG(OpenCollector(m, m->EWnd) ? 1 : 0);
}

// 4908 after a Find All (or the modified-lines question): the Collector
// takes the marked lines of edit window eWnd's buffer, added to what it
// holds or in place of it.
MRESULT OnCollectorUpdate(MainWindow* m, LONG eWnd) {
    EditCursor* cur = EditWindowAt(m, eWnd) ? m->EditCursors[eWnd] : nullptr;
    // Tested before the Collector is opened, so a search that marked nothing does not bring up an
    // empty window.
    if (!cur || cur->MarkedCount == 0) return 0;
    if (!OpenCollector(m, eWnd)) return 0;
    if (FindOptions().AddToCollector) {
        AddToCollector(m, eWnd);
        return 0;
    }
    MainWindow* c = MainWindowAt(kCollectorSlot);
    EditBuffer* buf = BufferAt(m, m->EditWnds[eWnd]->EBuf);
    // The Collector uses the same edit window and buffer numbers as the source window, so both
    // must exist in its slot too. While it is busy the request is dropped and its contents stay.
    if (buf && BufferAt(c, m->EditWnds[eWnd]->EBuf) && EditWindowAt(c, eWnd) && !c->CollectorBusy) {
        // Replacing runs in this order: the Collector's buffer is reset, its scroll bars and
        // cursor are brought in line, and then the marked lines are filled in.
        qp::ReloadBufferFromFile(c->EditCursors[eWnd], kCollectorSlot, eWnd, m->EditWnds[eWnd]->EBuf, buf->FileName);
        Windows().RefreshScrollBarsAndCursor(c->EditCursors[eWnd], eWnd);
        StartCollectorFill(m, eWnd);
    }
    return 0;
}

MRESULT OnStackMain(MainWindow* m) {
    EditWindow* w = EditWindowAt(m, m->EWnd);
    Main* main = MainObject();
    // Posted messages can arrive late, so the state is checked again here: the window must still
    // be detached, and no loading or arranging may be placing windows itself.
    if (w && w->Detached && !(main && main->LoadingWindows) && !m->Arranging)
        StackMainOnEditWindow(m, m->MainWnd, m->EWnd);
    return 0;
}

}  // namespace

MRESULT MainWindowObject::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the slot test, so the window is measured even if the tables do not hold this
    // object yet.
    if (msg == WM_CREATE) return OnCreate(this, hwnd, mp1, mp2);
    // Messages that reach an object whose slot is free or already belongs to another window get
    // just the default handling.
    if (MainWnd < 0 || MainWnd >= kMainWindowSlots || !MainWndAllocated[MainWnd] || MainWnds[MainWnd] != this)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: return OnDestroy(this, hwnd, mp1, mp2);
    case WM_MOVE: return OnMove(this, hwnd, mp1, mp2);
    case WM_SIZE: return OnSize(this, hwnd, mp1, mp2);
    case WM_ACTIVATE: return OnActivate(this, hwnd, mp1, mp2);
    case WM_SYSCOMMAND:
        // Close from the system menu is turned into a posted WM_CLOSE, so it passes through
        // OnClose and its save questions.
        if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND: return OnMainCommand(this, hwnd, mp1, mp2);
    case WM_PAINT: return OnPaint(this, hwnd);
    case WM_TIMER: return OnTimer(this, hwnd, mp1, mp2);
    case WM_CLOSE: return OnClose(this, hwnd);
    case WM_PRESPARAMCHANGED:
        // Changes made before PresParamsOn is set or during a resize are not the user's, and
        // saving them would spoil the stored fonts and colours.
        if (PresParamsOn && !Sizing) {
            SavePresParams(this);
            if (StatusWnd) StatusLineHeight(this);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_INITMENU: return OnInitMenu(this, hwnd, mp1, mp2);
    case WM_MENUEND: hMenuOpen = 0; return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(this, hwnd, mp1, mp2);
    case WM_BUTTON1UP: return OnButton1Up(this, hwnd, mp1, mp2);
    case WM_CHAR: return OnChar(this, hwnd, mp1, mp2);
    case DM_DRAGOVER: return OnDragOver(this, hwnd, mp1);
    case DM_DRAGLEAVE: RepaintAfterDrag(this, hwnd); return 0;
    case DM_DROP: return OnDrop(this, hwnd, mp1);
    case WM_CONTEXTMENU: return OnContextMenu(this, hwnd, mp1);
    case WM_QP_CLOSEBUFFER: return OnCloseBuffer(this, mp1);
    // No member is touched after this call, since the object may be gone with its slot.
    case WM_QP_DESTROYSLOT: DestroyMainSlot(LONGFROMMP(mp1)); return 0;
    case WM_QP_AUTOSAVE: return OnAutosave(this, mp1);
    case WM_QP_FINDCOLLECTOR: return OnFindCollector(this);
    case WM_QP_COLLECTORUPDATE: return OnCollectorUpdate(this, LONGFROMMP(mp1));
    case WM_QP_STACKMAIN: return OnStackMain(this);
    case WM_QP_INITHELP: return MRFROMLONG(InitHelp(hwnd));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
