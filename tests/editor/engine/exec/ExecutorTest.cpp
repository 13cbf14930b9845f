/*
 * Drives the edit-command executor one command at a time over a small text and checks the text,
 * cursor, block, clipboard and return value. Commands go through ExecWorld::Do, which hands the
 * world's cursor to DoEditCommand, while GoToOffset and Mark set up positions without running a
 * command. The executor keeps its dead key, settings, hooks and macro for the whole process, so a
 * fresh ExecWorld is built per test or table row to reset them. Offsets are bytes from 0 and count
 * both bytes of a CR LF; lines and columns count from 1.
 */
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/LineMarks.h"
#include "tests/editor/engine/exec/ExecFixture.h"
#include "editor/engine/TextOperations.h"

namespace {

TEST(Executor, TypedCharactersInsertAndOverwrite) {
    ExecWorld w;
    w.Load("abc");
    w.Type("XY");
    EXPECT_EQ(w.Text(), "XYabc");
    EXPECT_EQ(w.cursor.CursorOffset, 2);
    EXPECT_EQ(DeadKeyState, -1);
    // With insert mode off the character at the cursor is replaced: the cursor is at 2, so Z takes
    // the place of the a.
    OptionsOf(&w.window).InsertMode = 0;
    w.Type("Z");
    EXPECT_EQ(w.Text(), "XYZbc");
    EXPECT_EQ(w.buf()->Modified, 1);
}

TEST(Executor, VirtualKeyAsTypedCharacterIsRefused) {
    ExecWorld w;
    w.Load("abc");
    // Key 0x8016 comes with character 0; the command returns 0 and not even a null byte gets into
    // the text.
    EXPECT_EQ(w.Do(kTypedChar, 0x8000 + 0x16, 0), 0);
    EXPECT_EQ(w.Text(), "abc");
}

TEST(Executor, MissingWindowOrBufferGivesZero) {
    ExecWorld w;
    w.Load("abc");
    w.main.TextViews[0] = nullptr;
    EXPECT_EQ(w.Do(kCursorRight), 0);
    // The view is put back first, so that the next zero comes from the buffer index alone.
    w.main.TextViews[0] = &w.view;
    w.cursor.eBuf = 5;
    EXPECT_EQ(w.Do(kCursorRight), 0);
    EditCursor stray;
    stray.mWnd = 7;
    EXPECT_EQ(DoEditCommand(&stray, kCursorRight, 0, 0, 0), 0);
}

TEST(Executor, ViewModeRefusesEditsButMoves) {
    ExecWorld w;
    w.Load("one\r\ntwo\r\n");
    w.buf()->ReadOnly = 1;
    EXPECT_EQ(w.Do(kTypedChar, 'a', 'a'), 0);
    EXPECT_EQ(w.Do(kDelete), 0);
    // Returns 1 although nothing is deleted, unlike the two refusals above, so the result does not
    // tell whether the text changed.
    EXPECT_EQ(w.Do(kDeleteLine), 1);
    EXPECT_EQ(w.Text(), "one\r\ntwo\r\n");
    EXPECT_EQ(w.services.statusTexts.back(), "View mode!");
    EXPECT_EQ(w.Do(kCursorDown), 1);
    EXPECT_EQ(w.cursor.CursorLine, 2);
}

TEST(Executor, MovementLimitsReturnZero) {
    ExecWorld w;
    w.Load("ab\r\ncd");
    EXPECT_EQ(w.Do(kCursorUp), 0);
    EXPECT_EQ(w.Do(kCursorLeft), 0);
    EXPECT_EQ(w.Do(kCursorStartOfLine), 0);
    EXPECT_EQ(w.Do(kCursorDocEnd), 1);
    EXPECT_EQ(w.cursor.CursorOffset, 6);
    EXPECT_EQ(w.Do(kCursorEndOfLine), 0);
    EXPECT_EQ(w.Do(kCursorRight), 0);
    // Returns 0 although the cursor does move, from 6 to 0; a zero here does not mean that it
    // stayed.
    EXPECT_EQ(w.Do(kCursorDocStart), 0);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
}

TEST(Executor, CursorKeysMove) {
    ExecWorld w;
    w.Load("abc\r\ndef\r\nghi");
    EXPECT_EQ(w.Do(kCursorRight), 1);
    EXPECT_EQ(w.Do(kCursorDown), 1);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_EQ(w.cursor.CursorOffset, 6);
    EXPECT_EQ(w.Do(kCursorEndOfLine), 1);
    EXPECT_EQ(w.cursor.CursorOffset, 8);
    EXPECT_EQ(w.Do(kCursorStartOfLine), 1);
    EXPECT_EQ(w.cursor.CursorOffset, 5);
    EXPECT_EQ(w.Do(kCursorWordRight), 1);
    EXPECT_EQ(w.Do(kCursorDocEnd), 1);
    EXPECT_EQ(w.cursor.CursorOffset, 13);
}

TEST(Executor, RepeatedKeysMoveInOneStep) {
    ExecWorld w;
    w.Load("1\n2\n3\n4\n5\n");
    // Stays set when the test ends; the next ExecWorld clears it with the other hooks.
    ExecHooks().CountRepeatedKeys = [](EditCursor*, LONG) -> LONG { return 2; };
    w.Do(kCursorDown);
    EXPECT_EQ(w.cursor.CursorLine, 4);
}

// Runs each command in a world of its own, so no row sees the cursor, block or dead key of the row
// before. Deleting a word leaves the blank behind it, and deleting to the end of the line leaves
// the line break.
TEST(Executor, EditingKeys) {
    struct Case {
        const char* name;
        std::string text;
        // Byte offset at which the cursor stands before the command.
        LONG at;
        LONG command;
        std::string expect;
    };
    const Case cases[] = {
        {"backspace", "abc", 2, kBackSpace, "ac"},
        {"delete", "abc", 1, kDelete, "ac"},
        {"delete word", "one two", 0, kDeleteWord, " two"},
        {"delete line", "one\r\ntwo\r\n", 0, kDeleteLine, "two\r\n"},
        {"delete to eol", "one\r\ntwo", 1, kDeleteToEOL, "o\r\ntwo"},
        {"new line", "ab", 1, kNewLine, "a\r\nb"},
        {"space", "ab", 1, kSpace, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecWorld w;
        w.Load(c.text);
        GoToOffset(&w.cursor, c.at, 0, 1);
        EXPECT_EQ(w.Do(c.command), 1);
        EXPECT_EQ(w.Text(), c.expect);
    }
}

TEST(Executor, InsertNewLineKeepsCursorBeforeBreak) {
    ExecWorld w;
    w.Load("abcd");
    GoToOffset(&w.cursor, 2, 0, 1);
    w.Do(kInsertNewLine);
    EXPECT_EQ(w.Text(), "ab\r\ncd");
    EXPECT_EQ(w.cursor.CursorLine, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 2);
}

// Tab stops lie 8 columns apart: from column 1 the first tab adds 8 blanks and reaches column 9,
// the second reaches 17. With UseTabs on, the same key puts in a single tab character instead.
TEST(Executor, TabFillsBlanksToNextStop) {
    ExecWorld w;
    w.Load("x");
    w.Do(kTab);
    EXPECT_EQ(w.Text(), std::string(8, ' ') + "x");
    EXPECT_EQ(w.cursor.CursorColumn, 9);
    w.Do(kTab);
    EXPECT_EQ(w.cursor.CursorColumn, 17);
    ExecSettings().UseTabs = 1;
    GoToOffset(&w.cursor, 16, 0, 1);
    w.Do(kTab);
    EXPECT_EQ(w.Text(), std::string(16, ' ') + "\tx");
}

// With a block marked, Tab shifts the block's lines by 8 blanks and does not replace the block,
// although PersistentBlocking is off. The unindent that follows needs that block, since it is not
// marked again.
TEST(Executor, TabWithBlockIndentsAndKeepsIt) {
    ExecWorld w;
    w.Load("one\r\ntwo\r\n");
    w.Mark(0, 10);
    GoToOffset(&w.cursor, 0, 0, 1);
    EXPECT_EQ(w.Do(kTab), 1);
    EXPECT_EQ(w.Text(), "        one\r\n        two\r\n");
    EXPECT_TRUE(HasBlock(&w.cursor));
    EXPECT_EQ(OptionsOf(&w.window).PersistentBlocking, 0);
    w.Do(kUnindentBlock);
    EXPECT_EQ(w.Text(), "one\r\ntwo\r\n");
}

// A block over the whole text is only dropped by typing, so one stray key cannot wipe out the
// document. A smaller block is replaced, as the next test shows.
TEST(Executor, TypingOverWholeTextBlockKeepsText) {
    ExecWorld w;
    w.Load("keep");
    w.Do(kBlockAll);
    ASSERT_TRUE(HasBlock(&w.cursor));
    w.Type("A");
    EXPECT_EQ(w.Text(), "Akeep");
    EXPECT_FALSE(HasBlock(&w.cursor));
}

TEST(Executor, TypingOverPartialBlockReplacesIt) {
    ExecWorld w;
    w.Load("hello world");
    // Covers "hello" and leaves the cursor at 5, the end of the block.
    w.Mark(0, 5);
    w.Type("J");
    EXPECT_EQ(w.Text(), "J world");
}

// In view mode Space has two uses, and a block decides which: the first press drops the block and
// returns 0, the second finds none and pages down. The text stays the same through both.
TEST(Executor, SpaceInViewModePagesOrDropsBlock) {
    ExecWorld w;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line\r\n";
    w.Load(text);
    w.buf()->ReadOnly = 1;
    w.Mark(0, 4);
    GoToOffset(&w.cursor, 0, 0, 1);
    EXPECT_EQ(w.Do(kSpace), 0);
    EXPECT_FALSE(HasBlock(&w.cursor));
    EXPECT_EQ(w.Do(kSpace), 1);
    EXPECT_GT(w.cursor.CursorLine, 1);
    EXPECT_EQ(w.Text(), text);
}

TEST(Executor, SpaceReplacesTemporaryBlock) {
    ExecWorld w;
    w.Load("abcd");
    // Covers "bc", so the blank takes the place of two characters.
    w.Mark(1, 3);
    w.Do(kSpace);
    EXPECT_EQ(w.Text(), "a d");
}

// An accent is held back: the state goes to -2 and neither text nor cursor changes. The key after
// it settles what is inserted, and the state returns to 0.
TEST(Executor, DeadKeyComposesOrKeepsAccent) {
    ExecWorld w;
    w.Load("");
    w.Do(kComposedChar, '^', '^');
    EXPECT_EQ(DeadKeyState, -2);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    // The composed character arrives as one byte, 0x83, and goes in alone, without the accent
    // typed before it.
    w.Do(kComposedChar, 0x83, 0x83);
    EXPECT_EQ(w.Text(), "\x83");
    EXPECT_EQ(w.cursor.CursorOffset, 1);
    EXPECT_EQ(DeadKeyState, 0);
    w.Do(kComposedChar, '`', '`');
    // A blank marked with kSpaceAfterDeadKey puts in the waiting accent itself and no blank, so
    // the cursor moves on by one.
    w.Do(kComposedChar, 32, kSpaceAfterDeadKey);
    EXPECT_EQ(w.Text(), "\x83`");
    EXPECT_EQ(w.cursor.CursorOffset, 2);
    EXPECT_EQ(DeadKeyState, 0);
}

// Each line takes 4 bytes, so extending twice moves the block end to 4 and then 8 while the begin
// stays at 0. A move that does not extend then drops the block.
TEST(Executor, ExtendingMovesMarkAndPlainMoveDrops) {
    ExecWorld w;
    w.Load("aa\r\nbb\r\ncc\r\n");
    w.Do(kBlockDown);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 4);
    w.Do(kBlockDown);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 8);
    w.Do(kCursorDown);
    EXPECT_FALSE(HasBlock(&w.cursor));
}

