// The combo box: the list box and entry field messages sent to it, the
// notifications a dialog sees, the drop-down list opened and closed by
// keys and clicks, and messages sent from another thread.
#include "tests/os2/combo/ComboTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

namespace {

using dialogtest::Recorder;

using combotest::Count;
using combotest::Event;
using combotest::Send;
using combotest::Text;

// The fixture loads dialog 800, whose combo boxes 801 (simple), 802 (drop-down) and 803 (drop-down
// list) are filled with the same four code page numbers before a test starts. A test then drives
// them by messages sent inside pm_.Run or by injected keys and clicks, and reads back the
// selection, the field text and the recorded notifications. Injected input is handled later on the
// PM thread, so WaitIdle has to come between the input and the checks on it. The recorder is
// shared by the whole process and is emptied after the filling, so counts begin at zero and add up
// within a test unless it clears them again.
class ComboBox : public combotest::DialogFixture {
protected:
    ComboBox() : DialogFixture(800) {}
    void Prepare() override {
        pm_.Run([&] {
            for (USHORT id : {801, 802, 803})
                for (const char* s : {"437", "850", "852", "1252"})
                    Send(WinWindowFromID(dlg_, id), LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
        });
    }
    HWND Part(USHORT id, USHORT part) {
        return pm_.Run([&] {
            HWND combo = WinWindowFromID(dlg_, id);
            return part == CBID_EDIT ? WinWindowFromID(combo, CBID_EDIT) : HWND(0);
        });
    }
    // Item calls pm_.Run itself, so this enters Run a second time from the PM thread; the helper
    // depends on such nesting being allowed.
    LONG Selection(USHORT id) { return pm_.Run([&] { return Send(Item(id), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }); }
    bool ListShowing(USHORT id) { return pm_.Run([&] { return Send(Item(id), CBM_ISLISTSHOWING) != 0; }); }
    // The focus is held by the entry field inside the combo box, not by the combo box, so the id
    // comes from the parent of the focus window.
    USHORT FocusOwnerId() {
        return pm_.Run([] { return WinQueryWindowUShort(WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT), QWS_ID); });
    }
};

TEST_F(ComboBox, EachKindTakesTheListAndFieldMessages) {
    struct Case {
        USHORT id;
        const char* kind;
        LONG showList;  // CBM_SHOWLIST answer
    };
    // A simple combo box has its list in view all the time and nothing to drop, so it answers
    // FALSE to CBM_SHOWLIST and CBM_ISLISTSHOWING.
    const Case kinds[] = {{801, "simple", FALSE}, {802, "drop-down", TRUE}, {803, "drop-down list", TRUE}};
    for (const auto& k : kinds) {
        Recorder().Clear();
        pm_.Run([&] {
            HWND combo = WinWindowFromID(dlg_, k.id);
            EXPECT_EQ(Send(combo, LM_QUERYITEMCOUNT), 4) << k.kind;
            // "1000" sorts before "437" as text and lands at index 0, giving 1000, 437, 850, 852,
            // 1252. The indexes below count on this: 2 is "850", 3 is "852" and 4 is "1252".
            EXPECT_EQ(Send(combo, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>("1000")), 0) << k.kind;
            char buf[16] = {};
            Send(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof(buf)), buf);
            EXPECT_STREQ(buf, "850") << k.kind;
            EXPECT_TRUE(Send(combo, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE))) << k.kind;
            EXPECT_EQ(Text(combo), "852") << k.kind << ": the field takes the chosen item";
            EXPECT_EQ(Send(combo, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), const_cast<char*>("1252")), 4) << k.kind;
            // "866" is in no item, so a selection that followed the field text would show up as
            // something other than 3 below.
            EXPECT_TRUE(WinSetWindowText(combo, "866")) << k.kind;
            EXPECT_EQ(Text(combo), "866") << k.kind;
            EXPECT_EQ(Send(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 3) << k.kind << ": the text leaves the list alone";
            EXPECT_TRUE(Send(combo, EM_SETTEXTLIMIT, MPFROMSHORT(3))) << k.kind;
            EXPECT_EQ(Send(combo, CBM_ISLISTSHOWING), FALSE) << k.kind;
            EXPECT_EQ(Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE)), k.showList) << k.kind;
            EXPECT_EQ(Send(combo, CBM_ISLISTSHOWING), k.showList) << k.kind;
            // For the simple kind the second operand is true, so its answer to hiding the list is
            // not checked.
            EXPECT_TRUE(Send(combo, CBM_SHOWLIST, MPFROMSHORT(FALSE)) || !k.showList) << k.kind;
            Send(combo, CBM_HILITE, MPFROMSHORT(TRUE));
            // The answer tells whether the state changed: the first FALSE after a TRUE does change
            // it, the second finds nothing to do.
            EXPECT_EQ(Send(combo, CBM_HILITE, MPFROMSHORT(FALSE)), TRUE) << k.kind;
            EXPECT_EQ(Send(combo, CBM_HILITE, MPFROMSHORT(FALSE)), FALSE) << k.kind;
            // LM_DELETEITEM answers with the number of items left, 5 - 1 = 4.
            EXPECT_TRUE(Send(combo, LM_DELETEITEM, MPFROMSHORT(0)) == 4) << k.kind;
        });
        auto events = Recorder().Events();
        std::vector<std::string> mine;
        // The space after the id keeps a longer number with the same leading digits from matching.
        for (auto& e : events)
            if (e.rfind("control " + std::to_string(k.id) + " ", 0) == 0) mine.push_back(e);
        // The first two come from LM_SELECTITEM and the third from WinSetWindowText. The lists are
        // compared whole, so a notification from inserting, highlighting or deleting would fail
        // the test too.
        std::vector<std::string> want = {Event(k.id, CBN_EFCHANGE), Event(k.id, CBN_LBSELECT), Event(k.id, CBN_EFCHANGE)};
        if (k.showList) want.push_back(Event(k.id, CBN_SHOWLIST));
        EXPECT_EQ(mine, want) << k.kind << ": the field changes before the selection is told, and the list says when it shows";
    }
}

