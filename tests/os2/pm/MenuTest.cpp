// Menus: items and attributes through MM_ messages, mnemonics from the
// keyboard, clicks, and the system menu's commands.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/PmInput.h"
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// The window thread adds commands while the test thread takes them, so both hold this lock.
std::mutex cmdMutex;
std::vector<std::pair<ULONG, USHORT>> commands;  // message, id

// Records commands by message and id. WM_COMMAND ends here, but WM_SYSCOMMAND also goes on to the
// default procedure, so that system commands still take effect.
MRESULT EXPENTRY MenuClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) {
        // The lock ends with this block, before WinDefWindowProc runs. Default handling may send
        // this window further messages, and locking the same mutex twice on one thread would hang.
        std::lock_guard lock(cmdMutex);
        commands.emplace_back(msg, SHORT1FROMMP(mp1));
        if (msg == WM_COMMAND) return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Copies and clears under one lock, so that no command can slip in between and be lost.
std::vector<std::pair<ULONG, USHORT>> TakeCommands() {
    std::lock_guard lock(cmdMutex);
    auto c = commands;
    commands.clear();
    return c;
}

// kFile is used twice, as the id of the item on the bar and as the window id of its pull-down.
constexpr USHORT kFile = 10, kOpen = 101, kSave = 102, kExit = 103;

// Builds a frame with an action bar by hand: one File item whose pull-down holds Open, a disabled
// Save, a separator and Exit.
struct Menus : ::testing::Test {
    os2::pmtest::PmThread pm;
    HWND frame = 0, client = 0, menu = 0;
    void SetUp() override {
        pm.Run([&] {
            WinRegisterClass(0, "MClient", MenuClientProc, 0, 0);
            ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
            frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "MClient", "menus", 0, 0, 1, &client);
            // The bar is created without a size, since the frame places it. The frame knows it by
            // the id FID_MENU.
            menu = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
            // The pull-down starts under HWND_OBJECT and so stays off the screen until it is
            // opened. Its owner is the bar.
            HWND file = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, menu, HWND_TOP, kFile, nullptr, nullptr);
            // MIT_END appends, so the items keep the order of these calls. The text travels in the
            // second parameter and not in the MENUITEM.
            auto add = [](HWND m, USHORT style, USHORT attr, USHORT id, const char* text, HWND sub = 0) {
                MENUITEM mi{MIT_END, style, attr, id, sub, 0};
                return SHORT(SHORT1FROMMR(WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text))));
            };
            // The tilde marks the mnemonic letter, and the tab sets off the key shown at the
            // right. That key is only text here: no accelerator table is loaded.
            add(file, MIS_TEXT, 0, kOpen, "~Open...\tCtrl+O");
            add(file, MIS_TEXT, MIA_DISABLED, kSave, "~Save");
            add(file, MIS_SEPARATOR, 0, 0, "");
            add(file, MIS_TEXT, 0, kExit, "E~xit");
            add(menu, MIS_TEXT | MIS_SUBMENU, 0, kFile, "~File", file);
            // FCF_MENU was not among the creation flags, so the frame has to be told that it now
            // has a menu. This comes after the items are inserted, so the layout already finds a
            // filled bar.
            WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
            WinSetWindowPos(frame, HWND_TOP, 40, 40, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        TakeCommands();
    }
    void TearDown() override { pm.Run([&] { WinDestroyWindow(frame); }); }
};

TEST_F(Menus, ItemsAttributesAndTexts) {
    pm.Run([&] {
        // Only the bar's own item counts, not the four entries of its pull-down.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);
        // TRUE beside the id extends the search to submenus. It is needed because the message goes
        // to the bar while Save sits in the pull-down.
        EXPECT_TRUE(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kSave, TRUE), MPFROMSHORT(MIA_DISABLED)));
        // The first MIA_CHECKED is the mask of bits to change and the second their new value; a 0
        // there would clear the check mark.
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kOpen, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kOpen, TRUE), MPFROMSHORT(MIA_CHECKED))), MIA_CHECKED);
        char text[64];
        // The high word is the size of the buffer here, not a submenu flag, yet the item is still
        // found in the pull-down.
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(kOpen, sizeof(text)), MPFROMP(text));
        EXPECT_STREQ(text, "~Open...\tCtrl+O");
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(kExit), MPFROMP("~Quit"));
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(kExit, sizeof(text)), MPFROMP(text));
        EXPECT_STREQ(text, "~Quit");
        MENUITEM mi{};
        EXPECT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(kFile, FALSE), MPFROMP(&mi)));
        EXPECT_TRUE(mi.hwndSubMenu);
        EXPECT_EQ(WinWindowFromID(frame, FID_MENU), menu);
        // The client sits below the menu bar.
        SWP c = os2::pmtest::WindowPos(client), m = os2::pmtest::WindowPos(menu);
        // Window positions count upwards from the lower edge, so y plus cy is the client's top,
        // and it has to meet the bottom of the bar.
        EXPECT_EQ(c.y + c.cy, m.y);
    });
}

