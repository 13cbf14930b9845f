/*
 * Checks the system information, clock and beep calls: plausible values for valid requests, and a
 * specific error for each bad range or frequency.
 */
#include "os2.h"
#include <gtest/gtest.h>

TEST(SystemInfo, ValuesTheModulesRead) {
    ULONG v[QSV_MAX] = {};
    // The query starts at index 1, so value n lands in v[n - 1].
    ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[QSV_MAX_PATH_LENGTH - 1], 260u);
    EXPECT_EQ(v[QSV_BOOT_DRIVE - 1], 3u);
    EXPECT_EQ(v[QSV_VERSION_MAJOR - 1], 20u);
    EXPECT_EQ(v[QSV_VERSION_MINOR - 1], 45u);
    EXPECT_GT(v[QSV_TOTPHYSMEM - 1], 0u);
}

TEST(SystemInfo, MsCountAdvances) {
    ULONG a = 0, b = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &a, sizeof a);
    DosSleep(30);
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &b, sizeof b);
    // Leaves 5 ms of slack, and the unsigned difference stays right if the counter wraps between
    // the readings.
    EXPECT_GE(b - a, 25u);
}

TEST(SystemInfo, BadRangesAreRefused) {
    ULONG v[2];
    EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
    // First index above the last.
    EXPECT_EQ(DosQuerySysInfo(2, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
    // A valid range, but three values do not fit in room for two.
    EXPECT_EQ(DosQuerySysInfo(1, 3, v, sizeof v), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX + 1, v, sizeof v), ERROR_INVALID_PARAMETER);
}

TEST(SystemInfo, DateTimeIsPlausibleAndCannotBeSet) {
    DATETIME dt{};
    ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
    EXPECT_GE(dt.year, 2024);
    EXPECT_GE(dt.month, 1);
    EXPECT_LE(dt.month, 12);
    EXPECT_LT(dt.hundredths, 100);
    EXPECT_EQ(DosSetDateTime(&dt), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosBeep(1200, 10), NO_ERROR);
    EXPECT_EQ(DosBeep(1, 10), ERROR_INVALID_FREQUENCY);
}
