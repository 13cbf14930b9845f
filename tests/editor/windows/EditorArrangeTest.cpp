// Arranging, attaching and detaching the edit windows of a running editor:
// the rectangles of Tile, Stack and Cascade, Full Stack, Minimize, and
// random attach, detach and arrange sequences that keep the rule that a
// frame on the desktop is Detached and counted.
#include <gtest/gtest.h>
#include <random>
#include "editor/windows/CommandSeams.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/windows/WindowArrange.h"
#include "editor/records/CommandIds.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WindowPos;

// Checks where the arrange, attach and detach commands put edit windows by running them in a live
// editor and comparing frame positions with values worked out from the main window's ClientRect.
// The grid calculation is tried alone first, without an editor. The other tests build an
// ArrangeSession, issue commands through Run, which waits for the editor to become idle, and then
// read positions with Pos. ExpectConsistent compares three records of the same state: each frame's
// parent, the detached flags in the window and the settings, and the main window's count. The last
// test closes the editor and starts a second one to see the saved positions come back.
TEST(TileGrid, ShrinksColumnsFirstToTheWindows) {
    struct Case {
        LONG count, rows, columns, wantRows, wantColumns;
    } cases[] = {
        {1, 2, 2, 1, 1}, {3, 2, 2, 2, 1}, {4, 2, 2, 2, 2}, {7, 2, 3, 2, 3}, {20, 4, 5, 4, 5}, {2, 5, 5, 2, 1},
    };
    for (const Case& c : cases) {
        LONG r = c.rows, col = c.columns;
        // Rows and columns go in as the configured grid and come back reduced. Three windows in
        // 2x2 have four cells, one too many, so the columns drop to 1 and the rows stay 2,
        // although that leaves two cells for three windows. Two windows in 5x5 lose columns down
        // to 1 and then rows down to 2.
        TileGrid(c.count, &r, &col);
        EXPECT_EQ(r, c.wantRows) << c.count << " in " << c.rows << "x" << c.columns;
        EXPECT_EQ(col, c.wantColumns) << c.count << " in " << c.rows << "x" << c.columns;
    }
}

struct ArrangeSession : EditorSession {
    explicit ArrangeSession(int files) {
        std::string args;
        for (int i = 0; i < files; ++i) args += Write("f" + std::to_string(i) + ".txt", "text " + std::to_string(i) + "\n") + " ";
        Start(args);
    }
    MainWindow* m() { return MainAt(0); }
    SWP Pos(LONG e) { return WindowPos(Edit(0, e)->hWndFrame); }
    // Returns after the editor is idle again, so a Pos call that follows sees the settled frames
    // and not a half-finished arrangement.
    void Run(LONG command) {
        pm.Run([&] { DoWindowCommand(m(), command); });
        WaitIdle();
    }
    // The rule of attaching and detaching, for every edit window.
    void ExpectConsistent(const std::string& where) {
        pm.Run([&] {
            LONG count = 0;
            for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
                EditWindow* w = Edit(0, i);
                // An empty slot is skipped because its saved flag may rightly be set without a
                // window: Detach All with three windows also marks slot 7.
                if (!w) continue;
                const bool onDesktop = WinQueryWindow(w->hWndFrame, QW_PARENT) == HWND_DESKTOP;
                EXPECT_EQ(w->Detached != 0, onDesktop) << where << " window " << i;
                EXPECT_EQ(quillpad::Ini().editPositions.Detached[i] != 0, onDesktop) << where << " window " << i;
                count += onDesktop;
            }
            EXPECT_EQ(m()->Detached, count) << where;
            EXPECT_GE(m()->Detached, 0);
            EXPECT_LE(m()->Detached, m()->EWndCount);
        });
    }
};

