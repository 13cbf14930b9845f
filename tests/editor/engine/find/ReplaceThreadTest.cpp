// The replace thread on real threads and queues, with the query dialog on
// the headless desktop answered by script and by clicks: the scopes, both
// directions, one undo per buffer, the messages, and a text or window that
// changes under an open question.
#include <gtest/gtest.h>
#include "tests/editor/engine/find/SearchWorld.h"

namespace {

using os2::pmtest::WaitUntil;

// GoogleTest builds a new fixture object for each test, so the counters, panes and settings held
// by w start afresh every time.
struct ReplaceThread : ::testing::Test {
    SearchWorld w;
};

TEST_F(ReplaceThread, ReplaceAllReplacesTheLastByteMatchAndNeverMatchesItsOwnReplacement) {
    Pane& p = w.AddPane(0, 0, 0, "cat dog cat");
    // The replacement contains the search text, so the run has to go on behind what it inserted.
    // Starting again inside "a cat" would find the same word over and over. The second match ends
    // on the last byte of the text, which checks the upper limit of the range.
    w.Texts("cat", "a cat");
    w.settings.ReplaceAll = 1;
    w.settings.Origin = kOriginFullScope;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "a cat dog a cat");
    EXPECT_EQ(w.replaceEnded.load(), 1) << "matched: the end goes as kReplaceEnded";
    EXPECT_EQ(w.services.Messages(), (std::vector<std::string>{"0: Replaced 2 occurence(s)."}));
    EXPECT_EQ(w.queries.load(), 0);
    EXPECT_EQ(p.buf->Modified, 1);
    EXPECT_EQ(Finds().LastSearchKind.load(), 2);
    // One undo takes the whole run back.
    EXPECT_TRUE(UndoStep(p.buf.get()));
    EXPECT_EQ(w.Text(0, 0), "cat dog cat");
    EXPECT_EQ(p.buf->UndoDepth, 0);
}

TEST_F(ReplaceThread, BackwardContinuesBeforeTheReplacedMatchAndAnEmptyReplacementDeletes) {
    Pane& p = w.AddPane(0, 0, 0, "xaaax");
    w.Texts("aa", "");
    w.settings.ReplaceAll = 1;
    w.settings.Direction = kSearchBackward;
    // A backward run finds matches before its start, so the cursor goes to the text end. The first
    // match is at 2 and its removal leaves "xax"; before offset 2 there is only "xa", and the run
    // ends.
    GoToOffset(&p.cur, 5, 0, 1);
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "xax") << "the last aa goes first; the a before it is left";
}

TEST_F(ReplaceThread, TheQueryAnsweredByScriptReplacesSkipsAndThenReplacesTheRest) {
    Pane& p = w.AddPane(0, 0, 0, "1 o 2 o 3 o 4 o 5 o");
    w.Texts("o", "0");
    // The first match is replaced and the second skipped. The third question is answered with
    // Replace All, which replaces matches three, four and five without asking. That makes 1 + 3 =
    // 4 replacements from 3 questions.
    w.Answers({qp::kQueryReplaceButton, qp::kQuerySkipButton, qp::kQueryReplaceAllButton});
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "1 0 2 o 3 0 4 0 5 0");
    EXPECT_EQ(w.queries.load(), 3) << "no question after Replace All";
    // The button writes the choice into the settings, so it outlasts the question that it
    // answered.
    EXPECT_EQ(w.settings.ReplaceAll, 1);
    const auto hints = w.services.Hints();
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Replaced count:  1"), hints.end());
    EXPECT_EQ(std::find(hints.begin(), hints.end(), "Replaced count:  2"), hints.end())
        << "without questions the count is not shown";
    EXPECT_EQ(w.services.Messages().back(), "0: Replaced 4 occurence(s).");
    // The thread closed the query at its end.
    EXPECT_TRUE(WaitUntil([&] { return Finds().ReplaceQueryWnd.load() == 0; }));
    EXPECT_FALSE(AnySearchRunning(nullptr));
}

