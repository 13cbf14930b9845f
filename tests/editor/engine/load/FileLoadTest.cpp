/*
 * Loads small files written to a temporary directory into edit buffers and checks the text, the
 * flags and the block chain that result. The usual path is to write the bytes, reset the buffer,
 * load with a set of options, compare, and free the buffer's text. Failures are brought about on
 * purpose: a missing file, an allocation that fails, and a load stopped from its own block
 * callback. The last test covers the separate check that runs before a load and may refuse it,
 * ask, or point to a window that already shows the file.
 */
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/Memory.h"
#include "editor/engine/TextStore.h"

#include <os2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qp;

namespace {

// Gives each test a directory of its own, so names such as b.txt cannot meet those of another
// test.
class FileLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qpload.XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        // Deleting entries needs write permission on the directory, so that is restored before the
        // removal.
        std::filesystem::permissions(dir_, std::filesystem::perms::all);
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is used. Binary mode keeps CR and LF as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Copies by length, so NUL bytes inside the text survive and can be compared.
    static std::string Text(EditBuffer* buf) {
        std::string out(size_t(buf->TextLen), '\0');
        CopyTextOut(buf, 0, buf->TextLen, out.data());
        return out;
    }
    std::string dir_;
};

// One load case: the file's bytes, then the values expected in the buffer afterwards. The cases
// fill it by position, so the order of the fields matters.
struct Expect {
    const char* what;
    std::string bytes;
    LONG lines, crlf, lf, hex, text, modified;
    bool nullAsSpace = false;
};

}  // namespace

TEST_F(FileLoadTest, DetectsLineEndsHexAndNulBytesAsTheBytesCome) {
    const std::string big(20000, 'x');
    // The kind of the last line end wins, as the two mixed cases show. Files of up to two bytes
    // without a line end keep the CR LF default, while six such bytes leave both flags 0. A NUL
    // turns the file to hex and ends the line count: "ab", LF, "cd", NUL stops at 2, though two
    // more LFs follow. A control byte does so only before the first line end. The strings with a
    // NUL need their length of 10 given, or they would end at it.
    const Expect cases[] = {
        {"empty", "", 1, 1, 0, 0, 1, 0},
        {"one byte keeps the default", "a", 1, 1, 0, 0, 1, 0},
        {"two bytes keep the default", "ab", 1, 1, 0, 0, 1, 0},
        {"two bytes with a line feed", "a\n", 2, 0, 1, 0, 1, 0},
        {"CR LF", "one\r\ntwo\r\n", 3, 1, 0, 0, 1, 0},
        {"LF only", "one\ntwo\n", 3, 0, 1, 0, 1, 0},
        {"no line end at all", "abcdef", 1, 0, 0, 0, 1, 0},
        {"a lone LF late wins", "a\r\nb\r\nc\nd", 4, 0, 1, 0, 1, 0},
        {"CR LF after the lone LF", "a\r\nb\nc\r\nd", 4, 1, 0, 0, 1, 0},
        {"a CR alone is no line end", "a\rb\rc", 1, 0, 0, 0, 1, 0},
        {"control byte before the first line end", "ab\x03" "cd\nef\n", 1, 0, 1, 1, 0, 0},
        {"control byte after the first line end", "ab\ncd\x03" "e\n", 3, 0, 1, 0, 1, 0},
        {"NUL makes it hex", std::string("ab\ncd\0e\nf\n", 10), 2, 0, 1, 1, 0, 0},
        {"NUL as blank stays text", std::string("ab\ncd\0e\nf\n", 10), 4, 0, 1, 0, 1, 1, true},
        {"many blocks", big + "\n" + big + "\r\n" + big, 3, 1, 0, 0, 1, 0},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Write("f.txt", c.bytes);
        EditBuffer buf;
        ASSERT_TRUE(ResetBufferText(&buf));
        LoadOptions options;
        options.nullAsSpace = c.nullAsSpace;
        ASSERT_EQ(LoadFile(&buf, path, options), LoadOk);
        EXPECT_EQ(buf.Lines, c.lines);
        EXPECT_EQ(buf.LineEndIsCRLF, c.crlf);
        EXPECT_EQ(buf.LineEndIsLF, c.lf);
        EXPECT_EQ(buf.FileIsHex, c.hex);
        EXPECT_EQ(buf.IsText, c.text);
        // Only the case that takes NULs as blanks expects a modified buffer, although its stored
        // bytes still equal the file's.
        EXPECT_EQ(buf.Modified, c.modified);
        EXPECT_EQ(buf.PartialLoad, 0);
        std::ifstream in(path, std::ios::binary);
        std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Text(&buf), disk) << "every byte arrives, NULs included";
        // The load also leaves its finding in shared state: 1 for CR LF, otherwise 2, even for a
        // text without any line end.
        EXPECT_EQ(Loads().lineEndMode, c.crlf ? 1 : 2);
        FreeBufferText(&buf);
    }
}

