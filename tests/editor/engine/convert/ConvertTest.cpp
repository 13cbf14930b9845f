// Conversions of blanks and tabs, line ends and code pages: the text, the
// positions, undo, the questions and the busy flag.
#include <iconv.h>
#include <unistd.h>
#include <cstdio>
#include <random>
#include "editor/engine/BusyState.h"
#include "editor/engine/convert/Conversions.h"
#include "tests/editor/engine/EngineFixture.h"
#include "tests/editor/engine/ScriptedQuestions.h"
#include "editor/engine/save/WorkerThread.h"

namespace {

struct ConvertWorld : EngineWorld {
    ScriptedQuestions questions;
    ConvertWorld() { setenv("TW_DISPLAY", "headless", 1); }
    // GoToOffset works out the column and line, so that they agree with the offset. The cursor is
    // left at the end of the block; a test that needs it elsewhere moves it after marking.
    void Mark(LONG from, LONG to) {
        GoToOffset(&cursor, from, 0, 1);
        cursor.BlockBegin = {cursor.CursorColumn, cursor.CursorLine, from};
        GoToOffset(&cursor, to, 0, 1);
        cursor.BlockEnd = {cursor.CursorColumn, cursor.CursorLine, to};
    }
};

// Tabs to blanks at stops of eight, as expand does.
std::string Expand(const std::string& text) {
    std::string out;
    size_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            // A tab gives at least one blank, hence the test at the end: from column 11 it gives
            // five, and from a column on a stop, such as 0, the full eight.
            do out.push_back(' ');
            while (++column % 8);
        } else {
            out.push_back(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

TEST(BlockWhitespace, ToBlanksGivesTheColumnsOfTheTabs) {
    ConvertWorld w;
    std::string text = "\tone\ttwo  \t three\r\n  x\t\ty\r\nlast\tline\r\n";
    w.Load(text);
    w.Mark(0, w.buf()->TextLen);
    GoToOffset(&w.cursor, text.find("three"), 0, 1);
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 0));
    EXPECT_EQ(w.Text(), Expand(text));
    // Two characters are checked because "two" starts with a t as well. The cursor must stay on
    // "three" although the blanks put in before it moved its offset.
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset), 't');
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset + 1), 'h');
    EXPECT_EQ(w.cursor.Busy.load(), 0);
    EXPECT_TRUE(w.services.Saw("StatusMessage Converting 0%..."));
    EXPECT_TRUE(w.services.Saw("StatusMessage Conversion complete."));
    // One undo takes the conversion back, redo brings it again.
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), text);
    RedoStep(w.buf());
    EXPECT_EQ(w.Text(), Expand(text));
    w.CheckChain();
}

TEST(BlockWhitespace, ToTabsTakesOnlyRunsAtLeastATabLong) {
    ConvertWorld w;
    std::string text = "        ab      c   d\r\n   e\r\n";
    w.Load(text);
    w.Mark(0, w.buf()->TextLen);
    // The eight leading blanks become one tab. The six behind ab reach from column 10 to the stop
    // at 16, but it is the length of the run that counts and not the stop.
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 1));
    // Six blanks are fewer than a tab size: they stay.
    EXPECT_EQ(w.Text(), "\tab      c   d\r\n   e\r\n");
    EXPECT_EQ(Expand(w.Text()), text);
}

TEST(BlockWhitespace, OnlyTheBlockChanges) {
    ConvertWorld w;
    std::string text = "a\tb\r\nc\td\te\r\nf\tg\r\n";
    w.Load(text);
    // From the second line's second tab to the end of that line.
    w.Mark(text.find("d"), text.find("\r\nf"));
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 0));
    // The d stands at column 8, so its tab runs from 9 to 16 and becomes seven blanks. The tab
    // between c and d lies before the block and stays.
    EXPECT_EQ(w.Text(), "a\tb\r\nc\td       e\r\nf\tg\r\n");
}

