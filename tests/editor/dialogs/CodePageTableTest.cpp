// The code-page table and the translation dialog over a running editor:
// the list of code pages, the selected character, the grid and the edit
// window switched to another code page and back, the saved place, the
// task-list entry, inserting into a dialog or the text, and the record the
// translation reads.
#include <gtest/gtest.h>
#include <cstring>
#include "editor/windows/CloseWindows.h"
#include "editor/dialogs/CodePageTable.h"
#include "editor/engine/CursorMoves.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/MessageDialog.h"
#include "editor/dialogs/SmallDialogs.h"

namespace {

using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// The list is compared with its lookup functions both ways: number to entry, and display name back
// to number. The later tests rely on both, since they type bare numbers and expect full names in
// titles.
TEST(CodePageList, TheTwentySixPagesInTheirOrder) {
    const CodePageEntry* list = CodePageList();
    EXPECT_EQ(list[0].number, 437u);
    EXPECT_STREQ(list[0].name, "437 - IBM PC");
    EXPECT_STREQ(list[8].name, "863 - French Canadian");
    EXPECT_STREQ(list[17].name, "1004 - Windows Extended");
    EXPECT_EQ(list[kCodePageCount - 1].number, 1257u);
    EXPECT_STREQ(list[kCodePageCount - 1].name, "1257 - Windows Baltic");
    for (int i = 0; i < kCodePageCount; ++i) {
        // The comparison is by address, so the lookup has to return the entry inside the list
        // itself. A number listed twice would fail here at one of its two entries.
        EXPECT_EQ(FindCodePage(list[i].number), &list[i]);
        // A whole list name is accepted as input: "863 - French Canadian" gives 863, because a
        // space after the digits ends the number.
        EXPECT_EQ(CodePageOfText(list[i].name), list[i].number) << list[i].name;
    }
    EXPECT_EQ(FindCodePage(1208), nullptr);
    // Zero is the answer for text that names no code page. Digits followed directly by a letter
    // are refused, and so is a sign or a number that is too long.
    for (const char* bad : {"", "zz", "850x", "-850", "12345678"}) EXPECT_EQ(CodePageOfText(bad), 0u) << bad;
    // The first argument picks the title's prefix. The table starts with 1, Apply changes it to 0
    // and Reset to 2, as the tests below check.
    EXPECT_EQ(AsciiTableTitle(0, "1252 - Windows Latin 1"), "Active Window - Codepage 1252 - Windows Latin 1");
    EXPECT_EQ(AsciiTableTitle(1, "850 - Latin 1"), "ASCII Table - Codepage 850 - Latin 1");
    EXPECT_EQ(AsciiTableTitle(2, "437 - IBM PC"), "Set Process - Codepage 437 - IBM PC");
}

// Counts exact title matches instead of stopping at the first, so that a result of 1 also rules
// out a duplicate entry.
int SwitchEntries(const char* title) {
    SWCNTRL entries[64] = {};
    ULONG n = WinQuerySwitchList(0, entries, 64);
    int found = 0;
    for (ULONG i = 0; i < n; ++i) found += std::strcmp(entries[i].szSwtitle, title) == 0;
    return found;
}

// Each test gets its own editor on a one-line file. The text puts byte 0x80 after the six
// characters of "price ", a byte whose glyph depends on the code page, while the letters around it
// serve the cursor and insertion tests.
class CodePageTable : public ::testing::Test {
protected:
    void SetUp() override {
        s.Start(s.Write("a.txt", std::string("price \x80 A\r\n")));
        // The buffer pointer is tested before its flag because the wait can poll before the buffer
        // exists.
        ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0) && s.Buffer(0, 0)->Displayed; }));
        s.Focus(0, 0);
    }
    void TearDown() override {
        // A test may end, or fail, with the table still open. It is closed here while the session
        // still runs, since the member is destroyed only after TearDown.
        if (HWND t = AsciiTableWindow()) s.pm.Run([&] { WinSendMsg(t, WM_CLOSE, MPVOID, MPVOID); });
    }
    HWND Open() {
        s.pm.Run([] { ShowAsciiTable(); });
        WaitIdle();
        return AsciiTableWindow();
    }
    TextView* View() { return s.MainAt(0)->TextViews[0]; }
    // The pixels of the edit window's first row where the byte 0x80 stands.
    std::vector<ULONG> GlyphPixels() {
        EditWindow* w = s.Edit(0, 0);
        TextView* v = View();
        SWP p = os2::pmtest::WindowPos(w->hWndClient);
        std::vector<ULONG> px;
        // The byte stands at column 6, so with a margin of 4 and cells 8 pixels wide its cell
        // covers x from 52 to 59.
        const LONG left = quillpad::Settings().LeftMargin + 6 * v->CellCx;
        // Window coordinates start at the bottom, so the first text row is the highest band: with
        // a height of 400 and cells of 16, y runs from 384 to 399.
        for (LONG y = p.cy - v->CellCy; y < p.cy; ++y)
            for (LONG x = left; x < left + v->CellCx; ++x) px.push_back(os2::pmtest::WindowPixel(w->hWndClient, x, y));
        return px;
    }
    DialogSession s;
};

