// A plain painter that stands in until the editor's own painting and fonts
// are built: text rows in the presentation space's default font with tabs
// expanded and the block reversed, hex rows as offset, hex digits and
// characters. Every operation of Painting.h and EditorFonts.h is here.
#include <algorithm>
#include <cstdio>
#include <string>
#include "CursorMoves.h"
#include "EditWindows.h"
#include "EditorFonts.h"
#include "EditorState.h"
#include "MainWindows.h"
#include "Painting.h"
#include "StatusLine.h"
#include "TextStore.h"

using quillpad::Settings;

namespace {

struct ViewParts {
    MainWindow* main = nullptr;
    EditWindow* wnd = nullptr;
    EditCursor* cur = nullptr;
    EditBuffer* buf = nullptr;
    HexView* hex = nullptr;
};

// Looks up what the painter needs for one edit window, leaving null whatever is missing; callers
// test the members they use. A non-null buf implies a non-null view, main and cur, but says
// nothing about wnd.
ViewParts PartsOfView(const TextView* view, LONG eWnd) {
    ViewParts p;
    p.main = view ? MainWindowAt(view->MainWnd) : nullptr;
    if (!p.main || eWnd < 0 || eWnd >= kEditWindowsPerMain) return p;
    p.wnd = EditWindowAt(p.main, eWnd);
    p.cur = p.main->EditCursors[eWnd];
    p.hex = p.main->HexViews[eWnd];
    p.buf = p.cur ? BufferAt(p.main, p.cur->eBuf) : nullptr;
    return p;
}

// One row's characters from `offset`; returns the offset of the next row.
LONG TextRow(const ViewParts& p, const TextView* view, LONG offset, std::string* row, LONG* blockFrom, LONG* blockTo) {
    // At least 1, because the tab loop below divides by it.
    const LONG tab = std::max<LONG>(1, Settings().TabSize);
    // With WndWrap a row breaks at the view's width, otherwise at MaxLineLen - 1 cells; the lower
    // bounds keep the limit at 1 or more, so a row within the text consumes at least one byte.
    const LONG limit = p.buf->WndWrap ? std::max<LONG>(1, view->Cols) : std::max<LONG>(2, Settings().MaxLineLen) - 1;
    const LONG begin = std::min(p.cur->BlockBegin.offset, p.cur->BlockEnd.offset);
    const LONG end = std::max(p.cur->BlockBegin.offset, p.cur->BlockEnd.offset);
    const bool block = !p.cur->BlockHidden && HasBlock(p.cur);
    *blockFrom = *blockTo = -1;
    while (LONG(row->size()) < limit && offset < p.buf->TextLen) {
        BYTE c = GetCharAt(p.cur, offset);
        // The block is half open: with begin 2 and end 5 in a plain row that starts at offset 0,
        // blockFrom becomes 2 and blockTo 5. Both stay -1 when no byte of the row is in the block.
        if (block && offset >= begin && offset < end) {
            if (*blockFrom < 0) *blockFrom = LONG(row->size());
            *blockTo = LONG(row->size()) + 1;
        }
        if (!p.buf->WndWrap && c == '\n') {
            // The CR of a CR LF pair was already added as a cell, so it is taken off again; a CR
            // elsewhere stays in the row.
            if (!row->empty() && row->back() == '\r') row->pop_back();
            return offset + 1;
        }
        if (c == '\t' && !p.buf->WndWrap) {
            // Adds at least one blank: with a tab size of 8, a row of 5 cells grows to 8 and a row
            // of 8 grows to 16. The row may pass the limit here; DrawLine clips what it draws.
            do row->push_back(' ');
            while (LONG(row->size()) % tab != 0);
        } else {
            row->push_back(c ? char(c) : ' ');
        }
        ++offset;
    }
    // The row ended at the limit or at the end of the text; in the first case the next row
    // continues the same line from here.
    return offset;
}

// Builds a row of fixed width: 11 cells of offset, 48 of hex digits, 3 blanks and 16 characters.
// Offset 0x1F0 gives " 00001F0   " as its head.
LONG HexRow(const ViewParts& p, LONG offset, std::string* row) {
    char head[16];
    std::snprintf(head, sizeof head, " %7.7lX   ", (unsigned long)offset);
    *row = head;
    std::string chars;
    static const char digits[] = "0123456789abcdef";
    // Clamped to 0 past the end of the text, so the padding below never gets a negative count.
    LONG n = std::min<LONG>(16, std::max<LONG>(0, p.buf->TextLen - offset));
    for (LONG j = 0; j < n; ++j) {
        BYTE b = GetCharAt(p.cur, offset + j);
        row->push_back(digits[b >> 4]);
        row->push_back(digits[b & 15]);
        row->push_back(' ');
        chars.push_back(b ? char(b) : ' ');
    }
    // Padding keeps the character column in place on a short last row: 5 bytes use 15 cells, so 33
    // blanks follow.
    row->append(size_t(48 - 3 * n), ' ');
    row->append("   ");
    row->append(chars);
    row->append(size_t(16 - n), ' ');
    return offset + 16;
}

void RepaintAll(TextView* view, LONG eWnd, BOOL refreshStatus) {
    ViewParts p = PartsOfView(view, eWnd);
    if (!p.wnd || !p.cur || !p.buf || !view->Drawing) return;
    if (p.buf->Lines < 1 || p.main->Starting) return;
    ShowEditCursor(p.wnd, FALSE);
    HPS hps = WinGetPS(p.wnd->hWndClient);
    // Must come before the drawing: it sets the CellCx, CellCy and Descender that DrawLine places
    // the row with.
    SelectEditorFont(view, hps);
    const LONG top = p.cur->Hexedit && p.hex ? p.hex->TopOffset : p.cur->TopOffset;
    DrawTextScreen(view, hps, top, 1, view->Rows + 2);
    WinReleasePS(hps);
    SetScrollRanges(p.wnd);
    SetScrollPositions(p.wnd);
    if (refreshStatus) {
        if (WinQueryFocus(HWND_DESKTOP) == p.wnd->hWndClient) RefreshEditCursor(p.cur, eWnd);
        UpdateStatusFields(p.main);
    } else {
        ShowEditCursor(p.wnd, TRUE);
    }
}

}  // namespace

BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL refreshStatus) {
    ViewParts p = PartsOfView(view, eWnd);
    // Tested here as well because RepaintAll returns nothing; its own early exits for an empty
    // buffer or a starting main window still count as TRUE.
    if (!view || !view->Drawing || !p.wnd || !p.cur || !p.buf) return FALSE;
    RepaintAll(view, eWnd, refreshStatus);
    return TRUE;
}

void RepaintView(TextView* view, BOOL refreshStatus) {
    if (!view) return;
    ViewParts p = PartsOfView(view, view->EWnd);
    if (!p.buf) return;
    RepaintAll(view, view->EWnd, refreshStatus);
    p.cur->ScrolledV = p.cur->ScrolledH = 0;
}

void RepaintRowsOnPS(TextView* view, HPS hps, BOOL) {
    ViewParts p = PartsOfView(view, view ? view->EWnd : -1);
    if (!p.cur || !p.buf) return;
    DrawTextScreen(view, hps, p.cur->Hexedit && p.hex ? p.hex->TopOffset : p.cur->TopOffset, 1, view->Rows + 2);
}

BOOL DrawTextScreen(TextView* view, HPS hps, LONG offset, LONG firstRow, LONG lastRow) {
    ViewParts p = PartsOfView(view, view ? view->EWnd : -1);
    if (!p.buf || !view->Drawing || !p.wnd || p.wnd->Closing) return FALSE;
    if (p.buf->Lines < 1 || p.wnd->ClientCx < 50) {
        p.buf->Displayed = 1;
        return TRUE;
    }
    // Cleared before the rows are drawn, so that later DrawRow calls go back to drawing single
    // rows.
    view->FullRedraw = 0;
    for (LONG row = firstRow; row <= lastRow && offset != -1; ++row) {
        offset = DrawLine(view, hps, offset, row);
        // A drawn row returns at least offset + 1, so zero or less means that nothing was drawn.
        // Past the text DrawLine returns TextLen + 1, and the remaining rows are still visited to
        // be blanked.
        if (offset <= 0) return FALSE;
    }
    return TRUE;
}

void DrawRow(TextView* view, HPS hps, LONG offset, LONG row) {
    if (!view || !view->Drawing) return;
    if (view->FullRedraw) RepaintRowsOnPS(view, hps, 0);
    else DrawLine(view, hps, offset, row);
}

LONG DrawLine(TextView* view, HPS hps, LONG offset, LONG row) {
    ViewParts p = PartsOfView(view, view ? view->EWnd : -1);
    if (!view || !view->Drawing || !p.main || !p.main->LaidOut) return offset;
    if (!p.cur || !p.buf || !p.wnd || view->CellCx > p.wnd->ClientCx || view->CellCy <= 0) return -1;
    std::string text;
    LONG from = -1, to = -1, next;
    if (p.cur->Hexedit && p.hex) next = HexRow(p, offset, &text);
    else next = TextRow(p, view, offset, &text, &from, &to);
    const LONG left = std::max<LONG>(Settings().LeftMargin, view->CellCx);
    // Window coordinates start at the bottom left while rows count from the top: with ClientCy 400
    // and CellCy 16, row 1 covers 384 to 400 and row 3 covers 352 to 368.
    const LONG yBottom = p.wnd->ClientCy - row * view->CellCy;
    RECTL all{0, yBottom, p.wnd->ClientCx, yBottom + view->CellCy};
    // Clears the full width first, so a short or empty row leaves nothing of the old content
    // behind.
    WinFillRect(hps, &all, CLR_BACKGROUND);
    const LONG skip = std::min<LONG>(p.cur->HScroll, LONG(text.size()));
    if (LONG(text.size()) > skip && offset < p.buf->TextLen + (p.cur->Hexedit ? 0 : 1)) {
        GpiSetColor(hps, CLR_NEUTRAL);
        GpiSetBackColor(hps, CLR_BACKGROUND);
        GpiSetBackMix(hps, BM_OVERPAINT);
        // Text is placed by its baseline, which lies Descender pixels above the bottom of the
        // cell.
        POINTL at{left, yBottom + view->Descender};
        // One character more than Cols, for a column that is only partly visible.
        LONG n = std::min<LONG>(LONG(text.size()) - skip, view->Cols + 1);
        GpiCharStringAt(hps, &at, n, text.data() + skip);
        if (from >= 0) {
            // Limits the block to the cells drawn: from 2, to 10, skip 4 and n 80 give a = 4 and b
            // = 10, so the first six visible cells are inverted. A selected line end lies beyond
            // the text and is cut off here.
            LONG a = std::max(from, skip), b = std::min<LONG>(to, skip + n);
            if (b > a) {
                RECTL r{left + (a - skip) * view->CellCx, yBottom, left + (b - skip) * view->CellCx, yBottom + view->CellCy};
                WinInvertRect(hps, &r);
            }
        }
    }
    p.buf->Displayed = 1;
    if (offset >= p.buf->TextLen) return p.buf->TextLen + 1;
    return std::max(next, offset + 1);
}

