// The first layout of a main window and its saved places: the size from the
// character cell and the window's columns and lines, the offset by slot,
// the saved attached positions, and the edit windows' saved positions.
// Arranging, attaching and detaching build on these.
#include "editor/windows/WindowPlacement.h"
#include "editor/windows/PresParams.h"

#include <algorithm>
#include "editor/windows/ClipboardView.h"
#include "editor/windows/Collector.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Ini;
using quillpad::Settings;

LONG StackingMain = 0;

namespace {

constexpr ULONG kDefaultFlags = SWP_RESTORE | SWP_MOVE | SWP_SIZE;

using quillpad::PositionRecord;

// The record lists flags first, then height, width, y and x, the reverse of the parameters, so the
// braces must keep this order.
PositionRecord DefaultRecord(LONG x, LONG y, LONG cx, LONG cy) {
    return PositionRecord{LONG(kDefaultFlags), cy, cx, y, x, 0, 0, 0, 0};
}

// A window's place as a record; a plain window (neither maximized nor
// minimized) is stored with the flags that put it back.
PositionRecord ToRecord(const SWP& p) {
    // Maximize or minimize flags are stored as they are; other flags, such as show or z-order
    // bits, are dropped in favour of the default set.
    const LONG fl = (p.fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) ? LONG(p.fl) : LONG(kDefaultFlags);
    return PositionRecord{fl, p.cy, p.cx, p.y, p.x, p.hwndInsertBehind, p.hwnd, 0, 0};
}

// The count test keeps a main window without edit windows from passing as all detached, since 0 ==
// 0 would otherwise hold.
bool AllDetached(const MainWindow* m) { return m->EWndCount > 0 && m->Detached == m->EWndCount; }

void DefaultMainPos(MainWindow* m, LONG slot) {
    const LONG cx = 2 * m->cxSizeBorder + m->cxVScroll + Settings().WndColumns * Settings().CharWidth;
    const LONG cy = 2 * m->cySizeBorder + m->cyHScroll + m->MenuHeight + m->cyTitleBar + m->StatusHeight +
                    (Settings().WndLines + 2) * Settings().CharHeight + 4;
    auto& pos = Ini().mainPositions;
    pos.Attached[slot] = DefaultRecord((m->cxScreen - cx) / 2, (m->cyScreen - cy) / 2, cx, cy);
    // With all edit windows detached only the bar remains. Presentation Manager measures y upward
    // from the bottom of the screen, so cyScreen - BarHeight puts the bar at the top edge.
    pos.Detached[slot] = DefaultRecord((m->cxScreen - cx) / 2, m->cyScreen - m->BarHeight, cx, m->BarHeight);
    pos.DetachAll[slot] = 0;
}

// Fills both records of edit window i: the attached one starts at the client's corner, the
// detached one is centred on the screen and wider by the two frame borders. A caller that wants to
// reset just one must keep the other itself.
void DefaultEditPos(MainWindow* m, LONG i) {
    auto& e = Ini().editPositions;
    const LONG cx = Settings().WndColumns * Settings().CharWidth + m->cxVScroll;
    const LONG cy = Settings().WndLines * Settings().CharHeight - m->cyHScroll + m->cyTitleBar + 4;
    e.AttachedPos[i] = DefaultRecord(m->ClientRect[0], m->ClientRect[1], cx, cy);
    e.DetachedPos[i] = DefaultRecord((m->cxScreen - cx) / 2 - m->cxSizeBorder, (m->cyScreen - cy) / 2,
                                     2 * m->cxSizeBorder + cx, (Settings().WndLines + 2) * Settings().CharHeight);
}

// At least one of the mask's bits must be set and the whole value must stay below the mask. 0x1003
// passes; 0 fails, and so does a negative number, which becomes huge as ULONG.
bool PlausibleFlags(LONG fl) { return (ULONG(fl) & 0x1C03) && ULONG(fl) < 0x1C03; }

}  // namespace

