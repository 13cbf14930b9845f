// The block chain and the editing primitives.
#include <gtest/gtest.h>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/TextWalk.h"
#include <algorithm>

namespace {

// Tests the text buffer from its blocks upwards: reads through the cache, the chain of blocks
// after insertions and deletions, and the cursor, bookmarks, block ends, line counts and line
// marks that must follow an edit. Each test builds its own EngineWorld, loads a text, edits it
// through the world's cursor and compares the result with a literal or with a std::string given
// the same edit. Many end with CheckChain. The offsets are chosen around blocks of 8192 bytes,
// which Load fills one after the other.
std::string Pattern(size_t n, size_t seed = 0) {
    std::string s(n, ' ');
    // Steps of 7 through 26 letters give a, h, o, v, c and so on, with no letter repeated within
    // 26 bytes. As 8192 is no multiple of 26, byte 8192 is 'o' where byte 0 is 'a', so a read from
    // the wrong block shows up.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return s;
}

TEST(TextStore, ReadsOutsideTheTextYieldZeroAndParkTheCache) {
    EngineWorld w;
    w.Load(Pattern(20000));
    // Offset 20000 is one past the last byte. Offsets beyond it park the cache at the same place,
    // and negative ones park it at 0.
    EXPECT_EQ(GetCharAt(&w.cursor, 20000), 0);
    EXPECT_EQ(w.buf()->CachePos, 20000);
    EXPECT_EQ(GetCharAt(&w.cursor, 50000), 0);
    EXPECT_EQ(w.buf()->CachePos, 20000);
    EXPECT_EQ(GetCharAt(&w.cursor, -1), 0);
    EXPECT_EQ(w.buf()->CachePos, 0);
    EXPECT_EQ(w.buf()->CacheOffset, 0);
    EXPECT_EQ(GetCharAt(&w.cursor, 8192), Pattern(20000)[8192]);
    EXPECT_EQ(w.buf()->CacheOffset, 0);   // start of the second block
    // One step back crosses into the first block, so the position within the block jumps from 0 to
    // 8191.
    EXPECT_EQ(GetCharAt(&w.cursor, 8191), Pattern(20000)[8191]);
    EXPECT_EQ(w.buf()->CacheOffset, 8191);
    w.CheckChain();
}

// The block-at-a-time walk gives the bytes GetCharAt gives, from any start,
// across blocks that edits left short or empty.
TEST(TextStore, TextWalkReadsWhatGetCharAtReads) {
    EngineWorld w;
    w.Load(Pattern(30000));
    ASSERT_TRUE(DeleteText(&w.cursor, 8192, 8192, 0, 0));  // empties the second block
    ASSERT_TRUE(InsertText(&w.cursor, 100, "inserted", 8, 0, 0));
    const LONG length = w.buf()->TextLen;
    // Covers both ends, the block borders and starts outside the text. The length is 30000 - 8192
    // + 8 = 21816.
    for (LONG start : {LONG(0), LONG(5), LONG(8191), LONG(8192), LONG(20000), length - 1, length, length + 9, LONG(-4)}) {
        TextWalk walk(w.buf(), start);
        // Expects the walk to clamp its start in the same way: -4 reads from 0, while length and
        // length + 9 are at the end at once and skip the loop.
        LONG at = std::clamp<LONG>(start, 0, length);
        for (; at < length; ++at) {
            ASSERT_FALSE(walk.AtEnd()) << start << " " << at;
            ASSERT_EQ(walk.Offset(), at) << start;
            ASSERT_EQ(walk.Next(), GetCharAt(&w.cursor, at)) << start << " " << at;
        }
        EXPECT_TRUE(walk.AtEnd()) << start;
        EXPECT_EQ(walk.Next(), 0) << start;
    }
    // A walk without a buffer must behave like one that has reached the end.
    TextWalk none(nullptr, 0);
    EXPECT_TRUE(none.AtEnd());
    w.CheckChain();
}

// No text is loaded here: a cursor whose eBuf leads to no usable buffer must read 0, just like an
// offset outside the text.
TEST(TextStore, NoBufferReadsZero) {
    EngineWorld w;
    w.cursor.eBuf = 20;
    EXPECT_EQ(GetCharAt(&w.cursor, 0), 0);
    w.cursor.eBuf = 3;   // not allocated
    EXPECT_EQ(GetCharAt(&w.cursor, 0), 0);
}

TEST(TextStore, LargeInsertIntoAFullBlockSplitsAndSpreads) {
    EngineWorld w;
    std::string text = Pattern(8192);
    w.Load(text);
    ASSERT_EQ(w.Blocks(), std::vector<LONG>{8192});
    std::string add = Pattern(20000, 3);
    ASSERT_TRUE(InsertText(&w.cursor, 4000, add.data(), 20000, 1, 0));
    text.insert(4000, add);
    EXPECT_EQ(w.buf()->TextLen, 28192);
    EXPECT_EQ(w.Text(), text);
    // 28192 bytes do not fit in three blocks, which hold 24576, so there must be at least four.
    EXPECT_GT(w.Blocks().size(), 3u);
    w.CheckChain();
}

// One insertion: length bytes at offset into a text of loaded bytes. The name becomes part of the
// test's name, so it must be unique and free of spaces and punctuation.
struct BoundaryCase {
    const char* name;
    size_t loaded;
    LONG offset;
    LONG length;
};

class InsertAtBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(InsertAtBoundary, TextReadsBackInOrder) {
    const BoundaryCase& c = GetParam();
    EngineWorld w;
    std::string text = Pattern(c.loaded);
    w.Load(text);
    std::string add = Pattern(static_cast<size_t>(c.length), 11);
    ASSERT_TRUE(InsertText(&w.cursor, c.offset, add.data(), c.length, 1, 0));
    text.insert(static_cast<size_t>(c.offset), add);
    EXPECT_EQ(w.Text(), text);
    w.CheckChain();
    // Follows the chain by descriptor index until a negative next ends it; no block may hold more
    // than kMaxBlockSize bytes.
    for (LONG k = FirstTextList(w.buf()); k >= 0; k = w.buf()->TextLists[k].next)
        EXPECT_LE(w.buf()->TextLists[k].used, kMaxBlockSize);
}

// The sizes sit on either side of a full block: 8000 + 192 fills one exactly, while 8193 bytes
// into an empty text need a second one.
INSTANTIATE_TEST_SUITE_P(Cases, InsertAtBoundary,
    ::testing::Values(BoundaryCase{"StartOfText", 20000, 0, 100},
                      BoundaryCase{"EndOfFirstBlock", 20000, 8192, 1},
                      BoundaryCase{"EndOfFirstBlockLarge", 20000, 8192, 9000},
                      BoundaryCase{"EndOfText", 20000, 20000, 5000},
                      BoundaryCase{"IntoEmpty", 0, 0, 8192},
                      BoundaryCase{"IntoEmptyOverOneBlock", 0, 0, 8193},
                      BoundaryCase{"FullBlockMiddleOneByte", 8192, 100, 1},
                      BoundaryCase{"ExactlyFillsBlock", 8000, 8000, 192}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextStore, InsertAtTheBoundaryGoesToTheLessFullNeighbour) {
    EngineWorld w;
    w.Load(Pattern(8192 + 100));
    ASSERT_EQ(w.Blocks(), (std::vector<LONG>{8192, 100}));
    // Offset 8192 is both the end of the first block and the start of the second. The first is
    // full, so the three bytes go to the front of the second, giving 103.
    ASSERT_TRUE(InsertText(&w.cursor, 8192, "xyz", 3, 1, 0));
    EXPECT_EQ(w.Blocks(), (std::vector<LONG>{8192, 103}));
    w.CheckChain();
}

TEST(TextStore, DeletingAWholeMiddleBlockFreesItsDescriptorForReuse) {
    EngineWorld w;
    std::string text = Pattern(8192 * 3);
    w.Load(text);
    // These bytes are exactly the second block, descriptor 1.
    ASSERT_TRUE(DeleteText(&w.cursor, 8192, 8192, 1, 0));
    text.erase(8192, 8192);
    EXPECT_EQ(w.Text(), text);
    EXPECT_EQ(w.Blocks(), (std::vector<LONG>{8192, 8192}));
    // A used count of -1 marks a free descriptor, and the next request for one must hand out index
    // 1 again instead of a new one.
    EXPECT_EQ(w.buf()->TextLists[1].used, -1);
    EXPECT_EQ(NewTextList(w.buf()), 1);
    w.CheckChain();
}

TEST(TextStore, DeletingTheWholeTextLeavesOneEmptyBlock) {
    EngineWorld w;
    w.Load(Pattern(30000) + "\n\n");
    w.cursor.CursorOffset = 15000;
    // 30002 is the pattern plus its two line feeds. The cursor at 15000 lies inside the deleted
    // range and so moves to its start.
    ASSERT_TRUE(DeleteText(&w.cursor, 0, 30002, 1, 0));
    EXPECT_EQ(w.buf()->TextLen, 0);
    EXPECT_EQ(w.buf()->Lines, 1);
    // The chain keeps one block with no bytes in it; it does not become empty.
    EXPECT_EQ(w.Blocks(), std::vector<LONG>{0});
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    w.CheckChain();
}

TEST(TextStore, EmptyingTheOnlyBlockSetsTheLengthToZero) {
    EngineWorld w;
    w.Load("hello");
    ASSERT_TRUE(DeleteText(&w.cursor, 0, 5, 1, 0));
    EXPECT_EQ(w.buf()->TextLen, 0);
    w.CheckChain();
}

TEST(TextStore, DeletionIsClampedToTheTextAndEmptyDeletionsRefused) {
    EngineWorld w;
    w.Load("abcdef");
    // A start at or past the end and a length of zero or less are refused, and the buffer must
    // stay unmodified.
    EXPECT_FALSE(DeleteText(&w.cursor, 6, 3, 1, 0));   // at the end: nothing there
    EXPECT_FALSE(DeleteText(&w.cursor, 7, 1, 1, 0));
    EXPECT_FALSE(DeleteText(&w.cursor, 2, 0, 1, 0));
    EXPECT_FALSE(DeleteText(&w.cursor, 2, -4, 1, 0));
    EXPECT_EQ(w.buf()->Modified, 0);
    // The 100 bytes are cut to the two that exist from offset 4.
    ASSERT_TRUE(DeleteText(&w.cursor, 4, 100, 1, 0));
    EXPECT_EQ(w.Text(), "abcd");
    // The undo record holds exactly the two bytes deleted.
    UndoRecord r = UndoRecordAt(w.buf(), w.buf()->UndoLast);
    EXPECT_EQ(r.length, 2);
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "abcdef");
}

TEST(TextStore, PositionsFollowInsertions) {
    EngineWorld w;
    w.Load("one\ntwo\nthree\n");
    w.cursor.CursorOffset = 4;
    w.cursor.CursorLine = 2;
    w.cursor.LineStart = 4;
    SavePosition(&w.cursor, 3);
    // At the cursor: the cursor stays in front.
    ASSERT_TRUE(InsertText(&w.cursor, 4, "X\n", 2, 2, 0));
    EXPECT_EQ(w.cursor.CursorOffset, 4);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    // Before it: cursor, line and bookmark move.
    ASSERT_TRUE(InsertText(&w.cursor, 0, "a\nb\n", 4, 1, 0));
    EXPECT_EQ(w.cursor.CursorOffset, 8);
    EXPECT_EQ(w.cursor.CursorLine, 4);
    EXPECT_EQ(w.cursor.LineStart, 8);
    EXPECT_EQ(w.cursor.Positions[3].offset, 8);
    EXPECT_EQ(w.cursor.Positions[3].line, 4);
    // Three line feeds make 4 lines; the insertions add one and then two more.
    EXPECT_EQ(w.buf()->Lines, 7);
    w.CheckChain();
}

TEST(TextStore, DeletionContainingCursorAndBookmarkMovesThemToItsStart) {
    EngineWorld w;
    w.Load("line1\nline2\nline3\nline4\n");
    w.cursor.CursorOffset = 14;
    w.cursor.CursorLine = 3;
    w.cursor.LineStart = 12;
    SavePosition(&w.cursor, 0);
    w.cursor.CursorOffset = 20;
    w.cursor.CursorLine = 4;
    w.cursor.LineStart = 18;
    ASSERT_TRUE(DeleteText(&w.cursor, 8, 8, 2, 0));   // "ne2\nline" of lines 2-3
    EXPECT_EQ(w.cursor.Positions[0].offset, 8);
    EXPECT_EQ(w.cursor.Positions[0].line, 2);
    EXPECT_EQ(w.cursor.CursorOffset, 12);
    EXPECT_EQ(w.cursor.CursorLine, 3);
    EXPECT_EQ(w.buf()->Lines, 4);
    w.CheckChain();
}

TEST(TextStore, BlockEndsFollowEdits) {
    EngineWorld w;
    w.Load("0123456789");
    // The offset is the third value, so the block runs from 2 to 6.
    w.cursor.BlockBegin = {3, 1, 2};
    w.cursor.BlockEnd = {7, 1, 6};
    ASSERT_TRUE(InsertText(&w.cursor, 2, "ab", 2, 1, 0));
    EXPECT_EQ(w.cursor.BlockBegin.offset, 2);   // equal to the offset: stays
    EXPECT_EQ(w.cursor.BlockEnd.offset, 8);
    ASSERT_TRUE(DeleteText(&w.cursor, 1, 3, 1, 0));
    // Bytes 1 to 3 go: the begin at 2 was inside and moves to 1, the end drops from 8 to 5.
    EXPECT_EQ(w.cursor.BlockBegin.offset, 1);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 5);
}

