// Anchor blocks, message queues, posting, sending and the message loop.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/Cursor.h"
#include "os2/pm/Painting.h"
#include "os2/pm/Hooks.h"
#include "os2/pm/drag/DesktopDrop.h"
#include "os2/internal/PmInput.h"
#include "os2/internal/Display.h"
#include <functional>
#include <unistd.h>
#if __has_include("os2/internal/ThreadIds.h")
#include "os2/internal/ThreadIds.h"
#define TW_HAVE_THREAD_IDS 1
#endif
#if __has_include("os2/internal/WaitHook.h")
#include "os2/internal/WaitHook.h"
#define TW_HAVE_WAIT_HOOK 1
#endif

namespace os2::pm {

// Zero marks a thread that has not called WinInitialize, which is why nextHab starts at 1.
static thread_local HAB currentHab = 0;
static std::atomic<HAB> nextHab{1};

HAB CurrentHab() { return currentHab; }

// Without the thread id header, each thread draws a number from a shared counter on its first call
// and keeps it, so ids start at 1 and stay stable per thread.
static TID CallerTid() {
#ifdef TW_HAVE_THREAD_IDS
    return os2::CurrentTid();
#else
    static std::atomic<TID> next{1};
    static thread_local TID tid = next++;
    return tid;
#endif
}

// A thread that sends without a queue of its own still needs somewhere to
// be woken when the answer comes.
static std::shared_ptr<MessageQueue> ReplyQueue() {
    if (auto q = CurrentQueue()) return q;
    // This queue is not entered in Ws().queues, so no handle leads to it. It exists only to be
    // named as replyTo and woken by ServeSentMessages or AbandonSentMessages.
    static thread_local std::shared_ptr<MessageQueue> standalone = [] {
        auto q = std::make_shared<MessageQueue>();
        q->thread = std::this_thread::get_id();
        return q;
    }();
    return standalone;
}

// Takes one message at a time and drops the lock before calling the window procedure, since that
// procedure may itself post or send to this queue. Messages that arrive meanwhile are picked up by
// the next round, and the function returns only once the list is empty.
void ServeSentMessages(MessageQueue& q) {
    for (;;) {
        std::shared_ptr<SentMessage> m;
        {
            std::lock_guard lock(q.mutex);
            if (q.sent.empty()) return;
            m = std::move(q.sent.front());
            q.sent.pop_front();
        }
        // A counter rather than a flag: a procedure that sends to another thread serves further
        // messages while it waits, so calls nest. WinInSendMsg reads it.
        ++q.sendDepth;
        m->result = CallWindowProc(m->hwnd, m->msg, m->mp1, m->mp2);
        --q.sendDepth;
        // The result must be stored before done is set, because the sender in WinSendMsg returns
        // the result as soon as it sees done.
        m->done = true;
        m->replyTo->Wake();
    }
}

// Answers with 0 whatever was sent to a queue that goes away.
static void AbandonSentMessages(MessageQueue& q) {
    std::deque<std::shared_ptr<SentMessage>> left;
    {
        // The whole list is swapped out under the lock, and the waiting senders are then answered
        // without holding it.
        std::lock_guard lock(q.mutex);
        left.swap(q.sent);
    }
    for (auto& m : left) {
        m->result = nullptr;
        m->done = true;
        m->replyTo->Wake();
    }
}

MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc;
    {
        // Only the lookup is under the tree lock. The procedure runs after its release, so it can
        // take long or call back into the window system. A window that is gone gives a null
        // result.
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) return nullptr;
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Tests a message against a caller's range, where 0,0 accepts everything. With first 0x200 and
// last 0x100, messages 0x50 and 0x300 pass while 0x180 does not.
static bool InRange(ULONG msg, ULONG first, ULONG last) {
    if (first == 0 && last == 0) return true;
    if (first <= last) return msg >= first && msg <= last;
    return msg >= first || msg <= last;  // PM: a reversed range excludes the gap
}

// A filter accepts the window itself and its descendants, found by climbing the parent chain. The
// walk needs the tree lock, which FetchMessage holds around its calls.
static bool WindowMatches(HWND hwnd, HWND filter) {
    if (!filter) return true;
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
        if (w->hwnd == filter) return true;
    return false;
}

static bool IsInputMessage(ULONG msg) {
    return msg == WM_CHAR || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_EXTMOUSEFIRST && msg <= WM_EXTMOUSELAST) || msg == WM_BEGINDRAG || msg == WM_ENDDRAG ||
           msg == WM_CONTEXTMENU;
}

