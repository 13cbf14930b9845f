// The dispatcher of the text-command executor: entry, the first table
// (switches, show settings, bookmarks, undo and redo, case, jumps, the
// small dialogs and the threads it starts), the second table in text mode,
// and the tail that repaints and refreshes menus.
#include "editor/engine/exec/TextCommand.h"

#include <algorithm>
#include <cstring>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/UndoRing.h"

namespace {

// Stands in until SetEditorDialogs supplies real dialogs. Its answers make callers back out: -1 is
// a cancel to Jump, lies outside the range StripCharacter accepts, and is not the 1 that
// FindOrReplace needs to start a thread.
class QuietDialogs final : public EditorDialogs {
public:
    LONG Run(DialogKind kind, EditCursor*) override { return kind == DialogKind::FillChar ? 2 : -1; }
    bool OpenFileName(MainWindow*, const std::string&, std::string*) override { return false; }
    bool SaveFileName(MainWindow*, const std::string&, std::string*) override { return false; }
    void ShowAsciiTable() override {}
};

QuietDialogs gQuietDialogs;
// Starts at the quiet object and falls back to it, so Dialogs can dereference it without a null
// test.
EditorDialogs* gDialogs = &gQuietDialogs;

// The undo button's item in the toolbar layout.
constexpr LONG kUndoToolItem = 22;
// The main window's Mark Persistent and strip-quotes menu items.
constexpr USHORT kMarkPersistentItem = 2104;
constexpr USHORT kStripQuotesItem = 1520;

// Switch ids of the first table with a case of their own.
bool InFirstTable(LONG c) {
    // Keep this list in step with the switch in FirstTable. An id added only there would still run
    // through DoTextCommand, but IsTextCommandHandled would deny it.
    switch (c) {
    case kToggleInsert: case kToggleAutoIndent: case kToggleColumnBlock: case kToggleWordWrap:
    case kToggleWrapLines: case kToggleSmartWrapLines: case kSetColumnBlock: case kSetNormalBlock:
    case kToggleBlockPersistence: case kToggleHexEdit: case kToggleReadOnly: case kToggleFileLock:
    case kShowTabs: case kShowSpaces: case kShowLineEnds: case kBlockShowTabs: case kBlockShowSpaces:
    case kBlockShowLineEnds: case kMarkSyncScroll: case kPersistentBuffer: case kUndo: case kRedo:
    case kUndoAll: case kRedoAll: case kBlockToUpper: case kBlockToLower: case kWordToUpper: case kWordToLower:
    case kBlockToggle: case kJumpToPos: case kJumpToLine: case kJumpToCursor: case kStripCharacter:
    case kShowAsciiTable: case kSortText: case kSortBlock: case kTranslateCodepage: case kAddCodepageEA:
    case kBlockSpaceFix: case kBlockTabFix: case kLineEndsToCRLF: case kLineEndsToLF: case kRemoveLeadingSpaces:
    case kRemoveTrailingSpaces: case kReadBlock: case kBlockRemoveTrailingSpaces: case kWriteBlock:
    case kSetQuoteCharacter: case kFillColumnBlock: case kFindText: case kReplaceText: case kReplaceNext:
    case kReplaceAll: case kFindNext: case kFindPrev: case kFindHex:
        return true;
    default:
        // One range covers both bookmark groups, from the first set command to the last go
        // command, so an id placed between the groups would also count as handled.
        return c >= kSetBookMark1 && c <= kGoToBookMark0;
    }
}

bool InSecondTable(LONG c) {
    switch (c) {
    case kShowCollector: case kClearCollector: case kAddToCollector: case kRefillCollector:
    case kReselectAllMarkedLines: case kDeselectAllMarkedLines: case kMarkLine: case kMarkLineUp:
    case kMarkLineDown: case kShowModifiedLines: case kCloseCollector: case kFormatParagraph: case kFormatAll:
    case kAlignLineLeft: case kAlignLineRight: case kAlignLineCenter: case kAlignBlockLeft: case kAlignBlockRight:
    case kAlignBlockCenter: case kScrollBlockUp: case kScrollBlockDown: case kScrollBlockLeft:
    case kScrollBlockRight: case kFormatParagraphsInBlock: case kAddParagraphBreaks:
        return true;
    default:
        return false;
    }
}

// The lines from the block's first to its last, the last only when the
// block reaches into it (not when the block ends at its very start).
LONG BlockLineCount(EditCursor* cur) {
    // The block's ends may be stored in either order, so they are sorted by offset before lines
    // are counted.
    const BlockPoint& a = cur->BlockBegin.offset <= cur->BlockEnd.offset ? cur->BlockBegin : cur->BlockEnd;
    const BlockPoint& b = cur->BlockBegin.offset <= cur->BlockEnd.offset ? cur->BlockEnd : cur->BlockBegin;
    bool atLineStart = b.offset > 0 && GetCharAt(cur, b.offset - 1) == '\n';
    return b.line - a.line + (atLineStart ? 0 : 1);
}

}  // namespace

