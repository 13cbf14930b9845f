// The fixed order of one editing command: record, snapshot, a first stage
// for both modes, a second stage for text or hex mode, then the tail that
// keeps the cursor visible, extends or drops the block and repaints.
#include "editor/engine/exec/EditExecutor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/CursorMoves.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

// Links one composed character to the next. It is -2 after a composed character that the next one
// replaces, -1 after an ordinary typed character, and 0 once the pair is finished.
LONG DeadKeyState = 0;

// One set for the whole program, built on first use and handed out by reference, so a change made
// through it holds for every later command.
ExecutorSettings& ExecSettings() {
    static ExecutorSettings s;
    return s;
}

// The hooks are shared in the same way. Each may be left unset, so the executor tests a hook
// before it calls it.
ExecutorHooks& ExecHooks() {
    static ExecutorHooks h;
    return h;
}

namespace {

// What the call saw at entry.
struct Snapshot {
    LONG offset, line, lineStart, column, topOffset, hScroll;
    // The persistent value is what Tail writes back after a command that forced persistent
    // blocking on.
    LONG lines, modified, persistent;
    bool hadBlock;
};

// What the commands tell the tail.
struct CallFlags {
    bool fullRepaint = false;
    // Tells Tail that the right margin changed. Tail then repaints the edit window and leaves
    // Relayout set instead of clearing it.
    bool marginChange = false;
    // Set by movements that carry the block along; Tail then calls ExtendBlock with the entry
    // position as the starting point.
    bool extend = false;
    bool cursorMoved = false;
    bool hexMoved = false;
    // Keeps KeepColumnVisible from scrolling straight back to the cursor after a deliberate
    // sideways scroll.
    bool scrolledSideways = false;
    // Has the menu refreshed even when there was a block neither before nor after the command.
    bool clipboardChanged = false;
    // Marks the persistent option as borrowed for this call, so Tail restores it and does not drop
    // the block on account of a moved cursor.
    bool persistentForced = false;
    // Set by TabFirst so that TabKey, which runs later in the same call, types no tab as well.
    bool blockIndented = false;
};

// End from either stage skips Tail, and DoEditCommand then returns 0. A handler that returns it
// has to leave nothing for the tail to repaint or restore.
enum class Stage { Go, End };

// In text mode these commands set the extend flag. HexMovement does not ask here; it sets the flag
// command by command.
bool IsBlockVariant(LONG c) {
    switch (c) {
    case kBlockUp: case kBlockDown: case kBlockLeft: case kBlockRight: case kBlockWordRight:
    case kBlockWordLeft: case kBlockWordRight2: case kBlockWordLeft2: case kBlockStartOfLine:
    case kBlockEndOfLine: case kBlockPageDown: case kBlockPageUp: case kBlockStartOfDoc:
    case kBlockEndOfDoc:
        return true;
    default:
        return false;
    }
}

// Together with IsDownward this decides when FirstStage moves the line mark of a collector window.
bool IsUpward(LONG c) {
    switch (c) {
    case kCursorUp: case kScrollUp: case kBlockUp: case kCursorStartOfLine: case kCursorPageUp:
    case kScrollPageUp: case kBlockPageUp: case kCursorDocStart: case kBlockStartOfDoc:
        return true;
    default:
        return false;
    }
}

bool IsDownward(LONG c) {
    switch (c) {
    case kCursorDown: case kScrollDown: case kBlockDown: case kCursorEndOfLine: case kBlockEndOfLine:
    case kCursorPageDown: case kScrollPageDown: case kBlockPageDown: case kCursorDocEnd: case kBlockEndOfDoc:
        return true;
    default:
        return false;
    }
}

bool Draws(TextView* view) { return view->Drawing.load() != 0; }

// Carries out one command and lives for one DoEditCommand call. A command run from inside a
// handler gets an Executor of its own, with its own snapshot, flags and tail, so nothing set here
// reaches the nested call except through the cursor, buffer and window they share.
class Executor {
public:
    Executor(EditCursor* cur, MainWindow* main, EditBuffer* buf, EditWindow* wnd, TextView* view)
        : cur_(cur), main_(main), buf_(buf), wnd_(wnd), view_(view), hex_(HexOf(cur)) {}

    // Returns 1 only when the call got as far as Tail. The first stage and the second both see the
    // command, so one id can have work in each.
    LONG Run(LONG command, LONG key, LONG character, const Snapshot& snap) {
        snap_ = snap;
        // Hex mode needs its view, which HexStage uses without testing it. In text mode hex_ may
        // be null.
        if (cur_->Hexedit && !hex_) return 0;
        // An earlier Home or End that had to bring the cursor line back into the window left this
        // request. It is served before the new command can move the cursor.
        if (cur_->RedrawPending) {
            cur_->RedrawPending = 0;
            Windows().RedrawLines(wnd_, cur_->RedrawLine, cur_->RedrawLine);
            cur_->RedrawLine = -1;
        }
        if (FirstStage(command) == Stage::End) return 0;
        Stage second = cur_->Hexedit ? HexStage(command, key, character) : TextStage(command, key, character);
        if (second == Stage::End) return 0;
        Tail();
        return 1;
    }

private:
    bool Hex() const { return cur_->Hexedit != 0; }
    // At least 1, so that a view without a size yet still gives usable ranges.
    LONG Rows() const { return std::max<LONG>(1, view_->Rows); }
    LONG Cols() const { return std::max<LONG>(1, view_->Cols); }
    // A hex row holds 16 bytes. With TextLen 40 the last row is 2, which covers the offsets 32 to
    // 40.
    bool OnLastHexRow() const { return cur_->CursorOffset / 16 == buf_->TextLen / 16; }

    // Not a plain test: in a read-only buffer it also shows the message. Ask it once per command,
    // and only when the command would otherwise go ahead.
    bool ViewMode() {
        if (!buf_->ReadOnly) return false;
        Windows().StatusMessage(main_, "View mode!", 0, 1, 1, 1);
        return true;
    }

    // Tail writes the old option back, so a handler that calls this must not end the call with
    // Stage::End, or the option would stay on.
    void ForcePersistent() {
        flags_.persistentForced = true;
        OptionsOf(wnd_).PersistentBlocking = 1;
    }

    // Takes queued repeats of the same key into one move: 3 waiting repeats give 4 steps. Without
    // the hook, or when it reports a negative number, the answer is 1.
    LONG Repeats(LONG command) {
        LONG more = ExecHooks().CountRepeatedKeys ? ExecHooks().CountRepeatedKeys(cur_, command) : 0;
        return 1 + std::max<LONG>(0, more);
    }

