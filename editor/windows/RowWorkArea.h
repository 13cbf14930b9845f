// The work area of one painted row: the row's characters from column 0 of
// the line (not from the first visible column) and one colour byte per
// column. It is sized for the longest row the settings allow (MaxLineLen,
// the visible columns and a tab's expansion), zeroed for each row, and
// every write is bounded by its size, so no setting or line can make a row
// write outside it.
#pragma once
#include <cstring>
#include "os2/types.h"

class RowWorkArea {
public:
    RowWorkArea() = default;
    ~RowWorkArea();
    RowWorkArea(const RowWorkArea&) = delete;
    RowWorkArea& operator=(const RowWorkArea&) = delete;

    // Allocates a zeroed area of `columns` columns; false when memory ran out.
    bool Allocate(LONG columns);
    // Frees the area; false when there was none.
    bool Free();

    LONG Columns() const { return columns_; }
    char* Text() { return text_; }
    const char* Text() const { return text_; }
    const BYTE* Colours() const { return colours_; }

    void Put(LONG i, BYTE c) {
        if (i >= 0 && i < columns_) text_[i] = char(c);
    }
    BYTE CharAt(LONG i) const { return i >= 0 && i < columns_ ? BYTE(text_[i]) : 0; }
    BYTE Colour(LONG i) const { return i >= 0 && i < columns_ ? colours_[i] : 0; }
    void SetColour(LONG i, BYTE colour) {
        if (i >= 0 && i < columns_) colours_[i] = colour;
    }
    // Colours the columns [from, from + count), cut to the area.
    void Fill(LONG from, LONG count, BYTE colour);
    // Ends the text at column i (cut to the area).
    void Terminate(LONG i) { text_[Clamp(i)] = 0; }
    LONG Clamp(LONG i) const { return i < 0 ? 0 : i > columns_ ? columns_ : i; }

private:
    char* text_ = nullptr;      // columns_ + 1 bytes: the text and its terminator
    BYTE* colours_ = nullptr;   // columns_ bytes
    LONG columns_ = 0;
    void* block_ = nullptr;
};