TEST(EditorArrange, TileWithOneWindowFillsTheClient) {
    ArrangeSession s(1);
    // With one window the 2x2 setting has to shrink to a single cell, otherwise the frame would
    // cover a quarter of the client.
    s.pm.Run([&] { quillpad::Settings().TileRows = quillpad::Settings().TileColumns = 2; });
    s.pm.Run([&] { s.m()->MultiMode = 1; });
    s.Run(kTileBuffers);
    SWP p = s.Pos(0);
    // ClientRect holds x, y, width and height in that order, not two corners.
    EXPECT_EQ(p.x, s.m()->ClientRect[0]);
    EXPECT_EQ(p.y, s.m()->ClientRect[1]);
    EXPECT_EQ(p.cx, s.m()->ClientRect[2]);
    EXPECT_EQ(p.cy, s.m()->ClientRect[3]);
    EXPECT_EQ(s.m()->ArrangeKind[kArrangedTile], 1);
    // One tile over the entire client looks just like Full Stack, so the recorded kind must still
    // tell the two apart.
    EXPECT_EQ(s.m()->ArrangeKind[kArrangedFullStack], 0);
}

TEST(EditorArrange, ThreeWindowsIn2x2TileAs2RowsOneColumnWithTheThirdOverTheFirst) {
    ArrangeSession s(3);
    s.pm.Run([&] { quillpad::Settings().TileRows = quillpad::Settings().TileColumns = 2; });
    s.Run(kTileBuffers);
    const LONG* c = s.m()->ClientRect;
    const LONG ch = c[3] / 2;
    // Window coordinates start at the bottom left, so the upper row has the larger y. For a client
    // 400 high at y 0, ch is 200 and windows 0 and 2 sit at 200, window 1 at 0.
    EXPECT_EQ(s.Pos(0).y, c[1] + ch);
    EXPECT_EQ(s.Pos(1).y, c[1]);
    EXPECT_EQ(s.Pos(2).y, c[1] + ch) << "the third window starts again at the top";
    for (LONG e = 0; e < 3; ++e) {
        EXPECT_EQ(s.Pos(e).x, c[0]);
        EXPECT_EQ(s.Pos(e).cx, c[2]);
        EXPECT_EQ(s.Pos(e).cy, ch);
    }
}

TEST(EditorArrange, SevenWindowsIn2x3TileWithTheRemainderAndTheSeventhOverTheFirst) {
    ArrangeSession s(7);
    s.pm.Run([&] {
        quillpad::Settings().TileRows = 2;
        quillpad::Settings().TileColumns = 3;
        // A client width that does not divide by three.
        MainWindow* m = s.m();
        SWP p = WindowPos(m->hWndFrame);
        // Adds one to three pixels so that the width leaves a remainder of 2, given that the
        // client grows with the frame: 600 gains 2, 601 gains 1 and 602 gains 3. The size
        // therefore changes in each case.
        WinSetWindowPos(m->hWndFrame, 0, p.x, p.y, p.cx + (3 - m->ClientRect[2] % 3 + 1) % 3 + 1, p.cy, SWP_SIZE);
    });
    WaitIdle();
    // With a remainder of 0 the width check below could not tell whether the spare pixels were
    // given out.
    ASSERT_NE(s.m()->ClientRect[2] % 3, 0);
    s.Run(kTileBuffers);
    const LONG* c = s.m()->ClientRect;
    const LONG cw = c[2] / 3, ch = c[3] / 2, rem = c[2] - 3 * cw;
    // Cells fill from left to right, top row first, and the seventh window wraps round to the
    // first cell.
    const LONG xs[] = {c[0], c[0] + cw, c[0] + 2 * cw, c[0], c[0] + cw, c[0] + 2 * cw, c[0]};
    const LONG ys[] = {c[1] + ch, c[1] + ch, c[1] + ch, c[1], c[1], c[1], c[1] + ch};
    for (LONG e = 0; e < 7; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(s.Pos(e).x, xs[e]);
        EXPECT_EQ(s.Pos(e).y, ys[e]);
        // Both later columns get the full remainder while their x stays a multiple of cw. In a
        // client 602 wide, cw is 200 and rem is 2: the second column spans 200 to 402 and the
        // third 400 to 602, so they overlap by two pixels.
        EXPECT_EQ(s.Pos(e).cx, cw + (xs[e] == c[0] ? 0 : rem));
    }
}

