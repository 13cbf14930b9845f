#include "ftpfs/items/Item.h"

#include "ftpfs/items/List.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <unordered_map>

namespace skiffd {

namespace {

// Identifiers of the live objects. An identifier is not reused until the
// counter wraps, so a stale one finds nothing instead of a new object.
struct IdTable {
    std::mutex mutex;  // guards map and next; held while a lookup locks its object
    std::unordered_map<uint32_t, Item*> map;
    uint32_t next = 0x00010001;
};
IdTable& Ids() {
    static IdTable* table = new IdTable;  // outlives every object
    return *table;
}

uint32_t AddId(Item* item) {
    auto& t = Ids();
    std::lock_guard lock(t.mutex);
    while (t.next == 0 || t.map.count(t.next)) ++t.next;
    uint32_t id = t.next++;
    t.map.emplace(id, item);
    return id;
}

}  // namespace

Item::Item(uint8_t registry, const char* className, bool freeable, bool registerNow)
    : freeable_(freeable), name_(className ? className : ""), registry_(registry), id_(AddId(this)) {
    if (TracingBits(kTraceItems))
        Trace("%08x: Creating Item %s(%s)\n", id_, GetName(), freeable ? "Freeable" : "Non-freeable");
    AddRef();
    if (TracingBits(kTraceItems)) Trace("%08x: Item %s Created\n", id_, GetName());
    if (registerNow && registry_ != kTypeNone) Registry(registry_).Add(this);
}

Item::~Item() {
    if (registry_ != kTypeNone) Registry(registry_).Remove(this);
    {
        auto& t = Ids();
        std::lock_guard lock(t.mutex);
        t.map.erase(id_);
    }
    if (TracingBits(kTraceDeletion)) Trace("%08x: Item %s deleted\n", id_, GetName());
}

void Item::Lock() {
    int32_t n;
    {
        std::lock_guard lock(countMutex_);
        n = ++lockCount_;
    }
    if (TracingBits(kTraceItems)) Trace("%08x: Item %s locked (%d)\n", id_, GetName(), n);
}

bool Item::TryLock() {
    int32_t n;
    {
        std::lock_guard lock(countMutex_);
        // An object still in its creation hold may be looked at: its
        // deletion waits for the hold's release (Unlock).
        if (dying_) return false;
        n = ++lockCount_;
    }
    if (TracingBits(kTraceItems)) Trace("%08x: Item %s locked (%d)\n", id_, GetName(), n);
    return true;
}

void Item::Unlock() {
    int32_t n, h;
    bool destroy = false;
    {
        std::lock_guard lock(countMutex_);
        n = --lockCount_;
        h = holdCount_;
        // Under the creation hold only the hold's release deletes: a lookup's
        // lock and unlock before the creator took its reference must not.
        if (n == h && freeable_ && !dying_ && !creationHold_) destroy = dying_ = true;
    }
    if (TracingBits(kTraceItems)) Trace("%08x: Item %s unlocked (%d)\n", id_, GetName(), n);
    if (destroy) {
        if (TracingBits(kTraceItems)) Trace("%08x: Deleting item %s (%d==%d)\n", id_, GetName(), n, h);
        delete this;
    }
}

void Item::AddRef() {
    Lock();
    std::lock_guard lock(countMutex_);
    ++holdCount_;
}

void Item::ReleaseCreationHold() {
    {
        std::lock_guard lock(countMutex_);
        if (!creationHold_) return;
        creationHold_ = false;
        --holdCount_;
    }
    Unlock();
}

int32_t Item::LockCount() const {
    std::lock_guard lock(countMutex_);
    return lockCount_;
}

int32_t Item::HoldCount() const {
    std::lock_guard lock(countMutex_);
    return holdCount_;
}

Item* Item::LockById(uint32_t id, uint8_t type) {
    auto& t = Ids();
    std::lock_guard lock(t.mutex);
    auto it = t.map.find(id);
    if (it == t.map.end()) return nullptr;
    Item* item = it->second;
    // The object cannot be freed while it is in the table and we hold the
    // table's mutex; TryLock refuses one whose deletion has begun.
    if (type != kTypeNone && item->registry_ != type) return nullptr;
    return item->TryLock() ? item : nullptr;
}

}  // namespace skiffd
