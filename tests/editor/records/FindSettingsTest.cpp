// The stored "FindSettings" record: its bytes, defaults, round trip and
// what a damaged record reads as.
#include <gtest/gtest.h>
#include <cstring>
#include "editor/records/FindSettings.h"

namespace {

// Puts the value together byte by byte, so the result does not depend on the machine's byte order.
// The top byte is widened to unsigned first, because shifting it into the sign bit of an int would
// not be portable.
int32_t Word(const uint8_t* bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
}

TEST(FindSettingsRecord, DefaultsSitAtTheirOffsetsLittleEndian) {
    uint8_t bytes[kFindSettingsSize];
    EncodeFindSettings(FindSettings{}, bytes);
    EXPECT_EQ(Word(bytes, 0), 1) << "case sensitive";
    EXPECT_EQ(Word(bytes, 4), 0);
    EXPECT_EQ(Word(bytes, 16), 1) << "the reserved word";
    EXPECT_EQ(bytes[24], 1) << "forward";
    EXPECT_EQ(bytes[25], 2) << "file";
    EXPECT_EQ(bytes[26], 1) << "from the cursor";
    // Bytes 40 to 199 must be written and not skipped: the array starts uninitialised, so an
    // untouched byte could hold anything.
    for (size_t at = 40; at < 200; ++at) ASSERT_EQ(bytes[at], 0) << "pointer words are written as zero";
    FindSettings s;
    s.FindEntry = 19;
    // Four different bytes show the order: the lowest, 0x44, comes first at 200 and the highest,
    // 0x11, last at 203.
    s.FoundAllCount = 0x11223344;
    s.AddToCollector = 1;
    EncodeFindSettings(s, bytes);
    EXPECT_EQ(bytes[32], 19);
    EXPECT_EQ(bytes[200], 0x44);
    EXPECT_EQ(bytes[203], 0x11);
    EXPECT_EQ(Word(bytes, 208), 1);
}

TEST(FindSettingsRecord, EveryFieldRoundTrips) {
    FindSettings s;
    s.CaseSensitive = 0;
    s.WholeWords = 1;
    s.FindAll = 1;
    s.ReplaceAll = 1;
    s.Confirmed = 1;
    s.Direction = kSearchBackward;
    s.Scope = kScopeAllBuffers;
    s.Origin = kOriginFullScope;
    s.FindEntry = 7;
    s.ReplaceEntry = 19;
    s.FoundAllCount = 12345;
    // AddToCollector stays off here, because a record with both switches on does not read back
    // unchanged.
    s.ClearAndFill = 1;
    uint8_t bytes[kFindSettingsSize];
    EncodeFindSettings(s, bytes);
    FindSettings back = DecodeFindSettings(bytes);
    // Compares the whole structure, so a field added to it but forgotten in the encoder or decoder
    // shows up once it is given a value above.
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

TEST(FindSettingsRecord, ValuesOutOfRangeReadAsTheirDefaults) {
    uint8_t bytes[kFindSettingsSize];
    // Turns every word into 0xA5A5A5A5, which is negative as a signed number, and every single
    // byte into 165. No field accepts either.
    std::memset(bytes, 0xA5, sizeof bytes);
    FindSettings s = DecodeFindSettings(bytes);
    const FindSettings d;
    EXPECT_EQ(s.CaseSensitive, d.CaseSensitive);
    EXPECT_EQ(s.WholeWords, d.WholeWords);
    EXPECT_EQ(s.Confirmed, 0);
    EXPECT_EQ(s.Direction, kSearchForward);
    EXPECT_EQ(s.Scope, kScopeFile);
    EXPECT_EQ(s.Origin, kOriginCursor);
    EXPECT_EQ(s.FindEntry, 0);
    EXPECT_EQ(s.ReplaceEntry, 0);
    EXPECT_EQ(s.FoundAllCount, 0);
    EXPECT_EQ(s.ClearAndFill, 0);
    // Both Collector switches on: the dialogs never leave it so.
    EncodeFindSettings(FindSettings{}, bytes);
    // Byte 204 belongs to ClearAndFill and 208 to AddToCollector. When both are set the first one
    // wins. Valid history entries run from 0 to 19, so 20 falls back to 0.
    bytes[204] = bytes[208] = 1;
    bytes[32] = 20;   // entry 20 does not exist
    s = DecodeFindSettings(bytes);
    EXPECT_EQ(s.ClearAndFill, 1);
    EXPECT_EQ(s.AddToCollector, 0);
    EXPECT_EQ(s.FindEntry, 0);
}

TEST(FindSettingsRecord, RowsWithoutATerminatorAreCut) {
    HistoryRows rows;
    // Fills the rows without a single zero byte. Cutting must place the terminator at index 127,
    // which leaves 127 characters in each row.
    std::memset(rows, 'r', sizeof rows);
    TerminateHistoryRows(rows);
    for (const auto& row : rows) EXPECT_EQ(std::strlen(row), 127u);
}

} // namespace
