// Edit window layout: rows and columns from the client size and the font
// cell, placing the window in its main window, the scroll bars (scaled to
// 0..32767 for long texts), the PM cursor in text and hex views, and the
// redraw of line ranges and block changes.
#include <algorithm>
#include <cmath>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorFonts.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/HexNavigation.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/SyncScroll.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/WindowArrange.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

namespace {

// Bar positions travel as SHORT values, so 32767 is the largest one that stays positive.
constexpr LONG kScrollMax = 32767;
// Texts with more lines than this have their bar positions scaled by ScrollScale; shorter ones use
// the line number itself.
constexpr LONG kUnscaledLines = 32766;

bool Drawing(const TextView* v) { return v && v->Drawing.load(); }

// The offset where row `row` (1-based) starts, stepping from the top of
// the view.
LONG RowOffset(const EditParts& p, LONG row) {
    // A hex row holds 16 bytes, so no stepping is needed: with TopOffset 32, row 3 starts at 32 +
    // 16 * 2 = 64.
    if (p.cur->Hexedit && p.hex) return p.hex->TopOffset + 16 * (row - 1);
    LONG offset = p.cur->TopOffset;
    // Row 1 is TopOffset itself. When the text ends before the wanted row, the loop stops and the
    // start of the last row reached is returned, so the result is not pushed past the end of the
    // text.
    for (LONG r = 1; r < row && offset < p.buf->TextLen; ++r) {
        if (p.buf->WndWrap) {
            // A wrapped row is Cols characters long whatever the text holds. The minimum of one
            // keeps the offset moving when Cols is still 0.
            LONG next = offset + std::max<LONG>(1, p.view->Cols);
            if (next >= p.buf->TextLen) break;
            offset = next;
        } else {
            LONG next = NextLineStartFrom(p.cur, offset);
            // A next line that does not lie further on means there is none, and stepping on would
            // repeat the same offset.
            if (next <= offset || next > p.buf->TextLen) break;
            offset = next;
        }
    }
    return offset;
}

// Sets range and position in one message; a missing bar is skipped. The values are cut to SHORT,
// so callers must scale long texts into 0..32767 first.
void SetBar(HWND bar, LONG pos, LONG first, LONG last) {
    if (bar) WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(SHORT(pos)), MPFROM2SHORT(SHORT(first), SHORT(last)));
}

bool IsMaximized(HWND frame) { return frame && (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED); }
bool IsMinimized(HWND frame) { return frame && (WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED); }

}  // namespace

// Takes one waiting WM_PAINT for the client out of the queue and dispatches it at once. Slider
// tracking calls this so that the text follows the thumb while further track messages keep
// arriving.
void PaintPending(EditWindow* wnd) {
    if (!wnd || !wnd->hWndClient) return;
    QMSG qmsg;
    if (WinPeekMsg(WinQueryAnchorBlock(wnd->hWndClient), &qmsg, wnd->hWndClient, WM_PAINT, WM_PAINT, PM_REMOVE))
        WinDispatchMsg(WinQueryAnchorBlock(wnd->hWndClient), &qmsg);
}

void PaintEditWindow(EditWindow* wnd, HWND hwnd) {
    EditParts p = PartsOf(wnd);
    RECTL update{};
    // The paint is begun even when nothing can be drawn yet: WinBeginPaint and WinEndPaint
    // validate the update region, and without them PM would keep sending WM_PAINT.
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    if (!hps) return;
    if (!Drawing(p.view) || !p.cur || !p.buf) {
        WinEndPaint(hps);
        return;
    }
    // The thread runs one priority step higher while it draws. The step is a delta, so the
    // matching -1 at the end must be reached on each path that passes here; an early return in
    // between would leave the thread raised.
    DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 1, 0);
    ShowEditCursor(wnd, FALSE);
    SelectEditorFont(p.view, hps);
    const LONG cell = std::max<LONG>(1, p.view->CellCy);
    // PM counts y upward from the bottom, rows count downward from 1. With ClientCy 400 and a cell
    // of 16, yTop 400 gives row 1 and yTop 368 gives 32 / 16 + 1 = 3.
    const LONG first = std::max<LONG>(1, (wnd->ClientCy - update.yTop) / cell + 1);
    LONG last = (wnd->ClientCy - update.yBottom) / cell + 1;
    // An update of more than one row is drawn on to two rows beyond the full ones, which covers a
    // partly visible row at the bottom; a single row, such as one changed line, is drawn alone.
    if (last > first) last = p.view->Rows + 2;
    // Without a valid layout Rows and Cols may not fit the client, so the area is just filled with
    // the window colour until LayoutEditWindow invalidates it again.
    if (wnd->LayoutValid && wnd->ClientCx > 100 && !wnd->Closing) {
        DrawTextScreen(p.view, hps, RowOffset(p, first), first, std::max(first, last));
    } else {
        WinFillRect(hps, &update, SYSCLR_WINDOW);
    }
    WinEndPaint(hps);
    ShowEditCursor(wnd, TRUE);
    DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, -1, 0);
}

