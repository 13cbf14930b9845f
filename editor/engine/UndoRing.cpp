// Recording changes in a buffer's undo ring: records with a 28-byte header
// written in place, dropping the oldest records when the ring is full, and
// group markers.
#include "editor/engine/UndoRing.h"
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/Memory.h"
#include "editor/engine/WindowServices.h"

namespace {
// Set once the 90 % warning was given; cleared whenever the fill is lower.
std::atomic<bool> gNinetyPercentWarned{false};

// Patches only the `next` field, bytes 16 to 19 of the stored header; WritePrevious does the same
// for bytes 20 to 23.
void WriteNext(EditBuffer* buf, LONG pos, LONG next) { UndoRecord::Put32(buf->UndoBuffer.get() + pos + 16, next); }
void WritePrevious(EditBuffer* buf, LONG pos, LONG prev) { UndoRecord::Put32(buf->UndoBuffer.get() + pos + 20, prev); }

void Status(EditBuffer* buf, const std::string& text, LONG time, LONG beep) {
    Windows().StatusMessage(MainOfBuffer(buf), text, 0, time, 1, beep);
}

// Beep and message come only as the flag goes from 0 to 1, so a change that drops ten old records
// warns once.
void NoteFull(EditBuffer* buf) {
    if (!buf->UndoFull) {
        Windows().BeepPattern(900, 1000, 70, 3, 0);
        Status(buf, "Undo buffer is full!", 2, 1);
    }
    buf->UndoUsed = buf->UndoHead;
    buf->UndoFull = 1;
}
} // namespace

// A setting of 0 or less still gives a ring of 1024 bytes; 64 gives 65536.
LONG UndoLimit() { return std::max<LONG>(1, Settings().UndoMaxSize) * 1024; }

UndoRecord UndoRecordAt(const EditBuffer* buf, LONG pos) {
    assert(pos >= 0 && pos + kUndoHeaderSize <= buf->UndoCapacity + 10);
    return UndoRecord::ReadFrom(buf->UndoBuffer.get() + pos);
}

// Head, tail and last meet at 0, and the zeroed header there has `next` 0, equal to head, so
// CanRedo finds nothing either. UndoFull and UndoDepth stay as they are.
void DiscardUndoRecords(EditBuffer* buf) {
    buf->UndoHead = buf->UndoTail = buf->UndoLast = 0;
    buf->UndoUsed = 0;
    buf->UndoLost = 1;
    if (buf->UndoBuffer) std::memset(buf->UndoBuffer.get(), 0, kUndoHeaderSize);
}

bool CanUndo(const EditBuffer* buf) { return buf->UndoBuffer && buf->UndoHead != buf->UndoTail; }

// Head stands behind the newest record until an undo moves it back. With one 5-byte record at 0,
// `next` is 33: head 33 means nothing to redo, head 0 after the undo means one record.
bool CanRedo(const EditBuffer* buf) {
    return buf->UndoBuffer && buf->UndoHead != UndoRecordAt(buf, buf->UndoLast).next;
}

