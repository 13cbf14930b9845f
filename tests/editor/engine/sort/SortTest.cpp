// Sorting through the ".srt" work file: orders, keys, blocks, line ends,
// Esc at each stage, failures, and agreement with LC_ALL=C sort.
#include <random>
#include "tests/editor/engine/save/SaveFixture.h"
#include "editor/engine/BusyState.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/sort/Sort.h"

namespace {

// The notices are reached through functions and outlive a test, so they are cleared before and
// after it. A stage hook that captured a world by reference must not stay installed once that
// world is gone.
struct SortWorld : FileWorld {
    SortWorld() {
        qp::SortThreadNotices() = qp::SortNotices{};
        qp::LoadThreadNotices() = qp::LoadNotices{};
    }
    ~SortWorld() { qp::SortThreadNotices() = qp::SortNotices{}; }
    // True means that the thread started, the workers ended within the wait and the cursor is no
    // longer busy. It does not mean that the text was sorted: a cancelled sort and one that could
    // not write its work file return true as well, so callers check the text. The settings go in
    // first because the order is taken when the sort starts.
    bool Sort(bool ascending = true, bool caseSensitive = true) {
        Settings().SortAscending = ascending;
        Settings().SortCaseSensitive = caseSensitive;
        if (!qp::StartSortThread(&cursor, 0)) return false;
        return qp::WaitForWorkers(60000) && cursor.SortBusy == 0;
    }
    // Marks from one offset up to, but not including, the other. GoToOffset has to run before each
    // end is stored, since the column and line are read from the cursor. The cursor is left at the
    // end of the block.
    void Mark(LONG from, LONG to) {
        GoToOffset(&cursor, from, 0, 1);
        cursor.BlockBegin = {cursor.CursorColumn, cursor.CursorLine, from};
        GoToOffset(&cursor, to, 0, 1);
        cursor.BlockEnd = {cursor.CursorColumn, cursor.CursorLine, to};
    }
};

// Collects what the command prints, NUL bytes included, because the pieces are appended by length.
// If the pipe cannot be opened the result is empty.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(SortOrder, KeysCompareInFullWithoutTheirLineEnds) {
    qp::SortOrder order;
    // A key that is the beginning of another comes first, whatever byte follows in the longer one.
    // Even a tab, which is below the letters, does not put "a\tb" before "a".
    EXPECT_LT(qp::CompareSortLines("a", "ab", order), 0);
    EXPECT_LT(qp::CompareSortLines("a", "a\tb", order), 0);
    EXPECT_GT(qp::CompareSortLines("b", "B", order), 0);
    order.caseSensitive = false;
    EXPECT_EQ(qp::CompareSortLines("b", "B", order), 0);
    EXPECT_LT(qp::CompareSortLines("a", "B", order), 0);
    // Folding to upper case, as the C locale's sort -f does: '_' after 'A'.
    EXPECT_GT(qp::CompareSortLines("_", "a", order), 0);
    // Descending order turns the result round: with case folded "a" is before "B", so the
    // comparison now gives a positive value.
    order.ascending = false;
    EXPECT_GT(qp::CompareSortLines("a", "B", order), 0);
    qp::SortOrder column;
    column.columnKey = true;
    // The offset counts from zero: 3 and a length of 2 pick bytes 3 and 4, "de" in "abcdefg". A
    // line that ends inside the range gives what it has, here "d".
    column.keyOffset = 3;
    column.keyLength = 2;
    EXPECT_EQ(qp::SortKeyOf("abcdefg", column), "de");
    EXPECT_EQ(qp::SortKeyOf("abcd", column), "d");
    EXPECT_EQ(qp::SortKeyOf("ab", column), "");   // no key bytes: an empty key
    // "zz" is too short to reach offset 3 and has an empty key, while "aaaa" has the key "a". The
    // empty key is first although the whole lines compare the other way.
    EXPECT_LT(qp::CompareSortLines("zz", "aaaa", column), 0);
}

