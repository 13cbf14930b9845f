// Copy, cut, delete, paste and move of the block, the line copies to the
// clipboard, marking the whole text and dropping the mark, and stripping
// line feeds and carriage returns. Column blocks go to ColumnBlocks.cpp.
#include "editor/engine/exec/BlockCommands.h"

#include <string>
#include "editor/engine/exec/BlockFiles.h"
#include "editor/engine/exec/ColumnText.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/UndoRing.h"

using namespace block;

namespace {

bool Draws(EditCursor* cur) {
    TextView* v = ViewOf(cur);
    return v && v->Drawing.load() != 0;
}

// Repaints the view the way EnableDrawing(view, 1) does, unless drawing is
// off (a macro replay or a worker repaints once at its end).
void ShowBlockChange(EditCursor* cur, LONG hide) {
    TextView* v = ViewOf(cur);
    if (!v) return;
    Windows().SetBlockShown(v, hide);
    if (Draws(cur)) Windows().EnableDrawing(v, 1);
}

// The copied or moved text at [at, at + length) is the block: its end is
// scrolled into view with CursorAfterBlock, and the cursor stands at its start.
void ShowMovedBlock(EditCursor* cur, LONG at, LONG length, const char* word) {
    SetStream(cur, at, at + length);
    if (quillpad::EditorSettings().CursorAfterBlock) {
        GoToOffset(cur, at + length, 0, 0);
        ScrollToCursor(cur, 0, 0, 0);
    }
    GoToOffset(cur, at, 0, 1);
    Repaint(cur);
    Hint(cur, word, "current buffer");
}

// Runs in one undo group so that the fill up to a cursor beyond the line end and the copy are
// undone together. When the copy fails, the fill is taken out again: before 20 and at 24 mean 4
// bytes deleted at 20.
BOOL CopyStreamToCursor(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    BeginUndoGroup(buf);
    LONG before = cur->CursorOffset;
    FillVirtualSpace(cur);
    LONG at = cur->CursorOffset;
    // The fill moved the block with the text behind the cursor.
    LONG from = Start(cur), to = Stop(cur), length = to - from;
    BOOL ok = CopyRange(cur, from, at, length);
    if (!ok && at > before) DeleteText(cur, before, at - before, cur->CursorLine, 0);
    EndUndoGroup(buf);
    if (!ok) return 0;
    ShowMovedBlock(cur, at, length, "Copied");
    return 1;
}

// With a text pointer the area passes to the caller, who then owns it; without one it is released
// here and the caller learns just the length. Text and length are left alone when the allocation
// fails.
BOOL CopyStreamToMemory(EditCursor* cur, LONG from, LONG to, char** text, LONG* length) {
    EditBuffer* buf = BufferOf(cur);
    char* area = static_cast<char*>(qp::Allocate(static_cast<size_t>(to - from) + 10));
    if (!area) {
        Windows().MessageBox(BoxKind::Error, "Copy block error", "Copy block memory allocation error.");
        return 0;
    }
    CopyTextOut(buf, from, to - from, area);
    if (text) *text = area;
    else qp::Release(area);
    if (length) *length = to - from;
    Hint(cur, "Copied", "buffer");
    return 1;
}

BOOL MoveStreamToCursor(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    LONG at = cur->CursorOffset;
    // A move into the block itself changes nothing.
    if (at >= Start(cur) && at <= Stop(cur)) return 0;
    BeginUndoGroup(buf);
    LONG before = at;
    FillVirtualSpace(cur);
    at = cur->CursorOffset;
    LONG from = Start(cur), to = Stop(cur), length = to - from;
    // The copy goes in first; the original goes only once it is there.
    if (!CopyRange(cur, from, at, length)) {
        if (at > before) DeleteText(cur, before, at - before, cur->CursorLine, 0);
        EndUndoGroup(buf);
        return 0;
    }
    // An insertion in front of the block pushes the original back by its length. Block 10 to 15,
    // cursor 4: the copy lies at 4 and the original is deleted at 15. With the cursor at 30 the
    // original stays at 10 and the copy ends up at 25.
    LONG gone = at < from ? from + length : from;
    DeleteText(cur, gone, length, LineOf(cur, gone), 0);
    EndUndoGroup(buf);
    ShowMovedBlock(cur, at < from ? at : at - length, length, "Cut");
    return 1;
}

}  // namespace

