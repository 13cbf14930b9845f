// The Clipboard view on a real X server: text that another program (xclip)
// puts on the X clipboard is what F9 (ShowClipbrd) shows in the view, and
// the view follows when the X clipboard changes; Ctrl+F9 closes it and
// Alt+F4 ends the editor and the program cleanly.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include "tests/os2/pm/demo/XvfbSession.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace xvfbtest;

std::vector<uint32_t> Grab(Display* dpy, int* width, int* height) {
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr{};
    XGetWindowAttributes(dpy, root, &attr);
    XImage* img = XGetImage(dpy, root, 0, 0, unsigned(attr.width), unsigned(attr.height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!img) return pixels;
    *width = attr.width;
    *height = attr.height;
    pixels.resize(size_t(attr.width) * size_t(attr.height));
    for (int y = 0; y < attr.height; ++y)
        for (int x = 0; x < attr.width; ++x) pixels[size_t(y) * size_t(attr.width) + size_t(x)] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return pixels;
}

// The screen once it stays the same for two reads and differs from
// `unlike` (when given); empty at the time limit.
std::vector<uint32_t> Settled(Display* dpy, const std::vector<uint32_t>* unlike, int* w, int* h) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<uint32_t> last;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint32_t> now = Grab(dpy, w, h);
        if (!now.empty() && now == last && (!unlike || now != *unlike)) return now;
        last = std::move(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// With QP_XVFB_SHOT set, the screen goes to that PNG file for a look.
void KeepShot(const std::vector<uint32_t>& pixels, int w, int h) {
    const char* path = std::getenv("QP_XVFB_SHOT");
    if (!path || pixels.empty()) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y)
        std::memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(w)], size_t(w) * 4);
    cairo_surface_mark_dirty(img);
    cairo_surface_write_to_png(img, path);
    cairo_surface_destroy(img);
}

size_t Dark(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
    return n;
}

struct Child {
    pid_t pid = -1;
    void End() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            WaitFor(pid, std::chrono::seconds(10));
        }
        pid = -1;
    }
    ~Child() { End(); }
};

TEST(ViewsXvfb, XclipTextShowsInTheClipboardViewAndFollowsTheXClipboard) {
    if (!HaveProgram("xclip")) {
        if (std::getenv("TW_REQUIRE_PEERS")) FAIL() << "xclip is missing";
        GTEST_SKIP() << "xclip is not installed";
    }
    char dirTemplate[] = "/tmp/qp_views_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string file = dir + "/a.txt";
    std::ofstream(file, std::ios::binary) << "the edited file\r\n";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    const std::string out = dir + "/host.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    const std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    const std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + dir + "/home",
                                          "TW_LOG_DIR=" + dir + "/log", "LSAN_OPTIONS=suppressions=" + supp,
                                          "SDL_AUDIODRIVER=dummy"};
    // Another program owns the X clipboard before the editor starts.
    const std::string clip = dir + "/clip.txt";
    std::ofstream(clip, std::ios::binary) << "CLIPPED BY XCLIP\nsecond clipped line\n";
    Child xclip{Spawn({"xclip", "-quiet", "-i", "-selection", "clipboard", clip}, xenv, dir + "/xclip.out")};
    ASSERT_GT(xclip.pid, 0);
    ASSERT_TRUE(Eventually([&] { return XclipOutput(xenv, dir + "/o.txt") == "CLIPPED BY XCLIP\nsecond clipped line\n"; }));

    Child host{Spawn({TARNHOST_PATH, file}, env, out)};
    ASSERT_GT(host.pid, 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> before = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(before.empty());

    // F9 opens the view below the editor window with the X clipboard's text.
    EXPECT_EQ(RunTool({"xdotool", "key", "F9"}, xenv), 0);
    std::vector<uint32_t> shown = Settled(dpy, &before, &w, &h);
    ASSERT_FALSE(shown.empty()) << "F9 changed nothing on the screen";
    EXPECT_GT(Dark(shown), Dark(before) + 300) << "the view draws the clipboard's two lines";
    KeepShot(shown, w, h);
    // F9 again moves the focus into the view, and once more back out.
    EXPECT_EQ(RunTool({"xdotool", "key", "F9"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Clipboard Text"}, xenv), 0)
        << "the view became the active window";

    // The X clipboard changes; the next F9 (back to the editor window)
    // refills the view with the new text.
    xclip.End();
    std::ofstream(clip, std::ios::binary) << "x\n";
    xclip.pid = Spawn({"xclip", "-quiet", "-i", "-selection", "clipboard", clip}, xenv, dir + "/xclip2.out");
    ASSERT_TRUE(Eventually([&] { return XclipOutput(xenv, dir + "/o2.txt") == "x\n"; }));
    std::vector<uint32_t> focused = Settled(dpy, nullptr, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "F9"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Quillpad"}, xenv), 0);
    std::vector<uint32_t> renewed = Settled(dpy, &focused, &w, &h);
    ASSERT_FALSE(renewed.empty());
    EXPECT_LT(Dark(renewed) + 300, Dark(shown)) << "the longer text is gone from the view";

    // Ctrl+F9 closes the view; Alt+F4 ends the editor, then the program.
    EXPECT_EQ(RunTool({"xdotool", "key", "ctrl+F9"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    const int rc = WaitFor(host.pid, std::chrono::seconds(60));
    if (rc >= 0) host.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_EQ(ReadFile(file), "the edited file\r\n");
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
