/*
 * Splits the handling of end signals between a handler that merely records the first signal in an
 * atomic and a display-thread poll that acts on it. CatchEndSignals installs the handler,
 * ServeEndSignals later injects the quit and watches the deadline, and RestoreEndSignals undoes
 * the installation.
 */
#include "os2/display/EndSignals.h"

#include "os2/internal/PmInput.h"

#include <atomic>
#include <chrono>
#include <csignal>

namespace os2 {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr auto kGraceTime = std::chrono::seconds(5);

std::atomic<int> caught{0};  // the first end signal, written by the handler
std::atomic<bool> taken[3];  // which of kEndSignals this file handles
bool quitAsked = false;      // display thread only
std::chrono::steady_clock::time_point forceAt;

void EndTheDefaultWay(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

extern "C" void OnEndSignal(int sig) {
    int none = 0;
    // The exchange succeeds only while caught is still 0, so a second signal of any of the three
    // kinds lands here.
    if (!caught.compare_exchange_strong(none, sig)) EndTheDefaultWay(sig);  // the second: at once
}

}  // namespace

void CatchEndSignals() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
        struct sigaction now {};
        if (sigaction(kEndSignals[i], nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = OnEndSignal;
        sigemptyset(&ours.sa_mask);
        if (sigaction(kEndSignals[i], &ours, nullptr) == 0) taken[i] = true;
    }
}

void RestoreEndSignals() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
        if (taken[i].exchange(false)) std::signal(kEndSignals[i], SIG_DFL);
}

void ServeEndSignals() {
    const int sig = caught.load();
    if (!sig) return;
    if (!quitAsked) {
        quitAsked = true;
        // The grace time runs from this poll, not from the signal's arrival.
        forceAt = std::chrono::steady_clock::now() + kGraceTime;
        pm::InjectQuit();
    } else if (std::chrono::steady_clock::now() >= forceAt) {
        EndTheDefaultWay(sig);
    }
}

}  // namespace os2