// Sends a typed key to the window that has the focus now. False when the
// key went to another thread's queue (or nowhere) and the caller reads on.
static bool RetargetTypedKey(MessageQueue& q, QMSG* m) {
    // Clearing the mark keeps the key from being retargeted a second time when the other thread's
    // FetchMessage takes it from its queue.
    m->reserved = 0;
    {
        TreeGuard g(TreeLock());
        HWND target = CurrentKeyTarget();
        Window* w = FindWindow(target);
        if (!w || !w->queue) return false;
        m->hwnd = target;
        if (w->queue.get() == &q) return true;
    }
    PostInput(*m);  // the focus is on another thread's window now
    return false;
}

// Finds the next message for the caller; false when none (and !wait).
static bool FetchMessage(MessageQueue& q, QMSG* out, HWND filter, ULONG first, ULONG last, bool remove, bool wait) {
    for (;;) {
        {
            std::lock_guard lock(q.mutex);
            // Reset before looking, not after: a wake that comes during the search below then
            // still ends the wait at the bottom at once.
            q.woken = false;
        }
        ServeSentMessages(q);
        if (FetchJournalPlayback(q, out)) return true;
        bool found = false;
        {
            std::lock_guard lock(q.mutex);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (!InRange(it->msg, first, last)) continue;
                if (filter) {
                    TreeGuard g(TreeLock());
                    if (!WindowMatches(it->hwnd, filter)) continue;
                }
                *out = *it;
                // Erasing invalidates the iterator, so the loop must be left right after. The
                // message was already copied to out.
                if (remove) q.posted.erase(it);
                found = true;
                break;
            }
        }
        if (found) {
            // Only unfiltered reads retarget, since the window with the focus now might not
            // satisfy a filter. When the key went elsewhere, the search starts over.
            if (remove && !filter && out->msg == WM_CHAR && out->reserved == kKeyboardInputMark &&
                !RetargetTypedKey(q, out))
                continue;
            // Hooks run only when the message is really taken, so peeking at it first does not run
            // them twice. A true result swallows the message and the search goes on.
            if (remove && IsInputMessage(out->msg) && RunInputHooks(q, out)) continue;
            // The handler gets a pointer to the caller's QMSG and can rewrite it in place. Keys
            // without a window, and keys read in menu mode, skip this step.
            if (remove && out->msg == WM_CHAR && out->hwnd && !q.menuMode &&
                WinSendMsg(out->hwnd, WM_TRANSLATEACCEL, MPFROMP(out), MPVOID)) {
                // the message now is the command the accelerator stands for
            }
            // Peeked messages are recorded too, so WinQueryMsgTime and WinQueryMsgPos describe the
            // last message shown to the caller, removed or not.
            q.lastMsg = *out;
            return true;
        }
        // The maximum stands for no timer at all, in which case the wait below has no time limit.
        Clock::time_point nextTimer = Clock::time_point::max();
        {
            TreeGuard g(TreeLock());
            // A paint is not taken off here even when remove is set. The window stays in needPaint
            // until it is validated, so its WM_PAINT is offered again until then.
            if (InRange(WM_PAINT, first, last))
                for (HWND h : q.needPaint)
                    if (WindowMatches(h, filter)) {
                        *out = QMSG{h, WM_PAINT, nullptr, nullptr, Now(), {0, 0}, 0};
                        q.lastMsg = *out;
                        return true;
                    }
            auto now = Clock::now();
            if (InRange(WM_TIMER, first, last))
                for (auto& t : q.timers) {
                    if (!WindowMatches(t.hwnd, filter)) continue;
                    if (t.due <= now && t.id == TID_CURSOR) {
                        // The text cursor's blink is the system's own business.
                        BlinkCursor();
                        t.due = now + std::chrono::milliseconds(t.interval);
                        nextTimer = std::min(nextTimer, t.due);
                        continue;
                    }
                    if (t.due <= now) {
                        *out = QMSG{t.hwnd, WM_TIMER, MPFROMSHORT(t.id), nullptr, Now(), {0, 0}, 0};
                        // Counted from now, not from the missed due time, so a late reader gets
                        // one message and no burst. With an interval of 100 and a due time of
                        // 1000, a fetch at 1350 sets 1450. A peek without removal leaves the timer
                        // due.
                        if (remove) t.due = now + std::chrono::milliseconds(t.interval);
                        q.lastMsg = *out;
                        return true;
                    }
                    nextTimer = std::min(nextTimer, t.due);
                }
            nextTimer = std::min(nextTimer, JournalWakeTime(q));
        }
        if (!wait) return false;
        std::unique_lock lock(q.mutex);
        // Tells AllQueuesIdle, which reads it under the same mutex, that this thread is blocked
        // here and not working on a message.
        q.waiting = true;
        auto ready = [&] { return q.woken || !q.posted.empty() || !q.sent.empty(); };
        if (nextTimer == Clock::time_point::max())
            q.cv.wait(lock, ready);
        else
            q.cv.wait_until(lock, nextTimer, ready);
        q.waiting = false;
    }
}

}  // namespace os2::pm

