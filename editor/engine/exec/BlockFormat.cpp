// Formatting the lines of the block: align, quote and unquote, indent and
// unindent, fill a column block, change the case.
#include <cstdint>
#include <cstring>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/ColumnText.h"
#include "editor/engine/exec/EditorDialogs.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/UndoRing.h"

using namespace block;

namespace {

bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }

// The block point with the lower offset (where the block starts).
const BlockPoint& FirstPoint(const EditCursor* cur) {
    return cur->BlockBegin.offset <= cur->BlockEnd.offset ? cur->BlockBegin : cur->BlockEnd;
}
const BlockPoint& LastPoint(const EditCursor* cur) {
    return cur->BlockBegin.offset <= cur->BlockEnd.offset ? cur->BlockEnd : cur->BlockBegin;
}

// The lines a line-wise operation works on: from the block's first line
// while the line starts before the block end (a block that ends at a line
// start does not take that line); a column block takes its rectangle's.
struct LineRange {
    LONG first, last;
};
LineRange LinesOf(EditCursor* cur) {
    if (ColumnMode(cur)) {
        Rect r = RectOf(cur);
        return {r.firstLine, r.lastLine};
    }
    const BlockPoint& a = FirstPoint(cur);
    const BlockPoint& b = LastPoint(cur);
    LONG last = b.line;
    if (b.line > a.line && LineStartOf(cur, b.offset) == b.offset) --last;
    return {a.line, last};
}

bool OneLine(const EditCursor* cur) { return cur->BlockBegin.line == cur->BlockEnd.line; }

// The column a line's operation starts at: the block's begin column for a
// column block or a one-line block, otherwise 1.
LONG WorkColumn(EditCursor* cur) {
    if (ColumnMode(cur)) return RectOf(cur).left;
    return OneLine(cur) ? FirstPoint(cur).column : 1;
}

// Runs work(line) with the cursor on each line of the range, in one undo
// group; the cursor is back where it was afterwards.
template <class Work>
void EachLine(EditCursor* cur, LineRange lines, Work work) {
    EditBuffer* buf = BufferOf(cur);
    LONG slot = SavePosition(cur, 10);
    BeginUndoGroup(buf);
    GoToLine(cur, lines.first, 0);
    for (LONG line = lines.first; line <= lines.last && cur->CursorLine == line; ++line) {
        work(line);
        cur->CursorOffset = cur->LineStart;
        if (!NextLine(cur)) break;
    }
    EndUndoGroup(buf);
    RestorePosition(cur, slot, 0);
}

// The stream block's columns and lines again from its offsets; a column
// block's offsets from its columns.
void RecomputeBlock(EditCursor* cur) {
    LONG slot = SavePosition(cur, 10);
    if (ColumnMode(cur)) {
        BlockPoint& b = cur->BlockBegin;
        BlockPoint& e = cur->BlockEnd;
        b.column = std::max<LONG>(1, b.column);
        e.column = std::max<LONG>(1, e.column);
        b.offset = ToColumn(cur, b.line, b.column);
        e.offset = ToColumn(cur, e.line, e.column);
    } else {
        SetStream(cur, Start(cur), Stop(cur));
    }
    RestorePosition(cur, slot, 0);
}

// The standard single-byte mapping of the letters a-z and A-Z, eight bytes
// at a time: a byte's high bit marks a letter of the range, and bit 5 is
// the case.
constexpr uint64_t kBytes(unsigned char b) { return 0x0101010101010101ull * b; }

uint64_t LetterMask(uint64_t x, unsigned char first, unsigned char last) {
    uint64_t seven = x & kBytes(0x7F);
    uint64_t from = seven + kBytes(static_cast<unsigned char>(0x80 - first));
    uint64_t beyond = seven + kBytes(static_cast<unsigned char>(0x7F - last));
    return from & ~beyond & ~x & kBytes(0x80);
}

uint64_t MapCase8(uint64_t x, LONG mode) {
    uint64_t flip = 0;
    if (mode != kToLower) flip |= LetterMask(x, 'a', 'z');
    if (mode != kToUpper) flip |= LetterMask(x, 'A', 'Z');
    return x ^ (flip >> 2);
}

