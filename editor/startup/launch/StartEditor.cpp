// The editor's exports and its start: SetGlobalVars keeps the file
// manager's blocks, StartEditor opens the files of an argument text in the
// running editor (or starts it), reusing the active edit window when the
// rules allow, and the small exports that answer the file manager.
#include "editor/startup/launch/StartEditor.h"
#include "editor/windows/Button3Hook.h"
#include "editor/dialogs/EditorHelp.h"

#include <cstring>
#include <strings.h>
#include "editor/engine/save/Autosave.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/RestoreRecords.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/EngineBridge.h"
#include "editor/dialogs/EngineQuestions.h"
#include "editor/dialogs/ErrorTexts.h"
#include "editor/dialogs/FileDialogs.h"
#include "editor/startup/InitSettings.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/startup/StartOptions.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"
#include "os2/codepage.h"
#include "tarncore/BlockRefs.h"
#include "tarncore/PrintDefaults.h"

using quillpad::Editor;
using quillpad::EditorState;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

namespace {

// The high bit of the key state means the key is down; the low bit, a toggle, is masked off.
bool CtrlDown() { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }

void StartBox(const std::string& caption, const std::string& text, bool warning) {
    EditorMessageBox(HWND_DESKTOP, caption, text,
                     MB_CANCEL | MB_MOVEABLE | (warning ? MB_ICONEXCLAMATION : MB_ICONHAND));
}

// The start's file list is read by the state dump of a trapped load on its
// own thread: it changes under the tables' lock.
void ClearFileList() {
    std::lock_guard tables(WindowTablesLock());
    Editor().FileList.clear();
}

void AddStartFile(const std::string& name) {
    std::lock_guard tables(WindowTablesLock());
    Editor().FileList.push_back(name);
}

// A directory counts as missing, so its name is never handed on as a file to load.
bool FileExists(const std::string& path) {
    FILESTATUS3 status{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           !(status.attrFile & FILE_DIRECTORY);
}

// One start of the editor, from the gate to its end.
class Start {
public:
    // The reference keeps the one shared editor state at hand; the other members live only for
    // this start.
    Start() : e_(Editor()) {}
    int Run(const char* startDir, const char* iniDir, const char* args);

private:
    bool FirstStart();
    void GiveUp();
    bool ReuseActiveWindow();
    bool NormalStart();
    bool LoadFiles(LONG slot);
    void Finish();

    EditorState& e_;
    Main* main_ = nullptr;
    // Stays -1 until NormalStart has chosen a window. Finish looks the slot up and skips the
    // window steps when there is none, so GiveUp can call it early.
    LONG firstSlot_ = -1;
    // The slot of the last window LoadFiles worked in; it differs from firstSlot_ only when the
    // names spread over several main windows.
    LONG lastSlot_ = -1;
    bool passedGate_ = false;
    bool aborted_ = false;
};

// Builds the Main object and everything that hangs on it. On false the user has been told and
// CloseQuillpad has run, so Run only has to return.
bool Start::FirstStart() {
    main_ = new (std::nothrow) Main;
    if (!main_) {
        StartBox("Quillpad Error", "Error:\nFailed to allocate class object memory.", true);
        quillpad::WriteErrorLog("Failed to allocate class object memory.", false);
        CloseQuillpad(nullptr);
        return false;
    }
    // Slot flags and titles are emptied before SetMainObject makes the object visible to the
    // lookups, so no slot of an earlier run shows up as taken.
    for (LONG& allocated : MainWndAllocated) allocated = 0;
    for (auto& title : e_.WndTitles) title[0] = 0;
    SetMainObject(main_);
    // The editor has no message queue of its own here: anchor block and queue are those of the
    // file manager's object window, on whose thread the exports are called. Without that window
    // both stay 0 and the start fails below.
    HWND object = e_.wnd ? e_.wnd->hwndObjEditor : 0;
    main_->hab = object ? WinQueryAnchorBlock(object) : 0;
    main_->hmq = object ? HMQ(WinQueryWindowULong(object, QWL_HMQ)) : 0;
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    main_->tid = tib ? tib->tib_ptib2->tib2_ultid : 0;
    main_->pid = pib ? pib->pib_ulpid : 0;
    if (!main_->hab || !main_->hmq) {
        // The gate is posted before the error is shown, so another start does not wait behind it.
        if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
        ShowPMError(0);
        quillpad::WriteErrorLog("Failed to initialize Quillpad.", false);
        CloseQuillpad(nullptr);
        return false;
    }
    std::strcpy(main_->Version, kEditorVersion);
    quillpad::IniContext ctx;
    ctx.iniDir = e_.IniDir;
    ctx.hab = main_->hab;
    // InitSettings reports through these callbacks rather than showing boxes itself; a notice that
    // is not a warning gets the hand icon.
    ctx.notify = [](const quillpad::Notice& n) { StartBox(n.title, n.text, n.icon == quillpad::NoticeIcon::Warning); };
    ctx.logError = [](const std::string& text) { quillpad::WriteErrorLog(text, false); };
    if (!quillpad::InitSettings(main_, ctx)) {
        StartBox("Quillpad Error", "Error:\nFailed to initialize Quillpad settings.", true);
        quillpad::WriteErrorLog("Failed to initialize Quillpad settings.", false);
        CloseQuillpad(nullptr);
        return false;
    }
    // The debug switch comes from the settings, so it can be taken over only after InitSettings
    // has succeeded.
    e_.DebugOn = Settings().DebugLog;
    QP_DEBUG("StartEditor:  StartDir[%s]", e_.StartDir.c_str());
    Settings().TrapLoadExceptions = 1;
    // No main window exists yet; -1 makes lookups of the active window return none.
    main_->AMwnd = -1;
    main_->Closing = 0;
    main_->LoopRunning = 1;
    e_.alarm = [] { WinAlarm(HWND_DESKTOP, WA_WARNING); };
    e_.logOpenFailed = [](const std::string& text) {
        // The active window is looked up when the message comes, not when the callback is set,
        // because windows come and go in between. With none, the desktop owns the box.
        MainWindow* active = MainWindowAt(MainObject() ? MainObject()->AMwnd : -1);
        EditorMessageBox(active ? active->hWndFrame : HWND_DESKTOP, "Quillpad error", text,
                         MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE);
    };
    InstallEngineBridge();
    InstallButton3Hook(main_);
    return true;
}

// A start that cannot go on: with main windows open it ends as any start
// does, else the editor closes.
void Start::GiveUp() {
    // Finish posts the start gate itself, so this branch does not; the closing branch below has
    // to.
    if (main_ && main_->MWndCount > 0) {
        Finish();
        return;
    }
    if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
    aborted_ = true;
    CloseQuillpad(nullptr);
}

// Tries to put a single file into the active edit window. False means nothing was changed and
// NormalStart must run; true means the start is over, also after a failure that GiveUp has already
// dealt with.
bool Start::ReuseActiveWindow() {
    MainWindow* m = MainWindowAt(main_->AMwnd);
    // Run sets NewWnd before this call, from the active window's persistence and the Ctrl key. Two
    // or more names always take the normal way.
    if (!m || main_->NewWnd || e_.FileList.size() != 1) return false;
    EditWindow* w = EditWindowAt(m, m->EWnd);
    if (!w) return false;
    const bool multi = m->MultiMode != 0;
    // One of four grounds is enough: a multi-buffer window where neither the edit window nor the
    // main window's edit windows are persistent, a request by the file manager, a single-buffer
    // window that is not persistent, or an edit window with no buffer. For example, with MultiMode
    // 1, Persistent 0 and PersistentEWnd 1 the file is reused into the window only on request or
    // when the buffer is missing.
    const bool reuse = (multi && !w->Persistent && !m->PersistentEWnd) || (e_.tw && e_.tw->ReuseEditWnd) ||
                       (!multi && !m->PersistentMWnd) || ((multi || m->PersistentMWnd) && !BufferAt(m, w->EBuf));
    if (!reuse) return false;
    const std::string& name = e_.FileList[0];
    EditCursor* cur = m->EditCursors[m->EWnd];
    if (!cur) {
        if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
        quillpad::WriteErrorLog("Missing edit window or buffer.", false);
        GiveUp();
        return true;
    }
    if (e_.tw && e_.tw->ReuseEditWnd) m->ReuseStart = 1;
    // An edit window can be without a buffer; it gets one here, and the layout is redone to match.
    if (!BufferAt(m, w->EBuf)) {
        if (!CreateBuffer(m, m->EWnd, FindFreeBuffer(m, m->MainWnd), e_.flags.OpenReadOnly)) {
            if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
            quillpad::WriteErrorLog("Failed to create buffer.", false);
            GiveUp();
            return true;
        }
        LayoutEditWindow(w);
    }
    // Looked up again, since the buffer may have been created just above.
    EditBuffer* buf = BufferAt(m, w->EBuf);
    // Names are compared without regard to case, so "C:\A.TXT" and "c:\a.txt" are the same file
    // and the buffer is kept as it is.
    const bool same = buf && strcasecmp(buf->FileName, name.c_str()) == 0;
    // Only a buffer that holds another named file is reset. An unnamed one goes straight to
    // OpenNamedFile.
    if (buf && !same && buf->FileName[0] && !ResetBuffer(m, m->EWnd, w->EBuf)) {
        if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
        quillpad::WriteErrorLog("Failed to reset buffer.", false);
        GiveUp();
        return true;
    }
    // Raising and activating applies only to a frame that sits directly on the desktop, and is
    // left out for a background start.
    if (WinQueryWindow(m->hWndFrame, QW_PARENT) == WinQueryDesktopWindow(main_->hab, 0) && !e_.flags.OpenBackground) {
        WinSetWindowPos(m->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        if (WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    }
    // The line request is good for one start: it moves to the edit window and is zeroed, so the
    // next file does not jump there too.
    if (e_.tw && e_.tw->OpenAtLine > 1) {
        w->StartLine = LONG(e_.tw->OpenAtLine);
        e_.tw->OpenAtLine = 0;
    }
    if (BufferAt(m, w->EBuf)) {
        if (!same) {
            // A different file is loaded; for the same file only the cursor moves, and only within
            // the buffer. A start line of 50 in a buffer of 40 lines moves nothing.
            OpenNamedFile(m, name);
        } else if (w->StartLine > 1 && w->StartLine <= buf->Lines) {
            ShowLine(cur, w->StartLine, 1);
            DoTextCommand(cur, 840);
            if (m->TextViews[m->EWnd]) RepaintView(m->TextViews[m->EWnd], 1);
        }
        // Cleared in both cases, so that the line does not apply to a later load in this window.
        w->StartLine = 0;
    }
    m->ReuseStart = 0;
    if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
    return true;
}

// The names of the start, one edit window and buffer each; a window of
// one buffer takes one file.
bool Start::LoadFiles(LONG slot) {
    // NormalStart has just looked this slot up and used it, so the window is there; inside the
    // loop it is fetched and tested again.
    MainWindow* m = MainWindowAt(slot);
    const LONG capacity = Settings().MultiWnd ? kEditWindowsPerMain : 1;
    const size_t count = e_.FileList.size();
    main_->MultiFileStart = count > 1;
    m->Loading = 1;
    WinSetFocus(HWND_DESKTOP, m->hWndFrame);
    LONG firstEdit = -1;
    for (size_t j = 0; j < count; ++j) {
        // The slot changes when the loop opens a further main window, so the pointer from the
        // round before may belong to the wrong one.
        m = MainWindowAt(slot);
        if (!m) break;
        lastSlot_ = slot;
        const std::string& name = e_.FileList[j];
        LONG w = FindFreeEditWindow(m, slot), b = FindFreeBuffer(m, slot);
        // Both indexes must lie in 0 to kNoIndex - 1. A failure here ends the whole start through
        // GiveUp, which keeps the editor open if it has main windows.
        if (w < 0 || w >= kNoIndex || b < 0 || b >= kNoIndex) {
            StartBox("Quillpad Error", "Error:\nFailed to open edit window.", false);
            quillpad::WriteErrorLog("Failed to open edit window.", false);
            return false;
        }
        if (firstEdit < 0) firstEdit = w;
        if (!name.empty()) {
            if (!FileExists(name)) {
                // A missing name is reported and the others still open.
                MainErrorBox(m, "File not found.\n\n" + name + "\n\n");
                // Skips the step to a further main window as well, so the next name is tried in
                // the window this one would have used.
                continue;
            }
            if (StartBuffer(slot, w, b, name, 0, e_.flags.OpenReadOnly, 0) && BufferAt(m, b)) {
                // The first edit window filled becomes the active one, whatever is loaded after
                // it.
                if (w == firstEdit) m->hWndActive = m->EditWnds[w]->hWndClient;
                if (count > 1 && m->MultiMode) main_->ShowBufferCount = 1;
            }
        }
        // Waits one millisecond at most and ignores the result, so a running autosave cannot hold
        // up the load for long.
        if (e_.hevAutosaveEnded) DosWaitEventSem(e_.hevAutosaveEnded, 1);
        // A single-buffer window without NewWnd stops after one opened file. With NewWnd the limit
        // is ten: at j = 9, j + 1 is 10 and the loop ends, so of 12 existing names at most ten are
        // opened.
        if ((!m->MultiMode && !main_->NewWnd) || (main_->NewWnd && j + 1 >= 10) || main_->MWndCount >= kEditorSlots)
            break;
        // A further main window is made only when another name is waiting, so the last file leaves
        // no empty window behind. With NewWnd set each file gets its own; otherwise a window is
        // filled to kEditWindowsPerMain first.
        if (j + 1 < count && (!m->MultiMode || m->EWndCount >= kEditWindowsPerMain || (main_->MWndCount > 0 && main_->NewWnd))) {
            CopyOpenNames(m);
            main_->LoadingWindows = 1;
            WinInvalidateRect(m->hWndClient, nullptr, TRUE);
            m->Starting = 0;
            LONG next = CreateMain(main_, capacity);
            // Failing to get a further window is no failure of the start: the files opened so far
            // stay.
            if (next < 0) break;
            slot = next;
            if (MainWindow* n = MainWindowAt(slot)) n->Loading = 1;
        }
    }
    if (MainWindow* last = MainWindowAt(slot)) CopyOpenNames(last);
    return true;
}

// Chooses or creates the main window, then fills it from the file list, with a new file, or not at
// all when the file dialog follows. False sends Run to GiveUp.
bool Start::NormalStart() {
    main_->ShowBufferCount = 0;
    main_->LoadingOneFile = 0;
    // The code page is asked for once; a value already held is kept, and a failed query changes
    // nothing.
    if (!e_.ProcessCodePage) {
        ULONG pages[2] = {}, n = 0;
        if (DosQueryCp(sizeof pages, pages, &n) == NO_ERROR && pages[0]) {
            e_.ProcessCodePage = pages[0];
            Settings().CodePage = LONG(pages[0]);
        }
    }
    if (e_.FirstRun && !(e_.ini && e_.ini->fOwnColors) && !e_.hwndManager) std::memset(Ini().presParams, 0, sizeof Ini().presParams);
    const LONG capacity = Settings().MultiWnd ? kEditWindowsPerMain : 1;
    LONG slot;
    if (e_.flags.OpenClipboard) {
        // The clipboard has a fixed slot. Its window is used again when open, and the file list is
        // dropped so that the start opens no files in it.
        slot = MainWindowAt(kClipboardSlot) ? kClipboardSlot : CreateMain(main_, kClipboardSlot);
        if (slot == kClipboardSlot && MainWindowAt(slot)) MainWindowAt(slot)->Starting = 0;
        ClearFileList();
    } else if (main_->NewWnd || main_->MWndCount == 0) {
        slot = CreateMain(main_, capacity);
    } else {
        // AMwnd may be -1 or its window full; both lead to a new main window. With a capacity of
        // 1, one edit window already makes it full.
        slot = main_->AMwnd;
        MainWindow* m = MainWindowAt(slot);
        if (!m || m->EWndCount >= kEditWindowsPerMain || (capacity == 1 && m->EWndCount >= 1))
            slot = CreateMain(main_, capacity);
    }
    if (slot < 0) return false;
    // Both start out equal; LoadFiles moves only lastSlot_, and Finish compares the two.
    firstSlot_ = lastSlot_ = slot;
    MainWindow* m = MainWindowAt(slot);
    m->Starting = 1;
    m->PersistentMWnd = Settings().PersistentWnd;
    if (m->MainWnd < kCollectorSlot) UpdateHistoryList(m, m->MainWnd, e_.FileList);
    main_->LoadingOneFile = e_.FileList.size() == 1 || !Settings().MultiWnd;
    if (!e_.FileList.empty()) return LoadFiles(slot);
    // No names: the window gets a new file, unless the file dialog is to supply one. The clipboard
    // window gets it in either case.
    if (slot == kClipboardSlot || !e_.flags.FileDialogAfterStart) {
        main_->AMwnd = slot < kCollectorSlot ? slot : main_->AMwnd;
        if (OpenNewFile(m, slot) < 0) return false;
    }
    QP_DEBUG("Finished loading.");
    return true;
}

// Ends every start that leaves windows open, also one GiveUp could not complete: it clears the
// loading flags, sets focus and titles, opens the gate, and only then shows the file dialog.
void Start::Finish() {
    if (!main_) return;
    main_->LoadingOneFile = 0;
    main_->MultiFileStart = 0;
    MainWindow* first = MainWindowAt(firstSlot_);
    if (first) {
        first->Starting = 0;
        // One message at most: the buffer count when several buffers were loaded, otherwise the
        // window count when it is above one. Slots are shown from 1, so slot 0 reads [1].
        if (main_->ShowBufferCount && first->BufCount > 1) {
            main_->ShowBufferCount = 0;
            StatusMessage(first, Format("%ld buffers open in Quillpad [%ld]", (long)first->BufCount, (long)firstSlot_ + 1),
                          0, 1, 1, 0);
        } else if (main_->MWndCount > 1) {
            StatusMessage(first, Format("%ld Quillpad windows open", (long)main_->MWndCount), 0, 1, 1, 0);
        }
        if (!first->LaidOut) {
            WinSetWindowText(first->hWndFrame, "Quillpad [None]");
            InitMainLayout(first, 0);
        }
        if (!e_.flags.OpenBackground && !e_.TrapFlag) {
            WinSetFocus(HWND_DESKTOP, first->hWndClient);
            // The main client gets the focus first and the edit window after it, so typing ends up
            // in the text.
            if (EditWindow* w = EditWindowAt(first, first->EWnd)) {
                WinSetFocus(HWND_DESKTOP, w->hWndClient);
                if (w->Detached) WinPostMsg(first->hWndClient, 0x1000 + 815, MPVOID, MPVOID);
            }
        }
    }
    if (MainWindow* last = MainWindowAt(lastSlot_); last && lastSlot_ != firstSlot_) last->Starting = 0;
    main_->NewWnd = 0;
    main_->LoadingWindows = 0;
    ClearFileList();
    if (first) {
        // A background start hands activation back to the window that was active when Run began,
        // if it is still showing.
        if (e_.flags.OpenBackground && e_.StartActiveWnd && WinIsWindowShowing(e_.StartActiveWnd))
            WinSetActiveWindow(HWND_DESKTOP, e_.StartActiveWnd);
        SetMainTitle(first, nullptr);
        if (!WinIsWindowVisible(first->hWndFrame)) WinShowWindow(first->hWndFrame, TRUE);
        first->Starting = 0;
        first->Loading = 0;
    }
    if (MainWindow* clip = MainWindowAt(kClipboardSlot)) clip->Starting = 0;
    if (e_.hevEditorClosed) {
        ULONG posts = 0;
        // The editor is running again, so an event left posted by an earlier close must not tell
        // its waiters that it is closed.
        DosResetEventSem(e_.hevEditorClosed, &posts);
    }
    if (e_.tw) e_.tw->EditorClosing = 0;
    main_->Closing = 0;
    if (MainWindow* active = MainWindowAt(main_->AMwnd); active && !active->hHelp) InitHelp(active->hWndClient);
    // Lets the next start through; until here it waits in Run, up to its time limit.
    if (e_.hevStartGate) DosPostEventSem(e_.hevStartGate);
    if (!main_->AutoSaveEnabled && Settings().AutoSave) qp::StartAutosaveThread();
    QP_DEBUG("StartEditor_return:  FileCnt[%zu]", e_.FileList.size());
    // Comes last, after the gate is open, so that a start arriving while the dialog is up is not
    // held back by it.
    if (e_.flags.FileDialogAfterStart && first) LoadFilesDialog(first);
}

int Start::Run(const char* startDir, const char* iniDir, const char* args) {
    // Read before any editor window is shown or activated; ReuseActiveWindow and Finish would
    // otherwise have changed the answer.
    e_.StartActiveWnd = WinQueryActiveWindow(HWND_DESKTOP);
    if (!e_.tw) {
        StartBox("Quillpad Error", "Error:\nQUILLPAD.DLL not initialized.", false);
        return 0;
    }
    e_.StartDir = startDir ? startDir : "";
    e_.IniDir = iniDir && *iniDir ? iniDir : e_.StartDir;
    InstallEditorDialogs();
    main_ = MainObject();
    if (main_ && main_->Closing) {
        // A start during the close-down waits for its end and then starts
        // afresh, so that its files are not lost.
        if (e_.hevCloseWait) {
            // Waits up to ten seconds, then resets the event for the next close. If the Main
            // object is still there afterwards, the start is dropped.
            DosWaitEventSem(e_.hevCloseWait, 10000);
            ULONG posts = 0;
            DosResetEventSem(e_.hevCloseWait, &posts);
        }
        main_ = MainObject();
        if (main_) return 0;
    }
    if (e_.ini) {
        ULONG one = 1;
        std::memcpy(e_.ini->PrintSettings + 616, &one, sizeof one);
    }
    if (!main_ && !FirstStart()) return 0;
    // The slot limit matters only when this start would ask for a new window; otherwise a file can
    // still go into an open one.
    if (main_->MWndCount >= kEditorSlots && (CtrlDown() || Settings().PersistentWnd)) {
        std::string text = Format("Error:\nMaximum number of Quillpad windows is %d.", kEditorSlots);
        StartBox("Quillpad load error", text, false);
        quillpad::WriteErrorLog(text, false);
        GiveUp();
        return 0;
    }
    // The shortest directory accepted has three characters, such as "C:\"; "C:" is refused.
    if (e_.StartDir.size() < 3) {
        quillpad::WriteErrorLog(Format("File load error - StartDir = %s,  CmdLine = %s", e_.StartDir.c_str(),
                                       args ? args : ""),
                                true);
        StartBox("Quillpad Error", "Error:\nInvalid start parameters.", true);
        quillpad::WriteErrorLog("Invalid start parameters.", false);
        GiveUp();
        return 0;
    }
    if (e_.hevStartGate) {
        // One start at a time passes. The gate is created posted, so the first goes straight
        // through. The wait ends after 15 seconds and its result is not checked, so a start that
        // never posted cannot block the editor for good.
        DosWaitEventSem(e_.hevStartGate, 15000);
        ULONG posts = 0;
        DosResetEventSem(e_.hevStartGate, &posts);
    }
    passedGate_ = true;
    // Only now, behind the gate, since the list is shared and an earlier start may still have been
    // loading from it.
    ClearFileList();
    e_.flags.OpenHex = e_.flags.OpenReadOnly = e_.flags.OpenBackground = 0;
    e_.flags.FileDialogAfterStart = 0;
    if (e_.DebugOn) {
        QP_DEBUG("HeapChk_01");
        HeapCheckReport();
    }
    // The copy of the argument text is as long as the text itself.
    std::string text = args ? args : "";
    if (!text.empty()) {
        // The clipboard flag is cleared only when there is argument text; with an empty text a
        // value set beforehand remains in force.
        e_.flags.OpenClipboard = 0;
        quillpad::ParseStartOptions(text, e_.flags, e_.StartActiveWnd && WinIsWindowShowing(e_.StartActiveWnd));
        {
            // SplitFileList writes into the shared list, so it needs the same lock as the two
            // helpers above.
            std::lock_guard tables(WindowTablesLock());
            quillpad::SplitFileList(text, e_.FileList, e_.flags);
        }
    }
    if (e_.FileList.empty() && e_.flags.OpenModeRequest && !e_.flags.OpenClipboard) {
        // OpenMode decides what a start without names does: 80 asks about the previous list, 20
        // loads it unasked, 40 shows the file dialog, and other values leave the list empty, which
        // gives a new file.
        switch (Settings().OpenMode) {
        case 80:
            if (text.size() <= 1) {
                ULONG answer = EditorMessageBox(HWND_DESKTOP, "Quillpad Open Query", "Load previous filelist?",
                                                MB_YESNOCANCEL | MB_ICONQUESTION | MB_MOVEABLE);
                if (answer == MBID_CANCEL) {
                    GiveUp();
                    return 0;
                }
                if (answer == MBID_NO) {
                    e_.flags.FileDialogAfterStart = 1;
                    break;
                }
                // The saved list can have empty entries and files deleted since; both are passed
                // over silently, unlike names given in the arguments.
                for (const auto& name : Ini().lastList)
                    if (name[0] && FileExists(name)) AddStartFile(name);
            }
            break;
        case 20:
            for (const auto& name : Ini().lastList)
                if (name[0] && FileExists(name)) AddStartFile(name);
            break;
        case 40: e_.flags.FileDialogAfterStart = 1; break;
        default: break;
        }
    }
    // Three steps in rising rank: the setting gives the default, the active main window's own flag
    // replaces it, and a held Ctrl key forces a new window.
    main_->NewWnd = Settings().PersistentWnd;
    main_->LoadingWindows = 0;
    // The setting for editing overrides a read-only option from the argument text, so it must
    // follow the parsing.
    if (Settings().OpenEdit) e_.flags.OpenReadOnly = 0;
    ApplySettingsToEngine();
    if (MainWindow* active = MainWindowAt(main_->AMwnd)) {
        main_->NewWnd = active->PersistentMWnd;
        active->PersistentEWnd = Settings().OpenSameBuf ? 0 : 1;
    }
    if (CtrlDown()) main_->NewWnd = 1;
    // Needs NewWnd, PersistentEWnd and the file list in their final state, which is why it comes
    // after all of them.
    if (ReuseActiveWindow()) return 0;
    if (!NormalStart()) {
        GiveUp();
        return 0;
    }
    Finish();
    return 0;
}

}  // namespace

extern "C" {

PSZ APIENTRY SetGlobalVars(TWData* tw) {
    EditorState& e = Editor();
    quillpad::ClearEditorState();
    for (LONG& allocated : MainWndAllocated) allocated = 0;
    // A null block ends the call after the state and the slot flags were cleared.
    if (!tw) return nullptr;
    e.tw = tw;
    e.TWFirst = tw->TWFirst;
    e.hmodEditor = tw->hmodEditor;
    e.hmodCore = tw->hmodCore;
    e.hwndManager = tw->hwndManager;
    e.hevEditorClosed = tw->hevEditorClosed;
    e.ini = TwDeref<IniData>(tw->pIniData);
    e.wnd = TwDeref<WndData>(tw->pWndData);
    e.app = TwDeref<AppData>(tw->pAppData);
    // The file manager gets a reference to the editor's own counter, not a copy, so it sees later
    // changes.
    tw->pThreadCount = TwBlockRef(&e.ThreadCount);
    // Created posted, so that the first start need not wait; the close event below starts
    // unposted, since nothing has closed yet.
    if (!e.hevStartGate) DosCreateEventSem(nullptr, &e.hevStartGate, 0, TRUE);
    if (!e.hevCloseWait) DosCreateEventSem(nullptr, &e.hevCloseWait, 0, FALSE);
    e.cxScreen = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    e.cyScreen = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    if (e.ini) {
        // Only an empty font entry gets the default; a font already chosen is kept.
        if (!e.ini->szDlgFont[0]) std::strcpy(e.ini->szDlgFont, "9.WarpSans Bold");
        TwFillPrintDefaults(e.ini);
    }
    if (e.app) std::strcpy(e.app->szEditorVersion, kEditorVersion);
    tw->OpenAtLine = 0;
    return &e.WndTitles[0][0];
}

int APIENTRY StartEditor(PCSZ startDir, PCSZ iniDir, PCSZ args) {
    Start start;
    return start.Run(startDir, iniDir, args);
}

HWND APIENTRY GetEditWndHandle(LONG slot) {
    MainWindow* m = MainWindowAt(slot);
    return m ? m->hWndFrame : NULLHANDLE;
}

HWND APIENTRY SetCurFileWnd(HWND hwnd) {
    Editor().CurFileWnd = hwnd;
    return hwnd;
}

}  // extern "C"
