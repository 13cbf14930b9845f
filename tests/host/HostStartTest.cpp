// The stand-in program starts, loads TARNCORE as a module, hands it its
// blocks and shows a posted error on its message line.
#include "tests/os2/fs/Locales.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Each test runs the program as a child process and judges it from outside: exit status, captured
// output, log file or the pixels of a screenshot. RunHost builds the child's environment, sends
// its output to files, waits for it to end and returns the lot as a HostRun. HostFixture supplies
// the temporary folder that serves the child as home and log folder, so one test's files do not
// reach another. Tests that need more prepare folders, locale or configuration there before they
// call RunHost.
extern char** environ;

namespace {

// status is the raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS. It stays -1
// when the program could not be spawned, which on Linux is not an exited status and gives 255 as
// exit code, so a failed spawn cannot pass for success.
struct HostRun { int status = -1; std::string out, err; };

// A file that is missing or empty gives an empty string, so the searches for expected text then
// fail and no separate error is needed.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs tarnhost headless, or with the display the given variables choose;
// `extra` variables replace the test's own of the same name, and the test's
// LC_ALL and LC_TIME are left out so that LANG in `extra` decides.
HostRun RunHost(const std::vector<std::string>& args, const std::string& dir,
                const std::vector<std::string>& extra = {}) {
    std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
    std::vector<std::string> env = {"TW_LOG_DIR=" + dir, "TW_HOME_DIR=" + dir, "HOME=" + dir};
    bool display = false;
    // Headless is the default only while the caller names no display: with "TW_DISPLAY=sdl" in
    // extra, the headless entry is not added and cannot compete with it.
    for (auto& x : extra) display |= x.rfind("TW_DISPLAY=", 0) == 0;
    if (!display) env.push_back("TW_DISPLAY=headless");
    env.insert(env.end(), extra.begin(), extra.end());
    for (char** e = environ; *e; ++e) {
        // The name keeps its '=', so that "LANG=" in extra replaces LANG but leaves LANGUAGE
        // alone.
        std::string name = std::string(*e).substr(0, std::string(*e).find('=') + 1);
        bool replaced = false;
        for (auto& x : extra) replaced |= x.rfind(name, 0) == 0;
        // strncmp gives non-zero for a difference, so this passes on what is neither TW_ nor HOME.
        // The caller's own settings and display would otherwise leak into the child and make
        // results depend on who runs the tests.
        if (std::strncmp(*e, "TW_", 3) && std::strncmp(*e, "HOME=", 5) && !replaced && name != "LC_ALL=" &&
            name != "LC_TIME=" && name != "DISPLAY=" && name != "WAYLAND_DISPLAY=")
            env.push_back(*e);
    }
    // argv and envp hold bare pointers into args and env, so neither vector may change from here
    // until the spawn. Both arrays must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(TARNHOST_PATH)}, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Files take any amount of output while the parent waits; a pipe read only after waitpid could
    // fill and block both sides. O_TRUNC lets a second run in the same folder start with empty
    // output.
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    HostRun run;
    // The wait has no time limit, so the arguments must make the program end by itself, as --exit
    // does.
    if (posix_spawn(&pid, TARNHOST_PATH, &fa, nullptr, argv.data(), envp.data()) == 0) waitpid(pid, &run.status, 0);
    posix_spawn_file_actions_destroy(&fa);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

// Pixels of one colour (0xRRGGBB) in a PNG; -1 when it cannot be read.
long CountPixels(const std::string& png, uint32_t colour) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    // Cairo returns an error surface rather than null for an unreadable file, and that surface is
    // still released with destroy.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return -1;
    }
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    // Rows are stepped by the stride, which may be larger than w * 4. The mask in the loop drops
    // the top byte, so alpha does not affect the match.
    const int stride = cairo_image_surface_get_stride(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((*reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4) & 0xFFFFFF) == colour) ++n;
    cairo_surface_destroy(img);
    return n;
}

