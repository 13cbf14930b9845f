// The second table of the text-command executor (text mode only): block
// scroll, align, paragraph formatting, the Collector and the marked lines.
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/BlockShared.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/exec/TextCommand.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/UndoRing.h"

namespace {

// The limit is inclusive: a text of exactly 2048000 bytes still passes. Reflowing one paragraph or
// the paragraphs of a block is not measured against it.
constexpr LONG kFormatLimit = 2048000;   // bytes FormatAll and the paragraph breaks take
constexpr ULONG kWmClose = 0x0029;

bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }

// Removes the blanks a lifted column block left behind on a line: trailing
// blanks always; leading blanks only when the line holds nothing else, so
// that the text right of the block keeps its place.
void CleanVacatedLines(EditCursor* cur, LONG first, LONG count, bool leading, bool trailing) {
    EditBuffer* buf = BufferOf(cur);
    if (count <= 0) return;
    if (trailing) RemoveTrailingBlanks(cur, first, count);
    if (!leading) return;
    // Each pass pairs its own SavePosition with RestorePosition, so the cursor is back in place
    // before any blanks are removed.
    for (LONG line = first; line < first + count; ++line) {
        LONG slot = SavePosition(cur, 10);
        GoToLine(cur, line, 0);
        // GoToLine may stop short of a line that does not exist; the cursor then stands on another
        // line and this one is skipped.
        bool blankOnly = cur->CursorLine == line;
        LONG end = block::LineEndFrom(buf, cur->LineStart);
        for (LONG p = cur->LineStart; blankOnly && p < end; ++p) blankOnly = IsBlank(BufferCharAt(buf, p));
        RestorePosition(cur, slot, 0);
        // An empty line also counts as blank only, since the scan found nothing against it. The
        // end is a text offset, not a length, so the second test leaves out an empty line at the
        // very start of the text.
        if (blankOnly && end > 0) RemoveLeadingBlanks(cur, line, 1);
    }
}

}  // namespace

// Sorts the commands of this table to the method for their group. A command that belongs to none
// of them falls through to Go() with nothing done.
TextCommand::Outcome TextCommand::SecondTable(LONG command) {
    switch (command) {
    case kScrollBlockUp: case kScrollBlockDown: case kScrollBlockLeft: case kScrollBlockRight:
        return ScrollBlock(command);
    case kAlignLineLeft: case kAlignLineRight: case kAlignLineCenter: case kAlignBlockLeft: case kAlignBlockRight:
    case kAlignBlockCenter:
        return Align(command);
    case kFormatParagraph: case kFormatAll: case kFormatParagraphsInBlock: case kAddParagraphBreaks:
        return Format(command);
    case kShowCollector: case kClearCollector: case kRefillCollector: case kAddToCollector: case kCloseCollector:
        return Collector(command);
    case kMarkLine: case kMarkLineUp: case kMarkLineDown: case kDeselectAllMarkedLines: case kReselectAllMarkedLines:
    case kShowModifiedLines:
        return MarkedLines(command);
    default:
        return Go();
    }
}

