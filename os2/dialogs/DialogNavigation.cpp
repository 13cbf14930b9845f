// Keyboard navigation in dialogs: Tab and Backtab through the items that
// have WS_TABSTOP, arrows within a group (an item with WS_GROUP starts
// one), mnemonics ("~" in an item's text), Enter for the focused or the
// default push button and Esc for cancel.
#include "os2/dialogs/DialogState.h"
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace os2::dlg {

namespace {

bool IsFrameControl(HWND h) {
    USHORT id = WinQueryWindowUShort(h, QWS_ID);
    return id >= 0x8000 && id <= 0x800f;
}

std::vector<HWND> Items(HWND dlg) {
    std::vector<HWND> items;
    for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (!IsFrameControl(h)) items.push_back(h);
    return items;
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }

std::string ClassOf(HWND h) {
    char name[64] = {};
    WinQueryClassName(h, sizeof(name), name);
    return name;
}

LONG DlgCode(HWND h) { return LONG(LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID))); }
// Controls of other classes (the dialog-control library's) say what they are.
bool IsStatic(HWND h) { return ClassOf(h) == "#5" || (DlgCode(h) & DLGC_STATIC); }
bool IsButton(HWND h) { return ClassOf(h) == "#3" || (DlgCode(h) & DLGC_RADIOBUTTON); }
ULONG ButtonKind(HWND h) { return Style(h) & BS_PRIMARYSTYLES; }
bool IsPushButton(HWND h) { return IsButton(h) && (ButtonKind(h) == BS_PUSHBUTTON || ButtonKind(h) == BS_USERBUTTON); }
bool IsRadio(HWND h) { return IsButton(h) && (ButtonKind(h) == BS_RADIOBUTTON || ButtonKind(h) == BS_AUTORADIOBUTTON); }
// Its own visibility: a dialog not shown yet still has items to focus.
bool Usable(HWND h) { return (Style(h) & WS_VISIBLE) && !(Style(h) & WS_DISABLED); }

int IndexOf(const std::vector<HWND>& items, HWND h) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == h) return int(i);
    return -1;
}

// [first, last) of the group item i belongs to.
std::pair<int, int> GroupOf(const std::vector<HWND>& items, int i) {
    int n = int(items.size());
    int first = i;
    while (first > 0 && !(Style(items[first]) & WS_GROUP)) --first;
    int last = i + 1;
    while (last < n && !(Style(items[last]) & WS_GROUP)) ++last;
    return {first, last};
}

// The checked radio button of the group of a radio button, else the button itself.
HWND CheckedInGroup(const std::vector<HWND>& items, HWND h) {
    int i = IndexOf(items, h);
    if (i < 0 || !IsRadio(h)) return h;
    auto [first, last] = GroupOf(items, i);
    for (int k = first; k < last; ++k)
        if (IsRadio(items[k]) && Usable(items[k]) && LONGFROMMR(WinSendMsg(items[k], BM_QUERYCHECK, MPVOID, MPVOID)) == 1) return items[k];
    return h;
}

HWND Step(const std::vector<HWND>& items, int from, int first, int last, int dir, bool tabOnly) {
    int n = last - first;
    if (n <= 0) return 0;
    int start = from < first || from >= last ? (dir > 0 ? last - 1 : first) : from;
    for (int s = 1; s <= n; ++s) {
        int k = first + ((start - first + dir * s) % n + n) % n;
        HWND h = items[k];
        if (!Usable(h)) continue;
        if (tabOnly ? !(Style(h) & WS_TABSTOP) : IsStatic(h)) continue;
        return h;
    }
    return 0;
}

bool MatchesMnemonic(HWND h, UCHAR ch) {
    LONG len = WinQueryWindowTextLength(h);
    if (len <= 0) return false;
    std::string text(size_t(len) + 1, '\0');
    WinQueryWindowText(h, len + 1, text.data());
    const char* tilde = std::strchr(text.c_str(), '~');
    return tilde && tilde[1] && std::tolower(UCHAR(tilde[1])) == std::tolower(ch);
}

void Focus(HWND h) {
    if (h) WinSetFocus(HWND_DESKTOP, h);
}

bool Mnemonic(HWND dlg, UCHAR ch) {
    auto items = Items(dlg);
    for (size_t i = 0; i < items.size(); ++i) {
        HWND h = items[i];
        if (!Usable(h) || !MatchesMnemonic(h, ch)) continue;
        if (IsStatic(h)) {
            // A label's mnemonic goes to the item after it.
            for (size_t k = i + 1; k < items.size(); ++k)
                if (Usable(items[k]) && !IsStatic(items[k])) { Focus(items[k]); return true; }
            return true;
        }
        Focus(h);
        if (IsButton(h)) WinSendMsg(h, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
    }
    return false;
}

// The notebook a page's dialog is a page of, or 0.
HWND NotebookOf(HWND dlg) {
    HWND parent = WinQueryWindow(dlg, QW_PARENT);
    return parent && parent != HWND_DESKTOP && ClassOf(parent) == "#40" ? parent : 0;
}

// Hands a key a page leaves to its notebook, which turns pages with it or
// passes it on to the notebook's own dialog.
bool ToNotebook(HWND book, MPARAM mp1, MPARAM mp2) { return LONGFROMMR(WinSendMsg(book, WM_CHAR, mp1, mp2)) != 0; }

HWND DefaultButton(HWND dlg) {
    for (HWND h : Items(dlg))
        if (IsPushButton(h) && (Style(h) & BS_DEFAULT) && Usable(h)) return h;
    return 0;
}

}  // namespace