// Column blocks are passed on whole. For a stream block the target's bits are tested in a fixed
// order, clipboard, file, memory, and a target with none of them copies to the cursor; text and
// length are filled for memory alone.
BOOL CopyBlockTo(EditCursor* cur, LONG target, const char* fileName, char** text, LONG* length) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    if (ColumnMode(cur)) return CopyColumnBlock(cur, kColumnCopy, target, fileName, text, length);
    LONG from = Start(cur), to = Stop(cur);
    if (target & kToClipboard) {
        if (!PutBlockOnClipboard(cur, (target & kAppendToClipboard) != 0)) return 0;
        Hint(cur, ClipboardWord(target, false), "clipboard");
        RefreshClipboardView(cur);
        return 1;
    }
    if (target & kToFile) {
        BlockBytes bytes = [&](LONG at, LONG n, char* out) { CopyTextOut(buf, from + at, n, out); };
        if (!WriteBlockFile(cur, fileName, bytes, to - from)) return 0;
        Hint(cur, "Copied", "file");
        return 1;
    }
    if (target & kToMemory) return CopyStreamToMemory(cur, from, to, text, length);
    return CopyStreamToCursor(cur);
}

BOOL CutBlock(EditCursor* cur, LONG target) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    if (ColumnMode(cur)) return CopyColumnBlock(cur, kColumnCut, target);
    LONG from = Start(cur), to = Stop(cur);
    if (!(target & kToClipboard)) return MoveStreamToCursor(cur);
    // Delivered first: when the clipboard fails, the text stays.
    if (!PutBlockOnClipboard(cur, (target & kAppendToClipboard) != 0)) return 0;
    // The cursor goes to the start first so that CursorLine is the line of the deleted text, which
    // DeleteText is given. Afterwards both block ends are put on the cursor, as the old ones refer
    // to text that is gone.
    GoToOffset(cur, from, 0, 0);
    DeleteText(cur, from, to - from, cur->CursorLine, 0);
    GoToOffset(cur, from, 1, 1);
    cur->BlockBegin = cur->BlockEnd = CursorPoint(cur);
    Repaint(cur);
    Hint(cur, ClipboardWord(target, true), "clipboard");
    RefreshClipboardView(cur);
    return 1;
}

BOOL DeleteBlockText(EditCursor* cur, BOOL redraw) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    if (ColumnMode(cur)) {
        if (!CopyColumnBlock(cur, kColumnDelete, 0)) return 0;
        GoToOffset(cur, cur->CursorOffset, 0, 1);
        cur->BlockBegin = cur->BlockEnd = CursorPoint(cur);
        if (redraw) Repaint(cur);
        return 1;
    }
    LONG from = Start(cur), to = Stop(cur);
    LONG rows = RowsOf(cur);
    bool outside = cur->BlockBegin.line < cur->TopLine || cur->BlockEnd.line > cur->TopLine + rows - 1 ||
                   cur->BlockBegin.line > cur->BlockEnd.line;
    LONG first = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    GoToOffset(cur, from, 0, 0);
    DeleteText(cur, from, to - from, cur->CursorLine, 0);
    ClearBlock(cur);
    GoToOffset(cur, cur->CursorOffset, 0, 1);
    // Text that now fits the window is shown from its top; otherwise the old top could lie past
    // the end of what is left. The jump moves the lines on screen, hence the full repaint.
    if (buf->Lines <= rows && cur->TopLine != 1) {
        cur->TopLine = 1;
        cur->TopOffset = 0;
        outside = true;
    }
    if (redraw) {
        if (outside || cur->Hexedit) Repaint(cur);
        else RedrawBlockLines(cur, first, cur->TopLine + rows - 1);
    }
    cur->BlockBegin = cur->BlockEnd = CursorPoint(cur);
    return 1;
}

