// The notebook (WC_NOTEBOOK, "#40"): pages with their windows, major and
// minor tabs, status texts, page buttons, page turns that the owner may
// refuse, and the keys that turn pages and lead Tab into and out of them.
#include "os2/dialogs/ControlSupport.h"
#include "os2/dialogs/NotebookLayout.h"
#include "os2/dialogs/PresFont.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::dlg {

namespace {

// Runs the notebook control: it keeps a list of pages for each window, shows the top page's window
// and draws tabs, status text and page buttons around it. NotebookWndProc makes the record at
// WM_CREATE and sends later messages through OnMessage and OnPageMessage, while clicks, keys and
// BKM_TURNTOPAGE meet in TurnTo. Geometry is not stored but worked out by Layout for each use, so
// a change of pages or sizes has to be followed by PlacePages and a repaint. The owner may destroy
// the notebook during a notification, so the record is looked up again afterwards.
struct Page {
    ULONG id = 0;
    USHORT style = 0;   // BKA_MAJOR, BKA_MINOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE
    HWND hwnd = 0;
    ULONG data = 0;
    HBITMAP bitmap = 0;
    std::string tab, status;
};

// Pages stand in display order, and a section is a major page with the pages behind it up to the
// next major one. Pages are remembered by id, since an index changes with insertions and
// deletions.
struct Notebook {
    std::vector<Page> pages;
    // Ids start at 1 and count up, so 0 can stand for no page, and a deleted page's id is not
    // given to a later one.
    ULONG nextId = 1;
    ULONG top = 0;
    NotebookSizes sizes;
    LONG pageColor = -1, majorColor = -1, minorColor = -1;  // RGB; -1: the system's
    bool pageColorIndex = false, majorColorIndex = false, minorColorIndex = false;

    int IndexOf(ULONG id) const {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].id == id) return int(i);
        return -1;
    }
    // The index of the major page that opens the section of page i (or the first page).
    int SectionOf(int i) const {
        while (i > 0 && !(pages[size_t(i)].style & BKA_MAJOR)) --i;
        return i;
    }
    // The answer goes into the layout, so inserting the first minor page or deleting the last can
    // move the page area.
    bool HasMinor() const {
        return std::any_of(pages.begin(), pages.end(), [](const Page& p) { return p.style & BKA_MINOR; });
    }
};

WindowStates<Notebook>& Notebooks() {
    // The table is made at first use and not freed, so it is still there for windows that go away
    // while static objects are being destroyed.
    static auto* table = new WindowStates<Notebook>;
    return *table;
}

Notebook* Find(HWND h) { return Notebooks().Find(h); }

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }

MRESULT Notify(HWND h, USHORT code, PVOID data) { return NotifyOwner(h, code, MPFROMP(data)); }

NotebookLayout Layout(HWND h, const Notebook& nb) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    return LayOutNotebook(r, Style(h), nb.sizes, nb.HasMinor());
}

// Puts the top page's window on the page and hides the others.
void PlacePages(HWND h, Notebook& nb) {
    RECTL p = Layout(h, nb).page;
    for (const Page& page : nb.pages) {
        // The page's window is the program's and may have been destroyed without the notebook
        // being told, so it is checked before use.
        if (!page.hwnd || !WinIsWindow(0, page.hwnd)) continue;
        if (page.id != nb.top) {
            WinShowWindow(page.hwnd, FALSE);
            continue;
        }
        // Without SWP_SIZE the width and height passed below have no effect, so a page without
        // BKA_AUTOPAGESIZE keeps its own size.
        ULONG fl = SWP_MOVE | SWP_SHOW | SWP_ZORDER;
        LONG cx = p.xRight - p.xLeft, cy = p.yTop - p.yBottom, y = p.yBottom;
        if (page.style & BKA_AUTOPAGESIZE) {
            fl |= SWP_SIZE;
        } else {
            // The window's height is needed because y is its lower edge: a page area with its top
            // at 300 puts a window 100 high at y 200.
            SWP swp{};
            WinQueryWindowPos(page.hwnd, &swp);
            y = p.yTop - swp.cy;  // a page of its own size hangs from the page's top
        }
        WinSetWindowPos(page.hwnd, HWND_TOP, p.xLeft, y, cx, cy, fl);
    }
}