TEST(BlockWhitespace, ALargeBlockIsConvertedInStretchesWithItsPositions) {
    ConvertWorld w;
    std::string text;
    for (int i = 0; i < 40000; ++i) text += (i % 3 ? "\tx" : "  y") + std::to_string(i) + "\t\tend\n";
    Settings().LineEndMode = 2;
    w.Load(text);
    w.Mark(0, w.buf()->TextLen);
    LONG mark = static_cast<LONG>(text.find("y39999"));
    GoToOffset(&w.cursor, mark, 0, 1);
    SavePosition(&w.cursor, 3);
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 0));
    std::string expected = Expand(text);
    EXPECT_EQ(w.Text(), expected);
    EXPECT_EQ(w.cursor.CursorOffset, static_cast<LONG>(expected.find("y39999")));
    // The saved position has to move with its text just as the cursor does, by the blanks that the
    // lines before it gained.
    EXPECT_EQ(w.cursor.Positions[3].offset, static_cast<LONG>(expected.find("y39999")));
    EXPECT_EQ(w.cursor.CursorLine, 40000);
    w.CheckChain();
}

TEST(BlockWhitespace, ASecondConversionIsRefusedWhileOneRuns) {
    ConvertWorld w;
    w.Load("\ta\r\n\tb\r\n");
    w.Mark(0, w.buf()->TextLen);
    // The counter is atomic because the worker may call the notice from its own thread.
    std::atomic<int> displayed{0};
    qp::ConvertThreadNotices().display = [&](LONG, LONG) { ++displayed; };
    ASSERT_TRUE(qp::StartBlockWhitespaceThread(&w.cursor, 0));
    EXPECT_TRUE(IsWindowBusy(&w.cursor));
    EXPECT_FALSE(qp::StartBlockWhitespaceThread(&w.cursor, 1));
    EXPECT_FALSE(qp::StartConvertLineEndsThread(&w.cursor, 2));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    // The notice refers to the local counter, so it is replaced after the workers have ended and
    // before the counter goes away.
    qp::ConvertThreadNotices() = qp::ConvertNotices{};
    EXPECT_EQ(displayed.load(), 1);
    EXPECT_EQ(w.cursor.Busy.load(), 0);
    EXPECT_EQ(w.Text(), "        a\r\n        b\r\n");
}

// Random lines of words, blanks and tabs: the conversion to blanks gives
// what expand gives, over pieces and stretches of the text, and the
// conversion to tabs comes back to it through expand.
TEST(BlockWhitespace, AgreesWithExpand) {
    // The fixed seed and the plain remainders give the same text in each run. With n from 0 to 11
    // there are empty lines too.
    std::mt19937 random(5);
    std::string text;
    const char* parts[] = {"word", " ", "  ", "\t", " \t", "\t\t", "x", "        ", "\t  "};
    for (int i = 0; i < 30000; ++i) {
        size_t n = random() % 12;
        for (size_t k = 0; k < n; ++k) text += parts[random() % 9];
        text += "\n";
    }
    char name[] = "/tmp/qp_expand_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    std::string expanded;
    FILE* p = popen((std::string("expand ") + name).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0) expanded.append(chunk, got);
    pclose(p);
    unlink(name);
    ConvertWorld w;
    Settings().LineEndMode = 2;
    w.Load(text);
    w.Mark(0, w.buf()->TextLen);
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 0));
    EXPECT_TRUE(w.Text() == expanded);
    w.Mark(0, w.buf()->TextLen);
    ASSERT_TRUE(qp::ConvertBlockWhitespace(&w.cursor, 1));
    // The tabs need not stand where they did in the first text, as short runs stay blanks. What
    // must agree is the columns, so the result is expanded before it is compared.
    EXPECT_TRUE(Expand(w.Text()) == expanded);
    // Text left unchanged would pass the check above too; the smaller length shows that tabs were
    // put in.
    EXPECT_LT(w.buf()->TextLen, static_cast<LONG>(expanded.size()));
    w.CheckChain();
}