TEST(TextStore, LineEndsFollowTheMode) {
    EngineWorld w;
    w.Load("ab");
    // Mode 2 writes a lone LF and mode 1 a CR LF pair. Deleting goes by the bytes found, so both
    // forms are removed while mode 1 is set.
    Settings().LineEndMode = 2;
    ASSERT_TRUE(InsertLineEnd(&w.cursor, 1, 1, 0));
    EXPECT_EQ(w.Text(), "a\nb");
    Settings().LineEndMode = 1;
    ASSERT_TRUE(InsertLineEnd(&w.cursor, 0, 1, 0));
    EXPECT_EQ(w.Text(), "\r\na\nb");
    EXPECT_EQ(w.buf()->Lines, 3);
    EXPECT_TRUE(DeleteLineEnd(&w.cursor, 0, 1));   // CR LF as one
    EXPECT_EQ(w.Text(), "a\nb");
    // Offset 0 now holds 'a'. Where no line end starts, the call returns false and the text stays.
    EXPECT_FALSE(DeleteLineEnd(&w.cursor, 0, 1));
    EXPECT_TRUE(DeleteLineEnd(&w.cursor, 1, 1));   // lone LF
    EXPECT_EQ(w.Text(), "ab");
    EXPECT_FALSE(DeleteLineEnd(&w.cursor, 2, 1));  // the text end: nothing to delete
}

