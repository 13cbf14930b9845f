// The mirrors of one connections window: 100 elements in place and an
// overflow list for the elements from index 100 on, kept contiguous. The
// list holds no reference on its elements; a mirror leaves it when it is
// destroyed. Every operation holds the list's mutex, which the same thread
// may take again (calls into the overflow list take that list's mutex in
// turn).
#pragma once
#include "ftpmon/MirrorItem.h"
#include <mutex>

namespace connview {

class MirrorList : public MirrorItem {
public:
    static constexpr LONG kInPlace = 100;  // elements held before the overflow list
    static constexpr LONG kShrinkBelow = 75;  // the overflow list goes when the count falls below

    MirrorList();
    ~MirrorList() override;

    // Appends at index GetCount().
    void Add(MirrorItem* element);
    // The element at index i, or null when i is out of range.
    MirrorItem* ElementAt(LONG i);
    // The first index that holds the element, or -1.
    LONG IndexOf(const MirrorItem* element);
    // Removes element i (nothing when out of range); the last element takes its place.
    void RemoveAt(LONG i);
    void Remove(const MirrorItem* element);
    // The first element (in index order) with that object id, or null.
    MirrorItem* FindById(ULONG objectId);
    LONG GetCount();
    // True while the overflow list exists (for the tests).
    bool HasOverflow();

private:
    void Grow();
    void Shrink();

    MirrorItem* elements_[kInPlace] = {};
    LONG count_ = 0;                  // elements here and in the overflow chain
    MirrorList* overflow_ = nullptr;  // elements from index 100 on
    std::recursive_mutex mutex_;
};

}  // namespace connview
