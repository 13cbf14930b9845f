// The block chain of a buffer: reading through the access cache, sizing and
// allocating blocks, the line-mark array and the buffer's empty state.
#include "editor/engine/TextStore.h"
#include <algorithm>
#include <cassert>
#include <cstring>
#include "editor/engine/Memory.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

LONG CountLineFeeds(const char* text, LONG length) {
    LONG n = 0;
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!hit) break;
        ++n;
        p = static_cast<const char*>(hit) + 1;
    }
    return n;
}

LONG FirstTextList(const EditBuffer* buf) {
    LONG k = buf->CacheList;
    while (buf->TextLists[k].previous >= 0) k = buf->TextLists[k].previous;
    return k;
}

namespace {

// The remembered first and last blocks of the chain, when they still are.
LONG ValidFirst(const EditBuffer* buf) {
    LONG h = buf->FirstListHint;
    if (h < 0 || h >= buf->NumTextLists || h >= buf->TextListsCapacity) return -1;
    const TextList& t = buf->TextLists[h];
    return t.used >= 0 && t.previous < 0 ? h : -1;
}

LONG ValidLast(const EditBuffer* buf) {
    LONG h = buf->LastListHint;
    if (h < 0 || h >= buf->NumTextLists || h >= buf->TextListsCapacity) return -1;
    const TextList& t = buf->TextLists[h];
    return t.used >= 0 && t.next < 0 && t.used <= buf->TextLen ? h : -1;
}

// Walks from block k (starting at text offset start) to the block holding
// the offset. Returns false when the offset lies beyond the text; k and
// start then name the last block.
bool WalkTo(EditBuffer* buf, LONG offset, LONG& k, LONG& start) {
    TextList* lists = buf->TextLists.get();
    if (offset < start) {
        while (offset < start && lists[k].previous >= 0) {
            LONG p = lists[k].previous;
            // A loaded chain runs through the array in order; guessing the
            // neighbour lets the walk run ahead of the loads it depends on.
            if (__builtin_expect(p != k - 1, 0)) k = p;
            else --k;
            start -= lists[k].used;
        }
        if (lists[k].previous < 0) buf->FirstListHint = k;
        return true;
    }
    for (;;) {
        const TextList& t = lists[k];
        if (offset < start + t.used || t.next < 0) break;
        start += t.used;
        LONG n = t.next;
        if (__builtin_expect(n != k + 1, 0)) k = n;
        else ++k;
    }
    if (lists[k].next < 0) buf->LastListHint = k;
    return offset < start + lists[k].used;
}

} // namespace

BYTE BufferCharAtSlow(EditBuffer* buf, LONG offset) {
    TextList* lists = buf->TextLists.get();
    if (!lists) return 0;   // a buffer without text reads as empty
    LONG k = buf->CacheList;
    LONG start = buf->CachePos - buf->CacheOffset;   // text offset of block k
    if (offset < 0) {
        LONG first = ValidFirst(buf);
        if (first < 0) {
            while (lists[k].previous >= 0) k = lists[k].previous;
            buf->FirstListHint = first = k;
        }
        SetAccessCache(buf, first, 0, 0);
        return 0;
    }
    // Start from the nearest known point: the cache, the text start or its end.
    LONG fromCache = offset > buf->CachePos ? offset - buf->CachePos : buf->CachePos - offset;
    if (offset < fromCache) {
        if (LONG first = ValidFirst(buf); first >= 0) {
            k = first;
            start = 0;
        }
    } else if (buf->TextLen - offset < fromCache) {
        if (LONG last = ValidLast(buf); last >= 0) {
            k = last;
            start = buf->TextLen - lists[last].used;
        }
    }
    if (!WalkTo(buf, offset, k, start)) {
        // Beyond the text: park at the end of the last block.
        SetAccessCache(buf, k, lists[k].used, start + lists[k].used);
        return 0;
    }
    LONG rel = offset - start;
    if (rel < 0 || rel >= lists[k].used) {
        // A start point did not fit the chain: walk from its first block.
        k = FirstTextList(buf);
        start = 0;
        buf->FirstListHint = k;
        if (!WalkTo(buf, offset, k, start)) {
            SetAccessCache(buf, k, lists[k].used, start + lists[k].used);
            return 0;
        }
        rel = offset - start;
    }
    SetAccessCache(buf, k, rel, offset);
    return static_cast<BYTE>(lists[k].data[rel]);
}