TEST_F(CodePageTable, ItOpensOnceWithItsListTitleAndTaskEntry) {
    HWND t = Open();
    ASSERT_NE(t, HWND(0));
    EXPECT_EQ(Open(), t) << "a second opening shows the same window";
    const std::string cp = std::to_string(View()->CodePage);
    EXPECT_EQ(os2::pmtest::WindowText(t), AsciiTableTitle(1, FindCodePage(ULONG(View()->CodePage))->name));
    // The field shows only the number, while the title carries the entry's full name.
    EXPECT_EQ(s.ItemText(t, kTableCodePages), cp);
    EXPECT_EQ(s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(t, kTableCodePages, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); }),
              kCodePageCount);
    EXPECT_EQ(SwitchEntries("ASCII Table"), 1);
    s.pm.Run([&] { WinSendMsg(t, WM_CLOSE, MPVOID, MPVOID); });
    // The close is sent, not posted, so the table is already gone when the call returns and no
    // wait is needed.
    EXPECT_EQ(AsciiTableWindow(), HWND(0));
    EXPECT_EQ(SwitchEntries("ASCII Table"), 0) << "the task entry goes with the table";
}

TEST_F(CodePageTable, TheEditorsCloseClosesTheTable) {
    ASSERT_NE(Open(), HWND(0));
    s.pm.Run([] { CloseQuillpad(nullptr); });
    EXPECT_EQ(AsciiTableWindow(), HWND(0));
    EXPECT_EQ(SwitchEntries("ASCII Table"), 0);
}

TEST_F(CodePageTable, ACellShowsItsValueAndActivationFollowsTheCursor) {
    HWND t = Open();
    ASSERT_NE(t, HWND(0));
    // The grid counts rows and columns from 1, with 16 cells to a row. A cell's value is (row - 1)
    // * 16 + (column - 1), so row 5, column 2 is 4 * 16 + 1 = 65.
    s.pm.Run([&] { WinSendDlgItemMsg(t, kTableGrid, VM_SELECTITEM, MPFROM2SHORT(5, 2), MPVOID); });
    WaitIdle();
    EXPECT_EQ(s.ItemText(t, kTableDecimal), "65");
    EXPECT_EQ(s.ItemText(t, kTableHex), "41");
    // The cursor onto "p" (0x70), then the table activated: row 8, column 1.
    s.Focus(0, 0);
    s.pm.Run([&] { GoToOffset(s.Cursor(0, 0), 0, 1, 1); });
    // The focus went to the edit window first, so this is a real change of activation, which is
    // what makes the table pick up the character at the cursor.
    s.pm.Run([&] { WinSetActiveWindow(HWND_DESKTOP, t); });
    WaitIdle();
    EXPECT_EQ(s.ItemText(t, kTableDecimal), "112");
    MRESULT sel = s.pm.Run([&] { return WinSendDlgItemMsg(t, kTableGrid, VM_QUERYSELECTEDITEM, MPVOID, MPVOID); });
    // The reply packs the row in the low half and the column in the high half: 0x70 is 7 * 16 + 0,
    // hence row 8, column 1.
    EXPECT_EQ(SHORT1FROMMR(sel), 8);
    EXPECT_EQ(SHORT2FROMMR(sel), 1);
}

TEST_F(CodePageTable, ApplyRedrawsTheTextInAnotherCodePageAndResetComesBack) {
    const LONG before = View()->CodePage;
    // If the view already used 1252, applying it would change no pixels and the glyph comparison
    // would prove nothing.
    ASSERT_NE(before, 1252);
    // Read before the table opens, so that the table cannot cover the glyph.
    std::vector<ULONG> glyphBefore = GlyphPixels();
    HWND t = Open();
    s.pm.Run([&] { WinSetWindowPos(t, 0, 1000, 0, 0, 0, SWP_MOVE); });  // off the text
    s.SetText(t, kTableCodePages, "1252");
    s.Command(t, kTableApply);
    WaitIdle();
    EXPECT_EQ(View()->CodePage, 1252);
    EXPECT_EQ(os2::pmtest::WindowText(t), AsciiTableTitle(0, "1252 - Windows Latin 1"));
    std::vector<ULONG> glyph1252 = GlyphPixels();
    EXPECT_NE(glyph1252, glyphBefore) << "0x80 is another character in 1252";
    std::string title = os2::pmtest::WindowText(s.Edit(0, 0)->hWndFrame);
    EXPECT_NE(title.find("1252"), std::string::npos) << title;
    s.Command(t, kTableReset);
    WaitIdle();
    EXPECT_EQ(View()->CodePage, LONG(quillpad::Editor().ProcessCodePage));
    EXPECT_EQ(os2::pmtest::WindowText(t), AsciiTableTitle(2, FindCodePage(quillpad::Editor().ProcessCodePage)->name));
    // Reset goes to the process code page, not to the page the view had before Apply. The old
    // glyph can be expected only when the two are the same.
    if (LONG(quillpad::Editor().ProcessCodePage) == before) {
        EXPECT_EQ(GlyphPixels(), glyphBefore) << "the first glyph again";
    }
}

