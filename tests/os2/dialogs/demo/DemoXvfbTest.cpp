// End to end: the dialogs demo in a real X server, driven with xdotool as
// a user would: a double click on a record of its container tree, the file
// dialog opened and cancelled, F1 on the name field shows its help panel
// and Alt+F4 closes it, then the dialog is filled by keyboard (a typed
// name, ticked check boxes, a code page picked, retries spun) and OK ends
// it with the values the demo prints; a click on a notebook tab turns to
// its page; clicks open a drop-down list and pick from it.
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/support/MissingPeer.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace xvfbtest;

class DialogsDemoUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) TW_SKIP_WITHOUT_PEER() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(demo_.Start(DIALOGS_DEMO_PATH, "Dialogs Demo", {"TW_DEMO_POSITIONS=1"})) << demo_.Why();
    }
    std::string Printed() { return demo_.Printed(); }
    bool WaitForLine(const std::string& line) { return demo_.WaitForLine(line); }
    int Keys(std::vector<std::string> keys) { return demo_.Keys(std::move(keys)); }
    int Type(const std::string& text) { return demo_.Type(text); }

    DemoUnderXvfb demo_;
};

TEST_F(DialogsDemoUnderXvfb, TreeFileDialogHelpAndAFilledDialog) {
    // The demo says where the record is once its dialog shows.
    long rx = -1, ry = -1;
    for (int i = 0; i < 200 && rx < 0; ++i) {
        std::sscanf(Printed().c_str(), "record %ld %ld", &rx, &ry);
        if (rx < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(rx, 0) << Printed() << demo_.Errors();
    EXPECT_EQ(RunTool({"xdotool", "search", "--name", "Dialogs Demo", "mousemove", "--window", "%1", "--sync", std::to_string(rx), std::to_string(ry),
                       "click", "--repeat", "2", "--delay", "80", "1"},
                      {"DISPLAY=" + demo_.Display()}),
              0);
    EXPECT_TRUE(WaitForLine("enter: Idle")) << Printed();

    EXPECT_EQ(Keys({"alt+f"}), 0);
    ASSERT_TRUE(WaitForLine("file dialog: shown")) << Printed();
    EXPECT_EQ(Keys({"Escape"}), 0);
    EXPECT_TRUE(WaitForLine("file: cancelled")) << Printed();

    EXPECT_EQ(Keys({"alt+n", "F1"}), 0);
    ASSERT_TRUE(WaitForLine("help: 20")) << Printed();
    EXPECT_EQ(Keys({"alt+F4"}), 0);
    EXPECT_TRUE(WaitForLine("help: closed")) << Printed();

    EXPECT_EQ(Keys({"alt+n"}), 0);
    EXPECT_EQ(Type("ftp.example.org"), 0);
    EXPECT_EQ(Keys({"alt+p", "alt+k", "alt+a", "alt+r", "Down", "alt+o", "Down", "alt+t", "Up", "Up", "Up", "Return"}), 0);
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(40)), 0) << demo_.Errors();
    std::string printed = Printed();
    for (const char* line : {"name: ftp.example.org", "passive: 1", "keep alive: 1", "mode: ASCII", "server: ftp.example.net", "code page: 1004", "retries: 3", "result 1"})
        EXPECT_NE(("\n" + printed).find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << printed;
}

TEST_F(DialogsDemoUnderXvfb, ClickOnANotebookTab) {
    // The demo says where the tab is once its dialog shows.
    long tx = -1, ty = -1;
    for (int i = 0; i < 200 && tx < 0; ++i) {
        std::string printed = Printed();
        size_t at = printed.find("tab ");
        if (at != std::string::npos) std::sscanf(printed.c_str() + at, "tab %ld %ld", &tx, &ty);
        if (tx < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(tx, 0) << Printed() << demo_.Errors();
    EXPECT_EQ(RunTool({"xdotool", "search", "--name", "Dialogs Demo", "mousemove", "--window", "%1", "--sync", std::to_string(tx), std::to_string(ty),
                       "click", "1"},
                      {"DISPLAY=" + demo_.Display()}),
              0);
    EXPECT_TRUE(WaitForLine("page: Colours")) << Printed();
    EXPECT_EQ(Keys({"Escape"}), 0);
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(40)), 0) << demo_.Errors();
    EXPECT_TRUE(WaitForLine("result 2")) << "Esc cancels: " << Printed();
}

TEST_F(DialogsDemoUnderXvfb, ClicksOpenADropDownListAndPick) {
    // The demo says where the code page combo box's arrow and its list's third row are once its dialog shows.
    long ax = -1, ay = -1, ix = -1, iy = -1;
    for (int i = 0; i < 200 && ix < 0; ++i) {
        std::string printed = Printed();
        size_t a = printed.find("combo-arrow "), b = printed.find("combo-item ");
        if (a != std::string::npos && b != std::string::npos) {
            std::sscanf(printed.c_str() + a, "combo-arrow %ld %ld", &ax, &ay);
            std::sscanf(printed.c_str() + b, "combo-item %ld %ld", &ix, &iy);
        }
        if (ix < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(ix, 0) << Printed() << demo_.Errors();
    for (auto [px, py] : {std::pair{ax, ay}, std::pair{ix, iy}}) {  // open the list, then pick "1004"
        EXPECT_EQ(RunTool({"xdotool", "search", "--name", "Dialogs Demo", "mousemove", "--window", "%1", "--sync", std::to_string(px),
                           std::to_string(py), "click", "1", "sleep", "0.3"},
                          {"DISPLAY=" + demo_.Display()}),
                  0);
    }
    EXPECT_EQ(Keys({"Return"}), 0);  // the list is closed: Enter is the dialog's OK
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(40)), 0) << demo_.Errors();
    EXPECT_TRUE(WaitForLine("code page: 1004")) << Printed();
}

// Started as a user starts it, the demo prints what happens in it, not
// the positions its tests point at.
TEST(DialogsDemo, PrintsNoScreenPositionsForAUser) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) TW_SKIP_WITHOUT_PEER() << "Xvfb or xdotool is not installed";
    DemoUnderXvfb demo;
    ASSERT_TRUE(demo.Start(DIALOGS_DEMO_PATH, "Dialogs Demo")) << demo.Why();
    EXPECT_EQ(demo.Keys({"Escape"}), 0);
    EXPECT_EQ(demo.Wait(std::chrono::seconds(40)), 0) << demo.Errors();
    std::string printed = "\n" + demo.Printed();
    EXPECT_NE(printed.find("\nresult "), std::string::npos) << printed;
    for (const char* position : {"\nrecord ", "\ntab ", "\ncombo-arrow "})
        EXPECT_EQ(printed.find(position), std::string::npos) << printed;
}

}  // namespace
