// Painted views on the headless desktop: a client window whose WM_PAINT
// draws its view's rows as the edit window does, repainted from worker
// threads, scrolled by moving pixels, with drawing switched off and on.
#include <atomic>
#include <thread>
#include "editor/windows/EditorFonts.h"
#include "editor/engine/LineScan.h"
#include "tests/editor/windows/PaintWorld.h"
#include "editor/windows/Painting.h"
#include "os2/pm/testkit/PmTestKit.h"

namespace {

using os2::pmtest::WindowPixel;
constexpr ULONG kWhite = 0xFFFFFF, kDarkCyan = 0x008080, kPaleGray = 0xCCCCCC, kDarkGray = 0x808080, kBlack = 0;

// Runs on the thread that created the window. WinBeginPaint and WinEndPaint enclose the drawing
// even when there is nothing to draw; without them the window would stay invalid and WM_PAINT
// would come again and again.
MRESULT EXPENTRY EditClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    // The pointer is null until the creator has set it, and stays null for windows that get no
    // view, such as the cover in the two-thread test. Those are validated but left undrawn.
    if (auto* view = static_cast<TextView*>(WinQueryWindowPtr(hwnd, QWL_USER))) {
        MainWindow* main = MainWindowAt(view->MainWnd);
        EditCursor* cur = main ? main->EditCursors[view->EWnd] : nullptr;
        if (cur && SelectEditorFont(view, hps)) {
            // A hex view keeps its own top offset, since its rows don't begin where text lines do.
            // Taking the cursor's value would start the hex rows at the wrong byte.
            LONG top = cur->Hexedit ? main->HexViews[view->EWnd]->TopOffset : cur->TopOffset;
            DrawTextScreen(view, hps, top, 1, view->Rows + kExtraRows);
        }
    }
    WinEndPaint(hps);
    return nullptr;
}

// A world whose edit window is a real client on the desktop.
struct ScreenWorld : PaintWorld {
    // Held by reference: the thread belongs to the fixture, which outlives a world declared in a
    // test body. The destructor still needs it.
    os2::pmtest::PmThread& pm;
    ScreenWorld(os2::pmtest::PmThread& thread, LONG slot, LONG x, LONG y) : PaintWorld(slot), pm(thread) {
        settings.ShowRuler = 0;
        // The base class is built first, so the view and the client size are ready here. Creation
        // runs on the PM thread because a window's messages go to the queue of the thread that
        // created it.
        window.hWndClient = pm.Run([&] {
            WinRegisterClass(0, "QpTestEdit", EditClientProc, CS_SIZEREDRAW, sizeof(void*));
            // Created without WS_VISIBLE, so no paint comes before Show. Tests use this to load
            // text and change settings first.
            HWND h = WinCreateWindow(HWND_DESKTOP, "QpTestEdit", nullptr, 0, x, y, window.ClientCx, window.ClientCy, 0,
                                     HWND_TOP, 100 + slot, nullptr, nullptr);
            WinSetWindowPtr(h, QWL_USER, &view);
            return h;
        });
    }
    ~ScreenWorld() {
        // This body runs before the members of PaintWorld are destroyed, so the window is gone
        // before the view its pointer leads to. The handle must still be a live one here.
        pm.Run([&] { WinDestroyWindow(window.hWndClient); });
    }
    void Show() {
        pm.Run([&] { WinShowWindow(window.hWndClient, TRUE); });
        // The first paint arrives as a message, so pixels read before the queue is idle could be
        // those of an undrawn window.
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    HWND client() const { return window.hWndClient; }
    // A pixel of column c (0-based) of row r (1 is the top row).
    ULONG CellPixel(LONG c, LONG r, LONG dx = 0, LONG dy = 0) const {
        // Window y counts from the bottom, so a row's lower edge is found by subtracting from the
        // client height. With a left margin of 8 and a client 160 high, column 3 of row 2 starts
        // at x = 8 + 24 = 32, y = 160 - 32 = 128.
        return WindowPixel(client(), Settings().LeftMargin + c * 8 + dx, window.ClientCy - r * 16 + dy);
    }
    // Zero means that the 128 pels of the cell have the given background. With the wrong
    // background a blank cell would count as full, so tests check the cell's corner colour where
    // it isn't plain white.
    int Ink(LONG c, LONG r, ULONG background) const {
        int n = 0;
        for (LONG dy = 0; dy < 16; ++dy)
            for (LONG dx = 0; dx < 8; ++dx) n += CellPixel(c, r, dx, dy) != background;
        return n;
    }
    // Goes row by row from the bottom. Two images can be compared as long as the window keeps its
    // size between them.
    std::vector<ULONG> Image() const {
        std::vector<ULONG> pixels;
        for (LONG y = 0; y < window.ClientCy; ++y)
            for (LONG x = 0; x < window.ClientCx; ++x) pixels.push_back(WindowPixel(client(), x, y));
        return pixels;
    }
};

struct ViewPainting : ::testing::Test {
    os2::pmtest::PmThread pm;
};

TEST_F(ViewPainting, PaintedViewShowsTextBlockAndMarginStrip) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("Hello\tWorld\nsecond line\n");
    w.buffer->WordWrap = 1;  // a wrap column beyond the window: the strip takes the margin background
    // The numbers are offsets with the end left out: "World" is at 6 to 10. The tab at offset 5
    // fills columns 5 to 7, so the word is painted from column 8 to 12 and column 13 lies outside
    // the block.
    w.Block(6, 11);  // "World"
    w.Show();
    EXPECT_GT(w.Ink(0, 1, kWhite), 0);                 // 'H'
    EXPECT_EQ(w.Ink(5, 1, kWhite), 0);                 // the tab's blanks
    EXPECT_EQ(w.CellPixel(8, 1), kDarkCyan);           // "World" at column 8, in the block
    EXPECT_GT(w.Ink(8, 1, kDarkCyan), 0);
    EXPECT_EQ(w.CellPixel(13, 1), kWhite);             // after the line
    EXPECT_GT(w.Ink(0, 2, kWhite), 0);                 // 's'
    EXPECT_EQ(WindowPixel(w.client(), 3, w.window.ClientCy - 8), kPaleGray);  // the left margin strip
    EXPECT_EQ(w.CellPixel(0, 5), kWhite);              // rows beyond the text are blank
    EXPECT_TRUE(w.buffer->Displayed);
}

