// The Find and Replace dialogs through the real dialog manager over a
// running editor, opened by their commands' keys: the box text, the
// options read back, the histories with Delete and Ctrl+Delete, the
// Collector's switches and the wrap and view-mode rules, the text limit,
// the column-block prefill, and the searches the buttons start.
#include <gtest/gtest.h>
#include "editor/engine/BusyState.h"
#include "editor/dialogs/CodePageTable.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/records/EditOptions.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/find/dialogs/HistoryBox.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/dialogs/SearchDialogs.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextOperations.h"
#include "os2/pmcombo.h"
#include "editor/records/FindSettings.h"

namespace {

using os2::pmtest::PressKey;
using os2::pmtest::TypeText;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// A fixture for the tests below, which follow one path: Open starts the editor on a file, the
// options and histories are set up, Dialog presses the command key, the controls are driven, and
// Closed and then SearchEnded wait for the outcome. Options and histories have to be in place
// before Dialog, because the dialog takes its check boxes and lists from them as it opens. The
// editor works while the test runs, so results are waited for and not read straight after an
// action.
class SearchDialog : public ::testing::Test {
protected:
    // Returns void because gtest's ASSERT_ macros can only be used in a void function. The wait
    // for Displayed comes before the focus, so that the keys pressed later reach an edit window
    // that already shows its buffer.
    void Open(const std::string& text) {
        s.Start(s.Write("a.txt", text));
        ASSERT_NE(s.Cursor(0, 0), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0) && s.Buffer(0, 0)->Displayed; }));
        s.Focus(0, 0);
    }
    // Opens a dialog with its command's key (Ctrl+F Find, Ctrl+L Replace).
    HWND Dialog(bool replace) {
        // The third argument is the Ctrl key, as in the PressKey call for Ctrl+Delete further
        // down.
        os2::pmtest::PressChar(replace ? 'l' : 'f', false, true);
        return s.WaitForDialog(replace ? kReplaceDialogId : kFindDialogId);
    }
    bool Checked(HWND dlg, USHORT id) { return s.pm.Run([&] { return WinQueryButtonCheckstate(dlg, id) != 0; }); }
    bool Enabled(HWND dlg, USHORT id) { return s.pm.Run([&] { return WinIsWindowEnabled(WinWindowFromID(dlg, id)) != 0; }); }
    // Presses the control with the mouse at its centre, half its width and height in from the
    // corner, so a check box or radio button changes as it does for a user. WaitIdle lets the
    // dialog react before the test reads any state.
    void Click(HWND dlg, USHORT id) {
        HWND b = s.Item(dlg, id);
        SWP at = os2::pmtest::WindowPos(b);
        os2::pmtest::ClickWindow(b, at.cx / 2, at.cy / 2);
        WaitIdle();
    }
    // Counts the rows of the box's list, which need not equal the used history entries: the Find
    // dialog lists used entries only, while the Replace dialog's lists have 20 rows even for a
    // history of one.
    LONG ListCount(HWND dlg, USHORT box) {
        return s.pm.Run([&] { return LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, box, LM_QUERYITEMCOUNT, MPVOID, MPVOID))); });
    }
    std::string BoxText(HWND dlg, USHORT box) { return s.pm.Run([&] { return HistoryBoxText(dlg, box); }); }
    // A dialog counts as closed when its window is gone or merely hidden. WinIsWindow is asked
    // first, so visibility is queried only for a handle that still names a window.
    bool Closed(HWND dlg) {
        return WaitUntil([&] { return !s.pm.Run([&] { return WinIsWindow(0, dlg) && WinIsWindowVisible(dlg); }); });
    }
    // An open replace query counts as a search still under way, so a test that gets a query must
    // answer it before calling this. Both conditions also hold before a search has begun, which is
    // why the tests wait for Closed first.
    bool SearchEnded() {
        return WaitUntil([] { return !AnySearchRunning(nullptr) && !Finds().ReplaceQueryWnd; });
    }
    // Each added text becomes entry 0 and pushes the older ones down, so the last text of a list
    // is the newest entry: {"r1", "r2"} gives r2 as entry 0 and r1 as entry 1.
    void Histories(std::initializer_list<const char*> finds, std::initializer_list<const char*> replaces = {}) {
        s.pm.Run([&] {
            for (const char* t : finds) qp::AddToHistory(qp::History::Find, t);
            for (const char* t : replaces) qp::AddToHistory(qp::History::Replace, t);
        });
    }
    DialogSession s;
};

