// The paragraph reflows.
#include "editor/engine/format/Reflow.h"
#include <algorithm>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/format/ParagraphTools.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

namespace qp {
namespace {

constexpr LONG kQuestionStep = 32768;
const char* const kLongParagraph =
    "Excessive length paragraph (32767+ lines). If this is a valid text document with lines between paragraphs, "
    "hit Ok to continue, otherwise press Cancel.";

// The undo group of one reflow, opened with its first change.
class ReflowGroup {
public:
    ReflowGroup(EditBuffer* buf, BOOL inGroup) : buf_(buf), inGroup_(inGroup) {}
    void Open() {
        // Called before every change, so only the first call may open a group; a reflow that
        // changes nothing leaves none behind. With inGroup the caller owns the group.
        if (inGroup_ || open_) return;
        BeginUndoGroup(buf_);
        open_ = true;
    }
    LONG Close() {
        if (!open_) return 0;
        EndUndoGroup(buf_);
        open_ = false;
        return kReflowOwnGroup;
    }

private:
    EditBuffer* buf_;
    BOOL inGroup_;
    bool open_ = false;
};

// The offset of the line end of the line that holds the offset (its CR of
// a CR LF, or the text end).
LONG LineEndOf(EditBuffer* buf, LONG offset) {
    // From offset 0 of "ab" with CR LF the scan stops at the LF, offset 3, and the CR before it
    // makes the result 2; a lone LF stays the end.
    LONG end = ScanToLineFeed(buf, offset);
    if (end < buf->TextLen && end > 0 && BufferCharAt(buf, end - 1) == '\r' && end - 1 >= ScanLineStart(buf, offset))
        --end;
    return end;
}

bool Within(EditCursor* cur) {
    if (!HasBlock(cur)) return true;
    LONG first = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    LONG last = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
    return cur->CursorLine >= first && cur->CursorLine <= last;
}

// Asks once per paragraph from its 32768th step on; false when cancelled.
bool MayGoOn(LONG steps, bool* asked) {
    if (steps < kQuestionStep || *asked) return true;
    *asked = true;
    return Questions().QuestionBox("Reflow question", kLongParagraph) == kAnswerOk;
}

// Empties a line of blanks and tabs that starts at the offset.
void EmptyBlankLine(EditCursor* cur, EditBuffer* buf, LONG start, LONG line, ReflowGroup& group) {
    if (!IsBlankLine(cur, start)) return;
    group.Open();
    DeleteText(cur, start, LineEndOf(buf, start) - start, line, 0);
}

// After the end of a paragraph: on to the next line that is not empty.
void SkipEmptyLines(EditCursor* cur, EditBuffer* buf, ReflowGroup& group) {
    for (;;) {
        FindLineStart(cur);
        cur->CursorOffset = cur->LineStart;
        EmptyBlankLine(cur, buf, cur->LineStart, cur->CursorLine, group);
        // The tests for the last line and the text end are needed because an empty line there has
        // no successor, and the loop would not end.
        if (!IsEmptyLine(cur, cur->LineStart) || cur->CursorLine >= buf->Lines || cur->LineStart >= buf->TextLen) break;
        NextLine(cur);
    }
}

// The typing entry: false when the line does not reach the margin.
bool ReachesMargin(EditCursor* cur, EditBuffer* buf, LONG margin) {
    // Bytes behind the cursor count as one column each. With margin 72 and the cursor at 60, 12
    // more bytes reach it and 11 do not. AfterBackspace and FirstWordSplit let the reflow run
    // whatever the length.
    LONG n = cur->CursorColumn < margin ? LineEndOf(buf, cur->CursorOffset) - cur->CursorOffset : 0;
    return cur->AfterBackspace || cur->FirstWordSplit || cur->CursorColumn + n >= margin;
}

LONG Finish(EditCursor* cur, ReflowGroup& group, LONG slot, BOOL inGroup, LONG status) {
    // A slot of -1 means that no position was saved: the cursor then stays where the reflow ended,
    // which ReflowBlock uses to go on.
    if (slot >= 0) RestorePosition(cur, slot, 0);
    status |= group.Close();
    if (!inGroup) ScrollToCursor(cur, 0, 0, 0);
    FindLineStart(cur);
    OffsetToColumn(cur, 0);
    return status;
}

} // namespace

// Each pass puts the cursor at column W of its line. If the line ends there or before, the next
// line is joined to it, unless the paragraph ends, and the same line is measured again; otherwise
// the line is broken and the next pass takes the rest. With W = 10 and no SmartWrap, "one two
// three four" is first broken at offset 7; "three four" still reaches column 10 and is broken
// again, so the lines are "one two", "three" and "four", none longer than 9.
LONG ReflowParagraph(EditCursor* cur, BOOL fromCursor, BOOL inGroup) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || buf->ReadOnly || !buf->TextLists) return 0;
    // With a margin of 1 each break would come at the line start and the loop would not get on; 2
    // puts at least one character on a line.
    const LONG W = std::max<LONG>(2, buf->WrapColumn);
    ReflowGroup group(buf, inGroup);
    LONG slot = -1;
    FindLineStart(cur);
    if (!fromCursor) OffsetToColumn(cur, 0);
    if (fromCursor) {
        if (cur->CursorOffset >= buf->TextLen) {
            if (buf->TextLen == 0 || BufferCharAt(buf, buf->TextLen - 1) != '\n') {
                group.Open();
                InsertLineEnd(cur, buf->TextLen, cur->CursorLine, 0);
            }
            if (cur->CursorColumn >= W) {
                group.Open();
                InsertLineEnd(cur, cur->CursorOffset, cur->CursorLine, 0);
            }
            return Finish(cur, group, -1, inGroup, 0);
        }
        if (!ReachesMargin(cur, buf, W)) return Finish(cur, group, -1, inGroup, 0);
        // The loop moves the cursor, so the typing position is saved for Finish to restore.
        slot = SavePosition(cur, 10);
    }

    LONG status = 0, steps = 0, indent = -1;
    bool asked = false, paragraphEnd = false;
    for (;;) {
        if (!Within(cur)) break;
        if (!MayGoOn(++steps, &asked)) {
            status = kReflowCancelled;
            break;
        }
        FindLineStart(cur);
        if (cur->CursorOffset >= buf->TextLen) {
            OffsetToColumn(cur, 0);
            if (cur->CursorColumn >= W) {
                group.Open();
                InsertLineEnd(cur, cur->CursorOffset, cur->CursorLine, 0);
            }
            break;
        }
        cur->CursorColumn = W;
        ColumnToOffset(cur, kSnapColumn);
        if (IsLineEnd(cur, cur->CursorOffset)) {
            // The line ends before the margin: join the next one unless the
            // paragraph ends here.
            LONG next = NextLineStart(cur, cur->CursorOffset);
            if (cur->CursorLine >= buf->Lines) break;
            // Emptied first, so that a line of blanks ends the paragraph as an empty one does.
            EmptyBlankLine(cur, buf, next, cur->CursorLine + 1, group);
            if (IsEmptyLine(cur, next)) {
                paragraphEnd = true;
                NextLine(cur);
                break;
            }
            if (cur->CursorColumn != W) break;
            group.Open();
            // Must come before the line end is deleted, as the next line is no line of its own
            // after that; its width is kept for lines broken later.
            if (Settings().SmartWrap && !AtFirstWord(cur)) indent = TrimNextLineIndent(cur);
            DeleteLineEnd(cur, cur->CursorOffset, cur->CursorLine);
            if (NeedsJoinBlank(cur)) InsertBlank(cur);
            continue;
        }
        // The line reaches past the margin: break it at the last blank
        // before the margin, or inside a word that fills the line.
        group.Open();
        LONG start = cur->LineStart, k = 0;
        while (start + k < buf->TextLen && IsBlankOrTab(BufferCharAt(buf, start + k))) ++k;
        LONG l = cur->CursorOffset;
        while (l > start && !IsBlankOrTab(BufferCharAt(buf, l))) --l;
        // No usable blank: the walk ended on the last blank of the indentation or at the start of
        // an unindented line. The break then stays at the margin: with W = 10, abcdefghijk behind
        // two blanks is split into abcdefg, still behind the blanks, and hijk.
        bool insideWord = l == start + k - 1 || l == start + k;
        if (insideWord) indent = LineIndent(cur, 0);
        else cur->CursorOffset = l;
        if (IsLineEnd(cur, cur->CursorOffset)) {
            NextLine(cur);
            if (IsEmptyLine(cur, cur->LineStart)) {
                paragraphEnd = true;
                break;
            }
            continue;
        }
        // Asked before the break; afterwards the next line would be the rest of this one.
        if (indent < 0) indent = LineIndent(cur, 1);
        InsertLineEnd(cur, cur->CursorOffset, cur->CursorLine, 0);
        NextLine(cur);
        if (IsEmptyLine(cur, cur->LineStart)) {
            paragraphEnd = true;
            break;
        }
        // This also removes the blank at which the line was broken, since it now leads the new
        // line. With SmartWrap the tail of a split word gets no indentation.
        if (!Settings().SmartWrap) IndentLineTo(cur, 0);
        else if (!insideWord) IndentLineTo(cur, indent);
    }
    if (paragraphEnd) SkipEmptyLines(cur, buf, group);
    return Finish(cur, group, slot, inGroup, status);
}

