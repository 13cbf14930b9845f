// The records of one container: the memory it hands out with
// CM_ALLOCRECORD and the tree of the records inserted, kept beside the
// records so that a program's pointer is always checked before use.
#pragma once
#include "os2/pmcontainer.h"
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace os2::dlg::cnr {

// What the container keeps for each record it allocated.
struct RecordNode {
    PRECORDCORE rec = nullptr;
    size_t bytes = 0;              // the whole allocation: base record and program data
    bool inserted = false;
    RecordNode* parent = nullptr;  // null: top level (or not inserted)
    RecordNode* first = nullptr;   // children in item order
    RecordNode* last = nullptr;
    RecordNode* next = nullptr;    // siblings
    RecordNode* prev = nullptr;
    ULONG children = 0;
    // Measured texts, valid while `measured` (cleared by CM_INVALIDATERECORD).
    bool measured = false;
    LONG textWidth = 0;
    LONG textLines = 1;
    std::vector<LONG> cellWidth;   // details view: per column
    std::vector<LONG> cellLines;
};

class RecordStore {
public:
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    ~RecordStore();

    // Allocates `count` zeroed records of `base` + `extra` bytes chained
    // through preccNextRecord; null when count is 0 or memory runs out.
    PRECORDCORE Allocate(ULONG base, ULONG extra, ULONG count);
    // The node of a record this container allocated, else null.
    RecordNode* Find(const void* rec) const;
    // Frees a record that is not inserted; false otherwise.
    bool Free(RecordNode* node);
    // Frees every record (at WM_DESTROY).
    void FreeAll();

    // Links a node that is not inserted under `parent` (null: top level)
    // after `after` (null: as first child). Counts it as inserted.
    void Link(RecordNode* node, RecordNode* parent, RecordNode* after);
    // Takes a node and its whole branch out of the tree (the branch is
    // taken apart too) and appends the branch's nodes to `gone`.
    void Unlink(RecordNode* node, std::vector<RecordNode*>* gone);
    // Moves an inserted node (with its branch) under another parent.
    void Move(RecordNode* node, RecordNode* parent, RecordNode* after);

    RecordNode* FirstTop() const { return top_.first; }
    RecordNode* LastTop() const { return top_.last; }
    ULONG TopCount() const { return top_.children; }
    // The children list of a parent (null: the top level).
    RecordNode* FirstChild(const RecordNode* parent) const { return parent ? parent->first : top_.first; }
    RecordNode* LastChild(const RecordNode* parent) const { return parent ? parent->last : top_.last; }
    // The next node in item order (depth first, children before siblings).
    RecordNode* NextInOrder(const RecordNode* node) const;
    ULONG InsertedCount() const { return inserted_; }
    // True when `node` is `ancestor` or lies below it.
    static bool Within(const RecordNode* node, const RecordNode* ancestor);

    // Sorts every list of siblings with the program's comparison (stable).
    void Sort(PFNCNRSORT compare, PVOID storage);
    // Marks every node's measurements stale.
    void ForgetMeasurements();

private:
    RecordNode& ListOf(RecordNode* parent) { return parent ? *parent : top_; }
    void Detach(RecordNode* node);
    void SortChildren(RecordNode& list, PFNCNRSORT compare, PVOID storage);

    std::unordered_map<const void*, std::unique_ptr<RecordNode>> nodes_;
    RecordNode top_;  // holds the top-level list in first/last/children
    ULONG inserted_ = 0;
};

}  // namespace os2::dlg::cnr
