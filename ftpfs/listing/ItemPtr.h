// Smart pointers over the Item lock protocol: a pointer owns one lock of
// its object and gives it back with Unlock, which deletes the object when
// no other holder (a search handle, the pipe) still has it locked.
#pragma once
#include "Item.h"

#include <memory>
#include <utility>

namespace skiffd {

struct ItemUnlocker {
    void operator()(Item* item) const {
        if (item) item->Unlock();
    }
};

template <class T>
using ItemPtr = std::unique_ptr<T, ItemUnlocker>;

// Constructs a freeable item and takes over its creation hold as the
// caller's one lock.
template <class T, class... Args>
ItemPtr<T> MakeItem(Args&&... args) {
    T* item = new T(std::forward<Args>(args)...);
    item->Lock();
    item->ReleaseCreationHold();
    return ItemPtr<T>(item);
}

// The same, shared by several holders that together own the one lock.
template <class T, class... Args>
std::shared_ptr<T> MakeSharedItem(Args&&... args) {
    return std::shared_ptr<T>(MakeItem<T>(std::forward<Args>(args)...).release(), ItemUnlocker{});
}

}  // namespace skiffd
