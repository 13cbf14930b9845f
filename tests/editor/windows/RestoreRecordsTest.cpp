// The restore records and the history lists over a table of 20 records:
// compaction of missing and repeated files, the started files put in
// front with their own records, names the history does not take, clearing.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "editor/windows/RestoreRecords.h"
#include "editor/records/EditOptions.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"

namespace {

// Runs the restore record functions on a real temporary directory, because whether a record stays
// depends on its file being there. SetUp installs the fixture's own table as the edit options
// table; a test fills slots with Put, calls the function on main, then compares both results: the
// records through Names and the history list through HistoryNames. File and Gone build paths in
// the same directory, one with a file behind it and one without.
class RestoreRecords : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qp_records_XXXXXX";
        dir = mkdtemp(tmpl);
        SetEditOptionsTable(table);
    }
    void TearDown() override {
        // The table is a member of the fixture, so the pointer to it is taken back before the
        // fixture is destroyed.
        SetEditOptionsTable(nullptr);
        std::filesystem::remove_all(dir);
    }
    // A file that exists; returns its drive path.
    std::string File(const std::string& name) {
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // its path is returned.
        std::ofstream(dir + "/" + name) << "x";
        return os2::DrivePathOf(dir + "/" + name);
    }
    std::string Gone(const std::string& name) { return os2::DrivePathOf(dir + "/" + name); }
    void Put(int i, const std::string& name, LONG offset) {
        std::snprintf(table[i].FileName, sizeof table[i].FileName, "%s", name.c_str());
        table[i].CursorState[0] = offset;
    }
    // Empty names are trimmed at the end only; a free record before a used one stays in the result
    // as "".
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        for (auto& r : table) v.emplace_back(r.FileName);
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }
    std::vector<std::string> HistoryNames() {
        std::vector<std::string> v;
        for (auto& e : main.History.entries) v.emplace_back(e);
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }

    std::string dir;
    EditOptions table[kEditOptionsCount]{};
    MainWindow main;
};

TEST_F(RestoreRecords, CompactionDropsMissingFilesAndLaterRepeatsAndKeepsNamesWithRecords) {
    const std::string a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
    Put(0, a, 10);
    Put(1, Gone("gone.txt"), 20);
    Put(2, b, 30);
    Put(3, Gone("gone2.txt"), 40);
    // The offsets serve as tags: 10, 30 and 60 must end up in slots 0, 1 and 2, which shows that
    // whole records moved up and not just names.
    Put(4, Gone("gone3.txt"), 45);  // two missing in a row
    Put(5, a, 50);                  // a repeat of record 0
    Put(6, c, 60);
    CompactHistory(&main, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(table[0].CursorState[0], 10);
    EXPECT_EQ(table[1].CursorState[0], 30) << "the record moves with its name";
    EXPECT_EQ(table[2].CursorState[0], 60);
    EXPECT_EQ(HistoryNames(), Names());
}

TEST_F(RestoreRecords, StartedFilesComeFirstWithTheirOwnRecords) {
    const std::string a = File("a.txt"), b = File("b.txt"), c = File("c.txt"), d = File("d.txt");
    Put(0, a, 10);
    Put(1, b, 20);
    Put(2, c, 30);
    std::string lowerCase = d;
    // The same file is listed twice, first with a lower-case drive letter; it must appear once,
    // spelled as File returned it.
    lowerCase[0] = char(std::tolower(lowerCase[0]));
    UpdateHistoryList(&main, 0, {c, "A:\\floppy.txt", lowerCase, d, a});
    // c, d and a follow the order of the started list, the A: name is left out, and b, which was
    // not started, comes after them.
    EXPECT_EQ(Names(), (std::vector<std::string>{c, d, a, b}));
    EXPECT_EQ(table[0].CursorState[0], 30);
    EXPECT_EQ(table[1].CursorState[0], 0) << "a file without a record gets a fresh one";
    EXPECT_EQ(table[2].CursorState[0], 10);
    EXPECT_EQ(table[3].CursorState[0], 20);
    EXPECT_EQ(HistoryNames(), Names());
}

TEST_F(RestoreRecords, TwentyStartedFilesPushOutTheOldestRecords) {
    std::vector<std::string> started;
    Put(0, File("old.txt"), 5);
    // Two more than the table holds: f20 and f21 find no room, and neither does the earlier record
    // of old.txt.
    for (int i = 0; i < 22; ++i) started.push_back(File("f" + std::to_string(i) + ".txt"));
    UpdateHistoryList(&main, 0, started);
    std::vector<std::string> first20(started.begin(), started.begin() + 20);
    EXPECT_EQ(Names(), first20);
}

TEST_F(RestoreRecords, BadNamesAndUnterminatedRecordsAreHandled) {
    const std::string a = File("a.txt");
    // This record must go before Names reads it as a C string. Its removal moves a from slot 5 to
    // slot 4, while the free slots 0 to 2 do not close up.
    std::memset(table[3].FileName, 'Z', sizeof table[3].FileName);  // no terminating NUL
    Put(5, a, 7);
    CompactHistory(&main, 0);
    const std::vector<std::string> kept{"", "", "", "", a};  // free records stay where they are
    EXPECT_EQ(Names(), kept);
    UpdateHistoryList(&main, 0, {"", "not a path", std::string(400, 'C')});
    EXPECT_EQ(Names(), kept);
}

TEST_F(RestoreRecords, RemoveAndClear) {
    const std::string a = File("a.txt"), b = File("b.txt");
    Put(0, a, 1);
    Put(1, b, 2);
    CompactHistory(&main, 0);
    std::string upper = b;
    // The name is given in capitals throughout, so removal has to match without regard to case.
    for (char& ch : upper) ch = char(std::toupper(ch));
    RemoveHistoryName(&main, upper.c_str());
    EXPECT_EQ(HistoryNames(), (std::vector<std::string>{a}));
    EXPECT_EQ(Names(), (std::vector<std::string>{a, b})) << "the record stays";
    ClearHistory(&main, 0);
    EXPECT_TRUE(HistoryNames().empty());
    EXPECT_TRUE(Names().empty());
}

}  // namespace