TEST(EditorArrange, StackKeepsAttachedWindowsOnTheBottomEdgeAndCascadeSteps) {
    ArrangeSession s(3);
    s.Run(kStackBuffers);
    const LONG* c = s.m()->ClientRect;
    const LONG t = s.m()->cyTitleBar;
    // Placed from index 19 down: window 2 first.
    EXPECT_EQ(s.Pos(2).cy, c[3]);
    EXPECT_EQ(s.Pos(1).cy, c[3] - t);
    EXPECT_EQ(s.Pos(0).cy, c[3] - 2 * t);
    // With a common bottom edge and each height one title bar less than the one before, the tops
    // step down and leave the title bars behind in view.
    for (LONG e = 0; e < 3; ++e) EXPECT_EQ(s.Pos(e).y, 0);
    s.Run(kCascadeBuffers);
    // A title bar of 20 gives 20 / 3 = 6, so f is 0 and the sideways step is the full 20. A title
    // bar of 8 gives 2, so f is 1 and the step is 8 - 4 = 4.
    const LONG f = t / 3 < 3 ? t / 8 : 0;
    EXPECT_EQ(s.Pos(2).x, c[0]);
    EXPECT_EQ(s.Pos(1).x, c[0] + t - 4 * f);
    // The width shrinks by as much as x moves, which keeps the right edges in line.
    EXPECT_EQ(s.Pos(1).cx, c[2] - (t - 4 * f));
    // The height never falls below half the client. With a client 400 high, t 20 and f 0, the
    // second step gives 360, well above the floor of 200.
    EXPECT_EQ(s.Pos(0).cy, std::max(c[3] / 2, c[3] - 2 * (t - f)));
    EXPECT_EQ(s.m()->ArrangeKind[kArrangedCascade], 1);
    s.Run(kFullStackBuffers);
    for (LONG e = 0; e < 3; ++e) EXPECT_EQ(s.Pos(e).cx, c[2]);
}

TEST(EditorArrange, DetachAllShrinksTheMainWindowToItsBarAndAttachAllBringsItBack) {
    ArrangeSession s(3);
    // Taken before detaching, since the height to be restored can't be read once the window is
    // down to its bar.
    const SWP before = WindowPos(s.m()->hWndFrame);
    s.Run(kDetachAllBuffers);
    s.ExpectConsistent("detach all");
    EXPECT_EQ(s.m()->Detached, 3);
    EXPECT_EQ(WindowPos(s.m()->hWndFrame).cy, s.m()->BarHeight);
    EXPECT_EQ(quillpad::Ini().mainPositions.DetachAll[0], 1);
    EXPECT_EQ(quillpad::Ini().editPositions.Detached[7], 1) << "windows opened later come up detached";
    s.Run(kAttachAllBuffers);
    s.ExpectConsistent("attach all");
    EXPECT_EQ(s.m()->Detached, 0);
    EXPECT_EQ(WindowPos(s.m()->hWndFrame).cy, before.cy);
    EXPECT_EQ(quillpad::Ini().editPositions.Detached[7], 0);
    EXPECT_EQ(quillpad::Ini().mainPositions.AttachAll[0], 1);
}