// Front door to LayoutEditWindow: it does nothing for a window that is not placed, not visible or
// closing, or whose main window is closing. LayingOut is set just for the length of the call.
void RequestEditLayout(EditWindow* wnd) {
    MainWindow* m = MainWindowAt(wnd->MainWnd);
    if (!m || !wnd->Placed || !wnd->hWndClient || !WinIsWindowVisible(wnd->hWndClient) || m->Closing || wnd->Closing)
        return;
    wnd->LayingOut = 1;
    wnd->LayoutValid = 1;
    // The edit window must still be allocated in its main window and own a buffer there, and both
    // windows must be far enough along for their sizes to mean something.
    if (m->EWndAllocated[wnd->EWnd] && BufferAt(m, wnd->EBuf) && m->LaidOut && wnd->Created) LayoutEditWindow(wnd);
    wnd->LayingOut = 0;
}

// Derives everything that depends on the client size. The order matters: Rows and Cols first, then
// the wrapped line count made from Cols, then the scroll ranges made from all three, and last the
// cursor, title and repaint.
void LayoutEditWindow(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    // A client of 14 pixels or less either way, as while a window is being shrunk away, keeps the
    // previous layout.
    if (!p.main || wnd->ClientCx <= 14 || wnd->ClientCy <= 14) return;
    if (!p.main->EWndAllocated[wnd->EWnd] || !p.buf) {
        if (p.buf) WinInvalidateRect(wnd->hWndClient, nullptr, TRUE);
        return;
    }
    if (!p.view || !p.view->FontOk || p.view->CellCx <= 0 || p.view->CellCy <= 0 || !p.cur) return;
    // Line counts are needed below, so a buffer still loading is given up to ten seconds to
    // finish; after that the layout goes on with what is there.
    if (p.buf->LoadingFile && p.buf->LoadSem) DosWaitEventSem(p.buf->LoadSem, 10000);
    TextView* v = p.view;
    // Signed arithmetic: a left margin wider than the client leaves one column.
    v->Rows = std::max<LONG>(1, wnd->ClientCy / v->CellCy);
    // With a client of 650, a left margin of 10 and a cell width of 8 this gives 640 / 8 = 80
    // columns.
    v->Cols = std::max<LONG>(1, (wnd->ClientCx - LeftMarginSetting()) / v->CellCx);
    EditBuffer* buf = p.buf;
    if (buf->WrapColumn <= 0) buf->WrapColumn = 80;
    buf->WndWrap = 0;
    if (p.cur->Hexedit && p.hex) p.hex->Rows = v->Rows;
    // Read-only data that is not text has no line ends to go by, so it is cut into rows of exactly
    // Cols characters. Line count and cursor line therefore change with the window width and are
    // worked out anew in each layout.
    if (buf->ReadOnly && !buf->IsText && !p.cur->Hexedit) {
        buf->WndWrap = 1;
        // 1000 characters in 80 columns give 1000 / 80 + 1 = 13 lines.
        buf->Lines = buf->TextLen / v->Cols + 1;
        EditCursor* cur = p.cur;
        cur->CursorLine = std::max<LONG>(1, cur->CursorOffset / v->Cols + 1);
        cur->LineStart = v->Cols * (cur->CursorLine - 1);
        cur->CursorColumn = std::max<LONG>(1, cur->CursorOffset - cur->LineStart + 1);
        // Rows are as wide as the view here, so there is nothing to scroll sideways; the other
        // branch enables the bar again when the same window later shows ordinary text or hex.
        if (wnd->hHScroll) WinEnableWindow(wnd->hHScroll, FALSE);
    } else if (wnd->hHScroll) {
        WinEnableWindow(wnd->hHScroll, TRUE);
    }
    SetScrollRanges(wnd);
    CURSORINFO info{};
    // The desktop has a single PM cursor. It is created here when another window holds it or none
    // exists; otherwise it just needs moving.
    if (!WinQueryCursorInfo(HWND_DESKTOP, &info) || info.hwnd != wnd->hWndClient) CreateEditCursor(wnd);
    PositionCursor(wnd);
    if (wnd->hHScroll && (!buf->IsText || p.cur->Hexedit)) WinInvalidateRect(wnd->hHScroll, nullptr, FALSE);
    if (wnd->hVScroll) WinInvalidateRect(wnd->hVScroll, nullptr, FALSE);
    wnd->LayoutValid = 1;
    SetEditWindowTitle(wnd, wnd->MainWnd, wnd->EWnd, wnd->EBuf, buf->FileName);
    WinInvalidateRect(wnd->hWndClient, nullptr, TRUE);
}

