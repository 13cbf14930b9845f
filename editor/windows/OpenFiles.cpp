// How a named file reaches an edit window and a buffer (the reuse rules of
// persistent main and edit windows, of the OpenSameBuf setting and of the
// Ctrl key), how an untitled file is started, and the checks before a load.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "editor/engine/save/Autosave.h"
#include "editor/windows/ClipboardView.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/RestoreRecords.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

namespace {

// The high bit of the key state means the key is down; the other bits, such as the toggle state,
// are masked out.
bool CtrlDown() { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }

// A directory of that name counts as no file, so OpenNamedFile reports it as not found.
bool FileExists(const std::string& path) {
    FILESTATUS3 status{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           !(status.attrFile & FILE_DIRECTORY);
}

// Waits at most 10 seconds and ignores the outcome, so a slow load lets the caller go on while the
// file is still being read. A buffer without a semaphore is not waited for.
void WaitLoaded(EditBuffer* buf) {
    if (buf && buf->LoadSem) DosWaitEventSem(buf->LoadSem, 10000);
}

// The file information dialog of an edit window follows the files loaded
// into it; its fill routine is TARNCORE's, found by name.
void FollowFileInfo(LONG eWnd, const char* path) {
    // Every link must be present: the shared data, the file information link, an index from 0 to
    // 19, an open dialog for that edit window and the module's handle. If one is missing, the
    // dialog is simply not updated.
    TWData* tw = Editor().tw;
    if (!tw || !tw->FileInfoLink || eWnd < 0 || eWnd >= 20 || !tw->hwndFileInfo[eWnd] || !tw->hmodCore) return;
    PFN fn = nullptr;
    if (DosQueryProcAddr(tw->hmodCore, 0, "UpdateFileInfo", &fn) != NO_ERROR || !fn) return;
    reinterpret_cast<void(APIENTRY*)(HWND, PSZ)>(fn)(tw->hwndFileInfo[eWnd], const_cast<PSZ>(path));
}

}  // namespace

void CopyOpenNames(MainWindow* m) {
    // Every index is written: a free one is emptied, not left as it was.
    for (LONG b = 0; b < kBuffersPerMain; ++b) {
        EditBuffer* buf = BufferAt(m, b);
        // Names longer than kMainNameSize - 1 characters are cut, and the copy still ends in a
        // zero.
        std::snprintf(m->OpenNames[b], kMainNameSize, "%s", buf ? buf->FileName : "");
    }
}

// Hands the engine's check its settings and three callbacks, so the engine can look up loaded
// files and question the user without knowing the windows. OpenNamedFile goes on only when the
// result is 0.
LONG CheckFileBeforeLoad(MainWindow* m, const std::string& path, LONG readOnly) {
    qp::LoadCheck check;
    // A limit of 0 or below is replaced by 5 MB.
    check.maxFileSizeMB = Settings().MaxFileSize > 0 ? Settings().MaxFileSize : 5;
    check.suppressReadOnlyQuery = readOnly != 0;
    check.reuseBuffers = m->ReuseStart || Settings().OpenSameBuf;
    check.multiWnd = m->MultiMode != 0;
    check.goToLinePending = Editor().tw && Editor().tw->OpenAtLine > 1;
    check.editWindows = m->EWndCount;
    check.history = &m->History;
    // The index is that of an edit window, whose EBuf leads to the buffer. Names are compared
    // without regard to case, and "shown" is written only on a match.
    check.isLoaded = [m](LONG i, const std::string& name, std::string* shown) {
        EditWindow* w = EditWindowAt(m, i);
        EditBuffer* b = w ? BufferAt(m, w->EBuf) : nullptr;
        if (!b || strcasecmp(b->FileName, name.c_str()) != 0) return false;
        *shown = b->FileName;
        return true;
    };
    // Any answer but Yes counts as a refusal.
    check.ask = [m](const std::string& title, const std::string& text) {
        return ShowMessageDialog(m, m->EWnd, m->hWndFrame, title, text, 0, kButtonsYesNo) == kAnswerYes;
    };
    check.tell = [m](const std::string& title, const std::string& text) {
        ShowMessageDialog(m, m->EWnd, m->hWndFrame, title, text, 0, kButtonsOk);
    };
    return qp::CheckFileBeforeLoad(path, check);
}

// Opens a file in one of three ways: in a new main window while MWndCount is below 9 (persistent
// window or Ctrl), in a new edit window of this one (multi mode), or in the current edit window.
// All three end in the same checks and display steps. Returns the buffer's BufAllocated entry, or
// 0 on failure.
LONG OpenNamedFile(MainWindow* m, const std::string& path) {
    if (!m || path.size() < 3) return 0;
    // Loading is not set yet at this point, so a plain return is enough; later failures must go
    // through "fail".
    if (!FileExists(path)) {
        MainErrorBox(m, "File not found.\n\n" + path + "\n\n");
        CompactHistory(m, m->MainWnd);
        return 0;
    }
    Main* main = MainObject();
    m->Loading = 1;
    // Every failure from here on leaves through this, because Loading would otherwise stay set
    // after the function has ended.
    auto fail = [m] {
        m->Loading = 0;
        return 0;
    };
    MainWindow* target = m;
    LONG w = m->EWnd, b = m->EBuf;
    // The read-only request of the buffer the user works in goes with the file.
    const LONG readOnly = m->EBuf >= 0 && m->EBuf < kBuffersPerMain ? m->BufReadOnly[m->EBuf] : 0;
    EditWindow* current = EditWindowAt(m, m->EWnd);
    EditBuffer* currentBuf = current ? BufferAt(m, current->EBuf) : nullptr;
    if (m->PersistentMWnd || CtrlDown()) {
        // From a count of 9 on no further main window is made. The target stays the present one,
        // and the file gets a new edit window there.
        if (main && main->MWndCount < 9) {
            LONG slot = CreateMain(main, 1);
            if (slot < 0) return fail();
            target = MainWindowAt(slot);
            if (!target) return fail();
        }
        w = FindFreeEditWindow(target, target->MainWnd);
        b = FindFreeBuffer(target, target->MainWnd);
        // kNoIndex and above mean that no edit window or buffer is free.
        if (w < 0 || w >= kNoIndex || b < 0 || b >= kNoIndex) return fail();
        if (!StartBuffer(target->MainWnd, w, b, path, 0, readOnly, 0)) return fail();
        UpdateHistoryList(target, target->MainWnd, {path});
        // The activation step near the end is skipped while ReuseStart is set, so clearing it lets
        // the new edit window come to the front.
        target->ReuseStart = 0;
    } else if (m->MultiMode &&
               ((current && current->Persistent) ||
                (!Settings().OpenSameBuf && currentBuf && !(Editor().tw && Editor().tw->ReuseEditWnd)) ||
                m->EWndCount == 0)) {
        // With edit windows present but no buffer in the current one, the file is not opened in a
        // new window. With no edit windows at all the test does not apply.
        if (m->EWndCount > 0 && !currentBuf) return fail();
        w = FindFreeEditWindow(m, m->MainWnd);
        b = FindFreeBuffer(m, m->MainWnd);
        if (w < 0 || w >= kNoIndex || b < 0 || b >= kNoIndex) return fail();
        if (!StartBuffer(m->MainWnd, w, b, path, 0, readOnly, 0)) return fail();
    } else {
        // Comes before the current buffer is touched, so a refusal here leaves its text as it was.
        if (CheckFileBeforeLoad(m, path, readOnly) != 0) return fail();
        if (!current) {
            w = CreateEditWindow(m, 0, 0);
            if (w < 0 || w >= kNoIndex) return fail();
            current = m->EditWnds[w];
        }
        w = m->EWnd;
        // An edit window without a buffer gets a new one. If that fails, nothing is loaded, and
        // the common check below finds no buffer and ends in failure.
        if (!BufferAt(m, current->EBuf)) {
            if (CreateBuffer(m, w, m->EBuf, readOnly)) {
                b = m->EBuf;
                LayoutEditWindow(current);
                qp::LoadFileOrPattern(m->EditBuffers[b], path, 0);
                ShowBufferInWindow(m->EditCursors[w], w, b);
                WaitLoaded(m->EditBuffers[b]);
            }
        } else {
            b = current->EBuf;
            EditBuffer* buf = m->EditBuffers[b];
            // Cancel stops the opening, and so does Yes when the save fails, so the changes are
            // still in the buffer. Any other answer goes on and gives them up.
            if (buf->Modified) {
                LONG answer = QuerySaveBuffer(buf, w);
                if (answer == kAnswerCancel) return fail();
                if (answer == kAnswerYes && !SaveBufferFile(buf, buf->FileName)) return fail();
            }
            // The old contents must be gone before the load thread starts to fill the same buffer.
            if (!ResetBufferAsked(m, w, b, true)) return fail();
            qp::StartLoadFileThread(buf, path);
            WaitLoaded(buf);
        }
    }
    // Looked up again through the target, since the file may have gone to another main window than
    // the one asked.
    EditWindow* wnd = EditWindowAt(target, w);
    EditBuffer* buf = BufferAt(target, b);
    if (!wnd || !target->TextViews[w] || !target->EditCursors[w] || !buf || !buf->Displayed) return fail();
    m->Loading = 0;
    m->Ready = 1;
    target->Starting = 0;
    if (Settings().AutoRestore || wnd->Detached || Ini().mainPositions.DetachAll[target->MainWnd]) {
        // Detached is set before the placement, so PlaceEditWindowAt already finds the window in
        // its final state.
        if (Ini().mainPositions.DetachAll[target->MainWnd]) wnd->Detached = 1;
        PlaceEditWindowAt(target, w, TRUE);
    }
    // The window is not activated again when its client already has the focus.
    if (!target->ReuseStart && wnd->hWndClient && WinQueryFocus(HWND_DESKTOP) != wnd->hWndClient)
        WinSetActiveWindow(HWND_DESKTOP, wnd->hWndFrame);
    FollowFileInfo(w, path.c_str());
    RepaintView(target->TextViews[w], 0);
    // An editable buffer gets its autosave copy's name, and the autosave
    // thread runs from then on.
    if (Settings().AutoSave && !buf->ReadOnly && !buf->AutosaveName[0] &&
        qp::MakeAutosaveName(buf, target->MainWnd, buf->FileName) && !qp::AutosaveRunning())
        qp::StartAutosaveThread();
    UpdateStatusFields(target);
    CopyOpenNames(target);
    return target->BufAllocated[b];
}

// Starts an untitled file and returns the index of its edit window, 0 for the clipboard slot or -1
// on failure. The file may end up in another main window than the slot asked for, when that one is
// full.
LONG OpenNewFile(MainWindow* m, LONG slot) {
    Main* main = MainObject();
    if (!m || !main) return -1;
    auto failed = [] {
        ErrorBox(HWND_DESKTOP, "Quillpad Error", "Error: Failed to open buffer window.");
        return -1;
    };
    if (slot == kClipboardSlot) {
        // The clipboard window uses edit window 0 and buffer 0. They are started once; later calls
        // only open and refill the view.
        if (!EditWindowAt(m, 0)) StartBuffer(kClipboardSlot, 0, 0, "Clipbrd", 1, 1, 0);
        OpenClipboardView(m);
        RefillClipboardView(m);
        return 0;
    }
    MainWindow* target = MainWindowAt(slot);
    if (!target) return failed();
    LONG w = FindFreeEditWindow(target, slot);
    if (w < 0 || w >= kNoIndex) {
        // The slot has no free edit window, so a new main window takes the file, with room for one
        // or for many edit windows like the old one. From here on slot and target mean the new
        // window.
        LONG fresh = CreateMain(main, target->MultiMode ? kEditWindowsPerMain : 1);
        if (fresh < 0) return failed();
        slot = fresh;
        target = MainWindowAt(slot);
        w = target ? FindFreeEditWindow(target, slot) : -1;
    }
    // Repeats the test for the new main window and turns away slots that are not editor slots.
    if (!target || w < 0 || w >= kNoIndex || slot >= kEditorSlots) return failed();
    LONG b = FindFreeBuffer(target, slot);
    if (b < 0 || b >= kNoIndex) return failed();
    std::string dir;
    HWND fileWnd = Editor().CurFileWnd;
    // The stored handle may belong to a window closed since, so it is checked before its title is
    // read.
    if (fileWnd && WinIsWindow(0, fileWnd)) {
        // The file manager's directory window gives the folder.
        char path[CCHMAXPATH] = {};
        if (WinQueryWindowText(WinQueryWindow(fileWnd, QW_PARENT), sizeof path, path) > 0) dir = path;
    }
    if (dir.empty()) {
        ULONG drive = 0, map = 0;
        DosQueryCurrentDisk(&drive, &map);
        char cwd[CCHMAXPATH] = {};
        ULONG cb = sizeof cwd;
        DosQueryCurrentDir(drive, reinterpret_cast<PBYTE>(cwd), &cb);
        // Drives count from 1, so 3 + 64 is 'C'. The directory comes without drive or leading
        // backslash and is empty in the root: "WORK" on drive 3 gives "C:\WORK\", the root gives
        // "C:\".
        dir = cwd[0] ? Format("%c:\\%s\\", char(drive + 64), cwd) : Format("%c:\\", char(drive + 64));
    } else if (dir.size() > 3 && dir.back() != '\\') {
        // "C:\DOCS" gets its closing backslash, while a root such as "C:\", three characters long,
        // is kept as it is.
        dir += '\\';
    }
    const LONG ext = Settings().DefExtension;
    // An index outside the table of names gives a file name without an extension.
    const char* extension = ext >= 0 && ext < quillpad::kExtensionNames ? Ini().extensionNames[ext] : "";
    const std::string name = dir + "NewFile" + extension;
    if (!StartBuffer(slot, w, b, name, 1, 0, 0)) return failed();
    target->Starting = 0;
    if (EditWindow* wnd = EditWindowAt(target, w)) {
        if (!Editor().flags.OpenBackground && WinQueryActiveWindow(HWND_DESKTOP) != wnd->hWndFrame)
            WinSetWindowPos(wnd->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
        // The clipboard is asked only when no text is on record, so that Paste can be enabled for
        // the new file.
        if (!target->ClipboardText && WinOpenClipbrd(main->hab)) {
            target->ClipboardText = ULONG(WinQueryClipbrdData(main->hab, CF_TEXT));
            WinCloseClipbrd(main->hab);
        }
    }
    // Comes before the two refreshes, which are given only the main window and no edit window or
    // buffer index.
    MakeCurrent(target, w, b);
    RefreshToolButtons(target);
    RefreshStatus(target, FALSE);
    return w;
}
