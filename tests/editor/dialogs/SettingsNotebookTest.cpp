// The settings notebook: its rules as tables, and the notebook itself
// through the real dialog manager over a running editor: the pages filled
// from the record, the display page's linked check boxes, Enter saving from
// any page, the menu bar, toolbar and font applied at once, Undo and
// Cancel keeping the record; the fonts and colours kept for the bars; F1
// on an edit window's client.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/PresParams.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/PaintSettings.h"
#include "editor/records/StatusWindow.h"
#include "editor/records/ToolWindow.h"
#include "editor/dialogs/SettingsNotebook.h"
#include "editor/dialogs/SettingsRules.h"
#include "os2/pmdlg.h"
#include "editor/records/TextView.h"
#include "editor/engine/save/Autosave.h"

namespace {

using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;
using quillpad::Ini;
using quillpad::Settings;

// Checks the settings rules on plain values, then drives the real notebook in a running editor. A
// notebook test writes the shared record behind Settings and Ini, opens the notebook so that its
// pages fill from it, changes controls by page id and control id, and saves or cancels before it
// reads the record or the windows again. Values for the pages must therefore be set before Open,
// and results read after the notebook has gone. Window calls mostly go through the session's Run,
// and BoxHook lets a test answer message boxes itself.
TEST(SettingsRules, OpenModeAndLongestLine) {
    // The flags are tried in order for 80, 40, 20 and 10, and the first one set wins: with the
    // second and fourth set the result is 40.
    EXPECT_EQ(OpenModeFromChoice(true, true, true, true, 10), 80);
    EXPECT_EQ(OpenModeFromChoice(false, true, false, true, 10), 40);
    EXPECT_EQ(OpenModeFromChoice(false, false, true, false, 10), 20);
    EXPECT_EQ(OpenModeFromChoice(false, false, false, true, 80), 10);
    EXPECT_EQ(OpenModeFromChoice(false, false, false, false, 40), 40) << "none checked keeps the mode";
    // The range is 512 to 32768 with both ends allowed, and a negative length is raised to 512
    // like any other short one.
    struct { LONG in, out; } lens[] = {{511, 512}, {512, 512}, {4096, 4096}, {32768, 32768}, {40000, 32768}, {-1, 512}};
    for (auto c : lens) EXPECT_EQ(ClampMaxLineLen(c.in), c.out) << c.in;
    EXPECT_EQ(ListEntryOf(kUndoSizeTexts, kUndoSizeEntries, 3000), 11);
    EXPECT_STREQ(kUndoSizeTexts[ListEntryOf(kUndoSizeTexts, kUndoSizeEntries, 3000)], "3000");
    EXPECT_EQ(ListEntryOf(kMaxLineLenTexts, kMaxLineLenEntries, 999), 0) << "no entry: the first";
    EXPECT_EQ(ListEntryOf(kMaxLineLenTexts, kMaxLineLenEntries, 32768), 17);
}

TEST(SettingsRules, DefaultExtensionIsFoundAddedOrMakesRoomInAFullList) {
    quillpad::IniSettings ini;
    quillpad::InitIniSettings(ini, false);
    // The result is the index of the name in the list. A known name is only looked up; an unknown
    // one is appended, so .MD lands at 6 and the count becomes 7.
    EXPECT_EQ(SetDefaultExtension(ini, ".CPP"), 3);
    EXPECT_EQ(SetDefaultExtension(ini, ""), 0) << "the first, empty name";
    EXPECT_EQ(SetDefaultExtension(ini, ".MD"), 6);
    EXPECT_EQ(ini.extensionCount, 7);
    EXPECT_STREQ(ini.extensionNames[6], ".MD");
    EXPECT_EQ(SetDefaultExtension(ini, ".ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 7);
    EXPECT_EQ(std::strlen(ini.extensionNames[7]), size_t(kExtensionTextMax)) << "cut to 18 characters";
    // Eight names are in the list by now, so this adds .X8 to .X29 and fills the last index, 29.
    for (int i = ini.extensionCount; i < quillpad::kExtensionNames; ++i)
        SetDefaultExtension(ini, ".X" + std::to_string(i));
    ASSERT_EQ(ini.extensionCount, quillpad::kExtensionNames);
    // With the list full, index 1 is given up, indexes 2 to 29 move down by one and the new name
    // takes 29. Index 0 keeps the empty name, which stands for files without an extension in the
    // lookup above.
    EXPECT_EQ(SetDefaultExtension(ini, ".NEW"), 29);
    EXPECT_EQ(ini.extensionCount, quillpad::kExtensionNames);
    EXPECT_STREQ(ini.extensionNames[0], "");
    EXPECT_STREQ(ini.extensionNames[1], ".DOC") << "the second name went, the others moved down";
    EXPECT_STREQ(ini.extensionNames[28], ".X29");
    EXPECT_STREQ(ini.extensionNames[29], ".NEW");
    EXPECT_EQ(ini.settings.DefExtension, 29);
}

TEST(SettingsRules, DelimitersShowWithoutTheirControlCharactersAndStoreWithThem) {
    quillpad::IniSettings ini;
    quillpad::InitIniSettings(ini, false);
    const std::string shown = DelimitersShown(ini.separators);
    EXPECT_EQ(shown.find_first_of("\t\r\n"), std::string::npos);
    EXPECT_EQ(shown.size(), 21u);
    char sep[40];
    StoreDelimiters(shown, sep);
    EXPECT_EQ(DelimitersShown(sep), shown) << "round trip";
    const std::string typed(32, '.');
    StoreDelimiters(typed, sep);
    // The four control characters are appended to what was typed: 32 + 4 = 36, with the terminator
    // at index 36.
    EXPECT_EQ(std::strlen(sep), 36u);
    EXPECT_EQ(std::string(sep + 32, 4), "\t\t\r\n");
    EXPECT_EQ(sep[36], 0);
    StoreDelimiters(std::string(60, 'x'), sep);
    // The field has 40 bytes, so 60 characters are cut to 39 and the last byte stays 0.
    EXPECT_EQ(std::strlen(sep), 39u) << "a long text is cut, the terminator stays";
    // Short and unterminated records from the INI file.
    char shortOne[40] = {'\n'};
    EXPECT_EQ(DelimitersShown(shortOne), "");
    char two[40] = {' ', ';'};
    EXPECT_EQ(DelimitersShown(two), " ;");
    char full[40];
    std::memset(full, '-', sizeof full);
    // With no terminator in the record, reading has to stop at the field's 40 bytes.
    EXPECT_EQ(DelimitersShown(full), std::string(40, '-'));
}

TEST(SettingsRules, ColourCellsAndFixedSizeLimits) {
    USHORT row = 0;
    // Columns count from 1, so index 0 is column 1 and 15 is column 16, except that 6 and 7 are
    // swapped. Only the low byte counts: 0x10D is read as 13 and gives column 14. An index above
    // 15 gives 17, one past the last colour cell.
    struct { LONG color; USHORT col; } cells[] = {{0, 1}, {1, 2}, {7, 7}, {6, 8}, {15, 16}, {0xFF0000, 1}, {0x10D, 14}, {16, 17}, {0xFF, 17}};
    for (auto c : cells) {
        EXPECT_EQ(ColorIndexToCell(kColorCellIndexes, &row, c.color), c.col) << c.color;
        EXPECT_EQ(row, 1);
    }
    MainWindow main;
    TextView view;
    // Missing windows and a cell size of zero both fall back to fixed limits, which also avoids a
    // division by zero.
    EXPECT_EQ(FixedWindowLimits(nullptr, nullptr, 16).columns, 77);
    FixedSizeLimits unmeasured = FixedWindowLimits(&main, &view, 16);
    EXPECT_EQ(unmeasured.columns, 77) << "no cell size yet";
    EXPECT_EQ(unmeasured.lines, 26);
    main.cxScreen = 1024, main.cyScreen = 768, main.cxSizeBorder = main.cySizeBorder = 4, main.cxVScroll = 16;
    main.cyHScroll = 16, main.MenuHeight = 20, main.cyTitleBar = 22;
    view.CellCx = 10, view.CellCy = 20;
    FixedSizeLimits measured = FixedWindowLimits(&main, &view, 16);
    // This is 1000 / 10 = 100 columns. The lines below come to 672 / 20 = 33, with the rest of a
    // line dropped.
    EXPECT_EQ(measured.columns, (1024 - 8 - 16) / 10);
    EXPECT_EQ(measured.lines, (768 - 8 - 16 - 20 - 22 - 30) / 20);
}

class SettingsNotebook : public ::testing::Test {
protected:
    void SetUp() override {
        s.Start(s.Write("a.txt", "settings\r\nsecond line\r\n"));
        // The buffer count is waited for because the main window may exist before its file has
        // been loaded.
        ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0) && s.MainAt(0)->BufCount == 1; }));
        m = s.MainAt(0);
    }
    // Runs after a failed test too, so a notebook left open is cancelled and gone before the
    // session ends. The message is only posted, hence the wait.
    void TearDown() override {
        if (SettingsWindow()) s.pm.Run([] { WinPostMsg(SettingsWindow(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
        WaitUntil([] { return SettingsWindow() == 0; });
    }
    // The Options menu's "~Settings..." as the main window's client gets it.
    HWND Open() {
        // The message is sent, not posted, so the command has been handled when the call returns.
        s.pm.Run([&] { WinSendMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(2452), MPFROM2SHORT(CMDSRC_MENU, FALSE)); });
        WaitIdle();
        return SettingsWindow();
    }
    HWND Page(ULONG id) { return SettingsPage(id); }
    bool IsChecked(ULONG page, USHORT id) { return s.pm.Run([&] { return WinQueryButtonCheckstate(Page(page), id) != 0; }); }
    bool IsEnabled(ULONG page, USHORT id) { return s.pm.Run([&] { return WinIsWindowEnabled(WinWindowFromID(Page(page), id)) != 0; }); }
    void Click(ULONG page, USHORT id) {
        // BM_CLICK acts like a click by the user: the button changes its state and tells its page,
        // so the linked controls follow. Setting the check state directly would not do that.
        s.pm.Run([&] { WinSendDlgItemMsg(Page(page), id, BM_CLICK, MPVOID, MPVOID); });
        WaitIdle();
    }
    LONG Spin(ULONG page, USHORT id) {
        return s.pm.Run([&] {
            LONG v = -1;
            // A length of 0 asks for the value as a number instead of text, and SPBQ_DONOTUPDATE
            // leaves the control as it is. If the query fails, the result stays -1.
            WinSendDlgItemMsg(Page(page), id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
            return v;
        });
    }
    // Changes only the control on the page; the record follows when the notebook is saved.
    void SetSpin(ULONG page, USHORT id, LONG v) {
        s.pm.Run([&] { WinSendDlgItemMsg(Page(page), id, SPBM_SETCURRENTVALUE, MPFROMLONG(v), MPVOID); });
    }
    // Turns the notebook to a page by its dialog id.
    void TurnTo(ULONG page) {
        s.pm.Run([&] {
            HWND book = WinWindowFromID(SettingsWindow(), kSettingsNotebook);
            // Page ids are handed out by the notebook control, so the page is reached by counting:
            // start at the first major page and step once for each dialog id before the wanted
            // one. Page 3300 takes two steps. This relies on kSettingsPageIds being in the order
            // of the tabs.
            ULONG pid = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
            for (ULONG id : kSettingsPageIds) {
                if (id == page) break;
                pid = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(pid), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
            }
            WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(pid), MPVOID);
        });
        WaitIdle();
    }
    void Save() {
        s.Command(SettingsWindow(), DID_OK);
        // The settings are read only after the window has gone. A fatal check here leaves just
        // this helper, and the calling test goes on.
        ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
        WaitIdle();
    }
    DialogSession s;
    MainWindow* m = nullptr;
};

TEST_F(SettingsNotebook, OpensFromTheOptionsMenuWithFivePagesFilledFromTheRecord) {
    // These values must be in place before Open, which fills the pages from them.
    s.pm.Run([] {
        Settings().TabSize = 6;
        Settings().UndoMaxSize = 3000;
        Settings().MaxLineLen = 2048;
        Settings().OpenMode = 40;
        Settings().UseTabs = 1;
        Settings().NoBeeps = 0;
    });
    HWND dlg = Open();
    ASSERT_NE(dlg, HWND(0));
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Settings");
    HWND book = WinWindowFromID(dlg, kSettingsNotebook);
    EXPECT_EQ(s.pm.Run([&] { return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPVOID, MPFROMSHORT(BKA_END))); }), 5);
    for (ULONG id : kSettingsPageIds) EXPECT_NE(Page(id), HWND(0)) << id;
    // Control 3102 must have the focus without any click or key.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(Page(3100), 3102)) << "the first page's first control";
    EXPECT_EQ(s.ItemText(dlg, DID_OK), "~Save");
    EXPECT_EQ(s.ItemText(dlg, kSettingsUndo), "~Undo");
    EXPECT_EQ(s.ItemText(dlg, DID_CANCEL), "~Cancel");
    EXPECT_EQ(s.ItemText(dlg, kSettingsHelp), "~Help");
    EXPECT_TRUE(IsChecked(3100, 3104));
    EXPECT_FALSE(IsChecked(3100, 3130));
    EXPECT_EQ(Spin(3200, 3202), 6);
    EXPECT_EQ(s.ItemText(Page(3200), 3210), "3000");
    EXPECT_EQ(s.ItemText(Page(3200), 3206), "2048");
    EXPECT_TRUE(IsChecked(3200, 3220)) << "open mode 40: the file dialog";
    EXPECT_FALSE(IsChecked(3200, 3216));
    EXPECT_EQ(s.ItemText(Page(3300), 3302), ".TXT");
    EXPECT_EQ(s.ItemText(Page(3300), 3304), "QUILLPAD.KBD");
    EXPECT_EQ(s.ItemText(Page(3300), 3306), ",.:;!?");
    EXPECT_EQ(s.ItemText(Page(3300), 3308), DelimitersShown(Ini().separators));
    EXPECT_EQ(s.ItemText(Page(3500), 3508), "A sample of normal text.");
    EXPECT_TRUE(IsChecked(3500, 3516));
    EXPECT_TRUE(IsChecked(3500, 3522));
    const MRESULT cell = s.pm.Run([&] { return WinSendDlgItemMsg(Page(3500), 3514, VM_QUERYSELECTEDITEM, MPVOID, MPVOID); });
    USHORT row = 0;
    // The value set returns the row in the low half and the column in the high half. The stored
    // colour is put through the same mapping, since cells are not in the order of the indexes.
    EXPECT_EQ(SHORT2FROMMR(cell), ColorIndexToCell(kColorCellIndexes, &row, Ini().colors[1])) << "the normal background's cell";
    // Opened again: the same notebook.
    EXPECT_EQ(Open(), dlg);
}

