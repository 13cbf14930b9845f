// The help markup compiler and the library file form: what compiles, what
// is refused with its line, and files that are damaged anywhere.
#include "os2/internal/HelpLibrary.h"
#include <gtest/gtest.h>

namespace {

using os2::help::HelpLibrary;
using os2::help::HelpRun;

// The first panel links to panel 20 before that panel is defined, so links can only be resolved
// once the whole source is read. The second link has no text of its own, and one sentence runs
// over two lines.
const char kSource[] =
    ".title Manual\r\n"
    ".panel 10 First\r\n"
    ".name first\r\n"
    ".index Start\r\n"
    "Some text\r\n"
    "goes on [[20|to the second]] here.\r\n"
    "\r\n"
    "New paragraph [[20]].\r\n"
    ".panel 20 Second\r\n"
    ".level 2\r\n"
    ".* a comment\r\n"
    "Back: [[10]]\r\n";

TEST(HelpLibrary, MarkupCompilesToPanelsLinksAndIndex) {
    HelpLibrary lib;
    std::string error;
    ASSERT_TRUE(os2::help::CompileHelpSource(kSource, &lib, &error)) << error;
    EXPECT_EQ(lib.title, "Manual");
    ASSERT_EQ(lib.panels.size(), 2u);
    const auto& first = lib.panels[0];
    EXPECT_EQ(first.id, 10);
    EXPECT_EQ(first.name, "first");
    // The lookup ignores case and returns the panel inside lib.panels, not a copy, hence the
    // comparison of addresses.
    EXPECT_EQ(lib.FindByName("FIRST"), &first);
    EXPECT_EQ(lib.panels[1].level, 2);
    // Adjacent source lines are joined with a space, an empty line starts a new paragraph, and the
    // bare [[20]] shows its target's title, "Second".
    EXPECT_EQ(os2::help::PlainText(first), "Some text goes on to the second here.\n\nNew paragraph Second.");
    int links = 0;
    for (const auto& r : first.runs)
        if (r.kind == HelpRun::Link) { ++links; EXPECT_EQ(r.target, 20); }
    EXPECT_EQ(links, 2);
    ASSERT_EQ(lib.index.size(), 1u);
    EXPECT_EQ(lib.index[0].term, "Start");
    EXPECT_EQ(lib.index[0].panel, 10);

    auto bytes = os2::help::EncodeHelpLibrary(lib);
    HelpLibrary again;
    ASSERT_TRUE(os2::help::ParseHelpLibrary(bytes.data(), bytes.size(), &again, &error)) << error;
    // Encoding the parsed library again and comparing the bytes covers whatever the format stores,
    // without a check for each field.
    EXPECT_EQ(os2::help::EncodeHelpLibrary(again), bytes);
    EXPECT_EQ(os2::help::PlainText(again.panels[0]), os2::help::PlainText(first));
}

TEST(HelpLibrary, MarkupErrorsNameTheirLine) {
    struct Case { const char* source; const char* error; };
    const Case cases[] = {
        {"text first\n", "line 1: text before the first .panel"},
        {".panel 1 A\n.panel 1 B\n", "line 2: panel 1 defined twice"},
        {".panel 0 A\n", "line 1: .panel needs an id from 1 to 65535"},
        {".panel 70000 A\n", "line 1: .panel needs an id from 1 to 65535"},
        {".panel 5\n", "line 1: panel 5 has no title"},
        {".panel 1 A\nsee [[2]]\n", "line 2: panel 1 links to missing panel 2"},
        {".panel 1 A\nsee [[2\n", "line 2: a link without ]]"},
        {".panel 1 A\nsee [[x|y]]\n", "line 2: a link needs a panel id: [[id]] or [[id|text]]"},
        {".panel 1 A\n.colour red\n", "line 2: unknown directive .colour"},
        {".index Early\n", "line 1: .index before the first .panel"},
        {".panel 1 A\n.level 12\n", "line 2: .level takes 1 to 9"},
        {".panel 1 A\n.name x\n.panel 2 B\n.name X\n", "line 4: name X used twice"},
    };
    // Each case starts with an empty library and error, so no message can carry over. The missing
    // panel is reported at the link's line, and the names x and X collide because case is ignored.
    for (const auto& c : cases) {
        HelpLibrary lib;
        std::string error;
        EXPECT_FALSE(os2::help::CompileHelpSource(c.source, &lib, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(HelpLibrary, DamagedFilesAreRefused) {
    HelpLibrary lib;
    std::string error;
    ASSERT_TRUE(os2::help::CompileHelpSource(kSource, &lib, &error));
    auto bytes = os2::help::EncodeHelpLibrary(lib);
    // Tries each proper prefix, from no bytes up to one short of the full size. The full length is
    // left out because it is valid.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        HelpLibrary out;
        EXPECT_FALSE(os2::help::ParseHelpLibrary(bytes.data(), cut, &out, &error)) << "cut at " << cut;
    }
    // A link to a panel the file does not hold.
    lib.panels[1].runs.push_back({HelpRun::Link, 99, "nowhere"});
    // The encoder writes the dangling link as it is, so the refusal has to come from the parser.
    // The message says panel 20 because panels[1] has that id.
    auto bad = os2::help::EncodeHelpLibrary(lib);
    HelpLibrary out;
    EXPECT_FALSE(os2::help::ParseHelpLibrary(bad.data(), bad.size(), &out, &error));
    EXPECT_EQ(error, "panel 20 links to missing panel 99");
    // Here 13 is the length of the text without its terminating null.
    EXPECT_FALSE(os2::help::ParseHelpLibrary("not a library", 13, &out, &error));
}

}  // namespace
