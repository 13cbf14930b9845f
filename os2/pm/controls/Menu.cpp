// Menus (WC_MENU, "#4"): the action bar, pull-downs, cascades, popups and
// the title-bar buttons (system menu, minimize/maximize). Items carry "~"
// mnemonics and key texts after "\t". Menu mode is a loop on the menu's
// thread that owns the keyboard and mouse until an item is chosen or the
// user leaves; a chosen item posts WM_COMMAND (WM_SYSCOMMAND, WM_HELP) to
// the menu's owner after WM_MENUSELECT agrees.
#include "os2/pm/controls/Menu.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#if __has_include("os2/internal/ResourceTemplates.h")
#include "os2/internal/ResourceTemplates.h"
#include "os2/resources.h"
// Set only when the template header is present. Otherwise FillFromTemplate() leaves the menu
// empty, and WinCreateMenu() and WinLoadMenu() report PMERR_RESOURCE_NOT_FOUND.
#define TW_HAVE_MENU_TEMPLATES 1
#endif

namespace os2::pm {

namespace {

// One entry of a menu. The text is stored raw, with "~" and "\t" in it, and is split by Label(),
// KeyText() and Mnemonic() when needed. The default values describe a plain text item without a
// submenu, which ItemOf() relies on for an index out of range.
struct Item {
    USHORT style = MIS_TEXT, attr = 0, id = 0;
    std::string text;
    HWND sub = 0;
    ULONG hItem = 0;
    // Filled by Layout() and meaningful only while laidOut is true; y grows upwards from the
    // bottom edge.
    RECTL rect{0, 0, 0, 0};  // menu window coordinates
    SIZEL measured{0, 0};    // what the owner asked for an owner-drawn item (0: the default)
    USHORT drawnAttr = 0;    // the attributes an owner-drawn item was last drawn with
};

// State of one menu window, made in WM_CREATE and erased in WM_DESTROY. selected is an index into
// items, or -1 for none; MM_QUERYSELITEMID uses it without checking the upper end, so a change to
// items must not leave it past the last one.
struct MenuData {
    std::vector<Item> items;
    int selected = -1;
    bool laidOut = false;
    // Total height from the last layout, for pull-downs as well as bars. The title-button layout
    // does not set it.
    LONG barHeight = 0;
    USHORT defaultId = 0xFFFF;
};
// menus[hwnd] adds an empty entry for an unknown handle, while FindItem() looks up without adding.
// Inserting or erasing an item can move the others, so a pointer to an Item must not outlive the
// lock; ItemOf() hands out copies for that reason.
std::unordered_map<HWND, MenuData> menus;  // tree lock

// mp1 holds the index of the item to start on (-1 for none), mp2 whether to open its pull-down.
// Some callers send it instead, and then get control back only when menu mode has ended.
constexpr ULONG kStartMenuMode = WM_USER - 1;  // private: posted to begin menu mode after the caller returns

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
// True for title buttons too, so code that needs a real action bar has to test IsTitleButton() as
// well.
bool IsBar(HWND h) { return Style(h) & (MS_ACTIONBAR | MS_TITLEBUTTON); }
bool IsTitleButton(HWND h) { return Style(h) & MS_TITLEBUTTON; }

// The text as it appears on screen, used for measuring: "Mi~nimize\tAlt+F9" gives "Minimize".
// Without a tab, find() returns npos and substr() takes the whole string.
std::string Label(const std::string& text) {
    std::string s = text.substr(0, text.find('\t'));
    s.erase(std::remove(s.begin(), s.end(), '~'), s.end());
    return s;
}
std::string KeyText(const std::string& text) {
    size_t t = text.find('\t');
    return t == std::string::npos ? std::string() : text.substr(t + 1);
}
// Lower-cased character after the first "~", so "Mi~nimize" gives 'n'. The result is 0 when there
// is no "~" or nothing follows it. The cast to UCHAR keeps characters above 127 within the range
// tolower() accepts.
char Mnemonic(const std::string& text) {
    size_t t = text.find('~');
    return t == std::string::npos || t + 1 >= text.size() ? 0 : char(std::tolower(UCHAR(text[t + 1])));
}

// Measures with a desktop presentation space, since the menu may not be shown yet. TXTBOX_CONCAT
// is the point where following text would start, so trailing blanks count. If the query fails, the
// estimate of 7 pixels a character stands.
LONG TextWidth(const std::string& s) {
    if (s.empty()) return 0;
    HPS hps = WinGetPS(HWND_DESKTOP);
    POINTL box[TXTBOX_COUNT] = {};
    LONG w = LONG(s.size()) * 7;
    if (hps && GpiQueryTextBox(hps, LONG(s.size()), s.c_str(), TXTBOX_COUNT, box)) w = box[TXTBOX_CONCAT].x;
    if (hps) WinReleasePS(hps);
    return w;
}

LONG RowHeight() { return LONG(SysValue(SV_CYMENU)); }

// Asks the owner of the menu for the size of each owner-drawn item
// (WM_MEASUREITEM), outside the tree lock: the owner may be any window.
void MeasureOwnerDrawn(HWND hwnd) {
    // Ids and handles are copied under the lock so that the messages below can be sent without it.
    std::vector<std::pair<USHORT, ULONG>> drawn;
    {
        TreeGuard g(TreeLock());
        for (auto& it : menus[hwnd].items)
            if (it.style & MIS_OWNERDRAW) drawn.emplace_back(it.id, it.hItem);
    }
    if (drawn.empty()) return;
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    USHORT self = WinQueryWindowUShort(hwnd, QWS_ID);
    std::vector<std::pair<USHORT, SIZEL>> sizes;
    for (auto [id, handle] : drawn) {
        OWNERITEM oi{};
        oi.hwnd = hwnd;
        oi.idItem = id;
        oi.hItem = handle;
        // The owner can answer in two ways: by filling rclItem, or by returning the height. A
        // positive rectangle height wins over the returned one. Without an owner both sizes stay 0
        // and Layout() uses its defaults.
        LONG answer = owner ? LONGFROMMR(WinSendMsg(owner, WM_MEASUREITEM, MPFROMSHORT(self), MPFROMP(&oi))) : 0;
        LONG cy = oi.rclItem.yTop - oi.rclItem.yBottom;
        sizes.emplace_back(id, SIZEL{oi.rclItem.xRight - oi.rclItem.xLeft, cy > 0 ? cy : answer});
    }
    // The item list may have changed while the owner was answering, so sizes are matched by id
    // again and not by position.
    TreeGuard g(TreeLock());
    for (auto& it : menus[hwnd].items)
        for (auto& [id, size] : sizes)
            if (it.id == id && (it.style & MIS_OWNERDRAW)) it.measured = size;
}

// Places the items: in a row (wrapping) for a bar, in a column for a pull-down.
void Layout(HWND hwnd) {
    // Has to come before the lock is taken below, because it sends messages to the owner.
    MeasureOwnerDrawn(hwnd);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    TreeGuard g(TreeLock());
    MenuData& d = menus[hwnd];
    LONG h = RowHeight();
    // Tested before IsBar(), which is true for title buttons as well. A lone button, such as the
    // system menu, fills the window; several buttons get the system width unless the owner
    // measured them.
    if (IsTitleButton(hwnd)) {
        LONG w = LONG(SysValue(SV_CXMINMAXBUTTON));
        LONG x = 0;
        for (auto& it : d.items) {
            LONG iw = d.items.size() == 1 ? r.xRight : it.measured.cx > 0 ? it.measured.cx : w;
            it.rect = RECTL{x, 0, x + iw, r.yTop};
            x += iw;
        }
    } else if (IsBar(hwnd)) {
        LONG x = 0, row = 0, width = std::max<LONG>(r.xRight, 1);
        std::vector<LONG> widths;
        for (auto& it : d.items) widths.push_back(it.measured.cx > 0 ? it.measured.cx : TextWidth(Label(it.text)) + 16);
        // Wraps to a new row when an item would pass the right edge. With a width of 200 and items
        // of 90, 80 and 60, the third would end at 230, so it starts row 1 at x = 0. The test x >
        // 0 lets an item wider than the bar keep its row instead of leaving an empty one before
        // it.
        for (size_t i = 0; i < d.items.size(); ++i) {
            if (x > 0 && x + widths[i] > width) { x = 0; ++row; }
            d.items[i].rect = RECTL{x, -(row + 1) * h, x + widths[i], -row * h};
            x += widths[i];
        }
        d.barHeight = (row + 1) * h;
        // Rows were placed downwards from 0 with negative y; this shift hangs them from the top
        // edge of the window.
        for (auto& it : d.items) it.rect = Offset(it.rect, 0, r.yTop);
    } else {
        LONG labelW = 0, keyW = 0, y = 0;
        for (auto& it : d.items) {
            // Takes off the margins that the width and rectangle below add again, so the item gets
            // what its owner asked for: cx = 100 gives labelW = 64, a width of 104 and a rectangle
            // from 2 to 102.
            if (it.measured.cx > 0) labelW = std::max(labelW, it.measured.cx - 36);
            labelW = std::max(labelW, TextWidth(Label(it.text)));
            keyW = std::max(keyW, TextWidth(KeyText(it.text)));
        }
        // Columns from left to right: 20 pixels for the check mark, the label, a 24-pixel gap and
        // the key text if some item has one, then 20 for the cascade arrow. With labelW = 60 and
        // keyW = 50 the width is 174.
        LONG width = 20 + labelW + (keyW ? 24 + keyW : 0) + 20;
        for (auto& it : d.items) {
            LONG ih = (it.style & MIS_SEPARATOR) ? 6 : it.measured.cy > 0 ? it.measured.cy : h;
            it.rect = RECTL{2, -(y + ih), width - 2, -y};
            y += ih;
        }
        // y is now the sum of the row heights. Moving up by y + 2 within a height of y + 4 leaves
        // 2 pixels for the edge at top and bottom: with y = 46 the first row ends at 48, the last
        // begins at 2 and the height is 50.
        for (auto& it : d.items) it.rect = Offset(it.rect, 0, y + 2);
        d.barHeight = y + 4;
        r = RECTL{0, 0, width, y + 4};
    }
    d.laidOut = true;
}

// Lays out anew even if laidOut is set, so the owner measures its items again each time the menu
// opens. The width is recovered from the rectangles, which end 2 pixels short of it, and the
// minimum of 40 by 8 gives an empty menu a size.
SIZEL PulldownSize(HWND hwnd) {
    Layout(hwnd);
    TreeGuard g(TreeLock());
    MenuData& d = menus[hwnd];
    LONG w = 0;
    for (auto& it : d.items) w = std::max(w, it.rect.xRight + 2);
    return SIZEL{std::max<LONG>(w, 40), std::max<LONG>(d.barHeight, 8)};
}

// A short falling stroke followed by a longer rising one, between 5 and 14 pixels from the left
// edge. That fits the 20 pixels kept free before the label.
void DrawCheck(HPS hps, const RECTL& r, LONG color) {
    LONG cx = r.xLeft + 9, cy = (r.yBottom + r.yTop) / 2;
    for (LONG i = 0; i < 3; ++i) FillRgb(hps, RECTL{cx - 4 + i, cy - i, cx - 3 + i, cy - i + 2}, color);
    for (LONG i = 0; i < 6; ++i) FillRgb(hps, RECTL{cx - 1 + i, cy - 2 + i, cx + i, cy + i}, color);
}

// The symbol depends on the item's id, not its text, and SC_MAXIMIZE and SC_RESTORE share one.
// pressed is the selection state passed by OnPaint(), so a button looks pressed while menu mode
// has it selected.
void DrawTitleButton(HPS hps, const Item& it, bool pressed) {
    LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0), ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
    RECTL r = it.rect;
    FillRgb(hps, r, face);
    Draw3DEdge(hps, r, !pressed);
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    switch (it.id) {
    case SC_MINIMIZE: FillRgb(hps, RECTL{cx - 4, cy - 4, cx + 4, cy - 2}, ink); break;
    case SC_MAXIMIZE:
    case SC_RESTORE:
        FillRgb(hps, RECTL{cx - 5, cy + 3, cx + 5, cy + 5}, ink);
        FillRgb(hps, RECTL{cx - 5, cy - 5, cx + 5, cy - 4}, ink);
        FillRgb(hps, RECTL{cx - 5, cy - 5, cx - 4, cy + 5}, ink);
        FillRgb(hps, RECTL{cx + 4, cy - 5, cx + 5, cy + 5}, ink);
        break;
    case SC_CLOSE:
        // Draws both diagonals in nine steps, each a block 2 pixels wide and 1 high.
        for (LONG i = -4; i <= 4; ++i) {
            FillRgb(hps, RECTL{cx + i, cy + i, cx + i + 2, cy + i + 1}, ink);
            FillRgb(hps, RECTL{cx + i, cy - i, cx + i + 2, cy - i + 1}, ink);
        }
        break;
    default:  // the system menu: a bar
        FillRgb(hps, RECTL{cx - 6, cy - 1, cx + 6, cy + 2}, ink);
    }
}

Item* FindItem(HWND hwnd, USHORT id, bool deep, HWND* where);

// Lets the owner draw an owner-drawn item (WM_DRAWITEM); false when it
// left the drawing to the menu. The owner sees the attributes now and as
// last drawn, and takes MIA_HILITED out of both when it drew that itself.
bool OwnerDraws(HWND hwnd, HPS hps, const Item& it, bool selected) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner || !(it.style & MIS_OWNERDRAW)) return false;
    OWNERITEM oi{};
    oi.hwnd = hwnd;
    // A presentation space of its own, in the default colour mode, for the owner.
    (void)hps;
    HPS own = WinGetPS(hwnd);
    oi.hps = own;
    // The selection is not part of the stored attributes, so it is added here as MIA_HILITED for
    // the owner to see.
    oi.fsAttribute = USHORT(it.attr | (selected ? MIA_HILITED : 0));
    oi.fsAttributeOld = it.drawnAttr;
    oi.fsState = selected;
    oi.fsStateOld = (it.drawnAttr & MIA_HILITED) != 0;
    oi.rclItem = it.rect;
    oi.idItem = it.id;
    oi.hItem = it.hItem;
    bool drawn = WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMP(&oi)) != nullptr;
    if (own) WinReleasePS(own);
    TreeGuard g(TreeLock());
    // Keeps whatever the owner left in fsAttribute as the old state for the next draw. The item is
    // searched for again because `it` is the painter's copy and the message may have changed the
    // list.
    if (Item* live = FindItem(hwnd, it.id, false, nullptr)) live->drawnAttr = USHORT(oi.fsAttribute);
    return drawn;
}