BOOL RecordUndo(EditBuffer* buf, LONG offset, LONG line, LONG length, LONG lineFeeds,
                const char* data, LONG type) {
    if (!buf || buf->ReadOnly || !buf->UndoBuffer) return 0;
    EditCursor* cur = CursorOfBuffer(buf);
    if (buf->UndoFull && cur && cur->Reflowing) {
        // The reflow's change goes unrecorded; the records before it would
        // be undone at offsets that no longer fit, so they go too.
        buf->NotUndoable = 1;
        DiscardUndoRecords(buf);
        return 0;
    }
    const LONG M = UndoLimit();
    if (type == kUndoMarker) length = 0;
    // Head also meets tail when every record was undone; starting again at 0 then gives up those
    // redo records.
    bool wasEmpty = buf->UndoHead == buf->UndoTail;
    if (wasEmpty) {
        buf->UndoHead = buf->UndoLast = buf->UndoTail = 0;
    } else if (UndoRecordAt(buf, buf->UndoLast).next != buf->UndoHead) {
        // Records have been undone: they are overwritten from head on.
        buf->UndoLast = UndoRecordAt(buf, buf->UndoHead).previous;
    }
    // A record must stay smaller than the whole ring: with M = 1024, 995 bytes of data pass and
    // 996 are refused.
    if (length + kUndoHeaderSize >= M) {
        Status(buf, "Data exceeeds Undo buffer size and can not be undone!", 2, 1);
        if (!buf->UndoFull) Windows().BeepPattern(900, 1000, 70, 3, 0);
        // Older records would be undone at offsets this change moved.
        DiscardUndoRecords(buf);
        buf->UndoFull = 1;
        return 0;
    }
    // The gap from head forward to tail, across the ring's end if need be: with M = 65536, head
    // 60000 and tail 1000 it is 5536 + 1000 = 6536 bytes.
    auto freeSpace = [&] {
        return buf->UndoTail > buf->UndoHead ? buf->UndoTail - buf->UndoHead
                                             : M - buf->UndoHead + buf->UndoTail;
    };
    if (!wasEmpty) {
        // Drops the oldest record on each pass. The `<=` keeps a byte free, since head equal to
        // tail would read as an empty ring. The second test keeps a header from being split at the
        // ring's end: with M = 1024 and head 1000, head goes to 0 and the last 24 bytes stay
        // unused.
        while (freeSpace() <= length + kUndoHeaderSize || buf->UndoHead + kUndoHeaderSize >= M) {
            NoteFull(buf);
            // Undoing back to tail no longer reaches the loaded text, so UndoStep must not clear
            // Modified.
            buf->UndoLost = 1;
            if (buf->UndoTail == buf->UndoLast) {
                // The last record went: the ring is empty.
                buf->UndoHead = buf->UndoTail = buf->UndoLast = 0;
                wasEmpty = true;
                break;
            }
            LONG next = UndoRecordAt(buf, buf->UndoTail).next;
            buf->UndoTail = next;
            // The new oldest record has to name itself, as its predecessor is about to be
            // overwritten.
            WritePrevious(buf, next, next);
            if (buf->UndoHead + kUndoHeaderSize >= M) buf->UndoHead = 0;
        }
    }
    LONG head = buf->UndoHead;
    if (head + length + kUndoHeaderSize >= buf->UndoCapacity && buf->UndoCapacity < M) {
        // Room for the header, the data and 1000 bytes more: head 980 and length 200 give 2208.
        // The cap of M + 1000 also ensures that a record which wraps finds the full M bytes
        // allocated.
        LONG cap = std::min(head + length + 1028, M + 1000);
        if (cap > buf->UndoCapacity) {
            if (!ResizeArea(buf->UndoBuffer, cap + 10, buf->UndoCapacity + 10)) {
                DiscardUndoRecords(buf);
                buf->UndoFull = 1;
                return 0;
            }
            buf->UndoCapacity = cap;
        }
    }
    UndoRecord rec;
    rec.previous = buf->UndoLast;
    // Needed when head jumped to 0: the newest record still names the old head as its `next`.
    if (!wasEmpty) WriteNext(buf, buf->UndoLast, head);
    char* ring = buf->UndoBuffer.get();
    if (head + length + kUndoHeaderSize < M) {
        if (length > 0) std::memcpy(ring + head + kUndoHeaderSize, data, static_cast<size_t>(length));
        buf->UndoLast = head;
        // A group's opening marker is kept in an empty ring too: without it
        // a redo would take the group's first record for a change of its
        // own and stop after it.
        buf->UndoHead = head + length + kUndoHeaderSize;
    } else {
        // With M = 65536, head 65400 and length 300, 108 bytes go behind the header and 192 to the
        // ring's start, so head becomes 192. A record ending exactly at M leaves head at 0.
        LONG first = M - (head + kUndoHeaderSize);
        std::memcpy(ring + head + kUndoHeaderSize, data, static_cast<size_t>(first));
        std::memcpy(ring, data + first, static_cast<size_t>(length - first));
        buf->UndoLast = head;
        buf->UndoHead = length - first;
    }
    if (wasEmpty) rec.previous = head;
    // Length, line feeds, line and type stay 0 in a marker; the depth alone pairs it with its
    // partner.
    if (type == kUndoMarker) {
        rec.offset = offset;
        rec.depth = buf->UndoDepth;
    } else {
        rec.offset = offset;
        rec.length = length;
        rec.lineFeeds = lineFeeds;
        rec.line = line;
        rec.type = static_cast<BYTE>(type);
        rec.depth = kUndoDataDepth;
    }
    rec.next = buf->UndoHead;
    rec.WriteTo(ring + head);
    // The record is stored even so; 0 only tells the caller that the ring is full or has lost
    // records.
    if (buf->UndoFull) return 0;
    buf->UndoUsed = buf->UndoHead;
    // The product is taken in 64 bits because head * 100 passes the 32-bit range from about 21 MB
    // on.
    LONG percent = static_cast<LONG>(static_cast<long long>(buf->UndoHead) * 100 / M);
    if (percent < 90) {
        gNinetyPercentWarned = false;
        return 1;
    }
    if (!gNinetyPercentWarned.exchange(true)) {
        char text[64];
        std::snprintf(text, sizeof text, "Undo buffer used:  %d%%", static_cast<int>(percent));
        Status(buf, text, 1, 1);
        Windows().BeepPattern(900, 1000, 70, 1, 0);
    }
    return 1;
}