TEST_F(ViewPainting, HexRowsOnScreen) {
    ScreenWorld w(pm, 0, 50, 50);
    w.settings.ShowRightMargin = 1;
    w.view.Cols = 80;
    w.window.ClientCx = 8 + 80 * 8;
    // Changing ClientCx alters the record and not the real window, which was created at the old
    // width. Both have to agree, or the right-hand pane would be cut off.
    pm.Run([&] { WinSetWindowPos(w.client(), 0, 0, 0, w.window.ClientCx, w.window.ClientCy, SWP_SIZE); });
    std::string bytes;
    // Forty bytes make rows of 16, 16 and 8, so row 3 ends at character column 62 + 7 and row 4 is
    // empty. The remainder keeps the bytes to printable capitals, beginning with 'A', hex 41.
    for (int i = 0; i < 40; ++i) bytes += char('A' + i % 26);
    w.Load(bytes);
    w.cursor.Hexedit = 1;
    w.hex.Rows = 10;
    // Offset 39 is the last byte and lies in row 3, which holds offsets 32 to 39.
    w.cursor.CursorOffset = 39;  // off the first row: no shadow there
    w.Show();
    EXPECT_EQ(w.CellPixel(3, 1), kBlack);              // the offset column, reversed
    EXPECT_GT(w.Ink(3, 1, kBlack), 0);                 // its digits
    EXPECT_GT(w.Ink(11, 1, kWhite), 0);                // "41"
    EXPECT_GT(w.Ink(62, 1, kWhite), 0);                // 'A'
    EXPECT_EQ(WindowPixel(w.client(), 8 * 11 + 8 - 4, w.window.ClientCy - 8), kDarkGray);  // pane boundary
    EXPECT_GT(w.Ink(62 + 7, 3, kWhite), 0);            // the last row: 8 bytes
    EXPECT_EQ(w.Ink(62 + 8, 3, kWhite), 0);            // and padding
    EXPECT_EQ(w.CellPixel(3, 4), kWhite);              // no row beyond the bytes
}

