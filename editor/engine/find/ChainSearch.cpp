#include "editor/engine/find/ChainSearch.h"

#include <algorithm>
#include "editor/engine/TextStore.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qp {
namespace {

// Bytes of a pattern start that can cross from one block into the next:
// at most 2 x 127 - 2 for the longest find text, more for test patterns.
constexpr LONG kSeamBytes = 512;

inline BYTE At(const char* p, bool fold) {
    BYTE c = static_cast<BYTE>(*p);
    return fold ? FoldByte(c) : c;
}

// The pattern bytes between the first and the last equal at s.
inline bool MiddleEqual(const PatternView& p, const char* s) {
    for (LONG i = 1; i < p.length - 1; ++i)
        if (At(s + i, p.fold) != static_cast<BYTE>(p.bytes[i])) return false;
    return true;
}

// The first start in [from, end - length], with the bad-character rule.
const char* ScalarFirst(const PatternView& p, const char* from, const char* end) {
    const LONG m = p.length, n = static_cast<LONG>(end - from);
    LONG j = m - 1;   // index of the text byte under the last pattern byte
    while (j < n) {
        LONG i = 0;
        while (i < m && At(from + j - i, p.fold) == static_cast<BYTE>(p.bytes[m - 1 - i])) ++i;
        if (i == m) return from + j - m + 1;
        const int32_t t = p.forwardSkip[At(from + j - i, p.fold)];
        j += std::max<LONG>(1, t == -1 ? m - i : m - t - i);
    }
    return nullptr;
}

// The last start s with begin <= s and s + length <= end.
const char* ScalarLast(const PatternView& p, const char* begin, const char* end) {
    const LONG m = p.length;
    LONG j = static_cast<LONG>(end - begin) - m;   // index of the text byte under the first pattern byte
    while (j >= 0) {
        LONG i = 0;
        while (i < m && At(begin + j + i, p.fold) == static_cast<BYTE>(p.bytes[i])) ++i;
        if (i == m) return begin + j;
        const int32_t t = p.backwardSkip[At(begin + j + i, p.fold)];
        j -= std::max<LONG>(1, t == -1 ? m - i : t - i);
    }
    return nullptr;
}

#if defined(__SSE2__)
inline __m128i Fold16(__m128i x) {
    const __m128i rel = _mm_sub_epi8(x, _mm_set1_epi8('a'));
    const __m128i lower = _mm_cmpeq_epi8(_mm_min_epu8(rel, _mm_set1_epi8(25)), rel);
    return _mm_sub_epi8(x, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
}

// Bit i set when start s + i has the pattern's first and last byte.
inline unsigned Candidates(const PatternView& p, const char* s, __m128i first, __m128i last) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p.length - 1));
    if (p.fold) {
        a = Fold16(a);
        b = Fold16(b);
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
}
#endif

// The first start in [from, end - length] of one contiguous span.
const char* SpanFirst(const PatternView& p, const char* from, const char* end) {
    const LONG m = p.length;
    if (end - from < m) return nullptr;
    const char* s = from;
#if defined(__SSE2__)
    const char* last = end - m;
    const __m128i first = _mm_set1_epi8(p.bytes[0]), tail = _mm_set1_epi8(p.bytes[m - 1]);
    while (last - s >= 15) {
        for (unsigned mask = Candidates(p, s, first, tail); mask; mask &= mask - 1) {
            const char* c = s + __builtin_ctz(mask);
            if (MiddleEqual(p, c)) return c;
        }
        s += 16;
    }
#endif
    return ScalarFirst(p, s, end);
}

// The last start s of one contiguous span with begin <= s, s + length <= end.
const char* SpanLast(const PatternView& p, const char* begin, const char* end) {
    const LONG m = p.length;
    const LONG n = static_cast<LONG>(end - begin);
    if (n < m) return nullptr;
    LONG top = n - m;   // the last start still to test
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(p.bytes[0]), tail = _mm_set1_epi8(p.bytes[m - 1]);
    while (top >= 15) {
        const LONG base = top - 15;
        unsigned mask = Candidates(p, begin + base, first, tail);
        while (mask) {
            const int bit = 31 - __builtin_clz(mask);
            if (MiddleEqual(p, begin + base + bit)) return begin + base + bit;
            mask &= ~(1u << bit);
        }
        top -= 16;
    }
    if (top < 0) return nullptr;
#endif
    return ScalarLast(p, begin, begin + top + m);
}

bool IsWordAt(EditBuffer* buf, const PatternView& p, LONG start) {
    if (!p.wholeWords) return true;
    const BYTE before = start - 1 < 0 ? ' ' : BufferCharAt(buf, start - 1);
    const BYTE after = start + p.length >= buf->TextLen ? ' ' : BufferCharAt(buf, start + p.length);
    return p.separators[before] && p.separators[after];
}

bool Stopped(const PatternView& p) { return p.abort && p.abort->load(std::memory_order_relaxed) != 0; }

// The block holding the offset (which lies inside the text): its index
// and the text offset of its first byte.
void LocateBlock(EditBuffer* buf, LONG offset, LONG* index, LONG* start) {
    BufferCharAt(buf, offset);
    *index = buf->CacheList;
    *start = buf->CachePos - buf->CacheOffset;
}

