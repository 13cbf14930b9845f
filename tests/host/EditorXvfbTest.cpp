// End to end: tarnhost opens a file in the editor on a real X server (Xvfb
// on a display it picks itself), xdotool types into it, the screen is read
// back through Xlib, Alt+F4 closes the editor (answering No to its save
// question) and then the program, which ends cleanly; the file is untouched.
#include <cairo.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include "tests/os2/pm/demo/XvfbSession.h"
// Xlib after the test framework: its macros (None, Bool, Status) would
// otherwise reach the framework's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace xvfbtest;

// The root window's pixels (0xRRGGBB per pixel), empty when unreadable.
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

// Waits until the screen stays the same for two reads in a row and is
// not `unlike` (when given); the last read, or empty at the time limit.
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

// Ends the program at the end of the test when an assertion left early.
struct ChildGuard {
    pid_t pid;
    void End() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~ChildGuard() { End(); }
};

// True once `done` holds, polled for up to 30 s.
template <class F> bool Eventually(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

size_t Dark(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
    return n;
}

// tarnhost with one file "a.txt" in a folder of its own, on an Xvfb of
// its own; the display connection, folder and program go at the end.
struct HostOnXvfb {
    Xvfb x;
    std::string dir, file, out, why;
    Display* dpy = nullptr;
    ChildGuard guard{-1};
    std::vector<std::string> xenv;

    bool Start(const std::string& text) {
        char dirTemplate[] = "/tmp/qp_xvfb_XXXXXX";
        if (!mkdtemp(dirTemplate)) return why = "no folder", false;
        dir = dirTemplate;
        file = dir + "/a.txt";
        std::ofstream(file, std::ios::binary) << text;
        if (x.display.empty()) return why = "Xvfb did not start", false;
        dpy = XOpenDisplay(x.display.c_str());
        if (!dpy) return why = "no display connection", false;
        out = dir + "/host.out";
        const std::string supp = dir + "/lsan.supp";
        WriteLsanSuppressions(supp);
        std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + dir + "/home",
                                        "TW_LOG_DIR=" + dir + "/log", "LSAN_OPTIONS=suppressions=" + supp,
                                        "SDL_AUDIODRIVER=dummy"};
        guard.pid = Spawn({TARNHOST_PATH, file}, env, out);
        if (guard.pid <= 0) return why = "tarnhost did not start", false;
        xenv = {"DISPLAY=" + x.display};
        return true;
    }
    ~HostOnXvfb() {
        guard.End();
        if (dpy) XCloseDisplay(dpy);
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

TEST(EditorXvfb, AFileOpensTypedKeysShowAndAltF4EndsEditorAndProgram) {
    HostOnXvfb run;
    ASSERT_TRUE(run.Start("first line\r\nsecond line\r\n")) << run.why;
    Display* dpy = run.dpy;
    const std::string& dir = run.dir;
    const std::string& file = run.file;
    const std::string& out = run.out;
    ChildGuard& guard = run.guard;
    pid_t host = guard.pid;
    const std::vector<std::string>& xenv = run.xenv;
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> before = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "30", "TYPED"}, xenv), 0);
    std::vector<uint32_t> after = Settled(dpy, &before, &w, &h);
    ASSERT_FALSE(after.empty()) << "the typed keys changed nothing on the screen";
    EXPECT_GT(Dark(after), Dark(before)) << "the typed letters are drawn";
    KeepShot(after, w, h);

    // The editor asks about the change; Tab and Enter answer No.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "not saved"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Tab", "Return"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_EQ(ReadFile(file), "first line\r\nsecond line\r\n") << "no file is written";
    EXPECT_FALSE(std::filesystem::exists(dir + "/a.bka")) << "no autosave copy is left behind";
}