TEST_F(ReplaceThread, CancelStopsTheRunAndTheQueryGoesAtOnce) {
    Pane& p = w.AddPane(0, 0, 0, "a a a");
    w.Texts("a", "b");
    w.Answers({qp::kQueryReplaceButton, qp::kQueryCancelButton});
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "b a a");
    // Checked without waiting, unlike after a run that ends by itself: after Cancel the window
    // must already be gone when Replace returns.
    EXPECT_EQ(Finds().ReplaceQueryWnd.load(), HWND(0));
    // A flag left set would stop the next search at its first step.
    EXPECT_EQ(Finds().SearchAbort.load(), 0) << "cleared at the end";
    EXPECT_EQ(w.services.Messages().back(), "0: Replaced 1 occurence(s).");
}

TEST_F(ReplaceThread, TheQueryTitleNamesTheReplacementAndItSitsBelowTheCursorRow) {
    Pane& p = w.AddPane(0, 0, 0, "line\nline\nfind\n");
    w.Texts("find", "found");
    SWP query{};
    std::string title;
    w.onQuery = [&](Pane&) {};
    w.Target(p);
    // The thread is started directly and no answers are scripted, so the question stays open while
    // its title, place and marking are examined.
    ASSERT_TRUE(qp::StartReplaceThread());
    // The title is part of the condition because the handle may be set before the text is, and a
    // check of the handle alone could read too early.
    ASSERT_TRUE(WaitUntil([&] {
        HWND q = Finds().ReplaceQueryWnd;
        return q && os2::pmtest::WindowText(q) == "Replace with 'found'";
    }));
    HWND q = Finds().ReplaceQueryWnd;
    query = os2::pmtest::WindowPos(q);
    EXPECT_TRUE(w.pm.Run([&] { return WinIsWindowVisible(q); }));
    // Row 2 from the top (line 3): its top edge 350 - 2 x 14; the query one
    // unit below the row.
    const LONG top = 350 - 2 * 14;
    // Presentation Manager counts y upwards from the bottom edge. The row's top is 350 - 28 = 322,
    // its bottom 308, and one unit below that is 307, from which the height of the query is taken
    // to get its lower edge.
    EXPECT_EQ(query.y, top - 14 - 1 - query.cy);
    EXPECT_EQ(query.x, 320 - query.cx / 2);
    EXPECT_EQ(FoundTextLength.load(), 4) << "the match is marked while the question is open";
    w.pm.Run([&] { WinSendMsg(q, WM_COMMAND, MPFROMSHORT(qp::kQueryReplaceButton), MPVOID); });
    ASSERT_TRUE(w.WaitEnded(0));
    EXPECT_EQ(w.Text(0, 0), "line\nline\nfound\n");
    EXPECT_EQ(FoundTextLength.load(), 0);
}

TEST_F(ReplaceThread, TheQueryAnsweredByClicks) {
    Pane& p = w.AddPane(0, 0, 0, "x x x");
    w.Texts("x", "y");
    w.Target(p);
    ASSERT_TRUE(qp::StartReplaceThread());
    auto click = [&](USHORT id) {
        int before = w.queries;
        (void)before;
        HWND button = 0;
        // The question comes up in the thread's own time, so the condition is polled: handle set,
        // window visible, button present. The button handle found in the last successful round is
        // the one clicked.
        EXPECT_TRUE(WaitUntil([&] {
            HWND q = Finds().ReplaceQueryWnd;
            if (!q || !w.pm.Run([&] { return WinIsWindowVisible(q); })) return false;
            button = w.pm.Run([&] { return WinWindowFromID(q, id); });
            return button != 0;
        }));
        SWP b = os2::pmtest::WindowPos(button);
        os2::pmtest::ClickWindow(button, b.cx / 2, b.cy / 2);
    };
    click(qp::kQuerySkipButton);
    // Without this wait the next click could land on the question just answered, because that
    // window may still be visible.
    ASSERT_TRUE(WaitUntil([&] { return w.queries == 2; }));
    click(qp::kQueryReplaceButton);
    ASSERT_TRUE(WaitUntil([&] { return w.queries == 3; }));
    click(qp::kQueryReplaceAllButton);
    ASSERT_TRUE(w.WaitEnded(0));
    EXPECT_EQ(w.Text(0, 0), "x y y");
}

