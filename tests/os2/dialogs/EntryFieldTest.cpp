// The entry field: its messages in a table of cases, typing, and its
// notifications inside a dialog.
#include "tests/os2/dialogs/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using dialogtest::FocusId;
using dialogtest::Recorder;

// Tests the entry field both alone and inside a dialog. Each table case creates a field holding
// "hello", runs one action on it and compares the text, length and selection that remain, all
// within a single pm.Run. The dialog tests load the dialog with id 300 and inject real keystrokes,
// waiting for idle after each step before they read a field or search the Recorder. Events from
// loading the dialog stay recorded, so a test that cares only about later ones has to clear the
// Recorder itself.
std::string Text(HWND h) {
    char buf[256] = {};
    WinQueryWindowText(h, sizeof(buf), buf);
    return buf;
}

// The reply packs the lower end in its first short and the upper end in its second. Equal values
// mean that nothing is selected and give the cursor position.
std::pair<int, int> Sel(HWND h) {
    MRESULT r = WinSendMsg(h, EM_QUERYSEL, MPVOID, MPVOID);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
}

// One row of the table: act runs on a fresh field, and the other values are the state expected
// afterwards. The name becomes part of the test's name, so it must be unique and free of spaces
// and punctuation.
struct MessageCase {
    const char* name;
    std::function<void(HWND)> act;
    const char* text;
    int selMin, selMax;
};

void SetSel(HWND h, int lo, int hi) { WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(lo, hi), MPVOID); }

class EntryFieldMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(EntryFieldMessages, LeaveTextAndSelection) {
    const MessageCase& c = GetParam();
    os2::pmtest::PmThread pm;
    pm.Run([&] {
        HWND h = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "hello", WS_VISIBLE | ES_MARGIN, 10, 10, 200, 24, 0, HWND_TOP, 5, nullptr, nullptr);
        ASSERT_NE(h, HWND(0));
        c.act(h);
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ(WinQueryWindowTextLength(h), LONG(std::strlen(c.text)));
        EXPECT_EQ(Sel(h), std::make_pair(c.selMin, c.selMax));
        WinDestroyWindow(h);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryFieldMessages,
    ::testing::Values(
        MessageCase{"CreatedText", [](HWND) {}, "hello", 0, 0},
        MessageCase{"SetText", [](HWND h) { WinSetWindowText(h, "other"); }, "other", 0, 0},
        MessageCase{"SetTextIsCutToTheLimit", [](HWND h) {
            // With a limit of 4, "abcdefg" is stored as "abcd".
            EXPECT_TRUE(WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(4), MPVOID));
            WinSetWindowText(h, "abcdefg"); }, "abcd", 0, 0},
        MessageCase{"LowerLimitKeepsTheText", [](HWND h) { WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID); }, "hello", 0, 0},
        MessageCase{"NegativeLimitRefused", [](HWND h) { EXPECT_FALSE(WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(-1), MPVOID)); }, "hello", 0, 0},
        MessageCase{"SetSel", [](HWND h) { SetSel(h, 1, 3); }, "hello", 1, 3},
        MessageCase{"SetSelIsOrderedAndClamped", [](HWND h) { SetSel(h, 10, 2); }, "hello", 2, 5},
        MessageCase{"ClearDeletesTheSelection", [](HWND h) { SetSel(h, 1, 3); EXPECT_TRUE(WinSendMsg(h, EM_CLEAR, MPVOID, MPVOID)); }, "hlo", 1, 1},
        MessageCase{"ClearWithoutSelection", [](HWND h) { SetSel(h, 2, 2); EXPECT_FALSE(WinSendMsg(h, EM_CLEAR, MPVOID, MPVOID)); }, "hello", 2, 2},
        MessageCase{"ReadOnlyRefusesEdits", [](HWND h) {
            // The reply is the previous state, hence false here although the field is read-only
            // from now on.
            EXPECT_FALSE(WinSendMsg(h, EM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID));
            EXPECT_TRUE(WinSendMsg(h, EM_QUERYREADONLY, MPVOID, MPVOID));
            SetSel(h, 0, 5);
            WinSendMsg(h, EM_CLEAR, MPVOID, MPVOID); }, "hello", 0, 5},
        MessageCase{"CutThenPaste", [](HWND h) {
            // Cutting "he" leaves "llo"; pasting at 3, its end, gives "llohe" with the cursor at
            // 5.
            SetSel(h, 0, 2);
            EXPECT_TRUE(WinSendMsg(h, EM_CUT, MPVOID, MPVOID));
            SetSel(h, 3, 3);
            EXPECT_TRUE(WinSendMsg(h, EM_PASTE, MPVOID, MPVOID)); }, "llohe", 5, 5},
        MessageCase{"PasteIsHeldToTheLimit", [](HWND h) {
            // The limit of 7 leaves room for two more characters after "hello", so only "he" of
            // the copied text goes in and the cursor stops at 7.
            SetSel(h, 0, 5);
            WinSendMsg(h, EM_COPY, MPVOID, MPVOID);
            WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(7), MPVOID);
            SetSel(h, 5, 5);
            WinSendMsg(h, EM_PASTE, MPVOID, MPVOID); }, "hellohe", 7, 7},
        MessageCase{"ChangedFlagIsResetByTheQuery", [](HWND h) {
            // Drops whatever flag creation left behind, so that the next query has a known start.
            WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID);
            EXPECT_FALSE(WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID));
            WinSetWindowText(h, "x");
            EXPECT_TRUE(WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID));
            EXPECT_FALSE(WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID)); }, "x", 0, 0},
        MessageCase{"FirstChar", [](HWND h) {
            // Offset 2 lies inside the five characters; 9 is past them and is refused.
            EXPECT_TRUE(WinSendMsg(h, EM_SETFIRSTCHAR, MPFROMSHORT(2), MPVOID));
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(h, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 2);
            EXPECT_FALSE(WinSendMsg(h, EM_SETFIRSTCHAR, MPFROMSHORT(9), MPVOID)); }, "hello", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class EntryFieldInDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder().Clear();
        dlg_ = pm_.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogtest::RecordingDlgProc, NULLHANDLE, 300, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void TearDown() override {
        pm_.Run([&] { if (WinIsWindow(0, dlg_)) WinDestroyWindow(dlg_); });
    }
    std::string ItemText(USHORT id) { return pm_.Run([&] { return Text(WinWindowFromID(dlg_, id)); }); }
    void Key(USHORT vk, bool shift = false) {
        os2::pmtest::PressKey(vk, shift);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void Type(const std::string& s) {
        os2::pmtest::TypeText(s);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    // Matches a whole line anywhere since the last Clear, so it proves neither the order nor the
    // number of events.
    bool Saw(const std::string& e) {
        auto events = Recorder().Events();
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    os2::pmtest::PmThread pm_;
    HWND dlg_ = 0;
};

TEST_F(EntryFieldInDialog, TypingEditsAndNotifiesTheDialog) {
    ASSERT_EQ(FocusId(), 302);
    EXPECT_TRUE(Saw("control 302 1")) << "EN_SETFOCUS";
    Type("abn");  // replaces the selected text; letters are input, not mnemonics
    EXPECT_EQ(ItemText(302), "abn");
    EXPECT_EQ(FocusId(), 302);
    EXPECT_TRUE(Saw("control 302 4")) << "EN_CHANGE";
    // Backspace takes the "n" off "abn", and "x" typed at the start then makes "xab".
    Key(VK_BACKSPACE);
    Key(VK_HOME);
    Type("x");
    EXPECT_EQ(ItemText(302), "xab");
    // The cursor stands after "x", so in overtype mode "y" replaces the "a" instead of pushing it
    // right.
    Key(VK_INSERT);  // overtype
    Type("y");
    EXPECT_EQ(ItemText(302), "xyb");
    Key(VK_END);
    // Shift+Left from the end selects the final "b", which Delete then removes.
    Key(VK_LEFT, true);
    Key(VK_DELETE);
    EXPECT_EQ(ItemText(302), "xy");
    Key(VK_TAB);
    EXPECT_EQ(FocusId(), 303);
    EXPECT_TRUE(Saw("control 302 2")) << "EN_KILLFOCUS";
}

TEST_F(EntryFieldInDialog, ReadOnlyFieldAndTextLimit) {
    Key(VK_TAB);
    ASSERT_EQ(FocusId(), 303);
    Type("zz");
    Key(VK_BACKSPACE);
    EXPECT_EQ(ItemText(303), "fixed");
    pm_.Run([&] { WinSendDlgItemMsg(dlg_, 302, EM_SETTEXTLIMIT, MPFROMSHORT(3), MPVOID); });
    Key(VK_BACKTAB);
    ASSERT_EQ(FocusId(), 302);
    // Cleared after the focus has moved, so the overflow line below can only come from the typing.
    Recorder().Clear();
    // The letters a, b and c replace the old text and fill the limit of 3; the rest are refused
    // and reported.
    Type("abcdef");
    EXPECT_EQ(ItemText(302), "abc");
    EXPECT_TRUE(Saw("control 302 32")) << "EN_OVERFLOW";
}

TEST_F(EntryFieldInDialog, LabelMnemonicAndEnterFromTheField) {
    Key(VK_TAB);
    ASSERT_EQ(FocusId(), 303);
    // Alt makes the letter a mnemonic; without it a field would take the "n" as input.
    os2::pmtest::PressChar('n', false, false, true);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(FocusId(), 302);
    Key(VK_ENTER);
    EXPECT_TRUE(Saw("command 1")) << "Enter in a field presses the default button";
}

}  // namespace
