// The script driver: a session of edits and moves gives the expected state.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "tests/os2/fs/TempDir.h"
#include "tests/editor/engine/EngineDriver.h"

namespace {

// Runs a whole script held in a string and returns everything the driver wrote as one string, so
// the tests look for fragments of it instead of comparing the full output. The failure count goes
// to the caller only when a pointer is given; a test that passes none checks the output alone.
std::string RunScript(const std::string& script, int* failures = nullptr) {
    std::istringstream in(script);
    std::ostringstream out;
    int f = RunEngineScript(in, out);
    if (failures) *failures = f;
    return out.str();
}

TEST(EngineDriver, TypingAndUndoShowInThePrintedState) {
    // A count of failed lines cannot be negative, so starting at -1 keeps the check for 0 from
    // passing on a value that was never stored.
    int failures = -1;
    // A doubled backslash reaches the script as the two characters \n, which load turns into a
    // line break, while a single one ends the script line. Offset 3 is just behind "one", so
    // typing ! leaves the cursor at offset 4, which prints as column 5 because columns count from
    // 1.
    std::string out = RunScript("load one\\ntwo\ngoto 3\ntype !\nprint\nundo\nprint\n", &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_NE(out.find("text: \"one!\\ntwo\""), std::string::npos) << out;
    EXPECT_NE(out.find("cursor: offset 4 line 1 column 5"), std::string::npos) << out;
    EXPECT_NE(out.find("undo: 1"), std::string::npos);
    // Only the print after the undo can match here, since the first one has "one!" in its text.
    EXPECT_NE(out.find("text: \"one\\ntwo\""), std::string::npos);
    EXPECT_NE(out.find("modified: 0"), std::string::npos);
}

TEST(EngineDriver, BadLinesAreReportedAndTheRestRuns) {
    int failures = 0;
    // The first two lines fail for different reasons, an unknown operation and bad arguments. The
    // load and print behind them must still work, and the errors number script lines from 1.
    std::string out = RunScript("frobnicate\ninsert x y\nload ab\nprint\n", &failures);
    EXPECT_EQ(failures, 2);
    EXPECT_NE(out.find("error: line 1: unknown operation frobnicate"), std::string::npos);
    EXPECT_NE(out.find("error: line 2:"), std::string::npos);
    EXPECT_NE(out.find("text: \"ab\""), std::string::npos);
}

TEST(EngineDriver, BlocksAndMarksArePrinted) {
    std::string out = RunScript("load a\\nb\\nc\\n\nline 2\nmarkline\nselectline\nprint\n");
    EXPECT_NE(out.find("marks: 2 (count 1)"), std::string::npos) << out;
    EXPECT_NE(out.find("block: 2/2/1 - 4/3/1"), std::string::npos) << out;
}

TEST(EngineDriver, SavesWrapsReflowsConvertsAndSortsFiles) {
    TempDir dir;
    std::string file = dir / "notes.txt";
    // Binary mode keeps the \r\n pairs as written on every platform; the file sizes checked below
    // depend on it.
    std::ofstream(file, std::ios::binary) << "pear\r\napple\r\nfig\r\n";
    int failures = -1;
    // The steps build on each other, so their order matters. Sort, convert and translate finish in
    // the background, and wait must come before the print or status that shows their result. The
    // two convert lf lines have no wait between them on purpose, so that the second meets the
    // first still running.
    std::string out = RunScript("setting SaveBak 1\n"
                                "open " + file + "\n"
                                "type x\n"
                                "save\n"
                                "autosave\n"
                                "files\n"
                                "setting RightMargin 10\n"
                                "reflow para\n"
                                "print\n"
                                "sort nocase\n"
                                "wait\n"
                                "print\n"
                                "block 0 100\n"
                                "convert lf\n"
                                "convert lf\n"
                                "wait\n"
                                "print\n"
                                "translate 850 437\n"
                                "wait\n"
                                "status\n"
                                "setting ReadOnly 1\n"
                                "setting LineEndMode 1\n"
                                "convert crlf\n"
                                "wait\n"
                                "wrap view\n"
                                "wait\n"
                                "wrap off\n"
                                "esc\n"
                                "print\n",
                                &failures);
    EXPECT_EQ(failures, 0) << out;
    EXPECT_NE(out.find("save: 1"), std::string::npos) << out;
    // The / binds tighter than +, so the path is built first and then appended to the label.
    EXPECT_NE(out.find("autosave: " + dir / "notes.bka"), std::string::npos) << out;
    // The original lines take 6 + 7 + 5 = 18 bytes, which is the size of the .bak. The typed x
    // makes it 19 in both the saved file and the autosave copy.
    EXPECT_NE(out.find("file: notes.bak 18\nfile: notes.bka 19\nfile: notes.txt 19"), std::string::npos) << out;
    // The paragraph of three short lines is joined before the margin of 10.
    EXPECT_NE(out.find("text: \"xpear\\r\\napple fig\\r\\n\""), std::string::npos) << out;
    // The sort sees the lines as reflow left them: "xpear apple" would need 11 columns, over the
    // margin of 10, while "apple fig" needs 9 and became one line.
    EXPECT_NE(out.find("text: \"apple fig\\r\\nxpear\\r\\n\""), std::string::npos) << out;
    // A second conversion is refused while the first runs.
    EXPECT_NE(out.find("convert: 1\nconvert: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("text: \"apple fig\\nxpear\\n\""), std::string::npos) << out;
    EXPECT_NE(out.find("status: Translation complete, codepage 850 to 437."), std::string::npos) << out;
    EXPECT_NE(out.find("text: \"apple fig\\r\\nxpear\\r\\n\""), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.srt"));
}

TEST(EngineDriver, AnswersQuestionsFromTheScript) {
    TempDir dir;
    std::string text;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end. The text gets each of the 128 byte values from 0x80 to 0xFF once.
    for (int b = 0x80; b < 0x100; ++b) text.push_back(static_cast<char>(b));
    std::ofstream(dir / "cp.txt", std::ios::binary) << text;
    int failures = -1;
    // Answers are queued before the command that asks, and are used in order: yes for the first
    // question, cancel for the second.
    std::string out = RunScript("open " + dir / "cp.txt" + "\nanswer yes\nanswer cancel\ntranslate 850 437\nwait\nquestions\n",
                                &failures);
    EXPECT_EQ(failures, 0) << out;
    EXPECT_NE(out.find("question: Translate codepage: \\nUse the non-printable"), std::string::npos) << out;
    // Exactly two questions must appear. Each search starts one past the previous hit, and the
    // third has to find nothing.
    size_t first = out.find("question:"), second = out.find("question:", first + 1);
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_EQ(out.find("question:", second + 1), std::string::npos) << out;
}

} // namespace

namespace {

TEST(EngineDriver, TextCommandsBlocksDialogsAndMacrosRunFromTheScript) {
    int failures = -1;
    // The column block covers columns 2 and 3 of three lines, giving "bc", "f" and "hi", the short
    // line adding only what it has. An unanswered dialog makes its cmd print 0 but does not count
    // as a failed line. The first macro record starts recording and the second stops it, leaving
    // one step to play.
    std::string out = RunScript(
        "load abcd\\r\\nef\\r\\nghijkl\\r\\n\n"
        "block column 1 2 3 4\n"
        "cmd AddBlockToClipbrd\n"
        "clipboard print\n"
        "answer line 3\n"
        "cmd JumpToLine\n"
        "cmd JumpToLine\n"
        "block column 1 1 3 2\n"
        "answer fill *\n"
        "cmd 887\n"
        "option insert off\n"
        "macro record\n"
        "cmd CursorDown\n"
        "macro record\n"
        "macro print\n"
        "macro play\n"
        "clipboard fail 1\n"
        "block stream 1 1 2 1\n"
        "cmd CutBlockToClipbrd\n"
        "print\n",
        &failures);
    EXPECT_EQ(failures, 0) << out;
    EXPECT_NE(out.find("clipboard: \"bc\\r\\nf\\r\\nhi\\r\\n\""), std::string::npos) << out;
    EXPECT_NE(out.find("cmd JumpToLine: 1\ncmd JumpToLine: 0"), std::string::npos) << "the second has no answer";
    EXPECT_NE(out.find("macro: Stby 1 steps 612"), std::string::npos) << out;
    // The only print of the text comes after the cut, so this also shows that a cut whose
    // clipboard could not be opened removes nothing.
    EXPECT_NE(out.find("text: \"*abcd\\r\\n*ef\\r\\n*ghijkl\\r\\n\""), std::string::npos) << out;
    EXPECT_NE(out.find("cursor: offset 12 line 3"), std::string::npos) << "the replay moved the cursor: " << out;
    EXPECT_NE(out.find("hint: Added block to clipboard"), std::string::npos) << out;
    EXPECT_NE(out.find("box: Clipboard error: Failed to open clipboard."), std::string::npos) << out;
    EXPECT_NE(out.find("dialog: go to line\ndialog: go to line\ndialog: fill"), std::string::npos) << out;
    EXPECT_NE(out.find("mode: edit text line overwrite macro Stby"), std::string::npos) << out;
}

}  // namespace

namespace {

// Find and replace through the driver: the threads run, `wait` serves the
// windows' messages, the query is answered from the script.
TEST(EngineDriver, FindAndReplaceRunOnTheirThreadsAndReportInThePrint) {
    int failures = -1;
    // The wait between find and findnext lets the first search end before the next one starts from
    // its result.
    std::string out = RunScript(
        "load cat dog cat CAT\n"
        "find cat nocase full\nwait\nfindnext\nwait\nprint\n"
        "replace cat cow nocase full answers 1,3,4\nwait\nprint\nstatus\n"
        "history find print\nhistory replace print\n",
        &failures);
    EXPECT_EQ(failures, 0) << out;
    EXPECT_NE(out.find("hint: Found: 2"), std::string::npos) << out;
    // The second "cat" occupies offsets 8 to 10, so the block ends at 11, one past it.
    EXPECT_NE(out.find("block: 8/1/9 - 11/1/12"), std::string::npos) << out;
    EXPECT_NE(out.find("query: 1\nquery: 3\nquery: 4\n"), std::string::npos) << out;
    // Answers 1, 3 and 4 meet the three matches in turn: the first and third are replaced and the
    // second stays, hence the count of 2 in the status.
    EXPECT_NE(out.find("text: \"cow dog cat cow\""), std::string::npos) << out;
    EXPECT_NE(out.find("status: Replaced 2 occurence(s)."), std::string::npos) << out;
    EXPECT_NE(out.find("history find: [0] \"cat\" current 0"), std::string::npos) << out;
    EXPECT_NE(out.find("history replace: [0] \"cow\" current 0"), std::string::npos) << out;
}

TEST(EngineDriver, ReplaceInAllBuffersOfSecondWindowsAndAnAbortedQuery) {
    TempDir dir;
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    std::ofstream(a, std::ios::binary) << "x1 x2";
    std::ofstream(b, std::ios::binary) << "none";
    int failures = -1;
    // The script returns to window 0 before replacing, because print shows that window's text
    // under "text:" and the others under their own numbers. The first replace has no answers and
    // changes all matches; the second stops at its query.
    std::string out = RunScript("load x0\nwindow 0/1 " + a + "\nwindow 2/0 " + b +
                                    "\nwindow 0\nreplace x y buffers all\nwait\nprint\nstatus\n"
                                    "replace y z answers 2\nwait\nprint\n",
                                &failures);
    EXPECT_EQ(failures, 0) << out;
    EXPECT_NE(out.find("text: \"y0\""), std::string::npos) << out;
    EXPECT_NE(out.find("window 0/1: \"y1 y2\""), std::string::npos) << out;
    // The block reads as -1 to -1, joined by a dash, and stands for no block.
    EXPECT_NE(out.find("window 2/0: \"none\" cursor 0 block -1--1 marked 0 modified 0"), std::string::npos) << out;
    // One match in the first text and two in a.txt make 3 replacements in 2 files; b.txt has none
    // but still counts as processed.
    EXPECT_NE(out.find("status: Processed 3 files, replaced 3 occurence(s) in 2 files."), std::string::npos) << out;
    EXPECT_NE(out.find("query: 2"), std::string::npos) << out;
    const size_t first = out.find("text: \"y0\"");
    // The same text has to appear in both prints, since one hit alone could come from the print
    // before the cancelled replace.
    EXPECT_NE(out.find("text: \"y0\"", first + 1), std::string::npos) << "cancelled at the first question: " << out;
    EXPECT_NE(out.find("search: kind 2 found 0 all 0 running 0 query 0"), std::string::npos) << out;
}

TEST(EngineDriver, FindOperationsRejectBadArguments) {
    int failures = -1;
    // Four lines and four expected failures, so each line must be rejected on its own, including a
    // find with nothing to look for.
    std::string out = RunScript("window 30 x\nhistory foo print\nwindow 0/5\nfind\n", &failures);
    EXPECT_EQ(failures, 4) << out;
}

} // namespace
