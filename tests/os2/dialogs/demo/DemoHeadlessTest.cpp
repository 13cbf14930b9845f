// The demo dialog on the headless desktop: it loads with one control of
// every kind, filling it by keyboard gives the expected values on OK, a
// double click on a tree record reaches its procedure, F1 shows the panel
// of the focused control, the file dialog opens and cancels, and a click
// on a notebook tab turns to that page.
#include "tests/os2/dialogs/demo/DemoDialog.h"
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

using namespace os2::pmtest;

// Every test starts with a freshly loaded dialog and an empty log. Window calls run through
// pm_.Run, while the key and click helpers are called outside it, from the test itself, and
// WaitIdle lets the dialog catch up before a result is read.
class DialogsDemo : public ::testing::Test {
protected:
    void SetUp() override {
        // The log outlives a single test, so a line left by an earlier one could satisfy Logged
        // here.
        demo::ClearDemoLog();
        dlg_ = pm_.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, demo::DemoDlgProc, NULLHANDLE, demo::kDemoDialog, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        ASSERT_TRUE(WaitIdle());
    }
    void TearDown() override {
        pm_.Run([&] {
            // Only the F1 test sets help_. The help instance is created for dlg_, so it goes
            // first, while that window still exists.
            if (help_) WinDestroyHelpInstance(help_);
            WinDestroyWindow(dlg_);
        });
    }
    // Alt and the letter, then a wait: keys go to the window that has the
    // focus when they are pressed, so the next key waits for the move.
    void Mnemonic(char letter) {
        PressChar(letter, false, false, true);
        ASSERT_TRUE(WaitIdle());
    }
    // Some tests call this from inside a pm_.Run lambda, so Run must also accept a nested call
    // made while it is already running one.
    HWND Item(USHORT id) { return pm_.Run([&] { return WinWindowFromID(dlg_, id); }); }
    // Compares whole lines, so "speed: 3" is not satisfied by "speed: 30".
    bool Logged(const std::string& line) {
        auto log = demo::DemoLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::string LogText() {
        std::string all;
        for (const auto& l : demo::DemoLog()) all += l + "\n";
        return all;
    }

    PmThread pm_;
    HWND dlg_ = 0, help_ = 0;
};

TEST_F(DialogsDemo, LoadsOneControlOfEveryKind) {
    // kindMask picks the style bits to compare and kind is what they must hold. DID_OK checks the
    // button type in the low four bits together with BS_DEFAULT, while kHelp checks the BS_HELP
    // bit alone. A mask of 0 compares 0 with 0, so for those rows the class name is the real
    // check.
    struct Case { USHORT id; const char* cls; ULONG kind; ULONG kindMask; };
    const Case cases[] = {
        {demo::kName, "#6", 0, 0},
        {demo::kPassive, "#3", BS_AUTOCHECKBOX, 0xF},
        {demo::kKeepAlive, "#3", BS_AUTO3STATE, 0xF},
        {demo::kBinary, "#3", BS_AUTORADIOBUTTON, 0xF},
        {DID_OK, "#3", BS_PUSHBUTTON | BS_DEFAULT, 0xF | BS_DEFAULT},
        {demo::kHelp, "#3", BS_HELP, BS_HELP},
        {1030, "#5", SS_GROUPBOX, 0x7F},
        {1020, "#5", SS_TEXT, 0x7F},
        {demo::kPicture, "#5", SS_BITMAP, 0x7F},
        {demo::kServers, "#7", 0, 0},
        {demo::kTree, "#37", 0, 0},
        {demo::kNotebook, "#40", 0, 0},
        {demo::kHistory, "#2", CBS_SIMPLE, 0x7},
        {demo::kExtension, "#2", CBS_DROPDOWN, 0x7},
        {demo::kCodePage, "#2", CBS_DROPDOWNLIST, 0x7},
        {demo::kRetries, "#32", SPBS_NUMERICONLY, SPBS_NUMERICONLY | SPBS_READONLY},
        {demo::kDay, "#32", SPBS_READONLY, SPBS_NUMERICONLY | SPBS_READONLY},
        {demo::kSpeed, "#38", SLS_HORIZONTAL, SLS_VERTICAL},
    };
    for (const auto& c : cases) {
        HWND h = Item(c.id);
        ASSERT_NE(h, HWND(0)) << c.id;
        char cls[32] = {};
        pm_.Run([&] { WinQueryClassName(h, sizeof(cls), cls); });
        EXPECT_STREQ(cls, c.cls) << c.id;
        ULONG style = pm_.Run([&] { return WinQueryWindowULong(h, QWL_STYLE); });
        EXPECT_EQ(style & c.kindMask, c.kind) << c.id;
    }
    // The notebook's pages hold the rest.
    struct PageCase { ULONG page; USHORT id; const char* cls; };
    const PageCase pageCases[] = {
        {0, 1101, "#10"}, {1, 1201, "#39"}, {1, 1202, "BpmccRadioButton"}, {1, 1205, "BpmccShadedBox"},
    };
    HWND book = Item(demo::kNotebook);
    for (const auto& c : pageCases) {
        std::string cls = pm_.Run([&] {
            // Page ids are handed out by the notebook, so the page is found by position: the first
            // major page, then c.page steps forward. Page 1 takes one step. An id of 0 means there
            // is no such page and stops the walk.
            ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
            for (ULONG i = 0; i < c.page && id; ++i) id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
            HWND page = HWND(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)));
            char name[32] = {};
            WinQueryClassName(WinWindowFromID(page, c.id), sizeof(name), name);
            return std::string(name);
        });
        EXPECT_EQ(cls, c.cls) << c.id;
    }
    EXPECT_EQ(pm_.Run([&] { return LONG(LONGFROMMR(WinSendMsg(Item(demo::kServers), LM_QUERYITEMCOUNT, MPVOID, MPVOID))); }), 3);
    EXPECT_TRUE(pm_.Run([&] { return demo::FindTreeRecord(dlg_, "Connecting...") != nullptr; }));
}

