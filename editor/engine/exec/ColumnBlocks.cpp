// Column blocks: the rectangle's pieces as column block text, copied or
// cut to the clipboard, a file, memory or the cursor; lifted into the
// cursor's ColumnData and put back; inserted and deleted line by line.
#include <cstring>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/BlockFiles.h"
#include "editor/engine/exec/ColumnText.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/UndoRing.h"

namespace block {

// Walks down the rectangle with the cursor itself: each line is measured by moving to its left and
// right column, and NextLine then steps on. If the text ends first, pieces holds fewer entries
// than r.Lines(), so callers count pieces and not the rectangle's lines.
bool CollectColumn(EditCursor* cur, const Rect& r, std::vector<Piece>* pieces, ByteArea* text) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return false;
    const char* eol = LineEndOf(buf);
    LONG eolLength = static_cast<LONG>(std::strlen(eol));
    GoToLine(cur, r.firstLine, 0);
    try {
        // With the room for every line reserved here, the push_back below has no reason to
        // reallocate, so a shortage of memory for the list shows at this one spot.
        pieces->reserve(static_cast<size_t>(r.Lines()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (LONG line = r.firstLine; line <= r.lastLine; ++line) {
        if (cur->CursorLine != line) break;   // the text ended
        LONG a = ColumnOnLine(cur, r.left);
        LONG b = ColumnOnLine(cur, r.right);
        // Keeps the length from going negative, so a line that yields nothing between the two
        // columns gives an empty piece and still gets its line end in the text.
        if (b < a) b = a;
        pieces->push_back({a, b - a, line});
        char* out = text->Grow(b - a + eolLength);
        if (!out) return false;
        CopyTextOut(buf, a, b - a, out);
        std::memcpy(out + (b - a), eol, static_cast<size_t>(eolLength));
        if (!NextLine(cur)) break;
    }
    return true;
}

void DeletePieces(EditCursor* cur, const std::vector<Piece>& pieces) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->length > 0) DeleteText(cur, it->offset, it->length, it->line, 0);
}

// Text behind the last line feed counts as a line for the width but adds no feed: "ab\r\ncdef"
// gives width 4 and one feed. With length 0 both results are 0.
void MeasureLines(const char* text, LONG length, LONG* width, LONG* lineFeeds) {
    LONG widest = 0, feeds = 0;
    const char* p = text;
    const char* end = text + length;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        LONG w = static_cast<LONG>(stop - p);
        // The test for w > 0 comes first because an empty line has no byte of its own before the
        // feed. A CR without a line feed behind it counts towards the width.
        if (lf && w > 0 && lf[-1] == '\r') --w;
        widest = std::max(widest, w);
        if (!lf) break;
        ++feeds;
        p = lf + 1;
    }
    *width = widest;
    *lineFeeds = feeds;
}

}  // namespace block

using namespace block;

namespace {

// Appends line ends at the text end until `lastLine` exists.
bool EnsureLines(EditCursor* cur, LONG lastLine) {
    EditBuffer* buf = BufferOf(cur);
    const char* eol = LineEndOf(buf);
    LONG n = static_cast<LONG>(std::strlen(eol));
    // The loop relies on each inserted line end raising buf->Lines: with 3 lines and lastLine 5 it
    // runs twice. A failure leaves the line ends added so far in the text, for the caller's undo
    // group to take back.
    while (buf->Lines < lastLine)
        if (!InsertText(cur, buf->TextLen, eol, n, buf->Lines, 0)) return false;
    return true;
}

// The cursor to a column of a line, the line padded with blanks when it
// ends before the column.
LONG PadToColumn(EditCursor* cur, LONG line, LONG column) {
    ToColumn(cur, line, column);
    // The snap in ToColumn can change the cursor column, so the wanted one is set again before
    // FillVirtualSpace pads up to it.
    cur->CursorColumn = column;
    FillVirtualSpace(cur);
    return cur->CursorOffset;
}

}  // namespace

