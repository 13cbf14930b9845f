/*
 * Loads a file into an edit buffer on a detached worker thread and reports the outcome to the
 * window side through the LoadNotices callbacks. StartLoadFileThread checks the buffer, resets its
 * LoadSem and starts LoadFileThread, which looks the window and buffer up again, arms the trap and
 * calls RunLoad for the read and the display. A failure goes to ReportFailure; a trap comes back
 * through the recovery point to ReportTrap. LoadSem is posted at the end of a load, which is what
 * ReloadBufferFromFile waits on. EditorThreadCount goes up before a thread starts and down as its
 * last step.
 */
#include "editor/engine/load/LoadThread.h"

#include <cstring>
#include <thread>
#include "editor/startup/EditorState.h"
#include "editor/startup/ErrorText.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/HexNavigation.h"
#include "editor/startup/LoadTrap.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/startup/StateDump.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "editor/records/Main.h"

namespace qp {
namespace {

using quillpad::Editor;
using quillpad::Format;

// Indexes travel to the thread instead of pointers, so LoadFileThread looks the window and buffer
// up itself and notices when one is gone.
struct LoadRecord {
    LONG mWnd, eWnd, eBuf;
};

// Codes without a wording of their own show their number in hex, so they can still be identified
// from the log. The result is the start of a sentence that ReportTrap completes.
std::string ExceptionName(ULONG n) {
    switch (n) {
    case XCPT_ACCESS_VIOLATION: return "An access violation";
    case XCPT_FLOAT_DIVIDE_BY_ZERO: return "A float divide-by-zero error";
    case XCPT_INTEGER_DIVIDE_BY_ZERO: return "An integer divide-by-zero error";
    case XCPT_ILLEGAL_INSTRUCTION: return "An invalid instruction error";
    case XCPT_ASYNC_PROCESS_TERMINATE:
        return Format("An async process termination exception (Exception %lX)", (unsigned long)n);
    default: return Format("An exception (Exception %lX)", (unsigned long)n);
    }
}

// A slot counts only while BufAllocated is set, so a pointer left behind in a released slot does
// not match. -1 also covers a buffer held by another main window, which the callers refuse.
LONG BufferIndexOf(MainWindow* main, const EditBuffer* buf) {
    for (LONG i = 0; i < kBuffersPerMain; ++i)
        if (main->BufAllocated[i] && main->EditBuffers[i] == buf) return i;
    return -1;
}

std::string ErrorText(LONG rc) { return quillpad::OS2ErrorText(ULONG(rc)); }

void Tell(LONG mWnd, const std::string& title, const std::string& text) {
    if (LoadThreadNotices().tell) LoadThreadNotices().tell(mWnd, title, text);
    else Windows().MessageBox(BoxKind::Error, title, text);
}

// -31 is the bottom of the regular class and thread id 0 means the calling thread, so other
// regular threads get the processor first from here on.
void LowerPriority() { DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -31, 0); }

// Steps 5 to 10 of a load, between the trap's recovery point and the end.
// Returns the result code; `done` tells that the thread has nothing more
// to report (the window was told, or it closes).
LONG RunLoad(const LoadRecord& rec, MainWindow* main, EditBuffer* buf, const std::string& name, bool* done) {
    const LoadNotices& notices = LoadThreadNotices();
    EditCursor* cur = main->EditCursors[rec.eWnd];
    buf->LoadingFile = 1;
    buf->Wrapping = 0;
    if (cur) cur->eBuf = rec.eBuf;
    // Checked before the read as well as after it, so that a heap already damaged is not blamed on
    // LoadFile.
    if (!CheckHeapAndStack(rec.mWnd, 1, "Pre LoadFile")) {
        // Posted ahead of the message box, because a thread waiting on LoadSem could otherwise be
        // held until the user answers. The post at the thread's end then finds it already posted,
        // which changes nothing for a waiter.
        if (buf->LoadSem) DosPostEventSem(buf->LoadSem);
        Tell(rec.mWnd, "Memory error", "Memory heap error.\n\nClose Quillpad.");
        return LoadNoMemory;
    }
    if (LoadHooks().beforeLoad) LoadHooks().beforeLoad();
    QP_DEBUG("Loading file[%s]", buf->FileName);
    // A copy, so that the error pointer, index and history set below belong to this load alone and
    // do not reach the options other load threads share.
    LoadOptions options = LoadThreadOptions();
    APIRET openError = 0;
    // LoadFile's result only says that the open failed; the system's own error code comes back
    // through this pointer and is what the message shows.
    options.openError = &openError;
    options.mainIndex = rec.mWnd;
    options.history = rec.mWnd < kCollectorSlot ? &main->History : nullptr;
    LONG rc = LoadFile(buf, name, options);
    buf->LoadingFile = 0;
    QP_DEBUG("Loaded file[%s]  rc[%ld]  mWnd[%ld]  MainWin{%p]", buf->FileName, (long)rc, (long)rec.mWnd,
             static_cast<void*>(main));
    if (!CheckHeapAndStack(rec.mWnd, 1, "Post LoadFile")) {
        if (buf->LoadSem) DosPostEventSem(buf->LoadSem);
        Tell(rec.mWnd, "Memory error", "Memory heap error.\n\nClose Quillpad.");
        return LoadNoMemory;
    }
    // A new file has FileOnDisk 0, so its failed open shows no box here. The code is returned
    // below in both cases, and ReportFailure acts on it.
    if (rc == LoadOpenFailed && buf->FileOnDisk) {
        if (buf->LoadSem) DosPostEventSem(buf->LoadSem);
        LowerPriority();
        // While the main window is still loading, the message is held back until the start gate
        // opens, but for 5 seconds at most.
        if (main->Loading && Editor().hevStartGate) DosWaitEventSem(Editor().hevStartGate, 5000);
        Tell(rec.mWnd, "File load error", Format("Load error:\n%s\nError %s", buf->FileName, ErrorText(LONG(openError)).c_str()));
    }
    if (rc != LoadOk) return rc;
    // The load succeeded but there is no window left to show it in; done keeps ReportFailure from
    // being called.
    if (main->Closing) {
        *done = true;
        return rc;
    }
    if (!AllocLineTags(buf)) {
        // Without line marks the buffer cannot be shown: close the window
        // as for any other shortage of memory.
        return LoadNoMemory;
    }
    // Read-only and hex decisions (a reset buffer keeps its state).
    if (!buf->Reloaded && (!buf->ReadOnly || options.openEdit)) {
        // Text becomes writable. Anything else gets a hex view, unless the cursor or the window
        // already has one; if the view cannot be allocated, the buffer is displayed without it.
        if (buf->IsText) {
            buf->ReadOnly = 0;
            buf->Wrapping = 0;
        } else if (cur && !cur->Hexedit && !main->HexViews[rec.eWnd]) {
            auto* hex = new (std::nothrow) HexView;
            if (hex) {
                hex->mWnd = rec.mWnd;
                hex->eWnd = rec.eWnd;
                hex->eBuf = rec.eBuf;
                main->HexViews[rec.eWnd] = hex;
                // SizeHexView is given only the view, so the three indexes have to be filled in
                // first.
                SizeHexView(hex);
                hex->Pane = 1;
                cur->Hexedit = 1;
            }
        }
    }
    if (notices.titles && buf->FileName[0]) notices.titles(rec.mWnd, rec.eWnd, rec.eBuf, buf->FileName);
    TextView* view = main->TextViews[rec.eWnd];
    if (view && !Loads().fileInUse && buf->FileOnDisk && notices.codePage) {
        // 0 means the file names no code page: EACodePage keeps the 0 while CodePage falls back to
        // the process code page. A file marked 850 gives 850 in both; an unmarked one under
        // process code page 437 gives 0 and 437.
        USHORT cp = notices.codePage(buf->FileName);
        view->EACodePage = cp;
        view->CodePage = LONG(cp ? cp : Editor().ProcessCodePage);
    }
    // The result is ignored: after 15 seconds the load goes on even if the semaphore was never
    // posted.
    if (main->hevLayout) DosWaitEventSem(main->hevLayout, 15000);
    QP_DEBUG("Display buffer:  File[%s]  TEdWnd[%p]", buf->FileName, static_cast<void*>(main->EditWnds[rec.eWnd]));
    EditWindow* wnd = main->EditWnds[rec.eWnd];
    // A window with a frame but no client is passed over, while one with neither is accepted. When
    // this block is skipped, Displayed keeps the 0 that LoadFileThread gave it.
    if (wnd && (wnd->hWndClient || !wnd->hWndFrame)) {
        if (notices.display) notices.display(rec.mWnd, rec.eWnd, rec.eBuf);
        buf->Displayed = 1;
        // A replay of the keyboard macro goes on in the new text, on the
        // window thread: this thread only asks for it.
        if (cur && cur->MacroPlaying.load() && notices.playMacro) notices.playMacro(rec.mWnd, rec.eWnd);
        const quillpad::EditorState& e = Editor();
        if (e.hwndManager && e.ini && e.ini->fLogOps)
            quillpad::WriteOpsLog(Format("InfoMsg: Quillpad[%ld] opened buffer[%ld].  [%s]", (long)rec.mWnd + 1,
                                         (long)rec.eBuf + 1, buf->FileName));
    }
    if (!buf->Reloaded && rec.eBuf == 0 && rec.mWnd < kCollectorSlot && quillpad::Settings().GeneralHelp)
        Windows().StatusMessage(main, "Hold LMB down to view last message!", 0, 1, 1, 0);
    *done = true;
    return LoadOk;
}

// Step 11: what a failed load leaves behind is closed for the user.
void ReportFailure(const LoadRecord& rec, MainWindow* main, EditBuffer* buf, LONG rc) {
    const LoadNotices& notices = LoadThreadNotices();
    if (rc == LoadNoMemory) {
        if (notices.closeMain) notices.closeMain(rec.mWnd);
    } else if (rc == LoadCancelled || rc == LoadOpenFailed) {
        // The only edit window of a main window outside MultiMode stays open. With MultiMode 0, an
        // EWndCount of 1 closes nothing and an EWndCount of 2 closes this one.
        if (main->MultiMode || main->EWndCount > 1) {
            LowerPriority();
            if (notices.closeEditWindow && main->EWndAllocated[rec.eWnd]) notices.closeEditWindow(rec.mWnd, rec.eWnd);
        }
    } else if (buf->FileOnDisk) {
        // rc is looked up as a system error number here. It may also be the code of a failed
        // semaphore reset, which LoadFileThread passes on without loading anything.
        std::string text = std::string("File:\r") + buf->FileName + "\r\r" + ErrorText(rc);
        if (notices.loadError) notices.loadError(rec.mWnd, rec.eWnd, rec.eBuf, "File load error", text);
    }
}

// A trap leaves the load without its end: the text's length and line
// count are taken from the blocks it had read, and the file is let go
// unless the buffer keeps it locked.
void SettleTrappedText(EditBuffer* buf) {
    // The handle is cleared only after a successful close, so one that is still open stays on
    // record.
    if (!buf->Locked && buf->hFile && DosClose(buf->hFile) == NO_ERROR) buf->hFile = 0;
    // The walk ends at an index outside the table or after NumTextLists steps. The second limit
    // matters because a trap can strike while blocks are being linked, and a chain that loops
    // would never end. Blocks without data are passed over for the same reason.
    LONG length = 0, lineFeeds = 0, steps = 0;
    for (LONG k = FirstTextList(buf); k >= 0 && k < buf->NumTextLists && steps < buf->NumTextLists;
         k = buf->TextLists[k].next, ++steps) {
        const TextList& block = buf->TextLists[k];
        if (block.used <= 0 || !block.data) continue;
        length += block.used;
        lineFeeds += CountLineFeeds(block.data, block.used);
    }
    InvalidateAccessCache(buf);
    buf->TextLen = length;
    buf->Lines = length == 0 ? 1 : lineFeeds + 1;
    buf->LineFeeds = buf->Lines;
    if (length > 0) SetAccessCache(buf, FirstTextList(buf), 0, 0);
}

// After a trap the buffer holds what was read before it: it is marked
// partial so that a save never writes it over the file, the error is
// logged and shown, and a window of several buffers closes the edit window.
void ReportTrap(const LoadRecord& rec, MainWindow* main, EditBuffer* buf, ULONG number) {
    quillpad::ClearThreadTrap();
    buf->LoadingFile = 0;
    buf->PartialLoad = 1;
    SettleTrappedText(buf);
    std::string text = ExceptionName(number) + Format(" has occurred in Quillpad buffer %ld.", (long)rec.eBuf + 1);
    // Logged before the state dump and before any window is touched, so the error is on record
    // even if a later step fails.
    quillpad::WriteErrorLog(text, false);
    text += "\n\n Logged to qp_error.log.\n\n";
    quillpad::WriteStateDump(number);
    if (!main->hWndFrame) return;
    if ((main->MultiMode || main->EWndCount > 1) && main->EWndAllocated[rec.eWnd]) {
        main->History.Remove(buf->FileName);
        if (LoadThreadNotices().closeEditWindow) LoadThreadNotices().closeEditWindow(rec.mWnd, rec.eWnd);
    }
    if (!Editor().PMFault) {
        if (Editor().hevAutosaveEnded) DosWaitEventSem(Editor().hevAutosaveEnded, 100);
        Tell(rec.mWnd, "Quillpad Buffer Error", text);
    }
}

// The order of the ending matters: the outcome is settled before LoadSem is posted, threadEnd
// comes after the last notice that may need the queue, and the thread count drops last.
void LoadFileThread(LoadRecord rec) {
    const LoadNotices& notices = LoadThreadNotices();
    if (notices.threadBegin) notices.threadBegin();
    MainWindow* main = MainOfSlot(rec.mWnd);
    EditBuffer* buf = BufferAt(main, rec.eBuf);
    LONG rc = LoadOk;
    // Lives in this frame because a trap brings control back here, and the frame must still exist
    // then.
    quillpad::LoadTrapRecord trap;
    if (main && buf && main->EditWnds[rec.eWnd]) {
        buf->Displayed = 0;
        if (buf->LoadSem) {
            ULONG posts = 0;
            APIRET r = DosResetEventSem(buf->LoadSem, &posts);
            // ERROR_ALREADY_RESET is expected, since StartLoadFileThread has just reset the
            // semaphore. Any other error skips the load and goes to ReportFailure.
            if (r != NO_ERROR && r != ERROR_ALREADY_RESET) {
                quillpad::WriteErrorLog(Format("Sem reset failed: rc = %lu", (unsigned long)r), true);
                rc = LONG(r);
            }
        }
        QP_DEBUG("Loading Buffer:  MainWin[%p]  mWnd[%ld]  eWnd[%ld]  eBuf[%ld]  FileName[%s]", static_cast<void*>(main),
                 (long)rec.mWnd, (long)rec.eWnd, (long)rec.eBuf, buf->FileName);
        bool done = false;
        // Made before the recovery point: a trap leaves the frames below
        // it without their destructors.
        const std::string name = buf->FileName;
        if (rc == LoadOk) {
            if (quillpad::Settings().TrapLoadExceptions && !quillpad::SetLoadTrap(&trap))
                Tell(rec.mWnd, "Quillpad Error", "Failed to set exception handler.");
            // Gives 0 when the point is set and nonzero when a trap inside RunLoad brings control
            // back. RunLoad's locals are gone by then, so ReportTrap works from the buffer and the
            // exception number alone.
            if (trap.installed && DosSetRecoveryPoint(&trap.rr) != 0) {
                ReportTrap(rec, main, buf, trap.area.exceptionNum);
                // Only the closing debug line sees this code, because done keeps ReportFailure
                // from closing the edit window a second time.
                rc = LoadCancelled;
                done = true;
            } else {
                rc = RunLoad(rec, main, buf, name, &done);
            }
        }
        if (!done) ReportFailure(rec, main, buf, rc);
    }
    quillpad::UnsetLoadTrap(&trap);
    QP_DEBUG("LoadFileThread termination:  FileName[%s]  MainWin[%p]  mWnd[%ld]  eWnd[%ld]  eBuf[%ld]  rc[%ld]",
             buf ? buf->FileName : "", static_cast<void*>(main), (long)rec.mWnd, (long)rec.eWnd, (long)rec.eBuf,
             (long)rc);
    if (buf && buf->LoadSem) DosPostEventSem(buf->LoadSem);
    if (notices.threadEnd) notices.threadEnd();
    EditorThreadCount().fetch_sub(1);
}

void DeferredLoadThread(LONG eWnd) {
    DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 31, 0);
    // The running request posts the semaphore when it ends; the close-down
    // closes it, which ends the wait too.
    if (HEV busy = Editor().hevLoadBusy; busy && DosWaitEventSem(busy, SEM_INDEFINITE_WAIT) == NO_ERROR &&
                                         LoadThreadNotices().postLoadRequest)
        LoadThreadNotices().postLoadRequest(eWnd);
    EditorThreadCount().fetch_sub(1);
}

}  // namespace

