// The editing keys: typing, line break with indentation, the deleting keys
// and the word moves.
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

namespace {

// Carries out the editing keys at a window's cursor. The key functions resolve the cursor's buffer
// first and return 0 without one, change the text through the insert and delete operations, then
// bring the cursor's offset, line and column back into step and repaint the rows concerned. With
// word wrap on, typing and deleting also reflow the paragraph before the repaint. The column may
// stand beyond the text of its line while the offset cannot, so several keys compare the stored
// column with the one OffsetToColumn derives.
bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }

// Returns a copy, so a key works with the switches as they stood when it began. For a non-const
// cursor this overload wins over the one in EngineContext.h.
EditOptions OptionsOf(EditCursor* cur) {
    EditWindow* w = WindowOf(cur);
    return OptionsOf(w);
}

bool Drawing(EditCursor* cur) {
    TextView* v = ViewOf(cur);
    return v && v->Drawing;
}

void RedrawRows(EditCursor* cur, LONG first, LONG last) {
    if (!Drawing(cur)) return;
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, first, last);
}

void Repaint(EditCursor* cur) {
    if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
}

// The reflow is an installable hook; without one this does nothing and returns 0.
LONG RunReflow(EditCursor* cur) {
    return Reflow().ReflowParagraph ? Reflow().ReflowParagraph(cur, 1, 0) : 0;
}

} // namespace

// Passes the rest of the current word, then the delimiters behind it. With blanks as delimiters,
// "ab  cd" from offset 1 stops the first loop at 2 and the second at 4.
BOOL MoveWordRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    // A move that changes only the column counts as no progress, so the step goes on to the next
    // line. False means stuck and must end the loops, which would otherwise spin on one offset.
    auto step = [&]() -> bool {
        LONG before = cur->CursorOffset, line = cur->CursorLine;
        MoveCursorRight(cur);
        if (cur->CursorOffset != before || cur->CursorLine != line) return true;
        MoveCursorDown(cur, 1);
        MoveHome(cur);
        return cur->CursorOffset != before || cur->CursorLine != line;
    };
    while (cur->CursorOffset < buf->TextLen && !IsWordDelimiter(BufferCharAt(buf, cur->CursorOffset)))
        if (!step()) break;
    while (cur->CursorOffset < buf->TextLen && IsWordDelimiter(BufferCharAt(buf, cur->CursorOffset)))
        if (!step()) break;
    OffsetToColumn(cur, 0);
    return 1;
}

// Steps left until a delimiter follows at least one word character, then goes one right onto the
// word. With blanks as delimiters, "ab cd" from offset 5 passes 4 and 3, breaks at 2 and ends at
// 3. A word at offset 0 has no delimiter before it, so the step right is skipped.
BOOL MoveWordLeft(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    auto step = [&]() -> bool {
        LONG before = cur->CursorOffset;
        if (before == 0) return false;
        LONG line = cur->CursorLine;
        MoveCursorLeft(cur);
        if (cur->CursorOffset != before || cur->CursorLine != line) return true;
        MoveCursorUp(cur, 1);
        MoveToLineEndIfNeeded(cur);
        return cur->CursorOffset != before || cur->CursorLine != line;
    };
    bool metWord = false, moved = false;
    while (step()) {
        moved = true;
        bool delimiter = IsWordDelimiter(BufferCharAt(buf, cur->CursorOffset));
        if (!delimiter) metWord = true;
        else if (metWord) break;
    }
    if (moved && metWord && IsWordDelimiter(BufferCharAt(buf, cur->CursorOffset))) MoveCursorRight(cur);
    OffsetToColumn(cur, 0);
    return 1;
}

