// First-fit sub-allocation with a map of free ranges per sub-heap.
#include "shared/SubHeap.h"
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace tw {
namespace {

// Hands out blocks of a larger allocation and takes them back, keeping a book of free ranges for
// each base address. Blocks in use are not recorded, so the caller must pass SubFree the same size
// it asked for. One mutex guards the books of all sub-heaps.
struct Book {
    size_t size;
    std::map<size_t, size_t> free;  // offset -> length
};

std::mutex& BooksMutex() { static std::mutex* m = new std::mutex; return *m; }
std::unordered_map<void*, Book>& Books() { static auto* b = new std::unordered_map<void*, Book>; return *b; }

}  // namespace

void* CreateSubHeap(size_t cb) {
    // aligned_alloc wants a multiple of the alignment: 70000 bytes become 131072. The book still
    // records 70000, so the padding is never handed out.
    void* base = std::aligned_alloc(65536, (cb + 65535) & ~size_t(65535));
    if (!base) return nullptr;
    std::memset(base, 0, cb);
    std::lock_guard lock(BooksMutex());
    Books()[base] = Book{cb, {{0, cb}}};
    return base;
}

void DestroySubHeap(void* base) {
    {
        std::lock_guard lock(BooksMutex());
        // The book goes before the memory, since a freed address may come back from CreateSubHeap
        // at once.
        Books().erase(base);
    }
    std::free(base);
}

void* SubAlloc(void* base, size_t cb) {
    std::lock_guard lock(BooksMutex());
    auto it = Books().find(base);
    if (it == Books().end() || cb == 0 || cb % 8) return nullptr;
    auto& free = it->second.free;
    for (auto f = free.begin(); f != free.end(); ++f) {
        if (f->second < cb) continue;
        // Copied out first, because erase invalidates f.
        size_t at = f->first, left = f->second - cb;
        free.erase(f);
        if (left) free.emplace(at + cb, left);
        return static_cast<char*>(base) + at;
    }
    return nullptr;
}

bool SubFree(void* base, void* p, size_t cb) {
    std::lock_guard lock(BooksMutex());
    auto it = Books().find(base);
    if (it == Books().end()) return false;
    Book& book = it->second;
    size_t at = size_t(static_cast<char*>(p) - static_cast<char*>(base));
    if (static_cast<char*>(p) < static_cast<char*>(base) || at + cb > book.size || cb == 0) return false;
    auto next = book.free.lower_bound(at);
    if (next != book.free.end() && next->first < at + cb) return false;  // overlaps a free range
    if (next != book.free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second > at) return false;
        // With 0 to 16 and 32 to 64 free, returning 16 to 32 joins both neighbours into one range
        // of 64 bytes.
        if (prev->first + prev->second == at) { at = prev->first; cb += prev->second; book.free.erase(prev); }
    }
    if (next != book.free.end() && next->first == at + cb) { cb += next->second; book.free.erase(next); }
    book.free.emplace(at, cb);
    return true;
}

}  // namespace tw