TEST(TextStore, ReplaceWithShorterAndLongerText) {
    EngineWorld w;
    w.Load("hello world");
    ASSERT_TRUE(ReplaceRange(&w.cursor, 6, 5, "you", 3, 1));
    EXPECT_EQ(w.Text(), "hello you");
    ASSERT_TRUE(ReplaceRange(&w.cursor, 0, 5, "greetings\nto", 12, 1));
    EXPECT_EQ(w.Text(), "greetings\nto you");
    EXPECT_EQ(w.buf()->Lines, 2);
    w.CheckChain();
    // Two undo steps: insertion then deletion of each replacement.
    ASSERT_TRUE(UndoStep(w.buf()));
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "hello you");
    ASSERT_TRUE(UndoStep(w.buf()));
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), "hello world");
}

TEST(TextStore, CollectorInsertionsDoNotModifyButDeletionsDo) {
    EngineWorld w(kCollectorSlot);
    w.Load("abc");
    ASSERT_TRUE(InsertText(&w.cursor, 0, "x", 1, 1, 0));
    EXPECT_EQ(w.buf()->Modified, 0);
    ASSERT_TRUE(DeleteText(&w.cursor, 0, 1, 1, 0));
    EXPECT_EQ(w.buf()->Modified, 1);
}

TEST(TextStore, LineMarksKeepLinesPlusAThousand) {
    EngineWorld w;
    std::string text;
    for (int i = 0; i < 99; ++i) text += "line\n";
    w.Load(text);
    ASSERT_EQ(w.buf()->Lines, 100);
    ASSERT_TRUE(InsertText(&w.cursor, 0, "x", 1, 1, 0));
    // The size is in bytes at four per entry: (100 + 1000) * 4.
    EXPECT_EQ(w.buf()->LineMarksSize, 1100 * 4);
    // A few more lines fit the thousand spare entries: no copy.
    const LONG* before = w.buf()->LineMarks.get();
    ASSERT_TRUE(InsertText(&w.cursor, 0, "\n\n", 2, 1, 0));
    // An unchanged pointer shows that 102 lines still fit in the 1100 entries.
    EXPECT_EQ(w.buf()->LineMarks.get(), before);
    EXPECT_GE(w.buf()->LineMarksSize / 4, w.buf()->Lines + 1);
}

