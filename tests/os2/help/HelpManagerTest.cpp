// The help manager with a compiled library and help tables from
// resources: panels by id and name, contents, index, search, links and
// Back in the help window, F1 and the Help button in a dialog, the HK_HELP
// hook, and the notices a program gets when help is missing.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using os2::pmtest::PressKey;
using os2::pmtest::WaitIdle;

LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }

// What the program's windows were told by the help manager.
struct Notices {
    // Window procedures add notices on the PM thread while the test body reads them on its own, so
    // each access to the list takes this lock.
    std::mutex m;
    std::vector<std::string> seen;
    void Add(std::string s) { std::lock_guard<std::mutex> g(m); seen.push_back(std::move(s)); }
    bool Has(const std::string& s) {
        std::lock_guard<std::mutex> g(m);
        for (auto& x : seen)
            if (x == s) return true;
        return false;
    }
    void Clear() { std::lock_guard<std::mutex> g(m); seen.clear(); }
};
// One list serves all tests in the process, which is why SetUp clears it before any window exists.
Notices& Told() {
    static Notices n;
    return n;
}

// Plays the program's side of the help protocol. It records errors and missing subitems for the
// tests to look up, and answers the keys help query with panel 300.
MRESULT EXPENTRY MainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case HM_ERROR: Told().Add("main error " + std::to_string(LONGFROMMP(mp1))); return nullptr;
    // FALSE says the program did not deal with the request itself, so the help manager goes on to
    // the window's extended help.
    case HM_HELPSUBITEM_NOT_FOUND: Told().Add("main subitem " + std::to_string(SHORT2FROMMP(mp2))); return MRFROMLONG(FALSE);
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(300);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Records the same kind of notice with a "dialog" prefix, so a test can tell which window was
// told. What it does not handle goes to WinDefDlgProc, as a dialog procedure needs.
MRESULT EXPENTRY DialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case HM_HELPSUBITEM_NOT_FOUND: Told().Add("dialog subitem " + std::to_string(SHORT2FROMMP(mp2))); return MRFROMLONG(FALSE);
    case HM_EXT_HELP_UNDEFINED: Told().Add("dialog no extended help"); return nullptr;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

struct HookCall {
    SHORT mode, topic, subtopic;
};
std::vector<HookCall>& HookCalls() {
    static std::vector<HookCall> calls;
    return calls;
}
// Records the request and returns TRUE, which marks it as handled and keeps it from the help
// manager.
BOOL EXPENTRY TakingHelpHook(HAB, SHORT mode, SHORT topic, SHORT subtopic, PRECTL) {
    HookCalls().push_back({mode, topic, subtopic});
    return TRUE;
}

// Gives each test a main frame with an associated help instance. The windows belong to the PM
// thread, so the test body reaches them through pm_.Run and passes input through PressKey. After
// input it calls WaitIdle before looking at the outcome.
class Help : public ::testing::Test {
protected:
    // The order matters: the frame must exist before the instance can be associated with it, and
    // the association is what leads requests from the frame and the windows it owns to help_.
    void SetUp() override {
        Told().Clear();
        main_ = pm_.Run([&] {
            WinRegisterClass(pm_.hab(), "HelpTestMain", MainClientProc, 0, 0);
            ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
            HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "HelpTestMain", "Main", 0, 0, 0, &client_);
            // The frame is created with id 0 and gets its real id here, since help tables are
            // looked up by window id.
            WinSetWindowUShort(f, QWS_ID, 600);
            WinSetWindowPos(f, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
            return f;
        });
        init_.cb = sizeof(init_);
        init_.phtHelpTable = HELPTABLE_FROM_RESOURCE(1000);
        init_.pszHelpWindowTitle = const_cast<PSZ>("Test help window");
        init_.pszHelpLibraryName = const_cast<PSZ>(TEST_HELP_LIBRARY);
        help_ = pm_.Run([&] { return WinCreateHelpInstance(pm_.hab(), &init_); });
        // On failure the reason is in ulReturnCode, which the creation call fills in.
        ASSERT_NE(help_, HWND(0)) << std::hex << init_.ulReturnCode;
        ASSERT_TRUE(pm_.Run([&] { return WinAssociateHelpInstance(help_, main_); }));
    }
    void TearDown() override {
        pm_.Run([&] {
            // The dialog goes first because main_ owns it, and destroying the owner would take it
            // along. The window check covers a dialog that has already gone.
            if (dlg_ && WinIsWindow(0, dlg_)) WinDestroyWindow(dlg_);
            if (help_) WinDestroyHelpInstance(help_);
            WinDestroyWindow(main_);
        });
    }
    // Sends a message to the help instance on the PM thread, then waits for the queue to settle,
    // so that work the message set off is finished before the caller checks anything.
    LONG Do(ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
        LONG r = pm_.Run([&] { return Send(help_, msg, mp1, mp2); });
        EXPECT_TRUE(WaitIdle());
        return r;
    }
    // Yields the id of the panel on show, the value the tests compare after each step.
    LONG Shown() { return Do(HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0)); }
    // Yields the help window's frame, or 0 once it has been dismissed.
    HWND Viewer() { return HWND(Do(HM_QUERY, MPFROM2SHORT(HMQW_COVERPAGE, 0))); }
    HWND ViewerClient() {
        // Viewer() makes its own call through Run, so it is made out here and not from inside the
        // lambda below.
        HWND frame = Viewer();
        return pm_.Run([&] { return WinWindowFromID(frame, FID_CLIENT); });
    }
    std::string Page() {
        HWND client = ViewerClient();
        return pm_.Run([&] { return os2::pmtest::WindowText(client); });
    }
    void OpenDialog() {
        // Passing main_ as owner is what connects the dialog to the help instance, as it has no
        // association of its own.
        dlg_ = pm_.Run([&] { return WinLoadDlg(HWND_DESKTOP, main_, DialogProc, NULLHANDLE, 500, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        ASSERT_TRUE(WaitIdle());
    }
    void FocusItem(USHORT id) {
        pm_.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, id)); });
        ASSERT_TRUE(WaitIdle());
    }

    os2::pmtest::PmThread pm_;
    HWND main_ = 0, client_ = 0, help_ = 0, dlg_ = 0;
    HELPINIT init_{};
};

