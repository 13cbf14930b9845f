// Drawing one row: compose it in a work area, then draw it in runs of one
// colour byte, fill what lies right of the text and the left margin strip,
// and add the vertical lines (hex pane boundaries, right margin, ruler).
#include <algorithm>
#include "editor/engine/EngineSettings.h"
#include "editor/windows/Painting.h"
#include "editor/windows/PaintSettings.h"
#include "editor/windows/RowComposer.h"
#include "os2/pmwin.h"

namespace {

// The colours last set on the presentation space within this row.
struct PenColours {
    LONG fore = -1000, back = -1000;
    void Use(HPS hps, BYTE colour) {
        LONG f = ForegroundOf(colour), b = BackgroundOf(colour);
        if (f != fore) GpiSetColor(hps, fore = f);
        if (b != back) GpiSetBackColor(hps, back = b);
    }
};

// The left margin in pixels, raised to one cell when it is smaller (the
// settings themselves change, as the pointer placement must agree).
LONG LeftMarginFor(const TextView* view) {
    LONG margin = Settings().LeftMargin;
    if (margin < view->CellCx) {
        margin = view->CellCx;
        Settings().LeftMargin = margin;
        PaintSettings().LeftMargin = margin;
    }
    return margin;
}

void VerticalLine(HPS hps, LONG x, LONG bottom, LONG height) {
    POINTL a{x, bottom}, b{x, bottom + height - 1};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
}

// The text runs of a composed row and the fill right of the text.
void DrawRuns(const RowContext& ctx, const RowWorkArea& area, const ComposedRow& row, HPS hps, LONG rowBottom,
              LONG leftMargin) {
    const TextView* view = ctx.view;
    const LONG cellCx = view->CellCx, cellCy = view->CellCy, clientCx = ctx.wnd->ClientCx;
    const LONG hs = std::clamp<LONG>(ctx.cur->HScroll, 0, area.Columns() - 1);
    const LONG baseline = rowBottom + view->Descender;
    const long long reach = (long long)leftMargin / cellCx + hs + std::clamp<LONG>(view->Cols, 1, area.Columns()) + 1;
    const LONG limit = LONG(std::min<long long>(reach, area.Columns() - 1));
    const LONG textLength = std::min(row.textLength, area.Columns());
    PenColours pen;
    LONG pos = hs;
    while (pos <= limit) {
        const LONG start = pos;
        const BYTE colour = area.Colour(start);
        for (++pos; pos <= limit && area.Colour(pos) == colour; ++pos) {
        }
        LONG x = (start - hs) * cellCx + leftMargin;
        LONG n = pos - start;
        if (start < textLength) {
            LONG inText = std::min(n, textLength - start);
            pen.Use(hps, colour);
            for (LONG k = 0; k < inText; k += kMaxRunPiece) {
                POINTL at{x + k * cellCx, baseline};
                GpiCharStringAt(hps, &at, std::min(kMaxRunPiece, inText - k), area.Text() + start + k);
            }
            x += inText * cellCx;
            n -= inText;
        }
        if (n > 0) {
            RECTL rest{x, rowBottom, std::min(x + n * cellCx + 1, clientCx), rowBottom + cellCy};
            if (rest.xRight > rest.xLeft) WinFillRect(hps, &rest, BackgroundOf(colour));
        }
        if (x >= clientCx || pos >= ctx.rowLimit) break;
    }
}

// The strip left of the text: the window colour, then the stored colour
// value when it is a valid colour.
void DrawMarginStrip(const RowContext& ctx, HPS hps, LONG rowBottom, LONG leftMargin) {
    const int32_t* colours = TextColors();
    RECTL strip{0, rowBottom, leftMargin, rowBottom + ctx.view->CellCy};
    WinFillRect(hps, &strip, SYSCLR_WINDOW);
    LONG value;
    if (ctx.main->MainWnd == kClipboardSlot) value = colours[kNormalFore];
    else if (!ctx.buf->WndWrap && ctx.wrapShown) value = colours[kMarginBack];
    else value = colours[kNormalBack];
    WinFillRect(hps, &strip, value);
}

// Hex pane boundaries, the right margin and the vertical ruler.
void DrawRowLines(const RowContext& ctx, HPS hps, LONG rowBottom, LONG leftMargin) {
    const quillpad::SettingsRecord& s = PaintSettings();
    if (ctx.main->MainWnd >= kCollectorSlot || !(ctx.HexMode() || s.ShowRightMargin)) return;
    const LONG cellCx = ctx.view->CellCx, cellCy = ctx.view->CellCy;
    EditCursor* cur = ctx.cur;
    const LONG hs = cur->HScroll;
    GpiSetColor(hps, CLR_DARKGRAY);
    if (ctx.HexMode()) {
        static const LONG kBoundaries[] = {11, 23, 35, 47, 59, 62};
        for (LONG k : kBoundaries) {
            LONG x = cellCx * k + leftMargin - cellCx / 2;
            if (x > hs * cellCx) VerticalLine(hps, x - hs * cellCx, rowBottom, cellCy);
        }
        LONG x = cellCx * 78 + leftMargin + cellCx / 2;
        if (x > hs * cellCx) VerticalLine(hps, x - hs * cellCx, rowBottom, cellCy);
    } else if (hs <= ctx.buf->WrapColumn && ctx.buf->IsText) {
        GpiSetColor(hps, ctx.wnd->MarginDrag ? CLR_GREEN : CLR_PALEGRAY);
        VerticalLine(hps, cellCx * (ctx.buf->WrapColumn - 1 - hs) + leftMargin, rowBottom, cellCy);
    }
    if (s.ShowRuler && ctx.buf->IsText && cur->RulerColumn - hs >= 0) {
        if (cur->RulerColumn >= ctx.maxLineLen) cur->RulerColumn = 0;
        LONG ruler = cur->RulerColumn;
        LONG half = cellCx == leftMargin && ruler == 0 ? cellCx / 2 : cellCx;
        LONG x = leftMargin - half + cellCx * (ruler - hs);
        if (x == leftMargin) x = leftMargin - cellCx / 2;
        GpiSetColor(hps, ctx.wnd->RulerDrag ? CLR_BLUE : CLR_DARKGRAY);
        VerticalLine(hps, x, rowBottom, cellCy);
    }
}

void ShowDrawLineError(const char* text) { Windows().MessageBox(BoxKind::Error, "Draw line error", text); }

}  // namespace