TEST_F(ReplaceThread, AllBuffersOverTwoMainWindowsCountsProcessedReplacedAndChangedFiles) {
    // Main window 0: two edit windows with two buffers (3 and 0 matches);
    // main window 1: one buffer with 2 matches, and one in view mode.
    Pane& start = w.AddPane(0, 0, 0, "ab ab ab", "C:\\one\\first.txt");
    w.AddPane(0, 1, 1, "nothing", "C:\\one\\second.txt");
    w.AddPane(1, 0, 0, "ab.ab", "C:\\two\\third.txt");
    Pane& view = w.AddPane(1, 1, 1, "ab ab", "C:\\two\\view.txt");
    // The view-mode buffer holds two matches that must stay. The totals are therefore 3 + 2 = 5
    // replacements in 2 files, while the processed count is 4 because it includes this buffer and
    // the one without a match.
    view.buf->ReadOnly = 1;
    w.Texts("ab", "x");
    w.settings.Scope = kScopeAllBuffers;
    w.settings.ReplaceAll = 1;
    ASSERT_TRUE(w.Replace(start));
    EXPECT_EQ(w.Text(0, 0), "x x x");
    EXPECT_EQ(w.Text(0, 1), "nothing");
    EXPECT_EQ(w.Text(1, 0), "x.x");
    EXPECT_EQ(w.Text(1, 1), "ab ab") << "a view-mode buffer is never changed";
    EXPECT_EQ(w.Buffer(0, 1)->Modified, 0) << "a buffer without replacements stays unmodified";
    EXPECT_EQ(w.Buffer(1, 0)->Modified, 1);
    EXPECT_EQ(view.buf->Modified, 0);
    EXPECT_EQ(w.services.Messages(),
              (std::vector<std::string>{"1: Processed 4 files, replaced 5 occurence(s) in 2 files."}));
    // The hints show the file name without its path, and they come for buffers in which nothing is
    // replaced as well.
    const auto hints = w.services.Hints();
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Processing[1 - 1]: second.txt"), hints.end());
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Processing[1 - 1]: view.txt"), hints.end());
    // Each buffer takes its replacements back in one undo.
    EXPECT_TRUE(UndoStep(w.Buffer(1, 0)));
    EXPECT_EQ(w.Text(1, 0), "ab.ab");
}

TEST_F(ReplaceThread, TheFinalMessageOfAllBuffersNamesOneFileAndOneChangedFile) {
    Pane& p = w.AddPane(0, 0, 0, "q");
    w.Texts("q", "r");
    w.settings.Scope = kScopeAllBuffers;
    w.settings.ReplaceAll = 1;
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.services.Messages(), (std::vector<std::string>{"0: Processed 1 file, replaced 1 occurence(s) in 1 file."}));
    w.Texts("absent", "r");
    ASSERT_TRUE(w.Replace(p));
    // With no replacement the part "in ... files" is left out, and "file" stands in the singular
    // for a count of 1.
    EXPECT_EQ(w.services.Messages(), (std::vector<std::string>{"0: Processed 1 file, replaced 0 occurence(s)."}));
    EXPECT_EQ(w.ended.load(), 1) << "nothing matched: the end goes as kSearchEnded";
}

TEST_F(ReplaceThread, ABufferShownInTwoEditWindowsIsReplacedOnce) {
    Pane& p = w.AddPane(0, 0, 0, "a");
    // The second edit window shows the same buffer 0. A run that went by windows would visit the
    // text twice and turn "a" into "aa" and then into "aaaa".
    w.AddPane(0, 1, 0, "");
    w.Texts("a", "aa");
    w.settings.Scope = kScopeAllBuffers;
    w.settings.ReplaceAll = 1;
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "aa");
}

