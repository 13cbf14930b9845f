// The records of one container and their tree.
#include "os2/dialogs/ContainerRecords.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace os2::dlg::cnr {

// The nodes own their record memory only as a raw pointer, so destroying the map alone would leak
// it.
RecordStore::~RecordStore() { FreeAll(); }

PRECORDCORE RecordStore::Allocate(ULONG base, ULONG extra, ULONG count) {
    // Requests beyond these are a program's mistake, not a wish: refused
    // before they take the machine's memory.
    constexpr ULONG kMaxExtra = 16u << 20;
    constexpr uint64_t kMaxTotal = uint64_t(256) << 20;
    // Computed in 64 bits, since 256 records of 16 MiB would wrap to 0 in a 32-bit product. With
    // the full 16 MiB extra, 15 small records pass and 16 do not, as their base parts exceed the
    // total.
    if (count == 0 || extra > kMaxExtra || (uint64_t(base) + extra) * count > kMaxTotal) return nullptr;
    std::vector<RecordNode*> made;
    PRECORDCORE first = nullptr, prev = nullptr;
    for (ULONG i = 0; i < count; ++i) {
        size_t bytes = size_t(base) + extra;
        auto* rec = static_cast<PRECORDCORE>(std::calloc(1, bytes));
        if (!rec) {
            // All or nothing: records already made are given back. Free accepts them because none
            // is inserted yet.
            for (RecordNode* n : made) Free(n);
            return nullptr;
        }
        // Holds the base size only; the whole size, program data included, is in the node's bytes.
        rec->cb = base;
        auto node = std::make_unique<RecordNode>();
        node->rec = rec;
        node->bytes = bytes;
        made.push_back(node.get());
        nodes_.emplace(rec, std::move(node));
        if (prev) prev->preccNextRecord = rec;
        else first = rec;
        prev = rec;
    }
    return first;
}

// Looks up the address without reading through it, so a stale or foreign pointer gives null
// instead of a fault.
RecordNode* RecordStore::Find(const void* rec) const {
    if (!rec) return nullptr;
    auto it = nodes_.find(rec);
    return it == nodes_.end() ? nullptr : it->second.get();
}

bool RecordStore::Free(RecordNode* node) {
    if (!node || node->inserted) return false;
    // Erasing destroys the node, so the record pointer is copied first. The caller's node pointer
    // is dead afterwards.
    PRECORDCORE rec = node->rec;
    nodes_.erase(rec);
    std::free(rec);
    return true;
}

// Frees inserted records as well, so node pointers kept elsewhere, such as a cursor, must not be
// used again.
void RecordStore::FreeAll() {
    for (auto& [rec, node] : nodes_) std::free(node->rec);
    nodes_.clear();
    top_ = RecordNode{};
    inserted_ = 0;
}

// `after` must already be a child of `parent`, or two lists get mixed. Linking N after A in the
// list A, B sets N between them and leaves last at B.
void RecordStore::Link(RecordNode* node, RecordNode* parent, RecordNode* after) {
    RecordNode& list = ListOf(parent);
    node->parent = parent;
    node->prev = after;
    node->next = after ? after->next : list.first;
    if (node->next) node->next->prev = node;
    else list.last = node;
    if (after) after->next = node;
    else list.first = node;
    ++list.children;
    if (!node->inserted) ++inserted_;
    node->inserted = true;
}

// Leaves the inserted flag, the inserted count and the node's own children alone; Unlink and Move
// settle those.
void RecordStore::Detach(RecordNode* node) {
    RecordNode& list = ListOf(node->parent);
    if (node->prev) node->prev->next = node->next;
    else list.first = node->next;
    if (node->next) node->next->prev = node->prev;
    else list.last = node->prev;
    --list.children;
    node->prev = node->next = nullptr;
    node->parent = nullptr;
}

void RecordStore::Unlink(RecordNode* node, std::vector<RecordNode*>* gone) {
    Detach(node);
    // The branch, depth first, without recursion (trees can be deep).
    std::vector<RecordNode*> work{node};
    while (!work.empty()) {
        RecordNode* n = work.back();
        work.pop_back();
        // The children are collected before the node's links are cleared; their own sibling links
        // stay intact until each is popped.
        for (RecordNode* c = n->first; c; c = c->next) work.push_back(c);
        n->first = n->last = nullptr;
        n->children = 0;
        n->parent = n->next = n->prev = nullptr;
        n->inserted = false;
        --inserted_;
        // The nodes remain allocated and can be linked again or freed.
        gone->push_back(n);
    }
}

// The branch comes along because it hangs on the node itself. The new parent must not lie within
// that branch, or the tree would become a loop.
void RecordStore::Move(RecordNode* node, RecordNode* parent, RecordNode* after) {
    Detach(node);
    --inserted_;  // Link counts it again
    node->inserted = false;
    Link(node, parent, after);
}

RecordNode* RecordStore::NextInOrder(const RecordNode* node) const {
    if (!node) return top_.first;
    if (node->first) return node->first;
    // Climbs until an ancestor has a next sibling. With A holding B, B holding C, and D after A,
    // the step from C passes B and A and yields D.
    for (const RecordNode* n = node; n; n = n->parent)
        if (n->next) return n->next;
    return nullptr;
}

bool RecordStore::Within(const RecordNode* node, const RecordNode* ancestor) {
    for (; node; node = node->parent)
        if (node == ancestor) return true;
    return false;
}

// Only the order links are rewritten; parent and count stay valid. A negative answer puts the
// first record ahead, and an empty list ends with last null.
void RecordStore::SortChildren(RecordNode& list, PFNCNRSORT compare, PVOID storage) {
    std::vector<RecordNode*> kids;
    for (RecordNode* c = list.first; c; c = c->next) kids.push_back(c);
    std::stable_sort(kids.begin(), kids.end(), [&](RecordNode* a, RecordNode* b) { return compare(a->rec, b->rec, storage) < 0; });
    RecordNode* prev = nullptr;
    for (RecordNode* c : kids) {
        c->prev = prev;
        if (prev) prev->next = c;
        else list.first = c;
        prev = c;
    }
    if (prev) prev->next = nullptr;
    list.last = prev;
}

// Works through a list of parents instead of recursing, so a deep tree cannot exhaust the stack.
void RecordStore::Sort(PFNCNRSORT compare, PVOID storage) {
    std::vector<RecordNode*> lists{&top_};
    while (!lists.empty()) {
        RecordNode* l = lists.back();
        lists.pop_back();
        SortChildren(*l, compare, storage);
        for (RecordNode* c = l->first; c; c = c->next)
            if (c->first) lists.push_back(c);
    }
}

// Covers records that are not inserted too, so none comes back later with old measurements.
void RecordStore::ForgetMeasurements() {
    for (auto& [rec, node] : nodes_) node->measured = false;
}

}  // namespace os2::dlg::cnr
