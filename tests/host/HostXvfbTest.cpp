// End to end under a real X server: tarnhost --dir over a folder of the
// test's, driven with xdotool: a filter typed into the filter dialog, the
// dialog closed by its close button, and the about box opened from the
// system menu; what the program shows is read from its screenshots and its
// probe.
#include "tests/os2/pm/demo/XvfbSession.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <signal.h>

namespace {

using namespace xvfbtest;
namespace fs = std::filesystem;

struct Image {
    cairo_surface_t* s = nullptr;
    explicit Image(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
    uint32_t at(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *reinterpret_cast<const uint32_t*>(d + size_t(y) * cairo_image_surface_get_stride(s) + size_t(x) * 4) & 0xFFFFFF;
    }
};

// Where the glyph shows in the shot (its top-left corner), or {-1, -1}.
std::pair<int, int> Find(const Image& shot, const Image& glyph) {
    for (int y = 0; y + glyph.h() <= shot.h(); ++y)
        for (int x = 0; x + glyph.w() <= shot.w(); ++x) {
            bool same = true;
            for (int gy = 0; same && gy < glyph.h(); ++gy)
                for (int gx = 0; same && gx < glyph.w(); ++gx) same = shot.at(x + gx, y + gy) == glyph.at(gx, gy);
            if (same) return {x, y};
        }
    return {-1, -1};
}

struct Host {
    std::string dir, shot, out;
    pid_t pid = -1;
    // The program writes its shots under a temporary name and renames them.
    bool WaitForShot() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(shot) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(shot);
    }
    // A fresh screenshot from the running program.
    bool Shot() {
        fs::remove(shot);
        kill(pid, SIGUSR1);
        return WaitForShot();
    }
    // Takes shots until one shows what `shows` looks for (20 seconds at most).
    template <class F> bool WaitFor(F shows) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (!Shot()) return false;
            Image s(shot);
            if (s.ok() && shows(s)) return true;
        }
        return false;
    }
};

}  // namespace

TEST(HostXvfb, FilterCloseButtonAndAboutBoxOnARealDisplay) {
    char templ[] = "/tmp/tarnhost_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    Host h{templ, std::string(templ) + "/shot.png", std::string(templ) + "/host.out"};
    fs::create_directories(h.dir + "/tree/alpha");
    fs::create_directories(h.dir + "/config");
    for (const char* f : {"/tree/one.txt", "/tree/two.dat", "/tree/three.TXT", "/tree/alpha/inner.txt"})
        std::ofstream(h.dir + f) << "content";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string supp = h.dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "HOME=" + h.dir, "TW_CONFIG_DIR=" + h.dir + "/config",
                                    "TW_LOG_DIR=" + h.dir, "TW_HOME_DIR=" + h.dir, "SDL_AUDIODRIVER=dummy",
                                    "LSAN_OPTIONS=suppressions=" + supp};
    h.pid = Spawn({TARNHOST_PATH, "--dir", h.dir + "/tree", "--other", h.dir, "--probe", "--screenshot", h.shot}, env, h.out);
    ASSERT_GT(h.pid, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell/2", "windowfocus", "--sync"}, xenv), 0);
    ASSERT_TRUE(h.WaitForShot());  // the program is up and idle
    Image glyph(std::string(TW_SOURCE_DIR) + "/host/res/close18.png");
    ASSERT_TRUE(glyph.ok());
    uint32_t treeWhite = 0;
    {
        Image first(h.shot);
        ASSERT_TRUE(first.ok());
        treeWhite = first.at(60, 255);  // inside the first pane's tree
    }
    auto key = [&](std::vector<std::string> keys) {
        std::vector<std::string> args = {"xdotool", "key"};
        args.insert(args.end(), keys.begin(), keys.end());
        EXPECT_EQ(RunTool(args, xenv), 0);
    };
    auto click = [&](int x, int y) {
        // The program's window fills the screen from its top left (no window manager).
        EXPECT_EQ(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, xenv), 0);
    };
    auto menuOpen = [&](const Image& s) { return s.at(60, 255) != treeWhite; };  // the pull-down covers the tree
    auto dialogUp = [&](const Image& s) { return Find(s, glyph).first >= 0; };
    auto dialogGone = [&](const Image& s) { return Find(s, glyph).first < 0; };

    // File > Filter: *.TXT.
    key({"alt+f"});
    ASSERT_TRUE(h.WaitFor(menuOpen)) << "the File menu did not open";
    key({"r"});
    ASSERT_TRUE(h.WaitFor(dialogUp)) << "no filter dialog";
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "*.TXT"}, xenv), 0);
    key({"Return"});
    ASSERT_TRUE(h.WaitFor(dialogGone));

    // The dialog again, closed with the close button at the end of its title bar.
    key({"alt+f"});
    ASSERT_TRUE(h.WaitFor(menuOpen));
    key({"r"});
    ASSERT_TRUE(h.WaitFor(dialogUp));
    std::pair<int, int> at;
    {
        Image shot(h.shot);
        at = Find(shot, glyph);
    }
    click(at.first + 9, at.second + 9);
    ASSERT_TRUE(h.WaitFor(dialogGone)) << "the close button did not close the dialog";

    // The system menu's About: the button at the main frame's top left, then
    // Up to the last item.
    click(54, 182);
    ASSERT_TRUE(h.WaitFor([&](const Image& s) { return s.at(60, 215) != treeWhite; })) << "no system menu";
    key({"Up"});
    key({"Return"});
    ASSERT_TRUE(h.WaitFor([&](const Image& s) { return s.at(600, 420) != 0xFFFFFF; })) << "no about window";
    fs::copy_file(h.shot, h.dir + "/final.png");

    kill(h.pid, SIGTERM);
    int rc = WaitFor(h.pid, std::chrono::seconds(30));
    if (rc < 0) {
        kill(h.pid, SIGKILL);
        waitpid(h.pid, nullptr, 0);
    }
    EXPECT_EQ(rc, 0) << ReadFile(h.out + ".err");
    std::string out = ReadFile(h.out);
    size_t last = out.rfind("Message line:");  // the probe when the program ended
    ASSERT_NE(last, std::string::npos) << out;
    std::string final = out.substr(last);
    EXPECT_NE(final.find("Filter 1: *.TXT\n"), std::string::npos) << final;
    EXPECT_NE(final.find("File: one.txt|"), std::string::npos) << final;
    EXPECT_NE(final.find("File: three.TXT|"), std::string::npos) << final;
    EXPECT_EQ(final.find("File: two.dat|"), std::string::npos) << final;
    EXPECT_NE(final.find("About: open"), std::string::npos) << final;
    if (!::testing::Test::HasFailure()) fs::remove_all(h.dir);
}
