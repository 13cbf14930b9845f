// The window command executor (ids 901 and up): forwards to the main
// window's menu commands, the open-mode toggles, new files and windows,
// the history, browsing the file manager's files, going to a path or URL,
// and the buffer commands (save, save as, delete, reload, close).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "editor/windows/ClipboardView.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EngineBridge.h"
#include "editor/dialogs/FileDialogs.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/ErrorText.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/engine/exec/TextExecutor.h"
#include "os2.h"
#include "editor/windows/Painting.h"
#include "os2/pmcontainer.h"
#include "tarncore/BlockRefs.h"
#include "tarncore/DirWndData.h"
#include "tarncore/FileRecord.h"
#include "tarncore/WndData.h"
#include "tarncore/tarncore.h"

using quillpad::Editor;
using quillpad::Settings;

namespace {

// The command is posted, so it runs after the executor has returned, and nothing here may rely on
// its effect.
void Forward(MainWindow* m, USHORT item) {
    WinPostMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_MENU, 1));
}

// Posts like Forward, but to the frame. The constant TRUE lets the executor return the call
// directly.
BOOL ToFrame(MainWindow* m, USHORT item) {
    WinPostMsg(m->hWndFrame, WM_COMMAND, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_MENU, 1));
    return TRUE;
}

void Hint(MainWindow* m, const char* text) {
    if (Settings().GeneralHelp) StatusMessage(m, text, 0, 1, 1, 0);
}

// A directory of that name does not count as an existing file.
bool FileExistsOnDisk(const std::string& path) {
    FILESTATUS3 st{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR && !(st.attrFile & FILE_DIRECTORY);
}

// The high bit of the key state means that the key is down; the low bit is the toggle state and is
// masked out.
bool Held(LONG vk) { return (WinGetKeyState(HWND_DESKTOP, vk) & 0x8000) != 0; }

// Activates the file manager; without one the "Load File(s)" dialog.
void ActivateManager(MainWindow* m) {
    HWND manager = Editor().hwndManager;
    if (!manager) {
        LoadFilesDialog(m);
        return;
    }
    if (WinQueryFocus(HWND_DESKTOP) != manager) WinSetActiveWindow(HWND_DESKTOP, manager);
}

// Browses the file manager's file list with a key; opens the record the
// cursor lands on, or says that the list ends.
void Browse(MainWindow* m, EditCursor* cur, LONG command) {
    // Shared by the calls from all main windows. The record is compared by address: if the cursor
    // is still on the record opened last, the key did not move it and the list has ended.
    static void* lastRecord = nullptr;
    HWND files = Editor().CurFileWnd;
    const USHORT vk = command == 986 ? VK_UP : command == 988 ? VK_DOWN : command == 990 ? VK_PAGEUP
                    : command == 992 ? VK_PAGEDOWN : command == 994 ? VK_HOME : VK_END;
    const char* end = command == 986 || command == 990 || command == 994 ? "First file" : "Last file";
    // Without a live file list the user gets the same message as at the end of the list.
    if (!files || !WinIsWindow(0, files)) {
        StatusMessage(m, end, 0, 2, 1, 0);
        return;
    }
    // The key is sent, not posted, so the container has moved its cursor by the time the next
    // message asks for the cursored record.
    WinSendMsg(files, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk));
    void* record = PVOIDFROMMR(WinSendMsg(files, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_CURSORED)));
    if (record && record != lastRecord) {
        auto* rec = static_cast<FileRecord*>(record);
        lastRecord = record;
        (void)cur;
        // The length is bounded by the array, so a name that fills the field without a terminating
        // zero is still read correctly.
        if (rec->szName[0]) OpenNamedFile(m, std::string(rec->szName, strnlen(rec->szName, sizeof rec->szName)));
        return;
    }
    StatusMessage(m, end, 0, 2, 1, 0);
}

