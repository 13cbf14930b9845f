// The list box (WC_LISTBOX, "#7"): items with their text and handle,
// single or multiple selection, sorted inserts, searching, a vertical
// scroll bar of its own (a child with the id FID_VERTSCROLL), and LN_
// notifications to its owner.
#include "os2/dialogs/ControlSupport.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace os2::dlg {

namespace {

struct Item {
    std::string text;
    // Kept for the program and handed back on request; the list itself never reads a meaning into
    // it.
    ULONG handle = 0;
    bool selected = false;
};

// The state of one list box. top is the first row shown and cursor the row the keyboard acts on.
// Both are 0 in an empty list, so they must pass Valid or an empty test before they index items.
struct List {
    std::vector<Item> items;
    LONG top = 0;
    LONG cursor = 0;
    LONG itemHeight = 16;
    HWND scrollBar = 0;
};

ControlRecords<List>& ListRecords() {
    static auto* lists = new ControlRecords<List>;
    return *lists;
}

// Runs f on the window's record. Messages to the owner and the scroll bar are sent after it
// returns, because they can lead to further messages to this list.
template <class F>
auto With(HWND h, F f) {
    return ListRecords().With(h, f);
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
bool Multiple(HWND h) { return Style(h) & (LS_MULTIPLESEL | LS_EXTENDEDSEL); }

void Notify(HWND h, USHORT code) { NotifyOwner(h, code); }

bool Valid(const List& l, LONG i) { return i >= 0 && i < LONG(l.items.size()); }

// tolower takes values from 0 to 255, so a char that may be negative goes through UCHAR first.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(UCHAR(c)));
    return s;
}

// A sorted insert assumes items already in that order and goes behind equal ones, ignoring case:
// "APPLE" put into "Apple", "pear" lands at 1. An index past the end appends. Returns the index
// used, or LIT_ERROR.
LONG Insert(List& l, LONG at, const char* text) {
    Item item;
    item.text = text ? text : "";
    LONG n = LONG(l.items.size());
    // The special codes are tested before the plain check for negative values, which would refuse
    // them.
    if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING) {
        bool up = at == LIT_SORTASCENDING;
        std::string key = Lower(item.text);
        at = 0;
        while (at < n && (up ? Lower(l.items[size_t(at)].text) <= key : Lower(l.items[size_t(at)].text) >= key)) ++at;
    } else if (at == LIT_END || at > n) {
        at = n;
    } else if (at < 0) {
        return LIT_ERROR;
    }
    l.items.insert(l.items.begin() + at, item);
    return at;
}

// Starts behind start, wraps round and looks at start itself last: with 4 items and start 2 the
// order is 3, 0, 1, 2. A negative start begins at item 0. LSS_SUBSTRING wins over LSS_PREFIX, and
// without either the whole text must match.
LONG Search(const List& l, USHORT flags, LONG start, const char* s) {
    if (!s) return LIT_ERROR;
    LONG n = LONG(l.items.size());
    if (!n) return LIT_NONE;
    bool cs = flags & LSS_CASESENSITIVE;
    std::string want = cs ? s : Lower(s);
    for (LONG k = 1; k <= n; ++k) {
        LONG i = ((start < 0 ? -1 : start) + k) % n;
        std::string t = cs ? l.items[size_t(i)].text : Lower(l.items[size_t(i)].text);
        bool hit = (flags & LSS_SUBSTRING) ? t.find(want) != std::string::npos
                   : (flags & LSS_PREFIX)  ? t.compare(0, want.size(), want) == 0
                                           : t == want;
        if (hit) return i;
    }
    return LIT_NONE;
}

// Whole rows between the two border pixels: a window 102 high with rows of 16 shows 100 / 16 = 6.
// At least 1, so that paging moves even in a tiny window.
LONG Rows(HWND h, const List& l) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    return std::max<LONG>(1, (r.yTop - r.yBottom - 2) / l.itemHeight);
}

