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
