// The slider: arm position, ticks and scale texts by message, keys, clicks
// and a drag, and the notifications its dialog sees.
#include "tests/os2/combo/ComboTestSupport.h"
#include "os2/internal/PmInput.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using combotest::Count;
using combotest::Event;
using combotest::Send;
using dialogtest::Recorder;

// These tests drive slider 901 of dialog 900, which has five increments, 0 to 4, and compare its
// arm position with the SLN_ notifications the dialog recorded. The arm is read back as an
// increment through ArmIncrement, while Tick gives the pixel place of an increment so that clicks
// and drags can be aimed at it. One test works by messages and expects silence, the other injects
// input and expects notifications, with WaitIdle between input and checks. Steps within a test
// build on the arm position left by the step before, so their order matters.
LONG ArmIncrement(HWND h) { return Send(h, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE)); }

class Slider : public combotest::DialogFixture {
protected:
    Slider() : DialogFixture(900) {}
    // Runs after the dialog is loaded, so the handle is there for the whole test.
    void Prepare() override { slider_ = Item(901); }
    // The tick's place in the slider's own coordinates.
    POINTL Tick(USHORT i) {
        MRESULT r = pm_.Run([&] { return WinSendMsg(slider_, SLM_QUERYTICKPOS, MPFROMSHORT(i), MPVOID); });
        // The answer packs x in the low half and y in the high half.
        return POINTL{SHORT1FROMMR(r), SHORT2FROMMR(r)};
    }
    HWND slider_ = 0;
};

TEST_F(Slider, MessagesSetAndQueryTheArmTicksAndTexts) {
    struct Case {
        const char* what;
        std::function<LONG(HWND)> act;
        LONG result;
        LONG arm;  // increment afterwards
    };
    // The cases run in order on one slider, and arm is the position expected after each, including
    // those that leave it alone: a refused increment 5 keeps the 3 set before it.
    const Case cases[] = {
        {"the arm starts at home", [](HWND) { return 0; }, 0, 0},
        {"set by increment", [](HWND h) { return Send(h, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(3)); }, TRUE, 3},
        {"an increment past the scale is refused", [](HWND h) { return Send(h, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(5)); }, FALSE, 3},
        {"set by pixels snaps to the nearest increment", [](HWND h) {
             // The range is in the high half of the answer. Five increments leave four gaps, so a
             // quarter of the range is increment 1 and the 2 extra pixels have to be rounded away:
             // with a range of 200, 52 snaps to 50.
             LONG range = SHORT2FROMMR(WinSendMsg(h, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID));
             return Send(h, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMLONG(range / 4 + 2));
         }, TRUE, 1},
        {"tick sizes for all", [](HWND h) { return Send(h, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 4)); }, TRUE, 1},
        {"one tick", [](HWND h) { return Send(h, SLM_SETTICKSIZE, MPFROM2SHORT(2, 8)); }, TRUE, 1},
        {"no such tick", [](HWND h) { return Send(h, SLM_SETTICKSIZE, MPFROM2SHORT(9, 8)); }, FALSE, 1},
        {"a scale text", [](HWND h) { return Send(h, SLM_SETSCALETEXT, MPFROMSHORT(4), const_cast<char*>("Max")); }, TRUE, 1},
    };
    pm_.Run([&] {
        for (const auto& c : cases) {
            EXPECT_EQ(c.act(slider_), c.result) << c.what;
            EXPECT_EQ(ArmIncrement(slider_), c.arm) << c.what;
        }
        // Tick 0 keeps the size given to all ticks, while tick 2 has the 8 set for it alone
        // afterwards.
        EXPECT_EQ(Send(slider_, SLM_QUERYTICKSIZE, MPFROMSHORT(0)), 4);
        EXPECT_EQ(Send(slider_, SLM_QUERYTICKSIZE, MPFROMSHORT(2)), 8);
        char buf[8] = {};
        // The answer is the length of the text without its ending null.
        EXPECT_EQ(Send(slider_, SLM_QUERYSCALETEXT, MPFROM2SHORT(4, sizeof(buf)), buf), 3);
        EXPECT_STREQ(buf, "Max");
    });
    EXPECT_EQ(Count(Event(901, SLN_CHANGE)), 0u) << "setting the arm by message tells no one";
    POINTL t0 = Tick(0), t4 = Tick(4);
    EXPECT_LT(t0.x, t4.x) << "home is at the left";
    EXPECT_EQ(t0.y, t4.y);
}

TEST_F(Slider, KeysClicksAndADragMoveTheArm) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, slider_); });
    os2::pmtest::PressKey(VK_RIGHT);
    os2::pmtest::PressKey(VK_RIGHT);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return ArmIncrement(slider_); }), 2);
    EXPECT_EQ(Count(Event(901, SLN_CHANGE)), 2u);
    os2::pmtest::PressKey(VK_END);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return ArmIncrement(slider_); }), 4);
    os2::pmtest::PressKey(VK_RIGHT);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Two changes from the first Right keys and one from End; Right at increment 4 moves nothing
    // and so reports nothing.
    EXPECT_EQ(Count(Event(901, SLN_CHANGE)), 3u) << "nothing past the end";
    // A click on the shaft beside the arm steps toward it.
    POINTL t0 = Tick(0), t1 = Tick(1), t3 = Tick(3);
    // The click is at increment 0 with the arm at 4, and the arm goes to 3: one step, not a jump
    // to the pointer.
    os2::pmtest::ClickWindow(slider_, t0.x, t0.y + 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return ArmIncrement(slider_); }), 3);
    // Drag the arm from 3 to 1: tracking on the way, one change at the end.
    Recorder().Clear();
    // MoveMouse takes desktop coordinates, unlike ClickWindow, so both ends of the drag are mapped
    // first. The start has to be where the arm now stands, at 3, or the press would count as a
    // click on the shaft.
    POINTL from = pm_.Run([&] { POINTL p{t3.x, t3.y + 2}; WinMapWindowPoints(slider_, HWND_DESKTOP, &p, 1); return p; });
    POINTL to = pm_.Run([&] { POINTL p{t1.x, t1.y + 2}; WinMapWindowPoints(slider_, HWND_DESKTOP, &p, 1); return p; });
    os2::pmtest::MoveMouse(from.x, from.y);
    os2::pm::InjectMouseButton(1, true);
    // A stop about halfway, near increment 2, gives the slider a move to track before the pointer
    // reaches its goal.
    os2::pmtest::MoveMouse((from.x + to.x) / 2 + 1, from.y);
    os2::pmtest::MoveMouse(to.x, to.y);
    os2::pm::InjectMouseButton(1, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm_.Run([&] { return ArmIncrement(slider_); }), 1);
    // The number of tracking notifications depends on how the moves are handled, so only a minimum
    // is asked for; the change is exact.
    EXPECT_GE(Count(Event(901, SLN_SLIDERTRACK)), 1u);
    EXPECT_EQ(Count(Event(901, SLN_CHANGE)), 1u);
}

}  // namespace
