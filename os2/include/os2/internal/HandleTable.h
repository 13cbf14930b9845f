// A thread-safe table that hands out 32-bit handle ids for objects of one
// kind. Ids start at 1 and are not reused until the table wraps, so that a
// stale handle fails instead of reaching a new object.
#pragma once
#include "os2/types.h"
#include <memory>
#include <mutex>
#include <unordered_map>

namespace os2 {

template <class T>
class HandleTable {
public:
    explicit HandleTable(ULONG first = 1) : next_(first), first_(first) {}

    ULONG Add(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        while (next_ == 0 || objects_.count(next_)) next_ = next_ == 0xFFFFFFFFu ? first_ : next_ + 1;
        ULONG id = next_++;
        objects_.emplace(id, std::move(object));
        return id;
    }
    std::shared_ptr<T> Find(ULONG id) const {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> Remove(ULONG id) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(id);
        if (it == objects_.end()) return nullptr;
        auto object = std::move(it->second);
        objects_.erase(it);
        return object;
    }
    // Places an object under a given id (standard handles 0, 1, 2).
    bool Put(ULONG id, std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        return objects_.emplace(id, std::move(object)).second;
    }
    template <class F> void ForEach(F f) const {
        std::lock_guard lock(mutex_);
        for (auto& [id, object] : objects_) f(id, object);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<ULONG, std::shared_ptr<T>> objects_;
    ULONG next_, first_;
};

}  // namespace os2
