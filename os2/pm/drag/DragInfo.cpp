// DRAGINFO blocks and their items: allocation with use counts shared by
// source and targets, item copies, and the DRAGTRANSFER blocks.
#include "os2/pmdrag.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex infoMutex;                        // guards the two maps
std::map<PDRAGINFO, int> liveInfos;          // DRAGINFO -> uses
// The count is the number of blocks allocated, not the number still in use; DrgFreeDragtransfer
// needs it to find where the allocation ends.
std::map<PDRAGTRANSFER, ULONG> liveTransfers;  // first block -> count

bool IsLive(PDRAGINFO p) {
    std::lock_guard g(infoMutex);
    return p && liveInfos.count(p);
}

}  // namespace

extern "C" {

PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem) {
    // The count is kept in a USHORT, so 0x10000 items would be stored as 0; larger counts are
    // refused before the cast.
    if (cditem == 0 || cditem > 0xffff) return nullptr;
    size_t size = sizeof(DRAGINFO) + cditem * sizeof(DRAGITEM);
    // Header and items share one allocation, with the items directly behind the header. Zeroed
    // memory leaves the string handles at 0, which DrgDeleteDraginfoStrHandles skips.
    auto* p = static_cast<PDRAGINFO>(std::calloc(1, size));
    if (!p) return nullptr;
    p->cbDraginfo = ULONG(size);
    p->cbDragitem = sizeof(DRAGITEM);
    p->usOperation = DO_DEFAULT;
    p->cditem = USHORT(cditem);
    std::lock_guard g(infoMutex);
    liveInfos[p] = 1;
    return p;
}

BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo) {
    std::lock_guard g(infoMutex);
    auto it = liveInfos.find(pdinfo);
    if (it == liveInfos.end()) return FALSE;
    // Each successful access adds a use that needs its own DrgFreeDraginfo: after one allocation
    // and one access, the first free returns TRUE with the block still live, the second releases
    // it.
    ++it->second;
    return TRUE;
}

BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo) {
    {
        std::lock_guard g(infoMutex);
        auto it = liveInfos.find(pdinfo);
        if (it == liveInfos.end()) return FALSE;
        if (--it->second > 0) return TRUE;
        liveInfos.erase(it);
    }
    std::free(pdinfo);
    return TRUE;
}

ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo) { return IsLive(pdinfo) ? pdinfo->cditem : 0; }

PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i) {
    if (!IsLive(pdinfo) || i >= pdinfo->cditem) return nullptr;
    return reinterpret_cast<PDRAGITEM>(pdinfo + 1) + i;
}

BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem) {
    PDRAGITEM slot = DrgQueryDragitemPtr(pdinfo, iItem);
    if (!slot || !pditem || cbBuffer < sizeof(DRAGITEM)) return FALSE;
    *slot = *pditem;
    return TRUE;
}

BOOL APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem) {
    PDRAGITEM slot = DrgQueryDragitemPtr(pdinfo, iItem);
    if (!slot || !pditem || cbBuffer == 0) return FALSE;
    // A short buffer gets just the leading bytes of the item, while DrgSetDragitem refuses one,
    // because a partial item must not be stored.
    std::memcpy(pditem, slot, cbBuffer < sizeof(DRAGITEM) ? cbBuffer : sizeof(DRAGITEM));
    return TRUE;
}

// Deletes the strings but leaves the DRAGINFO and its use count alone. The handles are zeroed as
// it goes, so a second call finds nothing to delete.
BOOL APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo) {
    if (!IsLive(pdinfo)) return FALSE;
    for (ULONG i = 0; i < pdinfo->cditem; ++i) {
        PDRAGITEM d = DrgQueryDragitemPtr(pdinfo, i);
        for (HSTR* h : {&d->hstrType, &d->hstrRMF, &d->hstrContainerName, &d->hstrSourceName, &d->hstrTargetName}) {
            if (*h) DrgDeleteStrHandle(*h);
            *h = 0;
        }
    }
    return TRUE;
}

PDRAGTRANSFER APIENTRY DrgAllocDragtransfer(ULONG cdxfer) {
    if (cdxfer == 0 || cdxfer > 0xffff) return nullptr;
    auto* p = static_cast<PDRAGTRANSFER>(std::calloc(cdxfer, sizeof(DRAGTRANSFER)));
    if (!p) return nullptr;
    // A nonzero cb also marks a block as not yet freed, which DrgFreeDragtransfer relies on.
    for (ULONG i = 0; i < cdxfer; ++i) p[i].cb = sizeof(DRAGTRANSFER);
    std::lock_guard g(infoMutex);
    liveTransfers[p] = cdxfer;
    return p;
}

// Each block of an allocation is freed by its own receiver; the memory goes
// with the last one.
BOOL APIENTRY DrgFreeDragtransfer(PDRAGTRANSFER pdxfer) {
    std::lock_guard g(infoMutex);
    for (auto it = liveTransfers.begin(); it != liveTransfers.end(); ++it) {
        PDRAGTRANSFER first = it->first;
        auto at = reinterpret_cast<uintptr_t>(pdxfer), begin = reinterpret_cast<uintptr_t>(first);
        // The pointer may be to a block in the middle of an allocation, so it is matched by
        // address range. The range is tested before cb is read, so an address outside the
        // allocation is not dereferenced here. A block already freed has cb 0 and is refused while
        // its neighbours live.
        if (at < begin || at >= begin + it->second * sizeof(DRAGTRANSFER) || pdxfer->cb == 0) continue;
        pdxfer->cb = 0;  // this block is freed
        for (ULONG i = 0; i < it->second; ++i)
            if (first[i].cb) return TRUE;
        liveTransfers.erase(it);
        // The memory starts at the first block, whichever was freed last: with three blocks freed
        // in the order 0, 2, 1, the third call gets here with pdxfer at block 1.
        std::free(first);
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