// kBeginBlock turns persistent blocking on, so plain cursor moves stretch the block where they
// would otherwise drop it. After kEndBlock the block stays at 0 to 4 while the cursor goes on to
// the next line. Clearing it turns persistent blocking off again, and a second clear returns 0
// because no block is left.
TEST(Executor, BeginBlockExtendsUntilEndBlock) {
    ExecWorld w;
    w.Load("aa\r\nbb\r\ncc\r\n");
    w.Do(kBeginBlock);
    EXPECT_EQ(OptionsOf(&w.window).PersistentBlocking, 1);
    w.Do(kCursorDown);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 4);
    w.Do(kEndBlock);
    EXPECT_EQ(w.cursor.BlockMarking, 0);
    w.Do(kCursorDown);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 4);
    EXPECT_TRUE(HasBlock(&w.cursor));
    w.Do(kBlockClear);
    EXPECT_FALSE(HasBlock(&w.cursor));
    EXPECT_EQ(OptionsOf(&w.window).PersistentBlocking, 0);
    EXPECT_EQ(w.Do(kBlockClear), 0);
}

TEST(Executor, BeginBlockTwiceEnds) {
    ExecWorld w;
    w.Load("abcdef");
    GoToOffset(&w.cursor, 4, 0, 1);
    w.Do(kBeginBlock);
    GoToOffset(&w.cursor, 1, 0, 1);
    // The second kBeginBlock closes the block at the cursor. Marking began at 4 and ends at 1, and
    // the two are put in order as 1 to 4.
    w.Do(kBeginBlock);
    EXPECT_EQ(w.cursor.BlockMarking, 0);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 1);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 4);
}

