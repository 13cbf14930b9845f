// Input: characters in the process code page, accelerators, mouse clicks,
// focus and hooks.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/PmInput.h"
#include <atomic>
#include <gtest/gtest.h>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// RecordProc fills the record on the window thread while the test body reads it on its own, so
// every access to seen holds this lock.
std::mutex seenMutex;
std::vector<QMSG> seen;

// Records keys, commands and button 1 messages, and answers them itself. They do not go on to
// WinDefWindowProc, so the record shows what arrived without what default handling would have made
// of it.
MRESULT EXPENTRY RecordProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR || msg == WM_COMMAND || msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_BUTTON1CLICK ||
        msg == WM_BUTTON1DBLCLK) {
        std::lock_guard lock(seenMutex);
        // Time, pointer position and the last field stay zero, so tests can compare only the
        // window, the message and its two parameters.
        seen.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns the recorded messages of one kind in order of arrival, but empties the whole record,
// other kinds included. A test that needs several kinds from one action has to copy seen itself.
// Take(0) matches nothing that RecordProc stores, so it serves as a plain reset.
std::vector<QMSG> Take(ULONG msg) {
    std::lock_guard lock(seenMutex);
    std::vector<QMSG> out;
    for (auto& m : seen)
        if (m.msg == msg) out.push_back(m);
    seen.clear();
    return out;
}

// Gives each test a window thread with one active frame whose client records its input. The window
// calls run through pm.Run, because a message queue and its windows belong to the thread that made
// them.
struct Input : ::testing::Test {
    os2::pmtest::PmThread pm;
    HWND frame = 0, client = 0;
    void SetUp() override {
        pm.Run([&] {
            WinRegisterClass(0, "IRec", RecordProc, 0, 0);
            ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
            frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "IRec", "in", 0, 0, 1, &client);
            WinSetWindowPos(frame, HWND_TOP, 50, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        });
        // Creation and activation have to settle before the record is emptied, or a late message
        // could be counted as the test's own.
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        Take(0);
    }
    void TearDown() override { pm.Run([&] { WinDestroyWindow(frame); }); }
};

TEST_F(Input, FocusGoesToTheClientOfTheActiveFrame) {
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(Input, NationalCharacterArrivesInCodePage850) {
    // The text is UTF-8: these two bytes are the single character U+00E9, so they make one key and
    // not two.
    os2::pmtest::TypeText("\xC3\xA9");  // e acute
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto chars = Take(WM_CHAR);
    // The release of the key may be recorded as a WM_CHAR too, so the count is a minimum and the
    // press is taken from the front.
    ASSERT_GE(chars.size(), 1u);
    // KC_CHAR says that the low word of mp2 holds a character code, which the next check relies
    // on.
    EXPECT_TRUE(SHORT1FROMMP(chars[0].mp1) & KC_CHAR);
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 0x82);  // its byte in CP 850
}

TEST_F(Input, DeadKeyComposes) {
    // The accent alone gives a message marked KC_DEADKEY. The letter after it then arrives already
    // combined and marked KC_COMPOSITE, so both the order and the flags matter below.
    os2::pm::InjectDeadKey(U'\u00B4');
    os2::pmtest::TypeText("a");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto chars = Take(WM_CHAR);
    ASSERT_GE(chars.size(), 2u);
    EXPECT_TRUE(SHORT1FROMMP(chars[0].mp1) & KC_DEADKEY);
    EXPECT_TRUE(SHORT1FROMMP(chars[1].mp1) & KC_COMPOSITE);
    EXPECT_EQ(SHORT1FROMMP(chars[1].mp2), 0xA0);  // a acute in CP 850
}

TEST_F(Input, AcceleratorBecomesCommand) {
    pm.Run([&] {
        // An ACCELTABLE is a count, a code page and then the entries. The local struct has that
        // layout with room for two entries, and the count of 2 must agree with the array.
        struct { USHORT c, cp; ACCEL a[2]; } table{2, 850, {{AF_CHAR | AF_CONTROL, 'o', 101}, {AF_VIRTUALKEY, VK_F5, 102}}};
        HACCEL h = WinCreateAccelTable(0, reinterpret_cast<PACCELTABLE>(&table));
        ASSERT_TRUE(h);
        // The table is set for the frame, while the keys go to its client, which has the focus.
        // The commands therefore show that the frame's table is applied to keys meant for the
        // client.
        WinSetAccelTable(0, h, frame);
    });
    // The third argument is Ctrl, which the first entry asks for through AF_CONTROL.
    os2::pmtest::PressChar('o', false, true, false);
    os2::pmtest::PressKey(VK_F5);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto cmds = Take(WM_COMMAND);
    // An exact count: the key releases must not give commands of their own.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP(cmds[0].mp1), 101);
    EXPECT_EQ(SHORT1FROMMP(cmds[0].mp2), CMDSRC_ACCELERATOR);
    EXPECT_EQ(SHORT1FROMMP(cmds[1].mp1), 102);
}

TEST_F(Input, ClickGivesDownUpAndClickInWindowCoordinates) {
    os2::pmtest::ClickWindow(client, 20, 30);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Take would return one kind and drop the rest, so the record is copied whole to keep the
    // order across the three messages.
    std::vector<QMSG> all;
    {
        std::lock_guard lock(seenMutex);
        all = seen;
        seen.clear();
    }
    // RecordProc does not record mouse moves, so moving the pointer to the point cannot upset this
    // count.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].msg, ULONG(WM_BUTTON1DOWN));
    // The low word of mp1 is x and the high word is y, counted from the client's own lower left
    // corner and not from the desktop's.
    EXPECT_EQ(SHORT1FROMMP(all[0].mp1), 20);
    EXPECT_EQ(SHORT2FROMMP(all[0].mp1), 30);
    EXPECT_EQ(all[1].msg, ULONG(WM_BUTTON1UP));
    EXPECT_EQ(all[2].msg, ULONG(WM_BUTTON1CLICK));
}

std::atomic<int> hooked{0};
// A hook for the input queue: TRUE drops the message and FALSE lets it pass. Only WM_CHAR is
// dropped and counted, so other messages still reach their windows.
BOOL EXPENTRY SwallowChars(HAB, PQMSG q, ULONG) {
    if (q->msg != WM_CHAR) return FALSE;
    ++hooked;
    return TRUE;
}

TEST_F(Input, InputHookCanSwallowKeys) {
    hooked = 0;
    // The hook is set for this thread's queue. The release at the end names the same queue, hook
    // type and procedure, since together they identify the hook.
    pm.Run([&] { WinSetHook(pm.hab(), pm.hmq(), HK_INPUT, reinterpret_cast<PFN>(SwallowChars), 0); });
    os2::pmtest::TypeText("x");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The count shows that the key did reach the queue. Without it, an empty record could also
    // mean that nothing had been typed.
    EXPECT_GE(hooked.load(), 1);
    EXPECT_TRUE(Take(WM_CHAR).empty());
    pm.Run([&] { EXPECT_TRUE(WinReleaseHook(pm.hab(), pm.hmq(), HK_INPUT, reinterpret_cast<PFN>(SwallowChars), 0)); });
}

}  // namespace

