// The small dialogs through the real dialog manager over a running editor,
// each run as the text commands run it: the linked character, decimal and
// hexadecimal fields, go to a line or an offset, strip, quote and fill
// characters, the find-character search and the sort dialog's live block.
#include <gtest/gtest.h>
#include <cstring>
#include "editor/engine/CursorMoves.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/Painting.h"
#include "editor/dialogs/SmallDialogs.h"
#include "editor/windows/StatusLine.h"

namespace {

using os2::pmtest::PressKey;
using os2::pmtest::TypeText;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

class SmallDialogs : public ::testing::Test {
protected:
    // Returns nothing because the ASSERT macros leave with a bare return. The wait for Displayed
    // keeps a test from opening a dialog or reading pixels before the text stands in the window.
    void Open(const std::string& text) {
        s.Start(s.Write("a.txt", text));
        ASSERT_NE(s.Cursor(0, 0), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0) && s.Buffer(0, 0)->Displayed; }));
    }
    // Runs a dialog of class T over edit window 0 of main window 0.
    template <class T> std::shared_future<LONG> Run() {
        // The dialog's Run does not return until the dialog ends, so it goes through Async and the
        // test holds a future for the result. T needs a constructor taking main window, edit
        // window and owner frame, and a Run whose result fits a LONG. A test has to end the dialog
        // before it calls get(), or get() waits on.
        return s.Async([this] {
            MainWindow* m = s.MainAt(0);
            // The dialog object lives inside the lambda, so it stays alive exactly as long as its
            // Run and is gone once the future holds the result.
            T dialog(0, 0, s.Edit(0, 0)->hWndFrame);
            (void)m;
            return dialog.Run();
        });
    }
    DialogSession s;
};

// ReadNumber gets the largest value allowed as its third argument, here 255, and that value itself
// still passes: hexadecimal "ff" is taken, while hexadecimal "100" is 256 and refused. 4294967296
// is 2 to the power of 32 and would shrink to 0 in 32 bits, so it shows that the range is checked
// before the value is narrowed.
TEST(CharFields, NumbersOfTheFields) {
    struct Case {
        const char* text;
        bool hex;
        bool ok;
        long long value;
    };
    const Case cases[] = {
        {"65", false, true, 65},   {"41", true, true, 65},    {"0x41", true, true, 65},  {"0X41", true, true, 65},
        {"", false, false, 0},     {"0x", true, false, 0},    {"zz", false, false, 0},   {"zz", true, false, 0},
        {"256", false, false, 0},  {"-1", false, false, 0},   {"4294967296", false, false, 0},
        {" 7 ", false, true, 7},   {"ff", true, true, 255},   {"100", true, false, 0},
    };
    for (const Case& c : cases) {
        // The value is compared just for accepted texts; the 0 in the refused rows is a filler and
        // says nothing about what v holds after a refusal.
        long long v = -1;
        EXPECT_EQ(ReadNumber(c.text, c.hex, 255, &v), c.ok) << c.text << " hex " << c.hex;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(SmallDialogs, TheCharacterFieldsFollowEachOther) {
    Open("text\r\n");
    auto result = Run<StripCharDialog>();
    HWND dlg = s.WaitForDialog(kStripDialogId);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Strip Character In Block");
    // The character > has the code 62, hexadecimal 3e, so the three fields open on one and the
    // same value.
    EXPECT_EQ(s.ItemText(dlg, kStripChar), ">") << "QuoteChar's first value";
    EXPECT_EQ(s.ItemText(dlg, kStripDecimal), "62");
    EXPECT_EQ(s.ItemText(dlg, kStripHex), "0x3e");
    struct Case {
        USHORT field;
        const char* typed;
        const char *ch, *dec, *hex;
    };
    // The rows run in order in one dialog, and each builds on the fields the row before it left.
    // The typed field keeps its text as typed ("41" stays "41"), while the other two are
    // rewritten, the hexadecimal one with 0x and lower case digits. That is why "zz" still shows z
    // and 0x7a from the row before.
    const Case cases[] = {
        {kStripDecimal, "65", "A", "65", "0x41"}, {kStripHex, "41", "A", "65", "41"},
        {kStripHex, "0x42", "B", "66", "0x42"},   {kStripChar, "z", "z", "122", "0x7a"},
        {kStripDecimal, "zz", "z", "zz", "0x7a"},  // no number: the others stay
        {kStripDecimal, "256", "z", "256", "0x7a"},
    };
    for (const Case& c : cases) {
        s.SetText(dlg, c.field, c.typed);
        EXPECT_EQ(s.ItemText(dlg, kStripChar), c.ch) << c.typed;
        EXPECT_EQ(s.ItemText(dlg, kStripDecimal), c.dec) << c.typed;
        EXPECT_EQ(s.ItemText(dlg, kStripHex), c.hex) << c.typed;
    }
    // Typed as a user types: the field takes one key after the other.
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, s.Item(dlg, kStripDecimal)); });
    // The last row left "256" in the field. Three backspaces empty it and the fourth meets an
    // empty field, which must do no harm before 97 is typed.
    PressKey(VK_END);
    for (int i = 0; i < 4; ++i) PressKey(VK_BACKSPACE);
    TypeText("97");
    WaitIdle();
    EXPECT_EQ(s.ItemText(dlg, kStripChar), "a");
    EXPECT_EQ(s.ItemText(dlg, kStripHex), "0x61");
    s.Command(dlg, DID_OK);
    EXPECT_EQ(result.get(), 0) << "the character choice";
    EXPECT_STREQ(quillpad::Settings().QuoteChar, "a");
    // Read after get(), when the dialog's Run has returned; before that the handle may still be
    // set.
    EXPECT_EQ(CharDialogs().strip, HWND(0));
}

