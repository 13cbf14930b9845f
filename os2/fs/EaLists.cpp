/*
 * Converts between packed EA lists in caller buffers and vectors of records. The parsers start
 * behind the 4-byte total, check that an entry lies within that total before using its name and
 * value, and follow the offset to the next entry until it is 0. The writers take their sizes from
 * the same entry formula and start each following entry on a multiple of 4. No state is kept
 * between calls.
 */
#include "os2/fs/EaLists.h"
#include "os2/errors.h"
#include <cstddef>
#include <cstring>

namespace os2::fs {
namespace {

constexpr ULONG kHeader = offsetof(FEA2, szName);  // 8
// Rounds up to a multiple of 4: 14 becomes 16, and 16 stays.
ULONG Align4(ULONG n) { return (n + 3) & ~3u; }

ULONG Load32(const unsigned char* p) {
    ULONG v;
    // Copied bytewise because an entry in a caller's buffer need not be aligned.
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(unsigned char* p, ULONG v) { std::memcpy(p, &v, 4); }

bool BadName(const char* name, size_t length) {
    if (length == 0) return true;
    // The cast lets bytes from 0x80 up pass where char is signed. A NUL inside the counted length
    // is refused as well.
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20) return true;
    return false;
}

}  // namespace

// The 1 is the NUL after the name, which cbName does not count. A 2-byte name with a 3-byte value
// takes 8 + 2 + 1 + 3 = 14 bytes.
ULONG FeaEntrySize(size_t cbName, size_t cbValue) { return kHeader + static_cast<ULONG>(cbName + 1 + cbValue); }

ULONG FeaListSize(const std::vector<Ea>& eas) {
    ULONG size = 4;
    for (size_t i = 0; i < eas.size(); ++i) {
        ULONG entry = FeaEntrySize(eas[i].name.size(), eas[i].value.size());
        // The last entry gets no padding, so two entries of 14 bytes give 4 + 16 + 14 = 34.
        size += i + 1 < eas.size() ? Align4(entry) : entry;
    }
    return size;
}

APIRET ParseFeaList(const FEA2LIST* list, std::vector<Ea>* eas, ULONG* oError) {
    eas->clear();
    *oError = 0;
    if (!list) return ERROR_INVALID_PARAMETER;
    auto base = reinterpret_cast<const unsigned char*>(list);
    ULONG cbList = Load32(base);
    if (cbList < 4) return ERROR_EA_LIST_INCONSISTENT;
    ULONG at = 4;
    while (at < cbList) {
        const unsigned char* e = base + at;
        *oError = at;
        // `at` is below cbList here, so the subtraction cannot wrap. The fixed part must be inside
        // the list before the lengths in it are read.
        if (cbList - at < kHeader + 1) return ERROR_EA_LIST_INCONSISTENT;
        ULONG next = Load32(e);
        size_t cbName = e[5];
        size_t cbValue = e[6] | (e[7] << 8);
        ULONG size = FeaEntrySize(cbName, cbValue);
        if (cbList - at < size) return ERROR_EA_LIST_INCONSISTENT;
        const char* name = reinterpret_cast<const char*>(e + kHeader);
        if (name[cbName] != '\0') return ERROR_EA_LIST_INCONSISTENT;
        if (BadName(name, cbName)) return ERROR_INVALID_EA_NAME;
        Ea ea;
        ea.flags = e[4];
        ea.name.assign(name, cbName);
        ea.value.assign(name + cbName + 1, cbValue);
        eas->push_back(std::move(ea));
        // An offset of 0 ends the list even when cbList covers more bytes.
        if (next == 0) break;
        // A smaller step would land inside this entry, and a step of at least its size also
        // guarantees that the loop ends. An offset that reaches exactly the end of the list is
        // accepted.
        if (next < size || next > cbList - at) return ERROR_EA_LIST_INCONSISTENT;
        at += next;
    }
    *oError = 0;
    return NO_ERROR;
}

APIRET ParseGeaList(const GEA2LIST* list, std::vector<std::string>* names, ULONG* oError) {
    names->clear();
    *oError = 0;
    if (!list) return ERROR_INVALID_PARAMETER;
    auto base = reinterpret_cast<const unsigned char*>(list);
    ULONG cbList = Load32(base);
    if (cbList < 4) return ERROR_EA_LIST_INCONSISTENT;
    // A GEA2 entry has neither flags nor a value length, so its name starts earlier than in an
    // FEA2.
    constexpr ULONG kGeaHeader = offsetof(GEA2, szName);  // 5
    ULONG at = 4;
    while (at < cbList) {
        const unsigned char* e = base + at;
        *oError = at;
        if (cbList - at < kGeaHeader + 1) return ERROR_EA_LIST_INCONSISTENT;
        ULONG next = Load32(e);
        size_t cbName = e[4];
        ULONG size = kGeaHeader + static_cast<ULONG>(cbName) + 1;
        if (cbList - at < size) return ERROR_EA_LIST_INCONSISTENT;
        const char* name = reinterpret_cast<const char*>(e + kGeaHeader);
        if (name[cbName] != '\0') return ERROR_EA_LIST_INCONSISTENT;
        if (BadName(name, cbName)) return ERROR_INVALID_EA_NAME;
        names->emplace_back(name, cbName);
        if (next == 0) break;
        if (next < size || next > cbList - at) return ERROR_EA_LIST_INCONSISTENT;
        at += next;
    }
    *oError = 0;
    return NO_ERROR;
}

bool WriteFeaList(const std::vector<Ea>& eas, void* buffer, ULONG room) {
    ULONG total = FeaListSize(eas);
    if (room < total) return false;
    auto base = static_cast<unsigned char*>(buffer);
    // Clearing first supplies the NUL after each name and the padding, which are not written
    // separately below.
    std::memset(base, 0, total);
    Store32(base, total);
    ULONG at = 4;
    for (size_t i = 0; i < eas.size(); ++i) {
        const Ea& ea = eas[i];
        unsigned char* e = base + at;
        ULONG size = FeaEntrySize(ea.name.size(), ea.value.size());
        ULONG next = i + 1 < eas.size() ? Align4(size) : 0;
        Store32(e, next);
        e[4] = ea.flags;
        e[5] = static_cast<unsigned char>(ea.name.size());
        e[6] = static_cast<unsigned char>(ea.value.size() & 0xFF);
        e[7] = static_cast<unsigned char>(ea.value.size() >> 8);
        std::memcpy(e + kHeader, ea.name.data(), ea.name.size());
        std::memcpy(e + kHeader + ea.name.size() + 1, ea.value.data(), ea.value.size());
        at += next;
    }
    return true;
}

ULONG WriteDenaEntries(const std::vector<Ea>& eas, size_t first, ULONG wanted, void* buffer, ULONG room) {
    auto base = static_cast<unsigned char*>(buffer);
    ULONG at = 0, count = 0;
    unsigned char* previous = nullptr;
    for (size_t i = first; i < eas.size() && count < wanted; ++i) {
        const Ea& ea = eas[i];
        ULONG start = Align4(at);
        ULONG size = FeaEntrySize(ea.name.size(), 0);
        // The first test must come first: aligning can push `start` beyond `room`, and the
        // subtraction would then wrap.
        if (start > room || room - start < size) break;
        // The previous entry is linked only once this one is known to fit, so the last one written
        // keeps the 0 that ends the list. With a 2-byte name the first entry takes 11 bytes and
        // the next offset is 12.
        if (previous) Store32(previous, start - static_cast<ULONG>(previous - base));
        unsigned char* e = base + start;
        std::memset(e, 0, size);
        e[4] = ea.flags;
        e[5] = static_cast<unsigned char>(ea.name.size());
        // The length of the value is reported although the value itself is not in the buffer.
        e[6] = static_cast<unsigned char>(ea.value.size() & 0xFF);
        e[7] = static_cast<unsigned char>(ea.value.size() >> 8);
        std::memcpy(e + kHeader, ea.name.data(), ea.name.size());
        previous = e;
        at = start + size;
        ++count;
    }
    return count;
}

}  // namespace os2::fs
