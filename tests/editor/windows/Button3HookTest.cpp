// The middle button through the editor's input hook: what each kind of
// window gets played, the playback's messages and times, and real middle
// clicks on a list box, a push button and an edit window of a running
// editor whose file manager asked for the hook.
#include <gtest/gtest.h>
#include <atomic>
#include <vector>
#include "editor/windows/Button3Hook.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextOperations.h"
#include "tests/editor/windows/EditorSession.h"
#include "os2/internal/PmInput.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// Names are compared whole, not by their start: "#7" gets a double click but "#77" does not, and
// "0EditWindowXX" is treated like any unknown class. Unknown, empty and null names all fall back
// to kind 3 with a single click.
TEST(Button3Hook, TheWindowClassChoosesWhatIsPlayed) {
    struct Case {
        const char* name;
        // The kind is the number of a row in the playback table: 1 plays a press, 2 a release and
        // 3 both.
        SHORT kind;
        bool doubleClick;
    } cases[] = {
        {"#7", 3, true},           {"#9", 3, true},          {"#3", 1, false},         {"#4", 1, false},
        {"#1", 3, false},          {"#10", 3, false},        {"#77", 3, false},        {"0MainWindow", 1, false},
        {"3EditWindow", 3, true},  {"0StatWindow", 3, false}, {"0EditWindowXX", 3, false}, {"", 3, false},
        {"TarnwellDir", 3, false}, {nullptr, 3, false},
    };
    for (const Case& c : cases) {
        const Button3Choice got = ChooseButton3Play(c.name);
        EXPECT_EQ(got.kind, c.kind) << (c.name ? c.name : "(null)");
        EXPECT_EQ(got.doubleClick, c.doubleClick) << (c.name ? c.name : "(null)");
    }
}

TEST(Button3Hook, ThePlaybackTableHasThreeRows) {
    ASSERT_NE(Button1PlaybackRowOf(1), nullptr);
    EXPECT_EQ(Button1PlaybackRowOf(1)->count, 1);
    EXPECT_EQ(Button1PlaybackRowOf(1)->messages[0], ULONG(WM_BUTTON1DOWN));
    EXPECT_EQ(Button1PlaybackRowOf(2)->messages[0], ULONG(WM_BUTTON1UP));
    EXPECT_EQ(Button1PlaybackRowOf(3)->count, 2);
    EXPECT_EQ(Button1PlaybackRowOf(3)->messages[1], ULONG(WM_BUTTON1UP));
    // Rows are numbered from 1, so 0 and 4 lie just outside the table and give a null pointer that
    // callers have to check.
    EXPECT_EQ(Button1PlaybackRowOf(0), nullptr);
    EXPECT_EQ(Button1PlaybackRowOf(4), nullptr);
}

// The first message takes the later of the two button 3 times, the second adds the click's length.
// Press 1000 and release 1040 give 1040 and 1080. With press 2000 the release at 1040 is older,
// the length counts as 0 and both messages get 2000.
TEST(Button3Hook, PlayedMessagesCarryThePointAndTheClicksLength) {
    os2::pmtest::PmThread pm;
    struct Case {
        ULONG press, release;
        LONG kind;
        ULONG time0, time1;
    } cases[] = {
        {1000, 1040, 3, 1040, 1080},  // at the release: the later time, then one click's length on
        {2000, 1040, 3, 2000, 2000},  // at the press: the release is an earlier click's
        {1000, 1040, 1, 1040, 0},
    };
    for (const Case& c : cases) {
        pm.Run([&] {
            SetButton3Times(c.press, c.release, POINTL{123, 45});
            // A failed ASSERT leaves only this lambda, so the remaining cases still run.
            ASSERT_TRUE(StartButton1Playback(pm.hab(), HWND_DESKTOP, c.kind));
            const Button1Playback& p = CurrentButton1Playback();
            EXPECT_TRUE(p.active);
            EXPECT_EQ(p.kind, c.kind);
            EXPECT_EQ(p.messages[0].time, c.time0);
            // Kind 1 plays a single message, so its second slot is not compared and the 0 in that
            // row is only a filler.
            if (p.count > 1) {
                EXPECT_EQ(p.messages[1].time, c.time1);
            }
            // The point travels in mp1 with x in the low word and y in the high word.
            EXPECT_EQ(SHORT1FROMMP(p.messages[0].mp1), 123);
            EXPECT_EQ(SHORT2FROMMP(p.messages[0].mp1), 45);
            EXPECT_EQ(LONGFROMMP(p.messages[0].mp2), LONG(0xFFFF0000));
            // Stopped before kind 7 is tried, so that the refusal is tested with no playback
            // running and the next case starts from rest.
            StopButton1Playback();
            EXPECT_FALSE(CurrentButton1Playback().active);
            EXPECT_FALSE(StartButton1Playback(pm.hab(), HWND_DESKTOP, 7)) << "no such row";
        });
    }
}