TEST(TextStore, LineMarksGrowAmortisedAndKeepTheirMarks) {
    EngineWorld w;
    w.Load("a\nb\n");
    ASSERT_TRUE(SetLineMark(w.buf(), 2, true));
    int copies = 0;
    LONG size = w.buf()->LineMarksSize;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(InsertText(&w.cursor, w.buf()->TextLen, "\n", 1, w.buf()->Lines, 0));
        ASSERT_GE(w.buf()->LineMarksSize / 4, w.buf()->Lines + 1);
        // A changed size is counted as one copy of the marks.
        if (w.buf()->LineMarksSize != size) ++copies;
        size = w.buf()->LineMarksSize;
    }
    // Growing by a fixed thousand entries would take about 20 copies for 20000 lines, so the bound
    // asks for growth in larger steps.
    EXPECT_LT(copies, 20);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    // Deleting nearly every line gives the room back.
    ASSERT_TRUE(DeleteText(&w.cursor, 4, w.buf()->TextLen - 4, 3, 0));
    EXPECT_EQ(w.buf()->LineMarksSize / 4, w.buf()->Lines + 1000);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
}

TEST(TextStore, FailedAllocationChangesNothingAndReportsIt) {
    EngineWorld w;
    std::string text = Pattern(8192 * 2);
    w.Load(text);
    w.cursor.CursorOffset = 9000;
    LONG headBefore = w.buf()->UndoHead;
    std::string add = Pattern(30000, 5);
    // The insertion needs at least four new blocks. When an allocation fails, the text, cursor,
    // undo head and modified flag must be as before, and one message box must have been shown.
    qp::FailAllocationAfter(2);
    EXPECT_FALSE(InsertText(&w.cursor, 100, add.data(), 30000, 1, 0));
    // Ends the forced failure before the checks below allocate again.
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.Text(), text);
    EXPECT_EQ(w.cursor.CursorOffset, 9000);
    EXPECT_EQ(w.buf()->UndoHead, headBefore);
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_EQ(w.services.boxes.size(), 1u);
    w.CheckChain();
}

