// Selection, typing, line breaks, the deleting keys, fills and ranges.
#include <gtest/gtest.h>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/TextOperations.h"

namespace {

// Resets the cursor before moving it, so that a test step does not depend on where the step before
// left the cursor.
void Place(EngineWorld& w, LONG offset) {
    ResetEditCursor(&w.cursor);
    GoToOffset(&w.cursor, offset, 0, 1);
}

std::string FindDefault(EngineWorld& w) {
    char* t = nullptr;
    if (!GetFindDefault(&w.cursor, &t)) return "<none>";
    std::string s(t);
    FreeText(t);
    return s;
}

TEST(FindDefault, WordBlockAndDelimiter) {
    EngineWorld w;
    w.Load("foo.bar baz");
    Place(w, 4);
    EXPECT_EQ(FindDefault(w), "bar");
    Place(w, 3);
    EXPECT_EQ(FindDefault(w), "<none>");
    // The block covers all 300 characters, but the default is cut at 128. Positions are column,
    // line and offset: columns and lines count from 1, offsets from 0, so the end is column 301 at
    // offset 300.
    w.Load(std::string(300, 'q'));
    w.cursor.BlockBegin = {1, 1, 0};
    w.cursor.BlockEnd = {301, 1, 300};
    EXPECT_EQ(FindDefault(w), std::string(128, 'q'));
}

TEST(Selection, SelectLineAsALineBlockOrFromTheFirstNonBlank) {
    EngineWorld w;
    w.Load("one\ntwo\n   three\nfour\n");
    GoToLine(&w.cursor, 3, 0);
    SelectLine(&w.cursor, 0);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 8);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 17);
    EXPECT_EQ(w.cursor.BlockEnd.line, 4);
    SelectLine(&w.cursor, 1);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 11);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 16);
    EXPECT_EQ(w.cursor.CursorLine, 3);   // the cursor stays
}

TEST(Selection, SelectWordAndChars) {
    EngineWorld w;
    w.Load("alpha beta,gamma");
    Place(w, 8);
    SelectWord(&w.cursor);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 6);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 10);
    EXPECT_EQ(w.cursor.CursorOffset, 8);
    // A count of zero is refused. Three characters reach from 6 to 9 although the cursor is at 8,
    // so they count from the start of the word. A count of 100 is cut at the text length, 16.
    EXPECT_FALSE(SelectChars(&w.cursor, 0, 0));
    EXPECT_TRUE(SelectChars(&w.cursor, 3, 1));
    EXPECT_EQ(w.cursor.BlockBegin.offset, 6);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 9);
    EXPECT_TRUE(SelectChars(&w.cursor, 100, 0));
    EXPECT_EQ(w.cursor.BlockEnd.offset, 16);
}

TEST(Typing, OverwriteReplacesInsideAndInsertsAtLineEnd) {
    EngineWorld w;
    w.Load("abc\ndef");
    OptionsOf(&w.window).InsertMode = 0;
    Place(w, 1);
    TypeText(&w.cursor, "x", 1, 0);
    EXPECT_EQ(w.Text(), "axc\ndef");
    // Offset 3 is the line end. Overwriting it would join the two lines, so here the character is
    // inserted even in overwrite mode.
    Place(w, 3);
    TypeText(&w.cursor, "y", 1, 0);
    EXPECT_EQ(w.Text(), "axcy\ndef");
    EXPECT_EQ(w.cursor.CursorOffset, 4);
}

TEST(Typing, InVirtualSpaceFillsFirstAndOneUndoTakesBoth) {
    EngineWorld w;
    w.Load("ab\ncd");
    Place(w, 0);
    // Column 6 lies beyond the two characters of the line. Columns 3 to 5 are filled with three
    // blanks, x lands in column 6 and the cursor goes to 7.
    w.cursor.CursorColumn = 6;
    ColumnToOffset(&w.cursor, kSnapColumn);
    TypeText(&w.cursor, "x", 1, 0);
    EXPECT_EQ(w.Text(), "ab   x\ncd");
    EXPECT_EQ(w.cursor.CursorColumn, 7);
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "ab\ncd");
    // With tabs allowed, one tab leads from column 3 to the stop at 9, and three blanks cover 9 to
    // 11 before x in column 12.
    Settings().FillWithTabs = 1;
    Place(w, 0);
    w.cursor.CursorColumn = 12;
    ColumnToOffset(&w.cursor, kSnapColumn);
    TypeText(&w.cursor, "x", 1, 0);
    EXPECT_EQ(w.Text(), "ab\t   x\ncd");
}

