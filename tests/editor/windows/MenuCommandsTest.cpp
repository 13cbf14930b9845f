// The menu-command table, the enable and check rules, the list entry
// texts and the history stepping as tables; then, on a running editor, the
// three stages of WM_COMMAND, the key texts and the bar that follows the
// read-only state.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditPopups.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MenuCommandTable.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/StatusLine.h"
#include "editor/records/EditOptions.h"
#include "os2/pmcontainer.h"
#include "tarncore/BlockRefs.h"
#include "tarncore/DirWndData.h"
#include "tarncore/FileRecord.h"
#include "tarncore/tarncore.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

TEST(MenuCommandTable, HoldsThePairsInTheirOrderAndEnds) {
    const auto t = MenuCommandTable();
    // The pairs and one closing pair of zeros.
    ASSERT_EQ(t.size(), size_t(kMenuCommandPairs + 1));
    EXPECT_EQ(t.back().menu, 0);
    EXPECT_EQ(t.back().command, 0);
    // Samples from the start, the middle and the end of the table; a row put in or left out shifts
    // the ones behind it and shows up here.
    struct Row { size_t index; USHORT menu, command; };
    for (const Row& r : {Row{0, 2010, 902}, Row{9, 2180, 932}, Row{12, 1136, 942}, Row{32, 2020, 1006},
                         Row{33, 1302, 978}, Row{78, 311, 720}, Row{123, 1721, 761}, Row{142, 1750, 780},
                         Row{168, 1320, 1010}, Row{179, 2172, 1034}, Row{180, 2174, 1036}, Row{185, 1146, 709}}) {
        EXPECT_EQ(t[r.index].menu, r.menu) << r.index;
        EXPECT_EQ(t[r.index].command, r.command) << r.index;
    }
    std::map<USHORT, int> seen;
    // A menu id may stand in the table once, since a lookup gives one command for it. The closing
    // pair is left out of the count.
    for (size_t i = 0; i + 1 < t.size(); ++i) EXPECT_EQ(++seen[t[i].menu], 1) << "menu " << t[i].menu << " twice";
    EXPECT_EQ(CommandOfMenuItem(1414), 686);
    // An id that is not in the table gives 0, the same value as the closing pair.
    EXPECT_EQ(CommandOfMenuItem(4711), 0);
    EXPECT_EQ(MenuItemOfCommand(1038), 2170);
}

TEST(ListMenus, EntryTextsNumberMarkAndShortenLikeTheMenus) {
    // The tilde marks the key letter of a menu item. Index 0 gets ~1 and index 9 gets 1~0; the
    // rows with index 12 and 19 show plain numbers, 13 and 20. The blanks in front differ from
    // list to list.
    struct Row { ListKind kind; LONG index; const char* name; const char* text; };
    const Row rows[] = {
        {ListKind::History, 0, "C:\\A.TXT", "  ~1: C:\\A.TXT"},
        {ListKind::History, 9, "C:\\A.TXT", "1~0: C:\\A.TXT"},
        {ListKind::History, 12, "C:\\A.TXT", "13: C:\\A.TXT"},
        {ListKind::History, 19, "C:\\A.TXT", "20: C:\\A.TXT"},
        {ListKind::Buffers, 0, "C:\\A.TXT", "    ~1: C:\\A.TXT"},
        {ListKind::Buffers, 9, "C:\\A.TXT", "   1~0: C:\\A.TXT"},
        {ListKind::EditWindows, 19, "No buffer", "   20: No buffer"},
        {ListKind::MainWindows, 0, "Quillpad", "   ~1: Quillpad"},
        {ListKind::MainWindows, 9, "Quillpad", " 1~0: Quillpad"},
    };
    for (const Row& r : rows) EXPECT_EQ(ListEntryText(r.kind, r.index, r.name), r.text);
    // 3 + 33 + 4 characters. A name this long loses its first four characters and gets three dots,
    // which makes 39.
    const std::string forty = "C:\\" + std::string(33, 'x') + "\\END";  // 40 characters
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(ListEntryText(ListKind::History, 0, forty), "  ~1: ..." + forty.substr(4));
    const std::string longName(300, 'N');
    // A buffer entry has eight characters in front of the name, so with a name cut to 39 the entry
    // comes to 47 at most.
    EXPECT_LE(ListEntryText(ListKind::Buffers, 3, "C" + longName).size(), 47u);
    EXPECT_TRUE(ListNameCounts("C:\\A"));
    // The test is on the letters as written: the same path in small letters does not count.
    EXPECT_FALSE(ListNameCounts("c:\\a"));
    EXPECT_FALSE(ListNameCounts(""));
}