using namespace os2::pm;

HAB APIENTRY WinInitialize(ULONG) {
    // Initialising a thread again returns the handle it already has.
    if (currentHab) return currentHab;
    {
        TreeGuard g(TreeLock());
        // The first call in the process brings up the display and the system classes. The tree
        // lock keeps a second thread from going on before that is finished.
        if (Ws().initCount++ == 0) {
            os2::CurrentDisplay();
            RegisterSystemClasses();
        }
    }
    currentHab = nextHab++;
    return currentHab;
}

BOOL APIENTRY WinTerminate(HAB hab) {
    if (!hab || hab != currentHab) return FALSE;
    // The queue, and with it the thread's windows, goes before the anchor block is cleared.
    if (CurrentQueue()) WinDestroyMsgQueue(CurrentQueue()->hmq);
    currentHab = 0;
    return TRUE;
}

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    // Windows without a queue belong to no thread's anchor block, so the caller's own is returned.
    return w->queue ? w->queue->hab : currentHab;
}

// One queue per thread: a second call fails with an error. A zero hab initialises the thread on
// the way.
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
    if (!hab) hab = WinInitialize(0);
    if (CurrentQueue()) { SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS); return 0; }
    auto q = std::make_shared<MessageQueue>();
    q->hab = hab;
    q->thread = std::this_thread::get_id();
    q->tid = CallerTid();
    {
        TreeGuard g(TreeLock());
        q->hmq = Ws().nextHmq++;
        Ws().queues[q->hmq] = q;
    }
    SetCurrentQueue(q);
#ifdef TW_HAVE_WAIT_HOOK
    // The pump holds a weak reference so that it does not keep a destroyed queue alive. It lets
    // the thread answer senders while it is blocked in some other wait.
    std::weak_ptr<MessageQueue> weak = q;
    os2::SetWaitPump([weak] {
        if (auto queue = weak.lock()) ServeSentMessages(*queue);
    });
#endif
    return q->hmq;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
    auto q = CurrentQueue();
    if (!q || q->hmq != hmq) { SetError(PMERR_INVALID_HMQ); return FALSE; }
    // The windows go first, while the queue is still registered and current.
    DestroyWindowsOfQueue(*q);
#ifdef TW_HAVE_WAIT_HOOK
    os2::SetWaitPump({});
#endif
    {
        TreeGuard g(TreeLock());
        Ws().queues.erase(hmq);
        q->timers.clear();
        q->needPaint.clear();
    }
    // Must follow the erase above. WinSendMsg checks the registration and appends under the tree
    // lock, so a message is either in the list by now and answered here, or refused there. In the
    // other order a late sender could wait forever.
    AbandonSentMessages(*q);
    SetCurrentQueue(nullptr);
    return TRUE;
}

HMQ APIENTRY WinQueueFromID(HAB, PID pid, TID tid) {
    // Process id 0 means this process. Queues of other processes are not found.
    if (pid && pid != PID(getpid())) return 0;
    TreeGuard g(TreeLock());
    for (auto& [h, q] : Ws().queues)
        if (q->tid == tid) return h;
    return 0;
}