// Moves the marked block by one line or column. With column blocking on, the block is copied to
// ColumnData, cut from the text and put back one step further; otherwise MoveLineBlock moves whole
// lines, and only up or down.
TextCommand::Outcome TextCommand::ScrollBlock(LONG command) {
    EditOptions& options = OptionsOf(cur_);
    bool column = options.ColumnBlocking != 0;
    bool vertical = command == kScrollBlockUp || command == kScrollBlockDown;
    bool block = HasBlock(cur_);
    if (vertical && !column && block && (cur_->BlockBegin.column != 1 || cur_->BlockEnd.column != 1)) {
        Windows().StatusMessage(main_, "Block must start and end at column 1.", 0, 1, 1, 1);
        return Go();
    }
    if (buf_->ReadOnly || !block) {
        Windows().StatusMessage(main_, buf_->ReadOnly ? "View mode!" : "No marked block!", 0, 1, 1, 1);
        return Go();
    }
    GoToOffset(cur_, block::Start(cur_), 1, 1);
    // Without column blocking, left and right end here: the cursor has gone to the block's start,
    // but the text is unchanged.
    if (!vertical && !column) return Go();
    // The rectangle is read before anything is cut, because the later steps work from its old
    // place. The right column is exclusive: columns 5 to 9 make a width of 4.
    block::Rect r = block::RectOf(cur_);
    LONG n = r.Lines(), l = r.left, right = r.right;
    // Cut, clean-up and insertion are undone as one step. Every return from here on has to close
    // the group first.
    BeginUndoGroup(buf_);
    if (column) {
        // A block lifted earlier is used only when it is this block's size:
        // a block marked anew since is lifted anew.
        bool lifted = cur_->ColumnData && cur_->ColumnDataWidth == right - l && cur_->ColumnDataLines == n &&
                      cur_->ColumnDataSize >= (right - l) * n + 10;
        if (!lifted) {
            // LiftColumnBlock is called only with a holder in place, so the first lift starts from
            // a small one and records its size.
            if (!cur_->ColumnData) {
                void* holder = qp::Allocate(10);
                if (!holder) {
                    EndUndoGroup(buf_);
                    return Go();
                }
                cur_->ColumnData = holder;
                cur_->ColumnDataSize = 10;
            }
            if (!LiftColumnBlock(cur_, right - l, n)) {
                EndUndoGroup(buf_);
                return Go();
            }
        }
        // The cut must follow the lift: from here until PutColumnBlock the block's text is held in
        // ColumnData. A failed lift has returned before this point, with no columns deleted.
        DeleteColumns(cur_, block::ToColumn(cur_, r.firstLine, l), n, l, right - l);
        if (view_) Windows().SetBlockShown(view_, 1);
        // The block's new place, one line or column on; it stays at the
        // text's first line and column.
        LONG line = r.firstLine;
        switch (command) {
        case kScrollBlockUp:
            if (line > 1) --line;
            CleanVacatedLines(cur_, line + n, 1, true, true);
            break;
        case kScrollBlockDown:
            ++line;
            CleanVacatedLines(cur_, line - 1, 1, true, true);
            break;
        case kScrollBlockLeft:
            // Both edges move under the one condition, so the width stays the same: 5 to 9 becomes
            // 4 to 8, while a block at column 1 stays put.
            if (l > 1) --l, --right;
            CleanVacatedLines(cur_, r.firstLine, n, false, true);
            break;
        default:
            ++l, ++right;
            CleanVacatedLines(cur_, r.firstLine, n, true, false);
            break;
        }
        if (line > buf_->Lines) {
            // Below the text end: line ends make room.
            const char* eol = block::LineEndOf(buf_);
            InsertText(cur_, buf_->TextLen, eol, buf_->LineEndIsCRLF ? 2 : 1, buf_->Lines, 0);
        }
        block::ToColumn(cur_, line, l);
        cur_->CursorColumn = l;
        LONG slot = SavePosition(cur_, 10);
        PutColumnBlock(cur_, static_cast<const char*>(cur_->ColumnData), n, l, right - l, 1, slot);
        cur_->BlockBegin.column = l;
        cur_->BlockEnd.column = right;
        if (view_) Windows().SetBlockShown(view_, 0);
    } else {
        // Only up and down get this far. The redraw below reads the block's lines after the move.
        MoveLineBlock(cur_, command);
        if (wnd_) Windows().RedrawLines(wnd_, cur_->BlockBegin.line, cur_->BlockEnd.line);
    }
    EndUndoGroup(buf_);
    if (hadBlock_ && HasToolbar(main_)) Windows().RefreshToolButtons(main_);
    Windows().UpdateStatusFields(main_);
    return Go();
}

TextCommand::Outcome TextCommand::Align(LONG command) {
    if (ViewMode()) return Go();
    // Without a block the cursor's line is selected and aligned. With one, the line commands act
    // on the whole block, just as the block commands do.
    if (!HasBlock(cur_)) SelectLine(cur_, 1);
    LONG mode = kAlignLeft;
    if (command == kAlignLineRight || command == kAlignBlockRight) mode = kAlignRight;
    if (command == kAlignLineCenter || command == kAlignBlockCenter) mode = kAlignCentre;
    AlignLines(cur_, mode);
    return Go();
}

// Reflowing a single paragraph runs here and now; the larger jobs are handed to worker threads. A
// worker that is not installed makes its command do nothing.
TextCommand::Outcome TextCommand::Format(LONG command) {
    if (ViewMode()) return Go();
    TextWorkers& w = Workers();
    switch (command) {
    case kFormatParagraph: {
        // Ctrl with the toolbar button turns the command into kFormatAll. It runs as a nested
        // command, so the size limit applies to it too.
        if (Windows().ToolbarButtonPressed(main_) && Questions().CtrlDown()) {
            RunNested(cur_, kFormatAll);
            return Go();
        }
        LONG slot = SavePosition(cur_, 10);
        if (Reflow().ReflowParagraph) Reflow().ReflowParagraph(cur_, 0, 0);
        RestorePosition(cur_, slot, 1);
        repaint_ = true;
        return Go();
    }
    case kFormatAll:
        if (buf_->TextLen > kFormatLimit) {
            MessageBox("Format limit",
                       "Reformat document limit exceeded.\n\nFunction is limited to less than 2 megabyte files.", kButtonsOk);
            return End(0);
        }
        if (w.StartReflowThread) w.StartReflowThread(cur_);
        return Go();
    case kFormatParagraphsInBlock:
        if (w.StartReflowThread) w.StartReflowThread(cur_);
        return Go();
    // Of the commands SecondTable sends here, only kAddParagraphBreaks is left.
    default:
        if (buf_->TextLen > kFormatLimit) {
            MessageBox("Function limit", "Function is limited to less than 2 megabyte files.", kButtonsOk);
            return End(0);
        }
        if (w.StartAddParagraphBreaksThread) w.StartAddParagraphBreaksThread(cur_);
        return Go();
    }
}