// Paints from a copy of the menu's data. Each item goes to its owner first, then to the
// title-button, separator or text drawing.
MRESULT OnPaint(HWND hwnd) {
    if (!menus[hwnd].laidOut) Layout(hwnd);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Copied so that the drawing and the WM_DRAWITEM messages run without the lock, and so that an
    // owner changing the menu cannot disturb the loop.
    MenuData d;
    {
        TreeGuard g(TreeLock());
        d = menus[hwnd];
    }
    LONG back = ControlColor(hwnd, PP_MENUBACKGROUNDCOLOR, PP_MENUBACKGROUNDCOLORINDEX, SYSCLR_MENU);
    LONG fore = ControlColor(hwnd, PP_MENUFOREGROUNDCOLOR, PP_MENUFOREGROUNDCOLORINDEX, SYSCLR_MENUTEXT);
    LONG hiBack = ControlColor(hwnd, PP_MENUHILITEBGNDCOLOR, PP_MENUHILITEBGNDCOLORINDEX, SYSCLR_MENUHILITEBGND);
    LONG hiFore = ControlColor(hwnd, PP_MENUHILITEFGNDCOLOR, PP_MENUHILITEFGNDCOLORINDEX, SYSCLR_MENUHILITE);
    LONG disabled = ControlColor(hwnd, PP_MENUDISABLEDFGNDCOLOR, PP_MENUDISABLEDFGNDCOLORINDEX, SYSCLR_MENUDISABLEDTEXT);
    FillRgb(hps, r, back);
    bool title = IsTitleButton(hwnd), bar = IsBar(hwnd);
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& it = d.items[i];
        bool sel = int(i) == d.selected || (it.attr & MIA_HILITED);
        if (OwnerDraws(hwnd, hps, it, sel)) continue;
        if (title) { DrawTitleButton(hps, it, sel); continue; }
        if (it.style & MIS_SEPARATOR) {
            LONG y = (it.rect.yBottom + it.rect.yTop) / 2;
            FillRgb(hps, RECTL{it.rect.xLeft + 2, y, it.rect.xRight - 2, y + 1}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
            continue;
        }
        if (sel) FillRgb(hps, it.rect, hiBack);
        // Disabled wins over selected: a disabled item under the selection has the highlight
        // background but keeps the disabled text colour.
        LONG ink = (it.attr & MIA_DISABLED) ? disabled : sel ? hiFore : fore;
        // Only the key text is cut off here. The "~" stays, unlike in Label(), because DT_MNEMONIC
        // needs it to mark the letter.
        std::string label = it.text.substr(0, it.text.find('\t'));
        RECTL tr = it.rect;
        if (bar) {
            DrawTextRgb(hps, label.c_str(), tr, ink, -1, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
        } else {
            tr.xLeft += 20;
            DrawTextRgb(hps, label.c_str(), tr, ink, -1, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
            std::string key = KeyText(it.text);
            RECTL kr = it.rect;
            kr.xRight -= 16;
            if (!key.empty()) DrawTextRgb(hps, key.c_str(), kr, ink, -1, DT_RIGHT | DT_VCENTER);
            if (it.attr & MIA_CHECKED) DrawCheck(hps, it.rect, ink);
            if (it.style & MIS_SUBMENU) {
                LONG cy = (it.rect.yBottom + it.rect.yTop) / 2, x = it.rect.xRight - 10;
                // Four columns of height 7, 5, 3 and 1 form a triangle pointing right.
                for (LONG k = 0; k < 4; ++k) FillRgb(hps, RECTL{x + k, cy - 3 + k, x + k + 1, cy + 4 - k}, ink);
            }
        }
    }
    if (!bar) Draw3DEdge(hps, r, true);
    WinEndPaint(hps);
    return nullptr;
}

// The first match wins, so a later item with the same id cannot be reached through it.
int IndexOfId(MenuData& d, USHORT id) {
    for (size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i].id == id) return int(i);
    return -1;
}

// Finds an item by id in this menu or (with fSearchSubmenus) its submenus.
Item* FindItem(HWND hwnd, USHORT id, bool deep, HWND* where) {
    // Searches depth first: an item's submenu is searched before the next item of this menu. The
    // caller must hold the tree lock for as long as it uses the result. `where` is written only on
    // success and names the menu that holds the item, which may not be hwnd.
    auto it = menus.find(hwnd);
    if (it == menus.end()) return nullptr;
    for (auto& item : it->second.items) {
        if (item.id == id) { if (where) *where = hwnd; return &item; }
        if (deep && item.sub)
            if (Item* found = FindItem(item.sub, id, true, where)) return found;
    }
    return nullptr;
}

// Marks the layout as stale instead of redoing it, so a run of insertions does not force a layout
// each time; the next paint or MM_QUERYITEMRECT does the work.
void Changed(HWND hwnd) {
    {
        TreeGuard g(TreeLock());
        menus[hwnd].laidOut = false;
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

MRESULT OnInsertItem(HWND hwnd, const MENUITEM* mi, PCSZ text) {
    if (!mi) return MRFROMSHORT(MIT_ERROR);
    SHORT pos;
    {
        TreeGuard g(TreeLock());
        MenuData& d = menus[hwnd];
        Item it;
        it.style = mi->afStyle;
        it.attr = mi->afAttribute;
        it.id = mi->id;
        it.sub = mi->hwndSubMenu;
        it.hItem = mi->hItem;
        // For bitmap and owner-drawn items mp2 is not taken as a string.
        if (text && !(mi->afStyle & (MIS_BITMAP | MIS_OWNERDRAW))) it.text = text;
        // MIT_END, a negative position and one past the end all append, so position 7 in a menu of
        // three becomes 3. The position actually used is returned to the caller.
        pos = mi->iPosition == MIT_END || mi->iPosition < 0 || size_t(mi->iPosition) > d.items.size() ? SHORT(d.items.size()) : mi->iPosition;
        d.items.insert(d.items.begin() + pos, it);
        // The owner chain from submenu to menu is what WM_MEASUREITEM and WM_DRAWITEM climb to
        // reach the real owner.
        if (Window* sub = FindWindow(it.sub)) sub->owner = hwnd;
    }
    Changed(hwnd);
    // Only the frame's action bar does this: a new item can wrap it to another row, and the frame
    // then has to place its controls again.
    if (HWND frame = WinQueryWindow(hwnd, QW_PARENT); frame && WinQueryWindowUShort(hwnd, QWS_ID) == FID_MENU)
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    return MRFROMSHORT(pos);
}

// Serves MM_DELETEITEM, which also destroys the submenu, and MM_REMOVEITEM, which leaves that
// window to the caller. Returns how many items remain in the menu that held the item, or -1 if the
// id was not found.
MRESULT OnDeleteItem(HWND hwnd, USHORT id, bool deep, bool destroySub) {
    HWND where = 0, sub = 0;
    LONG left = -1;
    {
        TreeGuard g(TreeLock());
        if (!FindItem(hwnd, id, deep, &where)) return MRFROMSHORT(-1);
        MenuData& d = menus[where];
        int i = IndexOfId(d, id);
        sub = d.items[size_t(i)].sub;
        d.items.erase(d.items.begin() + i);
        // A selection past the new end is dropped, since MM_QUERYSELITEMID would index with it.
        if (d.selected >= int(d.items.size())) d.selected = -1;
        left = LONG(d.items.size());
    }
    // Done after the lock is released, because the submenu's WM_DESTROY takes the lock itself and
    // may destroy further menus.
    if (sub && destroySub) WinDestroyWindow(sub);
    Changed(where);
    return MRFROMSHORT(left);
}

MRESULT OnQueryItem(HWND hwnd, USHORT id, bool deep, PMENUITEM out) {
    TreeGuard g(TreeLock());
    HWND where = 0;
    Item* it = FindItem(hwnd, id, deep, &where);
    if (!it || !out) return MRFROMLONG(FALSE);
    MenuData& d = menus[where];
    // The position counts within the menu that holds the item, not within the one that was asked.
    out->iPosition = SHORT(IndexOfId(d, id));
    out->afStyle = it->style;
    out->afAttribute = it->attr;
    out->id = it->id;
    out->hwndSubMenu = it->sub;
    out->hItem = it->hItem;
    return MRFROMLONG(TRUE);
}

MRESULT OnSetItemAttr(HWND hwnd, USHORT id, bool deep, USHORT mask, USHORT value) {
    HWND where = 0;
    {
        TreeGuard g(TreeLock());
        Item* it = FindItem(hwnd, id, deep, &where);
        if (!it) return MRFROMLONG(FALSE);
        // Only the bits in mask change. With attr 0101, mask 0011 and value 0010, the first step
        // leaves 0100 and the result is 0110. Attributes do not affect sizes, so a repaint is
        // enough and the layout stays valid.
        it->attr = USHORT((it->attr & ~mask) | (value & mask));
    }
    WinInvalidateRect(where, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

MRESULT OnQueryItemAttr(HWND hwnd, USHORT id, bool deep, USHORT mask) {
    TreeGuard g(TreeLock());
    Item* it = FindItem(hwnd, id, deep, nullptr);
    // An unknown id gives 0, which the caller cannot tell from an item with none of the asked
    // attributes.
    return MRFROMSHORT(it ? (it->attr & mask) : 0);
}

// Searches submenus too. A new text can change the widths, hence Changed() and not just a repaint.
MRESULT OnSetItemText(HWND hwnd, USHORT id, PCSZ text) {
    HWND where = 0;
    {
        TreeGuard g(TreeLock());
        Item* it = FindItem(hwnd, id, true, &where);
        if (!it) return MRFROMLONG(FALSE);
        it->text = text ? text : "";
    }
    Changed(where);
    return MRFROMLONG(TRUE);
}

MRESULT OnQueryItemText(HWND hwnd, USHORT id, SHORT cchMax, PSZ buf) {
    TreeGuard g(TreeLock());
    Item* it = FindItem(hwnd, id, true, nullptr);
    if (!it) return MRFROMSHORT(0);
    // Without a usable buffer the answer is the full length; MM_QUERYITEMTEXTLENGTH is built on
    // this.
    if (!buf || cchMax <= 0) return MRFROMSHORT(it->text.size());
    // One place is kept for the terminator. For "~Move\tAlt+F7" and cchMax = 6, five characters
    // are copied, "~Move", and 5 is returned.
    size_t n = std::min<size_t>(it->text.size(), size_t(cchMax - 1));
    std::memcpy(buf, it->text.data(), n);
    buf[n] = 0;
    return MRFROMSHORT(n);
}

// Only stores the handle. The owner sees it in its next WM_MEASUREITEM or WM_DRAWITEM, as no
// repaint is asked for here.
MRESULT OnSetItemHandle(HWND hwnd, USHORT id, ULONG h) {
    TreeGuard g(TreeLock());
    Item* it = FindItem(hwnd, id, true, nullptr);
    if (!it) return MRFROMLONG(FALSE);
    it->hItem = h;
    return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- menu mode

struct Level {
    HWND menu;
    // Menu mode's own record of the selection. MenuData::selected, set through Select(), is the
    // one painted, so moving the selection means updating both.
    int selected;
};

// State of one run of menu mode, local to RunMenuMode(). open is a stack with the deepest
// pull-down at the back: keys go to that one, while the mouse may act on any level.
struct MenuMode {
    HWND root = 0;  // the bar or popup menu mode started on
    bool rootIsBar = false;
    std::vector<Level> open;  // open[0] is the root
    bool done = false;
    // The root's owner, which gets the notifications for all levels, even though the window owner
    // of a cascade is the menu it opened from.
    HWND owner = 0;
};

// Maps the screen point into the menu, where the item rectangles live. Gives -1 on the edge or an
// empty part of a bar; separators do count as hits.
int ItemAt(HWND menu, POINTL desktop) {
    POINTL p = desktop;
    WinMapWindowPoints(HWND_DESKTOP, menu, &p, 1);
    TreeGuard g(TreeLock());
    MenuData& d = menus[menu];
    for (size_t i = 0; i < d.items.size(); ++i)
        if (WinPtInRect(0, &d.items[i].rect, &p)) return int(i);
    return -1;
}

bool Inside(HWND menu, POINTL desktop) {
    POINTL p = desktop;
    WinMapWindowPoints(HWND_DESKTOP, menu, &p, 1);
    RECTL r;
    WinQueryWindowRect(menu, &r);
    return WinPtInRect(0, &r, &p) && WinIsWindowVisible(menu);
}

// Returns a copy, usable without the lock. An index out of range, including -1, gives a default
// Item with id 0 and no submenu, so callers can test its flags directly.
Item ItemOf(HWND menu, int i) {
    TreeGuard g(TreeLock());
    MenuData& d = menus[menu];
    return i >= 0 && size_t(i) < d.items.size() ? d.items[size_t(i)] : Item{};
}
int Count(HWND menu) {
    TreeGuard g(TreeLock());
    return int(menus[menu].items.size());
}

// Returns early when nothing changes, so moving the mouse within one item does not repeat
// WM_MENUSELECT. Passing owner 0 or index -1 changes the display without telling anyone. The FALSE
// in the message means selected but not yet chosen; Choose() sends TRUE.
void Select(HWND menu, int i, HWND owner) {
    {
        TreeGuard g(TreeLock());
        MenuData& d = menus[menu];
        if (d.selected == i) return;
        d.selected = i;
    }
    WinInvalidateRect(menu, nullptr, FALSE);
    if (i >= 0 && owner) WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(ItemOf(menu, i).id, FALSE), MPFROMHWND(menu));
}

// Closes from the deepest menu up until `level` menus remain: 1 leaves the root, 0 ends with none.
// With an empty stack it does nothing, so the exit paths may call it again.
void ClosePulldown(MenuMode& m, size_t level) {
    while (m.open.size() > level) {
        HWND menu = m.open.back().menu;
        Select(menu, -1, 0);
        // A bar stays visible at the end of menu mode, while pull-downs and a popup root are
        // hidden and parked under HWND_OBJECT until they are opened again.
        if (m.open.size() > 1 || !m.rootIsBar) {
            WinShowWindow(menu, FALSE);
            WinSetParent(menu, HWND_OBJECT, FALSE);
        }
        if (m.owner) WinSendMsg(m.owner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(menu, QWS_ID)), MPFROMHWND(menu));
        m.open.pop_back();
    }
}

// Shows a pull-down (or cascade) for the selected item of the top level.
void OpenSub(MenuMode& m) {
    // Opens nothing for an item that is disabled or has no submenu. Callers notice success by the
    // new menu at the back of m.open.
    Level& top = m.open.back();
    Item it = ItemOf(top.menu, top.selected);
    if (!(it.style & MIS_SUBMENU) || !it.sub || (it.attr & MIA_DISABLED)) return;
    // Sent before the size is computed, so that the owner can still add, remove or change items
    // for this opening.
    if (m.owner) WinSendMsg(m.owner, WM_INITMENU, MPFROMSHORT(it.id), MPFROMHWND(it.sub));
    SIZEL size = PulldownSize(it.sub);
    POINTL at;
    bool fromBar = m.open.size() == 1 && m.rootIsBar && !IsTitleButton(top.menu);
    // From a bar or title button the menu hangs below the item. A cascade overlaps its parent by 4
    // pixels and rises 2 above the item, which lines up its first row with the item, since rows
    // start 2 pixels below the menu's top.
    if (fromBar || IsTitleButton(top.menu)) at = POINTL{it.rect.xLeft, it.rect.yBottom - size.cy};
    else at = POINTL{it.rect.xRight - 4, it.rect.yTop - size.cy + 2};
    WinMapWindowPoints(top.menu, HWND_DESKTOP, &at, 1);
    LONG sw = LONG(SysValue(SV_CXSCREEN));
    // Keeps the menu on the screen: with a screen width of 640 and a menu width of 200, x = 500
    // becomes 440. The inner max() keeps the upper bound from falling below 0 for a menu wider
    // than the screen, as clamp() requires.
    at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, sw - size.cx));
    at.y = std::max<LONG>(at.y, 0);
    WinSetParent(it.sub, HWND_DESKTOP, FALSE);
    WinSetOwner(it.sub, top.menu);
    WinSetWindowPos(it.sub, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    // Adding a level may move the vector's storage, so `top` must not be used after this.
    m.open.push_back(Level{it.sub, -1});
}

// Steps around the menu with wrapping: of five items, step -1 from 0 gives 4 and step 1 from 4
// gives 0. Separators and static items are skipped, disabled ones are not. Returns `from` when
// nothing qualifies and -1 for an empty menu.
int NextSelectable(HWND menu, int from, int step) {
    int n = Count(menu);
    if (n == 0) return -1;
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        Item it = ItemOf(menu, i);
        if (!(it.style & (MIS_SEPARATOR | MIS_STATIC))) return i;
    }
    return from;
}

// Acts on an item the user picked: a disabled one does nothing, a submenu item opens its pull-down
// with the first selectable entry highlighted, and the rest end menu mode and send their command.
void Choose(MenuMode& m, HWND menu, int i) {
    Item it = ItemOf(menu, i);
    if (it.attr & MIA_DISABLED) return;
    if (it.style & MIS_SUBMENU) {
        // Closes what is open beyond this menu: if it is open[1], the level is 2 and two menus
        // remain. This makes it the back of the stack, which OpenSub() works on.
        ClosePulldown(m, size_t(std::find_if(m.open.begin(), m.open.end(), [&](const Level& l) { return l.menu == menu; }) - m.open.begin()) + 1);
        m.open.back().selected = i;
        Select(menu, i, m.owner);
        OpenSub(m);
        if (m.open.back().menu != menu) {
            m.open.back().selected = NextSelectable(m.open.back().menu, -1, 1);
            Select(m.open.back().menu, m.open.back().selected, m.owner);
        }
        return;
    }
    HWND owner = m.owner;
    // The menus are gone and the loop is told to stop before the owner hears of the choice, so its
    // handler does not run with pull-downs on the screen.
    ClosePulldown(m, 0);
    m.done = true;
    if (!owner) return;
    // The owner can refuse the choice by answering 0; no command is posted then.
    if (!WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(it.id, TRUE), MPFROMHWND(menu))) return;
    bool sys = it.style & MIS_SYSCOMMAND;
    HWND target = owner;
    if (sys) {
        // System commands go to the frame the menu belongs to.
        for (HWND h = owner; h; h = WinQueryWindow(h, QW_OWNER)) {
            char cls[8];
            WinQueryClassName(h, sizeof(cls), cls);
            if (std::strcmp(cls, "#1") == 0) { target = h; break; }
        }
    }
    ULONG msg = sys ? WM_SYSCOMMAND : (it.style & MIS_HELP) ? WM_HELP : WM_COMMAND;
    // Posted, so the target handles the command from its own message loop and not inside this
    // call.
    WinPostMsg(target, msg, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Ignores case and passes over disabled items; the first match wins.
int MnemonicIndex(HWND menu, char ch) {
    TreeGuard g(TreeLock());
    MenuData& d = menus[menu];
    ch = char(std::tolower(UCHAR(ch)));
    for (size_t i = 0; i < d.items.size(); ++i)
        if (Mnemonic(d.items[i].text) == ch && !(d.items[i].attr & MIA_DISABLED)) return int(i);
    return -1;
}

void OnKey(MenuMode& m, USHORT fs, USHORT ch, USHORT vk) {
    Level& top = m.open.back();
    bool inBar = m.open.size() == 1 && m.rootIsBar;
    bool level1 = m.open.size() == 2 && m.rootIsBar;
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_ESC:
            // Esc steps back one level and leaves menu mode only from the root.
            if (m.open.size() > 1) ClosePulldown(m, m.open.size() - 1);
            else { ClosePulldown(m, 0); m.done = true; }
            return;
        case VK_F10:
        case VK_ALT:
            ClosePulldown(m, 0);
            m.done = true;
            return;
        case VK_LEFT:
        case VK_RIGHT: {
            int step = vk == VK_LEFT ? -1 : 1;
            if (inBar) { top.selected = NextSelectable(top.menu, top.selected, step); Select(top.menu, top.selected, m.owner); return; }
            if (vk == VK_RIGHT && (ItemOf(top.menu, top.selected).style & MIS_SUBMENU)) { Choose(m, top.menu, top.selected); return; }
            // Left closes one level only where another pull-down or popup lies beneath it: with a
            // bar that takes three open menus, with a popup root two. From the bar's first
            // pull-down it goes on to the neighbouring bar item instead.
            if (vk == VK_LEFT && m.open.size() > (m.rootIsBar ? 2u : 1u)) { ClosePulldown(m, m.open.size() - 1); return; }
            if (m.rootIsBar) {
                ClosePulldown(m, 1);
                Level& bar = m.open[0];
                bar.selected = NextSelectable(bar.menu, bar.selected, step);
                // Clearing the old highlight first makes the selection in Choose() count as a
                // change even if the bar has just one item and the index comes out the same.
                Select(bar.menu, -1, 0);
                Choose(m, bar.menu, bar.selected);
            }
            return;
        }
        case VK_UP:
        case VK_DOWN:
            // In the bar the vertical arrows open the selected item; in a pull-down they move the
            // selection.
            if (inBar) { Choose(m, top.menu, top.selected); return; }
            top.selected = NextSelectable(top.menu, top.selected, vk == VK_UP ? -1 : 1);
            Select(top.menu, top.selected, m.owner);
            return;
        case VK_ENTER:
        case VK_NEWLINE:
            if (top.selected >= 0) Choose(m, top.menu, top.selected);
            return;
        default: break;
        }
    }
    (void)level1;
    // Zero is kept out because Mnemonic() gives 0 for an item without "~", which would then match.
    if ((fs & KC_CHAR) && ch) {
        int i = MnemonicIndex(top.menu, char(ch));
        if (i >= 0) {
            top.selected = i;
            Choose(m, top.menu, i);
        }
    }
}

void OnMouse(MenuMode& m, const QMSG& q) {
    // The deepest open menu under the pointer.
    int level = -1, index = -1;
    // The deepest menu is tried first because a cascade lies partly over its parent.
    for (int l = int(m.open.size()) - 1; l >= 0; --l)
        if (Inside(m.open[size_t(l)].menu, q.ptl)) { level = l; index = ItemAt(m.open[size_t(l)].menu, q.ptl); break; }
    switch (q.msg) {
    case WM_MOUSEMOVE:
        if (level < 0 || index < 0) return;
        // The pointer is back on the item whose submenu is open, so the submenu stays.
        if (size_t(level) + 1 < m.open.size() && m.open[size_t(level)].selected == index) return;
        if (level == 0 && m.rootIsBar && m.open.size() == 1) return;  // the bar opens on a click
        ClosePulldown(m, size_t(level) + 1);
        m.open[size_t(level)].selected = index;
        Select(m.open[size_t(level)].menu, index, m.owner);
        // Unlike Choose(), opening by pointer highlights nothing in the new menu.
        if (ItemOf(m.open[size_t(level)].menu, index).style & MIS_SUBMENU) OpenSub(m);
        return;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
        if (level < 0) { ClosePulldown(m, 0); m.done = true; return; }
        if (level == 0 && m.rootIsBar && index >= 0) {
            // A second press on the open bar item closes its pull-down but stays in menu mode.
            if (m.open.size() > 1 && m.open[0].selected == index) { ClosePulldown(m, 1); return; }
            m.open[0].selected = index;
            Choose(m, m.open[0].menu, index);
        }
        return;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
        // A title button acts when it is let go over it; elsewhere nothing happens.
        if ((level < 0 || index < 0) && IsTitleButton(m.root) && m.open.size() == 1) { ClosePulldown(m, 0); m.done = true; return; }
        // Letting go off the menus is ignored, so the release after an opening click does not end
        // menu mode.
        if (level < 0 || index < 0) return;
        if (level == 0 && m.rootIsBar) {
            // The press already opened an item with a submenu, so its release is skipped. A title
            // button without one was only selected so far and acts now.
            if (!(ItemOf(m.open[0].menu, index).style & MIS_SUBMENU)) Choose(m, m.open[0].menu, index);
            return;
        }
        Choose(m, m.open[size_t(level)].menu, index);
        return;
    default: return;
    }
}

// The loop of menu mode; runs on the menu's thread.
void RunMenuMode(HWND root, int first, bool openFirst) {
    // The loop reads this thread's message queue, so a thread without one cannot run it.
    auto q = CurrentQueue();
    if (!q) return;
    MenuMode m;
    m.root = root;
    m.rootIsBar = IsBar(root);
    m.owner = WinQueryWindow(root, QW_OWNER);
    m.open.push_back(Level{root, -1});
    if (m.owner) WinSendMsg(m.owner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(root, QWS_ID)), MPFROMHWND(root));
    // A bar starts with its first selectable item highlighted; a popup starts with none.
    if (first < 0 && m.rootIsBar) first = NextSelectable(root, -1, 1);
    if (first >= 0) {
        m.open[0].selected = first;
        Select(root, first, m.owner);
        // This can already finish the choice when the item has no submenu; m.done then keeps the
        // loop below from running.
        if (openFirst) Choose(m, root, first);
    }
    HWND oldCapture = WinQueryCapture(HWND_DESKTOP);
    // The capture brings mouse messages to this thread even outside the menus, which is how a
    // click elsewhere is noticed.
    WinSetCapture(HWND_DESKTOP, root);
    // Tells OnEndMenuMode() that a loop is running. It has to be taken back on each way out, below
    // the loop.
    ++q->menuMode;
    QMSG msg;
    while (!m.done && !m.open.empty()) {
        if (!WinGetMsg(q->hab, &msg, 0, 0, 0)) {
            // WinGetMsg() returned FALSE for WM_QUIT and removed it, so it is posted again for the
            // loop that called this one.
            WinPostQueueMsg(q->hmq, WM_QUIT, msg.mp1, msg.mp2);
            break;
        }
        if (msg.msg == WM_CHAR) {
            USHORT fs = SHORT1FROMMP(msg.mp1);
            // Key releases are dropped, except that of Alt pressed and released alone, which
            // leaves menu mode.
            if (!(fs & KC_KEYUP)) OnKey(m, fs, SHORT1FROMMP(msg.mp2), SHORT2FROMMP(msg.mp2));
            else if ((fs & KC_LONEKEY) && SHORT2FROMMP(msg.mp2) == VK_ALT) { ClosePulldown(m, 0); m.done = true; }
            continue;
        }
        if ((msg.msg >= WM_MOUSEFIRST && msg.msg <= WM_MOUSELAST) || (msg.msg >= WM_EXTMOUSEFIRST && msg.msg <= WM_EXTMOUSELAST) ||
            msg.msg == WM_CONTEXTMENU || msg.msg == WM_BEGINDRAG) {
            OnMouse(m, msg);
            continue;
        }
        // Taken here before it can be dispatched; in MenuWndProc() the same message would only be
        // posted again.
        if (msg.msg == MM_ENDMENUMODE) { ClosePulldown(m, 0); break; }
        // Everything else goes its usual way, so windows of this thread keep painting while the
        // menu is open.
        WinDispatchMsg(q->hab, &msg);
    }
    // Needed after WM_QUIT, where menus may still be open; after the other exits the stack is
    // already empty.
    ClosePulldown(m, 0);
    --q->menuMode;
    // If the root held the capture before, it is released instead of being handed back to it.
    WinSetCapture(HWND_DESKTOP, oldCapture == root ? NULLHANDLE : oldCapture);
}

