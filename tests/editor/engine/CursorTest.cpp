// Cursor moves: tabs and columns, line ends, jumps, scrolling, bookmarks and
// the position stack, and the cursor keys.
#include <gtest/gtest.h>
#include "tests/editor/engine/EngineFixture.h"

namespace {

// Resets the cursor first so that a second placing in the same test does not start from what the
// earlier moves left. Offsets count from 0, lines and columns from 1.
void Place(EngineWorld& w, LONG offset) {
    ResetEditCursor(&w.cursor);
    GoToOffset(&w.cursor, offset, 0, 1);
}

struct ColumnCase {
    // Becomes the end of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    const char* text;
    LONG column;
    LONG mode;
    LONG offset;       // expected
    LONG newColumn;    // expected
};

class ColumnToOffsetCases : public ::testing::TestWithParam<ColumnCase> {};

// Sets the wished column by hand and lets ColumnToOffset find the byte for it. The column may be
// changed too, since it can fall inside a tab.
TEST_P(ColumnToOffsetCases, FitsOffsetAndColumn) {
    const ColumnCase& c = GetParam();
    EngineWorld w;
    w.Load(c.text);
    w.cursor.CursorColumn = c.column;
    ColumnToOffset(&w.cursor, c.mode);
    EXPECT_EQ(w.cursor.CursorOffset, c.offset);
    EXPECT_EQ(w.cursor.CursorColumn, c.newColumn);
}

// With tabs every 8 columns the leading tab covers columns 1 to 8 and "a" stands in 9. Column 5
// lies inside the tab: snapping moves on to offset 1, column 9, keeping before goes back to offset
// 0, column 1. Behind the end of a line the column is kept as virtual space and the offset stays
// at the line end, so column 9 of "ab" gives offset 2, on the CR and not between CR and LF.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnToOffsetCases,
    ::testing::Values(ColumnCase{"TabSnaps", "\tabc\n", 5, kSnapColumn, 1, 9},
                      ColumnCase{"TabKeepsBefore", "\tabc\n", 5, kKeepBefore, 0, 1},
                      ColumnCase{"BehindTab", "\tabc\n", 10, kSnapColumn, 2, 10},
                      ColumnCase{"VirtualSpaceLF", "ab\ncd", 9, kSnapColumn, 2, 9},
                      ColumnCase{"VirtualSpaceCRLF", "ab\r\ncd", 9, kSnapColumn, 2, 9},
                      ColumnCase{"NeverBetweenCRAndLF", "ab\r\ncd", 3, kSnapColumn, 2, 3},
                      ColumnCase{"LastLineNoLineEnd", "abc", 7, kSnapColumn, 3, 7},
                      ColumnCase{"PlainColumn", "abcdef", 4, kKeepBefore, 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cursor, OffsetToColumnExpandsTabs) {
    EngineWorld w;
    w.Load("a\tb\t\tc");
    w.cursor.CursorOffset = 2;
    OffsetToColumn(&w.cursor, 0);
    // The a is in column 1 and the tab after it runs to column 8, so b is in 9.
    EXPECT_EQ(w.cursor.CursorColumn, 9);
    w.cursor.CursorOffset = 5;
    OffsetToColumn(&w.cursor, 0);
    // From b in 9 the first tab leads to 17 and the second to 25, where c stands.
    EXPECT_EQ(w.cursor.CursorColumn, 25);
    Settings().TabSize = 4;
    OffsetToColumn(&w.cursor, 0);
    // The same offset with tabs of 4: b in 5, then 9, then 13. The column is worked out anew from
    // the current TabSize and not remembered.
    EXPECT_EQ(w.cursor.CursorColumn, 13);
}

TEST(Cursor, NextAndPrevLineOverMixedLineEnds) {
    EngineWorld w;
    w.Load("one\r\ntwo\nthree\r\n\nlast");
    std::vector<LONG> starts;
    starts.push_back(w.cursor.LineStart);
    while (NextLine(&w.cursor)) starts.push_back(w.cursor.LineStart);
    // The CR LF pairs at 3 and 14 count as one line end each, and the lone LF at 16 is an empty
    // line of its own.
    EXPECT_EQ(starts, (std::vector<LONG>{0, 5, 9, 16, 17}));
    EXPECT_EQ(w.cursor.CursorLine, 5);
    // On the last line the answer is false and the line stays, which is what ends the loops here.
    EXPECT_FALSE(NextLine(&w.cursor));
    std::vector<LONG> back;
    while (PrevLine(&w.cursor)) back.push_back(w.cursor.LineStart);
    // 17 is missing because a start is noted after a successful step back.
    EXPECT_EQ(back, (std::vector<LONG>{16, 9, 5, 0}));
    EXPECT_EQ(w.cursor.CursorLine, 1);
}

TEST(Cursor, MoveToLineEndStopsBeforeCarriageReturn) {
    EngineWorld w;
    w.Load("abc\r\ndef\nxyz");
    EXPECT_TRUE(MoveToLineEnd(&w.cursor));
    // Offset 3 is the CR, so text typed at the line end goes before the whole CR LF pair.
    EXPECT_EQ(w.cursor.CursorOffset, 3);
    EXPECT_EQ(w.cursor.CursorColumn, 4);
    NextLine(&w.cursor);
    MoveToLineEnd(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 8);
    NextLine(&w.cursor);
    MoveToLineEnd(&w.cursor);
    // The last line has no line end; its end is the text length, 12.
    EXPECT_EQ(w.cursor.CursorOffset, 12);
    // False means the cursor was there already, not that something failed.
    EXPECT_FALSE(MoveToLineEnd(&w.cursor));
}

TEST(Cursor, GoToOffsetKeepsTheLineExactAndClamps) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
    text += "end";
    w.Load(text);
    GoToOffset(&w.cursor, 20000, 0, 1);
    LONG lfs = static_cast<LONG>(std::count(text.begin(), text.begin() + 20000, '\n'));
    EXPECT_EQ(w.cursor.CursorLine, lfs + 1);
    // A long jump back: 13 line feeds lie before offset 100, so the line must come down to 14
    // without any error left from the jump forward.
    GoToOffset(&w.cursor, 100, 0, 1);
    EXPECT_EQ(w.cursor.CursorLine, static_cast<LONG>(std::count(text.begin(), text.begin() + 100, '\n')) + 1);
    // Offsets outside the text are cut to its end or start, and the line must fit the cut offset.
    GoToOffset(&w.cursor, 1 << 30, 0, 1);
    EXPECT_EQ(w.cursor.CursorOffset, w.buf()->TextLen);
    EXPECT_EQ(w.cursor.CursorLine, w.buf()->Lines);
    GoToOffset(&w.cursor, -5, 0, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    EXPECT_EQ(w.cursor.CursorLine, 1);
}

TEST(Cursor, GoToLineReachesEveryLineBothWays) {
    EngineWorld w;
    std::string text;
    std::vector<LONG> starts;
    for (int i = 0; i < 5000; ++i) {
        starts.push_back(static_cast<LONG>(text.size()));
        // Lengths from 0 to 36 and two kinds of line end keep the starts uneven, so a line start
        // guessed from an average length would be wrong.
        text += std::string(static_cast<size_t>(i % 37), 'x') + (i % 3 ? "\n" : "\r\n");
    }
    starts.push_back(static_cast<LONG>(text.size()));
    w.Load(text);
    // The order mixes long and short jumps in both directions. 5001 is the empty line after the
    // last line end, and 9999 is cut to it.
    for (LONG line : {4000, 17, 5001, 2500, 1, 3333, 9999}) {
        GoToLine(&w.cursor, line, 0);
        LONG expect = std::min<LONG>(line, 5001);
        EXPECT_EQ(w.cursor.CursorLine, expect);
        EXPECT_EQ(w.cursor.LineStart, starts[static_cast<size_t>(expect - 1)]);
    }
}

TEST(Cursor, ScrollLinesBeyondTheEndKeepsAWindowOfText) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "x\n";
    w.Load(text);
    ScrollLines(&w.cursor, 500, 0);
    EXPECT_EQ(w.cursor.TopLine, 101 - 10 - 1);
    EXPECT_EQ(w.cursor.TopOffset, (90 - 1) * 2);
    ScrollLines(&w.cursor, -1000, 0);
    EXPECT_EQ(w.cursor.TopLine, 1);
    EXPECT_EQ(w.cursor.TopOffset, 0);
}

// Slots 0 to 9 are bookmarks and 10 to 49 the stack. Saving to slot 10 pushes, and the answer is
// the slot really used, which is needed to restore that entry later.
TEST(PositionStack, PushesAndRestoresInOrderWithoutTouchingBookmarks) {
    EngineWorld w;
    w.Load("a\nb\nc\nd\ne\n");
    GoToOffset(&w.cursor, 2, 0, 1);
    SavePosition(&w.cursor, 3);   // bookmark 4
    EXPECT_EQ(SavePosition(&w.cursor, 10), 10);
    GoToOffset(&w.cursor, 4, 0, 1);
    EXPECT_EQ(SavePosition(&w.cursor, 10), 11);
    EXPECT_TRUE(RestorePosition(&w.cursor, 11, 0));
    EXPECT_EQ(w.cursor.CursorOffset, 4);
    // Restoring slot 11 takes it off the stack and leaves the entry in slot 10.
    EXPECT_EQ(w.cursor.StackDepth, 1);
    EXPECT_TRUE(RestorePosition(&w.cursor, 3, 0));
    EXPECT_EQ(w.cursor.StackDepth, 1);   // a bookmark leaves the stack alone
    EXPECT_TRUE(RestorePosition(&w.cursor, 10, 0));
    EXPECT_EQ(w.cursor.StackDepth, 0);
    // Slot 20 was not filled, so the restore fails and the depth stays at 0.
    EXPECT_FALSE(RestorePosition(&w.cursor, 20, 0));   // never pushed
    EXPECT_EQ(w.cursor.StackDepth, 0);
}

TEST(PositionStack, StaysInsideItsFortySlotsAndNeverBelowZero) {
    EngineWorld w;
    w.Load("text");
    for (int i = 0; i < 100; ++i) {
        LONG slot = SavePosition(&w.cursor, 10);
        EXPECT_GE(slot, 10);
        EXPECT_LE(slot, 49);
    }
    // The pushes beyond the fortieth still get a slot from 10 to 49, but the depth does not grow
    // further.
    EXPECT_EQ(w.cursor.StackDepth, 40);
    // More restores than entries: the surplus ones must not take the depth below 0.
    for (int i = 0; i < 60; ++i) RestorePosition(&w.cursor, 10, 0);
    EXPECT_EQ(w.cursor.StackDepth, 0);
    // The bookmark slots lie right before the stack in the same array, so a push or pop with a
    // wrong index would show up here.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w.cursor.Positions[i].valid, 0);
}

TEST(PositionStack, AnotherBuffersResetLeavesThisStackAlone) {
    EngineWorld w;
    w.Load("text");
    SavePosition(&w.cursor, 10);
    EditBuffer other;
    // The reset is for a buffer of a different main window than the cursor's; the entry pushed
    // above must survive it.
    other.mWnd = 5;   // another main window
    ResetBufferText(&other);
    EXPECT_EQ(w.cursor.StackDepth, 1);
}

TEST(PositionStack, BookmarksFollowEdits) {
    EngineWorld w;
    w.Load("aaaa\nbbbb\ncccc\n");
    GoToOffset(&w.cursor, 11, 0, 1);
    SavePosition(&w.cursor, 0);
    GoToOffset(&w.cursor, 0, 0, 1);
    // Four bytes and one line are put in before the bookmark: 11 + 4 = 15 and 3 + 1 = 4.
    InsertText(&w.cursor, 0, "new\n", 4, 1, 0);
    EXPECT_EQ(w.cursor.Positions[0].offset, 15);
    EXPECT_EQ(w.cursor.Positions[0].line, 4);
    // The cut takes offsets 9 to 16 and the bookmark at 15 lies inside it, so it falls back to the
    // start of the cut, 9.
    DeleteText(&w.cursor, 9, 8, 2, 0);
    EXPECT_EQ(w.cursor.Positions[0].offset, 9);
    EXPECT_EQ(w.cursor.Positions[0].line, 2);
}

TEST(CursorKeys, RightAtLineEndWrapsUnlessABlockIsMarked) {
    EngineWorld w;
    w.Load("ab\r\ncd");
    Place(w, 2);
    MoveCursorRight(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.CursorColumn, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 4);
    Place(w, 2);
    // With a block marked the cursor goes on into virtual space: the column grows to 4 while the
    // offset stays at 2.
    w.cursor.BlockBegin = {1, 1, 0};
    w.cursor.BlockEnd = {2, 1, 1};
    MoveCursorRight(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, 1);
    EXPECT_EQ(w.cursor.CursorColumn, 4);
    EXPECT_EQ(w.cursor.CursorOffset, 2);   // on the CR, never between CR and LF
}

TEST(CursorKeys, LeftAtColumnOneGoesToThePreviousLineEnd) {
    EngineWorld w;
    w.Load("l1\nl2\nl3\nline4\nl5\n");
    GoToLine(&w.cursor, 5, 0);
    MoveCursorLeft(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, 4);
    // "line4" has five letters, so the place behind it is column 6.
    EXPECT_EQ(w.cursor.CursorColumn, 6);
}

TEST(CursorKeys, HomeAndEndWalkLineWindowAndText) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line number " + std::to_string(i) + "\n";
    w.Load(text);
    ScrollLines(&w.cursor, 5, 0);
    GoToLine(&w.cursor, 10, 0);
    w.cursor.CursorColumn = 6;
    // Setting the column alone leaves the old offset in place; this brings the offset in line
    // before Home is pressed.
    ColumnToOffset(&w.cursor, kSnapColumn);
    // Each Home goes one stop further: start of the line, top row of the window, start of the
    // text. A press that found the cursor already at its stop has to move on to the next.
    MoveHome(&w.cursor);
    EXPECT_EQ(w.cursor.CursorColumn, 1);
    EXPECT_EQ(w.cursor.CursorLine, 10);
    MoveHome(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, w.cursor.TopLine);
    MoveHome(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    GoToLine(&w.cursor, 3, 0);
    MoveEnd(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, 3);
    // "line number 2" has 13 characters, so its end is column 14.
    EXPECT_EQ(w.cursor.CursorColumn, 14);
    MoveEnd(&w.cursor);
    // The window shows 10 rows, so the bottom one is 9 below the top. End then goes on to the end
    // of the text.
    EXPECT_EQ(w.cursor.CursorLine, w.cursor.TopLine + 9);
    MoveEnd(&w.cursor);
    EXPECT_EQ(w.cursor.CursorOffset, w.buf()->TextLen);
}

TEST(CursorKeys, PageDownNearTheEndStopsScrollingWhileTheCursorMoves) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 25; ++i) text += "row\n";
    w.Load(text);
    PageDown(&w.cursor);
    // A page is 9 lines, one less than the window's 10 rows, so one line stays in sight: 1, 10,
    // 19.
    EXPECT_EQ(w.cursor.CursorLine, 10);
    EXPECT_EQ(w.cursor.TopLine, 10);
    PageDown(&w.cursor);
    EXPECT_EQ(w.cursor.CursorLine, 19);
    LONG top = w.cursor.TopLine;
    PageDown(&w.cursor);
    // 19 + 9 would be 28, but the text has 26 lines and the cursor stops on the last.
    EXPECT_EQ(w.cursor.CursorLine, 26);
    EXPECT_LE(w.cursor.TopLine + 9, 26 + 9);
    EXPECT_GE(w.cursor.TopLine, top);
    EXPECT_LE(w.cursor.TopLine, 17);
}