TEST_F(ComboBox, DropDownComboShrinksToItsFieldAndDropsItsListBelow) {
    HWND combo = Item(802);
    SWP pos = os2::pmtest::WindowPos(combo);
    SWP simple = os2::pmtest::WindowPos(Item(801));
    EXPECT_LT(pos.cy, simple.cy / 2) << "only the field is left of the template's rectangle";
    HWND list = pm_.Run([&] {
        Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE));
        HWND found = 0;
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        // The popup is not a child of the combo box, so it is found among the desktop's children
        // by its owner. The loop runs to the end rather than stopping at the match, and the
        // enumeration handle is released on the one way out.
        while (HWND h = WinGetNextWindow(e))
            if (WinQueryWindow(h, QW_OWNER) == combo) found = h;
        WinEndEnumWindows(e);
        return found;
    });
    ASSERT_NE(list, HWND(0)) << "the popup list is a desktop window owned by the combo box";
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    SWP lp = os2::pmtest::WindowPos(list);
    POINTL corner = pm_.Run([&] {
        POINTL p{0, 0};
        // Window coordinates start at the bottom left with y going up, so this point is the
        // field's lower left corner and the list's top edge, y + cy, has to meet it.
        WinMapWindowPoints(combo, HWND_DESKTOP, &p, 1);
        return p;
    });
    EXPECT_EQ(lp.x, corner.x);
    EXPECT_EQ(lp.y + lp.cy, corner.y) << "right under the field";
    // The four items need more room than three rows of 16 pixels.
    EXPECT_GT(lp.cy, 3 * 16);
    EXPECT_TRUE(pm_.Run([&] { return WinIsWindowVisible(list); }));
    pm_.Run([&] { WinShowWindow(combo, FALSE); });
    EXPECT_FALSE(pm_.Run([&] { return WinIsWindowVisible(list); })) << "hiding the combo box closes its list";
    // The list is opened again first, so that the dialog is destroyed while the popup is showing.
    // TearDown tests the handle before destroying, so it copes with the dialog being gone.
    pm_.Run([&] { WinShowWindow(combo, TRUE); Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE)); });
    pm_.Run([&] { WinDestroyWindow(dlg_); });
    EXPECT_FALSE(pm_.Run([&] { return WinIsWindow(0, list); })) << "the popup goes with its combo box";
}

TEST_F(ComboBox, KeysOpenMoveAndCloseTheDropDownList) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, Item(803)); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(FocusOwnerId(), 803) << "the focus goes to the combo box's field";
    os2::pmtest::PressKey(VK_DOWN, false, false, true);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(ListShowing(803)) << "Alt+Down";
    EXPECT_EQ(Count(Event(803, CBN_SHOWLIST)), 1u);
    // Nothing is selected yet: the first Down takes item 0, the second item 1.
    os2::pmtest::PressKey(VK_DOWN);
    os2::pmtest::PressKey(VK_DOWN);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Selection(803), 1);
    EXPECT_EQ(pm_.Run([&] { return Text(Item(803)); }), "850");
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(ListShowing(803)) << "Esc closes the list";
    // "command 2" is what the dialog would record for DID_CANCEL, and "command 1" below is DID_OK.
    EXPECT_EQ(Count("command 2"), 0u) << "and does not cancel the dialog";
    os2::pmtest::PressKey(VK_F4);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(ListShowing(803)) << "F4";
    os2::pmtest::PressKey(VK_UP);
    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(ListShowing(803));
    EXPECT_EQ(Selection(803), 0);
    EXPECT_EQ(Count(Event(803, CBN_ENTER)), 1u);
    EXPECT_EQ(Count("command 1"), 0u) << "Enter on an open list only closes it";
    // A drop-down list's field takes no typing: a character picks an item.
    os2::pmtest::TypeText("1");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // "1252" is the one item that begins with "1", so the selection jumps there from "437".
    EXPECT_EQ(pm_.Run([&] { return Text(Item(803)); }), "1252");
    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Count("command 1"), 1u) << "with the list closed Enter goes on to the default button";
}

