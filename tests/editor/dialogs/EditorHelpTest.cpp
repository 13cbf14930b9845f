// The editor's help over the real help manager and the compiled
// QUILLPAD.HLP: the instance made at the start for the active main window,
// panels by number, F1 in a dialog, the library found along HELP, the
// failure box and the retry, the end with the last client and the next F1,
// and every panel the help tables and the editor name present in the
// library.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include "editor/dialogs/AboutBox.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/windows/MainWindows.h"
#include "os2/internal/HelpLibrary.h"

namespace {

using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// The query is sent inside pm.Run, so it runs where the help window lives and the caller gets the
// answer back at once. The result is cut to 16 bits, which keeps high panel numbers such as 61434
// comparable with the USHORT values in the tests.
USHORT ShownPanel(DialogSession& s, HWND instance) {
    return s.pm.Run([&] {
        return USHORT(LONGFROMMR(WinSendMsg(instance, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID)));
    });
}

// SetUp installs the box recorder but does not start the editor. A test can therefore still change
// the session, for example its start folder, before it calls StartOne.
class EditorHelp : public ::testing::Test {
protected:
    // The help's boxes are recorded, not shown.
    void SetUp() override {
        // This must be in place before the session starts, because a missing library is reported
        // during the start. Returning MBID_CANCEL answers the box at once, so nothing waits for a
        // button. The lock is the one HelpBoxShown takes when a test reads the list.
        BoxHook() = [this](const std::string& caption, const std::string& text, ULONG) {
            std::lock_guard lock(s.boxLock);
            s.boxes.push_back({caption, text});
            return ULONG(MBID_CANCEL);
        };
    }
    // Waits until the first main window has its one buffer, so the tests can use MainAt(0)
    // afterwards. A failed ASSERT here leaves only this helper, not the test that called it.
    void StartOne() {
        s.Start(s.Write("a.txt", "help\r\n"));
        ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0) && s.MainAt(0)->BufCount == 1; }));
    }
    bool HelpBoxShown(const std::string& start) {
        std::lock_guard lock(s.boxLock);
        // rfind with position 0 can match only at the beginning of the text, so this is a prefix
        // test: "Error 8195" inside a longer sentence would not count.
        for (const auto& b : s.boxes)
            if (b.text.rfind(start, 0) == 0) return true;
        return false;
    }
    // The environment belongs to the whole process. A HELP path left behind would let a later test
    // find the library where it expects none.
    void TearDown() override { unsetenv("HELP"); }
    DialogSession s;
};

// The right edge is two thirds of the width, rounded down: 640 gives 426. The top is three fifths
// of the height, so 600 gives 360, but a height of 400 gives 320 and not 240: a low screen does
// not follow that ratio. Left and bottom stay at 0 and 40 in each row.
TEST(EditorHelpRules, CoverPageAndLibraryName) {
    struct Case {
        LONG cx, cy, right, top;
    } cases[] = {{800, 534, 533, 320}, {800, 600, 533, 360}, {1920, 1080, 1280, 648}, {640, 400, 426, 320}};
    for (const Case& c : cases) {
        RECTL r = HelpCoverPage(c.cx, c.cy);
        EXPECT_EQ(r.xLeft, 0);
        EXPECT_EQ(r.yBottom, 40);
        EXPECT_EQ(r.xRight, c.right) << c.cx;
        EXPECT_EQ(r.yTop, c.top) << c.cy;
    }
    EXPECT_EQ(HelpLibraryPath("C:\\QP"), "C:\\QP\\QUILLPAD.HLP");
    // A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(HelpLibraryPath("C:\\QP\\"), "C:\\QP\\QUILLPAD.HLP");
    EXPECT_EQ(HelpLibraryPath("C:\\My Tools"), "\"C:\\My Tools\\QUILLPAD.HLP\"") << "a blank: quoted";
}