// Settles first whether the window is attached or detached, then gives it its place, and asks for
// a layout where one is due. Nothing happens while the window is being attached or detached, since
// that work moves the frame itself.
void PlaceEditWindow(EditWindow* wnd, BOOL activate) {
    MainWindow* m = MainWindowAt(wnd->MainWnd);
    const Main* main = MainObject();
    if (!wnd->Created || !m || !main || main->Closing || wnd->Attaching || wnd->Detaching) return;
    auto& positions = Ini().mainPositions;
    auto& editPositions = Ini().editPositions;
    const LONG slot = m->MainWnd, i = wnd->EWnd;
    // Slots from kCollectorSlot up are kept attached, and their saved settings are corrected to
    // match. For the others DetachAll wins over AttachAll; with neither set, the window's own
    // Detached flag stands.
    if (slot >= kCollectorSlot) {
        positions.DetachAll[slot] = 0;
        editPositions.Detached[i] = 0;
        wnd->Detached = 0;
    } else if (positions.DetachAll[slot]) {
        editPositions.Detached[i] = wnd->Detached = 1;
    } else if (positions.AttachAll[slot]) {
        editPositions.Detached[i] = wnd->Detached = 0;
    }
    // Resizing stays set while the frame is moved below and must be cleared at the end, so no
    // return may be added in between.
    wnd->Resizing = 1;
    // The window comes to the top when it is the active one, the start window, or the sole window
    // with ReuseStart off. Any other comes up just on its first placement, told by an empty
    // hLastClient, and not while ReuseStart is set.
    bool onTop = true;
    if (wnd->hWndClient != m->hWndActive && wnd->hWndFrame != m->hWndStartEdit &&
        (m->EWndCount > 1 || m->ReuseStart))
        onTop = !wnd->hLastClient && !m->ReuseStart;
    EditBuffer* buf = BufferAt(m, wnd->EBuf);
    if (!wnd->Detached) {
        if (m->LaidOut && Settings().AutoRestore && slot < kEditorSlots) {
            PlaceEditWindowAt(m, i, onTop);
            wnd->Placed = 1;
            if (!IsMinimized(m->hWndFrame)) RequestEditLayout(wnd);
        } else if (m->LaidOut) {
            // A window that already has its place and is not maximized stays where the user put
            // it.
            if (IsMaximized(wnd->hWndFrame) || !wnd->Placed) {
                // Saved positions count when several windows or files are in play; a single file
                // opened alone does not take one over. A record without a size is ignored.
                const quillpad::PositionRecord& saved = editPositions.AttachedPos[i];
                const bool odd = saved.fl & (SWP_MAXIMIZE | SWP_MINIMIZE);
                const bool useSaved = m->MultiMode && !main->LoadingOneFile &&
                                      (m->EWndCount > 1 || Editor().FileList.size() > 1) && saved.cx > 0 && saved.cy > 0;
                if (odd) {
                    // A saved maximized or minimized state changes the client size, so the layout
                    // is marked stale and is made anew further down.
                    wnd->LayoutValid = 0;
                    PlaceEditWindowAt(m, i, onTop);
                } else if ((useSaved || wnd->Attaching) && PlaceEditWindowAt(m, i, onTop)) {
                } else {
                    // Reached when no saved position applies or placing by it failed: the window
                    // fills the main window's client, with ClientRect read as x, y, width and
                    // height.
                    WinSetWindowPos(wnd->hWndFrame, HWND_TOP, m->ClientRect[0], m->ClientRect[1], m->ClientRect[2],
                                    m->ClientRect[3], SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
                }
            }
            wnd->Placed = 1;
            if (!wnd->LayoutValid && buf && !IsMinimized(m->hWndFrame)) RequestEditLayout(wnd);
        }
    } else {
        wnd->Placed = 1;
        // A window that is to come up detached leaves the client now.
        if (WinQueryWindow(wnd->hWndFrame, QW_PARENT) != HWND_DESKTOP) {
            wnd->Detached = 0;
            DetachEditWindow(m, i, FALSE);
        } else if (Settings().AutoRestore) {
            PlaceEditWindowAt(m, i, TRUE);
        }
    }
    // Activation is skipped when the window already has the focus, when it is not meant to be on
    // top, and while the main window is loading or minimized, so that background placing does not
    // pull the focus over.
    if (activate && buf && !IsMinimized(m->hWndFrame) && !m->Loading && onTop &&
        WinQueryFocus(HWND_DESKTOP) != wnd->hWndClient) {
        WinShowWindow(wnd->hWndFrame, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, wnd->hWndFrame);
    }
    // This marks the first attached placement as done; the onTop test above reads it on later
    // calls.
    if (!wnd->Detached) wnd->hLastClient = wnd->hWndClient;
    wnd->Resizing = 0;
}

// Returns the bar position of the top row and, as a side effect, sets ScrollScale, which
// OnEditVScroll uses to turn a slider position back into a row. A text under 16 bytes gives 0 and
// leaves the scale alone.
LONG ScaledScrollPos(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.buf || !p.cur || p.buf->TextLen < 16) return 0;
    LONG top, count;
    if (p.hex && p.hex->TopOffset >= 16) {
        top = p.hex->TopOffset / 16;
        count = p.buf->TextLen / 16;
    } else {
        top = p.cur->TopLine;
        count = p.buf->Lines;
    }
    // Counts that fit a SHORT map one to one, so the row number is the position.
    if (count >= 17 && count <= kUnscaledLines) {
        wnd->ScrollScale = 1.0L;
        return top;
    }
    if (top == 0) return 0;
    // A range of at least one: a short view never divides by zero.
    wnd->ScrollScale = static_cast<long double>(count) / std::max<LONG>(1, wnd->VRange);
    if (wnd->ScrollScale <= 0) wnd->ScrollScale = 1.0L;
    return static_cast<LONG>(std::trunc((top + 1) / wnd->ScrollScale));
}