TEST_F(SmallDialogs, StripChoicesAndTheCrLfLimit) {
    Open(Lines(40));
    struct Case {
        USHORT choice;
        LONG result;
        const char* dec;
    };
    // CR and LF have one code each, 13 and 10, which the decimal field shows. The pair has no
    // single code, so the field goes empty. The results 1 to 3 tell the choices apart from 0, the
    // result for a typed character.
    const Case cases[] = {{kStripChoiceCR, 1, "13"}, {kStripChoiceLF, 2, "10"}, {kStripChoiceCRLF, 3, ""}};
    for (const Case& c : cases) {
        auto result = Run<StripCharDialog>();
        HWND dlg = s.WaitForDialog(kStripDialogId);
        s.pm.Run([&] { WinSendDlgItemMsg(dlg, c.choice, BM_CLICK, MPFROMSHORT(FALSE), MPVOID); });
        WaitIdle();
        EXPECT_EQ(s.ItemText(dlg, kStripDecimal), c.dec) << c.choice;
        // With a line end chosen the character comes from the choice, so the character field is
        // turned off.
        EXPECT_FALSE(WinIsWindowEnabled(s.Item(dlg, kStripChar))) << c.choice;
        s.Command(dlg, DID_OK);
        EXPECT_EQ(result.get(), c.result);
    }
    // A block longer than MaxLineLen: no CR LF choice.
    quillpad::Settings().MaxLineLen = 100;
    // Lines(40) is 9 * 8 + 31 * 9 = 351 bytes long. The block runs from offset 0 to 331 and so is
    // well over the limit of 100.
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        cur->BlockBegin = {1, 1, 0};
        cur->BlockEnd = {1, 30, s.Buffer(0, 0)->TextLen - 20};
    });
    auto result = Run<StripCharDialog>();
    HWND dlg = s.WaitForDialog(kStripDialogId);
    EXPECT_FALSE(WinIsWindowEnabled(s.Item(dlg, kStripChoiceCRLF)));
    // The limit takes away just the pair; a lone LF can still be stripped from a long block.
    EXPECT_TRUE(WinIsWindowEnabled(s.Item(dlg, kStripChoiceLF)));
    // The close button ends it like Cancel, and the handle goes too.
    s.Command(dlg, kCloseButtonCommand);
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(CharDialogs().strip, HWND(0)) << "no handle left to a dialog that is gone";
    // Settings() is not a member of the fixture, so the small limit is taken back here to keep it
    // from reaching other tests.
    quillpad::Settings().MaxLineLen = 4096;
}

