// The list box: inserts, texts, handles, selection and search, and its
// notifications inside a dialog.
#include "tests/os2/dialogs/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

using dialogtest::Recorder;

// Tests the list box through its messages, its keys and its scroll bar. The fixture loads the
// dialog with id 400, fills list 401 with three sorted items and leaves that state to each test,
// while the multiple-selection test creates a bare list of its own. Messages are sent inside Run;
// tests that inject input or count notifications wait for idle first, because the Recorder must
// have caught up before it is searched. Expected indexes depend on the inserts and deletes made
// earlier in the same test, so the order of statements matters.
LONG Send(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2 = MPVOID) { return LONGFROMMR(WinSendMsg(h, msg, mp1, mp2)); }

// The second short is the buffer size, so at most 63 characters and the terminator fit.
std::string ItemText(HWND h, SHORT i) {
    char buf[64];
    Send(h, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(buf)), buf);
    return buf;
}

class ListBox : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder().Clear();
        dlg_ = pm_.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogtest::RecordingDlgProc, NULLHANDLE, 400, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        list_ = pm_.Run([&] { return WinWindowFromID(dlg_, 401); });
        pm_.Run([&] {
            // Sorted insertion turns pear, Apple, fig into Apple, fig, pear, the order the tests
            // count on.
            for (const char* s : {"pear", "Apple", "fig"}) Send(list_, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>(s));
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void TearDown() override {
        pm_.Run([&] { if (WinIsWindow(0, dlg_)) WinDestroyWindow(dlg_); });
    }
    os2::pmtest::PmThread pm_;
    HWND dlg_ = 0, list_ = 0;
};

TEST_F(ListBox, MessagesSetAndQueryItems) {
    pm_.Run([&] {
        EXPECT_EQ(Send(list_, LM_QUERYITEMCOUNT, MPVOID), 3);
        EXPECT_EQ(ItemText(list_, 0), "Apple");
        EXPECT_EQ(ItemText(list_, 1), "fig");
        EXPECT_EQ(ItemText(list_, 2), "pear");
        // An insert returns the index the item got: 3 at the end, then 1 for "date". The list is
        // now Apple, date, fig, pear, kiwi.
        EXPECT_EQ(Send(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>("kiwi")), 3);
        EXPECT_EQ(Send(list_, LM_INSERTITEM, MPFROMSHORT(1), const_cast<char*>("date")), 1);
        EXPECT_EQ(Send(list_, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1)), 4);
        EXPECT_EQ(Send(list_, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(9)), LIT_ERROR);
        EXPECT_TRUE(Send(list_, LM_SETITEMTEXT, MPFROMSHORT(1), const_cast<char*>("Date")));
        EXPECT_EQ(ItemText(list_, 1), "Date");
        EXPECT_EQ(ItemText(list_, 9), "");
        EXPECT_TRUE(Send(list_, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMLONG(0xABCD)));
        EXPECT_EQ(ULONG(Send(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(2))), 0xABCDu);
        struct SearchCase { USHORT flags; SHORT start; const char* text; LONG expected; };
        // Without flags the whole text must match but case is ignored. The search begins after the
        // start item: from 2 it passes over "fig" itself and finds the "i" of "kiwi" at 4.
        const SearchCase searches[] = {
            {0, LIT_FIRST, "fig", 2},           {0, LIT_FIRST, "FIG", 2},           {LSS_CASESENSITIVE, LIT_FIRST, "FIG", LIT_NONE},
            {LSS_PREFIX, LIT_FIRST, "pe", 3},   {LSS_SUBSTRING, LIT_FIRST, "i", 2}, {LSS_SUBSTRING, 2, "i", 4},
            {LSS_PREFIX, LIT_FIRST, "zz", LIT_NONE},
        };
        for (const auto& s : searches)
            EXPECT_EQ(Send(list_, LM_SEARCHSTRING, MPFROM2SHORT(s.flags, s.start), const_cast<char*>(s.text)), s.expected) << s.text;
        EXPECT_TRUE(Send(list_, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE)));
        EXPECT_TRUE(Send(list_, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(TRUE)));
        EXPECT_EQ(Send(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 4) << "single selection keeps one";
        // A query starting from item 4 looks for a further selected item, and single selection has
        // none.
        EXPECT_EQ(Send(list_, LM_QUERYSELECTION, MPFROMSHORT(4)), LIT_NONE);
        EXPECT_FALSE(Send(list_, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE)));
        // The reply is the number of items left, 4 of 5. Deleting row 0 also moves the selected
        // "kiwi" from 4 to 3.
        EXPECT_EQ(Send(list_, LM_DELETEITEM, MPFROMSHORT(0)), 4);
        EXPECT_EQ(Send(list_, LM_DELETEITEM, MPFROMSHORT(8)), LIT_ERROR);
        EXPECT_EQ(Send(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 3) << "the selection moves with its item";
        EXPECT_TRUE(Send(list_, LM_DELETEALL, MPVOID));
        EXPECT_EQ(Send(list_, LM_QUERYITEMCOUNT, MPVOID), 0);
        EXPECT_EQ(Send(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
    });
}

TEST_F(ListBox, KeysSelectAndNotify) {
    ASSERT_EQ(dialogtest::FocusId(), 401);
    os2::pmtest::PressKey(VK_DOWN);
    os2::pmtest::PressKey(VK_DOWN);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Index 2 is "pear", the last of the three items from SetUp.
    EXPECT_EQ(pm_.Run([&] { return Send(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }), 2);
    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto events = Recorder().Events();
    // Searches the snapshot taken above, so events recorded later would not show up here.
    auto saw = [&](const char* e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(saw("control 401 1")) << "LN_SELECT";
    EXPECT_TRUE(saw("control 401 5")) << "LN_ENTER";
    EXPECT_TRUE(saw("command 1")) << "Enter goes on to the default button";
}

// The list's own scroll bar (FID_VERTSCROLL) moves the top row and tells
// the owner LN_SCROLL; so do keys that carry the cursor out of view. A
// program that sets the top row itself hears nothing. Hidden, the bar
// leaves its place to the rows.
TEST_F(ListBox, ItsScrollBarScrollsAndTellsTheOwner) {
    pm_.Run([&] {
        // Together with the three from SetUp this makes 43 rows, numbered 0 to 42.
        for (int i = 0; i < 40; ++i) {
            std::string s = "item " + std::to_string(i);
            Send(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s.c_str()));
        }
    });
    HWND bar = pm_.Run([&] { return WinWindowFromID(list_, FID_VERTSCROLL); });
    ASSERT_NE(bar, HWND(0));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The LN_SCROLL counts below are totals from this point on, so no Clear may come between them.
    Recorder().Clear();
    // The second short of mp2 carries the scroll command and the first a slider position, which a
    // line step doesn't need.
    pm_.Run([&] { WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, SB_LINEDOWN)); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Send(list_, LM_QUERYTOPINDEX, MPVOID); }), 1);
    EXPECT_EQ(pm_.Run([&] { return SHORT(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID))); }), 1);
    auto count = [](const char* e) {
        auto events = Recorder().Events();
        return std::count(events.begin(), events.end(), std::string(e));
    };
    EXPECT_EQ(count("control 401 4"), 1) << "LN_SCROLL";
    SWP p = os2::pmtest::WindowPos(bar);
    // PM coordinates start at the bottom left, so a y of 2 is just above the bar's lower edge.
    os2::pmtest::ClickWindow(bar, p.cx / 2, 2);  // the down arrow
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Send(list_, LM_QUERYTOPINDEX, MPVOID); }), 2);
    EXPECT_EQ(count("control 401 4"), 2);
    // Position 500 is far beyond the 43 rows, so the list has to hold it to its last possible top
    // row.
    pm_.Run([&] { WinSendMsg(list_, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(500, SB_SLIDERPOSITION)); });
    LONG last = pm_.Run([&] { return Send(list_, LM_QUERYTOPINDEX, MPVOID); });
    EXPECT_GT(last, 2);
    EXPECT_LT(last, 40) << "the thumb stops where the last row shows";
    pm_.Run([&] { Send(list_, LM_SETTOPINDEX, MPFROMSHORT(0)); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The three are the line step, the click on the arrow and the slider move.
    EXPECT_EQ(count("control 401 4"), 3) << "no LN_SCROLL for the program's own LM_SETTOPINDEX";
    // Injected keys go to the window with the focus, so the list must have it before the presses.
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, list_); });
    for (int i = 0; i < 30; ++i) os2::pmtest::PressKey(VK_DOWN);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_GT(pm_.Run([&] { return Send(list_, LM_QUERYTOPINDEX, MPVOID); }), 0);
    EXPECT_GT(count("control 401 4"), 3) << "the cursor carried the view along";
    SWP lp = os2::pmtest::WindowPos(list_);
    // Six pixels in from the right edge, at half height, the sample falls on the bar while it is
    // shown.
    ULONG beside = os2::pmtest::WindowPixel(list_, lp.cx - 6, lp.cy / 2);
    pm_.Run([&] { WinShowWindow(bar, FALSE); WinInvalidateRect(list_, nullptr, FALSE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_NE(os2::pmtest::WindowPixel(list_, lp.cx - 6, lp.cy / 2), beside) << "the rows take the bar's place";
}

TEST(ListBoxMultiple, SelectsSeveral) {
    os2::pmtest::PmThread pm;
    pm.Run([] {
        HWND h = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 100, 100, 0, HWND_TOP, 9, nullptr, nullptr);
        ASSERT_NE(h, HWND(0));
        for (const char* s : {"a", "b", "c"}) Send(h, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
        Send(h, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        Send(h, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        // Walks the selection: LIT_FIRST gives the first selected item, and passing that index
        // back gives the next one, skipping the unselected 1.
        EXPECT_EQ(Send(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 0);
        EXPECT_EQ(Send(h, LM_QUERYSELECTION, MPFROMSHORT(0)), 2);
        // LIT_NONE as the index deselects every item at once.
        Send(h, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        EXPECT_EQ(Send(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
        WinDestroyWindow(h);
    });
}

}  // namespace
