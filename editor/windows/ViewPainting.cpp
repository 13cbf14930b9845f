// The operations on whole views: repainting, drawing row ranges, moving
// pixels when the view scrolls, the drag feedback lines, the block display
// and the drawing switch.
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditorFonts.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/windows/PaintSettings.h"
#include "editor/windows/Painting.h"
#include "editor/windows/RowComposer.h"
#include "os2/pmwin.h"

namespace {

// The objects one view operation works on.
struct ViewParts {
    MainWindow* main = nullptr;
    EditWindow* wnd = nullptr;
    EditCursor* cur = nullptr;
    EditBuffer* buf = nullptr;  // null when the cursor's buffer is not allocated
    TextView* view = nullptr;   // the view of the edit window
    LONG eWnd = 0;
};

// The parts of edit window `eWnd` of the view's main window; false when the
// main window, the edit window, its cursor or its view is missing.
bool PartsOf(TextView* view, LONG eWnd, ViewParts* parts) {
    if (!view) return false;
    parts->main = MainWindowAt(view->MainWnd);
    parts->wnd = EditWindowAt(parts->main, eWnd);
    if (!parts->wnd) return false;
    parts->eWnd = eWnd;
    parts->cur = parts->main->EditCursors[eWnd];
    parts->view = parts->main->TextViews[eWnd];
    parts->buf = BufferOf(parts->cur);
    return parts->cur && parts->view;
}

// The first row's offset: the hex view's top in hex mode, else the text's.
LONG TopOffsetOf(const ViewParts& p) {
    if (p.cur->Hexedit) {
        HexView* hex = p.main->HexViews[p.eWnd];
        return hex ? hex->TopOffset : 0;
    }
    return p.cur->TopOffset;
}

bool HasFocus(const EditWindow* wnd) { return wnd->hWndClient && WinQueryFocus(HWND_DESKTOP) == wnd->hWndClient; }

// Draws every row of the view on its own presentation space; the PM cursor
// is hidden first and left hidden.
void RedrawAllRows(const ViewParts& p) {
    Windows().ShowEditCursor(p.wnd, FALSE);
    HPS hps = WinGetPS(p.wnd->hWndClient);
    if (!hps) return;
    SelectEditorFont(p.view, hps);
    DrawTextScreen(p.view, hps, TopOffsetOf(p), 1, p.view->Rows + kExtraRows);
    WinReleasePS(hps);
}

// After a repaint of RepaintView's kind: the cursor where the client has the
// focus, the status fields when asked, the scroll marks cleared.
void AfterViewRepaint(const ViewParts& p, BOOL refreshStatus) {
    if (HasFocus(p.wnd)) Windows().RefreshScrollBarsAndCursor(p.cur, p.eWnd);
    if (refreshStatus) Windows().UpdateStatusFields(p.main);
    p.cur->ScrolledV = p.cur->ScrolledH = 0;
}

// Pixel moves never need more than the view's rows or columns.
LONG BoundedShift(LONG delta, LONG extent) {
    LONG most = std::max<LONG>(extent, 0) + kExtraRows;
    return std::clamp(delta, -most, most);
}

// The ruler's offset from its column's left edge.
LONG RulerHalf(const TextView* view, LONG column) {
    return view->CellCx == Settings().LeftMargin && column == 0 ? view->CellCx / 2 : view->CellCx;
}

// A feedback line over the whole client, then every row again on the same
// presentation space.
void DrawTrack(TextView* view, LONG x, LONG colour) {
    ViewParts p;
    if (!PartsOf(view, view->EWnd, &p)) return;
    Windows().ShowEditCursor(p.wnd, FALSE);
    if (HPS hps = WinGetPS(p.wnd->hWndClient)) {
        SelectEditorFont(p.view, hps);
        GpiSetColor(hps, colour);
        POINTL a{x, 0}, b{x, p.wnd->ClientCy - 1};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        DrawTextScreen(p.view, hps, TopOffsetOf(p), 1, p.view->Rows + kExtraRows);
        WinReleasePS(hps);
    }
    Windows().ShowEditCursor(p.wnd, TRUE);
}

}  // namespace

BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL refreshStatus) {
    ViewParts p;
    if (!view || !view->Drawing || !PartsOf(view, eWnd, &p) || !p.buf) return FALSE;
    if (p.buf->Lines < 1 || p.main->Starting) return TRUE;
    RedrawAllRows(p);
    Windows().SetScrollRanges(p.wnd);
    Windows().SetScrollPositions(p.wnd);
    if (refreshStatus) {
        if (HasFocus(p.wnd)) Windows().RefreshScrollBarsAndCursor(p.cur, eWnd);
        Windows().UpdateStatusFields(p.main);
    } else {
        Windows().ShowEditCursor(p.wnd, TRUE);
    }
    return TRUE;
}

