// The toolbar's geometry, disabled rules and press-move-release machine,
// and the status line's fields, gauge, click rules and message periods,
// on a running editor (headless desktop).
#include <gtest/gtest.h>
#include <vector>
#include "editor/windows/CommandSeams.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/engine/exec/Macro.h"
#include "editor/records/EditOptions.h"
#include "editor/records/StatusWindow.h"
#include "editor/records/ToolWindow.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// A button takes 26 pels, a gap 4 and a separator 8, and an item's x is the sum of the widths
// before it. Item 8 therefore lies at 6 + 78 + 4 + 78 + 8 = 174. An index past the last item, here
// 30, gives -1.
TEST(Toolbar, ItemsLieByTheirWidths) {
    EXPECT_EQ(ToolbarItemCount(), 30);
    EXPECT_EQ(ToolButtonX(0), 6);
    EXPECT_EQ(ToolButtonX(3), 6 + 3 * 26) << "the fourth item is a gap";
    EXPECT_EQ(ToolButtonX(4), 6 + 3 * 26 + 4);
    EXPECT_EQ(ToolButtonX(8), 6 + 3 * 26 + 4 + 3 * 26 + 8) << "after the separator";
    EXPECT_EQ(ToolButtonX(30), -1);
    struct Hit { LONG x, item; };
    // The area that takes the click begins 2 pels left of the x where the button is drawn: button
    // 0 is drawn at 6 and hit from 4, button 4 is drawn at 88 and hit at 86. Gaps and the space
    // outside the items give -1.
    for (const Hit& h : {Hit{3, -1}, Hit{4, 0}, Hit{30, 0}, Hit{31, 1}, Hit{82, 2}, Hit{84, -1}, Hit{86, 4},
                         Hit{2000, -1}})
        EXPECT_EQ(ToolButtonAt(nullptr, h.x), h.item) << h.x;
    EXPECT_EQ(ToolbarItemAt(3)->command, kToolGap);
    EXPECT_EQ(ToolbarItemAt(7)->command, kToolSeparator);
    EXPECT_EQ(ToolbarItemAt(29)->command, 737);
}

// Finds the index by a linear search, so the tests depend on command ids and not on places in the
// table. The callers pass the result on without testing for -1, so a command they name has to be
// in the table.
LONG ItemOf(LONG command) {
    for (LONG i = 0; i < ToolbarItemCount(); ++i)
        if (ToolbarItemAt(i)->command == command) return i;
    return -1;
}

TEST(Toolbar, AReadOnlyBufferGreysTheEditingButtons) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m && m->ToolWnd);
    // The state is asked for on the PM thread, which owns the windows. Nothing is kept between
    // calls, so a later call sees the buffer and block as they are then.
    auto disabled = [&](LONG command) { return s.pm.Run([&] { return IsToolButtonDisabled(m->ToolWnd, ItemOf(command)); }); };
    EXPECT_FALSE(disabled(978));
    EXPECT_FALSE(disabled(1010));
    EXPECT_TRUE(disabled(686)) << "Copy needs a block";
    s.pm.Run([&] { s.Buffer(0, 0)->ReadOnly = 1; });
    for (LONG c : {684, 688, 848, 892, 1010, 1018, 800, 802, 704, 705}) EXPECT_TRUE(disabled(c)) << c;
    EXPECT_FALSE(disabled(891)) << "Find stays";
    EXPECT_FALSE(disabled(737)) << "the mode switch stays";
    s.pm.Run([&] {
        s.Buffer(0, 0)->ReadOnly = 0;
        EditCursor* cur = s.Cursor(0, 0);
        // The block is written straight into the cursor, with no key or mouse message. The middle
        // number is the same at both ends, as the buffer has one line.
        cur->BlockBegin = {1, 1, 0};
        cur->BlockEnd = {3, 1, 2};
    });
    EXPECT_FALSE(disabled(686)) << "Copy with a block";
    EXPECT_FALSE(disabled(692));
    s.pm.Run([&] { ClearBlock(s.Cursor(0, 0)); });
}