TEST(CursorKeys, DownOnTheLastLinePullsAVirtualCursorBack) {
    EngineWorld w;
    w.Load("a\nb");
    GoToLine(&w.cursor, 2, 0);
    // The second line is the last, so there is nothing to go down to: the answer is false and the
    // line stays.
    EXPECT_FALSE(MoveCursorDown(&w.cursor, 1));
    EXPECT_EQ(w.cursor.CursorLine, 2);
}

} // namespace

namespace {

TEST(Scrolling, ScrollToCursorKeepsALineOfContextAndFollowsColumns) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(100, 'c') + "\n";
    w.Load(text);
    GoToLine(&w.cursor, 50, 0);
    ScrollToCursor(&w.cursor, 0, 0, 0);
    EXPECT_EQ(w.cursor.TopLine, 41);   // the cursor on the last row
    GoToLine(&w.cursor, 20, 0);
    ScrollToCursor(&w.cursor, 0, 0, 0);
    EXPECT_EQ(w.cursor.TopLine, 19);   // one line of context above
    w.cursor.CursorColumn = 70;
    ColumnToOffset(&w.cursor, kSnapColumn);
    ScrollToCursor(&w.cursor, 1, 0, 0);
    // The window is 40 columns wide, so 70 - 40 = 30 columns are scrolled off to show column 70.
    EXPECT_EQ(w.cursor.HScroll, 30);
    EXPECT_TRUE(w.services.Saw("ScrollColumns 30"));
    w.cursor.CursorColumn = 5;
    ColumnToOffset(&w.cursor, kSnapColumn);
    ScrollToCursor(&w.cursor, 0, 0, 0);
    EXPECT_EQ(w.cursor.HScroll, 0);
}

