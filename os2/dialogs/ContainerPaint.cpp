// Painting a container: its title, the details headings, and of the
// records only those that lie in the area to repaint, in the system colours
// (or the container's presentation parameters).
#include "os2/pm/PointerImages.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/dialogs/ContainerState.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace os2::dlg::cnr {

namespace {

using os2::pm::ControlColor;
using os2::pm::DrawTextRgb;
using os2::pm::FillRgb;

// The selection colour fills this padding too. Heading and details cells add 2 more pixels, so
// their text starts 4 pixels inside the column.
constexpr LONG kTextPad = 2;

// Read once per repaint and handed to every painter below, so one repaint never mixes two sets of
// colours.
struct Colors {
    LONG back, fore, hiliteBack, hiliteFore, line;
};

Colors ColorsOf(HWND h) {
    Colors k;
    k.back = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW);
    k.fore = ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    k.hiliteBack = ControlColor(h, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    k.hiliteFore = ControlColor(h, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
    k.line = ControlColor(h, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, SYSCLR_WINDOWFRAME);
    return k;
}

// Guards the fields that only the full RECORDCORE has. Both conditions count: the window style
// decides how records are read, and the size of the allocation shows whether the larger structure
// fits in it.
bool FullRecord(const Container& c, const RecordNode& n) { return !c.Mini() && n.bytes >= sizeof(RECORDCORE); }

// A zero handle comes back as NULLHANDLE, which callers take as nothing to draw.
HBITMAP PictureOf(ULONG handle) {
    if (!handle) return NULLHANDLE;
    HBITMAP b = os2::pm::PointerBitmap(handle);
    return b ? b : handle;  // not a pointer: a bitmap handle
}

// With CA_DRAWBITMAP the bitmaps are tried first, and a record without one falls back to its icon.
// In each pair the mini picture is used only when small pictures are wanted and the record has
// one: with no mini bitmap and hbmBitmap 7, the answer is 7.
HBITMAP RecordPicture(const Container& c, const RecordNode& n) {
    const RECORDCORE* r = n.rec;
    bool small = (c.Attr() & CV_MINI) || (c.Style() & CCS_MINIICONS);
    if (FullRecord(c, n)) {
        if (c.Attr() & CA_DRAWBITMAP) {
            HBITMAP b = small && r->hbmMiniBitmap ? r->hbmMiniBitmap : r->hbmBitmap;
            if (b) return b;
        }
        return PictureOf(small && r->hptrMiniIcon ? r->hptrMiniIcon : r->hptrIcon);
    }
    // hptrIcon lies in the part that mini and full records share, so it can be read without
    // FullRecord.
    return PictureOf(r->hptrIcon);
}

// Starts from the container's pictures for the present state and lets the record's own
// TREEITEMDESC replace bitmap and pointer separately; a zero there keeps the container's.
// NULLHANDLE makes PaintButton draw its own box.
HBITMAP ButtonPicture(const Container& c, const RecordNode& n) {
    bool open = IsExpanded(n);
    HBITMAP hbm = open ? c.info.hbmExpanded : c.info.hbmCollapsed;
    HPOINTER hptr = open ? c.info.hptrExpanded : c.info.hptrCollapsed;
    if (FullRecord(c, n) && n.rec->pTreeItemDesc) {
        const TREEITEMDESC& d = *n.rec->pTreeItemDesc;
        if (HBITMAP b = open ? d.hbmExpanded : d.hbmCollapsed) hbm = b;
        if (HPOINTER p = open ? d.hptrExpanded : d.hptrCollapsed) hptr = p;
    }
    // A pointer wins under CA_DRAWICON, or when there is no bitmap to show.
    if (hptr && ((c.Attr() & CA_DRAWICON) || !hbm)) return PictureOf(hptr);
    return hbm;
}

void DrawPicture(HPS hps, HBITMAP hbm, const RECTL& r) {
    RECTL dst = r;
    // With DBM_STRETCH the point argument is read as a whole target rectangle, hence the cast. The
    // copy is there because the parameter is not const.
    WinDrawBitmap(hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
}

// A frame of single pixels, every other one (dotted) or all.
void Frame(HPS hps, const RECTL& r, LONG rgb, bool dotted) {
    if (!dotted) {
        // Top and right edges lie outside a rectangle, so for yBottom 0 and yTop 10 the uppermost
        // row of pixels is 9 to 10.
        FillRgb(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
        FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
        FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
        FillRgb(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
        return;
    }
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        FillRgb(hps, RECTL{x, r.yTop - 1, x + 1, r.yTop}, rgb);
        FillRgb(hps, RECTL{x, r.yBottom, x + 1, r.yBottom + 1}, rgb);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        FillRgb(hps, RECTL{r.xLeft, y, r.xLeft + 1, y + 1}, rgb);
        FillRgb(hps, RECTL{r.xRight - 1, y, r.xRight, y + 1}, rgb);
    }
}

// Draws a text of one or more lines from the top of r.
void DrawLines(HPS hps, const char* text, const RECTL& r, LONG lineHeight, LONG fore, ULONG dt) {
    if (!text) return;
    std::string all = text;
    LONG top = r.yTop;
    size_t start = 0;
    // Accepts CR, LF or CR LF as a break. For "a\r\nb" the first break is at 1, the pair is
    // skipped as one and "b" starts at 3. An empty line draws nothing but still moves down, while
    // a break at the very end opens no further line.
    while (start <= all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Window y grows upwards, so each line sits one lineHeight below the last by subtraction.
        RECTL lr{r.xLeft, top - lineHeight, r.xRight, top};
        if (!line.empty()) DrawTextRgb(hps, line.c_str(), lr, fore, -1, dt | DT_VCENTER);
        if (end == std::string::npos) break;
        start = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
        if (start >= all.size()) break;
        top -= lineHeight;
    }
}

ULONG Align(ULONG fl) { return (fl & CFA_RIGHT) ? DT_RIGHT : (fl & CFA_CENTER) ? DT_CENTER : DT_LEFT; }

void PaintTitle(Container& c, HPS hps, const Colors& k) {
    RECTL t = TitleArea(c);
    if (t.yTop <= t.yBottom) return;
    FillRgb(hps, t, k.back);
    ULONG a = c.Attr();
    ULONG dt = (a & CA_TITLELEFT) ? DT_LEFT : (a & CA_TITLERIGHT) ? DT_RIGHT : DT_CENTER;
    RECTL text{t.xLeft + 4, t.yBottom + 2, t.xRight - 4, t.yTop - 2};
    if (a & CA_TITLESEPARATOR) {
        FillRgb(hps, RECTL{t.xLeft, t.yBottom, t.xRight, t.yBottom + 1}, k.line);
        text.yBottom += 2;
    }
    DrawLines(hps, c.info.pszCnrTitle, text, c.lineHeight, k.fore, dt);
}

void PaintHeadings(Container& c, HPS hps, const Colors& k) {
    RECTL h = HeaderArea(c);
    if (h.yTop <= h.yBottom) return;
    FillRgb(hps, h, k.back);
    RECTL area = RowsArea(c);
    for (const Column& col : c.layout.columns) {
        // Columns are kept in content coordinates; taking off scrollX moves the headings sideways
        // together with the rows. With area.xLeft 0, col.x 100 and scrollX 30 the column starts at
        // 70.
        LONG left = area.xLeft + col.x - c.scrollX;
        RECTL cell{left + kTextPad + 2, h.yBottom + 2, left + col.cx - kTextPad - 2, h.yTop - 2};
        DrawLines(hps, FieldTitle(*col.field).c_str(), cell, c.lineHeight, k.fore, Align(col.field->flTitle));
        if (col.field->flData & CFA_HORZSEPARATOR) FillRgb(hps, RECTL{left, h.yBottom, left + col.cx, h.yBottom + 1}, k.line);
        // This is the last pixel of the column, the same x that PaintColumnSeparators uses, so the
        // line runs on unbroken from heading to records.
        if (col.field->flData & CFA_SEPARATOR) FillRgb(hps, RECTL{left + col.cx - 1, h.yBottom, left + col.cx, h.yTop}, k.line);
    }
}

// For each expanded parent, draws one vertical line from below its button to the middle of its
// last laid-out child, then a short branch to each laid-out child.
void PaintTreeLines(Container& c, HPS hps, const Colors& k, const RECTL& update) {
    SIZEL button = TreeButtonSize(c);
    LONG width = c.info.cxTreeLine > 0 ? c.info.cxTreeLine : 1;
    for (const Slot& s : c.layout.slots) {
        RecordNode* n = s.node;
        if (!n->first || !IsExpanded(*n) || s.button.Empty()) continue;
        RecordNode* last = n->last;
        const Slot* end = nullptr;
        // The last child may have no slot, so this walks back to the nearest sibling that has one.
        // If none has, end stays null and the parent gets no line.
        for (; last && !(end = SlotOf(c, last)); last = last->prev) {}
        if (!end) continue;
        LONG x = s.button.x + button.cx / 2;
        // With the button at y 10 and 9 high, and the last child's row at 60 and 20 high, the line
        // starts at 19 and is 70 - 19 + 1 = 52 long, so it includes the middle row 70.
        Box vertical{x, s.button.y + s.button.cy, width, end->row.y + end->row.cy / 2 - (s.button.y + s.button.cy) + 1};
        RECTL v = ToWindow(c, vertical), cut;
        if (!WinIntersectRect(0, &cut, &v, &update)) continue;
        FillRgb(hps, v, k.line);
        for (RecordNode* child = n->first; child; child = child->next) {
            const Slot* cs = SlotOf(c, child);
            if (!cs) continue;
            // The branch stops one pixel short of the first thing the child shows: button, else
            // icon, else text. From x 20 to a button at 36 it is 15 wide and leaves pixel 35 free.
            LONG right = !cs->button.Empty() ? cs->button.x : !cs->icon.Empty() ? cs->icon.x : cs->text.x;
            LONG y = cs->row.y + cs->row.cy / 2;
            FillRgb(hps, ToWindow(c, Box{x, y, std::max<LONG>(1, right - x - 1), width}), k.line);
        }
    }
}

void PaintButton(Container& c, HPS hps, const Colors& k, const Slot& s) {
    RECTL r = ToWindow(c, s.button);
    if (HBITMAP pic = ButtonPicture(c, *s.node)) { DrawPicture(hps, pic, r); return; }
    // Our own button: a small box with a plus or a minus.
    FillRgb(hps, r, k.back);
    Frame(hps, r, k.line, false);
    // The arms stay clear of the frame but are at least one pixel long. A box from 0 to 9 has its
    // centre at 4 and arm 2, so the bar covers pixels 2 to 6.
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2, arm = std::max<LONG>(1, (r.xRight - r.xLeft) / 2 - 2);
    FillRgb(hps, RECTL{cx - arm, cy, cx + arm + 1, cy + 1}, k.fore);
    // The upright stroke turns the minus into a plus, for a collapsed parent only.
    if (!IsExpanded(*s.node)) FillRgb(hps, RECTL{cx, cy - arm, cx + 1, cy + arm + 1}, k.fore);
}

void PaintDetailsRow(Container& c, HPS hps, const Colors& k, const Slot& s, bool selected) {
    RECTL row = ToWindow(c, s.text);
    // The highlight goes down first because the cells are drawn over it.
    if (selected) FillRgb(hps, row, k.hiliteBack);
    RECTL area = RowsArea(c);
    for (const Column& col : c.layout.columns) {
        LONG left = area.xLeft + col.x - c.scrollX;
        RECTL cell{left + kTextPad + 2, row.yBottom, left + col.cx - kTextPad - 2, row.yTop};
        const FIELDINFO& f = *col.field;
        if (f.flData & CFA_BITMAPORICON) {
            // With CA_DRAWBITMAP the field's handle is used as a bitmap directly; otherwise
            // PictureOf first looks for the bitmap behind a pointer.
            HBITMAP pic = (c.Attr() & CA_DRAWBITMAP) ? FieldPicture(f, *s.node) : PictureOf(FieldPicture(f, *s.node));
            if (pic) {
                SIZEL size = PictureSize(c);
                LONG x = cell.xLeft + (cell.xRight - cell.xLeft - size.cx) / 2, y = cell.yBottom + (cell.yTop - cell.yBottom - size.cy) / 2;
                DrawPicture(hps, pic, RECTL{x, y, x + size.cx, y + size.cy});
            }
        } else {
            std::string text = FieldText(f, *s.node);
            LONG lines = 1;
            for (char ch : text) lines += ch == '\n';
            // Centres the block of lines unless the field asks for top or bottom. For a cell from
            // 0 to 40 and two lines of 16, h is 32 and top is 40 - 4 = 36.
            LONG h = lines * c.lineHeight, top = cell.yTop - (cell.yTop - cell.yBottom - h) / 2;
            if (f.flData & CFA_TOP) top = cell.yTop;
            else if (f.flData & CFA_BOTTOM) top = cell.yBottom + h;
            DrawLines(hps, text.c_str(), RECTL{cell.xLeft, top - h, cell.xRight, top}, c.lineHeight, selected ? k.hiliteFore : k.fore, Align(f.flData));
        }
    }
}

// The lines between details columns run down as far as there are records.
void PaintColumnSeparators(Container& c, HPS hps, const Colors& k, const RECTL& area) {
    // The second value is the window y where the content ends. With yTop 300, height 120 and no
    // scrolling the lines stop at 180; longer content is cut off at the bottom of the area.
    LONG bottom = std::max(area.yBottom, area.yTop - (c.layout.height - c.scrollY));
    for (const Column& col : c.layout.columns) {
        if (!(col.field->flData & CFA_SEPARATOR)) continue;
        LONG x = area.xLeft + col.x + col.cx - 1 - c.scrollX;
        FillRgb(hps, RECTL{x, bottom, x + 1, area.yTop}, k.line);
    }
}

// Draws from back to front: button, picture, highlight and text, then the emphasis frames, which
// must come last to stay visible.
void PaintSlot(Container& c, HPS hps, const Colors& k, const Slot& s, bool focus) {
    ULONG attr = s.node->rec->flRecordAttr;
    bool selected = attr & CRA_SELECTED;
    bool details = CurrentView(c) == CV_DETAIL;
    if (!s.button.Empty()) PaintButton(c, hps, k, s);
    if (!s.icon.Empty()) {
        RECTL r = ToWindow(c, s.icon);
        // The in-use shade has to precede the picture, or it would cover it.
        if (attr & CRA_INUSE) FillRgb(hps, r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOW, 0));
        if (HBITMAP pic = RecordPicture(c, *s.node)) DrawPicture(hps, pic, r);
    }
    RECTL text = ToWindow(c, s.text);
    if (details) {
        PaintDetailsRow(c, hps, k, s, selected);
    } else {
        if (selected) FillRgb(hps, text, k.hiliteBack);
        ULONG dt = CurrentView(c) == CV_ICON ? DT_CENTER : DT_LEFT;
        if (attr & CRA_DISABLED) dt |= DT_HALFTONE;
        RECTL inner{text.xLeft + kTextPad, text.yBottom, text.xRight - kTextPad, text.yTop};
        DrawLines(hps, RecordText(c, *s.node, CurrentView(c)), inner, c.lineHeight, selected ? k.hiliteFore : k.fore, dt);
    }
    // The cursor frame shows only while the container has the focus, so a change of focus needs a
    // repaint of this record.
    if (c.cursor == s.node && focus) Frame(hps, text, k.fore, true);
    RECTL row = ToWindow(c, s.row);
    // The source and target frames lie one pixel outside the row. If both are set, the solid
    // target frame covers the dotted one.
    WinInflateRect(0, &row, 1, 1);
    if (attr & CRA_SOURCE) Frame(hps, row, k.fore, true);
    if (attr & CRA_TARGET) Frame(hps, row, k.fore, false);
}

}  // namespace

// The layout is brought up to date before anything is drawn, since the columns and slots are read
// from it. Every path that got a presentation space must reach DropContainerFont and WinEndPaint,
// in that order.
MRESULT OnPaint(Container& c) {
    RECTL update;
    HPS hps = WinBeginPaint(c.hwnd, NULLHANDLE, &update);
    if (!hps) return nullptr;
    os2::pm::UseRgb(hps);
    EnsureLayout(c);
    UseContainerFont(c, hps);
    Colors k = ColorsOf(c.hwnd);
    PaintTitle(c, hps, k);
    PaintHeadings(c, hps, k);
    RECTL all;
    WinQueryWindowRect(c.hwnd, &all);
    LONG cxv = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), cyh = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    FillRgb(hps, RECTL{all.xRight - cxv, all.yBottom, all.xRight, all.yBottom + cyh}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
    RECTL area = RowsArea(c), todo;
    if (WinIntersectRect(0, &todo, &area, &update)) {
        // Keeps half-scrolled records from painting over title and headings. It must come after
        // those two are drawn, as they lie outside the new clip area.
        GpiIntersectClipRectangle(hps, &todo);
        FillRgb(hps, todo, k.back);
        // Tree lines go under the records, so buttons, pictures and highlights cover them.
        if (CurrentView(c) == CV_TREE && (c.Attr() & CA_TREELINE)) PaintTreeLines(c, hps, k, todo);
        bool focus = WinQueryFocus(HWND_DESKTOP) == c.hwnd;
        // The content rows the repaint covers; records elsewhere are skipped
        // without a look at the window.
        LONG yMin = c.scrollY + (area.yTop - todo.yTop) - 2, yMax = c.scrollY + (area.yTop - todo.yBottom) + 2;
        LONG xMin = c.scrollX + (todo.xLeft - area.xLeft) - 2, xMax = c.scrollX + (todo.xRight - area.xLeft) + 2;
        for (const Slot& s : c.layout.slots) {
            // Row and text are taken together, so a text that reaches beyond its row still gets
            // painted.
            LONG top = std::min(s.row.y, s.text.y), bottom = std::max(s.row.y + s.row.cy, s.text.y + s.text.cy);
            LONG left = std::min(s.row.x, s.text.x), right = std::max(s.row.x + s.row.cx, s.text.x + s.text.cx);
            if (bottom >= yMin && top <= yMax && right >= xMin && left <= xMax) PaintSlot(c, hps, k, s, focus);
        }
        // Drawn after the records, whose selection colour would otherwise hide the lines.
        if (CurrentView(c) == CV_DETAIL) PaintColumnSeparators(c, hps, k, area);
        if (c.sourceEmphasis) Frame(hps, area, k.fore, true);
    }
    DropContainerFont(c, hps);
    WinEndPaint(hps);
    return nullptr;
}

}  // namespace os2::dlg::cnr