TEST_F(EditorHelp, TheStartMakesHelpForTheActiveMainWindowAndPanelsShow) {
    StartOne();
    MainWindow* m = s.MainAt(0);
    HWND instance = HelpActive();
    ASSERT_NE(instance, HWND(0)) << "QUILLPAD.HLP beside the library";
    EXPECT_EQ(m->hHelp, instance);
    EXPECT_EQ(m->HelpInit, 1);
    // The instance has to be known in three places that must agree: HelpActive, the window's own
    // hHelp, and the association of the frame, which is what the help manager itself looks up.
    EXPECT_EQ(WinQueryHelpInstance(m->hWndFrame), instance);
    EXPECT_EQ(HelpSubclassCount(), 1);
    for (USHORT panel : {13802, 3808, 3816, 61434, 61435, 61436, 61437, 61438, 3100, 3500, 3004, 3604, 3608}) {
        s.pm.Run([&] { ShowHelpPanel(panel); });
        EXPECT_EQ(ShownPanel(s, instance), panel);
    }
    // The loop above ends with panel 3608 on show, so finding 3808 afterwards proves that the menu
    // command changed the panel.
    s.pm.Run([&] { WinSendMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(2416), MPFROM2SHORT(CMDSRC_MENU, FALSE)); });
    EXPECT_EQ(ShownPanel(s, instance), 3808) << "Help menu Using Help";
    EXPECT_FALSE(HelpBoxShown("Help display error"));
}

TEST_F(EditorHelp, AMainClientIsEnteredOnceInTheSubclassTable) {
    StartOne();
    MainWindow* m = s.MainAt(0);
    EXPECT_EQ(HelpSubclassCount(), 1);
    // InitHelp may be called again for a client that already has help. It must report success and
    // leave the count at 1, since a double entry would keep the table from reaching zero when the
    // client goes.
    EXPECT_TRUE(s.pm.Run([&] { return InitHelp(m->hWndClient); }));
    EXPECT_EQ(HelpSubclassCount(), 1) << "a second InitHelp does not subclass the client again";
}

TEST_F(EditorHelp, F1OnAControlShowsItsPanelAndTheInfoButtonItsOwn) {
    StartOne();
    MainWindow* m = s.MainAt(0);
    HWND box = s.pm.Run([&] { return OpenAboutBox(m); });
    ASSERT_NE(box, HWND(0));
    WaitIdle();
    // The button is pressed by command, without F1, and brings up panel 3608. The F1 part below
    // has to replace that panel with another one.
    s.Command(box, kAboutLicense);
    WaitIdle();
    EXPECT_EQ(ShownPanel(s, HelpActive()), 3608);
    // The box keeps the focus on its close button: F1 shows that button's panel.
    s.pm.Run([&] { WinSetActiveWindow(HWND_DESKTOP, box); });
    WaitIdle();
    // PressKey goes to whatever window has the focus, so the test stops here if the close button
    // does not have it; F1 would otherwise ask for some other control's panel.
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(box, kAboutClose));
    os2::pmtest::PressKey(VK_F1);
    // The panel number expected is the control's own id. The key travels through the input queue,
    // so the panel is polled for rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return ShownPanel(s, HelpActive()) == kAboutClose; })) << "the focused control's panel";
    EXPECT_FALSE(HelpBoxShown("Help not defined"));
    s.pm.Run([&] { WinDestroyWindow(box); });
}

TEST_F(EditorHelp, AMissingLibraryGivesItsBoxAndTheNextF1TriesAlongHelp) {
    std::string start = s.dir + "/no help here";
    // This folder holds the keyboard file but no library, and its name contains blanks, which
    // brings out the quoted form of the path. It must be set as the start folder before StartOne.
    std::filesystem::create_directories(start);
    std::filesystem::copy_file(QUILLPAD_DEFAULT_KBD, start + "/QUILLPAD.KBD");
    s.startFolder = start;
    StartOne();
    EXPECT_EQ(HelpActive(), HWND(0));
    ASSERT_TRUE(HelpBoxShown("Error 8195 loading Quillpad help.")) << "HMERR_OPEN_LIB_FILE";
    {
        // The lock is confined to this block. The F1 below may bring up a box again, and the
        // recorder needs the same lock.
        std::lock_guard lock(s.boxLock);
        bool quoted = false;
        for (const auto& b : s.boxes) quoted |= b.text.find("File name: [\"") != std::string::npos;
        EXPECT_TRUE(quoted) << "a start folder with a blank is quoted";
    }
    // Only on the HELP path now.
    std::string helpDir = s.dir + "/helpdir";
    std::filesystem::create_directories(helpDir);
    std::filesystem::copy_file(QUILLPAD_BUILT_HELP, helpDir + "/QUILLPAD.HLP");
    // The library is in the second folder of the list, so the search has to go on past an entry
    // that does not have it.
    setenv("HELP", ("C:\\nowhere;" + os2::DrivePathOf(helpDir)).c_str(), 1);
    MainWindow* m = s.MainAt(0);
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, m->hWndFrame); });
    os2::pmtest::PressKey(VK_F1);
    ASSERT_TRUE(WaitUntil([&] { return HelpActive() != 0; })) << "F1 runs InitHelp again";
    EXPECT_EQ(m->hHelp, HelpActive());
}