// The steps build on each other: text, cursor and clipboard carry over from one command to the
// next. The Add command appends to the clipboard, while Copy and Cut replace what is there.
TEST(Executor, ClipboardCommands) {
    ExecWorld w;
    w.Load("one\r\ntwo\r\n");
    w.Do(kCopyLineToClipbrd);
    EXPECT_EQ(w.services.clipboard, "one\r\n");
    w.Do(kCursorDown);
    w.Do(kAddLineToClipbrd);
    EXPECT_EQ(w.services.clipboard, "one\r\ntwo\r\n");
    w.Do(kCutLineToClipbrd);
    EXPECT_EQ(w.Text(), "one\r\n");
    EXPECT_EQ(w.services.clipboard, "two\r\n");
    w.Do(kCursorDocStart);
    w.Do(kPasteBlockFromClipbrd);
    EXPECT_EQ(w.Text(), "two\r\none\r\n");
    w.Mark(0, 3);
    w.Do(kCutBlockToClipbrd);
    EXPECT_EQ(w.services.clipboard, "two");
    EXPECT_EQ(w.Text(), "\r\none\r\n");
    // After the cut the text starts with the bare CR LF, so "one" now lies at 2 to 5.
    w.Mark(2, 5);
    w.Do(kCopyBlockToClipbrd);
    EXPECT_EQ(w.services.clipboard, "one");
    // Copying to the clipboard also drops the block.
    EXPECT_FALSE(HasBlock(&w.cursor));
}