EditorDialogs& Dialogs() { return *gDialogs; }
// The pointer is borrowed and not deleted here, so the object must live as long as it is set. Null
// brings the quiet dialogs back.
void SetEditorDialogs(EditorDialogs* dialogs) { gDialogs = dialogs ? dialogs : &gQuietDialogs; }

TextWorkers& Workers() {
    // Created on first use and shared by the whole program. Its entries may be unset, so the
    // commands test each one before calling it.
    static TextWorkers w;
    return w;
}

std::string& InitialFindText() {
    static std::string text;
    return text;
}

// Answers by id alone: a command listed here can still do nothing, for example in hex or view
// mode.
bool IsTextCommandHandled(LONG command) { return InFirstTable(command) || InSecondTable(command); }

// Copies the saved settings into the records the engine and the executor read. Later changes to
// the settings record do not reach those copies until this runs again or a command writes both.
void ApplyEditorSettings() {
    const quillpad::SettingsRecord& s = quillpad::EditorSettings();
    EngineSettings& e = Settings();
    // Out-of-range values are pulled to the nearest limit: a tab size of 0 becomes 1 and 40
    // becomes 16. The lower limits further down work the same way.
    e.TabSize = std::clamp<int32_t>(s.TabSize, 1, 16);
    e.MaxLineLen = std::max<int32_t>(2, s.MaxLineLen);
    e.PageOverlap = s.PageOverlap;
    e.WrapCursor = s.WrapCursor;
    e.UndoMaxSize = std::max<int32_t>(1, s.UndoMaxSize);
    // A nonzero mode wins. With mode 0 the LineEndLF switch decides, giving 2 for LF and 1 for
    // CRLF, the same numbers the line-end commands store.
    e.LineEndMode = s.LineEndMode ? s.LineEndMode : (s.LineEndLF ? 2 : 1);
    e.FillWithTabs = s.FillWithTabs;
    e.LeftMargin = s.LeftMargin;
    e.SaveBak = s.SaveBak;
    e.AutoSave = s.AutoSave;
    e.AutoSaveTime = std::max<int32_t>(1, s.AutoSaveTime);
    e.DiscardCmdEAs = s.DiscardCmdEAs;
    e.AutoLock = s.AutoLock;
    e.SmartWrap = s.WrapIndent;
    e.SortCaseSensitive = s.SortCaseSensitive;
    e.SortAscending = s.SortAscending;
    ExecutorSettings& x = ExecSettings();
    x.RightMargin = s.RightMargin;
    x.UseTabs = s.UseTabs;
    x.ToolBar = s.ToolBar;
    x.ShowMenu = s.ShowMenu;
}

LONG DoTextCommand(EditCursor* cur, LONG command) {
    MainWindow* main = MainOf(cur);
    if (!cur) return 1;
    // Cleared so that the tail sees only what this command asks for. A nested command clears it
    // too, so an outer command that needs the menu update must set it after the nested call.
    cur->MenuUpdate = 0;
    EditBuffer* buf = BufferOf(cur);
    if (!main || !buf) return 1;
    // A fresh object for each run keeps the tail flags and the entry snapshot from leaking into
    // the next command or a nested one.
    return TextCommand(cur, main, buf).Run(command);
}

LONG TextCommand::Run(LONG command) {
    // Taken before anything runs, because commands can change both the block and its persistence.
    // Sort relies on the first value and Tail puts the second back.
    hadBlock_ = HasBlock(cur_);
    persistent_ = OptionsOf(cur_).PersistentBlocking;
    Outcome first = FirstTable(command);
    // An ended outcome returns its result directly and skips both the second table and the tail.
    if (first.end) return first.result;
    // Hex mode is asked for after the first table, so a command that switched it there is judged
    // by the new mode. Ids the first table does not know arrive here through its default case.
    if (!Hex()) {
        Outcome second = SecondTable(command);
        if (second.end) return second.result;
    }
    Tail();
    return 1;
}