// Sets range, thumb size and position of both bars from the layout. It needs Rows, Cols and Lines
// to be current, which is why LayoutEditWindow calls it after working them out.
void SetScrollRanges(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.buf || !p.view || !p.view->FontOk || wnd->ClientCx == 0 || !p.cur) return;
    const LONG maxLine = MaxLineLenSetting();
    // The last position leaves the end of the longest permitted line in view: a limit of 300 with
    // 80 columns gives 219. A view wider than the limit gives an empty range of 0.
    SetBar(wnd->hHScroll, 1, 0, std::max<LONG>(0, maxLine - p.view->Cols - 1));
    if (wnd->hHScroll)
        WinSendMsg(wnd->hHScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(SHORT(std::max<LONG>(1, p.view->Cols)), SHORT(maxLine)),
                   MPVOID);
    LONG slider = p.cur->TopLine, count, first;
    if (p.cur->Hexedit) {
        // Hex positions count 16-byte rows from 0, text positions count lines from 1; a text of 16
        // bytes or less is one hex row.
        count = p.buf->TextLen <= 16 ? 1 : p.buf->TextLen / 16;
        first = 0;
    } else {
        count = p.buf->Lines;
        first = 1;
    }
    wnd->ScrollScale = 1.0L;
    const LONG rows = std::max<LONG>(1, p.view->Rows);
    // The last top row still fills the view: 100 lines in 25 rows end at position 76. A text
    // shorter than the view gets a range of one position.
    wnd->VRange = std::max<LONG>(first, count - rows + 1);
    if (count > kUnscaledLines) {
        // VRange is replaced before ScaledScrollPos is asked, because that function divides by it;
        // the thumb size then also speaks of 32767 rows instead of the real count.
        wnd->VRange = kScrollMax;
        count = kScrollMax;
        first = 0;
        slider = ScaledScrollPos(wnd);
    }
    SetBar(wnd->hVScroll, slider, first, wnd->VRange);
    if (wnd->hVScroll) WinSendMsg(wnd->hVScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(SHORT(rows), SHORT(count)), MPVOID);
    SetScrollPositions(wnd);
}

