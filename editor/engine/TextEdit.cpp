// The editing primitives: insert, delete and replace bytes, and the shift of
// every saved position that an insertion or deletion causes.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

namespace {

// A block can take `needed` bytes after sizing it.
bool FitBlock(EditBuffer* buf, LONG k, LONG needed) {
    // Success is judged by the allocated size, not by a result of ResizeTextBlock.
    ResizeTextBlock(buf, k, needed);
    return buf->TextLists[k].allocated >= needed;
}

// Links a new empty descriptor after (or before) block k; -1 on failure.
LONG LinkNewBlock(EditBuffer* buf, LONG k, bool after) {
    LONG n = NewTextList(buf);
    if (n < 0) return -1;
    TextList* l = buf->TextLists.get();   // NewTextList may have moved the array
    if (after) {
        l[n].previous = k;
        l[n].next = l[k].next;
        // The old neighbour is reached through l[k].next, so its back link is set before that
        // field is overwritten.
        if (l[k].next >= 0) l[l[k].next].previous = n;
        l[k].next = n;
    } else {
        l[n].next = k;
        l[n].previous = l[k].previous;
        if (l[k].previous >= 0) l[l[k].previous].next = n;
        l[k].previous = n;
    }
    return n;
}

// Stores bytes into block k at off; the block must have room.
void PutIntoBlock(EditBuffer* buf, LONG k, LONG off, const char* src, LONG n) {
    // The tail moves up with memmove because the ranges can overlap; src must not lie in this
    // block. TextLen is left to the caller.
    TextList& t = buf->TextLists[k];
    std::memmove(t.data + off + n, t.data + off, static_cast<size_t>(t.used - off));
    std::memcpy(t.data + off, src, static_cast<size_t>(n));
    t.used += n;
}

} // namespace

// Removes up to length bytes at the offset from the chain; returns the bytes
// removed. Never needs memory.
static LONG RemoveBytes(EditCursor* cur, EditBuffer* buf, LONG offset, LONG length) {
    // Called for its side effect: it leaves the block and the offset within it in CacheList and
    // CacheOffset. Both are read after the invalidation, so InvalidateAccessCache must leave them
    // standing.
    BufferCharAt(buf, offset);
    InvalidateAccessCache(buf);
    LONG k = buf->CacheList;
    LONG off = buf->CacheOffset;
    LONG left = length;
    TextList* l = buf->TextLists.get();
    // Each round handles one block: a cut inside it, a cut of its tail, or its removal. With
    // blocks of 100, 50 and 80 bytes, removing 120 from offset 60 cuts 40, drops the second block
    // and takes 30 from the front of the third.
    while (left > 0) {
        if (off >= l[k].used) {
            if (l[k].next < 0) break;
            k = l[k].next;
            off = 0;
        }
        TextList& t = l[k];
        bool wholeBlock = off == 0 && t.used <= left;
        if (!wholeBlock && off + left <= t.used) {
            std::memmove(t.data + off, t.data + off + left, static_cast<size_t>(t.used - off - left));
            t.used -= left;
            buf->TextLen -= left;
            left = 0;
            ResizeTextBlock(buf, k, t.used);
            break;
        }
        if (!wholeBlock) {
            // After this off equals the block's used size, so the next round steps on to the
            // following block.
            LONG cut = t.used - off;
            t.used = off;
            buf->TextLen -= cut;
            left -= cut;
            ResizeTextBlock(buf, k, t.used);
            continue;
        }
        // The whole block goes.
        if (t.previous < 0 && t.next < 0) {
            // The last block of a chain is emptied but not freed, so the chain keeps at least one
            // block. This path also sets the cursor to 0, which is why StoreBytes and Replace save
            // and restore CursorOffset around their calls.
            buf->TextLen -= t.used;
            left -= t.used;
            t.used = 0;
            buf->TextLen = 0;
            ResizeTextBlock(buf, k, 0);
            cur->CursorOffset = 0;
            break;
        }
        left -= t.used;
        buf->TextLen -= t.used;
        // The neighbours have to be read before the links are cleared, as they are joined to each
        // other below.
        LONG p = t.previous, n = t.next;
        qp::Release(t.data);
        t.data = nullptr;
        t.used = -1;
        buf->FreeListHint = std::min(buf->FreeListHint, k);
        t.allocated = 0;
        t.previous = t.next = -1;
        if (p >= 0) l[p].next = n;
        if (n >= 0) l[n].previous = p;
        if (n >= 0) {
            k = n;
            off = 0;
        } else {
            // There must be a previous block here, since a block without neighbours was handled
            // above. If bytes are still wanted, the next round finds no following block and stops.
            k = p;
            off = l[p].used;
        }
    }
    // A position at the end of a block is the same as the start of the next one; the cache gets
    // the latter, where there is a byte to read.
    if (off >= l[k].used && l[k].next >= 0) {
        k = l[k].next;
        off = 0;
    }
    SetAccessCache(buf, k, off, offset);
    return length - left;
}

