// The autosave thread, the choice of autosave names and the main window's
// answer to the autosave message.
#include "editor/engine/save/Autosave.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include "editor/engine/BusyState.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/save/FileNames.h"
#include "editor/records/Main.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

namespace qp {
namespace {

void ResetWhenPosted(HEV sem) {
    ULONG posts = 0;
    if (sem) DosResetEventSem(sem, &posts);
}

// One main window's part of a round, done on its window thread: the
// buffers are looked at only there, where a close cannot free one under
// the look. 0 when no autosave name could be made.
BOOL AutosaveOnWindowThread(MainWindow* main) {
    // A window gone meanwhile answers 0: nothing was to be saved there.
    if (main->hWndFrame)
        return LONGFROMMR(WinSendMsg(main->hWndFrame, WM_USER + 803, MPFROMLONG(kAutosaveAllBuffers), 0)) !=
               kAutosaveNameFailed;
    // Without a frame there is no window to send to, so the buffers are handled on the calling
    // thread.
    return AutosaveWindowBuffers(main);
}

// One round over the open editor windows (the thread's step 4).
void AutosaveRound(Main* m) {
    // Counts open windows, not slots, so gaps do not end the round early: with MWndCount 2 and
    // windows in slots 0 and 3, both are asked.
    LONG visited = 0;
    for (LONG slot = 0; slot < kCollectorSlot; ++slot) {
        MainWindow* main = MainOfSlot(slot);
        if (!main) continue;
        if (visited >= m->MWndCount) break;
        ++visited;
        if (!AutosaveOnWindowThread(main)) {
            // Ends the whole thread, not just this round, because AutosaveThread's loop runs on
            // this flag.
            m->AutoSaveEnabled = 0;
            break;
        }
    }
}

std::mutex endMutex;               // the thread's end against WhenAutosaveEnded
std::function<void()> atEnd;       // endMutex

// Abort is a plain field that another thread may set, so it is read atomically. Relaxed order is
// enough because only the flag itself matters.
bool Aborting(const Main* m) { return std::atomic_ref<const LONG>(m->Abort).load(std::memory_order_relaxed) != 0; }

} // namespace

std::atomic<LONG>& AutosaveRunning() {
    static std::atomic<LONG> running{0};
    return running;
}

void WhenAutosaveEnded(std::function<void()> last) {
    {
        // The thread clears AutosaveRunning and takes atEnd under this same lock. A callback is
        // therefore either stored in time to be taken or run at once below, and is never left
        // behind. Several callbacks run in the order they were given.
        std::lock_guard lock(endMutex);
        if (AutosaveRunning()) {
            auto before = std::move(atEnd);
            atEnd = [before = std::move(before), last = std::move(last)] {
                if (before) before();
                last();
            };
            return;
        }
    }
    // Called after the lock is released, so the callback may itself use WhenAutosaveEnded.
    last();
}

HEV AutosaveEnded() {
    static HEV ended = [] {
        HEV sem = 0;
        DosCreateEventSem(nullptr, &sem, 0, FALSE);
        return sem;
    }();
    return ended;
}

BOOL StartAutosaveThread(ULONG stackSize) {
    // The exchange tests and claims in one step, so of two simultaneous callers only one starts a
    // thread. A failed start gives the claim back.
    if (AutosaveRunning().exchange(1)) return 0;
    ULONG posts = 0;
    // Clears the post of an earlier run before the new thread exists; otherwise a close waiting
    // for this run would return at once.
    if (HEV ended = AutosaveEnded()) DosResetEventSem(ended, &posts);
    if (!StartWorker(AutosaveThread, std::max(stackSize, kAutosaveStackSize))) {
        AutosaveRunning() = 0;
        return 0;
    }
    return 1;
}

void AutosaveThread() {
    Main* m = MainObject();
    {
        // The inner block makes the queue go away before the end is announced, since the callback
        // run at the end may free what the thread has used.
        WorkerQueue queue(50);
        if (m && m->hab && queue.Ok()) {
            if (!m->Closing && !m->Closed) {
                m->AutoSaveEnabled = 1;
                AutosaveRunning() = 1;
                ResetWhenPosted(m->hevAutoSave);
            }
            SetWorkerPriority(-31);
            while (MainObject() && m->AutoSaveEnabled && m->hevAutoSave && !Aborting(m)) {
                // An interval of zero or less counts as one minute. AutoSaveTime 5 with
                // AutosaveMinuteMs 60000 waits 300000 ms.
                LONG minutes = Settings().AutoSaveTime > 0 ? Settings().AutoSaveTime : 1;
                ULONG interval = static_cast<ULONG>(minutes) * static_cast<ULONG>(Settings().AutosaveMinuteMs);
                DosWaitEventSem(m->hevAutoSave, interval);
                // The wait's result does not matter, as a timeout and a post both lead here. To
                // stop the thread without another round, the flag has to be cleared before the
                // semaphore is posted.
                if (!m->AutoSaveEnabled || Aborting(m)) break;
                AutosaveRound(m);
                if (m->Closing || m->Closed || Aborting(m)) break;
                // Drops a post that arrived during the round. The loop condition reads the flags
                // afterwards, so a stop flagged before that post is still noticed.
                ResetWhenPosted(m->hevAutoSave);
            }
        }
        if (m) m->AutoSaveEnabled = 0;
    }
    std::function<void()> last;
    {
        // From here on Main is not touched: once the flag is 0, WhenAutosaveEnded runs its
        // callback at once on the caller's thread. The stored callback comes after the post and is
        // the last thing done.
        std::lock_guard lock(endMutex);
        AutosaveRunning() = 0;
        last.swap(atEnd);
    }
    if (HEV ended = AutosaveEnded()) DosPostEventSem(ended);
    if (last) last();
}

BOOL MakeAutosaveName(EditBuffer* buf, LONG mWnd, const std::string& name) {
    if (!buf || name.empty() || !Settings().AutoSave || mWnd == kCollectorSlot || mWnd == kClipboardSlot) return 1;
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -1, 0);
    std::string candidate = FirstAutosaveNameOf(name);
    // Cleared first, so each failure below leaves the buffer without a name.
    buf->AutosaveName[0] = 0;
    // A name as long as the field has no room for its terminating zero. The error skips the search
    // and goes to the message at the end.
    APIRET rc = candidate.size() < static_cast<size_t>(kFileNameSize) ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
    FILESTATUS3 status{};
    // ".bka" to ".bkz": a letter past 'z' would run into names that are no
    // names at all.
    while (rc == NO_ERROR &&
           (rc = DosQueryPathInfo(candidate.c_str(), FIL_STANDARD, &status, sizeof status)) == NO_ERROR) {
        // The search goes on while the query succeeds, which means the name is taken; not found is
        // the result it looks for. With ".bka" and ".bkb" present it stops at ".bkc", and with
        // ".bkz" present it gives up.
        if (candidate.back() == 'z') {
            rc = ERROR_FILE_EXISTS;
            break;
        }
        ++candidate.back();
    }
    if (rc == ERROR_WRITE_PROTECT) {
        Questions().MessageDialog(mWnd, buf->eWnd, "File autosave error",
                                  Format("Cannot autosave file:\n\n%s\n\n%s\n", candidate.c_str(), ErrorTextOf(rc).c_str()),
                                  kButtonsOk);
        return 0;
    }
    if (!buf->ReadOnly && (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)) {
        HFILE file = 0;
        ULONG action = 0;
        // Creating the file reserves the name. If another program took it since the query, the
        // open fails instead of overwriting that file.
        rc = DosOpen(candidate.c_str(), &file, &action, 0, FILE_NORMAL,
                     OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE,
                     nullptr);
        if (rc == NO_ERROR) {
            DosClose(file);
            std::memcpy(buf->AutosaveName, candidate.c_str(), candidate.size() + 1);
            return 1;
        }
    }
    Questions().MessageDialog(mWnd, buf->eWnd, "File Autosave Error",
                              Format("Cannot create autosave file:\n\n%s\n\n%s\n", candidate.c_str(), ErrorTextOf(rc).c_str()),
                              kButtonsOk);
    return 0;
}

