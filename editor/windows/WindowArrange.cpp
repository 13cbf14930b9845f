// The arrangements of edit windows and of main windows, with their
// geometry. Moves made here run with Arranging set, so the windows' move
// and size handlers neither save positions nor lay themselves out again.
#include "editor/windows/WindowArrange.h"

#include <algorithm>
#include <vector>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

// SWP_RESTORE brings a minimized or maximized frame back to its normal state, so that the position
// and size passed with it take effect.
constexpr ULONG kArrangeFlags = SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE;

// With no edit windows at all this is false, so callers fall back to the attached case and its
// client area.
bool AllDetached(const MainWindow* m) { return m->EWndCount > 0 && m->Detached == m->EWndCount; }

// The windows an arrangement moves: the detached ones when all are, else
// the attached ones; in the given order.
std::vector<LONG> ArrangedWindows(MainWindow* m, bool upward) {
    std::vector<LONG> list;
    // One attached window is enough to leave the detached ones alone: of three windows with one
    // detached, the two attached are listed.
    const bool detached = AllDetached(m);
    for (LONG k = 0; k < kEditWindowsPerMain; ++k) {
        const LONG i = upward ? k : kEditWindowsPerMain - 1 - k;
        EditWindow* w = EditWindowAt(m, i);
        if (w && w->hWndFrame && (w->Detached != 0) == detached) list.push_back(i);
    }
    return list;
}

void SetKind(MainWindow* m, LONG kind) {
    for (LONG k = 0; k < kArrangeKinds; ++k) m->ArrangeKind[k] = k == kind;
}

void FocusClient(HWND client) {
    if (client && WinQueryFocus(HWND_DESKTOP) != client) WinSetFocus(HWND_DESKTOP, client);
}

// The common frame: focus to the main client, Arranging around the moves,
// the record, and the focus back to the current edit window.
template <class Place> void Arrange(MainWindow* m, LONG kind, Place place) {
    // Taken before the focus moves, because the focus goes back to this window at the end whatever
    // EWnd holds by then.
    const LONG current = m->EWnd;
    const ArrangeArea area = ArrangementArea(m);
    FocusClient(m->hWndClient);
    m->Arranging = 1;
    place(area);
    m->Arranging = 0;
    SetKind(m, kind);
    if (EditWindow* w = EditWindowAt(m, current)) FocusClient(w->hWndClient);
    if (kind == kArrangedTile) UpdateStatusFields(m);
    else RefreshStatus(m, TRUE);
    if (Settings().ToolBar) RefreshToolButtons(m);
}

// The size is held to at least 1 x 1, since a stack of many windows can use up the height: 300
// high with 20-pixel title bars leaves 0 for the sixteenth window.
void Place(EditWindow* w, HWND behind, LONG x, LONG y, LONG cx, LONG cy) {
    WinSetWindowPos(w->hWndFrame, behind, x, y, std::max<LONG>(1, cx), std::max<LONG>(1, cy), kArrangeFlags);
}

}  // namespace

ArrangeArea ArrangementArea(MainWindow* m) {
    ArrangeArea a{m->ClientRect[0], m->ClientRect[1], m->ClientRect[2], m->ClientRect[3]};
    const LONG slot = m->MainWnd;
    if (AllDetached(m) && EditWindowAt(m, m->EWnd) && slot >= 0 && slot < kMainWindowSlots) {
        // PM counts y upward from the bottom of the screen, so the area below the bar starts at
        // the bar's y less the area's height. An attached size of 800 x 600 with a bar 100 high at
        // y 500 gives a height of 500 at y 0.
        const auto& pos = Ini().mainPositions;
        a.cx = pos.Attached[slot].cx;
        a.cy = pos.Attached[slot].cy - pos.Detached[slot].cy;
        a.x = pos.Detached[slot].x;
        a.y = pos.Detached[slot].y - a.cy;
        // Saved positions that leave no width or height are replaced by the lower half of the
        // screen.
        if (a.cx <= 0 || a.cy <= 0) a = ArrangeArea{0, 0, m->cxScreen, m->cyScreen / 2};
    }
    return a;
}

void FullStackEditWindows(MainWindow* m) {
    Arrange(m, kArrangedFullStack, [&](const ArrangeArea& a) {
        // The highest index is placed first and each later frame goes to HWND_TOP, so the lowest
        // index ends up in front. WinUpdateWindow paints each frame before the next one covers it.
        for (LONG i : ArrangedWindows(m, false)) {
            Place(m->EditWnds[i], HWND_TOP, a.x, a.y, a.cx, a.cy);
            WinUpdateWindow(m->EditWnds[i]->hWndFrame);
        }
    });
}

