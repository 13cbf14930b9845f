// The spin button: numeric and array values, limits, the query flags, the
// notifications a dialog sees for keys and arrow clicks, master and
// servant, and messages sent from another thread.
#include "tests/os2/combo/ComboTestSupport.h"
#include "os2/internal/PmInput.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <thread>

namespace {

using dialogtest::Recorder;

using combotest::Count;
using combotest::Event;
using combotest::Send;
using combotest::Text;

// The value and validity SPBM_QUERYVALUE reports with a flag.
std::pair<LONG, bool> Query(HWND h, USHORT how = SPBQ_UPDATEIFVALID) {
    // The starting value is one that no test expects, so a query that leaves the LONG unwritten
    // shows up as a mismatch.
    LONG v = -12345;
    // The zero in the low short says no text buffer is given, so the message writes a LONG through
    // the pointer: the number, or the index for an array. A buffer's size there asks for the text
    // instead.
    bool ok = Send(h, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, how)) != 0;
    return {v, ok};
}

// Events are recorded as strings, so these must be built by the same helper that names them. They
// cover control 701 only; tests of other controls build their own.
const std::string kUp = Event(701, SPBN_UPARROW), kDown = Event(701, SPBN_DOWNARROW), kChange = Event(701, SPBN_CHANGE),
                  kEnd = Event(701, SPBN_ENDSPIN);

class SpinButton : public combotest::DialogFixture {
protected:
    SpinButton() : DialogFixture(700) {}
};

// The rows run in order on one control and each starts from what the last one left. The value goes
// from 1 to 42, is cut to 99999, then to 10 by the limits 10 and 2, wraps to 2 and back to 10, and
// three steps down make 7. Inserting or moving a row changes the expectations after it.
TEST_F(SpinButton, NumericMessagesSetQueryAndKeepTheRange) {
    HWND spin = Item(701);
    struct Case {
        const char* what;
        std::function<LONG(HWND)> act;
        LONG result;
        // The text and the value are listed apart because typed text can differ from the stored
        // value. With 7 stored, typing "11" under an upper limit of 10 leaves "11" in the field
        // while the query still answers 7.
        const char* text;  // the field afterwards
        LONG value;        // SPBM_QUERYVALUE with SPBQ_DONOTUPDATE afterwards
    };
    // Makes a row's action from a text. The closure keeps only the pointer, which is enough for
    // string literals since they live as long as the program.
    auto setText = [](const char* t) { return [t](HWND h) { return LONG(WinSetWindowText(h, t)); }; };
    // For both limit messages the first parameter is the upper limit and the second the lower, so
    // 10, 2 is a valid range and 1, 5 is refused.
    const Case cases[] = {
        {"the template's lower limit is the first value", [](HWND) { return 1; }, 1, "1", 1},
        {"set a value", [](HWND h) { return Send(h, SPBM_SETCURRENTVALUE, MPFROMLONG(42)); }, TRUE, "42", 42},
        {"a value above the range is kept to it", [](HWND h) { return Send(h, SPBM_SETCURRENTVALUE, MPFROMLONG(200000)); }, TRUE, "99999", 99999},
        {"new limits keep the value inside", [](HWND h) { return Send(h, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(2)); }, TRUE, "10", 10},
        {"limits the wrong way round are refused", [](HWND h) { return Send(h, SPBM_SETLIMITS, MPFROMLONG(1), MPFROMLONG(5)); }, FALSE, "10", 10},
        {"up from the upper limit wraps to the lower", [](HWND h) { return Send(h, SPBM_SPINUP, MPFROMLONG(1)); }, TRUE, "2", 2},
        {"down from the lower limit wraps to the upper", [](HWND h) { return Send(h, SPBM_SPINDOWN, MPFROMLONG(1)); }, TRUE, "10", 10},
        {"several steps at once", [](HWND h) { return Send(h, SPBM_SPINDOWN, MPFROMLONG(3)); }, TRUE, "7", 7},
        {"a typed valid text", setText("4"), TRUE, "4", 4},
        {"a typed text out of range", setText("11"), TRUE, "11", 7},
        {"override keeps a value outside the new limits", [](HWND h) { return Send(h, SPBM_OVERRIDESETLIMITS, MPFROMLONG(100), MPFROMLONG(50)); }, TRUE, "11", 7},
    };
    pm_.Run([&] {
        for (const auto& c : cases) {
            EXPECT_EQ(c.act(spin), c.result) << c.what;
            EXPECT_EQ(Text(spin), c.text) << c.what;
            // SPBQ_DONOTUPDATE keeps the check from changing the state under test. The typed "4"
            // reads as 4 but is not stored, which is why the next row, with an invalid "11", falls
            // back to 7 and not to 4.
            EXPECT_EQ(Query(spin, SPBQ_DONOTUPDATE).first, c.value) << c.what;
        }
        // The override changed the limits although the value 7 lies outside them, so reading them
        // back shows that they were taken as given.
        LONG upper = 0, lower = 0;
        EXPECT_TRUE(Send(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower)));
        EXPECT_EQ(upper, 100);
        EXPECT_EQ(lower, 50);
    });
}