TEST_F(ReplaceThread, ScopeBlockReplacesInsideTheBlockOnly) {
    Pane& p = w.AddPane(0, 0, 0, "e e e e e");
    // The values are column, line and offset. The block covers offsets 2 up to but not including
    // 7, which takes in the matches at 2, 4 and 6. Each replacement adds one byte, so the third
    // match has moved to 8 when its turn comes; with the end still at 7 it would be missed.
    p.cur.BlockBegin = {3, 1, 2};
    p.cur.BlockEnd = {8, 1, 7};
    w.Texts("e", "EE");
    w.settings.Scope = kScopeBlock;
    w.settings.ReplaceAll = 1;
    w.settings.Origin = kOriginFullScope;
    w.settings.Confirmed = 1;
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "e EE EE EE e") << "the block end moves with each replacement";
}

// An empty find entry after Ctrl+Delete is refused: its pattern would be a
// NUL byte and every NUL of the text would be replaced.
TEST_F(ReplaceThread, AnEmptyFindEntryReplacesNothing) {
    // The length is given because the text contains NUL bytes; without it the string would end
    // after the "a".
    const std::string text("a\0b\0c", 5);
    Pane& p = w.AddPane(0, 0, 0, text);
    w.Texts("x", "NUL");
    // Texts first puts an entry in, and emptying the history then leaves a current entry that is
    // empty but not missing. This is the state that the run has to refuse.
    qp::DeleteFromHistory(qp::History::Find, 0, true);
    w.settings.ReplaceAll = 1;
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), text);
    EXPECT_EQ(w.ended.load(), 1);
    EXPECT_FALSE(AnySearchRunning(nullptr));
}

// The text can be edited while a question is open: a match that is no
// longer there is not replaced, the search goes on from where it was.
TEST_F(ReplaceThread, TextEditedUnderTheQueryIsCheckedBeforeItIsReplaced) {
    Pane& p = w.AddPane(0, 0, 0, "foo bar foo");
    w.Texts("foo", "X");
    bool edited = false;
    // The callback runs for every question before it is answered, so the flag limits the edit to
    // the first one. The text becomes "oo bar foo", nothing matches at 0 any more, and the second
    // match has moved from 8 to 7.
    w.onQuery = [&](Pane& pane) {
        if (edited) return;
        edited = true;
        // The user deletes the "f" of the first match under the question.
        DeleteText(&pane.cur, 0, 1, 1, 0);
    };
    // Both questions are answered with Replace. The first answer has no effect because the text is
    // compared again before it is changed.
    w.Answers({qp::kQueryReplaceButton, qp::kQueryReplaceButton});
    ASSERT_TRUE(w.Replace(p));
    EXPECT_EQ(w.Text(0, 0), "oo bar X") << "the stale match stays; the next one is replaced";
    EXPECT_EQ(w.queries.load(), 2);
}

// The edit window closes under an open question: the query goes with it,
// which answers Cancel, and the thread ends without touching the window.
TEST_F(ReplaceThread, AnEditWindowClosedUnderTheQueryEndsTheRun) {
    Pane& p = w.AddPane(0, 0, 0, "z z z");
    w.Texts("z", "y");
    w.Target(p);
    ASSERT_TRUE(qp::StartReplaceThread());
    ASSERT_TRUE(WaitUntil([&] { return w.queries == 1; }));
    MainWindow& m = *w.mains[0];
    w.pm.Run([&] {
        Finds().SearchAbort = 1;   // as the closing window does
        m.EWndAllocated[0] = 0;
        WinDestroyWindow(p.wnd.hWndClient);
    });
    // Waits for the worker itself, not for the notice of the end that the other tests use, because
    // the edit window has been destroyed.
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_EQ(w.Text(0, 0), "z z z");
    EXPECT_EQ(Finds().ReplaceQueryWnd.load(), HWND(0));
    EXPECT_FALSE(AnySearchRunning(nullptr));
    // The next search starts.
    Pane& q = w.AddPane(0, 1, 1, "z");
    // A second run in another edit window shows that the stop flag and the running state of the
    // first one were cleared.
    w.settings.ReplaceAll = 1;
    ASSERT_TRUE(w.Replace(q));
    EXPECT_EQ(w.Text(0, 1), "y");
}

