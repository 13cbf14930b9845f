/*
 * Keeps a mirror's atomic reference count and its own heap copy of the name.
 */
#include "ftpmon/MirrorItem.h"
#include <cstring>

namespace connview {

namespace {
char* CopyOf(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
}  // namespace

MirrorItem::MirrorItem(ULONG objectId, BYTE objectType, const char* name, bool freeable)
    : freeable_(freeable), name_(CopyOf(name)), objectId_(objectId), objectType_(objectType) {}

MirrorItem::~MirrorItem() { delete[] name_; }

void MirrorItem::Release() {
    // fetch_sub returns the count before the drop, so 1 means the last reference.
    if (refCount_.fetch_sub(1) == 1 && freeable_) delete this;
}

void MirrorItem::SetName(const char* text) {
    // Copied before the old name is freed, so text may point into it.
    char* copy = CopyOf(text);
    delete[] name_;
    name_ = copy;
}

}  // namespace connview