TEST_F(SmallDialogs, GoToLineAnswersTheLineOrMinusOne) {
    Open(Lines(300));
    s.pm.Run([&] { GoToLine(s.Cursor(0, 0), 7, 0); });
    struct Case {
        const char* typed;  // null: ended without OK
        std::function<void(HWND)> end;
        LONG result;
    };
    // Numbers outside the text are fitted to it: 99999 becomes 301 and 0 becomes 1. A line answer
    // is therefore at least 1 and cannot be mistaken for -1, the answer of the four ways to leave
    // without OK.
    const Case cases[] = {
        {"120", nullptr, 120},
        {"99999", nullptr, 301},  // past the last line (the empty one after the last line end)
        {"0", nullptr, 1},
        {nullptr, [](HWND) { PressKey(VK_ESC); }, -1},
        {nullptr, [this](HWND d) { s.Command(d, DID_CANCEL); }, -1},
        {nullptr, [this](HWND d) { s.Command(d, kCloseButtonCommand); }, -1},
        {nullptr, [this](HWND d) { s.Command(d, SC_CLOSE, WM_SYSCOMMAND); }, -1},
    };
    for (const Case& c : cases) {
        auto result = Run<GoToLineDialog>();
        HWND dlg = s.WaitForDialog(kGoToDialogId);
        ASSERT_NE(dlg, HWND(0));
        EXPECT_EQ(os2::pmtest::WindowText(dlg), "Go to line");
        EXPECT_EQ(s.ItemText(dlg, kGoToDecimal), "7") << "the cursor line";
        EXPECT_FALSE(WinIsWindowEnabled(s.Item(dlg, kGoToHex)));
        if (c.typed) {
            s.SetText(dlg, kGoToDecimal, c.typed);
            // Enter in place of a sent command, so the way from the keyboard to OK is tested as
            // well.
            PressKey(VK_ENTER);
        } else {
            c.end(dlg);
        }
        // Waits for this dialog to end before the next pass looks for one with the same id.
        EXPECT_EQ(result.get(), c.result) << (c.typed ? c.typed : "ended");
    }
    // A text that is no number is refused; the dialog stays.
    auto result = Run<GoToLineDialog>();
    HWND dlg = s.WaitForDialog(kGoToDialogId);
    for (const char* bad : {"", "zz", "-5", "4294967296"}) {
        s.SetText(dlg, kGoToDecimal, bad);
        s.Command(dlg, DID_OK);
        // Lets the command be handled first; without the wait a dialog about to close could still
        // be found.
        WaitIdle();
        EXPECT_EQ(qptest::ShownDialog(kGoToDialogId), dlg) << bad;
    }
    PressKey(VK_ESC);
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(s.Cursor(0, 0)->CursorLine, 7) << "the dialog moves nothing itself";
}

