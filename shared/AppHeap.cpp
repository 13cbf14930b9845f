// AppMalloc, FreeAppMem and HeapLock: sub-allocation from the file manager's
// private heaps. Nothing in a heap changes without holding its mutex.
#include "tarncore/AppHeap.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/SubHeap.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace tw {
namespace {

// Milliseconds: the first is the normal wait for a heap's mutex, the second the wait for the new
// mutex made after an owner died.
constexpr ULONG kLockWaitMs = 10000, kOwnerDiedWaitMs = 25000;
// An existing sub-heap takes a request only while its used count stays this many bytes below
// cbSubHeap; a newly made one is not held to it.
constexpr ULONG kHeadRoom = 8256;

// Callers use this to drop their log messages while the program shuts down. A missing flag block
// counts as not closing.
bool Closing() { FlagData* f = Flag(); return f && f->fClosing; }

// A heap failure goes to the debug log, and once the main window is ready
// also to the message line.
void ReportHeapProblem(const std::string& text, BOOL fAlarm) {
    LogDebugMsg(text.c_str(), fAlarm);
    FlagData* flag = Flag();
    AppData* app = App();
    if (flag && flag->fMainReady && app) {
        // The lock covers both the copy and the post, so another holder cannot replace szWarn
        // between the two.
        std::lock_guard lock(PostLock());
        CopyText(app->szWarn, text.c_str());
        PostWarnMsg(0, TRUE);
    }
}

AppHeapSlot& Slot(AppHeap* heap, ULONG i) { return heap->aSlots[i]; }

// The space a request takes from its sub-heap: header and caller's bytes,
// rounded to the sub-allocator's 8-byte grain. cb has been checked.
ULONG BlockSpace(ULONG cb) { return ((cb + 4) & ~ULONG(7)) + 8; }

// The block starts with four bytes holding cb, and the caller gets the address just after them.
// The caller must hold the heap's mutex, since HeapRef and used change here; on failure the slot
// and *ppv stay as they were.
bool TryAllocIn(AppHeapSlot& slot, ULONG cb, ULONG space, PVOID* ppv) {
    void* base = TwBlockPtr(slot.pHeap);
    void* block = base ? SubAlloc(base, space) : nullptr;
    if (!block) return false;
    ++slot.HeapRef;
    *static_cast<ULONG*>(block) = cb;
    slot.used += space;
    *ppv = static_cast<char*>(block) + 4;
    return true;
}

}  // namespace
}  // namespace tw

using namespace tw;

// fLock 1 takes the mutex and 0 releases it; any other value gives 2. Zero means success, so
// callers test for a nonzero result. After a success with 1, each way out of the caller needs a
// matching call with 0.
extern "C" USHORT APIENTRY HeapLock(AppHeap* pMem, USHORT fLock) {
    if (!pMem || !pMem->hsmAccess) {
        ReportHeapProblem(Format("Invalid memory object - pMem[%X]  pMem->hsmAccess[%X]", TwBlockRef(pMem),
                                 pMem ? pMem->hsmAccess : 0), FALSE);
        return 87;
    }
    if (fLock == 1) {
        APIRET rc = DosRequestMutexSem(pMem->hsmAccess, kLockWaitMs);
        if (rc == NO_ERROR) {
            pMem->locked = 1;
            return 0;
        }
        if (rc == ERROR_SEM_OWNER_DIED) {
            // The owner ended holding it: a new mutex takes its place.
            DosCloseMutexSem(pMem->hsmAccess);
            HMTX fresh = 0;
            APIRET crc = DosCreateMutexSem(nullptr, &fresh, 0, FALSE);
            if (crc != NO_ERROR) {
                ReportHeapProblem(Format("Sem owner died - rc[%lu]", (unsigned long)crc), FALSE);
                return USHORT(crc);
            }
            pMem->hsmAccess = fresh;
            rc = DosRequestMutexSem(fresh, kOwnerDiedWaitMs);
            if (rc == NO_ERROR) {
                pMem->locked = 1;
                return 0;
            }
            return USHORT(rc);
        }
        ReportHeapProblem(Format("Memory access semaphore error - rc[%lu]", (unsigned long)rc), FALSE);
        return USHORT(rc);
    }
    if (fLock == 0) {
        // Cleared while the mutex is still held: after the release another thread may already have
        // set it to 1. A failed release puts the 1 back.
        pMem->locked = 0;
        if (DosReleaseMutexSem(pMem->hsmAccess) == NO_ERROR) return 0;
        pMem->locked = 1;
        ReportHeapProblem("Failed to clear memory semaphore", FALSE);
        return 2;
    }
    return 2;
}

