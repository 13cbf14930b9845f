// The find thread on real threads and queues: single finds counting on,
// not found, backwards from the full scope, Find All with and without the
// Collector, an empty find entry, and one search at a time.
#include <gtest/gtest.h>
#include "tests/editor/engine/find/SearchWorld.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/records/CommandIds.h"

namespace {

// Each test gets its own world, but Finds() is shared by the whole process, so what a test changes
// there may have to be put back.
struct FindThread : ::testing::Test {
    SearchWorld w;
};

TEST_F(FindThread, SuccessiveFindsSelectEachMatchAndCountOn) {
    Pane& p = w.AddPane(0, 0, 0, "one two\r\ntwo three two");
    w.Texts("two");
    w.settings.Confirmed = 1;
    // Together with Confirmed this starts the first search at the beginning of the text. The
    // search uses Confirmed up, so the later ones go on from the cursor.
    w.settings.Origin = kOriginFullScope;
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.CursorOffset, 7) << "the cursor stands behind the match";
    EXPECT_EQ(p.cur.BlockBegin.offset, 4);
    EXPECT_EQ(p.cur.BlockEnd.offset, 7);
    EXPECT_EQ(w.settings.Confirmed, 0);
    EXPECT_EQ(w.services.Hints(), (std::vector<std::string>{"Searching for  'two'", "Found: 1"}));
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.CursorOffset, 12);
    EXPECT_EQ(p.cur.CursorLine, 2);
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.BlockBegin.offset, 19);
    EXPECT_EQ(w.services.Hints().back(), "Found: 3");
    // Past the last match: the count is reported and starts again.
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.services.Hints().back(), "Last 'two'. Found: 3");
    EXPECT_EQ(w.services.Beeps(), (std::vector<std::string>{"100/70"}));
    EXPECT_EQ(Finds().FoundCount.load(), 0);
    EXPECT_EQ(p.cur.CursorOffset, 22) << "the cursor stays where it was";
    // The search that found nothing counts as ended too.
    EXPECT_EQ(w.ended.load(), 4);
    EXPECT_EQ(p.cur.SearchRunning.load(), 0);
    EXPECT_EQ(Finds().LastSearchKind.load(), 1);
    EXPECT_FALSE(AnySearchRunning(nullptr));
}

TEST_F(FindThread, NothingFoundLeavesCursorAndBlockAndCutsTheTextInTheHint) {
    Pane& p = w.AddPane(0, 0, 0, "some text");
    GoToOffset(&p.cur, 2, 0, 1);
    // Set by hand, so that a search without a match has a block to leave alone.
    p.cur.BlockBegin = {1, 1, 0};
    p.cur.BlockEnd = {3, 1, 2};
    const std::string longText = "a text longer than thirty-two characters, far longer";
    w.Texts(longText);
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.CursorOffset, 2);
    EXPECT_EQ(p.cur.BlockEnd.offset, 2);
    const auto hints = w.services.Hints();
    ASSERT_EQ(hints.size(), 2u);
    // Both hints are cut after 32 characters: here the 16 of the lead-in count as well, in the
    // next one only those of the search text.
    EXPECT_EQ(hints[0], "Searching for  'a text longer th...") << "the whole hint is cut";
    EXPECT_EQ(hints[1], "'a text longer than thirty-two ch...'  not found.") << "the text is cut";
    EXPECT_EQ(w.services.Beeps().size(), 1u);
}

TEST_F(FindThread, BackwardFromTheFullScopeFindsTheLastMatchAndSelectsAfterTheCursor) {
    Pane& p = w.AddPane(0, 0, 0, "ab AB ab");
    w.Texts("ab");
    // Lets the AB in the middle count, so the matches are at 6, 3 and 0.
    w.settings.CaseSensitive = 0;
    w.settings.WholeWords = 1;
    w.settings.Direction = kSearchBackward;
    w.settings.Origin = kOriginFullScope;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Find(p));
    // Standing at the start lets the next backward search go on before this match; the block still
    // runs forward, from 6 to 8.
    EXPECT_EQ(p.cur.CursorOffset, 6) << "backward, the cursor stands at the match start";
    EXPECT_EQ(p.cur.BlockBegin.offset, 6);
    EXPECT_EQ(p.cur.BlockEnd.offset, 8);
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.CursorOffset, 3);
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(p.cur.CursorOffset, 0);
}

