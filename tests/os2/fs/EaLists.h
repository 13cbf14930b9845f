// Builds and reads the FEA2/GEA2 lists that the EA calls take.
#pragma once
#include "os2/dosea.h"
#include <cstring>
#include <string>
#include <vector>

// One attribute as the tests see it, used to build lists and to hold what was read back. Name and
// value must fit the one-byte and two-byte lengths of a list entry: 255 and 65535 bytes.
struct TestEa {
    std::string name;
    std::string value;  // the raw value bytes
    BYTE flags = 0;
};

// An FEA2LIST in a 4-byte aligned buffer.
inline std::vector<ULONG> MakeFeaList(const std::vector<TestEa>& eas) {
    // Room for cbList, which is filled in once the total size is known.
    std::vector<unsigned char> bytes(4);
    for (size_t i = 0; i < eas.size(); ++i) {
        size_t start = bytes.size();
        // Eight bytes of header (next offset, flags, name length, value length), then the name,
        // its terminating zero and the value.
        size_t size = 8 + eas[i].name.size() + 1 + eas[i].value.size();
        // Entries start on 4-byte boundaries, so every entry but the last is padded. Name ONE with
        // value 1 takes 13 bytes, or 16 when another entry follows.
        size_t padded = i + 1 < eas.size() ? (size + 3) & ~size_t(3) : size;
        bytes.resize(start + padded);
        // The offset counts from the start of this entry, and zero marks the last one.
        ULONG next = i + 1 < eas.size() ? static_cast<ULONG>(padded) : 0;
        std::memcpy(&bytes[start], &next, 4);
        bytes[start + 4] = eas[i].flags;
        bytes[start + 5] = static_cast<unsigned char>(eas[i].name.size());
        USHORT cb = static_cast<USHORT>(eas[i].value.size());
        std::memcpy(&bytes[start + 6], &cb, 2);
        std::memcpy(&bytes[start + 8], eas[i].name.data(), eas[i].name.size());
        std::memcpy(&bytes[start + 9 + eas[i].name.size()], eas[i].value.data(), eas[i].value.size());
    }
    // cbList counts its own four bytes too, so an empty list has the value 4.
    ULONG cbList = static_cast<ULONG>(bytes.size());
    std::memcpy(bytes.data(), &cbList, 4);
    std::vector<ULONG> out((bytes.size() + 3) / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

inline std::vector<ULONG> MakeGeaList(const std::vector<std::string>& names) {
    std::vector<unsigned char> bytes(4);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t start = bytes.size();
        // A GEA2 entry has no flags or value, just the next offset, the name length, the name and
        // a zero. For big.ea and .TYPE that is 12 and 11 bytes, which gives a cbList of 27 and a
        // vector of 7 ULONGs.
        size_t size = 5 + names[i].size() + 1;
        size_t padded = i + 1 < names.size() ? (size + 3) & ~size_t(3) : size;
        bytes.resize(start + padded);
        ULONG next = i + 1 < names.size() ? static_cast<ULONG>(padded) : 0;
        std::memcpy(&bytes[start], &next, 4);
        bytes[start + 4] = static_cast<unsigned char>(names[i].size());
        std::memcpy(&bytes[start + 5], names[i].data(), names[i].size());
    }
    ULONG cbList = static_cast<ULONG>(bytes.size());
    std::memcpy(bytes.data(), &cbList, 4);
    std::vector<ULONG> out((bytes.size() + 3) / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Walks an FEA2LIST answer.
inline std::vector<TestEa> ReadFeaList(const void* list) {
    std::vector<TestEa> out;
    auto base = static_cast<const unsigned char*>(list);
    ULONG cbList;
    std::memcpy(&cbList, base, 4);
    ULONG at = 4;
    // Expects a well-formed list, since lengths and offsets are used as they come. A cbList of 4
    // gives an empty result.
    while (at < cbList) {
        const unsigned char* e = base + at;
        TestEa ea;
        ea.flags = e[4];
        USHORT cb;
        std::memcpy(&cb, e + 6, 2);
        ea.name.assign(reinterpret_cast<const char*>(e + 8), e[5]);
        // The 9 is the 8-byte header plus the zero after the name, which the name length does not
        // count.
        ea.value.assign(reinterpret_cast<const char*>(e + 9 + e[5]), cb);
        out.push_back(ea);
        ULONG next;
        std::memcpy(&next, e, 4);
        // Without this stop the last entry would be read again and again, as its offset of zero
        // does not advance.
        if (!next) break;
        at += next;
    }
    return out;
}

// A value as OS/2 programs store a typed EA: type word, length word, data.
inline std::string TypedValue(USHORT type, const std::string& data) {
    std::string v(4, '\0');
    // The length word counts the data alone: Plain Text gives 10 here and a value of 14 bytes in
    // total.
    USHORT cb = static_cast<USHORT>(data.size());
    std::memcpy(&v[0], &type, 2);
    std::memcpy(&v[2], &cb, 2);
    return v + data;
}