TEST_F(ViewPainting, RepaintFromAWorkerThreadDrawsTheRowsAndAsksForScrollBarsAndCursor) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("first\n");
    w.Show();
    // Loading changes the buffer and leaves the screen alone. "first" ends at column 4, so ink in
    // column 5 can come from the repaint and from nothing older.
    w.Load("XXXXXX\n");
    std::thread worker([&] {
        // Presentation Manager calls need an anchor block and a message queue on the calling
        // thread. The worker makes its own and gives them back in reverse order.
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        RepaintView(&w.view, TRUE);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    worker.join();
    EXPECT_GT(w.Ink(5, 1, kWhite), 0);  // the sixth X
    EXPECT_TRUE(w.services.Saw("ShowEditCursor 0"));
    EXPECT_TRUE(w.services.Saw("SetScrollRanges"));
    EXPECT_TRUE(w.services.Saw("UpdateStatusFields"));
    EXPECT_FALSE(w.services.Saw("RefreshScrollBarsAndCursor"));  // the client has no focus
}

TEST_F(ViewPainting, NothingIsDrawnWhileStarting) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("first\n");
    w.Show();
    w.Load("XXXXXX\n");
    w.main.Starting = 1;
    // During start the call reports success although it draws nothing. FALSE is kept for a view it
    // can't paint, as with the unallocated buffer below.
    EXPECT_TRUE(RepaintEditWindow(&w.view, 0, FALSE));
    EXPECT_EQ(w.Ink(5, 1, kWhite), 0);
    w.main.Starting = 0;
    EXPECT_TRUE(RepaintEditWindow(&w.view, 0, FALSE));
    EXPECT_GT(w.Ink(5, 1, kWhite), 0);
    EXPECT_TRUE(w.services.Saw("SetScrollPositions"));
    EXPECT_TRUE(w.services.Saw("ShowEditCursor 1"));
    w.main.BufAllocated[0] = 0;
    EXPECT_FALSE(RepaintEditWindow(&w.view, 0, FALSE));
    w.main.BufAllocated[0] = 1;
}

LONG LineStart(PaintWorld& w, LONG line) {
    LONG moved = 0;
    return ScanLinesForward(w.buffer.get(), 0, line - 1, &moved);
}

std::string NumberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(ViewPainting, ScrollingRowsMovesPixelsAndRepaintsOnlyTheUncoveredRow) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load(NumberedLines(30));
    w.Show();
    // The new top goes into the cursor before the scroll, line and offset together, because the
    // uncovered rows are drawn from it.
    w.cursor.TopLine = 4;
    w.cursor.TopOffset = LineStart(w, 4);
    ScrollRows(&w.view, 3, 1, w.view.Rows);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> scrolled = w.Image();
    EXPECT_EQ(w.cursor.ScrolledV, 1);
    // A full repaint serves as the reference: if it changes no pixel, the moved rows and the newly
    // drawn ones were right. It also resets the mark that the scroll left in ScrolledV.
    RepaintView(&w.view, FALSE);
    EXPECT_EQ(w.Image(), scrolled);
    EXPECT_EQ(w.cursor.ScrolledV, 0);
}

TEST_F(ViewPainting, RedrawAfterDeletedLine) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load(NumberedLines(20));
    w.Show();
    LONG line3 = LineStart(w, 3);
    ASSERT_TRUE(DeleteText(&w.cursor, line3, 7, 3, kNoUndo));  // "line 3\n"
    // The last argument is the number of lines removed, so insertions are given as a negative
    // number: 1 here, -2 in the next test.
    RedrawAfterLineChange(&w.view, 3, line3, 1);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> afterEdit = w.Image();
    RepaintView(&w.view, FALSE);
    EXPECT_EQ(w.Image(), afterEdit);
    EXPECT_TRUE(w.services.Saw("PositionCursor"));
}

TEST_F(ViewPainting, RedrawAfterInsertedLines) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load(NumberedLines(20));
    w.Show();
    LONG line3 = LineStart(w, 3);
    // The length must match the text: two lines of 6 characters, line feeds included, are 12.
    ASSERT_TRUE(InsertText(&w.cursor, line3, "new a\nnew b\n", 12, 3, kNoUndo));
    RedrawAfterLineChange(&w.view, 3, line3, -2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> afterEdit = w.Image();
    RepaintView(&w.view, FALSE);
    EXPECT_EQ(w.Image(), afterEdit);
}

TEST_F(ViewPainting, ScrollingColumnsMovesTheTextArea) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEF\n");
    w.Show();
    // As with rows, the position is moved first and the pixels after it. The two fours are the
    // same step, since scrolling started from 0.
    w.cursor.HScroll = 4;
    ScrollColumns(&w.view, 4);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> scrolled = w.Image();
    EXPECT_EQ(w.cursor.ScrolledH, 1);
    RepaintView(&w.view, FALSE);
    EXPECT_EQ(w.Image(), scrolled);
}

