// Marking the lines that the recorded changes touched, and offering to copy
// them into the Collector.
#include <cstdio>
#include <vector>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

// Toggles line marks for the lines named in the undo ring. The walk first gathers the line numbers
// from the oldest record to the last, so the ring is done with before the cursor moves. If the
// cursor has marked lines, the recorded ones lose their marks; otherwise a modified buffer gets
// them marked. The cursor then lands on the first newly marked line, or back where it started, and
// the user may send the marked lines to the Collector.
BOOL MarkModifiedLines(EditBuffer* buf) {
    EditCursor* cur = CursorOfBuffer(buf);
    if (!buf || !cur || BufferOf(cur) != buf || !buf->UndoBuffer || buf->UndoHead == buf->UndoTail) return 0;
    LONG entry = cur->CursorOffset;
    // The records from tail to last, by their next links.
    std::vector<LONG> lines;
    for (LONG pos = buf->UndoTail;;) {
        UndoRecord r = UndoRecordAt(buf, pos);
        if (!r.IsMarker()) lines.push_back(r.line);
        if (pos == buf->UndoLast) break;
        if (r.next == pos || lines.size() > 10000000) break;   // a broken chain ends the walk
        pos = r.next;
    }
    LONG firstMarked = 0, firstOffset = 0;
    // Marks left on lines without a record survive this branch, so the count can stay above zero
    // and the message then reports those.
    if (cur->MarkedCount != 0) {
        for (LONG line : lines) {
            if (line <= 0) continue;
            GoToLine(cur, line, 1);
            if (IsLineMarked(buf, line)) {
                SetLineMark(buf, line, false);
                --cur->MarkedCount;
            }
        }
        if (cur->MarkedCount < 0) cur->MarkedCount = 0;
    } else {
        if (!buf->Modified) return 0;
        LONG previous = -1;
        for (LONG line : lines) {
            if (line <= 0 || line == previous) continue;
            previous = line;
            GoToLine(cur, line, 1);
            if (!IsLineMarked(buf, line) && SetLineMark(buf, line, true)) {
                ++cur->MarkedCount;
                if (!firstMarked) {
                    firstMarked = line;
                    firstOffset = cur->CursorOffset;
                }
            }
        }
    }
    if (firstMarked) {
        GoToLine(cur, firstMarked, 0);
        ShowLine(cur, firstMarked, 0);
        GoToOffset(cur, firstOffset, 0, 0);
        OffsetToColumn(cur, 1);
    } else {
        GoToOffset(cur, entry, 1, 1);
        ShowLine(cur, cur->CursorLine, 0);
    }
    MainWindow* main = MainOfBuffer(buf);
    char text[64];
    if (cur->MarkedCount != 0)
        std::snprintf(text, sizeof text, "Marked %d modified lines.", static_cast<int>(cur->MarkedCount));
    else
        std::snprintf(text, sizeof text, "Deselected all marked lines.");
    Windows().StatusMessage(main, text, 0, 1, 1, 0);
    if (cur->MarkedCount != 0 &&
        Windows().MessageBox(BoxKind::Question, "Collector query", "Insert modified lines in the Collector?") ==
            kAnswerYes)
        Windows().PostFillCollector(main, cur->eWnd);
    return 1;
}