    bool OutsideWindow() const {
        return cur_->CursorLine < cur_->TopLine || cur_->CursorLine > cur_->TopLine + Rows() - 1;
    }

    // Movement comes first and the editing table second, for the same command. The range test
    // depends on the order of the command ids: one outside it skips both and goes directly to the
    // second stage.
    Stage FirstStage(LONG command) {
        if (command < kSpace || command > kDecreaseRMargin) return Stage::Go;
        bool collector = main_->MainWnd == kCollectorSlot || cur_->mWnd == kCollectorSlot;
        bool vertical = IsUpward(command) || IsDownward(command);
        if (collector && vertical) {
            // At either limit the movement is left out altogether, so the mark stays on its line.
            // Going on still runs the tail.
            if (IsUpward(command) && cur_->CursorLine <= 1) return Stage::Go;
            if (IsDownward(command) && cur_->CursorLine >= buf_->Lines - 1) return Stage::Go;
            ClearLineMarks(cur_, cur_->eBuf);
        }
        Stage s = Hex() ? HexMovement(command) : TextMovement(command);
        // Set before the result is looked at, because the old marks are already cleared and a
        // movement that ends the call would otherwise leave no line marked.
        if (collector && vertical) MarkCursorLine(cur_, cur_->eBuf);
        if (s == Stage::End) return s;
        return EditingFirstStage(command);
    }

    // A movement that cannot go further ends the call, and so does a line scroll once it has been
    // done. Commands that are no movement fall through to the default and go on to the editing
    // table.
    Stage TextMovement(LONG command) {
        if (IsBlockVariant(command)) flags_.extend = true;
        switch (command) {
        case kCursorDown: case kBlockDown:
            MoveCursorDown(cur_, Repeats(command));
            flags_.cursorMoved = true;
            return Stage::Go;
        case kScrollDown:
            ScrollWindowDown(cur_, 1);
            return Stage::End;
        case kCursorUp: case kBlockUp:
            // With both the cursor and the window at the first line there is nothing to move or
            // scroll.
            if (cur_->CursorLine == 1 && cur_->TopLine == 1) return Stage::End;
            MoveCursorUp(cur_, Repeats(command));
            flags_.cursorMoved = true;
            return Stage::Go;
        case kScrollUp:
            if (cur_->CursorLine == 1 && cur_->TopLine == 1) return Stage::End;
            ScrollWindowUp(cur_, -1);
            return Stage::End;
        case kCursorRight: case kBlockRight: case kScrollRight:
            // The second half covers a cursor standing in blank space behind the last line. With
            // LineStart 100 and TextLen 105, column 7 gives 107 and ends the call.
            if (cur_->CursorOffset == buf_->TextLen ||
                (cur_->CursorLine == buf_->Lines && cur_->LineStart + cur_->CursorColumn > buf_->TextLen))
                return Stage::End;
            if (command == kScrollRight) {
                // A sideways scroll covers a quarter of the window's columns and leaves the cursor
                // movement out.
                ScrollWindowRight(cur_, Cols() / 4);
                flags_.fullRepaint = flags_.scrolledSideways = true;
            } else {
                MoveCursorRight(cur_);
                flags_.cursorMoved = true;
            }
            return Stage::Go;
        case kCursorLeft: case kBlockLeft: case kScrollLeft:
            if (cur_->CursorOffset == 0) return Stage::End;
            if (command == kScrollLeft) {
                ScrollWindowLeft(cur_, Cols() / 4);
                flags_.fullRepaint = flags_.scrolledSideways = true;
            } else {
                MoveCursorLeft(cur_);
                flags_.cursorMoved = true;
            }
            return Stage::Go;
        case kBlockStartOfLine:
            if (cur_->CursorOffset == cur_->LineStart && cur_->CursorLine != 1 &&
                (cur_->CursorLine <= Rows() || cur_->CursorLine == cur_->TopLine)) {
                DoEditCommand(cur_, kBlockStartOfDoc, 0, 0, 0);
                return Stage::Go;
            }
            [[fallthrough]];
        case kCursorStartOfLine:
            // The window was scrolled away from the cursor, so this press brings the cursor line
            // back into view instead of moving along it. The pending redraw is left for the next
            // command.
            if (OutsideWindow()) {
                cur_->RedrawPending = 1;
                ShowLine(cur_, cur_->CursorLine, 1);
            } else {
                MoveHome(cur_);
            }
            flags_.cursorMoved = true;
            return AtTextStartEnds(command);
        case kBlockEndOfLine:
            if (IsLineEnd(cur_, cur_->CursorOffset) && cur_->CursorOffset != buf_->TextLen &&
                cur_->CursorLine == cur_->TopLine + Rows() - 1) {
                DoEditCommand(cur_, kBlockEndOfDoc, 0, 0, 0);
                return Stage::Go;
            }
            [[fallthrough]];
        case kCursorEndOfLine:
            if (cur_->CursorOffset >= buf_->TextLen) return Stage::End;
            if (OutsideWindow()) {
                cur_->RedrawPending = 1;
                ShowLine(cur_, cur_->CursorLine, 1);
            } else {
                MoveEnd(cur_);
            }
            flags_.cursorMoved = true;
            return Stage::Go;
        case kCursorWordRight: case kBlockWordRight: case kBlockWordRight2:
            MoveWordRight(cur_);
            return Stage::Go;
        case kCursorWordLeft: case kBlockWordLeft: case kBlockWordLeft2:
            MoveWordLeft(cur_);
            return Stage::Go;
        case kScrollPageDown:
            // Tested here as well as below, so that ScrollOnly is not left set when the page
            // movement does not take place.
            if (cur_->CursorOffset == buf_->TextLen) return Stage::End;
            cur_->ScrollOnly = 1;
            [[fallthrough]];
        case kCursorPageDown: case kBlockPageDown:
            if (cur_->CursorOffset == buf_->TextLen) return Stage::End;
            PageDown(cur_);
            flags_.cursorMoved = true;
            return Stage::Go;
        case kScrollPageUp:
            // Set before the shared code, since PageUp is the same call for scrolling and for
            // moving the cursor.
            cur_->ScrollOnly = 1;
            [[fallthrough]];
        case kCursorPageUp: case kBlockPageUp:
            PageUp(cur_);
            flags_.cursorMoved = true;
            return Stage::Go;
        case kCursorDocStart: case kBlockStartOfDoc:
            CursorToDocStart(cur_);
            flags_.cursorMoved = true;
            return AtTextStartEnds(command);
        case kCursorDocEnd: case kBlockEndOfDoc:
            if (cur_->CursorOffset == buf_->TextLen) return Stage::End;
            CursorToDocEnd(cur_);
            flags_.cursorMoved = true;
            return Stage::Go;
        default:
            return Stage::Go;
        }
    }

