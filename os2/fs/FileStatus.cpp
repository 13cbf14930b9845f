/*
 * Translates between Linux file metadata and FILESTATUS3, in both directions. Queries run statx,
 * then FromStatx turns the result into stamps through ToFileStamp and into attribute bits through
 * AttributesFrom, which combines the mode, the stored byte and the name. ApplyStatus3 goes the
 * other way: stamps first, then ApplyAttributes for the mode and the stored byte. Where a call
 * takes both fd and path, a non-negative fd decides which file is touched. The only state kept
 * between calls is the per-thread zone offset in LocalTime.
 */
#include "os2/fs/FileStatus.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/SysCalls.h"
#include "os2/errors.h"
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/xattr.h>

namespace os2::fs {
namespace {

constexpr const char* kAttrName = "user.os2attr";
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

// The stored bits read beside the folder's descriptor, by path where the
// kernel lacks the call.
int StoredAttributesAt(int dirFd, const char* name, const std::string& path) {
    unsigned char byte = 0;
    ssize_t n = GetXattrAt(dirFd, name, kAttrName, &byte, 1);
    if (n < 0 && errno == ENOSYS) n = ::lgetxattr(path.c_str(), kAttrName, &byte, 1);
    // -1 means no usable byte, which differs from a stored 0: AttributesFrom reports archived for
    // a file with -1, but not for one whose byte is 0.
    return n == 1 ? byte : -1;
}

int StoredAttributes(const std::string& path, int fd) {
    unsigned char byte = 0;
    ssize_t n = fd >= 0 ? ::fgetxattr(fd, kAttrName, &byte, 1) : ::lgetxattr(path.c_str(), kAttrName, &byte, 1);
    return n == 1 ? byte : -1;
}

bool IsDotName(const std::string& path) {
    std::string base = BaseNameOf(path);
    // The size test keeps "." from counting as hidden, and ".." is excluded by name; ".profile"
    // counts.
    return base.size() > 1 && base[0] == '.' && base != "..";
}

}  // namespace

namespace {

// The local time of t. Zones change their offset on a quarter hour at the
// most, so the offset found for one quarter serves every stamp in it; the
// calendar then comes from the days since 1970 (a listing converts three
// stamps of every file, and localtime_r costs far more than this).
void LocalTime(time_t t, struct tm* out) {
    // Kept per thread, so the cached pair needs no lock. Both values must change together, since
    // the offset is valid only for its own quarter.
    thread_local time_t quarter = -1;
    thread_local long offset = 0;
    if (t / 900 != quarter) {
        struct tm probe {};
        localtime_r(&t, &probe);
        quarter = t / 900;
        offset = probe.tm_gmtoff;
    }
    int64_t local = int64_t(t) + offset;
    // Rounds down for times before 1970 too: local = -1 gives day -1 and, below, second 86399 of
    // that day, where plain division would give day 0 and a negative time.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t secs = local - days * 86400;
    // Civil from days (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    // Counts in 400-year eras of 146097 days, with years that start on 1 March so that a leap day
    // comes last. Day 0 gives z = 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1
    // January.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they add one: 369 + 4 * 400 +
    // 1 = 1970.
    int64_t year = yoe + era * 400 + (month <= 2);
    *out = {};
    out->tm_year = int(year - 1900);
    out->tm_mon = int(month - 1);
    out->tm_mday = int(day);
    out->tm_hour = int(secs / 3600);
    out->tm_min = int(secs % 3600 / 60);
    out->tm_sec = int(secs % 60);
}

}  // namespace

void ToFileStamp(time_t t, FDATE* date, FTIME* time) {
    struct tm tm {};
    LocalTime(t, &tm);
    int year = tm.tm_year + 1900 - 1980;
    // The stamp's year counts from 1980 and ends at 127, which is 2107. Times outside are pinned
    // to the first or last stamp of that range, not wrapped.
    if (year < 0) { year = 0; tm.tm_mon = 0; tm.tm_mday = 1; tm.tm_hour = tm.tm_min = tm.tm_sec = 0; }
    if (year > 127) { year = 127; tm.tm_mon = 11; tm.tm_mday = 31; tm.tm_hour = 23; tm.tm_min = 59; tm.tm_sec = 58; }
    date->year = static_cast<USHORT>(year);
    date->month = static_cast<USHORT>(tm.tm_mon + 1);
    date->day = static_cast<USHORT>(tm.tm_mday);
    time->hours = static_cast<USHORT>(tm.tm_hour);
    time->minutes = static_cast<USHORT>(tm.tm_min);
    // Seconds are kept in steps of two, so an odd second is lost: 59 is stored as 29 and reads
    // back as 58.
    time->twosecs = static_cast<USHORT>(tm.tm_sec / 2);
}

time_t FromFileStamp(FDATE date, FTIME time) {
    if (date.day == 0 && date.month == 0 && date.year == 0 && time.hours == 0 && time.minutes == 0 &&
        time.twosecs == 0)
        return -1;
    struct tm tm {};
    // tm_year counts from 1900 and the stamp from 1980, hence the 80.
    tm.tm_year = date.year + 80;
    tm.tm_mon = date.month ? date.month - 1 : 0;
    tm.tm_mday = date.day ? date.day : 1;
    tm.tm_hour = time.hours;
    tm.tm_min = time.minutes;
    tm.tm_sec = time.twosecs * 2;
    // Lets mktime work out whether daylight saving time applies, as the stamp doesn't say.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

namespace {
ULONG AttributesFrom(const std::string& path, const struct stat& st, int stored) {
    ULONG attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= FILE_DIRECTORY;
    if ((st.st_mode & 0222) == 0) attr |= FILE_READONLY;
    if (stored >= 0) attr |= static_cast<ULONG>(stored) & kStoredBits;
    else if (!S_ISDIR(st.st_mode)) attr |= FILE_ARCHIVED;
    // Added after the stored bits, so a dot name is hidden even when its stored byte has the
    // hidden bit clear.
    if (IsDotName(path)) attr |= FILE_HIDDEN;
    return attr;
}

ULONG AttributesAt(int dirFd, const char* name, const std::string& path, const struct stat& st) {
    return AttributesFrom(path, st, StoredAttributesAt(dirFd, name, path));
}
}  // namespace

ULONG AttributesOf(const std::string& path, int fd, const struct stat& st) {
    return AttributesFrom(path, st, StoredAttributes(path, fd));
}

namespace {
// Declared ahead of its callers. The defaults mean "no open folder", which sends the attribute
// lookup through fd or path instead of dirFd and name.
APIRET FromStatx(const std::string& path, int fd, const struct statx& sx, FILESTATUS3* status, int dirFd = -1,
                 const char* name = nullptr);
}

APIRET QueryStatus3(const std::string& path, int fd, FILESTATUS3* status) {
    struct statx sx {};
    int rc = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx)
                     : ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx);
    if (rc != 0) return errno == ENOENT ? MissingCode(path) : ErrnoToApiret(errno);
    return FromStatx(path, fd, sx, status);
}

