/*
 * Moves the object id and owner pid of a handle area between a request record and HandleData; a
 * search area also holds an attribute and has its own pid offset, so both directions need the same
 * search flag.
 */
#include "RequestRecord.h"

#include <unistd.h>

namespace skiffd {

HandleData HandleData::Read(const RequestRecord& r, size_t off, bool search) {
    HandleData h;
    h.object = r.U32(off);
    if (search) {
        h.attribute = r.U16(off + rec::fsfsd::Attribute);
        h.pid = r.U32(off + rec::fsfsd::Pid);
    } else {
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

// Fails for an area stamped with another process's pid.
bool HandleData::Check() const { return pid == DaemonPid(); }

uint32_t DaemonPid() { return uint32_t(getpid()); }

}  // namespace skiffd
