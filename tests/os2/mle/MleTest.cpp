// The multi-line entry field: its messages in a table of cases, import and
// export through a lent buffer, typing and the edit keys, undo, the text
// limit, notifications to its owner, and a megabyte of text.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using os2::pmtest::PmThread;

// The length is in bytes of the field's current format, without the closing zero. One more byte is
// reserved for that zero and cut off again by the resize, so an empty field gives an empty string.
std::string Text(HWND h) {
    LONG n = WinQueryWindowTextLength(h);
    std::string s(size_t(n) + 1, '\0');
    WinQueryWindowText(h, n + 1, s.data());
    s.resize(size_t(n));
    return s;
}

// Signed on purpose: some messages answer -1, which the tests compare directly.
LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }
void SetSel(HWND h, LONG anchor, LONG cursor) { Send(h, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor)); }
// Gives the lower and upper end whichever way the selection was made. Both are equal when nothing
// is selected, and are then the cursor position.
std::pair<LONG, LONG> Sel(HWND h) { return {Send(h, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), Send(h, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL))}; }

// Without an owner the field's notifications do not reach OwnerProc, so tests that count them must
// pass one.
HWND MakeMle(const char* text, ULONG style = MLS_BORDER | MLS_VSCROLL, HWND owner = 0) {
    return WinCreateWindow(HWND_DESKTOP, WC_MLE, text, WS_VISIBLE | style, 10, 10, 300, 160, owner, HWND_TOP, 12016, nullptr, nullptr);
}

// What the owner of a field hears.
std::mutex heardLock;
// Filled on the PM thread and read from the test's thread, hence the lock. It lives as long as the
// process, so codes from one test remain until ForgetHeard clears them.
std::vector<USHORT> heard;
// Takes the place of an owner's window procedure through WinSubclassWindow. The high half of mp1
// is the notification code; the control id in the low half is dropped, so codes from several
// fields would be counted together.
MRESULT EXPENTRY OwnerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL) {
        std::lock_guard<std::mutex> g(heardLock);
        heard.push_back(SHORT2FROMMP(mp1));
        return nullptr;
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
}
// Counts without clearing, so a later call also includes what an earlier one saw. Call it after
// WaitIdle when the input was posted as keys.
int Heard(USHORT code) {
    std::lock_guard<std::mutex> g(heardLock);
    return int(std::count(heard.begin(), heard.end(), code));
}
void ForgetHeard() {
    std::lock_guard<std::mutex> g(heardLock);
    heard.clear();
}

// One row of the table: act sends messages to a fresh field and may check their answers, then the
// remaining members say what must be left. Offsets count a line end as one character, though text
// shows it as two bytes.
struct MessageCase {
    const char* name;
    std::function<void(HWND)> act;
    const char* text;  // as WinQueryWindowText gives it (CR LF line ends)
    LONG selMin, selMax;
};

class MleMessages : public ::testing::TestWithParam<MessageCase> {};

// The mixed LF and CR LF of the start text become the same kind of line end. Characters are
// numbered o=0, line end=3, t=4, line end=7, t=8, end=13, and the offsets in most cases refer to
// these. A failed ASSERT_NE leaves only the lambda, which is enough to keep act away from a null
// window.
TEST_P(MleMessages, LeaveTextAndSelection) {
    const MessageCase& c = GetParam();
    PmThread pm;
    pm.Run([&] {
        HWND h = MakeMle("one\ntwo\r\nthree");
        ASSERT_NE(h, HWND(0));
        c.act(h);
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ(Sel(h), std::make_pair(c.selMin, c.selMax));
        WinDestroyWindow(h);
    });
}

