// Details view columns and the texts they show.
#include "os2/dialogs/ContainerFields.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os2::dlg::cnr {

// The fields made here belong to allocated_ and are no columns until Insert takes them. A count
// above kMaxColumns is refused like a count of 0.
PFIELDINFO FieldStore::Allocate(ULONG count) {
    constexpr ULONG kMaxColumns = 1000;
    if (count == 0 || count > kMaxColumns) return nullptr;
    PFIELDINFO first = nullptr, prev = nullptr;
    std::vector<PFIELDINFO> made;
    for (ULONG i = 0; i < count; ++i) {
        auto* f = static_cast<PFIELDINFO>(std::calloc(1, sizeof(FIELDINFO)));
        if (!f) {
            // All or nothing: when one allocation fails, the fields already made leave allocated_
            // too, so Owns never accepts a pointer to freed memory.
            for (PFIELDINFO m : made) { allocated_.erase(m); std::free(m); }
            return nullptr;
        }
        f->cb = sizeof(FIELDINFO);
        made.push_back(f);
        // Only the key matters; the bool is not read anywhere in this class.
        allocated_[f] = true;
        if (prev) prev->pNextFieldInfo = f;
        else first = f;
        prev = f;
    }
    return first;
}

bool FieldStore::IsColumn(const void* field) const {
    return std::find(columns_.begin(), columns_.end(), field) != columns_.end();
}

// The whole chain is checked before columns_ is touched, so a return of 0 leaves the columns as
// they were.
ULONG FieldStore::Insert(PFIELDINFO first, ULONG count, PFIELDINFO order) {
    std::vector<PFIELDINFO> chain;
    PFIELDINFO f = first;
    for (ULONG i = 0; i < count; ++i) {
        // Owns comes first because only a field from allocated_ may be followed through
        // pNextFieldInfo below. It also rejects null, so a chain of two passed with count 3 fails
        // on the third step. The search in chain stops links that loop back.
        if (!Owns(f) || IsColumn(f) || std::find(chain.begin(), chain.end(), f) != chain.end()) return 0;
        chain.push_back(f);
        f = f->pNextFieldInfo;
    }
    if (chain.empty()) return 0;
    size_t at;
    // `order` carries either a CMA_ constant or a real column pointer, so it is compared as a
    // number before it is looked up as a column.
    uintptr_t o = reinterpret_cast<uintptr_t>(order);
    if (o == CMA_FIRST) at = 0;
    else if (o == CMA_END || o == CMA_LAST) at = columns_.size();
    else {
        auto it = std::find(columns_.begin(), columns_.end(), order);
        if (it == columns_.end()) return 0;
        // With columns A, B, C and `order` B the index is 2, which puts the new fields between B
        // and C.
        at = size_t(it - columns_.begin()) + 1;
    }
    columns_.insert(columns_.begin() + long(at), chain.begin(), chain.end());
    // The links still describe the caller's chain; the column before it and the last new field
    // need new ones.
    Relink();
    return ULONG(columns_.size());
}

LONG FieldStore::Remove(PFIELDINFO* fields, ULONG count, bool free) {
    std::vector<PFIELDINFO> gone;
    // A copy, because the loop below erases from columns_ while it walks this list.
    if (count == 0) gone = columns_;
    else {
        if (!fields) return -1;
        // Every pointer is checked before the first one is removed, which is what lets -1 mean
        // that nothing changed.
        for (ULONG i = 0; i < count; ++i)
            if (!IsColumn(fields[i])) return -1;
        gone.assign(fields, fields + count);
    }
    for (PFIELDINFO f : gone) {
        columns_.erase(std::remove(columns_.begin(), columns_.end(), f), columns_.end());
        // A field that is not freed stays in allocated_, so the program can insert it again or
        // hand it to Free; it must not keep a link into the columns.
        f->pNextFieldInfo = nullptr;
    }
    Relink();
    // erase returns 0 for a field already taken out, so one listed twice is freed once.
    if (free)
        for (PFIELDINFO f : gone)
            if (allocated_.erase(f)) std::free(f);
    return LONG(columns_.size());
}

bool FieldStore::Free(PFIELDINFO* fields, ULONG count) {
    if (!fields || count == 0) return false;
    // Checked in a pass of its own, so a bad entry late in the list cannot leave the earlier ones
    // freed.
    for (ULONG i = 0; i < count; ++i)
        if (!Owns(fields[i]) || IsColumn(fields[i])) return false;
    for (ULONG i = 0; i < count; ++i)
        if (allocated_.erase(fields[i])) std::free(fields[i]);
    return true;
}