BOOL DeleteMarkedBlock(EditCursor* cur) {
    if (!HasBlock(cur) || Persistent(cur)) return 0;
    LONG begin = Start(cur);
    LONG first = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    LONG last = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
    GoToOffset(cur, begin, 0, 1);
    if (!DeleteBlockText(cur, 1)) return 0;
    RefreshToolbar(cur);
    GoToOffset(cur, std::min(begin, cur->CursorOffset), 0, 1);
    RedrawBlockLines(cur, first, last);
    return 1;
}

BOOL PasteBlock(EditCursor* cur, LONG source, const char* fileName, const char* text, LONG length) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    // These two own the bytes from the clipboard or a file; text is pointed into them below, so
    // they must live until the last use of text. Text from memory remains the caller's.
    ByteArea owned;
    std::string clip;
    if (source == kFromClipboard) {
        // The clipboard's text arrives as a copy of its own.
        try {
            if (!GetClipboardText(&clip)) return 0;
        } catch (const std::bad_alloc&) {
            Windows().MessageBox(BoxKind::Error, "Paste block error", "Paste block memory allocation error.");
            return 0;
        }
        text = clip.data();
        length = static_cast<LONG>(clip.size());
    } else if (source == kFromMemory) {
        if (!text || length <= 0) return 0;
    } else {
        if (!ReadBlockFile(cur, fileName, &owned)) return 0;
        text = owned.data();
        length = owned.size();
    }
    if (length <= 0) return 0;
    LONG width = 0, lineFeeds = 0;
    MeasureLines(text, length, &width, &lineFeeds);

    BeginUndoGroup(buf);
    if (!ColumnMode(cur)) {
        bool replace = source != kFromFile && HasBlock(cur) && !Persistent(cur);
        LONG before = cur->CursorOffset;
        FillVirtualSpace(cur);
        LONG at = cur->CursorOffset;
        LONG from = Start(cur), to = Stop(cur);
        // The new text goes in first, then the block it replaces goes: a
        // cursor inside the block pastes at its end, which becomes its start.
        LONG insertAt = replace && at >= from && at <= to ? to : at;
        if (!InsertText(cur, insertAt, text, length, LineOf(cur, insertAt), 0)) {
            if (at > before) DeleteText(cur, before, at - before, cur->CursorLine, 0);
            EndUndoGroup(buf);
            return 0;
        }
        LONG pasted = insertAt;
        if (replace) {
            // Block 10 to 14 and cursor 12: three bytes go in at 14, the block is deleted at 10
            // and the pasted text starts at 14 - 4 = 10. With the cursor at 5 the block has moved
            // to 13 and is deleted there, while the paste stays at 5.
            if (insertAt >= to) {
                DeleteText(cur, from, to - from, LineOf(cur, from), 0);
                pasted = insertAt - (to - from);
            } else {
                DeleteText(cur, from + length, to - from, LineOf(cur, from + length), 0);
            }
        }
        GoToOffset(cur, pasted, 0, 1);
        cur->BlockBegin = CursorPoint(cur);
        cur->BlockEnd = {cur->BlockBegin.column, cur->BlockBegin.line + lineFeeds, pasted + length};
        if (quillpad::EditorSettings().CursorAfterBlock && !buf->WordWrap) GoToOffset(cur, pasted + length, 1, 1);
    } else {
        ByteArea closed;
        LONG lines = lineFeeds;
        // The copy in closed takes the place of the given text: "ab", a line feed and "cd" are 5
        // bytes with one line feed and become 7 bytes and two lines.
        if (text[length - 1] != '\n') {
            // A last line without its line end still counts as a line.
            if (!closed.Append(text, length) || !closed.Append("\r\n", 2)) {
                EndUndoGroup(buf);
                Windows().MessageBox(BoxKind::Error, "Paste block error", "Paste block memory allocation error.");
                return 0;
            }
            text = closed.data();
            length = closed.size();
            ++lines;
        }
        LONG slot = SavePosition(cur, 10);
        if (!InsertColumnText(cur, text, length, lines, width, 1, slot)) {
            // The group has to be closed before UndoStep so that the step finds it complete, with
            // whatever was put in before the failure.
            EndUndoGroup(buf);
            UndoStep(buf);
            Repaint(cur);
            return 0;
        }
    }
    // Reflowing can change line ends and so offsets, which is why the cursor is set from BlockEnd
    // afterwards and not from pasted + length; the stream branch leaves its own jump out under
    // WordWrap.
    if (buf->WordWrap) {
        qp::ReflowBlock(cur);
        if (quillpad::EditorSettings().CursorAfterBlock) GoToOffset(cur, cur->BlockEnd.offset, 1, 1);
    }
    EndUndoGroup(buf);
    Repaint(cur);
    return 1;
}