// The last argument turns each row's name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MleMessages,
    ::testing::Values(
        MessageCase{"CreatedTextHasCrLfLineEnds", [](HWND h) {
            // 3 + 1 + 3 + 1 + 5 = 13 characters; in the export format each of the two line ends
            // takes one byte more, giving 15.
            EXPECT_EQ(Send(h, MLM_QUERYTEXTLENGTH), 13);
            EXPECT_EQ(Send(h, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)), 15);
            EXPECT_EQ(Send(h, MLM_QUERYLINECOUNT), 3); }, "one\r\ntwo\r\nthree", 0, 0},
        MessageCase{"SetTextReplacesAll", [](HWND h) { WinSetWindowText(h, "x\r\ny"); }, "x\r\ny", 0, 0},
        MessageCase{"NoTransFormatKeepsLf", [](HWND h) { EXPECT_TRUE(Send(h, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS))); }, "one\ntwo\nthree", 0, 0},
        MessageCase{"SetSelOrdersAndClamps", [](HWND h) {
            // The anchor 100 is cut to the text's end, 13. Anchor and cursor keep their direction,
            // while the minimum and maximum checked afterwards come out ordered as 5 and 13.
            SetSel(h, 100, 5);
            EXPECT_EQ(Send(h, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), 13);
            EXPECT_EQ(Send(h, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 5); }, "one\r\ntwo\r\nthree", 5, 13},
        MessageCase{"InsertReplacesTheSelection", [](HWND h) {
            // Offsets 4 to 7 are "two". The four bytes inserted count as three characters, so the
            // cursor ends at 4 + 3 = 7.
            SetSel(h, 4, 7);
            EXPECT_EQ(Send(h, MLM_INSERT, MPFROMP("2\r\n2")), 3); }, "one\r\n2\r\n2\r\nthree", 7, 7},
        MessageCase{"DeleteCountsCharacters", [](HWND h) { EXPECT_EQ(Send(h, MLM_DELETE, MPFROMLONG(3), MPFROMLONG(4)), 4); }, "one\r\nthree", 0, 0},
        MessageCase{"DeleteMovesTheSelectionBehind", [](HWND h) {
            // The four characters deleted lie wholly before the selection, so 10 and 12 move down
            // to 6 and 8 and still cover the same letters.
            SetSel(h, 10, 12);
            Send(h, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(4)); }, "two\r\nthree", 6, 8},
        MessageCase{"ClearTakesTheSelection", [](HWND h) { SetSel(h, 0, 4); EXPECT_TRUE(Send(h, MLM_CLEAR)); }, "two\r\nthree", 0, 0},
        MessageCase{"ClearWithoutSelectionDoesNothing", [](HWND h) { SetSel(h, 2, 2); EXPECT_FALSE(Send(h, MLM_CLEAR)); }, "one\r\ntwo\r\nthree", 2, 2},
        MessageCase{"ReadOnlyRefusesCutButNotInsert", [](HWND h) {
            // The answer is the previous state, so FALSE here does not mean failure.
            EXPECT_FALSE(Send(h, MLM_SETREADONLY, MPFROMSHORT(TRUE)));
            EXPECT_TRUE(Send(h, MLM_QUERYREADONLY));
            // Read-only stops the cut, yet the program's own insert still replaces the selected
            // "one".
            SetSel(h, 0, 3);
            EXPECT_FALSE(Send(h, MLM_CUT));
            EXPECT_EQ(Send(h, MLM_INSERT, MPFROMP("ONE")), 3); }, "ONE\r\ntwo\r\nthree", 3, 3},
        MessageCase{"CutAndPaste", [](HWND h) {
            // The cut takes "one" with its line end and leaves 9 characters, so 9 is the end of
            // the text. Pasting the four characters there puts the cursor at 13.
            SetSel(h, 0, 4);
            EXPECT_TRUE(Send(h, MLM_CUT));
            SetSel(h, 9, 9);
            EXPECT_TRUE(Send(h, MLM_PASTE)); }, "two\r\nthreeone\r\n", 13, 13},
        MessageCase{"SelectedTextInTheExportFormat", [](HWND h) {
            // "e", a line end and "t" are three characters but four bytes; the answer counts bytes
            // without the closing zero.
            SetSel(h, 2, 5);
            char buf[16] = {};
            EXPECT_EQ(Send(h, MLM_QUERYSELTEXT, MPFROMP(buf)), 4);
            EXPECT_STREQ(buf, "e\r\nt"); }, "one\r\ntwo\r\nthree", 2, 5},
        MessageCase{"LineQueries", [](HWND h) {
            EXPECT_EQ(Send(h, MLM_CHARFROMLINE, MPFROMLONG(2)), 8);
            EXPECT_EQ(Send(h, MLM_CHARFROMLINE, MPFROMLONG(3)), -1);
            EXPECT_EQ(Send(h, MLM_LINEFROMCHAR, MPFROMLONG(5)), 1);
            // Character 5 is the "w" of "two", but the length is that of its whole line with the
            // line end: 4 characters, or 5 bytes in the export format.
            EXPECT_EQ(Send(h, MLM_QUERYLINELENGTH, MPFROMLONG(5)), 4);
            EXPECT_EQ(Send(h, MLM_QUERYFORMATLINELENGTH, MPFROMLONG(5)), 5);
            EXPECT_EQ(Send(h, MLM_QUERYFIRSTCHAR), 0); }, "one\r\ntwo\r\nthree", 0, 0},
        MessageCase{"ChangedFlagStaysUntilSet", [](HWND h) {
            EXPECT_FALSE(Send(h, MLM_QUERYCHANGED));  // the text it was made with is no change
            // Each set answers with the state before it: the first finds FALSE, the second finds
            // the TRUE just stored.
            EXPECT_FALSE(Send(h, MLM_SETCHANGED, MPFROMSHORT(TRUE)));
            EXPECT_TRUE(Send(h, MLM_SETCHANGED, MPFROMSHORT(FALSE)));
            Send(h, MLM_INSERT, MPFROMP("!"));
            // Asked twice to show that reading the flag does not clear it.
            EXPECT_TRUE(Send(h, MLM_QUERYCHANGED));
            EXPECT_TRUE(Send(h, MLM_QUERYCHANGED)); }, "!one\r\ntwo\r\nthree", 1, 1},
        MessageCase{"LimitHoldsNewInputOnly", [](HWND h) {
            EXPECT_EQ(Send(h, MLM_SETTEXTLIMIT, MPFROMLONG(10)), 1);  // the text is longer already
            // The limit is in force although the 13 characters present exceed it; nothing is cut,
            // but the next insert gets no room.
            EXPECT_EQ(Send(h, MLM_QUERYTEXTLIMIT), 10);
            EXPECT_EQ(Send(h, MLM_INSERT, MPFROMP("more")), 0);
            WinSetWindowText(h, "a much longer text");  // shown whole, never cut
            // Selecting all 18 characters frees their room, so the insert may use the full limit:
            // 10 of its 13 characters go in and the answer is the number taken.
            SetSel(h, 0, 18);
            EXPECT_EQ(Send(h, MLM_INSERT, MPFROMP("0123456789abc")), 10); }, "0123456789", 10, 10},
        MessageCase{"UndoBringsBackTextBeyondALowerLimit", [](HWND h) {
            // The whole text is cleared before the limit drops to 2. Undo must still restore all
            // 13 characters, because the limit does not apply to text being brought back.
            SetSel(h, 0, 13);
            EXPECT_TRUE(Send(h, MLM_CLEAR));
            Send(h, MLM_SETTEXTLIMIT, MPFROMLONG(2));
            EXPECT_TRUE(Send(h, MLM_UNDO)); }, "one\r\ntwo\r\nthree", 13, 13},
        MessageCase{"SearchSelectsTheMatch", [](HWND h) {
            // A stop of -1 means the end of the text. The case-sensitive search fails on the
            // lower-case "two"; the second ignores case, writes the match's offset 4 over iptStart
            // and its length into cchFound, and selects 4 to 7.
            MLE_SEARCHDATA sd{};
            sd.cb = sizeof(sd);
            sd.pchFind = const_cast<PCHAR>("TWO");
            sd.iptStart = 0;
            sd.iptStop = -1;
            EXPECT_FALSE(Send(h, MLM_SEARCH, MPFROMLONG(MLFSEARCH_CASESENSITIVE), MPFROMP(&sd)));
            EXPECT_TRUE(Send(h, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&sd)));
            EXPECT_EQ(sd.iptStart, 4);
            EXPECT_EQ(sd.cchFound, 3); }, "one\r\ntwo\r\nthree", 4, 7},
        MessageCase{"SearchChangesAll", [](HWND h) {
            // Replaces the one "e" in "one" and both in "three" with a single message, leaving the
            // selection at 0.
            MLE_SEARCHDATA sd{};
            sd.cb = sizeof(sd);
            sd.pchFind = const_cast<PCHAR>("e");
            sd.pchReplace = const_cast<PCHAR>("E");
            sd.iptStart = 0;
            sd.iptStop = -1;
            EXPECT_TRUE(Send(h, MLM_SEARCH, MPFROMLONG(MLFSEARCH_CHANGEALL | MLFSEARCH_CASESENSITIVE), MPFROMP(&sd))); }, "onE\r\ntwo\r\nthrEE", 0, 0}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The field does not get text as an argument here: it reads from and writes to a buffer lent by