// Moves the thumbs to where the view really stands, without touching the ranges. The scroll
// handlers call it after each scroll, since a scroll may stop short of what the bar asked for.
void SetScrollPositions(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.cur || !Drawing(p.view) || !p.view->FontOk) return;
    if (p.buf && p.buf->Lines < 1) return;
    LONG v = p.cur->TopLine;
    // Hex views count in 16-byte rows and long texts are scaled, so both go through
    // ScaledScrollPos; for other texts TopLine is already the position.
    if (p.buf && (p.cur->Hexedit || p.buf->Lines > kUnscaledLines)) v = ScaledScrollPos(wnd);
    if (wnd->hVScroll) WinSendMsg(wnd->hVScroll, SBM_SETPOS, MPFROMSHORT(SHORT(std::min(v, kScrollMax))), MPVOID);
    if (wnd->hHScroll) WinSendMsg(wnd->hHScroll, SBM_SETPOS, MPFROMSHORT(SHORT(p.cur->HScroll)), MPVOID);
}

// The shape tells the state: a flat bar 3 pixels high for read-only text, a thin upright one in
// insert mode, a full cell when overtyping. It is created in the corner at 0,0, so PositionCursor
// has to follow.
BOOL CreateEditCursor(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.view || !p.buf || p.view->CellCx <= 0 || p.view->CellCy <= 0) return FALSE;
    LONG cx, cy;
    if (p.buf->ReadOnly) {
        cx = p.view->CellCx + 1;
        cy = 3;
    } else {
        cx = OptionsOf(wnd).InsertMode ? 3 : p.view->CellCx;
        cy = p.view->CellCy;
    }
    if (!WinCreateCursor(wnd->hWndClient, 0, 0, cx, cy, CURSOR_FLASH, nullptr)) {
        quillpad::WriteErrorLog(Format("CreateCursor error:  hWnd[%lX]  Buf[%p]  RO[%ld]  EBuf[%ld]  CW[%ld]  CH[%ld]",
                                       (unsigned long)wnd->hWndClient, static_cast<void*>(p.buf), (long)p.buf->ReadOnly,
                                       (long)wnd->EBuf, (long)p.view->CellCx, (long)p.view->CellCy),
                                false);
        return FALSE;
    }
    return TRUE;
}

BOOL PositionCursor(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.main || !p.cur || !p.view || wnd->Closing || wnd->Detaching) return FALSE;
    if (!p.view->FontOk || !Drawing(p.view) || p.view->CellCy <= 0 || p.view->CellCx <= 0) return FALSE;
    if (p.buf && !p.buf->Displayed) return FALSE;
    // An inactive window counts as success with nothing done: creating a cursor here would take it
    // away from the active window.
    if (p.main->hWndActive != wnd->hWndClient) return TRUE;
    CURSORINFO info{};
    if ((!WinQueryCursorInfo(HWND_DESKTOP, &info) || info.hwnd != wnd->hWndClient) && !CreateEditCursor(wnd))
        return FALSE;
    POINTL at{};
    // CURSOR_SETPOS moves the existing cursor and keeps its size. When CursorPoint finds the place
    // outside the client, the cursor stays put and the result is still TRUE.
    if (CursorPoint(wnd, &at)) WinCreateCursor(wnd->hWndClient, at.x, at.y, 0, 0, CURSOR_SETPOS, nullptr);
    return TRUE;
}

