// The container's record messages: allocating, inserting, removing, moving
// and freeing records, their emphasis, queries and searches. Every record
// pointer a program hands in is looked up first; one the container did not
// allocate (or that is in the wrong state) gets the message's error answer.
#include "os2/dialogs/ContainerState.h"
#include <algorithm>
#include <unordered_set>
#include <cctype>
#include <cstring>
#include <string>

namespace os2::dlg::cnr {

namespace {

// The error answer of the messages that return a record.
const MRESULT kRecordError = reinterpret_cast<MRESULT>(intptr_t(-1));

// Messages accept small CMA_ constants in place of a record pointer, so the pointer's value is
// compared and not followed.
bool Is(const void* p, uintptr_t cma) { return reinterpret_cast<uintptr_t>(p) == cma; }

// Finds a record that is in the container now. One that is allocated but not inserted, or was
// removed without being freed, gives null just like an unknown pointer.
RecordNode* Inserted(Container& c, const void* rec) {
    RecordNode* n = c.records.Find(rec);
    return n && n->inserted ? n : nullptr;
}

// Where a search in item order begins: the first record for CMA_FIRST, else
// the one after `from`. False when `from` is not in the container.
bool SearchStart(Container& c, const void* from, RecordNode** n) {
    // On success *n may still be null, for an empty container or after the last record. That means
    // nothing is left to search, which callers answer with null and not with the error value.
    if (Is(from, CMA_FIRST)) {
        *n = c.records.FirstTop();
        return true;
    }
    RecordNode* start = Inserted(c, from);
    if (!start) return false;
    *n = c.records.NextInOrder(start);
    return true;
}

// Without repaint the window keeps its old picture, but the slots are marked stale so the next use
// of the layout sees the change.
void Changed(Container& c, bool repaint) {
    if (repaint) Relayout(c);
    else c.layoutStale = true;
}

// The record's base size follows the container's kind; mp1 adds the program's extra bytes and mp2
// holds the number of records.
MRESULT AllocRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    ULONG base = c.Mini() ? sizeof(MINIRECORDCORE) : sizeof(RECORDCORE);
    return MRFROMP(c.records.Allocate(base, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
}

MRESULT FreeRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* recs = static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1));
    USHORT count = SHORT1FROMMP(mp2);
    if (!recs || !count) return MRFROMLONG(FALSE);
    // All records are checked before the first one is freed, so a refusal frees nothing. Inserted
    // records have to be removed first.
    for (USHORT i = 0; i < count; ++i) {
        RecordNode* n = c.records.Find(recs[i]);
        if (!n || n->inserted) return MRFROMLONG(FALSE);
    }
    for (USHORT i = 0; i < count; ++i) c.records.Free(c.records.Find(recs[i]));
    return MRFROMLONG(TRUE);
}

// Where a new child of `parent` goes when the container keeps its records sorted.
RecordNode* SortedPlace(Container& c, RecordNode* parent, RecordNode* n) {
    auto compare = reinterpret_cast<PFNCNRSORT>(c.info.pSortRecord);
    RecordNode* after = nullptr;
    for (RecordNode* s = c.records.FirstChild(parent); s; s = s->next) {
        // Stops at the first sibling that sorts later, so equal records keep their order of
        // insertion: a new 3 among 1, 3, 3, 5 goes after the second 3. The siblings must already
        // be sorted. A null result means the first place.
        if (compare(n->rec, s->rec, nullptr) < 0) break;
        after = s;
    }
    return after;
}