// MLM_SETIMPORTEXPORT, which must therefore stay alive and in place until the last transfer.
TEST(Mle, ImportAndExportRoundTripThroughSmallBuffers) {
    PmThread pm;
    pm.Run([] {
        HWND h = MakeMle("");
        std::string source;
        for (int i = 0; i < 200; ++i) source += "line " + std::to_string(i) + "\twith a tab\r\n";
        // Import in pieces of 7 bytes, so that CR and LF of a line end fall apart.
        std::vector<char> buf(7);
        EXPECT_TRUE(Send(h, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(buf.size())));
        // Passed by address: each import moves it behind the text just inserted, so the pieces
        // follow one another. For example, the third line's CR is byte 55, the last of the eighth
        // piece, and its LF opens the ninth; the two must still become one line end.
        IPT at = 0;
        for (size_t off = 0; off < source.size(); off += buf.size()) {
            size_t n = std::min(buf.size(), source.size() - off);
            std::copy(source.begin() + off, source.begin() + off + n, buf.begin());
            Send(h, MLM_IMPORT, MPFROMP(&at), MPFROMLONG(n));
        }
        EXPECT_EQ(Send(h, MLM_QUERYTEXTLENGTH), LONG(source.size() - 200));  // each CR LF is one character
        EXPECT_EQ(at, LONG(source.size() - 200));
        // The text ends with a line end, so an empty line follows the 200 filled ones.
        EXPECT_EQ(Send(h, MLM_QUERYLINECOUNT), 201);
        // Export in pieces of 5 bytes: no CR LF is ever split.
        std::vector<char> out(5);
        // Lends a different buffer in place of the first; exports now land in out.
        Send(h, MLM_SETIMPORTEXPORT, MPFROMP(out.data()), MPFROMLONG(out.size()));
        IPT from = 0;
        ULONG count = ULONG(Send(h, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
        EXPECT_EQ(count, source.size());
        std::string back;
        // The field advances from, which ends the loop at the last character. The assertion stops
        // on a piece without bytes, and guard bounds the loop should from not move.
        for (int guard = 0; from < LONG(source.size() - 200) && guard < 100000; ++guard) {
            LONG n = Send(h, MLM_EXPORT, MPFROMP(&from), MPFROMP(&count));
            ASSERT_GT(n, 0);
            back.append(out.data(), size_t(n));
        }
        EXPECT_EQ(back, source);
        WinDestroyWindow(h);
    });
}

// Keys go through the input queue, so the test thread waits for idle before looking at the field
// on the PM thread.
TEST(Mle, TypingEditKeysAndNotifications) {
    PmThread pm;
    HWND h = pm.Run([] {
        // An object window is enough as owner, since it only has to receive messages. It is
        // subclassed before the field gets the focus, so that MLN_SETFOCUS is already heard.
        HWND owner = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        WinSubclassWindow(owner, OwnerProc);
        HWND mle = MakeMle("", MLS_BORDER, owner);
        WinSetFocus(HWND_DESKTOP, mle);
        return mle;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Heard(MLN_SETFOCUS), 1);
    ForgetHeard();
    os2::pmtest::TypeText("abc");
    os2::pmtest::PressKey(VK_NEWLINE);
    os2::pmtest::TypeText("xyz");
    // After "abc", a line end and "xyz" the cursor is at 7. Left moves it to 6, Backspace removes
    // the "y" and leaves it at 5, and Home with Shift selects back to the line start at 4.
    os2::pmtest::PressKey(VK_LEFT);
    os2::pmtest::PressKey(VK_BACKSPACE);
    os2::pmtest::PressKey(VK_HOME, true);  // select to the line start
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Text(h), "abc\r\nxz");
        EXPECT_EQ(Sel(h), std::make_pair(LONG(4), LONG(5)));
    });
    // Three letters, the line end, three letters and the Backspace make 8; moving and selecting
    // are no changes.
    EXPECT_EQ(Heard(MLN_CHANGE), 8);
    // The cursor end of the selection is at column 0, so Up goes to offset 0. It also drops the
    // selection; otherwise the "-" would replace the "x".
    os2::pmtest::PressKey(VK_UP);  // a line up, same column
    os2::pmtest::TypeText("-");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(Text(h), "-abc\r\nxz"); });
    // The owner is looked up through the field, so this must happen before the field is destroyed.
    pm.Run([&] { WinDestroyWindow(WinQueryWindow(h, QW_OWNER)); WinDestroyWindow(h); });
}

