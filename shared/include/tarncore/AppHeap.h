// AppHeap: a private heap of the file manager, from which TARNCORE
// sub-allocates under the heap's mutex. The descriptor is created by the file
// manager with a number of slots, each of which can hold one sub-heap of a
// fixed size; a sub-heap is released when its last block is freed.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct AppHeapSlot {
    ULONG used;      // bytes allocated in this slot
    ULONG HeapRef;   // live blocks in this slot
    BlockRef pHeap;  // the sub-heap's memory; 0 = slot free
};
struct AppHeap {
    ULONG locked;       // 1 while a thread holds the mutex
    HMTX hsmAccess;     // serialises the heap
    USHORT cSlots;      // slots that follow
    USHORT usReserved;
    ULONG cbSubHeap;    // size of every sub-heap
    AppHeapSlot aSlots[1];  // cSlots entries: allocate AppHeapBytes(cSlots)
};
#pragma pack(pop)
static_assert(offsetof(AppHeap, hsmAccess) == 4 && offsetof(AppHeap, cSlots) == 8 &&
              offsetof(AppHeap, cbSubHeap) == 12 && offsetof(AppHeap, aSlots) == 16 && sizeof(AppHeapSlot) == 12);

constexpr size_t AppHeapBytes(USHORT cSlots) { return 16 + 12 * size_t(cSlots ? cSlots : 1); }

// Results of AppMalloc and FreeAppMem.
constexpr USHORT kHeapOk = 0, kHeapLockFailed = 1, kHeapNoRoom = 3, kHeapTooLarge = 4, kHeapBadPointer = 5;

extern "C" {
// A block of cb bytes into *ppv (0 on failure); returns one of the results above.
USHORT APIENTRY AppMalloc(AppHeap* pMem, ULONG cb, PVOID* ppv);
// Returns a block to its sub-heap.
USHORT APIENTRY FreeAppMem(AppHeap* pMem, PVOID pvBuf);
// 1 locks, 0 unlocks; other values return 2. 0 on success.
USHORT APIENTRY HeapLock(AppHeap* pMem, USHORT fLock);
// Tells the user of an allocation (8014) or deallocation (8015) failure;
// 1 when the user chose to close.
USHORT APIENTRY MemErrorBox(USHORT id, PCSZ pszModule);
// TRUE when the run-time heap is consistent.
BOOL APIENTRY CheckHeap(BOOL fLog, PCSZ pszWhere);
}
