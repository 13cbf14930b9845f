// Searching the bytes of a buffer's block chain for a pattern, forward or
// backward, with or without case, with the whole-word rule. Inside one text
// block the search works on the block's bytes directly: sixteen candidate
// starts at a time are tested on their first and last byte, and the rest
// of a block (and the few starts that cross into the next block) go
// through the bad-character rule with the skip tables. Internal to the
// find code.
#pragma once
#include <atomic>
#include <cstdint>
#include "editor/engine/EditBuffer.h"
#include "os2/types.h"

namespace qp {

// What a chain search looks for: the pattern bytes (upper-cased a to z
// when fold is set, as the text bytes are then compared), the skip tables
// of both directions and the whole-word rule with its separator table.
struct PatternView {
    const char* bytes = nullptr;
    LONG length = 0;                    // at least 1
    bool fold = false;
    bool wholeWords = false;
    const int32_t* forwardSkip = nullptr;   // 256 values
    const int32_t* backwardSkip = nullptr;  // 256 values
    const bool* separators = nullptr;       // 256 values
    const std::atomic<LONG>* abort = nullptr;  // polled once a block
};

// Result of a chain search that found nothing, or that was stopped.
constexpr LONG kNoMatch = -1;
constexpr LONG kStopped = -2;

// The first start s with from <= s and s + length <= to whose match passes
// the word rule; kNoMatch, or kStopped when the abort flag was seen.
LONG FindFirstIn(EditBuffer* buf, const PatternView& p, LONG from, LONG to);
// The last start s with from <= s and s + length <= to.
LONG FindLastIn(EditBuffer* buf, const PatternView& p, LONG from, LONG to);

// The bad-character tables of the pattern: forward, each byte holds one
// more than the index of its last occurrence; backward, the index of its
// first; -1 for a byte that does not occur.
void FillForwardSkip(const char* pattern, LONG length, int32_t* table);
void FillBackwardSkip(const char* pattern, LONG length, int32_t* table);

// A to Z for a to z; every other byte as it is.
inline BYTE FoldByte(BYTE c) { return c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - 32) : c; }

} // namespace qp