TEST_F(ViewPainting, DrawingSwitchedOffKeepsTheOldContent) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("first\n");
    w.Show();
    std::vector<ULONG> before = w.Image();
    EnableDrawing(&w.view, FALSE);
    w.Load("XXXXXXXXXXXX\n");
    RepaintView(&w.view, FALSE);
    ScrollRows(&w.view, 1, 1, 10);
    // With drawing off the offset comes back unchanged, and the missing presentation space does no
    // harm because it isn't reached.
    EXPECT_EQ(DrawRow(&w.view, 0, 17, 1), 17);
    EXPECT_EQ(w.Image(), before);
    // Forgets the calls made so far, so that the request for scroll ranges seen below must come
    // from switching drawing on.
    w.services.Clear();
    EnableDrawing(&w.view, TRUE);
    EXPECT_GT(w.Ink(11, 1, kWhite), 0);
    EXPECT_TRUE(w.services.Saw("SetScrollRanges"));
}

TEST_F(ViewPainting, FullRedrawRequestRepaintsTheViewOnTheNextRowDraw) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("one\ntwo\nthree\n");
    w.Show();
    w.Load("XXXX\nXXXX\nXXXX\n");
    w.view.FullRedraw = 1;
    pm.Run([&] {
        // A presentation space fresh from WinGetPS has the default font, so the editor's font is
        // selected before the row is drawn. The space is released on the same thread.
        HPS hps = WinGetPS(w.client());
        SelectEditorFont(&w.view, hps);
        DrawRow(&w.view, hps, 0, 1);
        WinReleasePS(hps);
    });
    EXPECT_EQ(w.view.FullRedraw, 0);
    EXPECT_GT(w.Ink(3, 3, kWhite), 0);  // the third row too
}

TEST_F(ViewPainting, HidingTheBlockRedrawsItsLinesAndTheToolbar) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("one\ntwo\nthree\n");
    w.Block(1, 6);
    w.main.hWndTool = w.client();  // any window: the main window has a toolbar
    SetBlockHidden(&w.view, 1);
    EXPECT_EQ(w.cursor.BlockHidden, 1);
    EXPECT_TRUE(w.services.Saw("RedrawLines 1 2"));
    EXPECT_TRUE(w.services.Saw("RefreshToolButtons"));
    w.services.Clear();
    // Setting the state it already has must ask for nothing, neither a redraw nor a toolbar
    // refresh.
    SetBlockHidden(&w.view, 1);
    EXPECT_TRUE(w.services.calls.empty());
    w.main.hWndTool = 0;
}

TEST_F(ViewPainting, TrackLinesWhileRulerAndMarginAreDragged) {
    ScreenWorld w(pm, 0, 50, 50);
    w.Load("text\n");
    w.Show();
    w.settings.ShowRuler = 1;
    w.cursor.RulerColumn = 12;
    w.window.RulerDrag = 1;
    DrawRulerTrack(&w.view, 12);
    // Both tracks lie on the left edge of their column, counted from 1: column 12 gives 8 + 11 * 8
    // = 96, and the margin at 20 gives 8 + 19 * 8 = 160.
    EXPECT_EQ(WindowPixel(w.client(), 8 + 8 * 12 - 8, 3), 0x0000FFu);  // the ruler's row lines in blue
    w.settings.ShowRuler = 0;
    w.settings.ShowRightMargin = 1;
    w.buffer->WrapColumn = 20;
    w.window.RulerDrag = 0;
    w.window.MarginDrag = 1;
    DrawMarginTrack(&w.view, 20);
    EXPECT_EQ(WindowPixel(w.client(), 8 * 19 + 8, 3), 0x00FF00u);
}

