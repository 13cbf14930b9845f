// The base of every mirror of a daemon object and of MirrorList: a small
// reference-counted object keyed by the daemon's 32-bit object identifier.
#pragma once
#include "os2/types.h"
#include <atomic>

namespace connview {

class MirrorItem {
public:
    // refCount starts at 1; the name is copied (null: none).
    MirrorItem(ULONG objectId, BYTE objectType, const char* name, bool freeable);
    virtual ~MirrorItem();
    MirrorItem(const MirrorItem&) = delete;
    MirrorItem& operator=(const MirrorItem&) = delete;

    virtual const char* GetName() const { return name_; }

    void AddRef() { refCount_.fetch_add(1); }
    // Drops one reference; a freeable item is deleted when none is left.
    void Release();
    // Replaces the name copy (null: none).
    void SetName(const char* text);

    LONG RefCount() const { return refCount_.load(); }
    ULONG ObjectId() const { return objectId_; }
    BYTE ObjectType() const { return objectType_; }

private:
    std::atomic<LONG> refCount_{1};
    bool freeable_;
    char* name_ = nullptr;  // heap copy, or null
    ULONG objectId_;        // the key of MirrorList::FindById
    BYTE objectType_;       // 1 host connection, 5 FTP connection, 0 a list
};

}  // namespace connview