void MapCase(const char* in, char* out, LONG n, LONG mode) {
    LONG i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, in + i, 8);
        x = MapCase8(x, mode);
        std::memcpy(out + i, &x, 8);
    }
    for (; i < n; ++i) {
        uint64_t x = static_cast<unsigned char>(in[i]);
        out[i] = static_cast<char>(MapCase8(x, mode));
    }
}

// Changes the case of [from, to) in place, a text block's worth at a time,
// so that the change needs no copy of the whole range.
void ChangeCase(EditCursor* cur, LONG from, LONG to, LONG line, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    char in[kMaxBlockSize], out[kMaxBlockSize];
    for (LONG at = from; at < to;) {
        LONG n = std::min<LONG>(to - at, kMaxBlockSize);
        CopyTextOut(buf, at, n, in);
        MapCase(in, out, n, mode);
        if (std::memcmp(in, out, static_cast<size_t>(n)) != 0) ReplaceRange(cur, at, n, out, n, line);
        line += CountLineFeeds(in, n);
        at += n;
    }
}

// Moves the rectangle [n, c) of the lines to the target column as one
// column block.
void MoveRectangle(EditCursor* cur, LONG first, LONG last, LONG n, LONG c, LONG target) {
    std::vector<Piece> pieces;
    ByteArea text;
    Rect r{first, last, n, c};
    if (!CollectColumn(cur, r, &pieces, &text)) return;
    DeletePieces(cur, pieces);
    ToColumn(cur, first, target);
    LONG keep = quillpad::EditorSettings().CursorAfterBlock;
    quillpad::EditorSettings().CursorAfterBlock = 0;
    InsertColumnText(cur, text.data(), text.size(), static_cast<LONG>(pieces.size()), c - n, 0, -1);
    quillpad::EditorSettings().CursorAfterBlock = keep;
}

// Pads every line of the range that ends before the column with blanks.
void PadLines(EditCursor* cur, LONG first, LONG last, LONG column) {
    for (LONG line = first; line <= last; ++line) {
        GoToLine(cur, line, 0);
        MoveToLineEnd(cur);
        if (cur->CursorColumn < column) FillToColumn(cur, column, 0);
    }
}

// One paragraph (or a column block) of AlignLines.
void AlignRange(EditCursor* cur, LONG mode, LONG first, LONG last, LONG n, LONG c, LONG wrap) {
    LONG g = c - n;
    LONG m = mode == kAlignRight ? wrap : mode == kAlignCentre ? wrap / 2 + g / 2 : 0;
    if (mode != kAlignLeft) PadLines(cur, first, last, m);
    if (mode == kAlignLeft || g < m) {
        LONG target = mode == kAlignLeft ? 1 : mode == kAlignRight ? wrap - g : (wrap - 1) / 2 - g / 2 + 1;
        if (target < 1) target = 1;
        if (target != n) MoveRectangle(cur, first, last, n, c, target);
    }
    RemoveTrailingBlanks(cur, first, last - first + 1);
}

bool EmptyLine(EditCursor* cur, LONG line) {
    GoToLine(cur, line, 0);
    return IsLineEnd(cur, cur->LineStart) != 0;
}

}  // namespace

BOOL AlignLines(EditCursor* cur, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->Hexedit || !HasBlock(cur)) return 0;
    LONG wrap = std::max<LONG>(2, buf->WrapColumn);
    BeginUndoGroup(buf);
    LONG slot = SavePosition(cur, 10);
    BlockPoint entryBegin = cur->BlockBegin, entryEnd = cur->BlockEnd;
    if (ColumnMode(cur)) {
        // A column block moves as one rectangle, its empty lines with it.
        Rect r = RectOf(cur);
        AlignRange(cur, mode, r.firstLine, r.lastLine, r.left, r.right, wrap);
        LONG g = r.Width();
        LONG left = r.left;
        if (mode == kAlignLeft) left = 1;
        else if (g < (mode == kAlignRight ? wrap : wrap / 2 + g / 2))
            left = mode == kAlignRight ? wrap - g : (wrap - 1) / 2 - g / 2 + 1;
        cur->BlockBegin = {std::max<LONG>(1, left), r.firstLine, 0};
        cur->BlockEnd = {std::max<LONG>(1, left) + g, r.lastLine, 0};
    } else {
        LineRange lines = LinesOf(cur);
        for (LONG line = lines.first; line <= lines.last;) {
            if (EmptyLine(cur, line)) {
                ++line;
                continue;
            }
            LONG first = line, indent = wrap, widest = 1;
            for (; line <= lines.last && !EmptyLine(cur, line); ++line) {
                LONG lead = 0;
                while (lead < wrap && IsBlank(BufferCharAt(buf, cur->LineStart + lead))) ++lead;
                indent = std::min(indent, lead);
                MoveToLineEnd(cur);
                widest = std::max(widest, cur->CursorColumn);
            }
            LONG n = 1 + indent, c = std::max(widest, n + 1);
            AlignRange(cur, mode, first, line - 1, n, c, wrap);
        }
        cur->BlockBegin = entryBegin;
        cur->BlockEnd = entryEnd;
    }
    RecomputeBlock(cur);
    if (!ColumnMode(cur)) cur->BlockBegin = entryBegin;
    EndUndoGroup(buf);
    RestorePosition(cur, slot, 1);
    Repaint(cur);
    return 1;
}