TEST_F(CodePageTable, ACodePageOutsideTheListIsAnErrorAndChangesNothing) {
    const LONG before = View()->CodePage;
    HWND t = Open();
    for (const char* bad : {"1234", "zz", "1208"}) {
        s.SetText(t, kTableCodePages, bad);
        s.Command(t, kTableApply);
        // Command posts its message, so the call returns although the error box then runs modally
        // on the editor's thread, and the box can be looked for here.
        HWND box = s.WaitForDialog(kMessageDialogId);
        ASSERT_NE(box, HWND(0)) << bad;
        EXPECT_EQ(os2::pmtest::WindowText(box), "Codepage Error");
        EXPECT_NE(s.ItemText(box, kMessageText).find("is not supported.\nMake selection from the codepage list."), std::string::npos);
        s.Command(box, kMessageOk);
        // The box must be gone before the next round, or the next wait could find this one again.
        EXPECT_TRUE(WaitUntil([] { return qptest::ShownDialog(kMessageDialogId) == 0; }));
        EXPECT_EQ(View()->CodePage, before) << bad;
    }
}

TEST_F(CodePageTable, ADoubleBytePageShowsItsSingleBytes) {
    HWND t = Open();
    s.SetText(t, kTableCodePages, "932");
    s.Command(t, kTableApply);
    // The box is optional here, so the test lets the queues settle and looks once instead of
    // waiting for a dialog that may not come.
    WaitIdle();
    // Either the grid shows the page's single bytes, or it says it cannot.
    HWND box = qptest::ShownDialog(kMessageDialogId);
    if (box) {
        EXPECT_EQ(os2::pmtest::WindowText(box), "Codepage Error");
        s.Command(box, kMessageOk);
    } else {
        // The "ASCII Table" prefix disappears once a page has been applied.
        EXPECT_EQ(os2::pmtest::WindowText(t).find("ASCII Table"), std::string::npos);
        EXPECT_NE(os2::pmtest::WindowText(t).find("932 - Japanese"), std::string::npos);
    }
}

TEST_F(CodePageTable, AMinimizedTableKeepsTheSavedPlaceAndADamagedOneIsIgnored) {
    HWND t = Open();
    s.pm.Run([&] { WinSetWindowPos(t, 0, 40, 30, 0, 0, SWP_MOVE); });
    s.pm.Run([&] { WinSendMsg(t, WM_CLOSE, MPVOID, MPVOID); });
    // The place is stored when the table closes, so the record is read after the close.
    EXPECT_EQ(quillpad::Ini().asciiWndPos.x, 40);
    EXPECT_EQ(quillpad::Ini().asciiWndPos.y, 30);
    t = Open();
    SWP at = os2::pmtest::WindowPos(t);
    EXPECT_EQ(at.x, 40) << "it opens where it was";
    s.pm.Run([&] { WinSetWindowPos(t, 0, 0, 0, 0, 0, SWP_MINIMIZE); });
    WaitIdle();
    s.pm.Run([&] { WinSendMsg(t, WM_CLOSE, MPVOID, MPVOID); });
    EXPECT_EQ(quillpad::Ini().asciiWndPos.x, 40) << "a minimized table keeps the place";
    struct Damage {
        LONG x, y, cx, cy;
    };
    // The cases are a place far below and left of the screen, one beyond its right edge, and one
    // with no size.
    for (Damage d : {Damage{-5000, -5000, 300, 300}, Damage{100000, 20, 300, 300}, Damage{20, 20, 0, 0}}) {
        // The record is damaged only while the table is closed, because closing writes the table's
        // own place over it.
        quillpad::Ini().asciiWndPos = {};
        quillpad::Ini().asciiWndPos.x = d.x;
        quillpad::Ini().asciiWndPos.y = d.y;
        quillpad::Ini().asciiWndPos.cx = d.cx;
        quillpad::Ini().asciiWndPos.cy = d.cy;
        t = Open();
        SWP p = os2::pmtest::WindowPos(t);
        EXPECT_GE(p.x, 0) << d.x;
        EXPECT_LT(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)) << d.x;
        EXPECT_GE(p.y, 0) << d.y;
        s.pm.Run([&] { WinSendMsg(t, WM_CLOSE, MPVOID, MPVOID); });
    }
}

