// End to end: the demo program in a real X server (Xvfb on a display it
// picks itself), typed into with xdotool, closed with Alt+F4, and its
// screenshot checked for the typed text.
#include "XvfbSession.h"
#include <cairo.h>
#include <gtest/gtest.h>

namespace {

using namespace xvfbtest;

TEST(PmDemo, TypedTextShowsUnderXvfbAndTheProgramEndsCleanly) {
    char dirTemplate[] = "/tmp/pm_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string shot = dir + "/shot.png", out = dir + "/demo.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_DEMO_SHOT=" + shot,
                                    "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({PM_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "PM Demo", "windowfocus", "--sync"}, xenv), 0);
    // X delivers events in order: the close comes after the typed keys.
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "hello"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_NE(ReadFile(out).find("typed: hello"), std::string::npos) << ReadFile(out);
    cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img), stride = cairo_image_surface_get_stride(img);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int red = 0;
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
            uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(px) * 4) & 0xFFFFFF;
            if (v == 0xFF0000) ++red;  // the typed line is drawn in red
        }
    EXPECT_GT(red, 40);
    cairo_surface_destroy(img);
    std::remove(shot.c_str());
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    std::remove(supp.c_str());
    rmdir(dir.c_str());
}

}  // namespace
