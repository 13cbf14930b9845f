/*
 * Checks how FillFindBuffer packs the entries of a directory into a caller's buffer. A Search sets
 * up a host, a listing and a directory with a pattern; the fill walks that directory, and Names
 * decodes the bytes again for comparison. The directory keeps its read position between fills, so
 * repeated calls continue one search. The tests cover filters, full buffers, saved positions and
 * the information levels.
 */
#include "ftpfs/listing/FindBuffer.h"

#include "tests/ftpfs/listing/FakeListingHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace skiffd;

namespace {

// One directory and three files. "b.TXT.txt" has a second dot and mixed case, which tests the
// match against "*.txt".
const char kListing[] =
    "drwxr-xr-x 2 a b 512 Jan 16 2000 docs\r\n"
    "-rw-r--r-- 1 a b 10 Jan 16 2000 a.txt\r\n"
    "-rw-r--r-- 1 a b 20 Jan 16 2000 b.TXT.txt\r\n"
    "-rw-r--r-- 1 a b 30 Jan 16 2000 c.bin\r\n";

// Names in a buffer written without positions at level 1.
std::vector<std::string> Names(const uint8_t* buffer, uint32_t count, bool positions, uint32_t level) {
    std::vector<std::string> names;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // An entry is an optional 4-byte position, 22 fixed bytes, 4 more from level 2 on, a
        // length byte, the name and a NUL. The length byte leaves out the NUL, hence the extra 1
        // when stepping on.
        if (positions) at += 4;
        at += 22;
        if (level >= 2) at += 4;
        uint8_t len = buffer[at++];
        names.emplace_back(reinterpret_cast<const char*>(buffer + at), len);
        EXPECT_EQ(buffer[at + len], 0);
        at += len + 1;
    }
    return names;
}

struct Search {
    FakeListingHost host;
    // The comma expression sets the listing before the directory is made from it. The host is
    // declared first so that it outlives the directory.
    ItemPtr<FtpDirectory> dirPtr{(host.SetListing("/d/", kListing), MakeFtpDirectory(host, "/d/", false))};
    FtpDirectory& dir = *dirPtr;
    explicit Search(const char* pattern) { dir.pattern = pattern; }
};

TEST(FindBuffer, AllEntriesWithDots) {
    Search s("*");
    uint8_t buffer[4096];
    uint32_t count = 0;
    EXPECT_EQ(FillFindBuffer(s.dir, 0x0037, buffer, sizeof buffer, 100, 1, false, count), 0u);
    EXPECT_EQ(Names(buffer, count, false, 1),
              (std::vector<std::string>{".", "..", "docs", "a.txt", "b.TXT.txt", "c.bin"}));
}

TEST(FindBuffer, PatternAndDirectoryOnlySearch) {
    Search s("*.txt");
    uint8_t buffer[4096];
    uint32_t count = 0;
    EXPECT_EQ(FillFindBuffer(s.dir, 0x0037, buffer, sizeof buffer, 100, 1, false, count), 0u);
    EXPECT_EQ(Names(buffer, count, false, 1), (std::vector<std::string>{"a.txt", "b.TXT.txt"}));

    Search dirs("*");
    // The high byte 0x10 requires the directory bit, so the three files drop out. The search above
    // has a high byte of 0 and requires nothing.
    EXPECT_EQ(FillFindBuffer(dirs.dir, 0x1010, buffer, sizeof buffer, 100, 1, false, count), 0u);
    EXPECT_EQ(Names(buffer, count, false, 1), (std::vector<std::string>{".", "..", "docs"}));
}

TEST(FindBuffer, EmptyPatternAnswersNoMoreFiles) {
    Search s("");
    uint8_t buffer[512];
    // Starts at 7 so that the check below proves the count is reset when nothing is found.
    uint32_t count = 7;
    EXPECT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 10, 1, false, count), 18u);
    EXPECT_EQ(count, 0u);
}

TEST(FindBuffer, TinyBufferOverflowsAtOnce) {
    Search s("*");
    // One byte short of the 22 fixed bytes, so not even the first entry can fit.
    uint8_t buffer[21];
    uint32_t count = 0;
    EXPECT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 10, 1, false, count), 111u);
    EXPECT_EQ(count, 0u);
}