TEST_F(ViewPainting, TwoViewsPaintedFromTwoThreadsAtOnceStayInTheirWindows) {
    ScreenWorld a(pm, 0, 20, 300);
    ScreenWorld b(pm, 1, 400, 300);
    SetWindowServices(nullptr);  // the recording stand-in is for one thread
    a.Load("aaaa\tAAAA\n" + NumberedLines(40));
    b.Load("bbbb bbbb\n" + NumberedLines(40));
    a.Block(2, 30);
    b.cursor.CursorMark = 1;
    a.Show();
    b.Show();
    HWND cover = pm.Run([&] {
        WinRegisterClass(0, "QpTestEdit", EditClientProc, CS_SIZEREDRAW, sizeof(void*));
        // This window gets no view pointer, so its paint draws nothing. Pixels of a view's text
        // inside it could only have come from painting outside that view's visible area.
        return WinCreateWindow(HWND_DESKTOP, "QpTestEdit", nullptr, WS_VISIBLE, 0, 0, 60, 60, 0, HWND_TOP, 99, nullptr, nullptr);
    });
    std::atomic<bool> stop{false};
    auto painter = [&](ScreenWorld& w) {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        for (int i = 0; i < 60; ++i) {
            RepaintView(&w.view, TRUE);
            RepaintEditWindow(&w.view, 0, FALSE);
            // Top line and offset are changed as a pair by the thread that paints the view,
            // between its repaints. A line without its offset would show text from the wrong
            // place.
            w.cursor.TopLine = 1 + i % 5;
            w.cursor.TopOffset = LineStart(w, w.cursor.TopLine);
        }
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    };
    std::thread mover([&] {
        // The steps carry the cover across both views: x runs from 20 to 719 and y from 300 to
        // 399. After 19 moves x has wrapped from 686 to 23.
        for (int i = 0; !stop; ++i)
            pm.Run([&] { WinSetWindowPos(cover, HWND_TOP, 20 + (i * 37) % 700, 300 + (i * 11) % 100, 0, 0, SWP_MOVE | SWP_ZORDER); });
    });
    std::thread ta([&] { painter(a); }), tb([&] { painter(b); });
    ta.join();
    tb.join();
    // Set once both painters have ended, so the cover is moving during the whole of their work.
    // The mover is joined before the cover's last position is read.
    stop = true;
    mover.join();
    // Where the cover lies last, the views never painted over it: it shows
    // its own (empty) paint, the desktop's background colour stays out.
    SWP last = os2::pmtest::WindowPos(cover);
    pm.Run([&] { WinInvalidateRect(cover, nullptr, FALSE); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<ULONG> coverBefore;
    // Twelve samples across the middle of the cover. They are taken after its own paint is done,
    // so a difference later is due to the two repaints.
    for (LONG x = 0; x < 60; x += 5) coverBefore.push_back(WindowPixel(cover, x, 30));
    RepaintView(&a.view, FALSE);
    RepaintView(&b.view, FALSE);
    std::vector<ULONG> coverAfter;
    for (LONG x = 0; x < 60; x += 5) coverAfter.push_back(WindowPixel(cover, x, 30));
    EXPECT_EQ(coverAfter, coverBefore) << "at " << last.x << "," << last.y;
    pm.Run([&] { WinDestroyWindow(cover); });
    // Both views show their own text.
    a.cursor.TopLine = 1;
    a.cursor.TopOffset = 0;
    b.cursor.TopLine = 1;
    b.cursor.TopOffset = 0;
    RepaintView(&a.view, FALSE);
    RepaintView(&b.view, FALSE);
    // The same cell in both views: in the first it lies in the block that starts at offset 2, in
    // the second there is no block. White there shows that colours didn't cross between the
    // threads.
    EXPECT_EQ(a.CellPixel(3, 1), kDarkCyan);
    EXPECT_EQ(b.CellPixel(3, 1), kWhite);
    EXPECT_GT(b.Ink(0, 1, kWhite), 0);
}

TEST_F(ViewPainting, WindowGoneWhileAWorkerRepaintsIt) {
    ScreenWorld w(pm, 0, 50, 50);
    SetWindowServices(nullptr);
    w.Load(NumberedLines(50));
    w.Show();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) RepaintView(&w.view, FALSE);
    });
    // The destruction may fall before, during or between the worker's repaints. The record keeps
    // the dead handle, and the repaint after it uses that handle on this thread too. Nothing is
    // compared: the calls have to return.
    pm.Run([&] { WinDestroyWindow(w.client()); });
    RepaintView(&w.view, FALSE);
    stop = true;
    worker.join();
    // Gives the destructor a live window to destroy. The worker is joined first because it reads
    // this handle.
    w.window.hWndClient = pm.Run([&] {
        return WinCreateWindow(HWND_DESKTOP, "QpTestEdit", nullptr, 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    });
}

}  // namespace