TEST_F(DialogsDemo, FilledByKeyboardOkGivesTheValues) {
    Mnemonic('n');  // the name field
    TypeText("ftp.example.org");
    Mnemonic('p');  // ticks passive mode
    Mnemonic('k');  // keep alive: checked, then undetermined
    // A three-state box steps from 0 to 1 to 2, so the second press is what makes the log say
    // "keep alive: 2".
    Mnemonic('k');
    Mnemonic('a');  // ASCII
    Mnemonic('r');  // the servers
    PressKey(VK_DOWN);
    Mnemonic('h');  // the history: typed
    TypeText("*.c");
    Mnemonic('o');  // the code page: the next one
    PressKey(VK_DOWN);
    Mnemonic('t');  // the retries: two up from 0
    PressKey(VK_UP);
    PressKey(VK_UP);
    Mnemonic('y');  // the day: the one after Monday
    PressKey(VK_UP);
    // Two steps take the slider arm to position 2, which LogValues writes as 3 because it counts
    // from one.
    Mnemonic('d');  // the speed: two steps on
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    // The focus is still on the slider; Enter reaches OK because that is the dialog's default
    // button.
    PressKey(VK_ENTER);
    ASSERT_TRUE(WaitIdle());
    // No key above touches the extension, so "extension: TXT" checks the value the dialog starts
    // with.
    for (const char* line : {"name: ftp.example.org", "passive: 1", "keep alive: 2", "mode: ASCII", "server: ftp.example.net",
                             "history: *.c", "extension: TXT", "code page: 1004", "retries: 2", "day: Tuesday", "speed: 3"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << LogText();
    // Ending a dialog hides its window without destroying it, so dlg_ is still a valid handle here
    // and TearDown can destroy it.
    EXPECT_FALSE(pm_.Run([&] { return WinIsWindowVisible(dlg_); })) << "OK ends the dialog";
}

TEST_F(DialogsDemo, DoubleClickOnATreeRecordReachesTheDialog) {
    HWND tree = Item(demo::kTree);
    RECTL r = pm_.Run([&] {
        // CMA_TEXT asks for the rectangle of the record's text, in the tree window's own
        // coordinates, which are the ones ClickWindow is given below.
        QUERYRECORDRECT q{sizeof(q), demo::FindTreeRecord(dlg_, "Connecting..."), FALSE, CMA_TEXT};
        RECTL out{};
        EXPECT_TRUE(WinSendMsg(tree, CM_QUERYRECORDRECT, &out, &q));
        return out;
    });
    LONG x = (r.xLeft + r.xRight) / 2, y = (r.yBottom + r.yTop) / 2;
    // Both clicks hit the same point with no wait between them, so that they count as one double
    // click.
    ClickWindow(tree, x, y);
    ClickWindow(tree, x, y);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Logged("enter: Connecting...")) << LogText();
}

TEST_F(DialogsDemo, F1AndTheHelpButtonShowThePanelOfTheFocusedControl) {
    help_ = pm_.Run([&] { return demo::CreateDemoHelp(pm_.hab(), dlg_, DEMO_HELP_LIBRARY); });
    ASSERT_NE(help_, HWND(0));
    // Asks the help window for the number of the panel it shows at this moment.
    auto shown = [&] { return pm_.Run([&] { return LONG(LONGFROMMR(WinSendMsg(help_, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID))); }); };
    struct Case { USHORT focus; LONG panel; };
    // Each expected panel differs from the one before it, so a round in which F1 changes nothing
    // fails instead of passing on the old panel.
    for (const Case c : {Case{demo::kName, 20}, Case{demo::kPassive, 30}, Case{demo::kTree, 40}, Case{demo::kServers, 10}}) {
        pm_.Run([&] {
            // The help window of the previous round may have taken the activation. F1 goes to the
            // window with the focus, so the dialog and the control are made current again first.
            WinSetActiveWindow(HWND_DESKTOP, dlg_);
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, c.focus));
        });
        ASSERT_TRUE(WaitIdle());
        PressKey(VK_F1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(shown(), c.panel) << c.focus;
    }
    // The loop ended on panel 10, so the 20 expected below has to come from the Help button and
    // not from a panel left over.
    pm_.Run([&] { WinSendMsg(help_, HM_DISMISS_WINDOW, MPVOID, MPVOID); });
    pm_.Run([&] {
        WinSetActiveWindow(HWND_DESKTOP, dlg_);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, demo::kName));
        WinSendMsg(WinWindowFromID(dlg_, demo::kHelp), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(shown(), 20) << "the Help button asks for the focused control";
}

TEST_F(DialogsDemo, TheFileDialogOpensAndCancels) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, Item(demo::kName)); });
    Mnemonic('f');  // Files...
    // Waits for the effect itself, another window becoming active, before that window's title is
    // read.
    ASSERT_TRUE(WaitUntil([&] { return pm_.Run([&] { return WinQueryActiveWindow(HWND_DESKTOP) != dlg_; }); }));
    EXPECT_EQ(pm_.Run([&] { return WindowText(WinQueryActiveWindow(HWND_DESKTOP)); }), "Open a file");
    PressKey(VK_ESC);
    // The log line is the sign that the demo dialog has control again after the file dialog.
    ASSERT_TRUE(WaitUntil([&] { return Logged("file: cancelled"); })) << LogText();
    EXPECT_TRUE(pm_.Run([&] { return WinIsWindowVisible(dlg_); })) << "the demo dialog stays";
}

TEST_F(DialogsDemo, ClickOnANotebookTabTurnsToItsPage) {
    HWND book = Item(demo::kNotebook);
    POINTL tab{};
    // The point is in the notebook's coordinates. "Colours" is the second tab, index 1, so it lies
    // 80 / 2 = 40 left of the right edge and 6 + 24 + 24 / 2 = 42 below the top.
    ASSERT_TRUE(pm_.Run([&] { return demo::NotebookTabPoint(dlg_, "Colours", &tab); }));
    ClickWindow(book, tab.x, tab.y);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Logged("page: Colours")) << LogText();
    pm_.Run([&] {
        // The log shows only that the notification came. This checks that the page now on top
        // holds the value set, 1201, and that it can be seen; on the text page the lookup would
        // find no such window.
        MRESULT top = WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0));
        HWND page = HWND(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, top, MPVOID)));
        EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(page, 1201)));
    });
}

}  // namespace