TEST_F(Help, PanelsShowByIdAndByName) {
    EXPECT_EQ(Do(HM_DISPLAY_HELP, MPFROMSHORT(200), MPFROMSHORT(HM_RESOURCEID)), 0);
    EXPECT_EQ(Shown(), 200);
    ASSERT_NE(Viewer(), HWND(0));
    // A page reads as the panel's title, an empty line, then its text with links shown as plain
    // words.
    EXPECT_EQ(Page(), "The dialog\n\nHelp for the dialog. Back to main.");
    HWND frame = Viewer();
    EXPECT_EQ(pm_.Run([&] { return os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)); }), "Test help window");
    EXPECT_EQ(Do(HM_DISPLAY_HELP, MPFROMP("DIALOG"), MPFROMSHORT(HM_PANELNAME)), 0);
    EXPECT_EQ(Do(HM_DISPLAY_HELP, MPFROMSHORT(100), MPFROMSHORT(HM_RESOURCEID)), 0);
    EXPECT_EQ(Shown(), 100);
    EXPECT_EQ(Do(HM_SET_SHOW_PANEL_ID, MPFROMSHORT(CMIC_SHOW_PANEL_ID)), 0);
    // The id is put before the title with two spaces: 3 + 2 + 11 characters make the 16 compared
    // here.
    EXPECT_EQ(Page().substr(0, 16), "100  Main window");

    // The failure is reported twice, as the result of the message and as HM_ERROR to the program's
    // window.
    EXPECT_EQ(Do(HM_DISPLAY_HELP, MPFROMSHORT(777), MPFROMSHORT(HM_RESOURCEID)), LONG(HMERR_PANEL_NOT_FOUND));
    EXPECT_TRUE(Told().Has("main error " + std::to_string(HMERR_PANEL_NOT_FOUND))) << "the associated frame's client hears of it";
    EXPECT_EQ(Shown(), 100) << "a missing panel leaves the window as it was";
    EXPECT_EQ(Do(HM_DISMISS_WINDOW), 0);
    EXPECT_EQ(Viewer(), HWND(0));
}

TEST_F(Help, AnotherThreadDrivesTheInstanceThroughWinSendMsg) {
    // Starting at -1 separates a value that was never set from a real answer such as 0.
    std::atomic<LONG> shown{-1}, missing{-1};
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        // A thread needs its own message queue before it can send to a window that belongs to
        // another thread.
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        EXPECT_EQ(Send(help_, HM_DISPLAY_HELP, MPFROMSHORT(300), MPFROMSHORT(HM_RESOURCEID)), 0);
        shown = Send(help_, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0));
        missing = Send(help_, HM_DISPLAY_HELP, MPFROMSHORT(4), MPFROMSHORT(HM_RESOURCEID));
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    worker.join();
    EXPECT_EQ(shown.load(), 300);
    EXPECT_EQ(missing.load(), LONG(HMERR_PANEL_NOT_FOUND));
    EXPECT_EQ(Shown(), 300);
}

