// Allocation of the engine's memory areas. Every area goes through here so
// that a test can make the n-th allocation fail and see the caller cope.
#pragma once
#include <cstddef>
#include <memory>
#include "os2/types.h"

namespace qp {

// A zeroed area of the size, or null when memory ran out.
void* Allocate(size_t size);
// An area of the size whose bytes are not set, for a caller that fills it
// at once; null when memory ran out. Counts for the failure hook as well.
void* AllocateUnzeroed(size_t size);
// Frees an area from Allocate (null is allowed).
void Release(void* area);

// Test hook: the allocation after `count` more successful ones fails; a
// negative count switches failures off.
void FailAllocationAfter(long count);

// Frees an area through Release when its owner goes.
struct Releaser {
    void operator()(void* area) const noexcept { Release(area); }
};

// An owned area from Allocate, of elements T.
template <class T>
using Area = std::unique_ptr<T[], Releaser>;

} // namespace qp

// A zeroed block of the new size holding the first min(new, old) bytes of the
// old block, which is then freed. A new size of 0 returns the old block; on
// failure the result is null and the old block is kept.
void* ResizeBlock(void* oldBlock, LONG newSize, LONG oldSize);

// ResizeBlock for an owned area: on success the area holds the new block, on
// failure it keeps the old one and the result is false.
template <class T>
bool ResizeArea(qp::Area<T>& area, LONG newSize, LONG oldSize) {
    void* grown = ResizeBlock(area.get(), newSize, oldSize);
    if (!grown) return false;
    if (grown != area.get()) {
        (void)area.release();   // ResizeBlock freed it
        area.reset(static_cast<T*>(grown));
    }
    return true;
}