// Common end of both insert messages. Parent, records and position are all checked before anything
// is linked, so an answer of 0 leaves the container as it was. Success returns the number of
// records now inserted.
MRESULT Insert(Container& c, const std::vector<PRECORDCORE>& recs, const RECORDINSERT* ri) {
    if (!ri || recs.empty()) return MRFROMLONG(0);
    RecordNode* parent = nullptr;
    if (ri->pRecordParent && !(parent = Inserted(c, ri->pRecordParent))) return MRFROMLONG(0);
    std::vector<RecordNode*> chain;
    std::unordered_set<RecordNode*> seen;  // a record twice in one insert is refused
    chain.reserve(recs.size());
    for (PRECORDCORE r : recs) {
        RecordNode* n = c.records.Find(r);
        if (!n || n->inserted || !seen.insert(n).second) return MRFROMLONG(0);
        chain.push_back(n);
    }
    RecordNode* after;
    if (Is(ri->pRecordOrder, CMA_FIRST)) after = nullptr;
    else if (Is(ri->pRecordOrder, CMA_END) || !ri->pRecordOrder) after = c.records.LastChild(parent);
    else {
        after = Inserted(c, ri->pRecordOrder);
        // The record to insert behind has to be a child of the same parent, otherwise the link
        // would join two sibling lists.
        if (!after || after->parent != parent) return MRFROMLONG(0);
    }
    for (RecordNode* n : chain) {
        // A record can bring an old cursor flag along from an earlier stay; it must not claim the
        // cursor by being inserted.
        n->rec->flRecordAttr &= ~CRA_CURSORED;
        n->measured = false;
        // With a sort function each record finds its own place and the requested order is ignored.
        // Otherwise each goes behind the one before it: A, B, C at CMA_FIRST link as A first, B
        // after A, C after B.
        c.records.Link(n, parent, c.info.pSortRecord ? SortedPlace(c, parent, n) : after);
        after = n;
    }
    Changed(c, ri->fInvalidateRecord);
    return MRFROMLONG(c.records.InsertedCount());
}

MRESULT InsertRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* ri = static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2));
    if (!ri || !ri->cRecordsInsert) return MRFROMLONG(0);
    // The chain is gathered completely before Insert runs, so a break halfway leaves nothing
    // inserted.
    std::vector<PRECORDCORE> recs;
    PRECORDCORE r = static_cast<PRECORDCORE>(PVOIDFROMMP(mp1));
    for (ULONG i = 0; i < ri->cRecordsInsert; ++i) {
        // The chain runs through memory we allocated; stop at a foreign link.
        if (!c.records.Find(r)) return MRFROMLONG(0);
        recs.push_back(r);
        r = r->preccNextRecord;
    }
    return Insert(c, recs, ri);
}

MRESULT InsertRecordArray(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* ri = static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2));
    auto* array = static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1));
    if (!ri || !array) return MRFROMLONG(0);
    // A count of 0 makes an empty list, which Insert refuses.
    return Insert(c, std::vector<PRECORDCORE>(array, array + ri->cRecordsInsert), ri);
}

// A count of 0 removes all top-level records together with what is below them. Answers the number
// of records left, or -1 when a listed record is not inserted; in that case none is removed.
MRESULT RemoveRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    USHORT count = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
    std::vector<RecordNode*> targets;
    if (count == 0) {
        // The targets are collected first because unlinking a record changes the sibling links
        // this loop follows.
        for (RecordNode* n = c.records.FirstTop(); n; n = n->next) targets.push_back(n);
    } else {
        auto* recs = static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1));
        if (!recs) return MRFROMLONG(-1);
        for (USHORT i = 0; i < count; ++i) {
            RecordNode* n = Inserted(c, recs[i]);
            if (!n) return MRFROMLONG(-1);
            targets.push_back(n);
        }
    }
    std::vector<RecordNode*> gone;
    for (RecordNode* n : targets)
        if (n->inserted) c.records.Unlink(n, &gone);  // a target below another one went with it
    // Forget has to run before the records are freed, while the nodes in the list still exist.
    Forget(c, gone);
    // Without CMA_FREE the records stay allocated, so the program can insert them again or free
    // them with CM_FREERECORD.
    if (flags & CMA_FREE)
        for (RecordNode* n : gone) c.records.Free(n);
    Changed(c, flags & CMA_INVALIDATE);
    return MRFROMLONG(c.records.InsertedCount());
}

