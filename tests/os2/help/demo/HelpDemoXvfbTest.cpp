// End to end: F1 in the help demo under Xvfb opens the help window on the
// panel the help table names for the demo's client.
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/support/MissingPeer.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <cstdio>

namespace {

using namespace xvfbtest;


// Runs the demo as its own process on a private X server, presses F1 through xdotool, and judges
// the run by its exit code, its printed output and the screenshot it leaves.
TEST(HelpDemo, F1OpensTheHelpWindowUnderXvfb) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) TW_SKIP_WITHOUT_PEER() << "Xvfb or xdotool is not installed";
    char dirTemplate[] = "/tmp/help_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate, shot = dir + "/shot.png", out = dir + "/demo.out", supp = dir + "/lsan.supp";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_DEMO_SHOT=" + shot, "TW_DEMO_HELP_EXIT=1",
                                    "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({HELP_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    // The search waits until the window exists and then focuses it. This must come before the key
    // press, which goes to whichever window has the focus.
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Help Demo", "windowfocus", "--sync"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "F1"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    // A negative result means the demo did not end in time, so it is killed and reaped to leave no
    // process behind.
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_NE(ReadFile(out).find("help panel: 10"), std::string::npos) << ReadFile(out) << ReadFile(out + ".err");
    // The demo writes the screenshot after its message loop has ended, so the file can only be
    // read once the process is gone.
    cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img), stride = cairo_image_surface_get_stride(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int link = 0;
    // Counts pixels of the exact link colour; the mask drops the unused or alpha byte at the top
    // of each 32-bit pixel.
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px)
            if ((*reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(px) * 4) & 0xFFFFFF) == 0x0000C0) ++link;
    EXPECT_GT(link, 20) << "the help window draws the panel's link";
    cairo_surface_destroy(img);
    for (const std::string& f : {shot, out, out + ".err", supp}) std::remove(f.c_str());
    rmdir(dir.c_str());
}

// With its help window open, one SIGTERM ends the program, not just the
// window that happens to be active.
TEST(HelpDemo, OneSigtermEndsItWithTheHelpWindowOpen) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) TW_SKIP_WITHOUT_PEER() << "Xvfb or xdotool is not installed";
    DemoUnderXvfb demo;
    ASSERT_TRUE(demo.Start(HELP_DEMO_PATH, "Help Demo")) << demo.Why();
    EXPECT_EQ(demo.Keys({"F1"}), 0);
    // Waiting for this line makes sure the help window is showing before the signal is sent.
    EXPECT_TRUE(demo.WaitForLine("help panel: 10")) << demo.Printed() << demo.Errors();
    kill(demo.Pid(), SIGTERM);
    // Exit code 0 requires the program to leave through its normal shutdown.
    EXPECT_EQ(demo.Wait(std::chrono::seconds(20)), 0) << "one SIGTERM must end it\n" << demo.Errors();
}

}  // namespace
