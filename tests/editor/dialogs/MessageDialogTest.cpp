// The dialog base and the message dialog through the real dialog manager
// over a running editor: the four button layouts, the answers of every way
// to end it, its placement and the clamp at the screen's edges, one dialog
// at a time (a second Run on the editor's thread, a question from another
// thread), the cut texts and the colours of the file manager.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include "editor/dialogs/DialogLook.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/dialogs/MessageDialog.h"

namespace {

using os2::pmtest::PressKey;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// Runs the message dialog in a live editor session and checks both what the user sees and what the
// call returns. Ask starts ShowMessageDialog through the session and hands back a future; the test
// then finds the dialog by its id, reads its controls, ends it with a key or a command and takes
// the answer. Something must end the dialog before the future is read, because get blocks until
// then. Shown and ButtonsOf reduce the buttons to plain values that a table can hold. The clamp
// table calls CentredPlace directly and needs no session.
struct Shown {
    bool yes, no, cancel, ok;
    USHORT defaultButton;
};

// WinIsWindowVisible also needs the parents to be visible, so a button of a hidden dialog counts
// as not shown whatever its own style says.
bool IsShown(HWND h) { return WinIsWindowVisible(h) && WinIsWindowEnabled(h); }

// The default is read from the BS_DEFAULT style bit and stays 0 when no visible button carries it.
// If several did, the last in the loop's order would win.
Shown ButtonsOf(HWND dlg) {
    Shown s{};
    s.yes = IsShown(WinWindowFromID(dlg, kMessageYes));
    s.no = IsShown(WinWindowFromID(dlg, kMessageNo));
    s.cancel = IsShown(WinWindowFromID(dlg, kMessageCancel));
    s.ok = IsShown(WinWindowFromID(dlg, kMessageOk));
    for (USHORT id : {kMessageOk, kMessageCancel, kMessageYes, kMessageNo}) {
        HWND h = WinWindowFromID(dlg, id);
        // A hidden button may still carry the default style, so visibility is tested first.
        if (WinIsWindowVisible(h) && (WinQueryWindowULong(h, QWL_STYLE) & BS_DEFAULT)) s.defaultButton = id;
    }
    return s;
}

SWP At(HWND dlg, USHORT id) { return os2::pmtest::WindowPos(WinWindowFromID(dlg, id)); }

class MessageDialogs : public ::testing::Test {
protected:
    // A fatal check that fails in SetUp makes gtest skip the test body, so the tests may use main
    // window 0 without asking again.
    void SetUp() override {
        s.Start(s.Write("a.txt", "alpha\r\n"));
        ASSERT_NE(s.MainAt(0), nullptr);
    }
    // Buttons and text are captured by value because the lambda can run after Ask has returned,
    // when a reference to a default or temporary text would be dangling. The 0 before the buttons
    // is the return code, so no system text is appended.
    std::shared_future<LONG> Ask(LONG buttons, const std::string& text = "Overwrite it?") {
        return s.Async([this, buttons, text] {
            MainWindow* m = s.MainAt(0);
            return ShowMessageDialog(m, 0, 0, "File exists", text, 0, buttons);
        });
    }
    DialogSession s;
};

TEST_F(MessageDialogs, EachButtonSetShowsItsButtonsWithItsDefaultAndEnterChoosesIt) {
    struct Case {
        LONG buttons;
        Shown shown;
        // The answer that finally arrives. For set 9 it comes from Esc, since Enter leaves that
        // dialog open.
        LONG enter;
    };
    const Case cases[] = {
        {kMessageButtonsOk, {false, false, false, true, kMessageOk}, kMessageOk},
        {kMessageButtonsYesNo, {true, true, false, false, kMessageNo}, kMessageNo},
        {kMessageButtonsYesNoCancel, {true, true, true, false, kMessageYes}, kMessageYes},
        {kMessageButtonsCancel, {false, false, true, false, kMessageCancel}, kMessageCancel},
        {9, {false, false, false, false, 0}, kMessageCancel},  // no button: Enter does nothing, Esc ends it
    };
    for (const Case& c : cases) {
        // Each round reads its answer before the next one asks, as only one dialog can be up at a
        // time.
        auto answer = Ask(c.buttons);
        HWND dlg = s.WaitForDialog(kMessageDialogId);
        ASSERT_NE(dlg, HWND(0)) << c.buttons;
        Shown got = ButtonsOf(dlg);
        EXPECT_EQ(got.yes, c.shown.yes) << c.buttons;
        EXPECT_EQ(got.no, c.shown.no) << c.buttons;
        EXPECT_EQ(got.cancel, c.shown.cancel) << c.buttons;
        EXPECT_EQ(got.ok, c.shown.ok) << c.buttons;
        EXPECT_EQ(got.defaultButton, c.shown.defaultButton) << c.buttons;
        EXPECT_EQ(os2::pmtest::WindowText(dlg), "File exists");
        EXPECT_EQ(s.ItemText(dlg, kMessageText), "Overwrite it?");
        PressKey(VK_ENTER);
        WaitIdle();
        // WaitIdle has let Enter be handled, so a wait of zero only polls the future: a timeout
        // means the dialog is still running. Without the Esc the get below would never return.
        if (c.buttons == 9) {
            EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "Enter without a button";
            PressKey(VK_ESC);
        }
        EXPECT_EQ(answer.get(), c.enter) << c.buttons;
    }
}

TEST_F(MessageDialogs, YesAndNoStandSideBySideInABoxShrunkToThem) {
    auto answer = Ask(kMessageButtonsYesNo);
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    ASSERT_NE(dlg, HWND(0));
    SWP yes = At(dlg, kMessageYes), no = At(dlg, kMessageNo), box = At(dlg, kMessageButtonBox);
    EXPECT_EQ(yes.y, no.y);
    EXPECT_LT(yes.x + yes.cx, no.x) << "Yes left of No with a gap";
    EXPECT_EQ(no.x - (yes.x + yes.cx), 10) << "5 on each side of the centre";
    // The 30 units are the gap of 10 between the buttons and 10 at each end. With buttons 80 wide,
    // the box is 190 wide.
    EXPECT_EQ(box.cx, 2 * no.cx + 30);
    EXPECT_LE(box.x, yes.x);
    EXPECT_GE(box.x + box.cx, no.x + no.cx);
    const LONG centre = box.x + box.cx / 2;
    // One unit of tolerance covers the halves lost in the two integer divisions.
    EXPECT_NEAR(centre, (yes.x + no.x + no.cx) / 2, 1) << "the pair is centred in the box";
    s.Command(dlg, kMessageYes);
    EXPECT_EQ(answer.get(), kMessageYes);
}

TEST_F(MessageDialogs, OkAloneSitsInANarrowBox) {
    auto answer = Ask(kMessageButtonsOk);
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    SWP ok = At(dlg, kMessageOk), box = At(dlg, kMessageButtonBox);
    // The box leaves 10 units on each side: a button 80 wide gives a box of 100 with OK starting
    // at 10.
    EXPECT_EQ(box.cx, ok.cx + 20);
    EXPECT_NEAR(box.x + 10, ok.x, 1) << "OK in the middle of its box";
    s.Command(dlg, kMessageOk);
    EXPECT_EQ(answer.get(), kMessageOk);
}

TEST_F(MessageDialogs, EscTheCloseButtonAndTheSystemMenuAllAnswerCancel) {
    struct End {
        const char* how;
        std::function<void(HWND)> act;
    };
    // The last row is the contrast: it shows that Cancel comes from the way the dialog ended and
    // is not the answer to everything. Esc ignores the handle because a key goes to whatever has
    // the focus.
    const End ends[] = {
        {"Esc", [](HWND) { PressKey(VK_ESC); }},
        {"close button", [this](HWND d) { s.Command(d, kCloseButtonCommand); }},
        {"system menu", [this](HWND d) { s.Command(d, SC_CLOSE, WM_SYSCOMMAND); }},
        {"No", [this](HWND d) { s.Command(d, kMessageNo); }},
    };
    for (const End& e : ends) {
        auto answer = Ask(kMessageButtonsYesNoCancel);
        HWND dlg = s.WaitForDialog(kMessageDialogId);
        ASSERT_NE(dlg, HWND(0)) << e.how;
        e.act(dlg);
        EXPECT_EQ(answer.get(), std::string(e.how) == "No" ? kMessageNo : kMessageCancel) << e.how;
        // The answer may be ready while the window is still up; without this wait the next round
        // could pick up the old dialog by the same id.
        EXPECT_TRUE(WaitUntil([] { return qptest::ShownDialog(kMessageDialogId) == 0; })) << e.how;
    }
}

TEST_F(MessageDialogs, ItStandsOverTheEditWindowAndInsideTheScreen) {
    MainWindow* m = s.MainAt(0);
    EditWindow* w = s.Edit(0, 0);
    ASSERT_TRUE(m && w);
    auto answer = Ask(kMessageButtonsOk);
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    SWP d = os2::pmtest::WindowPos(dlg);
    RECTL edit = s.pm.Run([&] { return DesktopRectOf(w->hWndFrame); });
    EXPECT_NEAR(d.x + d.cx / 2, (edit.xLeft + edit.xRight) / 2, 1);
    EXPECT_NEAR(d.y + d.cy / 2, (edit.yBottom + edit.yTop) / 2, 1);
    s.Command(dlg, kMessageOk);
    answer.get();
    // The screen's centre without a main window.
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Index 7 has no main window, so the place is half the screen less half the dialog. On a
    // screen of 1024 by 768 that is 412, 334.
    POINTL alone = MessageDialogPlace(7, 0, 200, 100);
    EXPECT_EQ(alone.x, cx / 2 - 100);
    EXPECT_EQ(alone.y, cy / 2 - 50);
    // Over the main frame when the edit window slot is not in use.
    POINTL main = s.pm.Run([&] { return MessageDialogPlace(0, 5, 200, 100); });
    RECTL frame = s.pm.Run([&] { return DesktopRectOf(m->hWndFrame); });
    // The expected value repeats the clamp at the left edge, because a frame close to it would
    // otherwise give a negative x.
    EXPECT_EQ(main.x, std::max<LONG>(0, (frame.xLeft + frame.xRight) / 2 - 100));
}

TEST(DialogPlacement, ACentredPlaceOffTheScreenIsPulledInWithOneUnitToSpare) {
    struct Case {
        RECTL over;
        LONG w, h;
        POINTL at;
    };
    // In the second row the centre is 950, 770, so the corner would be 850, 720 and the far edges
    // 1050 and 820. Both pass the screen, which gives 1000 - 200 - 1 = 799 and 800 - 100 - 1 =
    // 699. In the third row the top edge is exactly 800 and y stays 700. In the oversized row the
    // far edge decides even though the result is negative: 1000 - 1200 - 1 = -201.
    const Case cases[] = {
        {{0, 0, 1000, 800}, 200, 100, {400, 350}},        // centred
        {{900, 720, 1000, 820}, 200, 100, {799, 699}},    // right and top: one unit inside
        {{900, 700, 1000, 800}, 200, 100, {799, 700}},    // touching the top edge is inside
        {{-300, -200, 0, 0}, 200, 100, {0, 0}},           // left and bottom: at 0
        {{0, 0, 1000, 800}, 1200, 900, {-201, -101}},     // larger than the screen
        {{0, 0, 1001, 801}, 201, 101, {400, 350}},        // odd sizes round toward zero
    };
    for (const Case& c : cases) {
        POINTL p = CentredPlace(c.over, c.w, c.h, 1000, 800);
        EXPECT_EQ(p.x, c.at.x) << c.over.xLeft << "," << c.w;
        EXPECT_EQ(p.y, c.at.y) << c.over.yBottom << "," << c.h;
    }
}

TEST_F(MessageDialogs, ASecondRunOnTheEditorThreadShowsNothingAndAnotherThreadWaitsItsTurn) {
    auto first = Ask(kMessageButtonsOk, "first");
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    ASSERT_NE(dlg, HWND(0));
    // On the editor's thread (inside the first dialog's loop) the slot is taken.
    LONG second = s.pm.Run([&] {
        MessageDialog d(0, 0, 0, kMessageButtonsOk, "second", "t");
        // The qualified call goes past MessageDialog's own Run and shows the base's raw result,
        // -1, when the slot is taken. The next block calls the class's Run, which turns that into
        // Cancel.
        return d.DialogObject::Run();
    });
    EXPECT_EQ(second, -1);
    LONG classRun = s.pm.Run([&] {
        MessageDialog d(0, 0, 0, kMessageButtonsOk, "second", "t");
        return d.Run();
    });
    EXPECT_EQ(classRun, kMessageCancel) << "a dialog never shown is never a Yes";
    // A worker thread with its own queue waits for the slot and then asks.
    std::atomic<LONG> workerAnswer{-7};
    // Presentation Manager windows need a message queue on the thread that creates them, so the
    // worker makes its own and takes it down in reverse order.
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        workerAnswer = ShowMessageDialog(s.MainAt(0), 0, 0, "Load", "from the load thread", 0, kMessageButtonsYesNo);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    EXPECT_TRUE(WaitUntil([&] { return os2::pmtest::WindowText(WinWindowFromID(dlg, kMessageText)) == "first"; }));
    EXPECT_EQ(workerAnswer.load(), -7) << "the worker waits while the first dialog runs";
    s.Command(dlg, kMessageOk);
    EXPECT_EQ(first.get(), kMessageOk);
    HWND next = 0;
    // Both dialogs have the same id, so only the text tells the worker's dialog from the first
    // one.
    ASSERT_TRUE(WaitUntil([&] {
        next = qptest::ShownDialog(kMessageDialogId);
        return next && os2::pmtest::WindowText(WinWindowFromID(next, kMessageText)) == "from the load thread";
    }));
    WaitIdle();
    s.pm.Run([&] { WinPostMsg(next, WM_COMMAND, MPFROMSHORT(kMessageYes), MPVOID); });
    // The worker uses the session and the answer by reference, so it must have ended before either
    // goes out of scope.
    worker.join();
    EXPECT_EQ(workerAnswer.load(), kMessageYes);
}

TEST_F(MessageDialogs, LongTextsAreCutAndAReturnCodeAddsTheSystemText) {
    // The constructor does the cutting, so no window is needed: 900 characters become 299 and 200
    // become 79.
    MessageDialog d(0, 0, 0, kMessageButtonsOk, std::string(900, 'x'), std::string(200, 't'));
    EXPECT_EQ(std::strlen(d.Text), 299u);
    EXPECT_EQ(std::strlen(d.Title), 79u);
    auto answer = s.Async([&] { return ShowMessageDialog(s.MainAt(0), 0, 0, "Load", "Cannot open: ", 2, kMessageButtonsOk); });
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    std::string text = s.ItemText(dlg, kMessageText);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind("Cannot open: SYS0002", 0), 0u) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "the system text is one line";
    s.Command(dlg, kMessageOk);
    answer.get();
    auto cut = s.Async([&] {
        // The limit applies to the joined text: 295 characters leave room for just the first four
        // of the system message.
        return ShowMessageDialog(s.MainAt(0), 0, 0, "Load", std::string(295, 'y'), 2, kMessageButtonsOk);
    });
    dlg = s.WaitForDialog(kMessageDialogId);
    EXPECT_EQ(s.ItemText(dlg, kMessageText), std::string(295, 'y') + "SYS0") << "cut at 299 characters";
    s.Command(dlg, kMessageOk);
    cut.get();
}