TEST_F(SettingsNotebook, SavingWindowPositionOffUnchecksAndDisablesTheSize) {
    s.pm.Run([] { Settings().SaveWndPos = 1; Settings().SaveWndSize = 1; });
    ASSERT_NE(Open(), HWND(0));
    EXPECT_TRUE(IsChecked(3400, 3416));
    // A saved size and a fixed size exclude each other, so 3420 is free only while 3416 is
    // unchecked.
    EXPECT_FALSE(IsEnabled(3400, 3420)) << "a saved size: no fixed width";
    Click(3400, 3414);
    EXPECT_FALSE(IsChecked(3400, 3414));
    EXPECT_FALSE(IsChecked(3400, 3416));
    EXPECT_FALSE(IsEnabled(3400, 3416));
    EXPECT_TRUE(IsEnabled(3400, 3420));
    EXPECT_TRUE(IsEnabled(3400, 3418));
    // Turning the position on again enables the size box but does not check it again, so the test
    // has to click it before the save.
    Click(3400, 3414);
    EXPECT_TRUE(IsEnabled(3400, 3416));
    Click(3400, 3416);
    EXPECT_TRUE(IsChecked(3400, 3416));
    EXPECT_FALSE(IsEnabled(3400, 3420));
    Save();
    EXPECT_EQ(Settings().SaveWndPos, 1);
    EXPECT_EQ(Settings().SaveWndSize, 1);
}