TEST(Sort, OrdersTheLinesIntoTheWorkFileAndLoadsIt) {
    struct Case {
        bool ascending, caseSensitive;
        const char* before;
        const char* after;
    } cases[] = {
        {true, true, "b\r\na\r\nc\r\n", "a\r\nb\r\nc\r\n"},
        {false, true, "b\r\na\r\nc\r\n", "c\r\nb\r\na\r\n"},
        {true, false, "B\r\na\r\n", "a\r\nB\r\n"},
        {true, true, "B\r\na\r\n", "B\r\na\r\n"},
        // A last line without line end stays the end of the text.
        {true, true, "b\r\nc\r\na", "a\r\nb\r\nc"},
        {true, true, "b\nc\na", "a\nb\nc"},
        {true, true, "", ""},
        // Equal keys keep their order.
        {true, false, "x1\r\nA\r\nX1\r\na\r\n", "A\r\na\r\nx1\r\nX1\r\n"},
        // NUL bytes are bytes like others.
        {true, true, std::string("b\0x\nb\nb\0\n", 9).c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SortWorld w;
        std::string before = c.after ? std::string(c.before) : std::string("b\0x\nb\nb\0\n", 9);
        // A null result selects the text with NUL bytes, which needs its length of 9 spelled out.
        // The keys "b", "b\0" and "b\0x" are each the beginning of the next, so the shortest comes
        // first.
        std::string after = c.after ? std::string(c.after) : std::string("b\nb\0\nb\0x\n", 9);
        w.OpenNew("list.txt", before);
        ASSERT_TRUE(w.Sort(c.ascending, c.caseSensitive)) << c.before;
        EXPECT_EQ(w.Text(), after) << c.before;
        // The sorted text goes to list.srt, and the buffer then shows that file under its name,
        // unmodified. list.txt keeps the old order.
        EXPECT_EQ(w.ReadFile("list.srt"), after) << c.before;
        EXPECT_EQ(w.ReadFile("list.txt"), before) << c.before;
        EXPECT_EQ(std::string(w.buf()->FileName), w.Path("list.srt"));
        EXPECT_EQ(w.buf()->Modified, 0);
        EXPECT_EQ(w.cursor.SortRunning.load(), 0);
    }
}

TEST(Sort, ALineBlockSortsOnlyItsLines) {
    SortWorld w;
    // Each line takes 3 bytes, so offset 6 is the start of "e" and offset 15 the start of "b".
    // Only e, d and c change places; the lines around them stay out of order.
    std::string text = "z\r\ny\r\ne\r\nd\r\nc\r\nb\r\na\r\n";
    w.OpenNew("t.txt", text);
    // Lines 3 to 5: the block ends at the start of line 6.
    w.Mark(6, 15);
    ASSERT_TRUE(w.Sort());
    EXPECT_EQ(w.Text(), "z\r\ny\r\nc\r\nd\r\ne\r\nb\r\na\r\n");
}

TEST(Sort, AColumnBlockSortsWholeLinesByTheBytesUnderIt) {
    SortWorld w;
    std::string text = "1 zeta\n2 alpha\n3 mid\n4\n5 beta\n";
    Settings().LineEndMode = 2;
    w.OpenNew("t.txt", text);
    OptionsOf(&w.window).ColumnBlocking = 1;
    // Columns 3 to 5 on lines 1 to 5.
    w.cursor.BlockBegin = {3, 1, 2};
    w.cursor.BlockEnd = {5, 5, static_cast<LONG>(text.find("beta")) + 2};
    ASSERT_TRUE(w.Sort());
    EXPECT_EQ(w.Text(), "4\n2 alpha\n5 beta\n3 mid\n1 zeta\n");
}

TEST(Sort, LinesLongerThanTheLongestLineAreSortedWhole) {
    SortWorld w;
    Settings().MaxLineLen = 1024;
    // The two long lines differ only in their last byte, number 5001. If keys were cut at the 1024
    // of MaxLineLen they would count as equal and keep their order, with "2" before "1".
    std::string b(5000, 'b'), a(3000, 'a');
    w.OpenNew("t.txt", b + "2\r\n" + b + "1\r\n" + a + "\r\n");
    ASSERT_TRUE(w.Sort());
    EXPECT_EQ(w.Text(), a + "\r\n" + b + "1\r\n" + b + "2\r\n");
}

TEST(Sort, EscAtEachStageLeavesTheBufferAsItWas) {
    for (const char* stage : {"copied", "sorted", "written"}) {
        SortWorld w;
        w.OpenNew("t.txt", "b\r\na\r\n");
        // The hook goes in after the world is built, because the constructor clears the notices.
        // Clearing SortRunning inside a stage makes the sort stop at that known point.
        qp::SortThreadNotices().stage = [&w, stage](const char* now) {
            if (std::string(now) == stage) w.cursor.SortRunning = 0;   // what Esc does
        };
        ASSERT_TRUE(w.Sort());
        EXPECT_EQ(w.Text(), "b\r\na\r\n") << stage;
        EXPECT_EQ(std::string(w.buf()->FileName), w.Path("t.txt")) << stage;
        // Stopped after "written", the sort has left its work file on disk but must not load it.
        // Stopped at the two earlier stages, it leaves no t.srt at all.
        EXPECT_EQ(w.Exists("t.srt"), std::string(stage) == "written") << stage;
    }
}

TEST(Sort, TheOrderIsFixedWhenTheSortStarts) {
    SortWorld w;
    w.OpenNew("t.txt", "b\r\nc\r\na\r\n");
    // The setting is switched to descending while the sort is under way. The result still ascends,
    // so the running sort must use the order it took at its start.
    qp::SortThreadNotices().stage = [](const char* now) {
        if (std::string(now) == "copied") Settings().SortAscending = 0;
    };
    ASSERT_TRUE(w.Sort(true));
    EXPECT_EQ(w.Text(), "a\r\nb\r\nc\r\n");
}

TEST(SortFailures, AnUnwritableWorkFileStopsTheSortWithTheBufferUnchanged) {
    SortWorld w;
    w.OpenNew("t.txt", "b\r\na\r\n");
    std::filesystem::create_directory(w.Path("t.srt"));   // the name is taken by a folder
    // A file inside keeps the folder from being removed as an empty one or replaced by a rename.
    // The sort must report the name as unwritable, and the folder must survive.
    std::ofstream(w.Path("t.srt/inside")) << "x";
    ASSERT_TRUE(w.Sort());
    EXPECT_EQ(w.Text(), "b\r\na\r\n");
    EXPECT_EQ(std::string(w.buf()->FileName), w.Path("t.txt"));
    EXPECT_EQ(w.questions.Count("Sort: Cannot write the sort's work file:\n" + w.Path("t.srt")), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(w.Path("t.srt")));
}

TEST(SortFailures, AModifiedBufferIsAskedAboutFirst) {
    // The work file gets the sorted buffer text whatever the answer is. Cancel keeps the unsorted,
    // modified text in the buffer, Yes saves it to t.txt before the sorted text is loaded, and No
    // loads the sorted text while t.txt keeps "b" and "a".
    for (LONG answer : {kAnswerCancel, kAnswerYes, kAnswerNo}) {
        SortWorld w;
        w.OpenNew("t.txt", "b\r\na\r\n");
        w.SetText("d\r\nc\r\n");
        w.questions.Queue(answer);
        ASSERT_TRUE(w.Sort());
        EXPECT_EQ(w.questions.Count("Window 1 - buffer 1 file not saved"), 1u);
        EXPECT_EQ(w.ReadFile("t.srt"), "c\r\nd\r\n");
        if (answer == kAnswerCancel) {
            EXPECT_EQ(w.Text(), "d\r\nc\r\n");
            EXPECT_EQ(w.buf()->Modified, 1);
        } else {
            EXPECT_EQ(w.Text(), "c\r\nd\r\n");
        }
        EXPECT_EQ(w.ReadFile("t.txt"), answer == kAnswerYes ? "d\r\nc\r\n" : "b\r\na\r\n");
    }
}

TEST(SortFailures, ASecondSortIsRefusedWhileOneRuns) {
    SortWorld w;
    w.OpenNew("t.txt", "b\r\na\r\n");
    std::atomic<bool> refused{false};
    qp::SortThreadNotices().stage = [&](const char* now) {
        // The second start is tried from inside the first sort, when that one is certainly under
        // way. Both must hold: the start is refused and the window counts as busy. The first sort
        // then finishes as usual.
        if (std::string(now) == "copied") refused = !qp::StartSortThread(&w.cursor, 0) && IsWindowBusy(&w.cursor);
    };
    ASSERT_TRUE(w.Sort());
    EXPECT_TRUE(refused);
    EXPECT_EQ(w.Text(), "a\r\nb\r\n");
}

TEST(SortAgreement, MatchesTheCLocalesSort) {
    // The fixed seed gives the same 5000 lines in every run, with lengths from 0 to 11. So few
    // characters make empty lines and lines that differ only in case frequent, and the two high
    // bytes show whether bytes are compared as unsigned.
    std::mt19937 random(11);
    std::string text;
    const char alphabet[] = "aAbBzZ _-09~\t\x80\xe9";
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        size_t n = random() % 12;
        // The terminating NUL of the array is left out of the choice.
        for (size_t k = 0; k < n; ++k) line.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        text += line + "\n";
    }
    struct Case {
        bool ascending, caseSensitive;
        // With -f, lines such as "ab" and "AB" are equal; -s stops sort from breaking the tie by
        // the whole line, so they keep their input order as the editor's do. Without -f equal
        // lines are identical and need no -s.
        const char* options;
    } cases[] = {{true, true, ""}, {false, true, "-r"}, {true, false, "-f -s"}, {false, false, "-f -r -s"}};
    for (const Case& c : cases) {
        SortWorld w;
        Settings().LineEndMode = 2;
        w.OpenNew("r.txt", text);
        ASSERT_TRUE(w.Sort(c.ascending, c.caseSensitive));
        // r.txt can still be read as the unsorted input here, because the editor's result went
        // into the work file.
        std::string expected = Shell("LC_ALL=C sort " + std::string(c.options) + " '" + w.Path("r.txt") + "'");
        EXPECT_EQ(w.Text(), expected) << c.options;
    }
}

} // namespace
