// The columns of a container's details view: the FIELDINFO memory the
// container hands out, the columns inserted in their order, and the text a
// column shows for a record.
#pragma once
#include "os2/dialogs/ContainerRecords.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::dlg::cnr {

class FieldStore {
public:
    FieldStore() = default;
    FieldStore(const FieldStore&) = delete;
    FieldStore& operator=(const FieldStore&) = delete;
    ~FieldStore() { FreeAll(); }

    // `count` zeroed FIELDINFOs chained through pNextFieldInfo; null when
    // count is 0 or memory runs out.
    PFIELDINFO Allocate(ULONG count);
    bool Owns(const void* field) const { return field && allocated_.count(field); }
    bool IsColumn(const void* field) const;
    // Inserts a chain of `count` fields after `order` (CMA_FIRST, CMA_END or
    // a column); the number of columns, 0 when a field is not ours, already
    // a column, or the order is no column.
    ULONG Insert(PFIELDINFO first, ULONG count, PFIELDINFO order);
    // Removes columns (count 0: all), freeing them with `free`; the columns
    // left, -1 when one of them is no column (then nothing changes).
    LONG Remove(PFIELDINFO* fields, ULONG count, bool free);
    // Frees fields that are not columns; false when one of them is.
    bool Free(PFIELDINFO* fields, ULONG count);
    void FreeAll();
    // CMA_FIRST, CMA_LAST, or the column after/before `from`; null when none.
    PFIELDINFO Query(PFIELDINFO from, USHORT cmd) const;
    const std::vector<PFIELDINFO>& Columns() const { return columns_; }

private:
    void Relink();  // pNextFieldInfo follows the column order
    std::unordered_map<const void*, bool> allocated_;
    std::vector<PFIELDINFO> columns_;
};

// What a column shows of a record: a string, a number, a date or a time
// from the record's bytes at offStruct; empty when the data would lie past
// the record's end or the column holds a picture.
std::string FieldText(const FIELDINFO& field, const RecordNode& node);
// The picture of a CFA_BITMAPORICON column, 0 when none.
ULONG FieldPicture(const FIELDINFO& field, const RecordNode& node);
// The text of a column's heading (a CFA_STRING title), else empty.
std::string FieldTitle(const FIELDINFO& field);

}  // namespace os2::dlg::cnr
