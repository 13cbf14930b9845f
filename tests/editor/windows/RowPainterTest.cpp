// Drawing single rows on a presentation space: text and block colours,
// the fill right of the text, the margin strip, the vertical lines, long
// runs, and the settings that would take a row outside its client.
#include "editor/windows/EditorFonts.h"
#include "tests/os2/gpi/PaintTarget.h"
#include "tests/editor/windows/PaintWorld.h"
#include "editor/windows/Painting.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kDarkCyan = 0x008080, kPaleGray = 0xCCCCCC,
                   kDarkGray = 0x808080, kBlue = 0x0000FF;

struct RowPainting : ::testing::Test {
    PaintWorld w;
    std::unique_ptr<PaintTarget> target;

    void SetUp() override {
        w.settings.ShowRightMargin = 0;
        w.settings.ShowRuler = 0;
        Make(w.window.ClientCx, w.window.ClientCy);
    }
    void Make(LONG cx, LONG cy) {
        w.window.ClientCx = cx;
        w.window.ClientCy = cy;
        target = std::make_unique<PaintTarget>(cx, cy);
        ASSERT_TRUE(SelectEditorFont(&w.view, target->hps));
    }
    // Pixel of a cell's lower left corner region: column c (0-based) of row r.
    uint32_t CellPel(LONG c, LONG r, LONG dx = 0, LONG dy = 0) {
        return target->Pel(int(Settings().LeftMargin + c * 8 + dx), int(w.window.ClientCy - r * 16 + dy));
    }
    // Pixels of the cell not in its background colour.
    int InkIn(LONG c, LONG r, uint32_t background) {
        int ink = 0;
        for (int dy = 0; dy < 16; ++dy)
            for (int dx = 0; dx < 8; ++dx) ink += CellPel(c, r, dx, dy) != background;
        return ink;
    }
};

TEST_F(RowPainting, TextBlockAndFillInTheirColours) {
    w.Load("a bc\n");
    w.Block(2, 4);  // "bc"
    ASSERT_EQ(DrawLine(&w.view, target->hps, 0, 1), 5);  // after the line feed
    EXPECT_GT(InkIn(0, 1, kWhite), 0);       // 'a' in black on white
    EXPECT_EQ(InkIn(1, 1, kWhite), 0);       // the blank
    EXPECT_EQ(CellPel(2, 1), kDarkCyan);     // the block's background
    EXPECT_GT(InkIn(2, 1, kDarkCyan), 0);    // 'b' over it
    EXPECT_EQ(CellPel(4, 1), kWhite);        // after the text: the normal background
    EXPECT_EQ(CellPel(39, 1, 7, 15), kWhite);
    EXPECT_TRUE(w.buffer->Displayed);
}

TEST_F(RowPainting, MarginStripInTheStoredColourOrTheWindowColour) {
    w.Load("x");
    DrawLine(&w.view, target->hps, 0, 1);
    uint32_t window = target->Pel(2, int(w.window.ClientCy - 8));
    EXPECT_EQ(window, 0xFFFFFFu);  // 0xFF0000 is no colour index: the window colour stays
    w.colors[kNormalBack] = 15;
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(target->Pel(2, int(w.window.ClientCy - 8)), kPaleGray);
    w.buffer->WordWrap = 1;  // the view shows a wrap column: the margin background
    w.colors[kMarginBack] = 13;
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(target->Pel(2, int(w.window.ClientCy - 8)), kDarkCyan);
}

TEST_F(RowPainting, ClipboardViewStripInTheNormalForeground) {
    PaintWorld clip(kClipboardSlot);
    clip.settings.ShowRuler = 0;
    clip.Load("x");
    PaintTarget t(clip.window.ClientCx, clip.window.ClientCy);
    ASSERT_TRUE(SelectEditorFont(&clip.view, t.hps));
    DrawLine(&clip.view, t.hps, 0, 1);
    EXPECT_EQ(t.Pel(2, int(clip.window.ClientCy - 8)), kBlack);
    EXPECT_EQ(t.Pel(int(Settings().LeftMargin + 8 * 5), int(clip.window.ClientCy - 8)), kBlack);  // reversed: black background
}

TEST_F(RowPainting, RightMarginAndRulerLines) {
    w.Load("text");
    w.buffer->WrapColumn = 10;
    w.settings.ShowRightMargin = 1;
    w.settings.ShowRuler = 1;
    w.cursor.RulerColumn = 20;
    DrawLine(&w.view, target->hps, 0, 1);
    LONG y = w.window.ClientCy - 8;
    EXPECT_EQ(target->Pel(8 * 9 + 8, int(y)), kPaleGray);   // right margin before column 10
    EXPECT_EQ(target->Pel(8 + 8 * 20 - 8, int(y)), kDarkGray);  // ruler
    w.window.MarginDrag = w.window.RulerDrag = 1;
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(target->Pel(8 * 9 + 8, int(y)), 0x00FF00u);
    EXPECT_EQ(target->Pel(8 + 8 * 20 - 8, int(y)), kBlue);
    w.cursor.RulerColumn = 5000;  // beyond MaxLineLen: reset to 0
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(w.cursor.RulerColumn, 0);
    EXPECT_EQ(target->Pel(8 - 4, int(y)), kBlue);
}

