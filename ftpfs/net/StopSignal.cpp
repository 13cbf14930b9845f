/*
 * Latches a host's end in a flag and an eventfd that is written once and not read here, so it
 * stays readable for every poll.
 */
#include "ftpfs/net/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace skiffd {

namespace {
std::atomic<int> g_defaultGraceMs{10000};
}

int StopSignal::DefaultGraceMs() { return g_defaultGraceMs.load(); }
void StopSignal::SetDefaultGraceMs(int graceMs) { g_defaultGraceMs.store(graceMs); }

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0) close(fd_);
}

void StopSignal::Begin(int graceMs) {
    // Stored before the flag, so a thread that sees Stopping() true finds this grace.
    graceMs_.store(graceMs);
    if (stopping_.exchange(true) || fd_ < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

}  // namespace skiffd
