// The find and replace histories: the entry rules, Delete and Ctrl+Delete,
// the rows following every change, rebuilding from damaged rows, memory
// running out, and the selection feeding the find history.
#include <gtest/gtest.h>
#include <cstring>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"
#include "editor/records/FindSettings.h"

namespace {

using qp::History;

// Installed records of its own, emptied for each test.
struct HistoryWorld {
    // The engine is handed the addresses of these three members, so a test sees what the engine
    // writes by reading them directly. FindEntry and ReplaceEntry in the settings are the indexes
    // of the current entries.
    FindSettings settings;
    HistoryRows findRows = {};
    HistoryRows replaceRows = {};
    HistoryWorld() { qp::InstallFindRecords(&settings, &findRows, &replaceRows); }
    // Allocation failure is switched off first, so a test left early by an ASSERT does not pass it
    // on to the next one. The records are withdrawn because the members they point to end with
    // this object.
    ~HistoryWorld() {
        qp::FailAllocationAfter(-1);
        qp::FreeHistories();
        SetFindRecords(nullptr, nullptr, nullptr);
    }
    // Adds from the highest number down, because a new text goes to the front: Fill(h, 3) adds
    // text2, text1, text0 and leaves text0 at index 0. Each add must return 0, so the texts may
    // not be in the history yet.
    void Fill(History h, int count) {
        for (int i = count - 1; i >= 0; --i) ASSERT_EQ(qp::AddToHistory(h, "text" + std::to_string(i)), 0);
    }
    // The rows as texts, up to the last used one.
    std::vector<std::string> Rows(History h) const {
        const HistoryRows& rows = h == History::Find ? findRows : replaceRows;
        std::vector<std::string> out;
        // Each row is read as a C string and needs its NUL, so call this on damaged rows only
        // after a rebuild. Empty rows at the end are trimmed below, while a gap between used rows
        // stays visible in the result.
        for (const auto& row : rows) out.emplace_back(row);
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    std::vector<std::string> Entries(History h) const {
        std::vector<std::string> out;
        // A missing entry shows up as "<missing>", which the trimming below does not remove. It
        // therefore cannot pass for an empty entry in a comparison.
        for (LONG i = 0; i < kHistoryTexts; ++i) out.push_back(qp::HistoryText(h, i).value_or("<missing>"));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
};

TEST(History, ANewTextEntersAtTheFrontAndAKnownOneBecomesCurrentWhereItStands) {
    HistoryWorld w;
    w.Fill(History::Find, 3);
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"text0", "text1", "text2"}));
    // The result is the index at which the text already stands, here 2, and the same number
    // becomes FindEntry.
    EXPECT_EQ(qp::AddToHistory(History::Find, "text2"), 2);
    EXPECT_EQ(w.settings.FindEntry, 2);
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"text0", "text1", "text2"})) << "nothing moves";
    EXPECT_EQ(qp::AddToHistory(History::Find, "TEXT2"), 0) << "the comparison is exact";
    EXPECT_EQ(w.settings.FindEntry, 0);
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"TEXT2", "text0", "text1", "text2"}));
    EXPECT_EQ(w.Rows(History::Find), w.Entries(History::Find));
    EXPECT_EQ(qp::CurrentFindText(), "TEXT2");
}

TEST(History, TheTwentiethEntryDropsOutAndTheRowsFollow) {
    HistoryWorld w;
    w.Fill(History::Replace, 20);
    ASSERT_EQ(qp::UsedHistoryEntries(History::Replace), 20);
    // The history is full with text0 to text19. The new text takes index 0, text0 to text18 move
    // down by one, and text19 is gone, which makes 20 entries again.
    qp::AddToHistory(History::Replace, "new");
    std::vector<std::string> expected{"new"};
    for (int i = 0; i < 19; ++i) expected.push_back("text" + std::to_string(i));
    EXPECT_EQ(w.Entries(History::Replace), expected);
    EXPECT_EQ(w.Rows(History::Replace), expected);
    EXPECT_EQ(w.settings.ReplaceEntry, 0);
    EXPECT_TRUE(w.Entries(History::Find).empty()) << "the other history is untouched";
}

TEST(History, TextsAreCutTo127Characters) {
    HistoryWorld w;
    const std::string longText(300, 'q');
    qp::AddToHistory(History::Find, longText);
    EXPECT_EQ(qp::CurrentFindText()->size(), 127u);
    EXPECT_EQ(std::strlen(w.findRows[0]), 127u);
    EXPECT_EQ(w.findRows[0][127], '\0');
    // The two texts differ only from character 300 on, so the text has to be cut before it is
    // compared. Compared at full length it would enter as a second entry with the same 127
    // characters.
    EXPECT_EQ(qp::AddToHistory(History::Find, longText + "tail"), 0) << "the cut text is the known entry";
    EXPECT_EQ(qp::UsedHistoryEntries(History::Find), 1);
}