// One shared object, built on first use. The threads read it without a lock, so it has to be
// filled in before they start and left alone while they run.
LoadNotices& LoadThreadNotices() {
    static LoadNotices n;
    return n;
}

LoadOptions& LoadThreadOptions() {
    static LoadOptions o;
    return o;
}

std::atomic<LONG>& EditorThreadCount() { return Editor().ThreadCount; }

LoadTestHooks& LoadHooks() {
    static LoadTestHooks hooks;
    return hooks;
}

BOOL StartLoadFileThread(EditBuffer* buf, const std::string& name) {
    // LoadFileThread indexes the window's tables with eWnd without a range check of its own, so
    // the range is settled here.
    if (!buf || buf->mWnd < 0 || buf->mWnd >= kMainWindowSlots || buf->eWnd < 0 ||
        buf->eWnd >= kEditWindowsPerMain)
        return 0;
    MainWindow* main = MainOfSlot(buf->mWnd);
    LONG index = main ? BufferIndexOf(main, buf) : -1;
    if (index < 0 || name.empty() || name.size() >= kFileNameSize) {
        buf->LoadingFile = 0;
        buf->Displayed = 0;
        return 0;
    }
    if (static_cast<const void*>(name.c_str()) != static_cast<const void*>(buf->FileName)) {
        // Clearing the whole field supplies the terminating zero, which memcpy does not copy. The
        // size test above leaves room for it.
        std::memset(buf->FileName, 0, sizeof buf->FileName);
        std::memcpy(buf->FileName, name.data(), name.size());
    }
    if (!buf->LoadSem && DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE) != NO_ERROR) return 0;
    ULONG posts = 0;
    // Reset before the thread starts, so that a caller who waits right after this call is not let
    // through by the post of an earlier load.
    DosResetEventSem(buf->LoadSem, &posts);
    buf->LoadingFile = 1;
    // Counted here and not in the thread, so a started thread is never missing from the count. If
    // the start fails, the catch takes it back.
    EditorThreadCount().fetch_add(1);
    try {
        std::thread(LoadFileThread, LoadRecord{buf->mWnd, buf->eWnd, index}).detach();
    } catch (const std::system_error&) {
        EditorThreadCount().fetch_sub(1);
        buf->LoadingFile = 0;
        return 0;
    }
    return 1;
}

