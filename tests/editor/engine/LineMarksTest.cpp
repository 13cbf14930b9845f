// Line marks, their saved copy, the Collector copies and the busy state.
#include <gtest/gtest.h>
#include "editor/engine/BusyState.h"
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/LineMarks.h"
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace {

// A Collector (slot 10) with edit window 0 and buffer 0 beside the source.
struct CollectorWorld {
    // Members are built in this order, so the Collector's world is the last to install its window
    // services. The constructor then puts the source's recorder back, and the tests read what was
    // shown from there.
    EngineWorld source;
    EngineWorld collector{kCollectorSlot};
    CollectorWorld() {
        SetWindowServices(&source.services);
        ActiveMainSlot() = 0;
        collector.Load("");
    }
};

TEST(LineMarks, MarksFollowInsertionsAndDeletions) {
    EngineWorld w;
    w.Load("a\nb\nc\n");
    SetLineMark(w.buf(), 2, true);
    InsertText(&w.cursor, 0, "x\ny\n", 4, 1, 0);
    EXPECT_GE(w.buf()->LineMarksSize / 4, w.buf()->Lines + 1);
    DeleteText(&w.cursor, 0, 4, 1, 0);
    // The deletion fits the array to the text again: three line feeds make 4 lines, so 1004
    // entries.
    EXPECT_EQ(w.buf()->LineMarksSize / 4, w.buf()->Lines + 1000);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
}

TEST(LineMarks, AccessOutsideTheArrayIsRefused) {
    EngineWorld w;
    w.Load("a\nb\n");
    EXPECT_FALSE(SetLineMark(w.buf(), 5000, true));
    EXPECT_FALSE(IsLineMarked(w.buf(), 5000));
    EXPECT_FALSE(SetLineMark(w.buf(), -1, true));
    // Lines count from 1, so 0 is refused like a negative number.
    EXPECT_FALSE(SetLineMark(w.buf(), 0, true));
}

TEST(LineMarks, ReselectIsBoundedAfterTheTextGrew) {
    EngineWorld w;
    w.Load("a\nb\nc\n");
    SetLineMark(w.buf(), 2, true);
    // SetLineMark changes the buffer only. The cursor's count is set by hand, since saving is
    // refused when no line is marked.
    w.cursor.MarkedCount = 1;
    ASSERT_TRUE(SaveLineMarks(w.buf()));
    std::string many(3000, '\n');
    InsertText(&w.cursor, 0, many.data(), 3000, 1, 0);   // Lines + 100 now exceeds the saved copy
    // With the live marks wiped, the mark found afterwards can only come from the saved copy. It
    // returns at its saved number, 2, although the text has moved down by 3000 lines.
    std::memset(w.buf()->LineMarks.get(), 0, static_cast<size_t>(w.buf()->LineMarksSize));
    EXPECT_TRUE(ReselectAllMarkedLines(&w.cursor));
    EXPECT_EQ(w.cursor.MarkedCount, 1);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
}

TEST(LineMarks, SaveWithoutMarkedLinesKeepsTheOldCopy) {
    EngineWorld w;
    w.Load("a\n");
    LONG* before = w.buf()->SavedMarks.get();
    EXPECT_FALSE(SaveLineMarks(w.buf()));
    // A refused save must leave the copy alone, even if there is none yet.
    EXPECT_EQ(w.buf()->SavedMarks.get(), before);
}

TEST(LineMarks, MarkCursorLineTwiceCountsOnce) {
    EngineWorld w;
    w.Load("a\nb\n");
    GoToLine(&w.cursor, 2, 0);
    w.cursor.MarkedCount = 0;
    MarkCursorLine(&w.cursor, 0);
    EXPECT_EQ(w.cursor.MarkedCount, 1);
    // A value no recount would give: marking the line again must leave 7, where a recount would
    // give 1 and another increment 8.
    w.cursor.MarkedCount = 7;
    MarkCursorLine(&w.cursor, 0);
    EXPECT_EQ(w.cursor.MarkedCount, 7);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
}

TEST(Collector, CopyingTheLastLineWithoutLineFeed) {
    CollectorWorld c;
    c.source.Load("one\ntwo");
    GoToLine(&c.source.cursor, 2, 0);
    EXPECT_TRUE(CopyLineToCollector(&c.source.cursor, 0));
    // The source's last line has no line feed, and the copy does not gain one.
    EXPECT_EQ(c.collector.Text(), "two");
    EXPECT_EQ(c.collector.buf()->Modified, 0);
}

TEST(Collector, BlockLinesAreCopiedMarkedAndMapped) {
    CollectorWorld c;
    c.source.Load("l1\nl2\nl3\nl4\nl5\n");
    c.source.cursor.BlockBegin = {1, 2, 3};
    c.source.cursor.BlockEnd = {1, 5, 12};
    // The map of source lines needs its room before the copy fills it.
    ASSERT_TRUE(ReserveCollectorLines(c.source.buf(), 3, 0));
    LONG sourceLine = 2, mapLine = 1;
    EXPECT_TRUE(CopyBlockLinesToCollector(&c.source.cursor, 0, 0, &sourceLine, &mapLine));
    EXPECT_EQ(c.collector.Text(), "l2\nl3\nl4\n");
    for (LONG line : {2, 3, 4}) EXPECT_TRUE(IsLineMarked(c.source.buf(), line));
    EXPECT_FALSE(IsLineMarked(c.source.buf(), 5));
    EXPECT_EQ(CollectorSourceLine(c.collector.buf(), 1), 2);
    EXPECT_EQ(CollectorSourceLine(c.collector.buf(), 3), 4);
    // Outside the map the answer is 0, which is no valid line number.
    EXPECT_EQ(CollectorSourceLine(c.collector.buf(), 100000), 0);
}

TEST(Collector, SelectingACollectorLineMarksOnlyItsSource) {
    CollectorWorld c;
    c.source.Load("s1\ns2\ns3\ns4\n");
    c.collector.Load("s2\ns4\n\n");
    ReserveCollectorLines(c.source.buf(), 3, 0);
    SetCollectorSourceLine(c.collector.buf(), 1, 2);
    SetCollectorSourceLine(c.collector.buf(), 2, 4);
    // An older mark, there to show that the selection removes marks other than its own.
    SetLineMark(c.source.buf(), 1, true);
    GoToLine(&c.collector.cursor, 2, 0);
    SyncCollectorSelection(&c.collector.cursor, 0);
    EXPECT_TRUE(IsLineMarked(c.source.buf(), 4));
    EXPECT_FALSE(IsLineMarked(c.source.buf(), 1));
    EXPECT_EQ(c.source.cursor.JumpLine, 4);
    // The source line is marked but not counted.
    EXPECT_EQ(c.source.cursor.MarkedCount, 0);
}

TEST(ModifiedLines, MarksTheChangedLinesThenUnmarksThem) {
    EngineWorld w;
    w.Load("a\nb\nc\nd\ne\n");
    GoToLine(&w.cursor, 2, 0);
    // The argument after the length matches the line of the insertion, here 2 and below 4.
    InsertText(&w.cursor, w.cursor.CursorOffset, "x", 1, 2, 0);
    GoToLine(&w.cursor, 4, 0);
    InsertText(&w.cursor, w.cursor.CursorOffset, "y", 1, 4, 0);
    w.services.boxAnswer = kAnswerNo;
    EXPECT_TRUE(MarkModifiedLines(w.buf()));
    EXPECT_EQ(w.cursor.MarkedCount, 2);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    EXPECT_TRUE(IsLineMarked(w.buf(), 4));
    EXPECT_EQ(w.services.statusTexts.back(), "Marked 2 modified lines.");
    // The same call works as a switch: with the two lines still marked, it removes the marks.
    EXPECT_TRUE(MarkModifiedLines(w.buf()));
    EXPECT_EQ(w.cursor.MarkedCount, 0);
    EXPECT_EQ(w.services.statusTexts.back(), "Deselected all marked lines.");
}

TEST(Busy, FlagsMakeTheWindowBusy) {
    EngineWorld w;
    w.Load("abc");
    EXPECT_FALSE(IsWindowBusy(&w.cursor));
    // Each flag is cleared before the next is set, so each one is shown to be enough by itself.
    w.buf()->Wrapping = 1;
    EXPECT_TRUE(IsWindowBusy(&w.cursor));
    w.buf()->Wrapping = 0;
    w.buf()->LoadingFile = 1;
    EXPECT_TRUE(IsWindowBusy(&w.cursor));
    w.buf()->LoadingFile = 0;
    w.main.CollectorBusy = 1;
    EXPECT_TRUE(IsWindowBusy(&w.cursor));
    w.main.CollectorBusy = 0;
    w.cursor.SortBusy = 1;
    EXPECT_TRUE(IsWindowBusy(&w.cursor));
    w.cursor.SortBusy = 0;
    w.cursor.eBuf = 20;
    w.cursor.Busy = 1;
    EXPECT_FALSE(IsWindowBusy(&w.cursor));   // no buffer: never busy
}

TEST(Busy, SearchRunningResetsAndPostsTheSemaphore) {
    EngineWorld w;
    w.Load("abc");
    ASSERT_TRUE(CreateSearchSemaphore());
    // The search runs in a second edit window, whose cursor has to be in the tables to be found.
    // It counts as a running search but does not make the first window busy.
    EditCursor other;
    other.mWnd = 0;
    w.main.EditCursors[1] = &other;
    w.main.EWndAllocated[1] = 1;
    SetSearchRunning(&other, 1);
    EXPECT_TRUE(AnySearchRunning(&w.cursor));
    EXPECT_FALSE(IsWindowBusy(&w.cursor));
    // A wait of zero reads the semaphore without blocking: a timeout means it is reset, no error
    // means it is posted.
    EXPECT_EQ(DosWaitEventSem(SearchSemaphore(), 0), static_cast<APIRET>(ERROR_TIMEOUT));
    SetSearchRunning(&other, 0);
    EXPECT_EQ(DosWaitEventSem(SearchSemaphore(), 0), static_cast<APIRET>(NO_ERROR));
    EXPECT_FALSE(AnySearchRunning(&w.cursor));
    // This cursor is destroyed before the world, so the table must not keep its address.
    w.main.EditCursors[1] = nullptr;
    CloseSearchSemaphore();
}

} // namespace