// Each step starts from the text the step before it left, so the offsets follow from the text
// checked just above.
TEST(Executor, CopyMoveAndDeleteBlock) {
    ExecWorld w;
    w.Load("abcXYZ");
    w.Mark(3, 6);
    GoToOffset(&w.cursor, 0, 0, 1);
    w.Do(kCopyBlock);
    EXPECT_EQ(w.Text(), "XYZabcXYZ");
    w.Mark(0, 3);
    GoToOffset(&w.cursor, 6, 0, 1);
    // The block lies before the target: taking "XYZ" out of 0 to 3 shifts the target from 6 to 3,
    // and the text goes back in there.
    w.Do(kMoveBlock);
    EXPECT_EQ(w.Text(), "abcXYZXYZ");
    w.Mark(3, 6);
    w.Do(kDeleteBlock);
    EXPECT_EQ(w.Text(), "abcXYZ");
    w.Mark(3, 6);
    GoToOffset(&w.cursor, 0, 0, 1);
    w.Do(kMoveToBlock);
    EXPECT_EQ(w.cursor.CursorOffset, 3);
}

TEST(Executor, QuoteAndStrip) {
    ExecWorld w;
    w.Load("a\r\nb\r\n");
    w.Mark(0, 6);
    w.Do(kQuoteBlock);
    EXPECT_EQ(w.Text(), ">a\r\n>b\r\n");
    // There is no Mark in between, so this works with the block as the quoting leaves it.
    w.Do(kStripBlockQuotes);
    EXPECT_EQ(w.Text(), "a\r\nb\r\n");
}