// Stops menu mode from the outside (MM_ENDMENUMODE).
MRESULT OnEndMenuMode(HWND hwnd) {
    auto q = CurrentQueue();
    // The loop's state is local to RunMenuMode(), so it can only be asked to stop through the
    // queue. Posting just while a loop runs keeps the message from circling through here without
    // end.
    if (q && q->menuMode) WinPostMsg(hwnd, MM_ENDMENUMODE, MPVOID, MPVOID);
    return MRFROMLONG(TRUE);
}

HWND BuildMenu(HWND parent, HWND owner, ULONG style, USHORT id);
// A menu made with a template as its control data (WinCreateWindow of
// WC_MENU) gets the template's items.
void FillFromTemplate(HWND menu, PVOID lpmt);

}  // namespace

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        {
            TreeGuard g(TreeLock());
            // Creates the entry. This comes before the template is read, since that inserts items
            // by message.
            menus[hwnd];
        }
        if (mp1) FillFromTemplate(hwnd, PVOIDFROMMP(mp1));
        return nullptr;
    case WM_DESTROY: {
        std::vector<HWND> subs;
        {
            TreeGuard g(TreeLock());
            // The handles are collected first and the windows destroyed after the lock is gone, as
            // each submenu runs this same case.
            for (auto& it : menus[hwnd].items)
                if (it.sub) subs.push_back(it.sub);
            menus.erase(hwnd);
        }
        // Closed submenus live under HWND_OBJECT and open ones under HWND_DESKTOP. Neither is a
        // child of this menu, so they would not go away with it.
        for (HWND s : subs)
            if (WinQueryWindow(s, QW_PARENT) == HWND_OBJECT || WinQueryWindow(s, QW_PARENT) == HWND_DESKTOP) WinDestroyWindow(s);
        return nullptr;
    }
    case WM_PAINT: return OnPaint(hwnd);
    // A bar wraps by the window's width, so a new size makes the old layout stale.
    case WM_SIZE: Changed(hwnd); return nullptr;
    // A pull-down's owner is the menu it opened from: its owner-drawn items
    // are measured and drawn by the owner of the whole menu.
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), msg, mp1, mp2);
    case MM_INSERTITEM: return OnInsertItem(hwnd, static_cast<const MENUITEM*>(mp1), static_cast<PCSZ>(mp2));
    case MM_DELETEITEM: return OnDeleteItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), true);
    case MM_REMOVEITEM: return OnDeleteItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), false);
    case MM_QUERYITEM: return OnQueryItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), static_cast<PMENUITEM>(mp2));
    case MM_QUERYITEMCOUNT: { TreeGuard g(TreeLock()); return MRFROMSHORT(menus[hwnd].items.size()); }
    case MM_SETITEMATTR: return OnSetItemAttr(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case MM_QUERYITEMATTR: return OnQueryItemAttr(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2));
    case MM_SETITEMTEXT: return OnSetItemText(hwnd, SHORT1FROMMP(mp1), static_cast<PCSZ>(mp2));
    case MM_QUERYITEMTEXT: return OnQueryItemText(hwnd, SHORT1FROMMP(mp1), SHORT(SHORT2FROMMP(mp1)), static_cast<PSZ>(mp2));
    case MM_QUERYITEMTEXTLENGTH: return OnQueryItemText(hwnd, SHORT1FROMMP(mp1), 0, nullptr);
    case MM_SETITEMHANDLE: return OnSetItemHandle(hwnd, SHORT1FROMMP(mp1), LONGFROMMP(mp2));
    case MM_ITEMPOSITIONFROMID: { TreeGuard g(TreeLock()); return MRFROMSHORT(SHORT(IndexOfId(menus[hwnd], SHORT1FROMMP(mp1)))); }
    case MM_ITEMIDFROMPOSITION: {
        TreeGuard g(TreeLock());
        auto& d = menus[hwnd];
        SHORT i = SHORT(SHORT1FROMMP(mp1));
        return MRFROMSHORT(i >= 0 && size_t(i) < d.items.size() ? d.items[size_t(i)].id : USHORT(MIT_ERROR));
    }
    case MM_ISITEMVALID: { TreeGuard g(TreeLock()); return MRFROMLONG(FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), nullptr) != nullptr); }
    case MM_QUERYITEMRECT: {
        // Rectangles exist only after a layout, which has to be done before the lock is taken.
        if (!menus[hwnd].laidOut) Layout(hwnd);
        TreeGuard g(TreeLock());
        Item* it = FindItem(hwnd, SHORT1FROMMP(mp1), false, nullptr);
        if (!it || !mp2) return MRFROMLONG(FALSE);
        *static_cast<PRECTL>(mp2) = it->rect;
        return MRFROMLONG(TRUE);
    }
    case MM_SELECTITEM: {
        int i;
        {
            TreeGuard g(TreeLock());
            i = IndexOfId(menus[hwnd], SHORT1FROMMP(mp1));
        }
        // An unknown id gives -1, which clears the selection and makes the answer FALSE.
        Select(hwnd, i, WinQueryWindow(hwnd, QW_OWNER));
        return MRFROMLONG(i >= 0);
    }
    case MM_QUERYSELITEMID: {
        TreeGuard g(TreeLock());
        auto& d = menus[hwnd];
        return MRFROMSHORT(d.selected >= 0 ? d.items[size_t(d.selected)].id : USHORT(MIT_NONE));
    }
    case MM_SETDEFAULTITEMID: { TreeGuard g(TreeLock()); menus[hwnd].defaultId = SHORT1FROMMP(mp1); return MRFROMLONG(TRUE); }
    case MM_QUERYDEFAULTITEMID: { TreeGuard g(TreeLock()); return MRFROMSHORT(menus[hwnd].defaultId); }
    case MM_STARTMENUMODE: WinPostMsg(hwnd, kStartMenuMode, MPFROMSHORT(-1), MPFROMSHORT(SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    // The cast back to SHORT restores the -1 that travelled as an unsigned 16-bit value.
    case kStartMenuMode: RunMenuMode(hwnd, SHORT(SHORT1FROMMP(mp1)), SHORT1FROMMP(mp2) != 0); return nullptr;
    case MM_ENDMENUMODE: return OnEndMenuMode(hwnd);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: {
        // A click on the bar outside menu mode opens the item under the pointer.
        POINTL p;
        WinQueryPointerPos(HWND_DESKTOP, &p);
        int i = ItemAt(hwnd, p);
        // A title button without a pull-down shows pressed and acts on release:
        // its menu mode starts at once, so that it reads that release.
        bool press = IsTitleButton(hwnd) && !(ItemOf(hwnd, i).style & MIS_SUBMENU);
        if (i >= 0 && press) WinSendMsg(hwnd, kStartMenuMode, MPFROMSHORT(i), MPFROMSHORT(FALSE));
        else if (i >= 0) WinPostMsg(hwnd, kStartMenuMode, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
        // A double click on the system menu button closes the window, as its Close item would.
        if (IsTitleButton(hwnd) && WinQueryWindowUShort(hwnd, QWS_ID) == FID_SYSMENU)
            WinPostMsg(WinQueryWindow(hwnd, QW_OWNER), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

namespace {

// The menu starts with no size; it gets one when it is opened or when its frame places it.
HWND BuildMenu(HWND parent, HWND owner, ULONG style, USHORT id) {
    return WinCreateWindow(parent, WC_MENU, nullptr, style, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
}

void Add(HWND menu, USHORT style, USHORT id, const char* text, HWND sub = 0) {
    MENUITEM mi{MIT_END, style, 0, id, sub, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

#ifdef TW_HAVE_MENU_TEMPLATES
// A submenu is built and filled before its item is inserted, because the item has to carry the
// finished window's handle. It waits under HWND_OBJECT until it is opened.
void Fill(HWND menu, const std::vector<MenuTemplateItem>& items) {
    for (auto& it : items) {
        HWND sub = 0;
        if (it.style & MIS_SUBMENU) {
            sub = BuildMenu(HWND_OBJECT, menu, 0, it.id);
            Fill(sub, it.submenu);
        }
        MENUITEM mi{MIT_END, it.style, it.attribute, it.id, sub, 0};
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(it.text.c_str()));
    }
}
#endif

void FillFromTemplate(HWND menu, PVOID lpmt) {
#ifdef TW_HAVE_MENU_TEMPLATES
    // The template's size is not passed; its own structure bounds the parse.
    os2::MenuTemplate t;
    // If the template does not parse, the menu stays empty but is still created.
    if (os2::ParseMenuTemplate(lpmt, 1u << 20, &t)) Fill(menu, t.items);
#else
    (void)menu;
    (void)lpmt;
#endif
}

}  // namespace

// Builds two windows: a title button with a single item, and the pull-down attached to that item.
// The entries carry MIS_SYSCOMMAND, so Choose() climbs from the owner to the frame and posts
// WM_SYSCOMMAND there.
HWND CreateSystemMenu(HWND frame) {
    HWND menu = BuildMenu(frame, frame, WS_VISIBLE | MS_TITLEBUTTON, FID_SYSMENU);
    HWND pull = BuildMenu(HWND_OBJECT, menu, 0, SC_SYSMENU);
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_RESTORE, "~Restore\tAlt+F5");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_MOVE, "~Move\tAlt+F7");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_SIZE, "~Size\tAlt+F8");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_MINIMIZE, "Mi~nimize\tAlt+F9");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_MAXIMIZE, "Ma~ximize\tAlt+F10");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_HIDE, "~Hide\tAlt+F11");
    // The separators have ids of their own, so that each can be found.
    Add(pull, MIS_SEPARATOR, 0x80F0, "");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_CLOSE, "~Close\tAlt+F4");
    Add(pull, MIS_SEPARATOR, 0x80F1, "");
    Add(pull, MIS_TEXT | MIS_SYSCOMMAND, SC_TASKMANAGER, "~Window list\tCtrl+Esc");
    Add(menu, MIS_SUBMENU | MIS_SYSCOMMAND, SC_SYSMENU, "", pull);
    return menu;
}

