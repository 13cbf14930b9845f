// The header of one record in a buffer's undo ring: 28 bytes, little-endian,
// followed by the changed bytes (which may wrap round the ring's end).
#pragma once
#include <cstring>
#include "os2/types.h"

constexpr LONG kUndoHeaderSize = 28;
constexpr BYTE kUndoDeletion = 0;
constexpr BYTE kUndoInsertion = 1;
constexpr LONG kUndoMarker = 2;     // RecordUndo's type argument for a group marker
constexpr SHORT kUndoDataDepth = -1;

struct UndoRecord {
    LONG offset = 0;        // text offset of the change
    LONG length = 0;        // bytes of data; 0 for a group marker
    LONG lineFeeds = 0;     // line feeds in the data
    LONG line = 0;          // line number of the text offset
    LONG next = 0;          // position of the next record in the ring
    LONG previous = 0;      // position of the previous record (the oldest names itself)
    BYTE type = 0;          // 0 deletion, 1 insertion; 0 in a marker
    BYTE reserved = 0;
    SHORT depth = kUndoDataDepth;   // -1 data; a marker's group depth

    bool IsMarker() const { return depth != kUndoDataDepth; }

    // Reads the header stored at p (28 bytes).
    static UndoRecord ReadFrom(const char* p) {
        UndoRecord r;
        r.offset = Get32(p + 0);
        r.length = Get32(p + 4);
        r.lineFeeds = Get32(p + 8);
        r.line = Get32(p + 12);
        r.next = Get32(p + 16);
        r.previous = Get32(p + 20);
        r.type = static_cast<BYTE>(p[24]);
        r.reserved = static_cast<BYTE>(p[25]);
        r.depth = static_cast<SHORT>(static_cast<uint16_t>(static_cast<BYTE>(p[26]) |
                                                           (static_cast<BYTE>(p[27]) << 8)));
        return r;
    }

    // Writes the header to p (28 bytes).
    void WriteTo(char* p) const {
        Put32(p + 0, offset);
        Put32(p + 4, length);
        Put32(p + 8, lineFeeds);
        Put32(p + 12, line);
        Put32(p + 16, next);
        Put32(p + 20, previous);
        p[24] = static_cast<char>(type);
        p[25] = static_cast<char>(reserved);
        uint16_t d = static_cast<uint16_t>(depth);
        p[26] = static_cast<char>(d & 0xFF);
        p[27] = static_cast<char>(d >> 8);
    }

    static LONG Get32(const char* p) {
        const BYTE* b = reinterpret_cast<const BYTE*>(p);
        return static_cast<LONG>(static_cast<ULONG>(b[0]) | (static_cast<ULONG>(b[1]) << 8) |
                                 (static_cast<ULONG>(b[2]) << 16) | (static_cast<ULONG>(b[3]) << 24));
    }
    static void Put32(char* p, LONG v) {
        ULONG u = static_cast<ULONG>(v);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
};

// The in-memory record mirrors the stored layout field for field.
static_assert(sizeof(LONG) * 6 + 2 + sizeof(SHORT) == kUndoHeaderSize);