TEST(Scrolling, AFoundTextIsShownWhole) {
    EngineWorld w;
    w.Load(std::string(200, 'f'));
    Finds().PatternLen = 10;
    GoToOffset(&w.cursor, 35, 0, 1);
    // The cursor in column 36 would fit in 40 columns, but a find of 10 characters starting there
    // reaches column 45. The scroll of 36 + 11 - 40 = 7 shows columns 8 to 47 and so all of it.
    w.cursor.BlockBegin = {36, 1, 35};
    ScrollToCursor(&w.cursor, 0, 0, 0);
    EXPECT_EQ(w.cursor.HScroll, 36 + 11 - 40);
}

TEST(Scrolling, ShowLineWithoutKeepMovesOnlyTheView) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "row\n";
    w.Load(text);
    ShowLine(&w.cursor, 200, 0);
    EXPECT_EQ(w.cursor.CursorLine, 1);
    EXPECT_EQ(w.cursor.StackDepth, 0);
    EXPECT_LE(w.cursor.TopLine, 200);
    EXPECT_GE(w.cursor.TopLine + 9, 200);
    ShowLine(&w.cursor, 250, 1);
    EXPECT_EQ(w.cursor.CursorLine, 250);
}

TEST(PositionStack, RestoreWithRedrawBringsTheSavedTopBack) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "row\n";
    w.Load(text);
    GoToLine(&w.cursor, 60, 0);
    ScrollLines(&w.cursor, 55, 0);
    LONG slot = SavePosition(&w.cursor, 10);
    LONG top = w.cursor.TopLine;
    GoToLine(&w.cursor, 1, 0);
    // Moves the view away as well as the cursor; otherwise the restore would have nothing to bring
    // back.
    ScrollLines(&w.cursor, -100, 0);
    ASSERT_TRUE(RestorePosition(&w.cursor, slot, 1));
    EXPECT_EQ(w.cursor.CursorLine, 60);
    EXPECT_EQ(w.cursor.TopLine, top);
    // Rows are 4 bytes long, so the offset of the top row follows from its line.
    EXPECT_EQ(w.cursor.TopOffset, (top - 1) * 4);
}