HWND CreateMinMaxMenu(HWND frame, ULONG fcf) {
    HWND menu = BuildMenu(frame, frame, WS_VISIBLE | MS_TITLEBUTTON, FID_MINMAX);
    // The texts are empty because DrawTitleButton() picks the symbol by id. Without MIS_SUBMENU
    // the buttons act on release.
    if (fcf & FCF_MINBUTTON) Add(menu, MIS_TEXT | MIS_SYSCOMMAND, SC_MINIMIZE, "");
    if (fcf & FCF_MAXBUTTON) Add(menu, MIS_TEXT | MIS_SYSCOMMAND, SC_MAXIMIZE, "");
    return menu;
}

// Returns false at once when no item matches, and true only after the menu mode it started has
// ended.
bool MenuMnemonic(HWND menu, UCHAR ch) {
    int i = MnemonicIndex(menu, char(ch));
    if (i < 0) return false;
    // From the keyboard the menu takes over at once, so that the keys typed
    // next are already the menu's.
    WinSendMsg(menu, kStartMenuMode, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    return true;
}

void StartMenuMode(HWND menu, bool openFirst) { WinSendMsg(menu, kStartMenuMode, MPFROMSHORT(-1), MPFROMSHORT(openFirst)); }

LONG MenuHeight(HWND menu, LONG width) {
    SWP swp;
    WinQueryWindowPos(menu, &swp);
    // The width has to be set before the layout, which wraps the items by the window's current
    // rectangle.
    if (swp.cx != width) WinSetWindowPos(menu, 0, 0, 0, width, std::max<LONG>(swp.cy, RowHeight()), SWP_SIZE | SWP_NOADJUST | SWP_NOREDRAW);
    Layout(menu);
    TreeGuard g(TreeLock());
    // With rows of 20 pixels, items wrapped over three rows give 60; an empty bar still gets one
    // row. The window is not resized to this height here.
    return std::max(RowHeight(), menus[menu].barHeight);
}

}  // namespace os2::pm

