// The window and dialog helpers on real dialogs: the close button of two
// dialogs, the trimmed system menu, centring, the shared keys and the
// labels of held modifier keys, help of a combination box's entry field,
// focus and colours.
#include "tests/shared/Blocks.h"
#include "shared/DialogPlacement.h"
#include "shared/PresColors.h"
#include "os2/internal/PmInput.h"
#include "os2/pmcombo.h"
#include "os2/pmdlg.h"
#include "os2/pmhelp.h"
#include <gtest/gtest.h>
#include <climits>
#include <unistd.h>

using namespace os2::pmtest;

namespace {

std::atomic<int> lastCommand{0};  // written by the dialog procedure

// Runs on the window thread. WM_COMMAND is recorded and kept from the default procedure, which
// would dismiss the dialog. Keys go to KybdDialogs first, and only those it does not take reach
// the default handling.
MRESULT EXPENTRY HelperDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND: lastCommand = SHORT1FROMMP(mp1); return 0;
        case WM_CHAR:
            if (KybdDialogs(dlg, SHORT1FROMMP(mp1), mp2)) return MRFROMLONG(TRUE);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        case WM_HELP: return HelpDlgDllHelp(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

// readlink adds no terminating zero, so the text is built from the returned length. If the call
// fails, the result is the empty text.
std::string ProgramDir() {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, size_t(n > 0 ? n : 0));
    return path.substr(0, path.find_last_of('/'));
}

// Keeps the dialogs a test loads and destroys them on the window thread, where they were created.
struct Helpers : ::testing::Test {
    twtest::TestBlocks b;
    std::vector<HWND> dialogs;
    void SetUp() override {
        b.ini->fDlgCloseButtons = 1;
        b.flag->fFocusChanges = 1;
        lastCommand = 0;
        ASSERT_EQ(b.Init(), 1u);
    }
    void TearDown() override {
        b.pm.Run([&] {
            for (HWND d : dialogs) WinDestroyWindow(d);
        });
    }
    // Width and height are 0 but ignored, because SWP_SIZE is not given: the dialog keeps the size
    // from its resource.
    HWND Load(LONG x, LONG y) {
        HWND d = b.pm.Run([&] {
            HWND dlg = WinLoadDlg(HWND_DESKTOP, b.frame, HelperDlgProc, 0, 500, nullptr);
            WinSetWindowPos(dlg, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
            return dlg;
        });
        dialogs.push_back(d);
        return d;
    }
    std::vector<std::string> SystemMenu(HWND frame) { return b.pm.Run([&] { return SystemMenuTexts(frame); }); }
};

}  // namespace

// Two dialogs at different places are open together, so a position or button state shared between
// them would show up as a wrong result for one of them.
TEST_F(Helpers, EachDialogPlacesItsOwnCloseButton) {
    HWND one = Load(100, 400), two = Load(500, 150);
    HWND b1 = b.pm.Run([&] { return CreateCloseBtn(one); });
    HWND b2 = b.pm.Run([&] { return CreateCloseBtn(two); });
    ASSERT_TRUE(b1 && b2);
    // A second call finds the button with id 21000 and returns 0 instead of making another one.
    EXPECT_EQ(b.pm.Run([&] { return CreateCloseBtn(one); }), 0u);  // already has one
    ASSERT_TRUE(WaitIdle());
    for (auto [dlg, button] : {std::pair{one, b1}, std::pair{two, b2}}) {
        EXPECT_EQ(WinWindowFromID(dlg, 21000), button);
        SWP title = WindowPos(WinWindowFromID(dlg, FID_TITLEBAR)), me = WindowPos(button);
        // The button is a square whose side is the height of a title bar.
        LONG side = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        EXPECT_TRUE(WinIsWindowVisible(button));
        EXPECT_EQ(me.cx, side);
        EXPECT_EQ(me.cy, side);
        EXPECT_EQ(me.x, title.x + title.cx);  // at the right end of its own title bar
        EXPECT_EQ(me.y, title.y);
    }
    // Pressed: the pressed bitmap (a dark top-left edge); released: command 21002.
    SWP me = WindowPos(b1);
    LONG top = 17;  // the bitmap's top row, from its lower-left corner
    EXPECT_EQ(WindowPixel(b1, 0, top), 0xFFFFFFu);
    // The mouse is moved in screen coordinates, so the button's middle must be mapped to the
    // desktop first.
    POINTL at{me.cx / 2, me.cy / 2};
    WinMapWindowPoints(b1, HWND_DESKTOP, &at, 1);
    MoveMouse(at.x, at.y);
    os2::pm::InjectMouseButton(1, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WindowPixel(b1, 0, top), 0x808080u);
    // Pressing alone sends nothing; the command comes with the release.
    EXPECT_EQ(lastCommand.load(), 0);
    os2::pm::InjectMouseButton(1, false);
    ASSERT_TRUE(WaitUntil([] { return lastCommand.load() == 21002; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WindowPixel(b1, 0, top), 0xFFFFFFu);
    // A quick click, down and up at once, on the other dialog's button.
    lastCommand = 0;
    SWP other = WindowPos(b2);
    ClickWindow(b2, other.cx / 2, other.cy / 2);
    // lastCommand was set to 0 above, so the command of the first button cannot satisfy this wait.
    ASSERT_TRUE(WaitUntil([] { return lastCommand.load() == 21002; }));
}

// Both refusals return 0, and the dialog is left without a window of id 21000.
TEST_F(Helpers, NoCloseButtonWhenSwitchedOffOrWithoutAFrame) {
    HWND d = Load(100, 300);
    b.ini->fDlgCloseButtons = 0;
    EXPECT_EQ(b.pm.Run([&] { return CreateCloseBtn(d); }), 0u);
    EXPECT_EQ(b.pm.Run([&] { return CreateCloseBtn(0); }), 0u);
    EXPECT_EQ(WinWindowFromID(d, 21000), 0u);
}

TEST_F(Helpers, RemoveMenuItemsLeavesMoveSizeAndClose) {
    HWND d = Load(100, 300);
    EXPECT_EQ(SystemMenu(d), (std::vector<std::string>{"~Restore", "~Move", "~Size", "Mi~nimize", "Ma~ximize", "~Hide",
                                                        "", "~Close", "", "~Window list"}));
    // The returned icon belongs to the caller, which destroys it at the end of the test.
    HPOINTER icon = b.pm.Run([&] { return RemoveMenuItems(d); });
    EXPECT_NE(icon, 0u);
    // Of the three groups one separator remains, between the sizing items and Close; the others go
    // with the items they divided.
    EXPECT_EQ(SystemMenu(d), (std::vector<std::string>{"~Move", "~Size", "", "~Close"}));
    b.pm.Run([&] { WinDestroyPointer(icon); });
}

TEST_F(Helpers, CenteringOverAWindowAndOnTheScreen) {
    HWND d = Load(0, 0);
    SWP ref = WindowPos(b.frame), dlg = WindowPos(d);
    ASSERT_TRUE(b.pm.Run([&] { return CenterDialog(b.frame, d, 0, 0); }));
    SWP at = WindowPos(d);
    // Both widths are halved before subtracting, which differs from halving the difference: 300
    // and 101 give 150 - 50 = 100, not 99.
    EXPECT_EQ(at.x, ref.x + ref.cx / 2 - dlg.cx / 2);
    EXPECT_EQ(at.y, ref.y + ref.cy / 2 - dlg.cy / 2);
    // An offset past the reference is held a border inside it.
    LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    // The offsets lie far outside the frame on purpose. The horizontal one must be reduced until
    // the dialog's right edge is one border inside the frame, or a pixel less when its width is
    // odd.
    b.pm.Run([&] { return CenterDialog(b.frame, d, 5000, -5000); });
    at = WindowPos(d);
    EXPECT_EQ(at.x + dlg.cx, ref.x + ref.cx - border - (dlg.cx % 2));
    // Wider than the reference: the right edge one border inside it.
    b.pm.Run([&] { WinSetWindowPos(b.frame, 0, 300, 300, dlg.cx - 40, 200, SWP_MOVE | SWP_SIZE); });
    // The frame was just moved and made 40 narrower than the dialog, so its old position is of no
    // use.
    ref = WindowPos(b.frame);
    b.pm.Run([&] { return CenterDialog(b.frame, d, 0, 0); });
    at = WindowPos(d);
    // One pixel of tolerance covers the halving of an odd width.
    EXPECT_NEAR(at.x + dlg.cx, ref.x + ref.cx - border, 1);
    // Larger than the screen: negative coordinates.
    b.pm.Run([&] {
        WinSetWindowPos(d, 0, 0, 0, 3000, 2000, SWP_SIZE);
        CenterWindow(d);
    });
    at = WindowPos(d);
    EXPECT_LT(at.x, 0);
    EXPECT_LT(at.y, 0);
    // Centring is not held at the screen's edge: on a screen 1,024 wide the left edge would be
    // (1024 - 3000) / 2 = -988.
    EXPECT_EQ(at.x, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - 3000) / 2);
}

TEST_F(Helpers, HeldModifierKeysLabelTheInfoBar) {
    HWND d = Load(100, 300);
    b.wnd->hwndFocus = b.infoBar;  // the info bar has the focus
    // The keys go to the window with the focus. From the dialog's button they reach the dialog
    // procedure and thus KybdDialogs.
    b.pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK)); });
    ASSERT_TRUE(WaitIdle());
    auto label = [&] { return WindowText(b.sizeItem); };
    // Presses all the keys, lets the messages run, then releases them. The checks come after the
    // release, because the label and the mode flags must outlast it.
    auto hold = [&](std::initializer_list<USHORT> keys) {
        for (USHORT k : keys) os2::pm::InjectKey(k, 0, 0, true);
        EXPECT_TRUE(WaitIdle());
        for (USHORT k : keys) os2::pm::InjectKey(k, 0, 0, false);
        EXPECT_TRUE(WaitIdle());
    };
    hold({VK_SHIFT, VK_CTRL});
    EXPECT_EQ(label(), "Reset Frame");
    EXPECT_EQ(b.flag->lShiftMode, 1);
    EXPECT_EQ(b.flag->lCtrlMode, 1);
    PressKey(VK_F11);  // a key without modifiers puts the label back
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(label(), "~Size");
    EXPECT_EQ(b.flag->lCtrlMode, 0);
    hold({VK_CTRL});
    EXPECT_EQ(label(), "Reset");
    // Each F11 clears the modes before the next combination, so that no label is built from keys
    // held earlier.
    PressKey(VK_F11);
    hold({VK_SHIFT, VK_ALT});
    EXPECT_EQ(label(), "Reset Ring");
    PressKey(VK_F11);
    hold({VK_CTRL, VK_ALT});
    EXPECT_EQ(label(), "Reset All");
    PressKey(VK_F11);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(label(), "~Size");
}

