// Sub-allocation inside one sub-heap of an AppHeap: blocks in multiples of 8
// bytes, first fit, neighbours merged on free. The bookkeeping lives beside
// the memory, so the sub-heap holds only the callers' blocks.
#pragma once
#include <cstddef>

namespace tw {

// A zeroed sub-heap of cb bytes, or nullptr.
void* CreateSubHeap(size_t cb);
void DestroySubHeap(void* base);
// A block of cb bytes (a multiple of 8) inside base, or nullptr.
void* SubAlloc(void* base, size_t cb);
// False when p, cb is not a block of base.
bool SubFree(void* base, void* p, size_t cb);

}  // namespace tw
