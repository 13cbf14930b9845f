// Wall clock with a test override.
#include "shared/Clock.h"
#include <atomic>
#include <ctime>
#include <mutex>
#include <sys/time.h>

namespace tw {
namespace {
std::mutex fixedMutex;                 // guards fixed
DateTime fixed{};
std::atomic<bool> isFixed{false};      // written by tests only
}  // namespace

DateTime Now() {
    if (isFixed.load()) {
        std::lock_guard lock(fixedMutex);
        return fixed;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    DateTime dt;
    dt.hours = UCHAR(local.tm_hour);
    dt.minutes = UCHAR(local.tm_min);
    dt.seconds = UCHAR(local.tm_sec);
    // Microseconds are cut, not rounded: 987654 gives 98, and the largest, 999999, gives 99.
    dt.hundredths = UCHAR(tv.tv_usec / 10000);
    dt.day = UCHAR(local.tm_mday);
    dt.month = UCHAR(local.tm_mon + 1);
    // tm_year counts from 1900, so 124 becomes 2024.
    dt.year = USHORT(local.tm_year + 1900);
    return dt;
}

void SetFixedClockForTesting(const DateTime* dt) {
    std::lock_guard lock(fixedMutex);
    if (dt) fixed = *dt;
    // Set after the date and still under the lock, so a Now that sees true waits for the lock and
    // reads a complete date.
    isFixed = dt != nullptr;
}

}  // namespace tw