TEST_F(FindThread, FindAllWithoutTheCollectorCountsAndSelectsTheFirstMatch) {
    Pane& p = w.AddPane(0, 0, 0, "x needle y needle\nneedle");
    GoToOffset(&p.cur, 17, 0, 1);
    w.Texts("needle");
    w.settings.FindAll = 1;
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.settings.FoundAllCount, 1) << "from the cursor: one match behind it";
    // Set again because the edit window clears it after each Find All.
    w.settings.FindAll = 1;
    w.settings.Origin = kOriginFullScope;
    w.settings.Confirmed = 1;
    w.services.Hints();
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.settings.FoundAllCount, 3);
    EXPECT_EQ(w.services.Hints().back(), "Found 3 occurence(s).");
    EXPECT_EQ(w.services.Beeps().back(), "60/60");
    EXPECT_EQ(p.cur.CursorOffset, 8);
    EXPECT_EQ(p.cur.BlockBegin.offset, 2);
    EXPECT_EQ(p.cur.BlockEnd.offset, 8);
    // The edit window cleared Find All and asked for the Collector's lines.
    EXPECT_EQ(w.settings.FindAll, 0);
    // One request for each of the two searches; they may arrive after the search has ended, hence
    // the wait.
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] { return w.collectorUpdates == 2; }));
}

TEST_F(FindThread, FindAllWithoutAMatchPutsTheCursorAtTheTextStart) {
    Pane& p = w.AddPane(0, 0, 0, "nothing here");
    GoToOffset(&p.cur, 5, 0, 1);
    w.Texts("absent");
    w.settings.FindAll = 1;
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.services.Hints().back(), "Found 0 occurence(s).");
    EXPECT_EQ(p.cur.CursorOffset, 0);
    EXPECT_FALSE(HasBlock(&p.cur));
    // Lets queued messages run out first, or a late request would slip past the check for zero.
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(w.collectorUpdates.load(), 0) << "nothing to collect";
}

TEST_F(FindThread, FindAllWithTheCollectorMarksEachLineOnce) {
    Pane& p = w.AddPane(0, 0, 0, "a b a\nno\na\n\na a a\n");
    w.Texts("a");
    w.settings.FindAll = 1;
    w.settings.AddToCollector = 1;
    w.settings.Origin = kOriginFullScope;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.collectorAsks.load(), 1) << "the main window was asked to open the Collector";
    EXPECT_EQ(w.services.Hints().back(), "Found 6 occurence(s) in 3 line(s).");
    EXPECT_EQ(p.cur.MarkedCount, 3);
    std::vector<LONG> marked;
    for (LONG line = 1; line <= p.buf->Lines; ++line)
        if (IsLineMarked(p.buf.get(), line)) marked.push_back(line);
    EXPECT_EQ(marked, (std::vector<LONG>{1, 3, 5}));
    // A second Find All that clears and fills counts the same lines again.
    int cleared = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through this static
    // pointer, which is set anew on each run.
    static int* clearedCount = nullptr;
    clearedCount = &cleared;
    qp::SearchHooks().ClearCollector = [](EditCursor*) { ++*clearedCount; };
    // Puts a window and a buffer into the Collector's slot by hand, so the search finds it open
    // and does not ask the main window again.
    Pane collected;
    MainWindow& collector = *w.mains[kCollectorSlot];
    collector.EditWnds[0] = &collected.wnd;
    collector.EditCursors[0] = &collected.cur;
    collector.EWndAllocated[0] = 1;
    collector.EditBuffers[0] = collected.buf.get();
    collector.BufAllocated[0] = 1;
    collected.cur.MarkedCount = 3;
    w.settings.FindAll = 1;
    w.settings.AddToCollector = 0;
    w.settings.ClearAndFill = 1;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Find(p));
    // The hook writes to a local of this test, so it must be gone before the test returns.
    qp::SearchHooks().ClearCollector = nullptr;
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(w.collectorAsks.load(), 1) << "the Collector was open";
    EXPECT_EQ(w.services.Hints().back(), "Found 6 occurence(s) in 3 line(s).");
    EXPECT_EQ(p.cur.MarkedCount, 3);
}

TEST_F(FindThread, ACollectorThatDoesNotOpenLeavesFindAllWithoutIt) {
    Pane& p = w.AddPane(0, 0, 0, "k k");
    w.collectorOpens = false;
    w.Texts("k");
    w.settings.FindAll = 1;
    w.settings.ClearAndFill = 1;
    // Stop the five-second wait early: a stop request ends it.
    std::thread stopper([&] {
        // Waiting for the request makes sure the search has started and is in its wait before the
        // stop is set. Find does not return until the search ends, so the stop has to come from a
        // second thread.
        os2::pmtest::WaitUntil([&] { return w.collectorAsks == 1; });
        Finds().SearchAbort = 1;
    });
    ASSERT_TRUE(w.Find(p));
    stopper.join();
    EXPECT_EQ(w.services.Hints().back(), "Found 0 occurence(s).") << "stopped: the count so far";
    // The stop flag belongs to the whole process and would otherwise carry over to later tests.
    Finds().SearchAbort = 0;
}

