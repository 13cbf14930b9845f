// The argument text of a start: options and file names.
#include <gtest/gtest.h>
#include "editor/startup/StartOptions.h"

namespace {

using quillpad::StartFlags;

struct SplitCase {
    const char* text;
    std::vector<std::string> names;
};

// The text is cut at its first '/', so names after an option are lost: "/R a.txt" leaves nothing,
// while "a.txt b.txt /R" keeps the blank before the slash. A letter without a meaning, as in "/Z
// a", sets no field but still cuts.
TEST(StartOptions, OptionsAreReadAndCutOff) {
    struct Case {
        const char* text;
        const char* rest;
        LONG readOnly, hex, clipboard, background, modeRequest;
    } cases[] = {
        {"a.txt b.txt /R", "a.txt b.txt ", 1, 0, 0, 0, 0},
        {"/R a.txt", "", 1, 0, 0, 0, 0},
        {"x /h /e", "x ", 0, 1, 0, 0, 0},
        {"/C", "", 1, 0, 1, 0, 0},
        {"/R/E", "", 0, 0, 0, 0, 0},   // later options win
        {"/E/R", "", 1, 0, 0, 0, 0},
        {"/M", "", 0, 0, 0, 0, 1},
        {"/B", "", 0, 0, 0, 1, 0},
        {"name/", "name", 0, 0, 0, 0, 0},  // a '/' at the end has no letter
        {"/Z a", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StartFlags f;
        std::string text = c.text;
        // The text is changed in place, which is why each row is copied into a string first and
        // the failure messages print c.text.
        quillpad::ParseStartOptions(text, f, true);
        EXPECT_EQ(text, c.rest) << c.text;
        EXPECT_EQ(f.OpenReadOnly, c.readOnly) << c.text;
        EXPECT_EQ(f.OpenHex, c.hex) << c.text;
        EXPECT_EQ(f.OpenClipboard, c.clipboard) << c.text;
        EXPECT_EQ(f.OpenBackground, c.background) << c.text;
        EXPECT_EQ(f.OpenModeRequest, c.modeRequest) << c.text;
    }
    StartFlags f;
    std::string text = "/B";
    quillpad::ParseStartOptions(text, f, false);
    EXPECT_EQ(f.OpenBackground, 0) << "no window to go back to";
}

TEST(StartOptions, FileListsSplitAtBlanksAndKeepQuotedNamesWhole) {
    // A blank ends a name, so two blanks inside a list give an empty name between them: "a  b" is
    // three names. Blanks at the start or the end add none, and a quote that is never closed runs
    // to the end of the text.
    const SplitCase cases[] = {
        {"a.txt b.txt", {"a.txt", "b.txt"}},
        {"   a.txt", {"a.txt"}},
        {"a.txt ", {"a.txt"}},
        {"a  b", {"a", "", "b"}},
        {"\"C:\\my dir\\x.txt\" d.txt", {"C:\\my dir\\x.txt", "d.txt"}},
        {"d.txt \"C:\\my dir\\x.txt\"", {"d.txt", "C:\\my dir\\x.txt"}},
        {"\"C:\\a b\\c\" \"D:\\e f\"", {"C:\\a b\\c", "D:\\e f"}},
        {"\"unbalanced name", {"unbalanced name"}},
        {"\"", {""}},
        {"", {}},
        {"    ", {}},
    };
    for (const SplitCase& c : cases) {
        StartFlags f;
        // Set beforehand so that the clearing can be seen: the split resets it once at least one
        // name comes out. A lone quote yields one empty name and therefore clears it too.
        f.OpenModeRequest = 1;
        std::vector<std::string> names;
        int n = quillpad::SplitFileList(c.text, names, f);
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(n, int(c.names.size())) << c.text;
        EXPECT_EQ(f.OpenModeRequest, c.names.empty() ? 1 : 0) << c.text;
    }
}

TEST(StartOptions, AHugeListStopsAtOneHundredNames) {
    std::string text;
    // Numbering starts at 0, so the hundredth name is file99.txt and the fifty after it are
    // dropped.
    for (int i = 0; i < 150; ++i) text += "file" + std::to_string(i) + ".txt ";
    StartFlags f;
    std::vector<std::string> names;
    EXPECT_EQ(quillpad::SplitFileList(text, names, f), 100);
    EXPECT_EQ(names.back(), "file99.txt");
    // A very long text is copied whole: no fixed-size work copy.
    std::string longName(20000, 'x');
    // The vector still holds the hundred names from the call above. A count of 2 with the long
    // name at index 0 shows that each call starts its list afresh.
    EXPECT_EQ(quillpad::SplitFileList(longName + " b", names, f), 2);
    EXPECT_EQ(names[0].size(), 20000u);
}

}  // namespace
