// Where each record of the current view goes: rows for the tree, name,
// text and details views (columns of rows with CV_FLOW), a grid for the
// icon view; the window's parts, scroll bars and hit testing.
#include "os2/dialogs/ContainerState.h"
#include <algorithm>
#include <cstring>

namespace os2::dlg::cnr {

namespace {

constexpr USHORT kVertScrollId = 0x7ff0, kHorzScrollId = 0x7ff1;
constexpr LONG kGap = 4;          // between button, picture and text
constexpr LONG kMargin = 2;       // around the content
constexpr LONG kTextPad = 2;      // left and right of a text, inside its emphasis
// The limit applies to the text alone. With a gap on both sides a cell is at most 158 wide, unless
// the picture itself is wider than 150.
constexpr LONG kIconCellMax = 150;

LONG Spacing(const Container& c) { return c.info.cyLineSpacing > 0 ? c.info.cyLineSpacing : 2; }

// The container's font must already be selected into hps. The flag is set even when the query
// fails, so the earlier lineHeight stays in use until something clears fontMeasured.
void MeasureFont(Container& c, HPS hps) {
    if (c.fontMeasured) return;
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof(fm), &fm) && fm.lMaxBaselineExt > 0) c.lineHeight = fm.lMaxBaselineExt;
    c.fontMeasured = true;
}

// Width of the widest line and the number of lines of a text.
LONG TextExtent(HPS hps, const char* text, LONG* lines) {
    *lines = 1;
    // An empty or missing text still counts as one line of width 0, so its record keeps a row one
    // line high.
    if (!text || !*text) return 0;
    LONG widest = 0;
    const char* p = text;
    for (;;) {
        const char* end = std::strpbrk(p, "\r\n");
        LONG n = end ? LONG(end - p) : LONG(std::strlen(p));
        // An empty line adds to the count but has no width to measure.
        if (n > 0) {
            // DT_QUERYEXTENT draws nothing and shrinks r to the text's size; the rectangle starts
            // out huge so that it does not limit the result.
            RECTL r{0, 0, 0x7fff, 0x7fff};
            WinDrawText(hps, n, p, &r, 0, 0, DT_LEFT | DT_TOP | DT_QUERYEXTENT);
            widest = std::max(widest, r.xRight - r.xLeft);
        }
        if (!end) break;
        // CR LF is one break, a lone CR or LF is one too. A break at the very end opens no new
        // line: "a\r\nb" gives 2 lines, "a\n\nb" gives 3 and "a\n" gives 1.
        p = end + ((end[0] == '\r' && end[1] == '\n') ? 2 : 1);
        if (!*p) break;
        ++*lines;
    }
    return widest;
}

// Caches a record's sizes in its node. The cache does not remember its view or font, so measured
// has to be cleared when the text, the view or the font changes.
void Measure(Container& c, HPS hps, RecordNode& n, ULONG view) {
    if (n.measured) return;
    n.textWidth = TextExtent(hps, RecordText(c, n, view), &n.textLines);
    n.cellWidth.clear();
    n.cellLines.clear();
    if (view == CV_DETAIL)
        for (PFIELDINFO f : c.fields.Columns()) {
            LONG lines = 1;
            std::string t = FieldText(*f, n);
            // A column of a given width needs only the cell's lines, not its extent.
            if (f->cxWidth) lines += LONG(std::count(t.begin(), t.end(), '\n'));
            // One entry is pushed for each field, hidden ones included, so an index into cellWidth
            // and cellLines equals the field's position in Columns(). LayOutRows relies on that. A
            // given width stores 0 because the cell does not influence the column.
            n.cellWidth.push_back(f->cxWidth ? 0 : TextExtent(hps, t.c_str(), &lines));
            n.cellLines.push_back(lines);
        }
    n.measured = true;
}

