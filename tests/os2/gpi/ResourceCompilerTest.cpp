// The resource compiler refuses bad descriptions with a message that names
// the file and line, and writes no output for them.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one run of the compiler left behind. The status is its exit code, or -1 if it could not be
// started or did not exit normally; the messages hold both of its output streams.
struct CompileResult {
    int status;
    std::string messages;
    bool wroteOutput;
};

// Gives each test a fresh temporary directory, so that descriptions and output of different tests
// cannot mix, and removes it with everything in it afterwards.
class ResourceCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array, and the
        // name is only valid after the call.
        char pattern[] = "/tmp/twrc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Runs the compiler on the text as in.rc and may be called repeatedly in one test. Other files
    // a test has put into the directory stay there, which is how included descriptions are
    // supplied.
    CompileResult Compile(const std::string& description) {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the compiler reads it.
        std::ofstream(dir_ + "/in.rc") << description;
        std::string out = dir_ + "/out.cpp";
        // Output of an earlier call must go, or wroteOutput would be true for a run that wrote
        // nothing.
        std::remove(out.c_str());
        // popen reads only standard output, so error messages are redirected into it.
        std::string command = std::string(TWRC_PATH) + " --module TEST --output " + out + " " + dir_ + "/in.rc 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string messages;
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) messages += buffer;
        // pclose waits for the compiler to end, so the check for the output file comes after it.
        // Its result is a wait status and has to be unpacked to get the exit code.
        int status = pipe ? pclose(pipe) : -1;
        struct stat st;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, messages, stat(out.c_str(), &st) == 0};
    }
    std::string dir_;
};

TEST_F(ResourceCompiler, GoodDescriptionCompiles) {
    auto r = Compile("STRINGTABLE { 1 \"a\" }\nMENU 1 { MENUITEM \"x\", 2 }\n");
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(r.wroteOutput);
}

TEST_F(ResourceCompiler, AnIncludedDescriptionAddsItsResources) {
    // ITEM is defined in the included file and used by the including one, so names must carry
    // over. The file is named without a path and is found beside in.rc.
    std::ofstream(dir_ + "/part.rc") << "DEFINE ITEM 7\nMENU 2 { MENUITEM \"y\", ITEM }\n";
    auto r = Compile("RCINCLUDE \"part.rc\"\nMENU 1 { MENUITEM \"x\", ITEM }\n");
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_TRUE(r.wroteOutput);
    r = Compile("RCINCLUDE \"part.rc\"\nMENU 2 { }\n");
    EXPECT_NE(r.messages.find("defined twice"), std::string::npos) << r.messages;
    // A file that includes itself must end in a message and not in endless reading.
    std::ofstream(dir_ + "/loop.rc") << "RCINCLUDE \"loop.rc\"\n";
    r = Compile("RCINCLUDE \"loop.rc\"");
    EXPECT_NE(r.messages.find("too many RCINCLUDE"), std::string::npos) << r.messages;
    r = Compile("RCINCLUDE \"absent.rc\"");
    EXPECT_NE(r.messages.find("cannot read"), std::string::npos) << r.messages;
    EXPECT_FALSE(r.wroteOutput);
}

TEST_F(ResourceCompiler, BadDescriptionsAreRefused) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"STRINGTABLE BEGIN 1 \"unterminated\nEND", "in.rc:1: unterminated string"},
        {"MENU 1 BEGIN MENUITEM \"a\", NO_SUCH_NAME END", "in.rc:1: unknown name NO_SUCH_NAME"},
        {"\n\nBITMAP 1 \"missing.png\"", "in.rc:3: cannot read PNG"},
        {"STRINGTABLE { 1 \"a\" 1 \"b\" }", "string 1 defined twice"},
        {"RCDATA 1 { 1 }\nRCDATA 1 { 2 }", "defined twice"},
        {"MENU 70000 { }", "id out of range"},
        {"FROB 1", "unknown statement FROB"},
        {"MENU 1 BEGIN MENUITEM \"a\", 1", "END expected"},
        {"ACCELTABLE 1 { \"ab\", 2 }", "one character"},
        {"/* open comment", "unterminated comment"},
    };
    // The expected message need only occur somewhere in the output. Requiring status 1 exactly
    // keeps a crash, which gives -1, from passing as a refusal.
    for (const auto& c : cases) {
        auto r = Compile(c.text);
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.text << " gave: " << r.messages;
        EXPECT_FALSE(r.wroteOutput) << c.text;
    }
}

}  // namespace
