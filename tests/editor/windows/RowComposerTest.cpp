// Row composition: the characters of text rows (tabs, visible marks, line
// ends, window wrap, long lines) and hex rows, and the colour bytes of the
// block, found text, marked lines, cursor mark and margin area.
#include "tests/editor/windows/PaintWorld.h"

namespace {

using Rows = std::vector<std::string>;

// Composes rows of small texts and compares their characters, colour letters and next offsets with
// expected values. The parameterised tests build a PaintWorld, load the text, run the case's setup
// and then walk down the rows, each starting at the offset the row before it returned. Setup has
// to come after Load, which resets the cursor and supplies the text Block counts columns and lines
// in. The hex tests take the same path with the cursor's Hexedit flag set, and the last test feeds
// extreme settings through it.
struct TextCase {
    const char* name;
    std::string text;
    void (*setup)(PaintWorld&);
    Rows expected;
};

// For cases that run with the settings PaintWorld starts with: tab size 8, MaxLineLen 4096 and no
// visible marks.
void Nothing(PaintWorld&) {}

// Lets a failing case print its name instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class TextRows : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRows, ComposeAsTheLineShows) {
    PaintWorld w;
    w.Load(GetParam().text);
    GetParam().setup(w);
    // As many rows are composed as the case expects, so a case that checks blank rows after the
    // text has to list them.
    EXPECT_EQ(w.Rows(LONG(GetParam().expected.size())), GetParam().expected);
}

// The explicit length keeps the NUL and the c after it; built from the literal alone the string
// would end at "a b".
const std::string kNul("a b\0c", 5);