TEST(Executor, Margins) {
    ExecWorld w;
    w.Load("x");
    Settings().LeftMargin = 8;
    // At 8 the left margin goes no lower, and the command returns 0.
    EXPECT_EQ(w.Do(kDecreaseLMargin), 0);
    w.Do(kIncreaseLMargin);
    EXPECT_EQ(Settings().LeftMargin, 16);
    // The column count must follow the margin at once: 640 less 16, divided by a character width
    // of 8, gives 78.
    EXPECT_EQ(w.view.Cols, (640 - 16) / 8);
    EXPECT_EQ(w.Do(kDecreaseLMargin), 1);
    EXPECT_EQ(Settings().LeftMargin, 8);
    ExecSettings().RightMargin = 1;
    w.Do(kDecreaseRMargin);
    // The right margin stays at 1 when it is decreased there.
    EXPECT_EQ(ExecSettings().RightMargin, 1);
    w.Do(kIncreaseRMargin);
    EXPECT_EQ(ExecSettings().RightMargin, 2);
    // A change of the right margin must reach the buffer's wrap column and the window's options as
    // well, or the three would disagree.
    EXPECT_EQ(w.buf()->WrapColumn, 2);
    EXPECT_EQ(OptionsOf(&w.window).RightMargin, 2);
    EXPECT_EQ(w.window.Relayout, 1);
    w.Do(kCursorRight);
    // The relayout request lasts for one command: the next one clears it.
    EXPECT_EQ(w.window.Relayout, 0);
}

// An id without an entry returns 1, as a command that worked does, and changes neither text nor
// cursor.
TEST(Executor, IdsWithoutEntryOnlyRunTheTail) {
    for (LONG id : {0, 499, 550, 601, 603, 649, 655, 706, 707, 712}) {
        SCOPED_TRACE(id);
        ExecWorld w;
        w.Load("abc");
        EXPECT_EQ(w.Do(id), 1);
        EXPECT_EQ(w.Text(), "abc");
        EXPECT_EQ(w.cursor.CursorOffset, 0);
    }
}

// The recorder takes a command down whether or not it is carried out: the delete is refused in
// view mode and still becomes step 0. The two kRecordMacro commands that start and stop it are not
// among the steps, so the count is 2.
TEST(Executor, RecorderKeepsRefusedCommands) {
    ExecWorld w;
    w.Load("abc");
    w.Do(kRecordMacro);
    ASSERT_TRUE(Recorder().recording);
    w.buf()->ReadOnly = 1;
    w.Do(kDelete);
    w.buf()->ReadOnly = 0;
    w.Type("x");
    w.Do(kRecordMacro);
    EXPECT_FALSE(Recorder().recording);
    ASSERT_EQ(Recorder().count, 2u);
    EXPECT_EQ(Recorder().steps[0].command, kDelete);
    EXPECT_EQ(Recorder().steps[1].command, kTypedChar);
    EXPECT_EQ(Recorder().steps[1].character, 'x');
}

TEST(Executor, CollectorStopsBeforeLastLineAndMarksCursorLine) {
    ExecWorld w(kCollectorSlot);
    w.Load("a\r\nb\r\nc\r\n");
    EXPECT_EQ(w.Do(kCursorDown), 1);
    EXPECT_EQ(w.cursor.CursorLine, 2);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    EXPECT_FALSE(IsLineMarked(w.buf(), 1));
    w.Do(kCursorDown);
    w.Do(kCursorDown);
    EXPECT_EQ(w.cursor.CursorLine, 3);
}