MRESULT InvalidateRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    USHORT count = SHORT1FROMMP(mp2);
    if (count == 0) {
        // A count of 0 means all records: their measurements are dropped and the full layout below
        // takes them anew.
        c.records.ForgetMeasurements();
    } else {
        auto* recs = static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1));
        if (!recs) return MRFROMLONG(FALSE);
        for (USHORT i = 0; i < count; ++i)
            if (!Inserted(c, recs[i])) return MRFROMLONG(FALSE);
        // Tries to repaint each record in place. Once one of them needs a new layout the others
        // are just marked for measuring, since their slots will be rebuilt anyway.
        bool moved = false;
        for (USHORT i = 0; i < count; ++i) {
            RecordNode* n = Inserted(c, recs[i]);
            if (moved || !RefreshSlot(c, n)) {
                n->measured = false;
                moved = true;
            }
        }
        if (!moved) return MRFROMLONG(TRUE);
    }
    Relayout(c);
    return MRFROMLONG(TRUE);
}

MRESULT QueryRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    USHORT cmd = SHORT1FROMMP(mp2);
    // CMA_FIRST and CMA_LAST ask for the ends of the top level, so mp1 is not looked at.
    if (cmd == CMA_FIRST) return MRFROMP(c.records.FirstTop() ? c.records.FirstTop()->rec : nullptr);
    if (cmd == CMA_LAST) return MRFROMP(c.records.LastTop() ? c.records.LastTop()->rec : nullptr);
    RecordNode* n = Inserted(c, PVOIDFROMMP(mp1));
    if (!n) return kRecordError;
    RecordNode* to;
    switch (cmd) {
    case CMA_NEXT: to = n->next; break;
    case CMA_PREV: to = n->prev; break;
    case CMA_FIRSTCHILD: to = n->first; break;
    case CMA_LASTCHILD: to = n->last; break;
    case CMA_PARENT: to = n->parent; break;
    default: return kRecordError;
    }
    // Null says there is no such neighbour; the error value is kept for an unknown record or
    // command.
    return MRFROMP(to ? to->rec : nullptr);
}

MRESULT QueryRecordEmphasis(Container& c, MPARAM mp1, MPARAM mp2) {
    ULONG mask = SHORT1FROMMP(mp2);
    RecordNode* n;
    if (!SearchStart(c, PVOIDFROMMP(mp1), &n)) return kRecordError;
    // A record matches when all bits of the mask are set, not just one of them. As the search
    // begins after the given record, passing each result back in walks through all matches.
    for (; n; n = c.records.NextInOrder(n))
        if ((n->rec->flRecordAttr & mask) == mask) return MRFROMP(n->rec);
    return MRFROMP(nullptr);
}