TEST_F(MessageDialogs, TheFileManagersColoursGoOnItsButtonsButNotOnCancel) {
    s.ini->fOwnColors = 1;
    s.ini->rgbButtonFore = 0x112233;
    s.ini->rgbButtonBack = 0x445566;
    auto answer = Ask(kMessageButtonsYesNoCancel);
    HWND dlg = s.WaitForDialog(kMessageDialogId);
    auto color = [&](USHORT id, ULONG pp) {
        ULONG rgb = 0, found = 0;
        // Without QPF_NOINHERIT a colour set on a parent would be reported as the button's own.
        // When nothing is found the lambda returns a value with its top byte set, which none of
        // the expected colours can equal.
        WinQueryPresParam(WinWindowFromID(dlg, id), pp, 0, &found, sizeof rgb, &rgb, QPF_NOINHERIT);
        return found ? rgb : 0xFFFFFFFFu;
    };
    // OK is hidden in this button set but is coloured all the same. The highlighted pair is the
    // normal pair swapped.
    for (USHORT id : {kMessageOk, kMessageYes, kMessageNo}) {
        EXPECT_EQ(color(id, PP_FOREGROUNDCOLOR), 0x112233u) << id;
        EXPECT_EQ(color(id, PP_BACKGROUNDCOLOR), 0x445566u) << id;
        EXPECT_EQ(color(id, PP_HILITEFOREGROUNDCOLOR), 0x445566u) << id;
        EXPECT_EQ(color(id, PP_HILITEBACKGROUNDCOLOR), 0x112233u) << id;
    }
    EXPECT_EQ(color(kMessageCancel, PP_FOREGROUNDCOLOR), 0xFFFFFFFFu);
    s.Command(dlg, kMessageCancel);
    answer.get();
}

}  // namespace