// The command handler below is a lambda without captures, so it can't reach a local vector; the
// list has static storage instead. It outlives a test, hence the clear before use.
std::vector<LONG>& Ran() {
    static std::vector<LONG> ids;
    return ids;
}

TEST(Toolbar, APressMovedOffAndBackRunsOnceOnRelease) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m && m->ToolWnd);
    Ran().clear();
    // Takes the place of the command executor: the id is noted and TRUE returned, and no editor
    // command runs. The executors are shared by the whole process, so the test has to take this
    // one out again at its end.
    Executors().windowCommand = [](MainWindow*, LONG id) -> BOOL {
        Ran().push_back(id);
        return TRUE;
    };
    const HWND tool = m->ToolWnd->hWndClient;
    // Ten pels right of the button's x is well inside its 26 pels. The 200 added later for the
    // move lands more than seven button widths away.
    const LONG item = ItemOf(978), x = ToolButtonX(item) + 10, y = 15;
    auto send = [&](ULONG msg, LONG px, LONG py) {
        s.pm.Run([&] { WinSendMsg(tool, msg, MPFROM2SHORT(px, py), MPVOID); });
    };
    send(WM_BUTTON1DOWN, x, y);
    send(WM_MOUSEMOVE, x + 200, y);  // off the button: drawn released
    send(WM_MOUSEMOVE, x, y);        // back on: drawn pressed
    EXPECT_TRUE(Ran().empty()) << "nothing runs before the release";
    send(WM_BUTTON1UP, x, y);
    // WinSendMsg returns once the release is handled, but work it has queued may still be waiting.
    // The list is read after the queue has run dry, which matters most for the second release,
    // where nothing may be added.
    WaitIdle();
    EXPECT_EQ(Ran(), std::vector<LONG>{978});
    send(WM_BUTTON1DOWN, x, y);
    send(WM_BUTTON1UP, ToolButtonX(item + 1) + 10, y);  // released on another button
    WaitIdle();
    EXPECT_EQ(Ran(), std::vector<LONG>{978}) << "a release elsewhere runs nothing";
    Executors().windowCommand = nullptr;
}

// The used size is in bytes and the maximum in KB: 79 * 1024 of 100 KB gives 79. Both limits
// belong to the higher colour, so 80 is already yellow and 90 already red.
TEST(StatusLine, GaugeTurnsYellowAtEightyAndRedAtNinety) {
    struct Row { LONG used, percent, color; };
    const LONG max = 100;  // KB
    for (const Row& r : {Row{79 * 1024, 79, CLR_DARKGREEN}, Row{80 * 1024, 80, CLR_YELLOW}, Row{89 * 1024, 89, CLR_YELLOW},
                         Row{90 * 1024, 90, CLR_RED}, Row{100 * 1024, 100, CLR_RED}}) {
        EXPECT_EQ(UndoGaugePercent(r.used, max, false), r.percent);
        EXPECT_EQ(UndoGaugeColor(r.percent), r.color) << r.percent;
    }
    // The flag for a full store overrides the division, as 10 bytes of 100 KB would give 0. A
    // maximum of 0 gives 0 and is not divided by.
    EXPECT_EQ(UndoGaugePercent(10, max, true), 100) << "a full store shows 100 %";
    EXPECT_EQ(UndoGaugePercent(10, 0, false), 0);
}

TEST(StatusLine, FieldsFollowTheCursorModeAndBuffer) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello\r\nworld"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    s.pm.Run([] { ResetMacro(); });  // the recorder is the editor's, and an earlier test may have used it
    StatusFieldTexts f = s.pm.Run([&] { return StatusFields(m); });
    // The line number is padded to six places and the column to five. Both count from 1.
    EXPECT_EQ(f.position.text, "L     1 : C    1");
    EXPECT_EQ(f.mode.text, "Edit");
    // The insert mode is an option of the editor and not of this buffer, so the expected text is
    // taken from its present value.
    EXPECT_EQ(f.insert.text, EditOptionsAt(0).InsertMode ? "Ins" : "Owrt");
    EXPECT_EQ(f.autoIndent.text, "AI");
    EXPECT_EQ(f.macro.text, "Off");
    s.pm.Run([&] { s.Buffer(0, 0)->ReadOnly = 1; });
    f = s.pm.Run([&] { return StatusFields(m); });
    EXPECT_EQ(f.mode.text, "View");
    EXPECT_EQ(f.insert.text, "") << "no insert, lock or indent fields in view mode";
    EXPECT_EQ(f.lock.text, "");
    EXPECT_EQ(f.autoIndent.text, "");
    s.pm.Run([&] {
        s.Buffer(0, 0)->ReadOnly = 0;
        s.Buffer(0, 0)->Modified = 1;
    });
    f = s.pm.Run([&] { return StatusFields(m); });
    EXPECT_EQ(f.mode.text, "Mod");
    EXPECT_TRUE(f.mode.highlight);
    s.pm.Run([&] { s.Buffer(0, 0)->Modified = 0; });
}

