// Interval and one-shot timers that post event semaphores, served by one
// thread of the layer's own that sleeps until the next deadline.
#include "os2/doscalls.h"
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    HEV hev;
    std::chrono::milliseconds interval;  // 0: one shot
    Clock::time_point due;
};

struct TimerService {
    std::mutex mutex;  // guards timers and started
    std::condition_variable changed;
    std::map<HTIMER, Timer> timers;
    HTIMER next = 1;
    HTIMER posting = 0;  // the interval timer whose post is under way
    bool started = false;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (timers.empty()) {
                changed.wait(lock);
                continue;
            }
            auto soonest = timers.begin();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due < soonest->second.due) soonest = it;
            if (Clock::now() < soonest->second.due) {
                // A copy: the timer may be stopped (and its entry gone) while we sleep.
                const Clock::time_point due = soonest->second.due;
                changed.wait_until(lock, due);
                continue;
            }
            HEV hev = soonest->second.hev;
            HTIMER id = soonest->first;
            if (soonest->second.interval.count() == 0) {
                id = 0;
                timers.erase(soonest);
            } else {
                // Keep the rhythm; a late tick is not made up twice.
                soonest->second.due += soonest->second.interval;
                if (soonest->second.due < Clock::now()) soonest->second.due = Clock::now() + soonest->second.interval;
            }
            posting = id;
            lock.unlock();
            APIRET rc = DosPostEventSem(hev);
            lock.lock();
            posting = 0;
            changed.notify_all();
            // A closed semaphore ends its timer.
            if (rc == ERROR_INVALID_HANDLE && id) timers.erase(id);
        }
    }
};

TimerService& Service() {
    static auto* service = new TimerService;  // its thread outlives every caller
    return *service;
}

APIRET Start(ULONG msec, HSEM hsem, PHTIMER phtimer, bool repeat) {
    if (!phtimer) return ERROR_INVALID_PARAMETER;
    ULONG count;
    if (DosQueryEventSem(hsem, &count) != NO_ERROR) return ERROR_TS_SEMHANDLE;
    TimerService& s = Service();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        std::thread([&s] { s.Run(); }).detach();
        s.started = true;
    }
    auto interval = std::chrono::milliseconds(msec ? msec : 1);
    while (s.next == 0 || s.timers.count(s.next)) ++s.next;
    HTIMER id = s.next++;
    s.timers[id] = {hsem, repeat ? interval : std::chrono::milliseconds(0), Clock::now() + interval};
    *phtimer = id;
    s.changed.notify_all();
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosStartTimer(ULONG msec, HSEM hsem, PHTIMER phtimer) { return Start(msec, hsem, phtimer, true); }

APIRET APIENTRY DosAsyncTimer(ULONG msec, HSEM hsem, PHTIMER phtimer) { return Start(msec, hsem, phtimer, false); }

APIRET APIENTRY DosStopTimer(HTIMER htimer) {
    TimerService& s = Service();
    std::unique_lock lock(s.mutex);
    if (!s.timers.erase(htimer)) return ERROR_TS_HANDLE;
    s.changed.notify_all();
    // No post of this timer may follow the stop.
    s.changed.wait(lock, [&] { return s.posting != htimer; });
    return NO_ERROR;
}

}