TEST(EditorArrange, RandomAttachDetachArrangeAndCloseKeepTheRule) {
    ArrangeSession s(5);
    // The fixed seed and the plain modulo give the same sequence on each run and library, so a
    // failing step number can be reproduced.
    std::mt19937 rng(22);
    const LONG commands[] = {kToggleDetachBuffer, kToggleDetachBuffer, kDetachAllBuffers, kAttachAllBuffers,
                             kCascadeBuffers,     kStackBuffers,       kTileBuffers,      kFullStackBuffers,
                             kRestoreWindows};
    for (int step = 0; step < 60; ++step) {
        // Picks 0 to 8 choose a command, with the toggle listed twice to double its chance; 9 and
        // 10 close a window or open one.
        const int pick = int(rng() % 11);
        if (pick < 9) {
            // A random current window first.
            s.pm.Run([&] {
                std::vector<LONG> open;
                for (LONG i = 0; i < kEditWindowsPerMain; ++i)
                    if (s.Edit(0, i)) open.push_back(i);
                // The list can't be empty here, because the close branch below leaves the last
                // window alone; an empty list would make this a modulo by zero.
                const LONG e = open[rng() % open.size()];
                MakeCurrent(s.m(), e, s.Edit(0, e)->EBuf);
            });
            s.Run(commands[pick]);
        } else if (s.m()->EWndCount > 1) {
            s.pm.Run([&] { CloseEditWindow(s.m(), s.m()->EWnd); });
            WaitIdle();
        } else {
            s.Start(s.Write("more" + std::to_string(step) + ".txt", "more\n"));
        }
        s.ExpectConsistent("step " + std::to_string(step));
        // Later steps build on the state of this one, so going on would only repeat the first
        // failure.
        if (HasFailure()) break;
    }
}

}  // namespace

namespace {

TEST(EditorArrange, ADetachedWindowMovedByTheUserReopensThereAfterARestart) {
    ArrangeSession s(3);
    s.Run(kDetachAllBuffers);
    s.pm.Run([&] { WinSetWindowPos(s.Edit(0, 1)->hWndFrame, HWND_TOP, 150, 60, 500, 300, SWP_MOVE | SWP_SIZE); });
    WaitIdle();
    // A move alone, as the user's drag of the title bar makes.
    s.pm.Run([&] { WinSetWindowPos(s.Edit(0, 1)->hWndFrame, HWND_TOP, 200, 90, 0, 0, SWP_MOVE); });
    WaitIdle();
    const auto saved = quillpad::Ini().editPositions.DetachedPos[1];
    EXPECT_EQ(saved.x, 200);
    EXPECT_EQ(saved.y, 90);
    // The second move passed a width of 0 without SWP_SIZE, so saving the requested values instead
    // of the window's real size would store 0 here.
    EXPECT_EQ(saved.cx, 500);
    // The current window too.
    s.pm.Run([&] { WinSetWindowPos(s.Edit(0, 2)->hWndFrame, HWND_TOP, 100, 20, 0, 0, SWP_MOVE); });
    WaitIdle();
    const std::string names = s.Drive("f0.txt") + " " + s.Drive("f1.txt") + " " + s.Drive("f2.txt");
    s.pm.Run([&] { WinPostMsg(s.m()->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
    // The close was only posted, so the old editor must be seen to end before the next one starts
    // and reads what it saved.
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return MainObject() == nullptr; }));

    qptest::NextEditorThread next(s);
    // The files are named in the same order as before, so that each one returns to the slot whose
    // position was saved.
    next.Start(names);
    ASSERT_NE(s.Edit(0, 1), nullptr);
    s.ExpectConsistent("after the restart");
    EXPECT_EQ(s.m()->Detached, 3);
    EXPECT_EQ(WindowPos(s.Edit(0, 2)->hWndFrame).x, 100);
    EXPECT_EQ(WindowPos(s.Edit(0, 2)->hWndFrame).y, 20);
    const SWP p = WindowPos(s.Edit(0, 1)->hWndFrame);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 90);
    EXPECT_EQ(p.cx, 500);
    EXPECT_EQ(p.cy, 300);
    EXPECT_EQ(WindowPos(s.m()->hWndFrame).cy, s.m()->BarHeight) << "the main window is still its bar";
}

}  // namespace
