// Calls on an open file handle: pointer, size, flush, byte-range locks,
// duplicates and the handle type.
#include "os2/fs/DiskFile.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Narrows a handle to a disk file. A null result leaves its reason in *rc: ERROR_INVALID_HANDLE
// for an unknown handle, ERROR_SEEK_ON_DEVICE for an open object that is no disk file. Callers
// that do not seek turn the second code into ERROR_INVALID_HANDLE.
std::shared_ptr<os2::fs::DiskFile> DiskFileOf(HFILE h, APIRET* rc) {
    auto object = os2::FindFileObject(h);
    if (!object) {
        *rc = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    auto file = std::dynamic_pointer_cast<os2::fs::DiskFile>(object);
    *rc = file ? NO_ERROR : ERROR_SEEK_ON_DEVICE;
    return file;
}

// The lock belongs to the open file description, not to the process, so two separate opens within
// one process conflict too. F_OFD_SETLK does not wait: a conflict fails at once, and the caller
// does the retrying.
int LockRange(int fd, short type, const FILELOCK& range) {
    // The kernel wants l_pid to be 0 for this kind of lock, which the empty braces see to.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<ULONG>(range.lOffset);
    // To fcntl a length of 0 means "to the end of the file"; DosSetFileLocks filters such ranges
    // out before it calls.
    fl.l_len = static_cast<ULONG>(range.lRange);
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

extern "C" {

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    APIRET rc;
    auto file = DiskFileOf(hFile, &rc);
    if (!file) return rc;
    if (method > FILE_END) return ERROR_INVALID_FUNCTION;
    off_t base = 0;
    if (method == FILE_CURRENT) base = ::lseek(file->Fd(), 0, SEEK_CUR);
    if (method == FILE_END) base = ::lseek(file->Fd(), 0, SEEK_END);
    if (base < 0) return os2::fs::ErrnoToApiret(errno);
    // With the pointer at 100, FILE_CURRENT and ib = -150 give -50, which is ERROR_NEGATIVE_SEEK.
    off_t target = base + ib;
    if (target < 0) return ERROR_NEGATIVE_SEEK;
    // The result must fit the 32 bits of *ibActual, so places past 4 GB - 1 are refused rather
    // than cut.
    if (target > 0xFFFFFFFFLL) return ERROR_SEEK;
    // A move by 0 from the current place or the end is already there.
    if ((method == FILE_BEGIN || ib != 0) && ::lseek(file->Fd(), target, SEEK_SET) < 0)
        return os2::fs::ErrnoToApiret(errno);
    // Set only by a move to exactly the end; every other successful move clears it.
    file->SetAppending(method == FILE_END && ib == 0);
    if (ibActual) *ibActual = static_cast<ULONG>(target);
    return NO_ERROR;
}

APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize) {
    APIRET rc;
    auto file = DiskFileOf(hFile, &rc);
    if (!file) return rc == ERROR_SEEK_ON_DEVICE ? ERROR_INVALID_HANDLE : rc;
    if (!file->CanWrite()) return ERROR_ACCESS_DENIED;
    // ftruncate extends as well as cuts (new space reads as zeros) and leaves the file pointer
    // where it was.
    if (::ftruncate(file->Fd(), cbSize) != 0) return os2::fs::ErrnoToApiret(errno);
    return NO_ERROR;
}

APIRET APIENTRY DosResetBuffer(HFILE hFile) {
    auto object = os2::FindFileObject(hFile);
    if (!object) return ERROR_INVALID_HANDLE;
    auto file = std::dynamic_pointer_cast<os2::fs::DiskFile>(object);
    if (!file) return NO_ERROR;  // pipes and devices have nothing to flush
    // fsync gives EINVAL for objects that cannot be synchronised, which counts here as nothing to
    // flush.
    if (file->CanWrite() && ::fsync(file->Fd()) != 0 && errno != EINVAL) return os2::fs::ErrnoToApiret(errno);
    return NO_ERROR;
}

APIRET APIENTRY DosSetFileLocks(HFILE hFile, PFILELOCK pflUnlock, PFILELOCK pflLock, ULONG timeout, ULONG flags) {
    APIRET rc;
    auto file = DiskFileOf(hFile, &rc);
    if (!file) return rc == ERROR_SEEK_ON_DEVICE ? ERROR_INVALID_HANDLE : rc;
    // Both ranges are checked before either is used, so a bad lock range does not cost the caller
    // the unlock.
    if ((pflUnlock && pflUnlock->lRange < 0) || (pflLock && pflLock->lRange < 0)) return ERROR_INVALID_PARAMETER;
    // Unlocking comes first so that one call can trade a range for an overlapping one. It stands
    // even when the lock below fails.
    if (pflUnlock && pflUnlock->lRange) {
        if (LockRange(file->Fd(), F_UNLCK, *pflUnlock) != 0) return ERROR_NOT_LOCKED;
    }
    if (!pflLock || !pflLock->lRange) return NO_ERROR;
    // flags bit 0: a shared lock (others may lock for reading too). A shared
    // lock needs a readable descriptor, an exclusive one a writable one.
    short type = (flags & 1) ? F_RDLCK : F_WRLCK;
    // The clock is looked at only after a failed try, so a timeout of 0 still makes one attempt.
    // With 12 ms the tries come at about 0, 5, 10 and 15 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        if (LockRange(file->Fd(), type, *pflLock) == 0) return NO_ERROR;
        if (errno == EBADF) return ERROR_ACCESS_DENIED;
        if (errno != EAGAIN && errno != EACCES) return os2::fs::ErrnoToApiret(errno);
        if (std::chrono::steady_clock::now() >= deadline) return ERROR_LOCK_VIOLATION;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

APIRET APIENTRY DosDupHandle(HFILE hFile, PHFILE phfile2) {
    if (!phfile2) return ERROR_INVALID_PARAMETER;
    APIRET rc;
    auto file = DiskFileOf(hFile, &rc);
    if (!file) return rc == ERROR_SEEK_ON_DEVICE ? ERROR_INVALID_HANDLE : rc;
    // Only a new handle can be made: placing a duplicate on a chosen handle
    // would need the handle table to take an id.
    if (*phfile2 != 0xFFFFFFFFu) return ERROR_INVALID_TARGET_HANDLE;
    auto dup = file->Duplicate();
    if (!dup) return ERROR_TOO_MANY_OPEN_FILES;
    *phfile2 = os2::RegisterFileObject(dup);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryHType(HFILE hFile, PULONG pType, PULONG pAttr) {
    if (!pType || !pAttr) return ERROR_INVALID_PARAMETER;
    auto object = os2::FindFileObject(hFile);
    if (!object) return ERROR_INVALID_HANDLE;
    *pAttr = 0;
    if (std::dynamic_pointer_cast<os2::fs::DiskFile>(object)) {
        *pType = HANDTYPE_FILE;
        return NO_ERROR;
    }
    // Other objects are judged by their descriptor. Whatever is neither a regular file nor a
    // character device counts as a pipe, also when there is no descriptor or fstat fails.
    struct stat st;
    if (object->Fd() >= 0 && ::fstat(object->Fd(), &st) == 0 && S_ISREG(st.st_mode)) *pType = HANDTYPE_FILE;
    else if (object->Fd() >= 0 && ::fstat(object->Fd(), &st) == 0 && S_ISCHR(st.st_mode)) *pType = HANDTYPE_DEVICE;
    else *pType = HANDTYPE_PIPE;
    return NO_ERROR;
}

}