BOOL CursorPoint(EditWindow* wnd, POINTL* at) {
    EditParts p = PartsOf(wnd);
    if (!p.cur || !p.view) return FALSE;
    const LONG left = LeftMarginSetting();
    if (!p.cur->Hexedit || !p.hex) {
        at->x = left + (p.cur->CursorColumn - p.cur->HScroll - 1) * p.view->CellCx;
        at->y = wnd->ClientCy - (p.cur->CursorLine - p.cur->TopLine + 1) * p.view->CellCy;
        // y is the bottom of the cell, so a row cut off at the lower edge counts as outside.
        return at->x >= left && at->x < wnd->ClientCx && at->y >= 0 && at->y < wnd->ClientCy;
    }
    const LONG r = p.cur->CursorOffset - p.hex->TopOffset;
    const LONG mod = p.cur->CursorOffset % 16;
    // A byte takes three cells in the hex pane, starting at cell 11, and one in the character
    // pane, starting at cell 62. Offset 37 is byte 5 of its row: cell 26 plus Nibble, or cell 67.
    const LONG column = p.hex->Pane ? 11 + 3 * mod + p.hex->Nibble : 62 + mod;
    at->x = (column - p.cur->HScroll) * p.view->CellCx + left;
    at->y = wnd->ClientCy - (r / 16 + 1) * p.view->CellCy;
    return TRUE;
}

void ShowEditCursor(EditWindow* wnd, BOOL show) {
    EditParts p = PartsOf(wnd);
    if (!p.cur || !p.view || wnd->Closing) return;
    LONG top = p.cur->TopLine, line = p.cur->CursorLine;
    if (p.cur->Hexedit && p.hex) {
        top = p.hex->TopOffset / 16;
        line = p.cur->CursorOffset / 16;
    }
    // A cursor scrolled out of view is left alone, with one extra row allowed for a partly visible
    // line. PMCursorShown changes along with the real call, so it records the last state that was
    // applied.
    if (top <= line && line <= top + p.view->Rows) {
        WinShowCursor(wnd->hWndClient, show);
        p.cur->PMCursorShown = show;
    }
}

// Rebuilds the cursor for a changed shape, such as after switching insert mode. It works for the
// active window alone; the cursor is hidden, created anew at the corner, moved to its place and
// shown again.
BOOL RefreshEditCursor(EditCursor* cur, LONG eWnd) {
    MainWindow* m = cur ? MainWindowAt(cur->mWnd) : nullptr;
    EditWindow* wnd = EditWindowAt(m, eWnd);
    if (!wnd) return FALSE;
    if (m->hWndActive != wnd->hWndClient) return FALSE;
    ShowEditCursor(wnd, FALSE);
    if (!CreateEditCursor(wnd)) return FALSE;
    BOOL ok = PositionCursor(wnd);
    ShowEditCursor(wnd, TRUE);
    return ok;
}

// Redraws a range given in text lines from 1, or in hex in 16-byte rows from 0. Parts above or
// below the view are cut off, so callers may pass the whole changed range without checking what is
// visible.
void RedrawLines(EditWindow* wnd, LONG from, LONG to) {
    EditParts p = PartsOf(wnd);
    if (!p.view || !p.cur || !p.buf || !Drawing(p.view)) return;
    if (p.view->FullRedraw) {
        RepaintView(p.view, 0);
        return;
    }
    if (from < 0 || to < 0) from = 0, to = 1;
    ShowEditCursor(wnd, FALSE);
    HPS hps = WinGetPS(wnd->hWndClient);
    SelectEditorFont(p.view, hps);
    if (!p.cur->Hexedit || !p.hex) {
        const LONG top = p.cur->TopLine, rows = p.view->Rows;
        from = std::max(from, top);
        if (to >= top + rows) to = top + rows + 1;
        if (from <= to && (p.buf->IsText || p.buf->WndWrap)) {
            // DrawTextScreen needs the offset of the first line, and GoToLine finds it by moving
            // the cursor there; position slot 10 holds the real cursor meanwhile and gives it
            // back.
            SavePosition(p.cur, 10);
            GoToLine(p.cur, from, 0);
            DrawTextScreen(p.view, hps, p.cur->LineStart, from - top + 1, to - top + 1);
            RestorePosition(p.cur, 10, 0);
        }
    } else {
        if (from > to) std::swap(from, to);
        const LONG topRow = p.hex->TopOffset / 16;
        from = std::max(from, topRow);
        to = std::min(to, topRow + p.view->Rows);
        for (LONG r = from; r <= to; ++r) DrawRow(p.view, hps, 16 * r, r - topRow + 1);
    }
    WinReleasePS(hps);
    ShowEditCursor(wnd, TRUE);
}

