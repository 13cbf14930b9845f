// Semaphore handles and names, and the one wait loop that all semaphore
// waits share (time-outs, kill requests and the window system's pump).
#include "os2/dos/SemTable.h"
#include "os2/dos/ThreadRecord.h"
#include "os2/internal/ThreadIds.h"
#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace os2 {
namespace {

// Keeps every semaphore by handle, with a second map from folded name to handle, and runs the
// sleep a semaphore wait needs. The table methods take no lock themselves, so the caller holds
// Sems().mutex around them and while it uses the SemPtr it gets back. A waiting thread puts its
// Waker on the semaphores it watches; WakeWaiters signals those Wakers, and WaitLoop then tries
// again under the lock. Close takes a semaphore out of both maps, but a SemPtr still held keeps
// the object alive.
struct Store {
    std::unordered_map<ULONG, SemPtr> byHandle;
    std::unordered_map<std::string, ULONG> byName;
    ULONG next = 1;
};

Store& TheStore() {
    static Store* store = new Store;
    return *store;
}

// "\SEM32\..." with either slash and any case; empty for a bad name.
std::string FoldName(PCSZ name) {
    std::string folded(name);
    for (char& c : folded) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::string prefix = "\\SEM32\\";
    // At least one character must follow the prefix: "\SEM32\" alone is refused, while "/sem32/a"
    // folds to "\SEM32\A".
    if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0 || folded.size() > 255)
        return {};
    return folded;
}

}  // namespace

SemTable& Sems() {
    static SemTable* table = new SemTable;
    return *table;
}

SemPtr SemTable::FindAny(ULONG handle) {
    auto& byHandle = TheStore().byHandle;
    auto it = byHandle.find(handle);
    return it == byHandle.end() ? nullptr : it->second;
}

SemPtr SemTable::Find(ULONG handle, SemKind kind) {
    auto sem = FindAny(handle);
    return sem && sem->kind == kind ? sem : nullptr;
}

APIRET SemTable::Create(SemKind kind, PCSZ name, ULONG attributes, SemPtr* sem, ULONG* handle) {
    Store& store = TheStore();
    std::string folded;
    if (name) {
        folded = FoldName(name);
        if (folded.empty()) return ERROR_INVALID_NAME;
        if (store.byName.count(folded)) return ERROR_DUPLICATE_NAME;
        // A named semaphore counts as shared whatever the caller passed.
        attributes |= DC_SEM_SHARED;
    }
    auto created = std::make_shared<Semaphore>();
    created->kind = kind;
    created->name = folded;
    created->attributes = attributes;
    while (store.next == 0 || store.byHandle.count(store.next)) ++store.next;
    ULONG id = store.next++;
    store.byHandle[id] = created;
    if (!folded.empty()) store.byName[folded] = id;
    *sem = created;
    *handle = id;
    return NO_ERROR;
}

APIRET SemTable::Open(SemKind kind, PCSZ name, ULONG* handle) {
    Store& store = TheStore();
    ULONG id = *handle;
    if (name) {
        std::string folded = FoldName(name);
        if (folded.empty()) return ERROR_INVALID_NAME;
        auto it = store.byName.find(folded);
        if (it == store.byName.end()) return ERROR_SEM_NOT_FOUND;
        id = it->second;
    }
    auto sem = FindAny(id);
    if (!sem) return name ? ERROR_SEM_NOT_FOUND : ERROR_INVALID_HANDLE;
    // A name that belongs to another kind is reported as not found; a handle of another kind is
    // reported as invalid.
    if (sem->kind != kind) return name ? ERROR_SEM_NOT_FOUND : ERROR_INVALID_HANDLE;
    if (sem->openCount >= 0xFFFF) return ERROR_TOO_MANY_OPENS;
    ++sem->openCount;
    *handle = id;
    return NO_ERROR;
}

void SemTable::Close(ULONG handle) {
    Store& store = TheStore();
    auto sem = FindAny(handle);
    // Create starts the count at 1, so after one Open the first Close leaves 1 and the second
    // removes the semaphore.
    if (!sem || --sem->openCount > 0) return;
    if (!sem->name.empty()) store.byName.erase(sem->name);
    store.byHandle.erase(handle);
}

void SemTable::ForEach(const std::function<void(Semaphore&)>& visit) {
    for (auto& [handle, sem] : TheStore().byHandle) visit(*sem);
}

void SemTable::WakeWaiters(Semaphore& sem) {
    for (Waker* waker : sem.waiters) waker->Wake();
}

APIRET WaitLoop(std::unique_lock<std::mutex>& lock, ULONG timeout, const std::function<bool(APIRET&)>& attempt,
                const std::function<std::vector<SemPtr>()>& watch) {
    ThreadRecord& me = CurrentThread();
    Waker* waker = me.waker.get();
    auto now = std::chrono::steady_clock::now();
    // An indefinite wait gets a deadline ten years off, so that one timed sleep serves both cases.
    auto deadline = timeout == SEM_INDEFINITE_WAIT ? now + std::chrono::hours(24 * 365 * 10)
                                                   : now + std::chrono::milliseconds(timeout);
    for (;;) {
        APIRET rc = NO_ERROR;
        // The attempt comes before the kill and time-out checks, so a wait that can be met at once
        // succeeds even with a zero time-out.
        if (attempt(rc)) return rc;
        if (me.killRequested) return ERROR_INTERRUPT;
        if (timeout == SEM_IMMEDIATE_RETURN || std::chrono::steady_clock::now() >= deadline) return ERROR_TIMEOUT;
        std::vector<SemPtr> watched = watch();
        // Listed before the lock is released, so that a change made right after the unlock already
        // finds this thread's Waker.
        for (auto& sem : watched) sem->waiters.push_back(waker);
        bool woken;
        {
            BlockedWait blocked(me);
            lock.unlock();
            woken = waker->WaitUntil(deadline);
        }
        // The pump runs outside every lock so that it may send, post and wait.
        if (woken && me.pump) me.pump();
        lock.lock();
        // One entry comes out for each one put in, so a semaphore watched twice leaves nothing
        // behind.
        for (auto& sem : watched) {
            auto it = std::find(sem->waiters.begin(), sem->waiters.end(), waker);
            if (it != sem->waiters.end()) sem->waiters.erase(it);
        }
    }
}

APIRET FinishWait(std::unique_lock<std::mutex>& lock, APIRET rc) {
    // ThreadSafePoint may end the thread or hold it while suspended, so the table lock is dropped
    // first; otherwise other semaphore calls would stall.
    if (rc == ERROR_INTERRUPT && ThreadKillPending()) {
        lock.unlock();
        ThreadSafePoint();
    }
    return rc;
}

}  // namespace os2
