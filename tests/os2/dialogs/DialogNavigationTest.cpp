// Tab order, arrows within groups and mnemonics in a template with groups.
#include "tests/os2/dialogs/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

using dialogtest::FocusId;
using dialogtest::Recorder;

// Loads the dialog with id 100 and drives it with synthetic keys, checking after each one where
// the focus is and which buttons are checked. The dialog is created, queried and destroyed through
// pm_.Run, while the key helpers inject input and then wait for idle, so that assertions see a
// settled state. Its procedure writes messages to the shared Recorder, which SetUp empties before
// the load so that lines of an earlier test can't satisfy a search.
class DialogNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder().Clear();
        dlg_ = pm_.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogtest::RecordingDlgProc, NULLHANDLE, 100, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void TearDown() override {
        // After a failed load dlg_ is still 0, so only a live window is destroyed.
        pm_.Run([&] { if (WinIsWindow(0, dlg_)) WinDestroyWindow(dlg_); });
    }
    void Key(USHORT vk, bool shift = false) {
        os2::pmtest::PressKey(vk, shift);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void Char(char ch, bool alt = false) {
        os2::pmtest::PressChar(ch, false, false, alt);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    USHORT Checked(USHORT id) { return pm_.Run([&] { return WinQueryButtonCheckstate(dlg_, id); }); }
    os2::pmtest::PmThread pm_;
    HWND dlg_ = 0;
};

TEST_F(DialogNavigation, TabVisitsTabStopsInTemplateOrderAndWraps) {
    EXPECT_EQ(FocusId(), 111);  // the label has no tab stop
    // The last two entries go past the end: Tab on Cancel wraps to 111, and 121 leaves a stop to
    // go back from.
    const USHORT forward[] = {121, DID_OK, DID_CANCEL, 111, 121};
    for (USHORT id : forward) {
        Key(VK_TAB);
        EXPECT_EQ(FocusId(), id);
    }
    Key(VK_BACKTAB);
    EXPECT_EQ(FocusId(), 111);
    // Shift+Tab must act like VK_BACKTAB; from the first stop, 111, it wraps back to Cancel.
    Key(VK_TAB, true);
    EXPECT_EQ(FocusId(), DID_CANCEL);
}

TEST_F(DialogNavigation, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
    ASSERT_EQ(FocusId(), 111);
    Key(VK_DOWN);
    EXPECT_EQ(FocusId(), 112);
    EXPECT_EQ(Checked(112), 1);
    Key(VK_DOWN);
    EXPECT_EQ(FocusId(), 113);
    EXPECT_EQ(Checked(113), 1);
    EXPECT_EQ(Checked(112), 0);
    Key(VK_DOWN);
    EXPECT_EQ(FocusId(), 111) << "the group wraps";
    Key(VK_UP);
    EXPECT_EQ(FocusId(), 113);
    // Tabbing back into the group lands on its checked button.
    Key(VK_TAB);
    EXPECT_EQ(FocusId(), 121);
    Key(VK_BACKTAB);
    EXPECT_EQ(FocusId(), 113);
    // A group of one item: arrows stay.
    Key(VK_TAB);
    Key(VK_DOWN);
    EXPECT_EQ(FocusId(), 121);
}

TEST_F(DialogNavigation, MnemonicsFocusAndClickAndLabelsPassOn) {
    Char('i');
    EXPECT_EQ(FocusId(), 121);
    EXPECT_EQ(Checked(121), 1);
    Char('G', true);
    EXPECT_EQ(FocusId(), 112);
    EXPECT_EQ(Checked(112), 1);
    Char('c', true);  // "~Colour:" labels the Red button: focus only
    EXPECT_EQ(FocusId(), 111);
    EXPECT_EQ(Checked(111), 0);
    Char('u');
    EXPECT_EQ(FocusId(), 113);
    auto events = Recorder().Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "control 121 1"), events.end()) << "BN_CLICKED reaches the dialog";
    Char('z');  // no item has it
    EXPECT_EQ(FocusId(), 113);
}

TEST_F(DialogNavigation, DisabledItemsAreSkippedAndEscapeDismisses) {
    // With 121 disabled, Tab from 111 has to land on OK, the next stop after it.
    pm_.Run([&] { WinEnableControl(dlg_, 121, FALSE); });
    Key(VK_TAB);
    EXPECT_EQ(FocusId(), DID_OK);
    Key(VK_ESC);
    EXPECT_FALSE(pm_.Run([&] { return WinIsWindowVisible(dlg_); }));
    auto events = Recorder().Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "command 2"), events.end());
}

TEST_F(DialogNavigation, EnterPressesTheFocusedPushButtonElseTheDefault) {
    // The focus starts on 111, which is no push button, so Enter falls to the default one and
    // gives DID_OK, "command 1".
    Key(VK_ENTER);
    auto events = Recorder().Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "command 1"), events.end());
}

}  // namespace
