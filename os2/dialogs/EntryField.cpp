// The entry field (WC_ENTRYFIELD, "#6"): one line of text with a text
// limit, a selection, insert and overtype, read-only and unreadable
// (password) styles, clipboard cut/copy/paste, and EN_ notifications to
// its owner. The text lives here; WinSetWindowText and WinQueryWindowText
// reach it through WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS.
#include "os2/dialogs/ClipboardText.h"
#include "os2/dialogs/ControlSupport.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace os2::dlg {

namespace {

// Keeps each field's text, selection and scroll position in an Entry record and changes them in
// answer to messages. Typing, deleting and pasting go through EditSelection, which edits the
// record under the lock and then calls Changed to scroll, repaint, place the cursor and tell the
// owner. Pure cursor movement ends in Moved, which does the same without telling the owner.
// Notifications wait until With has returned, because the lock is not recursive: an owner that
// reads the text while handling EN_CHANGE comes back to the same records.
constexpr size_t kDefaultLimit = 32;
// Caps the limit taken from the creation data; it is also the largest value that EM_SETTEXTLIMIT
// can pass in a SHORT.
constexpr size_t kMaxLimit = 32767;

struct Entry {
    std::string text;
    // Holds back new input only; the text may be longer after EM_SETTEXTLIMIT has lowered the
    // limit.
    size_t limit = kDefaultLimit;
    // Both are positions between characters, from 0 to the text's length, and are equal when
    // nothing is selected. The cursor can lie before the anchor, as after Shift+Left.
    size_t anchor = 0, cursor = 0;  // the selection runs between them
    // Index of the leftmost character drawn; the text before it is scrolled out of view.
    size_t firstChar = 0;
    bool changed = false;
    bool readOnly = false;
    bool insertMode = true;
};

ControlRecords<Entry>& EntryRecords() {
    static auto* entries = new ControlRecords<Entry>;
    return *entries;
}

template <class F>
auto With(HWND h, F f) {
    return EntryRecords().With(h, f);
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }

void Notify(HWND h, USHORT code) { NotifyOwner(h, code); }

size_t SelMin(const Entry& e) { return std::min(e.anchor, e.cursor); }
size_t SelMax(const Entry& e) { return std::max(e.anchor, e.cursor); }

// The masked text is as long as the real one, so positions in the record fit both, and widths are
// measured on what is really drawn.
std::string Shown(HWND h, const std::string& text) {
    return (Style(h) & ES_UNREADABLE) ? std::string(text.size(), '*') : text;
}

// The concatenation point is where a following character would start, which makes it usable as a
// cursor position. If the query fails, 7 pixels per character are assumed.
LONG TextWidth(HPS hps, const std::string& s) {
    if (s.empty()) return 0;
    POINTL box[TXTBOX_COUNT] = {};
    if (!GpiQueryTextBox(hps, LONG(s.size()), s.c_str(), TXTBOX_COUNT, box)) return LONG(s.size()) * 7;
    return box[TXTBOX_CONCAT].x;
}

LONG Margin(HWND h) { return (Style(h) & ES_MARGIN) ? 3 : 1; }

// Keeps the cursor in view by moving the first shown character.
void ScrollToCursor(HWND h) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    // A field 100 pixels wide with ES_MARGIN has 100 - 6 - 2 = 92 pixels of room.
    LONG room = r.xRight - r.xLeft - 2 * Margin(h) - 2;
    HPS hps = WinGetPS(h);
    With(h, [&](Entry& e) {
        std::string shown = Shown(h, e.text);
        // A cursor left of the view becomes the first shown character at once. For one too far
        // right, the loop drops leading characters one at a time until the text up to the cursor
        // fits. A cursor already in view leaves the scroll position as it is.
        if (e.cursor < e.firstChar) e.firstChar = e.cursor;
        while (e.firstChar < e.cursor && hps && TextWidth(hps, shown.substr(e.firstChar, e.cursor - e.firstChar)) > room) ++e.firstChar;
        return 0;
    });
    if (hps) WinReleasePS(hps);
}