// Follows one stored value through the three flags. It stays 7 while "5" is only looked at and
// "abc" is refused, becomes 123 when a valid text is queried with SPBQ_UPDATEIFVALID, and the
// final spin to 124 proves that it was stored.
TEST_F(SpinButton, QueryFlagsDecideWhatATypedTextDoes) {
    HWND spin = Item(701);
    pm_.Run([&] {
        Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(7));
        WinSetWindowText(spin, "5");
        EXPECT_EQ(Query(spin, SPBQ_DONOTUPDATE), std::make_pair(LONG(5), true)) << "reported, not taken";
        WinSetWindowText(spin, "abc");
        // The answer 7 also settles the query before it: had "5" been taken, the fallback here
        // would be 5.
        EXPECT_EQ(Query(spin, SPBQ_UPDATEIFVALID), std::make_pair(LONG(7), false)) << "the stored value stays";
        EXPECT_EQ(Text(spin), "abc");
        EXPECT_EQ(Query(spin, SPBQ_ALWAYSUPDATE), std::make_pair(LONG(7), false));
        EXPECT_EQ(Text(spin), "7") << "an invalid text gives way to the value";
        WinSetWindowText(spin, "123");
        EXPECT_EQ(Query(spin, SPBQ_UPDATEIFVALID), std::make_pair(LONG(123), true));
        // Eight bytes hold "123" and its terminator. The query uses SPBQ_DONOTUPDATE, so the spin
        // below relies on the earlier SPBQ_UPDATEIFVALID query having stored 123.
        char buf[8] = {};
        EXPECT_TRUE(Send(spin, SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(sizeof(buf), SPBQ_DONOTUPDATE)));
        EXPECT_STREQ(buf, "123");
        EXPECT_TRUE(Send(spin, SPBM_SPINUP, MPFROMLONG(1)));
        EXPECT_EQ(Text(spin), "124") << "a spin goes on from the typed value";
    });
}

TEST_F(SpinButton, ArrayValuesAreTextsChosenByIndex) {
    HWND spin = Item(702);
    // Fourteen entries, so the indexes run from 0 to 13 and "3000" is index 11. The count passed
    // with SPBM_SETARRAY must be kept equal to the length of this list.
    const char* sizes[] = {"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000", "2000", "3000", "4000", "5000"};
    pm_.Run([&] {
        EXPECT_TRUE(Send(spin, SPBM_SETARRAY, MPFROMP(sizes), MPFROMLONG(14)));
        EXPECT_EQ(Text(spin), "100");
        EXPECT_TRUE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(11)));
        EXPECT_EQ(Text(spin), "3000");
        // An index past the end is refused and the choice stays, unlike a numeric value above the
        // range, which is cut to the limit.
        EXPECT_FALSE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(14))) << "no such entry";
        EXPECT_EQ(Text(spin), "3000");
        char buf[8] = {};
        EXPECT_TRUE(Send(spin, SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(sizeof(buf), SPBQ_UPDATEIFVALID)));
        EXPECT_STREQ(buf, "3000");
        EXPECT_EQ(Query(spin), std::make_pair(LONG(11), true)) << "without a buffer: the index";
        Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(13));
        Send(spin, SPBM_SPINUP, MPFROMLONG(1));
        EXPECT_EQ(Text(spin), "100") << "wraps to the first entry";
        // The lower limit starts at -1 because the expected answer is 0; a query that wrote
        // nothing would otherwise pass.
        LONG upper = 0, lower = -1;
        Send(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
        EXPECT_EQ(upper, 13);
        EXPECT_EQ(lower, 0);
        WinSetWindowText(spin, "350");
        // A text that matches no entry reports the stored index with a failure. That index is 0
        // here because the spin up from 13 wrapped round.
        EXPECT_EQ(Query(spin), std::make_pair(LONG(0), false)) << "not one of the texts";
        // The texts were copied: the caller's array may go.
        std::vector<std::string> owned = {"a", "b"};
        std::vector<const char*> ptrs = {owned[0].c_str(), owned[1].c_str()};
        Send(spin, SPBM_SETARRAY, MPFROMP(ptrs.data()), MPFROMLONG(2));
        // Destroys the strings that the pointers in ptrs refer to. The spin to "b" must therefore
        // come after this line, or it would prove nothing about the copy.
        owned.clear();
        Send(spin, SPBM_SPINUP, MPFROMLONG(1));
        EXPECT_EQ(Text(spin), "b");
        EXPECT_FALSE(Send(spin, SPBM_SETARRAY, MPVOID, MPFROMLONG(3)));
    });
}

