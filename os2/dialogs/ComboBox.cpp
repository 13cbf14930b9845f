// The combo box (WC_COMBOBOX, "#2"): an entry field and a list box of its
// own, both subclassed. A simple combo box keeps the list as a child under
// the field; the drop-down kinds keep it hidden on the desktop and show it
// under the field as a popup. The popup never keeps the focus: a click in
// it picks an item, closes it and gives the focus back to the field.
#include "os2/dialogs/ControlSupport.h"
#include "os2/dialogs/DialogState.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pmcombo.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>

namespace os2::dlg {

namespace {

constexpr LONG kItemHeight = 16;

struct Combo {
    HWND edit = 0;
    HWND list = 0;
    LONG listHeight = 0;  // pixels of the drop-down list
    LONG itemHeight = kItemHeight;  // pixels of a row of the list
    bool showing = false;
    bool hilite = false;
};

ControlRecords<Combo>& Combos() {
    static auto* combos = new ControlRecords<Combo>;
    return *combos;
}

// The class procedures of the parts, which the subclasses fall back on.
std::atomic<PFNWP> editClassProc{nullptr}, listClassProc{nullptr};

template <class F>
auto With(HWND h, F f) {
    return Combos().With(h, f);
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
bool IsDropDownList(HWND h) { return Style(h) & CBS_DROPDOWNLIST; }
bool DropsDown(HWND h) { return Style(h) & (CBS_DROPDOWN | CBS_DROPDOWNLIST); }

void Notify(HWND h, USHORT code) { NotifyOwner(h, code); }

HWND EditOf(HWND h) { return With(h, [](Combo& c) { return c.edit; }); }
HWND ListOf(HWND h) { return With(h, [](Combo& c) { return c.list; }); }
bool Showing(HWND h) { return With(h, [](Combo& c) { return c.showing; }); }

LONG FieldHeight(LONG available) { return std::clamp<LONG>(QueryDialogUnits().cyChar + 6, 8, std::max<LONG>(available, 8)); }

LONG ButtonWidth(HWND h) {
    if (!DropsDown(h)) return 0;
    RECTL r;
    WinQueryWindowRect(h, &r);
    return std::clamp<LONG>(r.yTop - r.yBottom, 10, 24);
}

RECTL ButtonRect(HWND h) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    return RECTL{r.xRight - ButtonWidth(h), r.yBottom, r.xRight, r.yTop};
}

void FocusField(HWND h) {
    HWND edit = EditOf(h);
    if (edit && WinQueryFocus(HWND_DESKTOP) != edit) WinSetFocus(HWND_DESKTOP, edit);
}

// Shows the drop-down list under the field (above it where the screen
// ends), or hides it. False for a simple combo box.
bool ShowList(HWND h, bool show) {
    if (!DropsDown(h)) return false;
    HWND list = ListOf(h);
    if (!list) return false;
    if (show == Showing(h)) return true;
    if (!show) {
        With(h, [](Combo& c) { c.showing = false; return 0; });
        WinShowWindow(list, FALSE);
        WinInvalidateRect(h, nullptr, FALSE);
        return true;
    }
    Notify(h, CBN_SHOWLIST);
    RECTL r;
    WinQueryWindowRect(h, &r);
    POINTL corner{0, 0};
    WinMapWindowPoints(h, HWND_DESKTOP, &corner, 1);
    LONG height = With(h, [](Combo& c) { return c.listHeight; });
    LONG y = corner.y - height;
    if (y < 0) y = corner.y + r.yTop;
    With(h, [](Combo& c) { c.showing = true; return 0; });
    WinSetWindowPos(list, HWND_TOP, corner.x, y, r.xRight, height, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    // The list keeps its selection in view as it changes; this covers a list that was resized since.
    LONG sel = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    LONG top = LONGFROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, MPVOID, MPVOID));
    LONG rows = std::max<LONG>(1, (height - 2) / std::max<LONG>(1, With(h, [](Combo& c) { return c.itemHeight; })));
    if (sel >= 0 && (sel < top || sel >= top + rows)) WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(std::max<LONG>(0, sel - rows + 1)), MPVOID);
    WinInvalidateRect(h, nullptr, FALSE);
    return true;
}

// Moves the list's selection by one (Up/Down in the field).
void MoveSelection(HWND h, LONG by) {
    HWND list = ListOf(h);
    LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    if (n <= 0) return;
    LONG sel = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    LONG to = sel < 0 ? 0 : std::clamp<LONG>(sel + by, 0, n - 1);
    if (to != sel) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(to), MPFROMSHORT(TRUE));
}

// A drop-down list's field takes no typing: a character picks the next item beginning with it.
void PickByPrefix(HWND h, char ch) {
    HWND list = ListOf(h);
    LONG sel = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    char prefix[2] = {ch, 0};
    LONG at = LONGFROMMR(WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, sel < 0 ? LIT_FIRST : sel), prefix));
    if (at >= 0 && at != sel) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE));
}