TEST(LineBreak, AutoIndentCopiesIndentation) {
    EngineWorld w;
    // Mode 2 ends lines with a single \n, which the expected texts depend on.
    Settings().LineEndMode = 2;
    w.Load("    text\n");
    Place(w, 8);
    InsertLineBreak(&w.cursor);
    EXPECT_EQ(w.Text(), "    text\n    \n");
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.CursorColumn, 5);
    // The break and the copied indentation form one undo step, so a single undo must bring back
    // the whole text.
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "    text\n");
}

TEST(LineBreak, OnAnEmptyLineIndentsToTheCursorColumn) {
    EngineWorld w;
    Settings().LineEndMode = 2;
    w.Load("\n");
    Place(w, 0);
    // There is no indentation to copy, so the cursor column decides: column 9 puts eight blanks on
    // the new line, while the line left behind stays empty.
    w.cursor.CursorColumn = 9;
    InsertLineBreak(&w.cursor);
    EXPECT_EQ(w.Text(), "\n        \n");
    EXPECT_EQ(w.cursor.CursorColumn, 9);
}

TEST(DeleteKeys, BackspaceAtLineStartJoinsRemovingCRLFAsOne) {
    EngineWorld w;
    w.Load("one\r\ntwo");
    GoToLine(&w.cursor, 2, 0);
    EXPECT_TRUE(DeleteLeft(&w.cursor));
    EXPECT_EQ(w.Text(), "onetwo");
    EXPECT_EQ(w.cursor.CursorOffset, 3);
    Place(w, 0);
    EXPECT_FALSE(DeleteLeft(&w.cursor));
}

TEST(DeleteKeys, BackspaceInVirtualSpaceOnlyMoves) {
    EngineWorld w;
    w.Load("ab\ncd");
    Place(w, 0);
    // The cursor stands beyond the line's end, where there is no character to delete: the column
    // goes from 6 to 5 and the line end must survive.
    w.cursor.CursorColumn = 6;
    ColumnToOffset(&w.cursor, kSnapColumn);
    DeleteLeft(&w.cursor);
    EXPECT_EQ(w.Text(), "ab\ncd");
    EXPECT_EQ(w.cursor.CursorColumn, 5);
}

// A text, the cursor offset in it, and the text expected after one DeleteWordRight.
struct WordCase {
    const char* text;
    LONG at;
    const char* after;
};

class DeleteWordRightCases : public ::testing::TestWithParam<WordCase> {};

TEST_P(DeleteWordRightCases, DeletesTheRun) {
    EngineWorld w;
    w.Load(GetParam().text);
    Place(w, GetParam().at);
    DeleteWordRight(&w.cursor);
    EXPECT_EQ(w.Text(), GetParam().after);
}

// The run deleted depends on what is at the cursor: a word without the delimiter after it, a run
// of blanks, a run of commas, or a whole \r\n, which joins the lines. At the end of the text
// nothing changes.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteWordRightCases,
    ::testing::Values(WordCase{"abc,def", 0, ",def"}, WordCase{"a   b", 1, "ab"},
                      WordCase{"x,,,y", 1, "xy"}, WordCase{"ab\r\ncd", 2, "abcd"},
                      WordCase{"end", 3, "end"}));

TEST(DeleteKeys, DeleteToLineEndAndWholeLine) {
    EngineWorld w;
    w.Load("first line\r\nsecond\nlast");
    Place(w, 3);
    EXPECT_TRUE(DeleteToLineEnd(&w.cursor));
    EXPECT_EQ(w.Text(), "fir\r\nsecond\nlast");
    // The cursor is now at the line's end, so there is nothing left to delete and the line end is
    // not taken.
    EXPECT_FALSE(DeleteToLineEnd(&w.cursor));
    Place(w, 5);
    EXPECT_TRUE(DeleteToLineEnd(&w.cursor));   // column 1: the whole line
    EXPECT_EQ(w.Text(), "fir\r\nlast");
    // The last line has no line end of its own. Only its text goes, and the \r\n of the line
    // before stays.
    GoToLine(&w.cursor, 2, 0);
    EXPECT_TRUE(DeleteCursorLine(&w.cursor));
    EXPECT_EQ(w.Text(), "fir\r\n");
}

TEST(DeleteKeys, DeleteCharTakesCRLFTogether) {
    EngineWorld w;
    w.Load("a\r\nb");
    Place(w, 1);
    DeleteChar(&w.cursor);
    EXPECT_EQ(w.Text(), "ab");
    // The line count has to drop with the line end, and by one for the pair.
    EXPECT_EQ(w.buf()->Lines, 1);
}