LONG TextCommand::MessageBox(const std::string& title, const std::string& text, LONG buttons) {
    return Questions().MessageDialog(main_->MainWnd, cur_->eWnd, title, text, buttons);
}

void TextCommand::Hint(const std::string& text) {
    if (quillpad::EditorSettings().GeneralHelp) Windows().StatusMessage(main_, text, 0, 1, 1, 0);
}

TextCommand::Outcome TextCommand::FirstTable(LONG command) {
    if (command >= kSetBookMark1 && command <= kSetBookMark0) {
        // The id's distance from kSetBookMark1 is the bookmark slot: that command uses slot 0 and
        // the next id slot 1. The go commands count the same way, so both groups must keep the
        // same order.
        SavePosition(cur_, command - kSetBookMark1);
        return Go();
    }
    if (command >= kGoToBookMark1 && command <= kGoToBookMark0) {
        RestorePosition(cur_, command - kGoToBookMark1, 1);
        // Set before ShowLine, as the jump commands do, so the request is already in place when
        // the line is brought into view.
        cur_->RedrawPending = 1;
        ShowLine(cur_, cur_->CursorLine, 1);
        repaint_ = true;
        return Go();
    }
    switch (command) {
    case kToggleInsert: case kToggleAutoIndent: case kToggleColumnBlock: case kSetColumnBlock:
    case kSetNormalBlock: case kToggleBlockPersistence:
        return Switches(command);
    case kShowTabs: case kShowSpaces: case kShowLineEnds: case kBlockShowTabs: case kBlockShowSpaces:
    case kBlockShowLineEnds:
        return ShowSetting(command);
    case kMarkSyncScroll:
        if (main_->MultiMode) Windows().ToggleSyncScroll(main_);
        return Go();
    case kPersistentBuffer:
        // Only posts the menu item; the switch happens when the main window handles it, not during
        // this run.
        Windows().PostMenuCommand(main_, kMarkPersistentItem);
        return Go();
    case kUndo: case kRedo: case kUndoAll: case kRedoAll:
        return UndoRedo(command);
    case kBlockToUpper: case kBlockToLower: case kBlockToggle: case kWordToUpper: case kWordToLower:
        return CaseCommand(command);
    case kJumpToPos: case kJumpToLine: case kJumpToCursor:
        return Jump(command);
    case kStripCharacter:
        return StripCharacter();
    case kSetQuoteCharacter:
        // The dialog's answer becomes the result of DoTextCommand, and the tail does not run.
        return End(Dialogs().Run(DialogKind::QuoteChar, cur_));
    case kFindHex:
        return End(Dialogs().Run(DialogKind::FindChar, cur_));
    case kFillColumnBlock:
        if (Hex() || ViewMode()) return Go();
        FillColumnBlock(cur_);
        // The fill may disturb the persistence switch, so the tail is told to put the entry value
        // back as well as to repaint.
        repaint_ = restorePersistent_ = true;
        return Go();
    case kShowAsciiTable:
        Dialogs().ShowAsciiTable();
        return Go();
    case kSortText: case kSortBlock:
        return Sort(command);
    case kBlockSpaceFix: case kBlockTabFix: case kLineEndsToCRLF: case kLineEndsToLF:
        return Conversion(command);
    case kRemoveLeadingSpaces: case kRemoveTrailingSpaces: case kBlockRemoveTrailingSpaces:
        return RemoveBlanks(command);
    case kToggleWordWrap:
        return ToggleWordWrap();
    case kToggleWrapLines:
        return ToggleWrapLines();
    case kToggleSmartWrapLines:
        return ToggleSmartWrapLines();
    case kToggleHexEdit:
        return ToggleHexEdit();
    case kToggleReadOnly:
        return ToggleReadOnly();
    case kToggleFileLock:
        return ToggleFileLock();
    case kTranslateCodepage:
        return TranslateCodepage();
    case kAddCodepageEA:
        return AddCodepageEA();
    case kReadBlock:
        return ReadBlock();
    case kWriteBlock:
        return WriteBlock();
    case kFindText: case kReplaceText:
        return FindOrReplace(command == kReplaceText);
    case kFindNext: case kFindPrev:
        return FindNextOrPrev(command == kFindNext);
    case kReplaceNext: case kReplaceAll:
        return ReplaceNextOrAll(command == kReplaceAll);
    default:
        return Go();
    }
}

