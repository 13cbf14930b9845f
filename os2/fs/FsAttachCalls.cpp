// DosFSAttach: attaching and detaching drives of an installable file system
// through the pipe of its driver's stand-in.
#include "os2/internal/FsAttach.h"

#include "os2/doscalls.h"
#include "os2/dosfsctl.h"
#include "os2/errors.h"

#include <cstring>

namespace os2 {
namespace {

// Lowest byte first, whatever the host's byte order: 0x1234 in 2 bytes becomes 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetLe(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t(p[i]) << (8 * i);
    return value;
}

constexpr ULONG kBusyWaitMs = 10000;  // how long a busy pipe is waited for

}  // namespace

std::string FsAttachPipeName(const std::string& fsName) { return "\\PIPE\\FSD\\" + fsName; }

// Layout: flag (4 bytes), device length (2), device, data length (4), data. "Z:" with 3 data bytes
// makes 4 + 2 + 2 + 4 + 3 = 15. DecodeFsAttach must follow any change here.
std::vector<uint8_t> EncodeFsAttach(uint32_t flag, const std::string& device, const std::string& data) {
    std::vector<uint8_t> out;
    PutLe(out, flag, 4);
    PutLe(out, uint32_t(device.size()), 2);
    out.insert(out.end(), device.begin(), device.end());
    PutLe(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool DecodeFsAttach(const uint8_t* bytes, size_t size, uint32_t& flag, std::string& device, std::string& data) {
    // Six bytes cover the flag and the device length, the two fields read before the next check.
    if (size < 6 || size > kFsAttachMaxMessage) return false;
    flag = GetLe(bytes, 4);
    size_t deviceLength = GetLe(bytes + 4, 2);
    size_t at = 6;
    // Subtracts from size instead of adding to the length, so nothing can wrap. For the 15-byte
    // message 9 bytes remain, 2 for the device and 7 after it, enough for the data length.
    if (deviceLength > size - at || size - at - deviceLength < 4) return false;
    device.assign(reinterpret_cast<const char*>(bytes + at), deviceLength);
    at += deviceLength;
    size_t dataLength = GetLe(bytes + at, 4);
    at += 4;
    // The data must fill the rest exactly; trailing bytes are refused as well as missing ones. The
    // output arguments may already be changed when this returns false.
    if (dataLength != size - at) return false;
    data.assign(reinterpret_cast<const char*>(bytes + at), dataLength);
    return true;
}

APIRET FsAttachCall(const std::string& device, const std::string& fsName, const void* data, ULONG cbData, ULONG flag,
                    std::string* message) {
    if (device.empty() || fsName.empty() || (cbData && !data)) return ERROR_INVALID_PARAMETER;
    std::string bytes(static_cast<const char*>(data), cbData);
    std::vector<uint8_t> request = EncodeFsAttach(flag, device, bytes);
    if (request.size() > kFsAttachMaxMessage) return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> answer(kFsAttachMaxMessage);
    ULONG got = 0;
    APIRET rc = DosCallNPipe(FsAttachPipeName(fsName).c_str(), request.data(), ULONG(request.size()), answer.data(),
                             ULONG(answer.size()), &got, kBusyWaitMs);
    // A pipe that stays busy has a daemon behind it: that is no missing file system.
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return ERROR_INVALID_FSD_NAME;
    if (rc) return rc;
    // An answer opens with a 4-byte return code, so anything shorter has no result to pass on.
    if (got < 4) return ERROR_BAD_PIPE;
    // The text ends at its first zero byte or at the end of the answer, so it needs no terminator.
    // It is handed over even when the code reports an error.
    if (message) message->assign(reinterpret_cast<const char*>(answer.data() + 4), strnlen(reinterpret_cast<const char*>(answer.data() + 4), got - 4));
    return GetLe(answer.data(), 4);
}

}  // namespace os2

APIRET APIENTRY DosFSAttach(PCSZ pszDevice, PCSZ pszFilesystem, PVOID pData, ULONG cbData, ULONG flag) noexcept {
    if (!pszDevice || !pszFilesystem) return ERROR_INVALID_PARAMETER;
    // The function is noexcept, so an exception such as a failed allocation has to become a return
    // code here.
    try {
        return os2::FsAttachCall(pszDevice, pszFilesystem, pData, cbData, flag, nullptr);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