// Collects the rectangle once and uses that text for whichever target applies. When several target
// bits are set, clipboard wins over file and file over memory; with none of them the text goes to
// the cursor. A delete has no target at all. Every way out after SavePosition also restores that
// position.
BOOL CopyColumnBlock(EditCursor* cur, LONG operation, LONG target, const char* fileName, char** text,
                     LONG* length) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    Rect r = RectOf(cur);
    bool cut = operation == kColumnCut, erase = operation == kColumnDelete;
    bool toClipboard = !erase && (target & kToClipboard);
    bool toFile = !erase && !toClipboard && (target & kToFile);
    bool toMemory = !erase && !toClipboard && !toFile && (target & kToMemory);
    bool toCursor = !erase && !toClipboard && !toFile && !toMemory;
    LONG slot = SavePosition(cur, 10);

    std::vector<Piece> pieces;
    ByteArea area;
    if (!CollectColumn(cur, r, &pieces, &area)) {
        RestorePosition(cur, slot, 0);
        Windows().MessageBox(BoxKind::Error, "Copy block error", "Copy block memory allocation error.");
        return 0;
    }
    // Must match the length of LineEndOf, which CollectColumn put behind each piece.
    LONG eolLength = buf->LineEndIsCRLF ? 2 : 1;

    // Deliver first: a target that fails leaves the text as it was.
    const char* word = cut ? "Cut" : "Copied";
    const char* where = "current buffer";
    BOOL delivered = 1;
    if (toClipboard) {
        ClipboardSource source = [&](char* out) { std::memcpy(out, area.data(), static_cast<size_t>(area.size())); };
        delivered = PutTextOnClipboard(source, area.size(), (target & kAppendToClipboard) != 0, 1);
        word = ClipboardWord(target, cut);
        where = "clipboard";
    } else if (toFile) {
        // The file gets no line end after its last piece: two pieces of 4 bytes with CR LF make 12
        // bytes here, of which 10 are written.
        LONG n = std::max<LONG>(0, area.size() - eolLength);
        BlockBytes bytes = [&](LONG at, LONG count, char* out) {
            std::memcpy(out, area.data() + at, static_cast<size_t>(count));
        };
        delivered = WriteBlockFile(cur, fileName, bytes, n);
        where = "file";
    } else if (toMemory) {
        // The size is read before Release, which sets it to 0. After the hand-over the caller owns
        // the bytes; with a null text pointer they stay in the area and go with it.
        LONG n = area.size();
        if (text) *text = area.Release();
        if (length) *length = n;
        where = "buffer";
    }
    if (!delivered) {
        RestorePosition(cur, slot, 0);
        return 0;
    }

    // One undo group spans the deletion and the insertion, so a move within the text is undone in
    // one step. A plain copy to clipboard, file or memory opens no group.
    bool changes = cut || erase || toCursor;
    if (changes) BeginUndoGroup(buf);
    if (cut || erase) DeletePieces(cur, pieces);
    if (changes) {
        // The block's points describe text that may just have been deleted. InsertColumnText sets
        // new ones when the text goes to the cursor.
        ClearBlock(cur);
        RedrawBlockLines(cur, r.firstLine, r.lastLine);
    }
    BOOL ok = 1;
    if (toCursor) {
        RestorePosition(cur, slot, 0);
        // A cut on the cursor's own lines moved the text under it: the
        // column follows the text, not the screen.
        if (cut && cur->CursorLine >= r.firstLine && cur->CursorLine <= r.lastLine) OffsetToColumn(cur, 0);
        // The line count is that of the collected pieces. The slot is -1 because the cursor has
        // already been put back above.
        ok = InsertColumnText(cur, area.data(), area.size(), static_cast<LONG>(pieces.size()), r.Width(), 1, -1);
    } else {
        RestorePosition(cur, slot, 0);
    }
    // The group has to be closed before the failure branch below can take it back as one step.
    if (changes) EndUndoGroup(buf);
    if (!ok) {
        // The insertion ran out of memory: the group goes back as a whole.
        UndoStep(buf);
        Repaint(cur);
        return 0;
    }
    if (!erase) Hint(cur, word, where);
    if (toClipboard) RefreshClipboardView(cur);
    return 1;
}

// Puts one line of text at the cursor's column on each line, moving down. Each piece goes in at
// its own length; width only sets the right column of the new block. There is no undo group here:
// after a failure the lines already inserted remain, and CopyColumnBlock undoes its own group.
BOOL InsertColumnText(EditCursor* cur, const char* text, LONG length, LONG lines, LONG width, BOOL redraw,
                      LONG slot) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !text || lines <= 0) return 0;
    if (slot >= 0) RestorePosition(cur, slot, 0);
    LONG line = cur->CursorLine, column = cur->CursorColumn;
    if (!EnsureLines(cur, line + lines - 1)) return 0;
    LONG own = SavePosition(cur, 10);
    LONG p = 0;
    // The test p <= length lets an empty last piece through. For "ab\r\ncd" of length 6 the first
    // round inserts 2 bytes and sets p to 4, the second inserts "cd" and sets p to 7, which would
    // stop a third.
    for (LONG i = 0; i < lines && p <= length; ++i) {
        const char* lf = static_cast<const char*>(std::memchr(text + p, '\n', static_cast<size_t>(length - p)));
        LONG next = lf ? static_cast<LONG>(lf - text) : length;
        LONG end = next > p && text[next - 1] == '\r' ? next - 1 : next;
        LONG at = PadToColumn(cur, line + i, column);
        if (!InsertText(cur, at, text + p, end - p, cur->CursorLine, 0)) {
            DropPosition(cur);
            return 0;
        }
        if (i == 0) cur->BlockBegin = {cur->CursorColumn, cur->CursorLine, at};
        // Rewritten on every line, so after the loop it marks the last one. Its column comes from
        // the width while its offset comes from the bytes really inserted, and the two can differ
        // on a short piece.
        cur->BlockEnd = {cur->BlockBegin.column + width, cur->CursorLine, at + (end - p)};
        p = next + 1;
    }
    if (quillpad::EditorSettings().CursorAfterBlock) {
        DropPosition(cur);
        GoToOffset(cur, cur->BlockEnd.offset, 0, 0);
        // Set again from the block, since a short last piece can end left of the block's right
        // column.
        cur->CursorColumn = cur->BlockEnd.column;
        ColumnToOffset(cur, kSnapColumn);
        ScrollToCursor(cur, 0, 0, 0);
    } else {
        RestorePosition(cur, own, 0);
    }
    if (redraw) RedrawBlockLines(cur, cur->BlockBegin.line, cur->BlockEnd.line);
    return 1;
}