// The records the view shows, in item order, with their depth.
void Collect(Container& c, ULONG view, std::vector<std::pair<RecordNode*, LONG>>* out) {
    // The flat views show top-level records alone, at depth 0; children appear in the tree view.
    if (view != CV_TREE) {
        for (RecordNode* n = c.records.FirstTop(); n; n = n->next)
            if (!(n->rec->flRecordAttr & CRA_FILTERED)) out->push_back({n, 0});
        return;
    }
    RecordNode* n = c.records.FirstTop();
    LONG level = 0;
    while (n) {
        // Children are entered from inside this branch, so a filtered record hides its whole
        // subtree even when it is expanded.
        if (!(n->rec->flRecordAttr & CRA_FILTERED)) {
            out->push_back({n, level});
            if (n->first && IsExpanded(*n)) {
                n = n->first;
                ++level;
                continue;
            }
        }
        // After the last child, climb until an ancestor has a next sibling. With A expanded over
        // A1 and followed by B, the walk goes from A1 at level 1 up to A at level 0, then on to B.
        // Past the last root n becomes null and the loop ends.
        while (n && !n->next) {
            n = n->parent;
            --level;
        }
        if (n) n = n->next;
    }
}

LONG CenterIn(LONG top, LONG height, LONG size) { return top + (height - size) / 2; }

// Rows: the tree, name, text and details views, optionally flowing into columns.
void LayOutRows(Container& c, ULONG view, const std::vector<std::pair<RecordNode*, LONG>>& shown, HPS hps) {
    Layout& l = c.layout;
    // The details view gets its pictures through columns marked CFA_BITMAPORICON, so no separate
    // icon box is reserved there.
    bool pictures = ShowsPictures(c) && view != CV_DETAIL;
    SIZEL pic = PictureSize(c), button = TreeButtonSize(c);
    LONG indent = c.info.cxTreeIndent > 0 ? c.info.cxTreeIndent : button.cx + 8;
    bool flow = (c.Attr() & CV_FLOW) && (view == CV_NAME || view == CV_TEXT);
    RECTL area = RowsArea(c);
    LONG areaHeight = std::max<LONG>(area.yTop - area.yBottom, 1);

    // Details columns first: their widths follow the widest cell unless given.
    LONG rowWidth = 0;
    if (view == CV_DETAIL) {
        LONG x = kMargin;
        const auto& cols = c.fields.Columns();
        for (size_t i = 0; i < cols.size(); ++i) {
            PFIELDINFO f = cols[i];
            // Hidden fields get no column, so from here on positions in l.columns and in Columns()
            // can differ.
            if (f->flData & CFA_INVISIBLE) continue;
            LONG width = LONG(f->cxWidth);
            if (!width) {
                LONG lines;
                width = TextExtent(hps, FieldTitle(*f).c_str(), &lines);
                if (f->flData & CFA_BITMAPORICON) width = std::max(width, pic.cx);
                for (auto& [n, level] : shown)
                    if (i < n->cellWidth.size()) width = std::max(width, n->cellWidth[i]);
                // Computed widths get 12 extra pixels: a title of 40 and a widest cell of 63 give
                // a column of 75. A width given in cxWidth is taken as it is, without this
                // addition.
                width += 2 * kTextPad + 2 * kGap;
            }
            l.columns.push_back(Column{f, x, width});
            x += width;
        }
        rowWidth = x - kMargin;
    }

    LONG x0 = kMargin, y = kMargin, columnWidth = 0;
    for (auto& [n, level] : shown) {
        Slot s;
        s.node = n;
        s.level = level;
        LONG textHeight = n->textLines * c.lineHeight;
        LONG h = textHeight;
        if (view == CV_DETAIL) {
            h = c.lineHeight;
            for (size_t i = 0; i < l.columns.size(); ++i) {
                PFIELDINFO f = l.columns[i].field;
                // Cell lines are stored by position in Columns(), so the field has to be found
                // there again; i would pick the wrong cell after a hidden column.
                size_t k = size_t(std::find(c.fields.Columns().begin(), c.fields.Columns().end(), f) - c.fields.Columns().begin());
                if (f->flData & CFA_BITMAPORICON) h = std::max(h, pic.cy);
                else if (k < n->cellLines.size()) h = std::max(h, n->cellLines[k] * c.lineHeight);
            }
        }
        if (view == CV_TREE) h = std::max(h, button.cy);
        if (pictures) h = std::max(h, pic.cy);
        // Spacing is part of the row's own height, so rows follow each other without a dead strip
        // between them.
        h += Spacing(c);
        // Starts a new column when the row would cross the bottom margin. In an area 100 high with
        // rows of 18, y runs 2, 20, 38, 56, 74, and the sixth row at 92 would end at 110, beyond
        // 98. The test on y keeps at least one row in each column, even one taller than the area.
        if (flow && y > kMargin && y + h > areaHeight - kMargin) {
            x0 += columnWidth + 2 * kGap;
            y = kMargin;
            columnWidth = 0;
        }
        LONG x = x0;
        if (view == CV_DETAIL) {
            // The text box spans all columns, so hit testing and repainting treat a details row as
            // one piece.
            s.text = Box{x, y, rowWidth, h};
            x += rowWidth;
        } else {
            if (view == CV_TREE) {
                x += level * indent;
                if (n->first) s.button = Box{x, CenterIn(y, h, button.cy), button.cx, button.cy};
                // The button's room is skipped for childless records too, which keeps the pictures
                // and texts of one level aligned.
                x += button.cx + kGap;
            }
            if (pictures) {
                s.icon = Box{x, CenterIn(y, h, pic.cy), pic.cx, pic.cy};
                x += pic.cx + kGap;
            }
            s.text = Box{x, CenterIn(y, h, textHeight), n->textWidth + 2 * kTextPad, textHeight};
            x += s.text.cx;
        }
        // The row starts at its leftmost existing part, so a tree record's indentation, and the
        // empty button place of a childless one, lie outside it.
        LONG left = !s.button.Empty() ? s.button.x : !s.icon.Empty() ? s.icon.x : s.text.x;
        s.row = Box{left, y, x - left, h};
        columnWidth = std::max(columnWidth, x - x0);
        l.width = std::max(l.width, x + kMargin);
        y += h;
        l.height = std::max(l.height, y + kMargin);
        l.slots.push_back(s);
    }
    // With no records shown the loop above sets no width; this keeps the columns' full width so
    // the headings can still be scrolled sideways.
    if (view == CV_DETAIL) l.width = std::max(l.width, rowWidth + 2 * kMargin);
}