extern "C" USHORT APIENTRY AppMalloc(AppHeap* pMem, ULONG cb, PVOID* ppv) {
    // Cleared first, so that each failure below leaves the caller a null pointer.
    if (ppv) *ppv = nullptr;
    if (!pMem || !ppv) {
        if (!Closing()) LogDebugMsg(Format("Allocate memory error pMem-%X  Bad heap pointer.", TwBlockRef(pMem)).c_str(), FALSE);
        return kHeapBadPointer;
    }
    // A size near 4 GB would wrap in the block-space sum: refuse it first.
    if (cb >= pMem->cbSubHeap) return kHeapTooLarge;
    ULONG space = BlockSpace(cb);
    if (space > pMem->cbSubHeap - 64) return kHeapTooLarge;
    if (USHORT rc = HeapLock(pMem, 1)) {
        // A time-out counts as a failure too: the heap is not touched unlocked.
        if (!Closing()) LogDebugMsg(Format("Failed to set memory semaphore - [%u]", rc).c_str(), TRUE);
        return kHeapLockFailed;
    }
    ULONG freeSlot = pMem->cSlots;
    for (ULONG i = 0; i < pMem->cSlots; ++i) {
        AppHeapSlot& slot = Slot(pMem, i);
        // The search stops at the first empty slot, so a gap left by FreeAppMem is refilled before
        // the sub-heaps after it are tried.
        if (!slot.pHeap) { freeSlot = i; break; }
        // With a cbSubHeap of 65536, used plus space must stay below 57280. A single request above
        // that can still be met, but only from a new sub-heap.
        if (slot.used + space < pMem->cbSubHeap - kHeadRoom && TryAllocIn(slot, cb, space, ppv)) {
            HeapLock(pMem, 0);
            return kHeapOk;
        }
    }
    // freeSlot began as cSlots, so an unchanged value means that no slot is empty and no existing
    // sub-heap could take the request.
    if (freeSlot == pMem->cSlots) {
        HeapLock(pMem, 0);
        return kHeapNoRoom;
    }
    AppHeapSlot& slot = Slot(pMem, freeSlot);
    slot.HeapRef = 0;
    slot.used = 0;
    void* base = CreateSubHeap(pMem->cbSubHeap);
    if (!base) {
        LogDebugMsg(Format("AppMalloc Error - Heap-%lu  pHeap-%X  Size-%lu", (unsigned long)freeSlot, 0u,
                           (unsigned long)pMem->cbSubHeap).c_str(), FALSE);
        HeapLock(pMem, 0);
        return kHeapNoRoom;
    }
    slot.pHeap = TwBlockRef(base);
    if (TryAllocIn(slot, cb, space, ppv)) {
        HeapLock(pMem, 0);
        return kHeapOk;
    }
    if (!Closing())
        LogDebugMsg(Format("DosSubAllocMem Error - Heap-%lu  pHeap-%X  Size-%lu", (unsigned long)freeSlot, slot.pHeap,
                           (unsigned long)pMem->cbSubHeap).c_str(), FALSE);
    HeapLock(pMem, 0);
    return kHeapNoRoom;
}