TEST_F(SettingsNotebook, EnterOnAnyPageSavesWhatThePagesHold) {
    for (ULONG page : kSettingsPageIds) {
        ASSERT_NE(Open(), HWND(0)) << page;
        // Each page gets its own value, from 4 on page 3100 to 8 on page 3500, so a result left
        // from the round before cannot pass for this one.
        SetSpin(3200, 3202, 4 + LONG(page / 100 - 31));
        // One control on each page that takes the focus, so that Enter is tried from several kinds
        // of control.
        const USHORT first = page == 3100 ? 3102 : page == 3200 ? 3202 : page == 3300 ? 3308 : page == 3400 ? 3402 : 3514;
        TurnTo(page);
        s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(Page(page), first)); });
        WaitIdle();
        // VK_NEWLINE is the main Enter key; VK_ENTER is the one on the number pad.
        os2::pmtest::PressKey(VK_NEWLINE);
        ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; })) << "Enter on page " << page;
        EXPECT_EQ(Settings().TabSize, 4 + LONG(page / 100 - 31)) << page;
        WaitIdle();
        // Enter must end only the notebook: the main window has to be the same object and still
        // visible.
        ASSERT_EQ(s.MainAt(0), m) << "the editor goes on";
        EXPECT_TRUE(WinIsWindowVisible(m->hWndFrame));
    }
}