TEST_F(EditorHelp, TheLastClientDestroyedEndsHelpAndTheNextInitMakesANewInstance) {
    StartOne();
    MainWindow* m = s.MainAt(0);
    HWND first = HelpActive();
    ASSERT_NE(first, HWND(0));
    // A plain static window serves as a second help client. The count goes from 1 to 2 with it,
    // back to 1 when the main client is taken out, and to 0 when this window is destroyed, without
    // an explicit call to UnsubclassForHelp.
    HWND extra = s.pm.Run([&] {
        return WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    });
    s.pm.Run([&] { return SubclassForHelp(extra); });
    s.pm.Run([&] { UnsubclassForHelp(m->hWndClient); });
    EXPECT_EQ(HelpSubclassCount(), 1);
    s.pm.Run([&] { WinDestroyWindow(extra); });
    EXPECT_EQ(HelpSubclassCount(), 0);
    EXPECT_EQ(HelpActive(), HWND(0)) << "the last subclassed window ended the instance";
    EXPECT_FALSE(WinIsWindow(0, first));
    // The main window left the table earlier, yet its handle must be cleared too, or it would name
    // a destroyed instance.
    EXPECT_EQ(m->hHelp, 0u);
    s.pm.Run([&] { ShowHelpPanel(3816); });  // nothing while there is no help
    ASSERT_TRUE(s.pm.Run([&] { return InitHelp(m->hWndClient); })) << "help is not left dead";
    EXPECT_NE(HelpActive(), HWND(0));
}

// The build check: every panel of the editor's help tables, and every panel
// the editor asks for by number, is in the compiled library.
TEST(EditorHelpLibrary, HoldsEveryPanelTheTablesAndTheEditorName) {
    std::ifstream hlp(QUILLPAD_BUILT_HELP, std::ios::binary);
    ASSERT_TRUE(hlp) << QUILLPAD_BUILT_HELP;
    std::string bytes((std::istreambuf_iterator<char>(hlp)), {});
    os2::help::HelpLibrary lib;
    std::string error;
    ASSERT_TRUE(os2::help::ParseHelpLibrary(bytes.data(), bytes.size(), &lib, &error)) << error;
    std::ifstream rc(QUILLPAD_RC);
    ASSERT_TRUE(rc);
    std::stringstream text;
    text << rc.rdbuf();
    std::string all = text.str();
    // These are the panels asked for by number. The table rows are added below; as a set, a panel
    // named by several rows is looked up once.
    std::set<int> needed = {13802, 3808, 3816, 61434, 61435, 61436, 61437, 61438, 3100, 3200, 3300,
                            3400, 3500, 3004, 3604, 3608, 10004, 1792, 2692, 2924, 4508, 2640, 2748};
    // The panel is the third number of a HELPITEM and the second of a HELPSUBITEM: "HELPITEM 1, 2,
    // 300" yields 300. The first pattern cannot match inside the word HELPSUBITEM, so the two
    // passes do not mix.
    std::regex item(R"(HELPITEM\s+\d+,\s*\d+,\s*(\d+))"), sub(R"(HELPSUBITEM\s+\d+,\s*(\d+))");
    size_t rows = 0;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), item); it != std::sregex_iterator(); ++it)
        needed.insert(std::stoi((*it)[1]));
    for (auto it = std::sregex_iterator(all.begin(), all.end(), sub); it != std::sregex_iterator(); ++it, ++rows)
        needed.insert(std::stoi((*it)[1]));
    // At least 309 subitem rows must have been read. Without this bound, a change in the layout of
    // the resource file could make the pattern match nothing, and the test would pass on the fixed
    // list alone.
    EXPECT_GE(rows, 237u + 9 + 10 + 19 + 7 + 9 + 4 + 8 + 6);
    // EXPECT rather than ASSERT, so one run names each missing panel.
    for (int panel : needed) EXPECT_NE(lib.Find(USHORT(panel)), nullptr) << "panel " << panel << " is missing";
}

}  // namespace
