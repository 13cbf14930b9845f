/*
 * A stateless switch from Linux errno values to return codes, often several to one, so the errno
 * cannot be told back from the result.
 */
#include "os2/fs/ErrnoCodes.h"
#include "os2/errors.h"
#include <cerrno>

namespace os2::fs {

APIRET ErrnoToApiret(int err) {
    switch (err) {
    case 0: return NO_ERROR;
    // ENOENT does not tell a missing file from a missing folder on the way to it; callers that
    // need the difference deal with it before they call.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EPERM: return ERROR_ACCESS_DENIED;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EBUSY: return ERROR_PATH_BUSY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ENXIO: return ERROR_NOT_READY;
    case ENODEV: return ERROR_NOT_READY;
    case EIO: return ERROR_GEN_FAILURE;
    // Unlisted values still come out as a failure, so a new errno can never pass for NO_ERROR.
    default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace os2::fs
