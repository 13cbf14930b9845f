// Allocation with a failure hook for the tests.
#include "Memory.h"
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qp {
namespace {
std::atomic<long> gFailAfter{-1};
}

void* Allocate(size_t size) {
    long left = gFailAfter.load();
    if (left >= 0) {
        if (left == 0) return nullptr;
        gFailAfter.store(left - 1);
    }
    return std::calloc(size ? size : 1, 1);
}

void Release(void* area) { std::free(area); }

void FailAllocationAfter(long count) { gFailAfter.store(count); }

} // namespace qp

void* ResizeBlock(void* oldBlock, LONG newSize, LONG oldSize) {
    if (newSize <= 0) return oldBlock;
    void* fresh = qp::Allocate(static_cast<size_t>(newSize));
    if (!fresh) return nullptr;
    LONG keep = newSize < oldSize ? newSize : oldSize;
    if (oldBlock && keep > 0) std::memcpy(fresh, oldBlock, static_cast<size_t>(keep));
    qp::Release(oldBlock);
    return fresh;
}