void RepaintView(TextView* view, BOOL refreshStatus) {
    ViewParts p;
    if (!view || !view->Drawing || !PartsOf(view, view->EWnd, &p) || !p.buf) return;
    if (p.buf->Lines < 1 || p.main->Starting) return;
    RedrawAllRows(p);
    Windows().SetScrollRanges(p.wnd);
    AfterViewRepaint(p, refreshStatus);
}

void RepaintRowsOnPS(TextView* view, HPS hps, BOOL refreshStatus) {
    ViewParts p;
    if (!view || !view->Drawing || !PartsOf(view, view->EWnd, &p) || !p.buf) return;
    if (!BufferAt(p.main, p.main->EBuf)) return;
    if (p.buf->Lines < 1 || p.main->Starting) return;
    DrawTextScreen(p.view, hps, TopOffsetOf(p), 1, p.view->Rows + kExtraRows);
    Windows().SetScrollPositions(p.wnd);
    Windows().SetScrollRanges(p.wnd);
    AfterViewRepaint(p, refreshStatus);
}

BOOL DrawTextScreen(TextView* view, HPS hps, LONG offset, LONG firstRow, LONG lastRow) {
    ViewParts p;
    if (!view || !view->Drawing || !PartsOf(view, view->EWnd, &p) || !p.buf || p.wnd->Closing) return FALSE;
    if (p.buf->Lines < 1 || p.wnd->ClientCx < kMinPaintWidth) {
        p.buf->Displayed = 1;
        return TRUE;
    }
    view->FullRedraw = 0;
    if (view->CodePage != 0) GpiSetCp(hps, ULONG(view->CodePage));
    for (LONG row = firstRow; row <= lastRow && offset != -1; ++row) {
        offset = DrawLine(view, hps, offset, row);
        if (offset <= 0) return FALSE;
    }
    return TRUE;
}

LONG DrawRow(TextView* view, HPS hps, LONG offset, LONG row) {
    if (!view || !view->Drawing) return offset;
    if (view->FullRedraw) {
        RepaintRowsOnPS(view, hps, FALSE);
        return offset;
    }
    return DrawLine(view, hps, offset, row);
}

void RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta) {
    if (!view || !view->Drawing) return;
    if (view->FullRedraw) {
        RepaintView(view, FALSE);
        return;
    }
    ViewParts p;
    if (!PartsOf(view, view->EWnd, &p) || !p.buf) return;
    Windows().ShowEditCursor(p.wnd, FALSE);
    if (delta != 0) ScrollRows(view, delta, line - p.cur->TopLine + 1, view->Rows);
    if (HPS hps = WinGetPS(p.wnd->hWndClient)) {
        SelectEditorFont(view, hps);
        LONG start = ScanLineStart(p.buf, std::clamp<LONG>(offset, 0, p.buf->TextLen));
        DrawLine(view, hps, start, line - p.cur->TopLine + 1);
        if (delta < 0) {
            // The line after the inserted ones, when the text has it.
            LONG moved = 0;
            LONG next = ScanLinesForward(p.buf, start, -delta, &moved);
            if (moved == -delta) DrawLine(view, hps, next, (line - delta) - p.cur->TopLine + 1);
        }
        WinReleasePS(hps);
    }
    Windows().PositionCursor(p.wnd);
    Windows().SetScrollPositions(p.wnd);
    Windows().ShowEditCursor(p.wnd, TRUE);
}

void ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow) {
    if (!view || !view->Drawing) return;
    if (view->FullRedraw) {
        RepaintView(view, FALSE);
        return;
    }
    ViewParts p;
    if (!PartsOf(view, view->EWnd, &p)) return;
    EditWindow* wnd = p.wnd;
    Windows().ShowEditCursor(wnd, FALSE);
    if (!wnd->SyncScroll) p.cur->ScrolledV = 1;
    HexView* hex = p.cur->Hexedit ? p.main->HexViews[p.eWnd] : nullptr;
    const LONG rows = hex ? hex->Rows : view->Rows;
    const LONG shift = BoundedShift(delta, rows);
    const LONG bottom = wnd->ClientCy - view->Rows * view->CellCy;
    RECTL area{0, bottom + shift * view->CellCy, wnd->ClientCx, bottom + (rows - firstRow + 1) * view->CellCy};
    if (firstRow == 1) area.yTop = wnd->ClientCy;
    if (lastRow >= rows) area.yBottom = 0;
    WinScrollWindow(wnd->hWndClient, 0, shift * view->CellCy, &area, &area, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    Windows().ShowEditCursor(wnd, TRUE);

    // The synchronized partner scrolls along with the other windows (it
    // forwards nothing itself); a scroll-bar message reaches it on its own.
    LONG partner = p.main->SyncEWnd;
    if (p.main->SyncScroll && !wnd->SyncScroll && !wnd->ScrollBarActive && partner != p.eWnd &&
        EditWindowAt(p.main, partner))
        if (EditCursor* other = p.main->EditCursors[partner]) ScrollLines(other, delta, TRUE);
}

void ScrollColumns(TextView* view, LONG delta) {
    if (!view || !view->Drawing) return;
    if (view->FullRedraw) {
        RepaintView(view, FALSE);
        return;
    }
    ViewParts p;
    if (!PartsOf(view, view->EWnd, &p)) return;
    Windows().ShowEditCursor(p.wnd, FALSE);
    if (!p.cur->Hexedit) p.cur->ScrolledH = 1;
    RECTL area{Settings().LeftMargin, 0, p.wnd->ClientCx, p.wnd->ClientCy};
    LONG shift = BoundedShift(delta, view->Cols);
    WinScrollWindow(p.wnd->hWndClient, -shift * view->CellCx, 0, &area, &area, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    Windows().ShowEditCursor(p.wnd, TRUE);
}

void DrawRulerTrack(TextView* view, LONG column) {
    ViewParts p;
    if (!PartsOf(view, view ? view->EWnd : 0, &p) || p.main->MainWnd >= kCollectorSlot || !PaintSettings().ShowRuler) return;
    LONG hs = p.cur->HScroll;
    if (column - hs < 0) return;
    DrawTrack(view, Settings().LeftMargin + view->CellCx * (column - hs) - RulerHalf(view, column), CLR_BLUE);
}

void DrawMarginTrack(TextView* view, LONG column) {
    ViewParts p;
    if (!PartsOf(view, view ? view->EWnd : 0, &p) || p.main->MainWnd >= kCollectorSlot) return;
    DrawTrack(view, view->CellCx * (column - p.cur->HScroll - 1) + Settings().LeftMargin, CLR_GREEN);
}

void SetBlockHidden(TextView* view, LONG hidden) {
    ViewParts p;
    if (!PartsOf(view, view ? view->EWnd : 0, &p)) return;
    hidden = hidden ? 1 : 0;
    EditCursor* cur = p.cur;
    if (cur->BlockHidden == hidden) return;
    cur->BlockHidden = hidden;
    if (cur->Hexedit) Windows().RedrawLines(p.wnd, cur->BlockBegin.offset / 16, cur->BlockEnd.offset / 16);
    else Windows().RedrawLines(p.wnd, cur->BlockBegin.line, cur->BlockEnd.line);
    // Several toolbar buttons depend on the block.
    if (PaintSettings().ToolBar && p.main->MainWnd < kCollectorSlot && p.main->hWndTool) Windows().RefreshToolButtons(p.main);
}

void EnableDrawing(TextView* view, BOOL on) {
    if (!view) return;
    if (!on) {
        view->Drawing = 0;
        return;
    }
    view->Drawing = 1;
    RepaintView(view, FALSE);
    ViewParts p;
    if (PartsOf(view, view->EWnd, &p)) Windows().SetScrollRanges(p.wnd);
}

void ReleaseViewPaintState(TextView* view) {
    if (view) view->PaintState = nullptr;
}

BOOL PaintingWindowServices::RepaintEditWindow(TextView* view, LONG eWnd, BOOL updateStatus) {
    return ::RepaintEditWindow(view, eWnd, updateStatus);
}
void PaintingWindowServices::RepaintView(TextView* view, BOOL updateStatus) { ::RepaintView(view, updateStatus); }
void PaintingWindowServices::RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta) {
    ::RedrawAfterLineChange(view, line, offset, delta);
}
void PaintingWindowServices::ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow) {
    ::ScrollRows(view, delta, firstRow, lastRow);
}
void PaintingWindowServices::ScrollColumns(TextView* view, LONG delta) { ::ScrollColumns(view, delta); }
void PaintingWindowServices::SetBlockShown(TextView* view, LONG hide) { ::SetBlockHidden(view, hide); }
