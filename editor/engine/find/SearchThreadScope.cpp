#include "editor/engine/find/SearchThreadScope.h"

#include <atomic>
#include "editor/engine/BusyState.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

namespace qp {
namespace {

// Search threads between the start of their scope and its very end, and
// the semaphore posted as each ends.
std::atomic<int> gLiveThreads{0};

HEV EndedSemaphore() {
    static const HEV sem = [] {
        HEV h = 0;
        return DosCreateEventSem(nullptr, &h, 0, FALSE) == NO_ERROR ? h : HEV(0);
    }();
    return sem;
}

bool SearchThreadAlive() { return SearchClaimed() || gLiveThreads.load() > 0; }

} // namespace

SearchThreadScope::SearchThreadScope(MainWindow* main) {
    ++gLiveThreads;
    SetWorkerPriority(-31);
    hab_ = WinInitialize(0);
    initialized_ = hab_ != 0;
    if (hab_) hmq_ = WinCreateMsgQueue(hab_, 0);
    if (main && main->hWndStatus) hps_ = WinGetPS(main->hWndStatus);
    ok_ = hmq_ && (!main || !main->hWndStatus || hps_);
}

SearchThreadScope::~SearchThreadScope() {
    GiveBackClaim();
    EndSearchThread(hmq_, hps_);
    if (initialized_) WinTerminate(hab_);
    --gLiveThreads;
    if (HEV sem = EndedSemaphore()) DosPostEventSem(sem);
}

void SearchThreadScope::GiveBackClaim() {
    if (!claimHeld_) return;
    claimHeld_ = false;
    ReleaseSearch();
}

void EndSearchThread(HMQ queue, HPS ps) {
    if (ps) WinReleasePS(ps);
    if (queue) WinDestroyMsgQueue(queue);
}

void EndRunningSearch() {
    HEV sem = EndedSemaphore();
    bool stopped = false;
    for (;;) {
        ULONG posts = 0;
        if (sem) DosResetEventSem(sem, &posts);
        if (!SearchThreadAlive()) break;
        stopped = true;
        // Again on each round: a thread that had not begun yet clears the
        // request as it starts.
        RequestSearchAbort();
        if (sem) DosWaitEventSem(sem, 100);
        else DosSleep(10);
    }
    // The request was for that search only.
    if (stopped) Finds().SearchAbort = 0;
}

std::string CutHint(const std::string& text) {
    return text.size() > 32 ? text.substr(0, 32) + "..." : text;
}

void SearchHint(MainWindow* main, const std::string& text) { Windows().StatusHint(main, text, 0); }

} // namespace qp