TEST(Mle, TextLimitRefusesTypingWithOverflow) {
    PmThread pm;
    HWND h = pm.Run([] {
        HWND owner = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        WinSubclassWindow(owner, OwnerProc);
        HWND mle = MakeMle("", MLS_BORDER, owner);
        Send(mle, MLM_SETTEXTLIMIT, MPFROMLONG(3));
        WinSetFocus(HWND_DESKTOP, mle);
        return mle;
    });
    ForgetHeard();
    // The first three letters fill the limit; the fourth is refused and reported once.
    os2::pmtest::TypeText("abcd");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(Text(h), "abc"); });
    EXPECT_EQ(Heard(MLN_OVERFLOW), 1);
    pm.Run([&] { WinDestroyWindow(WinQueryWindow(h, QW_OWNER)); WinDestroyWindow(h); });
}

TEST(Mle, ReadOnlyTakesNoKeys) {
    PmThread pm;
    HWND h = pm.Run([] {
        HWND mle = MakeMle("fixed", MLS_BORDER | MLS_READONLY);
        WinSetFocus(HWND_DESKTOP, mle);
        return mle;
    });
    os2::pmtest::TypeText("xy");
    // The cursor is still at the start, so Delete has a character before it that it must leave
    // alone.
    os2::pmtest::PressKey(VK_DELETE);
    os2::pmtest::PressKey(VK_END, false, true);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Text(h), "fixed");
        EXPECT_FALSE(Send(h, MLM_QUERYCHANGED));
        EXPECT_EQ(Send(h, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 5);  // moving still works
        WinDestroyWindow(h);
    });
}

