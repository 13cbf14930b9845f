// The hex dump rows and their positions.
#include "fileinfo/ea/HexDump.h"
#include <cstring>

namespace tw::ea {
namespace {

// Turns bytes into fixed 75-character rows and maps a cursor to its place in them and back.
// FormatDump takes the size from DumpSize and lets WriteDump fill the buffer one whole row at a
// time through WriteRow. CursorPosition and CursorAt rely on the same column constants as
// WriteRow, so a change to the row layout must reach all three. Nothing is kept between calls.
const char kHex[] = "0123456789ABCDEF";

void WriteRow(const BYTE* data, size_t length, size_t row, char* out) {
    size_t offset = row * 16;
    // Row 4096 (offset 65536) starts again at 0000.
    unsigned shown = unsigned(offset & 0xFFFF);  // the row offset is a 16-bit number
    out[0] = kHex[(shown >> 12) & 0xF];
    out[1] = kHex[(shown >> 8) & 0xF];
    out[2] = kHex[(shown >> 4) & 0xF];
    out[3] = kHex[shown & 0xF];
    std::memcpy(out + 4, ":   ", 4);
    for (size_t c = 0; c < 16; ++c) {
        char* cell = out + kDumpHexColumn + 3 * c;
        char* text = out + kDumpTextColumn + c;
        if (offset + c < length) {
            BYTE b = data[offset + c];
            cell[0] = kHex[b >> 4];
            cell[1] = kHex[b & 0xF];
            *text = DumpChar(b);
        } else {
            cell[0] = cell[1] = ' ';
            *text = ' ';
        }
        cell[2] = ' ';
    }
    // The 16 cells end at 8 + 3 * 16 = 56, so these two blanks fill the gap up to the text column
    // at 58.
    out[56] = out[57] = ' ';
    out[74] = '\n';
}

}  // namespace

// 15 bytes take one row, 16 take two. A terminating zero is not counted.
size_t DumpSize(size_t length) { return (length / 16 + 1) * kDumpRow; }

size_t WriteDump(const BYTE* data, size_t length, char* out, size_t capacity, bool* complete) {
    size_t rows = length / 16 + 1, written = 0;
    *complete = true;
    for (size_t row = 0; row < rows; ++row) {
        // A row is written whole or not at all.
        if (written + kDumpRow > capacity) {
            *complete = false;
            break;
        }
        WriteRow(data, length, row, out + written);
        written += kDumpRow;
    }
    return written;
}

std::string FormatDump(const BYTE* data, size_t length) {
    std::string dump(DumpSize(length), ' ');
    bool complete;
    dump.resize(WriteDump(data, length, dump.data(), dump.size(), &complete));
    return dump;
}

size_t CursorPosition(const DumpCursor& cursor) {
    size_t row = cursor.offset / 16, column = cursor.offset % 16;
    if (cursor.inText) return row * kDumpRow + kDumpTextColumn + column;
    // Byte 18, second digit: row 1, column 2, so 75 + 8 + 6 + 1 = 90.
    return row * kDumpRow + kDumpHexColumn + 3 * column + (cursor.secondDigit ? 1 : 0);
}

DumpCursor CursorAt(size_t position, const DumpCursor& before) {
    DumpCursor c = before;
    size_t row = position / kDumpRow, k = position % kDumpRow;
    if (k < kDumpHexColumn) {
        c.offset = ULONG(row * 16);
    } else if (k >= kDumpTextColumn) {
        // The line end after the 16th character stays on the 16th byte.
        c.offset = ULONG(row * 16 + (k - kDumpTextColumn < 16 ? k - kDumpTextColumn : 15));
        c.inText = true;
    } else {
        // The two blanks at 56 and 57 would give cell 16, so they are held on the 16th byte.
        size_t cell = (k - kDumpHexColumn) / 3;
        c.offset = ULONG(row * 16 + (cell < 16 ? cell : 15));
        c.inText = false;
        c.secondDigit = (k - kDumpHexColumn) % 3 == 1;
    }
    return c;
}

}  // namespace tw::ea
