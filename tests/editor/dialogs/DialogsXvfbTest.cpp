// End to end on a real X server (Xvfb on a display it picks itself): the
// dialog runner starts the editor on a file of 300 lines and opens the
// go-to-line dialog; xdotool types 120 and Enter, the code-page table
// opens, a double click on the cell of "A" types it into the text. The
// screen is read back through Xlib after each step. Then the same through
// the file manager stand-in and the editor's keys, with Save As and the
// buffers list.
#include <cairo.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include "editor/startup/IniFile.h"
#include "tests/os2/pm/demo/XvfbSession.h"
#include "os2/internal/DriveTable.h"
// Xlib after the test framework: its macros (None, Bool, Status) would
// otherwise reach the framework's templates.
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

// The screen once it stays the same for two reads in a row and differs
// from `unlike` (when given); empty at the time limit.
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

// With QP_XVFB_SHOTS set to a folder, each step's screen goes there.
void KeepShot(const std::vector<uint32_t>& pixels, int w, int h, const char* name) {
    const char* dir = std::getenv("QP_XVFB_SHOTS");
    if (!dir || pixels.empty()) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(w)], size_t(w) * 4);
    cairo_surface_mark_dirty(img);
    cairo_surface_write_to_png(img, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(img);
}

size_t Dark(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
    return n;
}

// Waits until the program's output holds the text; the output then.
std::string WaitForOutput(const std::string& path, const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out;
    while (std::chrono::steady_clock::now() < end) {
        out = ReadFile(path);
        if (out.find(text) != std::string::npos) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
}

std::string FirstLine(const std::string& tool, const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& dir) {
    std::string out = dir + "/tool.out";
    pid_t pid = Spawn(args, env, out);
    if (pid < 0 || WaitFor(pid, std::chrono::seconds(30)) != 0) return "";
    std::string text = ReadFile(out);
    (void)tool;
    return text.substr(0, text.find('\n'));
}

struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(DialogsXvfb, GoToLine120ThenADoubleClickInTheTableTypesTheCharacter) {
    char dirTemplate[] = "/tmp/qp_dialogs_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string file = dir + "/long.txt";
    {
        std::ofstream f(file, std::ios::binary);
        for (int i = 1; i <= 300; ++i) f << "line " << i << " of the text\r\n";
    }
    std::filesystem::create_directories(dir + "/cfg");
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    Display* dpy = XOpenDisplay(x.display.c_str());
    ASSERT_NE(dpy, nullptr);
    std::string out = dir + "/runner.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_CONFIG_DIR=" + dir + "/cfg",
                                    "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t runner = Spawn({QP_DIALOG_RUNNER_PATH, file, "goto-line", "table"}, env, out);
    ASSERT_GT(runner, 0);
    ChildGuard guard{runner};
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Go to line", "windowfocus", "--sync"}, xenv), 0)
        << ReadFile(out + ".err");
    int w = 0, h = 0;
    std::vector<uint32_t> asked = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(asked.empty());
    KeepShot(asked, w, h, "1-go-to-line");
    // The field shows the cursor line, selected: typing replaces it.
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "120"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    std::string said = WaitForOutput(out, "table: open, A at ");
    EXPECT_NE(said.find("goto-line: 120\n"), std::string::npos) << said;
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "ASCII Table"}, xenv), 0);
    std::vector<uint32_t> table = Settled(dpy, &asked, &w, &h);
    ASSERT_FALSE(table.empty());
    KeepShot(table, w, h, "2-line-120-and-table");
    // The cell of "A", from the runner, in the desktop window's coordinates.
    std::istringstream at(said.substr(said.find("A at ") + 5));
    int cx = 0, cy = 0;
    at >> cx >> cy;
    ASSERT_GT(cx, 0);
    std::string window = FirstLine("xdotool", {"xdotool", "search", "--name", "ASCII Table"}, xenv, dir);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(RunTool({"xdotool", "mousemove", "--window", window, std::to_string(cx), std::to_string(cy)}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}, xenv), 0);
    std::vector<uint32_t> typed = Settled(dpy, &table, &w, &h);
    ASSERT_FALSE(typed.empty()) << "the double click changed nothing on the screen";
    KeepShot(typed, w, h, "3-typed-A");
    EXPECT_GT(Dark(typed), Dark(table)) << "the character is drawn into the text";
    // Alt+F4 closes the table, then the editor, which asks about the change:
    // Tab and Enter answer No, and the program ends with the editor.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "not saved"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Tab", "Return"}, xenv), 0);
    int rc = WaitFor(runner, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_NE(ReadFile(file).find("line 120 of the text\r\nline 121"), std::string::npos) << "nothing is saved unasked";
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// tarnhost FILE and the keys of "QUILLPAD.KBD": Shift+Alt+L goes to line
// 120, where X is typed; Ctrl+A shows the code-page table; Shift+F3 saves
// the text under a new name typed into the file dialog; Ctrl+S lists the
// buffers. The saved file shows where the X went.
TEST(DialogsXvfb, TheEditorsKeysOpenItsDialogsInTheFileManagersEditor) {
    char dirTemplate[] = "/tmp/qp_dialogs_keys_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string file = dir + "/long.txt", copy = dir + "/copy.txt";
    std::string original;
    for (int i = 1; i <= 300; ++i) original += "line " + std::to_string(i) + " of the text\r\n";
    std::ofstream(file, std::ios::binary) << original;
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string out = dir + "/host.out", supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + dir + "/home",
                                    "TW_LOG_DIR=" + dir + "/log", "LSAN_OPTIONS=suppressions=" + supp,
                                    "SDL_AUDIODRIVER=dummy"};
    pid_t host = Spawn({TARNHOST_PATH, file}, env, out);
    ASSERT_GT(host, 0);
    ChildGuard guard{host};
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    auto waitName = [&](const char* name) { return RunTool({"xdotool", "search", "--sync", "--name", name}, xenv) == 0; };
    auto key = [&](const char* k) { EXPECT_EQ(RunTool({"xdotool", "key", k}, xenv), 0) << k; };
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0)
        << ReadFile(out + ".err");

    key("shift+alt+l");
    ASSERT_TRUE(waitName("Go to line"));
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "120"}, xenv), 0);
    key("Return");
    ASSERT_TRUE(waitName("Quillpad"));
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "X"}, xenv), 0);

    key("ctrl+a");
    ASSERT_TRUE(waitName("ASCII Table"));
    key("alt+F4");
    ASSERT_TRUE(waitName("Quillpad"));

    key("shift+F3");
    ASSERT_TRUE(waitName("Save file as"));
    // The field holds the file's name, selected: the typed name replaces it
    // and lands in the file's folder.
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "copy.txt"}, xenv), 0);
    key("Return");
    std::string expected = original;
    expected.insert(expected.find("line 120 "), "X");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(copy) != expected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(copy), expected) << "saved under the new name, with X at the start of line 120";
    ASSERT_TRUE(waitName("copy.txt")) << "the title names the new file";

    key("ctrl+s");
    ASSERT_TRUE(waitName("Buffers"));
    key("Escape");
    ASSERT_TRUE(waitName("Quillpad"));

    // Nothing is left to save: Alt+F4 ends the editor, then the program.
    key("alt+F4");
    ASSERT_TRUE(waitName("Tarnwell"));
    key("alt+F4");
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_EQ(ReadFile(file), original) << "the first file is left as it was";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The lowest row with dark pixels inside a rectangle: how far the text of
// an edit window reaches down.
int LowestDarkRow(const std::vector<uint32_t>& pixels, int w, int x0, int y0, int x1, int y1) {
    int lowest = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200) lowest = y;
        }
    return lowest;
}

