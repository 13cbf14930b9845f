// The reference-counted base of every daemon object. Each object has a
// 32-bit identifier (traces, the pipe, the handle areas of request records)
// and belongs to the registry of its type, which announces it on the pipe.
//
// Ownership: construction leaves lock 1, hold 1 (the creation hold). The
// creator takes the one live reference with AdoptItem or MakeItem (Lock(),
// then ReleaseCreationHold()), as an ItemPtr; every further holder pairs
// Lock() with Unlock(); the Unlock() that brings the lock count down to the
// hold count deletes a freeable object, though never while the creation
// hold is on (a holder that found the object before its creator took its
// reference leaves it alive).
// Holders found through an identifier or a registry must use LockById /
// List::LockElementAt, which refuse an object already being deleted, and
// never read an object they have not locked.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace skiffd {

// Registry numbers, which are also the object types on the pipe.
enum ItemType : uint8_t {
    kTypeNone = 0,
    kTypeHostCon = 1,
    kTypeTcpConnection = 2,
    kTypeFtpControlConnection = 3,
    kTypeFtpDataConnection = 4,
    kTypeFtpConnection = 5,
    kTypeFtpFile = 6,
    kTypeFtpDirectory = 7,
    kTypeDirCache = 8,
};
constexpr int kRegistryCount = 8;

class Item {
public:
    // registry: 1..8 or 0 for none; registerNow: enter the registry here
    // (objects that must finish their setup first pass false and call
    // Registry(n).Add(this) themselves as their last step).
    Item(uint8_t registry, const char* className, bool freeable = true, bool registerNow = true);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    void Lock();
    void Unlock();
    void AddRef();
    void ReleaseCreationHold();
    // Lock() unless the object's deletion has been decided; false then.
    bool TryLock();

    const char* GetName() const { return name_.c_str(); }
    uint32_t Id() const { return id_; }
    uint8_t RegistryNumber() const { return registry_; }
    int32_t LockCount() const;
    int32_t HoldCount() const;

    // The live object with this identifier and type (kTypeNone: any),
    // locked for the caller, or nullptr (unknown, other type, being deleted).
    static Item* LockById(uint32_t id, uint8_t type);

    // Typed form of LockById.
    template <class T>
    static T* LockAs(uint32_t id, uint8_t type) {
        return static_cast<T*>(LockById(id, type));
    }

private:
    mutable std::mutex countMutex_;  // makes each change of the counts one step
    int32_t lockCount_ = 0;
    int32_t holdCount_ = 0;
    bool freeable_;
    bool creationHold_ = true;
    bool dying_ = false;  // deletion decided: TryLock refuses
    std::string name_;
    uint8_t registry_;
    uint32_t id_;
};

// Gives back the one lock a holder owns (Unlock), when its pointer ends.
struct ItemUnlocker {
    void operator()(Item* item) const {
        if (item) item->Unlock();
    }
};

// A pointer that owns one lock of its object: the object stays alive while
// the pointer does. release() hands the lock to a holder that unlocks it
// itself (a registry's list, a member documented as locked).
template <class T>
using ItemPtr = std::unique_ptr<T, ItemUnlocker>;

// Owns one lock that the holder has already taken (LockById, TryLock).
using ItemRef = ItemPtr<Item>;

// Takes over a newly constructed item: its creator's reference (Lock, then
// the creation hold's release) becomes the pointer's lock. Every creation
// goes through here or MakeItem.
template <class T>
ItemPtr<T> AdoptItem(T* created) {
    if (created) {
        created->Lock();
        created->ReleaseCreationHold();
    }
    return ItemPtr<T>(created);
}

// Constructs an item and adopts it.
template <class T, class... Args>
ItemPtr<T> MakeItem(Args&&... args) {
    return AdoptItem(new T(std::forward<Args>(args)...));
}

// The same, shared by several holders that together own the one lock.
template <class T, class... Args>
std::shared_ptr<T> MakeSharedItem(Args&&... args) {
    return std::shared_ptr<T>(MakeItem<T>(std::forward<Args>(args)...).release(), ItemUnlocker{});
}

}  // namespace skiffd
