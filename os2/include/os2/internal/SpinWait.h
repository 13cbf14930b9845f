// A short busy wait before blocking. Waking a thread that sleeps on a futex
// from another core costs tens of microseconds on virtual machines, more
// than a whole FS_READ takes to serve from the page cache; a thread that
// expects its answer or its next request within that time watches for it
// instead, and only then goes to sleep.
#pragma once
#include <chrono>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace os2 {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// With a single processor the awaited thread cannot run while this one spins.
inline bool SpinningPays() {
    static const bool pays = std::thread::hardware_concurrency() > 1;
    return pays;
}

// Polls `done` for up to `limit`: true as soon as it holds, false when the
// time ran out (or spinning cannot pay). The caller then blocks as usual.
template <class Done>
bool SpinFor(std::chrono::microseconds limit, Done done) {
    if (!SpinningPays()) return false;
    auto until = std::chrono::steady_clock::now() + limit;
    for (unsigned i = 1;; ++i) {
        if (done()) return true;
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
        CpuRelax();
    }
}

}  // namespace os2