bool FocusInside(HWND inner) {
    // Walks up the parents from the focus window, so a focused entry field deep inside a page's
    // dialog counts as inside.
    for (HWND f = WinQueryFocus(HWND_DESKTOP); f && f != HWND_DESKTOP; f = WinQueryWindow(f, QW_PARENT))
        if (f == inner) return true;
    return false;
}

// The focus target inside a page: its dialog's first tab item, or the page.
HWND FirstItemOf(HWND page) {
    HWND first = WinEnumDlgItem(page, 0, EDI_FIRSTTABITEM);
    return first ? first : page;
}

// Turning to the page already on top succeeds without a notification. Otherwise the owner is asked
// first with BKN_PAGESELECTEDPENDING and told afterwards with BKN_PAGESELECTED.
bool TurnTo(HWND h, ULONG id) {
    Notebook* nb = Find(h);
    if (!nb || nb->IndexOf(id) < 0) return false;
    if (id == nb->top) return true;
    PAGESELECTNOTIFY psn{h, nb->top, id};
    Notify(h, BKN_PAGESELECTEDPENDING, &psn);
    nb = Find(h);
    // The owner answers in ulPageIdNew: 0 refuses the turn, and another page's id sends it there
    // instead. The id is looked up again because the owner may have deleted pages meanwhile.
    if (!nb || !psn.ulPageIdNew || nb->IndexOf(psn.ulPageIdNew) < 0) return false;  // the owner said no
    int old = nb->IndexOf(nb->top);
    // This has to be found out before PlacePages hides the old page's window.
    bool focusWasOnPage = old >= 0 && nb->pages[size_t(old)].hwnd && FocusInside(nb->pages[size_t(old)].hwnd);
    // The page being left is noted before top changes, so that BKN_PAGESELECTED can name both
    // pages.
    psn.ulPageIdCur = nb->top;
    nb->top = psn.ulPageIdNew;
    PlacePages(h, *nb);
    if (focusWasOnPage) WinSetFocus(HWND_DESKTOP, h);  // its window is hidden now
    WinInvalidateRect(h, nullptr, FALSE);
    Notify(h, BKN_PAGESELECTED, &psn);
    // The owner may have given the page its window only now.
    if ((nb = Find(h))) PlacePages(h, *nb);
    return true;
}

// Gives the id of the page in the wanted direction, or 0 when there is none. A kind of 0 accepts
// all pages, otherwise the style must have the bit. BKA_FIRST and BKA_LAST search the whole list
// and do not use id.
ULONG Neighbour(const Notebook& nb, ULONG id, USHORT order, USHORT kind) {
    auto fits = [&](const Page& p) { return !kind || (p.style & kind); };
    int n = int(nb.pages.size()), at = nb.IndexOf(id);
    switch (order) {
    case BKA_FIRST:
        for (int i = 0; i < n; ++i) if (fits(nb.pages[size_t(i)])) return nb.pages[size_t(i)].id;
        return 0;
    case BKA_LAST:
        for (int i = n - 1; i >= 0; --i) if (fits(nb.pages[size_t(i)])) return nb.pages[size_t(i)].id;
        return 0;
    case BKA_NEXT:
        if (at < 0) return 0;
        for (int i = at + 1; i < n; ++i) if (fits(nb.pages[size_t(i)])) return nb.pages[size_t(i)].id;
        return 0;
    case BKA_PREV:
        if (at < 0) return 0;
        for (int i = at - 1; i >= 0; --i) if (fits(nb.pages[size_t(i)])) return nb.pages[size_t(i)].id;
        return 0;
    case BKA_TOP: return nb.top;
    default: return 0;
    }
}

