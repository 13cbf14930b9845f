/*
 * Packs dates and times into FAT words and converts directory entries to and from the
 * little-endian bytes of a find record. ToRecord takes its first 22 bytes from WriteInfo and
 * appends the counted name; FromRecord reads the same offsets back. Bytes are placed one by one,
 * so the layout depends on neither struct padding nor the machine's byte order.
 */
#include "ftpfs/listing/DirEntry.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace skiffd {
namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A plain cast would keep the low 32 bits and show a 5 GiB file as 1 GiB.
uint32_t ClampU32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v); }

}  // namespace

uint16_t MakeFatDate(int year, int month, int day) {
    year = std::clamp(year, 1980, 2107);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    // 15 March 2024 gives 15 + 3 * 32 + 44 * 512 = 22639, or 0x586F.
    return uint16_t(day | (month << 5) | ((year - 1980) << 9));
}

uint16_t MakeFatTime(int hours, int minutes, int seconds) {
    hours = std::clamp(hours, 0, 23);
    minutes = std::clamp(minutes, 0, 59);
    seconds = std::clamp(seconds, 0, 59);
    return uint16_t((seconds / 2) | (minutes << 5) | (hours << 11));
}

int64_t FatToUnixTime(uint16_t date, uint16_t time) {
    std::tm local{};
    local.tm_year = FatYear(date) - 1900;
    // A zero date word has month 0 and day 0; both are raised to 1, since mktime would otherwise
    // normalise the date to 30 November 1979.
    local.tm_mon = std::max(FatMonth(date), 1) - 1;
    local.tm_mday = std::max(FatDay(date), 1);
    local.tm_hour = FatHours(time);
    local.tm_min = FatMinutes(time);
    local.tm_sec = FatSeconds(time);
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

void DirEntry::Clear() {
    *this = DirEntry{};
    writeDate = MakeFatDate(1980, 1, 1);
}

bool DirEntry::SetName(std::string_view text) {
    size_t n = std::min(text.size(), kDirEntryMaxName);
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    nameLength = uint8_t(n);
    return n == text.size();
}

void DirEntry::WriteInfo(uint8_t* out) const {
    Put16(out + 0, creationDate);
    Put16(out + 2, creationTime);
    Put16(out + 4, accessDate);
    Put16(out + 6, accessTime);
    Put16(out + 8, writeDate);
    Put16(out + 10, writeTime);
    Put32(out + 12, ClampU32(size));
    Put32(out + 16, ClampU32(allocatedSize));
    Put16(out + 20, attributes);
}

void DirEntry::WriteInfoLarge(uint8_t* out) const {
    const uint16_t words[6] = {creationDate, creationTime, accessDate, accessTime, writeDate, writeTime};
    for (int i = 0; i < 6; ++i) Put16(out + 2 * i, words[i]);
    for (int i = 0; i < 8; ++i) out[12 + i] = uint8_t(size >> (8 * i));
    for (int i = 0; i < 8; ++i) out[20 + i] = uint8_t(allocatedSize >> (8 * i));
    Put32(out + 28, attributes);
}

std::array<uint8_t, kDirEntryRecordSize> DirEntry::ToRecord() const {
    std::array<uint8_t, kDirEntryRecordSize> record{};
    WriteInfo(record.data());
    // For "abc" byte 22 is 3, bytes 23 to 25 hold the name and byte 26 the NUL; the rest stays
    // zero.
    record[22] = nameLength;
    std::memcpy(record.data() + 23, name, nameLength);
    record[23 + nameLength] = 0;
    return record;
}

bool DirEntry::FromRecord(const uint8_t* record, DirEntry& entry) {
    entry = DirEntry{};
    entry.creationDate = Get16(record + 0);
    entry.creationTime = Get16(record + 2);
    entry.accessDate = Get16(record + 4);
    entry.accessTime = Get16(record + 6);
    entry.writeDate = Get16(record + 8);
    entry.writeTime = Get16(record + 10);
    entry.size = Get32(record + 12);
    entry.allocatedSize = Get32(record + 16);
    entry.attributes = Get16(record + 20);
    uint8_t n = record[22];
    // n is at most 255, so the highest index read is 278, the record's last byte. On false the
    // numbers are already filled in but the name is still empty.
    if (record[23 + n] != 0) return false;
    std::memcpy(entry.name, record + 23, n);
    entry.name[n] = '\0';
    entry.nameLength = n;
    return true;
}

static_assert(23 + kDirEntryMaxName + 1 == kDirEntryRecordSize);

}  // namespace skiffd