TEST_F(Help, ContentsIndexAndSearch) {
    EXPECT_EQ(Do(HM_HELP_CONTENTS), 0);
    // This query answers whether the contents page is the one on show, not which panel is.
    EXPECT_EQ(Do(HM_QUERY, MPFROM2SHORT(HMQW_TOC, 0)), TRUE);
    // Each level below the first is indented by three more spaces, so the listing also checks the
    // panel levels.
    EXPECT_EQ(Page(), "Contents\n\nMain window\n   The dialog\n      Name field\n      OK button\nSearching\nDialog overview");
    EXPECT_EQ(Do(HM_HELP_INDEX), 0);
    EXPECT_EQ(Do(HM_QUERY, MPFROM2SHORT(HMQW_INDEX, 0)), TRUE);
    EXPECT_EQ(Page(), "Index\n\nDialog\nMain\nSearch");
    HWND client = ViewerClient();
    // The search text is typed into control 105 of the help window's client, so that control needs
    // the focus first.
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, 105)); });
    os2::pmtest::TypeText("ZEBRA");
    PressKey(VK_ENTER);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Do(HM_QUERY, MPFROM2SHORT(HMQW_SEARCH, 0)), TRUE);
    EXPECT_EQ(Page(), "Search: ZEBRA\n\nSearching");
    // The focus moves from the entry field to the page itself, where Tab selects a link and Enter
    // follows it.
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, client); });
    PressKey(VK_TAB);
    PressKey(VK_ENTER);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 300) << "a search result is a link to its panel";
}

TEST_F(Help, LinksAreFollowedAndBackReturns) {
    Do(HM_DISPLAY_HELP, MPFROMSHORT(100), MPFROMSHORT(HM_RESOURCEID));
    PressKey(VK_TAB);
    PressKey(VK_ENTER);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 200);
    PressKey(VK_BACKSPACE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 100);
    // Going back left no link selected: one Tab reached the first link before, and two now reach
    // the second, which leads to panel 300.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_ENTER);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 300);
    HWND client = ViewerClient();
    // Sends the Back command directly, which must lead to the same place as the Backspace key
    // above.
    pm_.Run([&] { WinSendMsg(client, WM_COMMAND, MPFROMSHORT(103), MPVOID); });  // Back
    EXPECT_EQ(Shown(), 100);
}

TEST_F(Help, F1InADialogShowsThePanelOfTheFocusedControl) {
    OpenDialog();
    // Holds the control to focus, the panel F1 should show, and the notice expected on the way, or
    // null where none is checked.
    struct Case { USHORT focus; LONG panel; const char* notice; };
    const Case cases[] = {
        {501, 201, nullptr},
        {DID_OK, 202, nullptr},
        {503, 900, "dialog subitem 503"},  // no row: the dialog hears of it, then its extended help shows
    };
    for (const auto& c : cases) {
        // Clearing here ties a notice to its own case.
        Told().Clear();
        FocusItem(c.focus);
        PressKey(VK_F1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Shown(), c.panel) << c.focus;
        if (c.notice) {
            EXPECT_TRUE(Told().Has(c.notice)) << c.notice;
        }
        // The help window became active when it opened, so the dialog must be activated again
        // before the next control can take the focus.
        pm_.Run([&] { WinSetActiveWindow(HWND_DESKTOP, dlg_); });
    }
    // The Help button keeps the focus where it was.
    Do(HM_DISMISS_WINDOW);
    FocusItem(501);
    // The button is clicked while 501 has the focus. Panel 201 belongs to 501, so seeing it shows
    // that the help followed the focused control and not the button.
    pm_.Run([&] { WinSendMsg(WinWindowFromID(dlg_, 502), BM_CLICK, MPFROMSHORT(FALSE), MPVOID); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 201);
}

TEST_F(Help, AHelpHookTakesTheRequestFirst) {
    OpenDialog();
    HookCalls().clear();
    // HMQ_CURRENT means the queue of the calling thread, so the hook must be set and released on
    // the PM thread.
    ASSERT_TRUE(pm_.Run([&] { return WinSetHook(pm_.hab(), HMQ_CURRENT, HK_HELP, PFN(TakingHelpHook), NULLHANDLE); }));
    FocusItem(501);
    PressKey(VK_F1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(pm_.Run([&] { return WinReleaseHook(pm_.hab(), HMQ_CURRENT, HK_HELP, PFN(TakingHelpHook), NULLHANDLE); }));
    ASSERT_EQ(HookCalls().size(), 1u);
    EXPECT_EQ(HookCalls()[0].mode, HLPM_WINDOW);
    // The topic is the dialog's id and the subtopic that of the focused control.
    EXPECT_EQ(HookCalls()[0].topic, 500);
    EXPECT_EQ(HookCalls()[0].subtopic, 501);
    EXPECT_EQ(Viewer(), HWND(0)) << "the hook gave the help, the help manager stayed out";
}

TEST_F(Help, TheMainWindowFallsBackToItsExtendedHelp) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, client_); });
    PressKey(VK_F1);
    ASSERT_TRUE(WaitIdle());
    // The client has no row of its own, so the program is told first. MainClientProc answers
    // FALSE, and the extended help, panel 100, follows.
    EXPECT_TRUE(Told().Has("main subitem " + std::to_string(FID_CLIENT)));
    EXPECT_EQ(Shown(), 100);
    EXPECT_EQ(Do(HM_KEYS_HELP), 0);
    EXPECT_EQ(Shown(), 300) << "keys help is the panel the program names";
    EXPECT_EQ(Do(HM_EXT_HELP), 0);
    EXPECT_EQ(Shown(), 100);
}