TEST_F(Menus, MnemonicsChooseItems) {
    // Alt is held down around the F key by separate events, as on a real keyboard, instead of only
    // being flagged on the letter.
    os2::pm::InjectKey(VK_ALT, 0, 0x38, true);
    os2::pmtest::PressChar('f', false, false, true);
    os2::pm::InjectKey(VK_ALT, 0, 0x38, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Once the pull-down is open, the plain letter is enough to choose Open.
    os2::pmtest::TypeText("o");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto c = TakeCommands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].first, ULONG(WM_COMMAND));
    EXPECT_EQ(c[0].second, kOpen);
}

TEST_F(Menus, DisabledItemIsNotChosenAndEscapeLeaves) {
    // F10 enters the bar and Down opens the pull-down. The two Esc keys further on undo these two
    // levels one at a time.
    os2::pmtest::PressKey(VK_F10);
    os2::pmtest::PressKey(VK_DOWN);
    os2::pmtest::TypeText("s");  // disabled: nothing happens
    os2::pmtest::PressKey(VK_ESC);
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(TakeCommands().empty());
    // MIT_NONE is negative, but SHORT1FROMMR gives an unsigned value. Without the cast to SHORT
    // the two could not be equal.
    pm.Run([&] { EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPVOID, MPVOID))), MIT_NONE); });
}

TEST_F(Menus, ClicksOpenAndChoose) {
    RECTL item{};
    // The rectangle is in the menu's own coordinates, which ClickWindow takes as well, so its
    // middle can be clicked directly.
    pm.Run([&] { WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(kFile, FALSE), MPFROMP(&item)); });
    os2::pmtest::ClickWindow(menu, (item.xLeft + item.xRight) / 2, (item.yBottom + item.yTop) / 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND file = pm.Run([&] {
        MENUITEM mi{};
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(kFile, FALSE), MPFROMP(&mi));
        return mi.hwndSubMenu;
    });
    ASSERT_TRUE(WinIsWindowVisible(file));
    // The pull-down is asked for its item only once it is open, so the rectangle matches what is
    // on the screen.
    RECTL exitRect{};
    pm.Run([&] { WinSendMsg(file, MM_QUERYITEMRECT, MPFROM2SHORT(kExit, FALSE), MPFROMP(&exitRect)); });
    os2::pmtest::ClickWindow(file, (exitRect.xLeft + exitRect.xRight) / 2, (exitRect.yBottom + exitRect.yTop) / 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto c = TakeCommands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].second, kExit);
    // Choosing an item also has to close the pull-down.
    EXPECT_FALSE(WinIsWindowVisible(file));
}

TEST_F(Menus, AltF4ClosesThroughTheSystemCommand) {
    // The last argument is Alt.
    os2::pmtest::PressKey(VK_F4, false, false, true);
    // The frame turns the key into SC_CLOSE and WM_CLOSE, which the client's
    // default answer ends with WM_QUIT: the thread's loop ends and its
    // windows go with its queue.
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] { return !WinIsWindow(0, frame); }));
}

}  // namespace

namespace {

TEST(MenuResources, FrameLoadsItsMenuAndKeysFromResources) {
    os2::pmtest::PmThread pm;
    HWND frame = 0, client = 0;
    pm.Run([&] {
        WinRegisterClass(0, "MResClient", MenuClientProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MENU | FCF_ACCELTABLE;
        // The null module handle means the program's own resources. The id 1 names the frame as
        // well as the menu and the accelerator table to load.
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "MResClient", "res", 0, NULLHANDLE, 1, &client);
        ASSERT_TRUE(frame);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        HWND menu = WinWindowFromID(frame, FID_MENU);
        ASSERT_TRUE(menu);
        char text[64] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(101, sizeof(text)), MPFROMP(text));
        // This text exists only in the resource, so it proves that the menu was loaded from there.
        EXPECT_STREQ(text, "~Open...\tF3");
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    TakeCommands();
    // F3 and Ctrl+X work through the loaded accelerator table and not through the text of the
    // items. They have to arrive as 101 and 102, in the order pressed.
    os2::pmtest::PressKey(VK_F3);
    os2::pmtest::PressChar('x', false, true, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto c = TakeCommands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].second, 101);
    EXPECT_EQ(c[1].second, 102);
    pm.Run([&] { WinDestroyWindow(frame); });
}

}  // namespace

