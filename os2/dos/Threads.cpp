// Thread calls over pthreads. OS/2 thread ids are small integers kept in one
// table: 1 is the main thread, others take the lowest free id, so that an id
// is reused soon after its thread ended, as the file manager's thread table
// (indexed by id) expects.
#include "os2/dos/ThreadRecord.h"
#include "os2/internal/ThreadIds.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os2 {
namespace {

constexpr TID kMaxThreads = 4095;
// Native stacks are never smaller than this: the sizes the modules ask for
// were measured for 32-bit code, not for a 64-bit C++ runtime or ASan.
constexpr size_t kMinStack = 1u << 20;

struct Registry {
    std::mutex mutex;                  // guards everything below and ThreadRecord's guarded fields
    std::condition_variable changed;   // a thread ended, was resumed, or was asked to end
    std::map<TID, std::shared_ptr<ThreadRecord>> threads;
    ULONG endCount = 0;
    TID lastEnded = 0;
};

// Never destroyed: threads may still end while the process exits.
Registry& Reg() {
    static Registry* registry = new Registry;
    return *registry;
}

bool IsMainThread() { return syscall(SYS_gettid) == getpid(); }

// Lowest free id; 1 only for the main thread. 0 when the table is full.
TID AllocateTid(Registry& reg, bool mainThread) {
    if (mainThread && !reg.threads.count(1)) return 1;
    for (TID tid = 2; tid <= kMaxThreads; ++tid)
        if (!reg.threads.count(tid)) return tid;
    return 0;
}

void FillStackBounds(ThreadRecord& rec) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        rec.tib.tib_pstack = base;
        rec.tib.tib_pstacklimit = static_cast<char*>(base) + size;
    }
    pthread_attr_destroy(&attr);
}

void InitBlocks(ThreadRecord& rec) {
    rec.tib2.tib2_ultid = rec.tid;
    rec.tib2.tib2_ulpri = PRTYC_REGULAR << 8;
    rec.tib2.tib2_version = 20;
    rec.tib.tib_pexchain = END_OF_CHAIN;
    rec.tib.tib_ptib2 = &rec.tib2;
    rec.tib.tib_version = 20;
    rec.tib.tib_ordinal = rec.tid;
}

void EndThread(const std::shared_ptr<ThreadRecord>& rec) {
    Registry& reg = Reg();
    {
        std::lock_guard lock(reg.mutex);
        auto it = reg.threads.find(rec->tid);
        if (it != reg.threads.end() && it->second == rec) reg.threads.erase(it);
        rec->ended = true;
        // Only threads of DosCreateThread count for a wait on any thread.
        if (rec->created) {
            ++reg.endCount;
            reg.lastEnded = rec->tid;
        }
    }
    reg.changed.notify_all();
    MutexOwnerEnded(rec->tid);
}

// Gives the id back when the native thread ends, however it ends.
struct CurrentHolder {
    std::shared_ptr<ThreadRecord> rec;
    ~CurrentHolder();
};
thread_local bool threadEnding = false;  // trivially destructible: safe to read at any time
thread_local CurrentHolder current;

CurrentHolder::~CurrentHolder() {
    threadEnding = true;
    if (rec) EndThread(rec);
}

// A thread that calls the layer while its own records are being torn down
// gets this stand-in, id 0.
ThreadRecord& EndingStandIn() {
    static ThreadRecord* standIn = new ThreadRecord;
    return *standIn;
}

[[noreturn]] void EndCurrentThread(ULONG result) {
    if (CurrentTid() == 1) std::exit(static_cast<int>(result));
    pthread_exit(nullptr);
}

struct StartInfo {
    std::shared_ptr<ThreadRecord> rec;
    PFNTHREAD pfn;
    ULONG_PTR param;
};