// The icon view: cells left to right, then top to bottom.
void LayOutIcons(Container& c, const std::vector<std::pair<RecordNode*, LONG>>& shown) {
    Layout& l = c.layout;
    SIZEL pic = PictureSize(c);
    LONG textWidth = 0, textLines = 1;
    for (auto& [n, level] : shown) {
        textWidth = std::max(textWidth, n->textWidth + 2 * kTextPad);
        textLines = std::max(textLines, n->textLines);
    }
    // All cells share one size, taken from the widest text and the largest line count. A picture
    // 32 wide and a widest text of 60 give max(32, 64) + 8 = 72.
    LONG cellWidth = std::max<LONG>(pic.cx, std::min(textWidth, kIconCellMax)) + 2 * kGap;
    LONG cellHeight = pic.cy + kGap + textLines * c.lineHeight + Spacing(c) + kGap;
    RECTL area = RowsArea(c);
    // At least one cell per row, however narrow the window, which also keeps the divisions below
    // from dividing by zero. An area 400 wide with cells of 72 holds 396 / 72 = 5, so record 7
    // (counted from 0) lands in column 2 of the second row, at x = 2 + 2 * 72 = 146.
    LONG perRow = std::max<LONG>(1, (area.xRight - area.xLeft - 2 * kMargin) / cellWidth);
    LONG i = 0;
    for (auto& [n, level] : shown) {
        Slot s;
        s.node = n;
        LONG x = kMargin + (i % perRow) * cellWidth, y = kMargin + (i / perRow) * cellHeight;
        s.icon = Box{x + (cellWidth - pic.cx) / 2, y + kGap / 2, pic.cx, pic.cy};
        // A text wider than the cell gets a box cut to the cell, so it does not reach into its
        // neighbours.
        LONG tw = std::min(n->textWidth + 2 * kTextPad, cellWidth);
        s.text = Box{x + (cellWidth - tw) / 2, s.icon.y + pic.cy + kGap, tw, n->textLines * c.lineHeight};
        s.row = Box{x, y, cellWidth, cellHeight};
        l.slots.push_back(s);
        l.width = std::max(l.width, x + cellWidth + kMargin);
        l.height = std::max(l.height, y + cellHeight + kMargin);
        ++i;
    }
}

