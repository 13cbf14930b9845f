// The page table of an open remote file: one entry per 4096-byte page of
// the file, each holding one contiguous range of valid bytes and a dirty
// flag. Buffers are allocated on first use and freed when a page is let go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace skiffd {

// One 4096-byte page of a file: the valid bytes are [start, start + length).
struct FilePage {
    static constexpr int64_t kSize = 4096;

    uint16_t start = 0;   // first valid byte in the page
    uint16_t length = 0;  // valid bytes from start (0: the page holds nothing)
    bool dirty = false;   // written and not yet sent to the server
    std::unique_ptr<uint8_t[]> bytes;  // kSize bytes, none until first used

    bool Empty() const { return length == 0; }
    int End() const { return start + length; }
    // Allocates the buffer when the page has none.
    uint8_t* Buffer();
};

// Copies bytes out of a page. Out of line: the compiler, knowing a piece is
// at most a page, would copy it inline with a plain string move, which a
// profile of a long read shows slower than the C library's copy.
void CopyPageBytes(uint8_t* to, const uint8_t* from, size_t count);

class FilePages {
public:
    // Index of the page that holds a byte offset, and the page's first offset.
    static size_t IndexOf(int64_t offset) { return size_t(offset / FilePage::kSize); }
    static int64_t StartOf(size_t index) { return int64_t(index) * FilePage::kSize; }

    // Makes sure the table has at least `count` entries (new ones empty).
    void Grow(size_t count);
    size_t Count() const { return pages_.size(); }
    FilePage& operator[](size_t index) { return pages_[index]; }
    const FilePage& operator[](size_t index) const { return pages_[index]; }

    // The page's buffer, allocated (or taken from the let-go ones) on first use.
    uint8_t* Buffer(size_t index);
    // Lets a page go: it holds nothing, and its buffer is kept for the next
    // page that needs one (up to kSpareBuffers, the rest is freed). A long
    // read lets pages go behind it as fast as it fills new ones ahead, and
    // freeing and allocating them each time makes the allocator hand memory
    // back to the system and map it in again, which stalls every core that
    // runs a thread of the process.
    void Release(size_t index);
    static constexpr size_t kSpareBuffers = 256;
    // Clears every page's dirty flag (after a write-back).
    void MarkClean();
    // Bytes held in page buffers, the kept ones included (for the memory
    // bound of long reads).
    int64_t BytesHeld() const;

private:
    std::vector<FilePage> pages_;
    std::vector<std::unique_ptr<uint8_t[]>> spare_;
};

}  // namespace skiffd
