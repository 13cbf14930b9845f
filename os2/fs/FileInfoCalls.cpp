// Path and file information: status (level 1), status with the EA list
// size (level 2), EAs by name (level 3), the full name (level 5), and the
// setting side of levels 1 and 2.
#include "os2/fs/DiskFile.h"
#include "os2/fs/EaCalls.h"
#include "os2/fs/FileStatus.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/ShareLocks.h"
#include "os2/fs/SysCalls.h"
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Serves both query calls: by path with fd -1, by handle with the open descriptor. Levels 1 and 2
// build their result in a local and copy it last, so a failure leaves the caller's buffer as it
// was and the buffer needs no alignment.
APIRET QueryInfo(const std::string& path, int fd, ULONG level, PVOID buf, ULONG cb) {
    if (!buf) return ERROR_INVALID_PARAMETER;
    switch (level) {
    case FIL_STANDARD: {
        if (cb < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
        FILESTATUS3 st;
        if (APIRET rc = os2::fs::QueryStatus3(path, fd, &st)) return rc;
        std::memcpy(buf, &st, sizeof st);
        return NO_ERROR;
    }
    case FIL_QUERYEASIZE: {
        if (cb < sizeof(FILESTATUS4)) return ERROR_BUFFER_OVERFLOW;
        FILESTATUS3 st;
        if (APIRET rc = os2::fs::QueryStatus3(path, fd, &st)) return rc;
        FILESTATUS4 st4;
        // Relies on FILESTATUS4 starting with the same layout as FILESTATUS3; only cbList is left
        // to fill in.
        std::memcpy(&st4, &st, sizeof st);
        if (APIRET rc = os2::fs::EaListSize(path, &st4.cbList)) return rc;
        std::memcpy(buf, &st4, sizeof st4);
        return NO_ERROR;
    }
    case FIL_QUERYEASFROMLIST:
        // Here the buffer is input too: the caller's own EAOP2 is handed on, not a copy.
        if (cb < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
        return os2::fs::QueryEasFromList(path, static_cast<PEAOP2>(buf));
    default:
        return ERROR_INVALID_LEVEL;
    }
}

// A buffer that is too small gives ERROR_INSUFFICIENT_BUFFER here, but ERROR_BUFFER_OVERFLOW on
// the query side.
APIRET SetInfo(const std::string& path, int fd, ULONG level, PVOID buf, ULONG cb) {
    if (!buf) return ERROR_INVALID_PARAMETER;
    switch (level) {
    case FIL_STANDARD: {
        if (cb < sizeof(FILESTATUS3)) return ERROR_INSUFFICIENT_BUFFER;
        FILESTATUS3 st;
        std::memcpy(&st, buf, sizeof st);
        return os2::fs::ApplyStatus3(path, fd, st);
    }
    // Setting at level 2 takes an EAOP2, not the FILESTATUS4 that a query at the same level
    // returns.
    case FIL_QUERYEASIZE:
        if (cb < sizeof(EAOP2)) return ERROR_INSUFFICIENT_BUFFER;
        return os2::fs::SetEasFromList(path, static_cast<PEAOP2>(buf));
    default:
        return ERROR_INVALID_LEVEL;
    }
}

// True while a handle holds the file with writing denied: its EAs may not
// change then, as its data may not.
bool HeldAgainstEaWrite(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer. A file that cannot be
    // opened counts as not held.
    os2::fs::UniqueFd fd(os2::fs::OpenRetry(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    return fd.Valid() && os2::fs::HeldAgainstWrite(fd.Get());
}

}  // namespace

extern "C" {

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    std::string path;
    if (ulInfoLevel == FIL_QUERYFULLNAME) {
        // The name need not exist; only its form is worked out.
        if (APIRET rc = os2::fs::ResolvePath(pszPathName, &path)) return rc;
        std::string full = os2::DrivePathOf(path);
        if (full.empty()) return ERROR_PATH_NOT_FOUND;
        // The terminating zero must fit as well: "C:\A" needs 5 bytes. A null buffer gets the same
        // code as a short one.
        if (!pInfoBuf || cbInfoBuf < full.size() + 1) return ERROR_BUFFER_OVERFLOW;
        std::memcpy(pInfoBuf, full.c_str(), full.size() + 1);
        return NO_ERROR;
    }
    // Level 5 has returned by now, so this check does not apply to it. A null name is left for
    // ResolvePath to judge.
    if (pszPathName && os2::fs::HasWildcards(pszPathName)) return ERROR_INVALID_NAME;
    if (APIRET rc = os2::fs::ResolvePath(pszPathName, &path)) return rc;
    return QueryInfo(path, -1, ulInfoLevel, pInfoBuf, cbInfoBuf);
}

APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    // Casting a null pointer gives null again, so an unknown handle and an open object that is no
    // disk file end in the same error.
    auto file = std::dynamic_pointer_cast<os2::fs::DiskFile>(os2::FindFileObject(hf));
    if (!file) return ERROR_INVALID_HANDLE;
    return QueryInfo(file->Path(), file->Fd(), ulInfoLevel, pInfo, cbInfoBuf);
}

APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                               ULONG flOptions) {
    if (flOptions & ~ULONG(DSPI_WRTTHRU)) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (pszPathName && os2::fs::HasWildcards(pszPathName)) return ERROR_INVALID_NAME;
    if (APIRET rc = os2::fs::ResolvePath(pszPathName, &path)) return rc;
    // access follows symbolic links, so a dangling link counts as missing here.
    if (::access(path.c_str(), F_OK) != 0) return os2::fs::MissingCode(path);
    // Only EA changes are held up by a handle that denies writing; level 1 goes on without this
    // check.
    if (ulInfoLevel == FIL_QUERYEASIZE && HeldAgainstEaWrite(path)) return ERROR_SHARING_VIOLATION;
    APIRET rc = SetInfo(path, -1, ulInfoLevel, pInfoBuf, cbInfoBuf);
    // Writing through is best effort: the change is already made, so a failing open or fsync does
    // not alter rc. On Linux a read-only descriptor is enough for fsync.
    if (rc == NO_ERROR && (flOptions & DSPI_WRTTHRU)) {
        os2::fs::UniqueFd fd(os2::fs::OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Valid()) ::fsync(fd.Get());
    }
    return rc;
}

APIRET APIENTRY DosSetFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    // The handle's own path and descriptor are used, so the wildcard and existence checks of
    // DosSetPathInfo are not needed.
    auto file = std::dynamic_pointer_cast<os2::fs::DiskFile>(os2::FindFileObject(hf));
    if (!file) return ERROR_INVALID_HANDLE;
    return SetInfo(file->Path(), file->Fd(), ulInfoLevel, pInfoBuf, cbInfoBuf);
}

}
