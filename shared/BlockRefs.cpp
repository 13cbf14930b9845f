// The process-wide table of block references (see tarncore/BlockRefs.h).
#include "tarncore/BlockRefs.h"
#include <mutex>
#include <unordered_map>

namespace {

struct RefTable {
    std::mutex mutex;  // guards both maps and next
    std::unordered_map<ULONG, void*> byRef;
    std::unordered_map<const void*, ULONG> byPtr;
    ULONG next = 0x1000;  // small numbers look like counts; keep refs apart from them
};

RefTable& Table() {
    static RefTable* table = new RefTable;  // lives to process end: refs may be read from atexit paths
    return *table;
}

}  // namespace

extern "C" ULONG APIENTRY TwBlockRef(const void* p) {
    if (!p) return 0;
    RefTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byPtr.find(p);
    if (it != t.byPtr.end()) return it->second;
    while (t.next == 0 || t.byRef.count(t.next)) t.next = t.next == 0xFFFFFFFFu ? 0x1000 : t.next + 1;
    ULONG ref = t.next++;
    t.byRef.emplace(ref, const_cast<void*>(p));
    t.byPtr.emplace(p, ref);
    return ref;
}

extern "C" void* APIENTRY TwBlockPtr(ULONG ref) {
    if (!ref) return nullptr;
    RefTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byRef.find(ref);
    return it == t.byRef.end() ? nullptr : it->second;
}

extern "C" void APIENTRY TwBlockUnref(ULONG ref) {
    RefTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byRef.find(ref);
    if (it == t.byRef.end()) return;
    t.byPtr.erase(it->second);
    t.byRef.erase(it);
}