TEST(LineEnds, ConvertEveryLineEnd) {
    // Mode 1 puts a carriage return before each line feed that has none and leaves complete pairs
    // alone. Mode 2 takes out carriage returns wherever they stand, so the lone ones in
    // "\rx\r\ny\rz\r" vanish and y and z join: "x\nyz".
    struct Case {
        LONG mode;
        const char* before;
        const char* after;
    } cases[] = {
        {1, "a\r\nb\r\n", "a\r\nb\r\n"},
        {1, "a\nb\r\nc\n\n", "a\r\nb\r\nc\r\n\r\n"},
        {1, "\n", "\r\n"},
        {2, "a\r\nb\r\n", "a\nb\n"},
        {2, "\rx\r\ny\rz\r", "x\nyz"},
        {2, "", ""},
    };
    for (const Case& c : cases) {
        ConvertWorld w;
        w.Load(c.before);
        ASSERT_TRUE(qp::ConvertLineEnds(&w.cursor, c.mode));
        EXPECT_EQ(w.Text(), c.after) << c.before;
        // A conversion that finds nothing to change, as in the first case and with the empty text,
        // must leave the buffer unmodified.
        bool changed = std::string(c.before) != c.after;
        EXPECT_EQ(w.buf()->Modified, changed ? 1 : 0) << c.before;
        w.CheckChain();
    }
}

TEST(LineEnds, PositionsFollowTheirText) {
    ConvertWorld w;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
    w.Load(text);
    LONG at = static_cast<LONG>(text.find("line 12345"));
    GoToOffset(&w.cursor, at + 5, 0, 1);
    SavePosition(&w.cursor, 0);
    ASSERT_TRUE(qp::ConvertLineEnds(&w.cursor, 2));
    std::string lf = w.Text();
    // Each of the 12345 lines before this one lost one byte, so it is found 12345 bytes earlier,
    // and the cursor must still be five bytes behind its start.
    LONG now = static_cast<LONG>(lf.find("line 12345"));
    EXPECT_EQ(w.cursor.CursorOffset, now + 5);
    EXPECT_EQ(w.cursor.CursorLine, 12346);
    EXPECT_EQ(w.cursor.Positions[0].offset, now + 5);
    ASSERT_TRUE(qp::ConvertLineEnds(&w.cursor, 1));
    EXPECT_EQ(w.Text(), text);
    EXPECT_EQ(w.cursor.CursorOffset, at + 5);
}

// Random edits recorded for undo, a line-end conversion that is not, and
// more edits: undo and redo never step over the conversion.
TEST(LineEnds, UndoAndRedoAroundAConversionMatchAModel) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        ConvertWorld w;
        std::string model = "one\r\ntwo\nthree\r\n";
        w.Load(model);
        // One random change, made in the buffer and in the model at the same offset. The cursor
        // goes there first because its CursorLine is passed as the line of the change. When a
        // deletion is drawn with the offset at the very end, nothing happens.
        auto edit = [&] {
            LONG length = static_cast<LONG>(model.size());
            LONG at = length ? static_cast<LONG>(random() % (length + 1)) : 0;
            if (random() % 2 || length == 0) {
                const char* pieces[] = {"x", "\r\n", "\n", "ab\r\ncd", "\r"};
                std::string piece = pieces[random() % 5];
                GoToOffset(&w.cursor, at, 0, 1);
                ASSERT_TRUE(InsertText(&w.cursor, at, piece.data(), static_cast<LONG>(piece.size()), w.cursor.CursorLine, 0));
                model.insert(static_cast<size_t>(at), piece);
            } else if (at < length) {
                LONG n = 1 + static_cast<LONG>(random() % 3);
                // With ten bytes, offset 9 and n = 3 this leaves 1, so the deletion ends with the
                // text.
                n = std::min(n, length - at);
                GoToOffset(&w.cursor, at, 0, 1);
                ASSERT_TRUE(DeleteText(&w.cursor, at, n, w.cursor.CursorLine, 0));
                model.erase(static_cast<size_t>(at), static_cast<size_t>(n));
            }
        };
        for (int i = 0; i < 15; ++i) edit();
        // Something for either conversion to change.
        ASSERT_TRUE(InsertText(&w.cursor, 0, "\r\n\n", 3, 1, 0));
        model.insert(0, "\r\n\n");
        ASSERT_EQ(w.Text(), model);
        LONG mode = round % 2 ? 1 : 2;
        ASSERT_TRUE(qp::ConvertLineEnds(&w.cursor, mode));
        std::string converted;
        for (size_t i = 0; i < model.size(); ++i) {
            char c = model[i];
            if (mode == 2 && c == '\r') continue;
            // The byte before is looked up in the model and not in the result: "\r\n\n" becomes
            // "\r\n\r\n", as the first line feed already has its carriage return.
            if (mode == 1 && c == '\n' && (i == 0 || model[i - 1] != '\r')) converted.push_back('\r');
            converted.push_back(c);
        }
        model = converted;
        ASSERT_EQ(w.Text(), model);
        // The conversion has no undo record, and the records made before it hold offsets of the
        // old text, so there must be nothing to undo.
        EXPECT_FALSE(UndoStep(w.buf()));
        EXPECT_EQ(w.Text(), model);
        EXPECT_EQ(w.buf()->Modified, 1);
        std::string afterConversion = model;
        for (int i = 0; i < 10; ++i) edit();
        std::string edited = model;
        while (UndoStep(w.buf())) {
        }
        EXPECT_EQ(w.Text(), afterConversion);
        // The text is not the file's: undoing does not make it unmodified.
        EXPECT_EQ(w.buf()->Modified, 1);
        while (CanRedo(w.buf())) RedoStep(w.buf());
        EXPECT_EQ(w.Text(), edited);
        w.CheckChain();
    }
}

