// Taking recorded changes back (undo) and doing them again (redo), one
// record or one whole group at a time, with the cursor following.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

namespace {

// Equal head and tail count as an empty ring and give the full M.
LONG FreeSpace(const EditBuffer* buf, LONG M) {
    return buf->UndoTail > buf->UndoHead ? buf->UndoTail - buf->UndoHead : M - buf->UndoHead + buf->UndoTail;
}

// The data of the record at pos, joined when it wraps round the ring.
bool RecordData(const EditBuffer* buf, LONG pos, const UndoRecord& r, std::vector<char>& out) {
    // Rebuilds the split RecordUndo made: for a record at 65400 with 300 bytes and M = 65536, 108
    // bytes come from behind the header and 192 from the ring's start.
    const LONG M = UndoLimit();
    const char* ring = buf->UndoBuffer.get();
    LONG start = pos + kUndoHeaderSize;
    try {
        out.resize(static_cast<size_t>(r.length) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A record ending exactly at M is read in one piece here; RecordUndo stored it through its
    // wrapping branch, but with nothing left over for the start.
    if (start + r.length <= M) {
        std::memcpy(out.data(), ring + start, static_cast<size_t>(r.length));
    } else {
        LONG first = M - start;
        std::memcpy(out.data(), ring + start, static_cast<size_t>(first));
        std::memcpy(out.data() + first, ring, static_cast<size_t>(r.length - first));
    }
    return true;
}

// Applies one data record to the text: backwards for undo, forwards for
// redo. Returns false when the record could not be applied.
bool ApplyRecord(EditCursor* cur, EditBuffer* buf, LONG pos, const UndoRecord& r, bool undo) {
    // Markers and records without data change nothing and count as applied.
    if (r.length <= 0) return true;
    cur->CursorOffset = std::clamp<LONG>(r.offset, 0, buf->TextLen);
    cur->CursorLine = std::max<LONG>(1, r.line);
    // Undoing a deletion and redoing an insertion both put text in; the other two pairings take it
    // out.
    bool insert = (r.type == kUndoDeletion) == undo;
    if (insert) {
        std::vector<char> data;
        if (!RecordData(buf, pos, r, data)) return false;
        // kNoUndo keeps the replay from adding records to the ring it is reading.
        if (!InsertText(cur, r.offset, data.data(), r.length, r.line, kNoUndo)) return false;
        // The cursor ends behind text put back, but stays at the offset where text was removed.
        cur->CursorOffset += r.length;
        cur->CursorLine += r.lineFeeds;
    } else {
        DeleteText(cur, r.offset, r.length, r.line, kNoUndo);
    }
    FindLineStart(cur);
    LONG rows = RowsOf(cur);
    LONG oldTop = cur->TopLine;
    bool outside = cur->CursorLine < oldTop || cur->CursorLine > oldTop + rows - 1 || r.line < oldTop ||
                   r.line > oldTop + rows - 1;
    if (outside) {
        cur->TopLine = cur->CursorLine;
        cur->TopOffset = cur->LineStart;
        if (insert) {
            while (cur->TopLine > 1 && cur->CursorLine - cur->TopLine < rows - 1) {
                cur->TopOffset = LineStartOf(cur, cur->TopOffset - 1);
                --cur->TopLine;
            }
        }
    }
    return true;
}

// Column, horizontal scroll and repaint after a single record.
void FinishSingle(EditCursor* cur, const UndoRecord& r, bool undo, LONG oldTop, LONG oldHScroll) {
    OffsetToColumn(cur, !cur->Hexedit);
    LONG cols = ColumnsOf(cur);
    // Columns HScroll + 1 to HScroll + cols are in view. With 80 columns and HScroll 0, a cursor
    // in column 100 sets HScroll to 20.
    if (cur->CursorColumn <= cur->HScroll) cur->HScroll = cur->CursorColumn - 1;
    else if (cur->CursorColumn > cur->HScroll + cols) cur->HScroll = cur->CursorColumn - cols;
    TextView* view = ViewOf(cur);
    if (!view) return;
    // Redrawing from the changed line on is enough only if the view did not scroll and is not in
    // hex mode.
    if (cur->TopLine != oldTop || cur->HScroll != oldHScroll || cur->Hexedit) {
        Windows().RepaintView(view, 1);
    } else {
        // Lines vanish when an insertion is undone or a deletion redone; the delta is then
        // positive, otherwise negative.
        bool removedLines = (r.type == kUndoInsertion) == undo;
        Windows().RedrawAfterLineChange(view, r.line, r.offset, removedLines ? r.lineFeeds : -r.lineFeeds);
    }
}

// A group's changes can lie anywhere in the text, so the whole view is repainted once at the end,
// not after each record.
void FinishGroup(EditCursor* cur) {
    ClearBlock(cur);
    OffsetToColumn(cur, !cur->Hexedit);
    ScrollToCursor(cur, 0, 0, 0);
    if (TextView* view = ViewOf(cur)) Windows().RepaintView(view, 1);
}

void ReportFill(EditBuffer* buf, bool afterUndo) {
    const LONG M = UndoLimit();
    LONG freeBytes = FreeSpace(buf, M);
    // An undo usually makes room again, and recording may then report success once more.
    if (freeBytes != 0) buf->UndoFull = 0;
    buf->UndoUsed = M - freeBytes;
    MainWindow* main = MainOfBuffer(buf);
    bool empty = afterUndo ? buf->UndoHead == buf->UndoTail : buf->UndoUsed == 0;
    if (empty) {
        Windows().StatusMessage(main, "Undo buffer empty", 0, 2, 1, 0);
    } else {
        char text[64];
        // The share is rounded down and 1 added, which makes "<" true: 32768 of 65536 bytes shows
        // as "< 51%".
        std::snprintf(text, sizeof text, "Undo buffer used:  < %d%%",
                      static_cast<int>(static_cast<long long>(buf->UndoUsed) * 100 / M + 1));
        Windows().StatusMessage(main, text, 0, 2, 1, 0);
    }
    Windows().UpdateStatusFields(main);
}

} // namespace

BOOL UndoStep(EditBuffer* buf) {
    EditCursor* cur = CursorOfBuffer(buf);
    if (!buf || !cur || BufferOf(cur) != buf || !CanUndo(buf)) return 0;
    LONG oldTop = cur->TopLine, oldHScroll = cur->HScroll;
    MainWindow* main = MainOfBuffer(buf);
    bool grouped = false;
    bool done = false;
    UndoRecord single;
    bool haveSingle = false;
    LONG lastNext = UndoRecordAt(buf, buf->UndoLast).next;
    // Kept so that a single record that fails to apply remains the next one to undo.
    LONG start = buf->UndoHead;
    // Right after a recording, head stands at free space behind the newest record, where no header
    // can be read, so the first step goes through UndoLast. Later steps follow `previous` from the
    // record undone last.
    if (buf->UndoHead == lastNext) {
        buf->UndoHead = buf->UndoLast;
        if (main && HasToolbar(main)) Windows().RefreshToolButtons(main);
    } else {
        buf->UndoHead = UndoRecordAt(buf, buf->UndoHead).previous;
    }
    while (!done) {
        UndoRecord r = UndoRecordAt(buf, buf->UndoHead);
        if (!r.IsMarker()) {
            if (!ApplyRecord(cur, buf, buf->UndoHead, r, true)) {
                buf->UndoHead = start;
                return 0;
            }
            single = r;
            haveSingle = true;
            break;
        }
        // A group: its closing marker is at head.
        LONG depth = r.depth;
        LONG opening = r.previous;
        // The oldest record names itself as its predecessor and would look like its own partner.
        if (buf->UndoHead != buf->UndoTail) {
            UndoRecord p = UndoRecordAt(buf, opening);
            if (p.IsMarker() && p.depth == depth) {
                // An empty group: pass both markers and go on before them.
                if (opening == buf->UndoTail) {
                    buf->UndoHead = buf->UndoTail;
                    // Nothing lies before this empty group, so the step ends without touching the
                    // text.
                    break;
                }
                buf->UndoHead = p.previous;
                continue;
            }
        }
        grouped = true;
        // Goes back to the opening marker of the same depth, passing markers of nested groups.
        // With markers at 0 and 92 and data at 28 and 61, head goes 92, 61, 28, 0 and rests on the
        // opening marker. The test against tail ends the walk if that marker was dropped from the
        // full ring.
        while (buf->UndoHead != buf->UndoTail) {
            buf->UndoHead = UndoRecordAt(buf, buf->UndoHead).previous;
            UndoRecord g = UndoRecordAt(buf, buf->UndoHead);
            if (g.IsMarker()) {
                if (g.depth == depth) break;
                continue;
            }
            if (!ApplyRecord(cur, buf, buf->UndoHead, g, true)) break;
        }
        done = true;
    }
    if (grouped) FinishGroup(cur);
    else if (haveSingle) FinishSingle(cur, single, true, oldTop, oldHScroll);
    // All changes are taken back and none was lost or left unrecorded, so the text matches the
    // file again.
    if (buf->UndoHead == buf->UndoTail && !buf->NotUndoable && !buf->UndoLost) buf->Modified = 0;
    ReportFill(buf, true);
    return 1;
}

BOOL RedoStep(EditBuffer* buf) {
    EditCursor* cur = CursorOfBuffer(buf);
    if (!buf || !cur || BufferOf(cur) != buf || !buf->UndoBuffer) return 1;
    // Redo leaves the records as they are, so this end stays valid through the whole step.
    LONG end = UndoRecordAt(buf, buf->UndoLast).next;
    if (buf->UndoHead == end) return 1;
    LONG oldTop = cur->TopLine, oldHScroll = cur->HScroll;
    bool grouped = false;
    UndoRecord single;
    bool haveSingle = false;
    while (buf->UndoHead != end) {
        UndoRecord r = UndoRecordAt(buf, buf->UndoHead);
        if (!r.IsMarker()) {
            if (!ApplyRecord(cur, buf, buf->UndoHead, r, false)) return 1;
            single = r;
            haveSingle = true;
            // Moves on only after the record was applied; a failure above leaves it as the next to
            // redo.
            buf->UndoHead = r.next;
            break;
        }
        LONG depth = r.depth;
        // At the end of the records there is no header to read, so the partner is looked up only
        // before it.
        if (r.next != end) {
            UndoRecord n = UndoRecordAt(buf, r.next);
            if (n.IsMarker() && n.depth == depth) {
                buf->UndoHead = n.next;     // an empty group
                continue;
            }
        }
        grouped = true;
        buf->UndoHead = r.next;
        while (buf->UndoHead != end) {
            LONG pos = buf->UndoHead;
            UndoRecord g = UndoRecordAt(buf, pos);
            // Head moves first so that the closing marker is already passed when the loop breaks;
            // `pos` keeps the place the data is read from.
            buf->UndoHead = g.next;
            if (g.IsMarker()) {
                if (g.depth == depth) break;
                continue;
            }
            if (!ApplyRecord(cur, buf, pos, g, false)) break;
        }
        break;
    }
    if (grouped) FinishGroup(cur);
    else if (haveSingle) FinishSingle(cur, single, false, oldTop, oldHScroll);
    if (EditWindow* wnd = WindowOf(cur)) Windows().InvalidateEditWindow(wnd);
    ReportFill(buf, false);
    return 1;
}