    // A plain move to the start that finds the cursor at offset 0 ends the
    // call; the block variants go on and extend the block.
    Stage AtTextStartEnds(LONG command) {
        if (cur_->CursorOffset == 0 && !IsBlockVariant(command)) return Stage::End;
        return Stage::Go;
    }

    // Works in rows of 16 bytes and, for left and right, in half bytes. The line and page scroll
    // commands act as cursor movements here, but only the block commands set the extend flag.
    Stage HexMovement(LONG command) {
        HexView* h = hex_;
        switch (command) {
        case kCursorDown: case kBlockDown: case kScrollDown:
            if (command == kBlockDown) flags_.extend = true;
            if (!HexCursorDown(h, Repeats(command))) return Stage::End;
            flags_.hexMoved = true;
            return Stage::Go;
        case kCursorUp: case kBlockUp: case kScrollUp:
            if (command == kBlockUp) flags_.extend = true;
            // An offset below 16 is on the first row, which has no row above it.
            if (cur_->CursorOffset < 16) return Stage::End;
            HexCursorUp(h, Repeats(command));
            flags_.hexMoved = true;
            return Stage::Go;
        case kCursorRight: case kBlockRight: case kScrollRight:
            if (command == kBlockRight) flags_.extend = true;
            if (cur_->CursorOffset == buf_->TextLen) return Stage::End;
            // In pane 1 the cursor steps through the two digits of a byte: from the first it goes
            // to the second, and only from the second to the next byte. In pane 0 every step moves
            // a whole byte.
            h->Nibble = h->Nibble ? 0 : 1;
            if (h->Nibble == 0 || h->Pane == 0) HexCursorRight(h);
            flags_.hexMoved = true;
            return Stage::Go;
        case kCursorLeft: case kBlockLeft: case kScrollLeft: {
            if (command == kBlockLeft) flags_.extend = true;
            SHORT before = h->Nibble;
            // The mirror of the step to the right: from the second digit to the first within the
            // byte, and from the first to the second digit of the byte before.
            h->Nibble = h->Nibble ? 0 : 1;
            if (h->Nibble == 1 || h->Pane == 0) {
                if (!HexCursorLeft(h)) {
                    // At offset 0 the digit stays where it was.
                    h->Nibble = before;
                    return Stage::End;
                }
                flags_.hexMoved = true;
            }
            return Stage::Go;
        }
        case kCursorStartOfLine: case kBlockStartOfLine: case kCursorDocStart: case kBlockStartOfDoc:
            HexDocStart(h);
            return Stage::End;
        case kCursorEndOfLine: case kBlockEndOfLine: case kCursorDocEnd: case kBlockEndOfDoc:
            if (command == kBlockEndOfLine || command == kBlockEndOfDoc) flags_.extend = true;
            if (OnLastHexRow()) return Stage::End;
            HexDocEnd(h);
            flags_.hexMoved = true;
            return Stage::Go;
        case kCursorPageDown: case kBlockPageDown: case kScrollPageDown:
            if (command == kBlockPageDown) flags_.extend = true;
            if (OnLastHexRow()) return Stage::End;
            HexPageDown(h);
            flags_.hexMoved = true;
            return Stage::Go;
        case kCursorPageUp: case kBlockPageUp: case kScrollPageUp:
            if (command == kBlockPageUp) flags_.extend = true;
            if (cur_->CursorOffset < 16) return Stage::End;
            HexPageUp(h);
            flags_.hexMoved = true;
            return Stage::Go;
        default:
            return Stage::Go;
        }
    }

    // The editing commands of the first stage (both modes) and of the text
    // stage: each row names the handler and what the command needs before
    // it runs. An id without a row passes the stage without effect.
    enum Needs : unsigned {
        kNoNeeds = 0,
        kTextOnly = 1,          // nothing happens in hex mode
        kWriteAccess = 2,       // refused in view mode with its message; the tail runs
        kForcesPersistent = 4,  // persistent blocking is on while it runs
    };
    // The first stage has no use for key and character and passes them as 0.
    struct Call {
        LONG command, key, character;
    };
    struct Handler {
        LONG id;
        unsigned needs;
        Stage (Executor::*run)(const Call&);
    };

    // The order of the tests matters. Text-only commands pass silently in hex mode before the view
    // mode message can appear, and persistent blocking is forced only after the command is sure to
    // run. The first row with a matching id decides.
    template <size_t N>
    Stage Dispatch(const Handler (&table)[N], const Call& call) {
        for (const Handler& h : table) {
            if (h.id != call.command) continue;
            if ((h.needs & kTextOnly) && Hex()) return Stage::Go;
            if ((h.needs & kWriteAccess) && ViewMode()) return Stage::Go;
            if (h.needs & kForcesPersistent) ForcePersistent();
            return (this->*h.run)(call);
        }
        return Stage::Go;
    }

    Stage EditingFirstStage(LONG command) {
        // kSpace and kTab have rows here and again in the text stage. The earlier handler can end
        // the call or set a flag to hold back the later one.
        static constexpr Handler kFirstStage[] = {
            {kSpace, kNoNeeds, &Executor::ReadOnlySpace},
            {kTab, kNoNeeds, &Executor::TabFirst},
            {kBeginBlock, kNoNeeds, &Executor::BeginBlockCommand},
            {kEndBlock, kNoNeeds, &Executor::EndBlockCommand},
            {kBlockWord, kTextOnly, &Executor::BlockWordOrLine},
            {kBlockLine, kTextOnly, &Executor::BlockWordOrLine},
            {kBlockAll, kTextOnly, &Executor::BlockAll},
            {kBlockClear, kNoNeeds, &Executor::BlockClear},
            {kQuoteBlock, kTextOnly | kWriteAccess | kForcesPersistent, &Executor::QuoteOrShiftBlock},
            {kStripBlockQuotes, kTextOnly | kWriteAccess | kForcesPersistent, &Executor::QuoteOrShiftBlock},
            {kIndentBlock, kTextOnly | kWriteAccess | kForcesPersistent, &Executor::QuoteOrShiftBlock},
            {kUnindentBlock, kTextOnly | kWriteAccess | kForcesPersistent, &Executor::QuoteOrShiftBlock},
            {kCopyLineToClipbrd, kNoNeeds, &Executor::CopyLine},
            {kAddLineToClipbrd, kNoNeeds, &Executor::CopyLine},
            {kCutLineToClipbrd, kWriteAccess, &Executor::CutLine},
            {kCutandAddLineToClipbrd, kWriteAccess, &Executor::CutLine},
            {kCutBlockToClipbrd, kWriteAccess, &Executor::CutBlockToClipboard},
            {kCopyBlockToClipbrd, kNoNeeds, &Executor::CopyBlockToClipboard},
            {kPasteBlockFromClipbrd, kWriteAccess, &Executor::PasteFromClipboard},
            {kClearBlock, kNoNeeds, &Executor::ClearBlockCommand},
            {kAddBlockToClipbrd, kNoNeeds, &Executor::AddBlockToClipboard},
            {kCutAndAddBlockToClipbrd, kWriteAccess, &Executor::CutAndAddBlockToClipboard},
            {kMoveToBlock, kNoNeeds, &Executor::MoveToBlockStart},
            {kRecordMacro, kWriteAccess, &Executor::RecordMacroCommand},
            {kPlayMacro, kWriteAccess, &Executor::PlayMacroCommand},
            {kIncreaseLMargin, kNoNeeds, &Executor::LeftMargin},
            {kDecreaseLMargin, kNoNeeds, &Executor::LeftMargin},
            {kIncreaseRMargin, kNoNeeds, &Executor::RightMargin},
            {kDecreaseRMargin, kNoNeeds, &Executor::RightMargin},
        };
        return Dispatch(kFirstStage, Call{command, 0, 0});
    }