TEST(TextStore, TrackedShiftCountsChangesBeforeTheTrackedOffset) {
    EngineWorld w;
    w.Load("0123456789");
    TrackedOffset = 5;
    TrackedShift = 0;
    InsertText(&w.cursor, 2, "ab", 2, 1, 0);
    InsertText(&w.cursor, 9, "c", 1, 1, 0);   // behind it
    DeleteText(&w.cursor, 0, 1, 1, 0);
    // The two bytes inserted at 2 lie before the tracked offset and add 2, the byte at 9 lies
    // behind it and adds nothing, and the deletion at 0 takes 1 away.
    EXPECT_EQ(TrackedShift, 1);
}

TEST(TextStore, BytesOnlyAndPositionsOnlyFlags) {
    EngineWorld w;
    w.Load("abc");
    w.cursor.CursorOffset = 2;
    // The two flags split one insertion into halves. This half changes the text but moves neither
    // the cursor nor the line count.
    ASSERT_TRUE(InsertText(&w.cursor, 0, "x\n", 2, 1, kBytesOnly | kNoUndo));
    EXPECT_EQ(w.Text(), "x\nabc");
    EXPECT_EQ(w.cursor.CursorOffset, 2);
    EXPECT_EQ(w.buf()->Lines, 1);   // the caller keeps the count
    // The other half, with the same arguments: the text stays, the cursor moves from 2 to 4 and
    // the line count goes from 1 to 2.
    ASSERT_TRUE(InsertText(&w.cursor, 0, "x\n", 2, 1, kPositionsOnly | kNoUndo));
    EXPECT_EQ(w.Text(), "x\nabc");
    EXPECT_EQ(w.cursor.CursorOffset, 4);
    EXPECT_EQ(w.buf()->Lines, 2);
}