// Stores the bytes at the offset. False when memory ran out; the text is
// then as it was.
static bool StoreBytes(EditCursor* cur, EditBuffer* buf, LONG offset, const char* text, LONG length) {
    BufferCharAt(buf, offset);
    InvalidateAccessCache(buf);
    LONG k = buf->CacheList;
    LONG off = buf->CacheOffset;
    TextList* l = buf->TextLists.get();
    // At a border between two blocks the bytes may go into either one, so the emptier one is
    // taken. At the start of a block of 300 bytes behind one of 100, they are appended to the 100.
    if (off == 0 && l[k].previous >= 0 && l[l[k].previous].used < l[k].used) {
        k = l[k].previous;
        off = l[k].used;
    } else if (off == l[k].used && l[k].next >= 0 && l[l[k].next].used < l[k].used) {
        k = l[k].next;
        off = 0;
    }
    // If the bytes fit one block they go in at once. Nothing has changed when FitBlock fails, so
    // no taking back is needed.
    if (kMaxBlockSize - l[k].used >= length) {
        if (!FitBlock(buf, k, l[k].used + length)) return false;
        PutIntoBlock(buf, k, off, text, length);
        SetAccessCache(buf, k, off + length, offset + length);
        buf->TextLen += length;
        return true;
    }
    LONG stored = 0;
    // Otherwise each round stores one piece, splitting a full block or linking a new one when
    // there is no room. The array pointer is fetched again each time, since linking a block may
    // move the array.
    while (stored < length) {
        l = buf->TextLists.get();
        if (off == 0 && l[k].previous >= 0 && l[l[k].previous].used < kMaxBlockSize) {
            k = l[k].previous;
            off = l[k].used;
        }
        // A full block is split at off and its tail copied to a new block behind it. The end of
        // the first part and the start of the second are the same place in the text, so the bytes
        // go to whichever part is smaller.
        if (off > 0 && off < l[k].used && l[k].used == kMaxBlockSize) {
            LONG n = LinkNewBlock(buf, k, true);
            if (n < 0 || !FitBlock(buf, n, buf->TextLists[k].used - off)) goto failed;
            l = buf->TextLists.get();
            LONG tail = l[k].used - off;
            std::memcpy(l[n].data, l[k].data + off, static_cast<size_t>(tail));
            l[n].used = tail;
            l[k].used = off;
            ResizeTextBlock(buf, k, off);
            if (l[k].used > l[n].used) {
                k = n;
                off = 0;
            }
        }
        // A block that is still full here was not split, so off is at its start or its end, and a
        // new empty block is linked on that side.
        if (l[k].used == kMaxBlockSize) {
            bool atEnd = off == l[k].used;
            LONG n = LinkNewBlock(buf, k, atEnd);
            if (n < 0) goto failed;
            l = buf->TextLists.get();
            k = n;
            off = 0;
        }
        {
            // The block has room by now, so n is at least 1 and the loop makes progress.
            LONG n = std::min(length - stored, kMaxBlockSize - l[k].used);
            if (!FitBlock(buf, k, l[k].used + n)) goto failed;
            PutIntoBlock(buf, k, off, text + stored, n);
            off += n;
            stored += n;
            // TextLen grows with each piece, so that it agrees with the chain if a later piece
            // fails and RemoveBytes takes the earlier ones back.
            buf->TextLen += n;
        }
    }
    SetAccessCache(buf, k, off, offset + length);
    return true;

failed:
    // Take back what went in; the chain's shape may differ, its text not.
    if (stored > 0) {
        LONG keep = cur->CursorOffset;
        RemoveBytes(cur, buf, offset, stored);
        cur->CursorOffset = keep;
    }
    return false;
}