// Brings the offsets back into range after the content or the window changed size; content that
// fits in the area gets offset 0.
void ClampScroll(Container& c) {
    RECTL area = RowsArea(c);
    LONG maxX = std::max<LONG>(0, c.layout.width - (area.xRight - area.xLeft));
    LONG maxY = std::max<LONG>(0, c.layout.height - (area.yTop - area.yBottom));
    c.scrollX = std::clamp<LONG>(c.scrollX, 0, maxX);
    c.scrollY = std::clamp<LONG>(c.scrollY, 0, maxY);
}

// Scroll bar positions are SHORTs: large contents scroll in steps of `Unit` pixels.
LONG Unit(LONG range) { return std::max<LONG>(1, (range + 32766) / 32767); }

}  // namespace

// The order of the tests matters: a tree can carry CV_NAME or CV_TEXT as well to choose its text,
// and must still be reported as a tree.
ULONG CurrentView(const Container& c) {
    ULONG a = c.Attr();
    if (a & CV_TREE) return CV_TREE;
    if (a & CV_DETAIL) return CV_DETAIL;
    if (a & CV_NAME) return CV_NAME;
    if (a & CV_TEXT) return CV_TEXT;
    return CV_ICON;
}

const char* RecordText(const Container& c, const RecordNode& n, ULONG view) {
    const RECORDCORE* r = n.rec;
    // Mini records and blocks shorter than a RECORDCORE end before the other text pointers.
    // pszIcon lies in the part both layouts share, so it serves for each view. The result may be
    // null.
    if (c.Mini() || n.bytes < sizeof(RECORDCORE)) return r->pszIcon;
    ULONG a = c.Attr();
    switch (view) {
    case CV_TREE: return (a & CV_TEXT) ? r->pszText : (a & CV_NAME) ? r->pszName : r->pszTree;
    case CV_NAME: return r->pszName;
    case CV_TEXT: return r->pszText;
    default: return r->pszIcon;
    }
}

bool ShowsPictures(const Container& c) {
    ULONG view = CurrentView(c);
    if (view == CV_TEXT) return false;
    // A tree text view shows pictures only when asked for them.
    if (view == CV_TREE && (c.Attr() & CV_TEXT)) return c.Attr() & (CA_DRAWICON | CA_DRAWBITMAP);
    return true;
}

SIZEL PictureSize(const Container& c) {
    // The program's size counts when both sides are positive; otherwise the system icon size
    // applies, halved for mini icons (32 becomes 16).
    if (c.info.slBitmapOrIcon.cx > 0 && c.info.slBitmapOrIcon.cy > 0) return c.info.slBitmapOrIcon;
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    if ((c.Attr() & CV_MINI) || (c.Style() & CCS_MINIICONS)) return SIZEL{cx / 2, cy / 2};
    return SIZEL{cx, cy};
}

SIZEL TreeButtonSize(const Container& c) {
    if (c.info.slTreeBitmapOrIcon.cx > 0 && c.info.slTreeBitmapOrIcon.cy > 0) return c.info.slTreeBitmapOrIcon;
    return SIZEL{11, 11};
}

// Brings slots, index, columns and content size up to date if they are stale. Code that reads
// slots calls this first or checks layoutStale itself. Pointers to slots hold until the next
// rebuild.
void EnsureLayout(Container& c) {
    if (!c.layoutStale) return;
    // Cleared before the work, so a nested call made meanwhile returns at once and does not start
    // a second rebuild.
    c.layoutStale = false;
    Layout& l = c.layout;
    l.slots.clear();
    l.index.clear();
    l.columns.clear();
    l.width = l.height = 0;
    ULONG view = CurrentView(c);
    std::vector<std::pair<RecordNode*, LONG>> shown;
    Collect(c, view, &shown);
    HPS hps = WinGetPS(c.hwnd);
    if (hps) {
        UseContainerFont(c, hps);
        // The line height has to be known before anything is placed: row heights use it, and so
        // does RowsArea through the title and heading heights.
        MeasureFont(c, hps);
        for (auto& [n, level] : shown) Measure(c, hps, *n, view);
    }
    if (view == CV_ICON) LayOutIcons(c, shown);
    else LayOutRows(c, view, shown, hps);
    if (hps) {
        DropContainerFont(c, hps);
        WinReleasePS(hps);
    }
    l.index.reserve(l.slots.size());
    // The index keeps positions, not pointers, because the slot vector can reallocate while it
    // grows.
    for (size_t i = 0; i < l.slots.size(); ++i) l.index[l.slots[i].node] = i;
    // The offsets are clamped first, since the content may have shrunk and the scroll bars are
    // then set from them.
    ClampScroll(c);
    UpdateScrollBars(c);
}