namespace {

std::mutex drawMutex;
std::vector<std::pair<ULONG, ULONG>> drawn;  // message, attributes (WM_DRAWITEM) or id (WM_MEASUREITEM)

// Plays the owner of a drawn item: it gives the size when measured, paints when asked, and leaves
// all other messages to MenuClientProc.
MRESULT EXPENTRY OwnerDrawClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) {
        auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
        std::lock_guard lock(drawMutex);
        if (msg == WM_MEASUREITEM) {
            drawn.emplace_back(msg, ULONG(item->idItem));
            // The size is given through the rectangle, 90 wide and 30 high, and the height is
            // returned as well.
            item->rclItem.xRight = item->rclItem.xLeft + 90;
            item->rclItem.yTop = item->rclItem.yBottom + 30;
            return MRFROMLONG(30);
        }
        // The attributes are recorded before the highlight bit is cleared below, or the test could
        // not see that it was set.
        drawn.emplace_back(msg, item->fsAttribute);
        WinFillRect(item->hps, &item->rclItem, (item->fsAttribute & MIA_HILITED) ? CLR_RED : CLR_BLUE);
        // Clearing the bit in both the new and the old attributes tells the menu that the owner
        // has drawn the highlight itself. Otherwise the menu would add its own on top of the red.
        item->fsAttribute &= ~ULONG(MIA_HILITED);
        item->fsAttributeOld &= ~ULONG(MIA_HILITED);
        return MRFROMLONG(TRUE);
    }
    return MenuClientProc(hwnd, msg, mp1, mp2);
}

}  // namespace

TEST_F(Menus, SystemMenuHasTheItemsInTheirPlaces) {
    std::vector<USHORT> ids = pm.Run([&] {
        std::vector<USHORT> out;
        HWND sys = WinWindowFromID(frame, FID_SYSMENU);
        MENUITEM mi{};
        // The system menu on the frame has a single visible item, SC_SYSMENU, and the commands are
        // in the pull-down attached to it.
        WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi));
        SHORT n = SHORT(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < n; ++i) out.push_back(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID)));
        return out;
    });
    // Ten entries: six commands at 0 to 5, a separator at 6, Close at 7, a separator at 8 and the
    // task list at 9.
    ASSERT_EQ(ids.size(), 10u);
    const USHORT want[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_HIDE};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ids[i], want[i]) << i;
    EXPECT_EQ(ids[7], SC_CLOSE);
    EXPECT_EQ(ids[9], SC_TASKMANAGER);
    EXPECT_NE(ids[6], ids[8]);  // each separator can be found by its own id
}

TEST(OwnerDrawnMenus, TheOwnerMeasuresAndDrawsWithTheHighlight) {
    os2::pmtest::PmThread pm;
    HWND frame = 0, client = 0, pull = 0;
    pm.Run([&] {
        WinRegisterClass(0, "ODClient", OwnerDrawClientProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "ODClient", "owner drawn", 0, 0, 1, &client);
        // The client is the owner here, not the frame as in the Menus fixture, so that the measure
        // and draw messages reach OwnerDrawClientProc.
        HWND bar = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, client, HWND_TOP, FID_MENU, nullptr, nullptr);
        pull = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, bar, HWND_TOP, 20, nullptr, nullptr);
        MENUITEM drawnItem{MIT_END, MIS_OWNERDRAW, 0, 201, 0, 7};
        // The owner draws the item, so no text is passed.
        WinSendMsg(pull, MM_INSERTITEM, MPFROMP(&drawnItem), MPVOID);
        MENUITEM sub{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 20, pull, 0};
        WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&sub), MPFROMP("~Pick"));
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
        WinSetWindowPos(frame, HWND_TOP, 40, 40, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressChar('p', false, false, true);  // Alt+P opens the pull-down
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL r{};
    pm.Run([&] { WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(201, FALSE), MPFROMP(&r)); });
    // The menu may make the item wider than the 90 asked for, so only a lower limit is checked.
    EXPECT_EQ(r.xRight - r.xLeft >= 90, true);
    EXPECT_EQ(r.yTop - r.yBottom, 30);  // the height the owner asked for
    {
        std::lock_guard lock(drawMutex);
        bool measured = false, hilited = false;
        // The messages are searched for, not counted, since an item may be measured and drawn more
        // than once.
        for (auto [msg, v] : drawn) {
            measured |= msg == WM_MEASUREITEM && v == 201;
            hilited |= msg == WM_DRAWITEM && (v & MIA_HILITED);
        }
        EXPECT_TRUE(measured);
        EXPECT_TRUE(hilited);  // the first item of an opened pull-down is selected
    }
    // The middle has to be the owner's red: blue would mean no highlight, and another colour that
    // the menu had drawn over it.
    EXPECT_EQ(os2::pmtest::WindowPixel(pull, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2), 0xFF0000u);
    os2::pmtest::PressKey(VK_ESC);
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { WinDestroyWindow(frame); });
}