TEST_F(ComboBox, DropDownFieldTakesTypingAndFocusLossClosesTheList) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, Item(802)); });
    os2::pmtest::TypeText("cp");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(Item(802)); }), "cp") << "the whole text was selected on focus and typed over";
    // One change for each of the two characters typed; replacing the selected text adds none.
    EXPECT_EQ(Count(Event(802, CBN_EFCHANGE)), 2u);
    pm_.Run([&] { Send(Item(802), CBM_SHOWLIST, MPFROMSHORT(TRUE)); });
    os2::pmtest::PressKey(VK_TAB);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(ListShowing(802));
    EXPECT_EQ(FocusOwnerId(), 803);
    os2::pmtest::PressChar('f', false, false, true);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(FocusOwnerId(), 801) << "the label's mnemonic leads to the combo box after it";
}

TEST_F(ComboBox, ClicksOpenTheDropDownAndPickAnItem) {
    HWND combo = Item(802);
    SWP pos = os2::pmtest::WindowPos(combo);
    // Three pixels in from the right edge, at half height.
    os2::pmtest::ClickWindow(combo, pos.cx - 3, pos.cy / 2);  // the arrow button
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    ASSERT_TRUE(ListShowing(802));
    HWND list = pm_.Run([&] {
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        HWND found = 0;
        while (HWND h = WinGetNextWindow(e))
            if (WinQueryWindow(h, QW_OWNER) == combo) found = h;
        WinEndEnumWindows(e);
        return found;
    });
    ASSERT_NE(list, HWND(0));
    SWP lp = os2::pmtest::WindowPos(list);
    Recorder().Clear();
    // Measured down from the top, since y goes up: 1 pixel of border, one row of 16 and half a row
    // of 8. With a list 100 high that is y = 75.
    os2::pmtest::ClickWindow(list, 10, lp.cy - 1 - 16 - 8);  // the middle of the second row
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(ListShowing(802)) << "a pick closes the list";
    EXPECT_EQ(Selection(802), 1);
    EXPECT_EQ(pm_.Run([&] { return Text(combo); }), "850");
    EXPECT_EQ(Count(Event(802, CBN_LBSELECT)), 1u);
    EXPECT_EQ(FocusOwnerId(), 802) << "the focus is back in the field";
    EXPECT_EQ(pm_.Run([&] { return WinQueryActiveWindow(HWND_DESKTOP); }), dlg_);
    // Taller rows: the click still finds its row.
    pm_.Run([&] { Send(combo, LM_SETITEMHEIGHT, MPFROMLONG(24)); });
    os2::pmtest::ClickWindow(combo, pos.cx - 3, pos.cy / 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The point is 60 pixels below the border, which is row 60 / 24 = 2 with the new height but
    // would be row 60 / 16 = 3 with the old one, so the result tells the two apart. It reuses the
    // handle and size read at the first opening, so it needs the popup to keep both.
    os2::pmtest::ClickWindow(list, 10, lp.cy - 1 - 2 * 24 - 12);  // the third row
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Selection(802), 2);
    // The drop-down list kind also opens with a click in its field.
    HWND field = Part(803, CBID_EDIT);
    os2::pmtest::ClickWindow(field, 5, 5);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(ListShowing(803));
    EXPECT_FALSE(ListShowing(802));
}

TEST_F(ComboBox, SimpleListPicksWithAClickAndADoubleClickIsEnter) {
    HWND combo = Item(801);
    HWND list = pm_.Run([&] { return WinWindowFromID(combo, CBID_LIST); });
    ASSERT_NE(list, HWND(0)) << "a simple combo box keeps its list as a child";
    SWP lp = os2::pmtest::WindowPos(list);
    // Both clicks hit the middle of the first row with no wait between them, so the second arrives
    // soon enough to make a double click: the first selects, the second reports CBN_ENTER.
    os2::pmtest::ClickWindow(list, 10, lp.cy - 1 - 8);
    os2::pmtest::ClickWindow(list, 10, lp.cy - 1 - 8);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Selection(801), 0);
    EXPECT_EQ(pm_.Run([&] { return Text(combo); }), "437");
    EXPECT_EQ(Count(Event(801, CBN_ENTER)), 1u);
}

TEST_F(ComboBox, MessagesFromAnotherThreadRunOnTheOwnerThread) {
    HWND combo = Item(801);
    std::thread other([&] {
        // Empties the list of the four items from Prepare, so that "entry 50" is at index 50 and
        // the final count is 100.
        WinSendMsg(combo, LM_DELETEALL, MPVOID, MPVOID);
        for (int i = 0; i < 100; ++i) {
            std::string s = "entry " + std::to_string(i);
            // WinSendMsg returns only after the owner thread has handled the message, so the text
            // in s lives long enough even though it goes at the end of each turn.
            WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s.c_str()));
        }
        WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(50), MPFROMSHORT(TRUE));
        char buf[32] = {};
        WinQueryWindowText(combo, sizeof(buf), buf);
        EXPECT_STREQ(buf, "entry 50");
        EXPECT_EQ(LONGFROMMR(WinSendMsg(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 100);
    });
    // The thread uses combo by reference and must be finished before the test leaves this scope.
    other.join();
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Count(Event(801, CBN_LBSELECT)), 1u);
}

}  // namespace
