// The EA viewer's hex dump: one row of exactly 75 characters per 16 bytes,
//   "%4.4X:   " offset | 16 x "%2.2X " (blanks behind the last byte) |
//   two blanks | 16 characters (0x20-0x7F as they are, others ".") | "\n"
// from offset 0 while the row's offset is not above the length (so a
// length that is a multiple of 16, 0 included, ends with a row of blanks),
// and the fixed mapping between a byte of the value and its places in it.
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <string>

namespace tw::ea {

constexpr size_t kDumpRow = 75, kDumpHexColumn = 8, kDumpTextColumn = 58;

// The dump of length bytes.
std::string FormatDump(const BYTE* data, size_t length);
// Writes the dump into out (capacity characters); the characters written,
// or the rows that fitted when the next one would pass the end (*complete
// false then).
size_t WriteDump(const BYTE* data, size_t length, char* out, size_t capacity, bool* complete);
// The characters the dump of length bytes takes.
size_t DumpSize(size_t length);
// The character a fresh dump shows for a byte.
inline char DumpChar(BYTE b) { return b >= 0x20 && b <= 0x7F ? char(b) : '.'; }

// The hex cursor: a byte of the value, in the hex or the character column.
struct DumpCursor {
    ULONG offset = 0;
    bool inText = false;
    bool secondDigit = false;
};
// The position in the dump of the cursor's character (hex digit or text).
size_t CursorPosition(const DumpCursor& cursor);
// The cursor at a position of the dump. In the offset columns (0-7) the
// cursor goes to the row's first byte and keeps its column.
DumpCursor CursorAt(size_t position, const DumpCursor& before);

}  // namespace tw::ea
