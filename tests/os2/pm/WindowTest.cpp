// Windows: classes, words, subclass chains, relations, text, positions.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives the Win calls against live windows and compares what the queries answer with what was
// just set. Each test hands its body to Run on one PmThread object that the suite shares, creates
// its windows there and destroys them at the end. The window procedures report through the trail
// below, which is file-wide, like the saved old procedures, because a PFNWP carries no context of
// its own.
std::vector<std::string> trail;
PFNWP firstOld = nullptr, secondOld = nullptr;

// The end of the chain: it answers WM_USER with 1 instead of passing it on, so a sender that gets
// 1 knows the message came through the subclass procedures and the result came back unchanged.
MRESULT EXPENTRY BaseProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) { trail.push_back("base"); return MRFROMLONG(1); }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
// Forwards each message, not just WM_USER, so firstOld must hold the replaced procedure by the
// time a message arrives here.
MRESULT EXPENTRY FirstSub(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) trail.push_back("first");
    return firstOld(hwnd, msg, mp1, mp2);
}
MRESULT EXPENTRY SecondSub(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) trail.push_back("second");
    return secondOld(hwnd, msg, mp1, mp2);
}

struct Windows : ::testing::Test {
    // Null outside the suite's run: gtest calls SetUpTestSuite before the first test and
    // TearDownTestSuite after the last.
    static inline os2::pmtest::PmThread* pm = nullptr;
    static void SetUpTestSuite() { pm = new os2::pmtest::PmThread; }
    static void TearDownTestSuite() { delete pm; pm = nullptr; }
};

TEST_F(Windows, SubclassChainRunsNewestFirst) {
    pm->Run([] {
        WinRegisterClass(0, "WBase", BaseProc, 0, 8);
        HWND w = WinCreateWindow(HWND_OBJECT, "WBase", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        // Each call returns the procedure it replaces, so the order builds the chain: the first
        // gives BaseProc, the second FirstSub. The newest procedure is entered first and reaches
        // the older ones through these saved pointers.
        firstOld = WinSubclassWindow(w, FirstSub);
        secondOld = WinSubclassWindow(w, SecondSub);
        EXPECT_EQ(firstOld, BaseProc);
        EXPECT_EQ(secondOld, FirstSub);
        trail.clear();
        // WinSendMsg returns only after the procedure has run, so the trail is complete for the
        // next check.
        EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER, MPVOID, MPVOID)), 1u);
        EXPECT_EQ(trail, (std::vector<std::string>{"second", "first", "base"}));
        EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(w, QWP_PFNWP)), SecondSub);
        WinDestroyWindow(w);
    });
}

TEST_F(Windows, WordsKeepFullPointersAndRejectOutOfRange) {
    pm->Run([] {
        WinRegisterClass(0, "WWords", BaseProc, 0, 4);
        HWND w = WinCreateWindow(HWND_OBJECT, "WWords", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 3, nullptr, nullptr);
        static int object;
        // The class asked for 4 bytes of window words. On a 64-bit build a pointer is wider than
        // that, and the test still expects it back whole.
        EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &object));
        EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &object);
        // QWL_USER is offset 0 as well, so this number lands on the word that held the pointer.
        EXPECT_TRUE(WinSetWindowULong(w, 0, 0x12345678u));
        EXPECT_EQ(WinQueryWindowULong(w, 0), 0x12345678u);
        EXPECT_NE(WinQueryWindowPtr(w, 0), &object);  // the pointer was overwritten
        // A USHORT at offset 2 takes bytes 2 and 3, the last ones that fit in the 4 bytes.
        EXPECT_TRUE(WinSetWindowUShort(w, 2, 0xBEEF));
        EXPECT_EQ(WinQueryWindowUShort(w, 2), 0xBEEF);
        EXPECT_FALSE(WinSetWindowULong(w, 2, 1));  // would run past the 4 bytes
        // QWS_ID is a negative index for a word the system keeps, so the limit of 4 bytes does not
        // apply to it; 3 is the id given at creation.
        EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 3);
        WinDestroyWindow(w);
    });
}