// A cursor whose buffer is gone moves nothing and says so.
TEST(CursorKeys, WithoutABufferEveryKeyReportsFailure) {
    EngineWorld w;
    w.Load("one\ntwo\nthree\n");
    GoToOffset(&w.cursor, 5, 0, 1);
    // The flag alone marks the buffer as gone; the text was loaded, so a key that skips the flag
    // would really move the cursor.
    w.main.BufAllocated[0] = 0;
    const struct {
        const char* name;
        BOOL (*key)(EditCursor*);
    } keys[] = {
        {"MoveCursorDown", [](EditCursor* c) { return MoveCursorDown(c, 1); }},
        {"MoveCursorUp", [](EditCursor* c) { return MoveCursorUp(c, 1); }},
        {"MoveCursorLeft", MoveCursorLeft},
        {"MoveCursorRight", MoveCursorRight},
        {"PageDown", PageDown},
        {"PageUp", PageUp},
        {"MoveHome", MoveHome},
        {"MoveEnd", MoveEnd},
        {"MoveToWindowTop", MoveToWindowTop},
        {"MoveToWindowBottom", MoveToWindowBottom},
        {"CursorToDocStart", CursorToDocStart},
        {"CursorToDocEnd", CursorToDocEnd},
        {"MoveToLineStartIfNeeded", MoveToLineStartIfNeeded},
        {"MoveToLineEndIfNeeded", MoveToLineEndIfNeeded},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(k.key(&w.cursor), 0) << k.name;
        EXPECT_EQ(w.cursor.CursorOffset, 5) << k.name;
        EXPECT_EQ(w.cursor.CursorLine, 2) << k.name;
    }
    // The same cursor works again once the flag is back, so the failures came from the flag and
    // left no lasting state.
    w.main.BufAllocated[0] = 1;
    EXPECT_EQ(PageUp(&w.cursor), 1);
    EXPECT_EQ(MoveCursorUp(&w.cursor, 1), 1);
}

} // namespace