void CheckEditWindowPos(MainWindow* m, LONG i) {
    EditWindow* w = EditWindowAt(m, i);
    if (!w || !w->Detached) return;
    PositionRecord& at = Ini().editPositions.DetachedPos[i];
    // A record on the screen with a usable size stays; any other (flags
    // that make no sense included) goes back to the default place.
    if (PlausibleFlags(at.fl) && at.cx > 100 && at.cy > 50 && 100 - at.cx < at.x && at.x < m->cxScreen - 100 &&
        50 - at.cy < at.y && at.y < m->cyScreen - 50)
        return;
    // DefaultEditPos overwrites both records, so the attached one is copied first and put back
    // afterwards; only the detached place is meant to change.
    const PositionRecord attached = Ini().editPositions.AttachedPos[i];
    DefaultEditPos(m, i);
    Ini().editPositions.AttachedPos[i] = attached;
    PositionRecord& fresh = Ini().editPositions.DetachedPos[i];
    fresh.fl = 0x1003;
    fresh.cx = std::min<LONG>(Settings().WndColumns * Settings().CharWidth + m->cxVScroll + 2 * m->cxSizeBorder,
                              m->cxScreen);
    fresh.cy = std::min<LONG>(fresh.cy, m->cyScreen);
    // Width and height are already capped at the screen, so clamping to the spare room keeps the
    // whole window visible: 1000 wide on a 1024 screen leaves x between 0 and 24.
    fresh.x = std::clamp<LONG>(fresh.x, 0, std::max<LONG>(0, m->cxScreen - fresh.cx));
    fresh.y = std::clamp<LONG>(fresh.y, 0, std::max<LONG>(0, m->cyScreen - fresh.cy));
}

// Works out the rectangle in stages: computed size, slot offset, saved place, screen limits. Only
// then is the frame moved and shown. Fonts and the status line height come first because the size
// depends on them.
LONG InitMainLayout(MainWindow* m, LONG eWnd) {
    ApplyPresParams(m, m->hWndFrame);
    m->PresParamsOn = 1;  // from now on a dropped font or colour is kept
    StatusLineHeight(m);
    const LONG slot = m->MainWnd;
    if (Editor().FirstRun) {
        for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
            DefaultEditPos(m, i);
            Ini().editPositions.Detached[i] = 0;
        }
        for (LONG s = 0; s < kMainWindowSlots; ++s) DefaultMainPos(m, s);
    }
    // A height of 0 takes the menu out of the window height computed below.
    if (!(Settings().ShowMenu && slot < kEditorSlots)) m->MenuHeight = 0;
    if (TextView* view = EditWindowAt(m, eWnd) ? m->TextViews[eWnd] : nullptr) {
        Settings().CharWidth = view->CellCx;
        Settings().CharHeight = view->CellCy;
        // A zero cell means the view has no usable character size. OK goes on with the fallback
        // size below; Cancel posts WM_CLOSE rather than sending it, so this layout still runs to
        // its end before the close is handled.
        if (view->CellCx == 0 || view->CellCy == 0) {
            ULONG answer = EditorMessageBox(HWND_DESKTOP, "Quillpad Error",
                                            "Error initiating the display.\nUsing default character size.",
                                            MB_OKCANCEL | MB_ICONHAND | MB_MOVEABLE);
            if (answer == MBID_CANCEL) WinPostMsg(m->hWndClient, WM_CLOSE, MPVOID, MPVOID);
        }
    }
    if (Settings().CharWidth <= 0) Settings().CharWidth = 8;
    if (Settings().CharHeight <= 0) Settings().CharHeight = 14;
    // Limits a damaged or extreme setting for this layout without changing the setting itself: 0
    // columns count as 20, 1000 lines as 200.
    const LONG columns = std::clamp(Settings().WndColumns, 20, 400), lines = std::clamp(Settings().WndLines, 3, 200);
    LONG cx = 2 * m->cxSizeBorder + m->cxVScroll + columns * Settings().CharWidth;
    // Two lines and 4 pixels are added to the text area: 25 lines of 14 pixels give 27 * 14 + 4 =
    // 382 before borders, bars and menu.
    LONG cy = 2 * m->cySizeBorder + m->cyHScroll + m->MenuHeight + m->cyTitleBar + m->StatusHeight +
              (lines + 2) * Settings().CharHeight + 4;
    cx = std::min(cx, m->cxScreen);
    cy = std::min(cy, m->cyScreen);
    const LONG step = m->cyTitleBar + m->cySizeBorder;
    // Each slot stands one step further left and up, so title bars stay visible. With a step of
    // 24, slot 2 is moved 48 pixels both ways.
    LONG x = (m->cxScreen - cx) / 2 - slot * step;
    LONG y = (m->cyScreen - cy) / 2 + slot * step;
    m->DrawOption = Settings().NewWndState;
    const PositionRecord& saved = Ini().mainPositions.Attached[slot < kMainWindowSlots ? slot : 0];
    // The saved corner is taken without the saved size when SaveWndSize is off or the size is too
    // small; the computed size then stays in force.
    if (slot < kEditorSlots && Settings().SaveWndPos && Settings().NewWndState == 0 && saved.cx > 0 && saved.cy > 0) {
        x = saved.x;
        y = saved.y;
        if (Settings().SaveWndSize && saved.cx > 100 && saved.cy > 50) {
            cx = std::min(saved.cx, m->cxScreen);
            cy = std::min(saved.cy, m->cyScreen);
        }
    }
    if (slot == kClipboardSlot) ClipboardViewRect(m, &x, &y, &cx, &cy);
    // The limits run after every source of the rectangle, the clipboard's included. On a 1024
    // screen a window 900 wide at x 300 moves to 124. The left edge is checked last, so it wins if
    // the window is too wide.
    if (y < 0) y = 0;
    if (y + cy >= m->cyScreen) y = m->cyScreen - cy;
    if (x + cx >= m->cxScreen) x = m->cxScreen - cx;
    if (x < 0) x = 0;
    // RestoreMainPos falls back on this rectangle when the saved record is unusable, so it must be
    // filled before the calls below.
    m->FirstLayout[0] = x, m->FirstLayout[1] = y, m->FirstLayout[2] = cx, m->FirstLayout[3] = cy;
    m->Sizing = 1;
    m->Ready = 1;
    if (slot == kCollectorSlot) {
        const Main* main = MainObject();
        PlaceCollector(m, main ? main->AMwnd : 0, eWnd);
    } else if (m->hWndFrame) {
        const Main* main = MainObject();
        // While several main windows are being loaded, a new frame goes behind the recorded one
        // instead of covering it; otherwise it goes on top.
        HWND anchor = main && main->LoadingWindows && main->MWndCount > 1 && m->hInsertBehind ? m->hInsertBehind : HWND_TOP;
        if (slot == kClipboardSlot) WinSetWindowText(m->hWndFrame, "Clipboard");
        // A maximize flag in either record is enough to go through RestoreMainPos, which applies
        // saved flags; the plain call below would set only size and place.
        const bool restore = Settings().AutoRestore || AllDetached(m) ||
                             ((Ini().mainPositions.Attached[slot].fl | Ini().mainPositions.Detached[slot].fl) & SWP_MAXIMIZE);
        if (slot < kEditorSlots && restore) {
            RestoreMainPos(m, slot, TRUE);
        } else if (!WinSetWindowPos(m->hWndFrame, anchor, x, y, cx, cy, SWP_SIZE | SWP_MOVE)) {
            RestoreMainPos(m, slot, TRUE);
        }
        const bool hidden = eWnd >= 0 && eWnd < kEditWindowsPerMain && Ini().editPositions.Detached[eWnd];
        // The zeros are ignored because neither SWP_MOVE nor SWP_SIZE is given; this call only
        // orders the frame and shows it, or hides it when its edit window is recorded as detached.
        WinSetWindowPos(m->hWndFrame, anchor, 0, 0, 0, 0, SWP_ZORDER | (hidden ? SWP_HIDE : SWP_SHOW));
        m->hInsertBehind = m->hWndFrame;
    }
    // Until LaidOut is set, SaveMainPos stores no coordinates, so the moves above cannot replace
    // the saved place. The semaphore is posted last, so a waiting thread finds the layout
    // finished.
    m->LaidOut = 1;
    m->Sizing = 0;
    if (m->hevLayout) DosPostEventSem(m->hevLayout);
    return 1;
}

