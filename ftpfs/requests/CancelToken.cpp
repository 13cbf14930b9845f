/*
 * Pairs an atomic flag for quick checks with an eventfd that can wake a poll, and keeps the
 * serving thread's current token in a thread-local pointer.
 */
#include "ftpfs/requests/CancelToken.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace skiffd {

namespace {
thread_local CancelToken* t_current = nullptr;
}

CancelToken::CancelToken() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelToken::~CancelToken() {
    if (fd_ >= 0) close(fd_);
}

void CancelToken::Cancel() {
    // The exchange lets the first Cancel alone write to the descriptor; repeated calls change
    // nothing.
    if (cancelled_.exchange(true) || fd_ < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

void CancelToken::Reset() {
    // Most requests end uncancelled: their token's descriptor holds nothing to take.
    if (!cancelled_.load()) return;
    // Reading empties the eventfd. Reset must not overlap Cancel, or a late write would leave the
    // descriptor readable for the next request.
    uint64_t count = 0;
    if (fd_ >= 0) [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
    cancelled_.store(false);
}

// Remembering the previous token lets scopes nest, provided they end in reverse order.
CancelScope::CancelScope(CancelToken& token) : previous_(t_current) { t_current = &token; }
CancelScope::~CancelScope() { t_current = previous_; }

CancelToken* CurrentCancelToken() { return t_current; }

bool RequestCancelled() { return t_current && t_current->Cancelled(); }

}  // namespace skiffd