TextCommand::Outcome TextCommand::Switches(LONG command) {
    EditOptions& options = OptionsOf(cur_);
    switch (command) {
    case kToggleInsert:
        if (ViewMode()) return Go();
        options.InsertMode = options.InsertMode ? 0 : 1;
        if (wnd_) {
            // The cursor is rebuilt after InsertMode has changed, so CreateEditCursor already sees
            // the new mode. It is hidden before the rebuild and shown again only once it has been
            // positioned.
            Windows().ShowEditCursor(wnd_, 0);
            Windows().CreateEditCursor(wnd_);
            Windows().PositionCursor(wnd_);
            Windows().ShowEditCursor(wnd_, 1);
        }
        Windows().UpdateStatusFields(main_);
        menuChecks_ = true;
        return Go();
    case kToggleAutoIndent:
        if (ViewMode() || Hex()) return Go();
        options.AutoIndent = options.AutoIndent ? 0 : 1;
        menuChecks_ = true;
        Windows().UpdateStatusFields(main_);
        Hint(std::string("Auto line indent is ") + (options.AutoIndent ? "ON" : "OFF") + ".");
        return Go();
    case kToggleColumnBlock: {
        if (Hex()) return Go();
        options.ColumnBlocking = options.ColumnBlocking ? 0 : 1;
        Windows().UpdateStatusButtons(main_);
        BlockPoint& b = cur_->BlockBegin;
        BlockPoint& e = cur_->BlockEnd;
        // Only switching on widens the block, and only when both offsets are 0 or more. Two ends
        // at column 5 become 5 and 6; switching off again does not take the added column back.
        if (options.ColumnBlocking && b.offset >= 0 && e.offset >= 0 && b.column == e.column) {
            // A column block needs a width of at least one column.
            e.offset += 1;
            e.column += 1;
            if (wnd_) Windows().RedrawLines(wnd_, b.line, e.line + 1);
        }
        Hint(options.ColumnBlocking ? "Column blocking ON.  Use LMB to line block."
                                    : "Line blocking ON.  Use RMB to column block.");
        menuChecks_ = allViews_ = true;
        return Go();
    }
    case kSetColumnBlock:
        // Asking for column blocking while it is on switches it off. The nested command runs its
        // own tail with its own flags, so none are set here.
        if (options.ColumnBlocking) {
            RunNested(cur_, kSetNormalBlock);
            return Go();
        }
        if (Hex()) return Go();
        options.ColumnBlocking = 1;
        Windows().UpdateStatusButtons(main_);
        menuChecks_ = allViews_ = true;
        return Go();
    case kSetNormalBlock:
        if (Hex() || !options.ColumnBlocking) return Go();
        options.ColumnBlocking = 0;
        Windows().UpdateStatusButtons(main_);
        menuChecks_ = allViews_ = true;
        return Go();
    case kToggleBlockPersistence:
        // restorePersistent_ must stay unset in this case, or the tail would write the entry value
        // back and undo the switch.
        options.PersistentBlocking = options.PersistentBlocking ? 0 : 1;
        Windows().UpdateStatusButtons(main_);
        Hint(options.PersistentBlocking ? "Persistent blocking ON.  Chord mouse to toggle OFF"
                                        : "Persistent blocking OFF.  Chord mouse to toggle ON");
        // Makes the tail refresh which menu items are enabled.
        cur_->MenuUpdate = 1;
        return Go();
    default:
        return Go();
    }
}

TextCommand::Outcome TextCommand::ShowSetting(LONG command) {
    if (Hex()) return Go();
    quillpad::SettingsRecord& s = quillpad::EditorSettings();
    // The command only picks which field to flip, so the flip and the flags below are shared. The
    // default case serves kBlockShowLineEnds, the one remaining id that FirstTable sends here.
    int32_t* setting = nullptr;
    switch (command) {
    case kShowTabs: setting = &s.ShowTabs; break;
    case kShowSpaces: setting = &s.ShowSpaces; break;
    case kShowLineEnds: setting = &s.ShowLineEnds; break;
    case kBlockShowTabs: setting = &s.BlockShowTabs; break;
    case kBlockShowSpaces: setting = &s.BlockShowSpaces; break;
    default: setting = &s.BlockShowLineEnds; break;
    }
    *setting = *setting ? 0 : 1;
    repaint_ = menuChecks_ = restorePersistent_ = true;
    return Go();
}

