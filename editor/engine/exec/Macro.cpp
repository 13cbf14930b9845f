// Recording the keyboard macro and replaying it through the edit window's
// client: the replay thread only posts and waits, and gives up when its
// window goes.
#include "editor/engine/exec/Macro.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include "editor/engine/exec/BlockShared.h"
#include "editor/engine/BusyState.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/UndoRing.h"
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace {

constexpr ULONG kReplayStack = 16484;
constexpr ULONG kWaitSlice = 100;   // ms between looks at the window while a step runs

// The one replay. The thread reads the atomics; the rest belongs to the
// window thread.
struct Replay {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> retry{false};     // the step found a search running: post it again
    std::atomic<ULONG> index{0};
    std::atomic<ULONG> count{0};
    std::atomic<HWND> client{0};
    HEV sem = 0;
    EditCursor* cursor = nullptr;
    EditBuffer* buffer = nullptr;
    bool groupOpen = false;
    std::mutex m;
    std::condition_variable ended;
};

Replay& TheReplay() {
    static Replay r;
    return r;
}

void Post(HEV sem) {
    if (sem) DosPostEventSem(sem);
}

// Waits until the handler of the posted message releases the thread; false
// when the replay has to end (stopped, or its window is gone).
bool WaitForHandler(Replay& r) {
    for (;;) {
        APIRET rc = DosWaitEventSem(r.sem, kWaitSlice);
        if (rc == NO_ERROR) return !r.stop.load();
        if (rc != ERROR_TIMEOUT || r.stop.load() || !Windows().IsWindowAlive(r.client.load())) return false;
    }
}

void APIENTRY ReplayThread(ULONG_PTR) {
    Replay& r = TheReplay();
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 5, 0);
    DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 31, 0);
    bool alive = true;
    while (alive && r.index.load() < r.count.load()) {
        ULONG posts = 0;
        DosResetEventSem(r.sem, &posts);
        r.retry = false;
        if (!Windows().PostWindowMessage(r.client.load(), kMacroStepMessage, r.index.load(), 0)) break;
        alive = WaitForHandler(r);
        if (!alive) break;
        if (r.retry.load()) {
            // A find or replace works in the window: the step waits for it.
            if (HEV search = SearchSemaphore()) DosWaitEventSem(search, kWaitSlice);
            continue;
        }
        r.index.fetch_add(1);
    }
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 5, 0);
    if (alive) {
        ULONG posts = 0;
        DosResetEventSem(r.sem, &posts);
        if (Windows().PostWindowMessage(r.client.load(), kMacroEndMessage, 0, 0)) WaitForHandler(r);
    }
    {
        std::lock_guard lock(r.m);
        r.running = false;
    }
    r.ended.notify_all();
    qp::EditorThreadCount().fetch_sub(1);
}

// The end of a replay on the window thread: drawing on, the undo group
// closed, the field back to "Stby".
void Finish(Replay& r) {
    EditCursor* cur = r.cursor;
    if (!cur) return;
    if (r.groupOpen && BufferOf(cur) == r.buffer) EndUndoGroup(r.buffer);
    r.groupOpen = false;
    r.cursor = nullptr;
    r.buffer = nullptr;
    cur->MacroPlaying = 0;
    if (TextView* view = ViewOf(cur)) Windows().EnableDrawing(view, 1);
    Windows().UpdateStatusFields(MainOf(cur));
}

void Refused(EditCursor* cur, const char* text) { Windows().StatusMessage(MainOf(cur), text, 0, 1, 1, 1); }

}  // namespace

MacroRecorder& Recorder() {
    static MacroRecorder r;
    return r;
}

const char* MacroFieldText(const EditCursor* cur) {
    if (Recorder().recording) return "Rec";
    if (cur && cur->MacroPlaying) return "Play";
    return Recorder().count > 0 ? "Stby" : "Off";
}