// Takes rows of exactly width bytes without line ends, so row i starts at i * width: with width 4
// the rows lie at 0, 4 and 8. The column is passed in, and the cursor returns to where it was even
// when an insertion fails.
BOOL PutColumnBlock(EditCursor* cur, const char* data, LONG lines, LONG column, LONG width, BOOL redraw, LONG slot) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !data || lines <= 0 || width < 0) return 0;
    if (slot >= 0) RestorePosition(cur, slot, 0);
    LONG line = cur->CursorLine;
    if (!EnsureLines(cur, line + lines - 1)) return 0;
    LONG own = SavePosition(cur, 10);
    BOOL ok = 1;
    for (LONG i = 0; i < lines && ok; ++i) {
        LONG at = PadToColumn(cur, line + i, column);
        ok = InsertText(cur, at, data + static_cast<size_t>(i) * static_cast<size_t>(width), width, cur->CursorLine, 0);
        if (i == 0) cur->BlockBegin = {cur->CursorColumn, cur->CursorLine, at};
        cur->BlockEnd = {column + width, cur->CursorLine, at + width};
    }
    RestorePosition(cur, own, 0);
    if (redraw) RedrawBlockLines(cur, line, line + lines - 1);
    return ok;
}

// Copies the block into ColumnData as rows of fixed width, the form PutColumnBlock reads. Only the
// first line and the left column come from the block; width and lines are the caller's. The text
// itself can change, since short lines are padded.
BOOL LiftColumnBlock(EditCursor* cur, LONG width, LONG lines) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur) || width < 0 || lines <= 0) return 0;
    LONG need = width * lines + 10;
    if (cur->ColumnDataSize < need) {
        // The new area is allocated before the old one is released, so a shortage of memory leaves
        // the earlier ColumnData whole. An area that is large enough is used again.
        void* fresh = qp::Allocate(static_cast<size_t>(need));
        if (!fresh) return 0;
        qp::Release(cur->ColumnData);
        cur->ColumnData = fresh;
        cur->ColumnDataSize = need;
    }
    cur->ColumnDataWidth = width;
    cur->ColumnDataLines = lines;
    char* out = static_cast<char*>(cur->ColumnData);
    Rect r = RectOf(cur);
    LONG slot = SavePosition(cur, 10);
    for (LONG i = 0; i < lines; ++i) {
        LONG at = PadToColumn(cur, r.firstLine + i, r.left);
        // Taken after PadToColumn, because padding can lengthen the line.
        LONG end = LineEndFrom(buf, cur->LineStart);
        // Clamped to the row, so a long line cannot run into the next row and a line that ends at
        // the left column gives 0.
        LONG have = std::clamp<LONG>(end - at, 0, width);
        CopyTextOut(buf, at, have, out + static_cast<size_t>(i) * static_cast<size_t>(width));
        if (have < width) {
            // The line ends inside the block: blanks take the missing bytes,
            // in the text and in the copy; the next click trims them.
            std::string blanks(static_cast<size_t>(width - have), ' ');
            InsertText(cur, at + have, blanks.data(), width - have, cur->CursorLine, 0);
            std::memset(out + static_cast<size_t>(i) * static_cast<size_t>(width) + have, ' ',
                        static_cast<size_t>(width - have));
            cur->StripTrailing = 1;
        }
    }
    RestorePosition(cur, slot, 0);
    return 1;
}

BOOL DeleteColumns(EditCursor* cur, LONG offset, LONG lines, LONG column, LONG width) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 1;
    GoToOffset(cur, offset, 0, 0);
    LONG first = cur->CursorLine;
    for (LONG i = 0; i < lines; ++i) {
        LONG at = ColumnOnLine(cur, column);
        LONG end = LineEndFrom(buf, cur->LineStart);
        // A line that ends inside the columns loses just what it has: with width 5, at 12 and end
        // 15, 3 bytes go. The line end stays, so no lines are joined and NextLine can go on from
        // here.
        LONG n = std::min(width, end - at);
        if (n > 0) DeleteText(cur, at, n, cur->CursorLine, 0);
        if (!NextLine(cur)) break;
    }
    GoToOffset(cur, offset, 0, 1);
    RedrawBlockLines(cur, first, first + lines - 1);
    return 1;
}