BOOL BeginUndoGroup(EditBuffer* buf) {
    if (!buf) return 1;
    // Raised before the marker is written, while EndUndoGroup lowers it after its own, so both
    // markers of a group carry the same depth.
    ++buf->UndoDepth;
    EditCursor* cur = CursorOfBuffer(buf);
    RecordUndo(buf, cur ? cur->CursorOffset : 0, 0, 0, 0, nullptr, kUndoMarker);
    return 1;
}

BOOL EndUndoGroup(EditBuffer* buf) {
    if (!buf) return 1;
    if (buf->UndoBuffer && buf->UndoHead != buf->UndoTail) {
        // A group without a change leaves nothing: its opening marker goes.
        UndoRecord last = UndoRecordAt(buf, buf->UndoLast);
        // The newest record is this group's opening marker and nothing has been undone since, so
        // the group is empty.
        if (last.IsMarker() && last.depth == buf->UndoDepth && last.next == buf->UndoHead) {
            if (buf->UndoLast == buf->UndoTail) {
                buf->UndoHead = buf->UndoTail = buf->UndoLast = 0;
            } else {
                buf->UndoHead = buf->UndoLast;
                buf->UndoLast = last.previous;
                WriteNext(buf, buf->UndoLast, buf->UndoHead);
            }
            if (buf->UndoDepth > 0) --buf->UndoDepth;
            return 1;
        }
    }
    EditCursor* cur = CursorOfBuffer(buf);
    RecordUndo(buf, cur ? cur->CursorOffset : 0, 0, 0, 0, nullptr, kUndoMarker);
    if (buf->UndoDepth > 0) --buf->UndoDepth;
    return 1;
}

BOOL RestartUndoStore(EditBuffer* buf, BOOL lost) {
    if (!buf) return 0;
    // Allocated before anything is reset, so that a failure leaves the old area in place.
    char* fresh = static_cast<char*>(qp::Allocate(1100));
    if (!fresh) {
        DiscardUndoRecords(buf);
        return 0;
    }
    buf->UndoBuffer.reset(fresh);
    buf->UndoCapacity = 1000;
    buf->UndoHead = buf->UndoTail = buf->UndoLast = buf->UndoUsed = 0;
    buf->UndoDepth = 0;
    buf->UndoFull = buf->NotUndoable = 0;
    buf->UndoLost = lost ? 1 : 0;
    return 1;
}