// The shared pointer keeps the queue's memory valid even if its thread destroys it between the
// caller's lookup and the push. Such a post is accepted but not read.
static bool PostTo(const std::shared_ptr<MessageQueue>& q, const QMSG& m) {
    {
        std::lock_guard lock(q->mutex);
        if (q->posted.size() >= 1u << 20) return false;  // a runaway poster must not eat all memory
        q->posted.push_back(m);
        q->woken = true;
    }
    q->cv.notify_all();  // posts wait for WinGetMsg; only sent messages are served inside waits
    return true;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::shared_ptr<MessageQueue> q;
    // With no window, the message goes to the caller's own queue. WinDispatchMsg ignores it, so
    // the message loop has to look at it itself.
    if (!hwnd) {
        q = CurrentQueue();
        if (!q) { SetError(PMERR_NO_MSG_QUEUE); return FALSE; }
    } else {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
        q = w->queue;
        if (!q) return TRUE;  // the desktop and object windows take posts and drop them
    }
    return PostTo(q, QMSG{hwnd, msg, mp1, mp2, Now(), {0, 0}, 0});
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::shared_ptr<MessageQueue> q;
    {
        TreeGuard g(TreeLock());
        auto it = Ws().queues.find(hmq);
        if (it == Ws().queues.end()) { SetError(PMERR_INVALID_HMQ); return FALSE; }
        q = it->second;
    }
    return PostTo(q, QMSG{0, msg, mp1, mp2, Now(), {0, 0}, 0});
}

namespace os2::pm {
// Posts an input message to the queue of its window (tree lock not held).
bool PostInput(const QMSG& m) {
    std::shared_ptr<MessageQueue> q;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(m.hwnd);
        if (!w || !w->queue) return false;
        q = w->queue;
    }
    return PostTo(q, m);
}
}  // namespace os2::pm

// A window of the calling thread, or one without a queue, is called directly. Otherwise the
// message goes into the owner's sent list and this thread blocks until the owner has run the
// procedure, or answers with null if the owner's queue is gone.
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::shared_ptr<MessageQueue> target;
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) { SetError(PMERR_INVALID_HWND); return nullptr; }
        target = w->queue;
    }
    if (!target || target->thread == std::this_thread::get_id()) return CallWindowProc(hwnd, msg, mp1, mp2);
    auto me = ReplyQueue();
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->msg = msg;
    m->mp1 = mp1;
    m->mp2 = mp2;
    m->replyTo = me;
    {
        TreeGuard g(TreeLock());  // the target's queue may be going away
        if (!Ws().queues.count(target->hmq)) return nullptr;
        std::lock_guard lock(target->mutex);
        target->sent.push_back(m);
        target->woken = true;
    }
    target->cv.notify_all();
#ifdef TW_HAVE_WAIT_HOOK
    // The owner may be blocked in a wait that does not watch its queue's condition variable.
    if (target->tid) os2::WakeThread(target->tid);
#endif
    // While waiting, this thread still serves what others send to it. If A sends to B and B's
    // procedure sends back to A, A wakes for its sent list, answers B, and B can then finish A's
    // message. Without this both would block.
    while (!m->done) {
        ServeSentMessages(*me);
        std::unique_lock lock(me->mutex);
        me->cv.wait(lock, [&] { return m->done.load() || !me->sent.empty(); });
    }
    return m->result;
}

// True only while a message from another thread is being served. A send within one thread calls
// the procedure directly and does not raise sendDepth.
BOOL APIENTRY WinInSendMsg(HAB) {
    auto q = CurrentQueue();
    return q && q->sendDepth > 0;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    auto q = CurrentQueue();
    if (!q || !pqmsg) { SetError(q ? PMERR_INVALID_PARAMETERS : PMERR_NO_MSG_QUEUE); return FALSE; }
    FetchMessage(*q, pqmsg, hwndFilter, first, last, true, true);
    // FALSE on WM_QUIT ends the usual message loop. The range applies to WM_QUIT too, so one
    // outside first..last stays in the queue.
    return pqmsg->msg != WM_QUIT;
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    auto q = CurrentQueue();
    if (!q || !pqmsg) { SetError(q ? PMERR_INVALID_PARAMETERS : PMERR_NO_MSG_QUEUE); return FALSE; }
    return FetchMessage(*q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0, false);
}

