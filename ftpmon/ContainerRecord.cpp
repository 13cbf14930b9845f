/*
 * Keeps one record of a tree container in step with its mirror object, with inserted_ deciding the
 * way a change takes. While the record is out, SetText and SetIcon change it directly and Refresh
 * tries to insert it. Once it is in, texts go through PendingTexts and icons through a message to
 * the client window. A record needs a text and an inserted parent to get in, and each successful
 * insertion tries the waiting children again.
 */
#include "ftpmon/ContainerRecord.h"
#include "ftpmon/MirrorList.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/PendingTexts.h"
#include "ftpmon/WindowMessages.h"
#include <cstring>

namespace connview {

namespace {

// Copies the closing null as well; the caller owns the array and frees it with delete[].
char* CopyOf(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

PRECORDCORE AsCore(PMINIRECORDCORE r) { return reinterpret_cast<PRECORDCORE>(r); }
// The container takes CMA_FIRST and CMA_END in the same field as a sibling's pointer, hence the
// cast.
PRECORDCORE Order(ULONG cma) { return reinterpret_cast<PRECORDCORE>(uintptr_t(cma)); }

}  // namespace

ContainerRecord::ContainerRecord(ULONG objectId, BYTE objectType, HWND container, ContainerRecord* parent)
    : MirrorItem(objectId, objectType, nullptr, true), container_(container), insertOrder_(Order(CMA_END)),
      parent_(parent) {
    // Only allocates: without a text Refresh returns early. Derived constructors rely on the
    // record being there, as SetIcon does nothing without one.
    Insert(nullptr, 0);
    if (MirrorList* list = State().mirrorList.load()) list->Add(this);
}

ContainerRecord::~ContainerRecord() {
    if (PendingTexts* pending = State().pendingTexts.load()) pending->Forget(this);
    Remove();
    // Only now, since the record's pszIcon pointed to this text until the record was freed.
    delete[] text_;
    MirrorList* list = State().mirrorList.load();
    if (list) list->Remove(this);
    // Taking this record out has marked its children as out too. With a null parent, Refresh
    // inserts those that have a text again at the top level.
    ForEachChild([](ContainerRecord& child) {
        child.parent_ = nullptr;
        child.Refresh();
    });
}

// Visits direct children only, by a walk over the whole mirror list. The walk goes by index, so f
// must not add or remove list elements.
template <class F> void ContainerRecord::ForEachChild(F f) {
    MirrorList* list = State().mirrorList.load();
    if (!list) return;
    for (LONG i = 0; i < list->GetCount(); ++i) {
        auto* other = dynamic_cast<ContainerRecord*>(list->ElementAt(i));
        if (other && other != this && other->parent_ == this) f(*other);
    }
}

void ContainerRecord::Insert(const char* text, HPOINTER icon) {
    if (!container_) return;
    if (record_) Remove();
    // Asks for one record without extra bytes. The container needs the CCS_MINIRECORDCORE style
    // for the result to have this type.
    auto* r = reinterpret_cast<PMINIRECORDCORE>(WinSendMsg(container_, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(1)));
    if (!r) return;
    record_ = r;
    record_->cb = sizeof(MINIRECORDCORE);
    record_->flRecordAttr = CRA_EXPANDED;
    record_->hptrIcon = icon;
    hasText_ = text != nullptr;
    wanted_ = text ? text : "";
    ReplaceTextDirectly();
    Refresh();
}

void ContainerRecord::Remove() {
    // A record has to leave the container before its memory is freed.
    TakeOut();
    if (record_) {
        PMINIRECORDCORE one[] = {record_};
        WinSendMsg(container_, CM_FREERECORD, one, MPFROMSHORT(1));
        record_ = nullptr;
    }
}

void ContainerRecord::TakeOut() {
    if (!inserted_.load()) return;
    // The queued text is dropped but not lost: wanted_ still holds it, and ReplaceTextDirectly
    // below puts it into the record.
    if (PendingTexts* pending = State().pendingTexts.load()) pending->Forget(this);
    PMINIRECORDCORE one[] = {record_};
    // Without CMA_FREE the record stays allocated and can be inserted again.
    WinSendMsg(container_, CM_REMOVERECORD, one, MPFROM2SHORT(1, CMA_INVALIDATE));
    inserted_.store(false);
    ReplaceTextDirectly();
    MarkBranchOut();
}

// Sends no message, since the container has already dropped the whole branch; it only corrects the
// flags and texts, level by level.
void ContainerRecord::MarkBranchOut() {
    ForEachChild([](ContainerRecord& child) {
        if (!child.inserted_.load()) return;
        if (PendingTexts* pending = State().pendingTexts.load()) pending->Forget(&child);
        child.inserted_.store(false);
        child.ReplaceTextDirectly();
        child.MarkBranchOut();
    });
}

void ContainerRecord::Refresh() {
    if (!record_ || !hasText_ || !container_) return;
    if (inserted_.load()) {
        PMINIRECORDCORE one[] = {record_};
        WinSendMsg(container_, CM_INVALIDATERECORD, one, MPFROM2SHORT(1, CMA_TEXTCHANGED));
        return;
    }
    // Under a parent that is not in the container yet the record waits:
    // the parent's insertion brings it in.
    if (parent_ && !parent_->inserted_.load()) return;
    RECORDINSERT ri{};
    ri.cb = sizeof ri;
    ri.pRecordOrder = insertOrder_;
    ri.pRecordParent = parent_ ? AsCore(parent_->record_) : nullptr;
    ri.fInvalidateRecord = TRUE;
    ri.zOrder = CMA_TOP;
    ri.cRecordsInsert = 1;
    // A refusal leaves inserted_ false, so a later Refresh tries again.
    if (!WinSendMsg(container_, CM_INSERTRECORD, record_, &ri)) return;
    // Has to be set before RetryChildren, because each child's Refresh checks its parent's flag.
    inserted_.store(true);
    WinSendMsg(container_, CM_EXPANDTREE, record_, MPVOID);
    RetryChildren();
}

// Each child that gets in retries its own children through Refresh, so a waiting branch comes in
// from the top down.
void ContainerRecord::RetryChildren() {
    ForEachChild([](ContainerRecord& child) {
        if (!child.inserted_.load()) child.Refresh();
    });
}

void ContainerRecord::ReplaceTextDirectly() {
    // Only while the record is out of the container: nothing paints it.
    char* old = text_;
    // The new text is in place before the old one is freed, so pszIcon never points to freed
    // memory.
    text_ = hasText_ ? CopyOf(wanted_) : nullptr;
    if (record_) record_->pszIcon = text_;
    delete[] old;
}

void ContainerRecord::SetText(const char* text) {
    if (!record_) return;
    const bool had = hasText_;
    hasText_ = text != nullptr;
    // Going from no text to "" passes this test: wanted_ is "" both times, but hasText_ changes
    // from false to true, and the record may now be inserted.
    if (had == hasText_ && (!text || wanted_ == text)) return;
    wanted_ = text ? text : "";
    if (!inserted_.load()) {
        ReplaceTextDirectly();
        Refresh();
        return;
    }
    if (PendingTexts* pending = State().pendingTexts.load()) pending->SetRecordText(this, wanted_);
}

// Leaves wanted_ alone, as that belongs to the reader thread and may already hold a newer text.
void ContainerRecord::ShowText(const std::string& text) {
    if (!record_) return;
    char* old = text_;
    text_ = CopyOf(text);
    record_->pszIcon = text_;
    if (inserted_.load()) {
        PMINIRECORDCORE one[] = {record_};
        WinSendMsg(container_, CM_INVALIDATERECORD, one, MPFROM2SHORT(1, CMA_TEXTCHANGED));
    }
    // Freed only after the record points to the new text and the redraw was asked for.
    delete[] old;
}

// For an inserted record the message is sent, not posted, so the caller waits until it is handled
// and this object stays valid meanwhile.
void ContainerRecord::SetIcon(HPOINTER icon) {
    if (!record_) return;
    if (!inserted_.load()) {
        record_->hptrIcon = icon;
        Refresh();
        return;
    }
    // An inserted record's icon is painted by the window thread: it changes it there.
    WinSendMsg(State().hwndClient.load(),
               kWmSetRecordIcon, this, MPFROMLONG(icon));
}

void ContainerRecord::ShowIcon(HPOINTER icon) {
    if (!record_) return;
    record_->hptrIcon = icon;
    if (inserted_.load()) {
        PMINIRECORDCORE one[] = {record_};
        // An icon doesn't change the layout, so the record is redrawn without moving others.
        WinSendMsg(container_, CM_INVALIDATERECORD, one, MPFROM2SHORT(1, CMA_NOREPOSITION));
    }
}

// The new parent is stored first, so that both Refresh and a later retry by that parent use it.
void ContainerRecord::SetParent(ContainerRecord* parent) {
    if (parent == parent_ || !container_) return;
    parent_ = parent;
    if (!inserted_.load()) {
        Refresh();
        return;
    }
    if (parent && !parent->inserted_.load()) {
        TakeOut();  // back in when its new parent is
        return;
    }
    TREEMOVE move{};
    move.preccMove = AsCore(record_);
    move.preccNewParent = parent ? AsCore(parent->record_) : nullptr;
    move.pRecordOrder = insertOrder_;
    // Records that follow this one under the old parent stay there; its own children move with it.
    move.flMoveSiblings = FALSE;
    WinSendMsg(container_, CM_MOVETREE, &move, MPVOID);
}

// SetParent ignores an unchanged parent, so a child goes to the top level and back to be placed by
// the new order. Updates are off meanwhile so that the detour isn't painted.
void ContainerRecord::SetOrder(PRECORDCORE order) {
    insertOrder_ = order;
    if (!inserted_.load() || !container_) return;
    ContainerRecord* parent = parent_;
    WinEnableWindowUpdate(container_, FALSE);
    SetParent(nullptr);
    SetParent(parent);
    WinEnableWindowUpdate(container_, TRUE);
}

}  // namespace connview