BOOL InsertLineBreak(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    EditOptions opt = OptionsOf(cur);
    // An empty line has no blanks to measure, so the cursor's own column becomes the indent; 0
    // means it is still to be measured.
    LONG indent = IsLineEnd(cur, cur->LineStart) ? cur->CursorColumn : 0;
    // The break and the indentation share one undo group, which both exits must close.
    BeginUndoGroup(buf);
    if (!InsertLineEnd(cur, cur->CursorOffset, cur->CursorLine, 0)) {
        // Out of memory (after a message box): the cursor stays on its line.
        EndUndoGroup(buf);
        return 0;
    }
    MoveToLineStartIfNeeded(cur);
    LONG oldLine = cur->CursorLine;
    if (opt.AutoIndent) {
        // The break is already in the text, so this walk over the old line's blanks cannot pass
        // it. For "    foo" it stops at offset 4, column 5, and the new line is filled to column
        // 5.
        while (cur->CursorOffset < buf->TextLen && IsBlank(BufferCharAt(buf, cur->CursorOffset))) {
            LONG before = cur->CursorOffset;
            MoveCursorRight(cur);
            if (cur->CursorOffset == before) break;
        }
        if (indent == 0) indent = cur->CursorColumn;
    } else {
        indent = 1;
    }
    NextLine(cur);
    MoveToLineStart(cur);
    FillToColumn(cur, indent, Settings().FillWithTabs);
    EndUndoGroup(buf);
    LONG rows = RowsOf(cur);
    if (cur->CursorLine == cur->TopLine + rows) ScrollLines(cur, 1, 1);
    // The last argument counts removed lines; one line added is therefore -1.
    if (Drawing(cur))
        if (TextView* v = ViewOf(cur)) Windows().RedrawAfterLineChange(v, oldLine, cur->LineStart, -1);
    Windows().UpdateStatusFields(MainOf(cur));
    return 1;
}

BOOL DeleteChar(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG off = cur->CursorOffset;
    bool crlf = BufferCharAt(buf, off) == '\r' && BufferCharAt(buf, off + 1) == '\n';
    bool lineEnd = crlf || BufferCharAt(buf, off) == '\n';
    DeleteText(cur, off, crlf ? 2 : 1, cur->CursorLine, 0);
    bool reflowed = false;
    if (!cur->Hexedit && buf->WordWrap && !buf->ReadOnly && Reflow().ReflowParagraph) {
        // The reflow may move the cursor, so its place goes on the position stack; the restore
        // uses the slot that SavePosition returned.
        LONG slot = SavePosition(cur, 10);
        RunReflow(cur);
        RestorePosition(cur, slot, 0);
        OffsetToColumn(cur, 1);
        reflowed = true;
    }
    if (Drawing(cur)) {
        if (reflowed) {
            RedrawRows(cur, std::max<LONG>(1, cur->CursorLine - 1), cur->TopLine + RowsOf(cur) + 2);
        } else if (TextView* v = ViewOf(cur)) {
            // Removing a line end pulls up the lines below, so more than the cursor's row must be
            // redrawn.
            if (lineEnd) Windows().RedrawAfterLineChange(v, cur->CursorLine, cur->CursorOffset, 1);
            else RedrawRows(cur, cur->CursorLine, cur->CursorLine);
        }
    }
    return 1;
}

BOOL DeleteLeft(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorOffset == 0) return 0;
    // At a line start the key joins two lines: the cursor first goes to the end of the previous
    // line, then the line end there is deleted. A read-only buffer gets the move alone.
    if (cur->CursorOffset == cur->LineStart && cur->CursorColumn == 1) {
        PrevLine(cur);
        if (cur->CursorLine < cur->TopLine) ScrollLines(cur, -1, 1);
        MoveToLineEnd(cur);
        if (!buf->ReadOnly) {
            if (IsLineEnd(cur, cur->CursorOffset)) DeleteLineEnd(cur, cur->CursorOffset, cur->CursorLine);
            if (buf->WordWrap) RunReflow(cur);
            Repaint(cur);
        }
        return 1;
    }
    if (!ColumnLeft(cur)) {
        // The cursor stood on its line start in a later column: step back a byte.
        --cur->CursorOffset;
        OffsetToColumn(cur, 0);
    }
    if (buf->ReadOnly) return 1;
    cur->AfterBackspace = 1;
    // When the step left falls inside a tab, this mode puts the offset on the tab, so DeleteChar
    // removes the whole tab.
    ColumnToOffset(cur, kKeepBefore);
    // A cursor in virtual space only moves; there is nothing to delete.
    LONG col = cur->CursorColumn;
    // The column derived from the offset is smaller than the stored one only beyond the text. In
    // "abc", going from column 8 to 7 derives 4, so nothing is deleted; going from 4 to 3 derives
    // 3, and the "c" goes.
    OffsetToColumn(cur, 0);
    bool inVirtualSpace = cur->CursorColumn < col;
    cur->CursorColumn = col;
    if (!inVirtualSpace) DeleteChar(cur);
    cur->AfterBackspace = 1;
    RedrawRows(cur, cur->CursorLine, cur->CursorLine + 1);
    return 1;
}

