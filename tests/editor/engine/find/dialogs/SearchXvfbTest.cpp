// End to end on a real X server (Xvfb on a display it picks itself):
// tarnhost opens a file in the editor; xdotool opens Find with its key,
// types a word and presses Enter, and the screen shows the match selected;
// Replace with its key, the replacement typed into its box, Enter: the
// query asks beside the cursor, and its Replace All replaces the rest. The
// editor's close saves on Yes, and the file holds the replacements.
#include <gtest/gtest.h>
#include <filesystem>
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/os2/pm/demo/XvfbScreen.h"

namespace {

using namespace xvfbtest;

struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Pixels that differ between the screens and have the selection's colour
// (a dark cyan: no red, green and blue alike), so that text drawn
// elsewhere does not count.
size_t NewlySelected(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
    size_t n = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        const uint32_t r = (after[i] >> 16) & 0xFF, g = (after[i] >> 8) & 0xFF, b = after[i] & 0xFF;
        n += r < 40 && g > 90 && g == b;
    }
    return n;
}

bool WaitForFile(const std::string& path, const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(path) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(SearchXvfb, FindSelectsTheMatchAndReplaceAllInTheQueryReplacesTheRest) {
    char dirTemplate[] = "/tmp/qp_find_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string file = dir + "/fox.txt";
    std::ofstream(file, std::ios::binary) << "The quick brown fox\r\njumps over the lazy dog.\r\nA second fox runs by.\r\nfox fox fox\r\n";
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
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> start = SettledScreen(dpy, nullptr, &w, &h);
    ASSERT_FALSE(start.empty());

    // Find: Ctrl+F, the word typed over the box's text, Enter.
    EXPECT_EQ(RunTool({"xdotool", "key", "ctrl+f"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Find$"}, xenv), 0) << ReadFile(out + ".err");
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "fox"}, xenv), 0);
    std::vector<uint32_t> asked = SettledScreen(dpy, &start, &w, &h);
    KeepScreen(asked, w, h, "QP_XVFB_SHOTS", "1-find-dialog");
    EXPECT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad"}, xenv), 0);
    std::vector<uint32_t> found = SettledScreen(dpy, &asked, &w, &h);
    ASSERT_FALSE(found.empty());
    KeepScreen(found, w, h, "QP_XVFB_SHOTS", "2-found");
    EXPECT_GT(NewlySelected(start, found), 150u) << "the match is shown selected";

    // Replace: Ctrl+L, Tab to the replacement, Enter; the query comes up.
    EXPECT_EQ(RunTool({"xdotool", "key", "ctrl+l"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Replace - Hit ESC"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Tab"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "cat"}, xenv), 0);
    std::vector<uint32_t> replacing = SettledScreen(dpy, &found, &w, &h);
    KeepScreen(replacing, w, h, "QP_XVFB_SHOTS", "3-replace-dialog");
    EXPECT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    std::vector<uint32_t> query = SettledScreen(dpy, &replacing, &w, &h);
    ASSERT_FALSE(query.empty());
    KeepScreen(query, w, h, "QP_XVFB_SHOTS", "4-query");
    // Its Replace All by its mnemonic.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+a"}, xenv), 0);
    std::vector<uint32_t> replaced = SettledScreen(dpy, &query, &w, &h);
    KeepScreen(replaced, w, h, "QP_XVFB_SHOTS", "5-replaced");

    // The close asks about the change; Enter answers Yes and saves.
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "not saved"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    // The first fox, before the cursor, stays.
    EXPECT_TRUE(WaitForFile(file, "The quick brown fox\r\njumps over the lazy dog.\r\nA second cat runs by.\r\ncat cat cat\r\n"))
        << ReadFile(file);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Tarnwell"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(host, std::chrono::seconds(60));
    if (rc >= 0) guard.pid = -1;
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
