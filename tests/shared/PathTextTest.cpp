// StripPath, StripName, IsFileAscii, StartBrowser and UpdateDirData.
#include "tests/shared/Blocks.h"
#include "tests/shared/FormatBlocks.h"
#include "os2/prf.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using twtest::TestBlocks;

// StripPath cuts at the last backslash, but "C:\FILE" becomes "C:\" because a root directory needs
// its backslash. Texts that do not start with a drive, a colon and a backslash, such as a share
// name or "C:A\B", come back unchanged. Each input is first copied into a buffer of its own, so
// the table's literals are never handed over.
TEST(StripPath, TableOfCases) {
    struct Case { const char* in; const char* out; };
    Case cases[] = {
        {"C:\\DIR\\FILE.TXT", "C:\\DIR"}, {"C:\\FILE", "C:\\"}, {"C:\\", "C:\\"}, {"\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE"},
        {"C:A\\B", "C:A\\B"}, {"", ""}, {"C:", "C:"}, {"C:\\A\\B\\C", "C:\\A\\B"}, {"D:NAME.TXT", "D:NAME.TXT"},
    };
    for (const Case& c : cases) {
        char buf[300];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(StripPath(buf), c.out) << c.in;
    }
}

// The result is what follows the last backslash. Without a backslash it is the empty text, not the
// input: "FILE.TXT" gives "", while "\X" gives "X".
TEST(StripName, TableOfCases) {
    struct Case { const char* in; const char* out; };
    Case cases[] = {{"C:\\DIR\\FILE.TXT", "FILE.TXT"}, {"FILE.TXT", ""}, {"C:\\", ""}, {"\\X", "X"}, {"", ""}};
    for (const Case& c : cases) {
        char buf[300];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(StripName(buf), c.out) << c.in;
    }
}

namespace {
// The fields are set before Init, and a test body runs only if Init returned 1.
struct FileFixture : ::testing::Test {
    TestBlocks b;
    void SetUp() override {
        b.ini->ulMsgLineSecs = 5;
        b.flag->fUiUp = 1;
        b.app->hmodMsg = 0;
        ASSERT_EQ(b.Init(), 1u);
    }
    // Binary mode keeps "\r\n" and NUL bytes as given. The stream is a temporary, so the file is
    // closed and complete before the path is returned.
    std::string Make(const std::string& name, const std::string& bytes) {
        std::string path = b.dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Line() { return os2::pmtest::WindowText(b.msgLine); }
};
}  // namespace

TEST_F(FileFixture, IsFileAsciiCases) {
    EXPECT_TRUE(IsFileAscii(Make("empty", "").c_str()));
    // The explicit length 4 matters: built from the bare literal, the string would end at the
    // leading NUL and the file would be empty, which counts as ASCII.
    EXPECT_FALSE(IsFileAscii(Make("nul-first", std::string("\0abc", 4)).c_str()));
    EXPECT_TRUE(IsFileAscii(Make("nul-late", std::string(1024, 'x') + std::string("\0", 1)).c_str()));  // not seen
    // Together with the case above this fixes the range looked at: a NUL at offset 1023 is found,
    // one at offset 1024 is not, so the first 1,024 bytes decide.
    EXPECT_FALSE(IsFileAscii(Make("nul-at-1023", std::string(1023, 'x') + std::string("\0", 1)).c_str()));
    EXPECT_TRUE(IsFileAscii(Make("text", "hello\r\nworld\r\n").c_str()));
    // A name enclosed in double quotes must reach the same file as the bare name.
    std::string quoted = "\"" + Make("quoted", "plain") + "\"";
    EXPECT_TRUE(IsFileAscii(quoted.c_str()));
    EXPECT_FALSE(IsFileAscii(""));
}

TEST_F(FileFixture, IsFileAsciiReportsWhatItCannotRead) {
    EXPECT_FALSE(IsFileAscii("\""));  // a lone quote: no name at all
    EXPECT_FALSE(IsFileAscii((b.dir + "/missing").c_str()));
    EXPECT_EQ(Line(), "The file's information could not be read.");
    // 300 characters are more than a single file name may have, so this failure shows the system's
    // message SYS0206 instead of the text for a missing file.
    std::string longName = b.dir + "/" + std::string(300, 'n');
    EXPECT_FALSE(IsFileAscii(longName.c_str()));
    EXPECT_NE(Line().find("SYS0206"), std::string::npos) << Line();
}

namespace {
// A browser that writes the arguments it gets, one a line.
struct FakeBrowser {
    std::string script, out;
    explicit FakeBrowser(const std::string& dir) : script(dir + "/browser"), out(dir + "/argv") {
        // The script writes to a ".part" file and renames it when done. A test that sees the
        // output file therefore reads all the arguments, never half of them.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + out + ".part && mv " +
                                     out + ".part " + out + "\n";
        ::chmod(script.c_str(), 0755);
        // This writes to the user profile, so a ProfileDir must already exist to point
        // TW_CONFIG_DIR at the test's own folder.
        PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", script.c_str());
    }
    std::string Argv() { return twtest::ReadFile(out); }
};
// Redirects the profile for as long as the object lives. Tests declare it before the FakeBrowser.
// The destructor removes the variable and does not bring back an earlier value.
struct ProfileDir {
    std::string dir;
    explicit ProfileDir(const std::string& d) : dir(d + "/config") {
        std::filesystem::create_directories(dir);
        setenv("TW_CONFIG_DIR", dir.c_str(), 1);
    }
    ~ProfileDir() { unsetenv("TW_CONFIG_DIR"); }
};
}  // namespace

// The address holds a space, a semicolon and a command substitution. A shell would split or run
// them; the single line of output shows that the whole text arrived as one argument.
TEST_F(FileFixture, StartBrowserGivesTheAddressAsOneArgument) {
    ProfileDir profile(b.dir);
    FakeBrowser browser(b.dir);
    StartBrowser("http://example.org/a b;echo hi $(id)");
    // The browser is a separate process, so its output appears some time after StartBrowser
    // returns.
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return std::filesystem::exists(browser.out); }));
    EXPECT_EQ(browser.Argv(), "http://example.org/a b;echo hi $(id)\n");
}

