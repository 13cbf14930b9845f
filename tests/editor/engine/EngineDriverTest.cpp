// The script driver: a session of edits and moves gives the expected state.
#include <gtest/gtest.h>
#include <sstream>
#include "EngineDriver.h"

namespace {

std::string RunScript(const std::string& script, int* failures = nullptr) {
    std::istringstream in(script);
    std::ostringstream out;
    int f = RunEngineScript(in, out);
    if (failures) *failures = f;
    return out.str();
}

TEST(EngineDriver, TypingAndUndoShowInThePrintedState) {
    int failures = -1;
    std::string out = RunScript("load one\\ntwo\ngoto 3\ntype !\nprint\nundo\nprint\n", &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_NE(out.find("text: \"one!\\ntwo\""), std::string::npos) << out;
    EXPECT_NE(out.find("cursor: offset 4 line 1 column 5"), std::string::npos) << out;
    EXPECT_NE(out.find("undo: 1"), std::string::npos);
    EXPECT_NE(out.find("text: \"one\\ntwo\""), std::string::npos);
    EXPECT_NE(out.find("modified: 0"), std::string::npos);
}

TEST(EngineDriver, BadLinesAreReportedAndTheRestRuns) {
    int failures = 0;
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

} // namespace

namespace {

TEST(EngineDriver, TextCommandsBlocksDialogsAndMacrosRunFromTheScript) {
    int failures = -1;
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
    EXPECT_NE(out.find("text: \"*abcd\\r\\n*ef\\r\\n*ghijkl\\r\\n\""), std::string::npos) << out;
    EXPECT_NE(out.find("cursor: offset 12 line 3"), std::string::npos) << "the replay moved the cursor: " << out;
    EXPECT_NE(out.find("hint: Added block to clipboard"), std::string::npos) << out;
    EXPECT_NE(out.find("box: Clipboard error: Failed to open clipboard."), std::string::npos) << out;
    EXPECT_NE(out.find("dialog: go to line\ndialog: go to line\ndialog: fill"), std::string::npos) << out;
    EXPECT_NE(out.find("mode: edit text line overwrite macro Stby"), std::string::npos) << out;
}

}  // namespace
