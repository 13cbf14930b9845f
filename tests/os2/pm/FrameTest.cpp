// Frames: controls from FCF_ flags, an extra control laid out through the
// frame-control protocol of a subclassed frame, WinCalcFrameRect.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks frame windows at two levels: how a frame places its controls around the client, and how
// the window list shows and switches frames. StatusFrameProc adds a control by answering one more
// in the count message and filling one more entry in the format message, calling the frame's old
// procedure first in both. The expected positions are built from system values, not fixed numbers,
// apart from the sizes the tests choose. The task list tests press keys from the test thread and
// wait for idle before each look at the result.
constexpr USHORT kStatusId = 0x9000;
constexpr LONG kStatusHeight = 24;
// What WinSubclassWindow returned. Each path through StatusFrameProc calls it, so it has to be set
// before the next message reaches the frame.
PFNWP oldFrameProc = nullptr;

// A frame that keeps a status line below its client, as the editor's do.
MRESULT EXPENTRY StatusFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_QUERYFRAMECTLCOUNT:
        // The count tells how many SWP entries a layout may need; without the extra one there
        // would be no promised room for the status line at swp[n].
        return MRFROMSHORT(SHORT1FROMMR(oldFrameProc(hwnd, msg, mp1, mp2)) + 1);
    case WM_FORMATFRAME: {
        auto* swp = static_cast<PSWP>(mp1);
        // The old procedure fills entries 0 to n - 1, so index n is the first free one.
        USHORT n = SHORT1FROMMR(oldFrameProc(hwnd, msg, mp1, mp2));
        HWND client = WinWindowFromID(hwnd, FID_CLIENT), status = WinWindowFromID(hwnd, kStatusId);
        if (!swp || !status) return MRFROMSHORT(n);
        for (USHORT i = 0; i < n; ++i)
            if (swp[i].hwnd == client) {
                // Copied before the client entry is changed, so the status line takes over the
                // client's left edge, width, bottom and flags. A client at y = 4 with height 170
                // gives a status line at y = 4 with height 24, and the client moves to y = 28 with
                // height 146.
                swp[n] = swp[i];
                swp[n].hwnd = status;
                swp[n].cy = kStatusHeight;
                swp[i].y += kStatusHeight;
                swp[i].cy -= kStatusHeight;
            }
        return MRFROMSHORT(n + 1);
    }
    default: return oldFrameProc(hwnd, msg, mp1, mp2);
    }
}

// Gives each test a PM thread of its own; the test bodies run on it through pm.Run, so the windows
// are created and destroyed there.
struct Frames : ::testing::Test {
    os2::pmtest::PmThread pm;
};

TEST_F(Frames, FlagsMakeTheirControls) {
    pm.Run([] {
        WinRegisterClass(0, "FClient", WinDefWindowProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
        HWND client = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "FClient", "Title", 0, 0, 1, &client);
        ASSERT_TRUE(frame);
        WinSetWindowPos(frame, 0, 10, 10, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        EXPECT_TRUE(WinWindowFromID(frame, FID_TITLEBAR));
        EXPECT_TRUE(WinWindowFromID(frame, FID_VERTSCROLL));
        EXPECT_TRUE(WinWindowFromID(frame, FID_HORZSCROLL));
        EXPECT_FALSE(WinWindowFromID(frame, FID_MENU));
        EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
        EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)), "Title");
        SWP c = os2::pmtest::WindowPos(client);
        LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        EXPECT_EQ(c.x, b);
        // Positions count from the bottom, so the horizontal scroll bar lies between the border
        // and the client and pushes the client up.
        EXPECT_EQ(c.y, b + WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL));
        EXPECT_EQ(c.cx, 400 - 2 * b - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL));
        // The sum is the client's top edge, which lies one border and the title bar below the
        // frame's height of 300.
        EXPECT_EQ(c.cy + c.y, 300 - b - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
        RECTL r{10, 10, 410, 310};
        // The rectangle has the frame's own size, 400 by 300, moved to 10,10. TRUE turns a frame
        // rectangle into its client rectangle, so the left edge becomes 10 plus the client's
        // offset.
        ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
        EXPECT_EQ(r.xLeft, 10 + c.x);
        EXPECT_EQ(r.yTop - r.yBottom, c.cy);
        // FALSE goes the other way, from the client rectangle just computed, and must give back
        // the edges 10, 410 and 310.
        ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
        EXPECT_EQ(r.xLeft, 10);
        EXPECT_EQ(r.xRight, 410);
        EXPECT_EQ(r.yTop, 310);
        WinDestroyWindow(frame);
    });
}