TEST_F(Windows, PredefinedClassNames) {
    pm->Run([] {
        ULONG fcf = FCF_TITLEBAR | FCF_VERTSCROLL;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "t", 0, 0, 1, nullptr);
        char name[16];
        WinQueryClassName(frame, sizeof(name), name);
        // A predefined class is known by a number, and the query writes it as # with decimal
        // digits: 1 for the frame, 9 for its title bar, 8 for its scroll bar.
        EXPECT_STREQ(name, "#1");
        WinQueryClassName(WinWindowFromID(frame, FID_TITLEBAR), sizeof(name), name);
        EXPECT_STREQ(name, "#9");
        WinQueryClassName(WinWindowFromID(frame, FID_VERTSCROLL), sizeof(name), name);
        EXPECT_STREQ(name, "#8");
        WinDestroyWindow(frame);
        EXPECT_FALSE(WinIsWindow(0, frame));
    });
}

TEST_F(Windows, RelationsTextAndEnumeration) {
    pm->Run([] {
        WinRegisterClass(0, "WRel", BaseProc, 0, 0);
        HWND parent = WinCreateWindow(HWND_DESKTOP, "WRel", "parent", 0, 10, 10, 200, 100, 0, HWND_TOP, 1, nullptr, nullptr);
        HWND a = WinCreateWindow(parent, "WRel", "a", WS_VISIBLE, 0, 0, 50, 50, parent, HWND_TOP, 11, nullptr, nullptr);
        // Also created at HWND_TOP, and later, so it lies above a. The two overlap from x 40 to
        // 49, which puts the point (45, 10) used below inside both.
        HWND b = WinCreateWindow(parent, "WRel", "b", WS_VISIBLE, 40, 0, 50, 50, parent, HWND_TOP, 12, nullptr, nullptr);
        EXPECT_EQ(WinQueryWindow(parent, QW_TOP), b);
        EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
        EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
        EXPECT_EQ(WinQueryWindow(a, QW_OWNER), parent);
        EXPECT_EQ(WinWindowFromID(parent, 11), a);
        POINTL p{45, 10};
        EXPECT_EQ(WinWindowFromPoint(parent, &p, FALSE), b);  // b lies above a
        EXPECT_TRUE(WinSetWindowText(a, "hello"));
        EXPECT_EQ(os2::pmtest::WindowText(a), "hello");
        EXPECT_EQ(WinQueryWindowTextLength(a), 5);
        // The enumeration hands out the children from the top down and then 0; its handle has to
        // be given back with WinEndEnumWindows.
        HENUM e = WinBeginEnumWindows(parent);
        EXPECT_EQ(WinGetNextWindow(e), b);
        EXPECT_EQ(WinGetNextWindow(e), a);
        EXPECT_EQ(WinGetNextWindow(e), 0u);
        WinEndEnumWindows(e);
        // With SWP_ZORDER alone the zeros for position and size are ignored, and a moves above b.
        EXPECT_TRUE(WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
        EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
        POINTL pt{5, 5};
        // Adds the origins on the way up: b lies at (40, 0) in its parent, and the parent at (10,
        // 10) on the desktop.
        WinMapWindowPoints(b, HWND_DESKTOP, &pt, 1);
        EXPECT_EQ(pt.x, 10 + 40 + 5);
        EXPECT_EQ(pt.y, 10 + 5);
        // Destroying the parent takes its children along, which the check on a proves.
        WinDestroyWindow(parent);
        EXPECT_FALSE(WinIsWindow(0, a));
    });
}

TEST_F(Windows, MaximizeAndRestoreKeepTheRestorePosition) {
    pm->Run([] {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "m", 0, 0, 1, nullptr);
        // Sets the rectangle that must come back at the end, so it has to happen before the frame
        // is maximized.
        WinSetWindowPos(frame, 0, 30, 40, 300, 200, SWP_MOVE | SWP_SIZE);
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
        SWP swp = os2::pmtest::WindowPos(frame);
        EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
        // At least, not equal: a maximized frame may reach past the screen's edges with its
        // border.
        EXPECT_GE(swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
        // Read while the frame is still maximized: the restore words keep the earlier width of
        // 300.
        EXPECT_EQ(WinQueryWindowUShort(frame, QWS_CXRESTORE), 300);
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
        swp = os2::pmtest::WindowPos(frame);
        EXPECT_EQ(swp.x, 30);
        EXPECT_EQ(swp.y, 40);
        EXPECT_EQ(swp.cx, 300);
        EXPECT_EQ(swp.cy, 200);
        WinDestroyWindow(frame);
    });
}

}  // namespace
