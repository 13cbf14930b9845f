// A thread of the module that can be joined. The module's threads run its
// own code to their last instruction, so the module may go only once they
// have been joined; the platform's threads are detached and their ids come
// back into use at once, which a join by id cannot tell apart.
#pragma once
#include "os2/doscalls.h"
#include <pthread.h>

namespace connview {

class ModuleThread {
public:
    using Body = void(APIENTRY*)(ULONG_PTR);
    ModuleThread() = default;
    ModuleThread(const ModuleThread&) = delete;
    ModuleThread& operator=(const ModuleThread&) = delete;
    ~ModuleThread();  // joins

    // Starts body(argument) with at least stackBytes of stack (the
    // platform's minimum when that is more); false when it cannot start.
    bool Start(Body body, ULONG_PTR argument, size_t stackBytes);
    // Waits until the thread has ended; nothing when none runs.
    void Join();
    bool Joinable() const { return started_; }

private:
    static void* Run(void* self);
    pthread_t thread_{};
    bool started_ = false;
    Body body_ = nullptr;
    ULONG_PTR argument_ = 0;
};

}  // namespace connview