TEST_F(SettingsNotebook, SaveKeepsTheUndoSizeAndStoresTheControlsPage) {
    // The undo size is not touched on the page, so it has to survive the trip through the list and
    // back. The open mode starts at 10 so that the click on 3222 has something to change.
    s.pm.Run([] { Settings().UndoMaxSize = 3000; Settings().OpenMode = 10; });
    ASSERT_NE(Open(), HWND(0));
    Click(3200, 3222);
    s.pm.Run([&] { WinSetWindowText(WinWindowFromID(Page(3200), 3206), "40000"); });
    s.SetText(Page(3300), 3308, std::string(32, '#'));
    s.SetText(Page(3300), 3302, ".NEWEXT");
    Save();
    EXPECT_EQ(Settings().UndoMaxSize, 3000);
    EXPECT_EQ(Settings().OpenMode, 80);
    EXPECT_EQ(Settings().MaxLineLen, 32768) << "clamped";
    EXPECT_EQ(std::string(Ini().separators), std::string(32, '#') + "\t\t\r\n");
    // The record keeps an index and not the name, so the new extension must have entered the list
    // as well.
    EXPECT_STREQ(Ini().extensionNames[Settings().DefExtension], ".NEWEXT");
    EXPECT_EQ(Settings().reserved1228, 0);
}