// Copies length bytes from the offset, which lies in block k starting at
// text offset kStart, walking on through the following blocks.
void CopyFromChain(EditBuffer* buf, LONG k, LONG kStart, LONG offset, LONG length, char* out) {
    LONG off = offset - kStart, copied = 0;
    while (copied < length && k >= 0) {
        const TextList& t = buf->TextLists[k];
        const LONG n = std::min(length - copied, t.used - off);
        if (n > 0) {
            std::copy(t.data + off, t.data + off + n, out + copied);
            copied += n;
        }
        off = 0;
        k = t.next;
    }
}

} // namespace

void FillForwardSkip(const char* pattern, LONG length, int32_t* table) {
    std::fill(table, table + 256, -1);
    for (LONG i = length - 1; i >= 0; --i) {
        int32_t& t = table[static_cast<BYTE>(pattern[i])];
        if (t == -1) t = i + 1;
    }
}

void FillBackwardSkip(const char* pattern, LONG length, int32_t* table) {
    std::fill(table, table + 256, -1);
    for (LONG i = 0; i < length; ++i) {
        int32_t& t = table[static_cast<BYTE>(pattern[i])];
        if (t == -1) t = i;
    }
}

LONG FindFirstIn(EditBuffer* buf, const PatternView& p, LONG from, LONG to) {
    const LONG m = p.length;
    from = std::max<LONG>(from, 0);
    to = std::min(to, buf->TextLen);
    if (m <= 0 || m > kSeamBytes / 2 || !buf->TextLists || from + m > to) return kNoMatch;
    LONG k, kStart;
    LocateBlock(buf, from, &k, &kStart);
    const TextList* lists = buf->TextLists.get();
    char seam[kSeamBytes];
    LONG s = from;
    while (s + m <= to) {
        if (Stopped(p)) return kStopped;
        while (k >= 0 && s >= kStart + lists[k].used) {
            kStart += lists[k].used;
            k = lists[k].next;
        }
        if (k < 0) break;
        const LONG blockEnd = kStart + lists[k].used;
        const LONG spanEnd = std::min(blockEnd, to);
        const char* data = lists[k].data;
        if (s + m <= spanEnd) {
            if (const char* hit = SpanFirst(p, data + (s - kStart), data + (spanEnd - kStart))) {
                const LONG c = kStart + static_cast<LONG>(hit - data);
                if (IsWordAt(buf, p, c)) return c;
                s = c + 1;
                continue;
            }
            s = spanEnd - m + 1;
        }
        if (spanEnd >= to) break;
        // The starts of this block whose match runs into the next ones.
        const LONG seamLength = std::min(to, blockEnd + m - 1) - s;
        CopyFromChain(buf, k, kStart, s, seamLength, seam);
        if (const char* hit = ScalarFirst(p, seam, seam + seamLength)) {
            const LONG c = s + static_cast<LONG>(hit - seam);
            if (IsWordAt(buf, p, c)) return c;
            s = c + 1;
            continue;
        }
        s = blockEnd;
    }
    return kNoMatch;
}

LONG FindLastIn(EditBuffer* buf, const PatternView& p, LONG from, LONG to) {
    const LONG m = p.length;
    from = std::max<LONG>(from, 0);
    to = std::min(to, buf->TextLen);
    if (m <= 0 || m > kSeamBytes / 2 || !buf->TextLists || from + m > to) return kNoMatch;
    LONG k, kStart;
    LocateBlock(buf, to - 1, &k, &kStart);
    const TextList* lists = buf->TextLists.get();
    char seam[kSeamBytes];
    LONG e = to;   // every match still to find ends at or before e
    while (e - m >= from) {
        if (Stopped(p)) return kStopped;
        while (k >= 0 && e - 1 < kStart) {
            k = lists[k].previous;
            if (k >= 0) kStart -= lists[k].used;
        }
        if (k < 0) break;
        const LONG spanBegin = std::max(kStart, from);
        const char* data = lists[k].data;
        if (e - m >= spanBegin) {
            if (const char* hit = SpanLast(p, data + (spanBegin - kStart), data + (e - kStart))) {
                const LONG c = kStart + static_cast<LONG>(hit - data);
                if (IsWordAt(buf, p, c)) return c;
                e = c + m - 1;
                continue;
            }
            e = spanBegin + m - 1;
        }
        if (spanBegin <= from) break;
        // The starts in the blocks before whose match runs into this one.
        const LONG seamBegin = std::max(from, kStart - (m - 1));
        const LONG seamEnd = std::min(e, kStart + m - 1);
        if (seamEnd - seamBegin >= m) {
            LONG j = k, jStart = kStart;
            while (seamBegin < jStart && lists[j].previous >= 0) {
                j = lists[j].previous;
                jStart -= lists[j].used;
            }
            CopyFromChain(buf, j, jStart, seamBegin, seamEnd - seamBegin, seam);
            if (const char* hit = ScalarLast(p, seam, seam + (seamEnd - seamBegin))) {
                const LONG c = seamBegin + static_cast<LONG>(hit - seam);
                if (IsWordAt(buf, p, c)) return c;
                e = c + m - 1;
                continue;
            }
        }
        e = kStart;
    }
    return kNoMatch;
}

} // namespace qp