// A query that cannot be made (no template) counts as Cancel.
TEST_F(ReplaceThread, AQueryThatCannotBeMadeEndsTheRun) {
    Pane& p = w.AddPane(0, 0, 0, "m m");
    w.Texts("m", "n");
    // A module handle without the dialog template makes the creation of the window fail. The
    // setting is global, so it is put back after the run.
    qp::SetSearchDialogModule(0x7FFF0000);
    ASSERT_TRUE(w.Replace(p));
    qp::SetSearchDialogModule(NULLHANDLE);
    EXPECT_EQ(w.Text(0, 0), "m m");
    // The question is counted although its window never came up.
    EXPECT_EQ(w.queries.load(), 1);
    EXPECT_EQ(w.replaceEnded.load(), 1) << "it had matched";
    EXPECT_FALSE(AnySearchRunning(nullptr));
}

TEST_F(ReplaceThread, AStopRequestWakesTheQuestion) {
    Pane& p = w.AddPane(0, 0, 0, "s s");
    w.Texts("s", "t");
    w.Target(p);
    ASSERT_TRUE(qp::StartReplaceThread());
    ASSERT_TRUE(WaitUntil([&] { return w.queries == 1; }));
    // The thread is waiting for an answer and would not look at the stop flag by itself, so the
    // request also has to end that wait.
    qp::RequestSearchAbort();
    ASSERT_TRUE(w.WaitEnded(0));
    EXPECT_EQ(w.Text(0, 0), "s s");
    // A late answer finds no question and changes nothing.
    EXPECT_FALSE(qp::AnswerQuery(qp::kQueryReplace));
}

TEST_F(ReplaceThread, MemoryRunningOutStopsTheRunWithTheUndoGroupClosed) {
    Pane& p = w.AddPane(0, 0, 0, std::string(20000, 'r'));
    w.Texts("r", "longer replacement");
    w.settings.ReplaceAll = 1;
    w.Target(p);
    qp::FailAllocationAfter(10);
    ASSERT_TRUE(qp::StartReplaceThread());
    ASSERT_TRUE(w.WaitEnded(0));
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(p.buf->UndoDepth, 0);
    const std::string text = w.Text(0, 0);
    // The replacement has 18 characters, so a complete run would give 20000 x 18 = 360000 bytes. A
    // shorter text proves that the run stopped early.
    EXPECT_LT(text.size(), 20000u * 18) << "stopped part of the way";
    // Behind the last complete replacement only the original r bytes may follow, so no replacement
    // is left half done. If none was made, rfind gives npos, npos + 18 wraps round to 17, and the
    // check still holds for a text of r bytes alone.
    EXPECT_EQ(text.find_first_not_of('r', text.rfind("longer replacement") + 18), std::string::npos);
    EXPECT_FALSE(AnySearchRunning(nullptr));
}

TEST(QueryPlace, BelowTheRowAboveItAtTheBottomAndInsideTheWindow) {
    struct Case {
        const char* name;
        // Query width and height, window width and height, the window's bottom on the screen, row
        // height, row counted from the top, and screen height. The next line holds the expected
        // place.
        LONG w, h, cx, cy, y0, cell, row, screen;
        LONG x, y;
    };
    // In the second case the row's top is 350 - 308 = 42. Below it the query would start at 42 -
    // 14 - 1 - 40 = -13, so it goes above, to 43. In the third, centring would give (640 - 700) /
    // 2 = -30; as this is negative, 640 - 700 - 1 = -61 is expected. The fourth gives 100 - 200 -
    // 1 = -101 in the same way.
    const Case cases[] = {
        {"centred below the row", 200, 40, 640, 350, 0, 14, 2, 768, 220, 350 - 28 - 14 - 1 - 40},
        {"too low: above the row", 200, 40, 640, 350, 0, 14, 22, 768, 220, 350 - 22 * 14 + 1},
        {"wider than the window", 700, 40, 640, 350, 0, 14, 2, 768, -61, 267},
        {"half off at the left", 200, 40, 100, 350, 0, 14, 2, 768, -101, 267},
        {"above the screen top", 200, 500, 640, 350, 100, 14, 0, 400, 220, 400 - 500 - 1},
    };
    for (const Case& c : cases) {
        POINTL at = qp::NearCursorPlace(c.w, c.h, c.cx, c.cy, c.y0, c.cell, c.row, c.screen);
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}

} // namespace