TextCommand::Outcome TextCommand::UndoRedo(LONG command) {
    if (ViewMode()) return Go();
    // Holding Ctrl turns a single undo or redo into the full one.
    bool all = command == kUndoAll || command == kRedoAll || Questions().CtrlDown();
    if (command == kUndo || command == kUndoAll) {
        if (all) {
            // The result of UndoStep is tested as well, so a step that fails ends the loop even
            // while CanUndo still reports something to undo.
            while (CanUndo(buf_) && UndoStep(buf_)) {
            }
        } else {
            UndoStep(buf_);
        }
        if (!CanUndo(buf_)) Windows().DrawToolButton(main_, kUndoToolItem, 0);
    } else {
        if (all) {
            while (CanRedo(buf_)) RedoStep(buf_);
        } else {
            RedoStep(buf_);
        }
        if (!CanRedo(buf_)) Windows().DrawToolButton(main_, kUndoToolItem, 0);
    }
    return Go();
}

TextCommand::Outcome TextCommand::CaseCommand(LONG command) {
    if (ViewMode()) return Go();
    switch (command) {
    case kBlockToUpper: case kBlockToLower: case kBlockToggle:
        ChangeBlockCase(cur_, command == kBlockToUpper ? kToUpper : command == kBlockToLower ? kToLower : kToggleCase);
        repaint_ = restorePersistent_ = true;
        return Go();
    default:
        // ChangeBlockCase works on the block, so the word is selected first and takes the place of
        // the block that was there.
        SelectWord(cur_);
        ChangeBlockCase(cur_, command == kWordToUpper ? kToUpper : kToLower);
        if (view_) Windows().SetBlockShown(view_, 1);
        repaint_ = true;
        return Go();
    }
}

TextCommand::Outcome TextCommand::Jump(LONG command) {
    if (command == kJumpToCursor) {
        LONG jump = cur_->JumpLine;
        LONG rows = RowsOf(cur_);
        if (jump != 0 && (jump < cur_->TopLine || jump > cur_->TopLine + rows)) {
            ShowLine(cur_, jump, 0);
        } else {
            cur_->RedrawPending = 1;
            ShowLine(cur_, cur_->CursorLine, 1);
        }
        return Go();
    }
    LONG result = Dialogs().Run(command == kJumpToLine ? DialogKind::GoToLine : DialogKind::GoToPosition, cur_);
    // Cancelled: nothing has moved yet, so the call ends without the tail.
    if (result == -1) return End(0);
    cur_->RedrawPending = 1;
    if (command == kJumpToLine) {
        // GoToLine keeps the line inside the text.
        ShowLine(cur_, std::max<LONG>(1, result), 1);
    } else {
        // The offset is turned into a cursor position first; ShowLine then uses the line that move
        // produced.
        GoToOffset(cur_, result, 1, !Hex());
        ShowLine(cur_, cur_->CursorLine, 1);
    }
    return Go();
}

TextCommand::Outcome TextCommand::StripCharacter() {
    LONG choice = Dialogs().Run(DialogKind::StripChar, cur_);
    // Choice 0 hands quote stripping to the main window's menu item and changes nothing here, so
    // it is settled before the view-mode test.
    if (choice == 0) {
        Windows().PostMenuCommand(main_, kStripQuotesItem);
        return End(0);
    }
    if (choice < 1 || choice > 3) return End(0);
    // Stripping changes the text: a view stays as the file is.
    if (ViewMode()) return Go();
    // Choice 1 strips carriage returns, 2 line feeds, and 3 passes both tests.
    if (choice == 1 || choice == 3) StripCarriageReturns(cur_);
    if (choice == 2 || choice == 3) StripLineFeeds(cur_);
    repaint_ = restorePersistent_ = true;
    return Go();
}

TextCommand::Outcome TextCommand::Sort(LONG command) {
    // Uses the block as it was at entry, so the answer does not depend on anything done since.
    if (command == kSortBlock && !hadBlock_) return Go();
    if (ViewMode()) return Go();
    // The sort asks its dialog itself and starts its thread unless cancelled.
    if (Workers().SortCommand) Workers().SortCommand(cur_, command == kSortBlock);
    return Go();
}