// The keys pressed here go through the dialog as real input; the calls further down ask
// KybdDialogs directly, to see its answer.
TEST_F(Helpers, SharedKeysMoveTheFocusAndPostTheViewCommand) {
    HWND d = Load(100, 300);
    HWND up = b.pm.Run([&] { return WinCreateWindow(b.client, WC_BUTTON, "up", WS_VISIBLE, 10, 100, 40, 20, b.client, HWND_TOP, 31, nullptr, nullptr); });
    HWND down = b.pm.Run([&] { return WinCreateWindow(b.client, WC_BUTTON, "down", WS_VISIBLE, 60, 100, 40, 20, b.client, HWND_TOP, 32, nullptr, nullptr); });
    b.wnd->hwndFocusUp = up;
    b.wnd->hwndFocusDown = down;
    // The view command is posted to this window, whose messages the test can read back.
    b.pane->hwndObject = b.dirWindow;
    b.pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK)); });
    PressKey(VK_DOWN, false, false, true);  // Alt+Down with the option off goes where Alt+Up goes
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), up);
    // Alt+Down took the focus out of the dialog. It must return before the next key, or
    // KybdDialogs would not see that key.
    b.pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK)); });
    b.ini->fAltDownSecondFocus = 1;
    PressKey(VK_DOWN, false, false, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), down);
    b.pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK)); });
    PressKey(VK_F3);
    ASSERT_TRUE(WaitUntil([&] {
        // F3 must arrive as message 4519 with the pane as its first parameter.
        for (auto& m : b.MessagesOf(b.dirWindow))
            if (m.msg == 4519 && m.mp1 == b.pane.get()) return true;
        return false;
    }));
    // Key releases are taken, characters and Tab are the dialog's.
    EXPECT_TRUE(b.pm.Run([&] { return KybdDialogs(d, KC_KEYUP | KC_VIRTUALKEY, MPFROM2SHORT(0, VK_F5)); }));
    EXPECT_FALSE(b.pm.Run([&] { return KybdDialogs(d, KC_CHAR, MPFROM2SHORT('a', 0)); }));
    EXPECT_FALSE(b.pm.Run([&] { return KybdDialogs(d, KC_VIRTUALKEY, MPFROM2SHORT(0, VK_TAB)); }));
    b.wnd->hwndNoF3 = b.frame;  // while set, F3 does nothing
    size_t before = b.MessagesOf(b.dirWindow).size();
    // F3 is still reported as taken, so the dialog does not handle it either; only the post is
    // left out, as the unchanged number of messages shows.
    EXPECT_TRUE(b.pm.Run([&] { return KybdDialogs(d, KC_VIRTUALKEY, MPFROM2SHORT(0, VK_F3)); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(b.MessagesOf(b.dirWindow).size(), before);
}

// F9 is a switch. The first press makes the desktop the owner and adds an entry to the window
// list; the second removes the entry and brings back the owner from before, which must therefore
// be remembered.
TEST_F(Helpers, F9MakesTheDialogAWindowOfItsOwnAndBack) {
    HWND d = Load(100, 300);
    b.pm.Run([&] { WinSetOwner(d, b.client); WinSetActiveWindow(HWND_DESKTOP, d); });
    ASSERT_TRUE(WaitIdle());
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(d, &pid, &tid);
    EXPECT_TRUE(b.pm.Run([&] { return KybdDialogs(d, KC_VIRTUALKEY, MPFROM2SHORT(0, VK_F9)); }));
    EXPECT_EQ(WinQueryWindow(d, QW_OWNER), HWND_DESKTOP);
    EXPECT_NE(WinQuerySwitchHandle(d, pid), 0u);
    b.pm.Run([&] { KybdDialogs(d, KC_VIRTUALKEY, MPFROM2SHORT(0, VK_F9)); });
    EXPECT_EQ(WinQueryWindow(d, QW_OWNER), b.client);
    EXPECT_EQ(WinQuerySwitchHandle(d, pid), 0u);
}

TEST_F(Helpers, F1OnAComboBoxsEntryFieldShowsTheComboBoxsPanel) {
    HWND d = Load(100, 300);
    std::string library = ProgramDir() + "/TWTEST.HLP";
    HWND help = b.pm.Run([&] {
        HELPINIT init{};
        init.cb = sizeof init;
        init.phtHelpTable = HELPTABLE_FROM_RESOURCE(600);
        init.pszHelpLibraryName = library.data();
        HWND h = WinCreateHelpInstance(WinQueryAnchorBlock(HWND_DESKTOP), &init);
        WinAssociateHelpInstance(h, d);
        // The focus goes to the entry field inside combination box 510. That field has an id of
        // its own, so help must look to its parent to find panel 510.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(WinWindowFromID(d, 510), CBID_EDIT));
        return h;
    });
    ASSERT_TRUE(help);
    ASSERT_TRUE(WaitIdle());
    PressKey(VK_F1);
    // Asks the help window which panel it shows. The panel opens only after the key has been
    // handled, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return LONGFROMMR(WinSendMsg(help, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID)) == 510; }));
    b.pm.Run([&] { WinDestroyHelpInstance(help); });
}

TEST_F(Helpers, DisplayHelpPanelLogsAPanelTheLibraryLacks) {
    std::string library = ProgramDir() + "/TWTEST.HLP";
    // DisplayHelpPanel takes no window, so the help instance has to be in the shared block before
    // the call.
    b.wnd->hwndHelp = b.pm.Run([&] {
        HELPINIT init{};
        init.cb = sizeof init;
        init.phtHelpTable = HELPTABLE_FROM_RESOURCE(600);
        init.pszHelpLibraryName = library.data();
        return WinCreateHelpInstance(WinQueryAnchorBlock(HWND_DESKTOP), &init);
    });
    b.pm.Run([] { DisplayHelpPanel(3816); });
    EXPECT_EQ(LONGFROMMR(WinSendMsg(b.wnd->hwndHelp, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID)), 3816);
    b.pm.Run([] { DisplayHelpPanel(4242); });
    // Panel 3816 is in the library and opens; 4242 is not, and the log must name it.
    EXPECT_NE(b.Log("tw_debug.log").find("idPanel[4242]"), std::string::npos) << b.Log("tw_debug.log");
    b.pm.Run([&] { WinDestroyHelpInstance(b.wnd->hwndHelp); });
    // The window is gone, so its handle must not stay in the shared block.
    b.wnd->hwndHelp = 0;
}

TEST_F(Helpers, FocusOnlyWhenAllowedAndInTheMainWindowsFamily) {
    HWND inside = b.pm.Run([&] { return WinCreateWindow(b.client, WC_BUTTON, "in", WS_VISIBLE, 10, 100, 40, 20, b.client, HWND_TOP, 41, nullptr, nullptr); });
    // A button in another top-level window, outside the main window's family.
    HWND stranger = b.pm.Run([&] {
        ULONG fcf = FCF_TITLEBAR;
        HWND client = 0;
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, twtest::kRecorderClass, "other", 0, 0, 0, &client);
        return WinCreateWindow(client, WC_BUTTON, "x", WS_VISIBLE, 1, 1, 20, 20, client, HWND_TOP, 42, nullptr, nullptr);
    });
    // Focus changes are allowed at this point, so only the foreign family can be the reason for
    // the refusal.
    b.pm.Run([&] { AppSetFocus(stranger); });
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), stranger);
    b.flag->fFocusChanges = 0;
    b.pm.Run([&] { AppSetFocus(inside); });
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), inside);
    b.flag->fFocusChanges = 1;
    // The same window that was refused a moment ago now gets the focus, so the flag alone made the
    // difference.
    b.pm.Run([&] { AppSetFocus(inside); });
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), inside);
}

