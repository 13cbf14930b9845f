// A mutex-guarded list of Item references in 100-slot blocks: elements 100
// and up live in a chained overflow list. Registries are Lists that announce
// what enters and leaves them. A List does not lock its elements.
#pragma once
#include "ftpfs/items/Item.h"

#include <array>
#include <mutex>

namespace skiffd {

class List : public Item {
public:
    static constexpr int kSlots = 100;
    static constexpr int kShrinkBelow = 75;  // the overflow list goes when the count falls below this

    // announce: send mesnewobject / mesdoneobject for added and removed elements.
    explicit List(bool announce = false);

    // Appends the element (announced once).
    void Add(Item* element);
    // Removes the element; nothing when it is absent.
    void Remove(Item* element);
    // Removes the element at index: the last element moves into its place.
    // Out-of-range indexes do nothing.
    void RemoveAt(int index);
    // Index of the element, -1 when absent.
    int IndexOf(const Item* element, bool locked = true) const;
    // The element at index, nullptr when out of range. The element is not
    // locked: only a caller that holds its own reference may use it.
    Item* ElementAt(int index, bool locked = true) const;
    // The element at index locked for the caller (Unlock it), or nullptr
    // when out of range or being deleted.
    Item* LockElementAt(int index) const;
    int GetCount() const;
    // Index of the first element whose name equals name ignoring case, -1.
    int FindByName(const char* name, bool locked = true) const;
    // True when elements from index 100 on are held in an overflow list.
    bool HasOverflow() const;

    // The list's mutex, for callers that walk it with locked = false.
    std::recursive_mutex& Mutex() const { return mutex_; }

private:
    void Store(Item* element);       // appends without announcing
    Item* DropLast();                // removes the last element without announcing
    void Put(int index, Item* element);

    mutable std::recursive_mutex mutex_;  // guards slots_, count_ and overflow_
    std::array<Item*, kSlots> slots_{};
    int count_ = 0;
    ItemPtr<List> overflow_;
    bool announce_;
};

}  // namespace skiffd