TEST_F(SmallDialogs, GoToPositionKeepsDecimalAndHexInStep) {
    // One line of 5000 characters without a line end, so the valid offsets run from 0 to 5000, the
    // last being the end of the text.
    Open(std::string(5000, 'x'));
    s.pm.Run([&] { GoToOffset(s.Cursor(0, 0), 255, 0, 1); });
    auto result = Run<GoToPositionDialog>();
    HWND dlg = s.WaitForDialog(kGoToDialogId);
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Go to file position (offset)");
    EXPECT_EQ(s.ItemText(dlg, kGoToDecimal), "255");
    EXPECT_EQ(s.ItemText(dlg, kGoToHex), "0xff");
    s.SetText(dlg, kGoToHex, "0x100");
    EXPECT_EQ(s.ItemText(dlg, kGoToDecimal), "256");
    // Works without the 0x too: 1 * 256 + 15 * 16 + 4 = 500.
    s.SetText(dlg, kGoToHex, "1f4");
    EXPECT_EQ(s.ItemText(dlg, kGoToDecimal), "500");
    s.Command(dlg, DID_OK);
    EXPECT_EQ(result.get(), 500);
    result = Run<GoToPositionDialog>();
    dlg = s.WaitForDialog(kGoToDialogId);
    s.SetText(dlg, kGoToDecimal, "9000000");
    s.Command(dlg, DID_OK);
    // A number past the text is no error here; 9000000 is cut to the text length.
    EXPECT_EQ(result.get(), 5000) << "past the text: its end";
}

TEST_F(SmallDialogs, QuoteAndFillSetTheirCharacters) {
    Open("q\r\n");
    auto quote = Run<QuoteCharDialog>();
    HWND dlg = s.WaitForDialog(kQuoteDialogId);
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Set Quote Character");
    EXPECT_EQ(CharDialogs().quote, dlg);
    s.SetText(dlg, kQuoteChar, "#");
    s.Command(dlg, DID_OK);
    // The value is not looked at; the call waits until the dialog has ended, so that the setting
    // and the cleared handle can be checked.
    quote.get();
    EXPECT_STREQ(quillpad::Settings().QuoteChar, "#");
    EXPECT_EQ(CharDialogs().quote, HWND(0));
    auto fill = Run<FillCharDialog>();
    dlg = s.WaitForDialog(kFillDialogId);
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Set Fill Character");
    s.SetText(dlg, kFillChar, "*");
    s.Command(dlg, DID_OK);
    EXPECT_EQ(fill.get(), DID_OK);
    EXPECT_STREQ(quillpad::Settings().FillChar, "*");
    fill = Run<FillCharDialog>();
    dlg = s.WaitForDialog(kFillDialogId);
    // The "-" stands in the field when Esc ends the dialog, so the setting must be written on OK
    // and not while typing.
    s.SetText(dlg, kFillChar, "-");
    PressKey(VK_ESC);
    EXPECT_EQ(fill.get(), DID_CANCEL);
    EXPECT_STREQ(quillpad::Settings().FillChar, "*") << "Cancel keeps it";
}

// The bytes are A 0, b 1, c 2, CR 3, LF 4, x 5, A 6, y 7, and the text is 8 long. A search with
// next false begins at offset 0 wherever the cursor is; with next true it begins behind the
// cursor, or it would find the same character again.
TEST_F(SmallDialogs, FindCharacterFromOffsetZeroOnToTheEnd) {
    Open("Abc\r\nxAy");
    struct Step {
        BYTE ch;
        bool next;
        std::string status;
        LONG offset;
    };
    // The steps share one cursor. The third starts from the match at 6, finds no further A and
    // leaves the cursor at the end, 8. The last one starts from there and still finds the CR at 3,
    // since next is false.
    const Step steps[] = {
        {'A', false, "Found 0x41 [A] at 0x00000000.", 0},  // the match at offset 0 is found
        {'A', true, "Found 0x41 [A] at 0x00000006.", 6},
        {'A', true, "0x41 [A] not found, end of file [0x00000008].", 8},
        {'q', false, "0x71 [q] not found, end of file [0x00000008].", 8},
        {'\r', false, "Found 0x0d [\r] at 0x00000003.", 3},
    };
    for (const Step& st : steps) {
        std::string text = s.pm.Run([&] { return FindCharacter(0, 0, st.ch, st.next); });
        EXPECT_EQ(text, st.status);
        EXPECT_EQ(s.Cursor(0, 0)->CursorOffset, st.offset) << st.status;
        // The text returned and the text in the status line have to be the same.
        EXPECT_EQ(StatusText(0), st.status);
    }
}