TEST_F(SettingsNotebook, UndoAndCancelKeepTheRecord) {
    s.pm.Run([] { Settings().TabSize = 8; Settings().UseTabs = 0; });
    ASSERT_NE(Open(), HWND(0));
    // Opening the notebook can itself write the page font to the record, so a copy taken earlier
    // would differ from the record after Cancel.
    const quillpad::SettingsRecord before = Settings();  // with the page font the notebook took
    SetSpin(3200, 3202, 3);
    Click(3100, 3104);
    // Shows that the click took effect; otherwise the check after Undo would prove nothing.
    EXPECT_TRUE(IsChecked(3100, 3104));
    s.Command(SettingsWindow(), kSettingsUndo);
    WaitIdle();
    EXPECT_EQ(Spin(3200, 3202), 8) << "Undo filled the page again";
    EXPECT_FALSE(IsChecked(3100, 3104));
    // Undo has removed the first change, so a new one is made to give Cancel something to discard.
    SetSpin(3200, 3202, 3);
    s.Command(SettingsWindow(), DID_CANCEL);
    ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
    WaitIdle();
    EXPECT_EQ(std::memcmp(&before, &Settings(), sizeof before), 0) << "Cancel changed nothing";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.Edit(0, m->EWnd)->hWndClient) << "the focus went back to the edit window";
}

TEST_F(SettingsNotebook, TheMenuBarAndTheToolbarGoAndComeBackAtOnce) {
    s.pm.Run([] { Settings().ShowMenu = 1; Settings().ToolBar = 1; });
    ASSERT_NE(WinWindowFromID(m->hWndFrame, FID_MENU), HWND(0));
    ASSERT_NE(Open(), HWND(0));
    // Both settings start at 1, so one click each turns them off. The same two clicks after the
    // next Open turn them on again.
    Click(3400, 3402);
    Click(3400, 3408);
    Save();
    EXPECT_EQ(Settings().ShowMenu, 0);
    // Looking for FID_MENU under the frame tells whether the menu is really attached, apart from
    // what the setting says.
    EXPECT_EQ(WinWindowFromID(m->hWndFrame, FID_MENU), HWND(0)) << "the menu bar left the frame";
    EXPECT_EQ(m->MenuHeight, 0);
    EXPECT_EQ(m->ToolHeight, 0);
    ASSERT_NE(Open(), HWND(0));
    Click(3400, 3402);
    Click(3400, 3408);
    Save();
    EXPECT_NE(WinWindowFromID(m->hWndFrame, FID_MENU), HWND(0));
    EXPECT_GT(m->MenuHeight, 0);
    EXPECT_EQ(m->ToolHeight, 37);
    SWP tool{};
    WinQueryWindowPos(m->hWndTool, &tool);
    EXPECT_EQ(tool.cy, 37) << "the toolbar placed at its height";
}

