// The system menu's "About..." and "Close w/o Save", and the about window:
// closed by Esc and its two buttons, the focus back, its handle cleared, its
// colours and its painting.
#include "tests/host/HostWindows.h"
#include "os2/prf.h"

using hosttest::HostWindows;
using namespace host;

namespace {

// Drives the about window of a started program by commands, keys and mouse clicks, then reads back
// what the windows and the program's blocks hold. Open() issues the about command, waits for the
// desktop to settle and returns the handle the program keeps in hwndAbout, so zero means that no
// dialog was recorded. Start() comes first in each test, because the app blocks are used after it,
// and settings a test depends on are put in place before the window opens.
struct About : HostWindows {
    HWND Open() {
        pm.Run([&] { app->Command(kCmdAbout); });
        EXPECT_TRUE(os2::pmtest::WaitIdle());
        return app->blocks.wnd->hwndAbout;
    }
    std::vector<std::string> SystemMenu() { return pm.Run([&] { return os2::pmtest::SystemMenuTexts(app->main.frame); }); }
};

}  // namespace

TEST_F(About, SystemMenuGetsCloseWithoutSaveAndAbout) {
    Start();
    EXPECT_EQ(SystemMenu(), (std::vector<std::string>{"~Restore", "~Move", "~Size", "Mi~nimize", "Ma~ximize", "~Hide", "",
                                                       "~Close", "Close w/o Save", "", "~Window list", "", "About..."}));
}

TEST_F(About, EscAndBothButtonsCloseItAndTheFocusGoesBack) {
    Start();
    // The two numbers are control ids in decimal, turned into window ids by std::stoul below. Each
    // pass opens the window afresh, since the pass before has closed it.
    for (const char* how : {"Esc", "10004", "10005"}) {
        HWND about = Open();
        ASSERT_TRUE(about) << how;
        EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(about, 810)), "Version 2.00.00");
        if (std::string(how) == "Esc") {
            os2::pmtest::PressKey(VK_ESC);
        } else {
            HWND button = WinWindowFromID(about, std::stoul(how));
            // Half the width and height aim at the button's middle: a button of 80 by 24 is
            // clicked at (40, 12).
            SWP swp = os2::pmtest::WindowPos(button);
            os2::pmtest::ClickWindow(button, swp.cx / 2, swp.cy / 2);
        }
        // The handle must stop naming a window before hwndAbout and the focus are read, because
        // closing takes place after the key or click is injected.
        ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return !WinIsWindow(0, about); })) << how;
        EXPECT_EQ(app->blocks.wnd->hwndAbout, 0u) << how;
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), app->ActivePane().window) << how;
    }
}

TEST_F(About, OpeningAgainBringsTheOpenOneToTheFront) {
    Start();
    HWND first = Open();
    HWND again = Open();
    // Equal handles show that the second command made no second dialog.
    EXPECT_EQ(first, again);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first);
}

TEST_F(About, CentredOverTheMainFrameWithTheProductButtonAboveTheVersion) {
    Start();
    HWND about = Open();
    SWP me = os2::pmtest::WindowPos(about), main = os2::pmtest::WindowPos(app->main.frame);
    // Integer halves can differ by one: in a frame 100 wide at x 0, a dialog 41 wide sits at 29,
    // and 29 + 20 is 49 against 50.
    EXPECT_NEAR(me.x + me.cx / 2, main.x + main.cx / 2, 1);
    EXPECT_NEAR(me.y + me.cy / 2, main.y + main.cy / 2, 1);
    SWP button = os2::pmtest::WindowPos(WinWindowFromID(about, 10005));
    SWP version = os2::pmtest::WindowPos(WinWindowFromID(about, 810));
    EXPECT_EQ(button.x, me.cx / 2 - button.cx / 2);
    // Presentation Manager counts y upwards from the parent's bottom edge. A version text at y 40
    // and 16 high puts the button at 72, one text height above the text's top at 56.
    EXPECT_EQ(button.y, version.y + 2 * version.cy);
}