static void ReportNoMemory() {
    Windows().MessageBox(BoxKind::Error, "Memory allocation error", "Buffer memory allocation error.");
}

// Shifts every saved position for length bytes with lineFeeds line feeds
// inserted at the offset (line = its line number).
static void ShiftForInsert(EditCursor* cur, EditBuffer* buf, LONG offset, LONG length, LONG line,
                           LONG lineFeeds) {
    // A position exactly at the offset stays in front of the new bytes: inserting 3 bytes at 10
    // moves 12 to 15 but leaves 10. DragOrigin is the exception and moves from the offset on. A
    // caller that wants the cursor behind the inserted text has to move it.
    buf->Lines += lineFeeds;
    for (PositionSlot& s : cur->Positions) {
        if (s.offset > offset) {
            s.offset += length;
            s.line += lineFeeds;
        }
        if (s.topLine >= line) s.topLine += lineFeeds;
    }
    if (cur->DragOrigin >= offset) cur->DragOrigin += length;
    for (BlockPoint* b : {&cur->BlockBegin, &cur->BlockEnd}) {
        if (b->offset > offset) {
            b->offset += length;
            b->line += lineFeeds;
        }
    }
    if (cur->CursorOffset > offset) {
        cur->CursorOffset += length;
        cur->CursorLine += lineFeeds;
    }
    if (cur->TopOffset > offset) {
        cur->TopOffset += length;
        cur->TopLine += lineFeeds;
    }
    if (cur->Hexedit) {
        if (HexView* hex = HexOf(cur); hex && hex->TopOffset > offset) {
            // The top of a hex view stays a multiple of 16: 32 plus 5 bytes gives 37, rounded down
            // to 32.
            hex->TopOffset = (hex->TopOffset + length) / 16 * 16;
        }
    }
}

// Shifts every saved position for the deletion of length bytes (lineFeeds
// line feeds among them) at the offset.
static void ShiftForDelete(EditCursor* cur, EditBuffer* buf, LONG offset, LONG length, LONG line,
                           LONG lineFeeds) {
    // Positions inside the deleted range fall to its start, and later ones move back by the
    // length. Deleting 5 bytes at 10 turns 12 into 10 and 20 into 15. LineStart is not touched, so
    // the callers recompute it.
    LONG end = offset + length;
    buf->Lines -= lineFeeds;
    for (PositionSlot& s : cur->Positions) {
        if (s.offset >= offset && s.offset <= end) {
            s.offset = offset;
            s.line = line;
        } else if (s.offset > end) {
            s.offset -= length;
            s.line -= lineFeeds;
        }
        if (s.topLine >= line && s.topLine <= line + lineFeeds)
            s.topLine = line;
        else if (s.topLine > line + lineFeeds)
            s.topLine -= lineFeeds;
    }
    if (cur->DragOrigin >= offset) cur->DragOrigin = cur->DragOrigin < end ? offset : cur->DragOrigin - length;
    if (cur->BlockBegin.offset >= offset) {
        if (cur->BlockBegin.offset <= end) {
            cur->BlockBegin.offset = offset;
            cur->BlockBegin.line = line;
        } else {
            cur->BlockBegin.offset -= length;
            cur->BlockBegin.line -= lineFeeds;
        }
    }
    if (cur->BlockEnd.offset > offset) {
        if (cur->BlockEnd.offset <= end) {
            cur->BlockEnd.offset = offset;
            cur->BlockEnd.line = line;
        } else {
            cur->BlockEnd.offset -= length;
            cur->BlockEnd.line -= lineFeeds;
        }
    }
    // A cursor exactly at the end takes the second branch, which also brings it to the offset: 15
    // less 5 is 10.
    if (cur->CursorOffset >= offset) {
        if (cur->CursorOffset < end) {
            cur->CursorOffset = offset;
            cur->CursorLine = line;
        } else {
            cur->CursorOffset -= length;
            cur->CursorLine -= lineFeeds;
        }
    }
    if (cur->TopOffset >= offset) {
        if (cur->TopOffset < end) {
            cur->TopOffset = offset;
            cur->TopLine = line;
        } else {
            cur->TopOffset -= length;
            cur->TopLine -= lineFeeds;
        }
    }
    if (cur->Hexedit) {
        if (HexView* hex = HexOf(cur); hex && hex->TopOffset >= offset) {
            LONG t = hex->TopOffset < end ? offset : hex->TopOffset - length;
            hex->TopOffset = t / 16 * 16;
        }
    }
}

