// Keys and the mouse in the multi-line entry field: moving and selecting,
// typing, the edit keys, the clipboard keys, and selecting with button 1.
#include "os2/dialogs/MleWindow.h"
#include <algorithm>
#include <cctype>

namespace os2::dlg {

namespace {

// Turns keys and button 1 into cursor moves, selections and edits of the field held in MleState.
// MleOnChar offers a key to Move first, then to the edit and clipboard keys, and last takes it as
// a character; MleOnMouse finds the text position under the pointer with PosAtPoint. Text and
// selection change through the shared window functions, not directly. The selection runs from
// st.anchor to st.cursor, so extending it keeps the anchor and moves the cursor alone.
constexpr LONG kMargin = 2;

// The UCHAR casts are needed because isalnum takes no negative values and char may be signed.
// Bytes from 0x80 up count as letters whatever the locale says.
bool IsWordChar(char c) { return std::isalnum(UCHAR(c)) || c == '_' || UCHAR(c) >= 0x80; }

// Skips the separators before p, then the word before them, and so lands on a word's first
// character: in "ab  cd" position 4 goes to 2, then to 0.
size_t WordLeft(const std::string& s, size_t p) {
    while (p > 0 && !IsWordChar(s[p - 1])) --p;
    while (p > 0 && IsWordChar(s[p - 1])) --p;
    return p;
}

// Skips the rest of the word first and the separators after it, so it lands on the start of the
// next word: in "ab  cd" position 0 goes to 2, then to 4.
size_t WordRight(const std::string& s, size_t p) {
    while (p < s.size() && IsWordChar(s[p])) ++p;
    while (p < s.size() && !IsWordChar(s[p])) ++p;
    return p;
}

// The position a line up or down (rows away), keeping the column wanted.
size_t LineMove(MleState& st, long rows) {
    size_t line = st.text.LineOf(st.cursor);
    // A negative wantedX means no column is held yet. It is taken once at the first vertical move,
    // so passing through a short line does not lose the column.
    if (st.wantedX < 0) st.wantedX = st.text.XOf(st.cursor);
    long to = std::clamp<long>(long(line) + rows, 0, long(st.text.LineCount()) - 1);
    return st.text.PosAt(size_t(to), st.wantedX);
}

bool Move(HWND h, MleState& st, USHORT vk, bool shift, bool ctrl) {
    const std::string& s = st.text.Text();
    size_t p = st.cursor, line = st.text.LineOf(p);
    long rows = long(MleRows(h, st));
    bool keepColumn = false;
    switch (vk) {
    case VK_LEFT:
        // Without Shift or Ctrl, an existing selection collapses to its lower end, and the cursor
        // does not step one further.
        if (!shift && st.anchor != st.cursor && !ctrl) p = std::min(st.anchor, st.cursor);
        else p = ctrl ? WordLeft(s, p) : (p ? p - 1 : 0);
        break;
    case VK_RIGHT:
        if (!shift && st.anchor != st.cursor && !ctrl) p = std::max(st.anchor, st.cursor);
        else p = ctrl ? WordRight(s, p) : std::min(p + 1, s.size());
        break;
    case VK_UP: p = LineMove(st, -1); keepColumn = true; break;
    case VK_DOWN: p = LineMove(st, 1); keepColumn = true; break;
    case VK_PAGEUP:
        p = LineMove(st, -rows);
        keepColumn = true;
        MleScrollTo(h, st, st.topLine > size_t(rows) ? st.topLine - size_t(rows) : 0, st.xOffset);
        break;
    case VK_PAGEDOWN:
        p = LineMove(st, rows);
        keepColumn = true;
        MleScrollTo(h, st, st.topLine + size_t(rows), st.xOffset);
        break;
    case VK_HOME: p = ctrl ? 0 : st.text.LineStart(line); break;
    case VK_END: p = ctrl ? s.size() : st.text.LineTextEnd(line); break;
    default: return false;
    }
    // Without Shift the anchor goes along to p, which leaves an empty selection.
    MleSelect(h, st, shift ? st.anchor : p, p, keepColumn);
    return true;
}

// Backspace and Delete: the selection, else the character before or at the cursor.
void Erase(HWND h, MleState& st, bool before) {
    if (st.readOnly) return;
    size_t lo = std::min(st.anchor, st.cursor), hi = std::max(st.anchor, st.cursor);
    // With an empty selection the range grows by one character. At the very start or end of the
    // text it stays empty, and MleEdit gets nothing to remove.
    if (lo == hi) {
        if (before && lo) --lo;
        else if (!before && hi < st.text.Length()) ++hi;
    }
    MleEdit(h, st, lo, hi - lo, "", MleEditKind::Inserted);
}

// A read-only field beeps and still reports the key as handled, so it goes no further.
bool Type(HWND h, MleState& st, const std::string& text) {
    if (st.readOnly) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return true;
    }
    MleReplaceSelection(h, st, text, MleEditKind::Typed);
    return true;
}

size_t PosAtPoint(HWND h, MleState& st, LONG x, LONG y) {
    RECTL a = MleTextArea(h, st);
    // PM's y grows upwards, so rows count down from the top edge: with yTop 100 and lineHeight 16,
    // y 99 is row 0 and y 83 is (100 - 1 - 83) / 16 = row 1.
    LONG row = (a.yTop - 1 - y) / std::max<LONG>(1, st.lineHeight);
    // A point above the area gives the line before the first shown, and one below it the line
    // after the last, so a drag can reach text outside the view.
    long line = std::clamp<long>(long(st.topLine) + (y >= a.yTop ? -1 : y < a.yBottom ? long(MleRows(h, st)) : row), 0,
                                 long(st.text.LineCount()) - 1);
    return st.text.PosAt(size_t(line), x - a.xLeft - kMargin + st.xOffset);
}

}  // namespace