BOOL TypeText(EditCursor* cur, const char* text, LONG length, BOOL stay) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (length <= 0) return 1;
    EditOptions opt = OptionsOf(cur);
    LONG wanted = cur->CursorColumn;
    OffsetToColumn(cur, 0);
    LONG actual = cur->CursorColumn;
    cur->CursorColumn = wanted;
    bool group = false;
    // Filling the gap up to the cursor, or deleting the overwritten bytes, is grouped with the
    // insertion so that they undo together.
    if (actual != wanted || !opt.InsertMode) {
        BeginUndoGroup(buf);
        group = true;
        FillVirtualSpace(cur);
    }
    // At a line end overwriting deletes nothing; otherwise the next line would be joined to this
    // one.
    if (!opt.InsertMode && !IsLineEnd(cur, cur->CursorOffset))
        DeleteText(cur, cur->CursorOffset, length, cur->CursorLine, 0);
    cur->FirstWordSplit = 0;
    if (length == 1 && text[0] == ' ' && cur->CursorColumn > 1) {
        BYTE at = BufferCharAt(buf, cur->CursorOffset);
        BYTE before = cur->CursorOffset > 0 ? BufferCharAt(buf, cur->CursorOffset - 1) : 0;
        if (at != '\n' && at != '\r' && at != ' ' && before != ' ') {
            // The flag is set only if no blank lies between the line's first non-blank and the
            // cursor. In "  hello" at offset 4 the scan covers "he" and sets it; in "go home" at
            // offset 5 it meets the blank at 2 and does not.
            LONG p = cur->LineStart;
            while (p < cur->CursorOffset && IsBlank(BufferCharAt(buf, p))) ++p;
            bool wordBreak = false;
            for (LONG q = p; q < cur->CursorOffset && !wordBreak; ++q) wordBreak = IsBlank(BufferCharAt(buf, q));
            if (!wordBreak) cur->FirstWordSplit = 1;
        }
    }
    if (!InsertText(cur, cur->CursorOffset, text, length, cur->CursorLine, 0)) {
        if (group) EndUndoGroup(buf);
        return 0;
    }
    if (group) EndUndoGroup(buf);
    if (!stay) {
        cur->CursorOffset += length;
        cur->CursorLine += CountLineFeeds(text, length);
        // LineStart still holds unless a line feed was inserted.
        if (CountLineFeeds(text, length) > 0) FindLineStart(cur);
        OffsetToColumn(cur, 0);
    }
    bool reflowed = false;
    if (buf->WordWrap && !buf->ReadOnly && Reflow().ReflowParagraph) {
        // A block whose begin lies one past its end becomes empty: 8 and 7 turn into 7 and 7.
        // HasBlock is then false and the ordinary reflow runs.
        if (cur->BlockBegin.offset == cur->BlockEnd.offset + 1) cur->BlockBegin = cur->BlockEnd;
        LONG keep = cur->CursorOffset;
        if (opt.PersistentBlocking && HasBlock(cur) &&
            cur->CursorOffset >= std::min(cur->BlockBegin.offset, cur->BlockEnd.offset) &&
            cur->CursorOffset <= std::max(cur->BlockBegin.offset, cur->BlockEnd.offset) &&
            Reflow().ReflowColumnParagraph) {
            Reflow().ReflowColumnParagraph(cur, 1, 0);
        } else {
            // The split-off start of the first word may fit on the line above, so the reflow
            // begins there, unless that line is empty and thus no part of the paragraph.
            if (cur->FirstWordSplit && PrevLine(cur)) {
                if (IsLineEnd(cur, cur->LineStart)) NextLine(cur);
            }
            RunReflow(cur);
            // The reflow may have started a line higher, so the cursor is taken back to its
            // offset.
            if (cur->FirstWordSplit) GoToOffset(cur, keep, 0, 1);
        }
        reflowed = true;
    }
    if (Drawing(cur)) {
        if (reflowed) RedrawRows(cur, std::max<LONG>(1, cur->CursorLine - 1), cur->TopLine + RowsOf(cur));
        else RedrawRows(cur, cur->CursorLine, cur->CursorLine);
    }
    return 1;
}

