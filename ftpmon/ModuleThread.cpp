/*
 * Runs one body at a time on a joinable pthread, which reads its body and argument from this
 * object, so the object must stay in place until Join.
 */
#include "ftpmon/ModuleThread.h"
#include <algorithm>
#include <unistd.h>

namespace connview {

namespace {
constexpr size_t kPlatformMinStack = 1u << 20;  // what the platform gives its own threads at least
}  // namespace

ModuleThread::~ModuleThread() { Join(); }

void* ModuleThread::Run(void* self) {
    auto* t = static_cast<ModuleThread*>(self);
    t->body_(t->argument_);
    return nullptr;
}

bool ModuleThread::Start(Body body, ULONG_PTR argument, size_t stackBytes) {
    if (started_) return false;
    body_ = body;
    argument_ = argument;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t stack = std::max(stackBytes, kPlatformMinStack);
    // Rounds up to whole pages: with 4096-byte pages, 1050000 bytes become 257 pages, 1052672
    // bytes.
    pthread_attr_setstacksize(&attr, (stack + page - 1) / page * page);
    started_ = pthread_create(&thread_, &attr, Run, this) == 0;
    pthread_attr_destroy(&attr);
    return started_;
}

void ModuleThread::Join() {
    // A pthread may be joined only once; clearing started_ below also lets Start run again.
    if (!started_) return;
    pthread_join(thread_, nullptr);
    started_ = false;
}

}  // namespace connview
