// Marking lines, the saved copy of the marks and the Collector copies.
#include "editor/engine/LineMarks.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "editor/records/Main.h"

// The result is a reference, so assigning to it changes the active slot itself. While Main exists
// it refers into that object and must not be kept beyond its life.
LONG& ActiveMainSlot() {
    // The editor's active slot when the editor runs; a slot of its own for
    // the engine's tools and tests without one.
    static LONG slot = 0;
    Main* main = MainObject();
    return main ? main->AMwnd : slot;
}

// LineMarksSize counts bytes and an entry takes 4, so 4000 bytes hold entries 0 to 999.
LONG MarkEntries(const EditBuffer* buf) { return buf && buf->LineMarks ? buf->LineMarksSize / 4 : 0; }

// Lines count from 1. Entry 0 is refused because its value 0 would equal its index and read as
// marked.
bool IsLineMarked(const EditBuffer* buf, LONG line) {
    return line > 0 && line < MarkEntries(buf) && buf->LineMarks[line] == line;
}

bool SetLineMark(EditBuffer* buf, LONG line, bool marked) {
    if (line <= 0 || line >= MarkEntries(buf)) return false;
    buf->LineMarks[line] = marked ? line : 0;
    return true;
}

BOOL SaveLineMarks(EditBuffer* buf) {
    EditCursor* cur = CursorOfBuffer(buf);
    if (!cur || cur->MarkedCount == 0) return 0;
    // The spare entries leave room for lines added later. Allocate zeroes the area, so entries the
    // mark array does not reach read as unmarked.
    LONG entries = buf->Lines + 1000;
    LONG* copy = static_cast<LONG*>(qp::Allocate(static_cast<size_t>(entries) * 4));
    if (!copy) {
        Windows().MessageBox(BoxKind::Error, "Memory allocation error", "Line marking memory allocation error.");
        return 0;
    }
    // The buffer takes ownership here and an earlier saved copy is replaced, so the area must not
    // be released by hand.
    buf->SavedMarks.reset(copy);
    buf->SavedMarksSize = entries * 4;
    buf->MarksSaved = 1;
    if (!buf->LineMarks) return 0;
    // The smaller of the two sizes is copied, because the mark array may be shorter or longer than
    // the new copy.
    std::memcpy(copy, buf->LineMarks.get(), static_cast<size_t>(std::min(entries, MarkEntries(buf))) * 4);
    return 1;
}

BOOL ReselectAllMarkedLines(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->MarksSaved || !buf->SavedMarks || !buf->LineMarks) return 0;
    // Lines + 100 entries, as far as both arrays reach.
    LONG n = std::min({buf->Lines + 100, MarkEntries(buf), buf->SavedMarksSize / 4});
    // The count is rebuilt from the restored entries instead of being saved with them. Entries 0,
    // 0, 2, 3 give 2, as entry 0 is skipped and entry 1 does not hold its own number.
    LONG count = 0;
    for (LONG i = 0; i < n; ++i) {
        buf->LineMarks[i] = buf->SavedMarks[i];
        if (i > 0 && buf->LineMarks[i] == i) ++count;
    }
    cur->MarkedCount = count;
    if (TextView* v = ViewOf(cur)) Windows().RepaintEditWindow(v, cur->eWnd, 0);
    return 1;
}

// The two arrays are cleared independently, so a missing buffer on one side does not keep the
// other from being cleared.
BOOL ClearLineMarks(EditCursor* cur, LONG bufferIndex) {
    EditBuffer* buf = BufferAt(MainOf(cur), bufferIndex);
    if (buf && buf->LineMarks) std::memset(buf->LineMarks.get(), 0, static_cast<size_t>(MarkEntries(buf)) * 4);
    EditBuffer* coll = BufferAt(MainOfSlot(kCollectorSlot), bufferIndex);
    if (coll && coll->LineMarks) std::memset(coll->LineMarks.get(), 0, static_cast<size_t>(MarkEntries(coll)) * 4);
    EditWindow* w = WindowOf(cur);
    // A 0 here tells that there was no window to redraw; the marks are already cleared.
    if (!w) return 0;
    Windows().RedrawLines(w, cur->CursorLine, cur->CursorLine);
    return 1;
}

