#include "FileStatus.h"
#include "ErrnoCodes.h"
#include "PathNames.h"
#include "os2/errors.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>

namespace os2::fs {
namespace {

constexpr const char* kAttrName = "user.os2attr";
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

int StoredAttributes(const std::string& path, int fd) {
    unsigned char byte = 0;
    ssize_t n = fd >= 0 ? ::fgetxattr(fd, kAttrName, &byte, 1) : ::lgetxattr(path.c_str(), kAttrName, &byte, 1);
    return n == 1 ? byte : -1;
}

bool IsDotName(const std::string& path) {
    std::string base = BaseNameOf(path);
    return base.size() > 1 && base[0] == '.' && base != "..";
}

}  // namespace

void ToFileStamp(time_t t, FDATE* date, FTIME* time) {
    struct tm tm {};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900 - 1980;
    if (year < 0) { year = 0; tm.tm_mon = 0; tm.tm_mday = 1; tm.tm_hour = tm.tm_min = tm.tm_sec = 0; }
    if (year > 127) { year = 127; tm.tm_mon = 11; tm.tm_mday = 31; tm.tm_hour = 23; tm.tm_min = 59; tm.tm_sec = 58; }
    date->year = static_cast<USHORT>(year);
    date->month = static_cast<USHORT>(tm.tm_mon + 1);
    date->day = static_cast<USHORT>(tm.tm_mday);
    time->hours = static_cast<USHORT>(tm.tm_hour);
    time->minutes = static_cast<USHORT>(tm.tm_min);
    time->twosecs = static_cast<USHORT>(tm.tm_sec / 2);
}

time_t FromFileStamp(FDATE date, FTIME time) {
    if (date.day == 0 && date.month == 0 && date.year == 0 && time.hours == 0 && time.minutes == 0 &&
        time.twosecs == 0)
        return -1;
    struct tm tm {};
    tm.tm_year = date.year + 80;
    tm.tm_mon = date.month ? date.month - 1 : 0;
    tm.tm_mday = date.day ? date.day : 1;
    tm.tm_hour = time.hours;
    tm.tm_min = time.minutes;
    tm.tm_sec = time.twosecs * 2;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

ULONG AttributesOf(const std::string& path, int fd, const struct stat& st) {
    ULONG attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= FILE_DIRECTORY;
    if ((st.st_mode & 0222) == 0) attr |= FILE_READONLY;
    int stored = StoredAttributes(path, fd);
    if (stored >= 0) attr |= static_cast<ULONG>(stored) & kStoredBits;
    else if (!S_ISDIR(st.st_mode)) attr |= FILE_ARCHIVED;
    if (IsDotName(path)) attr |= FILE_HIDDEN;
    return attr;
}

APIRET QueryStatus3(const std::string& path, int fd, FILESTATUS3* status) {
    struct statx sx {};
    int rc = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx)
                     : ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx);
    if (rc != 0) return errno == ENOENT ? MissingCode(path) : ErrnoToApiret(errno);
    struct stat st {};
    st.st_mode = sx.stx_mode;
    *status = FILESTATUS3{};
    time_t created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    ToFileStamp(created, &status->fdateCreation, &status->ftimeCreation);
    ToFileStamp(sx.stx_atime.tv_sec, &status->fdateLastAccess, &status->ftimeLastAccess);
    ToFileStamp(sx.stx_mtime.tv_sec, &status->fdateLastWrite, &status->ftimeLastWrite);
    bool dir = S_ISDIR(sx.stx_mode);
    // Sizes beyond what a ULONG holds are reported as the largest value.
    auto clamp = [](uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(v); };
    status->cbFile = dir ? 0 : clamp(sx.stx_size);
    status->cbFileAlloc = dir ? 0 : clamp(sx.stx_blocks * 512);
    status->attrFile = AttributesOf(path, fd, st);
    return NO_ERROR;
}

APIRET ApplyAttributes(const std::string& path, int fd, ULONG attributes) {
    struct stat st;
    if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) != 0) return ErrnoToApiret(errno);
    if (attributes & ~(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED | FILE_DIRECTORY))
        return ERROR_INVALID_PARAMETER;
    if (((attributes & FILE_DIRECTORY) != 0) != S_ISDIR(st.st_mode) && (attributes & FILE_DIRECTORY))
        return ERROR_INVALID_PARAMETER;
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (attributes & FILE_READONLY) ? (mode & ~0222) : ((mode & 0222) ? mode : (mode | 0200));
    if (wanted != mode && (fd >= 0 ? ::fchmod(fd, wanted) : ::chmod(path.c_str(), wanted)) != 0)
        return ErrnoToApiret(errno);
    unsigned char byte = static_cast<unsigned char>(attributes & kStoredBits);
    int rc = fd >= 0 ? ::fsetxattr(fd, kAttrName, &byte, 1, 0) : ::lsetxattr(path.c_str(), kAttrName, &byte, 1, 0);
    // File systems without extended attributes keep only the read-only bit.
    if (rc != 0 && errno != ENOTSUP) return ErrnoToApiret(errno);
    return NO_ERROR;
}

APIRET ApplyStatus3(const std::string& path, int fd, const FILESTATUS3& status) {
    time_t access = FromFileStamp(status.fdateLastAccess, status.ftimeLastAccess);
    time_t write = FromFileStamp(status.fdateLastWrite, status.ftimeLastWrite);
    if (access != -1 || write != -1) {
        struct timespec times[2];
        times[0].tv_nsec = access == -1 ? UTIME_OMIT : 0;
        times[0].tv_sec = access == -1 ? 0 : access;
        times[1].tv_nsec = write == -1 ? UTIME_OMIT : 0;
        times[1].tv_sec = write == -1 ? 0 : write;
        int rc = fd >= 0 ? ::futimens(fd, times) : ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        if (rc != 0) return ErrnoToApiret(errno);
    }
    return ApplyAttributes(path, fd, status.attrFile);
}

}  // namespace os2::fs