// How many pixels differ between two reads of the same size.
size_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The menus from the keyboard: Alt and a mnemonic open a pulldown (with
// its key texts and checks drawn), its items copy to the X clipboard,
// paste what xclip offers and save the file.
TEST(EditorXvfb, AltMnemonicsOpenMenusWhoseItemsCopyPasteAndSave) {
    if (!HaveProgram("xclip")) {
        if (std::getenv("TW_REQUIRE_PEERS")) FAIL() << "xclip is missing";
        GTEST_SKIP() << "xclip is not installed";
    }
    HostOnXvfb run;
    ASSERT_TRUE(run.Start("copy me")) << run.why;
    Display* dpy = run.dpy;
    const std::string& dir = run.dir;
    const std::string& file = run.file;
    const std::string& out = run.out;
    ChildGuard& guard = run.guard;
    pid_t host = guard.pid;
    const std::vector<std::string>& xenv = run.xenv;
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> before = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(before.empty());

    // Blocks > Blocking > All, then Edit > Copy: the X clipboard has the text.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+b"}, xenv), 0);
    std::vector<uint32_t> blocks = Settled(dpy, &before, &w, &h);
    ASSERT_FALSE(blocks.empty()) << "Alt+B opened nothing";
    EXPECT_GT(Changed(before, blocks), 20000u) << "a pulldown is drawn";
    EXPECT_EQ(RunTool({"xdotool", "key", "k"}, xenv), 0);
    std::vector<uint32_t> blocking = Settled(dpy, &blocks, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "a"}, xenv), 0);
    std::vector<uint32_t> blocked = Settled(dpy, &blocking, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+e"}, xenv), 0);
    std::vector<uint32_t> pulldown = Settled(dpy, &blocked, &w, &h);
    ASSERT_FALSE(pulldown.empty()) << "Alt+E opened nothing";
    KeepShot(pulldown, w, h);
    EXPECT_EQ(RunTool({"xdotool", "key", "c"}, xenv), 0);
    const std::string clip = dir + "/clip.out";
    EXPECT_TRUE(Eventually([&] { return XclipOutput(xenv, clip) == "copy me"; })) << XclipOutput(xenv, clip);

    // Edit > Paste at the end of the text (the block cleared first), File > Save.
    EXPECT_EQ(RunTool({"xdotool", "key", "ctrl+backslash", "ctrl+End"}, xenv), 0);
    std::vector<uint32_t> ready = Settled(dpy, nullptr, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+e"}, xenv), 0);
    std::vector<uint32_t> second = Settled(dpy, &ready, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "p"}, xenv), 0);
    Settled(dpy, &second, &w, &h);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+f"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "s"}, xenv), 0);
    EXPECT_TRUE(Eventually([&] { return ReadFile(file) == "copy mecopy me"; })) << ReadFile(file);

    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
}

// The default keys under a real X server: Ctrl+C turns column blocking on,
// Shift and the arrows mark two columns of two lines, Shift+Delete cuts them
// to the desktop's clipboard (xclip reads them), Shift+Insert pastes them at
// the line ends, a macro recorded with Ctrl+Alt+R replays with Ctrl+Alt+P,
// and Alt+F4's Yes saves the result.
TEST(EditorXvfb, DefaultKeysCutAndPasteAColumnBlockReplayAMacroAndSave) {
    char dirTemplate[] = "/tmp/qp_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string file = dir + "/a.txt";
    std::ofstream(file, std::ios::binary) << "abcd\r\nefgh\r\n";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    std::string out = dir + "/host.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + dir + "/home",
                                    "TW_LOG_DIR=" + dir + "/log", "LSAN_OPTIONS=suppressions=" + supp,
                                    "SDL_AUDIODRIVER=dummy"};
    pid_t host = Spawn({TARNHOST_PATH, file}, env, out);
    ASSERT_GT(host, 0);
    ChildGuard guard{host};
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    auto keys = [&](std::vector<std::string> names) {
        std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        return RunTool(args, xenv);
    };
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> before = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(keys({"ctrl+c", "shift+Right", "shift+Right", "shift+Down", "shift+Delete"}), 0);
    std::string clip;
    auto clipboard = [&] {
        std::string path = dir + "/clip.out";
        pid_t xclip = Spawn({"xclip", "-o", "-selection", "clipboard"}, xenv, path);
        if (xclip < 0 || WaitFor(xclip, std::chrono::seconds(10)) != 0) return std::string();
        return ReadFile(path);
    };
    EXPECT_TRUE(Eventually([&] { return (clip = clipboard()) == "ab\r\nef\r\n"; })) << clip;
    EXPECT_EQ(keys({"Up", "shift+Insert"}), 0);  // one line up the cursor ends "cd"
    EXPECT_EQ(keys({"ctrl+Home", "ctrl+alt+r", "1", "ctrl+alt+r", "ctrl+alt+p"}), 0);
    std::vector<uint32_t> after = Settled(dpy, &before, &w, &h);
    ASSERT_FALSE(after.empty()) << "the keys changed nothing on the screen";
    KeepShot(after, w, h);

    // The close question's Yes (the default button) saves.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "not saved"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    EXPECT_TRUE(Eventually([&] { return ReadFile(file) == "11cdab\r\nghef\r\n"; })) << ReadFile(file);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Three files in multi mode, Detach All, and the program's exit (which