MRESULT MleOnChar(HWND h, MleState& st, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
    if ((fs & KC_VIRTUALKEY) && !alt) {
        if (Move(h, st, vk, shift, ctrl)) return MRFROMLONG(TRUE);
        switch (vk) {
        case VK_BACKSPACE: Erase(h, st, true); return MRFROMLONG(TRUE);
        case VK_DELETE:
            // Shift+Delete cuts: the text goes only when MleCopy succeeded.
            if (shift) { if (!st.readOnly && MleCopy(h, st)) Erase(h, st, false); }
            else Erase(h, st, false);
            return MRFROMLONG(TRUE);
        case VK_INSERT:
            if (shift) MlePaste(h, st);
            else if (ctrl) MleCopy(h, st);
            else st.insertMode = !st.insertMode;
            return MRFROMLONG(TRUE);
        case VK_NEWLINE:
        case VK_ENTER:
            if (st.readOnly) break;  // a field that takes no text leaves Enter to the dialog
            return MRFROMLONG(Type(h, st, "\n"));
        case VK_TAB:
            if (st.readOnly || ctrl || (WinQueryWindowULong(h, QWL_STYLE) & MLS_IGNORETAB)) break;
            return MRFROMLONG(Type(h, st, "\t"));
        // Keys with KC_VIRTUALKEY never get to the character test further down, so the space has
        // to be typed here.
        case VK_SPACE: return MRFROMLONG(Type(h, st, " "));
        default: break;
        }
        return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    }
    if ((fs & KC_CHAR) && !ctrl && !alt && ch >= ' ' && ch < 0x100) return MRFROMLONG(Type(h, st, std::string(1, char(ch))));
    return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
}

MRESULT MleOnMouse(HWND h, MleState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The SHORT casts keep the sign: while the mouse is captured, a point left of or below the
    // window is negative, and 0xFFFB must read as -5.
    LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    switch (msg) {
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
        if (WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
        size_t p = PosAtPoint(h, st, x, y);
        bool shift = SHORT2FROMMP(mp2) & KC_SHIFT;
        MleSelect(h, st, shift ? st.anchor : p, p);
        st.selecting = true;
        WinSetCapture(HWND_DESKTOP, h);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {
        const std::string& s = st.text.Text();
        // Grows from the clicked position to both sides while word characters follow. Between two
        // separators lo and hi stay equal and the selection is empty.
        size_t p = PosAtPoint(h, st, x, y), lo = p, hi = p;
        while (lo > 0 && IsWordChar(s[lo - 1])) --lo;
        while (hi < s.size() && IsWordChar(s[hi])) ++hi;
        MleSelect(h, st, lo, hi);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (!st.selecting) return WinDefWindowProc(h, msg, mp1, mp2);
        MleSelect(h, st, st.anchor, PosAtPoint(h, st, x, y));
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        // The capture is given back only when a press in the text took it.
        if (st.selecting) {
            st.selecting = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        }
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

}  // namespace os2::dlg
