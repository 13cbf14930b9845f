#include "CommandTable.h"

#include <gtest/gtest.h>
#include <cstring>
#include <set>

using namespace quillpad;

TEST(CommandTable, HoldsEveryBuiltinRowWithItsIdAndEndsWithTheEndRow) {
    const CommandEntry* rows = BuiltinCommands();
    EXPECT_STREQ(rows[0].name, "CursorUp");
    EXPECT_EQ(rows[0].id, 614);
    EXPECT_STREQ(rows[kBuiltinCommandCount].name, "+++");
    EXPECT_EQ(rows[kBuiltinCommandCount].id, -1);
    std::set<std::string> names;
    for (int i = 0; i < kBuiltinCommandCount; ++i) names.insert(rows[i].name);
    EXPECT_EQ(names.size(), size_t(kBuiltinCommandCount)) << "names are unique";
}

TEST(CommandTable, SearchesByNameIgnoreCaseAndTakeTheLastRowByIdTheFirst) {
    CommandTable table;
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
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->id, c.id) << c.name;
        EXPECT_STREQ(row->description, c.hint) << c.name;
        EXPECT_EQ(row->image, c.image) << c.name;
    }
    EXPECT_EQ(table.FindByName("Sav"), nullptr);
    // Two names share 651: the first row wins by id.
    EXPECT_STREQ(table.FindById(651)->name, "QuoteBlock");
    table.AddRow("Save", 500);
    EXPECT_EQ(table.FindByName("SAVE")->id, 500) << "a macro shadows a command of the same name";
    EXPECT_EQ(table.FindById(1010)->id, 1010);
}