void GoTo(MainWindow* m) {
    const std::string target = GoToTarget();
    if (target.empty()) return;
    FILESTATUS3 st{};
    if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR) {
        HWND files = Editor().CurFileWnd;
        // A folder goes to the object window of the pane that holds the file list, which is the
        // list's parent. A file goes to the object window of the manager's main data.
        if (st.attrFile & FILE_DIRECTORY) {
            auto* data = files ? static_cast<DirWndData*>(WinQueryWindowPtr(WinQueryWindow(files, QW_PARENT), 0)) : nullptr;
            if (data && data->hwndObject)
                WinPostMsg(data->hwndObject, 4498, MPFROMP(data), MPFROMP(GoToTarget().c_str()));
        } else if (WndData* wnd = Editor().wnd; wnd && wnd->hwndObject) {
            WinPostMsg(wnd->hwndObject, 4301, MPFROMP(GoToTarget().c_str()), MPVOID);
        }
        return;
    }
    // A target that is not on disk is passed to the browser if it has a dot or a slash; a plain
    // word is dropped silently.
    if (target.find('.') != std::string::npos || target.find('/') != std::string::npos) StartBrowser(target.c_str());
    (void)m;
}

// Steps through the history to the next entry that names a file.
void StepHistory(MainWindow* m, LONG command) {
    // With Alt held the same two commands browse the file manager's list instead: 982 becomes 986
    // (up) and 984 becomes 988 (down).
    if (Held(VK_ALT)) {
        ExecuteWindowCommand(m, command == 982 ? 986 : 988);
        return;
    }
    // Each step opens a file, so it is refused once all edit window slots are in use.
    if (m->EWndCount == kEditWindowsPerMain) {
        StatusMessage(m, "Max windows!", 0, 2, 1, 1);
        return;
    }
    EditBuffer* buf = BufferAt(m, m->EBuf);
    const LONG pick = HistoryPick(m->History, buf ? buf->FileName : "", command == 982);
    if (pick >= 0) OpenNamedFile(m, m->History.entries[pick]);
}

void ClearClipboard(MainWindow* m) {
    Main* main = MainObject();
    if (!main || !WinOpenClipbrd(main->hab)) return;
    if (WinEmptyClipbrd(main->hab)) {
        // Called from the clipboard window, the change concerns the main window that was active
        // last. Other slots beyond the editor's have no toolbar to update. The slot is tested
        // again below because LastAMwnd need not name an editor window.
        MainWindow* target = m->MainWnd == kClipboardSlot ? MainWindowAt(main->LastAMwnd)
                           : m->MainWnd < kEditorSlots ? m : nullptr;
        if (target && target->MainWnd < kEditorSlots) {
            // Cleared before the refresh, which redraws the buttons from the current state.
            target->ClipboardText = 0;
            RefreshToolButtons(target);
        }
        // The view shows the empty clipboard.
        if (MainWindow* view = MainWindowAt(kClipboardSlot); view && EditWindowAt(view, 0)) {
            qp::ReloadBufferFromFile(view->EditCursors[0], kClipboardSlot, 0, 0, "Clipbrd");
            RefreshEditCursor(view->EditCursors[0], 0);
            WinSetWindowText(view->hWndFrame, "Clipboard");
        }
    }
    // Reached whether or not emptying worked: while the clipboard is open here, other programs
    // cannot open it.
    WinCloseClipbrd(main->hab);
}

BOOL NewEditWindow(MainWindow* m) {
    if (!m->MultiMode) return FALSE;
    // Fails without side effects in single-window mode or when no slot is free. CreateEditWindow
    // reports success by returning the index it was given.
    const LONG index = FindFreeEditWindow(m, m->MainWnd);
    if (index < 0 || index >= kEditWindowsPerMain) return FALSE;
    if (CreateEditWindow(m, index, 0) != index) return FALSE;
    EditWindow* w = EditWindowAt(m, index);
    if (!w) return FALSE;
    PlaceEditWindow(w, FALSE);
    SetEditWindowTitle(w, m->MainWnd, index, kNoIndex, nullptr);
    WinSetFocus(HWND_DESKTOP, w->hWndClient);
    SetMainTitle(m, nullptr);
    return TRUE;
}

