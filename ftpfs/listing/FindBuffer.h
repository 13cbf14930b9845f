// Fills the data buffer of a directory search with the entries of an
// FtpDirectory that match its pattern and attribute.
#pragma once
#include "ftpfs/listing/FtpDirectory.h"

#include <cstddef>
#include <cstdint>

namespace skiffd {

// Find levels: 0 and 1 standard, 2 with the EA size, 3 with an empty EA
// list, 11 standard with 64-bit sizes (files of 4 GiB and more).
constexpr uint32_t kFindLevelMax = 3;
inline bool IsFindLevel(uint32_t level) { return level <= kFindLevelMax || level == kInfoLevelLarge; }

// True when the entry's attributes suit a search attribute: no bit outside
// its low byte, every bit of its high byte (the must-have bits). A search
// attribute of 0 takes every entry.
bool AttributesMatch(uint16_t entryAttributes, uint16_t searchAttribute);

// Writes up to `wanted` entries into the buffer and sets `count` to the
// number written. With `withPositions` each entry is preceded by the
// directory's read position after it. Answers 0 when at least one entry was
// written, 18 when none matched, 111 when not even the first one fits and 50
// for a level that is not a find level. An entry that does not fit stays in the listing: the
// directory is set back to before it and is offered by the next request.
uint32_t FillFindBuffer(FtpDirectory& directory, uint16_t searchAttribute, uint8_t* buffer, size_t bufferSize,
                        uint32_t wanted, uint32_t level, bool withPositions, uint32_t& count);

}  // namespace skiffd
