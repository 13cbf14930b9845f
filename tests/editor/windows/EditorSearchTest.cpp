// Find and replace in the editor's own windows: Find Next from its key
// selects the match and reports in the status line, the replace query
// opens as a child of the edit window below the cursor row and its
// buttons, Esc and the window's close end the run; every window and
// buffer outlives the search that uses it.
#include <gtest/gtest.h>
#include "editor/engine/BusyState.h"
#include "editor/windows/CommandSeams.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/windows/StatusLine.h"
#include "editor/records/CommandIds.h"
#include "editor/records/FindSettings.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

class EditorSearch : public ::testing::Test {
protected:
    // The find and replace texts as a dialog would leave them, and the last
    // search kind that the repeat commands follow.
    void Texts(const std::string& find, const std::string& with, LONG kind) {
        s.pm.Run([&] {
            qp::AddToHistory(qp::History::Find, find);
            qp::AddToHistory(qp::History::Replace, with);
            FindSettings& o = FindOptions();
            o.CaseSensitive = 1;
            o.WholeWords = 0;
            o.ReplaceAll = 0;
            o.FindAll = 0;
            o.Direction = kSearchForward;
            o.Scope = kScopeFile;
            Finds().LastSearchKind = kind;
        });
    }
    void Run(LONG command) {
        s.pm.Run([&] { RunCommand(s.MainAt(0), s.Cursor(0, 0), command, 0, 0); });
    }
    // The query once it is shown for a question.
    HWND Query() {
        HWND q = 0;
        WaitUntil([&] {
            q = Finds().ReplaceQueryWnd;
            return q && s.pm.Run([&] { return WinIsWindowVisible(q); });
        });
        return q;
    }
    void Press(HWND query, USHORT button) {
        HWND b = s.pm.Run([&] { return WinWindowFromID(query, button); });
        ASSERT_NE(b, HWND(0));
        SWP at = os2::pmtest::WindowPos(b);
        os2::pmtest::ClickWindow(b, at.cx / 2, at.cy / 2);
    }
    bool Ended() {
        return WaitUntil([] { return !AnySearchRunning(nullptr) && !Finds().ReplaceQueryWnd; });
    }

    EditorSession s;
};

TEST_F(EditorSearch, FindNextFromItsKeySelectsTheMatchAndCountsOn) {
    s.Start(s.Write("a.txt", "one beta two beta three"));
    Texts("beta", "", 1);
    s.Focus(0, 0);
    os2::pmtest::PressKey(VK_DOWN, false, true);  // FindNext
    EditCursor* cur = s.Cursor(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return StatusText(0) == "Found: 1"; })) << StatusText(0);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(cur->CursorOffset, 8);
    EXPECT_EQ(std::min(cur->BlockBegin.offset, cur->BlockEnd.offset), 4);
    EXPECT_EQ(std::max(cur->BlockBegin.offset, cur->BlockEnd.offset), 8);
    EXPECT_EQ(cur->SearchRunning, 0);
    os2::pmtest::PressKey(VK_DOWN, false, true);
    ASSERT_TRUE(WaitUntil([&] { return StatusText(0) == "Found: 2"; })) << StatusText(0);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(cur->CursorOffset, 17);
    // Nothing further: the count ends and the cursor stays.
    os2::pmtest::PressKey(VK_DOWN, false, true);
    ASSERT_TRUE(WaitUntil([&] { return StatusText(0) == "Last 'beta'. Found: 2"; })) << StatusText(0);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(cur->CursorOffset, 17);
}

TEST_F(EditorSearch, TheQuerySitsBelowTheCursorRowAndItsButtonsReplaceThenReplaceAll) {
    s.Start(s.Write("a.txt", "foo a foo b foo\r\nfoo"));
    Texts("foo", "X", 2);
    s.Focus(0, 0);
    Run(kReplaceNext);
    HWND q = Query();
    ASSERT_NE(q, HWND(0));
    EditWindow* w = s.Edit(0, 0);
    EXPECT_EQ(s.pm.Run([&] { return WinQueryWindow(q, QW_PARENT); }), w->hWndClient);
    EXPECT_EQ(os2::pmtest::WindowText(q), "Replace with 'X'");
    // The cursor on the first row: the query's top one unit below that row,
    // centred in the edit window.
    const SWP at = os2::pmtest::WindowPos(q);
    const LONG cell = s.MainAt(0)->TextViews[0]->CellCy;
    EXPECT_EQ(at.y + at.cy, w->ClientCy - cell - 1);
    EXPECT_EQ(at.x, w->ClientCx / 2 - at.cx / 2);
    Press(q, qp::kQueryReplaceButton);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "X a foo b foo\r\nfoo"; })) << s.Text(0, 0);
    ASSERT_EQ(Query(), q) << "the same query asks again";
    Press(q, qp::kQueryReplaceAllButton);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(s.Text(0, 0), "X a X b X\r\nX");
    // The final message follows the run's end.
    EXPECT_TRUE(WaitUntil([] { return StatusText(0) == "Replaced 4 occurence(s)."; })) << StatusText(0);
    EXPECT_EQ(s.Buffer(0, 0)->Modified, 1);
    EXPECT_FALSE(s.pm.Run([&] { return WinIsWindow(0, q); })) << "the run closed its query";
    // The four replacements are one undo step.
    Run(kUndo);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(s.Text(0, 0), "foo a foo b foo\r\nfoo");
}

TEST_F(EditorSearch, EscInTheQueryCancelsTheRest) {
    s.Start(s.Write("a.txt", "ab ab ab"));
    Texts("ab", "c", 2);
    s.Focus(0, 0);
    Run(kReplaceNext);
    HWND q = Query();
    ASSERT_NE(q, HWND(0));
    Press(q, qp::kQuerySkipButton);
    ASSERT_TRUE(WaitUntil([&] { return s.Cursor(0, 0)->CursorOffset == 3; }));
    q = Query();
    ASSERT_NE(q, HWND(0));
    EXPECT_EQ(s.pm.Run([] { return WinQueryFocus(HWND_DESKTOP); }) != s.Edit(0, 0)->hWndClient, true)
        << "the query holds the focus";
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(s.Text(0, 0), "ab ab ab");
    EXPECT_EQ(s.Buffer(0, 0)->Modified, 0);
}

// The window closes under an open question: the run ends first, then the
// window and its buffer go; the next search runs.
TEST_F(EditorSearch, AnEditWindowClosedUnderTheQueryEndsTheRunBeforeItGoes) {
    s.Start(s.Write("a.txt", "z z z") + " " + s.Write("b.txt", "z"));
    Texts("z", "y", 2);
    ASSERT_NE(s.Edit(0, 1), nullptr);
    s.Focus(0, 0);
    Run(kReplaceNext);
    HWND q = Query();
    ASSERT_NE(q, HWND(0));
    MainWindow* m = s.MainAt(0);
    s.pm.Run([&] { CloseEditWindow(m, 0); });
    ASSERT_TRUE(Ended());
    EXPECT_EQ(s.Edit(0, 0), nullptr);
    EXPECT_EQ(s.Cursor(0, 1)->SearchRunning, 0);
    // The other window replaces as before.
    s.pm.Run([&] { FindOptions().ReplaceAll = 1; });
    s.pm.Run([&] { RunCommand(m, s.Cursor(0, 1), kReplaceNext, 0, 0); });
    ASSERT_TRUE(Ended());
    EXPECT_EQ(s.Text(0, s.Edit(0, 1)->EBuf), "y");
}

}  // namespace