// Follows a plain search from key to result: prefill, typing, Enter, the selected match, the
// status text, the history, and the dialog's handles cleared again.
TEST_F(SearchDialog, FindTypesOverTheWordAtTheCursorAndEnterSelectsTheMatch) {
    Open("alpha beta gamma beta");
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Find");
    EXPECT_EQ(BoxText(dlg, kFindBox), "alpha") << "the word at the cursor";
    EXPECT_EQ(::SearchDialogs().findDialog, dlg);
    EXPECT_EQ(s.pm.Run([] { return WinQueryFocus(HWND_DESKTOP); }), ::SearchDialogs().findTextField);
    TypeText("beta");
    WaitIdle();
    EXPECT_EQ(BoxText(dlg, kFindBox), "beta") << "the selected text is typed over";
    PressKey(VK_NEWLINE);
    ASSERT_TRUE(Closed(dlg));
    ASSERT_TRUE(SearchEnded());
    EditCursor* cur = s.Cursor(0, 0);
    // The first "beta" covers offsets 6 to 10, after "alpha" and a space. Taking min and max keeps
    // the check independent of which end of the block is the begin.
    EXPECT_EQ(std::min(cur->BlockBegin.offset, cur->BlockEnd.offset), 6);
    EXPECT_EQ(std::max(cur->BlockBegin.offset, cur->BlockEnd.offset), 10);
    EXPECT_EQ(StatusText(0), "Found: 1");
    EXPECT_EQ(qp::HistoryText(qp::History::Find, 0).value_or(""), "beta");
    EXPECT_STREQ(FindListRows()[0], "beta") << "the row follows the entry";
    EXPECT_EQ(FindOptions().Confirmed, 0) << "the thread applied the origin rule";
    EXPECT_EQ(::SearchDialogs().findDialog, HWND(0));
    EXPECT_EQ(::SearchDialogs().findTextField, HWND(0));
}

// Both search buttons must refuse an empty text without closing the dialog, adding a history entry
// or starting a search.
TEST_F(SearchDialog, AnEmptyFindBoxKeepsTheDialogOpenAndCancelEndsIt) {
    Open("text");
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    // The box opens with the word at the cursor, so it has to be emptied explicitly.
    s.SetText(dlg, kFindBox, "");
    for (USHORT id : {USHORT(DID_OK), kFindAllButton}) {
        s.Command(dlg, id);
        WaitIdle();
        EXPECT_TRUE(s.pm.Run([&] { return WinIsWindowVisible(dlg); })) << id;
    }
    EXPECT_EQ(qp::UsedHistoryEntries(qp::History::Find), 0);
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
    EXPECT_FALSE(AnySearchRunning(nullptr));
    EXPECT_EQ(FindOptions().Confirmed, 0);
}

// Starts from a case-sensitive setting and changes four options, so the values read back differ
// from those the dialog opened with.
TEST_F(SearchDialog, TheOptionsAreReadBackAndFindAllCountsEveryMatch) {
    Open("Ab ab AB xab ab");
    FindOptions().CaseSensitive = 1;
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_TRUE(Checked(dlg, kFindCase));
    EXPECT_TRUE(Checked(dlg, kFindForward));
    EXPECT_TRUE(Checked(dlg, kFindScopeFile));
    EXPECT_TRUE(Checked(dlg, kFindFromCursor));
    s.SetText(dlg, kFindBox, "ab");
    // The case box was on, so this click turns it off, and the next turns whole words on. The last
    // two pick the other button of a pair, replacing "from cursor" and "forward".
    Click(dlg, kFindCase);
    Click(dlg, kFindWords);
    Click(dlg, kFindFullScope);
    Click(dlg, kFindBackward);
    s.Command(dlg, kFindAllButton);
    ASSERT_TRUE(Closed(dlg));
    ASSERT_TRUE(SearchEnded());
    const FindSettings& o = FindOptions();
    EXPECT_EQ(o.CaseSensitive, 0);
    EXPECT_EQ(o.WholeWords, 1);
    EXPECT_EQ(Finds().SelectionFinds.load(), 1) << "follows whole words";
    EXPECT_EQ(o.Direction, kSearchBackward);
    EXPECT_EQ(o.Origin, kOriginFullScope);
    EXPECT_EQ(o.Scope, kScopeFile);
    // Ab, ab, AB and the last ab count; the ab inside xab is no whole word. Case sensitivity left
    // on would give 2.
    EXPECT_EQ(o.FoundAllCount, 4) << "every whole word, any case";
    EXPECT_EQ(StatusText(0), "Found 4 occurence(s).");
}

