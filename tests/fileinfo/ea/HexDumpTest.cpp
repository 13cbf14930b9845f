// The hex dump's rows and the mapping between bytes and dump positions.
#include "fileinfo/ea/HexDump.h"
#include <gtest/gtest.h>
#include <vector>

using namespace tw::ea;

namespace {

// Checks the text of a hex dump and the arithmetic that ties a byte to its place in it. FormatDump
// gives the whole dump as a string, WriteDump fills a block of fixed size, and CursorPosition and
// CursorAt convert between byte offsets and character positions. They share one row layout: 8
// characters of offset, 16 * 3 of hex, 2 blanks, 16 of text and a newline, 75 in all, with the
// text starting at 58.
struct DumpCase {
    size_t length;
    size_t rows;
    const char* lastRowStart;  // the last row's first 8 characters
};

TEST(HexDump, RowsOf75CharactersForEveryLength) {
    std::vector<BYTE> data(40);
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(0x41 + i);
    // The number of rows is length / 16 + 1, so 16 bytes give a second row with an offset and no
    // data.
    const DumpCase cases[] = {{0, 1, "0000:   "}, {5, 1, "0000:   "}, {16, 2, "0010:   "}, {17, 2, "0010:   "}};
    for (const DumpCase& c : cases) {
        std::string dump = FormatDump(data.data(), c.length);
        // The size must be right before the rows are indexed below.
        ASSERT_EQ(dump.size(), c.rows * 75) << c.length;
        for (size_t r = 0; r < c.rows; ++r) EXPECT_EQ(dump[r * 75 + 74], '\n') << c.length;
        EXPECT_EQ(dump.substr((c.rows - 1) * 75, 8), c.lastRowStart) << c.length;
    }
    EXPECT_EQ(FormatDump(data.data(), 0), "0000:   " + std::string(48, ' ') + "  " + std::string(16, ' ') + "\n");
    std::string five = FormatDump(data.data(), 5);
    EXPECT_EQ(five.substr(8, 15), "41 42 43 44 45 ");
    // The 11 missing bytes leave 11 * 3 = 33 blanks, which keeps the text column at 58.
    EXPECT_EQ(five.substr(23, 33), std::string(33, ' '));
    EXPECT_EQ(five.substr(58, 16), "ABCDE           ");
    std::string sixteen = FormatDump(data.data(), 16);
    EXPECT_EQ(sixteen.substr(75), "0010:   " + std::string(66, ' ') + "\n");  // blanks behind its offset
}

TEST(HexDump, CharactersOfAFreshDump) {
    const BYTE bytes[] = {0x41, 0x0A, 0x9B, 0x20, 0x7F, 0x00};
    std::string dump = FormatDump(bytes, sizeof bytes);
    EXPECT_EQ(dump.substr(8, 18), "41 0A 9B 20 7F 00 ");
    // 0x0A, 0x9B and 0x00 show as dots, while the blank and 0x7F stand for themselves.
    EXPECT_EQ(dump.substr(58, 6), "A.. \x7F.");
}

TEST(HexDump, OffsetsAndPositionsMapBothWays) {
    EXPECT_EQ(CursorPosition({0, false, false}), 8u);
    EXPECT_EQ(CursorPosition({0, false, true}), 9u);
    // Byte 17 is byte 1 of row 1: one row of 75, the 8 offset characters and one hex cell of 3, so
    // 86.
    EXPECT_EQ(CursorPosition({17, false, false}), 75u + 8 + 3);
    EXPECT_EQ(CursorPosition({17, true, false}), 75u + 58 + 1);
    // A click on the blank behind a byte's digits: its first digit.
    DumpCursor c = CursorAt(8 + 3 * 2 + 2, {});
    EXPECT_EQ(c.offset, 2u);
    EXPECT_FALSE(c.inText);
    EXPECT_FALSE(c.secondDigit);
    c = CursorAt(8 + 3 * 2 + 1, {});
    EXPECT_EQ(c.offset, 2u);
    EXPECT_TRUE(c.secondDigit);
    // The offset columns: the row's first byte, the column state kept.
    c = CursorAt(75 + 3, {5, true, false});
    EXPECT_EQ(c.offset, 16u);
    EXPECT_TRUE(c.inText);
    c = CursorAt(2 * 75 + 58 + 4, {});
    EXPECT_EQ(c.offset, 36u);
    EXPECT_TRUE(c.inText);
    // 15 and 16 lie on either side of a row's end; 65534 is byte 14 of row 4095, whose position no
    // longer fits 16 bits.
    for (ULONG offset : {0u, 1u, 15u, 16u, 300u, 65534u})
        for (bool text : {false, true})
            for (bool second : {false, true}) {
                // The text column has one character per byte, so a second digit there has no
                // position to come back from.
                if (text && second) continue;
                DumpCursor in{offset, text, second};
                DumpCursor out = CursorAt(CursorPosition(in), {});
                EXPECT_EQ(out.offset, offset);
                EXPECT_EQ(out.inText, text);
                EXPECT_EQ(out.secondDigit, second);
            }
}

TEST(HexDump, ABlockTooSmallKeepsTheRowsThatFit) {
    std::vector<BYTE> data(64, 0x55);
    std::string out(200, '#');
    bool complete = true;
    // 64 bytes need 5 rows, 375 characters. The block of 200 holds two whole rows, so 150 are
    // written and the 50 behind them keep their filler.
    EXPECT_EQ(WriteDump(data.data(), data.size(), out.data(), out.size(), &complete), 150u);
    EXPECT_FALSE(complete);
    EXPECT_EQ(out[149], '\n');
    EXPECT_EQ(out[150], '#');
}

}  // namespace
