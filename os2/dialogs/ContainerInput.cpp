// Keyboard and mouse in a container: the cursor moves with the arrows,
// Home, End and the page keys, '+' and '-' (or Right and Left in the tree)
// expand and collapse, Enter and a double click send CN_ENTER, a click
// selects, a click on a tree button opens or closes the branch.
#include "os2/dialogs/ContainerState.h"
#include <algorithm>

namespace os2::dlg::cnr {

namespace {

bool Multiple(const Container& c) { return c.Style() & CCS_MULTIPLESEL; }
// When both style bits are set, multiple selection wins.
bool Extended(const Container& c) { return (c.Style() & CCS_EXTENDSEL) && !Multiple(c); }

// Takes the record, not its node: an owner may remove records or destroy the container from a
// notification, and a node pointer kept across one could be stale. Use it before each further step
// on the same record.
bool StillThere(Container& c, PRECORDCORE rec) {
    RecordNode* n = c.records.Find(rec);
    return !c.destroyed && n && n->inserted;
}

// Extended selection without modifiers: this record only.
void SelectOnly(Container& c, RecordNode* n) {
    PRECORDCORE rec = n->rec;
    std::vector<PRECORDCORE> others;
    // The selected records are collected first, because each SetEmphasis below notifies the owner,
    // who may change the list during the walk.
    for (RecordNode* r = c.records.FirstTop(); r; r = c.records.NextInOrder(r))
        if (r != n && (r->rec->flRecordAttr & CRA_SELECTED)) others.push_back(r->rec);
    for (PRECORDCORE o : others)
        if (StillThere(c, o)) SetEmphasis(c, c.records.Find(o), false, CRA_SELECTED);
    // Cursor and selection go on in one call, so the owner gets a single CN_EMPHASIS for this
    // record with both bits, or none when neither changes.
    if (StillThere(c, rec)) MoveCursor(c, c.records.Find(rec), true);
}

// Extended selection with Shift: everything from the anchor to this record.
void SelectRange(Container& c, RecordNode* n) {
    // The slots must be current before their addresses are taken, as the range is worked out from
    // positions in that array.
    EnsureLayout(c);
    const Slot* a = c.anchor ? SlotOf(c, c.anchor) : nullptr;
    const Slot* b = SlotOf(c, n);
    // Without an anchor, or when either end has no slot, there is no range, and Shift acts like a
    // plain selection.
    if (!a || !b) { SelectOnly(c, n); c.anchor = n; return; }
    // The slot pointers become indexes, put in ascending order so the range works both ways:
    // anchor at 7 and target at 3 select slots 3 to 7.
    size_t from = size_t(a - c.layout.slots.data()), to = size_t(b - c.layout.slots.data());
    if (from > to) std::swap(from, to);
    // The wish for each slot is copied out before any change, since a notification may rebuild the
    // layout. Slots outside the range are listed with false, so the range replaces the old
    // selection.
    std::vector<std::pair<PRECORDCORE, bool>> wanted;
    for (size_t i = 0; i < c.layout.slots.size(); ++i) wanted.push_back({c.layout.slots[i].node->rec, i >= from && i <= to});
    PRECORDCORE target = n->rec;
    for (auto& [rec, on] : wanted)
        if (StillThere(c, rec)) SetEmphasis(c, c.records.Find(rec), on, CRA_SELECTED);
    // Only the cursor moves to the target; the anchor stays, so the next Shift step measures from
    // the same record.
    if (StillThere(c, target)) SetEmphasis(c, c.records.Find(target), true, CRA_CURSORED);
}

// The cursor's slot index in the layout, -1 when it shows none.
long CursorIndex(Container& c) {
    // The index holds only for the current layout; VirtualKey calls EnsureLayout before asking for
    // it.
    const Slot* s = c.cursor ? SlotOf(c, c.cursor) : nullptr;
    return s ? long(s - c.layout.slots.data()) : -1;
}

// How many slots one step up or down covers (icon view: one grid row).
long RowStep(Container& c) {
    if (CurrentView(c) != CV_ICON || c.layout.slots.size() < 2) return 1;
    // Counts the slots that share the first slot's y. With y values 0, 0, 0, 40 the step is 3, and
    // that step is used from every row.
    LONG y0 = c.layout.slots[0].row.y;
    long n = 1;
    while (size_t(n) < c.layout.slots.size() && c.layout.slots[size_t(n)].row.y == y0) ++n;
    return n;
}

void GoTo(Container& c, long index, bool shift, bool ctrl) {
    // With no slots the upper bound below would be -1, and std::clamp needs bounds in order.
    if (c.layout.slots.empty()) return;
    // Callers may pass an index beyond either end: with 10 slots, 19 becomes 9 and -9 becomes 0.
    index = std::clamp<long>(index, 0, long(c.layout.slots.size()) - 1);
    RecordNode* n = c.layout.slots[size_t(index)].node;
    // The anchor is left alone here, so repeated Shift steps grow or shrink one range.
    if (Extended(c) && shift) { SelectRange(c, n); ScrollIntoView(c, n); return; }
    if (Extended(c) && !ctrl) { SelectOnly(c, n); c.anchor = n; return; }
    // Reached without extended selection, or with Ctrl in it: the cursor moves, and selection
    // follows only when SingleSel() holds.
    MoveCursor(c, n, c.SingleSel());
    if (!shift) c.anchor = n;
}

// `key` tells the owner whether Enter or a double click was used; the record is null when there is
// no cursor.
void Enter(Container& c, RecordNode* n, bool key) {
    NOTIFYRECORDENTER ne{c.hwnd, ULONG(key), n ? n->rec : nullptr};
    Notify(c, CN_ENTER, &ne);
}

// False only when there is no cursor, and the caller then goes to the first slot. A key with
// nothing to do, such as Right on a record without children, still counts as handled.
bool TreeLeftRight(Container& c, bool right, bool shift, bool ctrl) {
    RecordNode* n = c.cursor;
    if (!n) return false;
    if (right) {
        // Right takes two presses: the first opens a closed branch, the next moves on to the
        // following slot.
        if (n->first && !IsExpanded(*n)) SetExpanded(c, n, true);
        else if (n->first) GoTo(c, CursorIndex(c) + 1, shift, ctrl);
    } else {
        // Left closes an open branch first; on a closed or childless record it goes up to the
        // parent.
        if (n->first && IsExpanded(*n)) SetExpanded(c, n, false);
        else if (n->parent) {
            EnsureLayout(c);
            if (const Slot* p = SlotOf(c, n->parent)) GoTo(c, long(p - c.layout.slots.data()), shift, ctrl);
        }
    }
    return true;
}

MRESULT VirtualKey(Container& c, USHORT vk, bool shift, bool ctrl, MPARAM mp1, MPARAM mp2) {
    EnsureLayout(c);
    ULONG view = CurrentView(c);
    long at = CursorIndex(c), last = long(c.layout.slots.size()) - 1;
    RECTL area = RowsArea(c);
    // Slots per page, at least 1. An area 200 high with a line height of 16 gives 200 / 18 = 11.
    // The inner max keeps the divisor above zero.
    long page = std::max<long>(1, (area.yTop - area.yBottom) / std::max<LONG>(1, c.lineHeight + 2));
    bool grid = view == CV_ICON || (c.Attr() & CV_FLOW);
    switch (vk) {
    // A cursor without a slot starts at the first one. In an icon view with 4 slots per row, Up
    // from slot 6 goes to 2; other views step by one.
    case VK_UP: GoTo(c, at < 0 ? 0 : at - (grid && view == CV_ICON ? RowStep(c) : 1), shift, ctrl); return MRFROMLONG(TRUE);
    case VK_DOWN: GoTo(c, at < 0 ? 0 : at + (grid && view == CV_ICON ? RowStep(c) : 1), shift, ctrl); return MRFROMLONG(TRUE);
    case VK_HOME: GoTo(c, 0, shift, ctrl); return MRFROMLONG(TRUE);
    case VK_END: GoTo(c, last, shift, ctrl); return MRFROMLONG(TRUE);
    case VK_PAGEUP: GoTo(c, at < 0 ? 0 : at - page, shift, ctrl); return MRFROMLONG(TRUE);
    case VK_PAGEDOWN: GoTo(c, at < 0 ? 0 : at + page, shift, ctrl); return MRFROMLONG(TRUE);
    case VK_LEFT:
    case VK_RIGHT: {
        bool right = vk == VK_RIGHT;
        if (view == CV_TREE) {
            if (!TreeLeftRight(c, right, shift, ctrl)) GoTo(c, 0, shift, ctrl);
        } else if (grid) {
            GoTo(c, at < 0 ? 0 : at + (right ? 1 : -1), shift, ctrl);
        } else {
            // In a plain list Left and Right have no neighbour to go to, so they scroll sideways
            // and leave the cursor alone.
            ScrollBy(c, right ? 16 : -16, 0);
        }
        return MRFROMLONG(TRUE);
    }
    case VK_NEWLINE:
    case VK_ENTER: Enter(c, c.cursor, true); return MRFROMLONG(TRUE);
    default: break;
    }
    return WinDefWindowProc(c.hwnd, WM_CHAR, mp1, mp2);
}

}  // namespace

MRESULT OnChar(Container& c, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    // Key releases and Alt combinations are not the container's; acting on releases too would run
    // each key twice.
    if ((fs & KC_KEYUP) || (fs & KC_ALT)) return WinDefWindowProc(c.hwnd, WM_CHAR, mp1, mp2);
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
    USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    // With Ctrl held the character is dropped, while virtual keys still get through with the ctrl
    // flag.
    UCHAR ch = (fs & KC_CHAR) && !ctrl ? CHAR1FROMMP(mp2) : 0;
    if (vk == VK_SPACE || ch == ' ') {
        // In single selection the selection follows the cursor, so there is nothing to toggle and
        // the default procedure gets the key.
        if (c.SingleSel() || !c.cursor) return WinDefWindowProc(c.hwnd, WM_CHAR, mp1, mp2);
        SetEmphasis(c, c.cursor, !(c.cursor->rec->flRecordAttr & CRA_SELECTED), CRA_SELECTED);
        return MRFROMLONG(TRUE);
    }
    // Tested before the characters, so a message that carries both is treated as a virtual key.
    if (vk) return VirtualKey(c, vk, shift, ctrl, mp1, mp2);
    if ((ch == '+' || ch == '-') && CurrentView(c) == CV_TREE) {
        if (c.cursor) SetExpanded(c, c.cursor, ch == '+');
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(c.hwnd, WM_CHAR, mp1, mp2);
}

MRESULT OnButtonDown(Container& c, MPARAM mp1, bool dbl) {
    if (!WinIsWindowEnabled(c.hwnd)) return MRFROMLONG(TRUE);
    if (WinQueryFocus(HWND_DESKTOP) != c.hwnd) WinSetFocus(HWND_DESKTOP, c.hwnd);
    // Taking the focus makes OnFocus notify the owner, who may destroy the container there. The
    // state outlives that call only through Busy, so it must be checked before going on.
    if (c.destroyed) return MRFROMLONG(TRUE);
    // The casts to SHORT keep the sign: a low word of 0xFFFB is -5, not 65531.
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    bool onButton = false;
    const Slot* s = SlotAt(c, p, &onButton);
    if (!s) return MRFROMLONG(TRUE);
    RecordNode* n = s->node;
    // The tree button only opens or closes the branch; it does not select the record or count as
    // part of a double click.
    if (onButton) {
        SetExpanded(c, n, !IsExpanded(*n));
        return MRFROMLONG(TRUE);
    }
    if (dbl) {
        // The first click of the two chose the record already.
        PRECORDCORE rec = n->rec;
        if (c.cursor != n) MoveCursor(c, n, c.SingleSel());
        // MoveCursor may have notified the owner, so the record is looked up again before CN_ENTER
        // names it.
        if (StillThere(c, rec)) Enter(c, c.records.Find(rec), false);
        return MRFROMLONG(TRUE);
    }
    bool shift = WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000, ctrl = WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000;
    if (c.SingleSel()) MoveCursor(c, n, true);
    else if (Multiple(c) || ctrl) {
        PRECORDCORE rec = n->rec;
        // Cursor first, then the toggle, as two changes with their own notifications; the record
        // and the anchor are therefore looked up again after each.
        SetEmphasis(c, n, true, CRA_CURSORED);
        if (StillThere(c, rec)) SetEmphasis(c, c.records.Find(rec), !(rec->flRecordAttr & CRA_SELECTED), CRA_SELECTED);
        c.anchor = c.records.Find(rec);
    } else if (shift) SelectRange(c, n);
    else { c.anchor = n; SelectOnly(c, n); }
    return MRFROMLONG(TRUE);
}

MRESULT OnContextMenu(Container& c, MPARAM mp1, MPARAM mp2) {
    bool fromKeyboard = SHORT1FROMMP(mp2) != 0;
    // From the keyboard the menu belongs to the cursor's record, whatever position mp1 holds. With
    // the mouse it is the record under the pointer, or null over empty space.
    RecordNode* n = c.cursor;
    if (!fromKeyboard) {
        POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
        bool onButton;
        const Slot* s = SlotAt(c, p, &onButton);
        n = s ? s->node : nullptr;
    }
    Notify(c, CN_CONTEXTMENU, n ? n->rec : nullptr);
    return MRFROMLONG(TRUE);
}

MRESULT OnBeginDrag(Container& c, MPARAM mp1) {
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    bool onButton;
    const Slot* s = SlotAt(c, p, &onButton);
    // A drag that starts over no record is still reported, with a null record and zero offsets.
    CNRDRAGINIT di{c.hwnd, nullptr, p.x, p.y, 0, 0};
    if (s) {
        // The offsets are measured from the lower left corner of the icon, or of the text when
        // there is no icon: a pointer at x 130 over an icon starting at 120 gives cx 10.
        RECTL r = ToWindow(c, s->icon.Empty() ? s->text : s->icon);
        di.pRecord = s->node->rec;
        di.cx = p.x - r.xLeft;
        di.cy = p.y - r.yBottom;
    }
    Notify(c, CN_INITDRAG, &di);
    return MRFROMLONG(TRUE);
}

}  // namespace os2::dlg::cnr