TEST(Executor, HexDigitsInsertAndOverwrite) {
    ExecWorld w;
    w.Load("AB");
    w.cursor.Hexedit = 1;
    // In pane 1 typed characters are hex digits, and two of them make one byte; in pane 0 they go
    // in as they are.
    w.hex.Pane = 1;
    w.Do(kTypedChar, '4', '4');
    w.Do(kTypedChar, '1', '1');
    // The digits 4 and 1 make 0x41, an A, inserted before the old one.
    EXPECT_EQ(w.Text(), "AAB");
    EXPECT_EQ(w.cursor.CursorOffset, 1);
    // Not a hex digit, so the text stays as it was.
    w.Do(kTypedChar, 'G', 'g');
    EXPECT_EQ(w.Text(), "AAB");
    OptionsOf(&w.window).InsertMode = 0;
    w.Do(kTypedChar, '4', '4');
    w.Do(kTypedChar, '3', '3');
    // In overwrite mode 4 and 3 make 0x43, a C, which replaces the byte at offset 1.
    EXPECT_EQ(w.Text(), "ACB");
    w.Do(kTab);
    EXPECT_EQ(w.hex.Pane, 0);
    w.Do(kTypedChar, 'Z', 'z');
    // The character z goes in, not the key code Z.
    EXPECT_EQ(w.Text(), "ACz");
}

TEST(Executor, HexLeftAtStartKeepsDigit) {
    ExecWorld w;
    w.Load("AB");
    w.cursor.Hexedit = 1;
    w.hex.Pane = 1;
    EXPECT_EQ(w.Do(kCursorLeft), 0);
    EXPECT_EQ(w.hex.Nibble, 0);
    // In the digit pane a step to the right is half a byte: the first moves to the second digit at
    // the same offset, the next to offset 1.
    w.Do(kCursorRight);
    EXPECT_EQ(w.hex.Nibble, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    w.Do(kCursorRight);
    EXPECT_EQ(w.cursor.CursorOffset, 1);
}

TEST(Executor, HexDeleteRemovesByte) {
    ExecWorld w;
    w.Load("ABC");
    w.cursor.Hexedit = 1;
    w.Do(kDelete);
    EXPECT_EQ(w.Text(), "BC");
}

}  // namespace

namespace {

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST(ExecutorMore, PagingAndScrolling) {
    ExecWorld w;
    w.Load(Lines(50));
    EXPECT_EQ(w.Do(kCursorPageDown), 1);
    LONG afterPage = w.cursor.CursorLine;
    EXPECT_GT(afterPage, 1);
    EXPECT_EQ(w.Do(kCursorPageUp), 1);
    EXPECT_LT(w.cursor.CursorLine, afterPage);
    // Scrolling by a line returns 0 although the top line moves from 1 to 2.
    EXPECT_EQ(w.Do(kScrollDown), 0);
    EXPECT_EQ(w.cursor.TopLine, 2);
    EXPECT_EQ(w.Do(kScrollPageDown), 1);
    EXPECT_EQ(w.Do(kScrollPageUp), 1);
    EXPECT_EQ(w.Text(), Lines(50));
}

TEST(ExecutorMore, SidewaysScrollKeepsCursorColumn) {
    ExecWorld w;
    w.Load(std::string(200, 'x'));
    EXPECT_EQ(w.Do(kScrollRight), 1);
    EXPECT_EQ(w.cursor.HScroll, 10);
    EXPECT_EQ(w.Do(kCursorEndOfLine), 1);
    // The tail brings the column back into the window.
    EXPECT_GT(w.cursor.HScroll, 150);
    // Behind 200 characters the cursor is in column 201, so this asks for a scroll of at least
    // 161.
    EXPECT_LE(w.cursor.CursorColumn, w.cursor.HScroll + 40);
}

TEST(ExecutorMore, WordAndLineSelection) {
    ExecWorld w;
    w.Load("alpha beta\r\ngamma\r\n");
    // Offset 7 is inside "beta", which spans 6 to 10; the word is taken from its start, not from
    // the cursor.
    GoToOffset(&w.cursor, 7, 0, 1);
    w.Do(kBlockWord);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 6);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 10);
    EXPECT_EQ(Finds().SelectionFinds, 1);
    w.Do(kBlockLine);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
    EXPECT_TRUE(HasBlock(&w.cursor));
}

