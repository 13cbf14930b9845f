// The value set (WC_VALUESET, "#39"): a grid of cells showing texts,
// colours, bitmaps or the owner's drawing, with one selected cell that
// keys and clicks move (VN_SELECT) and Enter or a double click choose
// (VN_ENTER).
#include "os2/dialogs/ControlSupport.h"
#include "os2/dialogs/PresFont.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmvalueset.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::dlg {

namespace {

// ValueSetWndProc looks up the window's ValueSet, which WM_CREATE makes and WM_DESTROY removes,
// and hands it to the handlers. Cells lie row by row in one vector whose size is fixed at
// creation, with rows and columns counted from 1. Painting, hit testing and the size query all
// take their geometry from CellRect. Keys, clicks and VM_SELECTITEM meet in Select, which stores
// the new cell, asks for a repaint and then tells the owner.
constexpr USHORT kKinds = VIA_BITMAP | VIA_ICON | VIA_TEXT | VIA_RGB | VIA_COLORINDEX;

// attr decides which member counts: text for VIA_TEXT, otherwise value, which holds a handle or a
// colour.
struct Cell {
    USHORT attr = 0;
    ULONG value = 0;
    std::string text;
};

struct ValueSet {
    USHORT rows = 1, cols = 1;
    std::vector<Cell> cells;
    USHORT selRow = 1, selCol = 1;   // 0: none
    SHORT itemCx = 0, itemCy = 0;    // 0: the cells share the window
    SHORT spaceCx = 0, spaceCy = 0;
    // Does no range check, so messages from outside go through Valid first. With 4 columns, row 2
    // and column 3 give index 1 * 4 + 2 = 6.
    Cell& At(USHORT r, USHORT c) { return cells[size_t(r - 1) * cols + (c - 1)]; }
    bool Valid(USHORT r, USHORT c) const { return r >= 1 && r <= rows && c >= 1 && c <= cols; }
};

WindowStates<ValueSet>& ValueSets() {
    static auto* table = new WindowStates<ValueSet>;
    return *table;
}

ValueSet* Find(HWND h) { return ValueSets().Find(h); }

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }

void Notify(HWND h, USHORT code, USHORT row, USHORT col) { NotifyOwner(h, code, MPFROM2SHORT(row, col)); }

RECTL Grid(HWND h) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    if (Style(h) & VS_BORDER) { r.xLeft += 2; r.yBottom += 2; r.xRight -= 2; r.yTop -= 2; }
    return r;
}

RECTL CellRect(HWND h, const ValueSet& vs, USHORT row, USHORT col) {
    RECTL g = Grid(h);
    // Without a fixed size the cells divide the grid evenly and the remainder stays free at the
    // right: 100 pixels over 3 columns give 33 each. The spacing counts only with a fixed size and
    // is then part of the cell's rectangle.
    LONG cx = vs.itemCx ? vs.itemCx + vs.spaceCx : (g.xRight - g.xLeft) / vs.cols;
    LONG cy = vs.itemCy ? vs.itemCy + vs.spaceCy : (g.yTop - g.yBottom) / vs.rows;
    // y grows upwards, so row 1 hangs from the top edge and later rows are subtracted.
    LONG x = g.xLeft + (col - 1) * cx, yTop = g.yTop - (row - 1) * cy;
    return RECTL{x, yTop - cy, x + cx, yTop};
}

bool CellAt(HWND h, const ValueSet& vs, LONG x, LONG y, USHORT* row, USHORT* col) {
    for (USHORT r = 1; r <= vs.rows; ++r)
        for (USHORT c = 1; c <= vs.cols; ++c) {
            RECTL cr = CellRect(h, vs, r, c);
            // The right and top edges are left out, so a point on a shared edge belongs to one
            // cell only. row and col stay unset on a miss.
            if (x >= cr.xLeft && x < cr.xRight && y >= cr.yBottom && y < cr.yTop) { *row = r; *col = c; return true; }
        }
    return false;
}

// Moves the selection; VN_SELECT when it moved. False for a cell that is
// not there or cannot be chosen.
bool Select(HWND h, USHORT row, USHORT col, bool byUser) {
    ValueSet* vs = Find(h);
    if (!vs || !vs->Valid(row, col)) return false;
    // Only the user is kept off disabled cells; VM_SELECTITEM may still select one.
    if (byUser && (vs->At(row, col).attr & VIA_DISABLED)) return false;
    bool moved = vs->selRow != row || vs->selCol != col;
    vs->selRow = row;
    vs->selCol = col;
    WinInvalidateRect(h, nullptr, FALSE);
    // Sent last, so an owner that asks for the selection gets the new one. An unmoved selection
    // still returns true, which lets a double click on the current cell choose it.
    if (moved) Notify(h, VN_SELECT, row, col);
    return true;
}