TEST_F(Frames, ExtraControlThroughFormatFrame) {
    pm.Run([] {
        WinRegisterClass(0, "FClient", WinDefWindowProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
        HWND client = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "FClient", "S", 0, 0, 1, &client);
        // Created with no size, because the frame places it during the layout. Its id is what
        // StatusFrameProc looks for; if no such child is found, the standard layout stays as it
        // is.
        HWND status = WinCreateWindow(frame, WC_STATIC, "ready", WS_VISIBLE | SS_TEXT, 0, 0, 0, 0, frame, HWND_TOP, kStatusId, nullptr, nullptr);
        oldFrameProc = WinSubclassWindow(frame, StatusFrameProc);
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(fcf), MPVOID);
        // Sizing the frame runs the layout through StatusFrameProc, which gives the status line
        // and the client the places checked below.
        WinSetWindowPos(frame, 0, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        SWP s = os2::pmtest::WindowPos(status), c = os2::pmtest::WindowPos(client);
        LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
        EXPECT_EQ(s.y, b);
        EXPECT_EQ(s.cy, kStatusHeight);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(c.y, b + kStatusHeight);
        // The calculation of the client rectangle goes through the same protocol.
        RECTL r{0, 0, 300, 200};
        WinCalcFrameRect(frame, &r, TRUE);
        // The client's bottom edge is above the status line here too, which shows that
        // WinCalcFrameRect did not work from the frame flags alone.
        EXPECT_EQ(r.yBottom, b + kStatusHeight);
        WinDestroyWindow(frame);
    });
}

}  // namespace

