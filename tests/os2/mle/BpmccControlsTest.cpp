// The dialog-control library's stand-ins in a dialog: its radio buttons
// keep one choice per group (beside a group of standard radio buttons),
// follow arrows and mnemonics, and tell their owner; its shaded boxes
// frame items without hiding them or taking the focus.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using os2::pmtest::PmThread;

std::mutex seenLock;
std::vector<std::string> seen;
MRESULT EXPENTRY SortDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) {
        std::lock_guard<std::mutex> g(seenLock);
        seen.push_back(std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1)));
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> g(seenLock);
    auto s = seen;
    seen.clear();
    return s;
}

USHORT Checked(HWND dlg, USHORT id) { return WinQueryButtonCheckstate(dlg, id); }
USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

class BpmccDialog : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(BpmccInitialize());
        dlg = pm.Run([] { return WinLoadDlg(HWND_DESKTOP, 0, SortDlgProc, 0, 5200, nullptr); });
        ASSERT_NE(dlg, HWND(0));
        pm.Run([&] {
            (void)WinCheckButton(dlg, 5202, 1);
            (void)WinCheckButton(dlg, 5206, 1);
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        Seen();
    }
    void TearDown() override { pm.Run([&] { WinDestroyWindow(dlg); }); }
    PmThread pm;
    HWND dlg = 0;
};

TEST_F(BpmccDialog, ClickChecksOneButtonOfItsGroupOnly) {
    HWND descending = pm.Run([&] { return WinWindowFromID(dlg, 5204); });
    os2::pmtest::ClickWindow(descending, 6, 5);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Checked(dlg, 5204), 1);
        EXPECT_EQ(Checked(dlg, 5202), 0);
        EXPECT_EQ(Checked(dlg, 5206), 1);  // the other group keeps its choice
        char name[32] = {};
        WinQueryClassName(descending, sizeof(name), name);
        EXPECT_STREQ(name, "BpmccRadioButton");
    });
    EXPECT_EQ(Seen(), (std::vector<std::string>{"5204 1"}));  // BN_CLICKED
    // A standard radio button of the other group leaves this group alone too.
    pm.Run([&] { WinSendDlgItemMsg(dlg, 5208, BM_CLICK, MPFROMSHORT(FALSE), MPVOID); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Checked(dlg, 5208), 1);
        EXPECT_EQ(Checked(dlg, 5206), 0);
        EXPECT_EQ(Checked(dlg, 5204), 1);
    });
}

TEST_F(BpmccDialog, ArrowsAndMnemonicsMoveTheChoiceAndTabSkipsTheBoxes) {
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 5202)); });
    os2::pmtest::PressKey(VK_DOWN);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(FocusId(), 5204);
        EXPECT_EQ(Checked(dlg, 5204), 1);
        EXPECT_EQ(Checked(dlg, 5202), 0);
    });
    os2::pmtest::PressKey(VK_DOWN);  // round the group, past the shaded box
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), 5202); });
    os2::pmtest::PressChar('d');  // the mnemonic of "~Descending"
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(Checked(dlg, 5204), 1); });
    os2::pmtest::PressKey(VK_TAB);  // to the checked button of the next group
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), 5206); });
    os2::pmtest::PressKey(VK_TAB);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), DID_OK); });
}

TEST_F(BpmccDialog, ShadedBoxesLieBelowTheItemsTheyFrame) {
    pm.Run([&] {
        HWND box = WinWindowFromID(dlg, 5212);
        EXPECT_EQ(WinQueryWindow(box, QW_NEXT), WinWindowFromID(dlg, 5210));  // the boxes went below the items
        EXPECT_EQ(WinQueryWindowULong(box, QWL_STYLE) & SHS_FILLED, ULONG(SHS_FILLED));
    });
    HWND box = pm.Run([&] { return WinWindowFromID(dlg, 5212); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    SWP b = os2::pmtest::WindowPos(box);
    // The face of the filled box shows where no item lies on it; the items on it show too.
    EXPECT_EQ(os2::pmtest::WindowPixel(box, b.cx - 6, b.cy / 2), ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)));
    HWND sensitive = pm.Run([&] { return WinWindowFromID(dlg, 5206); });
    SWP s = os2::pmtest::WindowPos(sensitive);
    bool itemShows = false;
    for (LONG x = 0; x < s.cx && !itemShows; ++x)
        itemShows = os2::pmtest::WindowPixel(sensitive, x, s.cy / 2) != ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    EXPECT_TRUE(itemShows);
}

}  // namespace