TEST_F(SmallDialogs, FindCharacterSearchesNulAndAnEmptyText) {
    // The length is given because the text holds NUL bytes at 2 and 5; built from the bare
    // literal, the string would stop after "ab".
    Open(std::string("ab\0cd\0", 6));
    EXPECT_EQ(s.pm.Run([&] { return FindCharacter(0, 0, 0, false); }), "Found 0x00 [null] at 0x00000002.");
    EXPECT_EQ(s.pm.Run([&] { return FindCharacter(0, 0, 0, true); }), "Found 0x00 [null] at 0x00000005.");
    s.pm.Run([&] { FillBufferText(s.Buffer(0, 0), "", 0); });
    // An empty text gets its own message in place of "not found, end of file".
    EXPECT_EQ(s.pm.Run([&] { return FindCharacter(0, 0, 'a', false); }), "Start of file [0x00000000].");
}

TEST_F(SmallDialogs, TheFindCharacterDialogSearchesAndStaysOpen) {
    Open("one\r\ntwo\r\n");
    auto result = Run<FindCharDialog>();
    HWND dlg = s.WaitForDialog(kFindCharDialogId);
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Find Character");
    // The decimal, hexadecimal and character fields are set in turn and each time another one is
    // read, so links in different directions are covered. The last value, o with the code 111 or
    // 0x6f, is the one searched.
    s.SetText(dlg, kFindDecimal, "119");
    EXPECT_EQ(s.ItemText(dlg, kFindChar), "w");
    EXPECT_EQ(s.ItemText(dlg, kFindHex), "0x77");
    s.SetText(dlg, kFindHex, "0x0a");
    EXPECT_EQ(s.ItemText(dlg, kFindDecimal), "10");
    s.SetText(dlg, kFindChar, "o");
    EXPECT_EQ(s.ItemText(dlg, kFindHex), "0x6f") << "two hexadecimal digits";
    s.Command(dlg, DID_OK);
    WaitIdle();
    EXPECT_EQ(StatusText(0), "Found 0x6f [o] at 0x00000000.");
    s.Command(dlg, kFindNext);
    WaitIdle();
    // In "one", CR LF, "two" the letters o stand at 0 and 7; the second search goes on from the
    // first match.
    EXPECT_EQ(StatusText(0), "Found 0x6f [o] at 0x00000007.");
    EXPECT_EQ(qptest::ShownDialog(kFindCharDialogId), dlg);
    // Checked while the dialog is still open: the search saves the character, so the Cancel below
    // cannot lose it.
    EXPECT_STREQ(quillpad::Settings().FindChar, "o");
    s.Command(dlg, DID_CANCEL);
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(CharDialogs().findChar, HWND(0));
}

// The rows of the edit window that hold pixels other than its background.
std::vector<int> BlockRows(DialogSession& s) {
    EditWindow* w = s.Edit(0, 0);
    TextView* v = s.MainAt(0)->TextViews[0];
    SWP p = os2::pmtest::WindowPos(w->hWndClient);
    std::vector<int> rows;
    // The background colour is taken 3 pixels in from the right and upper edges, where short lines
    // leave the window empty. Window coordinates have their origin at the lower left.
    const ULONG normal = os2::pmtest::WindowPixel(w->hWndClient, p.cx - 3, p.cy - 3);
    for (int r = 0; r < v->Rows; ++r) {
        // The middle of row r, counted down from the upper edge: with a height of 400 and cells 16
        // high, row 2 is read at 400 - 32 - 8 = 360.
        LONG y = p.cy - r * v->CellCy - v->CellCy / 2;
        int other = 0;
        for (LONG x = 12; x < 12 + 6 * v->CellCx; ++x) other += os2::pmtest::WindowPixel(w->hWndClient, x, y) != normal;
        // Six cells are read, and more than four cells' width must differ. With cells 8 wide that
        // is over 32 of 48 pixels, which a filled block background reaches but thin letter strokes
        // on the normal background should not.
        if (other > 4 * v->CellCx) rows.push_back(r);
    }
    return rows;
}