// Callers run ScrollToCursor first: it brings firstChar down to the cursor, which keeps the start
// of the substring within a text that has just become shorter.
void PlaceCursor(HWND h) {
    // The system has one text cursor, which belongs to the window with the focus.
    if (WinQueryFocus(HWND_DESKTOP) != h) return;
    RECTL r;
    WinQueryWindowRect(h, &r);
    std::string before;
    With(h, [&](Entry& e) {
        before = Shown(h, e.text).substr(e.firstChar, e.cursor > e.firstChar ? e.cursor - e.firstChar : 0);
        return 0;
    });
    HPS hps = WinGetPS(h);
    LONG x = Margin(h) + 1 + (hps ? TextWidth(hps, before) : 0);
    if (hps) WinReleasePS(hps);
    LONG cy = std::max<LONG>(r.yTop - r.yBottom - 2 * Margin(h), 4);
    WinCreateCursor(h, x, Margin(h), 0, cy, CURSOR_SOLID | CURSOR_FLASH, nullptr);
    WinShowCursor(h, TRUE);
}

// Call this after With has returned. The owner is told last, when the scroll position and the
// cursor already match the new text.
void Changed(HWND h) {
    ScrollToCursor(h);
    WinInvalidateRect(h, nullptr, FALSE);
    PlaceCursor(h);
    Notify(h, EN_CHANGE);
}

void Moved(HWND h) {
    ScrollToCursor(h);
    WinInvalidateRect(h, nullptr, FALSE);
    PlaceCursor(h);
}

// Puts text in place of the selection, cut to the limit. False when
// nothing fits (the field is full).
bool ReplaceSelection(Entry& e, std::string insert, bool overtype) {
    size_t lo = SelMin(e), hi = SelMax(e);
    // Overtyping without a selection treats the characters after the cursor as selected: "X" typed
    // after the "a" of "abcd" gives "aXcd". At the end of the text it simply appends.
    if (overtype && lo == hi && hi < e.text.size()) hi = std::min(e.text.size(), hi + insert.size());
    size_t rest = e.text.size() - (hi - lo);
    // With limit 5 and "bc" selected in "abcd", 2 characters stay and 3 fit, so inserting "wxyz"
    // gives "awxyd" and the answer is false. The comparison keeps the unsigned subtraction from
    // wrapping when the text is already longer than the limit.
    size_t room = e.limit > rest ? e.limit - rest : 0;
    bool cut = insert.size() > room;
    if (cut) insert.resize(room);
    // With nothing to insert and nothing selected the record stays untouched, including its
    // changed flag.
    if (insert.empty() && lo == hi) return !cut;
    e.text.replace(lo, hi - lo, insert);
    e.anchor = e.cursor = lo + insert.size();
    e.changed = true;
    return !cut;
}

// One line only: an entry field has no line ends.
std::string ClipboardText(HAB hab) {
    std::string text = QueryClipboardText(hab);
    // Cuts at the first line end, so "one\r\ntwo" is pasted as "one".
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.resize(nl);
    return text;
}

bool Copy(HWND h) {
    if (Style(h) & ES_UNREADABLE) return false;  // a password never leaves the field
    std::string sel = With(h, [](Entry& e) { return e.text.substr(SelMin(e), SelMax(e) - SelMin(e)); });
    // An empty selection leaves the clipboard as it was, and the false answer makes a cut skip its
    // deletion.
    if (sel.empty()) return false;
    SetClipboardText(WinQueryAnchorBlock(h), sel);
    return true;
}

bool EditSelection(HWND h, const std::string& insert, bool overtype = false) {
    bool fits = true, changed = false;
    With(h, [&](Entry& e) {
        // A read-only field counts as fitting, so the attempt gives neither a notification nor a
        // beep.
        if (e.readOnly) return 0;
        std::string before = e.text;
        fits = ReplaceSelection(e, insert, overtype);
        changed = e.text != before;
        return 0;
    });
    if (changed) Changed(h);
    // Text that fits only in part has been inserted as far as it goes, so the owner may get
    // EN_CHANGE and then EN_OVERFLOW.
    if (!fits) {
        Notify(h, EN_OVERFLOW);
        WinAlarm(HWND_DESKTOP, WA_WARNING);
    }
    return changed;
}

