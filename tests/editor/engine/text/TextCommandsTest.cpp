// The text-command executor: its two tables, the tail, the view checks,
// the dialogs it runs and the threads it starts.
#include "editor/startup/CommandTable.h"
#include "editor/engine/LineMarks.h"
#include "tests/editor/engine/text/TextFixture.h"
#include "editor/engine/UndoRing.h"
#include "editor/records/FindSettings.h"
#include "editor/records/StatusWindow.h"

namespace {

// What a command left: text, cursor, block and the settings it may touch.
struct State {
    std::string text;
    LONG offset, beginOffset, endOffset, modified, column, persistent, insert;
    // The defaulted comparison goes field by field, so one EXPECT_EQ on two snapshots catches a
    // change in the text, the cursor, either block end or the three options.
    bool operator==(const State&) const = default;
};
// The options come from OptionsOf for this cursor, the same record the commands switch. The text
// is copied into the snapshot, so a snapshot taken before a command stays as it was when the
// command edits the buffer.
State Snap(TextWorld& w) {
    EditOptions& o = OptionsOf(&w.cursor);
    return {w.Text(), w.cursor.CursorOffset, w.cursor.BlockBegin.offset, w.cursor.BlockEnd.offset, w.buf()->Modified,
            o.ColumnBlocking, o.PersistentBlocking, o.InsertMode};
}

// Walks the whole id range and takes the ids that IsTextCommandHandled denies. Such an id must
// still return 1 and run the tail, which shows as a PositionCursor call, while text, cursor,
// block, options and dialogs stay untouched.
TEST(TextCommands, IdsWithoutAnEntryOnlyRunTheTail) {
    int none = 0;
    for (LONG id = kFirstTextCommand; id <= kLastTextCommand; ++id) {
        if (IsTextCommandHandled(id)) continue;
        ++none;
        // A new world for every id keeps one command's leftovers, such as a moved cursor or a
        // recorded dialog, out of the next check.
        TextWorld w;
        w.Load("some text\r\nmore\r\n");
        w.Mark(2, 7);
        State before = Snap(w);
        // Load and Mark may have recorded calls of their own. Clearing here makes sure that a
        // PositionCursor seen below came from the command.
        w.services.Clear();
        EXPECT_EQ(w.Cmd(id), 1) << id;
        EXPECT_EQ(Snap(w), before) << id;
        EXPECT_TRUE(w.dialogs.asked.empty()) << id;
        EXPECT_TRUE(w.services.Saw("PositionCursor")) << "the tail ran for " << id;
    }
    EXPECT_GT(none, 60);
    // Four ids pinned by number, so that giving one of them an entry shows up here even though the
    // loop above would simply skip it.
    for (LONG id : {725, 755, 720, 722}) EXPECT_FALSE(IsTextCommandHandled(id)) << id;
}

// Goes the other way from the test above: it starts from the names in the built-in table and
// demands an entry for each id in the text range. The two ids passed over in the condition are
// exempt, so a new name without an entry fails here.
TEST(TextCommands, EveryNamedCommandOfTheRangeIsHandled) {
    const quillpad::CommandEntry* rows = quillpad::BuiltinCommands();
    for (int i = 0; i < quillpad::kBuiltinCommandCount; ++i) {
        LONG id = rows[i].id;
        if (!IsTextCommandId(id) || id == kToggleSoftWrap || id == kSyncScroll) continue;
        EXPECT_TRUE(IsTextCommandHandled(id)) << rows[i].name << " " << id;
    }
}

TEST(TextCommands, AMissingBufferGivesOneAndNothingElse) {
    TextWorld w;
    // Slot 7 holds no buffer in this world. The executor has to notice that before it touches
    // anything: the result is 1 as for an unknown id, but here even the tail stays out, so no
    // service call is recorded.
    w.cursor.eBuf = 7;
    w.services.Clear();
    EXPECT_EQ(w.Cmd(kToggleInsert), 1);
    EXPECT_TRUE(w.services.calls.empty());
}

// The commands that change the text or its mode refuse a view-mode buffer
// with "View mode!" and change nothing.
TEST(TextCommands, ViewModeRefusals) {
    // Each id runs in its own read-only world. A command added to the executor that changes text
    // or a typing mode belongs in this list too.
    const LONG refused[] = {kToggleInsert, kToggleAutoIndent, kToggleWordWrap, kUndo, kRedo, kUndoAll, kRedoAll,
                            kBlockToUpper, kBlockToLower, kWordToUpper, kWordToLower, kBlockToggle, kFillColumnBlock,
                            kBlockSpaceFix, kBlockTabFix, kLineEndsToCRLF, kLineEndsToLF, kRemoveLeadingSpaces,
                            kRemoveTrailingSpaces, kBlockRemoveTrailingSpaces, kReadBlock, kTranslateCodepage,
                            kSortText, kAlignLineLeft, kAlignBlockCenter, kFormatParagraph, kFormatAll,
                            kFormatParagraphsInBlock, kAddParagraphBreaks, kScrollBlockDown};
    for (LONG id : refused) {
        TextWorld w;
        w.Load("  lower text  \r\nline two  \r\n");
        w.Mark(0, 16);
        w.buf()->ReadOnly = 1;
        // Gives kReadBlock a real file to insert, so that unchanged text means the command refused
        // and not that it had no file name.
        w.dialogs.fileNames.push_back(w.WriteFile("in.txt", "inserted"));
        w.services.Clear();
        State before = Snap(w);
        w.Cmd(id);
        EXPECT_EQ(Snap(w).text, before.text) << id;
        EXPECT_EQ(Snap(w).insert, before.insert) << id;
        ASSERT_FALSE(w.services.statusTexts.empty()) << id;
        // The refusal must be the first status text; others may follow it.
        EXPECT_EQ(w.services.statusTexts.front(), "View mode!") << id;
    }
    // Strip asks first, then refuses to change a view.
    TextWorld w;
    w.Load("a\r\nb\r\n");
    w.Mark(0, 6);
    w.buf()->ReadOnly = 1;
    // The answer is queued because this command runs its dialog before it looks at the view mode.
    // Without an answer it would count as cancelled, and the unchanged text would prove nothing
    // about the refusal.
    w.dialogs.Queue(DialogKind::StripChar, 1);
    w.Cmd(kStripCharacter);
    EXPECT_EQ(w.Text(), "a\r\nb\r\n");
}

// Builds a text in several edits and then moves through the undo ring both ways, by single steps
// and completely. The single-step checks ask just for a text between empty and full, so they do
// not depend on how typed characters are grouped into steps.
TEST(TextCommands, UndoWithCtrlTakesBackEverything) {
    TextWorld w;
    w.Load("");
    w.Type("ab");
    w.Edit(kNewLine);
    w.Type("cd");
    const std::string full = "ab\r\ncd";
    ASSERT_EQ(w.Text(), full);
    w.Cmd(kUndo);
    EXPECT_LT(w.Text().size(), full.size());
    EXPECT_FALSE(w.Text().empty()) << "without Ctrl one step";
    // The key stays down until it is cleared below, so both the undo and the redo that follow run
    // with Ctrl.
    w.dialogs.ctrlDown = true;
    w.Cmd(kUndo);
    EXPECT_EQ(w.Text(), "");
    EXPECT_TRUE(w.services.Saw("DrawToolButton 22"));
    w.Cmd(kRedo);
    EXPECT_EQ(w.Text(), full) << "Ctrl redoes everything too";
    // With Ctrl released, kUndoAll and kRedoAll must reach the ends by themselves, while the plain
    // kRedo between them brings back just a part.
    w.dialogs.ctrlDown = false;
    w.Cmd(kUndoAll);
    EXPECT_EQ(w.Text(), "");
    w.Cmd(kRedo);
    EXPECT_FALSE(w.Text().empty());
    EXPECT_LT(w.Text().size(), full.size());
    w.Cmd(kRedoAll);
    EXPECT_EQ(w.Text(), full);
}

TEST(TextCommands, BlockModeSwitches) {
    TextWorld w;
    w.Load("abc\r\ndef\r\n");
    EditOptions& o = OptionsOf(&w.cursor);
    w.Cmd(kSetColumnBlock);
    EXPECT_EQ(o.ColumnBlocking, 1);
    w.Cmd(kSetColumnBlock);
    EXPECT_EQ(o.ColumnBlocking, 0) << "twice in a row switches it off again";
    w.cursor.BlockBegin = {2, 1, 1};
    w.cursor.BlockEnd = {2, 2, 6};
    w.services.Clear();
    w.Cmd(kToggleColumnBlock);
    EXPECT_EQ(o.ColumnBlocking, 1);
    EXPECT_EQ(w.cursor.BlockEnd.column, 3) << "a column block of equal columns gets one column";
    EXPECT_EQ(w.cursor.BlockEnd.offset, 7);
    EXPECT_TRUE(w.services.Saw("RedrawLines 1 3"));
    EXPECT_TRUE(w.services.Saw("StatusMessage Column blocking ON.  Use LMB to line block."));
    EXPECT_TRUE(w.services.Saw("UpdateMenuChecks"));
    // The tail runs after the switch and also deals with block persistence, so the new value has
    // to survive it.
    w.Cmd(kToggleBlockPersistence);
    EXPECT_EQ(o.PersistentBlocking, 1) << "the tail keeps a switched persistence";
    EXPECT_TRUE(w.services.Saw("UpdateMenuEnables"));
}

// The hint depends on GeneralHelp, the switch itself does not. The first toggle turns auto indent
// off silently and the second turns it on again, which is why the one text that arrives says ON.
TEST(TextCommands, HintsOnlyWithGeneralHelp) {
    TextWorld w;
    w.Load("x");
    quillpad::EditorSettings().GeneralHelp = 0;
    w.Cmd(kToggleAutoIndent);
    EXPECT_TRUE(w.services.statusTexts.empty());
    quillpad::EditorSettings().GeneralHelp = 1;
    w.Cmd(kToggleAutoIndent);
    ASSERT_EQ(w.services.statusTexts.size(), 1u);
    EXPECT_EQ(w.services.statusTexts[0], "Auto line indent is ON.");
}

TEST(TextCommands, ShowSettingsToggleAndRepaint) {
    TextWorld w;
    w.Load("x");
    // A reference to the live settings record, so the field pointers below look at the very values
    // the commands change.
    quillpad::SettingsRecord& s = quillpad::EditorSettings();
    const std::pair<LONG, int32_t*> cases[] = {{kShowTabs, &s.ShowTabs}, {kShowSpaces, &s.ShowSpaces},
                                               {kShowLineEnds, &s.ShowLineEnds}, {kBlockShowTabs, &s.BlockShowTabs},
                                               {kBlockShowSpaces, &s.BlockShowSpaces},
                                               {kBlockShowLineEnds, &s.BlockShowLineEnds}};
    // The old value is copied before the command. The check asks for a change and not for a fixed
    // value, so it holds whatever the default of the setting is.
    for (auto [id, field] : cases) {
        int32_t before = *field;
        w.services.Clear();
        w.Cmd(id);
        EXPECT_NE(*field, before) << id;
        EXPECT_TRUE(w.services.Saw("RepaintEditWindow")) << id;
    }
}

TEST(TextCommands, BookmarksReturnToTheSavedPlace) {
    TextWorld w;
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    w.Load(text);
    GoToLine(&w.cursor, 40, 1);
    w.cursor.CursorColumn = 3;
    ColumnToOffset(&w.cursor, kSnapColumn);
    LONG offset = w.cursor.CursorOffset;
    // The bookmark ids run consecutively from the first one, for setting as well as for going.
    // Adding 2 to both bases therefore addresses the same bookmark.
    w.Cmd(kSetBookMark1 + 2);
    CursorToDocStart(&w.cursor);
    w.Cmd(kGoToBookMark1 + 2);
    EXPECT_EQ(w.cursor.CursorOffset, offset);
    EXPECT_EQ(w.cursor.CursorLine, 40);
    EXPECT_EQ(w.cursor.CursorColumn, 3);
    EXPECT_LE(w.cursor.TopLine, 40);
    EXPECT_GT(w.cursor.TopLine + w.view.Rows, 40) << "the line is in view";
}

TEST(TextCommands, JumpsWithTheirDialogs) {
    TextWorld w;
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "row\r\n";
    w.Load(text);
    EXPECT_EQ(w.Cmd(kJumpToLine), 0) << "cancelled";
    EXPECT_EQ(w.cursor.CursorLine, 1);
    w.dialogs.Queue(DialogKind::GoToLine, 30);
    EXPECT_EQ(w.Cmd(kJumpToLine), 1);
    EXPECT_EQ(w.cursor.CursorLine, 30);
    w.dialogs.Queue(DialogKind::GoToLine, 9999);
    w.Cmd(kJumpToLine);
    EXPECT_EQ(w.cursor.CursorLine, 51) << "a line beyond the text goes to the last";
    // Offset 12 lies in the third row, since 12 / 5 = 2 full rows come before it.
    w.dialogs.Queue(DialogKind::GoToPosition, 12);
    w.Cmd(kJumpToPos);
    EXPECT_EQ(w.cursor.CursorOffset, 12);
    EXPECT_EQ(w.cursor.CursorLine, 3);
    w.dialogs.Queue(DialogKind::GoToPosition, 1 << 30);
    w.Cmd(kJumpToPos);
    EXPECT_EQ(w.cursor.CursorOffset, w.buf()->TextLen);
    // JumpToCursor shows a far jump line and leaves the cursor.
    GoToLine(&w.cursor, 45, 1);
    // The jump line is set by hand, far above the cursor. The first command scrolls it into view,
    // and the second finds it in view and scrolls back to the cursor, so the same command switches
    // between the two places.
    w.cursor.JumpLine = 2;
    w.Cmd(kJumpToCursor);
    EXPECT_EQ(w.cursor.CursorLine, 45);
    EXPECT_LE(w.cursor.TopLine, 2);
    w.Cmd(kJumpToCursor);
    EXPECT_GE(w.cursor.TopLine + w.view.Rows, 45) << "with the jump line in view the cursor line is shown";
}

TEST(TextCommands, StripCharacterDialogChoices) {
    TextWorld w;
    w.Load("a\r\nb\r\nc");
    // The text is 7 bytes long, so the block covers all of it.
    w.Mark(0, 7);
    // The third argument is the character typed in the dialog. Choice 0 strips nothing itself: it
    // stores the character as QuoteChar and hands the work to the menu command, so the result is 0
    // and the text is still whole for the next choice.
    w.dialogs.Queue(DialogKind::StripChar, 0, "#");
    EXPECT_EQ(w.Cmd(kStripCharacter), 0);
    ASSERT_EQ(w.services.menuCommands.size(), 1u);
    EXPECT_EQ(w.services.menuCommands[0], 1520) << "a character strip goes to the menu's strip quotes";
    EXPECT_EQ(quillpad::EditorSettings().QuoteChar[0], '#');
    // Choice 3 takes the line ends out of the block, which joins the three lines into one.
    w.dialogs.Queue(DialogKind::StripChar, 3);
    EXPECT_EQ(w.Cmd(kStripCharacter), 1);
    EXPECT_EQ(w.Text(), "abc");
    EXPECT_EQ(w.Cmd(kStripCharacter), 0) << "cancelled";
}

// These commands are passed on: the first as a menu command to the main window, the second as a
// call to the services. Sync scroll is tried without and then with MultiMode, in that order,
// because the services log is not cleared in between and has to stay empty of it at first.
TEST(TextCommands, PersistentBufferAndSyncScrollGoToTheMainWindow) {
    TextWorld w;
    w.Load("x");
    w.Cmd(kPersistentBuffer);
    ASSERT_EQ(w.services.menuCommands.size(), 1u);
    EXPECT_EQ(w.services.menuCommands[0], 2104);
    w.Cmd(kMarkSyncScroll);
    EXPECT_FALSE(w.services.Saw("ToggleSyncScroll")) << "only in multi-window mode";
    w.main.MultiMode = 1;
    w.Cmd(kMarkSyncScroll);
    EXPECT_TRUE(w.services.Saw("ToggleSyncScroll"));
}

TEST(TextCommands, LineEndConversionsAndTheShortTailOf877) {
    TextWorld w;
    w.Load("a\r\nb\r\n");
    LONG started = 0;
    // The stub below captures nothing, so it reaches the counter through a static pointer, which
    // each run points at its own local variable.
    static LONG* counter;
    counter = &started;
    // The stub counts the start and returns 1 for a started thread. No conversion takes place, so
    // the text keeps its CRLF ends for the whole test.
    Workers().StartConvertLineEndsThread = [](EditCursor*, LONG) -> BOOL { return ++*counter, 1; };
    w.services.Clear();
    EXPECT_EQ(w.Cmd(kLineEndsToLF), 1);
    EXPECT_EQ(started, 1);
    // The command records the wanted line end in the settings, 2 for LF here and 1 for CRLF below,
    // and starts the thread itself.
    EXPECT_EQ(Settings().LineEndMode, 2);
    EXPECT_FALSE(w.services.Saw("PositionCursor")) << "877 ends without the tail";
    EXPECT_FALSE(w.services.Saw("UpdateMenuEnables"));
    // The log still holds the calls since the last Clear, and the check above has shown that
    // UpdateMenuEnables was not among them. Seeing it below therefore ties it to this command.
    w.Cmd(kLineEndsToCRLF);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(quillpad::EditorSettings().LineEndMode, 1);
    EXPECT_TRUE(w.services.Saw("UpdateMenuEnables")) << "876 refreshes the menu enables";
    // In hex mode the command must not start the thread, so the count stays at 2.
    w.Cmd(kToggleHexEdit);
    w.Cmd(kLineEndsToLF);
    EXPECT_EQ(started, 2) << "not in hex mode";
}

TEST(TextCommands, RemovingBlanksTakesTheLastLineTheBlockReaches) {
    TextWorld w;
    w.Load("  a  \r\n  b  \r\n  c  \r\n  d  \r\n");
    w.Mark(7, 17);   // line 2 from its start into line 3
    w.Cmd(kRemoveLeadingSpaces);
    EXPECT_EQ(w.Text(), "  a  \r\nb  \r\nc  \r\n  d  \r\n");
    // The block is not marked again. The removal before must have left it on the same two lines,
    // although their text became shorter.
    w.Cmd(kBlockRemoveTrailingSpaces);
    EXPECT_EQ(w.Text(), "  a  \r\nb\r\nc\r\n  d  \r\n");
    ClearBlock(&w.cursor);
    w.Cmd(kBlockRemoveTrailingSpaces);
    EXPECT_EQ(w.Text(), "  a  \r\nb\r\nc\r\n  d  \r\n") << "881 without a block does nothing";
    w.Cmd(kRemoveLeadingSpaces);
    EXPECT_EQ(w.Text(), "a  \r\nb\r\nc\r\nd  \r\n") << "878 without a block takes the whole text";
    w.Cmd(kRemoveTrailingSpaces);
    EXPECT_EQ(w.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // A block ending at a line start leaves that line alone.
    w.Load("  a\r\n  b\r\n");
    w.Mark(0, 5);
    w.Cmd(kRemoveLeadingSpaces);
    EXPECT_EQ(w.Text(), "a\r\n  b\r\n");
}

TEST(TextCommands, CaseOfTheBlockAndOfTheWord) {
    TextWorld w;
    w.Load("hello world");
    w.Mark(0, 5);
    w.Cmd(kBlockToUpper);
    EXPECT_EQ(w.Text(), "HELLO world");
    // Offset 8 is inside "world", which runs from 6 to 10. The word commands take the whole word
    // around the cursor, also the part before it, and leave the cursor where the next one finds
    // the same word.
    GoToOffset(&w.cursor, 8, 0, 1);
    w.Cmd(kWordToUpper);
    EXPECT_EQ(w.Text(), "HELLO WORLD");
    w.Cmd(kWordToLower);
    EXPECT_EQ(w.Text(), "HELLO world");
}

// One id from each group of the second table: marks, alignment, block scroll, formatting and the
// Collector. In hex mode none of them may change the text, mark the line or open the Collector.
TEST(TextCommands, SecondTableDoesNothingInHexMode) {
    TextWorld w;
    w.Load("  line\r\n");
    // The mode is switched on by its command and asserted, because without it the checks below
    // would say nothing about hex mode.
    w.Cmd(kToggleHexEdit);
    ASSERT_EQ(w.cursor.Hexedit, 1);
    for (LONG id : {kMarkLine, kAlignLineRight, kScrollBlockDown, kFormatAll, kShowCollector}) {
        w.services.Clear();
        w.Cmd(id);
        EXPECT_EQ(w.Text(), "  line\r\n") << id;
        EXPECT_FALSE(IsLineMarked(w.buf(), 1)) << id;
        EXPECT_FALSE(w.services.Saw("ShowCollector")) << id;
    }
}

// Pins both sides of the size limit. A text of 2048001 bytes is refused with a message, returns 0
// and starts no thread, while 2048000 bytes are still accepted by both commands.
TEST(TextCommands, FormatLimits) {
    TextWorld w;
    LONG started = 0;
    static LONG* counter;
    counter = &started;
    Workers().StartReflowThread = [](EditCursor*) -> BOOL { return ++*counter, 1; };
    Workers().StartAddParagraphBreaksThread = [](EditCursor*) -> BOOL { return ++*counter, 1; };
    w.Load(std::string(2048001, 'x'));
    EXPECT_EQ(w.Cmd(kFormatAll), 0);
    EXPECT_TRUE(w.Asked("message: Format limit: Reformat document limit exceeded."));
    EXPECT_EQ(w.Cmd(kAddParagraphBreaks), 0);
    EXPECT_TRUE(w.Asked("message: Function limit: Function is limited to less than 2 megabyte files."));
    EXPECT_EQ(started, 0);
    w.Load(std::string(2048000, 'x'));
    EXPECT_EQ(w.Cmd(kFormatAll), 1);
    EXPECT_EQ(w.Cmd(kAddParagraphBreaks), 1);
    EXPECT_EQ(started, 2);
    // Ctrl on a pressed toolbar button turns FormatParagraph into FormatAll.
    w.services.toolbarPressed = w.dialogs.ctrlDown = true;
    w.Cmd(kFormatParagraph);
    EXPECT_EQ(started, 3);
}

TEST(TextCommands, ThreadsStartFromTheirCommands) {
    TextWorld w;
    w.Load("b\r\na\r\n");
    // Static so that the stubs can reach it without captures. It outlives the test, hence the
    // clear, which keeps a repeated run from seeing the entries of the run before.
    static std::vector<std::string> started;
    started.clear();
    // The second argument tells the two sort commands apart: kSortText passes 0 even for a text
    // without a block, kSortBlock passes 1.
    Workers().SortCommand = [](EditCursor*, BOOL blockOnly) -> BOOL {
        return started.push_back(blockOnly ? "sort block" : "sort"), 1;
    };
    Workers().StartBlockWhitespaceThread = [](EditCursor*, BOOL toTabs) -> BOOL {
        return started.push_back(toTabs ? "tabs" : "spaces"), 1;
    };
    Workers().TranslateCodepageCommand = [](EditCursor*) -> BOOL { return started.push_back("translate"), 1; };
    w.Cmd(kSortBlock);
    EXPECT_TRUE(started.empty()) << "851 needs a block";
    w.Cmd(kSortText);
    // The block covers the first line with its line end. It is marked after kSortText, so that the
    // plain sort is seen to run without one, and it stays for the three block commands that
    // follow.
    w.Mark(0, 3);
    w.Cmd(kSortBlock);
    w.Cmd(kBlockSpaceFix);
    w.Cmd(kBlockTabFix);
    w.Cmd(kTranslateCodepage);
    EXPECT_EQ(started, (std::vector<std::string>{"sort", "sort block", "spaces", "tabs", "translate"}));
    w.Cmd(kShowAsciiTable);
    EXPECT_TRUE(w.Asked("ascii table"));
}

// The semicolons are at offsets 2 and 5 and the text ends at 7. A search starts beyond the
// character under the cursor, so from 2 it finds 5. When nothing is left the cursor goes to the
// end or the start of the text, with a hint and a beep.
TEST(TextCommands, CharacterSearchReportsAndBeeps) {
    TextWorld w;
    w.Load("ab;cd;e");
    quillpad::EditorSettings().FindChar[0] = ';';
    EXPECT_EQ(w.Cmd(kFindNext), 0);
    EXPECT_EQ(w.cursor.CursorOffset, 2);
    EXPECT_EQ(w.services.hints.back(), "Found 0x3b [;] at 0x00000002.");
    w.Cmd(kFindNext);
    EXPECT_EQ(w.cursor.CursorOffset, 5);
    w.Cmd(kFindNext);
    EXPECT_EQ(w.cursor.CursorOffset, 7);
    EXPECT_EQ(w.services.hints.back(), "0x3b [;] not found, end of file [0x00000007].");
    EXPECT_EQ(w.services.beeps, 1);
    w.Cmd(kFindPrev);
    EXPECT_EQ(w.cursor.CursorOffset, 5);
    // The first of these two goes from 5 to 2. The second finds nothing before 2 and stops at 0,
    // which gives the second beep.
    w.Cmd(kFindPrev);
    w.Cmd(kFindPrev);
    EXPECT_EQ(w.cursor.CursorOffset, 0);
    EXPECT_EQ(w.services.hints.back(), "Start of file [0x00000000].");
    EXPECT_EQ(w.services.beeps, 2);
    // A match at offset 0 and the start of the file are the same place. The byte there decides: it
    // is reported as found, and the beep count stays at 2.
    w.Load(";x");
    w.Cmd(kFindPrev);
    EXPECT_EQ(w.services.hints.back(), "Found 0x3b [;] at 0x00000000.") << "the byte at offset 0 is the character";
    EXPECT_EQ(w.services.beeps, 2);
}

// One world is led through a find, a change of direction, a replace and its query, view mode and a
// search elsewhere. The log is cleared between the stages, and later stages rely on the
// LastSearchKind set before them.
TEST(TextCommands, TextSearchesStartTheirThreadsOrAnswerTheQuery) {
    TextWorld w;
    w.Load("find me");
    static std::vector<std::string> log;
    log.clear();
    Workers().StartFindThread = [] { return log.push_back("find"), BOOL(1); };
    Workers().StartReplaceThread = [] { return log.push_back("replace"), BOOL(1); };
    Workers().HasFindText = [] { return BOOL(1); };
    Workers().HasReplaceText = [] { return BOOL(1); };
    // The three arguments are logged as digits side by side, so "target 000" means that all three
    // were zero.
    Workers().SetSearchTarget = [](EditCursor*, LONG m, LONG e, LONG b) {
        log.push_back("target " + std::to_string(m) + std::to_string(e) + std::to_string(b));
    };
    w.Mark(0, 4);
    w.dialogs.Queue(DialogKind::Find, 1);
    w.Cmd(kFindText);
    EXPECT_EQ(log, (std::vector<std::string>{"target 000", "find"}));
    EXPECT_TRUE(w.services.Saw("ShowEditCursor 0"));
    // Kind 1 marks the last search as a text find, which makes kFindPrev repeat that find instead
    // of a character search. The count of 3 is there to show that turning round resets it.
    Finds().LastSearchKind = 1;
    Finds().FoundCount = 3;
    w.Cmd(kFindPrev);
    EXPECT_EQ(FindOptions().Direction, kSearchBackward);
    EXPECT_EQ(Finds().FoundCount, 0) << "a change of direction counts anew";
    log.clear();
    w.Cmd(kReplaceNext);
    EXPECT_TRUE(log.empty() || log.back() != "replace") << "no replace thread after a find";
    // Kind 2 stands for a replace. With a query window open the command is sent to that window as
    // a button press; once the handle is 0 again, the next command starts the replace thread.
    Finds().LastSearchKind = 2;
    Finds().ReplaceQueryWnd = 55;
    w.Cmd(kReplaceAll);
    EXPECT_TRUE(w.services.Saw("SendCommand 2746")) << "a waiting query gets the button";
    Finds().ReplaceQueryWnd = 0;
    log.clear();
    w.Cmd(kReplaceNext);
    EXPECT_EQ(log.back(), "replace");
    w.buf()->ReadOnly = 1;
    // An answer is waiting, so the missing question shows that the view mode was checked before
    // the dialog.
    w.dialogs.Queue(DialogKind::Replace, 1);
    w.Cmd(kReplaceText);
    EXPECT_FALSE(w.Asked("replace")) << "no replace dialog in view mode";
    // A search in another window refuses a new one.
    EditCursor other;
    // A second cursor is entered in slot 1 of the same main window with its search flag set. The
    // executor has to look through the other slots and not just at its own cursor.
    other.eWnd = 1;
    other.SearchRunning = 1;
    w.main.EditCursors[1] = &other;
    w.main.EWndAllocated[1] = 1;
    log.clear();
    w.Cmd(kFindNext);
    EXPECT_TRUE(w.Asked("message: Search/Replace: A search is running in another window."));
    EXPECT_TRUE(log.empty());
    // The other cursor lives on this stack and is destroyed before the world is. The slot is
    // emptied first, so that nothing in the world's teardown follows a pointer to it.
    w.main.EWndAllocated[1] = 0;
    w.main.EditCursors[1] = nullptr;
}

// Follows the marks and MarkedCount together, since the commands have to keep both in step.
TEST(TextCommands, MarkedLines) {
    TextWorld w;
    w.Load("a\r\nb\r\nc\r\nd\r\n");
    // The marks are kept in the buffer's line tags, which this test allocates before it marks
    // anything.
    AllocLineTags(w.buf());
    GoToLine(&w.cursor, 2, 0);
    w.Cmd(kMarkLine);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    EXPECT_EQ(w.cursor.MarkedCount, 1);
    w.Cmd(kMarkLine);
    EXPECT_FALSE(IsLineMarked(w.buf(), 2));
    EXPECT_EQ(w.cursor.MarkedCount, 0) << "twice on a line leaves it unmarked";
    w.Cmd(kMarkLineDown);
    w.Cmd(kMarkLineDown);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    EXPECT_TRUE(IsLineMarked(w.buf(), 3));
    EXPECT_EQ(w.cursor.CursorLine, 4);
    w.Cmd(kMarkLineUp);
    EXPECT_FALSE(IsLineMarked(w.buf(), 3));
    EXPECT_EQ(w.cursor.LastMarked, 3);
    w.Cmd(kDeselectAllMarkedLines);
    EXPECT_EQ(w.cursor.MarkedCount, 0);
    EXPECT_FALSE(IsLineMarked(w.buf(), 2));
    w.Cmd(kReselectAllMarkedLines);
    EXPECT_TRUE(IsLineMarked(w.buf(), 2));
    EXPECT_EQ(w.cursor.MarkedCount, 1) << "the same marks and count come back";
}

TEST(TextCommands, CollectorCommandsWaitForAnOpenCollector) {
    TextWorld w;
    w.Load("x");
    // No Collector window is entered in the table yet, so these commands must neither add text nor
    // set a title.
    for (LONG id : {kClearCollector, kRefillCollector, kAddToCollector, kCloseCollector}) {
        w.services.Clear();
        w.Cmd(id);
        EXPECT_FALSE(w.services.Saw("SetFrameTitle")) << id;
        EXPECT_FALSE(w.services.Saw("AddToCollector")) << id;
    }
    w.Cmd(kShowCollector);
    EXPECT_TRUE(w.services.Saw("ShowCollector"));
    MainWindow collector;
    collector.MainWnd = kCollectorSlot;
    collector.hWndClient = 77;
    w.services.SetWindowAlive(77, true);
    // A Collector counts as open when its slot is allocated and its client window is alive, so the
    // test supplies the table entry, the flag and the live handle before the next commands.
    MainWnds[kCollectorSlot] = &collector;
    MainWndAllocated[kCollectorSlot] = 1;
    w.Cmd(kAddToCollector);
    EXPECT_TRUE(w.services.Saw("AddToCollector 0"));
    EXPECT_TRUE(w.services.Saw("SetFrameTitle Collector"));
    w.Cmd(kCloseCollector);
    {
        // The list of posted messages is guarded by a mutex. The inner block ends the lock as soon
        // as the checks are done. Closing is a posted message, so the window goes away through its
        // own queue and not inside the command.
        std::lock_guard lock(w.services.postMutex);
        ASSERT_EQ(w.services.posted.size(), 1u);
        EXPECT_EQ(w.services.posted[0].msg, 0x0029u) << "WM_CLOSE to the Collector's client";
    }
    // The window tables are global and outlast this test, while the Collector is a local object.
    // Both entries must be taken back before it is destroyed.
    MainWndAllocated[kCollectorSlot] = 0;
    MainWnds[kCollectorSlot] = nullptr;
}

TEST(BlockScroll, LineBlocksExchangeWithTheirNeighbours) {
    TextWorld w;
    w.Load("1\r\n2\r\n3\r\n");
    w.Mark(0, 3);
    w.Cmd(kScrollBlockDown);
    EXPECT_EQ(w.Text(), "2\r\n1\r\n3\r\n");
    EXPECT_TRUE(HasBlock(&w.cursor));
    w.Cmd(kScrollBlockDown);
    EXPECT_EQ(w.Text(), "2\r\n3\r\n1\r\n");
    w.Mark(1, 3);
    w.services.Clear();
    w.Cmd(kScrollBlockUp);
    EXPECT_EQ(w.services.statusTexts.back(), "Block must start and end at column 1.");
    w.Cmd(kScrollBlockLeft);
    EXPECT_EQ(w.Text(), "2\r\n3\r\n1\r\n") << "line blocks do not move sideways";
    ClearBlock(&w.cursor);
    w.Cmd(kScrollBlockUp);
    EXPECT_EQ(w.services.statusTexts.back(), "No marked block!");
}

TEST(BlockScroll, AColumnBlockSlidesThroughTheText) {
    TextWorld w;
    w.Load("ab cd\r\nef gh\r\n");
    // The end column is not part of the block: columns 1 and 2 hold "ab" and "ef". One step to the
    // right exchanges them with column 3, so the blank goes to the front and "cd" and "gh" stay in
    // columns 4 and 5.
    w.MarkColumns(1, 1, 2, 3);
    w.Cmd(kScrollBlockRight);
    EXPECT_EQ(w.Text(), " abcd\r\n efgh\r\n") << "the text right of the block keeps its place";
    EXPECT_TRUE(HasBlock(&w.cursor));
    EXPECT_EQ(w.cursor.BlockBegin.column, 2);
    w.Cmd(kScrollBlockLeft);
    EXPECT_EQ(w.Text(), "ab cd\r\nef gh\r\n");
    w.Cmd(kScrollBlockDown);
    EXPECT_EQ(w.Text(), " cd\r\nab gh\r\nef");
    w.Cmd(kScrollBlockUp);
    EXPECT_EQ(w.Text(), "ab cd\r\nef gh\r\n");
    // Takes back the last scroll alone, which leads to the text after scrolling down and not to an
    // earlier one.
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), " cd\r\nab gh\r\nef") << "each scroll is one undo";
}