// Delete in the box removes the entry its text names, Ctrl+Delete empties
// the history; the rows and the list follow.
TEST_F(SearchDialog, DeleteAndCtrlDeleteInTheFindBox) {
    Open("x");
    Histories({"first", "second", "third"});  // "third" is entry 0
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(ListCount(dlg, kFindBox), 3);
    // With "third" as entry 0, "first" is entry 2. Removing it leaves row 1 as it was and blanks
    // row 2.
    s.SetText(dlg, kFindBox, "first");  // the third entry
    PressKey(VK_DELETE);
    WaitIdle();
    EXPECT_EQ(qp::HistoryTexts(qp::History::Find), (std::vector<std::string>{"third", "second"}));
    EXPECT_STREQ(FindListRows()[1], "second");
    EXPECT_STREQ(FindListRows()[2], "");
    EXPECT_EQ(ListCount(dlg, kFindBox), 2);
    // A text that is no entry removes nothing.
    s.SetText(dlg, kFindBox, "other");
    PressKey(VK_DELETE);
    WaitIdle();
    EXPECT_EQ(qp::UsedHistoryEntries(qp::History::Find), 2);
    s.SetText(dlg, kFindBox, "third");
    // Ctrl+Delete ignores which entry the text names: the box says "third", yet "second" goes too.
    PressKey(VK_DELETE, false, true);
    WaitIdle();
    EXPECT_EQ(qp::UsedHistoryEntries(qp::History::Find), 0);
    EXPECT_STREQ(FindListRows()[0], "");
    EXPECT_EQ(ListCount(dlg, kFindBox), 0);
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
}

// In the Replace dialog Delete works on the history of the box that has
// the focus; its list keeps all 20 places.
TEST_F(SearchDialog, DeleteInTheReplaceBoxDeletesFromTheReplaceHistory) {
    Open("x");
    Histories({"f1"}, {"r1", "r2"});
    HWND dlg = Dialog(true);
    ASSERT_NE(dlg, HWND(0));
    // The key goes to the field that has the focus, and this dialog opens with the focus in its
    // find box. Without this step Delete would work on the find history.
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, HistoryBoxField(dlg, kReplaceWithBox)); });
    s.SetText(dlg, kReplaceWithBox, "r1");
    PressKey(VK_DELETE);
    WaitIdle();
    EXPECT_EQ(qp::HistoryTexts(qp::History::Replace), (std::vector<std::string>{"r2"}));
    EXPECT_STREQ(ReplaceListRows()[0], "r2");
    EXPECT_STREQ(ReplaceListRows()[1], "");
    EXPECT_EQ(qp::HistoryTexts(qp::History::Find), (std::vector<std::string>{"f1"})) << "the other history stays";
    EXPECT_EQ(ListCount(dlg, kReplaceWithBox), 20);
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
}

// Switching one on must switch the other off, in the boxes and in the stored options alike.
TEST_F(SearchDialog, TheCollectorSwitchesExcludeEachOther) {
    Open("x");
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    Click(dlg, kFindAdd);
    EXPECT_TRUE(Checked(dlg, kFindAdd));
    Click(dlg, kFindClearAndFill);
    EXPECT_TRUE(Checked(dlg, kFindClearAndFill));
    EXPECT_FALSE(Checked(dlg, kFindAdd));
    // Checked while the dialog is still open: the options follow the clicks at once and do not
    // wait for a search button.
    EXPECT_EQ(FindOptions().AddToCollector, 0);
    EXPECT_EQ(FindOptions().ClearAndFill, 1);
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
}

