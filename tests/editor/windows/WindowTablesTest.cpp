// Tables of the window side's rules on plain objects: titles, shortened
// paths, the empty window's text, the frame's control positions, the
// scroll bars' scaling, the cursor's place and the layout's divisions.
#include <gtest/gtest.h>
#include <string>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/engine/TextStore.h"

namespace {

using quillpad::Settings;

// A main window in a slot with edit windows and buffers, no PM windows.
struct Fixture {
    Main main;
    MainWindowObject m;
    EditWindowObject w[3];
    TextView v[3];
    EditCursor c[3];
    EditBuffer b[5];
    HexView hex;
    LONG slot;

    explicit Fixture(LONG s = 0) : slot(s) {
        // The globals point into this object, so a Fixture has to outlive each call made on its
        // slot, and the destructor takes the pointers out again. A second Fixture alive at the
        // same time replaces the main object.
        SetMainObject(&main);
        main.MWndCount = 1;
        m.MainWnd = slot;
        MainWnds[slot] = &m;
        MainWndAllocated[slot] = 1;
        // Settings are global and outlive a test, so each Fixture sets them afresh. Without this
        // the margin of 100000 or the code page 437 that tests below set would leak into the next
        // one.
        Settings().LeftMargin = 8;
        Settings().MaxLineLen = 4096;
        Settings().CodePage = 850;
        for (LONG i = 0; i < 3; ++i) {
            w[i].MainWnd = v[i].MainWnd = c[i].mWnd = slot;
            w[i].EWnd = v[i].EWnd = c[i].eWnd = i;
            m.EditWnds[i] = &w[i];
            m.TextViews[i] = &v[i];
            m.EditCursors[i] = &c[i];
            // The numbers divide evenly: with the margin of 8, a client area of 808 by 400 gives
            // (808 - 8) / 8 = 100 columns and 400 / 16 = 25 rows.
            v[i].CellCx = 8;
            v[i].CellCy = 16;
            v[i].FontOk = 1;
            v[i].CodePage = 850;
            w[i].ClientCx = 808;
            w[i].ClientCy = 400;
            ResetEditCursor(&c[i]);
        }
        for (LONG i = 0; i < 5; ++i) {
            b[i].mWnd = slot;
            ResetBufferText(&b[i]);
        }
    }
    ~Fixture() {
        for (EditBuffer& buf : b) FreeBufferText(&buf);
        MainWnds[slot] = nullptr;
        MainWndAllocated[slot] = 0;
        SetMainObject(nullptr);
    }
    // Call this once per window index, since the window count grows on each call. Several windows
    // may share a buffer, and a negative buffer index leaves the window without one.
    void Window(LONG e, LONG buf) {
        m.EWndAllocated[e] = 1;
        ++m.EWndCount;
        w[e].EBuf = c[e].eBuf = buf;
        if (buf >= 0) Buffer(buf);
    }
    void Buffer(LONG i) {
        // Asking twice for the same buffer counts it once, which lets Window() and a test's own
        // loop both name buffer 0.
        if (m.BufAllocated[i]) return;
        m.EditBuffers[i] = &b[i];
        m.BufAllocated[i] = 1;
        ++m.BufCount;
    }
    void Name(LONG i, const char* name) { std::snprintf(b[i].FileName, sizeof b[i].FileName, "%s", name); }
};

TEST(WindowTables, ShortenedPathsKeepTheDriveAndTheTail) {
    std::string path = "C:\\" + std::string(57, 'a');
    ASSERT_EQ(path.size(), 60u);
    std::string shortened = ShortenPath(path.c_str(), 48);
    // The drive and the three dots take 6 of the 48 characters, which leaves 42 for the tail. Of
    // the 60 characters the tail therefore starts at 60 - 42 = 18.
    EXPECT_EQ(shortened.size(), 48u);
    EXPECT_EQ(shortened.substr(0, 6), "C:\\...");
    EXPECT_EQ(shortened.substr(6), path.substr(60 - 42));
    EXPECT_STREQ(ShortenPath("C:\\short.txt", 48), "C:\\short.txt");
}

TEST(WindowTables, MainWindowTitlesByModeAndCount) {
    struct Case {
        // Numbers in titles are one above the slot, so slot 2 shows as [3]. In single mode the
        // bracket holds that number. In multi mode the number appears only beside a second main
        // window, and windows:buffers only when either count is above one. Slots 10 and 11 have
        // names of their own, and closing replaces the file name.
        LONG slot, multi, windows, buffers, mains, persistent, readOnly, closing;
        const char* expected;
    } cases[] = {
        {0, 0, 0, 0, 1, 0, 0, 0, "Quillpad [-] [-] - Untitled"},
        {0, 0, 1, 1, 1, 0, 0, 0, "Quillpad [1] - C:\\A.TXT"},
        {2, 0, 1, 1, 1, 0, 1, 0, "Quillread [3] - C:\\A.TXT"},
        {0, 0, 1, 1, 1, 1, 0, 0, "Quillpad [1P] - C:\\A.TXT"},
        {0, 1, 2, 3, 1, 0, 0, 0, "Quillpad [2:3] - C:\\A.TXT"},
        {0, 1, 2, 3, 2, 0, 0, 0, "Quillpad [1] [2:3] - C:\\A.TXT"},
        {0, 1, 1, 1, 1, 0, 0, 0, "Quillpad - C:\\A.TXT"},
        {0, 1, 1, 1, 2, 0, 0, 0, "Quillpad [1] - C:\\A.TXT"},
        {0, 1, 1, 2, 1, 0, 0, 0, "Quillpad [1:2] - C:\\A.TXT"},
        {0, 1, 0, 0, 1, 0, 0, 0, "Quillpad"},
        {0, 1, 1, 1, 1, 0, 0, 1, "Closing Quillpad [1] ..."},
        {10, 1, 1, 1, 1, 0, 0, 0, "Collector"},
        {10, 1, 1, 1, 2, 0, 0, 0, "Collector - Quillpad [1]"},
        {11, 1, 1, 1, 1, 0, 0, 0, "Clipboard Text"},
    };
    for (const Case& k : cases) {
        Fixture f(k.slot);
        f.main.MWndCount = k.mains;
        f.main.AMwnd = 0;
        f.m.MultiMode = k.multi;
        f.m.PersistentMWnd = k.persistent;
        f.m.Closing = k.closing;
        f.m.ClosingEWnd = 0;
        for (LONG e = 0; e < k.windows; ++e) f.Window(e, 0);
        // Window() has already allocated buffer 0 where there are windows, so this loop adds just
        // the rest: 2 windows and 3 buffers end with a buffer count of 3.
        for (LONG b = 0; b < k.buffers; ++b) f.Buffer(b);
        f.m.EWndCount = k.windows;
        f.m.BufCount = k.buffers;
        f.m.EBuf = k.buffers ? 0 : kNoIndex;
        f.Name(0, "C:\\A.TXT");
        f.b[0].ReadOnly = k.readOnly;
        EXPECT_EQ(MainWindowTitle(&f.m, nullptr, nullptr), k.expected) << k.expected;
    }
}

TEST(WindowTables, EditWindowTitlesByModeSlotAndCodePage) {
    Fixture f(1);
    f.main.MWndCount = 2;
    // Window 2 and buffer 4 are counted from zero and show as [3:5], just as slot 1 shows as [2].
    f.Window(2, 4);
    f.Name(4, "C:\\TEXT\\A.TXT");
    f.w[2].Detached = 1;
    EXPECT_EQ(EditWindowTitle(1, 2, 4, nullptr), "Edit [2] [3:5] - C:\\TEXT\\A.TXT");
    f.w[2].Persistent = f.w[2].SyncScroll = 1;
    EXPECT_EQ(EditWindowTitle(1, 2, 4, nullptr), "Edit [2] [3PS:5] - C:\\TEXT\\A.TXT");
    // Two things change before the next title: clearing Detached drops the main window's number,
    // and a read-only buffer turns Edit into View.
    f.w[2].Detached = 0;
    f.b[4].ReadOnly = 1;
    EXPECT_EQ(EditWindowTitle(1, 2, 4, nullptr), "View [3PS:5] - C:\\TEXT\\A.TXT");
    // The buffer and its view keep code page 850. The title names it only now that the setting
    // differs.
    Settings().CodePage = 437;
    EXPECT_EQ(EditWindowTitle(1, 2, 4, nullptr), "View [3PS:5] - C:\\TEXT\\A.TXT  [CodePage: 850]");
    EXPECT_EQ(EditWindowTitle(1, 1, 4, nullptr), "") << "no title for an edit window that is not there";

    // From here the main object is that of clip, so f is not used again. Being declared later,
    // clip is also destroyed first.
    Fixture clip(kClipboardSlot);
    clip.Window(0, 0);
    EXPECT_EQ(EditWindowTitle(kClipboardSlot, 0, 0, nullptr), "Clipboard Text");
}

TEST(WindowTables, TheEmptyWindowCountsItsBuffers) {
    EXPECT_EQ(EmptyMainLines(0)[1], "There are no open edit buffers.");
    EXPECT_EQ(EmptyMainLines(1)[1], "There is 1 open edit buffer.");
    EXPECT_EQ(EmptyMainLines(3)[1], "There are 3 open edit buffers.");
    EXPECT_EQ(EmptyMainLines(0)[0], "Context menu is available.");
}

TEST(WindowTables, ToolbarAndStatusLineTakeTheirPlacesInTheFrame) {
    // Both places of the status line are run: 0 puts it under the toolbar, 1 at the bottom of the
    // frame with the client area raised by 28.
    for (LONG bottom = 0; bottom <= 1; ++bottom) {
        Fixture f(0);
        f.m.hWndClient = 10;
        f.m.hWndTool = 11;
        f.m.hWndStatus = 12;
        f.m.hMenuCurrent = 13;
        f.m.ToolHeight = 37;
        f.m.StatusHeight = 28;
        f.m.StatusBottom = bottom;
        f.m.cyTitleBar = 20;
        f.m.cySizeBorder = 4;
        f.m.MenuHeight = 0;
        // Four entries go in and six come out, because the toolbar and the status line are
        // inserted before the client. The array needs room for them.
        SWP swps[6] = {};
        // The fields run flags, height, width, y, x, window behind, window. PM counts y upward
        // from the bottom, so the client's place reaches from 4 to 454 and the toolbar starts at
        // 454 - 37 = 417.
        swps[0] = SWP{SWP_SIZE | SWP_MOVE, 20, 592, 476, 4, 0, 99, 0, 0};   // title bar
        swps[1] = SWP{SWP_SIZE | SWP_MOVE, 22, 592, 454, 4, 0, 13, 0, 0};   // menu
        swps[2] = SWP{SWP_SIZE | SWP_MOVE, 450, 592, 4, 4, 0, 10, 0, 0};    // client
        swps[3] = SWP{SWP_SIZE | SWP_MOVE, 10, 10, 0, 0, 0, 98, 0, 0};      // another control
        ASSERT_EQ(FormatMainFrameControls(&f.m, swps, 4), 6);
        EXPECT_EQ(swps[2].hwnd, 11u);
        EXPECT_EQ(swps[2].y, 4 + 450 - 37) << "the toolbar tops the client's place";
        EXPECT_EQ(swps[2].cy, 37);
        EXPECT_EQ(swps[3].hwnd, 12u);
        EXPECT_EQ(swps[3].y, bottom ? 4 : 4 + 450 - 37 - 28);
        EXPECT_EQ(swps[4].hwnd, 10u);
        // Wherever the status line stands, the client loses the same height: 450 - 37 - 28 = 385.
        EXPECT_EQ(swps[4].cy, 450 - 37 - 28);
        EXPECT_EQ(swps[4].y, bottom ? 4 + 28 : 4);
        EXPECT_EQ(swps[5].hwnd, 98u) << "later controls keep their entries";
        EXPECT_EQ(f.m.ClientRect[2], 592);
        EXPECT_EQ(f.m.ClientRect[3], 450 - 37 - 28);
        EXPECT_EQ(f.m.MenuHeight, 22) << "the menu's height is taken from the frame";
        // The last 8 is the sizing border of 4 counted twice, for top and bottom.
        EXPECT_EQ(f.m.BarHeight, 20 + 22 + 37 + 28 + 8);
    }
}

// Gives a text of n lines from n - 1 line ends, the last line being empty: 10 lines are 9 times
// two bytes.
std::string Lines(LONG n) {
    std::string text;
    text.reserve(size_t(n) * 2);
    for (LONG i = 1; i < n; ++i) text += "x\n";
    return text;
}

TEST(WindowTables, LongTextsAreScaledOntoTheScrollRange) {
    struct Case {
        LONG lines;
        LONG range;
        bool scaled;
    } cases[] = {{32766, 32766 - 25 + 1, false}, {32767, 32767, true}, {100000, 32767, true}, {10, 1, false}};
    for (const Case& k : cases) {
        Fixture f(0);
        f.Window(0, 0);
        f.v[0].Rows = 25;
        std::string text = Lines(k.lines);
        ASSERT_TRUE(FillBufferText(&f.b[0], text.data(), LONG(text.size())));
        ASSERT_EQ(f.b[0].Lines, k.lines);
        SetScrollRanges(&f.w[0]);
        EXPECT_EQ(f.w[0].VRange, k.range) << k.lines;
        EXPECT_DOUBLE_EQ(double(f.w[0].ScrollScale), k.scaled ? k.lines / 32767.0 : 1.0) << k.lines;
    }
    // Dragging the slider to the middle of 100000 lines.
    Fixture f(0);
    f.Window(0, 0);
    f.v[0].Rows = 25;
    std::string text = Lines(100000);
    ASSERT_TRUE(FillBufferText(&f.b[0], text.data(), LONG(text.size())));
    AllocLineTags(&f.b[0]);
    SetScrollRanges(&f.w[0]);
    EXPECT_DOUBLE_EQ(double(f.w[0].ScrollScale), 100000.0 / 32767.0);
    // The slider position travels in the low half of the parameter and the command in the high
    // half. 16384 * 100000 / 32767 is about 50001.5, and the top line is expected at its whole
    // part.
    OnEditVScroll(&f.w[0], 0, MPVOID, MPFROM2SHORT(16384, SB_SLIDERTRACK));
    EXPECT_EQ(f.c[0].TopLine, 50001);
}

TEST(WindowTables, AShortTextOfOneRowNeverDividesByZero) {
    Fixture f(0);
    f.Window(0, 0);
    f.v[0].Rows = 40;
    std::string text(10, 'z');
    ASSERT_TRUE(FillBufferText(&f.b[0], text.data(), LONG(text.size())));
    // The range is forced to zero, the value that a division by it could not stand.
    f.w[0].VRange = 0;
    EXPECT_EQ(ScaledScrollPos(&f.w[0]), 0) << "shorter than 16 bytes";
    // Twelve lines make 22 bytes, past the short case above, yet still fewer lines than the 40
    // rows.
    std::string some = Lines(12);
    ASSERT_TRUE(FillBufferText(&f.b[0], some.data(), LONG(some.size())));
    f.c[0].TopLine = 3;
    f.w[0].VRange = 0;
    LONG pos = ScaledScrollPos(&f.w[0]);
    EXPECT_GT(f.w[0].ScrollScale, 0.0L);
    EXPECT_GE(pos, 0);
}

TEST(WindowTables, TheCursorStandsOnItsCell) {
    Fixture f(0);
    f.Window(0, 0);
    std::string text(0x40, 'h');
    ASSERT_TRUE(FillBufferText(&f.b[0], text.data(), LONG(text.size())));
    f.m.HexViews[0] = &f.hex;
    f.c[0].Hexedit = 1;
    f.hex.TopOffset = 0x20;
    POINTL at{};
    struct Case {
        LONG offset, pane, nibble, column, row;
    } cases[] = {{0x25, 1, 1, 27, 1}, {0x2F, 0, 0, 77, 1}, {0x20, 1, 0, 11, 1}, {0x31, 0, 0, 63, 2}};
    for (const Case& k : cases) {
        f.c[0].CursorOffset = k.offset;
        f.hex.Pane = SHORT(k.pane);
        f.hex.Nibble = SHORT(k.nibble);
        ASSERT_TRUE(CursorPoint(&f.w[0], &at));
        EXPECT_EQ(at.x, k.column * 8 + 8) << k.offset;
        // The y position is the lower edge of the row, measured up from the bottom of a client
        // area 400 high.
        EXPECT_EQ(at.y, 400 - k.row * 16) << k.offset;
    }
    f.c[0].Hexedit = 0;
    f.c[0].CursorColumn = 3;
    f.c[0].CursorLine = 2;
    f.c[0].TopLine = 1;
    ASSERT_TRUE(CursorPoint(&f.w[0], &at));
    EXPECT_EQ(at.x, 8 + 2 * 8);
    EXPECT_EQ(at.y, 400 - 2 * 16);
    f.c[0].HScroll = 5;
    EXPECT_FALSE(CursorPoint(&f.w[0], &at)) << "left of the text area: not placed";
}

TEST(WindowTables, LayoutKeepsAtLeastOneRowAndColumn) {
    struct Case {
        LONG margin, cx, cy, rows, cols;
    } cases[] = {{8, 808, 400, 25, 100}, {100000, 808, 400, 25, 1}, {8, 20, 15, 1, 1}};
    for (const Case& k : cases) {
        Fixture f(0);
        // This has to follow the Fixture, whose constructor sets the margin back to 8.
        Settings().LeftMargin = k.margin;
        f.Window(0, 0);
        f.w[0].ClientCx = k.cx;
        f.w[0].ClientCy = k.cy;
        LayoutEditWindow(&f.w[0]);
        EXPECT_EQ(f.v[0].Rows, k.rows) << k.margin;
        EXPECT_EQ(f.v[0].Cols, k.cols) << k.margin;
    }
}

}  // namespace
