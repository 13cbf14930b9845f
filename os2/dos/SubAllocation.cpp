// Sub-allocation pools inside caller memory. The pool's books are kept
// outside that memory, so that a stray write by a caller cannot break them;
// the first 64 bytes stay reserved as the platform keeps them.
#include "os2/doscalls.h"
#include <map>
#include <mutex>

namespace {

// Hands out blocks from pools found by their base address, without touching the caller's memory.
// In each pool the free and allocated maps together cover the bytes from kReserved up to the pool
// size, with no overlap. DosSubAllocMem moves a range from free to allocated, and DosSubFreeMem
// gives it back through Release, which DosSubSetMem also uses to add space. One mutex guards all
// pools, and Release expects its caller to hold it.
constexpr ULONG kReserved = 64;
constexpr ULONG kGrain = 8;

struct Pool {
    ULONG size;
    std::map<ULONG, ULONG> free;       // offset -> length, coalesced
    std::map<ULONG, ULONG> allocated;  // offset -> rounded length
};

std::mutex poolsMutex;
std::map<char*, Pool>& Pools() {
    static auto* pools = new std::map<char*, Pool>;
    return *pools;
}

// Rounds up to the grain: 13 gives 20 / 8 * 8 = 16.
ULONG Round(ULONG cb) { return (cb + kGrain - 1) / kGrain * kGrain; }

// Joins the range with the free block after it, then with the one before. With 64+16 and 96+8
// free, releasing 80+16 first becomes 80+24 and then extends the first block to 64+40.
void Release(Pool& pool, ULONG offset, ULONG length) {
    auto next = pool.free.lower_bound(offset);
    if (next != pool.free.end() && offset + length == next->first) {
        length += next->second;
        next = pool.free.erase(next);
    }
    if (next != pool.free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += length;
            return;
        }
    }
    pool.free[offset] = length;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosSubSetMem(PVOID pbBase, ULONG flag, ULONG cb) {
    if (!pbBase || (flag & ~ULONG(DOSSUB_INIT | DOSSUB_GROW | DOSSUB_SPARSE_OBJ | DOSSUB_SERIALIZE)))
        return ERROR_DOSSUB_BADFLAG;
    // Rounded down, so that the pool never reaches past the size given: 100 becomes 96.
    cb = cb / kGrain * kGrain;
    std::lock_guard lock(poolsMutex);
    auto& pools = Pools();
    char* base = static_cast<char*>(pbBase);
    auto it = pools.find(base);
    if (flag & DOSSUB_GROW) {
        if (it == pools.end()) return ERROR_INVALID_PARAMETER;
        if (cb < it->second.size) return ERROR_DOSSUB_SHRINK;
        // The added space is released like a freed block, so it joins a free block at the old end.
        if (cb > it->second.size) Release(it->second, it->second.size, cb - it->second.size);
        it->second.size = cb;
        return NO_ERROR;
    }
    if (cb <= kReserved) return ERROR_DOSSUB_BADSIZE;
    if (it != pools.end()) return ERROR_DOSSUB_OVERLAP;
    Pool pool{cb, {}, {}};
    pool.free[kReserved] = cb - kReserved;
    pools[base] = std::move(pool);
    return NO_ERROR;
}

APIRET APIENTRY DosSubAllocMem(PVOID pbBase, PPVOID ppb, ULONG cb) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    if (cb == 0) return ERROR_DOSSUB_BADSIZE;
    std::lock_guard lock(poolsMutex);
    auto it = Pools().find(static_cast<char*>(pbBase));
    if (it == Pools().end()) return ERROR_INVALID_PARAMETER;
    Pool& pool = it->second;
    // Tested before rounding, as a cb near the ULONG limit would wrap in Round. The pool size is a
    // multiple of 8, so a cb that passes still fits it once rounded.
    if (cb > pool.size) return ERROR_DOSSUB_NOMEM;
    ULONG length = Round(cb);
    // First fit: the lowest block that is long enough is taken, and its tail stays free.
    for (auto f = pool.free.begin(); f != pool.free.end(); ++f) {
        if (f->second < length) continue;
        ULONG offset = f->first;
        ULONG left = f->second - length;
        pool.free.erase(f);
        if (left) pool.free[offset + length] = left;
        pool.allocated[offset] = length;
        *ppb = static_cast<char*>(pbBase) + offset;
        return NO_ERROR;
    }
    return ERROR_DOSSUB_NOMEM;
}

APIRET APIENTRY DosSubFreeMem(PVOID pbBase, PVOID pb, ULONG cb) {
    if (cb == 0) return ERROR_DOSSUB_BADSIZE;
    std::lock_guard lock(poolsMutex);
    auto it = Pools().find(static_cast<char*>(pbBase));
    if (it == Pools().end()) return ERROR_INVALID_PARAMETER;
    Pool& pool = it->second;
    char* base = static_cast<char*>(pbBase);
    char* block = static_cast<char*>(pb);
    if (block < base + kReserved || block >= base + pool.size) return ERROR_DOSSUB_OVERLAP;
    auto a = pool.allocated.find(ULONG(block - base));
    if (a == pool.allocated.end()) return ERROR_DOSSUB_OVERLAP;
    // Only the rounded sizes must agree: a block allocated with 13 bytes may be freed with 9 to
    // 16.
    if (a->second != Round(cb)) return ERROR_DOSSUB_BADSIZE;
    ULONG offset = a->first, length = a->second;
    pool.allocated.erase(a);
    Release(pool, offset, length);
    return NO_ERROR;
}

APIRET APIENTRY DosSubUnsetMem(PVOID pbBase) {
    std::lock_guard lock(poolsMutex);
    return Pools().erase(static_cast<char*>(pbBase)) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

}
