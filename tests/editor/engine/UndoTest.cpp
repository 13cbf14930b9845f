// The undo ring: record layout, groups, wrapping, dropping and the status
// texts.
#include <gtest/gtest.h>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/LineMarks.h"

namespace {

// Each character goes in through its own InsertText call and so gets its own undo record. The
// offset is advanced by hand, so that the next character lands behind this one; the line number
// stays the same, so the strings must hold no line feed.
void Type(EngineWorld& w, const std::string& s) {
    for (char c : s) {
        InsertText(&w.cursor, w.cursor.CursorOffset, &c, 1, w.cursor.CursorLine, 0);
        ++w.cursor.CursorOffset;
    }
}

TEST(UndoRecordLayout, HeaderIsTwentyEightLittleEndianBytes) {
    UndoRecord r;
    r.offset = 0x01020304;
    r.length = 5;
    r.lineFeeds = 2;
    r.line = 7;
    r.next = 0x100;
    r.previous = 0x20;
    r.type = kUndoInsertion;
    r.depth = -1;
    char bytes[kUndoHeaderSize];
    r.WriteTo(bytes);
    // Six four-byte fields in the order offset, length, lineFeeds, line, next, previous, then type
    // and depth with two bytes each: 6 * 4 + 2 * 2 = 28. The next value 0x100 shows as 0, 1, 0, 0
    // and the depth -1 as 0xFF, 0xFF.
    const unsigned char expect[kUndoHeaderSize] = {4, 3, 2, 1, 5, 0, 0, 0, 2, 0, 0, 0, 7, 0,
                                                   0, 0, 0, 1, 0, 0, 0x20, 0, 0, 0, 1, 0, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, expect, kUndoHeaderSize), 0);
    UndoRecord back = UndoRecord::ReadFrom(bytes);
    EXPECT_EQ(back.offset, r.offset);
    EXPECT_EQ(back.depth, -1);
    EXPECT_FALSE(back.IsMarker());
}

TEST(Undo, ThreeTypedCharactersAreThreeRecords) {
    EngineWorld w;
    w.Load("");
    Type(w, "abc");
    EXPECT_EQ(w.buf()->UndoHead, 3 * (kUndoHeaderSize + 1));
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "ab");
    EXPECT_EQ(w.cursor.CursorOffset, 2);
}

TEST(Undo, AGroupUndoesInOneStepAndEmptyGroupsArePassedOver) {
    EngineWorld w;
    w.Load("start ");
    w.cursor.CursorOffset = 6;
    Type(w, "x");
    BeginUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    BeginUndoGroup(w.buf());
    Type(w, "pasted");
    BeginUndoGroup(w.buf());   // nested
    Type(w, "!!");
    EndUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    BeginUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    EXPECT_EQ(w.Text(), "start xpasted!!");
    // The six records of "pasted" and the two of the nested group go in one step, since the inner
    // EndUndoGroup does not close the outer group.
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "start x");
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "start ");
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_EQ(w.services.statusTexts.back(), "Undo buffer empty");
    EXPECT_FALSE(UndoStep(w.buf()));
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), "start x");
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), "start xpasted!!");
}

TEST(Undo, ANewChangeAfterUndoOverwritesTheUndoneRecords) {
    EngineWorld w;
    w.Load("");
    Type(w, "abcd");
    UndoStep(w.buf());
    UndoStep(w.buf());
    // The two undo steps left the cursor at offset 2, where Z now goes in. Its record takes the
    // place of the one for c, and the one for d can no longer be redone.
    Type(w, "Z");
    EXPECT_EQ(w.Text(), "abZ");
    EXPECT_FALSE(CanRedo(w.buf()));
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), "abZ");
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), "ab");
}

TEST(Undo, ChangeLargerThanTheRingIsRefusedAndOlderRecordsGo) {
    EngineWorld w;
    Settings().UndoMaxSize = 1;
    w.Load(std::string(3000, 'q'));
    Type(w, "ab");
    // The record would need 28 + 2000 bytes in a ring of 1024. The deletion is still carried out
    // and returns true, which leaves 3000 + 2 - 2000 = 1002 bytes; what is refused is its record.
    ASSERT_TRUE(DeleteText(&w.cursor, 100, 2000, 1, 0));
    EXPECT_EQ(w.buf()->TextLen, 1002);
    EXPECT_EQ(w.buf()->UndoFull, 1);
    EXPECT_EQ(w.services.statusTexts.back(), "Data exceeeds Undo buffer size and can not be undone!");
    EXPECT_EQ(w.services.beeps, 3);
    // The typed records would now be undone at wrong offsets: they are gone.
    EXPECT_FALSE(UndoStep(w.buf()));
    EXPECT_EQ(w.buf()->Modified, 1);
}