// Tries to update one record without a new layout. On false the caller has to call Relayout: the
// node may already hold new measurements while its slot still has the old box.
bool RefreshSlot(Container& c, RecordNode* n) {
    ULONG view = CurrentView(c);
    if (c.layoutStale || view == CV_DETAIL || view == CV_ICON || (c.Attr() & CV_FLOW)) return false;
    auto it = c.layout.index.find(n);
    if (it == c.layout.index.end()) return false;
    HPS hps = WinGetPS(c.hwnd);
    if (!hps) return false;
    UseContainerFont(c, hps);
    LONG lines = n->textLines, width = n->textWidth;
    n->measured = false;
    Measure(c, hps, *n, view);
    DropContainerFont(c, hps);
    WinReleasePS(hps);
    Slot& s = c.layout.slots[it->second];
    LONG right = s.text.x + s.text.cx;
    // Only a text of as many lines that leaves the content's width as it was
    // keeps the other records where they are.
    if (n->textLines != lines || (n->textWidth < width && right + kMargin >= c.layout.width)) return false;
    // Invalidated before and after the change: the old box covers what a shorter text leaves
    // behind, the new one what a longer text adds.
    InvalidateSlot(c, n);
    s.text.cx = n->textWidth + 2 * kTextPad;
    s.row.cx = s.text.x + s.text.cx - s.row.x;
    if (s.text.x + s.text.cx + kMargin > c.layout.width) {
        c.layout.width = s.text.x + s.text.cx + kMargin;
        UpdateScrollBars(c);
    }
    InvalidateSlot(c, n);
    return true;
}

// Does no layout work itself. Several changes in a row therefore cost one rebuild, done by the
// next EnsureLayout.
void Relayout(Container& c) {
    c.layoutStale = true;
    WinInvalidateRect(c.hwnd, nullptr, FALSE);
}

RECTL TitleArea(Container& c) {
    RECTL r;
    WinQueryWindowRect(c.hwnd, &r);
    // The window's y axis points up, so the area hangs from the top edge and stays empty without a
    // title. Two lines of 16 with a separator take 2 * 16 + 4 + 2 = 38 pixels.
    r.yBottom = r.yTop;
    if ((c.Attr() & CA_CONTAINERTITLE) && c.info.pszCnrTitle) {
        LONG lines = 1;
        for (const char* p = c.info.pszCnrTitle; *p; ++p)
            if (*p == '\n' && p[1]) ++lines;
        r.yBottom = r.yTop - lines * c.lineHeight - 4 - ((c.Attr() & CA_TITLESEPARATOR) ? 2 : 0);
    }
    return r;
}

RECTL HeaderArea(Container& c) {
    RECTL r = TitleArea(c);
    r.yTop = r.yBottom;
    if (CurrentView(c) == CV_DETAIL && (c.Attr() & CA_DETAILSVIEWTITLES)) r.yBottom = r.yTop - c.lineHeight - 6;
    r.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    return r;
}

// Room for both scroll bars is taken off whether or not they are needed. The area therefore does
// not depend on the content's size, and the layout can use it before that size is known.
RECTL RowsArea(Container& c) {
    RECTL r;
    WinQueryWindowRect(c.hwnd, &r);
    r.yTop = HeaderArea(c).yBottom;
    r.xRight -= WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    r.yBottom += WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    // In a very small window the title and headings can reach past the bottom; the area then
    // becomes empty and not inverted.
    if (r.yTop < r.yBottom) r.yTop = r.yBottom;
    if (r.xRight < r.xLeft) r.xRight = r.xLeft;
    return r;
}

// Content y runs down from the top, window y runs up from the bottom. With yTop 200 and scrollY
// 30, a box at y 50 and 18 high gets its top at 180 and its bottom at 162. ToContent is the
// inverse for a point.
RECTL ToWindow(Container& c, const Box& b) {
    RECTL area = RowsArea(c);
    LONG left = area.xLeft + b.x - c.scrollX, top = area.yTop - (b.y - c.scrollY);
    return RECTL{left, top - b.cy, left + b.cx, top};
}