BOOL ResizeTextBlock(EditBuffer* buf, LONG index, LONG needed) {
    InvalidateAccessCache(buf);
    TextList& t = buf->TextLists[index];
    LONG target = std::min(needed + kNewBlockSize, kMaxBlockSize);
    if (t.used < 0 || !t.data) {
        char* fresh = static_cast<char*>(qp::Allocate(static_cast<size_t>(target)));
        if (!fresh) return 0;
        t.data = fresh;
        t.allocated = target;
        return 1;
    }
    if (needed < t.allocated && t.allocated - needed < 2000) return 0;
    if (target == t.allocated) return 0;
    void* grown = ResizeBlock(t.data, target, t.allocated);
    if (!grown) return 0;
    t.data = static_cast<char*>(grown);
    t.allocated = target;
    return 1;
}

LONG NewTextList(EditBuffer* buf, LONG size, bool zeroed) {
    InvalidateAccessCache(buf);
    LONG index = -1;
    for (LONG i = std::max<LONG>(0, buf->FreeListHint); i < buf->NumTextLists; ++i) {
        if (buf->TextLists[i].used == -1) {
            index = i;
            break;
        }
    }
    buf->FreeListHint = index >= 0 ? index + 1 : buf->NumTextLists + 1;
    size = std::clamp<LONG>(size, 1, kMaxBlockSize);
    char* data = static_cast<char*>(zeroed ? qp::Allocate(size_t(size)) : qp::AllocateUnzeroed(size_t(size)));
    if (!data) return -1;
    if (index < 0) {
        if (buf->NumTextLists >= buf->TextListsCapacity) {
            // The count grows by one; the allocation grows in steps so that a
            // long run of new blocks does not copy the array every time.
            LONG cap = std::max<LONG>(16, buf->TextListsCapacity * 2);
            if (!ResizeArea(buf->TextLists, cap * static_cast<LONG>(sizeof(TextList)),
                            buf->TextListsCapacity * static_cast<LONG>(sizeof(TextList)))) {
                qp::Release(data);
                return -1;
            }
            for (LONG i = buf->TextListsCapacity; i < cap; ++i) buf->TextLists[i] = TextList{};
            buf->TextListsCapacity = cap;
        }
        index = buf->NumTextLists++;
    }
    TextList& t = buf->TextLists[index];
    t.previous = -1;
    t.next = -1;
    t.data = data;
    t.used = 0;
    t.allocated = size;
    return index;
}

BOOL AllocLineTags(EditBuffer* buf) {
    LONG entries = buf->Lines + 1000;
    LONG* marks = static_cast<LONG*>(qp::Allocate(static_cast<size_t>(entries) * 4));
    if (!marks) {
        Windows().MessageBox(BoxKind::Error, "File load error", "Line marking memory allocation error.");
        return 0;
    }
    buf->LineMarks.reset(marks);
    buf->LineMarksSize = entries * 4;
    if (EditCursor* cur = CursorOfBuffer(buf)) cur->MarkedCount = 0;
    return 1;
}

BOOL ReallocLineTags(EditBuffer* buf) {
    if (!buf->LineMarks) return 1;
    // The array keeps at least Lines + 1 entries. It grows by half again
    // (to Lines + 1000 at least) and shrinks only when four times too large,
    // so that a run of edits that changes the line count, such as a reflow
    // of the whole text, copies it a few times rather than at every change.
    LONG entries = buf->LineMarksSize / 4;
    LONG wanted = buf->Lines + 1000;
    if (entries > buf->Lines && entries / 4 <= wanted) return 1;
    if (entries <= buf->Lines) wanted = std::max<LONG>(wanted, entries + entries / 2);
    LONG size = wanted * 4;
    if (!ResizeArea(buf->LineMarks, size, buf->LineMarksSize)) {
        Windows().MessageBox(BoxKind::Error, "Memory error", "A line tag memory reallocation error has occurred.");
        buf->LineMarks.reset();
        buf->LineMarksSize = 0;
        return 0;
    }
    buf->LineMarksSize = size;
    return 1;
}

BOOL StepCursorCache(EditBuffer* buf) {
    if (!buf->ReadOnly) ReallocLineTags(buf);
    TextList& t = buf->TextLists[buf->CacheList];
    if (buf->CacheOffset >= t.used && t.next >= 0) {
        SetAccessCache(buf, t.next, 0, buf->CachePos);
        return 1;
    }
    return 0;
}

LONG CopyTextOut(EditBuffer* buf, LONG offset, LONG length, char* out) {
    if (length <= 0 || offset < 0 || offset >= buf->TextLen) return 0;
    BufferCharAt(buf, offset);
    LONG k = buf->CacheList;
    LONG off = buf->CacheOffset;
    LONG copied = 0;
    while (copied < length && k >= 0) {
        TextList& t = buf->TextLists[k];
        LONG n = std::min(length - copied, t.used - off);
        if (n > 0) {
            std::memcpy(out + copied, t.data + off, static_cast<size_t>(n));
            copied += n;
            off += n;
        }
        if (copied < length) {
            k = t.next;
            off = 0;
        }
    }
    return copied;
}