TEST_F(FileLoadTest, ACrAtTheEndOfABlockStartsNoPair) {
    // The CR is the last byte of the first 8192-byte block, its LF the first
    // of the next: neither rule sees a line end there.
    std::string bytes(8191, 'a');
    // With 8191 letters before it, the CR has index 8191, the last of the block, and the LF opens
    // the second block.
    bytes += "\r\nb";
    EditBuffer buf;
    ASSERT_TRUE(ResetBufferText(&buf));
    ASSERT_EQ(LoadFile(&buf, Write("edge.txt", bytes), LoadOptions{}), LoadOk);
    EXPECT_EQ(buf.LineEndIsCRLF, 0);
    EXPECT_EQ(buf.LineEndIsLF, 0);
    // The LF is still counted as a line, although neither flag is set.
    EXPECT_EQ(buf.Lines, 2);
    FreeBufferText(&buf);
}

TEST_F(FileLoadTest, BlocksAreFullExceptTheLastWhoseSpareBytesAreZero) {
    // 2.5 blocks: two full 8192-byte blocks and one of 4096 bytes with room
    // for 1000 more, every spare byte zero as in a block made empty.
    std::string bytes;
    // A block of 8192 letters is two more than a multiple of 26, so the blocks begin with a, c and
    // e, and swapped or repeated blocks would show in the comparison.
    for (int i = 0; i < 8192 * 2 + 4096; ++i) bytes += char('a' + i % 26);
    EditBuffer buf;
    ASSERT_TRUE(ResetBufferText(&buf));
    ASSERT_EQ(LoadFile(&buf, Write("blocks.txt", bytes), LoadOptions{}), LoadOk);
    EXPECT_EQ(Text(&buf), bytes);
    std::vector<std::pair<LONG, LONG>> blocks;
    // The blocks are chained by index, not by their place in TextLists, and a negative index ends
    // the chain.
    for (LONG k = FirstTextList(&buf); k >= 0; k = buf.TextLists[k].next) {
        const TextList& t = buf.TextLists[k];
        blocks.emplace_back(t.used, t.allocated);
        for (LONG i = t.used; i < t.allocated; ++i) ASSERT_EQ(t.data[i], 0) << "block " << k << " byte " << i;
    }
    EXPECT_EQ(blocks, (std::vector<std::pair<LONG, LONG>>{{8192, 8192}, {8192, 8192}, {4096, 5096}}));
    FreeBufferText(&buf);
}

TEST_F(FileLoadTest, ABlockThatCannotBeHadEndsTheLoadWithAnEmptyBuffer) {
    const std::string path = Write("short.txt", std::string(8192 * 3, 'q'));
    EditBuffer buf;
    ASSERT_TRUE(ResetBufferText(&buf));
    // The first block is resized (one allocation), the second new one fails.
    FailAllocationAfter(1);
    const LONG rc = LoadFile(&buf, path, LoadOptions{});
    // Lifted right after the load, so that the forced failure cannot reach later allocations.
    FailAllocationAfter(-1);
    EXPECT_EQ(rc, LoadNoMemory);
    // Unlike a stopped load, a failed one keeps nothing, not even the first block that did arrive.
    EXPECT_EQ(buf.TextLen, 0);
    EXPECT_EQ(Text(&buf), "");
    FreeBufferText(&buf);
}

TEST_F(FileLoadTest, AStoppedLoadKeepsWhatWasReadAndIsMarkedPartial) {
    std::string path = Write("big.txt", std::string(100000, 'z') + "\n");
    EditBuffer buf;
    ASSERT_TRUE(ResetBufferText(&buf));
    LoadOptions options;
    std::string hint;
    options.statusHint = [&](const std::string& text) { hint = text; };
    // Esc in the window clears LoadingFile while the load runs.
    options.onBlock = [&](LONG read) { if (read >= 16384) buf.LoadingFile = 0; };
    // The callback gets the running total: 8192 leaves the flag alone, 16384 clears it, and no
    // third block is read. Being stopped is not an error, so the result is still LoadOk.
    ASSERT_EQ(LoadFile(&buf, path, options), LoadOk);
    EXPECT_EQ(buf.TextLen, 16384) << "TextLen is what was read, not the file's size";
    EXPECT_EQ(buf.PartialLoad, 1);
    EXPECT_EQ(hint, "Aborted loading file " + path + "]");
    EXPECT_EQ(Text(&buf), std::string(16384, 'z'));
    FreeBufferText(&buf);
}

