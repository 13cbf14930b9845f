/*
 * Holds one row's characters and colours in a single block, and while columns_ is 0 Fill's range
 * is empty.
 */
#include "editor/windows/RowWorkArea.h"
#include <algorithm>
#include "editor/engine/Memory.h"

RowWorkArea::~RowWorkArea() { Free(); }

bool RowWorkArea::Allocate(LONG columns) {
    Free();
    if (columns < 1) columns = 1;
    // For 80 columns this is 161 bytes: text 0 to 79, its terminator at 80, colours 81 to 160.
    block_ = qp::Allocate(size_t(columns) * 2 + 1);
    if (!block_) return false;
    columns_ = columns;
    text_ = static_cast<char*>(block_);
    colours_ = reinterpret_cast<BYTE*>(text_ + columns + 1);
    return true;
}

bool RowWorkArea::Free() {
    if (!block_) return false;
    qp::Release(block_);
    block_ = nullptr;
    text_ = nullptr;
    colours_ = nullptr;
    columns_ = 0;
    return true;
}

void RowWorkArea::Fill(LONG from, LONG count, BYTE colour) {
    if (count <= 0) return;
    LONG a = Clamp(from), b = Clamp(LONG(std::min<long long>((long long)from + count, columns_)));
    if (b > a) std::memset(colours_ + a, colour, size_t(b - a));
}