TEST_F(SettingsNotebook, AFontChangeLaysTheEditWindowOutInTheNewCell) {
    // The pointer is kept across Save: the same view has to be measured again.
    TextView* view = m->TextViews[m->EWnd];
    ASSERT_NE(view, nullptr);
    const LONG cellBefore = view->CellCy;
    ASSERT_NE(Open(), HWND(0));
    HWND page = Page(3500);
    // The largest size of the font's list, unlike the one in use.
    const std::string size = s.pm.Run([&] {
        HWND sizes = WinWindowFromID(page, 3504);
        LONG n = LONGFROMMR(WinSendMsg(sizes, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        char text[16] = {};
        WinSendMsg(sizes, LM_QUERYITEMTEXT, MPFROM2SHORT(SHORT(n - 1), sizeof text), MPFROMP(text));
        // Selecting the entry makes the list box notify its page, as a user's choice would.
        WinSendMsg(sizes, LM_SELECTITEM, MPFROMLONG(n - 1), MPFROMLONG(TRUE));
        return std::string(text);
    });
    ASSERT_FALSE(size.empty());
    // If the last size were the one in use, the save would change nothing and the checks on the
    // cell would fail for no reason.
    ASSERT_NE(std::atol(size.c_str()), Settings().FontSize);
    Save();
    EXPECT_EQ(Settings().FontSize, std::atol(size.c_str()));
    EXPECT_NE(view->CellCy, cellBefore) << "measured in the new font";
    // Only whole rows count: a client height of 400 with cells of 18 gives 22.
    EXPECT_EQ(view->Rows, m->EditWnds[m->EWnd]->ClientCy / view->CellCy) << "laid out again";
}

TEST_F(SettingsNotebook, ColourCellsEditTheWorkingCopyThatSaveKeeps) {
    ASSERT_NE(Open(), HWND(0));
    HWND page = Page(3500);
    Click(3500, 3510);  // ignored while the page is not on top
    EXPECT_EQ(s.ItemText(page, 3508), "A sample of normal text.");
    TurnTo(3500);
    Click(3500, 3510);  // Selected
    Click(3500, 3520);  // Foreground
    // Row 1, column 3 is colour index 2, because columns count from 1 and the swapped pair lies
    // further on.
    s.pm.Run([&] { WinSendDlgItemMsg(page, 3514, VM_SELECTITEM, MPFROM2SHORT(1, 3), MPVOID); });
    WaitIdle();
    EXPECT_EQ(s.ItemText(page, 3508), "A sample of block marked text.");
    // The sample already shows the selected text, but the choice is still in the notebook's copy
    // and the record is unchanged.
    EXPECT_NE(Ini().colors[2], 2) << "not before Save";
    Save();
    EXPECT_EQ(Ini().colors[2], 2) << "cell 3 is red, colour index 2";
}

TEST_F(SettingsNotebook, AutosaveStartsAndEndsWithTheSwitch) {
    // The click below is a toggle, so the test means something only if autosave is off at the
    // start.
    ASSERT_FALSE(qp::AutosaveRunning());
    ASSERT_NE(Open(), HWND(0));
    Click(3100, 3108);
    s.Command(SettingsWindow(), DID_OK);
    ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
    // The thread sets this flag itself at some time after the save, so the test waits for it. The
    // end is waited for in the same way.
    EXPECT_TRUE(WaitUntil([] { return MainObject()->AutoSaveEnabled.load() == 1; })) << "the thread runs";
    s.pm.Run([&] { OpenSettings(0, m->EWnd); });
    s.pm.Run([&] { WinSendDlgItemMsg(Page(3100), 3108, BM_CLICK, MPVOID, MPVOID); });
    s.Command(SettingsWindow(), DID_OK);
    ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
    EXPECT_TRUE(WaitUntil([] { return !qp::AutosaveRunning(); })) << "the thread ended";
}

TEST_F(SettingsNotebook, F1OnTheEditClientShowsItsPanelAndThePagesHelpTheirs) {
    s.Focus(0, m->EWnd);
    os2::pmtest::PressKey(VK_F1);
    // Asks the active help instance which panel its viewport shows, and gives 0 while there is
    // none, so the lambda can be polled before help has come up.
    auto shown = [&] {
        return s.pm.Run([&] {
            HWND inst = HelpActive();
            return inst ? USHORT(LONGFROMMR(WinSendMsg(inst, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID))) : USHORT(0);
        });
    };
    EXPECT_TRUE(WaitUntil([&] { return shown() == 61436; })) << "the edit window's panel";
    // WM_HELP is sent straight to the bar's client, so the panel has changed when the call returns
    // and no wait is needed.
    s.pm.Run([&] { WinSendMsg(m->ToolWnd->hWndClient, WM_HELP, MPVOID, MPVOID); });
    EXPECT_EQ(shown(), 61435);
    s.pm.Run([&] { WinSendMsg(m->StatusWnd->hWndClient, WM_HELP, MPVOID, MPVOID); });
    EXPECT_EQ(shown(), 61434);
    ASSERT_NE(Open(), HWND(0));
    s.Command(SettingsWindow(), kSettingsHelp);
    WaitIdle();
    EXPECT_EQ(shown(), 3100) << "the page on top";
    // The help window may have taken the activation, and F1 goes to the focus window, so the
    // notebook and its first control are made current again before the key is pressed.
    s.pm.Run([&] {
        WinSetActiveWindow(HWND_DESKTOP, SettingsWindow());
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(Page(3100), 3102));
    });
    WaitIdle();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(Page(3100), 3102));
    os2::pmtest::PressKey(VK_F1);
    EXPECT_TRUE(WaitUntil([&] { return shown() == 3102; })) << "the focused control's panel";
    EXPECT_FALSE(s.SawBox("Help error"));
}

