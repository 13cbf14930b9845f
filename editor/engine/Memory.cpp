// Allocation with a failure hook for the tests.
#include "editor/engine/Memory.h"
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qp {
namespace {
// A negative value turns the hook off. A value of 2 lets two allocations pass, then every later
// one fails until a new count is set.
std::atomic<long> gFailAfter{-1};

// False when the failure hook makes this allocation fail.
bool AllocationAllowed() {
    long left = gFailAfter.load();
    if (left >= 0) {
        if (left == 0) return false;
        gFailAfter.store(left - 1);
    }
    return true;
}
}  // namespace

// A size of 0 still asks for one byte, so null can mean failure alone.
void* Allocate(size_t size) { return AllocationAllowed() ? std::calloc(size ? size : 1, 1) : nullptr; }

void* AllocateUnzeroed(size_t size) { return AllocationAllowed() ? std::malloc(size ? size : 1) : nullptr; }

void Release(void* area) { std::free(area); }

void FailAllocationAfter(long count) { gFailAfter.store(count); }

} // namespace qp

// On failure the old block stays valid and owned by the caller. On success it is released, and any
// grown part is zero.
void* ResizeBlock(void* oldBlock, LONG newSize, LONG oldSize) {
    if (newSize <= 0) return oldBlock;
    void* fresh = qp::Allocate(static_cast<size_t>(newSize));
    if (!fresh) return nullptr;
    LONG keep = newSize < oldSize ? newSize : oldSize;
    if (oldBlock && keep > 0) std::memcpy(fresh, oldBlock, static_cast<size_t>(keep));
    qp::Release(oldBlock);
    return fresh;
}
