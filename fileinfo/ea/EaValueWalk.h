// The value-length rule by which every view of the EA viewer walks an EA
// value: how long the value or entry at a place is, by its type word, and
// how multi-value headers read. Every walk is bounded by the value it walks
// in: an entry that does not lie wholly inside it is invalid, as is a text
// without its zero, a count that runs past the end, or groups nested
// deeper than any real EA nests them.
//
// EA values (words little-endian, unaligned; the first word is the type):
//   length-prefixed kinds   type, length, data           length + 4
//   zero-terminated kinds   type, text, zero             text length + 3
//   EAT_ASN1                type, length, data           length + 4
//   EAT_MVMT                header, typed entries        header + entries
//   EAT_MVST                header, common type, entries of length and data
// A multi-value header reads type, code page, count; when its third word
// is above 0x8000 it is the short form type, count (code page 0), and when
// that third word repeats the type the header wraps groups of that type.
#pragma once
#include "os2/types.h"
#include <cstddef>

namespace tw::ea {

constexpr USHORT kEatBinary = 0xFFFE, kEatAscii = 0xFFFD, kEatAsciiz = 0xFFFC, kEatBitmap = 0xFFFB,
                 kEatMetafile = 0xFFFA, kEatIcon = 0xFFF9, kEatAsciizFn = 0xFFEF, kEatAsciizEa = 0xFFEE,
                 kEatMvmt = 0xFFDF, kEatMvst = 0xFFDE, kEatAsn1 = 0xFFDD;
// The answer of a length for an entry that is not valid.
constexpr USHORT kBadLength = 0xFFFF;

// The bytes of one EA value.
struct ValueSpan {
    const BYTE* begin = nullptr;
    size_t size = 0;
    // True when n bytes from p lie inside the value.
    bool Holds(const BYTE* p, size_t n) const { return p >= begin && p <= begin + size && n <= size_t(begin + size - p); }
    const BYTE* End() const { return begin + size; }
};

bool IsMultiValue(USHORT type);                 // EAT_MVMT or EAT_MVST
bool IsZeroTerminated(USHORT type);             // EAT_ASCIIZ, EAT_ASCIIZFN, EAT_ASCIIZEA
bool IsLengthPrefixed(USHORT type);             // icon, metafile, bitmap, ASCII, binary

// A multi-value header as it reads.
struct MvHeader {
    USHORT type = 0, codePage = 0, count = 0;
    USHORT entriesAt = 0;  // offset of the first entry from the header
    bool shortForm = false;
    bool wrapper = false;  // short form whose third word repeats the type
};
// False when the header's words do not lie inside the value.
bool ReadMvHeader(ValueSpan value, const BYTE* header, MvHeader* out);

// The length of the value or entry at `entry` by the rule above, or
// kBadLength. A first word below 0x8000 is an untyped entry of an EAT_MVST,
// valid only inside `mvstGroup` (an EAT_MVST header whose common type is
// above 0x8000, the entry not being that header itself). *dataLength, when
// given, gets the data length: the length word for the typed kinds and the
// untyped entries, the text length + 1 for the zero-terminated kinds; ASN.1
// and multi-value entries leave it as it was.
USHORT EntryLength(ValueSpan value, const BYTE* entry, const BYTE* mvstGroup, USHORT* dataLength, int depth = 0);
// The length of a multi-value group: 0 for no header or a type word 0, the
// header alone when its count is 0 or not below the value's size,
// kBadLength when an entry is invalid.
USHORT MvLength(ValueSpan value, const BYTE* header, int depth = 0);
// The header's count; 0 for no header, a type word 0 or a header that does
// not lie inside the value.
USHORT MvCount(ValueSpan value, const BYTE* header);
// The type an entry stands for: its own type word, or the common type of
// the EAT_MVST it is an untyped entry of (mvstGroup).
USHORT EntryType(ValueSpan value, const BYTE* entry, const BYTE* mvstGroup);
// The common type of an EAT_MVST header (the word where its entries
// begin), 0 when there is none.
USHORT CommonType(ValueSpan value, const BYTE* mvstHeader);

}  // namespace tw::ea