TEST_F(SpinButton, KeysSpinAndTheDialogSeesEachStep) {
    HWND spin = Item(701);
    // Focus has to be on the spin button before keys are pressed. The wait that follows lets the
    // focus notification arrive before it is counted.
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, spin); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Count(Event(701, SPBN_SETFOCUS)), 1u);
    // Drops the focus events, so that the counts below belong to the key press alone.
    Recorder().Clear();
    os2::pmtest::PressKey(VK_UP);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "2");
    auto events = Recorder().Events();
    std::vector<std::string> want = {kUp, kEnd};
    std::vector<std::string> got;
    // Keeps only the step and the end of the spin, as the order of these two is what matters here.
    // Others, such as SPBN_CHANGE, are counted separately.
    for (auto& e : events)
        if (e == kUp || e == kEnd) got.push_back(e);
    EXPECT_EQ(got, want) << "one step, then the end of the spin on release";
    EXPECT_EQ(Count(kChange), 1u);
    struct KeyCase { USHORT vk; const char* text; const std::string* note; };
    // Starts from the 2 left by the first key: page up adds ten for 12, down gives 11, page down
    // takes ten for 1, and down from the lower limit wraps to 99999.
    const KeyCase keys[] = {{VK_PAGEUP, "12", &kUp}, {VK_DOWN, "11", &kDown}, {VK_PAGEDOWN, "1", &kDown}, {VK_DOWN, "99999", &kDown}};
    for (const auto& k : keys) {
        Recorder().Clear();
        os2::pmtest::PressKey(k.vk);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        EXPECT_EQ(pm_.Run([&] { return Text(spin); }), k.text) << k.vk;
        EXPECT_EQ(Count(*k.note), 1u) << k.vk;
        EXPECT_EQ(Count(kEnd), 1u) << k.vk;
    }
    // Numeric only: digits go in, letters do not.
    pm_.Run([&] { WinSetWindowText(spin, ""); });
    // The field was emptied first, so "42" shows that the x was dropped and both digits around it
    // were kept.
    os2::pmtest::TypeText("4x2");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "42");
    Recorder().Clear();
    os2::pmtest::PressKey(VK_TAB);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Count(Event(701, SPBN_KILLFOCUS)), 1u);
    EXPECT_EQ(Count(Event(702, SPBN_SETFOCUS)), 1u);
}

// The array begins at "Line", index 0, so one step up must show "Column". Typing and the key go in
// together and one wait covers both.
TEST_F(SpinButton, ReadOnlyFieldTakesNoTypingButSpins) {
    HWND spin = Item(702);
    const char* kinds[] = {"Line", "Column", "None"};
    pm_.Run([&] {
        Send(spin, SPBM_SETARRAY, MPFROMP(kinds), MPFROMLONG(3));
        WinSetFocus(HWND_DESKTOP, spin);
    });
    os2::pmtest::TypeText("zz");
    os2::pmtest::PressKey(VK_UP);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "Column");
}

TEST_F(SpinButton, ArrowClicksSpinAndEndTheSpin) {
    HWND spin = Item(701);
    SWP pos = os2::pmtest::WindowPos(spin);
    // The click points are measured back from the right edge, so a window too narrow to hold a
    // field and arrows stops the test here.
    ASSERT_GT(pos.cx, 20);
    // The arrows sit at the right end, up above down.
    os2::pmtest::ClickWindow(spin, pos.cx - 3, pos.cy - 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "2");
    EXPECT_EQ(Count(kUp), 1u);
    EXPECT_EQ(Count(kEnd), 1u);
    // The focus lands on the entry field inside the spin button, a child with its own id, and not
    // on the window that was clicked.
    EXPECT_EQ(pm_.Run([&] { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }), SPBID_EDIT) << "the click focuses the field";
    // Window coordinates grow upwards in PM, so y = 1 hits the lower arrow and cy - 2 the upper
    // one. Two clicks take 2 to 1 and then round to 99999.
    for (int i = 0; i < 2; ++i) os2::pmtest::ClickWindow(spin, pos.cx - 3, 1);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "99999");
    EXPECT_EQ(Count(kDown), 2u);
    ULONG face = pm_.Run([] { return ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)); });
    EXPECT_EQ(os2::pmtest::WindowPixel(spin, pos.cx - 3, pos.cy / 2 + 2), face) << "the arrow strip is painted";
    // A disabled spin button does not spin.
    pm_.Run([&] { WinEnableWindow(spin, FALSE); });
    os2::pmtest::ClickWindow(spin, pos.cx - 3, pos.cy - 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "99999");
}