TEST(StatusLine, ClicksSayWhyTheyCannotToggle) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m && m->StatusWnd);
    const HWND status = m->StatusWnd->hWndClient;
    // Press and release go to the same point within one run on the PM thread, so no other message
    // handled there comes between them.
    auto click = [&](LONG x) {
        s.pm.Run([&] {
            WinSendMsg(status, WM_BUTTON1DOWN, MPFROM2SHORT(x, 8), MPVOID);
            WinSendMsg(status, WM_BUTTON1UP, MPFROM2SHORT(x, 8), MPVOID);
        });
        WaitIdle();
    };
    const LONG insert = EditOptionsAt(0).InsertMode;
    click(260);  // the insert field
    EXPECT_NE(EditOptionsAt(0).InsertMode, insert);
    // The second click puts the option back, which also shows that the field toggles and doesn't
    // just set.
    click(260);
    EXPECT_EQ(EditOptionsAt(0).InsertMode, insert);
    s.pm.Run([&] { s.Buffer(0, 0)->ReadOnly = 1; });
    // Press and release are sent apart here so that the message can be read while the button is
    // still down.
    s.pm.Run([&] { WinSendMsg(status, WM_BUTTON1DOWN, MPFROM2SHORT(80, 8), MPVOID); });
    EXPECT_EQ(StatusText(0), "View mode!");
    s.pm.Run([&] { WinSendMsg(status, WM_BUTTON1UP, MPFROM2SHORT(80, 8), MPVOID); });
    // ReadOnly is still set at this point, so the changed text shows that WndWrap is looked at
    // ahead of view mode.
    s.pm.Run([&] { s.Buffer(0, 0)->WndWrap = 1; });
    s.pm.Run([&] { WinSendMsg(status, WM_BUTTON1DOWN, MPFROM2SHORT(80, 8), MPVOID); });
    EXPECT_EQ(StatusText(0), "Cannot toggle in this mode!");
    s.pm.Run([&] {
        WinSendMsg(status, WM_BUTTON1UP, MPFROM2SHORT(80, 8), MPVOID);
        s.Buffer(0, 0)->WndWrap = 0;
        s.Buffer(0, 0)->ReadOnly = 0;
    });
}

TEST(StatusLine, MessagesGoAtTheFirstOrSecondTick) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    // The fifth argument makes a message clearable: with 1 it goes at the first tick, with 0 at
    // the second. The ticks are called directly, so the test doesn't wait for a timer.
    s.pm.Run([&] { StatusMessage(m, "clearable", 0, 1, 1, 0); });
    EXPECT_EQ(StatusText(0), "clearable");
    s.pm.Run([&] { StatusTimerTick(m); });
    EXPECT_EQ(StatusText(0), "");
    s.pm.Run([&] { StatusMessage(m, "kept", 0, 1, 0, 0); });
    s.pm.Run([&] { StatusTimerTick(m); });
    EXPECT_EQ(StatusText(0), "kept") << "a message that is not clearable survives one tick";
    s.pm.Run([&] { StatusTimerTick(m); });
    EXPECT_EQ(StatusText(0), "");
    const std::string longText(200, 'x');
    s.pm.Run([&] { StatusMessage(m, longText, 0, 0, 1, 0); });
    EXPECT_EQ(StatusText(0), std::string(63, 'x')) << "a long message is cut to the field";
}

}  // namespace