void StackEditWindows(MainWindow* m) {
    Arrange(m, kArrangedStack, [&](const ArrangeArea& a) {
        const LONG t = m->cyTitleBar;
        LONG y = a.y, k = 0;
        for (LONG i : ArrangedWindows(m, false)) {
            EditWindow* w = m->EditWnds[i];
            // Each title bar has to stay visible below the one before. Attached windows lose
            // height: in a 400-pixel client at y 0 with 20-pixel bars they get 400, 380, 360.
            // Detached windows keep their height and move down one bar each until y reaches 0,
            // where the rest share one place.
            Place(w, HWND_TOP, a.x, y, a.cx, w->Detached ? a.cy : a.cy - k * t);
            y = std::max<LONG>(0, y - t);
            ++k;
        }
    });
}

void CascadeEditWindows(MainWindow* m) {
    Arrange(m, kArrangedCascade, [&](const ArrangeArea& a) {
        const LONG t = m->cyTitleBar;
        // Many windows get a tighter cascade. With t = 24 the limit is 8: up to 8 windows step 24
        // pixels both ways, while 9 or more use f = 3, which steps 24 - 12 = 12 across and 24 - 3
        // = 21 down.
        const LONG f = t / 3 < m->EWndCount ? t / 8 : 0;
        LONG x = a.x, y = a.y, cx = a.cx, cy = a.cy, k = 0;
        for (LONG i : ArrangedWindows(m, false)) {
            if (k >= m->EWndCount) break;
            EditWindow* w = m->EditWnds[i];
            Place(w, HWND_TOP, x, y, cx, cy);
            ++k;
            const LONG o = k * t - 4 * f * k;
            x = a.x + o;
            cx = a.cx - o;
            if (!w->Detached) {
                y = std::max<LONG>(0, y);
                // An attached window keeps its bottom edge and gets shorter, but never below half
                // the area's height. A detached one keeps its height and moves down instead.
                cy = std::max(a.cy / 2, a.cy - k * (t - f));
            } else {
                y = std::max<LONG>(0, a.y - k * (t - f));
            }
        }
    });
}

// The grid only shrinks, and may end up smaller than the count. A 3 x 3 grid for 5 windows goes to
// two columns (6 cells), then to two rows (4 cells). A count of 0 stops at 1 x 1.
void TileGrid(LONG count, LONG* rows, LONG* columns) {
    LONG r = *rows, c = *columns;
    while (r * c > count && (r > 1 || c > 1)) {
        if (c > 1) --c;
        if (r * c > count && r > 1) --r;
    }
    *rows = r;
    *columns = c;
}

void TileEditWindows(MainWindow* m) {
    LONG rows = Settings().TileRows, columns = Settings().TileColumns;
    // Settings outside 1 to 5 leave the windows as they are, which also keeps zero out of the
    // divisions below.
    if (rows < 1 || rows > 5 || columns < 1 || columns > 5 || m->EWndCount == 0) return;
    TileGrid(m->EWndCount, &rows, &columns);
    Arrange(m, kArrangedTile, [&](const ArrangeArea& a) {
        const LONG cw = a.cx / columns, ch = a.cy / rows, rem = a.cx - cw * columns;
        LONG x = a.x, y = a.y, k = 0;
        for (LONG i : ArrangedWindows(m, true)) {
            EditWindow* w = m->EditWnds[i];
            LONG extra = 0;
            if (k == 0) {
                x = a.x;
                // The first cell is the top left one. Detached windows hang directly under the
                // bar; attached ones start rows - 1 cells above the bottom of the area.
                y = w->Detached ? Ini().mainPositions.Detached[m->MainWnd].y - ch : a.y + (rows - 1) * ch;
            } else {
                // Adding columns makes up for the pixels lost in the division. With 1000 pixels
                // and 3 columns, cw is 333 and rem 1; at x = 666 the sum is 1002, so the row ends.
                // Without the margin 999 would pass and open a fourth column.
                if ((x - a.x) + cw + columns < a.cx) {
                    x += cw;
                    extra = rem;
                } else {
                    x = a.x;
                }
                if (x == a.x) y -= ch;
            }
            // When the grid is full the next window starts again at the first cell, on top of the
            // earlier ones.
            if (++k == rows * columns) k = 0;
            Place(w, w->hWndFrame, x, y, cw + extra, ch);
        }
    });
}