TEST_F(RowPainting, HexPaneLines) {
    w.Load(std::string(20, 'q'));
    w.cursor.Hexedit = 1;
    w.view.Cols = 80;
    Make(8 + 80 * 8, 160);
    ASSERT_EQ(DrawLine(&w.view, target->hps, 0, 1), 16);
    LONG y = w.window.ClientCy - 8;
    for (LONG k : {11, 23, 35, 47, 59, 62}) EXPECT_EQ(target->Pel(int(8 * k + 8 - 4), int(y)), kDarkGray) << k;
    EXPECT_EQ(target->Pel(8 * 78 + 8 + 4, int(y)), kDarkGray);
}

TEST_F(RowPainting, LinesOnlyOptionDrawsNoText) {
    w.Load("XXXX");
    w.settings.ShowRightMargin = 1;
    w.buffer->WrapColumn = 3;
    w.main.DrawOption = kDrawLinesOnly;
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(InkIn(0, 1, CellPel(0, 1)), 0);  // no text
    EXPECT_EQ(target->Pel(8 * 2 + 8, int(w.window.ClientCy - 8)), kPaleGray);
}

TEST_F(RowPainting, RowsBelowTheViewDrawOnlyTheirOffsets) {
    w.Load("one\ntwo\n");
    w.view.Rows = 5;  // the client has room below the view's rows
    uint32_t before = CellPel(0, 7, 2, 2);
    EXPECT_EQ(DrawLine(&w.view, target->hps, 0, w.view.Rows + 2), 4);
    EXPECT_EQ(CellPel(0, 7, 2, 2), before);
    EXPECT_EQ(DrawLine(&w.view, target->hps, 0, w.view.Rows + 1), 4);
    EXPECT_NE(CellPel(0, 6, 2, 2), before);
}

TEST_F(RowPainting, RunsLongerThan512AreDrawnWhole) {
    w.view.Cols = 700;
    Make(8 + 700 * 8, 32);
    w.Load(std::string(700, 'X'));
    ASSERT_GT(DrawLine(&w.view, target->hps, 0, 1), 0);
    for (LONG c : {0, 511, 512, 600, 699}) EXPECT_GT(InkIn(c, 1, kWhite), 0) << c;
    // A block over the whole line is one run of 700 in its colour too.
    w.Block(0, 700);
    ASSERT_GT(DrawLine(&w.view, target->hps, 0, 1), 0);
    for (LONG c : {0, 520, 699}) {
        EXPECT_EQ(CellPel(c, 1), kDarkCyan) << c;
        EXPECT_GT(InkIn(c, 1, kDarkCyan), 0) << c;
    }
}

TEST_F(RowPainting, SmallLeftMarginIsRaisedToACell) {
    Settings().LeftMargin = 2;
    w.settings.LeftMargin = 2;
    w.Load("x");
    DrawLine(&w.view, target->hps, 0, 1);
    EXPECT_EQ(Settings().LeftMargin, 8);
    EXPECT_EQ(w.settings.LeftMargin, 8);
}

TEST_F(RowPainting, FarSettingsStayInsideTheClient) {
    w.Load(std::string(5000, 'y') + "\n\t\t\t");
    w.Block(10, 4990);
    struct {
        LONG leftMargin, hScroll, cols;
    } cases[] = {{2000000000, 0, 40}, {100000, 10, 40}, {8, 4090, 40}, {8, 2000000000, 40}, {8, 0, 2000000000}, {-50, 0, 40}};
    for (auto c : cases) {
        Settings().LeftMargin = c.leftMargin;
        w.cursor.HScroll = c.hScroll;
        w.view.Cols = c.cols;
        LONG offset = 0;
        for (LONG row = 1; row <= 4; ++row) {
            offset = DrawLine(&w.view, target->hps, offset, row);
            ASSERT_GT(offset, 0);
        }
    }
}

TEST_F(RowPainting, RowFailsWithoutItsObjectsOrWithACellWiderThanTheClient) {
    w.Load("x");
    w.window.ClientCx = 4;
    EXPECT_EQ(DrawLine(&w.view, target->hps, 0, 1), -1);
    w.window.ClientCx = 328;
    w.main.BufAllocated[0] = 0;
    EXPECT_EQ(DrawLine(&w.view, target->hps, 0, 1), -1);
    w.main.BufAllocated[0] = 1;
    w.main.LaidOut = 0;
    EXPECT_EQ(DrawLine(&w.view, target->hps, 7, 1), 7);
    w.main.LaidOut = 1;
    w.view.Drawing = 0;
    EXPECT_EQ(DrawLine(&w.view, target->hps, 7, 1), 7);
}

TEST_F(RowPainting, WorkAreaThatCannotBeHadShowsTheBox) {
    w.Load("x");
    qp::FailAllocationAfter(0);
    EXPECT_EQ(DrawLine(&w.view, target->hps, 0, 1), -1);
    qp::FailAllocationAfter(-1);
    ASSERT_EQ(w.services.boxes.size(), 1u);
    EXPECT_EQ(w.services.boxes[0], "Draw line error: Draw line memory allocation error.");
}

}  // namespace
