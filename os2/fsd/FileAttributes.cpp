/*
 * Builds stat records from directory entries or, for directories without one, from a node number
 * and a time. Both ways start from BaseStat, which zeroes the fields it does not set.
 */
#include "os2/fsd/FileAttributes.h"

#include <unistd.h>

namespace os2::fsd {

time_t TimeOfFat(uint16_t date, uint16_t time) {
    if (date == 0) return 0;
    struct tm tm {};
    // Years count from 1980 and tm_year from 1900: date 0x5821 gives 44, 1 and 1, which is 1
    // January 2024.
    tm.tm_year = 80 + (date >> 9);
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // Lets mktime work out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    return t == time_t(-1) ? 0 : t;
}

static struct stat BaseStat(NodeId node) {
    struct stat st {};
    st.st_ino = node;
    st.st_uid = getuid();
    st.st_gid = getgid();
    st.st_blksize = kPreferredIoSize;
    return st;
}

struct stat StatOf(const EntryInfo& info, NodeId node) {
    struct stat st = BaseStat(node);
    if (info.IsDirectory()) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        st.st_mode = S_IFREG | (info.IsReadOnly() ? 0444 : 0644);
        st.st_nlink = 1;
        st.st_size = info.size;
        // Counts units of 512 bytes, rounded up: 513 bytes take 2.
        st.st_blocks = (off_t(info.size) + 511) / 512;
    }
    time_t written = TimeOfFat(info.dates[4], info.dates[5]);
    time_t accessed = TimeOfFat(info.dates[2], info.dates[3]);
    time_t created = TimeOfFat(info.dates[0], info.dates[1]);
    st.st_mtim.tv_sec = written;
    // A zero access or creation time falls back to the write time, which may itself be 0.
    st.st_atim.tv_sec = accessed ? accessed : written;
    st.st_ctim.tv_sec = created ? created : written;
    return st;
}

struct stat DirectoryStat(NodeId node, time_t when) {
    struct stat st = BaseStat(node);
    st.st_mode = S_IFDIR | 0755;
    st.st_nlink = 2;
    st.st_mtim.tv_sec = st.st_atim.tv_sec = st.st_ctim.tv_sec = when;
    return st;
}

}  // namespace os2::fsd