// The top of the window steps back to the start of its line.
static void TopToLineStart(EditCursor* cur) { cur->TopOffset = LineStartOf(cur, cur->TopOffset); }

// Stores the bytes, records the change and shifts the saved positions, in that order.
// kPositionsOnly leaves out the storing, kBytesOnly the shifting and kNoUndo the record; a
// read-only buffer is not recorded either.
BOOL InsertText(EditCursor* cur, LONG offset, const char* text, LONG length, LONG line, LONG flags) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->TextLists) return 0;
    if (length <= 0) return 1;   // nothing to insert
    if (!text) return 0;
    // An offset outside the text is moved to its nearest end, whereas DeleteText refuses one.
    offset = std::clamp<LONG>(offset, 0, buf->TextLen);
    // The bytes go in first: when memory runs out nothing else has moved.
    if (!(flags & kPositionsOnly) && !StoreBytes(cur, buf, offset, text, length)) {
        ReportNoMemory();
        return 0;
    }
    if (!buf->ReadOnly && buf->mWnd >= 0 && buf->mWnd < kCollectorSlot) buf->Modified = 1;
    // Both comparisons need the old positions, as the shift below moves TopOffset.
    bool beforeLineStart = offset < cur->LineStart;
    bool beforeTop = offset < cur->TopOffset;
    // TrackedShift adds up how far the changes at or before TrackedOffset have moved it, so an
    // insertion adds and a deletion subtracts.
    if (offset <= TrackedOffset) TrackedShift += length;
    LONG lineFeeds = CountLineFeeds(text, length);
    if (!(flags & kNoUndo) && !buf->ReadOnly)
        RecordUndo(buf, offset, line, length, lineFeeds, text, kUndoInsertion);
    if (!(flags & kBytesOnly)) {
        ShiftForInsert(cur, buf, offset, length, line, lineFeeds);
        if (beforeLineStart) FindLineStart(cur);
        if (beforeTop) TopToLineStart(cur);
    }
    cur->AfterBackspace = 0;
    StepCursorCache(buf);
    return 1;
}

// Copies the bytes about to be deleted into the scratch area; false when the
// area cannot be made large enough.
static bool CopyToScratch(EditBuffer* buf, LONG offset, LONG length) {
    // Requests up to 33000 bytes share one area of that size, and a larger area goes back to it:
    // after 50000 bytes, a request for 200 allocates 33000 again. The old area and its size are
    // replaced only once the new one is there, so a failure leaves them matching.
    if (length <= 33000 && buf->ScratchSize != 33000) {
        void* area = qp::Allocate(33010);
        if (!area) return false;
        buf->Scratch.reset(static_cast<char*>(area));
        buf->ScratchSize = 33000;
    } else if (length > buf->ScratchSize) {
        void* area = qp::Allocate(static_cast<size_t>(length) + 10);
        if (!area) return false;
        buf->Scratch.reset(static_cast<char*>(area));
        buf->ScratchSize = length;
    }
    CopyTextOut(buf, offset, length, buf->Scratch.get());
    return true;
}

