// Splices of EA values.
#include "fileinfo/ea/FeaSplice.h"
#include "fileinfo/ea/EaWords.h"
#include <cstring>

namespace tw::ea {
namespace {

// Builds each changed value in a fresh vector and hands it over only when complete, so a refused
// change leaves the output value as it was. DescribeElement works out which bytes an edit covers
// and what header they have, and ReplaceElement joins the bytes before, the new element and the
// bytes behind. InsertEntry and AppendGroup add to a value and raise the count in its short or
// long header. AppendGroup relies on CountGroups to show that the existing groups walk to the end.
void PutBytes(ValueBytes& out, const BYTE* p, size_t n) { out.insert(out.end(), p, p + n); }
void PutWordTo(ValueBytes& out, USHORT v) {
    BYTE w[2];
    PutWord(w, v);
    PutBytes(out, w, 2);
}

}  // namespace

bool DescribeElement(ValueSpan value, size_t at, size_t groupAt, const ShownRange& shown, Element* out,
                     std::string* reason) {
    if (!shown.elementData) {
        // The length is compared with what is left after from, since adding the two could
        // overflow.
        if (shown.from > value.size || shown.length > value.size - shown.from) {
            *reason = "Invalid pointer.";
            return false;
        }
        *out = {ElementKind::Raw, shown.from, shown.length, shown.from};
        return true;
    }
    const BYTE* entry = value.begin + at;
    if (at >= value.size || !value.Holds(entry, 2)) {
        *reason = "Invalid pointer.";
        return false;
    }
    const BYTE* group = groupAt < value.size ? value.begin + groupAt : nullptr;
    USHORT type = Word(entry);
    if (type < 0x8000) {
        // An untyped entry: only inside an EAT_MVST of a typed common type.
        USHORT data = 0;
        // The group's header is not an entry of itself, and without a group the first word cannot
        // be taken as a length.
        if (!group || group == entry || EntryLength(value, entry, group, &data) == kBadLength) {
            *reason = "Invalid pointer.";
            return false;
        }
        *out = {ElementKind::MvstEntry, at, size_t(data) + 2, at + 2};
        return true;
    }
    if (IsZeroTerminated(type)) {
        USHORT data = 0;
        // The data length includes the text's zero, so adding 2 for the type word covers the whole
        // element: "abc" gives 4 + 2 = 6.
        if (EntryLength(value, entry, nullptr, &data) == kBadLength) {
            *reason = "The selected EA appears to be corrupt.";
            return false;
        }
        *out = {ElementKind::ZeroTerminated, at, size_t(data) + 2, at + 2};
        return true;
    }
    if (IsMultiValue(type) || type == kEatAsn1) {
        // A group or ASN.1 entry is replaced as a whole, header included. If its length cannot be
        // found, the range runs to the end of the value.
        USHORT length = EntryLength(value, entry, nullptr, nullptr);
        *out = {ElementKind::Raw, at, length == kBadLength ? value.size - at : length, at};
        return true;
    }
    if (!value.Holds(entry, 4)) {
        *reason = "The selected EA appears to be corrupt.";
        return false;
    }
    USHORT data = Word(entry + 2);
    // A known type whose length word points past the value is handled the same way as an unknown
    // one.
    if (!IsLengthPrefixed(type) || !value.Holds(entry + 4, data)) {
        // A type without a known layout: its bytes as they are.
        *out = {ElementKind::Raw, at, value.size - at, at};
        return true;
    }
    *out = {ElementKind::Typed, at, size_t(data) + 4, at + 4};
    return true;
}

bool ReplaceElement(const ValueBytes& value, const Element& e, const BYTE* data, size_t length, ValueBytes* out) {
    if (e.at > value.size() || e.oldSize > value.size() - e.at) return false;
    // A zero-terminated text keeps one zero of its own, whatever was typed.
    if (e.kind == ElementKind::ZeroTerminated) {
        // Text behind the first zero is dropped: "ab", a zero and "cd" leaves a length of 2.
        const void* zero = length ? std::memchr(data, 0, length) : nullptr;
        if (zero) length = size_t(static_cast<const BYTE*>(zero) - data);
    }
    // Raw data brings its own header, if it has one; other kinds get theirs rebuilt, with a type
    // word, a length word or both.
    size_t header = e.kind == ElementKind::Typed ? 4 : e.kind == ElementKind::Raw ? 0 : 2;
    size_t element = header + length + (e.kind == ElementKind::ZeroTerminated ? 1 : 0);
    if (e.kind != ElementKind::Raw && length > 0xFFFF) return false;
    // The old size is taken off first and cannot exceed the value. A 20-byte value whose 9-byte
    // typed element gets 7 bytes of data becomes 20 - 9 + 11 = 22.
    size_t total = value.size() - e.oldSize + element;
    if (total > kMaxValue) return false;
    ValueBytes v;
    v.reserve(total);
    PutBytes(v, value.data(), e.at);
    switch (e.kind) {
        case ElementKind::Typed:
            // The type word comes from the old value, so an edit does not change the element's
            // type.
            PutWordTo(v, Word(value.data() + e.at));
            PutWordTo(v, USHORT(length));
            break;
        case ElementKind::MvstEntry: PutWordTo(v, USHORT(length)); break;
        case ElementKind::ZeroTerminated: PutWordTo(v, Word(value.data() + e.at)); break;
        case ElementKind::Raw: break;
    }
    if (length) PutBytes(v, data, length);
    if (e.kind == ElementKind::ZeroTerminated) v.push_back(0);
    PutBytes(v, value.data() + e.at + e.oldSize, value.size() - e.at - e.oldSize);
    *out = std::move(v);
    return true;
}

bool InsertEntry(const ValueBytes& value, size_t groupAt, size_t insertAt, const ValueBytes& entry, ValueBytes* out) {
    ValueSpan span{value.data(), value.size()};
    MvHeader h;
    // A count of 0xFFFF is refused because raising it would wrap to 0.
    if (groupAt >= value.size() || insertAt > value.size() || !ReadMvHeader(span, value.data() + groupAt, &h) ||
        !(IsMultiValue(h.type) || h.type == kEatAsn1) || h.count == 0xFFFF)
        return false;
    if (value.size() + entry.size() > kMaxValue) return false;
    ValueBytes v(value.begin(), value.begin() + ptrdiff_t(insertAt));
    v.insert(v.end(), entry.begin(), entry.end());
    v.insert(v.end(), value.begin() + ptrdiff_t(insertAt), value.end());
    // The count is the second word of a short header and the third of a long one. It is written at
    // groupAt in the new value, so insertAt has to lie behind the group's header.
    PutWord(v.data() + groupAt + (h.shortForm ? 2 : 4), USHORT(h.count + 1));
    *out = std::move(v);
    return true;
}

int CountGroups(ValueSpan value) {
    MvHeader h;
    if (!ReadMvHeader(value, value.begin, &h)) return -1;
    // A wrapper's own header is stepped over so that its inner groups are counted and not the
    // wrapper itself.
    const BYTE* at = value.begin + (h.wrapper ? h.entriesAt : 0);
    int groups = 0;
    while (at < value.End()) {
        USHORT length = EntryLength(value, at, nullptr, nullptr);
        // A length of zero would keep the walk at the same place for good.
        if (length == kBadLength || length == 0) return -1;
        at += length;
        ++groups;
    }
    return groups;
}

bool AppendGroup(const ValueBytes& value, const ValueBytes& group, ValueBytes* out, size_t* groupAt, bool* wrapped) {
    ValueSpan span{value.data(), value.size()};
    MvHeader h;
    if (!ReadMvHeader(span, value.data(), &h) || !IsMultiValue(h.type)) return false;
    int groups = CountGroups(span);
    if (groups < 1 || groups >= 0xFFFF) return false;
    *wrapped = !h.wrapper;
    // Wrapping puts a type and a count in front, four bytes. An 18-byte value with a 10-byte group
    // becomes 32 bytes, and the new group begins at 22.
    size_t front = h.wrapper ? 0 : 4;
    if (value.size() + front + group.size() > kMaxValue) return false;
    ValueBytes v;
    v.reserve(value.size() + front + group.size());
    if (h.wrapper) {
        PutBytes(v, value.data(), value.size());
        // The count written comes from walking the groups, not from the number stored in the
        // header.
        PutWord(v.data() + 2, USHORT(groups + 1));
    } else {
        PutWordTo(v, h.type);
        PutWordTo(v, USHORT(groups + 1));
        // The old value begins with its own type word, which lands right behind the new type and
        // count. ReadMvHeader recognises a wrapper by that repetition.
        PutBytes(v, value.data(), value.size());
    }
    *groupAt = v.size();
    v.insert(v.end(), group.begin(), group.end());
    *out = std::move(v);
    return true;
}

}  // namespace tw::ea