// Showing the Collector works without one being open; the other commands quietly do nothing in
// that case.
TextCommand::Outcome TextCommand::Collector(LONG command) {
    if (command == kShowCollector) {
        if (!buf_->WndWrap) Windows().ShowCollector(main_);
        return Go();
    }
    MainWindow* collector = CollectorMain();
    if (!collector) return Go();
    // Closing is handled ahead of the busy test, so a running fill does not hold it up. It is
    // posted, not carried out here.
    if (command == kCloseCollector) {
        Windows().PostWindowMessage(collector->hWndClient, kWmClose, 0, 0);
        return Go();
    }
    // A running fill writes the Collector's buffers: nothing else does meanwhile.
    if (collector->CollectorBusy) return Go();
    if (command == kClearCollector || command == kRefillCollector) {
        // The Collector's cursor is found under the same window index as the source window's.
        EditCursor* collectorCursor = collector->EditCursors[cur_->eWnd];
        qp::ReloadBufferFromFile(collectorCursor, kCollectorSlot, cur_->eWnd, cur_->eBuf, buf_->FileName);
        Windows().RefreshScrollBarsAndCursor(cur_, cur_->eWnd);
        // The fill starts only after the reload above, since it writes the same buffers.
        if (command == kRefillCollector) Windows().StartCollectorFill(main_, cur_->eWnd);
    } else {
        Windows().AddToCollector(main_, cur_->eWnd);
        Windows().RefreshScrollBarsAndCursor(cur_, cur_->eWnd);
    }
    Windows().SetFrameTitle(collector, "Collector");
    return Go();
}

void TextCommand::ToggleLineMark(LONG line) {
    if (IsLineMarked(buf_, line)) {
        // The count follows only a mark that was really changed, and it stops at 0.
        if (SetLineMark(buf_, line, false)) cur_->MarkedCount = std::max<LONG>(0, cur_->MarkedCount - 1);
        return;
    }
    if (!SetLineMark(buf_, line, true)) return;
    ++cur_->MarkedCount;
    cur_->LastMarked = std::max(cur_->LastMarked, line);
    if (CollectorMain() && InEditorWindow()) Windows().AddLineToCollector(main_, cur_->eWnd, line);
}

TextCommand::Outcome TextCommand::MarkedLines(LONG command) {
    switch (command) {
    case kMarkLine:
        ToggleLineMark(cur_->CursorLine);
        repaint_ = true;
        return Go();
    case kMarkLineUp: case kMarkLineDown: {
        bool inCollector = main_->MainWnd == kCollectorSlot;
        // In the Collector the earlier marks go first, so that a newly marked line stands alone.
        if (inCollector) {
            ClearLineMarks(cur_, cur_->eBuf);
            cur_->MarkedCount = 0;
        }
        if (command == kMarkLineUp) MoveCursorUp(cur_, 1);
        bool wasMarked = IsLineMarked(buf_, cur_->CursorLine);
        ToggleLineMark(cur_->CursorLine);
        // A line marked in the Collector makes its source line the marked one.
        if (inCollector && !wasMarked) SyncCollectorSelection(cur_, cur_->eBuf);
        if (command == kMarkLineDown) MoveCursorDown(cur_, 1);
        repaint_ = true;
        return Go();
    }
    case kDeselectAllMarkedLines:
        // With nothing marked the saved set is left alone, so a second deselect does not overwrite
        // it with an empty one. The marks and their count must be saved before the loop clears
        // them.
        if (cur_->MarkedCount > 0) {
            SaveLineMarks(buf_);
            cur_->SavedMarkedCount = cur_->MarkedCount;
            // The smaller bound keeps the loop inside the mark array: a text of 50 lines clears at
            // most 150 entries, fewer if the array is shorter.
            LONG n = std::min(buf_->Lines + 100, MarkEntries(buf_));
            for (LONG i = 0; i < n; ++i) buf_->LineMarks[i] = 0;
            cur_->MarkedCount = 0;
        }
        repaint_ = true;
        return Go();
    case kReselectAllMarkedLines:
        // The saved count returns only together with the marks. ReloadInPlace clears MarksSaved,
        // so marks saved before a reload are not put on the new text.
        if (buf_->MarksSaved && ReselectAllMarkedLines(cur_)) cur_->MarkedCount = cur_->SavedMarkedCount;
        return Go();
    default:
        MarkModifiedLines(buf_);
        return Go();
    }
}