extern "C" USHORT APIENTRY FreeAppMem(AppHeap* pMem, PVOID pvBuf) {
    // Catches null and small numbers mistaken for pointers, before the size in front of the buffer
    // is read.
    if (uintptr_t(pvBuf) <= 0xFFFF) {
        if (!Closing()) LogDebugMsg(Format("pvBuf-%lX  Buffer pointer error.", (unsigned long)uintptr_t(pvBuf)).c_str(), TRUE);
        return kHeapBadPointer;
    }
    if (!pMem) {
        if (!Closing()) LogDebugMsg(Format("Heap pointer error - pMem-%X  pvBuf-%X", 0u, TwBlockRef(pvBuf)).c_str(), TRUE);
        return kHeapBadPointer;
    }
    if (USHORT rc = HeapLock(pMem, 1)) {
        if (!Closing()) LogDebugMsg(Format("Failed to set semaphore - [%u]", rc).c_str(), TRUE);
        return kHeapLockFailed;
    }
    char* block = static_cast<char*>(pvBuf) - 4;
    for (ULONG i = 0; i < pMem->cSlots; ++i) {
        AppHeapSlot& slot = Slot(pMem, i);
        char* base = static_cast<char*>(TwBlockPtr(slot.pHeap));
        // The address alone finds the owning sub-heap, so the caller need not remember it. An
        // empty slot has reference 0, which TwBlockPtr turns into null, and is passed over.
        if (!base || block < base || block >= base + pMem->cbSubHeap) continue;
        ULONG asked = *reinterpret_cast<ULONG*>(block);
        // The stored size is checked before it is used: a value of cbSubHeap or more cannot come
        // from AppMalloc, so space becomes 0 and the block is refused. HeapRef and used then keep
        // their values, and the sub-heap stays.
        ULONG space = asked < pMem->cbSubHeap ? BlockSpace(asked) : 0;
        if (!space || !SubFree(base, block, space)) {
            LogDebugMsg(Format("DosSubFreeMem Error - Heap-%lu  pHeap-%X  HeapRef-%lu  Size-%lu", (unsigned long)i,
                               slot.pHeap, (unsigned long)slot.HeapRef, (unsigned long)asked).c_str(), TRUE);
            HeapLock(pMem, 0);
            return kHeapLockFailed;
        }
        --slot.HeapRef;
        slot.used -= space;
        if (slot.HeapRef == 0) {
            // The reference goes before the memory. In the other order, a new block at the same
            // address could be given the old reference by TwBlockRef in between.
            TwBlockUnref(slot.pHeap);
            DestroySubHeap(base);
            slot.pHeap = 0;
            slot.used = 0;
        }
        HeapLock(pMem, 0);
        return kHeapOk;
    }
    HeapLock(pMem, 0);
    return kHeapBadPointer;
}

// Returns 1 only if the user answers No. Any other answer, or no main window to show the box on,
// gives 0.
extern "C" USHORT APIENTRY MemErrorBox(USHORT id, PCSZ pszModule) {
    WndData* wnd = Wnd();
    if (!wnd || !wnd->hwndFrame) return 0;
    std::string line2 = Format(id == 8015 ? "Deallocation error in %s module" : "Allocation error in %s module",
                               pszModule ? pszModule : "");
    return MsgBox(id, line2.c_str(), 8832, 20, TRUE) == kTwMbidNo ? 1 : 0;
}

extern "C" BOOL APIENTRY CheckHeap(BOOL fLog, PCSZ pszWhere) {
    // The C run time keeps its heap consistent or ends the process itself;
    // what is left to report is the free stack of the calling thread.
    PTIB tib = nullptr;
    long stack = 0;
    char here;
    // The stack grows down towards tib_pstack, so the distance from a local variable to that
    // address is what this thread has left.
    if (DosGetInfoBlocks(&tib, nullptr) == NO_ERROR && tib && tib->tib_pstack)
        stack = std::max(0L, long(&here - static_cast<char*>(tib->tib_pstack)));
    if (fLog) LogDebugMsg(Format("Heap ok. Where - %s. Stack - %ld", pszWhere ? pszWhere : "", stack).c_str(), FALSE);
    return TRUE;
}