// Line feeds in a range of the text, counted block by block.
static LONG LineFeedsInRange(EditBuffer* buf, LONG offset, LONG length) {
    // Locates the block of the offset through the cache fields, as RemoveBytes does. The walk ends
    // at the last block even if the range runs past the text.
    BufferCharAt(buf, offset);
    LONG k = buf->CacheList, off = buf->CacheOffset, left = length, n = 0;
    while (left > 0 && k >= 0) {
        TextList& t = buf->TextLists[k];
        LONG take = std::min(left, t.used - off);
        if (take > 0) n += CountLineFeeds(t.data + off, take);
        left -= std::max<LONG>(take, 0);
        k = t.next;
        off = 0;
    }
    return n;
}

// The copy and the record come before the removal, because the bytes are gone afterwards. Saved
// positions are shifted even when the change is not recorded, unless kBytesOnly is given. A length
// running past the text is cut to what is there.
BOOL DeleteText(EditCursor* cur, LONG offset, LONG length, LONG line, LONG flags) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->TextLists) return 0;
    // Only bytes that are there can be deleted (and recorded).
    if (length <= 0 || offset < 0 || offset >= buf->TextLen) return 0;
    length = std::min(length, buf->TextLen - offset);
    if (!buf->ReadOnly) buf->Modified = 1;
    bool beforeLineStart = offset < cur->LineStart;
    bool beforeTop = offset < cur->TopOffset;
    if (offset <= TrackedOffset) TrackedShift -= length;
    LONG lineFeeds = 0;
    if (!(flags & kNoUndo) && !buf->ReadOnly) {
        if (CopyToScratch(buf, offset, length)) {
            lineFeeds = CountLineFeeds(buf->Scratch.get(), length);
            RecordUndo(buf, offset, line, length, lineFeeds, buf->Scratch.get(), kUndoDeletion);
        } else {
            // The change cannot be recorded: older records would be undone
            // at wrong offsets, so they go.
            lineFeeds = LineFeedsInRange(buf, offset, length);
            DiscardUndoRecords(buf);
            buf->UndoFull = 1;
        }
    } else {
        lineFeeds = LineFeedsInRange(buf, offset, length);
    }
    if (!(flags & kBytesOnly)) ShiftForDelete(cur, buf, offset, length, line, lineFeeds);
    if (!(flags & kPositionsOnly)) RemoveBytes(cur, buf, offset, length);
    if (!(flags & kBytesOnly)) {
        // An emptied text needs this even if the deletion began right at LineStart, where
        // beforeLineStart is false.
        if (beforeLineStart || buf->TextLen == 0) FindLineStart(cur);
        if (beforeTop) TopToLineStart(cur);
    }
    StepCursorCache(buf);
    return 1;
}

// ReplaceRange with the choice whether the change is recorded for undo.
static BOOL Replace(EditCursor* cur, EditBuffer* buf, LONG offset, LONG oldLength, const char* text,
                    LONG newLength, LONG line, bool record);

// An offset equal to the text length is allowed, so text can also be appended here.
BOOL ReplaceRange(EditCursor* cur, LONG offset, LONG oldLength, const char* text, LONG newLength,
                  LONG line) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->TextLists || offset < 0 || offset > buf->TextLen) return 0;
    return Replace(cur, buf, offset, oldLength, text, newLength, line, !buf->ReadOnly);
}