// The end is set before the begin in both views, with different results. In the text the two are
// swapped, giving 2 to 6; in the hex view both end up at 2.
TEST(ExecutorMore, EndBlockBeforeBeginInTextAndHex) {
    ExecWorld w;
    w.Load("0123456789");
    GoToOffset(&w.cursor, 6, 0, 1);
    w.Do(kBeginBlock);
    GoToOffset(&w.cursor, 2, 0, 1);
    w.cursor.BlockMarking = 1;
    w.Do(kEndBlock);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 2);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 6);

    // Building the second world resets the process-wide state, so w is not used from here on.
    ExecWorld h;
    h.Load("0123456789");
    h.cursor.Hexedit = 1;
    GoToOffset(&h.cursor, 6, 0, 1);
    h.Do(kBeginBlock);
    GoToOffset(&h.cursor, 2, 0, 1);
    h.Do(kEndBlock);
    EXPECT_EQ(h.cursor.BlockBegin.offset, 2);
    EXPECT_EQ(h.cursor.BlockEnd.offset, 2);
}

TEST(ExecutorMore, AppendingClipboardCommands) {
    ExecWorld w;
    w.Load("ab\r\ncd\r\nef\r\n");
    // Something is on the clipboard beforehand, so that appending can be told from replacing.
    w.services.clipboard = "[";
    w.Mark(0, 2);
    w.Do(kAddBlockToClipbrd);
    EXPECT_EQ(w.services.clipboard, "[ab");
    w.Mark(4, 6);
    w.Do(kCutAndAddBlockToClipbrd);
    EXPECT_EQ(w.services.clipboard, "[abcd");
    EXPECT_EQ(w.Text(), "ab\r\n\r\nef\r\n");
    // With "cd" cut out, the line "ef" starts at 6 instead of 8.
    GoToOffset(&w.cursor, 6, 0, 1);
    w.Do(kCutandAddLineToClipbrd);
    EXPECT_EQ(w.services.clipboard, "[abcdef\r\n");
    EXPECT_EQ(w.Text(), "ab\r\n\r\n");
}

TEST(ExecutorMore, BlockVariantsExtendFromPreviousPosition) {
    struct Case {
        LONG command;
        LONG start;
        LONG begin, end;
    };
    const Case cases[] = {
        {kBlockRight, 0, 0, 1},       {kBlockLeft, 2, 1, 2},       {kBlockEndOfLine, 0, 0, 3},
        {kBlockStartOfLine, 2, 0, 2}, {kBlockEndOfDoc, 0, 0, 10},  {kBlockStartOfDoc, 7, 0, 7},
        {kBlockUp, 6, 1, 6},          {kBlockWordRight, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ExecWorld w;
        w.Load("abc\r\ndef\r\n");
        GoToOffset(&w.cursor, c.start, 0, 1);
        w.Do(c.command);
        EXPECT_EQ(w.cursor.BlockBegin.offset, c.begin);
        EXPECT_EQ(w.cursor.BlockEnd.offset, c.end);
    }
}

TEST(ExecutorMore, PersistentBlockSurvivesTypingElsewhere) {
    ExecWorld w;
    w.Load("abcdef");
    w.Mark(0, 3);
    // With this on, typing outside the block neither drops it nor replaces its text.
    OptionsOf(&w.window).PersistentBlocking = 1;
    GoToOffset(&w.cursor, 6, 0, 1);
    w.Type("g");
    EXPECT_EQ(w.Text(), "abcdefg");
    EXPECT_TRUE(HasBlock(&w.cursor));
}

}  // namespace