TEST(PresParamsRules, EqualColoursBecomeBlackOnLightGreyAndFontsKeepTheirField) {
    // The record is shared by the whole process, so this test clears the block before it starts
    // and again at its end.
    std::memset(Ini().presParams, 0, sizeof Ini().presParams);
    SetPresParamValue(presparams::kStatusFore, 0x123456);
    EXPECT_EQ(PresParamValue(presparams::kStatusFore), 0x123456);
    EXPECT_EQ(std::memcmp(Ini().presParams + presparams::kStatusFore, "\x56\x34\x12\x00", 4), 0) << "little-endian";
    // Eight bytes past the field are filled too, so a read that ran over the end would return a
    // longer text.
    std::memset(Ini().presParams + presparams::kMenuFont, 'x', presparams::kFontSize + 8);
    EXPECT_EQ(PresParamFont(presparams::kMenuFont, presparams::kFontSize).size(), presparams::kFontSize)
        << "a font without its NUL is read within its field";
    SetPresParamValue(presparams::kRecordSize, 1);  // outside: ignored
    EXPECT_EQ(PresParamValue(presparams::kRecordSize), 0);
    std::memset(Ini().presParams, 0, sizeof Ini().presParams);
}

TEST_F(SettingsNotebook, ADroppedStatusColourIsKeptAndTheNextWindowGetsIt) {
    // Changes to the bars are kept only in this mode, so it is checked before anything is set.
    ASSERT_TRUE(m->PresParamsOn);
    HWND status = m->StatusWnd->hWndClient;
    LONG rgb = 0x204080;
    s.pm.Run([&] { WinSetPresParam(status, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb); });
    WaitIdle();
    EXPECT_EQ(PresParamValue(presparams::kStatusBack), 0x204080);
    char font[] = "12.Courier";
    // The menu's font is read when the main window reports a change (and at its close).
    s.pm.Run([&] {
        WinSetPresParam(m->hMenuCurrent, PP_FONTNAMESIZE, sizeof font, font);
        // Called directly here, because setting the font on the menu does not by itself bring it
        // into the record.
        SavePresParams(m);
    });
    EXPECT_EQ(PresParamFont(presparams::kMenuFont, presparams::kFontSize), "12.Courier");
    // Equal colours on the bars: black on light grey.
    SetPresParamValue(presparams::kToolFore, 0x777777);
    SetPresParamValue(presparams::kToolBack, 0x777777);
    // The new main window takes slot 1, and the result is that slot.
    LONG second = s.pm.Run([&] { return CreateMain(MainObject(), 1); });
    ASSERT_EQ(second, 1);
    MainWindow* b = s.MainAt(1);
    s.pm.Run([&] { ApplyPresParams(b, b->hWndFrame); });
    // Each starting value differs from the one expected, so a query that returns nothing cannot
    // pass.
    LONG back = 0, fore = -1;
    s.pm.Run([&] {
        WinQueryPresParam(b->StatusWnd->hWndClient, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof back, &back, QPF_NOINHERIT);
        WinQueryPresParam(b->ToolWnd->hWndClient, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof fore, &fore, QPF_NOINHERIT);
    });
    EXPECT_EQ(back, 0x204080) << "the kept status colour";
    // Both toolbar colours were stored as 0x777777, which would make its text invisible. The
    // window gets black on 0xC0C0C0 instead.
    EXPECT_EQ(fore, 0);
    LONG toolBack = 0;
    s.pm.Run([&] { WinQueryPresParam(b->ToolWnd->hWndClient, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof toolBack, &toolBack, QPF_NOINHERIT); });
    EXPECT_EQ(toolBack, 0xC0C0C0);
    char menuFont[80] = {};
    s.pm.Run([&] { WinQueryPresParam(b->hMenuCurrent, PP_FONTNAMESIZE, 0, nullptr, sizeof menuFont, menuFont, QPF_NOINHERIT); });
    EXPECT_STREQ(menuFont, "12.Courier");
}

}  // namespace

namespace {

TEST_F(SettingsNotebook, AfterEnterSavedTheEditorStillAsksBeforeItLosesAChange) {
    // Takes the place of the real message box: it notes the caption and text for SawBox and
    // answers Cancel. The lock is needed because the box comes up on another thread than the one
    // reading the list.
    BoxHook() = [this](const std::string& caption, const std::string& text, ULONG) {
        std::lock_guard lock(s.boxLock);
        s.boxes.push_back({caption, text});
        return ULONG(MBID_CANCEL);
    };
    ASSERT_NE(Open(), HWND(0));
    os2::pmtest::PressKey(VK_NEWLINE);
    ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
    WaitIdle();
    os2::pmtest::PressChar('Z');
    WaitIdle();
    // Typing into the text proves that the focus returned to the edit window, and it makes the
    // buffer changed, which the question at closing depends on.
    ASSERT_EQ(s.Text(0, 0).substr(0, 9), "Zsettings");
    os2::pmtest::PressKey(VK_F4, false, false, true);
    WaitIdle();
    EXPECT_TRUE(s.SawBox("Window 1 - buffer 1 file not saved"));
    EXPECT_EQ(s.MainAt(0), m) << "Cancel keeps the editor";
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    BoxHook() = nullptr;
}

}  // namespace

