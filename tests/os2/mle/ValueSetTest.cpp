// The value set: its messages in a table of cases, colour cells as drawn,
// owner-drawn cells, and selection by keys and clicks with VN_SELECT and
// VN_ENTER.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using os2::pmtest::PmThread;

// Runs the value set control on a PM thread of its own and checks it from three sides: the answers
// to its messages, the pixels it paints, and what it tells its owner. Message cases call Send
// directly inside the PM thread, while the drawing and input tests act from the test thread and
// call WaitIdle before they look. OwnerProc turns notifications and draw requests into short
// strings in one shared Heard list, which a test must empty before it compares the whole list.
LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }
// Row goes in the low word and column in the high word, both counted from 1. Selection answers are
// packed the same way, so MRFROM2SHORT(2, 3) means row 2, column 3.
MPARAM Cell(USHORT row, USHORT col) { return MPFROM2SHORT(row, col); }

HWND MakeValueSet(ULONG style, USHORT rows, USHORT cols, HWND owner = 0, LONG cx = 320, LONG cy = 40) {
    VSCDATA vs{sizeof(VSCDATA), rows, cols};
    return WinCreateWindow(HWND_DESKTOP, WC_VALUESET, "", WS_VISIBLE | style, 20, 20, cx, cy, owner, HWND_TOP, 3514, &vs, nullptr);
}

// Filled by the window procedure on the PM thread and emptied by the test thread, hence the lock.
// Take copies and clears under one lock, so an event that arrives meanwhile is kept for the next
// call.
struct Heard {
    std::mutex m;
    std::vector<std::string> events;
    void Add(std::string e) { std::lock_guard<std::mutex> g(m); events.push_back(std::move(e)); }
    std::vector<std::string> Take() { std::lock_guard<std::mutex> g(m); auto e = events; events.clear(); return e; }
};
Heard& Owner() {
    static Heard heard;
    return heard;
}
bool drawOwn = false;  // the owner draws the cells it is asked to

MRESULT EXPENTRY OwnerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) {
        // The notification code is the high word of mp1, and mp2 holds the cell: "120 1,2" is
        // VN_SELECT for row 1, column 2, and "121 1,4" is VN_ENTER for row 1, column 4.
        Owner().Add(std::to_string(SHORT2FROMMP(mp1)) + " " + std::to_string(SHORT1FROMMP(mp2)) + "," + std::to_string(SHORT2FROMMP(mp2)));
        return nullptr;
    }
    if (msg == WM_DRAWITEM) {
        auto* oi = static_cast<POWNERITEM>(mp2);
        Owner().Add("draw " + std::to_string(SHORT1FROMMP(MPFROMLONG(oi->idItem))) + "," + std::to_string(SHORT2FROMMP(MPFROMLONG(oi->idItem))) +
                    (oi->fsState ? " selected" : ""));
        // The request is recorded before this answer, so a test sees it even when the owner
        // declines. FALSE leaves the cell to the control.
        if (!drawOwn) return MRFROMLONG(FALSE);
        WinFillRect(oi->hps, &oi->rclItem, CLR_RED);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
}