TEST_F(About, OwnColoursPaintTheThreeButtonsAndTheFramePaintsRaised) {
    Start();
    app->blocks.ini->fOwnColors = 1;
    app->blocks.ini->rgbButtonFore = 0x102030;
    app->blocks.ini->rgbButtonBack = 0xA0B0C0;
    HWND about = Open();
    for (ULONG id : {4412u, 4414u, 4418u}) {
        ULONG fore = 0, back = 0, got = 0;
        WinQueryPresParam(WinWindowFromID(about, id), PP_FOREGROUNDCOLOR, 0, &got, sizeof fore, &fore, 0);
        WinQueryPresParam(WinWindowFromID(about, id), PP_BACKGROUNDCOLOR, 0, &got, sizeof back, &back, 0);
        EXPECT_EQ(fore, 0x102030u) << id;
        EXPECT_EQ(back, 0xA0B0C0u) << id;
    }
    ULONG plain = 0, got = 0;
    // The return value is the length of the parameter found, so 0 means that this button has no
    // background colour set.
    EXPECT_EQ(WinQueryPresParam(WinWindowFromID(about, 10004), PP_BACKGROUNDCOLOR, 0, &got, sizeof plain, &plain, 0), 0u);
    // Pale grey inside, white at the top left of the raised edge, dark grey at the bottom right.
    SWP me = os2::pmtest::WindowPos(about);
    LONG frameX = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    EXPECT_EQ(os2::pmtest::WindowPixel(about, frameX + 3, frameX + 3), 0xCCCCCCu);
    // Half the height keeps both edge probes clear of the corners, where the light and the dark
    // edge meet.
    EXPECT_EQ(os2::pmtest::WindowPixel(about, 1, me.cy / 2), 0xFFFFFFu);
    EXPECT_EQ(os2::pmtest::WindowPixel(about, me.cx - 2, me.cy / 2), 0x808080u);
}

TEST_F(About, CloseWithoutSaveEndsWithoutWritingTheState) {
    Start();
    pm.Run([&] { app->Command(kCmdCloseNoSave); });
    // The flag is already false when Command() has returned, before any later message is waited
    // for.
    EXPECT_FALSE(app->saveOnExit);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
}

TEST_F(About, WebPageButtonHandsTheProjectsPageToTheBrowser) {
    std::string script = dir + "/browser", argv = dir + "/argv";
    // Each argument becomes one line. The rename comes last, so the wait for the argv file cannot
    // see it half written.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + argv + ".part && mv " + argv +
                                 ".part " + argv + "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", script.c_str());
    Start();
    HWND about = Open();
    HWND web = WinWindowFromID(about, 4418);
    SWP swp = os2::pmtest::WindowPos(web);
    os2::pmtest::ClickWindow(web, swp.cx / 2, swp.cy / 2);
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return std::filesystem::exists(argv); }));
    std::ifstream in(argv);
    std::string line;
    std::getline(in, line);
    // rfind with position 0 matches at the start alone, which makes it a prefix test.
    EXPECT_EQ(line.rfind("file://", 0), 0u) << line;
    EXPECT_NE(line.find("README.md"), std::string::npos) << line;
    EXPECT_FALSE(std::getline(in, line));  // one argument
}

TEST_F(About, OtherBlocksAsCreateParameterAreNotTakenOver) {
    Start();
    // Blocks that are not the program's: the about box still shows the
    // program's own version text, and closing it clears the program's field.
    auto strangerWnd = std::make_unique<WndData>();
    auto stranger = std::make_unique<AppData>();
    *strangerWnd = {};
    *stranger = {};
    std::snprintf(stranger->szVersion, sizeof stranger->szVersion, "Version 9.99.99");
    // The reference is given back with TwBlockUnref once the dialog is gone, while strangerWnd
    // still exists.
    stranger->refWndData = app->core.TwBlockRef(strangerWnd.get());
    HWND about = pm.Run([&] {
        HWND d = WinLoadDlg(HWND_DESKTOP, app->main.frame, app->core.AboutDlgProc, 0, kDlgAbout, stranger.get());
        // The dialog is loaded here without the about command, so the test fills the field that
        // closing has to clear.
        app->blocks.wnd->hwndAbout = d;
        return d;
    });
    ASSERT_TRUE(about);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(about, 810)), "Version 2.00.00");
    // A sent message returns after the dialog has handled it, so the checks below need no wait.
    pm.Run([&] { WinSendMsg(about, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
    EXPECT_EQ(app->blocks.wnd->hwndAbout, 0u);
    EXPECT_FALSE(WinIsWindow(0, about));
    app->core.TwBlockUnref(stranger->refWndData);
    // Without blocks at all the dialog does nothing of its own.
    HWND bare = pm.Run([&] { return WinLoadDlg(HWND_DESKTOP, app->main.frame, app->core.AboutDlgProc, 0, kDlgAbout, nullptr); });
    ASSERT_TRUE(bare);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(bare, 810)), "");
    pm.Run([&] { WinDestroyWindow(bare); });
}
