/*
 * Keeps element pointers in a fixed array and hands indexes from 100 on, less 100, to a nested
 * list that works the same way. An operation locks its own list first and the nested one after it,
 * so locks are taken in chain order. Grow and Shrink rely on the lock that Add and RemoveAt
 * already hold.
 */
#include "ftpmon/MirrorList.h"

namespace connview {

MirrorList::MirrorList() : MirrorItem(0, 0, "List", true) {}

MirrorList::~MirrorList() {
    if (overflow_) overflow_->Release();
}

void MirrorList::Grow() {
    ++count_;
    // Made as the count reaches 100, so the next Add, at index 100, finds it there.
    if (count_ >= kInPlace && !overflow_) overflow_ = new MirrorList;
}

void MirrorList::Shrink() {
    --count_;
    // The gap between 100 and 75 keeps a count that hovers around 100 from making and freeing the
    // list repeatedly.
    if (count_ < kShrinkBelow && overflow_) {
        overflow_->Release();  // empty by now: indexes stay contiguous
        overflow_ = nullptr;
    }
}

void MirrorList::Add(MirrorItem* element) {
    std::lock_guard lock(mutex_);
    if (count_ < kInPlace) elements_[count_] = element;
    else overflow_->Add(element);
    Grow();
}

MirrorItem* MirrorList::ElementAt(LONG i) {
    std::lock_guard lock(mutex_);
    if (i < 0 || i >= count_) return nullptr;
    return i < kInPlace ? elements_[i] : overflow_->ElementAt(i - kInPlace);
}

LONG MirrorList::IndexOf(const MirrorItem* element) {
    std::lock_guard lock(mutex_);
    for (LONG i = 0; i < count_ && i < kInPlace; ++i)
        if (elements_[i] == element) return i;
    if (count_ <= kInPlace || !overflow_) return -1;
    LONG at = overflow_->IndexOf(element);
    return at < 0 ? -1 : at + kInPlace;
}

void MirrorList::RemoveAt(LONG i) {
    std::lock_guard lock(mutex_);
    if (i < 0 || i >= count_) return;
    LONG last = count_ - 1;
    if (i >= kInPlace) {
        overflow_->RemoveAt(i - kInPlace);
    } else if (i != last) {
        // With 103 elements, removing index 5 moves element 102 into slot 5, then drops index 2 of
        // the overflow list.
        elements_[i] = ElementAt(last);
        if (last >= kInPlace) overflow_->RemoveAt(last - kInPlace);
        else elements_[last] = nullptr;
    } else {
        elements_[i] = nullptr;
    }
    Shrink();
}

void MirrorList::Remove(const MirrorItem* element) {
    std::lock_guard lock(mutex_);
    // An unknown element gives -1, which RemoveAt ignores.
    RemoveAt(IndexOf(element));
}

MirrorItem* MirrorList::FindById(ULONG objectId) {
    std::lock_guard lock(mutex_);
    for (LONG i = 0; i < count_ && i < kInPlace; ++i)
        if (elements_[i]->ObjectId() == objectId) return elements_[i];
    return count_ > kInPlace && overflow_ ? overflow_->FindById(objectId) : nullptr;
}

LONG MirrorList::GetCount() {
    std::lock_guard lock(mutex_);
    return count_;
}

bool MirrorList::HasOverflow() {
    std::lock_guard lock(mutex_);
    return overflow_ != nullptr;
}

}  // namespace connview