TEST(History, DeleteRemovesTheEntryAtTheIndexAndCtrlDeleteEmptiesTheHistory) {
    HistoryWorld w;
    w.Fill(History::Find, 5);
    // Delete on the third entry's text.
    LONG index = qp::HistoryIndexOf(History::Find, "text2");
    ASSERT_EQ(index, 2);
    EXPECT_TRUE(qp::DeleteFromHistory(History::Find, index, false));
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"text0", "text1", "text3", "text4"}));
    EXPECT_EQ(w.Rows(History::Find), w.Entries(History::Find));
    // The last entry, then a text not in the list, then out of range.
    EXPECT_TRUE(qp::DeleteFromHistory(History::Find, 3, false));
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"text0", "text1", "text3"}));
    // A text that is not in the list gives the number of used entries, here 3, and not a negative
    // value. The delete below must therefore refuse an index equal to the count.
    EXPECT_EQ(qp::HistoryIndexOf(History::Find, "absent"), 3);
    EXPECT_FALSE(qp::DeleteFromHistory(History::Find, 3, false)) << "a text not in the list removes nothing";
    EXPECT_FALSE(qp::DeleteFromHistory(History::Find, 21, false));
    EXPECT_EQ(qp::UsedHistoryEntries(History::Find), 3);
    // Ctrl+Delete.
    EXPECT_TRUE(qp::DeleteFromHistory(History::Find, 0, true));
    EXPECT_EQ(qp::UsedHistoryEntries(History::Find), 0);
    EXPECT_TRUE(w.Rows(History::Find).empty());
    EXPECT_EQ(qp::CurrentFindText(), "") << "the current entry is empty now, not missing";
    EXPECT_FALSE(qp::DeleteFromHistory(History::Find, 0, false)) << "an empty list";
    // The history works on after that.
    qp::AddToHistory(History::Find, "again");
    EXPECT_EQ(w.Entries(History::Find), (std::vector<std::string>{"again"}));
}

TEST(History, DamagedRowsAreCutAndClosedUpAndTheCurrentEntryFollowsItsText) {
    HistoryWorld w;
    std::memset(w.findRows[2], 'x', kHistoryRowSize);   // no NUL at all
    std::strcpy(w.findRows[5], "five");
    std::strcpy(w.findRows[19], "last");
    // Rows 2, 5 and 19 are in use with gaps between them. Closing up makes them entries 0, 1 and
    // 2, so the current index has to go from 5 to 1 to stay on "five".
    w.settings.FindEntry = 5;
    ASSERT_TRUE(qp::RebuildHistories());
    const std::vector<std::string> entries = w.Entries(History::Find);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::string(127, 'x'));
    EXPECT_EQ(entries[1], "five");
    EXPECT_EQ(entries[2], "last");
    EXPECT_EQ(w.settings.FindEntry, 1);
    EXPECT_EQ(qp::CurrentFindText(), "five");
    EXPECT_EQ(w.Rows(History::Find), entries);
}

TEST(History, MemoryRunningOutLeavesTheHistoryAsItWas) {
    HistoryWorld w;
    w.Fill(History::Find, 4);
    const auto before = w.Entries(History::Find);
    qp::FailAllocationAfter(2);
    // A failed add gives -1 instead of an index. Entries and rows are both compared with the state
    // before, since a failure halfway could leave one changed and the other not.
    EXPECT_EQ(qp::AddToHistory(History::Find, "new"), -1);
    qp::FailAllocationAfter(-1);
    EXPECT_EQ(w.Entries(History::Find), before);
    EXPECT_EQ(w.Rows(History::Find), before);
    // A rebuild whose copies fail leaves missing entries, the rows keep their texts.
    qp::FailAllocationAfter(1);
    EXPECT_FALSE(qp::RebuildHistories());
    qp::FailAllocationAfter(-1);
    // No value here means that the entry could not be copied, which is different from an empty
    // string. The rows are unchanged, so the texts themselves are not lost.
    EXPECT_FALSE(qp::HistoryText(History::Find, 1).has_value());
    EXPECT_EQ(w.Rows(History::Find), before);
}

// With SelectionFinds a selected word becomes the current find text
// through the edit keys' hook.
TEST(History, ASelectedWordFeedsTheFindHistory) {
    HistoryWorld w;
    EngineWorld e;
    qp::InstallFindHooks();
    e.Load("alpha beta gamma");
    // Offset 7 lies inside "beta", which covers 6 to 9. Offset 12 further down lies inside
    // "gamma", so a selection that still fed the history would change the current text.
    GoToOffset(&e.cursor, 7, 0, 1);
    Finds().SelectionFinds = 1;
    SelectWord(&e.cursor);
    EXPECT_EQ(qp::CurrentFindText(), "beta");
    EXPECT_EQ(Finds().LastSearchKind.load(), 1);
    EXPECT_STREQ(w.findRows[0], "beta");
    Finds().SelectionFinds = 0;
    GoToOffset(&e.cursor, 12, 0, 1);
    SelectWord(&e.cursor);
    EXPECT_EQ(qp::CurrentFindText(), "beta") << "only while SelectionFinds is set";
}

} // namespace
