/*
 * Checks the table that links command names to ids, in its fixed built-in form and through the
 * searchable CommandTable made from it. The built-in rows are walked by count and closed by an end
 * row, while lookups go by name or by id with different rules for repeated entries. The last test
 * ties three things together: the name in a row, the number written out here and the constant the
 * code uses. Since stored files hold these names and numbers, a renumbered constant has to fail
 * here even when table and constant still agree with each other.
 */
#include "editor/startup/CommandTable.h"

#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include "editor/records/CommandIds.h"

using namespace quillpad;

TEST(CommandTable, HoldsEveryBuiltinRowWithItsIdAndEndsWithTheEndRow) {
    const CommandEntry* rows = BuiltinCommands();
    EXPECT_STREQ(rows[0].name, "CursorUp");
    EXPECT_EQ(rows[0].id, 614);
    // The end row sits at the index equal to the count, so it is not counted itself. Code that
    // walks the table until id -1 and code that walks by count see the same rows.
    EXPECT_STREQ(rows[kBuiltinCommandCount].name, "+++");
    EXPECT_EQ(rows[kBuiltinCommandCount].id, -1);
    std::set<std::string> names;
    for (int i = 0; i < kBuiltinCommandCount; ++i) names.insert(rows[i].name);
    // A set drops repeated names, so equal sizes mean that no name occurs twice. Ids may repeat.
    EXPECT_EQ(names.size(), size_t(kBuiltinCommandCount)) << "names are unique";
}

TEST(CommandTable, SearchesByNameIgnoreCaseAndTakeTheLastRowByIdTheFirst) {
    CommandTable table;
    // The spelling differs from the table on purpose in the first two cases. A row without a hint
    // has an empty string, not a null pointer, and a row without a picture has image -1.
    const struct { const char* name; int id; const char* hint; int image; } cases[] = {
        {"save", 1010, "Save file", 2},
        {"TOGGLEHEXEDIT", 736, "Toggle text - hex ", 13},
        {"SetBookMark9", 769, "", -1},
        {"GoToBookMark0", 780, "", -1},
        {"EAView", 1029, "", -1},
        {"JumpToPos", 816, "", 16},
    };
    for (auto& c : cases) {
        const CommandEntry* row = table.FindByName(c.name);
        // Stops the test on a missing row, since the next lines read through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->id, c.id) << c.name;
        EXPECT_STREQ(row->description, c.hint) << c.name;
        EXPECT_EQ(row->image, c.image) << c.name;
    }
    // A name has to match in full; the beginning of "Save" is not enough.
    EXPECT_EQ(table.FindByName("Sav"), nullptr);
    // Two names share 651: the first row wins by id.
    EXPECT_STREQ(table.FindById(651)->name, "QuoteBlock");
    // The added row goes behind the built-in ones. A search by name takes the last match and so
    // finds 500, while the built-in row is still there and is found by its id 1010.
    table.AddRow("Save", 500);
    EXPECT_EQ(table.FindByName("SAVE")->id, 500) << "a macro shadows a command of the same name";
    EXPECT_EQ(table.FindById(1010)->id, 1010);
}