// Works like ReflowParagraph between the block's columns: words begin at L, and text may fill the
// columns up to R - 1. With L = 5 and R = 15 that is 10 columns. Each line's indentation is first
// set to L - 1 columns, and a word wider than the block is not split.
LONG ReflowColumnParagraph(EditCursor* cur, BOOL fromCursor, BOOL inGroup) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || buf->ReadOnly || !buf->TextLists || !HasBlock(cur)) return 0;
    const LONG L = std::max<LONG>(1, std::min(cur->BlockBegin.column, cur->BlockEnd.column));
    const LONG R = std::max(cur->BlockBegin.column, cur->BlockEnd.column);
    if (R <= L) return 0;
    ReflowGroup group(buf, inGroup);
    LONG slot = -1;
    FindLineStart(cur);
    if (fromCursor) {
        if (cur->CursorOffset >= buf->TextLen) {
            if (cur->CursorColumn >= R) {
                group.Open();
                InsertLineEnd(cur, cur->CursorOffset, cur->CursorLine, 0);
            }
            return Finish(cur, group, -1, inGroup, 0);
        }
        if (!ReachesMargin(cur, buf, R)) return Finish(cur, group, -1, inGroup, 0);
        // A blank typed at the end of a full line would be deleted by the loop below, so the
        // cursor just steps to the left column of the next line.
        if (IsLineEnd(cur, cur->CursorOffset) && cur->CursorOffset > cur->LineStart &&
            IsBlankOrTab(BufferCharAt(buf, cur->CursorOffset - 1))) {
            if (NextLine(cur)) {
                cur->CursorColumn = L;
                ColumnToOffset(cur, kSnapColumn);
            }
            return Finish(cur, group, -1, inGroup, 0);
        }
        slot = SavePosition(cur, 10);
    } else {
        OffsetToColumn(cur, 0);
    }

    LONG status = 0, steps = 0;
    bool asked = false, paragraphEnd = false;
    for (;;) {
        if (!Within(cur)) break;
        if (!MayGoOn(++steps, &asked)) {
            status = kReflowCancelled;
            break;
        }
        FindLineStart(cur);
        if (IsEmptyLine(cur, cur->LineStart) || IsBlankLine(cur, cur->LineStart)) {
            paragraphEnd = true;
            break;
        }
        group.Open();
        IndentLineTo(cur, L - 1);
        LONG line = cur->CursorLine;
        // Trailing blanks go, so that a join meets the next word directly.
        LONG end = LineEndOf(buf, cur->LineStart), from = end;
        while (from > cur->CursorOffset && IsBlankOrTab(BufferCharAt(buf, from - 1))) --from;
        if (from < end) DeleteText(cur, from, end - from, line, 0);
        cur->CursorColumn = R;
        ColumnToOffset(cur, kSnapColumn);
        if (cur->CursorOffset >= buf->TextLen) break;
        if (IsLineEnd(cur, cur->CursorOffset)) {
            if (cur->CursorLine >= buf->Lines) break;
            LONG next = NextLineStart(cur, cur->CursorOffset);
            EmptyBlankLine(cur, buf, next, line + 1, group);
            // A line below the block is not joined. It is no paragraph end either, so no empty
            // lines are skipped after it.
            if (IsEmptyLine(cur, next) || cur->CursorLine + 1 > std::max(cur->BlockBegin.line, cur->BlockEnd.line)) {
                if (IsEmptyLine(cur, next)) paragraphEnd = true;
                NextLine(cur);
                break;
            }
            LONG lead = 0;
            while (next + lead < buf->TextLen && IsBlankOrTab(BufferCharAt(buf, next + lead))) ++lead;
            // These blanks lie behind the cursor, so its offset still fits the line end deleted
            // next.
            if (lead > 0) DeleteText(cur, next, lead, line + 1, 0);
            DeleteLineEnd(cur, cur->CursorOffset, line);
            if (NeedsJoinBlank(cur)) InsertBlank(cur);
            FindLineStart(cur);
            continue;
        }
        // Past R: break at the last blank behind the block's left column.
        LONG left = cur->LineStart;
        {
            LONG keep = cur->CursorOffset, col = cur->CursorColumn;
            cur->CursorColumn = L;
            ColumnToOffset(cur, kSnapColumn);
            left = cur->CursorOffset;
            cur->CursorOffset = keep;
            cur->CursorColumn = col;
        }
        LONG p = cur->CursorOffset;
        while (p > left && !IsBlankOrTab(BufferCharAt(buf, p))) --p;
        // With no blank right of the left edge the word fills the block and stays whole; the
        // reflow goes on with the next line.
        if (p > left) {
            cur->CursorOffset = p;
            InsertLineEnd(cur, p, line, 0);
        }
        if (!NextLine(cur)) break;
        if (p > left) IndentLineTo(cur, L - 1);
        cur->CursorColumn = L;
        ColumnToOffset(cur, kSnapColumn);
    }
    if (paragraphEnd) SkipEmptyLines(cur, buf, group);
    return Finish(cur, group, slot, inGroup, status);
}