// Acts on the main window found by slot, not on the one passed in. It chooses between the bar
// record and the attached record, and returns 1 even if the frame could not be moved.
LONG RestoreMainPos(MainWindow* m, LONG slot, BOOL onTop) {
    MainWindow* w = MainWindowAt(slot);
    if (!w || !w->hWndFrame) return 0;
    const auto& edit = Ini().editPositions;
    // A window already showing during loading is left alone when its current edit window is
    // recorded as detached.
    if (w->EWnd >= 0 && w->EWnd < kEditWindowsPerMain && edit.Detached[w->EWnd] && w->Loading &&
        WinIsWindowShowing(w->hWndFrame))
        return 0;
    HWND anchor = onTop ? HWND_TOP : (w->hInsertBehind ? w->hInsertBehind : HWND_TOP);
    // Makes SaveMainPos leave the saved coordinates untouched while the frame is being moved.
    w->Restoring = 1;
    auto& pos = Ini().mainPositions;
    // Attaching overrides both signs of detachment, so a window being attached gets its full
    // rectangle back even while DetachAll is still set.
    if (!w->Attaching && ((w->Detached > 0 && w->Detached == w->EWndCount) || pos.DetachAll[slot])) {
        PositionRecord& bar = pos.Detached[slot];
        // A width under 15 counts as no saved place, so only flags and order are applied.
        // Otherwise the height is the current BarHeight, not the saved one.
        if (bar.cx < 15 || (bar.fl & SWP_MAXIMIZE))
            WinSetWindowPos(w->hWndFrame, anchor, 0, 0, 0, 0, bar.fl | SWP_SHOW | SWP_ZORDER);
        else
            WinSetWindowPos(w->hWndFrame, anchor, bar.x, bar.y, bar.cx, w->BarHeight, bar.fl | 0xF);
    } else {
        PositionRecord& at = pos.Attached[slot];
        // Changes the stored record too, so a window saved hidden or minimized comes back visible
        // now and at later restores.
        if (at.fl & (SWP_HIDE | SWP_MINIMIZE)) at.fl = SWP_RESTORE;
        // The corner must lie on the screen, so a negative x or y leads to the first layout;
        // without a first layout either, the frame stays where it is.
        if (at.cx > 15 && at.cy > 15 && at.x >= 0 && at.y >= 0 && at.x < w->cxScreen - 15 && at.y < w->cyScreen - 15)
            WinSetWindowPos(w->hWndFrame, anchor, at.x, at.y, at.cx, at.cy, at.fl | 0xF);
        else if (w->FirstLayout[2] > 0 && w->FirstLayout[3] > 0)
            WinSetWindowPos(w->hWndFrame, anchor, w->FirstLayout[0], w->FirstLayout[1], w->FirstLayout[2],
                            w->FirstLayout[3], (at.fl & ~ULONG(SWP_HIDE | SWP_MINIMIZE)) | 0xF);
    }
    if (w->ClientRect[3] > 0) WinInvalidateRect(w->hWndClient, nullptr, TRUE);
    w->Unrestored = 0;
    w->Restoring = 0;
    (void)m;
    return 1;
}