TextCommand::Outcome TextCommand::Conversion(LONG command) {
    // The LF conversion ends the run with 1 on this path too, just as it does at the end of the
    // switch, while the other conversions go on to the tail.
    if (ViewMode()) return command == kLineEndsToLF ? End(1) : Go();
    TextWorkers& w = Workers();
    switch (command) {
    case kBlockSpaceFix: case kBlockTabFix:
        if (w.StartBlockWhitespaceThread) w.StartBlockWhitespaceThread(cur_, command == kBlockTabFix);
        return Go();
    case kLineEndsToCRLF:
        // In hex mode or for a buffer that is not text, neither the stored mode nor the text
        // changes.
        if (!Hex() && buf_->IsText) {
            // Both records are written: the engine reads its own copy, and ApplyEditorSettings
            // would later overwrite that copy from the settings record.
            quillpad::EditorSettings().LineEndMode = 1;
            Settings().LineEndMode = 1;
            if (w.StartConvertLineEndsThread) w.StartConvertLineEndsThread(cur_, 1);
            cur_->MenuUpdate = 1;
        }
        return Go();
    default:
        if (!Hex() && buf_->IsText) {
            quillpad::EditorSettings().LineEndMode = 2;
            Settings().LineEndMode = 2;
            if (w.StartConvertLineEndsThread) w.StartConvertLineEndsThread(cur_, 2);
        }
        return End(1);
    }
}

TextCommand::Outcome TextCommand::RemoveBlanks(LONG command) {
    if (ViewMode()) return Go();
    bool block = HasBlock(cur_);
    // The smaller line is the block's start whichever way it was marked. Without a block the value
    // is meaningless, and the branches below do not use it then.
    LONG first = std::min(cur_->BlockBegin.line, cur_->BlockEnd.line);
    switch (command) {
    case kRemoveLeadingSpaces:
        if (block) RemoveLeadingBlanks(cur_, first, BlockLineCount(cur_));
        else RemoveLeadingBlanks(cur_, 1, buf_->Lines);
        break;
    case kRemoveTrailingSpaces:
        // Covers the whole text even when a block is marked; the block has a command of its own,
        // handled in the default case.
        RemoveTrailingBlanks(cur_, 1, buf_->Lines);
        break;
    default:
        if (!block) return Go();
        RemoveTrailingBlanks(cur_, first, BlockLineCount(cur_));
        break;
    }
    repaint_ = true;
    return Go();
}

void TextCommand::Tail() {
    // Done before any painting or menu refresh, so those see the persistence the user had at
    // entry.
    if (restorePersistent_) OptionsOf(cur_).PersistentBlocking = persistent_;
    // Needs a view that is currently drawing; without one the request is dropped.
    if (repaint_ && Draws()) Windows().RepaintEditWindow(view_, cur_->eWnd, 1);
    // Blocking mode affects how a block looks in each view, so the main window's other views are
    // repainted too. Slots lacking a window, a buffer or a view are passed over.
    if (allViews_) {
        for (LONG i = 0; i < kEditWindowsPerMain; ++i)
            if (main_->EWndAllocated[i] && main_->BufAllocated[i] && main_->TextViews[i])
                Windows().RepaintView(main_->TextViews[i], 0);
    }
    cur_->ScrolledV = cur_->ScrolledH = 0;
    // When no full repaint was asked for, the cursor and scroll bars still have to follow a move
    // the command may have made.
    if (!repaint_ && Draws() && wnd_) {
        Windows().PositionCursor(wnd_);
        // In hex mode the scroll ranges are set before the positions, so the positions are applied
        // to current ranges.
        if (Hex()) Windows().SetScrollRanges(wnd_);
        Windows().SetScrollPositions(wnd_);
        // An unset hook counts as Alt not held, so the position is then updated.
        if (!(ExecHooks().AltHeld && ExecHooks().AltHeld())) Windows().UpdateStatusPosition(main_);
    }
    // Read this late because commands set MenuUpdate at different points of the run.
    if (cur_->MenuUpdate) Windows().UpdateMenuEnables(main_);
    if (menuChecks_) Windows().UpdateMenuChecks(main_);
    // Runs on each pass through the tail, whatever the command was. The wrap button is enabled
    // only in text mode, in a main window numbered below the clipboard's slot, and while the
    // buffer's WndWrap is off.
    if (ExecHooks().EnableWrapButton)
        ExecHooks().EnableWrapButton(cur_, !Hex() && main_->MainWnd < kClipboardSlot && !buf_->WndWrap);
}