TEST(MenuStates, TileItemsReadRowsByColumns) {
    // The id is 2180 + 4 * (rows - 1) + (columns - 1). Two rows by three columns give 2180 + 4 + 2
    // = 2186, and four by four give 2195. Rows outside 1 to 4 give 0.
    EXPECT_EQ(TileItem(1, 1), 2180);
    EXPECT_EQ(TileItem(1, 2), 2181);
    EXPECT_EQ(TileItem(2, 3), 2186);
    EXPECT_EQ(TileItem(4, 4), 2195);
    EXPECT_EQ(TileItem(0, 2), 0);
    EXPECT_EQ(TileItem(5, 1), 0);
}

// An id without a row fails the test here. Without that check a mistyped id would read as off, and
// an EXPECT_FALSE on it would pass for nothing.
bool StateOf(const std::vector<MenuItemState>& rows, USHORT id) {
    bool found = false, on = false;
    for (const MenuItemState& r : rows)
        if (r.id == id) found = true, on = r.on;  // the last row of an id counts
    EXPECT_TRUE(found) << id;
    return on;
}

// The starting point of the rule tests: a shown, named text buffer in an ordinary editor window.
// The tests then change single facts, so a changed answer can be traced to them.
MenuFacts Shown() {
    MenuFacts f;
    f.editorSlot = true;
    f.shown = true;
    f.txt = true;
    f.named = true;
    f.n = 1;
    f.mn = 1;
    return f;
}

TEST(MenuStates, EnablesFollowTheBufferBlockAndWindows) {
    MenuFacts f = Shown();
    auto e = MenuEnables(f);
    EXPECT_TRUE(StateOf(e, 1400));
    EXPECT_FALSE(StateOf(e, 1412)) << "Cut needs a block";
    EXPECT_TRUE(StateOf(e, 1428)) << "Paragraph without a block";
    EXPECT_FALSE(StateOf(e, 1416)) << "Paste needs clipboard text";
    EXPECT_FALSE(StateOf(e, 1320)) << "Save needs a change";
    EXPECT_FALSE(StateOf(e, 2106)) << "arrangements need several edit windows allowed";
    EXPECT_FALSE(StateOf(e, 2014)) << "next main window needs two";
    EXPECT_TRUE(StateOf(e, 6201));

    // These facts stay set for the checks that follow, until `f` is made afresh.
    f.block = f.textBlock = true;
    f.clipboardText = true;
    f.mod = true;
    e = MenuEnables(f);
    EXPECT_TRUE(StateOf(e, 1412));
    EXPECT_TRUE(StateOf(e, 1418));
    EXPECT_TRUE(StateOf(e, 1416));
    EXPECT_FALSE(StateOf(e, 1428)) << "Paragraph is off while a block exists";
    EXPECT_TRUE(StateOf(e, 1320));
    EXPECT_FALSE(StateOf(e, 1402)) << "Undo needs records";
    f.undoRecords = true;
    EXPECT_TRUE(StateOf(MenuEnables(f), 1402));
    // Undo needs both facts. The records are still there, so it is the missing change that
    // switches the item off.
    f.mod = false;
    EXPECT_FALSE(StateOf(MenuEnables(f), 1402)) << "an unmodified buffer offers no undo even with records";

    // The block and the clipboard text are still set, so Cut and Paste items that go off now do so
    // for this fact and not for want of those.
    f.ro = true;
    e = MenuEnables(f);
    EXPECT_FALSE(StateOf(e, 1416)) << "no paste into a read-only buffer";
    EXPECT_FALSE(StateOf(e, 1418));
    EXPECT_TRUE(StateOf(e, 1414)) << "copying stays";
    EXPECT_FALSE(StateOf(e, 1900));

    // Made afresh, so that the block from above plays no part in the hex rules.
    f = Shown();
    f.hex = true;
    e = MenuEnables(f);
    EXPECT_FALSE(StateOf(e, 1426)) << "no formatting in hex";
    EXPECT_FALSE(StateOf(e, 1434));
    // Hex goes off again before the next fact is set; otherwise it could be the reason for the
    // answer.
    f.hex = false;
    f.ww = true;
    EXPECT_FALSE(StateOf(MenuEnables(f), 1606)) << "no read-only switch in window wrap";

    f = Shown();
    f.multi = true;
    f.n = 2;
    f.mn = 2;
    e = MenuEnables(f);
    EXPECT_TRUE(StateOf(e, 2106));
    EXPECT_TRUE(StateOf(e, 2110));
    EXPECT_TRUE(StateOf(e, 2014));
    EXPECT_TRUE(StateOf(e, 1326));
    // Several windows are not enough for this item; it also needs a changed buffer in the list of
    // main windows, which is set next.
    EXPECT_FALSE(StateOf(e, 2022)) << "Save All of the windows needs a modified one";
    f.mainListModified = true;
    EXPECT_TRUE(StateOf(MenuEnables(f), 2022));

    // No facts but the defaults, with the editor slot named as false.
    MenuFacts none;
    none.editorSlot = false;
    e = MenuEnables(none);
    EXPECT_FALSE(StateOf(e, 1302)) << "the Collector and the Clipboard view open no files";
    EXPECT_FALSE(StateOf(e, 1400));
}