// Runs one reflow per paragraph with fromCursor 0 and inGroup 1, so undo grouping and scrolling
// are left to the caller, and each round starts from where the one before left the cursor.
BOOL ReflowBlock(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    EditWindow* wnd = WindowOf(cur);
    bool column = wnd && OptionsOf(wnd).ColumnBlocking;
    LONG beginColumn = std::min(cur->BlockBegin.column, cur->BlockEnd.column);
    auto toBeginColumn = [&] {
        if (!column) return;
        cur->CursorColumn = beginColumn;
        ColumnToOffset(cur, kSnapColumn);
    };
    auto skipEmpty = [&] {
        while (IsEmptyLine(cur, cur->LineStart) && cur->CursorLine < buf->Lines && NextLine(cur)) {}
    };
    GoToOffset(cur, std::min(cur->BlockBegin.offset, cur->BlockEnd.offset), 0, 1);
    cur->CursorOffset = cur->LineStart;
    skipEmpty();
    toBeginColumn();
    while (cur->CursorLine < std::max(cur->BlockBegin.line, cur->BlockEnd.line)) {
        LONG before = cur->CursorLine;
        LONG status = column ? ReflowColumnParagraph(cur, 0, 1) : ReflowParagraph(cur, 0, 1);
        if (status & kReflowCancelled) break;
        FindLineStart(cur);
        skipEmpty();
        // A round that did not get past its line would be repeated forever, so the cursor is moved
        // on by hand.
        if (cur->CursorLine <= before && !NextLine(cur)) break;
        toBeginColumn();
    }
    return 1;
}

// The hooks are set while the program starts up, by kInstalled below; a further call stores the
// same pointers again.
void InstallReflowHooks() {
    Reflow().ReflowParagraph = ReflowParagraph;
    Reflow().ReflowColumnParagraph = ReflowColumnParagraph;
}

namespace {
// A program that links the reflow has it in the edit keys from the start.
const bool kInstalled = (InstallReflowHooks(), true);
} // namespace

} // namespace qp
