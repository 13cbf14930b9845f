// The editor's worker threads: each runs one job (a save, an autosave
// round, a wrap, a reflow, a conversion, a sort) on a thread of its own
// with the stack the editor asks for, counted in the editor's thread
// counter until it returns. A worker that talks to windows keeps a
// message queue on the editor's anchor block while it runs.
#pragma once
#include <functional>
#include "os2/types.h"

namespace qp {

// Starts the job; 0 when no thread could be started (the job does not run).
BOOL StartWorker(std::function<void()> job, ULONG stackSize);

// Waits until every job started by StartWorker has returned; false when
// the time ran out first.
bool WaitForWorkers(ULONG timeoutMs);

// Runs the calling worker at regular priority with the delta (-31 to 0).
void SetWorkerPriority(LONG delta);

// The worker's message queue of `size` messages, destroyed with the object.
class WorkerQueue {
public:
    explicit WorkerQueue(LONG size);
    ~WorkerQueue();
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;
    bool Ok() const { return hmq_ != 0; }
    HAB Hab() const { return hab_; }

private:
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    bool initialized_ = false;
};

} // namespace qp