LONG ColorOf(HPS hps, const Cell& cell) {
    if (cell.attr & VIA_RGB) return LONG(cell.value & 0xFFFFFF);
    LONG rgb = GpiQueryRGBColor(hps, 0, LONG(cell.value));
    // An index that cannot be looked up is drawn as black.
    return rgb == RGB_ERROR ? 0 : rgb;
}

// rgb: the colour of a colour cell, looked up before the space went to RGB mode.
void DrawCell(HWND h, HPS hps, ValueSet& vs, USHORT row, USHORT col, LONG rgb, bool focused) {
    using namespace os2::pm;
    Cell& cell = vs.At(row, col);
    RECTL r = CellRect(h, vs, row, col);
    bool selected = row == vs.selRow && col == vs.selCol;
    // The margin of 3 leaves room for the selection frame, 2 pixels wide, and the focus edge
    // inside it.
    RECTL inner{r.xLeft + 3, r.yBottom + 3, r.xRight - 3, r.yTop - 3};
    if ((Style(h) & VS_OWNERDRAW) || (cell.attr & VIA_OWNERDRAW)) {
        OWNERITEM oi{};
        oi.hwnd = h;
        oi.hps = hps;
        oi.fsState = oi.fsStateOld = selected;
        oi.fsAttribute = oi.fsAttributeOld = cell.attr;
        oi.rclItem = inner;
        // Row in the low half, column in the high half: row 2, column 3 gives 0x00030002.
        oi.idItem = LONG(ULONG(row) | ULONG(col) << 16);
        oi.hItem = (cell.attr & VIA_TEXT) ? ULONG(reinterpret_cast<uintptr_t>(cell.text.c_str())) : cell.value;
        HWND owner = WinQueryWindow(h, QW_OWNER);
        GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 0, nullptr);  // the owner draws in the default colours
        // A nonzero answer means the owner drew the whole cell, selection included. On zero, or
        // without an owner, the normal drawing follows.
        if (owner && LONGFROMMR(WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(WinQueryWindowUShort(h, QWS_ID)), MPFROMP(&oi)))) return;
        UseRgb(hps);  // the owner may have changed the colour mode
    }
    LONG fore = ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    if (cell.attr & VIA_DISABLED) fore = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUDISABLEDTEXT, 0);
    // Filled before the text, so a cell with both attributes shows its text on the colour.
    if (cell.attr & (VIA_RGB | VIA_COLORINDEX)) FillRgb(hps, inner, rgb);
    if (cell.attr & VIA_TEXT) {
        DrawTextRgb(hps, cell.text.c_str(), inner, fore, -1, DT_CENTER | DT_VCENTER);
    } else if ((cell.attr & VIA_BITMAP) && cell.value) {
        POINTL at{inner.xLeft, inner.yBottom};
        WinDrawBitmap(hps, HBITMAP(cell.value), nullptr, &at, 0, 0, DBM_NORMAL);
    }
    if (Style(h) & VS_ITEMBORDER) Draw3DEdge(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, false);
    if (selected) {
        LONG hb = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0);
        // Two nested rings, each one pixel wide: k = 0 runs along the cell's edge, k = 1 just
        // inside it.
        for (LONG k = 0; k < 2; ++k) {
            FillRgb(hps, RECTL{r.xLeft + k, r.yTop - 1 - k, r.xRight - k, r.yTop - k}, hb);
            FillRgb(hps, RECTL{r.xLeft + k, r.yBottom + k, r.xRight - k, r.yBottom + 1 + k}, hb);
            FillRgb(hps, RECTL{r.xLeft + k, r.yBottom + k, r.xLeft + 1 + k, r.yTop - k}, hb);
            FillRgb(hps, RECTL{r.xRight - 1 - k, r.yBottom + k, r.xRight - k, r.yTop - k}, hb);
        }
        if (focused) Draw3DEdge(hps, RECTL{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2}, true);
    }
}