TEST_F(Help, InstancesFollowTheOwnerChainAndEnd) {
    OpenDialog();
    EXPECT_EQ(pm_.Run([&] { return WinQueryHelpInstance(WinWindowFromID(dlg_, 501)); }), help_) << "the dialog is owned by the main frame";
    EXPECT_EQ(pm_.Run([&] { return WinQueryHelpInstance(HWND_DESKTOP); }), HWND(0));
    // The leading 2 is the number of values in each row. The one row maps control 501 to panel
    // 100, and the 0 ends the list. The resource table sent the same control to panel 201, so the
    // result tells the two apart.
    static USHORT subtable[] = {2, 501, 100, 0};
    HELPTABLE table[] = {{500, subtable, 0}, {0, nullptr, 0}};
    EXPECT_TRUE(pm_.Run([&] { return WinCreateHelpTable(help_, table); }));
    FocusItem(501);
    PressKey(VK_F1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Shown(), 100) << "the table in memory replaced the resource one";
    EXPECT_TRUE(pm_.Run([&] { return WinDestroyHelpInstance(help_); }));
    // Destroying the instance a second time must fail cleanly.
    EXPECT_FALSE(pm_.Run([&] { return WinDestroyHelpInstance(help_); }));
    EXPECT_EQ(pm_.Run([&] { return WinQueryHelpInstance(main_); }), HWND(0));
    // TearDown skips a zero handle, so it does not destroy the instance again.
    help_ = 0;
}

TEST(HelpInstance, CreationReportsWhatIsWrong) {
    os2::pmtest::PmThread pm;
    char tmpl[] = "/tmp/help_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    // This file exists but cannot be parsed, which separates an invalid library from one that
    // cannot be opened.
    std::ofstream(dir / "BROKEN.HLP") << "TWHLP but not really";
    fs::copy_file(TEST_HELP_LIBRARY, dir / "FOUND.HLP");
    struct Case { const char* library; ULONG table; ULONG rc; };
    // The table below keeps a pointer into this string, so it must outlive the loop.
    std::string broken = (dir / "BROKEN.HLP").string();
    const Case cases[] = {
        {"/nonexistent/NONE.HLP", 1000, HMERR_OPEN_LIB_FILE},
        {broken.c_str(), 1000, HMERR_INVALID_LIB_FILE},
        {TEST_HELP_LIBRARY, 4242, HMERR_HELPTABLE_UNDEFINE},
        {"FOUND.HLP", 1000, 0},  // along HELP
        {"\"FOUND.HLP\"", 0, 0},
    };
    // The first directory does not exist, so the search has to carry on to the second to find
    // FOUND.HLP.
    std::string helpPath = "/nonexistent;" + dir.string();
    setenv("HELP", helpPath.c_str(), 1);
    for (const auto& c : cases) {
        HELPINIT init{};
        init.cb = sizeof(init);
        init.pszHelpLibraryName = const_cast<PSZ>(c.library);
        // A table number of 0 means no help table, which is allowed: the quoted name case still
        // expects success.
        init.phtHelpTable = c.table ? HELPTABLE_FROM_RESOURCE(c.table) : nullptr;
        HWND h = pm.Run([&] { return WinCreateHelpInstance(pm.hab(), &init); });
        EXPECT_EQ(init.ulReturnCode, c.rc) << c.library;
        EXPECT_EQ(h != 0, c.rc == 0) << c.library;
        if (h) {
            EXPECT_TRUE(pm.Run([&] { return WinDestroyHelpInstance(h); }));
        }
    }
    unsetenv("HELP");
    EXPECT_EQ(pm.Run([] { return WinCreateHelpInstance(0, nullptr); }), HWND(0));
    fs::remove_all(dir);
}

}  // namespace