MRESULT OnChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
    if (fs & KC_VIRTUALKEY) {
        // The target is clamped to the text's length, which lets the step to the right add one
        // without a check. With Shift the anchor stays and the selection grows or shrinks; without
        // it the anchor follows and the selection collapses.
        auto move = [&](auto where) {
            With(h, [&](Entry& e) {
                e.cursor = std::min(where(e), e.text.size());
                if (!shift) e.anchor = e.cursor;
                return 0;
            });
            Moved(h);
            return MRFROMLONG(TRUE);
        };
        switch (vk) {
        case VK_LEFT: return move([](Entry& e) { return e.cursor ? e.cursor - 1 : 0; });
        case VK_RIGHT: return move([](Entry& e) { return e.cursor + 1; });
        case VK_HOME: return move([](Entry&) { return size_t(0); });
        case VK_END: return move([](Entry& e) { return e.text.size(); });
        case VK_BACKSPACE:
        case VK_DELETE: {
            if (vk == VK_DELETE && shift) { if (Copy(h)) EditSelection(h, ""); return MRFROMLONG(TRUE); }  // cut
            // Without a selection, the character beside the cursor is selected first and then
            // deleted like any other selection: Backspace at 2 in "abc" moves the anchor to 1, and
            // "b" goes. At either end of the text there may be nothing to select, and nothing is
            // deleted.
            With(h, [&](Entry& e) {
                if (e.anchor == e.cursor) {
                    if (vk == VK_BACKSPACE && e.cursor) e.anchor = e.cursor - 1;
                    if (vk == VK_DELETE && e.cursor < e.text.size()) e.anchor = e.cursor + 1;
                }
                return 0;
            });
            EditSelection(h, "");
            return MRFROMLONG(TRUE);
        }
        case VK_INSERT:
            if (shift) { EditSelection(h, ClipboardText(WinQueryAnchorBlock(h))); return MRFROMLONG(TRUE); }  // paste
            if (ctrl) { Copy(h); return MRFROMLONG(TRUE); }
            With(h, [](Entry& e) { e.insertMode = !e.insertMode; return 0; });
            Notify(h, EN_INSERTMODETOGGLE);
            return MRFROMLONG(TRUE);
        default: break;
        }
        // Space arrives as a virtual key but is text as well, so it goes on to the character
        // branch.
        if (vk != VK_SPACE) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);  // Tab, Enter, Esc, arrows up/down: the dialog's
    }
    if ((fs & KC_CHAR) && !ctrl && !(fs & KC_ALT) && ch >= ' ' && ch < 0x100) {
        // The mode is read in a With of its own, because EditSelection takes the lock again.
        bool overtype = With(h, [](Entry& e) { return !e.insertMode; });
        EditSelection(h, std::string(1, char(ch)), overtype);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
}

// Finds the gap between characters nearest to x by comparing x with the middle of each character.
// With characters 8 pixels wide and the text starting at 2, the middles lie at 6 and 14, so a
// click at 11 gives position 1. A click beyond the last character gives the text's length.
size_t CharAt(HWND h, LONG x) {
    HPS hps = WinGetPS(h);
    size_t at = With(h, [&](Entry& e) {
        std::string shown = Shown(h, e.text);
        size_t i = e.firstChar;
        LONG left = Margin(h) + 1;
        while (i < shown.size() && hps) {
            LONG w = TextWidth(hps, shown.substr(e.firstChar, i + 1 - e.firstChar));
            LONG prev = TextWidth(hps, shown.substr(e.firstChar, i - e.firstChar));
            if (left + (w + prev) / 2 > x) break;
            ++i;
        }
        return i;
    });
    if (hps) WinReleasePS(hps);
    return at;
}