BOOL MarkLineAndRepaint(EditCursor* cur, LONG bufferIndex) {
    EditBuffer* buf = BufferAt(MainOf(cur), bufferIndex);
    if (buf && !IsLineMarked(buf, cur->CursorLine) && SetLineMark(buf, cur->CursorLine, true))
        cur->MarkedCount = 1;
    TextView* v = ViewOf(cur);
    // The result reports the repaint, not the marking: without a view it is 0 even when the line
    // was marked.
    return v ? Windows().RepaintEditWindow(v, cur->eWnd, 0) : 0;
}

void MarkCursorLine(EditCursor* cur, LONG bufferIndex) {
    EditBuffer* buf = BufferAt(MainOf(cur), bufferIndex);
    if (!buf) return;
    if (!IsLineMarked(buf, cur->CursorLine) && SetLineMark(buf, cur->CursorLine, true)) cur->MarkedCount = 1;
    // The mark must be set before this call, as the synchronisation also repaints the Collector
    // view.
    if (cur->mWnd == kCollectorSlot) SyncCollectorSelection(cur, bufferIndex);
}

// Follows a Collector line back to where it came from: the map gives the source line, which
// becomes the sole mark in the active window's buffer of the same index, and that window is then
// moved to it.
void SyncCollectorSelection(EditCursor* cur, LONG bufferIndex) {
    if (cur->mWnd != kCollectorSlot) return;
    EditBuffer* coll = BufferAt(MainOf(cur), bufferIndex);
    LONG active = ActiveMainSlot();
    // The active slot must lie below the Collector's, otherwise the Collector could be taken as
    // its own source.
    if (!coll || active < 0 || active >= kCollectorSlot) return;
    if (TextView* v = ViewOf(cur)) Windows().RepaintEditWindow(v, cur->eWnd, 0);
    LONG source = CollectorSourceLine(coll, cur->CursorLine);
    // Source 0 means the line has no map entry. The last Collector line is left out as well.
    if (source == 0 || cur->CursorLine >= coll->Lines) return;
    MainWindow* srcMain = MainOfSlot(active);
    EditBuffer* src = BufferAt(srcMain, bufferIndex);
    if (!src) return;
    // The first edit window showing this buffer is used, even when several show it.
    EditCursor* srcCur = nullptr;
    for (int i = 0; i < kEditWindowsPerMain && !srcCur; ++i)
        if (srcMain->EditCursors[i] && srcMain->EditCursors[i]->eBuf == bufferIndex) srcCur = srcMain->EditCursors[i];
    if (!srcCur) return;
    // Old marks go before the new one is set, or the source line would not stand alone.
    if (src->LineMarks) std::memset(src->LineMarks.get(), 0, static_cast<size_t>(MarkEntries(src)) * 4);
    srcCur->MarkedCount = 0;
    SetLineMark(src, source, true);
    srcCur->JumpLine = source;
    ShowLine(srcCur, source, 0);
}

// The passed buffer supplies just the edit window index; the map that grows belongs to the
// Collector buffer shown in that window. A count of 50 and 10 more give 1060 entries, or 4240
// bytes.
BOOL ReserveCollectorLines(EditBuffer* buf, LONG count, LONG more) {
    MainWindow* coll = MainOfSlot(kCollectorSlot);
    if (!buf || !coll || buf->eWnd < 0 || buf->eWnd >= kEditWindowsPerMain) return 0;
    EditCursor* c = coll->EditCursors[buf->eWnd];
    EditBuffer* target = c ? BufferOf(c) : nullptr;
    if (!target) return 0;
    LONG size = (count + more + 1000) * 4;
    if (!ResizeArea(target->CollectorMap, size, target->CollectorMapSize)) {
        Windows().MessageBox(BoxKind::Error, "Memory allocation error", "Line marking memory allocation error.");
        return 0;
    }
    // The size is stored after the resize has succeeded, because the bounds checks of the map
    // functions rely on it.
    target->CollectorMapSize = size;
    return 1;
}

LONG CollectorSourceLine(const EditBuffer* collectorBuf, LONG line) {
    if (!collectorBuf || !collectorBuf->CollectorMap || line < 0 || line >= collectorBuf->CollectorMapSize / 4)
        return 0;
    return collectorBuf->CollectorMap[line];
}