LONG DrawLine(TextView* view, HPS hps, LONG offset, LONG row) {
    if (!view) return -1;
    MainWindow* main = MainWindowAt(view->MainWnd);
    if (!view->Drawing || (main && !main->LaidOut)) return offset;
    RowContext ctx;
    if (!MakeRowContext(view, &ctx)) return -1;
    if (view->CellCx <= 0 || view->CellCy <= 0 || view->CellCx > ctx.wnd->ClientCx) return -1;

    RowWorkArea area;
    if (!area.Allocate(ctx.WorkColumns())) {
        ShowDrawLineError("Draw line memory allocation error.");
        return -1;
    }
    ComposedRow composed = ctx.HexMode() ? ComposeHexRow(ctx, area, offset) : ComposeTextRow(ctx, area, offset, row);

    const LONG rowBottom = ctx.wnd->ClientCy - row * view->CellCy;
    // A margin beyond the client shows nothing of the text; held there, no
    // position sum can overflow.
    const LONG leftMargin = std::min(LeftMarginFor(view), ctx.wnd->ClientCx + view->CellCx);
    if (row >= 1 && row <= view->Rows + 1 && main->DrawOption != kDrawLinesOnly) {
        DrawRuns(ctx, area, composed, hps, rowBottom, leftMargin);
        DrawMarginStrip(ctx, hps, rowBottom, leftMargin);
    }
    DrawRowLines(ctx, hps, rowBottom, leftMargin);

    if (!area.Free()) {
        ShowDrawLineError("Draw line free memory error.");
        return -1;
    }
    if (!ctx.buf->Displayed) ctx.buf->Displayed = 1;
    return composed.offset + 1;
}
