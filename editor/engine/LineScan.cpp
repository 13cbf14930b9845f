// Line-feed scans over the block chain, a block at a time.
#include "editor/engine/LineScan.h"
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "editor/engine/TextStore.h"

namespace {

// Line feeds in n bytes, 16 at a time: the compare results are summed in
// byte lanes and folded before a lane can overflow.
LONG CountIn(const char* p, LONG n) {
    LONG c = 0;
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (n - i >= 16) {
        __m128i acc = _mm_setzero_si128();
        // A byte lane grows by at most 1 per round, so 255 rounds are the most it can hold.
        LONG rounds = std::min<LONG>((n - i) / 16, 255);
        for (LONG r = 0; r < rounds; ++r, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // A match yields 0xFF, which is -1 in the lane, so subtracting it adds 1.
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(v, lf));
        }
        // Adds the 8 lanes of each half. A half reaches at most 8 * 255 = 2040, so its low 16 bits
        // hold the whole sum.
        __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
        c += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    // Takes the bytes left over, or all of them without SSE2: 40 bytes make two rounds and 8
    // single steps.
    for (; i < n; ++i) c += p[i] == '\n';
    return c;
}

// Places the cache at the offset (which may be TextLen) and returns block
// and offset inside it.
void Locate(EditBuffer* buf, LONG offset, LONG* k, LONG* off) {
    // Called for its effect on the buffer's cache, which the next lines read; the byte itself is
    // not needed.
    BufferCharAt(buf, offset);
    *k = buf->CacheList;
    *off = buf->CacheOffset;
}

} // namespace

LONG ScanCountLineFeeds(EditBuffer* buf, LONG from, LONG to) {
    from = std::max<LONG>(from, 0);
    to = std::min(to, buf->TextLen);
    if (from >= to) return 0;
    LONG k, off;
    Locate(buf, from, &k, &off);
    LONG left = to - from, n = 0;
    // The first block is counted from the offset inside it and later blocks from their start. The
    // chain's end also stops the loop.
    while (left > 0 && k >= 0) {
        TextList& t = buf->TextLists[k];
        LONG take = std::min(left, t.used - off);
        if (take > 0) {
            n += CountIn(t.data + off, take);
            left -= take;
        }
        k = t.next;
        off = 0;
    }
    return n;
}

LONG ScanToByte(EditBuffer* buf, LONG offset, BYTE byte) {
    if (offset >= buf->TextLen) return -1;
    LONG k, off;
    Locate(buf, std::max<LONG>(offset, 0), &k, &off);
    // Holds the text offset of the byte at off in the current block. From offset 7 in a first
    // block of 10 bytes, a hit at byte 2 of the next gives 7 + 3 + 2 = 12.
    LONG pos = std::max<LONG>(offset, 0);
    while (k >= 0) {
        TextList& t = buf->TextLists[k];
        if (off < t.used) {
            const void* hit = std::memchr(t.data + off, byte, static_cast<size_t>(t.used - off));
            if (hit) return pos + static_cast<LONG>(static_cast<const char*>(hit) - (t.data + off));
            pos += t.used - off;
        }
        k = t.next;
        off = 0;
    }
    return -1;
}

LONG ScanPastLineFeed(EditBuffer* buf, LONG offset) {
    LONG lf = ScanToByte(buf, offset, '\n');
    return lf < 0 ? -1 : lf + 1;
}

// Stepping back one byte from the position behind the line feed gives the line feed itself.
LONG ScanToLineFeed(EditBuffer* buf, LONG offset) {
    LONG p = ScanPastLineFeed(buf, offset);
    return p < 0 ? buf->TextLen : p - 1;
}

LONG ScanLineStart(EditBuffer* buf, LONG offset) {
    offset = std::min(offset, buf->TextLen);
    if (offset <= 0) return 0;
    LONG k, off;
    // The search starts one byte before the offset, so a line feed at the offset still belongs to
    // the current line. In "ab\ncd" offset 3 finds the line feed at 2 and returns 3.
    Locate(buf, offset - 1, &k, &off);
    LONG end = offset;   // text offset just behind the part still to scan
    LONG segEnd = off + 1;
    while (k >= 0) {
        TextList& t = buf->TextLists[k];
        const void* hit = segEnd > 0 ? memrchr(t.data, '\n', static_cast<size_t>(segEnd)) : nullptr;
        // Here end - segEnd is the text offset of the block's first byte; adding the hit and 1
        // gives the line start.
        if (hit) return end - segEnd + static_cast<LONG>(static_cast<const char*>(hit) - t.data) + 1;
        end -= segEnd;
        k = t.previous;
        if (k >= 0) segEnd = buf->TextLists[k].used;
    }
    return 0;
}

// Blocks with too few line feeds are passed whole, and the block holding the goal is walked byte
// by byte. In "a\nb\nc" a count of 5 from offset 0 finds 2 line feeds, so the result is 4 and
// moved is 2.
LONG ScanLinesForward(EditBuffer* buf, LONG lineStart, LONG count, LONG* moved) {
    *moved = 0;
    if (count <= 0 || lineStart >= buf->TextLen) return lineStart;
    LONG k, off;
    Locate(buf, lineStart, &k, &off);
    LONG pos = lineStart, need = count, result = lineStart;
    while (k >= 0 && need > 0) {
        TextList& t = buf->TextLists[k];
        LONG n = t.used - off;
        if (n > 0) {
            const char* p = t.data + off;
            LONG c = CountIn(p, n);
            // Blocks without a line feed leave the result as it was, since a line can span several
            // blocks.
            if (c < need) {
                if (c > 0) {
                    // Remember the start of the line after the block's last line feed.
                    for (LONG i = n - 1; i >= 0; --i)
                        if (p[i] == '\n') {
                            result = pos + i + 1;
                            break;
                        }
                }
                need -= c;
                pos += n;
            } else {
                for (LONG i = 0; i < n; ++i) {
                    // The count has shown that this block holds enough line feeds, so the goal is
                    // found before the loop runs out.
                    if (p[i] == '\n' && --need == 0) {
                        result = pos + i + 1;
                        break;
                    }
                }
                break;
            }
        }
        k = t.next;
        off = 0;
    }
    *moved = count - need;
    return result;
}

LONG ScanLinesBackward(EditBuffer* buf, LONG lineStart, LONG count, LONG* moved) {
    *moved = 0;
    if (count <= 0 || lineStart <= 0) return lineStart <= 0 ? 0 : lineStart;
    // Going up count lines means passing count + 1 line feeds backwards from
    // the one that ends the previous line, the last one not passed.
    LONG k, off;
    Locate(buf, lineStart - 1, &k, &off);
    // In "a\nb\nc\n", going up 1 line from offset 4 needs 2 line feeds: the one at 3 ends the
    // previous line, and the one at 1 lies just before the goal, offset 2.
    LONG need = count + 1;
    LONG end = lineStart;
    LONG segEnd = off + 1;
    while (k >= 0) {
        TextList& t = buf->TextLists[k];
        const char* base = t.data;
        LONG c = CountIn(base, segEnd);
        if (c >= need) {
            for (LONG i = segEnd - 1; i >= 0; --i) {
                if (base[i] == '\n' && --need == 0) {
                    *moved = count;
                    // Turns the index in the block into the text offset just behind that line
                    // feed.
                    return end - (segEnd - 1 - i);
                }
            }
        }
        need -= c;
        end -= segEnd;
        k = t.previous;
        if (k >= 0) segEnd = buf->TextLists[k].used;
    }
    *moved = count - need + 1;
    return 0;
}