MRESULT OnPaint(HWND h) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    using namespace os2::pm;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(h, &r);
    bool enabled = WinIsWindowEnabled(h);
    LONG back = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    LONG fore = enabled ? ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : ControlColor(h, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_MENUDISABLEDTEXT);
    FillRgb(hps, r, back);
    if (Style(h) & ES_MARGIN) Draw3DEdge(hps, r, false);
    std::string shown;
    size_t lo = 0, hi = 0;
    With(h, [&](Entry& e) {
        std::string all = Shown(h, e.text);
        // The start is clamped because substr throws when it lies beyond the end of the text.
        shown = all.substr(std::min(e.firstChar, all.size()));
        // The selection is made relative to the first shown character: with firstChar 3, a
        // selection from 1 to 5 becomes 0 to 2.
        lo = SelMin(e) > e.firstChar ? SelMin(e) - e.firstChar : 0;
        hi = SelMax(e) > e.firstChar ? SelMax(e) - e.firstChar : 0;
        return 0;
    });
    LONG m = Margin(h);
    // The text starts at margin plus 1, the same offset that PlaceCursor and CharAt use; the three
    // must change together.
    RECTL t{r.xLeft + m + 1, r.yBottom + m, r.xRight - m, r.yTop - m};
    ULONG align = (Style(h) & ES_RIGHT) ? DT_RIGHT : (Style(h) & ES_CENTER) ? DT_CENTER : DT_LEFT;
    DrawTextRgb(hps, shown.c_str(), t, fore, -1, align | DT_VCENTER);
    bool focused = WinQueryFocus(HWND_DESKTOP) == h;
    // The selected part is painted over the plain text. Its offsets are measured from the left
    // edge, which holds only for left-aligned text.
    if (focused && hi > lo && align == DT_LEFT) {
        LONG x0 = t.xLeft + TextWidth(hps, shown.substr(0, lo)), x1 = t.xLeft + TextWidth(hps, shown.substr(0, hi));
        RECTL s{x0, t.yBottom, std::min(x1, t.xRight), t.yTop};
        LONG hb = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0), hf = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEFOREGROUND, 0);
        FillRgb(hps, s, hb);
        DrawTextRgb(hps, shown.substr(lo, hi - lo).c_str(), RECTL{x0, t.yBottom, t.xRight, t.yTop}, hf, -1, DT_LEFT | DT_VCENTER);
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT OnSetWindowParams(HWND h, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    if (!(wp->fsStatus & WPM_TEXT)) return WinDefWindowProc(h, WM_SETWINDOWPARAMS, MPFROMP(wp), MPVOID);
    // strnlen stops at cchText, so the caller's text need not be terminated. A null pointer
    // empties the field.
    std::string text = wp->pszText ? std::string(wp->pszText, strnlen(wp->pszText, wp->cchText)) : std::string();
    With(h, [&](Entry& e) {
        // Text set by the program is cut to the limit without EN_OVERFLOW.
        if (text.size() > e.limit) text.resize(e.limit);
        e.text = text;
        e.anchor = e.cursor = 0;
        e.firstChar = 0;
        e.changed = true;
        return 0;
    });
    Changed(h);
    return MRFROMLONG(TRUE);
}

MRESULT OnQueryWindowParams(HWND h, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    std::string text = With(h, [](Entry& e) { return e.text; });
    if (wp->fsStatus & WPM_TEXT) {
        if (wp->pszText && wp->cchText > 0) {
            // One byte is kept for the terminator: a buffer of 4 receives "hel" from "hello".
            size_t n = std::min<size_t>(text.size(), wp->cchText - 1);
            std::memcpy(wp->pszText, text.data(), n);
            wp->pszText[n] = 0;
        }
    }
    // Written only after the copy, since until then cchText holds the size of the caller's buffer.
    // The full length is reported even when the copy was cut short.
    if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = ULONG(text.size());
    ULONG rest = wp->fsStatus & ~ULONG(WPM_TEXT | WPM_CCHTEXT);
    if (rest) {
        // The default procedure gets a copy without the text bits, so it cannot overwrite the text
        // answered above; only the two sizes are taken back.
        WNDPARAMS other = *wp;
        other.fsStatus = rest;
        WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&other), MPVOID);
        wp->cbPresParams = other.cbPresParams;
        wp->cbCtlData = other.cbCtlData;
    }
    return MRFROMLONG(TRUE);
}