TEST(MenuStates, ChecksFollowTheSettingsAndTheTileGrid) {
    MenuFacts f = Shown();
    // Two rows by three columns is item 2186, and its neighbour 2181 must stay unchecked.
    f.tileRows = 2;
    f.tileColumns = 3;
    f.ro = true;
    f.insert = true;
    auto c = MenuChecks(f);
    EXPECT_TRUE(StateOf(c, 2186));
    EXPECT_FALSE(StateOf(c, 2181));
    EXPECT_TRUE(StateOf(c, 1606));
    EXPECT_TRUE(StateOf(c, 1440));
    EXPECT_TRUE(StateOf(c, 1512)) << "Quote Block is always checked";
    f.hex = true;
    // Word wrap is switched on here, so the missing check can only come from hex.
    f.wordWrap = true;
    c = MenuChecks(f);
    EXPECT_TRUE(StateOf(c, 318));
    EXPECT_FALSE(StateOf(c, 1434)) << "no word wrap mark in hex";
    f.arranged[2] = true;  // cascaded
    EXPECT_FALSE(StateOf(MenuChecks(f), 2106)) << "one edit window allowed: no arrangement mark";
    // The arrangement was set all along; its check appears once several edit windows are allowed
    // and there are two.
    f.multi = true;
    f.n = 2;
    EXPECT_TRUE(StateOf(MenuChecks(f), 2106));
}

TEST(WindowCommands, HistoryStepsToTheNextEntryThatNamesAFile) {
    // Entries 0, 1, 2 and 18 get names. Entries 3 to 17 and entry 19 stay empty, which makes the
    // steps below skip gaps and wrap at both ends.
    FileHistory h;
    auto put = [&](int i, const char* name) { std::strcpy(h.entries[i], name); };
    EXPECT_EQ(HistoryPick(h, "", true), -1) << "an empty history opens nothing";
    EXPECT_EQ(HistoryPick(h, "", false), -1);
    put(0, "C:\\A");
    put(1, "C:\\B");
    put(2, "C:\\C");
    put(18, "C:\\S");
    EXPECT_EQ(HistoryPick(h, "", true), 18) << "without a buffer Up starts at 18";
    EXPECT_EQ(HistoryPick(h, "c:\\b", true), 0) << "names compare without case";
    EXPECT_EQ(HistoryPick(h, "C:\\A", true), 18) << "Up from entry 0 wraps to 19 and finds 18";
    EXPECT_EQ(HistoryPick(h, "C:\\B", false), 2);
    // Down from entry 2 passes the empty entries 3 to 17 and stops at 18.
    EXPECT_EQ(HistoryPick(h, "C:\\C", false), 18);
    // The next entry, 19, is empty, so the step goes round to 0.
    EXPECT_EQ(HistoryPick(h, "C:\\S", false), 0) << "Down after the last named entry opens entry 0";
    // A zero as first character makes an entry empty. Up still starts at 18 but now has to go on
    // down to 2.
    h.entries[18][0] = 0;
    EXPECT_EQ(HistoryPick(h, "", true), 2) << "the nearest lower entry that names a file";
    // A name that is not in the history has no place to step from; Down then starts at entry 0.
    EXPECT_EQ(HistoryStart(h, "C:\\X", false), 0);
}

// The session tests record what reaches the window command executor.
std::vector<LONG>& Recorded() {
    // One list for the whole program, because the recording function captures nothing. It outlives
    // a test, so RecordingExecutor empties it first.
    static std::vector<LONG> ids;
    return ids;
}

// While it lives, window commands are noted and not carried out: a recorded Close leaves the
// window open for the next command. The destructor takes the function out again, so that later
// tests run without the recorder.
struct RecordingExecutor {
    RecordingExecutor() {
        Recorded().clear();
        Executors().windowCommand = [](MainWindow*, LONG id) -> BOOL {
            Recorded().push_back(id);
            return TRUE;
        };
    }
    ~RecordingExecutor() { Executors().windowCommand = nullptr; }
};

// Sends the id as a choice from the menu bar of the first main window, which must exist, and
// returns after the messages have settled.
void Command(EditorSession& s, USHORT id) {
    s.pm.Run([&] { WinSendMsg(s.MainAt(0)->hWndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 1)); });
    WaitIdle();
}

