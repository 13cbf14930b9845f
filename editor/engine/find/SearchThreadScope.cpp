#include "SearchThreadScope.h"

#include "BusyState.h"
#include "SearchThreads.h"
#include "WindowServices.h"
#include "WorkerThread.h"
#include "os2.h"

namespace qp {

SearchThreadScope::SearchThreadScope(MainWindow* main) {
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

std::string CutHint(const std::string& text) {
    return text.size() > 32 ? text.substr(0, 32) + "..." : text;
}

void SearchHint(MainWindow* main, const std::string& text) { Windows().StatusHint(main, text, 0); }

} // namespace qp