BOOL AutosaveWindowBuffers(MainWindow* main) {
    if (!main || main->Closing) return 1;
    LONG counted = 0;
    for (LONG i = kBuffersPerMain - 1; i >= 0; --i) {
        EditBuffer* buf = BufferAt(main, i);
        if (!buf || buf->ReadOnly || !buf->Modified || !Settings().AutoSave) continue;
        // Leaves the remaining buffers unsaved in this round, and the 0 travels back to
        // AutosaveRound, which stops the thread.
        if (!buf->AutosaveName[0] && !MakeAutosaveName(buf, main->MainWnd, buf->FileName)) return 0;
        // Unposted for the length of the save, so whoever waits on AutosaveSem is held until the
        // copy is written or skipped.
        ResetWhenPosted(buf->AutosaveSem);
        HandleAutosaveMessage(main, i);
        // The save may have closed the buffer (its file was gone).
        if (BufferAt(main, i) == buf && buf->AutosaveSem) DosPostEventSem(buf->AutosaveSem);
        if (++counted >= main->BufCount) break;
    }
    return 1;
}

void HandleAutosaveMessage(MainWindow* main, LONG eBuf) {
    EditBuffer* buf = BufferAt(main, eBuf);
    if (!buf || !Settings().AutoSave || main->MainWnd == kCollectorSlot || main->MainWnd == kClipboardSlot) return;
    // A worker changing the text would change it under the save: this
    // buffer waits for the next round.
    if (EditCursor* cur = CursorOfBuffer(buf); cur && IsWindowBusy(cur)) return;
    // MakeAutosaveName answers 1 without choosing a name when the buffer's FileName is empty, so
    // buffers without one do arrive here and only get the status message.
    if (buf->AutosaveName[0])
        SaveFile(buf, buf->FileName, 1);
    else
        Windows().StatusMessage(main, "Buffer has not been saved.", 0, 1, 1, 1);
}

} // namespace qp