void LoadFileOrPattern(EditBuffer* buf, const std::string& name, BOOL newFile) {
    if (!buf) return;
    MainWindow* main = MainOfBuffer(buf);
    if (!main || buf->eWnd < 0 || buf->eWnd >= kEditWindowsPerMain || !main->EWndAllocated[buf->eWnd] ||
        BufferIndexOf(main, buf) < 0)
        return;
    if (newFile || name.empty()) buf->FileOnDisk = 0;
    if (name.empty()) return;
    // No thread runs for a pattern, so this branch posts LoadSem and sets Displayed itself.
    if (name.find_first_of("*?") != std::string::npos) {
        buf->LoadingFile = 1;
        // A pattern that is too long is cut to fit, unlike a file name, which StartLoadFileThread
        // refuses.
        std::strncpy(buf->FileName, name.c_str(), kFileNameSize - 1);
        buf->FileName[kFileNameSize - 1] = 0;
        if (buf->LoadSem) DosPostEventSem(buf->LoadSem);
        buf->Displayed = 1;
        return;
    }
    StartLoadFileThread(buf, name);
}

BOOL ReloadBufferFromFile(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf, const std::string& name) {
    MainWindow* main = MainOfSlot(mWnd);
    EditBuffer* buf = BufferAt(main, eBuf);
    if (!buf) return 0;
    Windows().ClearStatusMessage(main, 1);
    if (!buf->LoadSem && DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE) != NO_ERROR) return 0;
    ULONG posts = 0;
    DosResetEventSem(buf->LoadSem, &posts);
    // Stays 0 until ResetBufferText has succeeded. Once 1, it makes RunLoad keep the read-only and
    // hex state and leave out the status hint.
    buf->Reloaded = 0;
    if (!buf->ReadOnly && buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
    FreeBufferText(buf);
    if (!ResetBufferText(buf)) return 0;
    buf->Reloaded = 1;
    buf->mWnd = mWnd;
    buf->eWnd = eWnd;
    if (cur) cur->StackDepth = 0;
    buf->AutosaveName[0] = 0;
    // As a new file, a name that cannot be opened brings neither the error box in RunLoad nor the
    // loadError notice.
    buf->FileOnDisk = 0;
    // Only a timeout repeats the wait; a post or any other error ends it. If the thread does not
    // start, the buffer stays empty and the result is still 1.
    if (StartLoadFileThread(buf, name)) {
        // The marks and the repaint below need the load's result: wait for
        // the thread to post, not for a fixed time.
        while (DosWaitEventSem(buf->LoadSem, 5000) == ERROR_TIMEOUT) {
        }
    }
    if (cur) cur->MarkedCount = 0;
    if (main->EditWnds[eWnd] && main->TextViews[eWnd]) Windows().RepaintEditWindow(main->TextViews[eWnd], eWnd, 1);
    return 1;
}

// 1 means only that the waiting thread runs. The request is posted later, and not at all when
// hevLoadBusy is missing or the wait on it fails.
BOOL StartDeferredLoadThread(LONG eWnd) {
    EditorThreadCount().fetch_add(1);
    try {
        std::thread(DeferredLoadThread, eWnd).detach();
    } catch (const std::system_error&) {
        EditorThreadCount().fetch_sub(1);
        return 0;
    }
    return 1;
}

}  // namespace qp