// Adjusts the block after a cursor move and redraws what changed. The anchor fields hold where the
// cursor stood at the last call, and the block end that matches them is the one that travels with
// the cursor.
LONG RedrawBlockChange(EditWindow* wnd) {
    EditParts p = PartsOf(wnd);
    if (!p.cur || !p.view) return 1;
    EditCursor* cur = p.cur;
    SetBlockHidden(p.view, 0);
    const LONG c = cur->CursorOffset;
    // A negative offset means no block: an empty one starts at the cursor, and the moves after
    // this one stretch it.
    if (cur->BlockBegin.offset < 0 || cur->BlockEnd.offset < 0) {
        cur->BlockBegin = cur->BlockEnd = BlockPoint{cur->CursorColumn, cur->CursorLine, c};
        cur->AnchorOffset = c;
    }
    const LONG prev = cur->AnchorOffset, b = cur->BlockBegin.offset, e = cur->BlockEnd.offset;
    const BlockPoint here{cur->CursorColumn, cur->CursorLine, c};
    // The cursor went from the end back past the beginning, so the block turns over: 10..20 with
    // the cursor going from 20 to 5 becomes 5..10.
    if (b >= c && prev >= e) {
        cur->BlockEnd = cur->BlockBegin;
        cur->BlockBegin = here;
    } else if (c < e || b < prev) {
        // No crossing, so the end that sat at the old cursor position moves: 10..20 going from 20
        // to 25 becomes 10..25, and going from 10 to 15 becomes 15..20.
        if (b == prev) cur->BlockBegin = here;
        else if (e == prev) cur->BlockEnd = here;
    } else {
        // The cursor left the beginning and passed the end, so the old end is the new beginning:
        // 10..20 going from 10 to 30 becomes 20..30. An empty block stretched forward also comes
        // through here.
        cur->BlockBegin = cur->BlockEnd;
        cur->BlockEnd = here;
    }
    LONG from, to;
    if (cur->Hexedit) {
        from = std::min(prev, c) / 16;
        to = std::max(prev, c) / 16;
        RedrawLines(wnd, from, to);
    } else if (cur->CursorLine != cur->AnchorLine || cur->CursorColumn != cur->AnchorColumn) {
        from = std::min(cur->CursorLine, cur->AnchorLine);
        to = std::max(cur->CursorLine, cur->AnchorLine);
        // In a column block a change of column alters the marked width on each of its lines, so
        // the whole block is redrawn and not just the lines between old and new cursor.
        if (cur->CursorColumn != cur->AnchorColumn && OptionsOf(wnd).ColumnBlocking) {
            from = std::min(from, cur->BlockBegin.line);
            to = std::max(to, cur->BlockEnd.line);
        }
        RedrawLines(wnd, from, to);
    }
    // The anchor is moved last, because the comparisons above need the previous position.
    cur->AnchorColumn = cur->CursorColumn;
    cur->AnchorLine = cur->CursorLine;
    cur->AnchorOffset = c;
    return 1;
}