// The window procedure adds notices on the PM thread while the test thread counts them, so each
// access to the vector takes this mutex.
std::mutex noticeMutex;
std::vector<std::pair<ULONG, ULONG>> notices;  // (message, mp1)

// Records what the controls report to their owner. For WM_CONTROL the first parameter holds the
// control id in the low word and the notification code in the high word; for WM_COMMAND the low
// word is the id of the button.
MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL || msg == WM_COMMAND) {
        std::lock_guard lock(noticeMutex);
        notices.emplace_back(msg, LONGFROMMP(mp1));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Takes the mutex itself, and std::mutex is not recursive, so it must not be called by code that
// already holds it.
size_t Count(ULONG msg, ULONG mp1) {
    std::lock_guard lock(noticeMutex);
    size_t n = 0;
    for (auto& [m, p] : notices) n += m == msg && p == mp1;
    return n;
}

constexpr USHORT kListId = 31, kButtonId = 32;

// A running editor with the hook asked for, and a window of its thread
// with a list box of three entries and a push button.
struct HookSession : EditorSession {
    HookSession() {
        // Set before Start, so the editor comes up with the switch already on. The last test never
        // sets it and gets no playback.
        tw->HookInput = 1;
        Start(Write("a.txt", "alpha beta gamma\r\nsecond line\r\n"));
        {
            // The list outlives a single test, so old notices are dropped here. The lock ends with
            // this block because OwnerProc may need it while the windows are created below;
            // holding it across pm.Run could deadlock.
            std::lock_guard lock(noticeMutex);
            notices.clear();
        }
        // A window belongs to the thread that creates it, and these must share the editor's thread
        // for its hook to see their input.
        pm.Run([&] {
            WinRegisterClass(0, "QpB3Owner", OwnerProc, 0, 0);
            owner = WinCreateWindow(HWND_DESKTOP, "QpB3Owner", "", WS_VISIBLE, 500, 300, 200, 200, 0, HWND_TOP, 1,
                                    nullptr, nullptr);
            list = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE, 10, 60, 150, 120, owner, HWND_TOP, kListId,
                                   nullptr, nullptr);
            // LIT_END appends, so the entries get the indexes 0, 1 and 2 in this order.
            for (const char* entry : {"first", "second", "third"})
                WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(entry));
            button = WinCreateWindow(owner, WC_BUTTON, "Press", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 30, owner,
                                     HWND_TOP, kButtonId, nullptr, nullptr);
            // Without SWP_MOVE and SWP_SIZE the four zeros are ignored; only the order and the
            // activation change.
            WinSetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
        });
        WaitIdle();
    }
    // Destroying the owner takes the list box and the button with it. This runs before the base
    // class is torn down, while the PM thread still exists.
    ~HookSession() {
        pm.Run([&] { WinDestroyWindow(owner); });
    }
    // Injected mouse input uses desktop coordinates, so each point inside a window has to be
    // mapped first, on the thread that owns the windows.
    POINTL OnDesktop(HWND hwnd, LONG x, LONG y) {
        return pm.Run([&] {
            POINTL p{x, y};
            WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
            return p;
        });
    }
    HWND owner = 0, list = 0, button = 0;
};

// The pointer is moved first so that the press lands on the intended window. The calls only queue
// input, so a caller has to wait before it checks a result.
void MiddleClick(POINTL at) {
    os2::pm::InjectMouseMove(at.x, at.y);
    os2::pm::InjectMouseButton(3, true);
    os2::pm::InjectMouseButton(3, false);
}

TEST(Button3Hook, AMiddleClickOnAListBoxEntryOpensIt) {
    HookSession s;
    // The second entry, below the first.
    const LONG cy = s.pm.Run([&] {
        RECTL r;
        WinQueryWindowRect(s.list, &r);
        return r.yTop;
    });
    const LONG itemCy = 20;
    s.pm.Run([&] { WinSendMsg(s.list, LM_SETITEMHEIGHT, MPFROMLONG(itemCy), MPVOID); });
    // y grows upwards, so rows are counted down from the top edge: one whole row and half of the
    // next. In a list 120 high with rows of 20 this is y = 90, the middle of the second entry.
    MiddleClick(s.OnDesktop(s.list, 20, cy - itemCy - itemCy / 2));
    const ULONG enter = ULONG(kListId) | (ULONG(LN_ENTER) << 16);
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_CONTROL, enter) > 0; }));
    EXPECT_EQ(SHORT1FROMMR(s.pm.Run([&] { return WinSendMsg(s.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID); })),
              1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(CurrentButton1Playback().active) << "the playback ends with its last message";
}

