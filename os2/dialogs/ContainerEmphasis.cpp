// Emphasis (selection, cursor, in-use, source ...), expanding and
// collapsing, and the CN_ notifications that go with them. State changes
// first, notifications after: an owner may change the container from its
// notification, so a record is looked up again before each one.
#include "os2/dialogs/ContainerState.h"
#include <utility>

namespace os2::dlg::cnr {

MRESULT Notify(Container& c, USHORT code, MPARAM mp2) {
    if (c.destroyed) return nullptr;
    HWND owner = WinQueryWindow(c.hwnd, QW_OWNER);
    if (!owner) return nullptr;
    return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(c.hwnd, QWS_ID), code), mp2);
}

bool IsExpanded(const RecordNode& n) { return n.rec->flRecordAttr & CRA_EXPANDED; }

bool SetEmphasis(Container& c, RecordNode* n, bool on, ULONG mask) {
    if (!n || !n->inserted) return false;
    std::vector<std::pair<PRECORDCORE, ULONG>> changes;
    auto apply = [&](RecordNode* r, ULONG bits, bool set) {
        ULONG old = r->rec->flRecordAttr, now = set ? old | bits : old & ~bits;
        if (now == old) return;
        r->rec->flRecordAttr = now;
        // One notification per record, with every bit that changed on it.
        for (auto& [rec, changed] : changes)
            if (rec == r->rec) { changed |= old ^ now; InvalidateSlot(c, r); return; }
        changes.push_back({r->rec, old ^ now});
        InvalidateSlot(c, r);
    };
    if (on && (mask & CRA_SELECTED) && c.SingleSel())
        for (RecordNode* r = c.records.FirstTop(); r; r = c.records.NextInOrder(r))
            if (r != n && (r->rec->flRecordAttr & CRA_SELECTED)) apply(r, CRA_SELECTED, false);
    if (on && (mask & CRA_CURSORED) && c.cursor && c.cursor != n) apply(c.cursor, CRA_CURSORED, false);
    apply(n, mask, on);
    if (mask & CRA_CURSORED) {
        if (on) c.cursor = n;
        else if (c.cursor == n) c.cursor = nullptr;
    }
    for (auto& [rec, bits] : changes) {
        RecordNode* r = c.records.Find(rec);
        if (c.destroyed) break;
        if (!r || !r->inserted) continue;
        NOTIFYRECORDEMPHASIS ne{c.hwnd, rec, bits};
        Notify(c, CN_EMPHASIS, &ne);
    }
    return true;
}

void MoveCursor(Container& c, RecordNode* n, bool select) {
    if (!n) return;
    PRECORDCORE rec = n->rec;
    SetEmphasis(c, n, true, CRA_CURSORED | (select ? CRA_SELECTED : 0));
    if (RecordNode* still = c.records.Find(rec); still && still->inserted && !c.destroyed) ScrollIntoView(c, still);
}

void SetExpanded(Container& c, RecordNode* n, bool expand) {
    if (!n || !n->inserted || IsExpanded(*n) == expand) return;
    PRECORDCORE rec = n->rec;
    rec->flRecordAttr = (rec->flRecordAttr & ~(CRA_EXPANDED | CRA_COLLAPSED)) | (expand ? CRA_EXPANDED : CRA_COLLAPSED);
    Relayout(c);
    // The cursor may not hide in a branch that closes: it comes up to the parent.
    if (!expand && c.cursor && c.cursor != n && RecordStore::Within(c.cursor, n)) MoveCursor(c, n, c.SingleSel());
    if (!c.records.Find(rec)) return;
    Notify(c, expand ? CN_EXPANDTREE : CN_COLLAPSETREE, rec);
}

void Forget(Container& c, const std::vector<RecordNode*>& gone) {
    for (RecordNode* n : gone) {
        n->rec->flRecordAttr &= ~CRA_CURSORED;
        if (c.cursor == n) c.cursor = nullptr;
        if (c.anchor == n) c.anchor = nullptr;
    }
}

}  // namespace os2::dlg::cnr