static BOOL Replace(EditCursor* cur, EditBuffer* buf, LONG offset, LONG oldLength, const char* text,
                    LONG newLength, LONG line, bool record) {
    // Replaces in two steps: the text is first made the right length, then the new bytes are
    // copied over the whole range. Only the first step needs memory for the text, so it comes
    // before any position or record changes.
    oldLength = std::clamp<LONG>(oldLength, 0, buf->TextLen - offset);
    if (newLength < 0 || (newLength > 0 && !text)) return 0;
    if (oldLength == 0 && newLength == 0) return 1;   // nothing to replace
    // The old bytes have to be saved before the size changes. Unlike DeleteText, which goes on
    // without a record, a failed copy ends the replacement here.
    if (record && oldLength > 0 && !CopyToScratch(buf, offset, oldLength)) {
        ReportNoMemory();
        return 0;
    }
    LONG oldFeeds = record && oldLength > 0 ? CountLineFeeds(buf->Scratch.get(), oldLength)
                                            : LineFeedsInRange(buf, offset, oldLength);
    LONG newFeeds = CountLineFeeds(text ? text : "", newLength);
    // Size the text first: when memory runs out nothing has changed.
    if (newLength > oldLength) {
        // The bytes stored here only make room. Replacing "abc" with "vwxyz" first gives "vwabc",
        // and the copy at the end turns that into "vwxyz".
        if (!StoreBytes(cur, buf, offset, text, newLength - oldLength)) {
            ReportNoMemory();
            return 0;
        }
    } else if (newLength < oldLength) {
        LONG keep = cur->CursorOffset;
        RemoveBytes(cur, buf, offset, oldLength - newLength);
        cur->CursorOffset = keep;
    }
    if (!buf->ReadOnly) buf->Modified = 1;
    bool beforeLineStart = offset < cur->LineStart;
    bool beforeTop = offset < cur->TopOffset;
    if (offset <= TrackedOffset) TrackedShift += newLength - oldLength;
    if (oldLength > 0) {
        // The positions move as for a deletion followed by an insertion, so a cursor inside the
        // old range ends at its start. Replacing 3 bytes at 10 with 5 takes a cursor from 12 to
        // 10, and from 20 to 17 and then 22.
        if (record) RecordUndo(buf, offset, line, oldLength, oldFeeds, buf->Scratch.get(), kUndoDeletion);
        ShiftForDelete(cur, buf, offset, oldLength, line, oldFeeds);
    }
    if (newLength > 0) ShiftForInsert(cur, buf, offset, newLength, line, newFeeds);
    if (beforeLineStart) FindLineStart(cur);
    if (beforeTop) TopToLineStart(cur);
    if (newLength > 0 && record)
        RecordUndo(buf, offset, line, newLength, newFeeds, text, kUndoInsertion);
    // Copy the new bytes over the range, block by block.
    if (newLength > 0) {
        BufferCharAt(buf, offset);
        LONG k = buf->CacheList, off = buf->CacheOffset, done = 0;
        while (done < newLength && k >= 0) {
            TextList& t = buf->TextLists[k];
            // The range may span several blocks; their sizes already fit the new length, so this
            // copy changes neither used nor TextLen.
            LONG n = std::min(newLength - done, t.used - off);
            if (n > 0) {
                std::memcpy(t.data + off, text + done, static_cast<size_t>(n));
                done += n;
                off += n;
            }
            if (done < newLength) {
                k = t.next;
                off = 0;
            }
        }
        BufferCharAt(buf, std::min(offset + newLength, buf->TextLen));
    }
    cur->AfterBackspace = 0;
    StepCursorCache(buf);
    return 1;
}

namespace {

// A saved offset of the cursor and the line number that goes with it.
struct HeldPosition {
    // The pointers lead into the cursor itself, so an entry is good only while the cursor and its
    // Positions stay in place. The line pointer is null for DragOrigin, which has no line.
    LONG* offset;
    LONG* line;
    LONG offsetWas;
    LONG lineWas;
};

// Every saved position of the cursor that lies in [from, to].
std::vector<HeldPosition> PositionsIn(EditCursor* cur, LONG from, LONG to) {
    std::vector<HeldPosition> held;
    auto hold = [&](LONG* offset, LONG* line) {
        // Both ends of the range count as inside, so a position right behind the last byte is
        // mapped as well.
        if (*offset >= from && *offset <= to) held.push_back({offset, line, *offset, line ? *line : 0});
    };
    for (PositionSlot& s : cur->Positions) hold(&s.offset, &s.line);
    hold(&cur->DragOrigin, nullptr);
    hold(&cur->BlockBegin.offset, &cur->BlockBegin.line);
    hold(&cur->BlockEnd.offset, &cur->BlockEnd.line);
    hold(&cur->CursorOffset, &cur->CursorLine);
    hold(&cur->TopOffset, &cur->TopLine);
    return held;
}

} // namespace

