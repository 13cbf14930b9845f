// Timers: WM_TIMER for a window (or its queue) every dtTimeout milliseconds.
// A timer fires no more often than the queue reads it; missed ticks are not
// stored up, as in PM.
#include "os2/pm/Timers.h"
#include "os2/pm/WindowSystem.h"
#include <algorithm>

namespace os2::pm {

void StopTimersOfWindow(HWND hwnd) {
    TreeGuard g(TreeLock());
    for (auto& [h, q] : Ws().queues)
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                        q->timers.end());
}

}  // namespace os2::pm

using namespace os2::pm;

ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    TreeGuard g(TreeLock());
    std::shared_ptr<MessageQueue> q;
    if (hwnd) {
        Window* w = FindWindow(hwnd);
        if (!w || !w->queue) { SetError(PMERR_INVALID_HWND); return 0; }
        q = w->queue;
    } else {
        q = CurrentQueue();
        if (!q) { SetError(PMERR_NO_MSG_QUEUE); return 0; }
        if (!idTimer) {  // a queue timer without id gets a fresh one
            idTimer = 0x7f00;
            while (std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == idTimer; })) ++idTimer;
        }
    }
    if (idTimer == 0 || idTimer > 0xffff) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
    dtTimeout = std::max<ULONG>(dtTimeout, 1);
    auto due = Clock::now() + std::chrono::milliseconds(dtTimeout);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == idTimer) {  // starting again resets it
            t.interval = dtTimeout;
            t.due = due;
            q->Wake();
            return idTimer;
        }
    q->timers.push_back(Timer{hwnd, idTimer, dtTimeout, due});
    q->Wake();
    return idTimer;
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    TreeGuard g(TreeLock());
    for (auto& [h, q] : Ws().queues) {
        auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
        if (it != q->timers.end()) {
            q->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

ULONG APIENTRY WinGetCurrentTime(HAB) { return Now(); }