TEST(WordMoves, RightAndLeftStopOnWordStarts) {
    EngineWorld w;
    w.Load("alpha, beta\ngamma");
    Place(w, 0);
    // The first move skips the comma and the blank together and lands on "beta" at 7; the next
    // crosses the line end to 12. The moves to the left visit the same stops in reverse.
    MoveWordRight(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 7);
    MoveWordRight(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 12);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    MoveWordLeft(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 7);
    MoveWordLeft(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
}

TEST(Fills, FillToColumnWithTabsAndBlanks) {
    EngineWorld w;
    w.Load("ab");
    Place(w, 2);
    // From column 3 the tabs lead to the stops at 9 and 17, and three blanks make up the rest to
    // column 20. A further tab would go past it.
    FillToColumn(&w.cursor, 20, 1);
    EXPECT_EQ(w.Text(), "ab\t\t   ");
    EXPECT_EQ(w.cursor.CursorColumn, 20);
}

TEST(Blanks, LeadingAndTrailing) {
    EngineWorld w;
    w.Load("  a  \n\t b \t\nc  \t\n");
    RemoveLeadingBlanks(&w.cursor, 1, 2);
    EXPECT_EQ(w.Text(), "a  \nb \t\nc  \t\n");
    RemoveTrailingBlanks(&w.cursor, 1, 3);
    EXPECT_EQ(w.Text(), "a\nb\nc\n");
}

TEST(Ranges, ExtractAndCopy) {
    EngineWorld w;
    w.Load("hello world");
    char* t = ExtractRange(&w.cursor, 6, 5);
    ASSERT_NE(t, nullptr);
    // The length is given, so the check does not rely on a terminator after the five bytes.
    EXPECT_EQ(std::string(t, 5), "world");
    FreeText(t);
    // Copies the 5 bytes at offset 0 to offset 11, which is the text's length, so the copy is
    // appended.
    EXPECT_TRUE(CopyRange(&w.cursor, 0, 11, 5));
    EXPECT_EQ(w.Text(), "hello worldhello");
    // From here the next allocation fails, and the copy must then leave the text as it was. The -1
    // afterwards turns the failure off again.
    qp::FailAllocationAfter(0);
    EXPECT_FALSE(CopyRange(&w.cursor, 0, 0, 5));
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.Text(), "hello worldhello");
}

TEST(Clipboard, BlockGoesOnTheClipboardOrAppends) {
    EngineWorld w;
    w.Load("line one\nline two\n");
    // Without a block there is nothing to put on the clipboard, and the call reports failure.
    EXPECT_FALSE(PutBlockOnClipboard(&w.cursor, 0));
    w.cursor.BlockBegin = {1, 1, 0};
    w.cursor.BlockEnd = {1, 2, 9};
    EXPECT_TRUE(PutBlockOnClipboard(&w.cursor, 0));
    EXPECT_EQ(w.services.clipboard, "line one\n");
    EXPECT_TRUE(PutBlockOnClipboard(&w.cursor, 1));
    EXPECT_EQ(w.services.clipboard, "line one\nline one\n");
    w.services.clipboardOpens = false;
    EXPECT_FALSE(PutBlockOnClipboard(&w.cursor, 0));
    EXPECT_EQ(w.services.boxes.back(), "Clipboard error: Failed to open clipboard.");
}

TEST(Pointer, HexPaneClicksPickByteAndNibble) {
    EngineWorld w;
    w.Load(std::string(64, 'x'));
    w.main.HexViews[0] = &w.hex;
    w.hex.Rows = 4;
    w.cursor.Hexedit = 1;
    Settings().LeftMargin = 0;
    // Column c from x: (x + cell/2 - 1) / cell with cell 8.
    SetCursorFromPoint(&w.cursor, 12 * 8, w.window.ClientCy, kPointerPlace);
    // Both clicks are at the height ClientCy, the top row, and pick byte 0. What differs is the
    // pane: 1 for column 12, 0 for column 62.
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    EXPECT_EQ(w.hex.Pane, 1);
    EXPECT_EQ(w.hex.Nibble, 1);
    SetCursorFromPoint(&w.cursor, 62 * 8, w.window.ClientCy, kPointerPlace);
    EXPECT_EQ(w.hex.Pane, 0);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
}