TEST_F(Helpers, ColourSettersSetRgbPresentationParameters) {
    HWND d = Load(100, 300);
    HWND ok = WinWindowFromID(d, DID_OK);
    // The four colours all differ, so a mix-up of foreground and background, or of normal and
    // highlight, cannot go unnoticed.
    EXPECT_TRUE(b.pm.Run([&] { return SetFgndBkgdColor(ok, 0x112233, 0x445566); }));
    b.pm.Run([&] { SetHiliteColor(ok, 0x778899, 0xAABBCC); });
    auto pp = [&](ULONG id) {
        ULONG rgb = 0, got = 0;
        WinQueryPresParam(ok, id, 0, &got, sizeof rgb, &rgb, 0);
        return rgb;
    };
    EXPECT_EQ(pp(PP_FOREGROUNDCOLOR), 0x112233u);
    EXPECT_EQ(pp(PP_BACKGROUNDCOLOR), 0x445566u);
    EXPECT_EQ(pp(PP_HILITEFOREGROUNDCOLOR), 0x778899u);
    EXPECT_EQ(pp(PP_HILITEBACKGROUNDCOLOR), 0xAABBCCu);
    // Without a window nothing can be set, and the call must say so.
    EXPECT_FALSE(b.pm.Run([] { return SetFgndBkgdColor(0, 1, 2); }));
}