// Replaces a range but carries the positions inside it along, where Replace alone would drop them
// to its start. mapOffset takes an offset from before the change and returns the one after it.
// Line numbers are put back as they were, so the mapping has to keep each position on its line.
BOOL RewriteRange(EditCursor* cur, LONG from, LONG to, const char* text, LONG length, LONG line,
                  const std::function<LONG(LONG)>& mapOffset, LONG flags) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->TextLists || from < 0 || from > buf->TextLen || to < from || length < 0) return 0;
    to = std::min(to, buf->TextLen);
    if (to == from && length == 0) return 1;
    std::vector<HeldPosition> held;
    // Gathering the positions may run out of memory, so it happens while the text is still
    // unchanged.
    try {
        held = PositionsIn(cur, from, to);
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
        return 0;
    }
    bool record = !(flags & kNoUndo) && !buf->ReadOnly;
    // Both records must fit the ring together: a deletion dropped to make
    // room for its insertion would leave an undo that loses text.
    long long both = static_cast<long long>(to - from) + length + 4 * kUndoHeaderSize;
    if (record && both >= UndoLimit()) {
        // Too large: not recorded, and the older records go (they would be
        // undone at offsets this change moved).
        RecordUndo(buf, from, line, UndoLimit(), 0, nullptr, kUndoDeletion);
        record = false;
    }
    // Replace adds its own shift for TrackedOffset. If that offset lies in the range, the shift is
    // rebuilt from this saved value: with a mapping of 15 to 18 it grows by 3.
    LONG keepTracked = TrackedShift;
    if (!Replace(cur, buf, from, to - from, text, length, line, record)) return 0;
    if (!record && !(flags & kNoUndo) && !buf->ReadOnly) buf->UndoLost = 1;
    for (const HeldPosition& h : held) {
        *h.offset = std::clamp<LONG>(mapOffset(h.offsetWas), 0, buf->TextLen);
        if (h.line) *h.line = h.lineWas;
    }
    if (TrackedOffset >= from && TrackedOffset <= to)
        TrackedShift = keepTracked + mapOffset(TrackedOffset) - TrackedOffset;
    // The mapped positions may have moved in either direction, so the line start and the top are
    // recomputed without the comparisons used elsewhere.
    FindLineStart(cur);
    cur->TopOffset = LineStartOf(cur, cur->TopOffset);
    return 1;
}

// Mode 1 inserts a carriage return and line feed, mode 2 a line feed alone. Any other mode inserts
// nothing and still reports success.
BOOL InsertLineEnd(EditCursor* cur, LONG offset, LONG line, LONG flags) {
    BYTE mode = Settings().LineEndMode;
    if (mode == 1) return InsertText(cur, offset, "\r\n", 2, line, flags);
    if (mode == 2) return InsertText(cur, offset, "\n", 1, line, flags);
    return 1;
}

// The end of the text counts as a line end, and so does a missing buffer. A carriage return counts
// only with a line feed right behind it.
BOOL IsLineEnd(EditCursor* cur, LONG offset) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    if (offset >= buf->TextLen) return 1;
    BYTE c = BufferCharAt(buf, offset);
    if (c == '\n') return 1;
    return c == '\r' && BufferCharAt(buf, offset + 1) == '\n';
}

BOOL DeleteLineEnd(EditCursor* cur, LONG offset, LONG line) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !IsLineEnd(cur, offset)) return 0;
    if (offset >= buf->TextLen) return 0;   // nothing there to delete
    // IsLineEnd has accepted this offset, so a carriage return here is followed by its line feed
    // and both go together.
    LONG n = BufferCharAt(buf, offset) == '\r' ? 2 : 1;
    return DeleteText(cur, offset, n, line, 0);
}