TEST(Mle, UndoTakesBackTheTypingThenRedoesIt) {
    PmThread pm;
    HWND h = pm.Run([] {
        HWND mle = MakeMle("start ");
        // Puts the cursor behind the six characters, so that the typing is appended.
        SetSel(mle, 6, 6);
        WinSetFocus(HWND_DESKTOP, mle);
        return mle;
    });
    os2::pmtest::TypeText("typed");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Text(h), "start typed");
        // The low half names the kind of the last operation, the high half says that it can be
        // undone.
        EXPECT_EQ(Send(h, MLM_QUERYUNDO), LONG(LONGFROMMR(MRFROM2SHORT(MLE_UNDOTYPING, TRUE))));
        // All five letters typed in a row go back in one step.
        EXPECT_TRUE(Send(h, MLM_UNDO));
        EXPECT_EQ(Text(h), "start ");
        EXPECT_TRUE(Send(h, MLM_UNDO));  // the second undo redoes
        EXPECT_EQ(Text(h), "start typed");
        Send(h, MLM_RESETUNDO);
        EXPECT_EQ(Send(h, MLM_QUERYUNDO), 0);
        EXPECT_FALSE(Send(h, MLM_UNDO));
        WinDestroyWindow(h);
        // A field made without undo still accepts the insert but has nothing to take back.
        HWND none = MakeMle("x", MLS_DISABLEUNDO);
        Send(none, MLM_INSERT, MPFROMP("y"));
        EXPECT_FALSE(Send(none, MLM_UNDO));
        EXPECT_EQ(Text(none), "yx");
        WinDestroyWindow(none);
    });
}

TEST(Mle, WordWrapBreaksBetweenWordsAndExportsSoftBreaksInWinFormat) {
    PmThread pm;
    pm.Run([] {
        // Only 60 pixels wide, so that the 31 characters cannot fit on one line.
        HWND h = WinCreateWindow(HWND_DESKTOP, WC_MLE, "", WS_VISIBLE | MLS_WORDWRAP, 0, 0, 60, 100, 0, HWND_TOP, 1, nullptr, nullptr);
        const char* words = "aaa bbb ccc ddd eee fff ggg hhh";
        WinSetWindowText(h, words);
        LONG wrapped = Send(h, MLM_QUERYLINECOUNT);
        EXPECT_GT(wrapped, 1);
        EXPECT_EQ(Text(h), words);  // soft breaks are no line ends
        // Every shown line starts with a word.
        for (LONG line = 1; line < wrapped; ++line) {
            LONG at = Send(h, MLM_CHARFROMLINE, MPFROMLONG(line));
            EXPECT_EQ(words[at - 1], ' ') << "line " << line;
        }
        // In this format a soft break is written as CR CR LF. The text has no line ends of its
        // own, so n shown lines must give n - 1 of these.
        Send(h, MLM_FORMAT, MPFROMSHORT(MLFIE_WINFMT));
        std::string win = Text(h);
        size_t soft = 0;
        for (size_t p = win.find("\r\r\n"); p != std::string::npos; p = win.find("\r\r\n", p + 1)) ++soft;
        EXPECT_EQ(LONG(soft), wrapped - 1);
        EXPECT_TRUE(Send(h, MLM_SETWRAP, MPFROMSHORT(FALSE)));
        EXPECT_EQ(Send(h, MLM_QUERYLINECOUNT), 1);
        WinDestroyWindow(h);
    });
}