TEST(Undo, AFullRingDropsTheOldestOnceWarnedAndKeepsModified) {
    EngineWorld w;
    Settings().UndoMaxSize = 1;   // 1024 bytes
    w.Load("");
    std::string chunk(100, 'k');
    // Each record takes 28 + 100 bytes, so 1024 bytes hold at most eight of the twenty and the
    // older ones have to make room.
    for (int i = 0; i < 20; ++i)
        InsertText(&w.cursor, w.buf()->TextLen, chunk.data(), 100, 1, 0);
    EXPECT_EQ(w.buf()->UndoFull, 1);
    int fullMessages = 0;
    for (const std::string& s : w.services.statusTexts) fullMessages += s == "Undo buffer is full!";
    EXPECT_EQ(fullMessages, 1);
    int steps = 0;
    while (UndoStep(w.buf())) {
        ++steps;
        EXPECT_EQ(w.buf()->UndoFull, 0);
        EXPECT_EQ(w.buf()->TextLen, (20 - steps) * 100);
    }
    EXPECT_GT(steps, 3);
    EXPECT_LT(steps, 20);
    // The oldest insertions lost their records but stay in the text. Running out of undo steps
    // therefore does not mean that the loaded state is reached, and Modified must remain 1.
    EXPECT_EQ(w.buf()->Modified, 1);
}

TEST(Undo, RecordWrappingRoundTheRingEndComesBackInOrder) {
    EngineWorld w;
    Settings().UndoMaxSize = 1;
    w.Load("");
    std::string a(400, 'a');
    InsertText(&w.cursor, 0, a.data(), 400, 1, 0);
    InsertText(&w.cursor, 400, a.data(), 400, 1, 0);
    std::string mixed;
    for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<char>('A' + i % 26));
    // Two records of 428 bytes end at 856 and this one needs 328 more: 1184 is past the 1024 bytes
    // of the ring. The running letters make bytes that come back in a wrong order visible.
    InsertText(&w.cursor, 800, mixed.data(), 300, 1, 0);
    // The third record starts near the end and wraps to the start.
    EXPECT_LT(w.buf()->UndoHead, w.buf()->UndoLast);
    ASSERT_TRUE(DeleteText(&w.cursor, 800, 300, 1, 0));
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text().substr(800), mixed);
}

TEST(Undo, NinetyPercentWarningIsGivenOnce) {
    EngineWorld w;
    Settings().UndoMaxSize = 1;
    w.Load("");
    std::string chunk(80, 'z');
    // A record takes 28 + 80 = 108 bytes here. Eight make 864 of 1024, about 84 percent; the ninth
    // makes 972, nearly 95, and so crosses ninety without filling the ring.
    for (int i = 0; i < 9; ++i) InsertText(&w.cursor, 0, chunk.data(), 80, 1, 0);
    int warnings = 0;
    for (const std::string& s : w.services.statusTexts)
        if (s.rfind("Undo buffer used:  ", 0) == 0 && s.back() == '%') {
            ++warnings;
            EXPECT_NE(s.find("9"), std::string::npos);
        }
    EXPECT_EQ(warnings, 1);
}

TEST(Undo, ReadOnlyBuffersRecordNothing) {
    EngineWorld w;
    w.Load("abc");
    w.buf()->ReadOnly = 1;
    // A read-only buffer can still take text, as the line wrap needs, but the change leaves
    // Modified at 0 and makes no record.
    InsertText(&w.cursor, 0, "x", 1, 1, 0);
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_FALSE(CanUndo(w.buf()));
}

TEST(Undo, UndoOfAReinsertionMovesTheCursorOverTheBytes) {
    EngineWorld w;
    w.Load("one\ntwo\nthree");
    ASSERT_TRUE(DeleteText(&w.cursor, 2, 5, 1, 0));   // "e\ntwo"
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "one\ntwo\nthree");
    EXPECT_EQ(w.cursor.CursorOffset, 7);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.LineStart, 4);
}

TEST(Undo, AGroupStartedInAnEmptyRingIsRedoneWhole) {
    EngineWorld w;
    w.Load("");
    BeginUndoGroup(w.buf());
    // Opening a group writes a marker, a header without text, so the head stands at 28 before
    // anything has been typed.
    EXPECT_EQ(w.buf()->UndoHead, kUndoHeaderSize);
    Type(w, "ab");
    EndUndoGroup(w.buf());
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "");
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), "ab");
    // A replacement in a group: its deletion and insertion come back together.
    w.Load("abcdef");
    BeginUndoGroup(w.buf());
    ReplaceRange(&w.cursor, 1, 2, "XYZW", 4, 1);
    EndUndoGroup(w.buf());
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "abcdef");
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), "aXYZWdef");
}