HWND FocusItem(HWND dlg) {
    HWND h = WinQueryFocus(HWND_DESKTOP);
    while (h && h != HWND_DESKTOP) {
        HWND parent = WinQueryWindow(h, QW_PARENT);
        if (parent == dlg) return h;
        h = parent;
    }
    return 0;
}

bool HandleDialogKey(HWND dlg, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP) return false;
    if (fs & KC_VIRTUALKEY) {
        bool shift = fs & KC_SHIFT;
        switch (vk) {
        case VK_TAB:
        case VK_BACKTAB: {
            bool back = vk == VK_BACKTAB || shift;
            HWND from = FocusItem(dlg);
            // A notebook page's dialog hands Tab off its last (Backtab off its first)
            // item to the notebook, which leads it out of the page.
            if (HWND book = NotebookOf(dlg); book && from && from == WinEnumDlgItem(dlg, 0, back ? EDI_FIRSTTABITEM : EDI_LASTTABITEM))
                return ToNotebook(book, mp1, mp2);
            HWND to = WinEnumDlgItem(dlg, from, from ? (back ? EDI_PREVTABITEM : EDI_NEXTTABITEM) : (back ? EDI_LASTTABITEM : EDI_FIRSTTABITEM));
            if (to) Focus(CheckedInGroup(Items(dlg), to));
            return true;
        }
        case VK_DOWN:
        case VK_RIGHT:
        case VK_UP:
        case VK_LEFT: {
            if (fs & (KC_ALT | KC_CTRL)) return false;
            HWND from = FocusItem(dlg);
            if (!from) return false;
            bool back = vk == VK_UP || vk == VK_LEFT;
            HWND to = WinEnumDlgItem(dlg, from, back ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM);
            if (to && to != from) {
                Focus(to);
                if (IsButton(to) && ButtonKind(to) == BS_AUTORADIOBUTTON) WinSendMsg(to, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
            }
            return true;
        }
        case VK_ENTER:
        case VK_NEWLINE: {
            HWND from = FocusItem(dlg);
            HWND target = from && IsPushButton(from) ? from : DefaultButton(dlg);
            if (target) WinSendMsg(target, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
            else if (HWND book = NotebookOf(dlg)) return ToNotebook(book, mp1, mp2);  // the default button of the notebook's dialog
            return true;
        }
        case VK_PAGEUP:
        case VK_PAGEDOWN:
            // Alt+PgUp and Alt+PgDn on a notebook page turn the notebook's pages.
            if (HWND book = NotebookOf(dlg); book && (fs & KC_ALT)) return ToNotebook(book, mp1, mp2);
            break;
        case VK_ESC:
            // Esc on a page cancels the notebook's dialog, not the page.
            if (HWND book = NotebookOf(dlg)) return ToNotebook(book, mp1, mp2);
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return true;
        default: break;
        }
    }
    if ((fs & KC_CHAR) && !(fs & KC_CTRL) && ch > ' ' && ch < 0x100) {
        if (Mnemonic(dlg, UCHAR(ch))) return true;
        // A mnemonic no item of a page has may be one of the notebook's dialog.
        if (HWND book = NotebookOf(dlg)) return ToNotebook(book, mp1, mp2);
        return false;
    }
    return false;
}

}  // namespace os2::dlg

using namespace os2::dlg;

HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
    if (!WinIsWindow(0, hwndDlg)) return 0;
    auto items = Items(hwndDlg);
    if (items.empty()) return 0;
    int n = int(items.size());
    int at = hwnd ? IndexOf(items, hwnd) : -1;
    if (hwnd && at < 0) {
        // A window inside an item counts as that item.
        for (HWND h = hwnd; h && at < 0; h = WinQueryWindow(h, QW_PARENT)) at = IndexOf(items, h);
        if (at < 0) return 0;
    }
    switch (code) {
    case EDI_FIRSTTABITEM: return Step(items, -1, 0, n, 1, true);
    case EDI_LASTTABITEM: return Step(items, -1, 0, n, -1, true);
    case EDI_NEXTTABITEM: return Step(items, at, 0, n, 1, true);
    case EDI_PREVTABITEM: return Step(items, at, 0, n, -1, true);
    default: break;
    }
    if (at < 0) return 0;
    auto [first, last] = GroupOf(items, at);
    switch (code) {
    case EDI_FIRSTGROUPITEM: return Step(items, -1, first, last, 1, false);
    case EDI_LASTGROUPITEM: return Step(items, -1, first, last, -1, false);
    case EDI_NEXTGROUPITEM: return Step(items, at, first, last, 1, false);
    case EDI_PREVGROUPITEM: return Step(items, at, first, last, -1, false);
    default: return 0;
    }
}
