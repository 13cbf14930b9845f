/*
 * Adds one to, or takes one from, a counter inside a packed block, with an atomic operation where
 * its address is aligned for one; a null block is ignored.
 */
#include "ftpmon/ThreadTotal.h"
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace connview {

namespace {
// The field of a packed block, reached without a packed member's address.
ULONG* TotalOf(AppData* app) {
    return reinterpret_cast<ULONG*>(reinterpret_cast<char*>(app) + offsetof(AppData, ulThreadCnt));
}
bool Aligned(const ULONG* p) { return reinterpret_cast<uintptr_t>(p) % std::atomic_ref<ULONG>::required_alignment == 0; }
}  // namespace

void AddCountedThread(AppData* app) {
    if (!app) return;
    ULONG* total = TotalOf(app);
    if (Aligned(total)) std::atomic_ref<ULONG>(*total).fetch_add(1);
    else ++*total;
}

void RemoveCountedThread(AppData* app) {
    if (!app) return;
    ULONG* total = TotalOf(app);
    if (!Aligned(total)) {
        if (*total > 0) --*total;
        return;
    }
    std::atomic_ref<ULONG> shared(*total);
    ULONG now = shared.load();
    // A failed exchange reloads now with the current total, so the test for 0 is repeated on the
    // fresh value before the next try.
    while (now > 0 && !shared.compare_exchange_weak(now, now - 1)) {
    }
}

}  // namespace connview