TEST(Undo, AGroupWithoutChangeLeavesNoRecord) {
    EngineWorld w;
    w.Load("text");
    BeginUndoGroup(w.buf());
    BeginUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    EXPECT_FALSE(CanUndo(w.buf()));
    EXPECT_EQ(w.buf()->UndoDepth, 0);
    w.cursor.CursorOffset = 4;
    Type(w, "!");
    LONG head = w.buf()->UndoHead;
    BeginUndoGroup(w.buf());
    EndUndoGroup(w.buf());
    // The marker of a group that stayed empty is taken back when the group closes, so the next
    // undo step meets the record of "!" directly.
    EXPECT_EQ(w.buf()->UndoHead, head);
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "text");
}

} // namespace

namespace {

TEST(Undo, AnUnrecordableDeletionDropsTheOlderRecords) {
    EngineWorld w;
    w.Load(std::string(50000, 'd'));
    Type(w, "ab");
    qp::FailAllocationAfter(0);   // the scratch copy for 40000 bytes fails
    ASSERT_TRUE(DeleteText(&w.cursor, 100, 40000, 1, 0));
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.buf()->TextLen, 10002);
    EXPECT_EQ(w.buf()->UndoFull, 1);
    EXPECT_FALSE(UndoStep(w.buf()));
    EXPECT_EQ(w.buf()->Modified, 1);
}

TEST(Undo, AGroupStepRemovesTheBlockAndRepaints) {
    EngineWorld w;
    w.Load("abc");
    BeginUndoGroup(w.buf());
    InsertText(&w.cursor, 3, "de", 2, 1, 0);
    InsertText(&w.cursor, 0, "z", 1, 1, 0);
    EndUndoGroup(w.buf());
    // A block end is given as column, line and offset; an offset of -1 in both ends later means
    // that there is no block.
    w.cursor.BlockBegin = {1, 1, 0};
    w.cursor.BlockEnd = {2, 1, 1};
    w.services.Clear();
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "abc");
    EXPECT_EQ(w.cursor.BlockBegin.offset, -1);
    EXPECT_EQ(w.cursor.BlockEnd.offset, -1);
    EXPECT_TRUE(w.services.Saw("RepaintView"));
}

TEST(Undo, ASingleStepRedrawsTheChangedRowsOnly) {
    EngineWorld w;
    w.Load("one\ntwo\nthree\n");
    InsertText(&w.cursor, 4, "new\n", 4, 2, 0);
    w.services.Clear();
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_TRUE(w.services.Saw("RedrawAfterLineChange 2 1"));   // one line removed
    EXPECT_FALSE(w.services.Saw("RepaintView"));
    EXPECT_EQ(w.services.statusTexts.back(), "Undo buffer empty");
    w.services.Clear();
    RedoStep(w.buf());
    // The sign tells the direction: 1 for the line that the undo took out, -1 for the line that
    // the redo puts in.
    EXPECT_TRUE(w.services.Saw("RedrawAfterLineChange 2 -1"));
    EXPECT_TRUE(w.services.Saw("InvalidateEditWindow"));
    EXPECT_EQ(w.Text(), "one\nnew\ntwo\nthree\n");
    EXPECT_EQ(w.services.statusTexts.back().rfind("Undo buffer used:  < ", 0), 0u);
}

TEST(Undo, UndoingFarAwayBringsTheChangeIntoView) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    w.Load(text);
    GoToLine(&w.cursor, 150, 0);
    InsertText(&w.cursor, w.cursor.CursorOffset, "x", 1, 150, 0);
    GoToLine(&w.cursor, 1, 0);
    w.cursor.TopLine = 1;
    w.cursor.TopOffset = 0;
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.cursor.CursorLine, 150);
    EXPECT_EQ(w.cursor.TopLine, 150);
    EXPECT_EQ(w.cursor.TopOffset, w.cursor.LineStart);
}

TEST(Undo, ReadOnlyViewWhoseLinesGrowKeepsMarkAccessInBounds) {
    EngineWorld w;
    w.Load("a\nb\n");
    w.buf()->ReadOnly = 1;
    std::string breaks(5000, '\n');
    InsertText(&w.cursor, 0, breaks.data(), 5000, 1, 0);   // as the line wrap does
    // LineMarksSize counts bytes, four for a line. The marks did not grow with the lines here, so
    // a line number that is valid for the text may have no mark entry, and both calls must answer
    // false.
    EXPECT_LT(w.buf()->LineMarksSize / 4, w.buf()->Lines);
    EXPECT_FALSE(SetLineMark(w.buf(), 4500, true));
    EXPECT_FALSE(IsLineMarked(w.buf(), 4500));
}

} // namespace