// closes the editor through its own close): the next start puts the
// windows where they were left, the same screen again. Then the exit with
// an unsaved change asks first: Cancel keeps everything, No ends it all.
TEST(EditorXvfb, DetachedWindowsComeBackWhereTheyWereLeftAndTheProgramsExitAsksFirst) {
    char dirTemplate[] = "/tmp/qp_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        files.push_back(dir + "/" + name);
        std::ofstream(files.back(), std::ios::binary) << "file " << name << "\r\nits second line\r\n";
    }
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    const std::string out = dir + "/host.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    const std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + dir + "/home",
                                          "TW_LOG_DIR=" + dir + "/log", "LSAN_OPTIONS=suppressions=" + supp,
                                          "SDL_AUDIODRIVER=dummy"};
    const std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    std::vector<std::string> args = {TARNHOST_PATH};
    args.insert(args.end(), files.begin(), files.end());
    auto tool = [&](std::vector<std::string> a) { return RunTool(a, xenv); };
    // The program's own window is behind the editor's; its status line at
    // the bottom left stays in sight.
    auto exitProgram = [&] {
        EXPECT_EQ(tool({"xdotool", "mousemove", "60", "680", "click", "1"}), 0);
        EXPECT_EQ(tool({"xdotool", "key", "alt+F4"}), 0);
    };
    int w = 0, h = 0;

    ChildGuard first{Spawn(args, env, out)};
    ASSERT_GT(first.pid, 0);
    ASSERT_EQ(tool({"xdotool", "search", "--sync", "--name", "Quillpad"}), 0);
    const std::vector<uint32_t> opened = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(tool({"xdotool", "key", "ctrl+shift+d"}), 0);  // Windows > Detach All
    const std::vector<uint32_t> detached = Settled(dpy, &opened, &w, &h);
    ASSERT_FALSE(detached.empty()) << "Detach All changed nothing";
    const size_t moved = Changed(opened, detached);
    EXPECT_GT(moved, 20000u) << "the main window shrinks to its bar, the edit windows leave it";
    exitProgram();
    int rc = WaitFor(first.pid, std::chrono::seconds(60));
    if (rc >= 0) first.pid = -1;
    ASSERT_EQ(rc, 0) << ReadFile(out + ".err");
    ASSERT_TRUE(std::filesystem::exists(dir + "/home/QUILLPAD.INI")) << "the close wrote the settings";

    ChildGuard second{Spawn(args, env, out)};
    ASSERT_GT(second.pid, 0);
    // A detached edit window may be the active one now: the desktop's name.
    ASSERT_EQ(tool({"xdotool", "search", "--sync", "--name", "Quillpad|Edit \\["}), 0);
    const std::vector<uint32_t> again = Settled(dpy, &opened, &w, &h);
    ASSERT_FALSE(again.empty());
    KeepShot(again, w, h);
    // The same places: what differs is at most a status text or a title's
    // highlight, far less than what Detach All moved.
    EXPECT_LT(Changed(detached, again), moved / 10) << "the windows are where they were left";

    // An unsaved change: the program's exit asks through the editor.
    EXPECT_EQ(tool({"xdotool", "mousemove", "500", "400", "click", "1"}), 0);
    EXPECT_EQ(tool({"xdotool", "type", "Z"}), 0);
    const std::vector<uint32_t> typed = Settled(dpy, &again, &w, &h);
    exitProgram();
    const std::vector<uint32_t> asked = Settled(dpy, &typed, &w, &h);
    ASSERT_FALSE(asked.empty()) << "no question came up";
    EXPECT_EQ(tool({"xdotool", "key", "Escape"}), 0);  // Cancel
    Settled(dpy, &asked, &w, &h);
    EXPECT_EQ(waitpid(second.pid, nullptr, WNOHANG), 0) << "Cancel keeps the program";
    exitProgram();
    const std::vector<uint32_t> askedAgain = Settled(dpy, &typed, &w, &h);
    ASSERT_FALSE(askedAgain.empty()) << "the change was kept and is asked about again";
    EXPECT_EQ(tool({"xdotool", "key", "Tab", "Return"}), 0);  // No
    rc = WaitFor(second.pid, std::chrono::seconds(60));
    if (rc >= 0) second.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadFile(files[i]), std::string("file ") + "abc"[i] + ".txt\r\nits second line\r\n");
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