TEST(MainCommands, StagesRouteMenuIdsToTheirExecutors) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    ASSERT_TRUE(s.MainAt(0));
    // Put in after the start, so that the list holds just what the commands below send.
    RecordingExecutor rec;
    // With the multiple mode off, item 2002 must be refused and leave nothing in the list.
    s.pm.Run([&] { s.MainAt(0)->MultiMode = 0; });
    const LONG insertBefore = EditOptionsAt(0).InsertMode;
    Command(s, 1440);  // stage 1: ToggleInsert through the text executor
    EXPECT_NE(EditOptionsAt(0).InsertMode, insertBefore);
    Command(s, 1440);
    EXPECT_EQ(EditOptionsAt(0).InsertMode, insertBefore);
    Command(s, 1323);  // stage 3: Close goes to 999
    Command(s, 1136);  // the "Activate Tarnwell" item is 942's
    Command(s, 1598);  // a remapped id: print of the block
    Command(s, 2002);  // a new edit window needs the multiple mode
    Command(s, 1306);
    // 1323 gave 999, 1136 gave 942, 1598 gave 1030 and 1306 gave 954. The two calls of 1440 went
    // to the text executor and are not in the list, nor is the refused 2002.
    EXPECT_EQ(Recorded(), (std::vector<LONG>{999, 942, 1030, 954}));
}

TEST(MainCommands, TheTileGridItemsSetRowsAndColumns) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    // The grid id read backwards: 2186 - 2180 is 6, one full row of four and two more, so two rows
    // and three columns. 2195 gives 15, so four and four.
    Command(s, 2186);
    EXPECT_EQ(quillpad::Settings().TileRows, 2);
    EXPECT_EQ(quillpad::Settings().TileColumns, 3);
    Command(s, 2195);
    EXPECT_EQ(quillpad::Settings().TileRows, 4);
    EXPECT_EQ(quillpad::Settings().TileColumns, 4);
}

TEST(MainCommands, NextMainWindowWithOneWindowSaysSo) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    Command(s, 2014);
    EXPECT_EQ(StatusText(0), "One Quillpad window.");
}

// Gives the whole text, with the tilde and whatever follows the tab. The buffer starts as zeros,
// so an item that yields no text gives an empty string.
std::string ItemText(HWND menu, USHORT id) {
    char text[140] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    return text;
}

bool Checked(HWND menu, USHORT id) {
    // TRUE in the first parameter makes the search go into the submenus as well; the items asked
    // for are not on the bar itself.
    return (SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED))) &
            MIA_CHECKED) != 0;
}

TEST(MenuBars, TheBarFollowsReadOnlyAndCarriesKeyTextsAndChecks) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    EXPECT_EQ(s.pm.Run([&] { return m->hMenuCurrent; }), m->hMenuEdit) << "a writable buffer shows the edit bar";
    Command(s, 1606);  // Read Only
    ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0)->ReadOnly == 1; }));
    EXPECT_EQ(s.pm.Run([&] { return m->hMenuCurrent; }), m->hMenuView);
    // The bar in use is a child of the frame and the other one is not, so a switch changes the
    // parent and not just the stored handle.
    EXPECT_EQ(s.pm.Run([&] { return WinQueryWindow(m->hMenuView, QW_PARENT); }), m->hWndFrame);
    EXPECT_NE(s.pm.Run([&] { return WinQueryWindow(m->hMenuEdit, QW_PARENT); }), m->hWndFrame);
    Command(s, 1606);
    ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0)->ReadOnly == 0; }));
    EXPECT_EQ(s.pm.Run([&] { return m->hMenuCurrent; }), m->hMenuEdit);

    s.pm.Run([&] {
        // The bar is prepared by a direct call and not by opening a menu, so the fields are set by
        // hand first.
        m->Active = 1;
        m->hMenuPrepared = 0;
        PrepareMenu(m, m->hMenuEdit);
    });
    const std::string copy = s.pm.Run([&] { return ItemText(m->hMenuEdit, 1414); });
    // The label, a tab, then the key text of the command: menu item 1414 is command 686.
    EXPECT_EQ(copy, "~Copy\t" + MenuKeyText(686));
    EXPECT_FALSE(MenuKeyText(686).empty()) << "the shipped key file binds Copy";
    // An item without a key still carries the tab, with nothing behind it.
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 1518); }), "~Quote Indent ( > )\t");
    EXPECT_TRUE(s.pm.Run([&] { return Checked(m->hMenuEdit, 1512); })) << "Quote Block is always checked";
    EXPECT_EQ(s.pm.Run([&] { return Checked(m->hMenuEdit, 1440); }), EditOptionsAt(0).InsertMode != 0);
    // The five bytes are those of "hello".
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 2160); }), "Buffered - 5 bytes");
}