TEST(Button3Hook, AMiddleClickPressesAPushButtonOnce) {
    HookSession s;
    MiddleClick(s.OnDesktop(s.button, 20, 15));
    ASSERT_TRUE(WaitUntil([] { return Count(WM_COMMAND, kButtonId) > 0; }));
    // The first wait ends at the first notice. Only after the queue has run dry would a second
    // press have shown up in the count.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(WM_COMMAND, kButtonId), 1u);
}

TEST(Button3Hook, AMiddleClickReleasedOverAnotherWindowPlaysNothingThere) {
    HookSession s;
    // The point (150, 30) is on the owner alone: the button ends at x = 90 and the list box starts
    // at y = 60.
    const POINTL on = s.OnDesktop(s.button, 20, 15), off = s.OnDesktop(s.owner, 150, 30);
    os2::pm::InjectMouseMove(on.x, on.y);
    os2::pm::InjectMouseButton(3, true);
    os2::pm::InjectMouseMove(off.x, off.y);
    os2::pm::InjectMouseButton(3, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(WM_COMMAND, kButtonId), 0u) << "the press alone does not push the button";
}

TEST(Button3Hook, AMiddleClickOnTheTextIsADoubleClick) {
    HookSession s;
    const POINTL at = s.pm.Run([&] {
        EditWindow* w = s.Edit(0, 0);
        TextView* v = s.MainAt(0)->TextViews[0];
        // The text starts with "alpha ", six characters, so column 7 is the 'e' of "beta". Half a
        // cell below the top edge is the first line, as y is measured from the bottom.
        POINTL p{LeftMarginSetting() + 7 * v->CellCx + 1, w->ClientCy - v->CellCy / 2};  // in "beta"
        WinMapWindowPoints(w->hWndClient, HWND_DESKTOP, &p, 1);
        return p;
    });
    // The session's constructor activated the owner window last, so the editor's main window is
    // brought back before the click.
    s.pm.Run([&] { WinSetActiveWindow(HWND_DESKTOP, s.MainAt(0)->hWndFrame); });
    ASSERT_TRUE(WaitIdle());
    MiddleClick(at);
    ASSERT_TRUE(WaitUntil([&] { return s.pm.Run([&] { return HasBlock(s.Cursor(0, 0)) != 0; }); }));
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        // A block may be marked in either direction, so the smaller offset is its start: 6, the
        // 'b' of "beta", although the click was on the next letter.
        EXPECT_EQ(std::min(cur->BlockBegin.offset, cur->BlockEnd.offset), 6);
    });
}

TEST(Button3Hook, NoPlaybackOffTheScreenOrWithoutTheEditor) {
    HookSession s;
    // The hook is called directly with a made-up message. FALSE means that the message is not
    // swallowed and goes on to its window.
    s.pm.Run([&] {
        QMSG q{};
        q.hwnd = s.button;
        q.msg = WM_BUTTON3DOWN;
        q.ptl = POINTL{-5, -5};
        EXPECT_FALSE(Button3InputHook(MainObject()->hab, &q, PM_REMOVE));
        EXPECT_FALSE(CurrentButton1Playback().active);
        // Now a point on the screen, so that the next refusal can only come from the anchor block
        // and not from the position.
        q.ptl = POINTL{10, 10};
        EXPECT_FALSE(Button3InputHook(MainObject()->hab + 1, &q, PM_REMOVE)) << "another thread's anchor block";
        q.msg = WM_BUTTON1DOWN;
        EXPECT_FALSE(Button3InputHook(MainObject()->hab, &q, PM_REMOVE)) << "button 1 passes";
    });
}

TEST(Button3Hook, WithoutTheFileManagersSwitchTheMiddleButtonIsLeftAlone) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha beta\r\n"));
    // Without the hook a middle click is only button 3: no double click.
    const POINTL at = s.pm.Run([&] {
        // Five units below the top edge is within the first line, so with the hook this click
        // would have marked a word.
        POINTL p{20, s.Edit(0, 0)->ClientCy - 5};
        WinMapWindowPoints(s.Edit(0, 0)->hWndClient, HWND_DESKTOP, &p, 1);
        return p;
    });
    MiddleClick(at);
    // That nothing happened can only be judged once the input has been worked off; checking
    // earlier would pass in any case.
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(s.pm.Run([&] { return HasBlock(s.Cursor(0, 0)) != 0; }));
}

}  // namespace