// The owner sits under HWND_OBJECT and so never shows. Nothing destroys it along with the control;
// the tests fetch it through QW_OWNER and destroy it themselves.
HWND MakeOwner() {
    HWND owner = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    WinSubclassWindow(owner, OwnerProc);
    return owner;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The check runs on the PM thread with a fresh control of 2 rows and 3 columns, all
// text cells.
struct MessageCase {
    const char* name;
    std::function<void(HWND)> check;
};

class ValueSetMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ValueSetMessages, Answer) {
    PmThread pm;
    pm.Run([&] {
        HWND h = MakeValueSet(VS_TEXT | VS_BORDER, 2, 3);
        ASSERT_NE(h, HWND(0));
        GetParam().check(h);
        WinDestroyWindow(h);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueSetMessages,
    ::testing::Values(
        MessageCase{"FirstCellIsSelected", [](HWND h) { EXPECT_EQ(Send(h, VM_QUERYSELECTEDITEM), LONG(LONGFROMMR(MRFROM2SHORT(1, 1)))); }},
        MessageCase{"StyleGivesTheCellKind", [](HWND h) { EXPECT_EQ(Send(h, VM_QUERYITEMATTR, Cell(2, 3)), VIA_TEXT); }},
        MessageCase{"TextCellKeepsACopy", [](HWND h) {
            char text[] = "A";
            EXPECT_TRUE(Send(h, VM_SETITEM, Cell(2, 2), MPFROMP(text)));
            text[0] = 'B';
            char out[8] = {};
            VSTEXT vt{out, sizeof(out)};
            EXPECT_EQ(Send(h, VM_QUERYITEM, Cell(2, 2), MPFROMP(&vt)), 1);
            EXPECT_STREQ(out, "A"); }},
        MessageCase{"TextIsCutToTheBuffer", [](HWND h) {
            Send(h, VM_SETITEM, Cell(1, 1), MPFROMP("abcdef"));
            char out[4] = {};
            VSTEXT vt{out, sizeof(out)};
            // The answer is the full length, 6, not the number of characters copied. The four
            // bytes of the buffer hold "abc" and the terminating null.
            EXPECT_EQ(Send(h, VM_QUERYITEM, Cell(1, 1), MPFROMP(&vt)), 6);
            EXPECT_STREQ(out, "abc"); }},
        MessageCase{"KindAttributesReplaceEachOther", [](HWND h) {
            EXPECT_TRUE(Send(h, VM_SETITEMATTR, Cell(1, 2), MPFROM2SHORT(VIA_RGB, TRUE)));
            EXPECT_TRUE(Send(h, VM_SETITEMATTR, Cell(1, 2), MPFROM2SHORT(VIA_OWNERDRAW, TRUE)));
            // VIA_RGB has taken the place of the VIA_TEXT that the style gave, but owner drawing
            // is added to the kind rather than replacing it. Clearing it below leaves VIA_RGB
            // alone.
            EXPECT_EQ(Send(h, VM_QUERYITEMATTR, Cell(1, 2)), VIA_RGB | VIA_OWNERDRAW);
            EXPECT_TRUE(Send(h, VM_SETITEMATTR, Cell(1, 2), MPFROM2SHORT(VIA_OWNERDRAW, FALSE)));
            EXPECT_TRUE(Send(h, VM_SETITEM, Cell(1, 2), MPFROMLONG(0x123456)));
            EXPECT_EQ(Send(h, VM_QUERYITEM, Cell(1, 2)), 0x123456);
            EXPECT_EQ(Send(h, VM_QUERYITEMATTR, Cell(1, 2)), VIA_RGB); }},
        MessageCase{"CellsOutsideTheGridAreRefused", [](HWND h) {
            // Row 3, column 4 and row 0 each lie just outside the 2 by 3 grid. The attribute query
            // has no failure code of its own and answers 0.
            EXPECT_FALSE(Send(h, VM_SETITEM, Cell(3, 1), MPFROMP("x")));
            EXPECT_FALSE(Send(h, VM_SELECTITEM, Cell(1, 4)));
            EXPECT_FALSE(Send(h, VM_SELECTITEM, Cell(0, 1)));
            EXPECT_EQ(Send(h, VM_QUERYITEMATTR, Cell(1, 17)), 0); }},
        MessageCase{"SelectItem", [](HWND h) {
            EXPECT_TRUE(Send(h, VM_SELECTITEM, Cell(2, 3)));
            EXPECT_EQ(Send(h, VM_QUERYSELECTEDITEM), LONG(LONGFROMMR(MRFROM2SHORT(2, 3)))); }},
        MessageCase{"DisabledCellsCanBeSelectedByTheProgram", [](HWND h) {
            Send(h, VM_SETITEMATTR, Cell(2, 1), MPFROM2SHORT(VIA_DISABLED, TRUE));
            EXPECT_TRUE(Send(h, VM_SELECTITEM, Cell(2, 1))); }},
        MessageCase{"Metrics", [](HWND h) {
            EXPECT_TRUE(Send(h, VM_SETMETRICS, MPFROMSHORT(VMA_ITEMSIZE), MPFROM2SHORT(20, 10)));
            EXPECT_TRUE(Send(h, VM_SETMETRICS, MPFROMSHORT(VMA_ITEMSPACING), MPFROM2SHORT(2, 3)));
            EXPECT_EQ(Send(h, VM_QUERYMETRICS, MPFROMSHORT(VMA_ITEMSIZE)), LONG(LONGFROMMR(MRFROM2SHORT(20, 10))));
            EXPECT_EQ(Send(h, VM_QUERYMETRICS, MPFROMSHORT(VMA_ITEMSPACING)), LONG(LONGFROMMR(MRFROM2SHORT(2, 3)))); }}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST(ValueSet, ColourCellsShowTheirColours) {
    PmThread pm;
    // One row of 16 cells, 20 pixels each: the colour indexes of the editor's colour page.
    const LONG indexes[16] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    HWND h = pm.Run([&] {
        HWND vs = MakeValueSet(VS_COLORINDEX, 1, 16, 0, 320, 40);
        // The cell number counts from 1 and the array from 0. Indexes 7 and 6 are swapped in the
        // array, so cell 7 takes index 7 and cell 8 takes index 6.
        for (USHORT c = 1; c <= 16; ++c) Send(vs, VM_SETITEM, Cell(1, c), MPFROMLONG(indexes[c - 1]));
        // The kind is changed before the value is set, so that 0x336699 goes to a cell that
        // already takes RGB values.
        Send(vs, VM_SETITEMATTR, Cell(1, 16), MPFROM2SHORT(VIA_RGB, TRUE));
        Send(vs, VM_SETITEM, Cell(1, 16), MPFROMLONG(0x336699));
        return vs;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Cells are 20 pixels wide, so the middle of cell c is at 20 * c - 10: 30 for cell 2, 310 for
    // cell 16.
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 30, 20), 0x0000FFu);   // cell 2: blue
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 50, 20), 0xFF0000u);   // cell 3: red
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 130, 20), 0x000000u);  // cell 7: neutral (index 7)
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 150, 20), 0xFFFF00u);  // cell 8: yellow (index 6)
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 310, 20), 0x336699u);  // cell 16: an RGB cell
    pm.Run([&] { WinDestroyWindow(h); });
}