// Scrolls no further than needed: with 6 rows, top 0 and cursor 8, top becomes 3 and rows 3 to 8
// show.
void KeepInView(HWND h, List& l) {
    LONG rows = Rows(h, l);
    if (l.cursor < l.top) l.top = l.cursor;
    if (l.cursor >= l.top + rows) l.top = l.cursor - rows + 1;
    if (l.top < 0) l.top = 0;
}

// The top row at which the last item sits on the last row; 0 when everything fits.
LONG LastTop(HWND h, const List& l) { return std::max<LONG>(0, LONG(l.items.size()) - Rows(h, l)); }

// The scroll bar's range, thumb and position from the items and the top row.
void SyncScrollBar(HWND h) {
    HWND bar = 0;
    LONG top = 0, last = 0, rows = 1, count = 0;
    With(h, [&](List& l) {
        bar = l.scrollBar;
        rows = Rows(h, l);
        last = LastTop(h, l);
        // Limits the position sent to the bar and leaves l.top itself alone.
        top = std::min(l.top, last);
        count = LONG(l.items.size());
        return 0;
    });
    if (!bar) return;
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(top), MPFROM2SHORT(0, last));
    // The thumb shows visible against total rows. An empty list reports a total of 1, so the total
    // is never 0.
    WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(std::min(rows, count), std::max<LONG>(count, 1)), MPVOID);
}

void PlaceScrollBar(HWND h) {
    HWND bar = With(h, [](List& l) { return l.scrollBar; });
    if (!bar) return;
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG cx = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL));
    // Keeps the bar inside the one-pixel border at the right, top and bottom.
    WinSetWindowPos(bar, HWND_TOP, r.xRight - 1 - cx, 1, cx, std::max<LONG>(0, r.yTop - 2), SWP_MOVE | SWP_SIZE);
}

// The right edge of the rows: left of the scroll bar while it shows.
LONG RowsRight(HWND h, const RECTL& r) {
    HWND bar = With(h, [](List& l) { return l.scrollBar; });
    return bar && WinIsWindowVisible(bar) ? r.xRight - 1 - LONG(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL)) : r.xRight - 1;
}

// Selects item i (single selection: only it). True when something changed.
bool Select(HWND h, List& l, LONG i, bool on) {
    bool changed = false;
    // LIT_NONE clears the whole selection, whatever on says.
    if (i == LIT_NONE) {
        for (auto& it : l.items) { changed |= it.selected; it.selected = false; }
        return changed;
    }
    if (!Valid(l, i)) return false;
    // In single selection, turning an item on turns the others off first. That alone counts as a
    // change.
    if (on && !Multiple(h))
        for (LONG k = 0; k < LONG(l.items.size()); ++k)
            if (k != i && l.items[size_t(k)].selected) { l.items[size_t(k)].selected = false; changed = true; }
    changed |= l.items[size_t(i)].selected != on;
    l.items[size_t(i)].selected = on;
    // Deselecting leaves the cursor where it was.
    if (on) l.cursor = i;
    return changed;
}

MRESULT OnPaint(HWND h) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    using namespace os2::pm;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG back = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    LONG fore = ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    LONG hb = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0), hf = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEFOREGROUND, 0);
    FillRgb(hps, r, back);
    Draw3DEdge(hps, r, false);
    // Copies of the rows shown, so that no record is touched while drawing.
    std::vector<Item> shown;
    LONG height = 16;
    With(h, [&](List& l) {
        height = l.itemHeight;
        LONG rows = Rows(h, l);
        for (LONG i = l.top; i < LONG(l.items.size()) && i < l.top + rows; ++i) shown.push_back(l.items[size_t(i)]);
        return 0;
    });
    // Rows are drawn from the top edge downwards, and y is the upper edge of the next one.
    LONG y = r.yTop - 1;
    const LONG right = RowsRight(h, r);
    for (const auto& it : shown) {
        RECTL row{r.xLeft + 1, y - height, right, y};
        if (it.selected) FillRgb(hps, row, hb);
        RECTL t{row.xLeft + 2, row.yBottom, row.xRight, row.yTop};
        DrawTextRgb(hps, it.text.c_str(), t, it.selected ? hf : fore, -1, DT_LEFT | DT_VCENTER);
        y -= height;
    }
    WinEndPaint(hps);
    return nullptr;
}