namespace {

// Journal playback: the hook hands the queue its input; real input waits.
int playIndex = 0;
// Playback calls this in two ways. With fSkip set it moves on to the next key; otherwise it fills
// in the current key without moving, so the same key may be asked for repeatedly. The result is
// the time to wait in milliseconds, so 0 means that the message is due now.
ULONG EXPENTRY PlayTwoKeys(HAB, BOOL fSkip, PQMSG q) {
    static const USHORT keys[] = {'p', 'q'};
    if (fSkip) { ++playIndex; return 0; }
    if (playIndex >= 2) return 1000;  // nothing more: come back later
    q->hwnd = 0;  // to the focus window
    q->msg = WM_CHAR;
    // The flags say that the message carries a character, with a repeat count of 1 and no scan
    // code. No releases are played, so p and q give one message each.
    q->mp1 = MPFROMSH2CH(KC_CHAR, 1, 0);
    q->mp2 = MPFROM2SHORT(keys[playIndex], 0);
    q->time = 0;
    return 0;
}

TEST_F(Input, JournalPlaybackFeedsTheQueue) {
    playIndex = 0;
    // A journal hook serves the whole system and not one queue, hence the null queue handle here
    // and in the release.
    pm.Run([&] { ASSERT_TRUE(WinSetHook(pm.hab(), NULLHANDLE, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(PlayTwoKeys), 0)); });
    os2::pmtest::TypeText("z");  // held back while playback runs
    // Both played keys must have arrived before the hook is removed, or the rest of the playback
    // would be lost.
    ASSERT_TRUE(os2::pmtest::WaitUntil([] {
        std::lock_guard lock(seenMutex);
        return seen.size() >= 2;
    }));
    // Removing the hook lets the real key through. The second wait therefore looks for a third
    // message, and the order p, q, z shows that z did not overtake the playback.
    pm.Run([&] { WinReleaseHook(pm.hab(), NULLHANDLE, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(PlayTwoKeys), 0); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    ASSERT_TRUE(os2::pmtest::WaitUntil([] {
        std::lock_guard lock(seenMutex);
        return seen.size() >= 3;
    }));
    auto chars = Take(WM_CHAR);
    ASSERT_GE(chars.size(), 3u);  // its release follows
    EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 'p');
    EXPECT_EQ(SHORT1FROMMP(chars[1].mp2), 'q');
    EXPECT_EQ(SHORT1FROMMP(chars[2].mp2), 'z') << "the typed key comes after the playback, not lost";
}

TEST_F(Input, PresentationParametersComeFromTheOwner) {
    pm.Run([&] {
        LONG red = 0xFF0000;
        ASSERT_TRUE(WinSetPresParam(frame, PP_BACKGROUNDCOLOR, sizeof(red), &red));
        LONG got = 0;
        ULONG id = 0;
        // The client has no colour of its own, so the value comes from the frame. The result is
        // the number of bytes stored, and id receives the parameter that was found.
        EXPECT_EQ(WinQueryPresParam(client, PP_BACKGROUNDCOLOR, 0, &id, sizeof(got), &got, 0), sizeof(got));
        EXPECT_EQ(got, red);
        EXPECT_EQ(id, ULONG(PP_BACKGROUNDCOLOR));
        // QPF_NOINHERIT looks at the client alone. The result of 0 proves that the earlier answer
        // was inherited and not stored in the client when the frame's colour was set.
        EXPECT_EQ(WinQueryPresParam(client, PP_BACKGROUNDCOLOR, 0, &id, sizeof(got), &got, QPF_NOINHERIT), 0u);
        EXPECT_TRUE(WinRemovePresParam(frame, PP_BACKGROUNDCOLOR));
        EXPECT_EQ(WinQueryPresParam(client, PP_BACKGROUNDCOLOR, 0, &id, sizeof(got), &got, 0), 0u);
    });
}

// The byte a typed national character arrives as draws the same glyph as
// that character drawn from another code page that has it.
MRESULT EXPENTRY GlyphProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    // The window word holds a code page and one byte in it. It is null until the test sets it, and
    // a paint before then leaves the window plain white.
    auto* spec = static_cast<std::pair<USHORT, char>*>(WinQueryWindowPtr(hwnd, QWL_USER));
    if (spec) {
        FATTRS fa{};
        fa.usRecordLength = sizeof(fa);
        std::strcpy(fa.szFacename, "System VIO");
        fa.usCodePage = spec->first;
        // The cell size is fixed at 8 by 16, so both windows get the same font and differ only in
        // code page and byte.
        fa.lMaxBaselineExt = 16;
        fa.lAveCharWidth = 8;
        GpiCreateLogFont(hps, nullptr, 1, &fa);
        GpiSetCharSet(hps, 1);
        GpiSetColor(hps, CLR_BLACK);
        POINTL p{2, 6};
        GpiCharStringAt(hps, &p, 1, &spec->second);
        // The default set is selected again first, because a set that is still in use cannot be
        // deleted.
        GpiSetCharSet(hps, 0);
        GpiDeleteSetId(hps, 1);
    }
    WinEndPaint(hps);
    return nullptr;
}

TEST_F(Input, TypedNationalCharacterShowsTheRightGlyph) {
    os2::pmtest::TypeText("\xC3\xA9");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto chars = Take(WM_CHAR);
    ASSERT_FALSE(chars.empty());
    // The windows keep pointers to these pairs and paint on another thread, so the pairs are
    // static and not on the stack. For e acute they hold 0x82 in code page 850 and 0xE9 in 1252:
    // different bytes that must give the same picture.
    static std::pair<USHORT, char> typed{850, char(SHORT1FROMMP(chars[0].mp2))}, latin1{1252, char(0xE9)};
    HWND a = 0, b = 0;
    pm.Run([&] {
        WinRegisterClass(0, "IGlyph", GlyphProc, 0, 4);
        a = WinCreateWindow(HWND_DESKTOP, "IGlyph", nullptr, 0, 600, 600, 16, 24, 0, HWND_TOP, 1, nullptr, nullptr);
        b = WinCreateWindow(HWND_DESKTOP, "IGlyph", nullptr, 0, 640, 600, 16, 24, 0, HWND_TOP, 2, nullptr, nullptr);
        // Both pointers are set before the windows are shown, so that the first visible paint
        // already finds its character.
        WinSetWindowPtr(a, QWL_USER, &typed);
        WinSetWindowPtr(b, QWL_USER, &latin1);
        WinShowWindow(a, TRUE);
        WinShowWindow(b, TRUE);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Two blank windows would also agree in every pixel, so the pixels of the first that are not
    // white are counted as well.
    int ink = 0;
    for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 16; ++x) {
            ULONG pa = os2::pmtest::WindowPixel(a, x, y), pb = os2::pmtest::WindowPixel(b, x, y);
            EXPECT_EQ(pa, pb) << x << "," << y;
            if (pa != 0xFFFFFF) ++ink;
        }
    EXPECT_GT(ink, 5);  // a glyph was drawn at all
    // These windows are children of the desktop and not of the frame, so TearDown would not remove
    // them.
    pm.Run([&] { WinDestroyWindow(a); WinDestroyWindow(b); });
}

}  // namespace

namespace {

std::atomic<HWND> secondField{0};
std::mutex typedMutex;
std::vector<std::pair<HWND, char>> typed;  // window and character of each key read

// Tab moves the focus to the second field; characters are recorded.
MRESULT EXPENTRY FieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CHAR) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    USHORT fs = SHORT1FROMMP(mp1);
    // Releases are answered but not recorded, so each character counts once.
    if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
    // Tab is tested before KC_CHAR, so it moves the focus and is not recorded even if it also
    // carries a character.
    if ((fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_TAB) {
        WinSetFocus(HWND_DESKTOP, secondField);
    } else if (fs & KC_CHAR) {
        std::lock_guard lock(typedMutex);
        typed.emplace_back(hwnd, char(SHORT1FROMMP(mp2)));
    }
    return MRFROMLONG(TRUE);
}

}  // namespace

