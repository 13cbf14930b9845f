// The macro replay through a real message queue: the replay thread posts
// to a window of a PM thread whose procedure runs each step as the edit
// window's client does; the window may go in the middle of the replay.
#include <atomic>
#include "os2/pm/testkit/PmTestKit.h"
#include "tests/editor/engine/text/TextFixture.h"
#include "editor/engine/UndoRing.h"
#include "os2.h"

namespace {

// The window side of the test: posts go to the PM queue.
class QueueServices final : public RecordingWindowServices {
public:
    BOOL PostWindowMessage(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override {
        return WinPostMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2));
    }
    BOOL IsWindowAlive(HWND hwnd) override { return WinIsWindow(0, hwnd); }
};

EditCursor* gCursor = nullptr;
std::atomic<int> gSteps{0};
std::atomic<int> gCloseAtStep{-1};

// The edit client's part that the replay talks to.
MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case kMacroStepMessage:
        if (++gSteps == gCloseAtStep.load()) {
            WinDestroyWindow(hwnd);
            return 0;
        }
        RunMacroStep(gCursor, LONGFROMMP(mp1));
        return 0;
    case kMacroEndMessage:
        EndMacroReplay(gCursor);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

struct QueueWorld {
    os2::pmtest::PmThread pm;
    std::unique_ptr<TextWorld> w;
    QueueServices services;
    HWND client = 0;

    QueueWorld() {
        pm.Run([&] {
            w = std::make_unique<TextWorld>();
            SetWindowServices(&services);
            WinRegisterClass(pm.hab(), "QpMacroClient", ClientProc, 0, 0);
            client = WinCreateWindow(HWND_OBJECT, "QpMacroClient", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            w->window.hWndClient = client;
            gCursor = &w->cursor;
            gSteps = 0;
            gCloseAtStep = -1;
        });
    }
    ~QueueWorld() {
        pm.Run([&] {
            if (WinIsWindow(0, client)) WinDestroyWindow(client);
            w.reset();
        });
    }
    void Record(const std::string& text) {
        pm.Run([&] {
            w->Edit(kRecordMacro);
            w->Type(text);
            w->Edit(kRecordMacro);
            w->Load("");
        });
    }
};

TEST(MacroQueue, StepsRunOnTheWindowThreadInOrderAndTheWholeReplayIsOneUndo) {
    QueueWorld q;
    q.Record("queued steps");
    q.pm.Run([&] { q.w->Edit(kPlayMacro); });
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return !MacroReplayRunning(); }));
    q.pm.Run([&] {
        EXPECT_EQ(q.w->Text(), "queued steps");
        EXPECT_EQ(q.w->view.Drawing.load(), 1);
        EXPECT_FALSE(q.w->cursor.MacroPlaying);
        UndoStep(q.w->buf());
        EXPECT_EQ(q.w->Text(), "");
    });
    EXPECT_EQ(gSteps.load(), 12);
}

TEST(MacroQueue, AWindowClosedMidReplayEndsItsThread) {
    QueueWorld q;
    q.Record("abcdefgh");
    gCloseAtStep = 4;
    LONG threads = qp::EditorThreadCount().load();
    q.pm.Run([&] { q.w->Edit(kPlayMacro); });
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return !MacroReplayRunning(); })) << "the replay does not wait forever";
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return qp::EditorThreadCount().load() == threads; }));
    q.pm.Run([&] {
        EXPECT_EQ(q.w->Text(), "abc");
        StopMacroReplay(&q.w->cursor);
        EXPECT_EQ(q.w->buf()->UndoDepth, 0);
        EXPECT_EQ(q.w->view.Drawing.load(), 1);
    });
}

}  // namespace
