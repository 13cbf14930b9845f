/*
 * Answers drive requests by reading fields of the request record and writing results into the
 * record or the data buffer, with 0 or an error code as the return value. An attach stores the new
 * host's identifier and the daemon's process id in the record as a handle. Detach, query and size
 * requests read that handle back and go on to a host only when its check passes. The handlers are
 * reached through the dispatch table once they are installed.
 */
#include "ftpfs/host/DriveRequests.h"

#include "ftpfs/host/AttachHost.h"
#include "ftpfs/attach/AttachParameter.h"
#include "ftpfs/host/DriveTable.h"
#include "ftpfs/requests/RequestHandlers.h"
#include "ftpfs/host/ResolvePath.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cstring>

namespace skiffd {

namespace {

constexpr uint16_t kNotReady = 21;
constexpr uint16_t kNotSupported = 50;
constexpr uint16_t kBufferTooSmall = 122;   // ERROR_INSUFFICIENT_BUFFER
constexpr uint16_t kInvalidLevel = 124;
constexpr size_t kAllocationInfoSize = 18;
constexpr size_t kVolumeInfoSize = 17;
constexpr size_t kLabelMax = 11;

enum AttachFlag : uint16_t { kAttach = 0, kDetach = 1, kQuery = 2 };

// Stores the low byte first whatever the machine's own byte order: 0x1234 becomes 34 12.
void PutU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// The host is found by the handle's identifier; the device text of the request plays no part here.
uint16_t QueryAttached(const HandleData& vpfsd, uint8_t* data, size_t length) {
    if (!vpfsd.Check()) return kNotReady;
    HostConPtr host = LockHandleHost(vpfsd);
    if (!host) return kNotReady;
    const std::string& name = host->HostName();
    // The answer is a u16, the name and its NUL.
    if (name.size() + 3 > length) return kBufferTooSmall;
    // The stored length counts the NUL: a three-letter name stores 4 and fills 2 + 4 = 6 bytes,
    // which is the size + 3 tested above.
    PutU16(data, uint16_t(name.size() + 1));
    std::memcpy(data + 2, name.c_str(), name.size() + 1);
    return 0;
}

}  // namespace

uint16_t HandleAttach(RequestRecord& record, uint8_t* data) {
    namespace f = rec::Attach;
    const uint16_t flag = record.U16(f::Flag);
    const std::string device = record.Text(f::Device);
    // The length comes from the request, so it is capped at the buffer's size; the text then ends
    // at its first NUL or at that length, whichever comes first.
    const size_t length = std::min<size_t>(record.U16(f::DataLength), kDataBufferSize);
    const std::string parameter(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
    // The parameter can hold a password, so it is traced in masked form, and only for an attach.
    if (Tracing())
        Trace("FS_ATTACH: flag=%d, pDev='%s', %s, pParm='%s', pLen=%d\n", flag, device.c_str(), "",
              flag == kAttach ? MaskedAttachParameter(parameter).c_str() : "", int(length));
    if (!device.empty() && device[0] == '\\') return kNotSupported;  // a UNC name
    switch (flag) {
    case kAttach: {
        uint32_t id = 0;
        if (uint32_t rc = AttachHost(device, parameter, &id)) return uint16_t(rc);
        HandleData handle;
        handle.object = id;
        handle.pid = DaemonPid();
        // Both fields receive the same handle; detach, query and HandleFsInfo read back the Vpfsd
        // one.
        handle.Write(record, f::Vpfsd);
        handle.Write(record, f::Cdfsd);
        return 0;
    }
    case kDetach: {
        HandleData vpfsd = HandleData::Read(record, f::Vpfsd);
        if (vpfsd.Check()) DetachHost(device, vpfsd.object);  // another process's handle changes nothing
        return 0;
    }
    case kQuery: return QueryAttached(HandleData::Read(record, f::Vpfsd), data, length);
    // Any other flag is answered as a success with nothing done.
    default: return 0;
    }
}

uint16_t HandleFsInfo(RequestRecord& record, uint8_t* data) {
    namespace f = rec::FsInfo;
    const HandleData vpfsd = HandleData::Read(record, f::Vpfsd);
    const uint16_t flag = record.U16(f::Flag);
    const uint16_t level = record.U16(f::Level);
    const size_t size = record.U16(f::DataSize);
    if (Tracing()) Trace("FS_FSINFO: *par=%08x flag=%i, level=%i, cbData=%i\n", vpfsd.object, flag, level, int(size));
    if (!vpfsd.Check()) return kNotReady;
    if (flag != 0) return kNotSupported;  // the volume cannot be changed
    HostConPtr host = LockHandleHost(vpfsd);
    if (!host) return kNotReady;
    if (level == 1) {
        // Four 4-byte fields and one 2-byte field make the 18 bytes; a shorter buffer is refused
        // before anything is written.
        if (size < kAllocationInfoSize) return kBufferTooSmall;
        PutU32(data, 0);                   // file-system id
        PutU32(data + 4, 1);               // sectors per unit
        // One unit is one 512-byte sector, so the drive size goes in unconverted: 2048 units are
        // 2048 * 1 * 512 bytes, or 1 MiB.
        PutU32(data + 8, host->DriveSize());   // total units
        PutU32(data + 12, host->DriveSize());  // available units: all of them
        PutU16(data + 16, 512);            // bytes per sector
        return 0;
    }
    if (level == 2) {
        if (size < kVolumeInfoSize) return kBufferTooSmall;
        // A 15-character host name is cut to 11, which fills bytes 5 to 15 and leaves byte 16 as
        // the closing NUL.
        std::string label = host->HostName().substr(0, kLabelMax);
        std::memset(data, 0, kVolumeInfoSize);  // creation date and time 0, label padded
        data[4] = uint8_t(label.size());
        std::memcpy(data + 5, label.data(), label.size());
        return 0;
    }
    return kInvalidLevel;
}

// Refuses every UNC name, in line with HandleAttach, which turns down a device that begins with a
// backslash.
uint16_t HandleVerifyUncName(RequestRecord& record, uint8_t*) {
    if (Tracing())
        Trace("FS_VERIFYUNCNAME: flag=%i, name=%s\n", int(record.U16(rec::VerifyUncName::Flag)),
              record.Text(rec::VerifyUncName::Name).c_str());
    return kNotSupported;
}

// Accepts any name; it is traced but neither stored nor compared.
uint16_t HandleProcessName(RequestRecord& record, uint8_t*) {
    if (Tracing()) Trace("FS_PROCESSNAME: '%s'\n", record.Text(rec::ProcessName::Name).c_str());
    return 0;
}

void InstallDriveRequestHandlers() {
    static HostResolver resolver;  // lives as long as the process
    SetDirectoryResolver(&resolver);
    SetRequestHandler(FS_ATTACH, HandleAttach);
    SetRequestHandler(FS_FSINFO, HandleFsInfo);
    SetRequestHandler(FS_VERIFYUNCNAME, HandleVerifyUncName);
    SetRequestHandler(FS_PROCESSNAME, HandleProcessName);
}

}  // namespace skiffd