namespace {

TEST(TaskList, EntriesAndSwitchingFromTheWindowList) {
    os2::pmtest::PmThread pm;
    HWND a = 0, b = 0;
    pm.Run([&] {
        WinRegisterClass(0, "TClient", WinDefWindowProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_TASKLIST;
        a = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "TClient", "Alpha", 0, 0, 1, nullptr);
        b = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "TClient", "Beta", 0, 0, 2, nullptr);
        HSWITCH ha = WinQuerySwitchHandle(a, 0);
        ASSERT_TRUE(ha);
        SWCNTRL e{};
        ASSERT_EQ(WinQuerySwitchEntry(ha, &e), 0u);
        EXPECT_STREQ(e.szSwtitle, "Alpha");
        // This changes only the local copy of the entry. WinChangeSwitchEntry passes it on, and
        // the second query reads it back from the list.
        std::strcpy(e.szSwtitle, "Alpha renamed");
        EXPECT_EQ(WinChangeSwitchEntry(ha, &e), 0u);
        WinQuerySwitchEntry(ha, &e);
        EXPECT_STREQ(e.szSwtitle, "Alpha renamed");
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Beta was created last and is active, so the later switch to Alpha is a real change.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    os2::pmtest::PressKey(VK_ESC, false, true, false);  // the window list, first entry selected
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    pm.Run([&] {
        HSWITCH hb = WinQuerySwitchHandle(b, 0);
        EXPECT_EQ(WinRemoveSwitchEntry(hb), 0u);
        // The entry is already gone, so a second removal must answer with an error instead of 0.
        EXPECT_NE(WinRemoveSwitchEntry(hb), 0u);
        WinRemoveSwitchEntry(WinQuerySwitchHandle(a, 0));
        WinDestroyWindow(a);
        WinDestroyWindow(b);
    });
}

// The frame of the open window list (the active frame titled "Window
// List"), or 0.
HWND OpenWindowList() {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    return active && os2::pmtest::WindowText(active) == "Window List" ? active : 0;
}

// The entries the open window list shows.
std::vector<std::string> WindowListEntries(os2::pmtest::PmThread& pm, HWND listFrame) {
    return pm.Run([&] {
        std::vector<std::string> out;
        HWND list = 0;
        // Goes through the children of the list frame's client and keeps the last one found as the
        // list box. Another child enumerated after it would be taken instead.
        HENUM e = WinBeginEnumWindows(WinWindowFromID(listFrame, FID_CLIENT));
        while (HWND c = WinGetNextWindow(e)) list = c;
        WinEndEnumWindows(e);
        LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        for (LONG i = 0; i < n; ++i) {
            char text[64] = {};
            // The item index goes in the low word and the buffer size in the high word, so a title
            // is cut to what 64 bytes can hold.
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            out.push_back(text);
        }
        return out;
    });
}

TEST(TaskList, AMinimizedFrameIsListedAndRestoredFromTheWindowList) {
    os2::pmtest::PmThread pm;
    HWND frame = pm.Run([] {
        WinRegisterClass(0, "TClient", WinDefWindowProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "TClient", "Alpha", 0, 0, 1, nullptr);
        // Gives the frame a known size, so that the end of the test can tell whether restoring
        // brings back 300 by 200.
        WinSetWindowPos(f, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
        return f;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Posted, not sent, so the PM thread handles it from its own queue; WaitIdle then makes sure
    // it is done before the state is read.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    ASSERT_TRUE(os2::pmtest::WindowPos(frame).fl & SWP_MINIMIZE);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), HWND(0)) << "nothing else is there to activate";

    // No window is active, and Ctrl+Esc still brings up the window list.
    os2::pmtest::PressKey(VK_ESC, false, true, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Kept from before Enter is pressed, because the check that the list has closed needs the old
    // handle.
    HWND listFrame = OpenWindowList();
    ASSERT_TRUE(listFrame) << "the window list did not open";
    // The whole list is compared: the minimized frame is still there, and the window list does not
    // show itself.
    EXPECT_EQ(WindowListEntries(pm, listFrame), std::vector<std::string>{"Alpha"});

    os2::pmtest::PressKey(VK_ENTER);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(os2::pmtest::WindowPos(frame).fl & SWP_MINIMIZE);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_FALSE(WinIsWindow(0, listFrame)) << "the window list closes once it has switched";
    SWP at = os2::pmtest::WindowPos(frame);
    EXPECT_EQ(at.cx, 300);
    EXPECT_EQ(at.cy, 200);
    pm.Run([&] { WinDestroyWindow(frame); });
}

TEST(TaskList, TheWindowListIsATitledFrameThatEscapeCloses) {
    os2::pmtest::PmThread pm;
    HWND frame = pm.Run([] {
        WinRegisterClass(0, "TClient", WinDefWindowProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_TASKLIST;
        return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "TClient", "Alpha", 0, 0, 1, nullptr);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressKey(VK_ESC, false, true, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND listFrame = OpenWindowList();
    ASSERT_TRUE(listFrame);
    HWND title = WinWindowFromID(listFrame, FID_TITLEBAR);
    ASSERT_TRUE(title) << "a title bar, not a bare popup";
    EXPECT_EQ(os2::pmtest::WindowText(title), "Window List");
    SWP list = os2::pmtest::WindowPos(listFrame);
    EXPECT_GT(list.cx, 200);
    // The title bar is drawn in the active title colour.
    SWP bar = os2::pmtest::WindowPos(title);
    // The mask keeps the 24 colour bits, so anything above them in the system colour does not
    // spoil the comparison.
    EXPECT_EQ(os2::pmtest::WindowPixel(title, 4, bar.cy / 2), ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLE, 0)) & 0xFFFFFF);
    os2::pmtest::PressKey(VK_ESC);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The handle itself must be gone: Escape destroys the window list rather than just hiding it.
    EXPECT_FALSE(WinIsWindow(0, listFrame));
    pm.Run([&] { WinDestroyWindow(frame); });
}

}  // namespace