POINTL ToContent(Container& c, POINTL window) {
    RECTL area = RowsArea(c);
    return POINTL{window.x - area.xLeft + c.scrollX, area.yTop - window.y + c.scrollY};
}

const Slot* SlotOf(Container& c, const RecordNode* n) {
    EnsureLayout(c);
    auto it = c.layout.index.find(n);
    return it == c.layout.index.end() ? nullptr : &c.layout.slots[it->second];
}

const Slot* SlotAt(Container& c, POINTL window, bool* onButton) {
    EnsureLayout(c);
    *onButton = false;
    RECTL area = RowsArea(c);
    // Without this test, rows scrolled out under the title, headings or scroll bars could still be
    // hit.
    if (window.x < area.xLeft || window.x >= area.xRight || window.y < area.yBottom || window.y >= area.yTop) return nullptr;
    POINTL p = ToContent(c, window);
    bool details = CurrentView(c) == CV_DETAIL;
    for (const Slot& s : c.layout.slots) {
        // Moves on and does not stop at a mismatch, because flowing columns and icon cells put
        // later slots at the same or a smaller y.
        if (p.y < s.row.y || p.y >= s.row.y + s.row.cy) continue;
        if (s.button.Contains(p.x, p.y)) { *onButton = true; return &s; }
        // A row is hit on its picture or text; a details row anywhere.
        if (s.icon.Contains(p.x, p.y) || s.text.Contains(p.x, p.y) || (details && s.row.Contains(p.x, p.y))) return &s;
        if (CurrentView(c) == CV_ICON && s.row.Contains(p.x, p.y)) return &s;
    }
    return nullptr;
}

void InvalidateSlot(Container& c, const RecordNode* n) {
    // Does not build a layout: stale slots would give wrong rectangles, so the whole window is
    // repainted instead.
    if (c.layoutStale) { WinInvalidateRect(c.hwnd, nullptr, FALSE); return; }
    auto it = c.layout.index.find(n);
    if (it == c.layout.index.end()) return;
    const Slot& s = c.layout.slots[it->second];
    RECTL r = ToWindow(c, s.row);
    RECTL t = ToWindow(c, s.text);
    WinUnionRect(0, &r, &r, &t);
    WinInflateRect(0, &r, 2, 2);
    RECTL area = RowsArea(c);
    if (WinIntersectRect(0, &r, &r, &area)) WinInvalidateRect(c.hwnd, &r, FALSE);
}

// Scrolls by pixels and returns false when clamping leaves both offsets unchanged. The
// notifications carry the distance really moved: from 90 with a limit of 100, a dy of 50 reports
// 10.
bool ScrollBy(Container& c, LONG dx, LONG dy) {
    EnsureLayout(c);
    LONG oldX = c.scrollX, oldY = c.scrollY;
    c.scrollX += dx;
    c.scrollY += dy;
    ClampScroll(c);
    if (c.scrollX == oldX && c.scrollY == oldY) return false;
    RECTL area = RowsArea(c);
    WinInvalidateRect(c.hwnd, &area, FALSE);
    if (c.scrollX != oldX) WinInvalidateRect(c.hwnd, nullptr, FALSE);  // the details headings move too
    UpdateScrollBars(c);
    if (c.scrollY != oldY) {
        NOTIFYSCROLL ns{c.hwnd, c.scrollY - oldY, CMA_VERTICAL};
        Notify(c, CN_SCROLL, &ns);
    }
    // The program may have destroyed the container while handling the vertical notification, so
    // that is checked before the second one.
    if (!c.destroyed && c.scrollX != oldX) {
        NOTIFYSCROLL ns{c.hwnd, c.scrollX - oldX, CMA_HORIZONTAL};
        Notify(c, CN_SCROLL, &ns);
    }
    return true;
}

void ScrollIntoView(Container& c, const RecordNode* n) {
    const Slot* s = SlotOf(c, n);
    if (!s) return;
    RECTL area = RowsArea(c);
    LONG h = area.yTop - area.yBottom, w = area.xRight - area.xLeft;
    LONG dy = 0, dx = 0;
    // A row above the area is brought to its top, one below to its bottom. With h 100 and scrollY
    // 0, a row at 150 and 18 high gives min(150, 68) = 68. For a row taller than the area the
    // minimum picks its start, so its top is what shows.
    if (s->row.y < c.scrollY) dy = s->row.y - c.scrollY;
    else if (s->row.y + s->row.cy > c.scrollY + h) dy = std::min(s->row.y, s->row.y + s->row.cy - h) - c.scrollY;
    LONG left = s->row.x, right = s->text.x + s->text.cx;
    if (left < c.scrollX) dx = left - c.scrollX;
    else if (right > c.scrollX + w) dx = std::min(left, right - w) - c.scrollX;
    if (dx || dy) ScrollBy(c, dx, dy);
}

