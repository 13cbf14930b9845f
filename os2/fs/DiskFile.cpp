#include "DiskFile.h"
#include "ErrnoCodes.h"
#include "os2/errors.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace os2::fs {

APIRET DiskFile::Read(void* buffer, ULONG length, ULONG* actual) {
    *actual = 0;
    if (!canRead_) return ERROR_ACCESS_DENIED;
    ssize_t n = ReadFull(fd_.Get(), buffer, length);
    if (n < 0) return ErrnoToApiret(errno);
    *actual = static_cast<ULONG>(n);
    return NO_ERROR;
}

APIRET DiskFile::Write(const void* buffer, ULONG length, ULONG* actual) {
    *actual = 0;
    if (!canWrite_) return ERROR_ACCESS_DENIED;
    size_t written = 0;
    int rc = WriteFull(fd_.Get(), buffer, length, &written);
    *actual = static_cast<ULONG>(written);
    // A short write (disk full) is a failure, with the count of what got through.
    return rc == 0 ? NO_ERROR : ErrnoToApiret(errno);
}

APIRET DiskFile::Close() {
    int fd = fd_.Release();
    if (fd >= 0 && CloseFd(fd) != 0 && errno != EINTR) return ErrnoToApiret(errno);
    return NO_ERROR;
}

std::shared_ptr<DiskFile> DiskFile::Duplicate() const {
    int fd = ::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return nullptr;
    return std::make_shared<DiskFile>(fs::UniqueFd(fd), path_, canRead_, canWrite_);
}

}  // namespace os2::fs