void MinimizeEditWindows(MainWindow* m) {
    LONG target = m->EWnd;
    for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
        if (EditWindowAt(m, i)) {
            // The loop runs downward, so the focus goes to the highest-numbered open window.
            target = i;
            break;
        }
    m->Arranging = 1;
    for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
        if (EditWindow* w = EditWindowAt(m, i); w && w->hWndFrame)
            WinSetWindowPos(w->hWndFrame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    m->Arranging = 0;
    SetKind(m, kArrangedMinimize);
    if (EditWindow* w = EditWindowAt(m, target)) FocusClient(w->hWndClient);
    RefreshStatus(m, TRUE);
    if (Settings().ToolBar) RefreshToolButtons(m);
}

void ToggleRestoreEditWindows(MainWindow* m) {
    // This window is handled last in both directions and gets the focus at the end.
    const LONG a = EditWindowAt(m, m->LastEWnd) ? m->LastEWnd : EditWindowAt(m, m->EWnd) ? m->EWnd : -1;
    if (a < 0) return;
    m->Restoring = 1;
    FocusClient(m->hWndFrame);
    auto& detached = Ini().editPositions.Detached;
    auto each = [&](auto&& act) {
        for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
            if (i != a && EditWindowAt(m, i)) act(i);
        act(a);
    };
    // Unrestored selects the direction. At 0 each window goes to its own place, on the desktop if
    // the editor-wide table marks it detached; at 1 the attached windows fill the client and the
    // detached ones are not touched.
    if (!m->Unrestored) {
        each([&](LONG i) {
            if (detached[i]) DetachEditWindow(m, i, FALSE);
            else PlaceEditWindowAt(m, i, TRUE);
        });
        m->Unrestored = 1;
    } else {
        each([&](LONG i) {
            EditWindow* w = m->EditWnds[i];
            if (!w->Detached)
                WinSetWindowPos(w->hWndFrame, HWND_TOP, m->ClientRect[0], m->ClientRect[1], m->ClientRect[2],
                                m->ClientRect[3], SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE);
        });
        m->Unrestored = 0;
    }
    m->Restoring = 0;
    if (EditWindow* w = EditWindowAt(m, a)) FocusClient(w->hWndClient);
    m->hMenuPrepared = 0;
}

void CascadeMainWindows(MainWindow* m) {
    LONG n = 0;
    for (LONG s = 0; s < kEditorSlots; ++s) n += MainWindowAt(s) != nullptr;
    // n becomes the number of windows to place behind m.
    if (n > 0) --n;
    SWP p{};
    WinQueryWindowPos(m->hWndFrame, &p);
    const LONG t = m->cyTitleBar;
    m->Arranging = 1;
    LONG x = p.x, y = p.y;
    bool first = true;
    for (LONG s = kEditorSlots - 1; s >= 0; --s) {
        MainWindow* w = MainWindowAt(s);
        if (!w || w == m || !w->hWndFrame) continue;
        LONG nx, ny;
        if (first) {
            // The rearmost window starts n title bars up and to the left, so that the steps lead
            // back to m. With two others, 20-pixel bars and m at (100, 100), they go to (60, 140)
            // and (80, 120) and m stays put. Near the left or top edge the start is cut to the
            // screen and m itself moves.
            LONG dx = -n * t, dy = -n * t;
            if (p.x + dx < 0) dx = -p.x;
            if (p.y + p.cy - dy > m->cyScreen) dy = p.y + p.cy - m->cyScreen;
            nx = p.x + dx;
            ny = p.y - dy;
            first = false;
        } else {
            nx = x + t;
            ny = y - t;
        }
        if (nx + p.cx > m->cxScreen) nx = x;
        ny = std::max<LONG>(0, ny);
        x = nx;
        y = ny;
        // Each frame is inserted directly behind m, which puts it in front of those placed before
        // it.
        WinSetWindowPos(w->hWndFrame, m->hWndFrame, x, y, p.cx, p.cy,
                        SWP_RESTORE | SWP_DEACTIVATE | SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE);
    }
    // If first is still set there was no other window, and m keeps its position.
    LONG fx = first ? p.x : x + t;
    if (fx + p.cx > m->cxScreen) fx = first ? p.x : x;
    const LONG fy = first ? p.y : std::max<LONG>(0, y - t);
    WinSetWindowPos(m->hWndFrame, HWND_TOP, fx, fy, 0, 0, SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER | SWP_MOVE);
    m->Arranging = 0;
}

void StackMainWindows(MainWindow* m) {
    const Main* main = MainObject();
    MainWindow* active = main ? MainWindowAt(main->AMwnd) : nullptr;
    if (!active) active = m;
    SWP p{};
    WinQueryWindowPos(active->hWndFrame, &p);
    LONG y = p.y;
    HWND behind = active->hWndFrame;
    for (LONG s = 0; s < kEditorSlots; ++s) {
        MainWindow* w = MainWindowAt(s);
        if (!w || w == active || !w->hWndFrame) continue;
        // The active window stays where it is. The others take its size and go up one title bar
        // each, every frame behind the previous one: from y 100 with 20-pixel bars to 120, 140 and
        // so on.
        y += m->cyTitleBar;
        WinSetWindowPos(w->hWndFrame, behind, p.x, y, p.cx, p.cy, SWP_ZORDER | SWP_MOVE | SWP_SIZE);
        behind = w->hWndFrame;
    }
}
