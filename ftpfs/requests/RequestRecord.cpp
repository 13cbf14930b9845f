/*
 * Reads and writes the handle areas inside a request record and checks that a handle belongs to
 * this process. Check compares the stored process id with DaemonPid, so a handle left from an
 * earlier daemon process with another id is refused.
 */
#include "ftpfs/requests/RequestRecord.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace skiffd {

HandleData HandleData::Read(const RequestRecord& r, size_t off, bool search) {
    HandleData h;
    h.object = r.U32(off);
    if (search) {
        h.attribute = r.U16(off + rec::fsfsd::Attribute);
        h.pid = r.U32(off + rec::fsfsd::Pid);
    } else {
        // Without an attribute between them, the process id directly follows the 4-byte object
        // identifier.
        h.pid = r.U32(off + 4);
    }
    return h;
}

void HandleData::Write(RequestRecord& r, size_t off, bool search) const {
    r.SetU32(off, object);
    if (search) {
        r.SetU16(off + rec::fsfsd::Attribute, attribute);
        r.SetU32(off + rec::fsfsd::Pid, pid);
    } else {
        r.SetU32(off + 4, pid);
    }
}

bool HandleData::Check() const { return pid == DaemonPid(); }

namespace {
std::atomic<uint32_t> g_pid{0};  // 0 until asked, and again in a forked child
}  // namespace

uint32_t DaemonPid() {
    // Every request checks it: asked of the system once per process.
    uint32_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    static std::once_flag hooked;
    // Registered before the id is first stored, so a forked child starts again from 0 and asks for
    // its own. Threads racing here store the same value.
    std::call_once(hooked, [] { pthread_atfork(nullptr, nullptr, [] { g_pid.store(0); }); });
    pid = uint32_t(getpid());
    g_pid.store(pid, std::memory_order_relaxed);
    return pid;
}

}  // namespace skiffd
