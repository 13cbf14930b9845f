// Muxwait semaphores: a list of events or of mutexes waited on together,
// for any one of them or for all. A wait for all mutexes takes them all at
// one time, under the semaphore lock, or none.
#include "os2/dos/SemTable.h"
#include "os2/internal/ThreadIds.h"
#include <algorithm>

using namespace os2;

namespace os2 {
// Shared with DosRequestMutexSem, so a mutex taken through a muxwait follows the same nesting and
// owner-died rules. The caller holds the table lock.
bool TryTakeMutex(Semaphore& sem, TID me, APIRET& rc);
}

namespace {

constexpr ULONG kMaxRecords = 64;

// Checks that records name existing events or mutexes, all of one kind,
// none twice; sets *kind. Runs under the semaphore lock.
APIRET CheckRecords(SemTable& table, const std::vector<SEMRECORD>& records, SemKind* kind) {
    if (records.size() > kMaxRecords) return ERROR_TOO_MANY_SEMAPHORES;
    for (size_t i = 0; i < records.size(); ++i) {
        auto member = table.FindAny(records[i].hsemCur);
        if (!member) return ERROR_INVALID_HANDLE;
        // A muxwait cannot be a member of another one, which leaves AttemptMux just events and
        // mutexes to handle.
        if (member->kind == SemKind::MuxWait) return ERROR_WRONG_TYPE;
        // The first record fixes the kind for the rest. An empty list passes and leaves *kind as
        // the caller set it.
        if (i == 0) *kind = member->kind;
        else if (member->kind != *kind) return ERROR_WRONG_TYPE;
        // Each record is compared with the earlier ones; a full list of 64 costs at most 2016
        // comparisons.
        for (size_t j = 0; j < i; ++j)
            if (records[j].hsemCur == records[i].hsemCur) return ERROR_DUPLICATE_HANDLE;
    }
    return NO_ERROR;
}

bool ValidFlags(ULONG flAttr) {
    // Exactly one mode bit must be set: with both or neither, mode equals neither constant and the
    // flags are rejected.
    ULONG mode = flAttr & (DCMW_WAIT_ANY | DCMW_WAIT_ALL);
    return (flAttr & ~ULONG(DC_SEM_SHARED | DCMW_WAIT_ANY | DCMW_WAIT_ALL)) == 0 &&
           (mode == DCMW_WAIT_ANY || mode == DCMW_WAIT_ALL);
}

// One look at the members: true when the wait is decided.
bool AttemptMux(SemTable& table, Semaphore& mux, TID me, ULONG* user, APIRET& rc) {
    // Handles are resolved again at each look, so a member closed since the last one ends the wait
    // with an error.
    std::vector<SemPtr> members;
    for (auto& record : mux.records) {
        auto member = table.FindAny(record.hsemCur);
        if (!member) { rc = ERROR_INVALID_HANDLE; return true; }
        members.push_back(member);
    }
    if (members.empty()) { rc = ERROR_EMPTY_MUXWAIT; return true; }
    bool all = mux.attributes & DCMW_WAIT_ALL;
    // CheckRecords admits one kind per list, so the first member tells how to treat them all.
    if (members[0]->kind == SemKind::Event) {
        // With post counts 0, 2, 1 a wait for any returns the user value of the second record,
        // while a wait for all stops at the first and goes on waiting. The counts are only read
        // here.
        for (size_t i = 0; i < members.size(); ++i) {
            bool posted = members[i]->postCount > 0;
            if (!all && posted) { *user = mux.records[i].ulUser; rc = NO_ERROR; return true; }
            if (all && !posted) return false;
        }
        if (!all) return false;
        *user = mux.records.back().ulUser;
        rc = NO_ERROR;
        return true;
    }
    if (!all) {
        for (size_t i = 0; i < members.size(); ++i) {
            Semaphore& m = *members[i];
            // A mutex whose owner died also decides the wait: TryTakeMutex then supplies the
            // error, and *user tells the caller which record it was.
            if (m.ownerDied || m.owner == 0 || m.owner == me) {
                *user = mux.records[i].ulUser;
                return TryTakeMutex(m, me, rc);
            }
        }
        return false;
    }
    // The first pass only looks and the second takes. Taking while looking would leave the thread
    // owning some mutexes while it waits for the rest, and two such threads could block each other
    // for good.
    for (auto& m : members) {
        if (m->ownerDied) { rc = ERROR_SEM_OWNER_DIED; return true; }
        if (m->owner != 0 && m->owner != me) return false;
    }
    for (auto& m : members) {
        APIRET taken;
        TryTakeMutex(*m, me, taken);
    }
    *user = mux.records.back().ulUser;
    rc = NO_ERROR;
    return true;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosCreateMuxWaitSem(PCSZ pszName, PHMUX phmux, ULONG cSemRec, PSEMRECORD pSemRec, ULONG flAttr) {
    if (!phmux || !ValidFlags(flAttr) || (cSemRec && !pSemRec)) return ERROR_INVALID_PARAMETER;
    if (cSemRec > kMaxRecords) return ERROR_TOO_MANY_SEMAPHORES;
    // A count of 0 gives an empty list, which can be created; a wait on it ends with
    // ERROR_EMPTY_MUXWAIT until a record is added.
    std::vector<SEMRECORD> records(pSemRec, pSemRec + cSemRec);
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    SemKind kind = SemKind::Event;
    // Checked before Create, so a bad record leaves no semaphore behind.
    APIRET rc = CheckRecords(table, records, &kind);
    if (rc) return rc;
    SemPtr sem;
    rc = table.Create(SemKind::MuxWait, pszName, flAttr, &sem, phmux);
    if (rc == NO_ERROR) sem->records = std::move(records);
    return rc;
}

APIRET APIENTRY DosOpenMuxWaitSem(PCSZ pszName, PHMUX phmux) {
    if (!phmux) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    return table.Open(SemKind::MuxWait, pszName, phmux);
}

APIRET APIENTRY DosCloseMuxWaitSem(HMUX hmux) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto sem = table.Find(hmux, SemKind::MuxWait);
    if (!sem) return ERROR_INVALID_HANDLE;
    if (!sem->waiters.empty()) return ERROR_SEM_BUSY;
    table.Close(hmux);
    return NO_ERROR;
}

APIRET APIENTRY DosWaitMuxWaitSem(HMUX hmux, ULONG ulTimeout, PULONG pulUser) {
    if (!pulUser) return ERROR_INVALID_PARAMETER;
    ThreadSafePoint();
    TID me = CurrentTid();
    SemTable& table = Sems();
    std::unique_lock lock(table.mutex);
    auto mux = table.Find(hmux, SemKind::MuxWait);
    if (!mux) return ERROR_INVALID_HANDLE;
    ULONG user = 0;
    APIRET rc = WaitLoop(
        lock, ulTimeout,
        [&](APIRET& result) {
            if (table.Find(hmux, SemKind::MuxWait) != mux) { result = ERROR_INVALID_HANDLE; return true; }
            return AttemptMux(table, *mux, me, &user, result);
        },
        [&] {
            // The muxwait itself is watched beside its members, so that a record added or deleted
            // during the wait wakes this thread to look at the changed list.
            std::vector<SemPtr> watched{mux};
            for (auto& record : mux->records)
                if (auto member = table.FindAny(record.hsemCur)) watched.push_back(member);
            return watched;
        });
    // After a time-out or a bad handle the caller's variable keeps its old value.
    if (rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED) *pulUser = user;
    return FinishWait(lock, rc);
}

APIRET APIENTRY DosAddMuxWaitSem(HMUX hmux, PSEMRECORD pSemRec) {
    if (!pSemRec) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto mux = table.Find(hmux, SemKind::MuxWait);
    if (!mux) return ERROR_INVALID_HANDLE;
    // The new record is tried on a copy, so a failed check leaves the real list as it was. The
    // whole copy is checked, so an older member that has been closed also makes the call fail.
    std::vector<SEMRECORD> records = mux->records;
    records.push_back(*pSemRec);
    SemKind kind = SemKind::Event;
    APIRET rc = CheckRecords(table, records, &kind);
    if (rc) return rc;
    mux->records = std::move(records);
    SemTable::WakeWaiters(*mux);
    return NO_ERROR;
}

APIRET APIENTRY DosDeleteMuxWaitSem(HMUX hmux, HSEM hSem) {
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto mux = table.Find(hmux, SemKind::MuxWait);
    if (!mux) return ERROR_INVALID_HANDLE;
    auto it = std::find_if(mux->records.begin(), mux->records.end(),
                           [&](const SEMRECORD& r) { return r.hsemCur == hSem; });
    if (it == mux->records.end()) return ERROR_INVALID_HANDLE;
    mux->records.erase(it);
    // A removal can decide a wait: the deleted member may have been the last one missing in a wait
    // for all, or the list may now be empty.
    SemTable::WakeWaiters(*mux);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryMuxWaitSem(HMUX hmux, PULONG pcSemRec, PSEMRECORD pSemRec, PULONG pflAttr) {
    if (!pcSemRec || !pflAttr) return ERROR_INVALID_PARAMETER;
    SemTable& table = Sems();
    std::lock_guard lock(table.mutex);
    auto mux = table.Find(hmux, SemKind::MuxWait);
    if (!mux) return ERROR_INVALID_HANDLE;
    // Read before the count is overwritten. With room for 2 and 5 records stored, the caller gets
    // 5 with ERROR_PARAM_TOO_SMALL and can call again with a larger array.
    ULONG room = *pcSemRec;
    *pcSemRec = ULONG(mux->records.size());
    *pflAttr = mux->attributes;
    if (room < mux->records.size()) return ERROR_PARAM_TOO_SMALL;
    if (!mux->records.empty() && !pSemRec) return ERROR_INVALID_PARAMETER;
    std::copy(mux->records.begin(), mux->records.end(), pSemRec);
    return NO_ERROR;
}

}