// A main window that answers it will not open the Collector (its buffer
// wraps, or there is no Collector): Find All goes on without it at once.
TEST_F(FindThread, AMainWindowThatRefusesTheCollectorLeavesFindAllWithoutIt) {
    Pane& p = w.AddPane(0, 0, 0, "k k");
    w.collectorOpens = false;
    // With a refusal there is no wait to stop: both matches are counted and no line is marked.
    w.collectorAnswers = false;
    w.Texts("k");
    w.settings.FindAll = 1;
    w.settings.AddToCollector = 1;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.collectorAsks.load(), 1);
    EXPECT_EQ(w.services.Hints().back(), "Found 2 occurence(s).");
    EXPECT_EQ(p.cur.MarkedCount, 0);
}

TEST_F(FindThread, AnEmptyFindEntryEndsAtOnce) {
    // The length is given because the text holds a null byte, which would end a plain literal
    // early.
    Pane& p = w.AddPane(0, 0, 0, std::string("a\0b", 3));
    ASSERT_TRUE(w.Find(p));
    EXPECT_TRUE(w.services.Hints().empty());
    EXPECT_EQ(w.ended.load(), 1);
    w.Texts("x");
    // The entry is added and removed again, so this search meets an emptied history, where the
    // first met one never filled.
    qp::DeleteFromHistory(qp::History::Find, 0, true);
    ASSERT_TRUE(w.Find(p));
    EXPECT_EQ(w.ended.load(), 2);
    EXPECT_FALSE(AnySearchRunning(nullptr));
    EXPECT_EQ(p.cur.CursorOffset, 0);
}

TEST_F(FindThread, AFailedPatternCopyShowsTheBoxAndEnds) {
    Pane& p = w.AddPane(0, 0, 0, "abc");
    w.Texts("b");
    w.Target(p);
    // Set right before the start, so that the setup's own allocations do not use up the failure.
    qp::FailAllocationAfter(0);
    ASSERT_TRUE(qp::StartFindThread());
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    // Turns the failures off before the checks, which allocate too.
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.services.Boxes(), (std::vector<std::string>{"Find string error: Find string memory allocation error."}));
    EXPECT_FALSE(AnySearchRunning(nullptr));
    EXPECT_EQ(p.cur.SearchRunning.load(), 0);
}

TEST_F(FindThread, OneSearchAtATimeInTheWholeProcess) {
    Pane& a = w.AddPane(0, 0, 0, "replace me");
    Pane& b = w.AddPane(1, 0, 0, "find me");
    w.Texts("me", "you");
    w.Target(a);
    ASSERT_TRUE(qp::StartReplaceThread());
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return w.queries == 1; }));
    // The query is open; the replace waits in another main window.
    EXPECT_EQ(a.cur.SearchRunning.load(), 0) << "the window stays usable under the query";
    // The running search is seen from the other window's cursor as well, which is why both starts
    // below are refused.
    EXPECT_TRUE(AnySearchRunning(&b.cur));
    w.Target(b);
    EXPECT_FALSE(qp::StartFindThread());
    EXPECT_FALSE(qp::StartReplaceThread());
    HWND query = Finds().ReplaceQueryWnd;
    // Sent from the window thread, because sending a window message needs a thread with a message
    // queue. Cancelling ends the replace and frees the way for the next search.
    w.pm.Run([&] { WinSendMsg(query, WM_COMMAND, MPFROMSHORT(qp::kQueryCancelButton), MPVOID); });
    ASSERT_TRUE(w.WaitEnded(0));
    EXPECT_FALSE(AnySearchRunning(&b.cur));
    EXPECT_TRUE(w.Find(b));
    EXPECT_EQ(b.cur.CursorOffset, 7);
}

} // namespace

namespace {

// The search commands of the text-command executor start the real threads.
TEST_F(FindThread, FindNextAndFindPrevCommandsRepeatTheSearch) {
    Pane& p = w.AddPane(0, 0, 0, "ab ab ab");
    w.Texts("ab");
    // Tells the repeat commands that the last search was a find, since none has run yet.
    Finds().LastSearchKind = 1;
    auto command = [&](LONG id) {
        // Read before the command starts the thread; a quick search could otherwise end before the
        // count is taken.
        const int before = w.ended;
        DoTextCommand(&p.cur, id);
        return w.WaitEnded(before);
    };
    ASSERT_TRUE(command(kFindNext));
    EXPECT_EQ(p.cur.CursorOffset, 2);
    ASSERT_TRUE(command(kFindNext));
    EXPECT_EQ(p.cur.CursorOffset, 5);
    EXPECT_EQ(Finds().FoundCount.load(), 2);
    ASSERT_TRUE(command(kFindPrev));
    EXPECT_EQ(w.settings.Direction, kSearchBackward);
    EXPECT_EQ(Finds().FoundCount.load(), 1) << "a change of direction counts anew";
    // The cursor stood at 5, behind the match at 3 to 5, so the backward search finds that same
    // match again and stops at its start.
    EXPECT_EQ(p.cur.CursorOffset, 3);
}

} // namespace