TEST_F(SmallDialogs, TheSortDialogMovesTheBlockWhileItsSpinsTurn) {
    Open(Lines(12));
    s.Focus(0, 0);
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        // The members are column, line and offset. Both ends lie in column 1, which makes this a
        // line block.
        cur->BlockBegin = {1, 2, 9};   // line 2
        cur->BlockEnd = {1, 4, 27};    // the start of line 4
        // The block was written straight into the cursor, which draws nothing, so the view is
        // repainted before its rows are counted.
        RepaintView(s.MainAt(0)->TextViews[0], 0);
    });
    WaitIdle();
    auto before = BlockRows(s);
    auto result = Run<SortDialog>();
    HWND dlg = s.WaitForDialog(kSortDialogId);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Sort Block");
    EXPECT_EQ(s.ItemText(dlg, kSortBlockKind), "Line block");
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kSortBlockKind), 1);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kSortAllLines), 0);
    s.pm.Run([&] { WinSendDlgItemMsg(dlg, kSortLastLine, SPBM_SPINUP, MPFROMLONG(3), MPVOID); });
    WaitIdle();
    EXPECT_EQ(s.Cursor(0, 0)->BlockEnd.line, 7);
    auto after = BlockRows(s);
    // Compares the counts of rows before and after, so the test does not hang on exact pixels or
    // on the row numbers.
    EXPECT_GT(after.size(), before.size()) << "the block's new lines are drawn as block";
    // Cancel keeps order and case but saves the block.
    quillpad::Settings().SortAscending = 1;
    s.pm.Run([&] { WinCheckButton(dlg, kSortDescending, 1); });
    s.Command(dlg, DID_CANCEL);
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(quillpad::Settings().SortAscending, 1);
    // Cancel drops the descending order checked above, but the moved end line is kept.
    EXPECT_EQ(quillpad::Settings().SortBlock[3], 7) << "the end line saved";
}

TEST_F(SmallDialogs, SortOverTheWholeTextChecksBlockAllLinesAndSortSetsTheOrder) {
    Open(Lines(5));
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        cur->BlockBegin = {1, 1, 0};
        cur->BlockEnd = {1, s.Buffer(0, 0)->Lines, s.Buffer(0, 0)->TextLen};
    });
    auto result = Run<SortDialog>();
    HWND dlg = s.WaitForDialog(kSortDialogId);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kSortAllLines), 1);
    // Both buttons of each pair are set, so exactly one is checked whatever a change of one does
    // to the other.
    s.pm.Run([&] {
        WinCheckButton(dlg, kSortDescending, 1);
        WinCheckButton(dlg, kSortAscending, 0);
        WinCheckButton(dlg, kSortInsensitive, 1);
        WinCheckButton(dlg, kSortSensitive, 0);
    });
    s.Command(dlg, DID_OK);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(quillpad::Settings().SortAscending, 0);
    EXPECT_EQ(quillpad::Settings().SortCaseSensitive, 0);
    // Without a block: "Sort File", no block kind, spins off.
    s.pm.Run([&] { ClearBlock(s.Cursor(0, 0)); });
    result = Run<SortDialog>();
    dlg = s.WaitForDialog(kSortDialogId);
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Sort File");
    EXPECT_EQ(s.ItemText(dlg, kSortBlockKind), "No block");
    EXPECT_FALSE(WinIsWindowEnabled(s.Item(dlg, kSortFirstLine)));
    s.Command(dlg, DID_CANCEL);
    EXPECT_EQ(result.get(), -1);
}

}  // namespace