TEST(MenuBars, ListsShowTheHistoryBuffersAndEditWindows) {
    EditorSession s;
    const std::string a = s.Write("a.txt", "hello");
    s.Start(a);
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    s.pm.Run([&] {
        m->Active = 1;
        // The lists are filled by direct calls. With one file open, that file is entry 0 of all
        // three, at items 1331, 2231 and 2261.
        FillHistoryMenu(m, m->hMenuEdit);
        FillBufferMenu(m, m->hMenuEdit);
        FillEditWindowMenu(m, m->hMenuEdit);
    });
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 1331); }), ListEntryText(ListKind::History, 0, a));
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 2231); }), ListEntryText(ListKind::Buffers, 0, a));
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 2261); }), ListEntryText(ListKind::EditWindows, 0, a));
    s.pm.Run([&] {
        s.Buffer(0, 0)->Modified = 1;
        // The entry's text is made when the list is filled, so a change of Modified shows only
        // after another fill.
        FillBufferMenu(m, m->hMenuEdit);
    });
    EXPECT_EQ(s.pm.Run([&] { return ItemText(m->hMenuEdit, 2231).substr(0, 2); }), " *");
    EXPECT_EQ(s.pm.Run([&] { return m->ListMenuState; }), 1);
    // Put back so that the session does not end with a changed buffer.
    s.pm.Run([&] { s.Buffer(0, 0)->Modified = 0; });
}

TEST(EditPopups, TheClickPlaceAndBufferChooseThePopup) {
    // The facts in `p` build up from step to step, and a check depends on what the steps before it
    // have set.
    std::string target;
    PopupPlace p;
    EXPECT_EQ(ChooseEditPopup(p, &target), kResPopupMain) << "no buffer: the main window's popup";
    p.hasBuffer = true;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2500u);
    p.readOnly = true;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2502u);
    p.inside = true;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2506u) << "Block View Options in view mode";
    // Now writable, but still inside the block: 2508 takes the place of 2506.
    p.readOnly = false;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2508u);
    // The slot is decided before the read-only state here, so the writable buffer still gets 2506.
    p.slot = kCollectorSlot;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2506u) << "the Collector's block is viewed even when editable";
    p.inside = false;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2510u);
    p.slot = kClipboardSlot;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2512u);

    p.slot = 0;
    // The go-to popup needs a click inside a block that lies within one line. The path loses the
    // byte behind the block, a blank, and then its last backslash.
    p.inside = p.oneLine = true;
    p.blockText = "C:\\TEMP\\ ";  // the bytes of the block and the one after it
    p.blockBytes = LONG(p.blockText.size());
    EXPECT_EQ(ChooseEditPopup(p, &target), 2518u);
    EXPECT_EQ(target, "C:\\TEMP") << "the trailing backslash goes";
    p.blockText = "readme.txt ";
    // Emptied so that no target of the case before is left over.
    target.clear();
    EXPECT_EQ(ChooseEditPopup(p, &target), 2508u) << "a plain file name offers no GoTo";
    p.blockText = "www.example.org/a ";
    EXPECT_EQ(ChooseEditPopup(p, &target), 2518u);
    EXPECT_EQ(target, "www.example.org/a");
    // Only the byte count differs from the case before, so the limit alone turns 2518 back into
    // 2508.
    p.blockBytes = 260;
    EXPECT_EQ(ChooseEditPopup(p, &target), 2508u) << "260 bytes and more never offer GoTo";
    EXPECT_EQ(GoToTextOf("C:\\a\tb\\ "), "") << "control characters never go anywhere";
    // The byte behind the block goes, but a final dot is kept.
    EXPECT_EQ(GoToTextOf("x/. "), "x/.");
}

// Reads in binary mode, so line ends come back as they stand on the disk. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The go-to target reaches the browser as one argument; one that starts
// with '-' (an option to the browser) never reaches it.
TEST(WindowCommands, GoToHandsAnAddressToTheBrowserAsOneArgument) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    const std::string log = s.dir + "/browser.log", script = s.dir + "/browser.sh";
    // The script writes each argument in brackets on a line of its own, so a target that was split
    // at its blank would show as several lines.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> " << log << "; done\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The script takes the browser's place through this variable.
    setenv("BROWSER", script.c_str(), 1);
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    s.pm.Run([&] {
        GoToTarget() = "-evil.org/x";
        DoWindowCommand(m, 1040);
        // The blank and the semicolon would mean something to a shell: it would split the text and
        // create a file x. The log and the missing file show that neither happened.
        GoToTarget() = "www.example.org/a b;touch x";
        DoWindowCommand(m, 1040);
    });
    // The browser runs on its own, so the log may appear late; a finished line is awaited and not
    // just the file.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(log) && ReadAll(log).find('\n') != std::string::npos; }));
    EXPECT_EQ(ReadAll(log), "[www.example.org/a b;touch x]\n");
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/x"));
    // The variable and the target outlive the session, so both are cleared for the tests that
    // follow.
    unsetenv("BROWSER");
    s.pm.Run([&] { GoToTarget().clear(); });
}

