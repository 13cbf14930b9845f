/*
 * Checks DirEntry and the FAT date and time helpers that fill its date fields. An entry is filled,
 * packed by ToRecord into a fixed 279-byte record and read back with FromRecord. Limits are
 * checked on the way: sizes beyond 32 bits, names beyond 255 bytes and dates outside the FAT
 * range.
 */
#include "ftpfs/listing/DirEntry.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace skiffd;

TEST(DirEntry, ClearedEntryIsDated1980) {
    DirEntry entry;
    entry.size = 5;
    entry.Clear();
    EXPECT_EQ(entry.size, 0u);
    // FAT dates keep the month from bit 5 up, so month 1 and day 1 give 0x20 + 0x01.
    EXPECT_EQ(entry.writeDate, 0x21);  // day 1, month 1, year 0
    EXPECT_EQ(entry.writeTime, 0);
    EXPECT_EQ(entry.creationDate, 0);
}

TEST(DirEntry, RecordLayoutIsLittleEndian) {
    DirEntry entry;
    entry.Clear();
    // Gives (21 << 9) | (2 << 5) | 21 = 0x2A55, so the record holds 0x55 before 0x2A.
    entry.writeDate = MakeFatDate(2001, 2, 21);
    entry.writeTime = MakeFatTime(15, 34, 0);
    entry.size = 0x01020304;
    entry.allocatedSize = 0x01020304;
    entry.attributes = 0x0010;
    entry.SetName("Program Files");
    auto record = entry.ToRecord();
    // 23 bytes come before the name, followed by 256 for the longest name and its final NUL. The
    // length does not depend on the name.
    ASSERT_EQ(record.size(), 279u);
    EXPECT_EQ(record[8], entry.writeDate & 0xFF);
    EXPECT_EQ(record[9], entry.writeDate >> 8);
    EXPECT_EQ(record[12], 0x04);
    EXPECT_EQ(record[15], 0x01);
    EXPECT_EQ(record[16], 0x04);
    EXPECT_EQ(record[20], 0x10);
    EXPECT_EQ(record[22], 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[23])), "Program Files");
    DirEntry back;
    ASSERT_TRUE(DirEntry::FromRecord(record.data(), back));
    EXPECT_EQ(back.Name(), "Program Files");
    EXPECT_EQ(back.writeTime, entry.writeTime);
    EXPECT_EQ(back.size, entry.size);
}

TEST(DirEntry, SizeOver4GBClampsInTheRecord) {
    DirEntry entry;
    // This is 0x140000000. Plain truncation would leave 0x40000000, with 0x00 in byte 12 and 0x40
    // in byte 15, which the checks below would catch. The entry itself keeps the full size.
    entry.size = 5368709120ull;
    auto record = entry.ToRecord();
    EXPECT_EQ(record[12], 0xFF);
    EXPECT_EQ(record[15], 0xFF);
    EXPECT_EQ(entry.size, 5368709120ull);
}

TEST(DirEntry, NameIsCutAt255) {
    DirEntry entry;
    // SetName answers false but still stores the first 255 characters, so a caller that ignores
    // the answer gets a shortened name.
    EXPECT_FALSE(entry.SetName(std::string(300, 'x')));
    EXPECT_EQ(entry.nameLength, 255);
    EXPECT_EQ(entry.name[255], '\0');
    auto record = entry.ToRecord();
    EXPECT_EQ(record[23 + 255], 0);
}

TEST(DirEntry, FatDateAndTimeClamp) {
    struct {
        int year, month, day;
        int wantYear, wantMonth, wantDay;
    } cases[] = {
        {1970, 1, 1, 1980, 1, 1}, {2200, 12, 31, 2107, 12, 31}, {2024, 0, 0, 2024, 1, 1}, {2024, 13, 40, 2024, 12, 31},
    };
    // The year has 7 bits counted from 1980, hence the range 1980 to 2107. Month and day are
    // pulled to the nearest end of their ranges, so month 0 becomes 1 and day 40 becomes 31.
    for (auto& c : cases) {
        uint16_t d = MakeFatDate(c.year, c.month, c.day);
        EXPECT_EQ(FatYear(d), c.wantYear);
        EXPECT_EQ(FatMonth(d), c.wantMonth);
        EXPECT_EQ(FatDay(d), c.wantDay);
    }
    // Seconds are stored in steps of two: 59 becomes 29 steps and reads back as 58.
    uint16_t t = MakeFatTime(25, 70, 59);
    EXPECT_EQ(FatHours(t), 23);
    EXPECT_EQ(FatMinutes(t), 59);
    EXPECT_EQ(FatSeconds(t), 58);
}

TEST(DirEntry, FatTimeToUnixTimeIsLocalTime) {
    // The seconds are even, so they survive the two-second steps. Converting back with localtime_r
    // lets the test hold in other time zones too; tm_year counts from 1900 and tm_mon from 0.
    int64_t t = FatToUnixTime(MakeFatDate(2001, 2, 21), MakeFatTime(15, 34, 10));
    std::time_t tt = std::time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    EXPECT_EQ(local.tm_year, 101);
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 21);
    EXPECT_EQ(local.tm_hour, 15);
    EXPECT_EQ(local.tm_min, 34);
    EXPECT_EQ(local.tm_sec, 10);
}