struct HostFixture : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the template has to be a writable string.
        std::string templ = (std::filesystem::temp_directory_path() / "tarnhost-XXXXXX").string();
        dir = mkdtemp(templ.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Read(const char* name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(HostFixture, PostedErrorIsRedOnTheMessageLineAndLogged) {
    std::string shot = dir + "/desktop.png";
    HostRun run = RunHost({"--post-error", "Drive E: is not ready", "--probe", "--screenshot", shot, "--exit"}, dir);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // One search spans both lines, which ties the colour to this very message. The screenshot
    // below is searched for the same C04040.
    EXPECT_NE(run.out.find("Message line: Drive E: is not ready\nMessage line colour: C04040"), std::string::npos)
        << run.out;
    EXPECT_NE(Read("tw_msg.log").find(" - Drive E: is not ready"), std::string::npos);
    // The screenshot shows the desktop with the message line in the error colour.
    EXPECT_GT(CountPixels(shot, 0xC04040), 2000) << "no red message line in " << shot;
}

TEST_F(HostFixture, InformationLeavesNoErrorColourInTheScreenshot) {
    std::string shot = dir + "/desktop.png";
    HostRun run = RunHost({"--post-info", "Copied 12 files", "--screenshot", shot, "--exit"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // An unreadable screenshot gives -1 and fails here, so it is not mistaken for one without red.
    EXPECT_EQ(CountPixels(shot, 0xC04040), 0);
    EXPECT_GT(CountPixels(shot, 0xCCCCCC), 2000);
}

TEST_F(HostFixture, AScreenshotThatCannotBeWrittenEndsWithAnError) {
    // The parent folders do not exist, so the file cannot be created.
    HostRun run = RunHost({"--screenshot", dir + "/missing/folder/shot.png", "--exit"}, dir);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_NE(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.err.find("the screenshot could not be written"), std::string::npos) << run.err;
}

// A window asked for where no X server answers: the program says that it runs
// headless instead of running on in silence, and still works.
TEST_F(HostFixture, AWindowThatCannotBeOpenedIsReportedAndTheDesktopRunsHeadless) {
    // SDL and the libraries it tries keep a few allocations to the end: not ours.
    std::ofstream(dir + "/lsan.supp") << "leak:libSDL2\nleak:libdbus\nleak:libX11\nleak:libxcb\n";
    // Nothing is expected to answer at display 65000. RunHost also drops the inherited
    // WAYLAND_DISPLAY, which could otherwise offer a working display.
    HostRun run = RunHost({"--post-info", "Copied 12 files", "--probe", "--exit"}, dir,
                          {"TW_DISPLAY=sdl", "DISPLAY=:65000", "SDL_AUDIODRIVER=dummy",
                           "LSAN_OPTIONS=suppressions=" + dir + "/lsan.supp"});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_NE(run.err.find("running headless"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Message line: Copied 12 files"), std::string::npos) << run.out;
}

TEST_F(HostFixture, InformationTakesTheLineInItsDefaultColours) {
    HostRun run = RunHost({"--post-info", "Copied 12 files", "--probe", "--exit"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("Message line: Copied 12 files\nMessage line colour: CCCCCC"), std::string::npos) << run.out;
}

TEST_F(HostFixture, NothingPostedLeavesTheLineEmpty) {
    HostRun run = RunHost({"--probe", "--exit"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // The line break straight after the space shows that the text is empty; any message would
    // stand between them.
    EXPECT_NE(run.out.find("Message line: \n"), std::string::npos) << run.out;
}

TEST_F(HostFixture, UnknownOptionIsRefusedWithUsage) {
    HostRun run = RunHost({"--frobnicate"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
}

TEST_F(HostFixture, GermanLocaleGivesGermanSizesDatesAndTimes) {
    std::string locales = twtest::LocaleDir("de_DE");
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make de_DE (package locales)";
    std::filesystem::create_directories(dir + "/files");
    std::ofstream(dir + "/files/bericht.txt") << std::string(1234567, 'x');
    struct tm t {};
    // Years count from 1900 and months from 0, so 96, 6 and 4 mean 4 July 1996. With tm_isdst at
    // -1, mktime works out summer time itself.
    t.tm_year = 96, t.tm_mon = 6, t.tm_mday = 4, t.tm_hour = 13, t.tm_min = 5, t.tm_isdst = -1;
    time_t when = mktime(&t);
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    // The time is set after the file is written and closed, since a later write would replace it.
    utimes((dir + "/files/bericht.txt").c_str(), tv);
    HostRun run = RunHost({"--dir", dir + "/files", "--probe", "--exit"}, dir,
                          {"LOCPATH=" + locales, "LANG=de_DE.UTF-8", "TW_CONFIG_DIR=" + dir + "/config"});
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("File: bericht.txt|1.234.567|4.7.1996|13:05|"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Status: 1 files - 1.234.567 bytes"), std::string::npos) << run.out;
}

TEST_F(HostFixture, FilterAndFoldersFromTheCommandLine) {
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/b");
    for (const char* f : {"/a/x.txt", "/a/y.bin", "/b/z.txt"}) std::ofstream(dir + f) << "1";
    // The pattern is in capitals and the file names are in small letters, so x.txt is listed only
    // if case is ignored.
    HostRun run = RunHost({"--dir", dir + "/a", "--other", dir + "/b", "--filter", "*.TXT", "--probe", "--exit"}, dir,
                          {"TW_CONFIG_DIR=" + dir + "/config"});
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("File: x.txt|"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("File: y.bin|"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("File: z.txt|"), std::string::npos) << run.out;  // the filter is the first pane's
    EXPECT_NE(run.out.find("Filter 1: *.TXT"), std::string::npos);
}

TEST_F(HostFixture, AFolderThatIsNotThereIsReportedAndHomeShown) {
    HostRun run = RunHost({"--dir", dir + "/missing", "--probe", "--exit"}, dir, {"TW_CONFIG_DIR=" + dir + "/config"});
    // A missing folder is reported but does not end the run with an error.
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("Not a folder: " + dir + "/missing"), std::string::npos) << run.out;
}

TEST_F(HostFixture, TheFoldersAndFilterOfTheLastRunComeBack) {
    std::filesystem::create_directories(dir + "/kept");
    std::string config = "TW_CONFIG_DIR=" + dir + "/config";
    std::string probe;
    {
        // A run saves its folders and filters when it ends.
        HostRun first = RunHost({"--dir", dir + "/kept", "--filter", "*.LOG", "--probe", "--exit"}, dir, {config});
        EXPECT_EQ(WEXITSTATUS(first.status), 0);
    }
    // No filter is given this time, so *.LOG has to come from the configuration folder both runs
    // share.
    HostRun second = RunHost({"--probe", "--exit"}, dir, {config});
    EXPECT_NE(second.out.find("Filter 1: *.LOG"), std::string::npos) << second.out;
}