// Delete of the buffer's file: asked first with ConfirmDelete, kept when
// the user says No or keeps the changed buffer, reported when it fails.
TEST(BufferCommands, DeleteAsksClosesAndDeletesOrKeepsTheFile) {
    EditorSession s;
    const std::string path = s.dir + "/a.txt";
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    std::vector<ULONG> answers;
    std::vector<std::string> captions;
    // Answers the boxes in the order of the list and notes their captions. Once the list is empty
    // the answer is Cancel, so a box that was not expected is turned down and still noted.
    BoxHook() = [&](const std::string& caption, const std::string&, ULONG) {
        captions.push_back(caption);
        if (answers.empty()) return ULONG(MBID_CANCEL);
        ULONG a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    answers = {MBID_NO};
    s.pm.Run([&] { DoWindowCommand(m, 1028); });
    WaitIdle();
    EXPECT_TRUE(std::filesystem::exists(path)) << "No keeps the file";
    EXPECT_TRUE(s.Buffer(0, 0));
    ASSERT_EQ(captions, std::vector<std::string>{"File delete query"});

    // A changed buffer whose save question is cancelled stays, and so does its file.
    s.pm.Run([&] { s.Buffer(0, 0)->Modified = 1; });
    // Yes to the deletion, then Cancel to the question about saving. The file may go only after
    // the buffer has closed.
    answers = {MBID_YES, MBID_CANCEL};
    s.pm.Run([&] { DoWindowCommand(m, 1028); });
    WaitIdle();
    EXPECT_TRUE(std::filesystem::exists(path)) << "the cancelled close stops the deletion";
    EXPECT_TRUE(s.Buffer(0, 0));
    s.pm.Run([&] { s.Buffer(0, 0)->Modified = 0; });

    // The buffer counts as unchanged again, so one answer is enough.
    answers = {MBID_YES};
    s.pm.Run([&] { DoWindowCommand(m, 1028); });
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(path); }));
    EXPECT_FALSE(s.pm.Run([&] { return EditWindowAt(s.MainAt(0), 0) != nullptr; })) << "the edit window closed";

    // A file that is gone by then: the error says so.
    s.Start(s.Write("b.txt", "bye"));
    MainWindow* m2 = s.MainAt(0);
    // The main window was started anew, so its pointer and the buffer's index are fetched again.
    ASSERT_TRUE(m2 && s.Buffer(0, m2->EBuf));
    // Removed behind the editor's back, after it has loaded the text.
    std::filesystem::remove(s.dir + "/b.txt");
    // Counting starts here: the question and the error must make exactly two boxes.
    captions.clear();
    answers = {MBID_YES, MBID_OK};
    s.pm.Run([&] { DoWindowCommand(m2, 1028); });
    WaitIdle();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1], "File delete error");
    // The function refers to this test's local lists, so it must be taken out before they go.
    BoxHook() = nullptr;
}

// Save All leaves a buffer that a worker is changing and says so.
TEST(MainCommands, SaveAllSkipsABusyBuffer) {
    EditorSession s;
    const std::string path = s.dir + "/a.txt";
    s.Start(s.Write("a.txt", "hello"));
    s.Focus(0, 0);
    // Typed at the start of the text, so the saved file has to read "xhello".
    os2::pmtest::TypeText("x");
    ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0)->Modified == 1; }));
    // Stands for a worker at work on the buffer, without a real thread.
    s.pm.Run([&] { s.Buffer(0, 0)->Wrapping = 1; });
    Command(s, 1322);
    EXPECT_EQ(ReadAll(path), "hello") << "a busy buffer is not written";
    EXPECT_NE(StatusText(0).find("busy"), std::string::npos) << StatusText(0);
    s.pm.Run([&] { s.Buffer(0, 0)->Wrapping = 0; });
    // The same command again. It can write the buffer now because the skipped save left it marked
    // as changed.
    Command(s, 1322);
    EXPECT_EQ(ReadAll(path), "xhello");
    EXPECT_EQ(s.Buffer(0, 0)->Modified, 0);
}