MRESULT OnPaint(HWND h) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    ValueSet* vs = Find(h);
    // A presentation space that was obtained must be given back even when there is nothing to
    // draw.
    if (!hps || !vs) { if (hps) WinEndPaint(hps); return nullptr; }
    using namespace os2::pm;
    // Index colours are looked up in the default table, before RGB mode.
    std::vector<LONG> rgb;
    for (const Cell& c : vs->cells) rgb.push_back(ColorOf(hps, c));
    UseRgb(hps);
    bool own = SelectPresFont(h, hps, 1);
    RECTL all;
    WinQueryWindowRect(h, &all);
    FillRgb(hps, all, ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    if (Style(h) & VS_BORDER) Draw3DEdge(hps, all, false);
    bool focused = WinQueryFocus(HWND_DESKTOP) == h;
    for (USHORT r = 1; r <= vs->rows; ++r)
        for (USHORT c = 1; c <= vs->cols; ++c) {
            // The colours were collected in cell order, so they use the same index as At.
            DrawCell(h, hps, *vs, r, c, rgb[size_t(r - 1) * vs->cols + (c - 1)], focused);
        }
    // A character set in use cannot be deleted, so the default one is selected first.
    if (own) { GpiSetCharSet(hps, 0); GpiDeleteSetId(hps, 1); }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT OnChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    ValueSet* vs = Find(h);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || (fs & KC_ALT) || !vs) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    bool ctrl = fs & KC_CTRL;
    // With nothing selected, movement starts from the first cell, so the right arrow then selects
    // column 2 if there is one.
    USHORT r = std::max<USHORT>(1, vs->selRow), c = std::max<USHORT>(1, vs->selCol);
    switch (vk) {
    // Left and right run on into the neighbouring row and stop at the first and last cell; up and
    // down stay in their column.
    case VK_LEFT: if (c > 1) --c; else if (r > 1) { --r; c = vs->cols; } break;
    case VK_RIGHT: if (c < vs->cols) ++c; else if (r < vs->rows) { ++r; c = 1; } break;
    case VK_UP: if (r > 1) --r; break;
    case VK_DOWN: if (r < vs->rows) ++r; break;
    case VK_HOME: c = 1; if (ctrl) r = 1; break;
    case VK_END: c = vs->cols; if (ctrl) r = vs->rows; break;
    case VK_PAGEUP: r = 1; break;
    case VK_PAGEDOWN: r = vs->rows; break;
    case VK_ENTER:
    case VK_NEWLINE:
        // Enter is swallowed even without a selection, but then sends nothing.
        if (vs->selRow) Notify(h, VN_ENTER, vs->selRow, vs->selCol);
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    }
    // A disabled cell is not jumped over: Select refuses it and the selection stays where it was.
    Select(h, r, c, true);
    return MRFROMLONG(TRUE);
}

MRESULT OnClick(HWND h, MPARAM mp1, bool dbl) {
    if (!WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
    if (WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
    // Looked up after the focus change, which sends messages to this window and notifies the
    // owner.
    ValueSet* vs = Find(h);
    USHORT r = 0, c = 0;
    if (!vs || !CellAt(h, *vs, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)), &r, &c)) return MRFROMLONG(TRUE);
    if (Select(h, r, c, true) && dbl) Notify(h, VN_ENTER, r, c);
    return MRFROMLONG(TRUE);
}

MRESULT OnCreate(HWND h, PVSCDATA data) {
    auto vs = std::make_unique<ValueSet>();
    if (data && data->cbSize >= sizeof(VSCDATA)) {
        // At least one row and one column, as CellRect divides by both.
        vs->rows = std::max<USHORT>(1, data->usRowCount);
        vs->cols = std::max<USHORT>(1, data->usColumnCount);
    }
    ULONG style = Style(h);
    // When several of these styles are set, the first one in this order wins; text is the
    // fallback.
    USHORT attr = (style & VS_BITMAP)       ? VIA_BITMAP
                  : (style & VS_ICON)       ? VIA_ICON
                  : (style & VS_RGB)        ? VIA_RGB
                  : (style & VS_COLORINDEX) ? VIA_COLORINDEX
                                            : VIA_TEXT;
    vs->cells.assign(size_t(vs->rows) * vs->cols, Cell{attr, 0, {}});
    // The table takes ownership here; until then Find has no record for h.
    ValueSets().Add(h, std::move(vs));
    return nullptr;
}

