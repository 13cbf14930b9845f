// Keys in an edit window through the keys of "QUILLPAD.KBD": typing runs
// each key once, a two-key binding waits for its second key, a dead key
// composes with the next one, and the command ids reach the executor of
// their range.
#include <gtest/gtest.h>
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditorIds.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/LineMarks.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextOperations.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// A test writes a file, starts an editor on it, gives the focus to edit window 0 of main window 0
// and then injects keys. The window thread serves them later, so a test waits for the expected
// text or cursor before it goes on, and waits for idle where nothing should change. State that
// belongs to the window thread, such as the clipboard or the focus, is read through pm.Run.
TEST(EditorKeys, TypedTextGoesInOnce) {
    EditorSession s;
    s.Start(s.Write("a.txt", ""));
    s.Focus(0, 0);
    os2::pmtest::TypeText("abc");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "abc"; })) << s.Text(0, 0);
    EXPECT_EQ(s.Buffer(0, 0)->Modified, 1);
    // Columns count from 1, so after three characters the cursor stands in column 4.
    EXPECT_EQ(s.Cursor(0, 0)->CursorColumn, 4);
    os2::pmtest::PressKey(VK_NEWLINE);
    os2::pmtest::TypeText("d");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "abc\r\nd"; })) << s.Text(0, 0);
}

TEST(EditorKeys, MovesAndPagesFollowTheKeyFile) {
    EditorSession s;
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "row " + std::to_string(i) + "\r\n";
    s.Start(s.Write("a.txt", text));
    s.Focus(0, 0);
    os2::pmtest::PressKey(VK_DOWN);
    os2::pmtest::PressKey(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return s.Cursor(0, 0)->CursorLine == 3; }));
    os2::pmtest::PressKey(VK_PAGEDOWN);
    ASSERT_TRUE(WaitIdle());
    // How far a page goes depends on the window's height, so only the fact that the view has
    // scrolled is checked.
    EXPECT_GT(s.Cursor(0, 0)->TopLine, 1);
    // The flags after the key are Shift and then Ctrl.
    os2::pmtest::PressKey(VK_END, false, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Cursor(0, 0)->CursorLine == 301; }));
}

TEST(EditorKeys, ShiftWithAMoveMarksABlockThatTheClipboardKeysCarry) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello world\r\nsecond"));
    s.Focus(0, 0);
    os2::pmtest::PressKey(VK_END, true);
    ASSERT_TRUE(WaitUntil([&] { return HasBlock(s.Cursor(0, 0)); })) << "Shift+End marks to the end of the line";
    os2::pmtest::PressKey(VK_INSERT, false, true);
    os2::pmtest::PressKey(VK_DOWN);
    os2::pmtest::PressKey(VK_HOME);
    os2::pmtest::PressKey(VK_INSERT, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "hello world\r\nhello worldsecond"; })) << s.Text(0, 0);
    // A two-key text command works on the block: Ctrl+K Ctrl+F upper-cases it.
    os2::pmtest::PressKey(VK_HOME, false, true);
    os2::pmtest::PressKey(VK_END, true);
    os2::pmtest::PressChar('k', false, true);
    os2::pmtest::PressChar('f', false, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "HELLO WORLD\r\nhello worldsecond"; })) << s.Text(0, 0);
}

TEST(EditorKeys, AColumnBlockMarkedWithShiftAndTheArrowsIsCopiedColumnByColumn) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello world\r\nsecond\r\n"));
    s.Focus(0, 0);
    os2::pmtest::PressChar('c', false, true);  // column blocking on
    // The option must be on before the arrows arrive, otherwise they would mark a stream block.
    ASSERT_TRUE(WaitUntil([&] { return OptionsOf(s.Edit(0, 0)).ColumnBlocking == 1; }));
    // Two steps right and one down span columns 1 and 2 of two lines: "he" from the first and "se"
    // from the second, each copied with its own line break.
    os2::pmtest::PressKey(VK_RIGHT, true);
    os2::pmtest::PressKey(VK_RIGHT, true);
    os2::pmtest::PressKey(VK_DOWN, true);
    os2::pmtest::PressKey(VK_INSERT, false, true);
    std::string copied;
    ASSERT_TRUE(WaitUntil([&] {
        s.pm.Run([&] { GetClipboardText(&copied); });
        return copied == "he\r\nse\r\n";
    })) << copied << " from " << s.Cursor(0, 0)->BlockBegin.column << ":" << s.Cursor(0, 0)->BlockBegin.line << " to "
        << s.Cursor(0, 0)->BlockEnd.column << ":" << s.Cursor(0, 0)->BlockEnd.line;
}