TEST(Pointer, ClickPlacesTheCursorInTheText) {
    EngineWorld w;
    w.Load("first\nsecond line\nthird\n");
    Settings().LeftMargin = 0;
    // Row 1 (second line), column 4.
    SetCursorFromPoint(&w.cursor, 3 * 8 + 1, w.window.ClientCy - 14 - 1, kPointerClick);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.CursorColumn, 4);
    EXPECT_EQ(w.cursor.CursorOffset, 9);
}

TEST(Pointer, ZeroCellWidthDoesNotDivideByZero) {
    EngineWorld w;
    w.Load("abc");
    w.view.CellCx = 0;
    w.view.CellCy = 0;
    SetCursorFromPoint(&w.cursor, 10, 10, kPointerClick);
    // Cells of one pixel: a click low down and right of the text ends on the
    // only line, after its last character, and changes nothing.
    EXPECT_EQ(w.cursor.CursorLine, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 3);
    EXPECT_EQ(w.Text(), "abc");
    EXPECT_EQ(w.buf()->Modified, 0);
}

TEST(Pointer, DragMarksEachLineOnce) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 9; ++i) text += "line\n";
    w.Load(text);
    w.window.MarkByDrag = 1;
    GoToLine(&w.cursor, 3, 0);
    w.cursor.AnchorLine = 3;
    Settings().LeftMargin = 0;
    SetCursorFromPoint(&w.cursor, 1, w.window.ClientCy - 6 * 14 - 1, kPointerDrag);
    EXPECT_EQ(w.cursor.CursorLine, 7);
    EXPECT_EQ(w.cursor.MarkedCount, 5);
    EXPECT_EQ(w.cursor.LastMarked, 7);
    for (LONG line = 3; line <= 7; ++line) EXPECT_EQ(w.buf()->LineMarks[line], line);
    // The same drag from the same anchor meets lines that are marked already, and the count must
    // stay at 5.
    w.cursor.AnchorLine = 3;
    SetCursorFromPoint(&w.cursor, 1, w.window.ClientCy - 6 * 14 - 1, kPointerDrag);
    EXPECT_EQ(w.cursor.MarkedCount, 5);
}

TEST(Typing, WithoutABufferTheEditKeysReportFailure) {
    EngineWorld w;
    w.Load("ab cd\nef");
    Place(w, 1);
    // Clearing the flag makes the buffer count as absent while its text stays in place. It is set
    // again below, so the text can be compared.
    w.main.BufAllocated[0] = 0;
    EXPECT_EQ(TypeText(&w.cursor, "x", 1, 0), 0);
    EXPECT_EQ(InsertLineBreak(&w.cursor), 0);
    EXPECT_EQ(DeleteChar(&w.cursor), 0);
    EXPECT_EQ(MoveWordRight(&w.cursor), 0);
    EXPECT_EQ(MoveWordLeft(&w.cursor), 0);
    EXPECT_EQ(w.cursor.CursorOffset, 1);
    w.main.BufAllocated[0] = 1;
    EXPECT_EQ(w.Text(), "ab cd\nef");
    EXPECT_EQ(TypeText(&w.cursor, "", 0, 0), 1) << "nothing to type is no failure";
}

// A full block must grow for one more byte: with no memory the insertion
// fails, the key says so and the cursor stays where it was.
TEST(Typing, AFailedInsertionIsReportedAndTheCursorStays) {
    EngineWorld w;
    Settings().LineEndMode = 2;
    w.Load(std::string(kMaxBlockSize, 'a'));
    Place(w, 10);
    qp::FailAllocationAfter(0);
    EXPECT_EQ(TypeText(&w.cursor, "x", 1, 0), 0);
    EXPECT_EQ(w.cursor.CursorOffset, 10);
    EXPECT_EQ(InsertLineBreak(&w.cursor), 0);
    EXPECT_EQ(w.cursor.CursorOffset, 10);
    EXPECT_EQ(w.cursor.CursorLine, 1);
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.buf()->TextLen, kMaxBlockSize);
    EXPECT_EQ(w.buf()->Lines, 1);
    // With memory available the same keys succeed. The x and the one-byte line end add up to
    // kMaxBlockSize + 2, and the line has no indentation to copy.
    EXPECT_EQ(TypeText(&w.cursor, "x", 1, 0), 1);
    EXPECT_EQ(w.cursor.CursorOffset, 11);
    EXPECT_EQ(InsertLineBreak(&w.cursor), 1);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.buf()->TextLen, kMaxBlockSize + 2);
}

} // namespace