// The byte CP437 gives for a byte of CP850, as iconv translates it; false
// when CP437 has no such character.
bool IconvByte(unsigned char in, unsigned char* out) {
    // iconv_open takes the target code page first and the source second.
    iconv_t cd = iconv_open("CP437", "CP850");
    if (cd == iconv_t(-1)) return false;
    char src = static_cast<char>(in), dst = 0;
    // iconv moves these pointers on and counts il and ol down, so ol is 0 once the byte has been
    // written.
    char* ip = &src;
    char* op = &dst;
    size_t il = 1, ol = 1;
    bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0;
    iconv_close(cd);
    *out = static_cast<unsigned char>(dst);
    return ok;
}

std::string AllBytes() {
    std::string text;
    // Byte b stands at offset b, so expected[b] in the tests is the translation of b. The text
    // begins with a zero byte, which a string made from a plain literal would end at.
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));
    return text;
}

TEST(Translate, Cp850To437OverAllBytesAgreesWithIconv) {
    ConvertWorld w;
    w.Load(AllBytes());
    // Yes and No in turns for the bytes that 437 lacks.
    int lacking = 0;
    std::string expected = AllBytes();
    // The answers are queued in the order of the bytes, which is the order in which the conversion
    // meets them. Line ends are left out, and 0xFF and 0x1A stay as they are, without a question,
    // when iconv has nothing for them.
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n') continue;
        unsigned char t = 0;
        if (IconvByte(static_cast<unsigned char>(b), &t)) {
            expected[static_cast<size_t>(b)] = static_cast<char>(t);
        } else if (b != 0xFF && b != 0x1A) {
            // Counted from 0, the even ones get Yes and become 0xFF, the odd ones get No and stay.
            bool yes = lacking++ % 2 == 0;
            w.questions.Queue(yes ? kAnswerYes : kAnswerNo);
            if (yes) expected[static_cast<size_t>(b)] = static_cast<char>(0xFF);
        }
    }
    ASSERT_GT(lacking, 10);
    ASSERT_TRUE(qp::TranslateCodepage(&w.cursor, 850, 437));
    EXPECT_EQ(w.Text(), expected);
    EXPECT_EQ(w.questions.Count("Translate codepage: \nUse the non-printable substitution character"),
              static_cast<size_t>(lacking));
    EXPECT_TRUE(w.services.Saw("StatusMessage Translation complete, codepage 850 to 437."));
    EXPECT_EQ(w.view.Drawing.load(), 1);
    ASSERT_TRUE(UndoStep(w.buf()));
    EXPECT_EQ(w.Text(), AllBytes());
}

