// End to end: the demo program in a real X server (Xvfb on a display it
// picks itself), typed into with xdotool, closed with Alt+F4, and its
// screenshot checked for the typed text.
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/support/MissingPeer.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace xvfbtest;

// Runs the demo as a separate process and judges it from outside, by its exit status, its printed
// lines and, in the first test, the screenshot it leaves. The first and the last test spawn and
// reap the process by hand; those between use a fixture whose DemoUnderXvfb owns server, program
// and folder. Keys go in through xdotool, and where a key depends on a new state, the test first
// waits for the line that reports it.
TEST(PmDemo, TypedTextShowsUnderXvfbAndTheProgramEndsCleanly) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char dirTemplate[] = "/tmp/pm_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string shot = dir + "/shot.png", out = dir + "/demo.out", supp = dir + "/lsan.supp";
    // Written before the spawn, since LSAN_OPTIONS below names this file.
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_DEMO_SHOT=" + shot,
                                    "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({PM_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    // Waits for the window to appear and to take the focus; keys sent earlier would miss it.
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "PM Demo", "windowfocus", "--sync"}, xenv), 0);
    // X delivers events in order: the close comes after the typed keys.
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "hello"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    // A negative result means the time limit passed and the child is still there, so it is killed
    // and reaped. A death by signal comes back as 128 plus its number, for example 139 for signal
    // 11, and needs no reaping.
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_NE(ReadFile(out).find("typed: hello"), std::string::npos) << ReadFile(out);
    cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
    // cairo returns a surface object even when reading fails, so the status tells, not a null
    // pointer.
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img), stride = cairo_image_surface_get_stride(img);
    // The size of the screen that the Xvfb helper asks for.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int red = 0;
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
            // Rows are stride bytes apart, which may be more than 4 * w. The mask drops the top
            // byte: 0xFFFF0000 becomes 0xFF0000.
            uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(px) * 4) & 0xFFFFFF;
            if (v == 0xFF0000) ++red;  // the typed line is drawn in red
        }
    EXPECT_GT(red, 40);
    cairo_surface_destroy(img);
    std::remove(shot.c_str());
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    std::remove(supp.c_str());
    // rmdir takes only an empty folder, so the files go first.
    rmdir(dir.c_str());
}

// gtest builds a new fixture object for each test, so each one gets a server and a program of its
// own. The destructor of demo_ ends what still runs, even after a failed ASSERT.
class PmDemoUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) TW_SKIP_WITHOUT_PEER() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(demo_.Start(PM_DEMO_PATH, "PM Demo")) << demo_.Why();
    }
    DemoUnderXvfb demo_;
};

// The accelerator the File menu shows opens the message box.
TEST_F(PmDemoUnderXvfb, CtrlMOpensTheMessageBox) {
    EXPECT_EQ(demo_.Keys({"ctrl+m"}), 0);
    ASSERT_TRUE(demo_.WaitForLine("message box: shown")) << demo_.Printed();
    EXPECT_EQ(demo_.Keys({"Return"}), 0);
    // Printed once WinMessageBox has returned, so Alt+F4 goes to the frame and not to the box.
    ASSERT_TRUE(demo_.WaitForLine("message box: closed")) << demo_.Printed();
    EXPECT_EQ(demo_.Keys({"alt+F4"}), 0);
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(30)), 0) << demo_.Errors();
}

// Minimized, the frame is reached and restored through the window list;
// minimized again, one SIGTERM ends the program.
TEST_F(PmDemoUnderXvfb, AMinimizedFrameComesBackFromTheWindowListAndOneSigtermEndsIt) {
    EXPECT_EQ(demo_.Keys({"alt+F9"}), 0);
    ASSERT_TRUE(demo_.WaitForLine("frame: minimized")) << demo_.Printed();
    EXPECT_EQ(demo_.Keys({"ctrl+Escape", "Return"}), 0);
    ASSERT_TRUE(demo_.WaitForLine("frame: restored")) << demo_.Printed();
    EXPECT_EQ(demo_.Keys({"alt+F9"}), 0);
    // Asks for two lines because the first "frame: minimized" is still in the output and would
    // satisfy a wait for one at once.
    ASSERT_TRUE(demo_.WaitForLine("frame: minimized", 2)) << demo_.Printed();
    ASSERT_EQ(kill(demo_.Pid(), SIGTERM), 0);
    // A program killed by the signal would give 143 (128 + 15); 0 means it returned from main.
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(20)), 0) << "one SIGTERM must end it\n" << demo_.Errors();
    // Nothing was typed, so the whole line is "typed: " with nothing after it. The demo prints it
    // after its message loop.
    EXPECT_EQ(demo_.Lines("typed: "), 1) << "it ends through its own loop";
}

TEST(PmDemo, HelpPrintsTheUsageAndEnds) {
    char dirTemplate[] = "/tmp/pm_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate, out = dir + "/demo.out";
    pid_t demo = Spawn({PM_DEMO_PATH, "--help"}, {"TW_DISPLAY=headless"}, out);
    ASSERT_GT(demo, 0);
    int rc = WaitFor(demo, std::chrono::seconds(20));
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0);
    EXPECT_NE(ReadFile(out).find("usage: pm_demo"), std::string::npos) << ReadFile(out);
    // Reuses the same output files, which Spawn truncates, so the usage found below comes from
    // this run.
    pid_t wrong = Spawn({PM_DEMO_PATH, "--frobnicate"}, {"TW_DISPLAY=headless"}, out);
    rc = WaitFor(wrong, std::chrono::seconds(20));
    if (rc < 0) { kill(wrong, SIGKILL); waitpid(wrong, nullptr, 0); }
    EXPECT_EQ(rc, 2);
    EXPECT_NE(ReadFile(out + ".err").find("usage: pm_demo"), std::string::npos);
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    rmdir(dir.c_str());
}

}  // namespace
