// One entry of a directory listing, in memory and as the 279-byte record of
// a level-1 find entry that the find requests copy into the kernel's buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skiffd {

// Attribute bits of a directory entry.
enum DirAttribute : uint16_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

constexpr size_t kDirEntryRecordSize = 279;
constexpr size_t kDirEntryMaxName = 255;
// The dates, times, sizes and attributes: what FindFileInfo copies.
constexpr size_t kDirEntryInfoSize = 22;
// The same at the large-file level (11): u64 sizes and a u32 attribute.
constexpr size_t kDirEntryInfoLargeSize = 32;
constexpr uint32_t kInfoLevelLarge = 11;

// FAT date: bits 0-4 day, 5-8 month, 9-15 years since 1980. Years outside
// 1980..2107 are clamped, as are days and months outside their ranges.
uint16_t MakeFatDate(int year, int month, int day);
// FAT time: bits 0-4 seconds/2, 5-10 minutes, 11-15 hours (clamped).
uint16_t MakeFatTime(int hours, int minutes, int seconds);
// Seconds since 1970 of a FAT date and time read as local time.
int64_t FatToUnixTime(uint16_t date, uint16_t time);
inline int FatDay(uint16_t date) { return date & 0x1F; }
inline int FatMonth(uint16_t date) { return (date >> 5) & 0x0F; }
inline int FatYear(uint16_t date) { return 1980 + (date >> 9); }
inline int FatHours(uint16_t time) { return time >> 11; }
inline int FatMinutes(uint16_t time) { return (time >> 5) & 0x3F; }
inline int FatSeconds(uint16_t time) { return (time & 0x1F) * 2; }

// A directory entry. The size is kept in 64 bits so that files over 4 GB
// keep their true size in memory; the record clamps it to its u32 field.
struct DirEntry {
    uint16_t creationDate = 0;
    uint16_t creationTime = 0;
    uint16_t accessDate = 0;
    uint16_t accessTime = 0;
    uint16_t writeDate = 0;
    uint16_t writeTime = 0;
    uint64_t size = 0;
    uint64_t allocatedSize = 0;  // equal to the size for ls and OS/2 ftpd lines, else 0
    uint16_t attributes = 0;
    uint8_t nameLength = 0;      // without the NUL
    char name[kDirEntryMaxName + 1] = {};

    // Back to the cleared state: all zero, last-write date 1980-01-01.
    void Clear();
    // Sets the name, cut at 255 bytes; answers false when it had to be cut.
    bool SetName(std::string_view text);
    std::string_view Name() const { return {name, nameLength}; }
    bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }

    // The 279-byte little-endian record (sizes above 4 GB read 0xFFFFFFFF).
    std::array<uint8_t, kDirEntryRecordSize> ToRecord() const;
    // Writes the first 22 bytes of the record (dates, times, sizes, attributes).
    void WriteInfo(uint8_t* out) const;
    // The same with the true sizes, 32 bytes: the six date and time words,
    // u64 size, u64 allocated size, u32 attribute (the large-file level).
    void WriteInfoLarge(uint8_t* out) const;
    // Reads a record; answers false when its name length and NUL disagree.
    static bool FromRecord(const uint8_t* record, DirEntry& entry);
};

}  // namespace skiffd
