#include "os2/fs/DiskFile.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/errors.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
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
    int rc = 0;
    if (appending_) {
        // Each piece goes to the end as it is then, and the pointer follows.
        const char* bytes = static_cast<const char*>(buffer);
        while (written < length) {
            iovec piece{const_cast<char*>(bytes + written), length - written};
            ssize_t n = ::pwritev2(fd_.Get(), &piece, 1, -1, RWF_APPEND);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EOPNOTSUPP || errno == EINVAL)) {
                // A file system without appending writes: at the pointer.
                size_t rest = 0;
                rc = WriteFull(fd_.Get(), bytes + written, length - written, &rest);
                written += rest;
                break;
            }
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                rc = -1;
                break;
            }
            written += size_t(n);
        }
    } else {
        rc = WriteFull(fd_.Get(), buffer, length, &written);
    }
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
