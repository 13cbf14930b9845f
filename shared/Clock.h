// The date and time that the logs and reports stamp their entries with.
// Tests fix the clock so that every line format can be checked exactly.
#pragma once
#include "os2/types.h"

namespace tw {

struct DateTime {
    UCHAR hours, minutes, seconds, hundredths;
    UCHAR day, month;
    USHORT year;  // four digits
};

// The current local date and time, or the fixed one while a test set it.
DateTime Now();
// Fixes the clock to *dt, or lets it run again for nullptr.
void SetFixedClockForTesting(const DateTime* dt);

// 12-hour clock helpers of the log formats.
inline int Hour12(int hours) { return (hours + 11) % 12 + 1; }
inline char DayHalf(int hours) { return hours < 12 ? 'a' : 'p'; }

}  // namespace tw
