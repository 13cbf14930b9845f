// Reflow of paragraphs: joins and breaks at the wrap column, indentation,
// paragraph ends, the long-paragraph question, column blocks, FormatAll and
// the paragraph breaks.
#include <thread>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/format/ParagraphTools.h"
#include "editor/engine/format/Reflow.h"
#include "tests/editor/engine/ScriptedQuestions.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/save/WorkerThread.h"

namespace {

// An editor world with scripted answers and the reflow hooks installed, its settings in place
// before a test loads its text. The constructor takes the wrap column and the SmartWrap setting.
// The longest line a reflow leaves is one character shorter than the wrap column, so 10 gives
// lines of up to 9 characters.
struct ReflowWorld : EngineWorld {
    ScriptedQuestions questions;
    explicit ReflowWorld(LONG wrap = 10, LONG smart = 1) {
        setenv("TW_DISPLAY", "headless", 1);
        buffer->WrapColumn = wrap;
        Settings().SmartWrap = smart;
        qp::InstallReflowHooks();
    }
    // Puts the cursor at the offset first, because the reflow works on the paragraph under it. The
    // result is 0 for an unchanged text, kReflowOwnGroup for a changed one, and has the
    // kReflowCancelled bits set when the question was answered with Cancel.
    LONG Paragraph(LONG offset = 0) {
        GoToOffset(&cursor, offset, 0, 1);
        return qp::ReflowParagraph(&cursor, 0, 0);
    }
};

// At column 10 "aaa bbb ccc" would take 11 characters, so the line breaks before ccc; at column 12
// the same 11 characters just fit.
TEST(ReflowParagraph, JoinsAndBreaksAtTheWrapColumn) {
    struct Case {
        LONG wrap;
        LONG smart;
        const char* before;
        const char* after;
    } cases[] = {
        // The blank at a break goes.
        {10, 0, "aaa bbb ccc ddd\r\n\r\n", "aaa bbb\r\nccc ddd\r\n\r\n"},
        {10, 1, "aaa bbb ccc ddd\r\n\r\n", "aaa bbb\r\nccc ddd\r\n\r\n"},
        // A word longer than the line is split at the column.
        {10, 1, "abcdefghijklmno\r\n", "abcdefghi\r\njklmno\r\n"},
        // Short lines are joined with one blank, never two.
        {10, 1, "abc\r\ndef\r\n\r\n", "abc def\r\n\r\n"},
        {10, 1, "abc \r\ndef\r\n\r\n", "abc def\r\n\r\n"},
        // A line of blanks ends the paragraph and becomes empty.
        {10, 1, "aaa\r\n   \r\nbbb\r\n", "aaa\r\n\r\nbbb\r\n"},
        // The text end ends the last paragraph.
        {8, 1, "aaa bbb ccc", "aaa bbb\r\nccc"},
        // Smart wrap keeps the indentation, without it the lines start left.
        {10, 1, "  aaa bbb ccc ddd eee\r\n", "  aaa bbb\r\n  ccc ddd\r\n  eee\r\n"},
        {10, 0, "  aaa bbb ccc ddd eee\r\n", "  aaa bbb\r\nccc ddd\r\neee\r\n"},
        // A hanging indent of the second line carries on.
        {12, 1, "aaa bbb ccc\r\n    ddd eee fff\r\n", "aaa bbb ccc\r\n    ddd eee\r\n    fff\r\n"},
        // LF line ends stay LF.
        {10, 1, "abc\ndef\n\nxyz\n", "abc def\n\nxyz\n"},
    };
    for (const Case& c : cases) {
        ReflowWorld w(c.wrap, c.smart);
        std::string before = c.before;
        // The line end kind follows the expected text: 2 where it holds no CR, 1 otherwise. It is
        // set before the load and the reflow, so that inserted breaks come out in the kind the
        // case expects.
        Settings().LineEndMode = std::string(c.after).find('\r') == std::string::npos ? 2 : 1;
        w.Load(before);
        LONG status = w.Paragraph();
        EXPECT_EQ(w.Text(), c.after) << c.before;
        EXPECT_EQ(status, w.Text() == before ? 0 : qp::kReflowOwnGroup) << c.before;
        w.CheckChain();
        // One undo takes the whole reflow back.
        if (status == qp::kReflowOwnGroup) {
            ASSERT_TRUE(UndoStep(w.buf()));
            EXPECT_EQ(w.Text(), before) << c.before;
        }
    }
}

TEST(ReflowParagraph, EndsOnTheNextParagraph) {
    ReflowWorld w(10);
    w.Load("aaa\r\nbbb\r\n\r\n\r\n   \r\nccc\r\n");
    w.Paragraph();
    EXPECT_EQ(w.Text(), "aaa bbb\r\n\r\n\r\n\r\nccc\r\n");
    EXPECT_EQ(w.cursor.CursorLine, 5);
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset), 'c');
}