// Switches between one and several edit windows: the edit windows close
// and the current file opens again in a fresh one. A close the user
// cancels switches the mode back.
BOOL SwitchMultipleMode(MainWindow* m) {
    // The setting and the window's own copy change together and before the windows close, so the
    // closing and reopening below already run in the new mode.
    Settings().MultiWnd = !Settings().MultiWnd;
    m->MultiMode = Settings().MultiWnd;
    std::string name;
    LONG readOnly = 0;
    bool named = false;
    if (EditBuffer* buf = BufferAt(m, m->EBuf); buf && buf->FileName[0]) {
        // Copied now, because closing the window frees the buffer.
        name = buf->FileName;
        readOnly = buf->ReadOnly;
        // A name without a file on disk, such as a new text not saved yet, is remembered too, but
        // is passed to StartBuffer with a different flag.
        named = FileExistsOnDisk(name);
    }
    for (LONG i = kEditWindowsPerMain - 1; i >= 0 && m->EWndCount > 0; --i) {
        if (!EditWindowAt(m, i)) continue;
        if (!CloseEditWindow(m, i)) {
            // The same toggle undoes the first one. Windows closed before the cancelled one stay
            // closed.
            Settings().MultiWnd = !Settings().MultiWnd;
            m->MultiMode = Settings().MultiWnd;
            return FALSE;
        }
    }
    const LONG e = FindFreeEditWindow(m, m->MainWnd);
    if (e >= 0 && e < kEditWindowsPerMain && !name.empty()) {
        const LONG b = FindFreeBuffer(m, m->MainWnd);
        if (b >= 0 && b < kBuffersPerMain && StartBuffer(m->MainWnd, e, b, name, named ? 0 : 1, readOnly, 0))
            RefreshStatus(m, TRUE);
    }
    Hint(m, m->MultiMode ? "Window may have multiple edit windows (20 maximun)." : "Window is limited to one edit window.");
    RefreshOpenMenu(m);
    return TRUE;
}

BOOL NewMainWindow() {
    Main* main = MainObject();
    if (!main) return FALSE;
    main->NewWnd = 1;
    const LONG slot = CreateMain(main, 20);
    if (MainWindow* m = MainWindowAt(slot); m && slot < kEditorSlots) {
        // Sent, so that command 1302 has been carried out before the layout is set up.
        WinSendMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(1302), MPFROM2SHORT(CMDSRC_MENU, 1));
        InitMainLayout(m, 0);
    }
    main->NewWnd = 0;
    // FALSE is returned on success too; the executor passes it straight on and skips its refresh
    // of the old window.
    return FALSE;
}