BOOL InsertQuoteChars(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    const char quote = quillpad::EditorSettings().QuoteChar[0];
    if (!quote) return 1;
    LineRange lines = LinesOf(cur);
    bool atColumn = ColumnMode(cur) || OneLine(cur);
    LONG column = WorkColumn(cur);
    EachLine(cur, lines, [&](LONG line) {
        LONG at = atColumn ? ColumnOnLine(cur, column) : cur->LineStart;
        if (!IsLineEnd(cur, at)) InsertText(cur, at, &quote, 1, line, 0);
    });
    cur->BlockBegin.column = std::max<LONG>(1, cur->BlockBegin.column - 1);
    cur->BlockEnd.column += 1;
    if (ColumnMode(cur)) RecomputeBlock(cur);
    RedrawBlockLines(cur, lines.first, lines.last);
    return 1;
}

BOOL StripQuoteChars(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    const BYTE quote = static_cast<BYTE>(quillpad::EditorSettings().QuoteChar[0]);
    if (!quote) return 1;
    LineRange lines = LinesOf(cur);
    bool column = ColumnMode(cur);
    bool atColumn = column || OneLine(cur);
    LONG left = WorkColumn(cur), right = column ? RectOf(cur).right : 0;
    EachLine(cur, lines, [&](LONG line) {
        LONG from = atColumn ? ColumnOnLine(cur, left) : cur->LineStart;
        LONG to = column ? ColumnOnLine(cur, right) : LineEndFrom(buf, cur->LineStart);
        for (LONG p = from; p < to;) {
            if (BufferCharAt(buf, p) == quote) {
                DeleteText(cur, p, 1, line, 0);
                --to;
            } else {
                ++p;
            }
        }
    });
    cur->BlockBegin.column = std::max<LONG>(1, cur->BlockBegin.column - 1);
    cur->BlockEnd.column += 1;
    if (column) RecomputeBlock(cur);
    RedrawBlockLines(cur, lines.first, lines.last);
    return 1;
}

BOOL ShiftBlockRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    LONG tab = std::max<LONG>(1, Settings().TabSize);
    LineRange lines = LinesOf(cur);
    bool atColumn = ColumnMode(cur) || OneLine(cur);
    LONG column = WorkColumn(cur);
    EachLine(cur, lines, [&](LONG) {
        LONG at = atColumn ? ColumnOnLine(cur, column) : cur->LineStart;
        // Lines that end before the column, and empty lines, stay as they are.
        if (IsLineEnd(cur, at)) return;
        cur->CursorOffset = at;
        OffsetToColumn(cur, 0);
        FillToColumn(cur, cur->CursorColumn + tab, Settings().FillWithTabs);
    });
    if (ColumnMode(cur)) {
        cur->BlockBegin.column += tab;
        cur->BlockEnd.column += tab;
    }
    RecomputeBlock(cur);
    Repaint(cur);
    return 1;
}