TEST_F(SpinButton, HeldArrowRepeatsUntilReleased) {
    HWND spin = Item(701);
    SWP pos = os2::pmtest::WindowPos(spin);
    // The mouse is moved in desktop coordinates, so the point inside the spin button is mapped
    // first, on the PM thread.
    POINTL up = pm_.Run([&] {
        POINTL p{pos.cx - 3, pos.cy - 2};
        WinMapWindowPoints(spin, HWND_DESKTOP, &p, 1);
        return p;
    });
    os2::pmtest::MoveMouse(up.x, up.y);
    // Press and release are injected apart, since a helper click would let go at once and never
    // repeat.
    os2::pm::InjectMouseButton(1, true);
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] { return Count(kUp) >= 3; })) << "the held arrow goes on spinning";
    os2::pm::InjectMouseButton(1, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // How many repeats occur depends on timing, so the count is read only after the release, when
    // it can no longer grow. From the first value 1, three steps would give "4".
    size_t steps = Count(kUp);
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), std::to_string(1 + steps));
    EXPECT_EQ(Count(kEnd), 1u) << "one end for the whole spin";
}

// The arrows belong to the master, but the focus picks the field they turn. The first click
// therefore changes the servant, and its notifications carry the servant's id 704, not 703.
TEST_F(SpinButton, MasterArrowsSpinTheFocusedServant) {
    HWND master = Item(703), servant = Item(704);
    SWP mp = os2::pmtest::WindowPos(master), sp = os2::pmtest::WindowPos(servant);
    pm_.Run([&] {
        EXPECT_EQ(Text(master), "000") << "padded to the text limit";
        EXPECT_EQ(Text(servant), "0");
        HWND edit = WinWindowFromID(servant, SPBID_EDIT);
        EXPECT_EQ(os2::pmtest::WindowPos(edit).cx, sp.cx) << "a servant has no arrows";
        WinSetFocus(HWND_DESKTOP, servant);
    });
    os2::pmtest::ClickWindow(master, mp.cx - 3, mp.cy - 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm_.Run([&] {
        EXPECT_EQ(Text(servant), "1");
        EXPECT_EQ(Text(master), "000");
    });
    EXPECT_EQ(Count(Event(704, SPBN_UPARROW)), 1u);
    EXPECT_EQ(Count(Event(704, SPBN_ENDSPIN)), 1u);
    pm_.Run([&] {
        WinSetFocus(HWND_DESKTOP, master);
        // A null master ends the link. The same click then steps the master itself, to "001" with
        // its padding, and the servant stays at "1".
        Send(servant, SPBM_SETMASTER, MPVOID);  // the servant leaves its master
    });
    os2::pmtest::ClickWindow(master, mp.cx - 3, mp.cy - 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm_.Run([&] {
        EXPECT_EQ(Text(master), "001");
        EXPECT_EQ(Text(servant), "1");
    });
}

TEST_F(SpinButton, MessagesFromAnotherThreadRunOnTheOwnerThread) {
    HWND spin = Item(701);
    std::thread other([&] {
        // WinSendMsg returns only once the window's own thread has handled the message. The sets
        // therefore run in order, the query sees 50, and the address of the local v stays valid
        // while it is being filled.
        for (LONG v = 1; v <= 50; ++v) WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(v), MPVOID);
        LONG v = 0;
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))));
        EXPECT_EQ(v, 50);
        WinSendMsg(spin, SPBM_SPINUP, MPFROMLONG(2), MPVOID);
    });
    other.join();
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return Text(spin); }), "52");
    // The control starts at 1, so setting 1 changes nothing and 2 to 50 make 49 changes. The
    // two-step spin to 52 is told as a single change.
    EXPECT_EQ(Count(kChange), 50u) << "49 new values and one spin, each told once";
}

}  // namespace