// A view-mode buffer with window wrap: the Collector and whole words do
// not apply, their boxes are off and disabled.
TEST_F(SearchDialog, AViewModeBufferWithWindowWrapDisablesTheCollectorAndWholeWords) {
    Open("some text");
    // Both options start switched on, so the zeros checked below can only come from the dialog
    // opening.
    FindOptions().WholeWords = 1;
    FindOptions().AddToCollector = 1;
    s.pm.Run([&] {
        s.Buffer(0, 0)->ReadOnly = 1;
        s.Buffer(0, 0)->WndWrap = 1;
    });
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    for (USHORT id : {kFindWords, kFindAdd, kFindClearAndFill}) {
        EXPECT_FALSE(Checked(dlg, id)) << id;
        EXPECT_FALSE(Enabled(dlg, id)) << id;
    }
    EXPECT_EQ(FindOptions().WholeWords, 0);
    EXPECT_EQ(FindOptions().AddToCollector, 0);
    // The case option still applies to such a buffer, which shows that the dialog disables only
    // the three boxes and not its whole option group.
    EXPECT_TRUE(Enabled(dlg, kFindCase));
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
    s.pm.Run([&] {
        s.Buffer(0, 0)->ReadOnly = 0;
        s.Buffer(0, 0)->WndWrap = 0;
    });
}

// After a replace in all buffers the Find dialog offers the file: a block
// that may not exist is never its scope by surprise.
TEST_F(SearchDialog, AfterAllBuffersTheFindDialogShowsTheFile) {
    Open("x");
    // Writing the scope directly gives the state a replace in all buffers leaves behind, without
    // running one.
    FindOptions().Scope = kScopeAllBuffers;
    HWND dlg = Dialog(false);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_TRUE(Checked(dlg, kFindScopeFile));
    EXPECT_FALSE(Checked(dlg, kFindScopeBlock));
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
}

// The boxes take 127 characters; a character of the code-page table at
// the limit is refused.
TEST_F(SearchDialog, TheBoxesHoldAtMost127Characters) {
    Open("x");
    HWND dlg = Dialog(true);
    ASSERT_NE(dlg, HWND(0));
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, HistoryBoxField(dlg, kReplaceWithBox)); });
    // The table's character goes to the recorded field, not to whichever window has the focus at
    // that moment, so the record must be up to date before InsertTableCharacter is called.
    ASSERT_TRUE(WaitUntil([&] { return ::SearchDialogs().replaceFocusField == HistoryBoxField(dlg, kReplaceWithBox); }))
        << "the field that has the focus takes the table's characters";
    // Three characters more than fit: the first 127 stay and the rest are dropped.
    TypeText(std::string(130, 'w'));
    WaitIdle();
    EXPECT_EQ(BoxText(dlg, kReplaceWithBox), std::string(127, 'w'));
    s.pm.Run([&] { InsertTableCharacter(InsertFrom::Button, 'z'); });
    WaitIdle();
    EXPECT_EQ(BoxText(dlg, kReplaceWithBox), std::string(127, 'w'));
    // Below the limit the table's character is appended.
    s.SetText(dlg, kReplaceWithBox, "ab");
    s.pm.Run([&] { InsertTableCharacter(InsertFrom::Button, 'z'); });
    WaitIdle();
    EXPECT_EQ(BoxText(dlg, kReplaceWithBox), "abz");
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
}