// Turns a bar message into a scroll of the text or hex view, then sets the thumb from the result.
// While the window is busy or has no cursor the message just gets default processing.
MRESULT OnEditVScroll(EditWindow* wnd, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EditParts p = PartsOf(wnd);
    if (!p.main || !p.main->EWndAllocated[wnd->EWnd] || !p.cur || IsWindowBusy(p.cur))
        return WinDefWindowProc(hwnd, WM_VSCROLL, mp1, mp2);
    const USHORT command = SHORT2FROMMP(mp2);
    const LONG slider = SHORT1FROMMP(mp2);
    const LONG rows = std::max<LONG>(1, p.view->Rows);
    if (!p.cur->Hexedit || !p.hex) {
        ShowEditCursor(wnd, FALSE);
        // The partner follows the message itself (ForwardSyncScroll), not
        // the scroll it causes here.
        wnd->ScrollBarActive = 1;
        switch (command) {
        case SB_LINEUP: ScrollLines(p.cur, -1, 1); break;
        case SB_LINEDOWN: ScrollLines(p.cur, 1, 1); break;
        case SB_PAGEUP: ScrollLines(p.cur, -rows, 1); break;
        case SB_PAGEDOWN: ScrollLines(p.cur, rows, 1); break;
        case SB_SLIDERTRACK: {
            LONG delta = p.buf->Lines < kScrollMax
                             ? slider - p.cur->TopLine
                             : static_cast<LONG>(std::trunc(slider * wnd->ScrollScale - p.cur->TopLine));
            if (ScrollLines(p.cur, delta, 1)) PaintPending(wnd);
            break;
        }
        default: break;
        }
        // Cleared before forwarding, so the flag covers just the scroll made here. Hex views take
        // the other branch and are not forwarded.
        wnd->ScrollBarActive = 0;
        ShowEditCursor(wnd, TRUE);
        ForwardSyncScroll(wnd, wnd->EWnd, WM_VSCROLL, mp1, mp2);
    } else {
        switch (command) {
        case SB_LINEUP: HexScroll(p.hex, -1, 1); break;
        case SB_LINEDOWN: HexScroll(p.hex, 1, 1); break;
        case SB_PAGEUP: HexScroll(p.hex, -rows, 1); break;
        case SB_PAGEDOWN: HexScroll(p.hex, rows, 1); break;
        case SB_SLIDERTRACK: {
            // Same steps as for text, counted in 16-byte rows, the unit in which SetScrollRanges
            // gave the bar its range for hex.
            const LONG count = p.buf->TextLen / 16, top = p.hex->TopOffset / 16;
            LONG delta = count < kScrollMax ? slider - top
                                            : static_cast<LONG>(std::trunc(slider * wnd->ScrollScale - top));
            HexScroll(p.hex, delta, 1);
            PaintPending(wnd);
            break;
        }
        default: break;
        }
    }
    SetScrollPositions(wnd);
    UpdateStatusPosition(p.main);
    p.cur->RedrawPending = 0;
    return WinDefWindowProc(hwnd, WM_VSCROLL, mp1, mp2);
}

// Horizontal twin of OnEditVScroll. All moves are relative, so a slider position is turned into
// its distance from HScroll.
MRESULT OnEditHScroll(EditWindow* wnd, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EditParts p = PartsOf(wnd);
    if (!p.main || !p.main->EWndAllocated[wnd->EWnd] || !p.cur || IsWindowBusy(p.cur))
        return WinDefWindowProc(hwnd, WM_HSCROLL, mp1, mp2);
    // A page sideways is a quarter of the view, 20 columns out of 80, so most of the line stays in
    // sight; narrow views still move by one.
    const LONG quarter = std::max<LONG>(1, p.view->Cols / 4);
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT: ScrollHorizontal(p.cur, -1); break;
    case SB_LINERIGHT: ScrollHorizontal(p.cur, 1); break;
    case SB_PAGELEFT: ScrollHorizontal(p.cur, -quarter); break;
    case SB_PAGERIGHT: ScrollHorizontal(p.cur, quarter); break;
    case SB_SLIDERTRACK: ScrollHorizontal(p.cur, SHORT1FROMMP(mp2) - p.cur->HScroll); break;
    default: break;
    }
    if (!p.cur->Hexedit) ForwardSyncScroll(wnd, wnd->EWnd, WM_HSCROLL, mp1, mp2);
    SetScrollPositions(wnd);
    UpdateStatusPosition(p.main);
    return WinDefWindowProc(hwnd, WM_HSCROLL, mp1, mp2);
}