// At column 10 this line would be broken, so the status of 0 and the unchanged text come from
// ReadOnly alone.
TEST(ReflowParagraph, ViewModeBuffersAreLeftAlone) {
    ReflowWorld w(10);
    w.Load("aaa bbb ccc ddd eee\r\n");
    w.buf()->ReadOnly = 1;
    EXPECT_EQ(w.Paragraph(), 0);
    EXPECT_EQ(w.Text(), "aaa bbb ccc ddd eee\r\n");
}

TEST(ReflowParagraph, ALongParagraphIsAskedAboutOnce) {
    std::string lines;
    // 40000 one-letter lines without an empty line between them make a single paragraph above the
    // 32767 lines at which the question comes.
    for (int i = 0; i < 40000; ++i) lines += "w\r\n";
    for (LONG answer : {kAnswerCancel, kAnswerOk}) {
        ReflowWorld w(78);
        w.questions.Queue(answer);
        // The queued answer serves the first question. The standing Cancel would meet a second
        // one, so asking again would spoil the OK run as well as the count.
        w.questions.SetStanding(kAnswerCancel);
        w.Load(lines);
        LONG status = w.Paragraph();
        EXPECT_EQ(w.questions.Count("Reflow question: Excessive length paragraph (32767+ lines)."), 1u);
        if (answer == kAnswerCancel) {
            EXPECT_EQ(status & qp::kReflowCancelled, qp::kReflowCancelled);
        } else {
            EXPECT_EQ(status, qp::kReflowOwnGroup);
            std::string text = w.Text();
            // Lines of "w w w ..." reaching to the margin, and nothing lost.
            EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 40000);
            // The margin leaves 77 characters, which 39 letters and 38 blanks fill exactly; the
            // bounds accept 75 to 78.
            size_t firstEnd = text.find("\r\n");
            EXPECT_LE(firstEnd, 78u);
            EXPECT_GE(firstEnd, 75u);
        }
        w.CheckChain();
    }
}

TEST(ReflowTyping, TypingPastTheMarginReflowsAndTheCursorStaysOnItsText) {
    ReflowWorld w(10);
    w.buf()->WordWrap = 1;
    w.Load("aaa bbb ccc\r\n\r\nnext\r\n");
    GoToOffset(&w.cursor, 11, 0, 1);
    TypeText(&w.cursor, " ", 1, 0);
    TypeText(&w.cursor, "d", 1, 0);
    EXPECT_EQ(w.Text(), "aaa bbb\r\nccc d\r\n\r\nnext\r\n");
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset - 1), 'd');
    EXPECT_EQ(w.cursor.CursorLine, 2);
}

// The added line end goes behind the cursor, which stays at offset 4, right after the typed d.
TEST(ReflowTyping, TypingAtTheTextEndAppendsALineEnd) {
    ReflowWorld w(10);
    w.buf()->WordWrap = 1;
    w.Load("abc");
    GoToOffset(&w.cursor, 3, 0, 1);
    TypeText(&w.cursor, "d", 1, 0);
    EXPECT_EQ(w.Text(), "abcd\r\n");
    EXPECT_EQ(w.cursor.CursorOffset, 4);
}