namespace {

// With a closed edit window between open ones, Save reaches the open ones
// above the count of edit windows too.
TEST(SettingsNotebookWindows, SaveReachesEveryOpenEditWindowPastAHole) {
    DialogSession s;
    std::string a = s.Write("a.txt", "alpha\r\n"), b = s.Write("b.txt", "beta\r\n"), c = s.Write("c.txt", "gamma\r\n");
    s.Start(a + " " + b + " " + c);
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(WaitUntil([&] { return m->EWndCount == 3; }));
    // Closing slot 1 leaves the others where they are: slots 0 and 2 are open while the count is
    // 2. A loop that ran only up to the count would miss slot 2.
    ASSERT_TRUE(s.pm.Run([&] { return CloseEditWindow(m, 1); }));
    WaitIdle();
    ASSERT_EQ(m->EWndCount, 2);
    ASSERT_NE(s.Edit(0, 2), nullptr);
    s.pm.Run([&] { OpenSettings(0, 0); });
    WaitIdle();
    s.pm.Run([&] { WinSendDlgItemMsg(SettingsPage(3200), 3204, SPBM_SETCURRENTVALUE, MPFROMLONG(61), MPVOID); });
    s.Command(SettingsWindow(), DID_OK);
    ASSERT_TRUE(WaitUntil([] { return SettingsWindow() == 0; }));
    WaitIdle();
    EXPECT_EQ(Settings().RightMargin, 61);
    EXPECT_EQ(OptionsOf(s.Edit(0, 0)).RightMargin, 61);
    // The margin must reach the options of each open edit window as well as the shared record.
    EXPECT_EQ(OptionsOf(s.Edit(0, 2)).RightMargin, 61) << "the window above the count";
}

TEST_F(SettingsNotebook, AColourIndexNoCellShowsSelectsNoCell) {
    s.pm.Run([] { Ini().colors[1] = 0x1F; });  // a stored index above 15
    ASSERT_NE(Open(), HWND(0));
    const MRESULT cell = s.pm.Run([&] { return WinSendDlgItemMsg(Page(3500), 3514, VM_QUERYSELECTEDITEM, MPVOID, MPVOID); });
    // Row 0 and column 0 mean no selection, since both count from 1. The index 0x1F is 31, beyond
    // the sixteen colours.
    EXPECT_EQ(SHORT1FROMMR(cell), 0);
    EXPECT_EQ(SHORT2FROMMR(cell), 0);
    // The colour table outlives this test, so its default is put back.
    s.pm.Run([] { Ini().colors[1] = kDefaultTextColors[1]; });
}

}  // namespace

namespace {

TEST_F(SettingsNotebook, AnotherKeyFileIsReadAndAMissingOneKeepsTheKeysInUse) {
    // The copy must exist before Open, which lists the key files it finds: the original and this
    // one make 2.
    std::filesystem::copy_file(s.StartFolder() + "/QUILLPAD.KBD", s.StartFolder() + "/OTHER.KBD");
    BoxHook() = [this](const std::string& caption, const std::string& text, ULONG) {
        std::lock_guard lock(s.boxLock);
        s.boxes.push_back({caption, text});
        return ULONG(MBID_CANCEL);
    };
    // The two files are identical, so this count has to hold after each save, whichever file is in
    // use.
    const size_t keys = quillpad::Keys().keys().size();
    ASSERT_GT(keys, 0u);
    ASSERT_NE(Open(), HWND(0));
    const LONG listed = s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(Page(3300), 3304, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); });
    EXPECT_EQ(listed, 2) << "the key files of the start folder";
    s.SetText(Page(3300), 3304, "MISSING.KBD");
    Save();
    EXPECT_TRUE(s.SawBox("Keyboard file error"));
    // The name is stored only when the file could be read, so the record keeps naming the file
    // whose keys are loaded.
    EXPECT_STREQ(Settings().KeyFileName, "QUILLPAD.KBD") << "the keys in use stay, and their file";
    EXPECT_EQ(quillpad::Keys().keys().size(), keys);
    ASSERT_NE(Open(), HWND(0));
    s.SetText(Page(3300), 3304, "OTHER.KBD");
    Save();
    EXPECT_STREQ(Settings().KeyFileName, "OTHER.KBD");
    EXPECT_EQ(quillpad::Keys().keys().size(), keys);
    BoxHook() = nullptr;
}

}  // namespace