TEST(BlockScroll, ABlockMarkedAnewIsLiftedAnew) {
    TextWorld w;
    w.Load("abcdef\r\nghijkl\r\nmnopqr\r\n");
    w.MarkColumns(1, 1, 1, 2);
    w.Cmd(kScrollBlockRight);
    EXPECT_EQ(w.Text(), "bacdef\r\nghijkl\r\nmnopqr\r\n");
    // A different block right after a scroll: the text lifted for the first one, "a", must not be
    // used again. Columns 3 to 5 now hold "cde", "ijk" and "opq", and each changes places with the
    // character in column 6.
    w.MarkColumns(1, 3, 3, 6);
    w.Cmd(kScrollBlockRight);
    EXPECT_EQ(w.Text(), "bafcde\r\nghlijk\r\nmnropq\r\n");
}

TEST(Align, LineCommandsWithoutABlockTakeTheCursorLine) {
    TextWorld w;
    w.Load("  middle\r\nnext\r\n");
    // A wrap column of 20 leaves 19 usable columns. "middle" has 6 characters, so centring gives
    // (19 - 6) / 2 = 6 blanks and aligning right gives 19 - 6 = 13. The old leading blanks are
    // dropped first, otherwise they would add up from one command to the next.
    w.buf()->WrapColumn = 20;
    w.Cmd(kAlignLineCenter);
    EXPECT_EQ(w.Text(), "      middle\r\nnext\r\n");
    w.Cmd(kAlignLineRight);
    EXPECT_EQ(w.Text(), "             middle\r\nnext\r\n");
    w.Cmd(kAlignLineLeft);
    EXPECT_EQ(w.Text(), "middle\r\nnext\r\n");
}