// Creates the bars on the first call and then just moves them, so it can be repeated after each
// change of size. The vertical bar ends below the title, beside any details headings, and leaves
// the corner above the horizontal bar's height.
void PlaceScrollBars(Container& c) {
    RECTL r;
    WinQueryWindowRect(c.hwnd, &r);
    LONG cxv = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), cyh = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    RECTL title = TitleArea(c);
    if (!c.vscroll)
        c.vscroll = WinCreateWindow(c.hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, c.hwnd, HWND_TOP, kVertScrollId,
                                    nullptr, nullptr);
    if (!c.hscroll)
        c.hscroll = WinCreateWindow(c.hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, c.hwnd, HWND_TOP, kHorzScrollId,
                                    nullptr, nullptr);
    LONG top = title.yBottom;
    WinSetWindowPos(c.vscroll, HWND_TOP, r.xRight - cxv, r.yBottom + cyh, cxv, std::max<LONG>(0, top - r.yBottom - cyh), SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(c.hscroll, HWND_TOP, r.xLeft, r.yBottom, std::max<LONG>(0, r.xRight - r.xLeft - cxv), cyh, SWP_MOVE | SWP_SIZE);
}

void UpdateScrollBars(Container& c) {
    if (!c.vscroll || !c.hscroll) return;
    RECTL area = RowsArea(c);
    LONG h = area.yTop - area.yBottom, w = area.xRight - area.xLeft;
    LONG rangeY = std::max<LONG>(0, c.layout.height - h), rangeX = std::max<LONG>(0, c.layout.width - w);
    LONG uy = Unit(rangeY), ux = Unit(rangeX);
    // Position, range and thumb size are all divided by the same unit; OnScrollBar multiplies by
    // it again.
    WinSendMsg(c.vscroll, SBM_SETSCROLLBAR, MPFROMSHORT(c.scrollY / uy), MPFROM2SHORT(0, rangeY / uy));
    WinSendMsg(c.vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(h / uy, c.layout.height / uy), MPVOID);
    WinSendMsg(c.hscroll, SBM_SETSCROLLBAR, MPFROMSHORT(c.scrollX / ux), MPFROM2SHORT(0, rangeX / ux));
    WinSendMsg(c.hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(w / ux, c.layout.width / ux), MPVOID);
    // A bar with nothing to scroll is disabled and stays visible, in keeping with the room
    // RowsArea reserves for it.
    WinEnableWindow(c.vscroll, rangeY > 0);
    WinEnableWindow(c.hscroll, rangeX > 0);
}

MRESULT OnScrollBar(Container& c, bool vertical, MPARAM mp2) {
    EnsureLayout(c);
    RECTL area = RowsArea(c);
    LONG page = vertical ? area.yTop - area.yBottom : area.xRight - area.xLeft;
    LONG range = vertical ? c.layout.height - page : c.layout.width - page;
    LONG line = vertical ? c.lineHeight + Spacing(c) : 16;
    LONG now = vertical ? c.scrollY : c.scrollX, to = now;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: to = now - line; break;
    case SB_LINEDOWN: to = now + line; break;
    case SB_PAGEUP: to = now - std::max<LONG>(line, page - line); break;
    case SB_PAGEDOWN: to = now + std::max<LONG>(line, page - line); break;
    case SB_SLIDERTRACK:
    // Turns the bar's position back into pixels with the unit UpdateScrollBars used: for a range
    // of 100000 the unit is 4, so position 12500 means 50000. ScrollBy clamps the result.
    case SB_SLIDERPOSITION: to = LONG(SHORT(SHORT1FROMMP(mp2))) * Unit(std::max<LONG>(0, range)); break;
    default: return nullptr;
    }
    if (vertical) ScrollBy(c, 0, to - now);
    else ScrollBy(c, to - now, 0);
    return nullptr;
}

}  // namespace os2::dlg::cnr