MRESULT OnMessage(HWND h, ValueSet& vs, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Taken from mp1 for every message, though only some of them name a cell; for the metrics
    // messages row holds the VMA_ code.
    USHORT row = SHORT1FROMMP(mp1), col = SHORT2FROMMP(mp1);
    switch (msg) {
    case VM_SETITEM: {
        if (!vs.Valid(row, col)) return MRFROMLONG(FALSE);
        Cell& cell = vs.At(row, col);
        // The cell's present kind decides how mp2 is read, so a change of kind by VM_SETITEMATTR
        // has to come before the new content.
        if (cell.attr & VIA_TEXT) cell.text = mp2 ? static_cast<const char*>(mp2) : "";
        else cell.value = ULONG(reinterpret_cast<uintptr_t>(mp2));
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEM: {
        if (!vs.Valid(row, col)) return MRFROMLONG(0);
        Cell& cell = vs.At(row, col);
        if (!(cell.attr & VIA_TEXT)) return MRFROMLONG(cell.value);
        if (PVSTEXT t = static_cast<PVSTEXT>(mp2); t && t->pszItemText && t->ucbBuffer) {
            size_t n = std::min<size_t>(cell.text.size(), t->ucbBuffer - 1);
            std::memcpy(t->pszItemText, cell.text.data(), n);
            t->pszItemText[n] = 0;
        }
        // The full length comes back even when the copy was cut: Yellow into a buffer of 4 stores
        // Yel and returns 6. Without a buffer, only the length is given.
        return MRFROMLONG(LONG(cell.text.size()));
    }
    case VM_SETITEMATTR: {
        if (!vs.Valid(row, col)) return MRFROMLONG(FALSE);
        Cell& cell = vs.At(row, col);
        USHORT attr = SHORT1FROMMP(mp2);
        // A new kind replaces the old one, so VIA_RGB on a text cell clears VIA_TEXT. An attribute
        // such as VIA_DISABLED is simply added and leaves the kind alone.
        if (SHORT2FROMMP(mp2)) cell.attr = USHORT(((attr & kKinds) ? (cell.attr & ~kKinds) : cell.attr) | attr);
        else cell.attr = USHORT(cell.attr & ~attr);
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEMATTR: return MRFROMSHORT(vs.Valid(row, col) ? vs.At(row, col).attr : 0);
    case VM_SELECTITEM:
        // Handled apart because Select refuses 0; no VN_SELECT is sent for it.
        if (row == 0 && col == 0) {  // no cell selected
            vs.selRow = vs.selCol = 0;
            WinInvalidateRect(h, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(Select(h, row, col, false));
    case VM_QUERYSELECTEDITEM: return MRFROM2SHORT(vs.selRow, vs.selCol);
    case VM_SETMETRICS:
        // A size of 0 brings back cells that share the window.
        if (row == VMA_ITEMSIZE) { vs.itemCx = SHORT(SHORT1FROMMP(mp2)); vs.itemCy = SHORT(SHORT2FROMMP(mp2)); }
        else if (row == VMA_ITEMSPACING) { vs.spaceCx = SHORT(SHORT1FROMMP(mp2)); vs.spaceCy = SHORT(SHORT2FROMMP(mp2)); }
        else return MRFROMLONG(FALSE);
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case VM_QUERYMETRICS: {
        if (row == VMA_ITEMSPACING) return MRFROM2SHORT(vs.spaceCx, vs.spaceCy);
        RECTL r = CellRect(h, vs, 1, 1);
        // The spacing is taken off again: a size of 30 with a spacing of 4 makes a rectangle 34
        // wide and reports 30.
        return MRFROM2SHORT(USHORT(r.xRight - r.xLeft - vs.spaceCx), USHORT(r.yTop - r.yBottom - vs.spaceCy));
    }
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

}  // namespace

MRESULT EXPENTRY ValueSetWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Comes before the lookup, since a window has no record until OnCreate has run.
    if (msg == WM_CREATE) return OnCreate(h, static_cast<PVSCDATA>(mp1));
    ValueSet* vs = Find(h);
    if (!vs) return WinDefWindowProc(h, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: ValueSets().Remove(h); return nullptr;
    case WM_PAINT: return OnPaint(h);
    case WM_CHAR: return OnChar(h, mp1, mp2);
    case WM_BUTTON1DOWN: return OnClick(h, mp1, false);
    case WM_BUTTON1DBLCLK: return OnClick(h, mp1, true);
    case WM_SETFOCUS:
        // The focus edge is drawn only while the window has the focus, so both gaining and losing
        // it need a repaint.
        WinInvalidateRect(h, nullptr, FALSE);
        Notify(h, SHORT1FROMMP(mp2) ? VN_SETFOCUS : VN_KILLFOCUS, vs->selRow, vs->selCol);
        return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case WM_ENABLE:
    case WM_SIZE:
    case WM_PRESPARAMCHANGED: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    default: return OnMessage(h, *vs, msg, mp1, mp2);
    }
}

namespace {
// Runs during static initialisation, so the class is registered without a call from elsewhere.
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#39", ValueSetWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
