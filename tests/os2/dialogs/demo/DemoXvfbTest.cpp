// End to end: the dialogs demo in a real X server; a double click with
// xdotool on a record of its container tree reaches the dialog as CN_ENTER,
// and Esc ends the dialog.
#include "XvfbSession.h"
#include <gtest/gtest.h>

namespace {

using namespace xvfbtest;

bool Have(const char* tool) { return RunTool({"sh", "-c", std::string("command -v ") + tool + " >/dev/null"}, {}) == 0; }

TEST(DialogsDemo, DoubleClickOnATreeRecordUnderXvfb) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    char dirTemplate[] = "/tmp/dialogs_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate, out = dir + "/demo.out", supp = dir + "/lsan.supp";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({DIALOGS_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Dialogs Demo", "windowfocus", "--sync"}, xenv), 0);
    // The demo says where the record is once its dialog shows.
    long rx = -1, ry = -1;
    for (int i = 0; i < 200 && rx < 0; ++i) {
        std::sscanf(ReadFile(out).c_str(), "record %ld %ld", &rx, &ry);
        if (rx < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(rx, 0) << ReadFile(out) << ReadFile(out + ".err");
    EXPECT_EQ(RunTool({"xdotool", "search", "--name", "Dialogs Demo", "mousemove", "--window", "%1", "--sync", std::to_string(rx), std::to_string(ry),
                       "click", "--repeat", "2", "--delay", "80", "1"},
                      xenv),
              0);
    EXPECT_EQ(RunTool({"xdotool", "key", "--delay", "100", "Escape"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    std::string printed = ReadFile(out);
    EXPECT_NE(printed.find("enter: Idle"), std::string::npos) << printed;
    EXPECT_NE(printed.find("result 2"), std::string::npos) << "Esc cancels: " << printed;
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    std::remove(supp.c_str());
    rmdir(dir.c_str());
}

TEST(DialogsDemo, ClickOnANotebookTabUnderXvfb) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    char dirTemplate[] = "/tmp/dialogs_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate, out = dir + "/demo.out", supp = dir + "/lsan.supp";
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({DIALOGS_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Dialogs Demo", "windowfocus", "--sync"}, xenv), 0);
    long tx = -1, ty = -1;
    for (int i = 0; i < 200 && tx < 0; ++i) {
        std::string printed = ReadFile(out);
        size_t at = printed.find("tab ");
        if (at != std::string::npos) std::sscanf(printed.c_str() + at, "tab %ld %ld", &tx, &ty);
        if (tx < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(tx, 0) << ReadFile(out) << ReadFile(out + ".err");
    EXPECT_EQ(RunTool({"xdotool", "search", "--name", "Dialogs Demo", "mousemove", "--window", "%1", "--sync", std::to_string(tx), std::to_string(ty),
                       "click", "1"},
                      xenv),
              0);
    EXPECT_EQ(RunTool({"xdotool", "key", "--delay", "200", "Escape"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    std::string printed = ReadFile(out);
    EXPECT_NE(printed.find("page: Colours"), std::string::npos) << printed;
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    std::remove(supp.c_str());
    rmdir(dir.c_str());
}

}  // namespace