TEST_F(FileFixture, StartBrowserRefusesOptionsAndControlCharacters) {
    ProfileDir profile(b.dir);
    FakeBrowser browser(b.dir);
    StartBrowser("--remote-debugging-port=1");
    EXPECT_NE(Line().find("was not opened"), std::string::npos) << Line();
    b.app->ulShowSecs = 0;
    StartBrowser("http://x/\nsecond");
    EXPECT_NE(Line().find("was not opened"), std::string::npos);
    StartBrowser("");  // nothing to open: nothing happens
    // One check covers the three calls above: none of them may have run the script.
    EXPECT_FALSE(std::filesystem::exists(browser.out));
}

TEST_F(FileFixture, StartBrowserReportsAFailedStart) {
    ProfileDir profile(b.dir);
    // The profile names a program that does not exist, so the address is accepted and the start
    // itself fails.
    PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", (b.dir + "/no-such-browser").c_str());
    StartBrowser("http://example.org/");
    EXPECT_NE(Line().find("could not be started"), std::string::npos) << Line();
}

namespace {
// Adds a static text window for the directory count to the shared blocks. It is created on the
// window thread, and its handle is stored before Init runs.
struct CountFixture : ::testing::Test {
    TestBlocks b;
    DriveInfo drive{};
    HWND count = 0;
    void SetUp() override {
        count = b.pm.Run([&] {
            return WinCreateWindow(b.infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 800, 2, 100, 20, b.infoBar, HWND_TOP,
                                   1012, nullptr, nullptr);
        });
        b.wnd->hwndDirCount = count;
        b.pane->hwndDir = b.dirWindow;
        // This number is also the index into afDriveDirCount that the forms test sets.
        drive.ulDrive = 3;
        ASSERT_EQ(b.Init(), 1u);
    }
    std::string Shown() { return os2::pmtest::WindowText(count); }
};
}  // namespace

// Round brackets win over both other marks: 14 is also stopped and 16 also has the drive's square
// bracket setting, yet both show "( )". Each row has another count, so text left from the row
// before cannot pass.
TEST_F(CountFixture, UpdateDirDataForms) {
    struct Case { ULONG dirs; ULONG stopped, round, bracket; const char* text; };
    Case cases[] = {
        {1, 0, 0, 0, "1 directory"}, {12, 0, 0, 0, "12 directories"}, {13, 1, 0, 0, "< 13 directories >"},
        {14, 1, 1, 0, "( 14 directories )"}, {15, 0, 0, 1, "[ 15 directories ]"}, {16, 0, 1, 1, "( 16 directories )"},
    };
    for (const Case& c : cases) {
        drive.ulDirs = c.dirs;
        drive.fCountStopped = c.stopped;
        drive.fRoundBrackets = c.round;
        b.ini->afDriveDirCount[3] = c.bracket;
        UpdateDirData(b.pane.get(), &drive);
        EXPECT_EQ(Shown(), c.text) << c.dirs;
    }
}

TEST_F(CountFixture, UpdateDirDataLeavesTheFieldAlone) {
    drive.ulDirs = 5;
    UpdateDirData(b.pane.get(), &drive);
    // This text is the marker for the rest of the test: each later call has one reason to be
    // ignored and must leave it standing.
    EXPECT_EQ(Shown(), "5 directories");
    drive.ulDirs = 0;  // no count yet
    UpdateDirData(b.pane.get(), &drive);
    EXPECT_EQ(Shown(), "5 directories");
    drive.ulDirs = 6;
    b.pane->hwndDir = 0x4711;  // not the active directory window
    UpdateDirData(b.pane.get(), &drive);
    EXPECT_EQ(Shown(), "5 directories");
    // Restored so that the drive number alone stops the next call.
    b.pane->hwndDir = b.dirWindow;
    drive.ulDrive = 27;  // past the drive table
    UpdateDirData(b.pane.get(), &drive);
    EXPECT_EQ(Shown(), "5 directories");
    // Null arguments must simply return; getting past these two calls is the whole check.
    UpdateDirData(nullptr, &drive);
    UpdateDirData(b.pane.get(), nullptr);
}