BOOL ShiftBlockLeft(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG tab = std::max<LONG>(1, Settings().TabSize);
    LineRange lines = LinesOf(cur);
    bool column = ColumnMode(cur);
    bool atColumn = column || OneLine(cur);
    LONG left = WorkColumn(cur);
    LONG slot = SavePosition(cur, 10);
    // Nothing to take when the first line has no blank before the block.
    LONG begin = column ? ToColumn(cur, lines.first, left) : Start(cur);
    LONG lineStart = LineStartOf(cur, begin);
    BYTE before = begin > lineStart ? BufferCharAt(buf, begin - 1) : BufferCharAt(buf, begin);
    RestorePosition(cur, slot, 0);
    if (!IsBlank(before)) return 0;
    LONG widest = 0;
    EachLine(cur, lines, [&](LONG line) {
        LONG at = cur->LineStart;
        if (atColumn) at = ColumnOnLine(cur, left);
        else if (line == lines.first) at = Start(cur);
        LONG from = at, columns = 0;
        if (at > cur->LineStart) {
            // The blanks just left of the block.
            while (from > cur->LineStart && IsBlank(BufferCharAt(buf, from - 1)) && columns < tab) {
                columns += BufferCharAt(buf, from - 1) == '\t' ? tab : 1;
                --from;
            }
        } else {
            // The line's own indentation.
            LONG to = at;
            while (to < buf->TextLen && IsBlank(BufferCharAt(buf, to)) && columns < tab) {
                columns += BufferCharAt(buf, to) == '\t' ? tab : 1;
                ++to;
            }
            from = at;
            at = to;
        }
        if (at > from) DeleteText(cur, from, at - from, line, 0);
        widest = std::max(widest, std::min(columns, tab));
    });
    if (column) {
        cur->BlockBegin.column = std::max<LONG>(1, cur->BlockBegin.column - widest);
        cur->BlockEnd.column = std::max<LONG>(1, cur->BlockEnd.column - widest);
    }
    RecomputeBlock(cur);
    Repaint(cur);
    return 1;
}

BOOL FillColumnBlock(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur) || !ColumnMode(cur)) return 0;
    LONG slot = SavePosition(cur, 10);
    // Only an OK fills: Cancel, and a dialog that could not run, change nothing.
    if (Dialogs().Run(DialogKind::FillChar, cur) != 1) {
        RestorePosition(cur, slot, 0);
        return 0;
    }
    char fill = quillpad::EditorSettings().FillChar[0];
    if (!fill) fill = ' ';
    Rect r = RectOf(cur);
    LONG width = r.Width();
    std::string bytes(static_cast<size_t>(std::max<LONG>(0, width)), fill);
    bool overwrite = OptionsOf(cur).InsertMode == 0;
    EachLine(cur, {r.firstLine, r.lastLine}, [&](LONG line) {
        // Byte positions from the line start; tabs count as one.
        LONG start = cur->LineStart;
        LONG end = LineEndFrom(buf, start);
        LONG at = start + r.left - 1;
        if (end < at) {
            std::string blanks(static_cast<size_t>(at - end), ' ');
            InsertText(cur, end, blanks.data(), at - end, line, 0);
            end = at;
        }
        if (width > 0) {
            LONG replaced = overwrite ? std::min(width, end - at) : 0;
            if (replaced > 0) ReplaceRange(cur, at, replaced, bytes.data(), width, line);
            else InsertText(cur, at, bytes.data(), width, line, 0);
        }
    });
    RestorePosition(cur, slot, 0);
    RecomputeBlock(cur);
    RedrawBlockLines(cur, r.firstLine, r.lastLine);
    GoToOffset(cur, Start(cur), 0, 1);
    return 1;
}

BOOL ChangeBlockCase(EditCursor* cur, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    BlockPoint begin = cur->BlockBegin, end = cur->BlockEnd;
    LONG topOffset = cur->TopOffset, topLine = cur->TopLine;
    if (ColumnMode(cur)) {
        Rect r = RectOf(cur);
        EachLine(cur, {r.firstLine, r.lastLine}, [&](LONG line) {
            LONG a = ColumnOnLine(cur, r.left);
            LONG b = ColumnOnLine(cur, r.right);
            ChangeCase(cur, a, b, line, mode);
        });
    } else {
        LONG from = Start(cur);
        BeginUndoGroup(buf);
        ChangeCase(cur, from, Stop(cur), LineOf(cur, from), mode);
        EndUndoGroup(buf);
    }
    // The bytes changed in place: the block and the cursor stay where they were.
    cur->BlockBegin = begin;
    cur->BlockEnd = end;
    cur->TopOffset = topOffset;
    cur->TopLine = topLine;
    GoToOffset(cur, std::min(begin.offset, end.offset), 0, 1);
    Repaint(cur);
    return 1;
}