// The block's columns set the margins here, not the wrap column of 78. From column 5, "one two
// three" ends at column 17, and " four" would reach column 22, past the block's right edge at 20,
// so it starts the next line.
TEST(ReflowColumn, ReflowsBetweenTheBlockColumns) {
    ReflowWorld w(78);
    w.Load("    one two three four five six\r\n    seven\r\n\r\nafter\r\n");
    w.cursor.BlockBegin = {5, 1, 4};
    w.cursor.BlockEnd = {20, 2, 43};
    OptionsOf(&w.window).ColumnBlocking = 1;
    GoToOffset(&w.cursor, 0, 0, 1);
    LONG status = qp::ReflowColumnParagraph(&w.cursor, 0, 0);
    EXPECT_EQ(status, qp::kReflowOwnGroup);
    EXPECT_EQ(w.Text(), "    one two three\r\n    four five six\r\n    seven\r\n\r\nafter\r\n");
    w.CheckChain();
}

TEST(ReflowBlock, ReflowsEachParagraphOfTheBlock) {
    ReflowWorld w(10);
    w.Load("aa bb cc dd\r\n\r\nee\r\nff\r\n\r\nkeep this as it is\r\n");
    w.cursor.BlockBegin = {1, 1, 0};
    w.cursor.BlockEnd = {1, 5, 23};
    // The undo group is opened and closed around the call here, unlike in the single paragraph
    // tests, where the reflow reports a group of its own.
    BeginUndoGroup(w.buf());
    EXPECT_TRUE(qp::ReflowBlock(&w.cursor));
    EndUndoGroup(w.buf());
    EXPECT_EQ(w.Text(), "aa bb cc\r\ndd\r\n\r\nee ff\r\n\r\nkeep this as it is\r\n");
}

TEST(ParagraphTools, IndentationAndWordBreaks) {
    ReflowWorld w(10);
    Settings().TabSize = 4;
    w.Load("\tab\r\n  cd ef\r\n\r\n");
    GoToLine(&w.cursor, 2, 0);
    EXPECT_EQ(qp::LineIndent(&w.cursor, -1), 4);
    EXPECT_EQ(qp::LineIndent(&w.cursor, 0), 2);
    EXPECT_EQ(qp::LineIndent(&w.cursor, 1), 2);   // an empty next line gives the current width
    // The middle argument is an offset in the whole text, not a distance from the cursor: 0 is the
    // tab, 1 the letter a and 3 the CR. The tab counts as a blank, but only with kBreakAtBlank
    // given.
    EXPECT_TRUE(qp::IsWordBreak(&w.cursor, 0, qp::kBreakAtBlank));
    EXPECT_FALSE(qp::IsWordBreak(&w.cursor, 0, 0));
    EXPECT_FALSE(qp::IsWordBreak(&w.cursor, 1, qp::kBreakAtBlank));
    EXPECT_FALSE(qp::IsWordBreak(&w.cursor, 3, qp::kBreakAtBlank));   // CR
    EXPECT_TRUE(IsLineEnd(&w.cursor, 3));
    EXPECT_FALSE(IsLineEnd(&w.cursor, 2));
    EXPECT_TRUE(IsLineEnd(&w.cursor, w.buf()->TextLen));
    GoToLine(&w.cursor, 1, 0);
    EXPECT_EQ(qp::TrimNextLineIndent(&w.cursor), 2);
    EXPECT_EQ(w.Text(), "\tab\r\ncd ef\r\n\r\n");
    // The tab is replaced, not added to: six blanks stand before ab, and the cursor lands on
    // column 7, the first one after them.
    qp::IndentLineTo(&w.cursor, 6);
    EXPECT_EQ(w.Text(), "      ab\r\ncd ef\r\n\r\n");
    EXPECT_EQ(w.cursor.CursorColumn, 7);
    EXPECT_FALSE(qp::AtFirstWord(&w.cursor));   // the indentation lies before it
    w.Load("ab cd\r\nef\r\n");
    GoToOffset(&w.cursor, 2, 0, 1);
    EXPECT_TRUE(qp::AtFirstWord(&w.cursor));
    GoToOffset(&w.cursor, 4, 0, 1);
    EXPECT_FALSE(qp::AtFirstWord(&w.cursor));
    // After a join "ab cd" + "ef" the cursor stands between d and e.
    GoToOffset(&w.cursor, 5, 0, 1);
    // Removing the CR LF at offset 5 leaves "ab cdef", with two words run together at the cursor.
    DeleteLineEnd(&w.cursor, 5, 1);
    EXPECT_TRUE(qp::NeedsJoinBlank(&w.cursor));
    qp::InsertBlank(&w.cursor);
    EXPECT_EQ(w.Text(), "ab cd ef\r\n");
    EXPECT_FALSE(qp::NeedsJoinBlank(&w.cursor));
    GoToOffset(&w.cursor, 0, 0, 1);
    EXPECT_FALSE(qp::NeedsJoinBlank(&w.cursor));   // at the line start
}