MRESULT SetRecordEmphasis(Container& c, MPARAM mp1, MPARAM mp2) {
    bool on = SHORT1FROMMP(mp2) != 0;
    ULONG mask = SHORT2FROMMP(mp2);
    if (!mp1) {
        // The container itself takes source emphasis (a menu for its background).
        if (!(mask & CRA_SOURCE)) return MRFROMLONG(FALSE);
        c.sourceEmphasis = on;
        WinInvalidateRect(c.hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    // Uses Find and not Inserted, so a record that is allocated but not inserted reaches
    // SetEmphasis as well.
    return MRFROMLONG(SetEmphasis(c, c.records.Find(PVOIDFROMMP(mp1)), on, mask));
}

// Moves a record, and on request the siblings after it, with their subtrees to a new parent or to
// the top level. The checks come before the first move, so a refusal changes nothing.
MRESULT MoveTree(Container& c, MPARAM mp1) {
    auto* tm = static_cast<const TREEMOVE*>(PVOIDFROMMP(mp1));
    if (!tm) return MRFROMLONG(FALSE);
    RecordNode* n = Inserted(c, tm->preccMove);
    RecordNode* parent = nullptr;
    if (!n || (tm->preccNewParent && !(parent = Inserted(c, tm->preccNewParent)))) return MRFROMLONG(FALSE);
    std::vector<RecordNode*> moving{n};
    if (tm->flMoveSiblings)
        for (RecordNode* s = n->next; s; s = s->next) moving.push_back(s);
    for (RecordNode* m : moving)
        if (RecordStore::Within(parent, m)) return MRFROMLONG(FALSE);  // under itself
    RecordNode* after;
    if (Is(tm->pRecordOrder, CMA_FIRST)) after = nullptr;
    else if (Is(tm->pRecordOrder, CMA_END) || !tm->pRecordOrder) {
        // The last child may itself be one of the moving records, which cannot serve as its own
        // anchor. With A, B, C and a move of B and its siblings to the end of the same parent,
        // this steps back over C and B and settles on A.
        after = c.records.LastChild(parent);
        while (after && std::find(moving.begin(), moving.end(), after) != moving.end()) after = after->prev;
    } else {
        after = Inserted(c, tm->pRecordOrder);
        if (!after || after->parent != parent || std::find(moving.begin(), moving.end(), after) != moving.end()) return MRFROMLONG(FALSE);
    }
    // Each record becomes the anchor of the next, which keeps their order among themselves.
    for (RecordNode* m : moving) {
        c.records.Move(m, parent, after);
        after = m;
    }
    Relayout(c);
    return MRFROMLONG(TRUE);
}

MRESULT ExpandOrCollapse(Container& c, MPARAM mp1, bool expand) {
    if (!mp1) {
        // The records with children are listed first and looked up again at their turn, so the
        // walk is not disturbed by what SetExpanded does.
        std::vector<PRECORDCORE> parents;
        for (RecordNode* n = c.records.FirstTop(); n; n = c.records.NextInOrder(n))
            if (n->first) parents.push_back(n->rec);
        for (PRECORDCORE r : parents) SetExpanded(c, Inserted(c, r), expand);
        return MRFROMLONG(TRUE);
    }
    RecordNode* n = Inserted(c, PVOIDFROMMP(mp1));
    if (!n) return MRFROMLONG(FALSE);
    SetExpanded(c, n, expand);
    return MRFROMLONG(TRUE);
}

// Sorts once with the given function, passing mp2 through to Sort. The function is not stored
// here; later inserts go by pSortRecord.
MRESULT SortRecord(Container& c, MPARAM mp1, MPARAM mp2) {
    auto compare = reinterpret_cast<PFNCNRSORT>(PVOIDFROMMP(mp1));
    if (!compare) return MRFROMLONG(FALSE);
    c.records.Sort(compare, PVOIDFROMMP(mp2));
    Relayout(c);
    return MRFROMLONG(TRUE);
}

MRESULT Filter(Container& c, MPARAM mp1, MPARAM mp2) {
    auto keep = reinterpret_cast<PFNCNRFILTER>(PVOIDFROMMP(mp1));
    // Filtering sets a flag and unlinks nothing, so filtered records are still found by the record
    // queries and by their parents. A null function clears the flag on all records visited and so
    // shows them again.
    for (RecordNode* n = c.records.FirstTop(); n; n = c.records.NextInOrder(n)) {
        bool shown = !keep || keep(n->rec, PVOIDFROMMP(mp2));
        n->rec->flRecordAttr = shown ? n->rec->flRecordAttr & ~CRA_FILTERED : n->rec->flRecordAttr | CRA_FILTERED;
    }
    Relayout(c);
    return MRFROMLONG(TRUE);
}

std::string Folded(std::string s, bool caseSensitive) {
    if (!caseSensitive)
        for (char& ch : s) ch = char(std::tolower(UCHAR(ch)));
    return s;
}

MRESULT SearchString(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* ss = static_cast<const SEARCHSTRING*>(PVOIDFROMMP(mp1));
    if (!ss || !ss->pszSearch) return kRecordError;
    RecordNode* n;
    if (!SearchStart(c, PVOIDFROMMP(mp2), &n)) return kRecordError;
    // The view to search comes from the request and may differ from the one on screen; it chooses
    // which of the record's texts is compared.
    ULONG view = (ss->usView & CV_TREE) ? CV_TREE : (ss->usView & CV_NAME) ? CV_NAME : (ss->usView & CV_TEXT) ? CV_TEXT : CV_ICON;
    std::string want = Folded(ss->pszSearch, ss->fsCaseSensitive);
    for (; n; n = c.records.NextInOrder(n)) {
        const char* t = RecordText(c, *n, view);
        if (!t) continue;
        std::string text = Folded(t, ss->fsCaseSensitive);
        // A text shorter than the search string fails the prefix test, since compare then sees a
        // shorter piece. Ignoring case, "Wor" as a prefix finds "World" because both sides were
        // folded. An empty search string matches the first record that has a text.
        bool hit = ss->fsPrefix ? text.compare(0, want.size(), want) == 0 : text.find(want) != std::string::npos;
        if (hit) return MRFROMP(n->rec);
    }
    return MRFROMP(nullptr);
}

// Joins the requested parts of a slot into one rectangle in window coordinates. The first part is
// copied and not united, so the initial zeros have no influence.
RECTL SlotRect(Container& c, const Slot& s, ULONG extent) {
    RECTL out{0, 0, 0, 0};
    bool any = false;
    auto add = [&](const Box& b) {
        if (b.Empty()) return;
        RECTL r = ToWindow(c, b);
        if (any) WinUnionRect(0, &out, &out, &r);
        else out = r;
        any = true;
    };
    if (extent & CMA_TREEICON) add(s.button);
    if (extent & CMA_ICON) add(s.icon);
    if (extent & CMA_TEXT) add(s.text);
    // When none of the requested parts exists, such as the tree button of a childless record, the
    // whole row is the answer.
    if (!any) add(s.row);
    return out;
}

MRESULT QueryRecordFromRect(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* q = static_cast<const QUERYRECFROMRECT*>(PVOIDFROMMP(mp2));
    if (!q) return kRecordError;
    EnsureLayout(c);
    size_t from = 0;
    if (!Is(PVOIDFROMMP(mp1), CMA_FIRST)) {
        // The starting record needs a slot: a filtered one, or one below a collapsed parent, gives
        // the error answer even though it is inserted.
        const Slot* start = SlotOf(c, Inserted(c, PVOIDFROMMP(mp1)));
        if (!start) return kRecordError;
        // The layout is already current, so SlotOf does not rebuild it and the pointer's distance
        // from the first slot is its index. The search goes on with the slot after it.
        from = size_t(start - c.layout.slots.data()) + 1;
    }
    for (size_t i = from; i < c.layout.slots.size(); ++i) {
        RECTL r = SlotRect(c, c.layout.slots[i], CMA_ICON | CMA_TEXT), both;
        // CMA_COMPLETE asks for picture and text to lie wholly inside the rectangle, edges
        // included; otherwise any overlap is enough.
        bool hit = (q->fsSearch & CMA_COMPLETE)
                       ? r.xLeft >= q->rect.xLeft && r.xRight <= q->rect.xRight && r.yBottom >= q->rect.yBottom && r.yTop <= q->rect.yTop
                       : WinIntersectRect(0, &both, &r, &q->rect);
        if (hit) return MRFROMP(c.layout.slots[i].node->rec);
    }
    return MRFROMP(nullptr);
}

MRESULT QueryRecordRect(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* out = static_cast<PRECTL>(PVOIDFROMMP(mp1));
    auto* q = static_cast<const QUERYRECORDRECT*>(PVOIDFROMMP(mp2));
    if (!out || !q) return MRFROMLONG(FALSE);
    // An unknown record becomes null, which has no slot, so it fails the same way as a hidden one.
    // The rectangle can lie outside the window when the record is scrolled out of sight.
    const Slot* s = SlotOf(c, Inserted(c, q->pRecord));
    if (!s) return MRFROMLONG(FALSE);
    *out = SlotRect(c, *s, q->fsExtent);
    return MRFROMLONG(TRUE);
}

MRESULT QueryViewportRect(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* out = static_cast<PRECTL>(PVOIDFROMMP(mp1));
    if (!out) return MRFROMLONG(FALSE);
    EnsureLayout(c);
    RECTL area = RowsArea(c);
    // The vertical direction is turned around here: with content 500 high, scrollY 100 and an area
    // 200 high, the top is 400 and the bottom 200. Content lower than the area gives a negative
    // bottom.
    if (SHORT1FROMMP(mp2) == CMA_WORKSPACE) {
        // The workspace has its origin at the bottom left of the content, y up.
        LONG w = area.xRight - area.xLeft, h = area.yTop - area.yBottom, top = c.layout.height - c.scrollY;
        *out = RECTL{c.scrollX, top - h, c.scrollX + w, top};
    } else {
        *out = area;
    }
    return MRFROMLONG(TRUE);
}

}  // namespace

// Unknown messages answer null, which looks the same as a 0 or a null record, so the caller cannot
// tell from the result that a message was not handled.
MRESULT RecordMessage(Container& c, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case CM_ALLOCRECORD: return AllocRecord(c, mp1, mp2);
    case CM_FREERECORD: return FreeRecord(c, mp1, mp2);
    case CM_INSERTRECORD: return InsertRecord(c, mp1, mp2);
    case CM_INSERTRECORDARRAY: return InsertRecordArray(c, mp1, mp2);
    case CM_REMOVERECORD: return RemoveRecord(c, mp1, mp2);
    case CM_INVALIDATERECORD: return InvalidateRecord(c, mp1, mp2);
    // Erasing just invalidates the record's place on screen; it stays linked and keeps its slot.
    case CM_ERASERECORD: {
        RecordNode* n = Inserted(c, PVOIDFROMMP(mp1));
        if (n) InvalidateSlot(c, n);
        return MRFROMLONG(n != nullptr);
    }
    case CM_QUERYRECORD: return QueryRecord(c, mp1, mp2);
    case CM_QUERYRECORDEMPHASIS: return QueryRecordEmphasis(c, mp1, mp2);
    case CM_SETRECORDEMPHASIS: return SetRecordEmphasis(c, mp1, mp2);
    case CM_MOVETREE: return MoveTree(c, mp1);
    case CM_EXPANDTREE: return ExpandOrCollapse(c, mp1, true);
    case CM_COLLAPSETREE: return ExpandOrCollapse(c, mp1, false);
    case CM_SORTRECORD: return SortRecord(c, mp1, mp2);
    case CM_FILTER: return Filter(c, mp1, mp2);
    case CM_SEARCHSTRING: return SearchString(c, mp1, mp2);
    case CM_QUERYRECORDFROMRECT: return QueryRecordFromRect(c, mp1, mp2);
    case CM_QUERYRECORDRECT: return QueryRecordRect(c, mp1, mp2);
    case CM_QUERYVIEWPORTRECT: return QueryViewportRect(c, mp1, mp2);
    // The distance is in pixels and is clamped by ScrollBy; the answer is TRUE even when nothing
    // moved.
    case CM_SCROLLWINDOW:
        if (SHORT1FROMMP(mp1) == CMA_HORIZONTAL) ScrollBy(c, LONG(LONGFROMMP(mp2)), 0);
        else ScrollBy(c, 0, LONG(LONGFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    case CM_QUERYRECORDINFO: {
        auto* recs = static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1));
        // Records that are not inserted are skipped here and do not fail the message. The others
        // are measured again from their current texts at the next layout.
        for (USHORT i = 0; recs && i < SHORT1FROMMP(mp2); ++i)
            if (RecordNode* n = Inserted(c, recs[i])) n->measured = false;
        Relayout(c);
        return MRFROMLONG(TRUE);
    }
    // Icon places are computed from the order of the records, so arranging needs nothing more than
    // a new layout.
    case CM_ARRANGE: Relayout(c); return MRFROMLONG(TRUE);
    default: return nullptr;
    }
}

}  // namespace os2::dlg::cnr