MRESULT OnCreate(HWND h, PENTRYFDATA data) {
    // The text given at creation is the window's; take it over.
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    // Asks the default procedure directly, first for the length and then for the text, because the
    // field's own handler would answer from a record that has not been filled yet.
    WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    std::string text(size_t(wp.cchText) + 1, '\0');
    wp.fsStatus = WPM_TEXT;
    wp.pszText = text.data();
    wp.cchText = ULONG(text.size());
    WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    text.resize(std::strlen(text.c_str()));
    EntryRecords().Add(h);
    With(h, [&](Entry& e) {
        // Each part of the creation data is read only if cb covers it: the limit needs two
        // USHORTs, the selection further down the whole structure.
        if (data && data->cb >= sizeof(USHORT) * 2 && data->cchEditLimit) e.limit = std::min<size_t>(data->cchEditLimit, kMaxLimit);
        // The initial text is never cut: 40 characters under the default limit of 32 raise the
        // limit to 40.
        e.limit = std::max(e.limit, text.size());
        e.text = text;
        e.readOnly = (Style(h) & ES_READONLY) != 0;
        if (data && data->cb >= sizeof(ENTRYFDATA)) {
            e.anchor = std::min<size_t>(data->ichMinSel, e.text.size());
            e.cursor = std::min<size_t>(data->ichMaxSel, e.text.size());
        }
        return 0;
    });
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY EntryFieldWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(h, static_cast<PENTRYFDATA>(mp1));
    case WM_DESTROY: {
        if (WinQueryFocus(HWND_DESKTOP) == h) WinDestroyCursor(h);
        EntryRecords().Remove(h);
        return nullptr;
    }
    case WM_PAINT: return OnPaint(h);
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(h, static_cast<PWNDPARAMS>(mp1));
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(h, static_cast<PWNDPARAMS>(mp1));
    case WM_CHAR: return OnChar(h, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) {
            // Coming in, the whole text is selected, ready to be typed over.
            With(h, [](Entry& e) { e.anchor = 0; e.cursor = e.text.size(); return 0; });
            Moved(h);
            Notify(h, EN_SETFOCUS);
        } else {
            WinDestroyCursor(h);
            WinInvalidateRect(h, nullptr, FALSE);
            Notify(h, EN_KILLFOCUS);
        }
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
        // The focus comes first, because WM_SETFOCUS selects the whole text and may scroll it. The
        // click is then measured in the final view and replaces that selection.
        if (WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
        size_t at = CharAt(h, SHORT(SHORT1FROMMP(mp1)));
        With(h, [&](Entry& e) {
            if (msg == WM_BUTTON1DBLCLK) { e.anchor = 0; e.cursor = e.text.size(); }
            else e.anchor = e.cursor = at;
            return 0;
        });
        Moved(h);
        return MRFROMLONG(TRUE);
    }
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    // Reading clears the flag, so a second query answers FALSE until the next change.
    case EM_QUERYCHANGED: return MRFROMLONG(With(h, [](Entry& e) { bool c = e.changed; e.changed = false; return c; }));
    case EM_QUERYSEL: return With(h, [](Entry& e) { return MRFROM2SHORT(SelMin(e), SelMax(e)); });
    case EM_SETSEL:
        With(h, [&](Entry& e) {
            // Both ends are clamped to the text and may come in either order: 5 and 2 in "abcdef"
            // select from 2 to 5, with the cursor at 5.
            size_t lo = std::min<size_t>(SHORT1FROMMP(mp1), e.text.size()), hi = std::min<size_t>(SHORT2FROMMP(mp1), e.text.size());
            e.anchor = std::min(lo, hi);
            e.cursor = std::max(lo, hi);
            return 0;
        });
        Moved(h);
        return MRFROMLONG(TRUE);
    case EM_SETTEXTLIMIT: {
        SHORT limit = SHORT(SHORT1FROMMP(mp1));
        // Limits above 32767 turn negative in the SHORT and are refused.
        if (limit < 0) return MRFROMLONG(FALSE);
        // The text already there stays whole; only new input is held to the limit.
        With(h, [&](Entry& e) { e.limit = size_t(limit); return 0; });
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYREADONLY: return MRFROMLONG(With(h, [](Entry& e) { return e.readOnly; }));
    case EM_SETREADONLY: {
        // Editing checks the flag in the record; the style bit is set alongside for code that
        // reads the window's style. The answer is the previous state.
        bool was = With(h, [&](Entry& e) { bool w = e.readOnly; e.readOnly = SHORT1FROMMP(mp1) != 0; return w; });
        WinSetWindowBits(h, QWL_STYLE, SHORT1FROMMP(mp1) ? ES_READONLY : 0, ES_READONLY);
        return MRFROMLONG(was);
    }
    case EM_SETINSERTMODE: return MRFROMLONG(With(h, [&](Entry& e) { bool w = e.insertMode; e.insertMode = SHORT1FROMMP(mp1) != 0; return w; }));
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(With(h, [](Entry& e) { return USHORT(e.firstChar); }));
    case EM_SETFIRSTCHAR: {
        bool ok = With(h, [&](Entry& e) {
            // A position equal to the text's length is accepted and shows an empty field.
            if (SHORT1FROMMP(mp1) > e.text.size()) return false;
            e.firstChar = SHORT1FROMMP(mp1);
            return true;
        });
        WinInvalidateRect(h, nullptr, FALSE);
        return MRFROMLONG(ok);
    }
    case EM_COPY: return MRFROMLONG(Copy(h));
    // Copies first and deletes only if that worked. In a read-only field the copy still reaches
    // the clipboard, but the answer is FALSE.
    case EM_CUT: return MRFROMLONG(Copy(h) && EditSelection(h, ""));
    case EM_CLEAR: return MRFROMLONG(EditSelection(h, ""));
    case EM_PASTE: return MRFROMLONG(EditSelection(h, ClipboardText(WinQueryAnchorBlock(h))));
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

namespace {
// The class is there as soon as the library is loaded, like the other standard ones.
const bool registered = [] {
    // Runs during static initialization and holds the window tree's lock while the class is
    // entered.
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#6", EntryFieldWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