LONG TopOf(HWND h) { return With(h, [](List& l) { return l.top; }); }

// After a user's action: repaint, and tell the owner what moved.
void Changed(HWND h, bool selectionChanged, LONG topBefore) {
    WinInvalidateRect(h, nullptr, FALSE);
    // Compares with the top row the caller noted before its change, so TopOf must be called before
    // the record is altered.
    bool scrolled = TopOf(h) != topBefore;
    // The bar is brought up to date before the owner hears of the change and can respond to it.
    if (scrolled) SyncScrollBar(h);
    if (selectionChanged) Notify(h, LN_SELECT);
    if (scrolled) Notify(h, LN_SCROLL);
}

// The scroll bar's commands move the top row.
MRESULT OnVScroll(HWND h, MPARAM mp2) {
    const SHORT pos = SHORT(SHORT1FROMMP(mp2));
    const USHORT cmd = SHORT2FROMMP(mp2);
    LONG before = TopOf(h);
    With(h, [&](List& l) {
        LONG rows = Rows(h, l), to = l.top;
        switch (cmd) {
        case SB_LINEUP: to -= 1; break;
        case SB_LINEDOWN: to += 1; break;
        case SB_PAGEUP: to -= rows; break;
        case SB_PAGEDOWN: to += rows; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: to = pos; break;
        default: return 0;
        }
        // Paging stops at the ends: with 10 items and 6 rows the last top is 4, so a page down
        // from 3 aims at 9 and ends at 4.
        l.top = std::clamp<LONG>(to, 0, LastTop(h, l));
        return 0;
    });
    // A command at either end moves nothing and so sends no LN_SCROLL.
    if (TopOf(h) != before) Changed(h, false, before);
    return nullptr;
}

MRESULT OnChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
    if (fs & KC_VIRTUALKEY) {
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
            Notify(h, LN_ENTER);
            return WinDefWindowProc(h, WM_CHAR, mp1, mp2);  // and on to the dialog's default button
        }
        // Home and End use a step far past the ends, which the clamp below cuts to the first or
        // last item in lists of up to 100000 items. A step of 0 means the key does not move the
        // cursor.
        LONG step = vk == VK_DOWN ? 1 : vk == VK_UP ? -1 : vk == VK_HOME ? -100000 : vk == VK_END ? 100000 : 0;
        if (vk == VK_PAGEDOWN || vk == VK_PAGEUP) step = With(h, [&](List& l) { return Rows(h, l); }) * (vk == VK_PAGEDOWN ? 1 : -1);
        if (step) {
            LONG before = TopOf(h);
            bool changed = With(h, [&](List& l) {
                if (l.items.empty()) return false;
                LONG to = std::clamp<LONG>(l.cursor + step, 0, LONG(l.items.size()) - 1);
                l.cursor = to;
                KeepInView(h, l);
                // With multiple selection the arrows move the cursor alone, and Space changes the
                // selection.
                return Multiple(h) ? false : Select(h, l, to, true);
            });
            Changed(h, changed, before);
            return MRFROMLONG(TRUE);
        }
        if (vk == VK_SPACE && Multiple(h)) {
            LONG before = TopOf(h);
            // Toggles the item under the cursor; Valid keeps an empty list out of reach of the
            // index.
            bool changed = With(h, [&](List& l) { return Valid(l, l.cursor) && Select(h, l, l.cursor, !l.items[size_t(l.cursor)].selected); });
            Changed(h, changed, before);
            return MRFROMLONG(TRUE);
        }
    }
    return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
}

