// The context menus of an edit window, chosen by where the user clicks:
// inside a block, on a one-line block that names a path or a URL, or
// elsewhere; by the kind of main window and the buffer's read-only state.
// Each popup is loaded on first use and kept for the window's life.
#include "editor/windows/EditPopups.h"

#include <cstring>
#include <utility>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/HexView.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextStore.h"
#include "editor/records/TextView.h"

using quillpad::Editor;
using quillpad::Settings;

namespace {

// The two constrain flags keep a popup on the screen; the button and keyboard flags let any of
// three buttons or the keys pick an item. The assertion pins the combined value.
constexpr ULONG kPopupFlags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3 |
                              PU_KEYBOARD;
static_assert(kPopupFlags == 0x3C6);

// The index of an id here is also its slot in the window's hPopups, so both must stay the same
// length. An id missing from this table gets no menu.
constexpr ULONG kPopupIds[kEditPopupMenus] = {2500, 2502, 2506, 2508, 2510, 2512, 2518};

// Loads under the object window first, then hands ownership to the client so that the menu's
// messages go there. A failed load leaves the slot at 0, so the next click tries again.
HWND Popup(EditWindow* w, ULONG id) {
    for (int i = 0; i < kEditPopupMenus; ++i) {
        if (kPopupIds[i] != id) continue;
        if (!w->hPopups[i]) {
            w->hPopups[i] = WinLoadMenu(HWND_OBJECT, Editor().hmodEditor, id);
            if (w->hPopups[i]) WinSetOwner(w->hPopups[i], w->hWndClient);
        }
        return w->hPopups[i];
    }
    return 0;
}

// The zeroed SWP makes a failed query read as height 0, which the callers that place a menu by its
// height treat as unknown.
LONG HeightOf(HWND menu) {
    SWP swp{};
    WinQueryWindowPos(menu, &swp);
    return swp.cy;
}

void Show(MainWindow* m, HWND client, HWND menu, LONG x, LONG y, ULONG item, ULONG flags, bool remember) {
    if (remember) m->hPopupOpen = menu;
    WinPopupMenu(client, client, menu, x, y, item, flags);
}

}  // namespace

std::string GoToTextOf(const std::string& copied) {
    std::string t = copied;
    if (t.size() > 3) t.pop_back();
    if (copied.size() > 4 && !t.empty() && t.back() == '\\') t.pop_back();
    // Only a plain text can name a place: no control characters.
    for (unsigned char c : t)
        if (c < 0x20 || c == 0x7F) return {};
    const bool path = t.find(':') != std::string::npos && t.find('\\') != std::string::npos;
    const bool url = t.find('.') != std::string::npos && t.find('/') != std::string::npos;
    return path || url ? t : std::string();
}

// The go-to popup wins over the block popups, even in a read-only buffer. The target is written
// only when 2518 is returned, and goTo may be null.
ULONG ChooseEditPopup(const PopupPlace& p, std::string* goTo) {
    if (!p.hasBuffer) return kResPopupMain;
    if (!p.inside) {
        if (p.slot == kCollectorSlot) return 2510;
        if (p.slot == kClipboardSlot) return 2512;
        return p.readOnly ? 2502 : 2500;
    }
    if (p.oneLine && p.blockBytes < 260) {
        std::string target = GoToTextOf(p.blockText);
        if (!target.empty()) {
            if (goTo) *goTo = target;
            return 2518;
        }
    }
    return !p.readOnly && p.slot < kEditorSlots ? 2508 : 2506;
}

bool ClickInsideBlock(EditWindow* w, LONG x, LONG y) {
    EditParts p = PartsOf(w);
    if (!p.cur || !p.buf || !p.view || !HasBlock(p.cur)) return false;
    const EditCursor* cur = p.cur;
    // The fallback cell size keeps the divisions below from dividing by zero.
    const LONG cellCx = p.view->CellCx > 0 ? p.view->CellCx : 8, cellCy = p.view->CellCy > 0 ? p.view->CellCy : 16;
    const LONG c = (x - LeftMarginSetting()) / cellCx + 1;
    // Window y grows upward, so the row is counted down from the client's top, starting at 1. With
    // a height of 320 and 16-pixel cells, y 310 is row 1 and y 300 is row 2.
    const LONG r = (w->ClientCy - y + cellCy) / cellCy;
    LONG b = cur->BlockBegin.line, e = cur->BlockEnd.line, t = cur->TopLine;
    // A hex row shows 16 bytes, so rows come from offsets here instead of text lines.
    if (cur->Hexedit) {
        b = cur->BlockBegin.offset / 16;
        e = cur->BlockEnd.offset / 16;
        const HexView* hex = p.main ? p.main->HexViews[w->EWnd] : nullptr;
        t = hex ? hex->TopOffset / 16 : 0;
    }
    const LONG f = b > t ? b - t + 1 : 1;
    const LONG l = t <= e && e - t + 1 < p.view->Rows + 1 ? e - t + 1 : p.view->Rows + 1;
    const bool column = OptionsOf(w).ColumnBlocking != 0;
    // A stream block over several lines leaves out its last row, so rows 3 to 5 above become 3 to
    // 4. Column blocks and one-line blocks keep it.
    const LONG s = !column && b != e ? 1 : 0;
    const bool whole = cur->BlockBegin.offset == 0 && cur->BlockEnd.offset == p.buf->TextLen;
    const bool rows = (f <= r && r <= l - s) || whole;
    // Only column blocks test the column, so a one-line stream block is hit anywhere on its row.
    // The end column is exclusive: columns 5 to 9 scrolled by 2 match clicks in 3 to 6.
    const bool columns = !column || (cur->BlockBegin.column - cur->HScroll <= c && c < cur->BlockEnd.column - cur->HScroll);
    return rows && columns;
}