BOOL LineToClipboard(EditCursor* cur, LONG target, BOOL cut) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    OptionsOf(cur).ColumnBlocking = 0;
    // A marked block takes the place of the cursor's line. CutBlock or CopyBlockTo does the work
    // and its result is returned, though the repaint and the clearing of the mark happen after a
    // failure as well.
    if (HasBlock(cur)) {
        BOOL ok;
        if (cut) {
            ok = CutBlock(cur, target);
        } else {
            ok = CopyBlockTo(cur, target);
            UnmarkBlock(cur);
        }
        Repaint(cur);
        ClearBlock(cur);
        return ok;
    }
    // The line is taken with its line end, up to the start of the next. Where no later start is
    // found there is nothing to copy and the clipboard is left alone. With cut, the line is
    // deleted only once the clipboard has the text.
    LONG from = cur->LineStart;
    LONG to = NextLineStartFrom(cur, from);
    if (to <= from) return 0;
    ClipboardSource source = [&](char* out) { CopyTextOut(buf, from, to - from, out); };
    if (!PutTextOnClipboard(source, to - from, (target & kAppendToClipboard) != 0, 0)) return 0;
    MainWindow* main = MainOf(cur);
    EditWindow* wnd = WindowOf(cur);
    if (main && main->MainWnd < kCollectorSlot && !(wnd && wnd->NoHints))
        Windows().StatusHint(main, std::string(ClipboardWord(target, cut)) + " line " + std::to_string(cur->CursorLine) +
                                       " to clipboard", 0);
    if (cut) DeleteCursorLine(cur);
    ClearBlock(cur);
    RefreshToolbar(cur);
    RefreshClipboardView(cur);
    return 1;
}

BOOL MoveLineBlock(EditCursor* cur, LONG command) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->Hexedit || !HasBlock(cur)) return 0;
    if (ColumnMode(cur) && cur->ColumnData) {
        // A lifted column block goes back at the block's place.
        Rect r = RectOf(cur);
        ToColumn(cur, r.firstLine, r.left);
        return PutColumnBlock(cur, static_cast<const char*>(cur->ColumnData), r.Lines(), r.left, r.Width(), 1, -1);
    }
    LONG from = Start(cur), to = Stop(cur), length = to - from;
    // The end with the smaller offset supplies the column, as a block marked backwards has its
    // start in BlockEnd.
    LONG beginColumn = std::min(cur->BlockBegin.offset, cur->BlockEnd.offset) == cur->BlockBegin.offset
                           ? cur->BlockBegin.column
                           : cur->BlockEnd.column;
    LONG beginLine = LineOf(cur, from), endLine = LineOf(cur, to);
    LONG targetLine = command == 862 ? endLine + 1 : beginLine - 1;
    if (targetLine < 1 || targetLine > buf->Lines) return 0;
    char* copy = ExtractRange(cur, from, length);
    if (!copy) return 0;
    BeginUndoGroup(buf);
    ToColumn(cur, targetLine, beginColumn);
    LONG before = cur->CursorOffset;
    FillVirtualSpace(cur);
    LONG at = cur->CursorOffset;
    LONG filled = at - before;
    // In first, out after: the block is never only in memory.
    BOOL ok = InsertText(cur, at, copy, length, cur->CursorLine, 0);
    FreeText(copy);
    if (!ok) {
        if (filled > 0) DeleteText(cur, before, filled, cur->CursorLine, 0);
        EndUndoGroup(buf);
        return 0;
    }
    LONG newFrom;
    // Moving down, the insertion lies behind the original, which is still at from; taking it out
    // pulls the copy back by length. Moving up, fill and copy both push the original: from 50,
    // length 10 and 3 filled bytes put it at 63.
    if (at > from) {
        DeleteText(cur, from, length, beginLine, 0);
        newFrom = at - length;
    } else {
        DeleteText(cur, from + length + filled, length, LineOf(cur, from + length + filled), 0);
        newFrom = at;
    }
    EndUndoGroup(buf);
    SetStream(cur, newFrom, newFrom + length);
    cur->BlockBegin.column = std::max<LONG>(1, beginColumn);
    GoToOffset(cur, newFrom, 0, 1);
    Repaint(cur);
    return 1;
}