// Disables are counted, so two of them need two enables. The text is read after the first enable,
// while refresh is still off, to show that edits take effect at once.
TEST(Mle, RefreshOffHoldsPaintingUntilTheLastEnable) {
    PmThread pm;
    pm.Run([] {
        HWND h = MakeMle("abc");
        Send(h, MLM_DISABLEREFRESH);
        Send(h, MLM_DISABLEREFRESH);
        Send(h, MLM_INSERT, MPFROMP("x"));
        SetSel(h, 0, 2);
        Send(h, MLM_ENABLEREFRESH);
        EXPECT_EQ(Text(h), "xabc");
        Send(h, MLM_ENABLEREFRESH);
        EXPECT_EQ(Sel(h), std::make_pair(LONG(0), LONG(2)));
        WinDestroyWindow(h);
    });
}

TEST(Mle, AMegabyteOfTextLoadsEditsAndScrolls) {
    PmThread pm;
    pm.Run([] {
        HWND h = MakeMle("", MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL);
        std::string big;
        // Rows of about 25 bytes give some 42,000 lines, more than the 32,767 a SHORT can hold.
        // The bare LF makes bytes and characters equal in number, so big.size() can be compared
        // with the field's length.
        for (int i = 0; big.size() < (1u << 20); ++i) big += "row " + std::to_string(i) + " of a long text\n";
        WinSetWindowText(h, big.c_str());
        LONG lines = Send(h, MLM_QUERYLINECOUNT);
        EXPECT_GT(lines, 30000);  // beyond the scroll bar's SHORT range
        for (int i = 0; i < 200; ++i) Send(h, MLM_INSERT, MPFROMP("x"));
        EXPECT_EQ(Send(h, MLM_QUERYTEXTLENGTH), LONG(big.size() + 200));
        // After the 200 inserted characters this offset is 200 short of the end, which is still
        // among the last rows.
        SetSel(h, LONG(big.size()), LONG(big.size()));
        EXPECT_GT(Send(h, MLM_QUERYFIRSTCHAR), 0);  // the end was scrolled into view
        // A slider position of 0 must bring the first line back to the top.
        WinSendMsg(h, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, SB_SLIDERPOSITION));
        EXPECT_EQ(Send(h, MLM_QUERYFIRSTCHAR), 0);
        WinDestroyWindow(h);
    });
}

TEST(Mle, DrivenFromAnotherThreadThroughWinSendMsg) {
    PmThread pm;
    HWND h = pm.Run([] {
        HWND owner = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        WinSubclassWindow(owner, OwnerProc);
        return MakeMle("", MLS_BORDER | MLS_VSCROLL, owner);
    });
    ForgetHeard();
    std::string exported;
    // The window belongs to the PM thread, so each send from here is carried out there while this
    // thread waits. A thread needs its own message queue before it may send window messages, and
    // gives it up before WinTerminate.
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinSendMsg(h, MLM_DISABLEREFRESH, MPVOID, MPVOID);
        for (int i = 0; i < 50; ++i) WinSendMsg(h, MLM_INSERT, MPFROMP("line\n"), MPVOID);
        WinSendMsg(h, MLM_ENABLEREFRESH, MPVOID, MPVOID);
        std::vector<char> buf(1024);
        WinSendMsg(h, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(buf.size()));
        IPT from = 0;
        // Counts characters, not bytes: two lines of 4 + 1 make 10, while 12 bytes arrive in the
        // buffer.
        ULONG count = 10;
        LONG n = LONG(LONGFROMMR(WinSendMsg(h, MLM_EXPORT, MPFROMP(&from), MPFROMP(&count))));
        // A negative answer becomes an empty string instead of a huge size.
        exported.assign(buf.data(), size_t(std::max<LONG>(0, n)));
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    // Only after the join may exported be read here, and only then are all 50 inserts sure to be
    // done.
    worker.join();
    EXPECT_EQ(exported, "line\r\nline\r\n");
    // One notification for each insert, even with refresh off.
    EXPECT_EQ(Heard(MLN_CHANGE), 50);
    pm.Run([&] {
        EXPECT_EQ(Send(h, MLM_QUERYLINECOUNT), 51);
        WinDestroyWindow(WinQueryWindow(h, QW_OWNER));
        WinDestroyWindow(h);
    });
}

}  // namespace