EditBuffer::~EditBuffer() { FreeBufferText(this); }

void FreeBufferText(EditBuffer* buf) {
    InvalidateAccessCache(buf);
    buf->UndoBuffer.reset();
    if (buf->TextLists) {
        for (LONG i = 0; i < buf->TextListsCapacity; ++i) {
            qp::Release(buf->TextLists[i].data);
            buf->TextLists[i].data = nullptr;
            buf->TextLists[i].used = -1;
        }
    }
    buf->TextLists.reset();
    buf->TextListsCapacity = 0;
    buf->FreeListHint = 0;
    buf->Scratch.reset();
    buf->LineMarks.reset();
    buf->SavedMarks.reset();
    buf->CollectorMap.reset();
}

BOOL ResetBufferText(EditBuffer* buf) {
    FreeBufferText(buf);
    buf->Modified = buf->Locked = buf->MarksSaved = buf->Wrapped = buf->WndWrap = 0;
    buf->Wrapping = 0;
    buf->LoadingFile = 0;
    buf->Reloaded = buf->Displayed = buf->FileIsHex = buf->LineEndIsLF = 0;
    buf->UndoFull = buf->NotUndoable = buf->UndoLost = 0;
    buf->FileOnDisk = buf->IsText = buf->LineEndIsCRLF = 1;
    buf->TextLen = 0;
    buf->Lines = 1;
    buf->CacheList = buf->CacheOffset = buf->CachePos = 0;
    InvalidateAccessCache(buf);
    buf->AutosaveName[0] = 0;
    buf->LineMarksSize = 0;
    buf->SavedMarksSize = 0;
    buf->SavedMarks.reset(static_cast<LONG*>(qp::Allocate(14)));
    buf->CollectorMap.reset(static_cast<LONG*>(qp::Allocate(14)));
    buf->CollectorMapSize = 4;
    buf->TextLists.reset(static_cast<TextList*>(qp::Allocate(sizeof(TextList))));
    char* first = static_cast<char*>(qp::Allocate(kNewBlockSize));
    buf->Scratch.reset(static_cast<char*>(qp::Allocate(33100)));
    buf->ScratchSize = 33000;
    buf->UndoBuffer.reset(static_cast<char*>(qp::Allocate(1100)));
    buf->UndoCapacity = 1000;
    buf->UndoHead = buf->UndoTail = buf->UndoLast = buf->UndoUsed = 0;
    buf->UndoDepth = 0;
    if (!buf->SavedMarks || !buf->CollectorMap || !buf->TextLists || !first || !buf->Scratch ||
        !buf->UndoBuffer) {
        qp::Release(first);
        FreeBufferText(buf);
        buf->ScratchSize = 0;
        buf->UndoCapacity = 0;
        return 0;
    }
    buf->SavedMarksSize = 14;
    buf->TextListsCapacity = 1;
    // The empty text is one descriptor; it is counted, so that NewTextList
    // never hands out the block in use.
    buf->NumTextLists = 1;
    buf->FreeListHint = 0;
    buf->FirstListHint = buf->LastListHint = 0;
    buf->TextLists[0] = TextList{-1, -1, first, 0, kNewBlockSize};
    if (EditCursor* cur = CursorOfBuffer(buf)) cur->StackDepth = 0;
    return 1;
}

BOOL FillBufferText(EditBuffer* buf, const char* data, LONG length) {
    if (!ResetBufferText(buf)) return 0;
    InvalidateAccessCache(buf);
    LONG done = 0;
    LONG k = 0;
    while (done < length) {
        LONG n = std::min(length - done, kMaxBlockSize);
        if (done > 0) {
            LONG fresh = NewTextList(buf);
            if (fresh < 0) {
                ResetBufferText(buf);
                return 0;
            }
            buf->TextLists[fresh].previous = k;
            buf->TextLists[k].next = fresh;
            k = fresh;
        }
        ResizeTextBlock(buf, k, n);
        if (buf->TextLists[k].allocated < n) {
            ResetBufferText(buf);
            return 0;
        }
        std::memcpy(buf->TextLists[k].data, data + done, static_cast<size_t>(n));
        buf->TextLists[k].used = n;
        done += n;
    }
    buf->TextLen = length;
    buf->Lines = CountLineFeeds(data, length) + 1;
    buf->LineFeeds = buf->Lines;
    SetAccessCache(buf, FirstTextList(buf), 0, 0);
    return 1;
}