using namespace os2::pm;

HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt) {
#ifdef TW_HAVE_MENU_TEMPLATES
    if (!lpmt) { SetError(PMERR_INVALID_PARAMETERS); return 0; }
    // The template's size is not passed; its own structure bounds the parse.
    os2::MenuTemplate t;
    if (!os2::ParseMenuTemplate(lpmt, 1u << 20, &t)) { SetError(PMERR_INVALID_RESOURCE_FORMAT); return 0; }
    // Under HWND_OBJECT the menu becomes a hidden popup. Under a frame it becomes the visible
    // action bar with FID_MENU, the id by which OnInsertItem() knows to update the frame.
    bool bar = hwndParent != HWND_OBJECT;
    HWND menu = BuildMenu(hwndParent, hwndParent, bar ? (WS_VISIBLE | MS_ACTIONBAR) : 0, bar ? FID_MENU : 0);
    Fill(menu, t.items);
    return menu;
#else
    (void)hwndParent;
    (void)lpmt;
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
#endif
}

HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
#ifdef TW_HAVE_MENU_TEMPLATES
    PVOID data = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(hmod, RT_MENU, idMenu, &size) || DosGetResource(hmod, RT_MENU, idMenu, &data)) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    os2::MenuTemplate t;
    bool ok = os2::ParseMenuTemplate(data, size, &t);
    // Released right after parsing, whether that worked or not; from here on only t is used.
    DosFreeResource(data);
    if (!ok) { SetError(PMERR_INVALID_RESOURCE_FORMAT); return 0; }
    bool bar = hwndFrame != HWND_OBJECT;
    // A popup keeps the resource id as its window id, whereas WinCreateMenu() gives it 0.
    HWND menu = BuildMenu(hwndFrame, hwndFrame, bar ? (WS_VISIBLE | MS_ACTIONBAR) : 0, bar ? FID_MENU : USHORT(idMenu));
    Fill(menu, t.items);
    return menu;