// Keys typed ahead of a Tab reach the field the Tab moved to, as they would
// on a real desktop where the window system reads them one by one.
TEST_F(Input, KeysTypedAheadGoWhereTheFocusIsWhenTheyAreRead) {
    HWND first = 0, second = 0;
    pm.Run([&] {
        WinRegisterClass(0, "IField", FieldProc, 0, 0);
        // Both fields are children of the client and go with the frame in TearDown.
        first = WinCreateWindow(client, "IField", nullptr, WS_VISIBLE, 0, 0, 50, 20, client, HWND_TOP, 11, nullptr, nullptr);
        second = WinCreateWindow(client, "IField", nullptr, WS_VISIBLE, 60, 0, 50, 20, client, HWND_TOP, 12, nullptr, nullptr);
        secondField = second;
        WinSetFocus(HWND_DESKTOP, first);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The keys are pressed from inside the window thread, which cannot read its queue until this
    // function returns. All three therefore wait there while the first field still has the focus.
    // If the target were fixed when a key is pressed, b would go to the first field.
    pm.Run([&] {  // the window thread is busy while the user types on
        os2::pmtest::PressChar('a');
        os2::pmtest::PressKey(VK_TAB);
        os2::pmtest::PressChar('b');
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::lock_guard lock(typedMutex);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0], std::make_pair(first, 'a'));
    EXPECT_EQ(typed[1], std::make_pair(second, 'b'));
}

// While a system-modal window is set, keys and clicks reach only it; the
// other frame's client hears nothing until it is cleared.
TEST_F(Input, ASystemModalWindowTakesAllInputUntilCleared) {
    HWND otherClient = 0;
    HWND other = pm.Run([&] {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "IRec", "modal", 0, 0, 2, &otherClient);
        // SWP_ACTIVATE is left out, so the first frame stays active. It spans x from 50 to 350 and
        // this one starts at 450, so a click on the first client cannot land here because of an
        // overlap.
        WinSetWindowPos(f, HWND_TOP, 450, 300, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        return f;
    });
    EXPECT_FALSE(pm.Run([&] { return WinSetSysModalWindow(HWND_DESKTOP, client); })) << "a client is no top-level window";
    ASSERT_TRUE(pm.Run([&] { return WinSetSysModalWindow(HWND_DESKTOP, other); }));
    EXPECT_EQ(WinQuerySysModalWindow(HWND_DESKTOP), other);
    // The focus is asked for on the blocked client on purpose: even then the key typed below must
    // not reach it.
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, client); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    Take(0);
    os2::pmtest::TypeText("k");
    os2::pmtest::ClickWindow(client, 20, 20);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto all = [] {
        std::lock_guard lock(seenMutex);
        std::vector<QMSG> out;
        out.swap(seen);
        return out;
    };
    // This checks only that the client got nothing. It does not require the modal window's client
    // to have received the input.
    for (const QMSG& m : all()) EXPECT_NE(m.hwnd, client) << "message " << m.msg << " reached the other frame";
    pm.Run([&] { WinSetSysModalWindow(HWND_DESKTOP, NULLHANDLE); });
    EXPECT_EQ(WinQuerySysModalWindow(HWND_DESKTOP), NULLHANDLE);
    // The click goes to the same point as the blocked one. Had the blocked press been remembered,
    // this one could arrive as WM_BUTTON1DBLCLK and no WM_BUTTON1DOWN would be found.
    os2::pmtest::ClickWindow(client, 20, 20);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_FALSE(Take(WM_BUTTON1DOWN).empty()) << "a press, not the second half of a double click";
    // The window is made modal again so that its destruction, and not a call with a null handle,
    // has to end the state.
    ASSERT_TRUE(pm.Run([&] { return WinSetSysModalWindow(HWND_DESKTOP, other); }));
    pm.Run([&] { WinDestroyWindow(other); });
    EXPECT_EQ(WinQuerySysModalWindow(HWND_DESKTOP), NULLHANDLE) << "destroying it clears it";
}

// A byte that the target code page lacks comes back as 0xFF.
TEST(CodePageTranslation, BytesWithoutEquivalentBecomeFF) {
    EXPECT_EQ(WinCpTranslateChar(0, 850, 0x84, 437), 0x84);   // a with diaeresis in both
    EXPECT_EQ(WinCpTranslateChar(0, 850, 0x9B, 437), 0xFF);   // o with stroke: not in 437
    EXPECT_EQ(WinCpTranslateChar(0, 850, 'A', 437), 'A');
    // Here 0xFF is a true translation, although it looks the same as the answer for a missing
    // character.
    EXPECT_EQ(WinCpTranslateChar(0, 850, 0xFF, 437), 0xFF);   // no-break space in both
    EXPECT_EQ(WinCpTranslateChar(0, 437, 0, 850), 0);
}

// Input and translation use the code-page tables the display draws with: in
// Latin-9 (923) byte 0xA4 is the euro sign, as it is drawn, and a code page
// the system does not know has no characters and cannot be a queue's.
TEST(CodePageTranslation, InputAgreesWithTheDisplaysTables) {
    EXPECT_EQ(WinCpTranslateChar(0, 923, 0xA4, 1252), 0x80);  // euro sign
    // The same pair the other way round, so both directions have to use matching tables.
    EXPECT_EQ(WinCpTranslateChar(0, 1252, 0x80, 923), 0xA4);
    EXPECT_EQ(WinCpTranslateChar(0, 12345, 0x84, 850), 0xFF);
    os2::pmtest::PmThread pm;
    // HMQ_CURRENT means the queue of the calling thread, so these calls have to run on the thread
    // that owns one.
    EXPECT_FALSE(pm.Run([] { return WinSetCp(HMQ_CURRENT, 12345); }));
    EXPECT_TRUE(pm.Run([] { return WinSetCp(HMQ_CURRENT, 923); }));
    EXPECT_EQ(pm.Run([] { return WinQueryCp(HMQ_CURRENT); }), 923u);
}

namespace {

// Played button messages name a desktop point in mp1; the input turns them
// into the window's own messages, double clicks by their times included.
int clickIndex = 0;
// The desktop point to click, set on the window thread before the hook that reads it is installed.
POINTL clickAt{};
// Plays two presses and releases in the same two-way manner as PlayTwoKeys: fSkip moves on, any
// other call fills in the current message.
ULONG EXPENTRY PlayDoubleClick(HAB, BOOL fSkip, PQMSG q) {
    // No double click is in the list: the input has to make one from the second press.
    static const ULONG msgs[] = {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DOWN, WM_BUTTON1UP};
    if (fSkip) { ++clickIndex; return 0; }
    if (clickIndex >= 4) return 1000;
    q->hwnd = 0;
    q->msg = msgs[clickIndex];
    q->mp1 = MPFROM2SHORT(SHORT(clickAt.x), SHORT(clickAt.y));
    q->mp2 = MPFROMLONG(0xFFFF0000);
    // The index halves to 0, 0, 1, 1, so the times are 1000, 1000, 1060 and 1060. The second press
    // comes 60 ms after the first, close enough for a double click.
    q->time = 1000 + ULONG(clickIndex / 2) * 60;
    return 0;
}

TEST_F(Input, PlayedButtonMessagesBecomeTheWindowsClicksAndDoubleClicks) {
    clickIndex = 0;
    pm.Run([&] {
        clickAt = POINTL{20, 30};
        // The client point 20, 30 is turned into a desktop point for playback. The input has to
        // turn it back, which is why the checks below expect 20 and 30 again.
        WinMapWindowPoints(client, HWND_DESKTOP, &clickAt, 1);
        ASSERT_TRUE(WinSetHook(pm.hab(), NULLHANDLE, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(PlayDoubleClick), 0));
    });
    ASSERT_TRUE(os2::pmtest::WaitUntil([] {
        std::lock_guard lock(seenMutex);
        for (auto& m : seen)
            if (m.msg == WM_BUTTON1DBLCLK) return true;
        return false;
    }));
    pm.Run([&] { WinReleaseHook(pm.hab(), NULLHANDLE, HK_JOURNALPLAYBACK, reinterpret_cast<PFN>(PlayDoubleClick), 0); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> order;
    {
        std::lock_guard lock(seenMutex);
        for (auto& m : seen) {
            order.push_back(m.msg);
            EXPECT_EQ(m.hwnd, client);
            EXPECT_EQ(SHORT1FROMMP(m.mp1), 20);
            EXPECT_EQ(SHORT2FROMMP(m.mp1), 30);
        }
        seen.clear();
    }
    // Four played messages give at least five: a click is added after the first release, and the
    // second press becomes a double click. More may follow the last release, so only the first
    // five are compared.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], ULONG(WM_BUTTON1DOWN));
    EXPECT_EQ(order[1], ULONG(WM_BUTTON1UP));
    EXPECT_EQ(order[2], ULONG(WM_BUTTON1CLICK));
    EXPECT_EQ(order[3], ULONG(WM_BUTTON1DBLCLK));
    EXPECT_EQ(order[4], ULONG(WM_BUTTON1UP));
}

}  // namespace