// The buffer commands: the file of the current buffer.
BOOL SaveCurrent(MainWindow* m, EditCursor* cur, EditBuffer* buf) {
    if (!buf->FileName[0]) {
        // A text without a name cannot be saved directly. Another command is posted for it, and
        // FALSE says that nothing has been saved yet.
        Forward(m, 1321);
        return FALSE;
    }
    if (!buf->ReadOnly) {
        // The save completes here, so a close after it never frees a text
        // that is still being written.
        const bool saved = SaveBufferIfModified(m, m->EBuf) || !buf->Modified;
        // Ctrl closes the edit window and Alt the whole main window; with both held, Ctrl wins.
        if (saved && Held(VK_CTRL)) {
            if (EditWindow* w = EditWindowAt(m, m->EWnd)) WinPostMsg(w->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        } else if (saved && Held(VK_ALT)) {
            WinPostMsg(m->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        }
    }
    (void)cur;
    return TRUE;
}

// Save As through the file dialog (which asks before a file is replaced,
// writes and retitles); with AutoLock the new file is held deny-write.
BOOL SaveCurrentAs(MainWindow* m, EditBuffer* buf) {
    if (m->Closing) return FALSE;
    // The handle belongs to the file under its old name, so it is given up before the name can
    // change. hFile and Locked change together.
    if (buf->hFile) {
        DosClose(buf->hFile);
        buf->hFile = 0;
        buf->Locked = 0;
    }
    if (!SaveBufferAs(m, m->EWnd)) return FALSE;
    if (Settings().AutoLock && !buf->hFile) {
        HFILE h = 0;
        ULONG action = 0;
        // The open never creates a file, and other programs may still read it but not write to it.
        // If it fails, the buffer just stays unlocked: the save itself has succeeded, so the
        // result is TRUE.
        if (DosOpen(buf->FileName, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                    OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READWRITE, nullptr) == NO_ERROR) {
            buf->hFile = h;
            buf->Locked = 1;
        }
    }
    return TRUE;
}

// The folder part of a path, without its last backslash.
std::string FolderOf(const std::string& path) {
    // C:\docs\a.txt gives C:\docs; a name without a backslash gives an empty string.
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool SameFolder(std::string a, std::string b) {
    while (a.size() > 3 && a.back() == '\\') a.pop_back();
    while (b.size() > 3 && b.back() == '\\') b.pop_back();
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Takes a deleted file's record out of a pane of the file manager, with
// its count and size, but only when the pane shows the file's folder: a
// file of the same name in another folder keeps its record.
void RemoveFromPane(DirWndData* pane, const std::string& folder, const std::string& name) {
    if (!pane || name.empty() || !pane->hwndFiles || !WinIsWindow(0, pane->hwndFiles)) return;
    const std::string shown(pane->szCurPath, strnlen(pane->szCurPath, sizeof pane->szCurPath));
    if (!SameFolder(shown, folder)) return;
    FileRecord* rec = GetRecord(pane->hwndFiles, name.c_str());
    if (!rec) return;
    // The subtraction is limited to what is there, because an unsigned total would wrap around:
    // 500 less a record of 800 gives 0.
    pane->ulBytes -= std::min(pane->ulBytes, rec->cbFile);
    if (pane->ulFiles) --pane->ulFiles;
    char bytes[64] = {};
    CommaFormat(pane->ulBytes, bytes, TRUE, 0);
    char text[128];
    std::snprintf(text, sizeof text, "%lu files - %s kbytes", (unsigned long)pane->ulFiles, bytes);
    if (pane->hwndStatus) WinSetWindowText(pane->hwndStatus, text);
    // The record is first erased from the display, then removed and freed. It must not be used
    // after CMA_FREE, which is why its size was taken off above. The last message, with a count of
    // 0, makes the container lay out all remaining records again.
    WinSendMsg(pane->hwndFiles, CM_ERASERECORD, MPFROMP(rec), MPVOID);
    PRECORDCORE gone[1] = {reinterpret_cast<PRECORDCORE>(rec)};
    WinSendMsg(pane->hwndFiles, CM_REMOVERECORD, MPFROMP(gone), MPFROM2SHORT(1, CMA_FREE));
    WinSendMsg(pane->hwndFiles, CM_INVALIDATERECORD, MPVOID, MPFROM2SHORT(0, CMA_TEXTCHANGED));
}

BOOL DeleteCurrentFile(MainWindow* m, EditBuffer* buf) {
    // Everything after the close works on this copy: the close frees the buffer.
    const std::string path = buf->FileName;
    if (path.empty()) return FALSE;
    if (Settings().ConfirmDelete) {
        const LONG answer = ShowMessageDialog(m, m->EWnd, m->hWndFrame, "File delete query",
                                              "File:\n" + path + "\n\nDelete this file?", 0, kButtonsYesNo);
        if (answer != kAnswerYes) return FALSE;
    }
    BOOL closed = FALSE;
    // When the next file is to be loaded, just the buffer is closed, so that the window can take
    // that file. Otherwise the edit window goes as well. Closing comes before deleting, so a user
    // who cancels the close keeps the file too.
    if (Editor().CurFileWnd && Settings().LoadNextOnDelete) closed = CloseCurrentBuffer(m);
    else closed = CloseEditWindow(m, m->EWnd);
    if (!closed) return FALSE;  // the user kept the buffer
    const APIRET rc = DosDelete(path.c_str());
    if (rc != NO_ERROR) {
        ShowMessageDialog(m, m->EWnd, m->hWndFrame, "File delete error",
                          "Delete error:\n" + path + "\nError " + quillpad::OS2ErrorText(rc), 0, kButtonsOk);
        return FALSE;
    }
    if (HWND files = Editor().CurFileWnd; files && WinIsWindow(0, files)) {
        auto* pane = static_cast<DirWndData*>(WinQueryWindowPtr(WinQueryWindow(files, QW_PARENT), 0));
        const size_t cut = path.find_last_of('\\');
        // Without a backslash the name stays empty, and RemoveFromPane then does nothing.
        const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
        if (pane) {
            RemoveFromPane(pane, FolderOf(path), name);
            // The other pane may show the same folder, so it is updated as well.
            RemoveFromPane(TwDeref<DirWndData>(pane->refOther), FolderOf(path), name);
        }
        // Runs after the record is gone, so the step down the list cannot land on the deleted
        // file.
        if (Settings().LoadNextOnDelete) ExecuteWindowCommand(m, 988);
    }
    return TRUE;
}

// TARNCORE's export of that name, or null without the module.
PFN CoreEntry(const char* name) {
    // A missing module and a missing export both give null, so callers need one test.
    HMODULE core = Editor().hmodCore;
    PFN entry = nullptr;
    return core && DosQueryProcAddr(core, 0, name, &entry) == NO_ERROR ? entry : nullptr;
}

// A stored handle can outlive its dialog, so it is checked with PM as well as against zero.
bool IsOpen(HWND dlg) { return dlg && WinIsWindow(0, dlg); }

// File information on the buffer's file, kept in the edit window's slot so
// that loading another file into the window brings the dialog along.
BOOL FileQuery(MainWindow* m, EditWindow* w, EditCursor* cur, EditBuffer* buf) {
    TWData* tw = Editor().tw;
    auto proc = reinterpret_cast<PFNWP>(CoreEntry("FileInfoDlg"));
    if (!cur || !tw || !proc || !buf->FileName[0]) return TRUE;
    // The dialog's state exists once: an open one (the file manager's or
    // another edit window's) closes first, so that this one starts as the
    // editor's.
    if (WndData* wnd = Editor().wnd; wnd && IsOpen(wnd->hwndFileInfo))
        WinSendMsg(wnd->hwndFileInfo, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    // The dialog procedure already runs inside WinLoadDlg, where it gets WM_INITDLG, so the shared
    // state has to be in place before that call.
    tw->FileInfoLink = 1;
    tw->pActivePath = TwBlockRef(buf->FileName);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w->hWndClient, proc, Editor().hmodCore, 27000, buf->FileName);
    // A dialog that failed to load or closed itself during initialization leaves 0 in the slot and
    // not a dead handle.
    if (m->EWnd >= 0 && m->EWnd < 20) tw->hwndFileInfo[m->EWnd] = IsOpen(dlg) ? dlg : 0;
    if (IsOpen(dlg)) WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
    return TRUE;
}

// The EA viewer on the buffer's file; an open viewer takes the file.
BOOL EAView(EditWindow* w, EditCursor* cur, EditBuffer* buf) {
    // There is one viewer for the whole program, recorded in the manager's data. An open one is
    // handed the new file and brought to the front; otherwise one is loaded. Without a file name
    // or the module's export nothing happens, and the result is still TRUE.
    WndData* wnd = Editor().wnd;
    if (!cur || !wnd || !buf->FileName[0]) return TRUE;
    if (IsOpen(wnd->hwndEAViewer)) {
        using UpdateCall = void(APIENTRY*)(PCSZ, HWND);
        if (auto update = reinterpret_cast<UpdateCall>(CoreEntry("UpdateEAViewer"))) update(buf->FileName, wnd->hwndEAViewer);
        WinSetWindowPos(wnd->hwndEAViewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        return TRUE;
    }
    auto proc = reinterpret_cast<PFNWP>(CoreEntry("EAViewerDlgProc"));
    if (!proc) return TRUE;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w->hWndClient, proc, Editor().hmodCore, 12000, buf->FileName);
    wnd->hwndEAViewer = IsOpen(dlg) ? dlg : 0;
    if (IsOpen(dlg)) WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
    return TRUE;
}

}  // namespace

// The string is returned by reference so that callers can set it, and it is static so that
// messages posted by GoTo can point into it.
std::string& GoToTarget() {
    static std::string target;
    return target;
}

LONG HistoryStart(const FileHistory& h, const std::string& current, bool up) {
    LONG match = -1;
    if (!current.empty())
        for (LONG k = 0; k < kHistoryEntries && match < 0; ++k)
            if (strcasecmp(h.entries[k], current.c_str()) == 0) match = k;
    // From entry 5 the search starts at 4 going up and at 6 going down. Entry 0 wraps to 19 and 19
    // to 0. A name that is not in the list starts at 18 going up and at 0 going down. With
    // duplicates the first match counts.
    if (up) return match < 0 ? 18 : match == 0 ? 19 : match - 1;
    return match < 0 || match == 19 ? 0 : match + 1;
}

// Scans from the start entry in the chosen direction for a name that counts. Going up ends at
// entry 0. Going down tries entry 0 once more after the end: from entry 5 with 6 to 19 unused, it
// picks 0. -1 means that there is nothing to open.
LONG HistoryPick(const FileHistory& h, const std::string& current, bool up) {
    const LONG start = HistoryStart(h, current, up);
    if (up) {
        for (LONG k = start; k >= 0; --k)
            if (ListNameCounts(h.entries[k])) return k;
        return -1;
    }
    for (LONG k = start; k < kHistoryEntries; ++k)
        if (ListNameCounts(h.entries[k])) return k;
    return ListNameCounts(h.entries[0]) ? 0 : -1;
}

BOOL ExecuteWindowCommand(MainWindow* m, LONG command) {
    if (!m) return FALSE;
    // These may all be null, since a main window can be without a buffer or an edit window. The
    // first switch holds the commands that can run without them; the second runs after they have
    // been checked.
    EditBuffer* buf = BufferAt(m, m->EBuf);
    EditWindow* w = EditWindowAt(m, m->EWnd);
    EditCursor* cur = w ? m->EditCursors[m->EWnd] : nullptr;
    TextView* view = w ? m->TextViews[m->EWnd] : nullptr;
    bool menuRefresh = false;
    bool fullRepaint = false;
    switch (command) {
    case 902: Forward(m, 2010); break;
    case 904: Forward(m, 2012); break;
    case 906: Forward(m, 2014); break;
    case 908: Forward(m, 2016); break;
    // In single-window mode 912, 924, 928 and 930 fall back to the items of 906, 908, 902 and 904,
    // while 926, 932 and 938 do nothing.
    case 912: Forward(m, m->MultiMode ? 2110 : 2014); break;
    case 924: Forward(m, m->MultiMode ? 2112 : 2016); break;
    case 926: if (m->MultiMode) Forward(m, 2116); break;
    case 928: Forward(m, m->MultiMode ? 2106 : 2010); break;
    case 930: Forward(m, m->MultiMode ? 2108 : 2012); break;
    case 932: if (m->MultiMode) Forward(m, 2180); break;
    case 938: if (m->MultiMode) Forward(m, 2122); break;
    case 940: Forward(m, 4400); break;
    case 942:
    case 981: ActivateManager(m); break;
    case 950:
        Settings().PersistentWnd = !Settings().PersistentWnd;
        // The setting is editor-wide, and the window keeps its own copy, which has to follow it.
        m->PersistentMWnd = Settings().PersistentWnd;
        SetMainTitle(m, nullptr);
        menuRefresh = true;
        break;
    case 952:
        Settings().OpenEdit = !Settings().OpenEdit;
        if (Settings().OpenEdit) Hint(m, "Open with CTRL key down for new Quillpad window(s).");
        break;
    case 954:
        Settings().OpenSameWnd = !Settings().OpenSameWnd;
        if (Main* main = MainObject()) main->NewWnd = Settings().OpenSameWnd;
        if (Settings().OpenSameWnd) Hint(m, "Opens file in the same Quillpad window (20 maximum).");
        break;
    case 956:
        Settings().OpenSameBuf = !Settings().OpenSameBuf;
        m->PersistentEWnd = Settings().OpenSameBuf;
        Hint(m, Settings().OpenSameBuf ? "Opens file in the same edit window." : "Opens file in new edit window (20 maximun).");
        break;
    case 960:
        if (!SwitchMultipleMode(m)) return FALSE;
        // The switch closes edit windows and frees their buffers, so all four pointers are fetched
        // again before the code below uses them.
        buf = BufferAt(m, m->EBuf);
        w = EditWindowAt(m, m->EWnd);
        cur = w ? m->EditCursors[m->EWnd] : nullptr;
        view = w ? m->TextViews[m->EWnd] : nullptr;
        menuRefresh = true;
        break;
    case 962:
        // A buffer that is locked now gets its command while AutoLock still has the old value; the
        // setting changes afterwards.
        if (buf && buf->Locked && buf->hFile && cur) DoTextCommand(cur, 738);
        Settings().AutoLock = !Settings().AutoLock;
        if (m->hMenuCurrent)
            WinSendMsg(m->hMenuCurrent, MM_SETITEMATTR, MPFROM2SHORT(2166, TRUE),
                       MPFROM2SHORT(MIA_CHECKED, Settings().AutoLock ? MIA_CHECKED : 0));
        break;
    case 970: ShowClipboardView(m); break;
    case 972: ClearClipboard(m); break;
    case 974:
        if (MainWindow* clip = MainWindowAt(kClipboardSlot)) WinPostMsg(clip->hWndClient, WM_CLOSE, MPVOID, MPVOID);
        break;
    case 978: Forward(m, 1302); return FALSE;
    case 979: return NewEditWindow(m);
    case 980: return NewMainWindow();
    case 982:
    case 984: StepHistory(m, command); break;
    case 986: case 988: case 990: case 992: case 994: case 996: Browse(m, cur, command); break;
    case 998: WinPostMsg(m->hWndClient, WM_CLOSE, MPVOID, MPVOID); return TRUE;
    case 999:
        // Without an edit window the close goes to the main window instead.
        WinPostMsg(w ? w->hWndClient : m->hWndClient, WM_CLOSE, MPVOID, MPVOID);
        return TRUE;
    case 1000: return ToFrame(m, 1326);
    case 1002: return ToFrame(m, 2018);
    case 1004: return ToFrame(m, 1327);
    case 1006: return ToFrame(m, 2020);
    case 1012: return ToFrame(m, 1322);
    case 1016: return ToFrame(m, 2022);
    case 1022: return ToFrame(m, 1325);
    case 1024: return ToFrame(m, 2024);
    case 1040: GoTo(m); break;
    default: break;
    }
    // Commands of the first switch get here too. With no buffer, window or view they have already
    // run, but the result is FALSE and there is nothing to refresh.
    if (!buf || !w || !view) return FALSE;
    switch (command) {
    case 1010: return SaveCurrent(m, cur, buf);
    case 1018:
        if (!SaveCurrentAs(m, buf)) return FALSE;
        fullRepaint = true;
        break;
    case 1020:
        if (cur) {
            // A failed save returns before the close is posted, so the changed text stays open.
            // Unmodified and read-only buffers are closed without saving.
            if (buf->Modified && !buf->ReadOnly && !SaveBufferIfModified(m, m->EBuf)) return TRUE;
            WinPostMsg(w->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        }
        return TRUE;
    case 1026: return FileQuery(m, w, cur, buf);
    // Returned directly, because the close inside it can leave buf, w and view pointing to freed
    // objects.
    case 1028: return DeleteCurrentFile(m, buf);
    case 1029: return EAView(w, cur, buf);
    case 1030:
        if (!cur) break;
        PrintBuffer(m, buf, cur, w);
        break;
    case 1034:
        if (cur) ReloadInPlace(cur, FALSE);
        break;
    case 1036:
        // Set before the reload so that the flag is in place while the file is read again.
        buf->LoadNullAsSpace = 1;
        if (cur) ReloadInPlace(cur, FALSE);
        break;
    case 1038: Forward(m, 2170); return TRUE;
    default: break;
    }
    if (fullRepaint) {
        // After Save As the rows, scroll bars and status fields are all redone. Other commands
        // need just the cursor, scroll positions and status fields brought up to date.
        RepaintEditWindow(view, m->EWnd, 1);
    } else {
        // The buffer is looked up again through the window and not taken from buf, since a command
        // such as a reload has run in between.
        if (BufferAt(m, w->EBuf)) PositionCursor(w);
        if (cur && cur->Hexedit) SetScrollRanges(w);
        SetScrollPositions(w);
        UpdateStatusFields(m);
    }
    if (menuRefresh) RefreshOpenMenu(m);
    return TRUE;
}