void SaveMainPos(MainWindow* m) {
    if (!m->hWndFrame) return;
    SWP p{};
    WinQueryWindowPos(m->hWndFrame, &p);
    const LONG slot = m->MainWnd;
    auto& pos = Ini().mainPositions;
    const bool detached = AllDetached(m) || pos.DetachAll[slot];
    // In these states the rectangle is temporary or not the normal one. For a maximized or
    // minimized frame only the flags are saved, which keeps the last normal rectangle for later.
    if (!m->LaidOut || m->Loading || m->Restoring || m->Attaching || (p.fl & (SWP_MAXIMIZE | SWP_MINIMIZE))) {
        if (p.fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) (detached ? pos.Detached[slot] : pos.Attached[slot]).fl = LONG(p.fl);
        return;
    }
    if (slot == kCollectorSlot) return SaveCollectorPos(m);
    if (slot == kClipboardSlot) return SaveClipbrdPos(m);
    PositionRecord& target = detached ? pos.Detached[slot] : pos.Attached[slot];
    // Narrower or over-wide frames leave the old size in place. An attached frame must also be
    // taller than the bar, so a window shrunk to its bar does not become the saved attached size.
    if (Settings().SaveWndSize && p.cx >= 638 && p.cx <= m->cxScreen && (detached || p.cy > m->BarHeight)) {
        target.cx = p.cx;
        target.cy = p.cy;
    }
    // More than 15 pixels of leeway must remain at each edge: on a 1024 screen x may run from
    // -1008 to 1008.
    if (Settings().SaveWndPos && m->cxScreen + p.x > 15 && p.x < m->cxScreen - 15 && m->cyScreen + p.y > 15 &&
        p.y < m->cyScreen - 15) {
        target.x = p.x;
        target.y = p.y;
    }
    target.fl = LONG(p.fl);
}

void SaveEditWindowPos(MainWindow* m, LONG i) {
    const Main* main = MainObject();
    EditWindow* w = EditWindowAt(m, i);
    if (!m->MultiMode || (main && main->LoadingOneFile) || m->MainWnd >= kEditorSlots || m->Loading || m->Restoring ||
        !w || w->Detaching || !w->hWndFrame)
        return;
    SWP p{};
    WinQueryWindowPos(w->hWndFrame, &p);
    if (p.cx <= 100 || p.cy <= 50) return;
    auto& e = Ini().editPositions;
    const bool odd = p.fl & (SWP_MAXIMIZE | SWP_MINIMIZE);
    // During attaching the Detached mark may still be set, yet the place belongs to the attached
    // record. For a maximized or minimized frame only the flags change, so the normal rectangle
    // survives.
    if (!e.Detached[i] || w->Attaching) {
        if (odd) e.AttachedPos[i].fl = LONG(p.fl);
        else e.AttachedPos[i] = ToRecord(p);
    } else if (odd || w->RestoringPos) {
        e.DetachedPos[i].fl = LONG(p.fl);
    } else {
        e.DetachedPos[i] = ToRecord(p);
    }
}

