// WinSetHook/WinReleaseHook: input hooks and journal playback, per queue
// or (hmq 0) for the whole system.
#include "os2/pm/Hooks.h"
#include "os2/pmhelp.h"
#include <algorithm>
#include <atomic>

namespace os2::pm {

// Keeps lists of hook procedures, one set in each message queue and one for the whole system, and
// calls them while messages are fetched and help is asked for. WinSetHook appends to a list and
// WinReleaseHook takes the newest match out, both under the tree lock. The runners copy what they
// need under that lock and call the hooks after their guard has ended, so a hook may change the
// lists while they run. Playback keeps one shared due time, which holds back the next request to
// the hook.
static std::vector<PFN> systemInputHooks;     // tree lock
static std::vector<PFN> systemPlaybackHooks;  // tree lock
static std::vector<PFN> systemHelpHooks;      // tree lock
static std::atomic<HelpManagerEntry> helpManager{nullptr};
static Clock::time_point playbackDue = Clock::time_point::min();  // tree lock

// Null means that no such list exists: message filters have none for the whole system, so a caller
// must test the result.
static std::vector<PFN>* HookList(MessageQueue* q, LONG iHook) {
    switch (iHook) {
    case HK_INPUT: return q ? &q->inputHooks : &systemInputHooks;
    case HK_JOURNALPLAYBACK: return q ? &q->journalPlaybackHooks : &systemPlaybackHooks;
    case HK_MSGFILTER: return q ? &q->msgFilterHooks : nullptr;
    case HK_HELP: return q ? &q->helpHooks : &systemHelpHooks;
    default: return nullptr;
    }
}

bool RunInputHooks(MessageQueue& q, QMSG* m) {
    std::vector<PFN> hooks;
    {
        TreeGuard g(TreeLock());
        hooks = q.inputHooks;
        hooks.insert(hooks.end(), systemInputHooks.begin(), systemInputHooks.end());
    }
    // Hooks run oldest first, the queue's before the system's, and the first to return true keeps
    // the message from the rest.
    for (PFN h : hooks)
        if (reinterpret_cast<PFNINPUTHOOK>(h)(q.hab, m, PM_REMOVE)) return true;
    return false;
}

// A single hook plays at a time: the newest of the queue, else the newest of the system. The
// caller holds the tree lock.
static PFN PlaybackHook(MessageQueue& q) {
    if (!q.journalPlaybackHooks.empty()) return q.journalPlaybackHooks.back();
    if (!systemPlaybackHooks.empty()) return systemPlaybackHooks.back();
    return nullptr;
}

bool JournalPlaybackActive() {
    TreeGuard g(TreeLock());
    if (!systemPlaybackHooks.empty()) return true;
    for (auto& [h, q] : Ws().queues)
        if (!q->journalPlaybackHooks.empty()) return true;
    return false;
}

Clock::time_point JournalWakeTime(MessageQueue& q) {
    if (!PlaybackHook(q)) return Clock::time_point::max();
    return std::max(playbackDue, Clock::now());
}

bool FetchJournalPlayback(MessageQueue& q, QMSG* out) {
    PFN hook;
    {
        TreeGuard g(TreeLock());
        hook = PlaybackHook(q);
    }
    if (!hook) {
        ReleaseHeldInput();
        return false;
    }
    {
        TreeGuard g(TreeLock());
        if (Clock::now() < playbackDue) return false;
    }
    auto play = reinterpret_cast<PFNJOURNALPLAYBACKHOOK>(hook);
    QMSG m{};
    ULONG wait = play(q.hab, FALSE, &m);
    // The hook asks for a delay in milliseconds. With 50, the message is dropped here and asked
    // for again once 50 ms have passed, as the hook has not been told to move on.
    if (wait > 0) {
        TreeGuard g(TreeLock());
        playbackDue = Clock::now() + std::chrono::milliseconds(wait);
        return false;
    }
    play(q.hab, TRUE, nullptr);
    if (PlayMouseInput(m)) {
        // Its messages are in the queue now; real input follows them.
        ReleaseHeldInput();
        return false;
    }
    {
        TreeGuard g(TreeLock());
        if (!m.hwnd) m.hwnd = Ws().focus;
        // A window that is gone loses its message, yet playback goes on, since the hook has
        // already advanced.
        if (!FindWindow(m.hwnd)) return false;
    }
    if (!m.time) m.time = Now();
    *out = m;
    return true;
}

void SetHelpManager(HelpManagerEntry entry) { helpManager = entry; }

bool RunHelpHooks(HWND frame, MPARAM mp1, MPARAM mp2) {
    // What the help is for: a menu item, the window with the focus, or the frame.
    SHORT topic = SHORT(WinQueryWindowUShort(frame, QWS_ID)), subtopic = topic, mode = HLPM_FRAME;
    if (SHORT1FROMMP(mp2) == CMDSRC_MENU) {
        mode = HLPM_MENU;
        subtopic = SHORT(SHORT1FROMMP(mp1));
    } else {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (focus && focus != frame && WinIsChild(focus, frame)) {
            mode = HLPM_WINDOW;
            subtopic = SHORT(WinQueryWindowUShort(focus, QWS_ID));
        }
    }
    std::vector<PFN> hooks;
    HAB hab;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(frame);
        if (!w) return false;
        hab = w->queue ? w->queue->hab : 0;
        if (w->queue) hooks.assign(w->queue->helpHooks.rbegin(), w->queue->helpHooks.rend());
        hooks.insert(hooks.end(), systemHelpHooks.rbegin(), systemHelpHooks.rend());
    }
    RECTL where{};
    WinQueryWindowRect(frame, &where);
    // A RECTL is laid out as two points, so both corners are mapped in one call.
    WinMapWindowPoints(frame, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&where), 2);
    for (PFN h : hooks)
        if (reinterpret_cast<PFNHELPHOOK>(h)(hab, mode, topic, subtopic, &where)) return true;
    HelpManagerEntry entry = helpManager.load();
    return entry && entry(frame, mode, topic, subtopic);
}

}  // namespace os2::pm

