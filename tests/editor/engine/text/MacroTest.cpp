// The keyboard macro: the recorder's states, the steps it keeps, and the
// replay through posted messages that the test's thread handles as the
// edit window's client would.
#include <thread>
#include "editor/engine/BusyState.h"
#include "tests/editor/engine/text/TextFixture.h"
#include "editor/engine/UndoRing.h"

namespace {

// Handles the replay's messages until the replay thread has ended.
bool Replay(TextWorld& w) {
    // Posted messages wait in the recording services until Pump hands them over, so no step runs
    // between kPlayMacro and this call. The tests use that gap to look at the playing state or to
    // change the buffer first.
    return w.services.Pump(
        [&](const RecordingWindowServices::Posted& p) {
            if (p.msg == kMacroStepMessage) RunMacroStep(&w.cursor, p.mp1);
            else if (p.msg == kMacroEndMessage) EndMacroReplay(&w.cursor);
        },
        [] { return !MacroReplayRunning(); });
}

// Polls the counter of editor threads, yielding between looks, and gives up after 30 seconds, so a
// stuck thread fails the test instead of hanging it. It is a wait of its own because the end of
// the replay does not yet say that the counter is back at zero.
bool ThreadsEnded() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (qp::EditorThreadCount().load() != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// kRecordMacro alone walks through the states: Off to Rec, Rec to Stby with three steps kept, Stby
// to Off with the macro erased, then a recording again.
TEST(Macro, RecordsTheStepsBetweenTheTwoPresses) {
    TextWorld w;
    w.Load("a\r\nb\r\nc\r\nd\r\n");
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Off");
    w.Edit(kRecordMacro);
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Rec");
    for (int i = 0; i < 3; ++i) w.Edit(kCursorDown);
    w.Edit(kPlayMacro);
    EXPECT_EQ(Recorder().count, 3u) << "PlayMacro while recording does nothing and is no step";
    w.Edit(kRecordMacro);
    EXPECT_FALSE(Recorder().recording);
    ASSERT_EQ(Recorder().count, 3u);
    for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(Recorder().steps[i].command, kCursorDown);
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Stby");
    w.Edit(kRecordMacro);
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Off") << "a press with a macro stored erases it";
    EXPECT_FALSE(Recorder().recording);
    w.Edit(kRecordMacro);
    EXPECT_TRUE(Recorder().recording) << "the next press starts a recording";
}

TEST(Macro, AReplayOfTypedTextIsOneUndo) {
    TextWorld w;
    w.Load("end");
    w.Edit(kRecordMacro);
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>('a' + i % 26);
    w.Type(hundred);
    w.Edit(kRecordMacro);
    ASSERT_EQ(Recorder().count, 100u);
    // The text goes back to what it was before the recording, so the 100 letters stand before
    // "end" just once. The recorded steps survive the load.
    w.Load("end");
    w.services.Clear();
    w.Edit(kPlayMacro);
    EXPECT_TRUE(w.cursor.MacroPlaying);
    EXPECT_EQ(w.view.Drawing.load(), 0) << "nothing is drawn while it replays";
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Play");
    ASSERT_TRUE(Replay(w));
    EXPECT_TRUE(ThreadsEnded());
    EXPECT_EQ(w.Text(), hundred + "end");
    EXPECT_EQ(w.view.Drawing.load(), 1);
    EXPECT_FALSE(w.cursor.MacroPlaying);
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Stby");
    EXPECT_EQ(w.services.Count("EnableDrawing 1"), 1) << "one repaint at the end";
    ASSERT_EQ(UndoStep(w.buf()), 1);
    EXPECT_EQ(w.Text(), "end") << "one Undo takes the whole replay back";
}

TEST(Macro, ACommandRefusedInViewModeIsKeptAndRefusedOnReplay) {
    TextWorld w;
    w.Load("abc");
    w.Edit(kRecordMacro);
    // Set on the buffer directly and not through a command, so the change of mode leaves no step
    // in the recording.
    w.buf()->ReadOnly = 1;
    w.Edit(kDelete);
    w.Edit(kRecordMacro);   // refused in view mode: not a step, and recording goes on
    w.Edit(kPlayMacro);
    w.buf()->ReadOnly = 0;
    w.Type("x");
    w.Edit(kRecordMacro);
    ASSERT_EQ(Recorder().count, 2u) << "RecordMacro and PlayMacro never enter the macro";
    EXPECT_EQ(Recorder().steps[0].command, kDelete);
    EXPECT_EQ(Recorder().steps[1].command, kTypedChar);
    w.Load("abc");
    // The replay has to start in edit mode, since a view refuses it. The mode changes before the
    // first step is pumped, so both steps meet a read-only buffer.
    w.Edit(kPlayMacro);
    w.buf()->ReadOnly = 1;
    ASSERT_TRUE(Replay(w));
    EXPECT_EQ(w.Text(), "abc") << "the delete and the typing are refused like typed keys";
    w.buf()->ReadOnly = 1;
    w.services.Clear();
    w.Edit(kPlayMacro);
    EXPECT_FALSE(MacroReplayRunning()) << "no replay into a view";
}

TEST(Macro, ANestedCallIsNoStepOfItsOwn) {
    TextWorld w;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line\r\n";
    w.Load(text);
    w.Edit(kRecordMacro);
    w.buf()->ReadOnly = 1;
    w.Edit(kSpace);   // pages through the view with a nested CursorPageDown
    w.buf()->ReadOnly = 0;
    w.Edit(kRecordMacro);
    ASSERT_EQ(Recorder().count, 1u);
    LONG paged = w.cursor.CursorLine;
    ASSERT_GT(paged, 1);
    // From the top again, the replay must reach the line the recording reached. Had the nested
    // page down been kept as a second step, it would end further down.
    ResetEditCursor(&w.cursor);
    w.Edit(kPlayMacro);
    w.buf()->ReadOnly = 1;
    ASSERT_TRUE(Replay(w));
    EXPECT_EQ(w.cursor.CursorLine, paged) << "the replay pages once, as the recording did";
}

TEST(Macro, ASecondReplayIsRefusedWhileOneRuns) {
    TextWorld w;
    w.Load("");
    w.Edit(kRecordMacro);
    w.Type("ab");
    w.Edit(kRecordMacro);
    w.Load("");
    w.Edit(kPlayMacro);
    ASSERT_TRUE(MacroReplayRunning());
    w.services.Clear();
    w.Edit(kPlayMacro);
    EXPECT_EQ(w.services.statusTexts.back(), "A macro is playing.");
    w.Edit(kRecordMacro);
    EXPECT_FALSE(Recorder().recording) << "the macro cannot change under a replay";
    ASSERT_TRUE(Replay(w));
    // The text holds "ab" once: the refused second play queued nothing behind the first.
    EXPECT_EQ(w.Text(), "ab");
}

TEST(Macro, AWindowClosedMidReplayEndsTheReplay) {
    TextWorld w;
    w.Load("");
    w.Edit(kRecordMacro);
    w.Type("abcdef");
    w.Edit(kRecordMacro);
    w.Load("");
    w.Edit(kPlayMacro);
    int steps = 0;
    // Two steps run, then the window goes with the third step in its queue.
    bool ended = w.services.Pump(
        [&](const RecordingWindowServices::Posted& p) {
            // This handler passes over the end message, so finishing the replay's state is left to
            // StopMacroReplay below.
            if (p.msg != kMacroStepMessage) return;
            if (++steps == 3) {
                // Steps one and two have typed "a" and "b". The third is taken from the queue but
                // neither run nor answered, and the vanished window has to end the thread's wait
                // for it.
                w.services.SetWindowAlive(TextWorld::kClient, false);
                return;
            }
            RunMacroStep(&w.cursor, p.mp1);
        },
        [] { return !MacroReplayRunning(); });
    EXPECT_TRUE(ended) << "the replay thread noticed its window was gone";
    EXPECT_TRUE(ThreadsEnded()) << "and the thread counter is back";
    EXPECT_EQ(w.Text(), "ab");
    // The window's close stops what is left; a new replay can run.
    StopMacroReplay(&w.cursor);
    EXPECT_FALSE(w.cursor.MacroPlaying);
    EXPECT_EQ(w.view.Drawing.load(), 1);
    EXPECT_EQ(w.buf()->UndoDepth, 0) << "the replay's undo group is closed";
    w.services.SetWindowAlive(TextWorld::kClient, true);
    // The new replay types at the cursor, which the two finished steps left after "ab", hence "ab"
    // plus "abcdef".
    w.Edit(kPlayMacro);
    ASSERT_TRUE(Replay(w));
    EXPECT_EQ(w.Text(), "ababcdef");
}

TEST(Macro, StopEndsAReplayThatWaitsForItsStep) {
    TextWorld w;
    w.Load("");
    w.Edit(kRecordMacro);
    w.Type("xyz");
    w.Edit(kRecordMacro);
    w.Load("");
    w.Edit(kPlayMacro);
    // Nothing pumps in this test, so no step has been handled when the stop comes. The stop gets
    // no cursor, yet it must also clear MacroPlaying of the cursor that was replaying.
    ASSERT_TRUE(MacroReplayRunning());
    // The editor closes with the first step still queued.
    StopMacroReplay(nullptr);
    EXPECT_FALSE(MacroReplayRunning());
    EXPECT_TRUE(ThreadsEnded());
    EXPECT_EQ(w.Text(), "");
    EXPECT_FALSE(w.cursor.MacroPlaying);
}

TEST(Macro, AStepArrayThatCannotGrowStopsTheRecordingAndKeepsTheSteps) {
    TextWorld w;
    w.Load("");
    w.Edit(kRecordMacro);
    for (int i = 0; i < 16; ++i) w.Edit(kCursorRight);
    // The first 16 steps are in; the next one needs a larger array, and its allocation fails. If
    // the array grew at another count, step 17 would fit and the test would miss its case.
    qp::FailAllocationAfter(0);
    w.Edit(kCursorRight);
    qp::FailAllocationAfter(-1);
    EXPECT_FALSE(Recorder().recording);
    EXPECT_EQ(Recorder().count, 16u);
    EXPECT_EQ(w.services.statusTexts.back(), "Macro memory is full: recording stopped.");
    EXPECT_STREQ(MacroFieldText(&w.cursor), "Stby");
}

TEST(Macro, AStepWaitsWhileASearchRunsInTheWindow) {
    TextWorld w;
    w.Load("");
    ASSERT_TRUE(CreateSearchSemaphore());
    w.Edit(kRecordMacro);
    w.Type("q");
    w.Edit(kRecordMacro);
    w.Load("");
    SetSearchRunning(&w.cursor, 1);
    w.Edit(kPlayMacro);
    int tries = 0;
    bool ended = w.services.Pump(
        [&](const RecordingWindowServices::Posted& p) {
            // The flag falls just before the third try runs: tries one and two find the search
            // running and the step is posted again, the third types "q". A single "q" shows that a
            // step put off has no effect on the text.
            if (p.msg == kMacroStepMessage && ++tries == 3) SetSearchRunning(&w.cursor, 0);
            if (p.msg == kMacroStepMessage) RunMacroStep(&w.cursor, p.mp1);
            else EndMacroReplay(&w.cursor);
        },
        [] { return !MacroReplayRunning(); });
    EXPECT_TRUE(ended);
    EXPECT_GE(tries, 3) << "the step came back until the search ended";
    EXPECT_EQ(w.Text(), "q");
    CloseSearchSemaphore();
}

}  // namespace