TEST(ValueSet, OwnerDrawsItsCellsOrLeavesThemToTheControl) {
    PmThread pm;
    drawOwn = false;
    HWND h = pm.Run([] {
        HWND owner = MakeOwner();
        HWND vs = MakeValueSet(VS_TEXT | VS_OWNERDRAW, 1, 2, owner, 80, 30);
        Send(vs, VM_SELECTITEM, Cell(1, 2));
        return vs;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto events = Owner().Take();
    // Searched for rather than compared as a whole list, because the selection adds its own event
    // and a cell may be drawn more than once.
    EXPECT_NE(std::find(events.begin(), events.end(), "draw 1,1"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "draw 1,2 selected"), events.end());
    drawOwn = true;
    // Setting the flag draws nothing by itself; the repaint makes the control ask again. Pixel
    // 20,15 then lies in the first of two cells about 40 pixels wide.
    pm.Run([&] { WinInvalidateRect(h, nullptr, FALSE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowPixel(h, 20, 15), 0xFF0000u);
    drawOwn = false;
    pm.Run([&] { WinDestroyWindow(WinQueryWindow(h, QW_OWNER)); WinDestroyWindow(h); });
    Owner().Take();
}

TEST(ValueSet, KeysAndClicksSelectAndEnter) {
    PmThread pm;
    HWND h = pm.Run([] {
        HWND vs = MakeValueSet(VS_TEXT, 2, 4, MakeOwner(), 160, 40);
        Send(vs, VM_SETITEMATTR, Cell(2, 2), MPFROM2SHORT(VIA_DISABLED, TRUE));
        WinSetFocus(HWND_DESKTOP, vs);
        return vs;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Drops what creating the control and giving it the focus may have caused, since the lists
    // below must match exactly.
    Owner().Take();
    os2::pmtest::PressKey(VK_RIGHT);
    os2::pmtest::PressKey(VK_DOWN);   // onto the disabled cell: refused
    os2::pmtest::PressKey(VK_END);
    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Right goes from 1,1 to 1,2, Down would reach the disabled 2,2 and reports nothing, and End
    // goes to 1,4, which Enter then reports.
    EXPECT_EQ(Owner().Take(), (std::vector<std::string>{"120 1,2", "120 1,4", "121 1,4"}));
    // Window coordinates start at the bottom left, so y = 10 in a window 40 high falls in the
    // lower row.
    os2::pmtest::ClickWindow(h, 10, 10);  // row 2, column 1
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Owner().Take(), (std::vector<std::string>{"120 2,1"}));
    pm.Run([&] {
        // The program's own selection is told too.
        Send(h, VM_SELECTITEM, Cell(1, 1));
        // Repeating the selection changes nothing, so only one event is expected.
        Send(h, VM_SELECTITEM, Cell(1, 1));
    });
    EXPECT_EQ(Owner().Take(), (std::vector<std::string>{"120 1,1"}));
    pm.Run([&] { WinDestroyWindow(WinQueryWindow(h, QW_OWNER)); WinDestroyWindow(h); });
}

}  // namespace