void* ThreadStart(void* arg) {
    auto* info = static_cast<StartInfo*>(arg);
    current.rec = std::move(info->rec);
    PFNTHREAD pfn = info->pfn;
    ULONG_PTR param = info->param;
    delete info;
    ThreadRecord& me = *current.rec;
    FillStackBounds(me);
    {
        Registry& reg = Reg();
        std::unique_lock lock(reg.mutex);
        reg.changed.wait(lock, [&] { return !me.suspended || me.killRequested; });
    }
    if (!me.killRequested) pfn(param);
    return nullptr;
}

}  // namespace

ThreadRecord& CurrentThread() {
    if (threadEnding) return EndingStandIn();
    if (!current.rec) {
        auto rec = std::make_shared<ThreadRecord>();
        Registry& reg = Reg();
        {
            std::lock_guard lock(reg.mutex);
            rec->tid = AllocateTid(reg, IsMainThread());
            InitBlocks(*rec);
            if (rec->tid) reg.threads[rec->tid] = rec;
        }
        FillStackBounds(*rec);
        current.rec = std::move(rec);
    }
    return *current.rec;
}

std::shared_ptr<ThreadRecord> FindThread(TID tid) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    auto it = reg.threads.find(tid);
    return it == reg.threads.end() ? nullptr : it->second;
}

TID CurrentTid() { return CurrentThread().tid; }

bool ThreadAlive(TID tid) { return FindThread(tid) != nullptr; }

bool ThreadBlocked(TID tid) {
    auto thread = FindThread(tid);
    return thread && thread->blocked.load() > 0;
}

bool ThreadKillPending() { return CurrentThread().killRequested.load(); }

void ThreadSafePoint() {
    ThreadRecord& me = CurrentThread();
    if (me.suspendRequested) {
        Registry& reg = Reg();
        std::unique_lock lock(reg.mutex);
        if (me.suspendRequested) me.suspended = true;
        reg.changed.wait(lock, [&] { return !me.suspended || me.killRequested; });
    }
    if (me.killRequested) EndCurrentThread(0);
}

}  // namespace os2

using namespace os2;

extern "C" {

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack) {
    if (!ptid || !pfn || (flag & ~ULONG(CREATE_SUSPENDED | STACK_COMMITTED))) return ERROR_INVALID_PARAMETER;
    auto rec = std::make_shared<ThreadRecord>();
    rec->created = true;
    rec->stackSize = cbStack;
    rec->suspended = (flag & CREATE_SUSPENDED) != 0;
    Registry& reg = Reg();
    {
        std::lock_guard lock(reg.mutex);
        rec->tid = AllocateTid(reg, false);
        if (!rec->tid) return ERROR_MAX_THRDS_REACHED;
        InitBlocks(*rec);
        reg.threads[rec->tid] = rec;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t stack = std::max<size_t>(cbStack, kMinStack);
    pthread_attr_setstacksize(&attr, (stack + pageSize - 1) / pageSize * pageSize);
    TID tid = rec->tid;
    auto* info = new StartInfo{rec, pfn, param};
    pthread_t native;
    int err = pthread_create(&native, &attr, ThreadStart, info);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        delete info;
        std::lock_guard lock(reg.mutex);
        reg.threads.erase(tid);
        return ERROR_NO_PROC_SLOTS;
    }
    *ptid = tid;
    return NO_ERROR;
}

void APIENTRY DosExit(ULONG action, ULONG result) {
    if (action == EXIT_PROCESS) {
        // On the main thread the process ends as a return from main does.
        // Elsewhere the exit handlers would run while the main thread goes
        // on with what they destroy (a crash, a hang, or the main thread's
        // own exit winning with its status): the buffered output goes out
        // and the process ends at once with the code.
        if (IsMainThread()) std::exit(static_cast<int>(result));
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(result));
    }
    EndCurrentThread(result);
}

APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
    if (!ptid || option > DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    ThreadRecord& me = CurrentThread();
    Registry& reg = Reg();
    std::unique_lock lock(reg.mutex);
    if (*ptid == 0) {
        bool others = std::any_of(reg.threads.begin(), reg.threads.end(),
                                  [&](auto& entry) { return entry.first != me.tid && entry.second->created; });
        if (!others) return ERROR_INVALID_THREADID;
        if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
        ULONG start = reg.endCount;
        {
            BlockedWait blocked(me);
            reg.changed.wait(lock, [&] { return reg.endCount != start || me.killRequested; });
        }
        if (reg.endCount == start) {
            lock.unlock();
            ThreadSafePoint();
            return ERROR_INTERRUPT;
        }
        *ptid = reg.lastEnded;
        return NO_ERROR;
    }
    auto it = reg.threads.find(*ptid);
    if (it == reg.threads.end() || *ptid == me.tid) return ERROR_INVALID_THREADID;
    if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    auto target = it->second;
    {
        BlockedWait blocked(me);
        reg.changed.wait(lock, [&] { return target->ended || me.killRequested; });
    }
    if (!target->ended) {
        lock.unlock();
        ThreadSafePoint();
        return ERROR_INTERRUPT;
    }
    return NO_ERROR;
}

APIRET APIENTRY DosKillThread(TID tid) {
    if (tid == 1 || tid == CurrentTid()) return ERROR_INVALID_THREADID;
    auto target = FindThread(tid);
    if (!target) return ERROR_INVALID_THREADID;
    target->killRequested = true;
    Reg().changed.notify_all();
    target->waker->Wake();
    return NO_ERROR;
}

APIRET APIENTRY DosResumeThread(TID tid) {
    auto target = FindThread(tid);
    if (!target) return ERROR_INVALID_THREADID;
    Registry& reg = Reg();
    {
        std::lock_guard lock(reg.mutex);
        if (!target->suspended && !target->suspendRequested) return ERROR_NOT_FROZEN;
        target->suspended = false;
        target->suspendRequested = false;
    }
    reg.changed.notify_all();
    return NO_ERROR;
}

APIRET APIENTRY DosSuspendThread(TID tid) {
    if (tid == CurrentTid()) return ERROR_INVALID_THREADID;
    auto target = FindThread(tid);
    if (!target) return ERROR_INVALID_THREADID;
    std::lock_guard lock(Reg().mutex);
    target->suspendRequested = true;
    return NO_ERROR;
}

APIRET APIENTRY DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG id) {
    if (scope > PRTYS_THREAD) return ERROR_INVALID_SCOPE;
    if (ulClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PCLASS;
    if (delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM) return ERROR_INVALID_PDELTA;
    auto apply = [&](ThreadRecord& rec) {
        ULONG cls = ulClass == PRTYC_NOCHANGE ? (rec.tib2.tib2_ulpri >> 8) & 0xFF : ulClass;
        LONG level = std::clamp<LONG>(LONG(rec.tib2.tib2_ulpri & 0xFF) + delta, 0, 31);
        rec.tib2.tib2_ulpri = (cls << 8) | ULONG(level);
    };
    ThreadRecord& me = CurrentThread();
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    if (scope == PRTYS_THREAD) {
        if (id == 0) id = me.tid;
        auto it = reg.threads.find(id);
        if (it == reg.threads.end()) return ERROR_INVALID_THREADID;
        apply(*it->second);
        return NO_ERROR;
    }
    if (id != 0 && id != ULONG(getpid())) return ERROR_INVALID_PROCID;
    for (auto& [tid, rec] : reg.threads) apply(*rec);
    return NO_ERROR;
}

APIRET APIENTRY DosSleep(ULONG msec) {
    ThreadSafePoint();
    if (msec == 0) {
        sched_yield();
        return NO_ERROR;
    }
    ThreadRecord& me = CurrentThread();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    Registry& reg = Reg();
    {
        std::unique_lock lock(reg.mutex);
        BlockedWait blocked(me);
        reg.changed.wait_until(lock, deadline, [&] { return me.killRequested || me.suspendRequested; });
    }
    ThreadSafePoint();
    // A thread resumed from a hold sleeps out the rest of its time.
    if (std::chrono::steady_clock::now() < deadline) {
        std::unique_lock lock(reg.mutex);
        reg.changed.wait_until(lock, deadline, [&] { return me.killRequested.load(); });
    }
    ThreadSafePoint();
    return NO_ERROR;
}

}