BOOL APIENTRY WinWaitMsg(HAB hab, ULONG first, ULONG last) {
    auto q = CurrentQueue();
    if (!q) { SetError(PMERR_NO_MSG_QUEUE); return FALSE; }
    QMSG m;
    while (!WinPeekMsg(hab, &m, 0, first, last, PM_NOREMOVE)) {
        std::unique_lock lock(q->mutex);
        q->waiting = true;
        // The condition does not look at timers, so the 50 ms limit makes the loop peek again and
        // notice one that has come due.
        q->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return q->woken || !q->posted.empty() || !q->sent.empty(); });
        q->waiting = false;
        q->woken = false;
    }
    return TRUE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg || !pqmsg->hwnd) return nullptr;
    if (pqmsg->msg == kDesktopDropMessage) return RunDesktopDrop(*pqmsg);
    MRESULT r = CallWindowProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    // A procedure that does not call WinBeginPaint would otherwise leave the window in needPaint
    // and be sent WM_PAINT again and again.
    if (pqmsg->msg == WM_PAINT) ValidateAfterPaint(pqmsg->hwnd);
    return r;
}

ULONG APIENTRY WinQueryQueueStatus(HWND) {
    auto q = CurrentQueue();
    if (!q) return 0;
    ULONG fs = 0;
    {
        // The posted and sent lists are guarded by the queue's mutex, paints and timers by the
        // tree lock, hence the two separate steps.
        std::lock_guard lock(q->mutex);
        for (auto& m : q->posted) fs |= IsInputMessage(m.msg) ? (m.msg == WM_CHAR ? QS_KEY : QS_MOUSE) : QS_POSTMSG;
        if (!q->sent.empty()) fs |= QS_SENDMSG;
    }
    TreeGuard g(TreeLock());
    if (!q->needPaint.empty()) fs |= QS_PAINT;
    for (auto& t : q->timers)
        if (t.due <= Clock::now()) fs |= QS_TIMER;
    return fs;
}

ULONG APIENTRY WinQueryMsgTime(HAB) {
    auto q = CurrentQueue();
    return q ? q->lastMsg.time : 0;
}

BOOL APIENTRY WinQueryMsgPos(HAB, PPOINTL pptl) {
    auto q = CurrentQueue();
    if (!q || !pptl) return FALSE;
    *pptl = q->lastMsg.ptl;
    return TRUE;
}

BOOL APIENTRY WinCancelShutdown(HMQ, BOOL) { return TRUE; }

BOOL APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf) {
    // Handles are gathered first and the messages go out after the tree lock is released, because
    // the procedures may change the tree. A window destroyed meanwhile is simply not found by the
    // send or post.
    std::vector<HWND> targets;
    {
        TreeGuard g(TreeLock());
        Window* p = FindWindow(hwndParent ? hwndParent : HWND_DESKTOP);
        if (!p) { SetError(PMERR_INVALID_HWND); return FALSE; }
        std::function<void(Window*)> collect = [&](Window* w) {
            for (HWND c : w->children) {
                Window* cw = FindWindow(c);
                if (!cw) continue;
                // BMSG_FRAMEONLY limits who gets the message, not the descent: a frame below a
                // non-frame window is still reached with BMSG_DESCENDANTS. The parent itself is
                // not a target.
                if (!(rgf & BMSG_FRAMEONLY) || (cw->cls && (cw->cls->style & CS_FRAME))) targets.push_back(c);
                if (rgf & BMSG_DESCENDANTS) collect(cw);
            }
        };
        collect(p);
    }
    for (HWND h : targets) {
        if (rgf & BMSG_SEND) WinSendMsg(h, msg, mp1, mp2);
        else WinPostMsg(h, msg, mp1, mp2);
    }
    return TRUE;
}

// Idle means no window needs painting, every thread with a queue is blocked in a queue wait, and
// no posted or sent message is left. Timers are not considered.
bool os2::pm::AllQueuesIdle() {
    std::vector<std::shared_ptr<MessageQueue>> queues;
    {
        TreeGuard g(TreeLock());
        for (auto& [h, q] : Ws().queues) {
            if (!q->needPaint.empty()) return false;
            queues.push_back(q);
        }
    }
    for (auto& q : queues) {
        std::lock_guard lock(q->mutex);
        if (!q->waiting || !q->posted.empty() || !q->sent.empty()) return false;
    }
    return true;
}
