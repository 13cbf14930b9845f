// An open file named by the handle data (sffsd) of a request, locked for
// the request and with the file's operation lock held.
#pragma once
#include "ftpfs/file/FtpFile.h"
#include "ftpfs/requests/RequestRecord.h"

#include <cstdint>
#include <mutex>

namespace skiffd {

constexpr uint16_t kFileNotReady = 21;      // ERROR_NOT_READY
constexpr uint16_t kFileInvalidHandle = 6;  // ERROR_INVALID_HANDLE

class OpenFileHandle {
public:
    // Looks the handle up; Error() tells why it failed.
    OpenFileHandle(const RequestRecord& record, size_t sffsdOffset);
    // 0 when the file is held, 21 for a foreign handle, 6 for an unknown or
    // closed one.
    uint16_t Error() const { return error_; }
    FtpFile* operator->() const { return file_; }
    FtpFile& operator*() const { return *file_; }
    // Gives up the reference of the handle itself (the close); false when
    // an earlier close did so already.
    bool ReleaseHandle();
    // The size and position of the file into the sffsi at offset.
    void UpdateSffsi(RequestRecord& record, size_t sffsiOffset) const;

private:
    uint16_t error_ = 0;
    FtpFile* file_ = nullptr;
    ItemRef hold_;
    std::unique_lock<std::mutex> lock_;
};

// A 64-bit size or position in a u32 field (the largest value beyond it).
inline uint32_t RecordU32(int64_t value) {
    return value < 0 ? 0 : value > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(value);
}

}  // namespace skiffd
