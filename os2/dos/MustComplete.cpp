// Must-complete sections: while any thread of the process is inside one,
// SIGINT, SIGTERM and SIGHUP are noted and held; the last exit restores
// their former handling and delivers what was held.
#include "os2/doscalls.h"
#include <atomic>
#include <csignal>
#include <mutex>

namespace {

constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr ULONG kMaxNesting = 0xFFFF;

std::mutex sectionMutex;  // guards nesting and the saved actions
ULONG nesting = 0;
struct sigaction savedActions[NSIG];
volatile std::sig_atomic_t pending[NSIG];

void NoteSignal(int sig) { pending[sig] = 1; }

}  // namespace

extern "C" {

APIRET APIENTRY DosEnterMustComplete(PULONG pulNesting) {
    if (!pulNesting) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(sectionMutex);
    if (nesting >= kMaxNesting) return ERROR_NESTING_NOT_ALLOWED;
    if (nesting == 0) {
        for (int sig : kHeldSignals) {
            pending[sig] = 0;
            struct sigaction hold {};
            hold.sa_handler = NoteSignal;
            sigemptyset(&hold.sa_mask);
            hold.sa_flags = SA_RESTART;
            sigaction(sig, &hold, &savedActions[sig]);
        }
    }
    *pulNesting = ++nesting;
    return NO_ERROR;
}

APIRET APIENTRY DosExitMustComplete(PULONG pulNesting) {
    if (!pulNesting) return ERROR_INVALID_PARAMETER;
    std::unique_lock lock(sectionMutex);
    if (nesting == 0) {
        *pulNesting = 0;
        return ERROR_ALREADY_RESET;
    }
    *pulNesting = --nesting;
    if (nesting > 0) return NO_ERROR;
    bool held[NSIG] = {};
    for (int sig : kHeldSignals) {
        sigaction(sig, &savedActions[sig], nullptr);
        held[sig] = pending[sig] != 0;
        pending[sig] = 0;
    }
    lock.unlock();
    for (int sig : kHeldSignals)
        if (held[sig]) raise(sig);
    return NO_ERROR;
}

}
