// The 809-byte record of one kernel request and its 65535-byte data buffer.
// The layout is the kernel driver's (os2/fsdrecord.h); the daemon uses it
// under its own names here.
//
// Handle areas (vpfsd, cdfsd, sffsd, fsfsd) carry the identifier of a daemon
// object (Item::Id, never an address) and the daemon's process id; a
// handle is used only after HandleData::Check and Item::LockById.
#pragma once
#include "os2/fsdrecord.h"

#include <cstddef>
#include <cstdint>

namespace skiffd {

using os2::fsd::kRecordSize;
using os2::fsd::kDataBufferSize;
using os2::fsd::kPathSize;
using os2::fsd::kCdfsiSize;
using os2::fsd::kCdfsdSize;
using os2::fsd::kVpfsdSize;
using os2::fsd::kSffsiSize;
using os2::fsd::kSffsdSize;
using os2::fsd::kFsfsiSize;
using os2::fsd::kFsfsdSize;
using os2::fsd::FsFunction;
using enum os2::fsd::FsFunction;
using os2::fsd::kFunctionCount;
using os2::fsd::RequestRecord;
namespace rec = os2::fsd::rec;

// The daemon's handle area: an object identifier and the daemon's process
// id (search handles keep the attribute between them).
struct HandleData {
    uint32_t object = 0;
    uint32_t pid = 0;
    uint16_t attribute = 0;  // fsfsd only

    static HandleData Read(const RequestRecord& r, size_t off, bool search = false);
    void Write(RequestRecord& r, size_t off, bool search = false) const;
    // True when the handle was made by this daemon process.
    bool Check() const;
};

// The daemon's process id as written into handle areas.
uint32_t DaemonPid();

}  // namespace skiffd
