/*
 * Keeps the page buffers of an open file and recycles them: Release moves a page's buffer to the
 * spare list, and FilePages::Buffer takes from there before allocating.
 */
#include "ftpfs/file/FilePages.h"

#include <cstring>

namespace skiffd {

[[gnu::noinline]] void CopyPageBytes(uint8_t* to, const uint8_t* from, size_t count) { std::memcpy(to, from, count); }

uint8_t* FilePage::Buffer() {
    // The new bytes are left uninitialised, so only the page's valid range may be read.
    if (!bytes) bytes = std::make_unique_for_overwrite<uint8_t[]>(kSize);
    return bytes.get();
}

void FilePages::Grow(size_t count) {
    // The table never shrinks. Growing may move the entries, which invalidates FilePage references
    // but not the buffers they own.
    if (pages_.size() < count) pages_.resize(count);
}

uint8_t* FilePages::Buffer(size_t index) {
    FilePage& page = pages_[index];
    if (!page.bytes && !spare_.empty()) {
        page.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    return page.Buffer();
}

void FilePages::Release(size_t index) {
    FilePage& page = pages_[index];
    page.start = 0;
    page.length = 0;
    page.dirty = false;
    if (page.bytes && spare_.size() < kSpareBuffers) spare_.push_back(std::move(page.bytes));
    page.bytes.reset();
}

void FilePages::MarkClean() {
    for (FilePage& page : pages_) page.dirty = false;
}

int64_t FilePages::BytesHeld() const {
    int64_t held = int64_t(spare_.size()) * FilePage::kSize;
    for (const FilePage& page : pages_)
        if (page.bytes) held += FilePage::kSize;
    return held;
}

}  // namespace skiffd
