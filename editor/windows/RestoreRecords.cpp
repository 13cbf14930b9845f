// The restore records and the history lists. Records move as whole
// records: a name never parts from the state stored with it.
#include "editor/windows/RestoreRecords.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "os2.h"

using quillpad::Settings;

namespace {

// The cursor state as a record keeps it; the first value is the offset.
enum CursorValue { kOffset, kLineStart, kLine, kColumn, kTopOffset, kTopLine, kHScroll };

// The bound is the size of the name field, so the comparison cannot run past a record whose name
// fills it. Two empty names match, so a caller that must not match free entries tests for that
// itself.
bool SameName(const char* a, const char* b) { return strncasecmp(a, b, sizeof EditOptions::FileName) == 0; }

// A name the history takes: a drive path on C: to Z:.
bool HistoryDrivePath(const char* name) { return name[0] >= 'C' && name[0] <= 'Z' && name[1] == ':' && name[2] == '\\'; }

bool FileStillExists(const char* name) {
    FILESTATUS3 status{};
    return DosQueryPathInfo(name, FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           !(status.attrFile & FILE_DIRECTORY);
}

template <size_t N> void SetName(char (&to)[N], const char* name) { std::snprintf(to, N, "%s", name); }

// Record w takes the buffer's name and wrap state; other records of the
// name lose it, so that a file has one record.
EditOptions* NameRecord(LONG w, const EditBuffer* buf) {
    if (w < 0 || w >= kEditOptionsCount) return nullptr;
    EditOptions* table = EditOptionsTable();
    EditOptions& r = table[w];
    if (buf->FileName[0]) {
        // Only the name is emptied in the other records: record i also holds the switches of edit
        // window i, which must survive.
        for (LONG i = 0; i < kEditOptionsCount; ++i)
            if (i != w && SameName(table[i].FileName, buf->FileName)) table[i].FileName[0] = 0;
        SetName(r.FileName, buf->FileName);
    }
    r.WordWrap = buf->WordWrap;
    r.ViewWrap = buf->ViewWrap;
    r.RightMargin = buf->WrapColumn;
    return &r;
}

void CopyNamesToHistory(MainWindow* m) {
    const EditOptions* table = EditOptionsTable();
    for (LONG i = 0; i < kHistoryEntries; ++i) SetName(m->History.entries[i], table[i].FileName);
}

// Removes record i; the later records move up and the last becomes free.
void RemoveRecord(LONG i) {
    EditOptions* table = EditOptionsTable();
    // Runs upwards so that each record is read before it is overwritten: with 20 records and i =
    // 17, record 18 goes to 17 and 19 to 18, then 19 is reset.
    for (LONG j = i; j + 1 < kEditOptionsCount; ++j) table[j] = table[j + 1];
    table[kEditOptionsCount - 1] = EditOptions{};
}

// Moves record `from` to position `to` (to <= from); the records between
// move down one place.
void MoveRecordUp(LONG from, LONG to) {
    EditOptions* table = EditOptionsTable();
    // The copy is needed because the first step of the loop overwrites table[from]. For from 4 and
    // to 1, records 3, 2 and 1 go to 4, 3 and 2, and the copy lands in 1.
    const EditOptions moved = table[from];
    for (LONG j = from; j > to; --j) table[j] = table[j - 1];
    table[to] = moved;
}

void ResetSwitches(EditOptions& r) {
    r.WordWrap = 0;
    r.ViewWrap = 0;
    r.InsertMode = 1;
    r.AutoIndent = 1;
    r.RightMargin = Settings().RightMargin;
}

}  // namespace

LONG StoreRestoreRecord(MainWindow* m, LONG w, LONG b) {
    EditBuffer* buf = BufferAt(m, b);
    EditCursor* cur = m && w >= 0 && w < kEditWindowsPerMain ? m->EditCursors[w] : nullptr;
    EditOptions* r = buf ? NameRecord(w, buf) : nullptr;
    if (!r || !cur) return 1;
    std::memset(r->CursorState, 0, sizeof r->CursorState);
    r->CursorState[kOffset] = cur->CursorOffset;
    r->CursorState[kLineStart] = cur->LineStart;
    r->CursorState[kLine] = cur->CursorLine;
    r->CursorState[kColumn] = cur->CursorColumn;
    r->CursorState[kTopOffset] = cur->TopOffset;
    r->CursorState[kTopLine] = cur->TopLine;
    r->CursorState[kHScroll] = cur->HScroll;
    // Each point is stored as column, line, offset, which puts the offsets at indexes 2 and 5,
    // where ApplyRestoreRecord tests them; the order must stay the same in both.
    const LONG block[6] = {cur->BlockBegin.column, cur->BlockBegin.line, cur->BlockBegin.offset,
                           cur->BlockEnd.column,   cur->BlockEnd.line,   cur->BlockEnd.offset};
    std::memcpy(r->BlockState, block, sizeof block);
    return 1;
}

LONG StoreBufferOptions(MainWindow* m, LONG w, LONG b) {
    EditBuffer* buf = BufferAt(m, b);
    if (EditOptions* r = buf ? NameRecord(w, buf) : nullptr) {
        r->ColumnBlocking = 0;
        r->PersistentBlocking = 0;
        // The cursor of another text means nothing for the file.
        std::memset(r->CursorState, 0, sizeof r->CursorState);
        // Negative offsets fail the block test in ApplyRestoreRecord, so no block is restored,
        // while the zeroed cursor state sends the cursor to the start.
        for (LONG& v : r->BlockState) v = -1;
    }
    return 1;
}

LONG ApplyRestoreRecord(MainWindow* m, LONG w, LONG b) {
    EditBuffer* buf = BufferAt(m, b);
    if (!m || m->MainWnd >= kCollectorSlot || !buf || w < 0 || w >= kEditWindowsPerMain) return 1;
    EditCursor* cur = m->EditCursors[w];
    if (!cur) return 1;
    // The start of the text is the fallback position when no record matches or the stored offset
    // no longer fits.
    GoToOffset(cur, 0, 1, 1);
    EditOptions* table = EditOptionsTable();
    for (LONG i = 0; i < kEditOptionsCount; ++i) {
        EditOptions& r = table[i];
        if (r.FileName[0] && buf->FileName[0] &&
            std::strncmp(r.FileName, buf->FileName, sizeof r.FileName) == 0) {
            const LONG offset = r.CursorState[kOffset];
            if (offset >= 0 && offset <= buf->TextLen) {
                GoToOffset(cur, offset, 1, 1);
                const LONG* s = r.BlockState;
                // Only a real block inside the text comes back.
                const bool blockInside = s[2] >= 0 && s[2] <= buf->TextLen && s[5] >= 0 && s[5] <= buf->TextLen &&
                                         s[2] != s[5];
                // With TextLen 100, a block from 40 to 120 is dropped whole, not shortened, though
                // a cursor stored at 40 is still restored.
                if (blockInside) {
                    cur->BlockBegin = BlockPoint{s[0], s[1], s[2]};
                    cur->BlockEnd = BlockPoint{s[3], s[4], s[5]};
                }
            }
            // Edit window w works from record w, so the switches are copied there; the wrap modes
            // go to the buffer and reach record w when NameRecord next stores it.
            EditOptions& own = table[w];
            own.InsertMode = r.InsertMode;
            own.AutoIndent = r.AutoIndent;
            own.ColumnBlocking = r.ColumnBlocking;
            own.PersistentBlocking = r.PersistentBlocking;
            buf->WordWrap = r.WordWrap;
            buf->ViewWrap = r.ViewWrap;
            if (r.RightMargin > 0) buf->WrapColumn = r.RightMargin;
            if (EditWindow* wnd = EditWindowAt(m, w)) PositionCursor(wnd);
            return 1;
        }
        // Reached only while no record up to i matched. If w is 2 and the name is in record 5,
        // record 2 is reset here first and then gets record 5's switches.
        if (i == w) ResetSwitches(r);
    }
    return 1;
}

void RemoveHistoryName(MainWindow* m, const char* name) {
    if (!m || !name) return;
    for (auto& entry : m->History.entries)
        if (entry[0] && SameName(entry, name)) {
            entry[0] = 0;
            return;
        }
}

void ClearHistory(MainWindow* m, LONG slot) {
    MainWindow* w = MainWindowAt(slot);
    if (!w) w = m;
    if (w) std::memset(w->History.entries, 0, sizeof w->History.entries);
    // There is one record table for all main windows, so it is emptied whichever window was found,
    // even when none was.
    EditOptions* table = EditOptionsTable();
    for (LONG i = 0; i < kEditOptionsCount; ++i) table[i] = EditOptions{};
}

void CompactHistory(MainWindow* m, LONG slot) {
    MainWindow* w = MainWindowAt(slot);
    if (!w) w = m;
    EditOptions* table = EditOptionsTable();
    for (LONG i = 0; i < kEditOptionsCount;) {
        EditOptions& r = table[i];
        r.FileName[sizeof r.FileName - 1] = 0;
        bool drop = r.FileName[0] && !FileStillExists(r.FileName);
        for (LONG j = 0; !drop && r.FileName[0] && j < i; ++j) drop = SameName(table[j].FileName, r.FileName);
        if (drop) {
            RemoveRecord(i);
            // i stays, because the next record has just moved into this place. The loop still
            // ends: a removal brings in a free record at the end, and a record without a name is
            // not dropped.
            continue;
        }
        ++i;
    }
    if (w) CopyNamesToHistory(w);
}

void UpdateHistoryList(MainWindow* m, LONG slot, const std::vector<std::string>& started) {
    CompactHistory(m, slot);
    MainWindow* w = MainWindowAt(slot);
    if (!w) w = m;
    if (!w || slot < 0 || slot >= kEditorSlots || started.empty()) return;
    EditOptions* table = EditOptionsTable();
    LONG position = 0;
    for (size_t n = 0; n < started.size() && position < kEditOptionsCount; ++n) {
        const char* name = started[n].c_str();
        // A name that would not fit whole is skipped, as SetName would cut it to a different path.
        // Skipped names use up no position: of three files with the second skipped, the third goes
        // to position 1.
        if (!HistoryDrivePath(name) || started[n].size() >= sizeof EditOptions::FileName) continue;
        LONG at = -1;
        for (LONG k = 0; k < kEditOptionsCount && at < 0; ++k)
            if (SameName(table[k].FileName, name)) at = k;
        if (at < 0) {
            // A new record for the file, at the end of the list first.
            at = kEditOptionsCount - 1;
            table[at] = EditOptions{};
            ResetSwitches(table[at]);
            for (LONG& v : table[at].BlockState) v = -1;
            SetName(table[at].FileName, name);
        }
        // Files placed in earlier rounds lie below position and so are not shifted.
        if (at > position) MoveRecordUp(at, position);
        ++position;
    }
    CopyNamesToHistory(w);
}