    Stage ReadOnlySpace(const Call&) {
        // In a read-only text the space key first takes away a block that is not persistent.
        // Ending the call keeps SpaceKey from paging down on the same press.
        if (buf_->ReadOnly && HasBlock(cur_) && !OptionsOf(wnd_).PersistentBlocking) {
            UnmarkBlock(cur_);
            return Stage::End;
        }
        return Stage::Go;
    }

    Stage TabFirst(const Call&) {
        if (Hex()) {
            hex_->Pane = hex_->Pane ? 0 : 1;
            // The other pane starts on the first digit of the byte, whichever digit was current
            // before.
            hex_->Nibble = 0;
            flags_.hexMoved = true;
        } else if (!buf_->WndWrap && HasBlock(cur_)) {
            // Set before the view mode test, so that a refused indent does not show its message
            // again from TabKey.
            flags_.blockIndented = true;
            if (ViewMode()) return Stage::Go;
            ForcePersistent();
            ShiftBlockRight(cur_);
        }
        return Stage::Go;
    }

    Stage BeginBlockCommand(const Call&) {
        BeginBlock();
        return Stage::Go;
    }

    Stage EndBlockCommand(const Call&) {
        EndBlock();
        return Stage::Go;
    }

    Stage BlockWordOrLine(const Call& call) {
        Finds().SelectionFinds = 1;
        if (call.command == kBlockWord) SelectWord(cur_);
        else SelectLine(cur_, 0);
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage BlockAll(const Call&) {
        // Column blocking does not hold the command back: the message is shown and the whole text
        // is marked all the same.
        if (OptionsOf(wnd_).ColumnBlocking) Windows().StatusMessage(main_, "Column blocking is ON.", 0, 1, 1, 1);
        MarkWholeText(cur_);
        return Stage::Go;
    }

    Stage BlockClear(const Call&) {
        // Asks for the block as it was at entry, so the call ends when there was nothing to clear.
        if (!snap_.hadBlock) return Stage::End;
        if (!Hex()) DropBlock();
        return Stage::Go;
    }

    Stage QuoteOrShiftBlock(const Call& call) {
        switch (call.command) {
        case kQuoteBlock: InsertQuoteChars(cur_); break;
        case kStripBlockQuotes: StripQuoteChars(cur_); break;
        case kIndentBlock: ShiftBlockRight(cur_); break;
        default: ShiftBlockLeft(cur_); break;
        }
        return Stage::Go;
    }

    Stage CopyLine(const Call& call) {
        LineToClipboard(cur_, call.command == kCopyLineToClipbrd ? kToClipboard : kToClipboardAppend, 0);
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage CutLine(const Call& call) {
        LineToClipboard(cur_, call.command == kCutLineToClipbrd ? kToClipboard : kToClipboardAppend, 1);
        return Stage::Go;
    }

    Stage CutBlockToClipboard(const Call&) {
        Windows().SetBlockShown(view_, 0);
        // BeginBlock switches this option on; a cut ends that state for good, since Tail restores
        // the option only when it was forced for the call.
        OptionsOf(wnd_).PersistentBlocking = 0;
        CutBlock(cur_, kToClipboard);
        // The marked text is gone, so neither a running block nor an open block start may lead
        // Tail to extend the block.
        flags_.extend = false;
        cur_->BlockMarking = 0;
        flags_.fullRepaint = flags_.clipboardChanged = true;
        return Stage::Go;
    }

    Stage CopyBlockToClipboard(const Call&) {
        CopyBlockTo(cur_, kToClipboard);
        // A plain copy gives up the block, whereas adding to the clipboard keeps it for further
        // use.
        UnmarkBlock(cur_);
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage PasteFromClipboard(const Call&) {
        Windows().SetBlockShown(view_, 0);
        PasteBlock(cur_);
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage ClearBlockCommand(const Call&) {
        if (!snap_.hadBlock) return Stage::End;
        DropBlock();
        return Stage::Go;
    }

    Stage AddBlockToClipboard(const Call&) {
        CopyBlockTo(cur_, kToClipboardAppend);
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage CutAndAddBlockToClipboard(const Call&) {
        CutBlock(cur_, kToClipboardAppend);
        return Stage::Go;
    }

    Stage MoveToBlockStart(const Call&) {
        // A negative offset means that no block point is set, and the cursor then stays where it
        // is.
        if (cur_->BlockBegin.offset >= 0) GoToOffset(cur_, cur_->BlockBegin.offset, 1, !Hex());
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage RecordMacroCommand(const Call&) {
        if (ExecHooks().RecordMacro) ExecHooks().RecordMacro(cur_);
        return Stage::Go;
    }

    Stage PlayMacroCommand(const Call&) {
        if (ExecHooks().PlayMacro) ExecHooks().PlayMacro(cur_);
        return Stage::Go;
    }

    // The margin moves in steps of one character cell, and the number of columns follows from the
    // space that is left: a client width of 800, a margin of 16 and cells of 8 give 98 columns.
    Stage LeftMargin(const Call& call) {
        LONG cell = std::max<LONG>(1, view_->CellCx);
        LONG& left = Settings().LeftMargin;
        if (call.command == kDecreaseLMargin) {
            // Refused below two cells so that at least one cell remains: with cells of 8, a margin
            // of 16 still goes to 8, and 15 stays.
            if (left < 2 * cell) return Stage::End;
            left -= cell;
        } else {
            left += cell;
        }
        view_->Cols = std::max<LONG>(1, (wnd_->ClientCx - left) / cell);
        quillpad::EditorSettings().LeftMargin = left;   // kept with the settings
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage RightMargin(const Call& call) {
        // While a read-only wrapped view is still being wrapped the margin is left alone, so
        // WrapColumn does not change in the middle of that work.
        if (buf_->ViewWrap && buf_->ReadOnly && buf_->Wrapping.load()) return Stage::Go;
        LONG& right = ExecSettings().RightMargin;
        if (call.command == kDecreaseRMargin) {
            // The smallest right margin is 1.
            if (right < 2) return Stage::Go;
            --right;
        } else {
            ++right;
        }
        // The same value goes to the window's options, the kept settings and the buffer's wrap
        // column. They have to change together, or the wrapping and the displayed margin would
        // disagree.
        OptionsOf(wnd_).RightMargin = right;
        quillpad::EditorSettings().RightMargin = right;
        buf_->WrapColumn = right;
        flags_.fullRepaint = flags_.marginChange = true;
        wnd_->Relayout = 1;
        return Stage::Go;
    }


    // Switching persistent blocking off here is lasting, unlike the forced option, which is
    // restored at the end of the call.
    void DropBlock() {
        OptionsOf(wnd_).PersistentBlocking = 0;
        Windows().SetBlockShown(view_, 1);
        UnmarkBlock(cur_);
        flags_.fullRepaint = true;
    }

    // For hex mode, where a row number is the offset divided by 16. A point with a negative offset
    // is unset, and then nothing is drawn.
    void RedrawBlockRows(const BlockPoint& a, const BlockPoint& b) {
        if (a.offset >= 0 && b.offset >= 0)
            Windows().RedrawLines(wnd_, std::min(a.offset, b.offset) / 16, std::max(a.offset, b.offset) / 16);
    }

    BlockPoint CursorPoint() const { return {cur_->CursorColumn, cur_->CursorLine, cur_->CursorOffset}; }

    void BeginBlock() {
        // A second begin while marking acts as the end of the block, through a nested call that
        // sets the points and runs its own tail.
        if (cur_->BlockMarking) {
            DoEditCommand(cur_, kEndBlock, 0, 0, 0);
            return;
        }
        Windows().SetBlockShown(view_, 0);
        cur_->BlockMarking = 1;
        // With this on, later cursor movements keep the block after marking has ended.
        OptionsOf(wnd_).PersistentBlocking = 1;
        // Kept so that the rows of the old block can be redrawn as well as those of the new one.
        BlockPoint oldBegin = cur_->BlockBegin, oldEnd = cur_->BlockEnd;
        // Hex mode moves by offset, so the column is worked out before the point is stored.
        if (Hex()) OffsetToColumn(cur_, 0);
        cur_->BlockBegin = CursorPoint();
        // An end that lies before the new begin, or is unset with a negative offset, is pulled up
        // to it. The block is then empty and grows with the cursor.
        if (cur_->BlockEnd.offset < cur_->BlockBegin.offset) cur_->BlockEnd = cur_->BlockBegin;
        if (Hex()) {
            RedrawBlockRows(oldBegin, oldEnd);
            RedrawBlockRows(cur_->BlockBegin, cur_->BlockEnd);
        }
        flags_.fullRepaint = true;
    }

    void EndBlock() {
        // Without a begun block the command leaves the points alone.
        if (!cur_->BlockMarking) return;
        Windows().SetBlockShown(view_, 0);
        // Cleared before the tail runs, which would otherwise go on extending the block.
        cur_->BlockMarking = 0;
        BlockPoint oldBegin = cur_->BlockBegin, oldEnd = cur_->BlockEnd;
        if (!Hex()) {
            if (cur_->CursorOffset < cur_->BlockBegin.offset) {
                if (cur_->BlockEnd.offset < 0) cur_->BlockEnd = cur_->BlockBegin;
                else cur_->BlockEnd = oldBegin;
                cur_->BlockBegin = CursorPoint();
            } else {
                cur_->BlockEnd = CursorPoint();
            }
        } else {
            OffsetToColumn(cur_, 0);
            cur_->BlockEnd = CursorPoint();
            if (cur_->BlockEnd.offset < cur_->BlockBegin.offset) cur_->BlockBegin = cur_->BlockEnd;
            RedrawBlockRows(oldBegin, oldEnd);
            RedrawBlockRows(cur_->BlockBegin, cur_->BlockEnd);
        }
        flags_.fullRepaint = true;
    }

    Stage TextStage(LONG command, LONG key, LONG character) {
        // The typing and delete keys ask for write access in their handlers instead of here,
        // because they end the call when refused, whereas a refusal by the table lets the tail
        // run. The space key pages through a read-only text and so is not refused at all.
        static constexpr Handler kTextStage[] = {
            {kTypedChar, kNoNeeds, &Executor::TypedCommand},
            {kComposedChar, kNoNeeds, &Executor::ComposedCommand},
            {kSpace, kNoNeeds, &Executor::SpaceKey},
            {kBackSpace, kNoNeeds, &Executor::BackSpaceKey},
            {kDelete, kNoNeeds, &Executor::DeleteKey},
            {kDeleteWord, kWriteAccess, &Executor::DeleteWordCommand},
            {kDeleteLine, kWriteAccess, &Executor::DeleteLineCommand},
            {kDeleteToEOL, kWriteAccess, &Executor::DeleteToEndCommand},
            {kTab, kNoNeeds, &Executor::TabKey},
            {kNewLine, kWriteAccess, &Executor::NewLine},
            {kInsertNewLine, kWriteAccess, &Executor::NewLine},
            {kCopyBlock, kWriteAccess, &Executor::CopyBlockHere},
            {kMoveBlock, kWriteAccess, &Executor::MoveBlockHere},
            {kDeleteBlock, kWriteAccess, &Executor::DeleteBlockCommand},
        };
        return Dispatch(kTextStage, Call{command, key, character});
    }

    Stage TypedCommand(const Call& call) { return TypedText(call.key, call.character); }

    Stage ComposedCommand(const Call& call) { return Composed(call.character); }

    Stage SpaceKey(const Call&) {
        if (buf_->ReadOnly) {
            // In a read-only text space works as page down. The nested call moves the cursor and
            // runs a complete tail of its own.
            DoEditCommand(cur_, kCursorPageDown, 0, 0, 0);
            return Stage::Go;
        }
        // Typing over a marked block: its text has to go before the new character is put at the
        // cursor.
        DeleteMarkedBlock(cur_);
        TypeText(cur_, " ", 1, 0);
        return Stage::Go;
    }

    Stage BackSpaceKey(const Call&) {
        if (!buf_->ReadOnly) DeleteMarkedBlock(cur_);
        DeleteLeft(cur_);
        return Stage::Go;
    }

    Stage DeleteKey(const Call&) {
        if (ViewMode()) return Stage::End;
        // Either the marked block goes or the character at the cursor, not both with one press.
        if (!DeleteMarkedBlock(cur_)) {
            DeleteChar(cur_);
            Windows().InvalidateEditWindow(wnd_);
        }
        return Stage::Go;
    }

    Stage DeleteWordCommand(const Call&) {
        DeleteWordRight(cur_);
        return Stage::Go;
    }

    Stage DeleteLineCommand(const Call&) {
        DeleteCursorLine(cur_);
        return Stage::Go;
    }

    Stage DeleteToEndCommand(const Call&) {
        DeleteToLineEnd(cur_);
        return Stage::Go;
    }

    Stage TabKey(const Call&) {
        // The flag is tested first, so a tab that has already gone to the block shows no second
        // message in view mode.
        if (flags_.blockIndented || ViewMode()) return Stage::Go;
        TypeTab();
        return Stage::Go;
    }

    Stage NewLine(const Call& call) {
        DeleteMarkedBlock(cur_);
        InsertLineBreak(cur_);
        // After the break the cursor is on the new line. This variant takes it back to the end of
        // the line above, so the new line opens below the cursor.
        if (call.command == kInsertNewLine) {
            MoveCursorUp(cur_, 1);
            MoveEnd(cur_);
        }
        return Stage::Go;
    }

    Stage CopyBlockHere(const Call&) {
        Windows().SetBlockShown(view_, 0);
        CopyBlockTo(cur_, kToCursor);
        return Stage::Go;
    }

    Stage MoveBlockHere(const Call&) {
        Windows().SetBlockShown(view_, 0);
        // A move is a cut whose target is the cursor.
        CutBlock(cur_, kToCursor);
        return Stage::Go;
    }

    Stage DeleteBlockCommand(const Call&) {
        Windows().SetBlockShown(view_, 0);
        DeleteBlockText(cur_, 1);
        flags_.fullRepaint = true;
        return Stage::Go;
    }


    void TypeTab() {
        DeleteMarkedBlock(cur_);
        if (ExecSettings().UseTabs) {
            TypeText(cur_, "\t", 1, 0);
        } else {
            LONG tab = std::max<LONG>(1, Settings().TabSize);
            // The next tab stop, with columns counted from 1. For a tab size of 8, columns 1 to 8
            // lead to 9, and column 9 leads to 17.
            LONG target = ((cur_->CursorColumn - 1) / tab + 1) * tab + 1;
            LONG keep = Settings().FillWithTabs;
            // FillToColumn would otherwise be free to fill with tab characters, while this branch
            // is for blanks. The setting is shared by the whole editor, so it is put back directly
            // after the call.
            Settings().FillWithTabs = 0;
            FillToColumn(cur_, target, 0);
            Settings().FillWithTabs = keep;
            // The blanks can push the line past the wrap column, so the paragraph is set anew.
            // Since that can shift every line below, the redraw goes to the bottom of the window
            // and slightly beyond; without word wrap one line is enough.
            if (buf_->WordWrap && !buf_->ReadOnly) {
                if (Reflow().ReflowParagraph) Reflow().ReflowParagraph(cur_, 1, 0);
                Windows().RedrawLines(wnd_, cur_->CursorLine, cur_->TopLine + Rows() + 2);
            } else {
                Windows().RedrawLines(wnd_, cur_->CursorLine, cur_->CursorLine);
            }
        }
        OffsetToColumn(cur_, 1);
    }

    Stage TypedText(LONG key, LONG character) {
        // Keys that carry this bit are not text and end the call before the block is touched.
        if (key & kVirtualKeyBit) return Stage::End;
        if (ViewMode()) return Stage::End;
        // A block over the whole text is only unmarked, so one typed character cannot wipe out
        // everything. A smaller block is replaced by the character.
        if (!OptionsOf(wnd_).PersistentBlocking && HasBlock(cur_) &&
            std::min(cur_->BlockBegin.offset, cur_->BlockEnd.offset) == 0 &&
            std::max(cur_->BlockBegin.offset, cur_->BlockEnd.offset) == buf_->TextLen)
            UnmarkBlock(cur_);
        else
            DeleteMarkedBlock(cur_);
        char c = static_cast<char>(character);
        TypeText(cur_, &c, 1, 0);
        flags_.fullRepaint = true;
        // A composed character that follows is then entered on its own and does not replace this
        // one.
        DeadKeyState = -1;
        return Stage::Go;
    }

    Stage Composed(LONG character) {
        if (ViewMode()) return Stage::End;
        DeleteMarkedBlock(cur_);
        char c = static_cast<char>(character);
        // The waiting character stays as it is and the cursor steps over it. At the text end there
        // is nothing to step over.
        if (character == kSpaceAfterDeadKey) {
            DeadKeyState = 0;
            if (cur_->CursorOffset < buf_->TextLen) MoveCursorRight(cur_);
        } else if (DeadKeyState == -2) {
            // The waiting character stands at the cursor, so its byte is exchanged in place and
            // the cursor then moves behind it. The state returns to 0 because the pair is
            // complete.
            LONG at = cur_->CursorOffset;
            DeleteText(cur_, at, 1, cur_->CursorLine, kBytesOnly);
            InsertText(cur_, at, &c, 1, cur_->CursorLine, kBytesOnly);
            MoveCursorRight(cur_);
            DeadKeyState = 0;
        } else {
            // The first character of a pair: it is entered and the state now says that the next
            // composed one takes its place.
            TypeText(cur_, &c, 1, 1);
            DeadKeyState = -2;
        }
        flags_.fullRepaint = true;
        return Stage::Go;
    }

    Stage HexStage(LONG command, LONG key, LONG character) {
        switch (command) {
        // In hex mode this key moves left and removes nothing.
        case kBackSpace:
            HexCursorLeft(hex_);
            return Stage::Go;
        case kDelete: {
            if (ViewMode()) return Stage::End;
            // As in text mode, a marked block takes the place of the single byte. The byte's
            // removal has an undo group to itself.
            if (!DeleteMarkedBlock(cur_)) {
                BeginUndoGroup(buf_);
                DeleteText(cur_, cur_->CursorOffset, 1, cur_->CursorLine, 0);
                EndUndoGroup(buf_);
            }
            RedrawHexRows(true);
            return Stage::Go;
        }
        case kSpace:
            if (ViewMode()) return Stage::Go;
            // Passed on as character 32. With the digit pane current HexTyped ignores it, since a
            // blank is no hex digit.
            HexTyped(32, 32);
            return Stage::Go;
        case kTypedChar:
            HexTyped(key, character);
            return Stage::Go;
        default:
            return Stage::Go;
        }
    }

    // toBottom is for changes that shift the bytes behind the cursor and so alter each later row.
    // An overwritten byte affects its own row alone. The edit cursor is hidden during the drawing
    // and shown again afterwards.
    void RedrawHexRows(bool toBottom) {
        if (!Draws(view_)) return;
        Windows().ShowEditCursor(wnd_, 0);
        LONG row = cur_->CursorOffset / 16;
        LONG topRow = hex_->TopOffset / 16;
        Windows().RedrawLines(wnd_, row, toBottom ? topRow + Rows() : row);
        Windows().ShowEditCursor(wnd_, 1);
    }

    void HexTyped(LONG key, LONG character) {
        if (key & kVirtualKeyBit) return;
        if (ViewMode()) return;
        // The first key only removes a block that is not persistent; the character itself is not
        // entered.
        if (HasBlock(cur_) && !OptionsOf(wnd_).PersistentBlocking) {
            UnmarkBlock(cur_);
            return;
        }
        bool digitPane = hex_->Pane == 1;
        BYTE value = static_cast<BYTE>(character);
        // In the digit pane a key changes half of a byte. The byte at the cursor is written as two
        // digits, one is exchanged and the result read back: over 4a, f on the first digit gives
        // fa. Keys that are no hex digits are ignored.
        if (digitPane) {
            int c = std::tolower(character & 0xff);
            if (!std::isxdigit(c)) return;
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", GetCharAt(cur_, cur_->CursorOffset));
            digits[hex_->Nibble ? 1 : 0] = static_cast<char>(c);
            value = static_cast<BYTE>(std::strtoul(digits, nullptr, 16));
        }
        DeleteMarkedBlock(cur_);
        char byte = static_cast<char>(value);
        LONG at = cur_->CursorOffset;
        bool insert = OptionsOf(wnd_).InsertMode != 0;
        // The second digit replaces the byte even in insert mode, because the first digit has
        // already put that byte in. Typing f and 0 before 4a inserts fa and then turns it into f0.
        // The group makes removal and insertion one undo step.
        if ((digitPane && hex_->Nibble == 1) || !insert) {
            BeginUndoGroup(buf_);
            DeleteText(cur_, at, 1, cur_->CursorLine, 0);
            InsertText(cur_, at, &byte, 1, cur_->CursorLine, 0);
            EndUndoGroup(buf_);
        } else {
            InsertText(cur_, at, &byte, 1, cur_->CursorLine, 0);
        }
        // Byte 10 is a line feed, so the start of the cursor's line may have changed.
        if (value == 10) FindLineStart(cur_);
        RedrawHexRows(insert);
        LONG next = at;
        // In the digit pane the cursor goes to the next byte only after the second digit; the
        // first one just switches the digit. In the other pane each character moves on one byte.
        if (digitPane) {
            if (hex_->Nibble == 1) next = at + 1;
            hex_->Nibble = hex_->Nibble ? 0 : 1;
            ClearBlock(cur_);
        } else {
            next = at + 1;
        }
        if (next != at) GoToOffset(cur_, next, 0, 0);
        ScrollToCursor(cur_, 1, 0, 0);
    }

    // Hex mode and wrapped windows have no sideways scrolling to correct.
    void KeepColumnVisible() {
        if (Hex() || flags_.scrolledSideways || buf_->WndWrap) return;
        LONG cols = Cols();
        if (cur_->CursorColumn > cur_->HScroll + cols - 2) {
            // Leaves the cursor about three quarters across the window, with room to go on. With
            // 80 columns and HScroll 0, column 79 scrolls by 79 - 60 = 19.
            ScrollHorizontal(cur_, (cur_->CursorColumn - cur_->HScroll) - 3 * (cols / 4));
        } else if (cur_->CursorColumn <= cur_->HScroll) {
            // Makes the cursor's column the first visible one: with HScroll 40 and column 30 the
            // scroll is -11, which leads to 29.
            ScrollHorizontal(cur_, cur_->CursorColumn - cur_->HScroll - 1);
        } else {
            return;
        }
        Windows().PaintPending(wnd_);
        Windows().SetScrollPositions(wnd_);
    }

    // Extends the block from the entry position in the snapshot to the cursor's present place. It
    // relies on running after the movement and on the snapshot still holding the old position.
    void ExtendBlock() {
        if (Hex()) OffsetToColumn(cur_, 0);
        BlockPoint& b = cur_->BlockBegin;
        BlockPoint& e = cur_->BlockEnd;
        // A column block goes on only if the cursor started at one of its corners. A stream block
        // goes on whenever it is not empty. Otherwise a new block begins at the entry position.
        bool continues = OptionsOf(wnd_).ColumnBlocking
                             ? (snap_.column == b.column && snap_.line == b.line) ||
                                   (snap_.column == e.column && snap_.line == e.line)
                             : b.offset != e.offset;
        cur_->AnchorColumn = snap_.column;
        cur_->AnchorLine = snap_.line;
        cur_->AnchorOffset = snap_.offset;
        BlockPoint at{snap_.column, snap_.line, snap_.offset};
        if (!continues) {
            // A column block that the cursor was not attached to is taken off the screen before
            // the new one starts.
            if (b.offset >= 0 && b.offset != e.offset) {
                ClearBlock(cur_);
                if (Draws(view_)) Windows().RepaintView(view_, 0);
            }
            b = e = at;
        }
        // The block end at the anchor follows the cursor; begin stays before end.
        BlockPoint now = CursorPoint();
        // With both ends at 10, a move to 14 sets the end to 14 and a move back to 12 shortens it
        // to 12. A move from 10 to 4 puts the end before the begin, and the swap below makes it 4
        // to 10; from then on the begin follows the cursor.
        if (e.offset == at.offset) e = now;
        else if (b.offset == at.offset) b = now;
        if (b.offset > e.offset) std::swap(b, e);
        // The block is set here; the window only redraws what changed: the
        // rows from the old to the new cursor, a column block's every line.
        Windows().SetBlockShown(view_, 0);
        if (Hex()) {
            Windows().RedrawLines(wnd_, std::min(at.offset, now.offset) / 16, std::max(at.offset, now.offset) / 16);
        } else {
            LONG from = std::min(at.line, now.line), to = std::max(at.line, now.line);
            // A change of column alters the width on each line of the rectangle, not just between
            // the old and the new cursor line.
            if (OptionsOf(wnd_).ColumnBlocking) from = std::min(from, b.line), to = std::max(to, e.line);
            Windows().RedrawLines(wnd_, from, to);
        }
        cur_->AnchorColumn = now.column;
        cur_->AnchorLine = now.line;
        cur_->AnchorOffset = now.offset;
    }

    // The order matters: scrolling comes first because a new HScroll decides the repaint below,
    // then the block, which can ask for a full repaint, then the painting, and last the menu, the
    // toolbar and the other windows, which need the final state.
    void Tail() {
        KeepColumnVisible();
        if (flags_.extend || cur_->BlockMarking) {
            ExtendBlock();
        } else if (!flags_.persistentForced && !OptionsOf(wnd_).PersistentBlocking && HasBlock(cur_) &&
                   (cur_->CursorOffset != snap_.offset || cur_->CursorColumn != snap_.column)) {
            // A plain move drops a block that is not persistent by making it empty.
            cur_->BlockEnd = cur_->BlockBegin;
            flags_.fullRepaint = true;
        }
        // Put back only after the test above, which must still see that the option was forced.
        if (flags_.persistentForced) OptionsOf(wnd_).PersistentBlocking = snap_.persistent;

        if ((flags_.hexMoved || flags_.fullRepaint || wnd_->Relayout) && Draws(view_)) {
            // A layout request from elsewhere is settled here with a repaint of the view. After a
            // margin change the request stays set and the edit window is repainted.
            if (wnd_->Relayout && !flags_.marginChange) {
                wnd_->Relayout = 0;
                Windows().UpdateStatusPosition(main_);
                Windows().RepaintView(view_, 1);
            } else {
                Windows().RepaintEditWindow(view_, cur_->eWnd, 1);
            }
        } else if (cur_->TopOffset != snap_.topOffset || cur_->HScroll != snap_.hScroll) {
            Windows().PaintPending(wnd_);
            Windows().UpdateStatusPosition(main_);
        }
        cur_->ScrolledV = cur_->ScrolledH = 0;

        // Without a full repaint the cursor, scroll bars and status are brought up to date one by
        // one, and the scroll bars only if the line count or the cursor line changed.
        if (!flags_.fullRepaint && Draws(view_)) {
            Windows().PositionCursor(wnd_);
            if (buf_->Lines != snap_.lines) Windows().SetScrollRanges(wnd_);
            if (cur_->CursorLine != snap_.line) Windows().SetScrollPositions(wnd_);
            // The status position is left as it is while the Alt key is held.
            if (!(ExecHooks().AltHeld && ExecHooks().AltHeld())) Windows().UpdateStatusPosition(main_);
        }
        // Asked again, since the command may have made or removed a block. The menu and the
        // toolbar are refreshed only on a change against the snapshot or, for the menu, after a
        // cut to the clipboard.
        bool hasBlock = HasBlock(cur_);
        if ((hasBlock != snap_.hadBlock || flags_.clipboardChanged) && ExecSettings().ShowMenu &&
            ExecHooks().UpdateMenuEnables)
            ExecHooks().UpdateMenuEnables(cur_);
        if ((hasBlock != snap_.hadBlock || buf_->Modified != snap_.modified) && ExecSettings().ToolBar &&
            cur_->mWnd < kCollectorSlot)
            Windows().RefreshToolButtons(main_);
        if (ExecHooks().EnableWrapButton) ExecHooks().EnableWrapButton(cur_, !Hex() && cur_->mWnd < kClipboardSlot);
        RepaintTwins();
    }

    // Other edit windows of the main window that show the same buffer
    // around the cursor line.
    void RepaintTwins() {
        for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
            // The command's own window has been dealt with by the tail already, and slots that are
            // not in use are passed over.
            if (i == cur_->eWnd || !main_->EWndAllocated[i]) continue;
            EditCursor* other = main_->EditCursors[i];
            TextView* v = main_->TextViews[i];
            if (!other || !v || other->eBuf != cur_->eBuf) continue;
            // Windows that show another part of the text are left alone.
            if (other->TopLine <= cur_->CursorLine && other->TopLine + v->Rows >= cur_->CursorLine)
                Windows().RepaintEditWindow(v, i, 1);
        }
    }

    // The pointers belong to others and must outlive the call; the Executor releases none of them.
    EditCursor* cur_;
    MainWindow* main_;
    EditBuffer* buf_;
    EditWindow* wnd_;
    TextView* view_;
    HexView* hex_;
    Snapshot snap_{};
    CallFlags flags_;
};

}  // namespace

// The entry for every command, including those that handlers start themselves. The value argument
// is only recorded with the macro step and has no effect on the command. The result is 1 when the
// command ran through to its tail and 0 when it ended early or had no window, view or buffer.
LONG DoEditCommand(EditCursor* cur, LONG command, LONG value, LONG key, LONG character) {
    MainWindow* main = MainOf(cur);
    if (!main) return 0;
    EditBuffer* buf = BufferOf(cur);
    Snapshot snap{};
    if (buf) {
        snap.lines = buf->Lines;
        snap.modified = buf->Modified;
    }
    // Recorded before any check, so a refused command is a step as well;
    // the calls a command makes of its own are not (they run again with it).
    static int nesting = 0;
    if (nesting == 0) RecordMacroStep(cur, command, key, character, value);
    // The destructor counts down on every return below, so a call that ends early does not stop
    // the recording of later commands.
    struct Nested {
        Nested() { ++nesting; }
        ~Nested() { --nesting; }
    } nested;
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    snap.offset = cur->CursorOffset;
    snap.line = cur->CursorLine;
    snap.lineStart = cur->LineStart;
    snap.column = cur->CursorColumn;
    snap.topOffset = cur->TopOffset;
    snap.hScroll = cur->HScroll;
    // Read before any handler can change the option, since this is the value that Tail restores.
    snap.persistent = wnd ? OptionsOf(wnd).PersistentBlocking : 0;
    snap.hadBlock = HasBlock(cur);
    // Tested after recording, so a command for a cursor without a window or buffer is still a
    // macro step.
    if (!wnd || !view || !buf) return 0;
    return Executor(cur, main, buf, wnd, view).Run(command, key, character, snap);
}