// Switching the multiple mode closes the edit windows and opens the file
// again; a close the user cancels leaves the mode as it was.
TEST(WindowCommands, MultipleModeSwitchReopensTheFileOrStaysOnCancel) {
    EditorSession s;
    s.Start(s.Write("a.txt", "hello"));
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    // The test compares with the values found here and does not assume which mode the editor
    // starts in.
    const LONG mode = m->MultiMode, setting = quillpad::Settings().MultiWnd;
    // The changed buffer brings up the save question, and its prepared answer is Cancel.
    s.pm.Run([&] { s.Buffer(0, m->EBuf)->Modified = 1; });
    s.answer = MBID_CANCEL;
    EXPECT_FALSE(s.pm.Run([&] { return DoWindowCommand(m, 960); }));
    EXPECT_EQ(m->MultiMode, mode) << "a cancelled close switches the mode back";
    EXPECT_EQ(quillpad::Settings().MultiWnd, setting);
    EXPECT_EQ(m->EWndCount, 1);
    // With nothing to save the windows close without a question and the switch goes through.
    s.pm.Run([&] { s.Buffer(0, m->EBuf)->Modified = 0; });
    EXPECT_TRUE(s.pm.Run([&] { return DoWindowCommand(m, 960); }));
    WaitIdle();
    EXPECT_NE(m->MultiMode, mode);
    ASSERT_EQ(m->EWndCount, 1) << "the file is open again";
    EXPECT_EQ(s.Text(0, m->EBuf), "hello");
    // A further switch brings back the mode found at the start.
    s.pm.Run([&] { DoWindowCommand(m, 960); });
    WaitIdle();
    EXPECT_EQ(m->MultiMode, mode);
}

// Browsing the file manager's list: each Down key moves its container's
// cursor and the editor opens the record under it, until the list ends.
TEST(WindowCommands, BrowsingOpensTheNextRecordsUntilTheLastFile) {
    EditorSession s;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back(s.Write("f" + std::to_string(100 + i) + ".txt", "file " + std::to_string(i)));
    s.Start(names[0]);
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    HWND frame = 0, files = 0;
    // A frame with a container in it plays the file manager. It is made on the editor's window
    // thread, which also sends it the messages later.
    s.pm.Run([&] {
        ULONG fl = FCF_TITLEBAR;
        HWND client = 0;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Files", 0, 0, 0, &client);
        files = WinCreateWindow(frame, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_MINIRECORDCORE | CCS_SINGLESEL, 0, 0,
                                200, 200, frame, HWND_TOP, 300, nullptr, nullptr);
        // CM_ALLOCRECORD wants the bytes beyond MINIRECORDCORE, not the whole size. For a count of
        // 20 it returns a chain of 20 records, linked through preccNextRecord.
        const ULONG extra = sizeof(FileRecord) - sizeof(MINIRECORDCORE);
        auto* first = static_cast<FileRecord*>(
            PVOIDFROMMR(WinSendMsg(files, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(USHORT(names.size())))));
        FileRecord* rec = first;
        for (const std::string& n : names) {
            std::snprintf(rec->szName, sizeof rec->szName, "%s", n.c_str());
            // Both pointers lead into the record's own name field, so they hold as long as the
            // record does.
            rec->pszName = rec->szName;
            rec->core.pszIcon = rec->szName;
            rec = reinterpret_cast<FileRecord*>(rec->core.preccNextRecord);
        }
        // Puts the whole chain in at the end in one call; the count must match the number of
        // records allocated.
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, ULONG(names.size())};
        WinSendMsg(files, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
        // The cursor starts on the file the editor has open, so the first step leads to names[1].
        WinSendMsg(files, CM_SETRECORDEMPHASIS, MPFROMP(first), MPFROM2SHORT(TRUE, CRA_CURSORED));
        SetCurFileWnd(files);
    });
    for (size_t i = 1; i < names.size(); ++i) {
        s.pm.Run([&] { DoWindowCommand(m, 988); });  // NextFileDown
        // The name alone is not enough: the next step must not come while the file is still
        // loading.
        ASSERT_TRUE(WaitUntil([&] {
            return s.pm.Run([&] {
                EditBuffer* b = BufferAt(m, m->EBuf);
                return b && std::string(b->FileName) == names[i] && !b->LoadingFile.load();
            });
        })) << i;
    }
    // The cursor is on the last record, so this step has nowhere to go and says so.
    s.pm.Run([&] { DoWindowCommand(m, 988); });
    EXPECT_EQ(StatusText(0), "Last file");
    s.pm.Run([&] { DoWindowCommand(m, 996); });  // EndFile: the cursor stays on the last record
    EXPECT_EQ(StatusText(0), "Last file");
    s.pm.Run([&] { DoWindowCommand(m, 994); });  // TopFile moves the file manager's cursor back
    EXPECT_EQ(s.pm.Run([&] {
        auto* rec = static_cast<FileRecord*>(PVOIDFROMMR(
            WinSendMsg(files, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))));
        return rec ? std::string(rec->szName) : std::string();
    }), names[0]);
    s.pm.Run([&] {
        // The editor lets go of the container before the window is destroyed, so that it keeps no
        // dead handle.
        SetCurFileWnd(0);
        WinDestroyWindow(frame);
    });
}