#else
    (void)hwndFrame;
    (void)hmod;
    (void)idMenu;
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
#endif
}

BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
    if (!WinIsWindow(0, hwndMenu)) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // Also lays out the items, whose rectangles are needed below to place one of them at the
    // point.
    SIZEL size = PulldownSize(hwndMenu);
    POINTL at{x, y};
    WinMapWindowPoints(hwndParent ? hwndParent : HWND_DESKTOP, HWND_DESKTOP, &at, 1);
    int index = -1;
    if (idItem >= 0) {
        TreeGuard g(TreeLock());
        index = IndexOfId(menus[hwndMenu], USHORT(idItem));
        if ((fs & PU_POSITIONONITEM) && index >= 0) {
            RECTL r = menus[hwndMenu].items[size_t(index)].rect;
            // Puts the item at the given point, 4 pixels in from its left edge and at half its
            // height. For a row from 22 to 42 and y = 300, the menu's bottom goes to 268, so the
            // row's middle is at 300.
            at.x -= r.xLeft + 4;
            at.y -= (r.yBottom + r.yTop) / 2;
        }
    }
    // Otherwise the point is the menu's top left corner: y = 300 with a height of 100 puts the
    // bottom at 200.
    if (!(fs & PU_POSITIONONITEM)) at.y -= size.cy;
    LONG sw = LONG(SysValue(SV_CXSCREEN)), sh = LONG(SysValue(SV_CYSCREEN));
    if (fs & PU_HCONSTRAIN) at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, sw - size.cx));
    if (fs & PU_VCONSTRAIN) at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, sh - size.cy));
    WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
    // Set before menu mode starts, since RunMenuMode() reads the owner once and notifies that
    // window throughout.
    WinSetOwner(hwndMenu, hwndOwner);
    WinSetWindowPos(hwndMenu, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    // Posted, so this call returns before menu mode begins. The item is highlighted at the start
    // only if PU_SELECTITEM asks for it.
    WinPostMsg(hwndMenu, kStartMenuMode, MPFROMSHORT((fs & PU_SELECTITEM) ? index : -1), MPFROMSHORT(FALSE));
    return TRUE;
}