TEST_F(CodePageTable, InsertGoesToTheOpenCharacterDialogElseIntoTheText) {
    HWND t = Open();
    // With the quote dialog open a double click fills its field.
    auto quote = s.Async([&] { return QuoteCharDialog(0, 0, s.Edit(0, 0)->hWndFrame).Run(); });
    HWND q = s.WaitForDialog(kQuoteDialogId);
    ASSERT_NE(q, HWND(0));
    s.pm.Run([&] {
        // Row 3, column 2 is 2 * 16 + 1 = 33, the code of '!'. The selection comes first, then the
        // grid's VN_ENTER notification, which stands for the double click.
        WinSendDlgItemMsg(t, kTableGrid, VM_SELECTITEM, MPFROM2SHORT(3, 2), MPVOID);  // '!'
        WinSendMsg(t, WM_CONTROL, MPFROM2SHORT(kTableGrid, VN_ENTER), MPFROM2SHORT(3, 2));
    });
    WaitIdle();
    EXPECT_EQ(s.ItemText(q, kQuoteChar), "!") << "the field's first character replaced";
    s.Command(q, DID_OK);
    // Waits for the modal run to end, so that the setting is read after the dialog has stored it.
    quote.get();
    EXPECT_STREQ(quillpad::Settings().QuoteChar, "!");
    // Without one, the Insert button types into the text at the cursor.
    s.Focus(0, 0);
    s.pm.Run([&] { GoToOffset(s.Cursor(0, 0), 0, 1, 1); });
    s.pm.Run([&] {
        // Row 5, column 11 is 4 * 16 + 10 = 74, the code of 'J'.
        WinSendDlgItemMsg(t, kTableGrid, VM_SELECTITEM, MPFROM2SHORT(5, 11), MPVOID);  // 'J'
        WinSendMsg(t, WM_COMMAND, MPFROMSHORT(kTableInsert), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    WaitIdle();
    // The cursor was at offset 0, so the character lands in front of "price" and overwrites
    // nothing.
    EXPECT_EQ(s.Text(0, 0).substr(0, 6), "Jprice");
}

TEST_F(CodePageTable, TheTranslationDialogFillsItsRecord) {
    struct Case {
        int source, target;
    };
    // The numbers are positions in the code-page list, not code pages. The second case picks the
    // same page twice, which the dialog accepts.
    for (Case c : {Case{0, 20}, Case{1, 1}}) {
        auto result = s.Async([&] {
            // The dialog lives only inside this function on the editor's thread, so its record is
            // turned into text before it is destroyed.
            TranslateCpDialog d(0, 0, s.Edit(0, 0)->hWndFrame);
            LONG r = d.Run();
            return std::to_string(r) + " " + std::to_string(d.Record.eWnd) + " " + std::to_string(d.Record.mWnd) + " " +
                   std::to_string(d.Record.source) + " " + std::to_string(d.Record.target);
        });
        HWND dlg = s.WaitForDialog(kTranslateDialogId);
        ASSERT_NE(dlg, HWND(0));
        const std::string shown = s.ItemText(dlg, kTranslateSource);
        EXPECT_EQ(CodePageOfText(shown.c_str()), ULONG(View()->CodePage)) << "the view's code page first";
        s.pm.Run([&] {
            // Selecting by index works only because the dialog's lists keep the order of
            // CodePageList, which the expected numbers below are taken from.
            WinSendDlgItemMsg(dlg, kTranslateSource, LM_SELECTITEM, MPFROMSHORT(c.source), MPFROMSHORT(TRUE));
            WinSendDlgItemMsg(dlg, kTranslateTarget, LM_SELECTITEM, MPFROMSHORT(c.target), MPFROMSHORT(TRUE));
        });
        s.Command(dlg, DID_OK);
        EXPECT_EQ(result.get(), "1 0 0 " + std::to_string(CodePageList()[c.source].number) + " " +
                                    std::to_string(CodePageList()[c.target].number));
    }
    auto cancelled = s.Async([&] { return TranslateCpDialog(0, 0, 0).Run(); });
    // Escape is pressed only once the dialog shows, so that the key reaches it and not the window
    // beneath.
    s.WaitForDialog(kTranslateDialogId);
    os2::pmtest::PressKey(VK_ESC);
    EXPECT_EQ(cancelled.get(), DID_CANCEL);
}

}  // namespace