TEST_F(FileLoadTest, OpenFailuresAndTheSysRuleAndTheHistory) {
    EditBuffer buf;
    ASSERT_TRUE(ResetBufferText(&buf));
    EXPECT_EQ(LoadFile(&buf, dir_ + "/missing.txt", LoadOptions{}), LoadOpenFailed);
    EXPECT_EQ(buf.TextLen, 0);
    EXPECT_EQ(LoadFile(&buf, "", LoadOptions{}), LoadBadArgs);
    // A new file that exists only in the editor is no error.
    buf.FileOnDisk = 0;
    EXPECT_EQ(LoadFile(&buf, dir_ + "/new.txt", LoadOptions{}), LoadOk);
    buf.FileOnDisk = 1;

    FileHistory history;
    LoadOptions options;
    options.history = &history;
    // The load of the .sys file switches this wrap off but remembers it for this buffer. The next
    // load into the same buffer brings it back, and a load into another buffer in between must not
    // receive it.
    buf.WordWrap = 1;
    ASSERT_EQ(LoadFile(&buf, Write("CONFIG.SYS", "x"), options), LoadOk);
    EXPECT_EQ(buf.WordWrap, 0) << "no wrap for a .sys file";
    EditBuffer other;
    ASSERT_TRUE(ResetBufferText(&other));
    ASSERT_EQ(LoadFile(&other, Write("b.txt", "y"), options), LoadOk);
    EXPECT_EQ(other.WordWrap, 0) << "another buffer is left alone";
    ASSERT_EQ(LoadFile(&buf, Write("c.txt", "z"), options), LoadOk);
    EXPECT_EQ(buf.WordWrap, 1) << "the buffer gets its wrap back";

    // The newest name comes first. The two failed loads and the new file above ran without a
    // history, so they left no entries.
    EXPECT_STREQ(history.entries[0], (dir_ + "/c.txt").c_str());
    EXPECT_STREQ(history.entries[1], (dir_ + "/b.txt").c_str());
    EXPECT_STREQ(history.entries[2], (dir_ + "/CONFIG.SYS").c_str()) << "names in lower case keep their place";
    // The name is compared without regard to case: B.TXT counts as b.txt, gets no second entry,
    // and does not move to the front.
    ASSERT_EQ(LoadFile(&buf, dir_ + "/B.TXT", options), LoadOk) << "the platform finds b.txt";
    EXPECT_STREQ(history.entries[0], (dir_ + "/c.txt").c_str()) << "a name already present stays";
    FreeBufferText(&buf);
    FreeBufferText(&other);
}

TEST_F(FileLoadTest, TheChecksBeforeALoad) {
    std::string small = Write("small.txt", "abc");
    std::string exact = Write("exact.txt", std::string(1048576, 'e'));
    std::string over = Write("over.txt", std::string(1048577, 'o'));
    std::vector<std::string> told, asked;
    LoadCheck check;
    // One megabyte is 1048576 bytes here. A file of exactly that size passes, and one byte more is
    // refused.
    check.maxFileSizeMB = 1;
    check.tell = [&](const std::string& title, const std::string&) { told.push_back(title); };
    // Answers no to each question and notes its title, so a question shows up as LoadCancelled.
    check.ask = [&](const std::string& title, const std::string&) { asked.push_back(title); return false; };
    EXPECT_EQ(CheckFileBeforeLoad("", check), LoadBadArgs);
    EXPECT_EQ(CheckFileBeforeLoad(small, check), LoadOk);
    EXPECT_EQ(CheckFileBeforeLoad(exact, check), LoadOk);
    EXPECT_EQ(CheckFileBeforeLoad(over, check), LoadTooLarge);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "File load error");

    FileHistory history;
    history.Add((dir_ + "/gone.txt").c_str());
    check.history = &history;
    EXPECT_EQ(CheckFileBeforeLoad(dir_ + "/gone.txt", check), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(history.entries[0], "") << "a missing file leaves the history";

    // Already shown in edit window 2.
    check.isLoaded = [&](LONG eWnd, const std::string&, std::string* shown) {
        *shown = small;
        return eWnd == 2;
    };
    EXPECT_EQ(CheckFileBeforeLoad(small, check), LoadCancelled);
    EXPECT_EQ(asked.back(), "Load duplicate");
    check.goToLinePending = true;
    // With a jump to a line waiting, the result carries the window's number, here 2, added to
    // LoadAlreadyOpen, so that the caller can go to that window.
    EXPECT_EQ(CheckFileBeforeLoad(small, check), LoadAlreadyOpen + 2);
    check.reuseBuffers = true;
    // Reusing buffers comes before the duplicate rule: the load goes ahead although window 2 still
    // shows the file and the jump is still waiting.
    EXPECT_EQ(CheckFileBeforeLoad(small, check), LoadOk);

    // A read-only file asks before it loads (root can open it anyway).
    if (geteuid() != 0) {
        chmod(small.c_str(), 0444);
        // Both are reset so that the duplicate check cannot answer first and the read-only
        // question is the one that gets declined.
        check.reuseBuffers = false;
        check.isLoaded = nullptr;
        EXPECT_EQ(CheckFileBeforeLoad(small, check), LoadCancelled);
        EXPECT_EQ(asked.back(), "File load query");
    }
}