// Follows a replace that asks: the dialog closes, the query appears for the first match, and its
// Replace All button finishes the rest without further questions.
TEST_F(SearchDialog, ReplaceListsAllTwentyEntriesAndReplaceAsksThroughTheQuery) {
    Open("one two one two");
    Histories({"two"}, {"2"});
    HWND dlg = Dialog(true);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Replace - Hit ESC or LMB click in window to terminate while running");
    EXPECT_EQ(ListCount(dlg, kReplaceFindBox), 20);
    EXPECT_EQ(ListCount(dlg, kReplaceWithBox), 20);
    // The word at the cursor wins over the newest history entries, which are "two" and "2" here.
    EXPECT_EQ(BoxText(dlg, kReplaceFindBox), "one") << "the word at the cursor, in both boxes";
    EXPECT_EQ(BoxText(dlg, kReplaceWithBox), "one");
    TypeText("two");
    s.SetText(dlg, kReplaceWithBox, "2");
    s.Command(dlg, DID_OK);
    ASSERT_TRUE(Closed(dlg));
    HWND q = 0;
    // The handle can be set before the window is shown, so the wait needs both. The assignment
    // inside the condition leaves the query's handle in q for the steps below.
    ASSERT_TRUE(WaitUntil([&] { return (q = Finds().ReplaceQueryWnd) != 0 && s.pm.Run([&] { return WinIsWindowVisible(q); }); }));
    EXPECT_EQ(os2::pmtest::WindowText(q), "Replace with '2'");
    s.pm.Run([&] { WinPostMsg(q, WM_COMMAND, MPFROMSHORT(qp::kQueryReplaceAllButton), MPVOID); });
    ASSERT_TRUE(SearchEnded());
    EXPECT_EQ(s.Text(0, 0), "one 2 one 2");
    // Waited for separately, since the end of the search does not promise that the status line
    // already shows its text.
    EXPECT_TRUE(WaitUntil([] { return StatusText(0) == "Replaced 2 occurence(s)."; })) << StatusText(0);
    EXPECT_EQ(qp::HistoryTexts(qp::History::Find).front(), "two");
    EXPECT_EQ(qp::HistoryTexts(qp::History::Replace).front(), "2");
}

// The two boxes treat empty text differently: an empty find text stops the command, while an empty
// replacement is valid and removes each match.
TEST_F(SearchDialog, ReplaceAllFromTheDialogAsksNothingAndAnEmptyFindBoxIsIgnored) {
    Open("a-b-a");
    HWND dlg = Dialog(true);
    ASSERT_NE(dlg, HWND(0));
    s.SetText(dlg, kReplaceFindBox, "");
    s.Command(dlg, kReplaceAllButton);
    WaitIdle();
    EXPECT_TRUE(s.pm.Run([&] { return WinIsWindowVisible(dlg); })) << "nothing to find";
    s.SetText(dlg, kReplaceFindBox, "a");
    s.SetText(dlg, kReplaceWithBox, "");
    s.Command(dlg, kReplaceAllButton);
    ASSERT_TRUE(Closed(dlg));
    ASSERT_TRUE(SearchEnded());
    // Both a's of "a-b-a" are replaced by nothing, which leaves "-b-". No query had to be answered
    // on the way.
    EXPECT_EQ(s.Text(0, 0), "-b-") << "an empty replacement deletes";
    EXPECT_EQ(FindOptions().ReplaceAll, 1);
}

// With a column block in block scope both boxes start with the block's
// text on its first line.
TEST_F(SearchDialog, AColumnBlockInBlockScopeFillsBothBoxes) {
    Open("0123456789\r\nabcdefghij\r\n");
    FindOptions().Scope = kScopeBlock;
    s.pm.Run([&] {
        EditOptionsAt(0).ColumnBlocking = 1;
        EditCursor* cur = s.Cursor(0, 0);
        cur->BlockBegin = {3, 1, 2};
        cur->BlockEnd = {7, 2, 18};
    });
    HWND dlg = Dialog(true);
    ASSERT_NE(dlg, HWND(0));
    // Columns 3 up to but not including 7 of the first line hold "2345". The block's second line,
    // "cdef", is left out, as is the line break.
    EXPECT_EQ(BoxText(dlg, kReplaceFindBox), "2345");
    EXPECT_EQ(BoxText(dlg, kReplaceWithBox), "2345");
    EXPECT_TRUE(Checked(dlg, kReplaceScopeBlock));
    s.Command(dlg, DID_CANCEL);
    ASSERT_TRUE(Closed(dlg));
    // The edit options are not part of the fixture, so the changed one is put back and does not
    // carry over into another test.
    s.pm.Run([] { EditOptionsAt(0).ColumnBlocking = 0; });
}

}  // namespace
