// The value-length rule, bounded by the value on every step.
#include "fileinfo/ea/EaValueWalk.h"
#include "fileinfo/ea/EaWords.h"
#include <cstring>

namespace tw::ea {
namespace {

// Groups inside groups: real EAs nest two levels (a wrapper of groups).
constexpr int kMaxDepth = 8;

USHORT Checked(ValueSpan value, const BYTE* entry, size_t length) {
    // The test comes before the cast because a sum can pass 16 bits: a length word of 65535 plus 4
    // is 65539, which would turn into 3.
    if (length >= kBadLength || !value.Holds(entry, length)) return kBadLength;
    return USHORT(length);
}

}  // namespace

bool IsMultiValue(USHORT type) { return type == kEatMvmt || type == kEatMvst; }
bool IsZeroTerminated(USHORT type) { return type == kEatAsciiz || type == kEatAsciizFn || type == kEatAsciizEa; }
bool IsLengthPrefixed(USHORT type) {
    return type == kEatIcon || type == kEatMetafile || type == kEatBitmap || type == kEatAscii || type == kEatBinary;
}

bool ReadMvHeader(ValueSpan value, const BYTE* header, MvHeader* out) {
    if (!header || !value.Holds(header, 4)) return false;
    MvHeader h;
    h.type = Word(header);
    // A third word this high is read as a type rather than a count. The words EAT_MVMT, 2,
    // EAT_ASCII therefore mean two entries beginning at offset 4.
    if (value.Holds(header, 6) && Word(header + 4) > 0x8000) {
        h.shortForm = true;
        h.count = Word(header + 2);
        h.entriesAt = 4;
        h.wrapper = Word(header + 4) == h.type;
    } else if (value.Holds(header, 6)) {
        h.codePage = Word(header + 2);
        h.count = Word(header + 4);
        h.entriesAt = 6;
    } else {
        // Four bytes: a short-form header with no room for entries.
        h.shortForm = true;
        h.count = Word(header + 2);
        h.entriesAt = 4;
    }
    *out = h;
    return true;
}

USHORT CommonType(ValueSpan value, const BYTE* mvstHeader) {
    MvHeader h;
    if (!ReadMvHeader(value, mvstHeader, &h) || h.type != kEatMvst || !value.Holds(mvstHeader + h.entriesAt, 2)) return 0;
    return Word(mvstHeader + h.entriesAt);
}

USHORT EntryType(ValueSpan value, const BYTE* entry, const BYTE* mvstGroup) {
    if (!value.Holds(entry, 2)) return 0;
    USHORT type = Word(entry);
    return type < 0x8000 && mvstGroup ? CommonType(value, mvstGroup) : type;
}

// Works together with MvLength: a group found here is measured there, and its entries come back
// here. Each call adds one to depth, so one level of nesting uses up two.
USHORT EntryLength(ValueSpan value, const BYTE* entry, const BYTE* mvstGroup, USHORT* dataLength, int depth) {
    if (depth > kMaxDepth || !value.Holds(entry, 2)) return kBadLength;
    USHORT type = Word(entry);
    if (type < 0x8000) {
        bool inMvst = mvstGroup && entry != mvstGroup && Word(mvstGroup) == kEatMvst && CommonType(value, mvstGroup) > 0x8000;
        if (!inMvst) return kBadLength;
        // The first word of an untyped entry is its data length, so a word of 5 makes an entry of
        // 7 bytes.
        USHORT length = Checked(value, entry, size_t(type) + 2);
        if (length != kBadLength && dataLength) *dataLength = type;
        return length;
    }
    if (IsMultiValue(type)) return MvLength(value, entry, depth + 1);
    if (IsZeroTerminated(type)) {
        const BYTE* text = entry + 2;
        const void* zero = std::memchr(text, 0, size_t(value.End() - text));
        if (!zero) return kBadLength;
        size_t textLength = size_t(static_cast<const BYTE*>(zero) - text);
        // Two bytes of type and one zero surround the text: "abc" has length 6 and a data length
        // of 4.
        USHORT length = Checked(value, entry, textLength + 3);
        if (length != kBadLength && dataLength) *dataLength = USHORT(textLength + 1);
        return length;
    }
    if (!value.Holds(entry, 4)) return kBadLength;
    // Any remaining type from 0x8000 up is read as type, length and data, whether or not its
    // layout is known.
    USHORT data = Word(entry + 2);
    USHORT length = Checked(value, entry, size_t(data) + 4);
    if (length != kBadLength && dataLength && type != kEatAsn1) *dataLength = data;
    return length;
}

USHORT MvLength(ValueSpan value, const BYTE* header, int depth) {
    if (!header) return 0;
    if (depth > kMaxDepth) return kBadLength;
    if (!value.Holds(header, 2)) return kBadLength;
    if (Word(header) == 0) return 0;
    MvHeader h;
    if (!ReadMvHeader(value, header, &h)) return kBadLength;
    // An entry takes at least two bytes, so a count this high cannot be true and only the header
    // is measured.
    if (h.count == 0 || h.count >= value.size) return h.entriesAt;
    // The first entry of an EAT_MVST begins at the common type and reads as a typed one; those
    // after it need the group. With a 6-byte header and two ASCII texts of 3 bytes the walk adds 7
    // and 5, giving 18. A wrapper's inner groups have their own headers, so no group is passed.
    const BYTE* group = h.type == kEatMvst && !h.wrapper ? header : nullptr;
    const BYTE* at = header + h.entriesAt;
    for (USHORT i = 0; i < h.count; ++i) {
        USHORT length = EntryLength(value, at, group, nullptr, depth + 1);
        if (length == kBadLength) return kBadLength;
        at += length;
    }
    return Checked(value, header, size_t(at - header));
}

USHORT MvCount(ValueSpan value, const BYTE* header) {
    MvHeader h;
    if (!header || !ReadMvHeader(value, header, &h) || h.type == 0) return 0;
    return h.count;
}

}  // namespace tw::ea