// Keys of the combo box's field; what it does not use goes on to the field.
bool FieldKey(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP) return false;
    bool alt = fs & KC_ALT, ctrl = fs & KC_CTRL;
    if (fs & KC_VIRTUALKEY) {
        if ((vk == VK_DOWN && alt) || (vk == VK_F4 && !alt && !ctrl)) {
            ShowList(h, !Showing(h));
            return DropsDown(h);
        }
        if ((vk == VK_UP || vk == VK_DOWN) && !alt && !ctrl) {
            MoveSelection(h, vk == VK_UP ? -1 : 1);
            return true;
        }
        if (vk == VK_ESC && Showing(h)) {
            ShowList(h, false);
            return true;
        }
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
            bool wasShowing = Showing(h);
            ShowList(h, false);
            Notify(h, CBN_ENTER);
            return wasShowing;  // a closed list lets Enter go on to the dialog
        }
    }
    if (IsDropDownList(h) && (fs & KC_CHAR) && !alt && !ctrl && ch > ' ' && ch < 0x100) {
        PickByPrefix(h, char(ch));
        return true;
    }
    return false;
}

MRESULT EXPENTRY ComboEditProc(HWND edit, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP base = editClassProc.load();
    HWND combo = WinQueryWindow(edit, QW_PARENT);
    if (msg == WM_CHAR && FieldKey(combo, mp1, mp2)) return MRFROMLONG(TRUE);
    if ((msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) && IsDropDownList(combo) && WinIsWindowEnabled(combo)) {
        MRESULT r = base ? base(edit, msg, mp1, mp2) : nullptr;
        ShowList(combo, !Showing(combo));
        return r;
    }
    return base ? base(edit, msg, mp1, mp2) : WinDefWindowProc(edit, msg, mp1, mp2);
}

// The drop-down list picks the clicked item itself, without taking the focus.
MRESULT EXPENTRY ComboListProc(HWND list, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP base = listClassProc.load();
    HWND combo = WinQueryWindow(list, QW_OWNER);
    if ((msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) && DropsDown(combo)) {
        RECTL r;
        WinQueryWindowRect(list, &r);
        LONG y = SHORT(SHORT2FROMMP(mp1));
        LONG top = std::max<LONG>(0, LONGFROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
        LONG rowHeight = std::max<LONG>(1, With(combo, [](Combo& c) { return c.itemHeight; }));
        LONG at = top + (r.yTop - 1 - y) / rowHeight;
        LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        if (at >= 0 && at < n) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE));
        ShowList(combo, false);
        FocusField(combo);
        return MRFROMLONG(TRUE);
    }
    return base ? base(list, msg, mp1, mp2) : WinDefWindowProc(list, msg, mp1, mp2);
}

void Layout(HWND h) {
    HWND edit = EditOf(h), list = ListOf(h);
    if (!edit) return;
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG fieldH = DropsDown(h) ? r.yTop : FieldHeight(r.yTop);
    WinSetWindowPos(edit, 0, 0, r.yTop - fieldH, std::max<LONG>(r.xRight - ButtonWidth(h), 1), fieldH, SWP_MOVE | SWP_SIZE);
    if (!DropsDown(h) && list) WinSetWindowPos(list, 0, 0, 0, r.xRight, std::max<LONG>(r.yTop - fieldH, 1), SWP_MOVE | SWP_SIZE);
}

MRESULT OnCreate(HWND h, const CREATESTRUCT* cs) {
    Combos().Add(h);
    ULONG style = Style(h);
    bool dropsDown = style & (CBS_DROPDOWN | CBS_DROPDOWNLIST);
    LONG cx = cs ? cs->cx : 0, cy = cs ? cs->cy : 0;
    LONG fieldH = FieldHeight(cy);
    ULONG editStyle = WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | ((style & CBS_DROPDOWNLIST) ? ES_READONLY : 0);
    HWND edit = WinCreateWindow(h, WC_ENTRYFIELD, cs && cs->pszText ? cs->pszText : "", editStyle, 0, 0, 1, 1, h, HWND_TOP,
                                CBID_EDIT, nullptr, nullptr);
    LONG listHeight = std::max<LONG>(cy - fieldH, 3 * kItemHeight + 2);
    // The popup has its size from the start, so that selecting keeps the right rows in view while it is hidden.
    HWND list = dropsDown ? WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_SAVEBITS, 0, 0, std::max<LONG>(cx, 1), listHeight, h, HWND_TOP,
                                            CBID_LIST, nullptr, nullptr)
                          : WinCreateWindow(h, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 1, 1, h, HWND_TOP, CBID_LIST, nullptr, nullptr);
    if (!edit || !list) {
        if (list && dropsDown) WinDestroyWindow(list);
        return MRFROMLONG(TRUE);
    }
    if (PFNWP base = WinSubclassWindow(edit, ComboEditProc); base && base != ComboEditProc) editClassProc.store(base);
    if (PFNWP base = WinSubclassWindow(list, ComboListProc); base && base != ComboListProc) listClassProc.store(base);
    WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMLONG(kItemHeight), MPVOID);
    With(h, [&](Combo& c) {
        c.edit = edit;
        c.list = list;
        c.listHeight = listHeight;
        return 0;
    });
    // The template gave the rectangle with the list shown; the field stays at its top.
    if (dropsDown && cs && cy > fieldH) WinSetWindowPos(h, 0, cs->x, cs->y + cy - fieldH, cx, fieldH, SWP_MOVE | SWP_SIZE);
    return nullptr;
}