void RecordMacroStep(EditCursor* cur, LONG command, LONG key, LONG character, LONG value) {
    MacroRecorder& rec = Recorder();
    if (!rec.recording || command == kRecordMacro || command == kPlayMacro) return;
    if (rec.count == rec.capacity) {
        ULONG grown = rec.capacity < 16 ? 16 : rec.capacity * 2;
        void* fresh = grown < 0x7fffffffu / sizeof(MacroStep)
                          ? ResizeBlock(rec.steps, static_cast<LONG>(grown * sizeof(MacroStep)),
                                        static_cast<LONG>(rec.capacity * sizeof(MacroStep)))
                          : nullptr;
        if (!fresh) {
            // The steps so far stay; the recording ends here.
            rec.recording = false;
            Refused(cur, "Macro memory is full: recording stopped.");
            Windows().UpdateStatusFields(MainOf(cur));
            return;
        }
        rec.steps = static_cast<MacroStep*>(fresh);
        rec.capacity = grown;
    }
    rec.steps[rec.count++] = {command, key, character, value};
}

void RecordMacro(EditCursor* cur) {
    MacroRecorder& rec = Recorder();
    if (TheReplay().running.load()) {
        Refused(cur, "A macro is playing.");
        return;
    }
    if (!rec.recording && rec.count > 0) {
        // A stored macro is erased; the next press starts a recording.
        rec.count = 0;
        TheReplay().index = 0;
        cur->MacroPlaying = 0;
    } else {
        rec.recording = !rec.recording;
        if (rec.recording) rec.count = 0;
    }
    block::RefreshToolbar(cur);
    Windows().UpdateStatusFields(MainOf(cur));
}

void PlayMacro(EditCursor* cur) {
    MacroRecorder& rec = Recorder();
    Replay& r = TheReplay();
    if (rec.recording) {
        block::RefreshToolbar(cur);
        return;
    }
    if (r.running.load()) {
        Refused(cur, "A macro is playing.");
        return;
    }
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    EditBuffer* buf = BufferOf(cur);
    if (rec.count == 0 || !wnd || !view || !buf) return;
    if (!r.sem && DosCreateEventSem(nullptr, &r.sem, 0, FALSE) != NO_ERROR) {
        r.sem = 0;
        return;
    }
    // A replay whose window went without stopping it left its state: its
    // objects are gone with the window.
    r.cursor = nullptr;
    r.groupOpen = false;
    ULONG posts = 0;
    DosResetEventSem(r.sem, &posts);
    r.stop = false;
    r.retry = false;
    r.index = 0;
    r.count = rec.count;
    r.client = wnd->hWndClient;
    r.cursor = cur;
    r.buffer = buf;
    Windows().EnableDrawing(view, 0);
    cur->MacroPlaying = 1;
    Windows().UpdateStatusFields(MainOf(cur));
    // The group is opened and closed on the window thread, around the steps.
    BeginUndoGroup(buf);
    r.groupOpen = true;
    qp::EditorThreadCount().fetch_add(1);
    r.running = true;
    TID tid = 0;
    if (DosCreateThread(&tid, ReplayThread, 0, 0, kReplayStack) != NO_ERROR) {
        r.running = false;
        qp::EditorThreadCount().fetch_sub(1);
        Finish(r);
        Refused(cur, "The macro could not be played.");
    }
}

void RunMacroStep(EditCursor* cur, ULONG index) {
    Replay& r = TheReplay();
    MacroRecorder& rec = Recorder();
    if (cur && cur == r.cursor && index < rec.count && !r.stop.load()) {
        if (cur->SearchRunning.load()) {
            r.retry = true;
        } else {
            MacroStep s = rec.steps[index];
            DoEditCommand(cur, s.command, s.value, s.key, s.character);
        }
    }
    Post(r.sem);
}

void EndMacroReplay(EditCursor* cur) {
    Replay& r = TheReplay();
    if (cur && cur == r.cursor) Finish(r);
    Post(r.sem);
}

bool MacroReplayRunning() { return TheReplay().running.load(); }

void StopMacroReplay(EditCursor* cur) {
    Replay& r = TheReplay();
    if (cur && r.cursor && cur != r.cursor) return;
    r.stop = true;
    if (r.cursor) Finish(r);
    Post(r.sem);
    std::unique_lock lock(r.m);
    r.ended.wait(lock, [&] { return !r.running.load(); });
}

void ResetMacro() {
    MacroRecorder& rec = Recorder();
    qp::Release(rec.steps);
    rec = MacroRecorder{};
    TheReplay().index = 0;
}
