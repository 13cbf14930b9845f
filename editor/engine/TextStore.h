// The text primitives: every read of a byte and every change of a buffer's
// text goes through them. They keep the line count, the saved positions,
// the block, the undo ring and the line marks in step, so that no caller
// adjusts positions itself.
#pragma once
#include <functional>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/engine/EngineContext.h"

// Flags of the insertion and deletion primitives.
constexpr LONG kNoUndo = 1;         // record no undo data
constexpr LONG kPositionsOnly = 2;  // shift positions, store no bytes
constexpr LONG kBytesOnly = 4;      // store bytes, leave positions alone

BYTE BufferCharAtSlow(EditBuffer* buf, LONG offset);

// Puts the access cache on block `list`, `off` bytes into it, at text
// offset `pos`.
inline void SetAccessCache(EditBuffer* buf, LONG list, LONG off, LONG pos) {
    buf->CacheList = list;
    buf->CacheOffset = off;
    buf->CachePos = pos;
    buf->CacheData = buf->TextLists[list].data;
    buf->CacheBase = pos - off;
    buf->CacheLen = buf->TextLists[list].used;
}

// Closes the read window; the next read goes through the descriptors.
inline void InvalidateAccessCache(EditBuffer* buf) { buf->CacheLen = 0; }

// The byte at the offset of the buffer's text; 0 at a negative offset and
// at or beyond the text end. Moves the access cache to the offset.
inline BYTE BufferCharAt(EditBuffer* buf, LONG offset) {
    ULONG rel = static_cast<ULONG>(offset - buf->CacheBase);
    if (rel < static_cast<ULONG>(buf->CacheLen)) {
        buf->CacheOffset = static_cast<LONG>(rel);
        buf->CachePos = offset;
        return static_cast<BYTE>(buf->CacheData[rel]);
    }
    return BufferCharAtSlow(buf, offset);
}

// The byte at the offset of the cursor's buffer; 0 without a buffer.
inline BYTE GetCharAt(EditCursor* cur, LONG offset) {
    EditBuffer* buf = BufferOf(cur);
    return __builtin_expect(buf != nullptr, 1) ? BufferCharAt(buf, offset) : 0;
}

// Inserts length bytes at the offset (line = line number of the offset).
// 1 when done (also for length 0); 0 without a buffer, or when memory for
// the bytes ran out, after a message box, and then nothing has changed.
BOOL InsertText(EditCursor* cur, LONG offset, const char* text, LONG length, LONG line, LONG flags);

// Deletes length bytes at the offset, clamped to the text end. 0 without
// effect for a non-positive length or an offset at or beyond the text end.
BOOL DeleteText(EditCursor* cur, LONG offset, LONG length, LONG line, LONG flags);

// Replaces old length bytes at the offset by new length bytes of text. 1
// when done; 0 when memory ran out (nothing changed).
BOOL ReplaceRange(EditCursor* cur, LONG offset, LONG oldLength, const char* text, LONG newLength,
                  LONG line);

// Replaces the bytes in [from, to) by length bytes of text that hold the
// same line feeds in the same order (conversions of blanks, line ends and
// code pages). Every saved position in [from, to] moves to mapOffset(its
// offset) and keeps its line number; positions behind the range shift by
// the change in length. Undo records one deletion and one insertion unless
// kNoUndo is given; a range too large for the ring goes unrecorded and
// empties it (UndoFull, UndoLost). 0 when memory ran out (nothing changed).
// `line` is the line number of `from`.
BOOL RewriteRange(EditCursor* cur, LONG from, LONG to, const char* text, LONG length, LONG line,
                  const std::function<LONG(LONG)>& mapOffset, LONG flags);

// Inserts CR LF (line-end mode 1) or LF (mode 2); nothing for other modes.
BOOL InsertLineEnd(EditCursor* cur, LONG offset, LONG line, LONG flags);

// Deletes the line end at the offset (2 bytes at CR LF, else 1); 0 when the
// offset is not at a line end.
BOOL DeleteLineEnd(EditCursor* cur, LONG offset, LONG line);

// True at or beyond the text end, at a line feed, or at a CR before a LF.
BOOL IsLineEnd(EditCursor* cur, LONG offset);

// Sizes a block for the needed bytes; 1 after a reallocation, 0 when nothing
// had to change or the allocation failed.
BOOL ResizeTextBlock(EditBuffer* buf, LONG index, LONG needed);

// A descriptor with a new block of `size` bytes, 1000 unless given (a free
// descriptor reused first); -1 when memory ran out. The block is zeroed
// unless `zeroed` is false, for a caller that fills it at once.
LONG NewTextList(EditBuffer* buf, LONG size = kNewBlockSize, bool zeroed = true);

// Resizes the line marks and moves an access cache standing at the end of
// its block to the start of the next. 1 when the cache moved.
BOOL StepCursorCache(EditBuffer* buf);

// Line-mark array after a load: (Lines + 1000) entries, zeroed. 0 after a
// message box when memory ran out.
BOOL AllocLineTags(EditBuffer* buf);

// Keeps the line marks at Lines + 1 entries or more (grown amortised,
// keeping the marks, new entries cleared). 1 also without an array; 0
// after a message box (the buffer then has no marks).
BOOL ReallocLineTags(EditBuffer* buf);

// The index of the first block of the chain.
LONG FirstTextList(const EditBuffer* buf);

// Copies length bytes from the offset into out (bytes beyond the text are
// not copied); returns the bytes copied. Moves the access cache.
LONG CopyTextOut(EditBuffer* buf, LONG offset, LONG length, char* out);

// Replaces the buffer's text by the bytes, in full blocks, without undo
// data or position changes (the way a load fills a buffer). 0 when memory
// ran out; the buffer then holds its empty text.
BOOL FillBufferText(EditBuffer* buf, const char* data, LONG length);

// Number of line feeds in the bytes.
LONG CountLineFeeds(const char* text, LONG length);