// The cursor is moved about just to measure, and the saved position brings it back. A column block
// keeps the columns it has and is stretched over all lines; an unset column, below 1, becomes 1 at
// the beginning and the column of the text's end at the end.
BOOL MarkWholeText(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG slot = SavePosition(cur, 10);
    LONG beginColumn = cur->BlockBegin.column, endColumn = cur->BlockEnd.column;
    if (ColumnMode(cur)) {
        if (beginColumn < 1) beginColumn = 1;
        GoToLine(cur, buf->Lines, 0);
        if (endColumn < 1) {
            GoToOffset(cur, buf->TextLen, 0, 1);
            endColumn = cur->CursorColumn;
        }
        LONG endOffset = ToColumn(cur, buf->Lines, endColumn);
        LONG beginOffset = ToColumn(cur, 1, beginColumn);
        cur->BlockBegin = {beginColumn, 1, beginOffset};
        cur->BlockEnd = {endColumn, buf->Lines, endOffset};
    } else {
        if (endColumn < 1) {
            GoToOffset(cur, buf->TextLen, 0, 1);
            endColumn = cur->CursorColumn;
        }
        cur->BlockBegin = {1, 1, 0};
        cur->BlockEnd = {endColumn, buf->Lines, buf->TextLen};
    }
    RestorePosition(cur, slot, 1);
    ShowBlockChange(cur, 0);
    return 1;
}

BOOL UnmarkBlock(EditCursor* cur) {
    if (!HasBlock(cur) || Persistent(cur)) return 0;
    cur->BlockBegin = cur->BlockEnd = CursorPoint(cur);
    ShowBlockChange(cur, 1);
    Finds().SelectionFinds = 0;
    Finds().LastSearchKind = 0;
    return 1;
}

BOOL StripLineFeeds(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG p = Start(cur), stop = Stop(cur);
    LONG line = LineOf(cur, p);
    BeginUndoGroup(buf);
    while (p < stop) {
        BYTE c = BufferCharAt(buf, p);
        // A CR ends the whole pass, not just this step: in "a LF b CR LF c" the first LF goes and
        // the rest stays. Up to there every LF is deleted, so the line number never advances.
        if (c == '\r') break;
        if (c == '\n') {
            // p stays, since the next byte has moved into its place, and stop shrinks with the
            // text.
            DeleteText(cur, p, 1, line, 0);
            --stop;
        } else {
            ++p;
        }
    }
    EndUndoGroup(buf);
    Repaint(cur);
    return 1;
}

BOOL StripCarriageReturns(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG p = Start(cur), stop = Stop(cur);
    LONG line = LineOf(cur, p);
    BeginUndoGroup(buf);
    while (p < stop) {
        BYTE c = BufferCharAt(buf, p);
        // A CR goes only directly before an LF; a lone one stays. The LF is looked for up to the
        // end of the text, not of the block, so a block that ends between the two still loses its
        // CR.
        if (c == '\r' && p + 1 < buf->TextLen && BufferCharAt(buf, p + 1) == '\n') {
            // After the deletion p is on the LF, which the next round, if still inside the block,
            // counts as a line and steps over.
            DeleteText(cur, p, 1, line, 0);
            --stop;
            continue;
        }
        if (c == '\n') ++line;
        ++p;
    }
    EndUndoGroup(buf);
    Repaint(cur);
    return 1;
}
