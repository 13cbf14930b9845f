/*
 * Stores item pointers in a fixed block and passes the surplus to a further List, so a long list
 * is a chain. Elements are added and dropped at the tail, which keeps the indexes free of gaps,
 * and count_ covers the whole chain. The mutex is recursive because methods call each other while
 * holding it.
 */
#include "ftpfs/items/List.h"

#include "ftpfs/items/IpcAnnouncer.h"

#include <strings.h>

namespace skiffd {

List::List(bool announce) : Item(kTypeNone, "List", true, false), announce_(announce) {}

void List::Store(Item* element) {
    std::lock_guard lock(mutex_);
    if (count_ < kSlots) {
        slots_[size_t(count_)] = element;
    } else {
        if (!overflow_) {
            // Made without announcing, since the outer list announces the element itself.
            overflow_ = MakeItem<List>(false);
        }
        overflow_->Store(element);
    }
    ++count_;
}

// count_ must be above zero; RemoveAt ensures that with its index check.
Item* List::DropLast() {
    std::lock_guard lock(mutex_);
    Item* last;
    if (count_ > kSlots) {
        last = overflow_->DropLast();
    } else {
        last = slots_[size_t(count_ - 1)];
        slots_[size_t(count_ - 1)] = nullptr;
    }
    --count_;
    // Freeing below 75 rather than at 100 keeps a count that hovers around 100 from creating and
    // freeing the block repeatedly.
    if (count_ < kShrinkBelow && overflow_) {
        overflow_.reset();
    }
    return last;
}

void List::Put(int index, Item* element) {
    if (index < kSlots)
        slots_[size_t(index)] = element;
    else
        overflow_->Put(index - kSlots, element);
}

void List::Add(Item* element) {
    std::lock_guard lock(mutex_);
    Store(element);
    if (announce_) AnnounceNewObject(*element);
}

void List::Remove(Item* element) {
    std::lock_guard lock(mutex_);
    int index = IndexOf(element, true);
    if (index >= 0) RemoveAt(index);
}

void List::RemoveAt(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= count_) return;
    Item* element = ElementAt(index, true);
    if (announce_) AnnounceDoneObject(*element);
    Item* last = DropLast();
    // With 5 elements, removing index 1 moves the one from index 4 there; removing index 4 leaves
    // count_ at 4, so nothing is put back.
    if (index < count_) Put(index, last);
}

int List::IndexOf(const Item* element, bool locked) const {
    std::unique_lock lock(mutex_, std::defer_lock);
    // locked = true takes the mutex here; false means that the caller already holds it.
    if (locked) lock.lock();
    for (int i = 0; i < count_; ++i)
        if (ElementAt(i, false) == element) return i;
    return -1;
}

Item* List::ElementAt(int index, bool locked) const {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (locked) lock.lock();
    if (index < 0 || index >= count_) return nullptr;
    if (index < kSlots) return slots_[size_t(index)];
    // Index 230 becomes 130 in the overflow list and 30 in the next one.
    return overflow_->ElementAt(index - kSlots, true);
}

Item* List::LockElementAt(int index) const {
    // The element leaves this list in its base destructor, which needs our
    // mutex: while we hold it the element's memory stays valid, and TryLock
    // refuses one whose deletion has already been decided.
    std::lock_guard lock(mutex_);
    Item* element = ElementAt(index, false);
    return element && element->TryLock() ? element : nullptr;
}

int List::GetCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

int List::FindByName(const char* name, bool locked) const {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (locked) lock.lock();
    for (int i = 0; i < count_; ++i)
        if (strcasecmp(ElementAt(i, false)->GetName(), name) == 0) return i;
    return -1;
}

bool List::HasOverflow() const {
    std::lock_guard lock(mutex_);
    return overflow_ != nullptr;
}

}  // namespace skiffd