MRESULT OnClick(HWND h, MPARAM mp1, bool dbl) {
    // A disabled list swallows the click, without focus or notification.
    if (!WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
    if (WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG y = SHORT(SHORT2FROMMP(mp1));
    LONG before = TopOf(h);
    bool changed = With(h, [&](List& l) {
        // Counts rows down from the inner top edge: with yTop 102, rows of 16 and y 80, (101 - 80)
        // / 16 = 1, the second row shown. A click below the last item fails Valid and changes
        // nothing.
        LONG i = l.top + (r.yTop - 1 - y) / l.itemHeight;
        if (!Valid(l, i)) return false;
        l.cursor = i;
        // With multiple selection a click toggles, but a double click always ends with the item
        // selected, even if its first click turned it off.
        return Select(h, l, i, Multiple(h) ? !l.items[size_t(i)].selected || dbl : true);
    });
    Changed(h, changed, before);
    // Sent after Changed, so an LN_SELECT from this click reaches the owner before LN_ENTER.
    if (dbl) Notify(h, LN_ENTER);
    return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT EXPENTRY ListBoxWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        // The record must exist before the bar's handle can be stored in it. The list owns the
        // bar, so the bar's WM_VSCROLL comes back to this procedure.
        ListRecords().Add(h);
        HWND bar = WinCreateWindow(h, WC_SCROLLBAR, "", SBS_VERT | WS_VISIBLE, 0, 0, 0, 0, h, HWND_TOP, FID_VERTSCROLL,
                                   nullptr, nullptr);
        With(h, [&](List& l) { l.scrollBar = bar; return 0; });
        PlaceScrollBar(h);
        SyncScrollBar(h);
        return nullptr;
    }
    case WM_SIZE:
        PlaceScrollBar(h);
        // A new height changes the number of rows, and with it the bar's range and thumb.
        SyncScrollBar(h);
        return nullptr;
    case WM_VSCROLL: return OnVScroll(h, mp2);
    case WM_DESTROY: {
        ListRecords().Remove(h);
        return nullptr;
    }
    case WM_PAINT: return OnPaint(h);
    case WM_CHAR: return OnChar(h, mp1, mp2);
    case WM_BUTTON1DOWN: return OnClick(h, mp1, false);
    case WM_BUTTON1DBLCLK: return OnClick(h, mp1, true);
    case WM_SETFOCUS: Notify(h, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS); return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case LM_QUERYITEMCOUNT: return MRFROMLONG(With(h, [](List& l) { return LONG(l.items.size()); }));
    case LM_INSERTITEM: {
        // The SHORT cast restores the sign of the index, so the special LIT_ codes reach Insert as
        // negative values.
        LONG at = With(h, [&](List& l) { return Insert(l, SHORT(SHORT1FROMMP(mp1)), static_cast<const char*>(mp2)); });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        return MRFROMLONG(at);
    }
    case LM_DELETEITEM: {
        LONG left = With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            if (!Valid(l, i)) return LONG(LIT_ERROR);
            l.items.erase(l.items.begin() + i);
            // The cursor keeps its index, so the item after the deleted one moves under it. Cursor
            // and top are pulled back when they would lie past the end, down to 0 in an empty
            // list.
            if (l.cursor >= LONG(l.items.size())) l.cursor = std::max<LONG>(0, LONG(l.items.size()) - 1);
            if (l.top >= LONG(l.items.size())) l.top = std::max<LONG>(0, LONG(l.items.size()) - 1);
            return LONG(l.items.size());
        });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        return MRFROMLONG(left);
    }
    case LM_DELETEALL:
        With(h, [](List& l) { l.items.clear(); l.top = l.cursor = 0; return 0; });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        LONG i = SHORT(SHORT1FROMMP(mp1));
        bool ok = true;
        bool changed = With(h, [&](List& l) {
            // ok reports a usable index, changed a new selection: selecting an item that is
            // already selected returns TRUE but sends no LN_SELECT.
            if (i != LIT_NONE && !Valid(l, i)) { ok = false; return false; }
            bool c = Select(h, l, i, SHORT1FROMMP(mp2) != 0);
            if (Valid(l, i)) KeepInView(h, l);
            return c;
        });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        if (changed) Notify(h, LN_SELECT);
        return MRFROMLONG(ok);
    }
    case LM_QUERYSELECTION:
        return MRFROMLONG(With(h, [&](List& l) {
            LONG start = SHORT(SHORT1FROMMP(mp1));
            // Looks strictly behind start, or from item 0 if it is negative, so feeding each
            // result back in walks through a multiple selection until LIT_NONE.
            for (LONG i = start < 0 ? 0 : start + 1; i < LONG(l.items.size()); ++i)
                if (l.items[size_t(i)].selected) return i;
            return LONG(LIT_NONE);
        }));
    case LM_SETITEMTEXT: {
        bool ok = With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            if (!Valid(l, i) || !mp2) return false;
            // The item keeps its place, so a sorted list is not put in order again.
            l.items[size_t(i)].text = static_cast<const char*>(mp2);
            return true;
        });
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(ok);
    }
    case LM_QUERYITEMTEXTLENGTH:
        return MRFROMLONG(With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            return Valid(l, i) ? LONG(l.items[size_t(i)].text.size()) : LONG(LIT_ERROR);
        }));
    case LM_QUERYITEMTEXT:
        return MRFROMLONG(With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1)), cch = SHORT2FROMMP(mp1);
            char* out = static_cast<char*>(mp2);
            if (!out || cch <= 0) return LONG(0);
            out[0] = 0;
            if (!Valid(l, i)) return LONG(0);
            const std::string& t = l.items[size_t(i)].text;
            // cch includes the closing zero: with cch 5, "Printer" is returned as "Prin" and the
            // result is 4. A bad index gives an empty string and 0.
            size_t n = std::min<size_t>(t.size(), size_t(cch - 1));
            std::memcpy(out, t.data(), n);
            out[n] = 0;
            return LONG(n);
        }));
    case LM_SETITEMHANDLE:
        return MRFROMLONG(With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            if (!Valid(l, i)) return false;
            l.items[size_t(i)].handle = LONGFROMMP(mp2);
            return true;
        }));
    case LM_QUERYITEMHANDLE:
        return MRFROMLONG(With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            // An index out of range gives 0, the same as an item whose handle was never set.
            return Valid(l, i) ? l.items[size_t(i)].handle : ULONG(0);
        }));
    case LM_SEARCHSTRING:
        return MRFROMLONG(With(h, [&](List& l) { return Search(l, SHORT1FROMMP(mp1), SHORT(SHORT2FROMMP(mp1)), static_cast<const char*>(mp2)); }));
    case LM_SETITEMHEIGHT:
        // At least 1, because Rows and OnClick divide by the height.
        With(h, [&](List& l) { l.itemHeight = std::max<LONG>(1, LONGFROMMP(mp1)); return 0; });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX: return MRFROMLONG(With(h, [](List& l) { return l.items.empty() ? LONG(LIT_NONE) : l.top; }));
    case LM_SETTOPINDEX: {
        bool ok = With(h, [&](List& l) {
            LONG i = SHORT(SHORT1FROMMP(mp1));
            if (!Valid(l, i)) return false;
            l.top = i;
            return true;
        });
        WinInvalidateRect(h, nullptr, FALSE);
        SyncScrollBar(h);
        return MRFROMLONG(ok);
    }
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

namespace {
// The initializer registers the class during static initialization, and AddClass runs with the
// window tree locked.
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#7", ListBoxWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