LONG PlaceEditWindowAt(MainWindow* m, LONG i, BOOL onTop) {
    EditWindow* w = EditWindowAt(m, i);
    if (!m->MultiMode || m->MainWnd >= kEditorSlots || !w || !w->hWndFrame) return 0;
    HWND anchor = onTop ? HWND_TOP : HWND_TOP;
    if (!onTop)
        if (EditWindow* last = EditWindowAt(m, m->LastEWnd)) anchor = last->hWndFrame;
    auto& e = Ini().editPositions;
    // Repairs the detached record in place before it is read below.
    if (e.Detached[i] && w->Detached) CheckEditWindowPos(m, i);
    PositionRecord& at = e.Detached[i] ? e.DetachedPos[i] : e.AttachedPos[i];
    // Attached places are measured against the client area, not the screen. The replacement is
    // written into the saved record itself, and only once the client has a width; before that the
    // old record is kept.
    if (!m->ResetAll && !e.Detached[i]) {
        // A saved place that does not fit the client falls back to the client.
        const bool fits = PlausibleFlags(at.fl) && at.cx > 100 && at.cy > 50 && 100 - at.cx < at.x &&
                          at.x < m->ClientRect[2] - 100 && 50 - at.cy < at.y && at.y < m->ClientRect[3] - 50;
        if (!fits && m->ClientRect[2] != 0)
            at = DefaultRecord(m->ClientRect[0], m->ClientRect[1], m->ClientRect[2], m->ClientRect[3]);
    }
    // A maximized window gets its saved flags without a rectangle, and the result is 0 as if
    // nothing had been placed.
    if (at.fl & SWP_MAXIMIZE) {
        WinSetWindowPos(w->hWndFrame, anchor, 0, 0, 0, 0, at.fl);
        return 0;
    }
    // SaveEditWindowPos returns at once while this is set, so the placement is not saved back as a
    // new position.
    m->Restoring = 1;
    BOOL ok;
    const Main* main = MainObject();
    // A single file loaded without AutoRestore fills the client area instead of taking its saved
    // place; the saved rectangle is left unchanged.
    if (!e.Detached[i] && main && main->LoadingOneFile && !Settings().AutoRestore && !w->Attaching && !w->RestoringPos)
        ok = WinSetWindowPos(w->hWndFrame, anchor, m->ClientRect[0], m->ClientRect[1], m->ClientRect[2],
                             m->ClientRect[3], (at.fl & ~ULONG(SWP_HIDE | SWP_MINIMIZE)) | 0xF);
    else
        ok = WinSetWindowPos(w->hWndFrame, anchor, at.x, at.y, at.cx, at.cy, (at.fl & ~ULONG(SWP_HIDE | SWP_MINIMIZE)) | 0xF);
    m->Restoring = 0;
    return ok ? 1 : 0;
}

void RaiseEditWindow(MainWindow* m, LONG i) {
    if (EditWindow* w = EditWindowAt(m, i); w && w->hWndFrame)
        WinSetWindowPos(w->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
}

// Puts the bar-only main frame on the upper edge of a detached edit window, and does so only when
// all its edit windows are detached and the bar is not maximized.
void StackMainOnEditWindow(MainWindow* m, LONG slot, LONG i) {
    MainWindow* w = MainWindowAt(slot);
    EditWindow* e = EditWindowAt(w, i);
    if (!e || !e->Detached || !AllDetached(w) || w->Starting || w->Arranging ||
        (Ini().mainPositions.Detached[slot].fl & SWP_MAXIMIZE))
        return;
    StackingMain = 1;
    SWP p{};
    WinQueryWindowPos(e->hWndFrame, &p);
    // With y counted upward, p.y + p.cy is the edit window's top: y 100 and height 400 put the bar
    // at 500. The width is at least 638, the smallest SaveMainPos accepts, so a 500 wide edit
    // window still gets a 638 wide bar.
    WinSetWindowPos(w->hWndFrame, e->hWndFrame, p.x, p.y + p.cy, std::max<LONG>(638, p.cx), w->BarHeight,
                    SWP_ZORDER | SWP_MOVE | SWP_SIZE);
    StackingMain = 0;
    (void)m;
}
