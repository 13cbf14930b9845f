// Date, time and system values.
#include "os2/doscalls.h"
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// Answers date, time and system value queries from the host system and from fixed figures.
// DosQuerySysInfo checks the index range and the buffer, then asks SysValue for one ULONG per
// index. SysValue settles most indexes in its first switch and reads the memory figures only for
// what is left. The millisecond count comes from the steady clock, so a change of the wall clock
// does not move it.
ULONG MsCount() {
    using namespace std::chrono;
    return ULONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ULONG SysValue(ULONG index) {
    struct sysinfo si {};
    switch (index) {
        case QSV_MAX_PATH_LENGTH: return 260;
        case QSV_MAX_TEXT_SESSIONS: return 16;
        case QSV_MAX_PM_SESSIONS: return 16;
        case QSV_MAX_VDM_SESSIONS: return 0;
        case QSV_BOOT_DRIVE: return 3;  // C:
        case QSV_DYN_PRI_VARIATION: return 1;
        case QSV_MAX_WAIT: return 3;
        case QSV_MIN_SLICE: return 32;
        case QSV_MAX_SLICE: return 248;
        case QSV_PAGE_SIZE: return ULONG(sysconf(_SC_PAGESIZE));
        case QSV_VERSION_MAJOR: return 20;
        case QSV_VERSION_MINOR: return 45;
        case QSV_VERSION_REVISION: return 0;
        case QSV_MS_COUNT: return MsCount();
        case QSV_TIME_LOW: return ULONG(uint64_t(time(nullptr)) & 0xFFFFFFFFu);
        case QSV_TIME_HIGH: return ULONG(uint64_t(time(nullptr)) >> 32);
        case QSV_TIMER_INTERVAL: return 10;  // tenths of a millisecond
        case QSV_MAX_COMP_LENGTH: return 255;
        case QSV_FOREGROUND_FS_SESSION: return 1;
        case QSV_FOREGROUND_PROCESS: return ULONG(getpid());
        case QSV_NUMPROCESSORS: return ULONG(sysconf(_SC_NPROCESSORS_ONLN));
        default: break;
    }
    // If this call fails, si keeps its zeros and the memory values come out as 0.
    sysinfo(&si);
    // Large sizes stick at the 32-bit maximum: 8 GiB gives 0xFFFFFFFF, where its low 32 bits alone
    // would be 0.
    auto clamp = [](unsigned long long bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(bytes); };
    // The memory counts are in units of mem_unit bytes; a unit of 0 is taken as single bytes.
    unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    switch (index) {
        case QSV_TOTPHYSMEM: return clamp(si.totalram * unit);
        case QSV_TOTRESMEM: return clamp((si.totalram - si.freeram) * unit);
        case QSV_TOTAVAILMEM: return clamp((si.freeram + si.bufferram) * unit);
        case QSV_MAXPRMEM: return clamp(si.freeram * unit);
        case QSV_MAXSHMEM: return clamp(si.freeram * unit);
        default: return 0;
    }
}

}  // namespace

extern "C" {

APIRET APIENTRY DosGetDateTime(PDATETIME pdt) {
    if (!pdt) return ERROR_INVALID_PARAMETER;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    pdt->hours = UCHAR(local.tm_hour);
    pdt->minutes = UCHAR(local.tm_min);
    pdt->seconds = UCHAR(local.tm_sec);
    // A hundredth is 10,000,000 ns, so 987,654,321 ns gives 98.
    pdt->hundredths = UCHAR(now.tv_nsec / 10000000);
    pdt->day = UCHAR(local.tm_mday);
    pdt->month = UCHAR(local.tm_mon + 1);
    pdt->year = USHORT(local.tm_year + 1900);
    // tm_gmtoff counts seconds east of UTC, while this field gets minutes west: two hours east,
    // 7200, becomes -120.
    pdt->timezone = SHORT(-local.tm_gmtoff / 60);
    pdt->weekday = UCHAR(local.tm_wday);
    return NO_ERROR;
}

APIRET APIENTRY DosSetDateTime(PDATETIME pdt) {
    if (!pdt) return ERROR_INVALID_PARAMETER;
    return ERROR_ACCESS_DENIED;
}

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart < 1 || iLast > QSV_MAX || iStart > iLast || !pBuf) return ERROR_INVALID_PARAMETER;
    // Both ends of the range count: indexes 5 to 8 need room for four values. The check above
    // keeps the subtraction from wrapping.
    if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    auto* out = static_cast<ULONG*>(pBuf);
    for (ULONG i = iStart; i <= iLast; ++i) *out++ = SysValue(i);
    return NO_ERROR;
}

APIRET APIENTRY DosBeep(ULONG freq, ULONG dur) {
    // Accepts 37 to 32767, and checks this even when no bell will sound.
    if (freq < 0x25 || freq > 0x7FFF) return ERROR_INVALID_FREQUENCY;
    (void)dur;
    // The bell only where a terminal listens; a window program stays quiet.
    if (isatty(STDERR_FILENO)) {
        // The bell character carries neither pitch nor length, so freq is only checked and dur has
        // no effect.
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
    return NO_ERROR;
}

}