TEST(FindBuffer, FullBufferKeepsTheEntryForTheNextRequest) {
    Search s("*.txt");
    // One entry "a.txt" takes 22 + 1 + 6 = 29 bytes; room for one and a half.
    uint8_t buffer[45];
    uint32_t count = 0;
    // After "a.txt" 16 bytes are left, but "b.TXT.txt" needs 22 + 1 + 10 = 33. One entry was
    // written, so the answer is still 0, and the entry that did not fit must not be lost from the
    // search.
    EXPECT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 10, 1, false, count), 0u);
    EXPECT_EQ(Names(buffer, count, false, 1), (std::vector<std::string>{"a.txt"}));
    uint8_t more[256];
    EXPECT_EQ(FillFindBuffer(s.dir, 0, more, sizeof more, 10, 1, false, count), 0u);
    EXPECT_EQ(Names(more, count, false, 1), (std::vector<std::string>{"b.TXT.txt"}));
    // 18 comes only now that no matching entry is left.
    EXPECT_EQ(FillFindBuffer(s.dir, 0, more, sizeof more, 10, 1, false, count), 18u);
}

TEST(FindBuffer, PositionsLetASearchContinueFromAnEntry) {
    Search s("*");
    uint8_t buffer[4096];
    uint32_t count = 0;
    ASSERT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 100, 1, true, count), 0u);
    auto names = Names(buffer, count, true, 1);
    ASSERT_EQ(names.size(), 6u);
    // The position in front of "docs" (third entry).
    size_t at = 0;
    // Skips "." with 4 + 22 + 1 + 1 + 1 = 29 bytes and ".." with 30, so "docs" begins at 59.
    for (int i = 0; i < 2; ++i) at += 4 + 22 + 1 + buffer[at + 4 + 22] + 1;
    // The top byte is widened to uint32_t before the shift, as a value of 0x80 or more would reach
    // the sign bit of an int.
    uint32_t position = buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16 | uint32_t(buffer[at + 3]) << 24;
    // The position stored with an entry continues after it, so "docs" itself is not returned
    // again.
    s.dir.SetReadPosition(position);
    ASSERT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 100, 1, true, count), 0u);
    EXPECT_EQ(Names(buffer, count, true, 1), (std::vector<std::string>{"a.txt", "b.TXT.txt", "c.bin"}));
}

TEST(FindBuffer, LevelsTwoAndThreeCarryTheEaField) {
    for (uint32_t level : {2u, 3u}) {
        Search s("c.bin");
        uint8_t buffer[256];
        uint32_t count = 0;
        ASSERT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 1, level, false, count), 0u);
        ASSERT_EQ(count, 1u);
        // Reads the low two bytes of the 4-byte field that follows the fixed part. The count limit
        // of 1 ends the fill after a single entry.
        uint32_t ea = buffer[22] | buffer[23] << 8;
        EXPECT_EQ(ea, level == 3 ? 4u : 0u);
        EXPECT_EQ(Names(buffer, count, false, level), (std::vector<std::string>{"c.bin"}));
        EXPECT_EQ(buffer[12], 30);  // size
    }
    Search s("*");
    uint8_t buffer[256];
    uint32_t count = 0;
    EXPECT_EQ(FillFindBuffer(s.dir, 0, buffer, sizeof buffer, 1, 4, false, count), 50u);
}

// An attribute word of 0 lets a directory through, so it filters nothing. Otherwise the low byte
// says which attributes are allowed and the high byte which must be present: 0x1037 refuses 0x20,
// which lacks 0x10, and accepts 0x30.
TEST(FindBuffer, AttributeRules) {
    EXPECT_TRUE(AttributesMatch(0x10, 0));
    EXPECT_TRUE(AttributesMatch(0x10, 0x0037));
    EXPECT_FALSE(AttributesMatch(0x10, 0x0027));     // directory not allowed
    EXPECT_FALSE(AttributesMatch(0x20, 0x1037));     // directory required
    EXPECT_TRUE(AttributesMatch(0x30, 0x1037));
}

}  // namespace
