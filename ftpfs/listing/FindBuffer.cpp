/*
 * Packs matching directory entries one after another into a caller's buffer, in a layout that
 * depends on the find level. FillFindBuffer draws entries from the FtpDirectory, filters them by
 * wildcard and AttributesMatch, sizes each with EntryBytes before writing, and rewinds the
 * directory when one does not fit.
 */
#include "ftpfs/listing/FindBuffer.h"

#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/listing/MatchWildcard.h"

#include <cstring>

namespace skiffd {
namespace {

constexpr uint32_t kNoMoreFiles = 18;      // ERROR_NO_MORE_FILES
constexpr uint32_t kBufferOverflow = 111;  // ERROR_BUFFER_OVERFLOW
constexpr uint32_t kNotSupported = 50;     // ERROR_NOT_SUPPORTED

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Bytes one entry takes in the buffer.
size_t EntryBytes(const DirEntry& entry, uint32_t level, bool withPositions) {
    const size_t info = level == kInfoLevelLarge ? kDirEntryInfoLargeSize : kDirEntryInfoSize;
    const size_t ea = level == 2 || level == 3 ? 4 : 0;
    // Must equal what FillFindBuffer writes, since used advances by this amount. At level 2 with
    // positions, "a.txt" takes 4 + 22 + 4 + 1 + 5 + 1 = 37 bytes.
    return (withPositions ? 4 : 0) + info + ea + 1 + entry.nameLength + 1;
}

}  // namespace

bool AttributesMatch(uint16_t entryAttributes, uint16_t searchAttribute) {
    if (searchAttribute == 0) return true;
    uint16_t allowed = searchAttribute & 0x00FF;
    uint16_t required = uint16_t(searchAttribute >> 8);
    // With a search attribute of 0x1010 both bytes are 0x10: a plain directory passes, a hidden
    // one (0x12) fails here, and a file without attributes fails the next test.
    if (entryAttributes & ~allowed) return false;
    return (entryAttributes & required) == required;
}

uint32_t FillFindBuffer(FtpDirectory& directory, uint16_t searchAttribute, uint8_t* buffer, size_t bufferSize,
                        uint32_t wanted, uint32_t level, bool withPositions, uint32_t& count) {
    count = 0;
    if (!IsFindLevel(level)) return kNotSupported;
    size_t used = 0;
    DirEntry entry;
    for (uint32_t i = 0; i < wanted; ++i) {
        // Saved before entries that do not match are skipped, so a rewind goes over those again as
        // well.
        FtpDirectory::Position before = directory.GetPosition();
        bool found = false;
        while (directory.NextEntry(entry) == 0) {
            if (MatchWildcard(entry.Name(), directory.pattern) == 0 && AttributesMatch(entry.attributes, searchAttribute)) {
                found = true;
                break;
            }
        }
        if (!found) break;
        size_t need = EntryBytes(entry, level, withPositions);
        // used never exceeds bufferSize, so the subtraction cannot wrap.
        if (bufferSize - used < need) {
            directory.SetPosition(before);
            if (count == 0) return kBufferOverflow;
            break;
        }
        uint8_t* out = buffer + used;
        if (withPositions) {
            Put32(out, uint32_t(directory.readPosition()));
            out += 4;
        }
        if (level == kInfoLevelLarge) {
            entry.WriteInfoLarge(out);
            out += kDirEntryInfoLargeSize;
        } else {
            entry.WriteInfo(out);
            out += kDirEntryInfoSize;
        }
        if (level == 2 || level == 3) {
            Put32(out, level == 3 ? 4 : 0);
            out += 4;
        }
        *out++ = entry.nameLength;
        std::memcpy(out, entry.name, entry.nameLength);
        out[entry.nameLength] = 0;
        used += need;
        ++count;
    }
    if (ListingTracing()) ListingTrace("FS_FINDNEXT: Got %u entries\n", count);
    return count != 0 ? 0 : kNoMoreFiles;
}

}  // namespace skiffd