// tarnhost FILE; the Options menu's Settings opens the notebook; on the
// Controls page the tab size becomes 4, on the Font/Color page the point
// size the next one; Enter saves. The text is drawn again in the larger
// font, and the settings file written at the end holds both.
TEST(DialogsXvfb, TheSettingsNotebookChangesTabSizeAndFontAtOnce) {
    char dirTemplate[] = "/tmp/qp_settings_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string file = dir + "/tabs.txt";
    std::ofstream(file, std::ios::binary) << "int main() {\r\n\treturn 0;\r\n}\r\nlast line\r\n";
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
    auto waitName = [&](const char* name) { return RunTool({"xdotool", "search", "--sync", "--name", name}, xenv) == 0; };
    auto key = [&](std::initializer_list<const char*> keys) {
        std::vector<std::string> args = {"xdotool", "key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        EXPECT_EQ(RunTool(args, xenv), 0);
    };
    // The first start's layout on the 1024 x 768 screen: the Options menu
    // of the main window, and the notebook's tabs once it is centred on it.
    auto click = [&](int cx, int cy) {
        EXPECT_EQ(RunTool({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click", "1"}, xenv), 0);
    };
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0)
        << ReadFile(out + ".err");
    int w = 0, h = 0;
    std::vector<uint32_t> before = Settled(dpy, nullptr, &w, &h);
    ASSERT_FALSE(before.empty());
    KeepShot(before, w, h, "settings-1-before");
    click(703, 83);
    std::vector<uint32_t> menu = Settled(dpy, &before, &w, &h);
    ASSERT_FALSE(menu.empty()) << "the Options menu did not open";
    key({"s"});
    ASSERT_TRUE(waitName("^Settings$"));
    std::vector<uint32_t> book = Settled(dpy, &menu, &w, &h);
    ASSERT_FALSE(book.empty());
    click(720, 241);  // Controls: the focus goes to the tab size
    std::vector<uint32_t> controls = Settled(dpy, &book, &w, &h);
    key({"End", "BackSpace", "4"});
    click(720, 316);  // Font/Color: the focus goes to the font name
    Settled(dpy, &controls, &w, &h);
    key({"Tab", "Down"});
    std::vector<uint32_t> chosen = Settled(dpy, nullptr, &w, &h);
    KeepShot(chosen, w, h, "settings-2-font-page");
    key({"Return"});
    ASSERT_TRUE(waitName("Quillpad"));
    std::vector<uint32_t> after = Settled(dpy, &chosen, &w, &h);
    ASSERT_FALSE(after.empty());
    KeepShot(after, w, h, "settings-3-applied");
    // The edit window's text area (below its title bar, left of the scroll bar).
    const int textBefore = LowestDarkRow(before, w, 128, 186, 760, 400);
    const int textAfter = LowestDarkRow(after, w, 128, 186, 760, 400);
    EXPECT_GT(textAfter, textBefore) << "four lines in a larger font reach further down";

    key({"alt+F4"});
    ASSERT_TRUE(waitName("Tarnwell"));
    key({"alt+F4"});
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    quillpad::IniSettings ini;
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(dir + "/home");
    ASSERT_TRUE(quillpad::ReadIniSettings(ctx, ini)) << "the settings file is written at the end";
    EXPECT_EQ(ini.settings.TabSize, 4);
    EXPECT_GT(ini.settings.FontSize, 11);
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