BOOL DeleteWordRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->CursorOffset >= buf->TextLen) return 0;
    LONG start = cur->CursorOffset, line = cur->CursorLine, topLine = cur->TopLine;
    BYTE first = BufferCharAt(buf, start);
    bool word = !IsWordDelimiter(first);
    LONG end = start;
    bool lineEnd = first == '\n' || (first == '\r' && BufferCharAt(buf, start + 1) == '\n');
    // A line end goes as one, never half of a CR LF.
    if (lineEnd) end = start + (first == '\r' ? 2 : 1);
    // A word goes up to the next delimiter, but delimiters go only as a run of the same byte: from
    // offset 1 of "a,,;b" both commas are deleted and the semicolon stays.
    while (!lineEnd && end < buf->TextLen) {
        BYTE c = BufferCharAt(buf, end);
        if (word ? IsWordDelimiter(c) : c != first) break;
        ++end;
    }
    if (end == start) return 0;
    // Must be counted before the deletion, while the bytes are still there.
    LONG removedLines = ScanCountLineFeeds(buf, start, end);
    DeleteText(cur, start, end - start, line, 0);
    cur->CursorOffset = start;
    LONG rows = RowsOf(cur);
    if (TextView* v = ViewOf(cur)) {
        if (line < topLine || line + removedLines > topLine + rows - 1)
            RedrawRows(cur, cur->CursorLine, cur->CursorLine);
        else
            Windows().RedrawAfterLineChange(v, line, start, removedLines);
    }
    OffsetToColumn(cur, 1);
    return 1;
}

BOOL DeleteToLineEnd(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (cur->CursorColumn == 1) return DeleteCursorLine(cur);
    LONG end = ScanToLineFeed(buf, cur->LineStart);
    // The carriage return is spared only when a line feed follows it; as the last byte of the text
    // it is deleted like any other.
    if (end > cur->LineStart && end < buf->TextLen && BufferCharAt(buf, end - 1) == '\r') --end;
    // In virtual space the cursor already stands beyond the line end.
    LONG col = cur->CursorColumn;
    OffsetToColumn(cur, 0);
    bool virtualSpace = cur->CursorColumn < col;
    cur->CursorColumn = col;
    if (virtualSpace || cur->CursorOffset >= end) return 0;
    DeleteText(cur, cur->CursorOffset, end - cur->CursorOffset, cur->CursorLine, 0);
    RedrawRows(cur, cur->CursorLine, cur->CursorLine);
    OffsetToColumn(cur, 1);
    return 1;
}

BOOL DeleteCursorLine(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG start = cur->LineStart, line = cur->CursorLine;
    LONG next = ScanPastLineFeed(buf, start);
    // A negative result means that no line feed follows, so the last line is deleted up to the
    // text end; if it is empty, 0 is returned.
    LONG end = next < 0 ? buf->TextLen : next;
    if (end <= start) return 0;
    cur->CursorOffset = start;
    DeleteText(cur, start, end - start, line, 0);
    GoToOffset(cur, start, 0, 0);
    if (cur->CursorLine < line) {
        Repaint(cur);
    } else if (TextView* v = ViewOf(cur)) {
        // Without a line feed deleted, the line count is unchanged and 0 lines are reported as
        // removed.
        Windows().RedrawAfterLineChange(v, line, start, next < 0 ? 0 : 1);
    }
    OffsetToColumn(cur, 1);
    return 1;
}