TEST(TextStore, RandomReadsOverASplitChainMatchTheText) {
    EngineWorld w;
    std::string text = Pattern(8192 * 12, 1);
    w.Load(text);
    unsigned seed = 17;
    // A small generator with a fixed seed, so every run makes the same edits and reads. The
    // unsigned overflow wraps and is part of the method.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 60; ++i) {   // splits spread the chain over the array
        LONG off = static_cast<LONG>(next() % text.size());
        std::string add = Pattern(1 + next() % 3000, i);
        ASSERT_TRUE(InsertText(&w.cursor, off, add.data(), static_cast<LONG>(add.size()), 1, 0));
        text.insert(static_cast<size_t>(off), add);
    }
    for (int i = 0; i < 20000; ++i) {
        // Gives offsets from -20 to 19 past the text's length, so both sides outside the text are
        // read as well and must yield 0.
        LONG off = static_cast<LONG>(next() % (text.size() + 40)) - 20;
        BYTE expect = off >= 0 && off < static_cast<LONG>(text.size()) ? static_cast<BYTE>(text[off]) : 0;
        ASSERT_EQ(GetCharAt(&w.cursor, off), expect) << off;
    }
    w.CheckChain();
}

TEST(TextStore, EmptyInsertionsAndReplacementsDoNothingAndSucceed) {
    EngineWorld w;
    w.Load("abc");
    // Inserting nothing succeeds, unlike an empty deletion, which DeleteText refuses. No undo
    // record may be left, or one undo would appear to do nothing.
    EXPECT_TRUE(InsertText(&w.cursor, 1, "", 0, 1, 0));
    EXPECT_TRUE(ReplaceRange(&w.cursor, 1, 0, "", 0, 1));
    EXPECT_EQ(w.Text(), "abc");
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_FALSE(CanUndo(w.buf()));
}

} // namespace