using namespace os2::pm;

static MessageQueue* QueueForHook(HMQ hmq) {
    if (hmq == NULLHANDLE) return nullptr;
    if (hmq == HMQ_CURRENT) return CurrentQueue().get();
    auto it = Ws().queues.find(hmq);
    return it == Ws().queues.end() ? nullptr : it->second.get();
}

BOOL APIENTRY WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
    TreeGuard g(TreeLock());
    MessageQueue* q = QueueForHook(hmq);
    // A null queue also stands for the whole system, so it is an error just when a handle was
    // given.
    if (hmq && !q) { SetError(PMERR_INVALID_HMQ); return FALSE; }
    auto* list = HookList(q, iHook);
    if (!list || !pfnHook) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
    list->push_back(pfnHook);
    return TRUE;
}

BOOL APIENTRY WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
    TreeGuard g(TreeLock());
    MessageQueue* q = QueueForHook(hmq);
    auto* list = HookList(q, iHook);
    if (!list) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
    auto it = std::find(list->rbegin(), list->rend(), pfnHook);
    if (it == list->rend()) { SetError(PMERR_HOOK_NOT_SET); return FALSE; }
    // The base of a reverse iterator lies one past its element. For {A, B, A} and A, the match is
    // index 2 and its base 3; the extra step makes it 2 again, so the newest A goes.
    list->erase(std::next(it).base());
    return TRUE;
}

BOOL APIENTRY WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf) {
    auto q = CurrentQueue();
    if (!q) return FALSE;
    std::vector<PFN> hooks;
    {
        TreeGuard g(TreeLock());
        hooks = q->msgFilterHooks;
    }
    for (PFN h : hooks)
        if (reinterpret_cast<PFNMSGFILTERHOOK>(h)(hab, pqmsg, msgf)) return TRUE;
    return FALSE;
}