MRESULT OnDestroy(HWND h) {
    bool popup = DropsDown(h);
    HWND list = Combos().Remove(h).list;
    // The popup lives on the desktop, so it does not go with the combo box's children.
    if (popup && list && WinIsWindow(0, list)) WinDestroyWindow(list);
    return nullptr;
}

MRESULT OnPaint(HWND h) {
    PaintScope paint(h);
    if (!paint) return nullptr;
    os2::pm::FillRgb(paint.hps, paint.rect, os2::pm::ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    if (DropsDown(h)) DrawArrowButton(h, paint.hps, ButtonRect(h), 1, Showing(h));
    return nullptr;
}

MRESULT OnButtonDown(HWND h, MPARAM mp1) {
    if (!WinIsWindowEnabled(h) || !DropsDown(h)) return MRFROMLONG(TRUE);
    LONG x = SHORT(SHORT1FROMMP(mp1));
    if (x >= ButtonRect(h).xLeft) {
        FocusField(h);
        ShowList(h, !Showing(h));
    }
    return MRFROMLONG(TRUE);
}

void TakeListText(HWND h) {
    HWND list = ListOf(h), edit = EditOf(h);
    LONG sel = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    if (sel < 0 || !edit) return;
    LONG len = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(sel), MPVOID));
    std::string text(size_t(std::max<LONG>(len, 0)) + 1, '\0');
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, text.size()), text.data());
    WinSetWindowText(edit, text.c_str());
}

MRESULT OnControl(HWND h, MPARAM mp1) {
    USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
    if (id == CBID_EDIT) {
        if (code == EN_CHANGE) Notify(h, CBN_EFCHANGE);
        if (code == EN_SETFOCUS) With(h, [](Combo& c) { c.hilite = true; return 0; });
        if (code == EN_KILLFOCUS) {
            With(h, [](Combo& c) { c.hilite = false; return 0; });
            // Going to the popup is a click in it; anywhere else closes it.
            if (WinQueryFocus(HWND_DESKTOP) != ListOf(h)) ShowList(h, false);
        }
        return nullptr;
    }
    if (id == CBID_LIST) {
        if (code == LN_SELECT) {
            TakeListText(h);
            Notify(h, CBN_LBSELECT);
        }
        if (code == LN_ENTER) {
            ShowList(h, false);
            Notify(h, CBN_ENTER);
        }
        if (code == LN_SCROLL) Notify(h, CBN_LBSCROLL);
    }
    return nullptr;
}

MRESULT OnEnable(HWND h, MPARAM mp1, MPARAM mp2) {
    BOOL on = SHORT1FROMMP(mp1);
    if (!on) ShowList(h, false);
    if (HWND edit = EditOf(h)) WinEnableWindow(edit, on);
    if (HWND list = ListOf(h)) WinEnableWindow(list, on);
    WinInvalidateRect(h, nullptr, FALSE);
    return WinDefWindowProc(h, WM_ENABLE, mp1, mp2);
}

}  // namespace

MRESULT EXPENTRY ComboBoxWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) {
        if (msg == LM_SETITEMHEIGHT) With(h, [&](Combo& c) { c.itemHeight = LONGFROMMP(mp1); return 0; });  // for the popup's clicks
        HWND list = ListOf(h);
        return list ? WinSendMsg(list, msg, mp1, mp2) : nullptr;
    }
    if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE) {
        HWND edit = EditOf(h);
        return edit ? WinSendMsg(edit, msg, mp1, mp2) : nullptr;
    }
    switch (msg) {
    case WM_CREATE: return OnCreate(h, static_cast<const CREATESTRUCT*>(mp2));
    case WM_DESTROY: return OnDestroy(h);
    case WM_SIZE: Layout(h); return nullptr;
    case WM_PAINT: return OnPaint(h);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(h, mp1);
    case WM_CONTROL: return OnControl(h, mp1);
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) FocusField(h);
        return nullptr;
    case WM_ENABLE: return OnEnable(h, mp1, mp2);
    case WM_SHOW:
        if (!SHORT1FROMMP(mp1)) ShowList(h, false);  // the popup is no child: it does not hide with the field
        return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS: return ForwardTextParams(h, EditOf(h), msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case CBM_SHOWLIST: return MRFROMLONG(ShowList(h, SHORT1FROMMP(mp1) != 0));
    case CBM_ISLISTSHOWING: return MRFROMLONG(Showing(h));
    case CBM_HILITE: {
        bool was = With(h, [&](Combo& c) { bool w = c.hilite; c.hilite = SHORT1FROMMP(mp1) != 0; return w; });
        WinInvalidateRect(h, nullptr, TRUE);
        return MRFROMLONG(was);
    }
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

namespace {
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#2", ComboBoxWndProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_CLIPCHILDREN, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
