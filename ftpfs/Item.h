// The reference-counted base of every daemon object. Each object has a
// 32-bit identifier (traces, the pipe, the handle areas of request records)
// and belongs to the registry of its type, which announces it on the pipe.
//
// Ownership: construction leaves lock 1, hold 1 (the creation hold). The
// creator calls Lock() and then ReleaseCreationHold(), and owns the one live
// reference; every further holder pairs Lock() with Unlock(); the Unlock()
// that brings the lock count down to the hold count deletes a freeable
// object. Holders found through an identifier or a registry must use
// LockById / List::LockElementAt, which refuse an object already being
// deleted or still held only by its construction (its creator has not
// taken its reference yet), and never read an object they have not locked.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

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
    // Lock() unless the object's deletion has been decided or its creator
    // has not released the creation hold yet; false then.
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

// Owns one lock that the holder has already taken and gives it back
// (Unlock) when it goes out of scope.
class ItemRef {
public:
    ItemRef() = default;
    explicit ItemRef(Item* adopted) : item_(adopted) {}
    ~ItemRef() { reset(); }
    ItemRef(ItemRef&& o) noexcept : item_(o.item_) { o.item_ = nullptr; }
    ItemRef& operator=(ItemRef&& o) noexcept {
        if (this != &o) {
            reset();
            item_ = o.item_;
            o.item_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (item_) item_->Unlock();
        item_ = nullptr;
    }
    Item* get() const { return item_; }
    explicit operator bool() const { return item_ != nullptr; }

private:
    Item* item_ = nullptr;
};

}  // namespace skiffd
