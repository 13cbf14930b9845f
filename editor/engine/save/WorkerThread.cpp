/*
 * Runs each job on an OS/2 thread of its own and counts the running jobs under a mutex, so that a
 * caller can wait until none is left. StartWorker moves the body into a heap Job whose address
 * travels as the thread argument. RunJob calls the body, frees the Job and lowers both counters.
 */
#include "editor/engine/save/WorkerThread.h"
#include <chrono>
#include <condition_variable>
#include <mutex>
#include "editor/engine/load/LoadThread.h"
#include "editor/records/Main.h"
#include "os2.h"

namespace qp {
namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    long count = 0;
};

Running& Workers() {
    static Running running;
    return running;
}

struct Job {
    std::function<void()> body;
};

void APIENTRY RunJob(ULONG_PTR arg) {
    Job* job = reinterpret_cast<Job*>(arg);
    job->body();
    // Freed before the count drops, so whatever the body captured is gone by the time
    // WaitForWorkers sees zero.
    delete job;
    EditorThreadCount().fetch_sub(1);
    Running& r = Workers();
    std::lock_guard lock(r.mutex);
    --r.count;
    r.ended.notify_all();
}

} // namespace

BOOL StartWorker(std::function<void()> body, ULONG stackSize) {
    Job* job = new Job{std::move(body)};
    Running& r = Workers();
    {
        std::lock_guard lock(r.mutex);
        // Counted before the thread exists: a short job could otherwise finish and lower the count
        // first.
        ++r.count;
    }
    EditorThreadCount().fetch_add(1);
    TID tid = 0;
    if (DosCreateThread(&tid, RunJob, reinterpret_cast<ULONG_PTR>(job), 0, stackSize) != NO_ERROR) {
        delete job;
        EditorThreadCount().fetch_sub(1);
        std::lock_guard lock(r.mutex);
        --r.count;
        r.ended.notify_all();
        return 0;
    }
    return 1;
}

bool WaitForWorkers(ULONG timeoutMs) {
    Running& r = Workers();
    std::unique_lock lock(r.mutex);
    return r.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return r.count == 0; });
}

void SetWorkerPriority(LONG delta) { DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, delta, 0); }

WorkerQueue::WorkerQueue(LONG size) {
    hab_ = WinInitialize(0);
    initialized_ = hab_ != 0;
    if (hab_) hmq_ = WinCreateMsgQueue(hab_, size);
}

WorkerQueue::~WorkerQueue() {
    // The queue goes before the anchor block it was made on.
    if (hmq_) WinDestroyMsgQueue(hmq_);
    if (initialized_) WinTerminate(hab_);
}

} // namespace qp