TEST(Translate, CtrlAndCancelRules) {
    {
        // Ctrl held at the start: no question, such bytes stay.
        ConvertWorld w;
        w.Load(AllBytes());
        w.questions.SetCtrl(true);
        ASSERT_TRUE(qp::TranslateCodepage(&w.cursor, 850, 437));
        EXPECT_TRUE(w.questions.Asked().empty());
        unsigned char t;
        for (int b = 0x80; b < 0xFF; ++b)
            if (!IconvByte(static_cast<unsigned char>(b), &t)) {
                EXPECT_EQ(static_cast<unsigned char>(w.Text()[static_cast<size_t>(b)]), b);
            }
    }
    {
        // Cancel at the last question: what came before stays translated,
        // the rest untouched, and one undo takes it all back.
        ConvertWorld w;
        w.Load(AllBytes());
        std::string expected = AllBytes();
        std::vector<int> lacking;
        for (int b = 0; b < 256; ++b) {
            unsigned char t;
            if (b == '\r' || b == '\n') continue;
            if (IconvByte(static_cast<unsigned char>(b), &t)) expected[static_cast<size_t>(b)] = static_cast<char>(t);
            else if (b != 0xFF && b != 0x1A) lacking.push_back(b);
        }
        ASSERT_GT(lacking.size(), 2u);
        // From the byte of the cancelled question on, the original values are put back, also over
        // translations that the loop above filled in.
        for (int b = lacking.back(); b < 256; ++b) expected[static_cast<size_t>(b)] = static_cast<char>(b);
        // No for the lacking bytes before the last one, which leaves them as they are, then Cancel
        // for the last.
        w.questions.Queue(kAnswerNo, static_cast<int>(lacking.size()) - 1);
        w.questions.Queue(kAnswerCancel);
        ASSERT_TRUE(qp::TranslateCodepage(&w.cursor, 850, 437));
        EXPECT_EQ(w.questions.Count("Translate codepage"), lacking.size());
        EXPECT_TRUE(w.services.Saw("StatusMessage Translation aborted, codepage 850 to 437."));
        EXPECT_FALSE(HasBlock(&w.cursor));
        EXPECT_EQ(w.Text(), expected);
        // Something must have been translated before the cancel, or the undo below would prove
        // nothing.
        ASSERT_NE(expected, AllBytes());
        ASSERT_TRUE(UndoStep(w.buf()));
        EXPECT_EQ(w.Text(), AllBytes());
    }
}

TEST(Translate, EqualAndUnknownCodePagesChangeNothing) {
    ConvertWorld w;
    w.Load(AllBytes());
    qp::TranslateRequest same{0, 0, 850, 850};
    // Equal code pages do not keep the thread from starting: the call returns true, and the
    // outcome is told by the status message.
    ASSERT_TRUE(qp::StartTranslateCodepageThread(same));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_TRUE(w.services.Saw("StatusMessage Source CP same as target CP, nothing to do..."));
    EXPECT_EQ(w.cursor.Busy.load(), 0);
    // An unknown code page is refused before the text is touched, and the question box naming it
    // comes up once.
    EXPECT_FALSE(qp::TranslateCodepage(&w.cursor, 850, 12345));
    EXPECT_EQ(w.questions.Count("Translate codepage: Code page 12345"), 1u);
    EXPECT_EQ(w.Text(), AllBytes());
    EXPECT_EQ(w.buf()->Modified, 0);
}

TEST(Translate, TheCommandRunsTheDialogAndTheThread) {
    ConvertWorld w;
    w.Load("\x84\x94\x81");   // a o u with diaeresis in 850 and 437 alike
    w.questions.translateChoice = {850, 437};
    ASSERT_TRUE(qp::TranslateCodepageCommand(&w.cursor));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_EQ(w.Text(), "\x84\x94\x81");
    EXPECT_EQ(qp::TranslateRequestRecord().sourceCodePage, 850);
    w.questions.translateAccepted = false;
    EXPECT_FALSE(qp::TranslateCodepageCommand(&w.cursor));
}

TEST(Progress, PercentagesAreCountedIn64Bits) {
    // A total of zero gives -1 instead of a division by zero.
    EXPECT_EQ(qp::PercentOf(0, 0), -1);
    // 30000000 * 100 is 3000000000, more than the 2147483647 that a signed 32-bit number can hold.
    EXPECT_EQ(qp::PercentOf(30000000, 40000000), 75);
    // The exact value is a little over 95.2; the fraction is cut off.
    EXPECT_EQ(qp::PercentOf(2000000000LL, 2100000000LL), 95);
}

} // namespace