// The path must name the same entry as dirFd and name: it serves the missing-file code, the
// dot-name test and the attribute read where the kernel lacks the call.
APIRET QueryStatus3At(int dirFd, const char* name, const std::string& path, FILESTATUS3* status) {
    struct statx sx {};
    if (::statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return errno == ENOENT ? MissingCode(path) : ErrnoToApiret(errno);
    APIRET rc = FromStatx(path, -1, sx, status, dirFd, name);
    return rc;
}

namespace {
APIRET FromStatx(const std::string& path, int fd, const struct statx& sx, FILESTATUS3* status, int dirFd,
                 const char* name) {
    struct stat st {};
    // Only the mode is filled in, because AttributesFrom reads nothing else of st.
    st.st_mode = sx.stx_mode;
    *status = FILESTATUS3{};
    // Not every file system records a birth time; the mask tells, and the last write time stands
    // in.
    time_t created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    ToFileStamp(created, &status->fdateCreation, &status->ftimeCreation);
    ToFileStamp(sx.stx_atime.tv_sec, &status->fdateLastAccess, &status->ftimeLastAccess);
    ToFileStamp(sx.stx_mtime.tv_sec, &status->fdateLastWrite, &status->ftimeLastWrite);
    bool dir = S_ISDIR(sx.stx_mode);
    // Sizes beyond what a ULONG holds are reported as the largest value.
    auto clamp = [](uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(v); };
    status->cbFile = dir ? 0 : clamp(sx.stx_size);
    // stx_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks give
    // 4096.
    status->cbFileAlloc = dir ? 0 : clamp(sx.stx_blocks * 512);
    status->attrFile = dirFd >= 0 ? AttributesAt(dirFd, name, path, st) : AttributesOf(path, fd, st);
    return NO_ERROR;
}
}  // namespace

APIRET ApplyAttributes(const std::string& path, int fd, ULONG attributes) {
    struct stat st;
    if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) != 0) return ErrnoToApiret(errno);
    if (attributes & ~(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED | FILE_DIRECTORY))
        return ERROR_INVALID_PARAMETER;
    // The directory bit is refused on anything but a directory, while leaving it out for a
    // directory is accepted.
    if (((attributes & FILE_DIRECTORY) != 0) != S_ISDIR(st.st_mode) && (attributes & FILE_DIRECTORY))
        return ERROR_INVALID_PARAMETER;
    mode_t mode = st.st_mode & 07777;
    // Read-only drops all three write bits, 0644 to 0444. Clearing it adds the owner's bit only if
    // no write bit is left, 0444 to 0644, so 0664 stays as it is.
    mode_t wanted = (attributes & FILE_READONLY) ? (mode & ~0222) : ((mode & 0222) ? mode : (mode | 0200));
    if (wanted != mode && (fd >= 0 ? ::fchmod(fd, wanted) : ::chmod(path.c_str(), wanted)) != 0)
        return ErrnoToApiret(errno);
    // Written even when it is 0, so that a cleared archived bit isn't taken for a file that never
    // had a byte.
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
        // UTIME_OMIT leaves that one time untouched, so either stamp can be set without the other.
        // The creation stamp and the sizes in status are not used.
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