TEST(EditorKeys, AColumnBlockCutPastesAtTheCursorAndAMacroReplays) {
    EditorSession s;
    s.Start(s.Write("a.txt", "abcd\r\nefgh\r\n"));
    s.Focus(0, 0);
    os2::pmtest::PressChar('c', false, true);
    os2::pmtest::PressKey(VK_RIGHT, true);
    os2::pmtest::PressKey(VK_RIGHT, true);
    os2::pmtest::PressKey(VK_DOWN, true);
    // Shift+Delete cuts "ab" and "ef", which leaves "cd" and "gh".
    os2::pmtest::PressKey(VK_DELETE, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "cd\r\ngh\r\n"; })) << s.Text(0, 0);
    // The cursor stays in its column: one line up it stands at the end of "cd".
    os2::pmtest::PressKey(VK_UP);
    // The two pieces go in at the same column of consecutive lines: "ab" behind "cd" and "ef"
    // behind "gh".
    os2::pmtest::PressKey(VK_INSERT, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "cdab\r\nghef\r\n"; }))
        << s.Text(0, 0) << " cursor " << s.Cursor(0, 0)->CursorColumn << ":" << s.Cursor(0, 0)->CursorLine;
    // Back to the very start, so that the recorded character goes in front of the text.
    os2::pmtest::PressKey(VK_HOME, false, true);
    // The first press starts the recording and the second ends it. The "1" is typed while
    // recording and comes once more from the replay, hence "11".
    os2::pmtest::PressChar('r', false, true, true);
    os2::pmtest::TypeText("1");
    os2::pmtest::PressChar('r', false, true, true);
    os2::pmtest::PressChar('p', false, true, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "11cdab\r\nghef\r\n"; })) << s.Text(0, 0);
}

TEST(EditorKeys, ATwoKeyBindingRunsOnItsSecondKey) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello world"));
    s.Focus(0, 0);
    // From column 1 to column 6, just behind "hello". The binding then deletes from there to the
    // end of the line.
    for (int i = 0; i < 5; ++i) os2::pmtest::PressKey(VK_RIGHT);
    ASSERT_TRUE(WaitUntil([&] { return s.Cursor(0, 0)->CursorColumn == 6; }));
    os2::pmtest::PressChar('q', false, true);
    // No change can be waited for here, so the check that nothing happened is made once the input
    // has been served.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(s.Text(0, 0), "hello world") << "the first key alone does nothing";
    EXPECT_EQ(s.Edit(0, 0)->KeyInProgress, 1) << "the sequence is open";
    os2::pmtest::PressChar('y', false, true);
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "hello"; })) << s.Text(0, 0);
    EXPECT_EQ(s.Edit(0, 0)->KeyInProgress, 0);
}

TEST(EditorKeys, ADeadKeyComposesWithTheNextCharacter) {
    EditorSession s;
    s.Start(s.Write("a.txt", ""));
    s.Focus(0, 0);
    HWND client = s.Edit(0, 0)->hWndClient;
    // Posted straight to the client instead of going through the keyboard, both in one call so
    // that they arrive in this order.
    s.pm.Run([&] {
        WinPostMsg(client, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_DEADKEY, 1, 0), MPFROM2SHORT('^', 0));
        // The second message already carries the composed character, so the text must hold 0x88
        // alone, without a "^" in front of it.
        WinPostMsg(client, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_COMPOSITE, 1, 0), MPFROM2SHORT(0x88, 0));
    });
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "\x88"; })) << s.Text(0, 0);
    // Both fields must be cleared, otherwise the dead key would still be waiting for the next
    // character.
    EXPECT_EQ(s.Edit(0, 0)->DeadKeyPending, 0);
    EXPECT_EQ(s.Edit(0, 0)->DeadKey, 0);
}

TEST(EditorKeys, EscapeWithoutABlockMovesTheFocusToTheMainWindow) {
    EditorSession s;
    s.Start(s.Write("a.txt", "abc"));
    s.Focus(0, 0);
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(WaitIdle());
    HWND focus = s.pm.Run([] { return WinQueryFocus(HWND_DESKTOP); });
    // Either window of the main window will do, frame or client.
    EXPECT_TRUE(focus == s.MainAt(0)->hWndFrame || focus == s.MainAt(0)->hWndClient) << "the main window holds the focus";
    EXPECT_EQ(StatusText(0), "Focus set to main window.");
    // Back in the edit window the keys type again; the message goes.
    s.Focus(0, 0);
    os2::pmtest::TypeText("x");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "xabc"; })) << s.Text(0, 0);
    // Checked after the "x" has arrived, so the key that removes the message has surely been
    // served.
    EXPECT_EQ(StatusText(0).find("Focus"), std::string::npos);
}

TEST(EditorKeys, CommandIdsReachTheExecutorOfTheirRange) {
    EditorSession s;
    s.Start(s.Write("a.txt", "abc"));
    // Static, so the lambda can reach it without a capture. It also outlives the test, hence the
    // clear.
    static std::vector<LONG> windowCommands;
    windowCommands.clear();
    Executors().windowCommand = [](MainWindow*, LONG id) -> BOOL {
        windowCommands.push_back(id);
        return TRUE;
    };
    EditCursor* cur = s.Cursor(0, 0);
    // Run returns after the commands have run, so the results can be checked without waiting.
    s.pm.Run([&] {
        RunCommand(s.MainAt(0), cur, 840, 0, 0);  // MarkLine, a text command
        RunCommand(s.MainAt(0), cur, 901, 0, 0);
        RunCommand(s.MainAt(0), cur, 604, 0, 0);  // Delete
    });
    // The executors are shared by the process. They are put back before the checks, so a failing
    // check cannot leave the recording one in place.
    Executors() = CommandExecutors{};
    EXPECT_EQ(cur->MarkedCount, 1) << "840 goes to the text-command executor";
    EXPECT_TRUE(IsLineMarked(s.Buffer(0, 0), 1));
    // Neither 840 nor 604 may turn up here. The cursor is at column 1, so 604 removes the "a".
    EXPECT_EQ(windowCommands, (std::vector<LONG>{901}));
    EXPECT_EQ(s.Text(0, 0), "bc") << "712 and below go to the editing executor";
}

}  // namespace