MRESULT EXPENTRY PaneProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// One pane of the file manager: a window whose word 0 is its DirWndData,
// with a file container of one record and a status text.
struct Pane {
    // The window stores a plain pointer to this data, so the window has to be destroyed before the
    // Pane goes.
    std::unique_ptr<DirWndData> data = std::make_unique<DirWndData>();
    HWND window = 0;
    void Make(const std::string& folder, const std::string& file) {
        // Eight extra bytes hold the pointer that is stored at word 0.
        WinRegisterClass(0, "QpTestPane", PaneProc, 0, 8);
        window = WinCreateWindow(HWND_DESKTOP, "QpTestPane", "", 0, 0, 0, 100, 100, 0, HWND_TOP, 0, nullptr, nullptr);
        WinSetWindowPtr(window, 0, data.get());
        data->hwndFiles = WinCreateWindow(window, WC_CONTAINER, nullptr, CCS_MINIRECORDCORE, 0, 0, 50, 50, window,
                                          HWND_TOP, 300, nullptr, nullptr);
        data->hwndStatus = WinCreateWindow(window, WC_STATIC, "", 0, 0, 0, 50, 10, window, HWND_TOP, 301, nullptr, nullptr);
        std::snprintf(data->szCurPath, sizeof data->szCurPath, "%s", folder.c_str());
        auto* rec = static_cast<FileRecord*>(PVOIDFROMMR(WinSendMsg(
            data->hwndFiles, CM_ALLOCRECORD, MPFROMLONG(sizeof(FileRecord) - sizeof(MINIRECORDCORE)), MPFROMSHORT(1))));
        std::snprintf(rec->szName, sizeof rec->szName, "%s", file.c_str());
        // Points behind the last backslash of the full path, so the record is found as "same.txt".
        // For a name without a backslash, rfind gives npos, and adding 1 makes it 0: the whole
        // name.
        rec->pszName = rec->szName + file.rfind('\\') + 1;
        rec->core.pszIcon = rec->pszName;  // what the container's search reads
        rec->cbFile = 5;
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 1};
        WinSendMsg(data->hwndFiles, CM_INSERTRECORD, MPFROMP(rec), MPFROMP(&ri));
        // The totals agree with the one record of five bytes, so they must fall to zero when it is
        // taken out.
        data->ulFiles = 1;
        data->ulBytes = 5;
    }
    // On the window thread that made it.
    void Destroy() {
        // The handle is cleared afterwards, so a second call does nothing.
        if (window) WinDestroyWindow(window);
        window = 0;
    }
};

// A deleted file leaves the pane that shows its folder; the other pane's
// file of the same name in another folder keeps its record.
TEST(BufferCommands, DeleteTakesTheRecordOnlyFromThePaneOfItsFolder) {
    EditorSession s;
    std::filesystem::create_directories(s.dir + "/a");
    std::filesystem::create_directories(s.dir + "/b");
    // The same name in both folders: a search by name alone would take out the wrong record too.
    const std::string a = s.Write("a/same.txt", "hello"), b = s.Write("b/same.txt", "other");
    s.Start(a);
    MainWindow* m = s.MainAt(0);
    ASSERT_TRUE(m);
    Pane left, right;
    s.pm.Run([&] {
        left.Make(s.Drive("a"), a);
        right.Make(s.Drive("b"), b);
        // The left pane knows the right one as its partner, so the editor can reach both from the
        // container it is given next.
        left.data->refOther = TwBlockRef(right.data.get());
        SetCurFileWnd(left.data->hwndFiles);
    });
    s.answer = MBID_YES;
    s.pm.Run([&] { DoWindowCommand(m, 1028); });
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(s.dir + "/a/same.txt"); }));
    EXPECT_TRUE(std::filesystem::exists(s.dir + "/b/same.txt"));
    s.pm.Run([&] {
        EXPECT_EQ(GetRecord(left.data->hwndFiles, "same.txt"), nullptr) << "the record of the deleted file goes";
        EXPECT_NE(GetRecord(right.data->hwndFiles, "same.txt"), nullptr) << "the other folder's file stays listed";
        EXPECT_EQ(left.data->ulFiles, 0u);
        EXPECT_EQ(right.data->ulFiles, 1u);
        // The status text must have been written anew; the record and the count alone would not
        // show that.
        char text[128] = {};
        WinQueryWindowText(left.data->hwndStatus, sizeof text, text);
        EXPECT_EQ(std::string(text).substr(0, 8), "0 files ") << text;
        // Taken back before the windows are destroyed.
        SetCurFileWnd(0);
    });
    // On the window thread that made them, and before `left` and `right` free the data their
    // windows point to.
    s.pm.Run([&] {
        left.Destroy();
        right.Destroy();
    });
}

}  // namespace