namespace {

bool titleBarRequest = false;  // editor thread only

bool PointerOnTitleBar(EditWindow* w) {
    HWND title = w->hWndFrame ? WinWindowFromID(w->hWndFrame, FID_TITLEBAR) : 0;
    POINTL p{};
    RECTL r{};
    if (!title || !WinQueryPointerPos(HWND_DESKTOP, &p) || !WinQueryWindowRect(title, &r)) return false;
    // The title bar's rectangle is in its own coordinates, so the desktop pointer must be mapped
    // before the test.
    WinMapWindowPoints(HWND_DESKTOP, title, &p, 1);
    return WinPtInRect(0, &r, &p);
}

}  // namespace

void RequestTitleBarPopup() { titleBarRequest = true; }

void ShowEditContextMenu(EditWindow* w, HWND client, LONG x, LONG y) {
    EditParts p = PartsOf(w);
    MainWindow* m = p.main;
    // The request is taken and cleared before any early return, so it can't leak into a later,
    // unrelated click.
    const bool fromTitleBar = std::exchange(titleBarRequest, false);
    if (!m || w->RulerDrag || w->MarginDrag) return;
    m->Active = 1;
    if (fromTitleBar && PointerOnTitleBar(w)) {
        ShowActiveBufferPopup(m, client);
        return;
    }
    DismissMenus(m);
    if (!p.buf || !p.cur) {
        ShowMainContextMenu(m, client, x, y);
        return;
    }
    PopupPlace place;
    place.slot = m->MainWnd;
    place.hasBuffer = true;
    place.readOnly = p.buf->ReadOnly != 0;
    place.inside = ClickInsideBlock(w, x, y);
    if (place.inside && p.cur->BlockBegin.line == p.cur->BlockEnd.line) {
        place.oneLine = true;
        // The offsets are ordered here because the length and the copy both need the lower one
        // first.
        const LONG from = std::min(p.cur->BlockBegin.offset, p.cur->BlockEnd.offset);
        const LONG to = std::max(p.cur->BlockBegin.offset, p.cur->BlockEnd.offset);
        place.blockBytes = to - from + 1;
        if (place.blockBytes < 260) {
            // A block ending at the text's end has one byte fewer to copy: with length 20 and
            // offsets 10 to 20, 10 of 11 bytes exist. The added space is then what GoToTextOf
            // drops, not a real character.
            const LONG n = std::min(place.blockBytes, p.buf->TextLen - from);
            place.blockText.assign(size_t(std::max<LONG>(n, 0)), '\0');
            if (n > 0) CopyTextOut(p.buf, from, n, place.blockText.data());
            if (n < place.blockBytes) place.blockText += ' ';  // the byte past the text's end
        }
    }
    std::string target;
    const ULONG id = ChooseEditPopup(place, &target);
    HWND menu = Popup(w, id);
    if (!menu) return;
    m->Active = 1;
    switch (id) {
    case 2518:
        GoToTarget() = target;
        PrepareMenu(m, menu);
        Show(m, client, menu, x, y, 0, kPopupFlags, false);
        return;
    case 2510:
    case 2512:
        PrepareMenu(m, menu);
        UpdateMenuEnables(m, menu);
        Show(m, client, menu, x, y - 60, 0, kPopupFlags, false);
        return;
    case 2508: {
        PrepareMenu(m, menu);
        UpdateMenuEnables(m, menu);
        const LONG h = HeightOf(menu);
        // A smaller y puts the menu lower. A height of 300 moves it down by 100; an unknown height
        // uses 150.
        Show(m, client, menu, x, y - (h == 0 ? 150 : h / 3), 0, kPopupFlags, true);
        return;
    }
    case 2506:
        PrepareMenu(m, menu);
        UpdateMenuEnables(m, menu);
        Show(m, client, menu, x, y, 0, kPopupFlags, true);
        return;
    default: {
        PrepareMenu(m, menu);
        const LONG h = HeightOf(menu);
        // Both offsets are subtracted in Show, so -5 moves the menu right and 80 moves it down. A
        // height of 300 on a taller screen gives 95.
        LONG dx = -5, dy = 80;
        if (h > 0 && h < m->cyScreen) dy = h / 3 - 5;
        ULONG flags = kPopupFlags, item = 0;
        const bool extend = Settings().AutoExtendMenus != 0;
        // With several edit windows the popup moves left by its own width plus 20 and opens with
        // item 2100 selected.
        if (m->EWndCount >= 2 && extend) {
            SWP swp{};
            WinQueryWindowPos(menu, &swp);
            dx = swp.cx + 20;
            flags |= PU_SELECTITEM;
            item = 2100;
        }
        Show(m, client, menu, x - dx, y - dy, item, flags, true);
        // Posted, not sent, so the selection is handled from the queue after the popup call has
        // returned. The window's own entry comes first; the history item is chosen only with fewer
        // than two windows and a filled entry.
        if (extend && m->EWndCount >= 2)
            WinPostMsg(menu, MM_SELECTITEM, MPFROM2SHORT(USHORT(2261 + w->EWnd), TRUE), MPVOID);
        else if (extend && m->History.entries[1][0])
            WinPostMsg(menu, MM_SELECTITEM, MPFROM2SHORT(1332, TRUE), MPVOID);
        return;
    }
    }
}