// Tabs run to the next multiple of the tab size: in "a\tb" the tab fills cells 1 to 7 and b stands
// in cell 8. A continued row holds MaxLineLen - 1 characters of the text, 9 for a limit of 10.
// That limit counts characters and not cells: "12345678\t" is 9 characters, so its tab still
// expands to cell 15 and X starts the next row.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRows,
    ::testing::Values(
        TextCase{"TabToNextMultiple", "a\tb", Nothing, {"a       b"}},
        TextCase{"TabAtMultipleFillsWholeTab", "12345678\tx", Nothing, {"12345678        x"}},
        TextCase{"TabSizeFour", "a\tb\tc", [](PaintWorld&) { Settings().TabSize = 4; }, {"a   b   c"}},
        TextCase{"VisibleTabShowsNineInItsFirstCell", "a\tb", [](PaintWorld& w) { w.settings.ShowTabs = 1; },
                 {"a\x09      b"}},
        TextCase{"BlankAndNulAreBlanks", kNul, Nothing, {"a b c"}},
        TextCase{"VisibleSpacesShow250", kNul, [](PaintWorld& w) { w.settings.ShowSpaces = 1; }, {"a\xFA" "b\xFA" "c"}},
        TextCase{"LineFeedsEndRows", "ab\ncd", Nothing, {"ab", "cd"}},
        TextCase{"CarriageReturnBeforeLineFeedHidden", "ab\r\ncd\r\n", Nothing, {"ab", "cd", " "}},
        TextCase{"VisibleLineEndsShowBoth", "ab\r\ncd", [](PaintWorld& w) { w.settings.ShowLineEnds = 1; },
                 {"ab\r\n", "cd"}},
        TextCase{"LoneCarriageReturnIsACharacter", "a\rb", Nothing, {"a\rb"}},
        TextCase{"EmptyLinesAreOneBlank", "\n\nx", Nothing, {" ", " ", "x"}},
        TextCase{"RowsBeyondTheTextAreBlank", "x", Nothing, {"x", " ", " "}},
        TextCase{"LongLineContinuesOnNextRow", "123456789ABC\nz", [](PaintWorld&) { Settings().MaxLineLen = 10; },
                 {"123456789", "ABC", "z"}},
        TextCase{"TabAtTheLimitExpandsInItsRow", "12345678\tX", [](PaintWorld&) { Settings().MaxLineLen = 10; },
                 {"12345678        ", "X"}},
        TextCase{"WindowWrapSlicesFixedRows", "ab\ncdefgh",
                 [](PaintWorld& w) {
                     // With window wrap a line feed takes a cell like any character and does not
                     // end the row: "ab\nc" is one slice of 4.
                     w.buffer->WndWrap = 1;
                     w.view.Cols = 4;
                 },
                 {"ab\nc", "defg", "h"}},
        TextCase{"WindowWrapShowsNulAsBlank", std::string("a\0b\0", 4),
                 [](PaintWorld& w) {
                     w.buffer->WndWrap = 1;
                     w.view.Cols = 2;
                 },
                 {"a ", "b "}},
        TextCase{"VisibleBlockLineEndsOnlyInsideTheBlock", "ab\ncd\nef",
                 [](PaintWorld& w) {
                     w.settings.BlockShowLineEnds = 1;
                     // Offsets 1 to 3 are in the block, so the line feed at 2 is shown and the one
                     // at 5 is not.
                     w.Block(1, 4);
                 },
                 {"ab\n", "cd", "ef"}},
        TextCase{"VisibleBlockLineEndsInColumnModeOnlyStrictlyInside", "ab\ncdef\ngh",
                 [](PaintWorld& w) {
                     w.settings.BlockShowLineEnds = 1;
                     EditOptionsAt(0).ColumnBlocking = 1;
                     // Columns 2 to 4: the line feed of "ab" at column 3 is inside,
                     // the one of "cdef" at column 5 is not.
                     w.cursor.BlockBegin = {2, 1, 1};
                     // Set by hand because column 4 lies past the end of "gh"; the offset is the
                     // text end, 10, for which Block would work out column 3.
                     w.cursor.BlockEnd = {4, 3, 10};
                 },
                 {"ab\n", "cdef", "gh"}},
        TextCase{"VisibleBlockTabsOnlyInsideTheBlock", "a\tb\tc",
                 [](PaintWorld& w) {
                     w.settings.BlockShowTabs = 1;
                     // The block holds offsets 0 and 1: the tab at 1 is marked, the one at 3
                     // expands to blanks.
                     w.Block(0, 2);
                 },
                 {"a\x09      b       c"}},
        TextCase{"VisibleBlockSpacesOnlyInsideTheBlock", "a b c",
                 [](PaintWorld& w) {
                     w.settings.BlockShowSpaces = 1;
                     // The blank at offset 1 is inside, the one at 3 outside. The expected literal
                     // is split after \xFA because a following b would be read as another hex
                     // digit.
                     w.Block(0, 2);
                 },
                 {"a\xFA" "b c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRowOffsets, NextRowStartsAfterTheLineEnd) {
    PaintWorld w;
    w.Load("ab\r\ncd\nef");
    ComposedText first = w.Compose(0);
    EXPECT_TRUE(first.lineEnd);
    // The carriage return at 2 and the line feed at 3 are both passed over, although neither is in
    // the row's text.
    EXPECT_EQ(first.next, 4);
    ComposedText second = w.Compose(4);
    EXPECT_EQ(second.next, 7);
    ComposedText last = w.Compose(7);
    EXPECT_FALSE(last.lineEnd);
    EXPECT_EQ(last.next, 10);  // the text end + 1: the rows after it are blank
}

TEST(TextRowOffsets, LineOfMaxLineLenMinusOneContinues) {
    PaintWorld w;
    // Has to follow the construction of w, whose constructor replaces the settings.
    Settings().MaxLineLen = 8;
    w.Load("1234567\nx");
    ComposedText first = w.Compose(0);
    // Seven characters fill the row at a limit of 8, so the line feed at offset 7 is left over and
    // makes a blank row of its own.
    EXPECT_EQ(first.text, "1234567");
    EXPECT_FALSE(first.lineEnd);
    EXPECT_EQ(first.next, 7);  // the line feed starts the next row
    ComposedText second = w.Compose(7);
    EXPECT_EQ(second.text, " ");
    EXPECT_EQ(second.next, 8);
}

struct ColourCase {
    const char* name;
    std::string text;
    void (*setup)(PaintWorld&);
    Rows expected;  // colour letters of the first rows, first 12 columns
};
std::ostream& operator<<(std::ostream& os, const ColourCase& c) { return os << c.name; }

class RowColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RowColours, ColourBytesOfTheRow) {
    PaintWorld w;
    w.Load(GetParam().text);
    GetParam().setup(w);
    LONG offset = 0;
    Rows got;
    for (size_t r = 0; r < GetParam().expected.size(); ++r) {
        // The screen row is passed along with the offset, counted from 1.
        ComposedText c = w.Compose(offset, LONG(r) + 1);
        // Compose returns 48 letters; the expected strings are compared with the first 12, so they
        // must be exactly that long.
        got.push_back(c.colours.substr(0, 12));
        offset = c.next;
    }
    EXPECT_EQ(got, GetParam().expected);
}

// Block ends are exclusive: Block(2, 5) colours cells 2, 3 and 4. A block that goes on past a line
// end colours the rest of that row too, so Block(4, 8), which is "two" with its line feed, fills
// the second row and leaves the third alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowColours,
    ::testing::Values(
        ColourCase{"NormalText", "abc", Nothing, {"nnnnnnnnnnnn"}},
        ColourCase{"StreamBlockInsideALine", "0123456789", [](PaintWorld& w) { w.Block(2, 5); }, {"nnbbbnnnnnnn"}},
        ColourCase{"BlockGoingOnIsColouredToTheRowEnd", "abc\ndef", [](PaintWorld& w) { w.Block(1, 6); },
                   {"nbbbbbbbbbbb", "bbnnnnnnnnnn"}},
        ColourCase{"BlockEndingAtTheTextEndIsColouredToItsEnd", "abc\ndef", [](PaintWorld& w) { w.Block(1, 7); },
                   {"nbbbbbbbbbbb", "bbbnnnnnnnnn"}},
        ColourCase{"LineBlockColoursWholeRows", "one\ntwo\nthree", [](PaintWorld& w) { w.Block(4, 8); },
                   {"nnnnnnnnnnnn", "bbbbbbbbbbbb", "nnnnnnnnnnnn"}},
        ColourCase{"WindowWrapBlockFillsItsSlices", "abcdefghij",
                   [](PaintWorld& w) {
                       w.buffer->WndWrap = 1;
                       w.view.Cols = 4;
                       // The block covers c to g. In the first slice it goes on into the next one,
                       // yet the fifth cell stays normal, because the fill stops at the slice's 4
                       // columns.
                       w.Block(2, 7);
                   },
                   // Slices of 4 columns; the view colours its 5 columns only.
                   {"nnbbn.......", "bbbnn.......", "nnnnn......."}},
        ColourCase{"HiddenBlockDrawnInNormalColours", "abc\ndef",
                   [](PaintWorld& w) {
                       w.Block(1, 6);
                       // The same block as in the case where it goes on over the line end; the
                       // flag alone takes its colour away.
                       w.cursor.BlockHidden = 1;
                   },
                   {"nnnnnnnnnnnn", "nnnnnnnnnnnn"}},
        ColourCase{"ColumnBlockOnEveryRowAlsoEmptyLines", "abcdef\n\nabcdef",
                   [](PaintWorld& w) {
                       EditOptionsAt(0).ColumnBlocking = 1;
                       w.cursor.BlockBegin = {2, 1, 1};
                       // The end column is exclusive, so columns 2 to 4 are coloured, also on the
                       // empty second line where no characters stand.
                       w.cursor.BlockEnd = {5, 3, 12};
                   },
                   {"nbbbnnnnnnnn", "nbbbnnnnnnnn", "nbbbnnnnnnnn"}},
        ColourCase{"ColumnBlockClampedToColumnOne", "abcdef",
                   [](PaintWorld& w) {
                       EditOptionsAt(0).ColumnBlocking = 1;
                       // Column 0 lies before the first column; the colour starts at column 1 and
                       // covers two cells, up to the exclusive end at 3.
                       w.cursor.BlockBegin = {0, 1, 0};
                       w.cursor.BlockEnd = {3, 1, 2};
                   },
                   {"bbnnnnnnnnnn"}},
        ColourCase{"FoundTextWhileItsFlagIsSet", "hello world!",
                   [](PaintWorld& w) {
                       // The length is a global shared by all windows; PaintWorld sets it to 0 on
                       // construction and destruction so that it does not reach the next test.
                       // Offset 6 with length 5 gives cells 6 to 10.
                       FoundTextLength = 5;
                       w.cursor.CursorOffset = 6;
                       w.cursor.FoundText = 1;
                   },
                   {"nnnnnnhhhhhn"}},
        ColourCase{"FoundTextAtTheTextEndToTheLastCharacter", "hello world",
                   [](PaintWorld& w) {
                       // The text has 11 characters, so the match ends exactly at the text end and
                       // cell 11 must stay normal.
                       FoundTextLength = 5;
                       w.cursor.CursorOffset = 6;
                       w.cursor.FoundText = 1;
                   },
                   {"nnnnnnhhhhhn"}},
        ColourCase{"FoundTextWithoutItsFlag", "hello world!",
                   [](PaintWorld& w) {
                       FoundTextLength = 5;
                       w.cursor.CursorOffset = 6;
                   },
                   {"nnnnnnnnnnnn"}},
        ColourCase{"MarkedLine", "one\ntwo\nthree",
                   [](PaintWorld& w) {
                       // The marks have to be allocated before one is written. A failed ASSERT
                       // leaves this lambda only, and the test body goes on to compose the rows.
                       ASSERT_TRUE(AllocLineTags(w.buffer.get()));
                       // Marks are indexed by line number counted from 1: index 2 colours the
                       // second row.
                       w.buffer->LineMarks[2] = 2;
                   },
                   {"nnnnnnnnnnnn", "hhhhhhhhhhhh", "nnnnnnnnnnnn"}},
        ColourCase{"CursorMark", "abcd",
                   [](PaintWorld& w) {
                       w.cursor.CursorMark = 1;
                       w.cursor.CursorOffset = 2;
                   },
                   {"nnhnnnnnnnnn"}},
        ColourCase{"CursorMarkAfterATabMarksTheTab", "x\ty",
                   [](PaintWorld& w) {
                       w.cursor.CursorMark = 1;
                       // Offset 2 is y in cell 8, but the mark appears in cell 1, the first cell
                       // of the tab before it.
                       w.cursor.CursorOffset = 2;
                   },
                   {"nhnnnnnnnnnn"}},
        ColourCase{"CursorMarkAfterATabInColumnOne", "\ty",
                   [](PaintWorld& w) {
                       w.cursor.CursorMark = 1;
                       // Here the tab before the cursor starts the line, and the mark stays on y
                       // in cell 8 instead of moving back to the tab.
                       w.cursor.CursorOffset = 1;
                   },
                   {"nnnnnnnnhnnn"}},
        ColourCase{"MarginAreaRightOfTheWrapColumn", "abcdefgh",
                   [](PaintWorld& w) {
                       w.buffer->WordWrap = 1;
                       // The margin area starts at the wrap column itself: column 5 is cell 4, so
                       // four normal cells come before it, and text further right is drawn in the
                       // margin colour.
                       w.buffer->WrapColumn = 5;
                   },
                   {"nnnnmmmmmmmm"}},
        ColourCase{"ReadOnlyViewWrapShowsTheMarginArea", "abcdefgh",
                   [](PaintWorld& w) {
                       // ViewWrap shows the margin area only together with ReadOnly; the case
                       // after this one leaves ReadOnly out and expects none.
                       w.buffer->ReadOnly = 1;
                       w.buffer->ViewWrap = 1;
                       w.buffer->WrapColumn = 7;
                   },
                   {"nnnnnnmmmmmm"}},
        ColourCase{"ViewWrapOfAnEditableBufferShowsNone", "abcdefgh",
                   [](PaintWorld& w) {
                       w.buffer->ViewWrap = 1;
                       w.buffer->WrapColumn = 5;
                   },
                   {"nnnnnnnnnnnn"}},
        ColourCase{"ReadOnlyViewWrapBlockEndsAtTheWrapPosition", "abcdefgh\nij",
                   [](PaintWorld& w) {
                       w.buffer->ReadOnly = 1;
                       w.buffer->ViewWrap = 1;
                       w.buffer->WrapColumn = 7;
                       // The block goes on into the second line, but its colour stops at cell 5
                       // and the margin colour takes over from cell 6. In the second row just i,
                       // offset 9, is in the block.
                       w.Block(1, 10);
                   },
                   {"nbbbbbmmmmmm", "bnnnnnmmmmmm"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowColoursClipboard, ClipboardViewShowsReversedColours) {
    PaintWorld w(kClipboardSlot);
    w.Load("abc");
    // Letter tests reversed before normal, so r comes out even if the context holds the same byte
    // for both.
    EXPECT_EQ(w.Compose(0).colours.substr(0, 12), "rrrrrrrrrrrr");
}

// ------------------------------------------------------------ hex rows

struct HexWorld : PaintWorld {
    void Load(const std::string& bytes) {
        PaintWorld::Load(bytes);
        // Set after the base Load, which resets the cursor. Compose picks the hex composer by this
        // flag, so loading through PaintWorld::Load would give text rows.
        cursor.Hexedit = 1;
    }
    HexWorld() {
        hex.TopOffset = 0;
        hex.Rows = 10;
        view.Cols = 80;
        // Keeps the client width in step with 80 columns of 8 pixels plus the left margin of 8.
        window.ClientCx = 8 + 80 * 8;
    }
};

TEST(HexRows, SixteenBytesWithOffsetDigitsAndCharacters) {
    HexWorld w;
    w.Load("ABCDEFGHIJKLMNOPQRST");
    ComposedText row = w.Compose(0);
    // Byte n of a row has its two digits at cell 11 + 3n and its character at cell 62 + n; the
    // cell numbers in the tests below follow from this.
    EXPECT_EQ(row.text, " 0000000   41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50    ABCDEFGHIJKLMNOP");
    EXPECT_EQ(row.text.size(), size_t(kHexRowLength));
    EXPECT_EQ(row.next, 16);
    // The offset column reversed, and the shadow of the cursor at byte 0.
    EXPECT_EQ(row.colours.substr(0, 15), "rrrrrrrrrnnhhnn");
}

TEST(HexRows, LastRowPadsBothPanes) {
    HexWorld w;
    w.Load("ABCDEFGHIJKLMNOPQRST");
    ComposedText row = w.Compose(16);
    // Four bytes end at cell 21; 40 blanks carry the row to cell 62, where the characters start,
    // and 12 more fill it to its full length.
    EXPECT_EQ(row.text, " 0000010   51 52 53 54" + std::string(40, ' ') + "QRST" + std::string(12, ' '));
    EXPECT_EQ(row.text.size(), size_t(kHexRowLength));
}

TEST(HexRows, ZeroByteIsABlankCharacter) {
    HexWorld w;
    w.Load(std::string("\0A", 2));
    ComposedText row = w.Compose(0);
    EXPECT_EQ(row.text.substr(11, 6), "00 41 ");
    // The zero byte keeps its digits 00 but shows a blank in the character pane.
    EXPECT_EQ(row.text.substr(62, 2), " A");
}

TEST(HexRows, RowsAtTheTextEndAreBlank) {
    HexWorld w;
    w.Load("");
    EXPECT_EQ(w.Compose(0).text, " ");
    // 32 bytes fill two rows exactly, so the row at offset 32 has no byte and shows no offset
    // digits either.
    w.Load(std::string(32, 'x'));
    EXPECT_EQ(w.Compose(32).text, " ");
}

struct HexCursorCase {
    const char* name;
    LONG cursor;
    SHORT pane;
    LONG cursorColumn;              // where the PM cursor stands
    std::vector<LONG> shadow;       // the cells in the highlight colours
};
std::ostream& operator<<(std::ostream& os, const HexCursorCase& c) { return os << c.name; }

class HexCursor : public ::testing::TestWithParam<HexCursorCase> {};

TEST_P(HexCursor, ShadowInThePaneWithoutTheCursor) {
    HexWorld w;
    std::string bytes;
    // The bytes differ from each other, so a digit or character taken from the wrong place is
    // noticed; the byte at offset n is 0x40 + n.
    for (int i = 0; i < 64; ++i) bytes += char(0x40 + i);
    w.Load(bytes);
    w.cursor.CursorOffset = GetParam().cursor;
    w.hex.Pane = GetParam().pane;
    w.hex.Nibble = 1;
    w.hex.TopOffset = 0x20;
    ComposedText row = w.Compose(0x20, 1, kHexRowLength);
    // The PM cursor's column shows the cursor byte's digit or character.
    BYTE b = BYTE(0x40 + GetParam().cursor);
    // Nibble is 1, so in the hex pane the cursor stands on the low digit, b & 15; in the other
    // pane the character itself is expected.
    char expected = GetParam().pane == 1 ? "0123456789abcdef"[b & 15] : char(b);
    EXPECT_EQ(row.text[size_t(GetParam().cursorColumn)], expected);
    std::string want(size_t(kHexRowLength), 'n');
    for (LONG i = 0; i < 9; ++i) want[size_t(i)] = 'r';
    for (LONG c : GetParam().shadow) want[size_t(c)] = 'h';
    EXPECT_EQ(row.colours, want);
}

// 0x25 is byte 5 of its row: digits at 26 and 27, cursor on the second, shadow on its character at
// 67. 0x2F is byte 15: cursor on the character at 77, shadow on both digits at 56 and 57.
INSTANTIATE_TEST_SUITE_P(Cases, HexCursor,
                         ::testing::Values(HexCursorCase{"HexPaneSecondNibble", 0x25, 1, 27, {67}},
                                           HexCursorCase{"CharacterPane", 0x2F, 0, 77, {56, 57}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexRows, BlockInBothPanes) {
    HexWorld w;
    w.Load(std::string(32, 'a'));
    w.Block(2, 5);  // bytes 2, 3 and 4
    ComposedText row = w.Compose(0, 1, kHexRowLength);
    std::string want(size_t(kHexRowLength), 'n');
    for (LONG i = 0; i < 9; ++i) want[size_t(i)] = 'r';
    // Bytes 2 to 4 have digits from cell 17 to 24; the blanks between the pairs are coloured, the
    // one after the last is not. Cells 11 and 12 are expected normal: with a block there is no
    // cursor shadow at byte 0.
    for (LONG i = 17; i < 17 + 8; ++i) want[size_t(i)] = 'b';
    for (LONG i = 64; i < 67; ++i) want[size_t(i)] = 'b';
    EXPECT_EQ(row.colours, want);
}

TEST(HexRows, FoundTextInBothPanes) {
    HexWorld w;
    w.Load(std::string(32, 'a'));
    FoundTextLength = 2;
    w.cursor.CursorOffset = 1;
    w.cursor.FoundText = 1;
    ComposedText row = w.Compose(0, 1, kHexRowLength);
    // Bytes 1 and 2 take cells 14 to 18, with the blank between them, and characters 63 and 64;
    // the slice from 62 also checks a neighbour on each side.
    EXPECT_EQ(row.colours.substr(14, 5), "hhhhh");
    EXPECT_EQ(row.colours.substr(62, 4), "nhhn");
}

// ------------------------------------------------------------ bounds

// Settings and lines that would take a row outside a fixed work area; under
// the sanitizers every one of them must stay inside.
TEST(RowBounds, SettingsAndLinesThatReachFarStayInsideTheWorkArea) {
    PaintWorld w;
    // The x line is longer than twice the largest MaxLineLen used here, so it has to continue over
    // rows, and the tabs multiply cells per character.
    w.Load(std::string(10000, 'x') + "\t\n" + std::string(5000, '\t'));
    // The first set is an ordinary one; the others push values to zero, below zero or far beyond a
    // screen.
    struct Setting {
        LONG maxLineLen, tabSize, hScroll, wrapColumn, cols;
    } settings[] = {
        {4096, 8, 0, 80, 40},        {10, 16, 0, 80, 40},          {4096, 0, 0, 80, 40},
        {4096, 100000, 0, 80, 40},   {2, 8, 0, 80, 40},            {0, 8, 0, 80, 40},
        {4096, 8, 32767, 80, 40},    {4096, 8, 2000000000, 80, 40}, {4096, 8, -5, 80, 40},
        {4096, 8, 0, 2000000000, 40}, {4096, 8, 0, -3, 40},        {4096, 8, 0, 80, 2000000000},
        {4096, 8, 0, 80, -7},
    };
    // Word wrap brings WrapColumn into play, and the block, cursor mark and line tags give the
    // colouring code work at the same extremes.
    w.buffer->WordWrap = 1;
    w.Block(3, 12000);
    w.cursor.CursorMark = 1;
    ASSERT_TRUE(AllocLineTags(w.buffer.get()));
    for (const Setting& s : settings) {
        Settings().MaxLineLen = s.maxLineLen;
        Settings().TabSize = s.tabSize;
        w.cursor.HScroll = s.hScroll;
        w.buffer->WrapColumn = s.wrapColumn;
        w.view.Cols = s.cols;
        LONG offset = 0;
        // Twelve rows are enough per setting; small limits would otherwise need thousands for the
        // 15002 characters. The offset may equal TextLen, so the row at the text end is composed
        // too.
        for (LONG row = 1; row <= 12 && offset <= w.buffer->TextLen; ++row) {
            ComposedText c = w.Compose(offset, row);
            // A row that returned its own offset would be composed again and again, and a painter
            // going down the window would never get past it.
            ASSERT_GT(c.next, offset) << "rows must advance";
            offset = c.next;
        }
    }
}

}  // namespace
