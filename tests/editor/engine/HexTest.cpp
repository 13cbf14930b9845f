// Hex view navigation.
#include <gtest/gtest.h>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/HexNavigation.h"

namespace {

// Resetting the view also wipes the slot number the base class had set, so it is written again.
// The client height is set before SizeHexView, which derives the rows from it: 5 rows of 14 give
// 70.
struct HexWorld : EngineWorld {
    explicit HexWorld(const std::string& text, LONG rows) {
        Load(text);
        main.HexViews[0] = &hex;
        hex = HexView{};
        hex.mWnd = slot;
        window.ClientCy = rows * view.CellCy;
        SizeHexView(&hex);
    }
};

TEST(Hex, SizeHexViewEntersHexModeWithRowsFromTheClient) {
    HexWorld w(std::string(100, 'x'), 5);
    EXPECT_EQ(w.cursor.Hexedit, 1);
    EXPECT_EQ(w.hex.Rows, 5);
    // The same sizing call leaves hex mode once the view is closing.
    w.hex.Closing = 1;
    SizeHexView(&w.hex);
    EXPECT_EQ(w.cursor.Hexedit, 0);
    EXPECT_TRUE(w.services.Saw("PlaceEditWindow"));
}

TEST(Hex, GoingToTheEndShowsTheEndRowLast) {
    HexWorld w(std::string(100, 'x'), 5);
    EXPECT_TRUE(HexGoToTextEnd(&w.hex, 1));
    EXPECT_EQ(w.cursor.CursorOffset, 100);
    // A row holds 16 bytes, so offset 100 lies in row 6. With five rows shown, the top is row 2,
    // and 2 * 16 = 32.
    EXPECT_EQ(w.hex.TopOffset, 32);
}

TEST(Hex, RowAndByteStepsAtTheEnds) {
    HexWorld w(std::string(40, 'x'), 5);
    GoToOffset(&w.cursor, 40, 0, 0);
    // The next row would need offset 56, past the end at 40.
    EXPECT_FALSE(HexRowDown(&w.hex));
    EXPECT_EQ(w.cursor.CursorOffset, 40);
    // A step right at the end reports success although the cursor stays, unlike a step left at the
    // start.
    EXPECT_TRUE(HexCursorRight(&w.hex));
    EXPECT_EQ(w.cursor.CursorOffset, 40);
    GoToOffset(&w.cursor, 0, 0, 0);
    EXPECT_FALSE(HexCursorLeft(&w.hex));
    EXPECT_FALSE(HexRowUp(&w.hex));
    EXPECT_TRUE(HexRowDown(&w.hex));
    EXPECT_EQ(w.cursor.CursorOffset, 16);
}

TEST(Hex, StepsOverLineFeedsKeepTheLine) {
    HexWorld w("ab\ncd\r\nef", 5);
    for (int i = 0; i < 3; ++i) HexCursorRight(&w.hex);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.LineStart, 3);
    for (int i = 0; i < 4; ++i) HexCursorRight(&w.hex);
    EXPECT_EQ(w.cursor.CursorLine, 3);
    HexCursorLeft(&w.hex);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    HexRowDown(&w.hex);   // no: text ends in this row
    EXPECT_EQ(w.cursor.CursorLine, 2);
}

TEST(Hex, ScrollIsHeldWithinTheText) {
    HexWorld w(std::string(1000, 'x'), 5);
    HexScroll(&w.hex, 1000, 0);
    // 62 - 5 + 2 = 59, so the top is 944; rows 59 to 63 show one row beyond the last.
    EXPECT_EQ(w.hex.TopOffset, (1000 / 16 - 5 + 2) * 16);
    HexScroll(&w.hex, -1000, 0);
    EXPECT_EQ(w.hex.TopOffset, 0);
}

TEST(Hex, InsertionBeforeTheTopKeepsItOnARowStart) {
    HexWorld w(std::string(1000, 'x'), 5);
    w.hex.TopOffset = 160;
    InsertText(&w.cursor, 10, "abc", 3, 1, 0);
    // 163 rounds down to 160; the next insertion gives 180, which rounds down to 176.
    EXPECT_EQ(w.hex.TopOffset, 160);
    InsertText(&w.cursor, 10, std::string(20, 'y').data(), 20, 1, 0);
    EXPECT_EQ(w.hex.TopOffset, 176);
    DeleteText(&w.cursor, 0, 50, 1, 0);
    EXPECT_EQ(w.hex.TopOffset, 112);   // (176 - 50) rounded down
}

TEST(Hex, CursorDownScrollsWhenTheCursorLeavesTheWindow) {
    HexWorld w(std::string(1000, 'x'), 5);
    HexCursorDown(&w.hex, 7);
    EXPECT_EQ(w.cursor.CursorOffset, 112);
    // Row 7 becomes the last of five, so the top is row 3. A page up then takes five rows: 112 -
    // 80 = 32.
    EXPECT_EQ(w.hex.TopOffset / 16, 7 - 5 + 1);
    HexPageUp(&w.hex);
    EXPECT_EQ(w.cursor.CursorOffset, 32);
}

TEST(Hex, MissingBufferRefusesEveryMove) {
    HexWorld w("abc", 5);
    // No buffer is set up in this slot.
    w.cursor.eBuf = 20;
    EXPECT_FALSE(HexCursorRight(&w.hex));
    EXPECT_FALSE(HexScroll(&w.hex, 1, 0));
    EXPECT_FALSE(HexGoToTextStart(&w.hex, 0));
}

} // namespace