void RedrawAfterLineChange(TextView* view, LONG, LONG, LONG) { RepaintView(view, 0); }
void ScrollRows(TextView* view, LONG, LONG, LONG) {
    if (!view || !view->Drawing) return;
    ViewParts p = PartsOfView(view, view->EWnd);
    // RepaintAll is used below because RepaintView would clear this mark again.
    if (p.cur) p.cur->ScrolledV = 1;
    RepaintAll(view, view->EWnd, 0);
}
void ScrollColumns(TextView* view, LONG) {
    if (!view || !view->Drawing) return;
    RepaintAll(view, view->EWnd, 0);
}
void DrawRulerTrack(TextView*, LONG) {}
void DrawMarginTrack(TextView*, LONG) {}

void SetBlockHidden(TextView* view, LONG hidden) {
    ViewParts p = PartsOfView(view, view ? view->EWnd : -1);
    if (!p.cur || p.cur->BlockHidden == hidden) return;
    p.cur->BlockHidden = hidden;
    RepaintView(view, 0);
}

void EnableDrawing(TextView* view, BOOL on) {
    if (!view) return;
    // Set before the repaint, which draws nothing while Drawing is 0.
    view->Drawing = on ? 1 : 0;
    if (on) {
        RepaintView(view, 0);
        // Repeated here because RepaintView returns before setting the ranges when, for example,
        // the buffer has no lines.
        if (EditWindow* w = EditWindowAt(MainWindowAt(view->MainWnd), view->EWnd)) SetScrollRanges(w);
    }
}

void ReleaseViewPaintState(TextView*) {}

FontFamilyList* GetBitmapFontList(HPS) { return nullptr; }

LONG CreateNamedFont(HPS, LONG, const char*, LONG, ULONG, ULONG) { return 1; }

// Chooses the code page and records it in the view. The view's EACodePage replaces the one passed
// unless forced: 850 passed with EACodePage 1004 gives 1004, or 850 when forced. Zero falls back
// to the process code page.
LONG CreateBitmapFont(TextView* view, HPS hps, LONG, const char*, LONG, ULONG, ULONG codePage, BOOL forced) {
    ULONG cp = codePage;
    if (view && view->EACodePage && !forced) cp = view->EACodePage;
    if (!cp) cp = quillpad::Editor().ProcessCodePage;
    if (view) view->CodePage = LONG(cp);
    if (cp) GpiSetCp(hps, cp);
    return 1;
}

BOOL SelectEditorFont(TextView* view, HPS hps) {
    if (!hps || !view) return FALSE;
    CreateBitmapFont(view, hps, 1, Settings().FontName, Settings().FontSize, 0, ULONG(view->CodePage),
                     view->CodePageForced);
    FONTMETRICS fm{};
    if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return FALSE;
    view->CellCy = fm.lMaxAscender + fm.lMaxDescender;
    view->Descender = fm.lMaxDescender;
    POINTL box[TXTBOX_COUNT] = {};
    // The width of "A" serves as the width of every cell, and DrawLine computes the block
    // rectangle from it.
    GpiQueryTextBox(hps, 1, "A", TXTBOX_COUNT, box);
    view->CellCx = box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetMix(hps, FM_OVERPAINT);
    return view->CellCy > 0 && view->CellCx > 0;
}

BOOL MeasureFont(TextView* view) {
    if (!view) return FALSE;
    // Cleared first, so that each failure below leaves the font marked as not measured.
    view->FontOk = 0;
    DEVOPENSTRUC dop{};
    dop.pszDriverName = const_cast<PSZ>("DISPLAY");
    // A memory device context allows measuring before a window exists.
    HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    if (!hdc) return FALSE;
    SIZEL size{0, 0};
    HPS hps = GpiCreatePS(0, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (hps) {
        if (SelectEditorFont(view, hps)) view->FontOk = 1;
        // The presentation space is associated with the device context, so it goes before the
        // context is closed.
        GpiDestroyPS(hps);
    }
    DevCloseDC(hdc);
    return view->FontOk;
}