// The edit window's cursor in an EngineWorld: the thread tests work on it.
bool WaitIdle(EditCursor* cur) {
    // Busy is read only after the workers have ended, since a running reflow still holds the
    // cursor. A timeout gives false whatever Busy says.
    bool ended = qp::WaitForWorkers(60000);
    return ended && cur->Busy == 0;
}

// The run covers the paragraph before the cursor as well as those after it. The last one keeps its
// indentation of two: "  p q r s" is 9 characters, the most that column 10 allows.
TEST(ReflowThread, FormatsAllParagraphsAsOneUndoStep) {
    ReflowWorld w(10);
    std::string before = "aaa bbb ccc ddd\r\n\r\nxx\r\nyy\r\nzz\r\n\r\n  p q r s t u v\r\n";
    w.Load(before);
    GoToOffset(&w.cursor, 20, 0, 1);   // on "xx"
    ASSERT_TRUE(qp::StartReflowThread(&w.cursor));
    EXPECT_FALSE(qp::StartReflowThread(&w.cursor));   // busy meanwhile
    ASSERT_TRUE(WaitIdle(&w.cursor));
    EXPECT_EQ(w.Text(), "aaa bbb\r\nccc ddd\r\n\r\nxx yy zz\r\n\r\n  p q r s\r\n  t u v\r\n");
    // The cursor is back on its text.
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset), 'x');
    EXPECT_TRUE(w.services.Saw("StatusMessage Reflowed all paragraphs."));
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), before);
}

TEST(ReflowThread, AFullUndoStoreMakesTheTextNotUndoableInsteadOfStopping) {
    ReflowWorld w(20);
    // So small a limit is exceeded by the changes to 300 paragraphs. The run then gives up undo
    // for the buffer and goes on to the end.
    Settings().UndoMaxSize = 1;
    std::string text;
    for (int p = 0; p < 300; ++p) text += "one two three four five six seven eight\r\nnine ten\r\n\r\n";
    w.Load(text);
    ASSERT_TRUE(qp::StartReflowThread(&w.cursor));
    ASSERT_TRUE(WaitIdle(&w.cursor));
    std::string after = w.Text();
    // At column 20 a line holds 19 characters: "five six seven" has 14, and " eight" would make it
    // 20, so eight joins the short second line.
    EXPECT_EQ(after.find("one two three four\r\nfive six seven\r\neight nine ten\r\n\r\n"), 0u);
    // The searched text is 18 bytes long, so this holds only if the last paragraph was reflowed
    // too and nothing follows it.
    EXPECT_EQ(after.rfind("eight nine ten\r\n\r\n") + 18, after.size());
    EXPECT_EQ(w.buf()->NotUndoable, 1);
    EXPECT_EQ(w.cursor.Reflowing.load(), 0);
}

// The indents are 0, 4, 0, 2, 4, 0. Only b, at 4 between two lines at 0, gets a break; d stands
// between 0 and 4, and e between 2 and 0, so their neighbours differ.
TEST(ParagraphBreaks, GoBeforeLinesIndentedMoreThanTheirEqualNeighbours) {
    ReflowWorld w(78);
    w.Load("a\r\n    b\r\nc\r\n  d\r\n    e\r\nf\r\n");
    ASSERT_TRUE(qp::StartAddParagraphBreaksThread(&w.cursor));
    ASSERT_TRUE(WaitIdle(&w.cursor));
    EXPECT_EQ(w.Text(), "a\r\n\r\n    b\r\nc\r\n  d\r\n    e\r\nf\r\n");
    EXPECT_TRUE(w.services.Saw("StatusMessage Added paragraph breaks."));
}

} // namespace