TEST(WrapSwitches, WordWrapAndLineWrapOfAView) {
    TextWorld w;
    w.Load("x\ny\n");
    w.Cmd(kToggleWordWrap);
    EXPECT_EQ(w.buf()->WordWrap, 1);
    EXPECT_TRUE(w.services.Saw("SetStatusButtonHilite 1258 1"));
    w.buf()->ReadOnly = 1;
    // A text in view mode with bare LF ends cannot be wrapped at lines: the command explains this
    // in a message and leaves both wrap flags off.
    w.buf()->LineEndIsCRLF = 0;
    w.Cmd(kToggleWrapLines);
    EXPECT_TRUE(w.Asked("message: Line wrap disabled: "));
    EXPECT_EQ(w.buf()->ViewWrap, 0);
    EXPECT_EQ(w.buf()->WndWrap, 0);
    // As soon as the buffer no longer counts as text, the same command wraps it. Rows then have a
    // fixed width, so the number of lines follows from the length: 4 bytes in rows of Cols, plus
    // one. Nothing reaches past the window, hence no horizontal scrolling.
    w.buf()->IsText = 0;
    w.Cmd(kToggleWrapLines);
    EXPECT_EQ(w.buf()->WndWrap, 1) << "bytes in rows of the window width";
    EXPECT_EQ(w.buf()->Lines, w.buf()->TextLen / w.view.Cols + 1);
    EXPECT_TRUE(w.services.Saw("EnableHorizontalScroll 0"));
    LONG words = w.buf()->WordWrap;
    // View mode is lifted first, because it would refuse the command by itself and hide that
    // WndWrap is what blocks it.
    w.buf()->ReadOnly = 0;
    w.Cmd(kToggleWordWrap);
    EXPECT_EQ(w.buf()->WordWrap, words) << "nothing with WndWrap";
}

}  // namespace
