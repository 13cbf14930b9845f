// End to end: the demo program in a real X server (Xvfb on a display it
// picks itself), typed into with xdotool, closed with Alt+F4, and its
// screenshot checked for the typed text.
#include "XvfbSession.h"
#include "MissingPeer.h"
#include "WaitUntil.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <memory>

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

// The demo under an X server of its own, with its output in a folder of
// its own; ended with SIGKILL if a test leaves it running.
class PmDemoUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        char dirTemplate[] = "/tmp/pm_demo_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        out_ = dir_ + "/demo.out";
        supp_ = dir_ + "/lsan.supp";
        x_ = std::make_unique<Xvfb>();
        if (x_->display.empty()) TW_SKIP_WITHOUT_PEER() << "Xvfb did not start";
        WriteLsanSuppressions(supp_);
        xenv_ = {"DISPLAY=" + x_->display};
        demo_ = Spawn({PM_DEMO_PATH}, {"DISPLAY=" + x_->display, "TW_DISPLAY=sdl", "LSAN_OPTIONS=suppressions=" + supp_,
                                       "SDL_AUDIODRIVER=dummy"}, out_);
        ASSERT_GT(demo_, 0);
        ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "PM Demo", "windowfocus", "--sync"}, xenv_), 0);
    }
    void TearDown() override {
        if (demo_ > 0 && WaitFor(demo_, std::chrono::seconds(1)) < 0) { kill(demo_, SIGKILL); waitpid(demo_, nullptr, 0); }
        x_.reset();
        for (const std::string& f : {out_, out_ + ".err", supp_}) std::remove(f.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    // How often the demo printed `line` (a whole line).
    int Printed(const std::string& line) {
        std::string text = "\n" + ReadFile(out_);
        int n = 0;
        for (size_t at = text.find("\n" + line + "\n"); at != std::string::npos; at = text.find("\n" + line + "\n", at + 1)) ++n;
        return n;
    }
    bool WaitForLine(const std::string& line, int times = 1) {
        return twtest::WaitUntil([&] { return Printed(line) >= times; }, std::chrono::seconds(30));
    }
    int Keys(const std::string& keys) { return RunTool({"xdotool", "key", keys}, xenv_); }
    // Waits for the demo's end: its exit status, -1 when it still runs.
    int Ended(std::chrono::seconds limit) {
        int rc = WaitFor(demo_, limit);
        if (rc >= 0) demo_ = -1;
        return rc;
    }

    std::string dir_, out_, supp_;
    std::unique_ptr<Xvfb> x_;
    std::vector<std::string> xenv_;
    pid_t demo_ = -1;
};

// The accelerator the File menu shows opens the message box.
TEST_F(PmDemoUnderXvfb, CtrlMOpensTheMessageBox) {
    EXPECT_EQ(Keys("ctrl+m"), 0);
    ASSERT_TRUE(WaitForLine("message box: shown")) << ReadFile(out_);
    EXPECT_EQ(Keys("Return"), 0);
    ASSERT_TRUE(WaitForLine("message box: closed")) << ReadFile(out_);
    EXPECT_EQ(Keys("alt+F4"), 0);
    EXPECT_EQ(Ended(std::chrono::seconds(30)), 0) << ReadFile(out_ + ".err");
}

// Minimized, the frame is reached and restored through the window list;
// minimized again, one SIGTERM ends the program.
TEST_F(PmDemoUnderXvfb, AMinimizedFrameComesBackFromTheWindowListAndOneSigtermEndsIt) {
    EXPECT_EQ(Keys("alt+F9"), 0);
    ASSERT_TRUE(WaitForLine("frame: minimized")) << ReadFile(out_);
    EXPECT_EQ(Keys("ctrl+Escape"), 0);
    EXPECT_EQ(Keys("Return"), 0);
    ASSERT_TRUE(WaitForLine("frame: restored")) << ReadFile(out_);
    EXPECT_EQ(Keys("alt+F9"), 0);
    ASSERT_TRUE(WaitForLine("frame: minimized", 2)) << ReadFile(out_);
    ASSERT_EQ(kill(demo_, SIGTERM), 0);
    EXPECT_EQ(Ended(std::chrono::seconds(20)), 0) << "one SIGTERM must end it\n" << ReadFile(out_ + ".err");
    EXPECT_EQ(Printed("typed: "), 1) << "it ends through its own loop";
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