// The ids of the editing commands as key files, macros and menus store
// them: the name a key file uses, the number it stands for, and the
// constant the executor dispatches on must agree.
TEST(CommandTable, EditingCommandNamesStandForTheirStoredIds) {
    // The numbers are written out and not taken from the constants, because a comparison of the
    // constants with themselves could not notice a change. Ids 651 and 653 are listed twice, as
    // each has two names that must both keep working.
    const struct { const char* name; LONG stored; LONG constant; } rows[] = {
        {"Space", 600, kSpace}, {"BackSpace", 602, kBackSpace}, {"Delete", 604, kDelete},
        {"DeleteWord", 606, kDeleteWord}, {"DeleteLine", 608, kDeleteLine},
        {"DeleteToEOL", 610, kDeleteToEOL}, {"CursorDown", 612, kCursorDown},
        {"ScrollDown", 613, kScrollDown}, {"CursorUp", 614, kCursorUp}, {"ScrollUp", 615, kScrollUp},
        {"CursorRight", 616, kCursorRight}, {"ScrollRight", 617, kScrollRight},
        {"CursorLeft", 618, kCursorLeft}, {"ScrollLeft", 619, kScrollLeft},
        {"CursorStartOfLine", 620, kCursorStartOfLine}, {"CursorEndOfLine", 621, kCursorEndOfLine},
        {"CursorWordRight", 622, kCursorWordRight}, {"CursorWordLeft", 624, kCursorWordLeft},
        {"CursorPageDown", 626, kCursorPageDown}, {"CursorPageUp", 627, kCursorPageUp},
        {"ScrollPageDown", 628, kScrollPageDown}, {"ScrollPageUp", 629, kScrollPageUp},
        {"CursorDocStart", 630, kCursorDocStart}, {"CursorDocEnd", 632, kCursorDocEnd},
        {"Tab", 634, kTab}, {"NewLine", 636, kNewLine}, {"InsertNewLine", 638, kInsertNewLine},
        {"BeginBlock", 640, kBeginBlock}, {"EndBlock", 641, kEndBlock}, {"BlockWord", 642, kBlockWord},
        {"BlockLine", 643, kBlockLine}, {"BlockUp", 644, kBlockUp}, {"BlockDown", 645, kBlockDown},
        {"BlockLeft", 646, kBlockLeft}, {"BlockRight", 647, kBlockRight}, {"BlockAll", 648, kBlockAll},
        {"BlockClear", 650, kBlockClear}, {"BlockQuote", 651, kQuoteBlock}, {"QuoteBlock", 651, kQuoteBlock},
        {"BlockWordDown", 652, kBlockWordDown}, {"BlockStrip", 653, kStripBlockQuotes},
        {"StripBlockQuotes", 653, kStripBlockQuotes}, {"BlockWordUp", 654, kBlockWordUp},
        {"BlockWordRight", 656, kBlockWordRight}, {"BlockWordLeft", 658, kBlockWordLeft},
        {"BlockStartOfLine", 660, kBlockStartOfLine}, {"BlockEndOfLine", 662, kBlockEndOfLine},
        {"BlockPageDown", 664, kBlockPageDown}, {"BlockPageUp", 666, kBlockPageUp},
        {"BlockStartOfDoc", 668, kBlockStartOfDoc}, {"BlockEndOfDoc", 670, kBlockEndOfDoc},
        {"CopyLineToClipbrd", 676, kCopyLineToClipbrd}, {"AddLineToClipbrd", 678, kAddLineToClipbrd},
        {"CutLineToClipbrd", 680, kCutLineToClipbrd}, {"CutandAddLineToClipbrd", 682, kCutandAddLineToClipbrd},
        {"CutBlockToClipbrd", 684, kCutBlockToClipbrd}, {"CopyBlockToClipbrd", 686, kCopyBlockToClipbrd},
        {"PasteBlockFromClipbrd", 688, kPasteBlockFromClipbrd}, {"ClearBlock", 690, kClearBlock},
        {"AddBlockToClipbrd", 692, kAddBlockToClipbrd}, {"CutAndAddBlockToClipbrd", 694, kCutAndAddBlockToClipbrd},
        {"CopyBlock", 696, kCopyBlock}, {"MoveBlock", 698, kMoveBlock}, {"DeleteBlock", 700, kDeleteBlock},
        {"MoveToBlock", 701, kMoveToBlock}, {"IndentBlock", 702, kIndentBlock},
        {"UnindentBlock", 703, kUnindentBlock}, {"RecordMacro", 704, kRecordMacro},
        {"PlayMacro", 705, kPlayMacro}, {"IncreaseFont", 706, kIncreaseFont},
        {"DecreaseFont", 707, kDecreaseFont}, {"IncreaseLMargin", 708, kIncreaseLMargin},
        {"DecreaseLMargin", 709, kDecreaseLMargin}, {"IncreaseRMargin", 710, kIncreaseRMargin},
        {"DecreaseRMargin", 711, kDecreaseRMargin},
    };
    CommandTable table;
    std::set<LONG> editingIds;
    // Each row is checked on both sides: the constant against the stored number, then the table's
    // id for the name against the same number. The collected ids serve the reverse check below.
    for (const auto& r : rows) {
        EXPECT_EQ(r.constant, r.stored) << r.name;
        const CommandEntry* row = table.FindByName(r.name);
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->id, r.stored) << r.name;
        editingIds.insert(r.stored);
    }
    // Every built-in name below the text commands is one of the above.
    const CommandEntry* builtin = BuiltinCommands();
    // The check above would miss a new row that nobody listed. This one starts from the table and
    // compares by id, so a second name for a listed id passes, while a new id below the text
    // commands must be added to the list. The loop stops before the end row, whose -1 would
    // otherwise fall into the range.
    for (int i = 0; i < kBuiltinCommandCount; ++i) {
        if (builtin[i].id < kFirstTextCommand) {
            EXPECT_TRUE(editingIds.count(builtin[i].id)) << builtin[i].name << " " << builtin[i].id;
        }
    }
}