// The map does not grow here. ReserveCollectorLines must have made room first, or the entry is not
// recorded.
bool SetCollectorSourceLine(EditBuffer* collectorBuf, LONG line, LONG source) {
    if (!collectorBuf || !collectorBuf->CollectorMap || line < 0 || line >= collectorBuf->CollectorMapSize / 4)
        return false;
    collectorBuf->CollectorMap[line] = source;
    return true;
}

namespace {

EditCursor* CollectorCursor(LONG collectorEWnd) {
    MainWindow* coll = MainOfSlot(kCollectorSlot);
    if (!coll || collectorEWnd < 0 || collectorEWnd >= kEditWindowsPerMain) return nullptr;
    EditCursor* c = coll->EditCursors[collectorEWnd];
    return c && BufferOf(c) ? c : nullptr;
}

// Inserts the piece [from, to) of the source at the Collector cursor.
bool CopyPiece(EditBuffer* src, LONG from, LONG to, EditCursor* collCur) {
    // An empty piece counts as copied, so a cursor on an empty last line is no failure.
    LONG n = to - from;
    if (n <= 0) return true;
    char* piece = static_cast<char*>(qp::Allocate(static_cast<size_t>(n) + 1));
    if (!piece) return false;
    // The source text may be spread over several blocks while InsertText takes one run of bytes,
    // so the piece is gathered first. It is released whether or not the insert succeeds.
    CopyTextOut(src, from, n, piece);
    BOOL ok = InsertText(collCur, collCur->CursorOffset, piece, n, collCur->CursorLine, 0);
    qp::Release(piece);
    return ok;
}

} // namespace

BOOL CopyLineToCollector(EditCursor* cur, LONG collectorEWnd) {
    EditBuffer* src = BufferOf(cur);
    EditCursor* collCur = CollectorCursor(collectorEWnd);
    if (!src || !collCur) return 0;
    LONG end = ScanPastLineFeed(src, cur->LineStart);
    // A last line without a line feed is copied up to the text end.
    if (end < 0) end = src->TextLen;
    if (!CopyPiece(src, cur->LineStart, end, collCur)) return 0;
    NextLine(collCur);
    return 1;
}

// Both counters are read and written: they start at the caller's values and advance once per
// copied line. Starting at 12 and 3, three lines leave 15 and 6. If a piece fails, the earlier
// lines stay copied and marked and the counters stand at the failed line.
BOOL CopyBlockLinesToCollector(EditCursor* cur, LONG collectorEWnd, LONG bufferIndex, LONG* sourceLine,
                               LONG* mapLine) {
    EditBuffer* src = BufferOf(cur);
    EditCursor* collCur = CollectorCursor(collectorEWnd);
    if (!src || !collCur || !sourceLine || !mapLine) return 0;
    LONG begin = cur->BlockBegin.offset, end = cur->BlockEnd.offset;
    if (begin < 0 || end < 0 || begin == end) return 0;
    // The block may have been marked backwards, so its ends are put in order.
    if (begin > end) std::swap(begin, end);
    EditBuffer* coll = BufferOf(collCur);
    EditBuffer* marked = BufferAt(MainOfSlot(ActiveMainSlot()), bufferIndex);
    LONG pos = begin;
    while (pos < end && pos < src->TextLen) {
        // A piece runs through its line feed even past the block end: in "abc\ndef\n" a block from
        // 0 to 5 copies bytes 0 to 3 and then 4 to 7. The first piece starts at the block begin,
        // not at the line start.
        LONG next = ScanPastLineFeed(src, pos);
        if (next < 0) next = src->TextLen;
        if (!CopyPiece(src, pos, next, collCur)) return 0;
        // Mark and map entry follow the successful copy. Lines outside either array are skipped
        // without stopping the copy.
        if (marked) SetLineMark(marked, *sourceLine, true);
        SetCollectorSourceLine(coll, *mapLine, *sourceLine);
        NextLine(collCur);
        ++*sourceLine;
        ++*mapLine;
        pos = next;
    }
    NextLine(collCur);
    return 1;
}