// Columns need no separate free: Insert takes only owned fields, so each column is also a key of
// allocated_. Clearing both containers makes a second call, such as the destructor's after
// WM_DESTROY, do nothing.
void FieldStore::FreeAll() {
    for (auto& [f, unused] : allocated_) std::free(const_cast<void*>(f));
    allocated_.clear();
    columns_.clear();
}

PFIELDINFO FieldStore::Query(PFIELDINFO from, USHORT cmd) const {
    if (columns_.empty()) return nullptr;
    if (cmd == CMA_FIRST) return columns_.front();
    if (cmd == CMA_LAST) return columns_.back();
    // `from` counts only for CMA_NEXT and CMA_PREV, and it must be an inserted column; a field
    // that is merely allocated gives null.
    auto it = std::find(columns_.begin(), columns_.end(), from);
    if (it == columns_.end()) return nullptr;
    if (cmd == CMA_NEXT) return it + 1 == columns_.end() ? nullptr : *(it + 1);
    if (cmd == CMA_PREV) return it == columns_.begin() ? nullptr : *(it - 1);
    return nullptr;
}

// Rewrites every link from the vector, which is the authority on order; the last column gets null.
// Call it after each change to columns_.
void FieldStore::Relink() {
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i]->pNextFieldInfo = i + 1 < columns_.size() ? columns_[i + 1] : nullptr;
}

namespace {

// The bytes of a column's value inside the record, or null when they would
// lie outside what the container allocated for it.
const unsigned char* ValueAt(const FIELDINFO& field, const RecordNode& node, size_t size) {
    // The first test keeps the subtraction from going below zero. In a record of 64 bytes a 4-byte
    // value fits at offset 60, but at 62 only 2 bytes remain and the result is null.
    if (size_t(field.offStruct) > node.bytes || node.bytes - field.offStruct < size) return nullptr;
    return reinterpret_cast<const unsigned char*>(node.rec) + field.offStruct;
}

}  // namespace

// The type bits are tested in a fixed order and the first match decides. Values are copied out
// with memcpy because offStruct need not be aligned for their type.
std::string FieldText(const FIELDINFO& field, const RecordNode& node) {
    char buf[32];
    if (field.flData & CFA_STRING) {
        const unsigned char* p = ValueAt(field, node, sizeof(PSZ));
        if (!p) return {};
        // The record holds a pointer to the text, not the characters; a null pointer shows as
        // empty.
        PSZ text;
        std::memcpy(&text, p, sizeof(text));
        return text ? std::string(text) : std::string();
    }
    if (field.flData & CFA_ULONG) {
        const unsigned char* p = ValueAt(field, node, sizeof(ULONG));
        if (!p) return {};
        ULONG v;
        std::memcpy(&v, p, sizeof(v));
        std::snprintf(buf, sizeof(buf), "%lu", static_cast<unsigned long>(v));
        return buf;
    }
    if (field.flData & CFA_DATE) {
        const unsigned char* p = ValueAt(field, node, sizeof(CDATE));
        if (!p) return {};
        CDATE d;
        std::memcpy(&d, p, sizeof(d));
        // Month first and zero-padded: month 3 and day 7 give "03-07-" and then the year in four
        // digits.
        std::snprintf(buf, sizeof(buf), "%02u-%02u-%04u", unsigned(d.month), unsigned(d.day), unsigned(d.year));
        return buf;
    }
    if (field.flData & CFA_TIME) {
        const unsigned char* p = ValueAt(field, node, sizeof(CTIME));
        if (!p) return {};
        CTIME t;
        std::memcpy(&t, p, sizeof(t));
        std::snprintf(buf, sizeof(buf), "%02u:%02u:%02u", unsigned(t.hours), unsigned(t.minutes), unsigned(t.seconds));
        return buf;
    }
    return {};
}

// The record holds the picture's handle itself, read as a ULONG; a value that does not fit inside
// the record counts as no picture.
ULONG FieldPicture(const FIELDINFO& field, const RecordNode& node) {
    if (!(field.flData & CFA_BITMAPORICON)) return 0;
    const unsigned char* p = ValueAt(field, node, sizeof(ULONG));
    if (!p) return 0;
    ULONG v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

std::string FieldTitle(const FIELDINFO& field) {
    // pTitleData is a string only when the title is not a picture, so the flag is tested before
    // the cast.
    if ((field.flTitle & CFA_BITMAPORICON) || !field.pTitleData) return {};
    return static_cast<const char*>(field.pTitleData);
}

}  // namespace os2::dlg::cnr