// Puts a new page into the list and gives its id, or 0 when the order is unknown or BKA_NEXT or
// BKA_PREV names a page that does not exist. The page has no window or texts yet; those come with
// later messages.
MRESULT InsertPage(HWND h, Notebook& nb, ULONG rel, USHORT style, USHORT order) {
    Page page;
    page.id = nb.nextId++;
    page.style = style;
    int at = nb.IndexOf(rel);
    size_t where;
    switch (order) {
    case BKA_FIRST: where = 0; break;
    case BKA_LAST: where = nb.pages.size(); break;
    case BKA_NEXT: if (at < 0) return MRFROMLONG(0); where = size_t(at) + 1; break;
    case BKA_PREV: if (at < 0) return MRFROMLONG(0); where = size_t(at); break;
    default: return MRFROMLONG(0);
    }
    nb.pages.insert(nb.pages.begin() + ptrdiff_t(where), page);
    if (!nb.top) nb.top = page.id;  // the first page is the one on top
    PlacePages(h, nb);
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(page.id);
}

// Removes the range [from, to): one page, with BKA_TAB the whole section it belongs to, with
// BKA_ALL everything. For the pages major, minor, minor, major, BKA_TAB on the third gives from 0
// and to 3. With BKA_ALL the id need not exist.
MRESULT DeletePages(HWND h, ULONG id, USHORT how) {
    Notebook* nb = Find(h);
    if (!nb) return MRFROMLONG(FALSE);
    int at = nb->IndexOf(id), from = at, to = at + 1;
    if (how & BKA_ALL) { from = 0; to = int(nb->pages.size()); }
    else if (at < 0) return MRFROMLONG(FALSE);
    else if (how & BKA_TAB) {
        from = nb->SectionOf(at);
        to = from + 1;
        while (to < int(nb->pages.size()) && !(nb->pages[size_t(to)].style & BKA_MAJOR)) ++to;
    }
    // The pages are copied out and erased before the owner hears of them, so a handler that asks
    // the notebook for pages sees the finished list.
    std::vector<Page> gone(nb->pages.begin() + from, nb->pages.begin() + to);
    bool topGone = std::any_of(gone.begin(), gone.end(), [&](const Page& p) { return p.id == nb->top; });
    nb->pages.erase(nb->pages.begin() + from, nb->pages.begin() + to);
    // Deleting the last of 5 pages leaves from at 4 with 4 pages, so min(4, 3) picks the page
    // before it. An empty notebook gets top 0.
    if (topGone) {
        // The page behind takes its place, silently: the old one is gone.
        nb->top = nb->pages.empty() ? 0 : nb->pages[size_t(std::min<int>(from, int(nb->pages.size()) - 1))].id;
    }
    for (const Page& p : gone) {
        if (p.hwnd && WinIsWindow(0, p.hwnd)) WinShowWindow(p.hwnd, FALSE);  // the window stays the program's
        // The notice hands back the window, data and bitmap, none of which the notebook destroys,
        // so that the owner can free them. The loop uses the copies and h, not nb, which a handler
        // may have made invalid.
        DELETENOTIFY dn{h, p.hwnd, p.data, p.bitmap};
        Notify(h, BKN_PAGEDELETED, &dn);
    }
    if ((nb = Find(h))) {
        PlacePages(h, *nb);
        if (topGone && nb->top) {
            // The current page is given as 0, because the one that was on top no longer exists.
            PAGESELECTNOTIFY psn{h, 0, nb->top};
            Notify(h, BKN_PAGESELECTED, &psn);
        }
    }
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

// Turns a notebook's rectangle into that of its page area, or back when toPage is false. With a
// left margin of 10 and a right one of 30, the trial page runs from 10 to 3970; a window from 0 to
// 200 gives a page from 10 to 170, and the way back gives 0 to 200 again.
MRESULT CalcPageRect(HWND h, const Notebook& nb, PRECTL r, bool toPage) {
    if (!r) return MRFROMLONG(FALSE);
    // The parts around the page have fixed sizes: the margins are the same for any size.
    RECTL big{0, 0, 4000, 4000};
    RECTL p = LayOutNotebook(big, Style(h), nb.sizes, nb.HasMinor()).page;
    LONG l = p.xLeft, b = p.yBottom, rt = 4000 - p.xRight, t = 4000 - p.yTop;
    if (toPage) *r = RECTL{r->xLeft + l, r->yBottom + b, r->xRight - rt, r->yTop - t};
    else *r = RECTL{r->xLeft - l, r->yBottom - b, r->xRight + rt, r->yTop + t};
    return MRFROMLONG(TRUE);
}

// Copies the text cut to the buffer, with textLen counting the closing zero, but answers the full
// length. A null bt or buffer can therefore be used to ask for the size.
MRESULT QueryText(const Notebook& nb, ULONG id, PBOOKTEXT bt, bool status) {
    int at = nb.IndexOf(id);
    if (at < 0) return MRFROMLONG(0);
    const std::string& s = status ? nb.pages[size_t(at)].status : nb.pages[size_t(at)].tab;
    if (bt && bt->pString && bt->textLen) {
        size_t n = std::min<size_t>(s.size(), bt->textLen - 1);
        std::memcpy(bt->pString, s.data(), n);
        bt->pString[n] = 0;
    }
    return MRFROMLONG(LONG(s.size()));
}

// The flag stored beside each colour tells Resolve whether the number is a colour index or an RGB
// value. An unknown part is refused before anything is repainted.
MRESULT SetColor(HWND h, Notebook& nb, LONG color, USHORT part) {
    switch (part) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR: nb.pageColor = color; nb.pageColorIndex = part == BKA_BACKGROUNDPAGECOLORINDEX; break;
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR: nb.majorColor = color; nb.majorColorIndex = part == BKA_BACKGROUNDMAJORCOLORINDEX; break;
    case BKA_BACKGROUNDMINORCOLORINDEX:
    case BKA_BACKGROUNDMINORCOLOR: nb.minorColor = color; nb.minorColorIndex = part == BKA_BACKGROUNDMINORCOLORINDEX; break;
    case BKA_FOREGROUNDMAJORCOLORINDEX:
    case BKA_FOREGROUNDMAJORCOLOR:
    case BKA_FOREGROUNDMINORCOLORINDEX:
    case BKA_FOREGROUNDMINORCOLOR: break;  // tab texts keep the window's text colour
    default: return MRFROMLONG(FALSE);
    }
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

LONG Resolve(HPS hps, LONG color, bool index, LONG fallback) {
    // Only an RGB value uses a negative number for unset. Negative colour indexes are valid in PM
    // and have to go on to GpiQueryRGBColor.
    if (color < 0 && !index) return fallback;
    if (!index) return color & 0xFFFFFF;
    LONG rgb = GpiQueryRGBColor(hps, 0, color);
    return rgb == RGB_ERROR ? fallback : rgb;
}

void DrawTab(HPS hps, const RECTL& r, const std::string& text, LONG back, LONG fore, bool top, bool focused, ULONG style) {
    using namespace os2::pm;
    RECTL t{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    FillRgb(hps, t, back);
    // The top tab gets the opposite edge to the others, which sets it apart even when the colours
    // are the same.
    Draw3DEdge(hps, t, !top);
    ULONG align = (style & BKS_TABTEXTRIGHT) ? DT_RIGHT : (style & BKS_TABTEXTCENTER) ? DT_CENTER : DT_LEFT;
    RECTL tr{t.xLeft + 4, t.yBottom, t.xRight - 4, t.yTop};
    DrawTextRgb(hps, text.c_str(), tr, fore, -1, align | DT_VCENTER | DT_MNEMONIC);
    if (focused) Draw3DEdge(hps, RECTL{t.xLeft + 2, t.yBottom + 2, t.xRight - 2, t.yTop - 2}, false);
}

void DrawButton(HPS hps, const RECTL& r, bool forward, bool enabled) {
    using namespace os2::pm;
    FillRgb(hps, r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    Draw3DEdge(hps, r, true);
    LONG fore = WinQuerySysColor(HWND_DESKTOP, enabled ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT, 0);
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    // Draws the arrow as five columns one pixel wide. The first is 9 high (cy - 4 to cy + 5) and
    // the last 1, and stepping right or left decides which way the point looks.
    for (LONG k = 0; k < 5; ++k) {
        LONG x = forward ? cx - 2 + k : cx + 2 - k;
        FillRgb(hps, RECTL{x, cy - 4 + k, x + 1, cy + 5 - k}, fore);
    }
}

MRESULT OnPaint(HWND h) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    Notebook* nb = Find(h);
    // A paint that was begun has to be ended even when the record is gone.
    if (!hps || !nb) { if (hps) WinEndPaint(hps); return nullptr; }
    using namespace os2::pm;
    LONG dialog = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    LONG pageBack = Resolve(hps, nb->pageColor, nb->pageColorIndex, dialog);
    LONG majorBack = Resolve(hps, nb->majorColor, nb->majorColorIndex, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    // Minor tabs without a colour of their own take the major tabs' colour, so that one must be
    // resolved first.
    LONG minorBack = Resolve(hps, nb->minorColor, nb->minorColorIndex, majorBack);
    UseRgb(hps);
    bool own = SelectPresFont(h, hps, 1);
    LONG fore = ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    RECTL all;
    WinQueryWindowRect(h, &all);
    FillRgb(hps, all, dialog);
    NotebookLayout l = Layout(h, *nb);
    ULONG style = Style(h);
    // The page with two back pages showing behind it.
    RECTL sheet{l.page.xLeft - 4, l.page.yBottom - 4, l.page.xRight + 4, l.page.yTop + 4};
    // The farther sheet is drawn first, so the nearer one and then the page itself cover it. They
    // stand out 4 and 2 pixels to the right and below.
    for (LONG k = 2; k >= 1; --k) Draw3DEdge(hps, RECTL{sheet.xLeft + 2 * k, sheet.yBottom - 2 * k, sheet.xRight + 2 * k, sheet.yTop - 2 * k}, true);
    FillRgb(hps, sheet, pageBack);
    Draw3DEdge(hps, sheet, true);
    bool focused = WinQueryFocus(HWND_DESKTOP) == h;
    int topAt = nb->IndexOf(nb->top), topSection = topAt < 0 ? -1 : nb->SectionOf(topAt);
    // These count tab places, not pages: major tabs are numbered through the notebook, minor ones
    // within the section shown. OnClick has to count the same way, or a click would hit another
    // tab than the one drawn there.
    int major = 0, minor = 0;
    for (int i = 0; i < int(nb->pages.size()); ++i) {
        const Page& p = nb->pages[size_t(i)];
        // A page with neither style gets no tab and is reached by the buttons, the keys or a
        // message.
        if (p.style & BKA_MAJOR) {
            bool on = i == topSection;
            DrawTab(hps, MajorTabRect(l, nb->sizes, major++), p.tab, on ? pageBack : majorBack, fore, on, on && focused, style);
        } else if ((p.style & BKA_MINOR) && nb->SectionOf(i) == topSection) {
            bool on = i == topAt;
            DrawTab(hps, MinorTabRect(l, nb->sizes, minor++), p.tab, on ? pageBack : minorBack, fore, on, false, style);
        }
    }
    if (topAt >= 0 && (nb->pages[size_t(topAt)].style & BKA_STATUSTEXTON)) {
        ULONG align = (style & BKS_STATUSTEXTRIGHT) ? DT_RIGHT : (style & BKS_STATUSTEXTCENTER) ? DT_CENTER : DT_LEFT;
        DrawTextRgb(hps, nb->pages[size_t(topAt)].status.c_str(), l.status, fore, -1, align | DT_VCENTER);
    }
    DrawButton(hps, l.prev, false, topAt > 0);
    DrawButton(hps, l.next, true, topAt >= 0 && topAt + 1 < int(nb->pages.size()));
    // A character set cannot be deleted while it is selected, so the default set goes back in
    // first.
    if (own) { GpiSetCharSet(hps, 0); GpiDeleteSetId(hps, 1); }
    WinEndPaint(hps);
    return nullptr;
}

// The right and top edges are outside, so two rectangles that touch never both take a point.
bool Inside(const RECTL& r, LONG x, LONG y) { return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop; }

MRESULT OnClick(HWND h, MPARAM mp1) {
    Notebook* nb = Find(h);
    // A disabled notebook swallows the click.
    if (!nb || !WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
    LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    NotebookLayout l = Layout(h, *nb);
    int topAt = nb->IndexOf(nb->top), topSection = topAt < 0 ? -1 : nb->SectionOf(topAt);
    ULONG target = 0;
    // At the first or last page Neighbour gives 0, so a click on that button finds no target and
    // changes nothing.
    if (Inside(l.prev, x, y)) target = Neighbour(*nb, nb->top, BKA_PREV, 0);
    else if (Inside(l.next, x, y)) target = Neighbour(*nb, nb->top, BKA_NEXT, 0);
    int major = 0, minor = 0;
    for (int i = 0; !target && i < int(nb->pages.size()); ++i) {
        const Page& p = nb->pages[size_t(i)];
        // The count goes up only for pages with the style, because && stops before major++
        // otherwise. That keeps the place in step with the drawing.
        if ((p.style & BKA_MAJOR) && Inside(MajorTabRect(l, nb->sizes, major++), x, y)) target = p.id;
        else if ((p.style & BKA_MINOR) && nb->SectionOf(i) == topSection && Inside(MinorTabRect(l, nb->sizes, minor++), x, y)) target = p.id;
    }
    if (!target) return MRFROMLONG(TRUE);
    // The focus goes to the tabs before the turn, so it stays there even when the owner refuses
    // the page.
    WinSetFocus(HWND_DESKTOP, h);
    TurnTo(h, target);
    return MRFROMLONG(TRUE);
}

// The page of the next (dir 1) or previous (-1) major tab.
ULONG NextSection(const Notebook& nb, int dir) {
    int at = nb.IndexOf(nb.top);
    if (at < 0) return 0;
    int s = nb.SectionOf(at);
    // s - 1 is the last page of the section before, and SectionOf leads to its start. For major,
    // minor, minor, major, minor with the last on top, s is 3, and page 2 leads back to page 0.
    if (dir < 0) return s > 0 ? nb.pages[size_t(nb.SectionOf(s - 1))].id : 0;
    for (int i = s + 1; i < int(nb.pages.size()); ++i)
        if (nb.pages[size_t(i)].style & BKA_MAJOR) return nb.pages[size_t(i)].id;
    return 0;
}

// Handles keys typed on the tabs as well as those that a page passes on to the notebook. onTabs
// tells them apart, since the arrows, Home and End turn pages only when the notebook itself has
// the focus.
MRESULT OnChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    Notebook* nb = Find(h);
    if (!nb || (fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    bool onTabs = WinQueryFocus(HWND_DESKTOP) == h, alt = fs & KC_ALT;
    ULONG target = 0;
    if (vk == VK_PAGEUP || vk == VK_PAGEDOWN) {
        // Inside a page, PgUp and PgDn without Alt belong to the page's own controls.
        if (!onTabs && !alt) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
        target = Neighbour(*nb, nb->top, vk == VK_PAGEUP ? BKA_PREV : BKA_NEXT, 0);
    } else if (onTabs && (vk == VK_LEFT || vk == VK_UP)) {
        target = NextSection(*nb, -1);
    } else if (onTabs && (vk == VK_RIGHT || vk == VK_DOWN)) {
        target = NextSection(*nb, 1);
    } else if (onTabs && (vk == VK_HOME || vk == VK_END)) {
        target = Neighbour(*nb, 0, vk == VK_HOME ? BKA_FIRST : BKA_LAST, 0);
    } else if (vk == VK_TAB || vk == VK_BACKTAB) {
        bool back = vk == VK_BACKTAB || (fs & KC_SHIFT);
        int topAt = nb->IndexOf(nb->top);
        HWND page = topAt >= 0 ? nb->pages[size_t(topAt)].hwnd : 0;
        HWND dlg = WinQueryWindow(h, QW_OWNER);
        // A page that has no window, or a hidden one, cannot take the focus; Tab then goes on to
        // the next item of the dialog.
        if (onTabs && !back && page && WinIsWindowVisible(page)) {
            WinSetFocus(HWND_DESKTOP, FirstItemOf(page));  // from the tabs into the page
        } else if (!onTabs && back) {
            WinSetFocus(HWND_DESKTOP, h);                  // out of the page's first item: the tabs
        } else if (dlg) {
            // Moves on from the notebook's own place in its owner's tab order. This serves
            // Shift+Tab on the tabs and Tab leaving a page's last item.
            HWND to = WinEnumDlgItem(dlg, h, back ? EDI_PREVTABITEM : EDI_NEXTTABITEM);
            if (to) WinSetFocus(HWND_DESKTOP, to);
        }
        return MRFROMLONG(TRUE);
    } else {
        return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    }
    // With no page in that direction the key is still taken, so it has no second effect elsewhere.
    if (target) TurnTo(h, target);
    return MRFROMLONG(TRUE);
}

// Answers the messages that name a page in mp1. An unknown id gives FALSE, 0 or an empty answer.
// page points into the vector, so it must not be used after TurnTo or DeletePages, during which
// pages can be added or removed.
MRESULT OnPageMessage(HWND h, Notebook& nb, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ULONG id = LONGFROMMP(mp1);
    int at = nb.IndexOf(id);
    Page* page = at < 0 ? nullptr : &nb.pages[size_t(at)];
    switch (msg) {
    case BKM_SETPAGEWINDOWHWND: {
        if (!page) return MRFROMLONG(FALSE);
        HWND w = HWNDFROMMP(mp2);
        page->hwnd = w;
        if (w) {
            // The window becomes a child of the notebook without being redrawn yet; PlacePages
            // then moves it and shows or hides it, depending on whether its page is on top.
            WinSetParent(w, h, FALSE);
            // Keys a page leaves (Alt+PgDn, Tab off its last item) come to the notebook.
            if (!WinQueryWindow(w, QW_OWNER)) WinSetOwner(w, h);
        }
        PlacePages(h, nb);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGEWINDOWHWND: return MRFROMLONG(page ? page->hwnd : 0);
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT:
        if (!page) return MRFROMLONG(FALSE);
        (msg == BKM_SETTABTEXT ? page->tab : page->status) = mp2 ? static_cast<const char*>(mp2) : "";
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case BKM_QUERYTABTEXT: return QueryText(nb, id, static_cast<PBOOKTEXT>(mp2), false);
    case BKM_QUERYSTATUSLINETEXT: return QueryText(nb, id, static_cast<PBOOKTEXT>(mp2), true);
    case BKM_SETPAGEDATA:
        if (!page) return MRFROMLONG(FALSE);
        page->data = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case BKM_QUERYPAGEDATA: return MRFROMLONG(page ? page->data : 0);
    case BKM_SETTABBITMAP:
        if (!page) return MRFROMLONG(FALSE);
        page->bitmap = HBITMAP(LONGFROMMP(mp2));
        return MRFROMLONG(TRUE);
    case BKM_QUERYTABBITMAP: return MRFROMLONG(page ? page->bitmap : 0);
    case BKM_QUERYPAGESTYLE: return MRFROMSHORT(page ? page->style : 0);
    case BKM_TURNTOPAGE: return MRFROMLONG(TurnTo(h, id));
    case BKM_DELETEPAGE: return DeletePages(h, id, SHORT1FROMMP(mp2));
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

MRESULT OnMessage(HWND h, Notebook& nb, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case BKM_INSERTPAGE: return InsertPage(h, nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_QUERYPAGEID: return MRFROMLONG(Neighbour(nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    // Counts pages by the bits in kind. For major, minor, minor, major, minor, BKA_MAJOR gives 2,
    // BKA_MINOR with the second page gives the 2 of its section, and BKA_END with the third gives
    // 3, itself included. BKA_MINOR without a known page gives 0.
    case BKM_QUERYPAGECOUNT: {
        USHORT kind = SHORT1FROMMP(mp2);
        int at = nb.IndexOf(LONGFROMMP(mp1)), n = int(nb.pages.size()), count = 0;
        for (int i = 0; i < n; ++i) {
            const Page& p = nb.pages[size_t(i)];
            if ((kind & BKA_MAJOR) && !(p.style & BKA_MAJOR)) continue;
            if ((kind & BKA_MINOR) && (!(p.style & BKA_MINOR) || at < 0 || nb.SectionOf(i) != nb.SectionOf(at))) continue;
            if ((kind & BKA_END) && at >= 0 && i < at) continue;  // page 0: from the first
            ++count;
        }
        return MRFROMLONG(count);
    }
    case BKM_SETDIMENSIONS: {
        LONG cx = SHORT1FROMMP(mp1), cy = SHORT2FROMMP(mp1);
        // An unknown part returns before anything is laid out again. The new sizes move the page
        // area, so the top page's window has to follow.
        switch (SHORT1FROMMP(mp2)) {
        case BKA_MAJORTAB: nb.sizes.majorCx = cx; nb.sizes.majorCy = cy; break;
        case BKA_MINORTAB: nb.sizes.minorCx = cx; nb.sizes.minorCy = cy; break;
        case BKA_PAGEBUTTON: nb.sizes.buttonCx = cx; nb.sizes.buttonCy = cy; break;
        default: return MRFROMLONG(FALSE);
        }
        PlacePages(h, nb);
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case BKM_CALCPAGERECT: return CalcPageRect(h, nb, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != 0);
    case BKM_SETNOTEBOOKCOLORS: return SetColor(h, nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_INVALIDATETABS: WinInvalidateRect(h, nullptr, FALSE); return MRFROMLONG(TRUE);
    default: return OnPageMessage(h, nb, msg, mp1, mp2);
    }
}

}  // namespace

// Makes the record at WM_CREATE and drops it at WM_DESTROY. Messages before and after find no
// record and go to the default procedure, so the handlers below can count on having one.
MRESULT EXPENTRY NotebookWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        // Clipping the children keeps OnPaint, which fills the whole window, from painting over
        // the page's window.
        WinSetWindowBits(h, QWL_STYLE, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
        Notebooks().Add(h, std::make_unique<Notebook>());
        return nullptr;
    }
    Notebook* nb = Find(h);
    if (!nb) return WinDefWindowProc(h, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: Notebooks().Remove(h); return nullptr;
    case WM_PAINT: return OnPaint(h);
    case WM_SIZE: PlacePages(h, *nb); WinInvalidateRect(h, nullptr, FALSE); return nullptr;
    case WM_BUTTON1DOWN: return OnClick(h, mp1);
    case WM_CHAR: return OnChar(h, mp1, mp2);
    // Comes both when the focus arrives and when it leaves; the frame on the top tab has to be
    // drawn or taken away in either case.
    case WM_SETFOCUS: WinInvalidateRect(h, nullptr, FALSE); return nullptr;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case WM_CONTROL:
    case WM_COMMAND:
    case WM_HELP: {
        // A page window without an owner of its own talks to the notebook's owner.
        HWND owner = WinQueryWindow(h, QW_OWNER);
        // Passed on unchanged, so the owner sees the page control's own id, and the answer goes
        // back to the sender.
        return owner ? WinSendMsg(owner, msg, mp1, mp2) : nullptr;
    }
    default: return OnMessage(h, *nb, msg, mp1, mp2);
    }
}

namespace {
// The initializer registers the class while the program's static objects are set up, so "#40" is
// known without a call from elsewhere. The tree lock is held while the class is added.
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#40", NotebookWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
