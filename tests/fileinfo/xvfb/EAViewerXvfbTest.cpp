// End to end under a real X server: tarnhost --ea on a file of the test's
// with real xattrs; xdotool edits the selected ".SUBJECT" (Edit, typing,
// Update, Save) and getfattr shows the new value. The screenshots show the
// viewer and its Update button in edit mode.
#include "tests/os2/pm/demo/XvfbSession.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <thread>

namespace {

using namespace xvfbtest;
namespace fs = std::filesystem;

// Collects standard output only. A failed popen gives "", which a comparison with "ok\n" catches.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The stored attribute as "0x..." text, or "" when getfattr finds none, so it can be polled while
// the viewer is still saving.
std::string Stored(const std::string& path, const std::string& name) {
    std::string out = Shell("getfattr -e hex -n 'user.os2ea." + name + "' '" + path + "' 2>/dev/null");
    size_t eq = out.find("=0x");
    return eq == std::string::npos ? "" : out.substr(eq + 1, out.find('\n', eq) - eq - 1);
}

// Owns one cairo surface and releases it at the end of its scope. Loading an unreadable file
// yields a surface in an error state and not a null pointer, so ok() tells whether there is a
// picture.
struct Shot {
    cairo_surface_t* s = nullptr;
    explicit Shot(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Shot() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    // Pixels of the colour (0xRRGGBB) in the shot.
    int Count(uint32_t rgb) const {
        int n = 0, w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        // Rows are found by the stride, which may be larger than the width times four. The top
        // byte of a pixel is masked off since it holds no colour.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += (*reinterpret_cast<const uint32_t*>(d + size_t(y) * cairo_image_surface_get_stride(s) + size_t(x) * 4) &
                      0xFFFFFF) == rgb;
        return n;
    }
};

// Polls every 25 ms and asks once more after the time is up. The limit is looked at between calls,
// so a condition that itself waits, such as taking a shot, can run past it.
template <class F> bool WaitFor(F done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

}  // namespace

TEST(EAViewerXvfb, TheSubjectIsEditedAndSavedFromTheKeyboard) {
    // mkdtemp fills in the name in place, so this must be a writable array, and dir is copied from
    // it afterwards.
    char templ[] = "/tmp/tw_eaviewer_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    std::string dir = templ, file = dir + "/notes.txt", shot = dir + "/shot.png";
    std::ofstream(file) << "data\n";
    // BIN is the control value: nothing edits it, and it must come out unchanged. The "ok" appears
    // only if both commands succeeded.
    ASSERT_EQ(Shell("setfattr -n user.os2ea..SUBJECT -v 0x00fdff050048656c6c6f '" + file + "' && setfattr -n user.os2ea.BIN -v "
                    "0x00feff0400deadbeef '" + file + "' && echo ok"),
              "ok\n");
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    // Settings, logs and home all point into the test's folder, away from the user's own.
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "HOME=" + dir, "TW_CONFIG_DIR=" + dir,
                                    "TW_LOG_DIR=" + dir, "TW_HOME_DIR=" + dir, "SDL_AUDIODRIVER=dummy",
                                    "LSAN_OPTIONS=suppressions=" + supp};
    pid_t pid = Spawn({TARNHOST_PATH, "--dir", dir, "--ea", file, "--screenshot", shot}, env, dir + "/host.out");
    ASSERT_GT(pid, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    // The search waits for the window to appear. It must have the focus before keys are sent, as
    // xdotool types into the focused window.
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "EA View", "windowfocus", "--sync"}, xenv), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(shot); }));  // up and idle, the viewer open on ".SUBJECT"
    auto takeShot = [&] {
        // The old picture goes first, so that a file under this name means the signal has been
        // answered.
        fs::remove(shot);
        kill(pid, SIGUSR1);
        return WaitFor([&] { return fs::exists(shot); });
    };
    auto key = [&](std::vector<std::string> keys) {
        std::vector<std::string> args = {"xdotool", "key", "--delay", "30"};
        args.insert(args.end(), keys.begin(), keys.end());
        EXPECT_EQ(RunTool(args, xenv), 0);
    };
    // The colour serves as the sign of edit mode: no such pixel before Alt+E, more than 200 during
    // it, none after Alt+U.
    constexpr uint32_t kUpdateGreen = 0x008000;
    {
        ASSERT_TRUE(takeShot());
        Shot first(shot);
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(first.Count(kUpdateGreen), 0);
    }
    key({"alt+e"});  // Edit: the button turns into a green Update
    ASSERT_TRUE(WaitFor([&] { return takeShot() && Shot(shot).Count(kUpdateGreen) > 200; })) << "no edit mode";
    // BackSpace deletes to the left of the caret, so End comes first. There is one BackSpace per
    // letter of the old subject; another starting value needs another number.
    key({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "30", "Budget"}, xenv), 0);
    key({"alt+u"});
    ASSERT_TRUE(WaitFor([&] { return takeShot() && Shot(shot).Count(kUpdateGreen) == 0; })) << "Update did not end edit mode";
    key({"alt+s"});
    // The save happens in the other process, so its result is waited for and not read at once.
    EXPECT_TRUE(WaitFor([&] { return Stored(file, ".SUBJECT") == "0x00fdff0600427564676574"; })) << Stored(file, ".SUBJECT");
    EXPECT_EQ(Stored(file, "BIN"), "0x00feff0400deadbeef");
    // The viewer must end by itself with code 0. Under LeakSanitizer a leak that is not suppressed
    // would also give another code.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir + "/host.out.err");
    fs::remove_all(dir);
}
