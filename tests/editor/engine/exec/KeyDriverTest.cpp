// A real file loaded into a buffer, keys typed by name through the default
// key table, and the text checked afterwards.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "tests/editor/engine/exec/ExecFixture.h"
#include "editor/engine/load/FileLoad.h"
#include "editor/startup/KeyBindings.h"
#include "editor/startup/KeyCodes.h"
#include "editor/startup/KeyNames.h"

namespace {

using namespace quillpad;

// Turns key names into the flags and second parameter of a key message, looks the command up in
// the key table and runs it on the world's cursor. Press and Type both end in Send, so they take
// the same path through the table.
class KeyDriver {
public:
    explicit KeyDriver(ExecWorld& w) : w_(w) { keys_.UseDefaultKeys(); }
    // Keys from a key file's text instead of the built-in table.
    KeyDriver(ExecWorld& w, const std::string& keyFileText) : w_(w) {
        keys_.ParseKeyFile(keyFileText, [this](const Notice& n) { notices.push_back(n.text); });
    }
    // Filled only while a key file is parsed; with the built-in table it stays empty.
    std::vector<std::string> notices;

    // One key by its key-file name, parts joined by '^' ("Ctrl^Home").
    void Press(const std::string& name) {
        uint32_t flags = 0, mp2 = 0;
        std::stringstream parts(name);
        std::string part;
        int32_t code = 0;
        while (std::getline(parts, part, '^')) {
            int32_t c = KeyPartCode(part);
            // An unknown name fails the test and leaves Press at once, so no half-built key is
            // sent.
            ASSERT_GE(c, 0) << part;
            if (c == kKeyCtrl) flags |= kKcCtrl;
            else if (c == kKeyAlt) flags |= kKcAlt;
            else if (c == kKeyShift) flags |= kKcShift;
            else code = c;
        }
        // A virtual key goes into the upper 16 bits of mp2, a character into the lower ones.
        // Letters are sent in lower case, so the case used in a key name makes no difference.
        if (code & kKeyVirtual) {
            flags |= kKcVirtualKey;
            mp2 = uint32_t(code - kKeyVirtual) << 16;
        } else {
            flags |= kKcChar;
            mp2 = uint32_t(std::tolower(code & 0xFF));
        }
        Send(flags, mp2);
    }

    // Characters typed one by one.
    void Type(const std::string& text) {
        for (char c : text) Send(kKcChar, static_cast<BYTE>(c));
    }

private:
    void Send(uint32_t flags, uint32_t mp2) {
        int32_t key = 0, ch = 0;
        KeyTarget target{true, false};
        int32_t command = keys_.KeyToCommand(target, flags, mp2, &key, &ch);
        // The first key of a sequence gives -1 while the table waits for the rest; running it
        // would act on half a sequence.
        if (command == -1 && keys_.SequencePending()) return;
        // Commands outside the executor's range are dropped without a word; a -1 with no sequence
        // pending still goes through.
        if (command >= -2 && command <= kLastEditCommand) DoEditCommand(&w_.cursor, command, 0, key, ch);
    }

    ExecWorld& w_;
    KeyBindings keys_;
};

class KeyDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name in place of the X's.
        char tmpl[] = "/tmp/qp_exec_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        // Binary mode keeps LF and CR LF as given. The unnamed stream closes at the end of the
        // statement, so the file is complete before it is loaded.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void LoadInto(ExecWorld& w, const std::string& path) {
        qp::LoadOptions opt;
        ASSERT_EQ(qp::LoadFile(w.buf(), path, opt), 0);
        // Loading fills the buffer behind the cursor's back, so the cursor has to start over.
        ResetEditCursor(&w.cursor);
    }

    std::string dir_;
};

TEST_F(KeyDriverTest, TypesIntoLoadedFile) {
    ExecWorld w;
    LoadInto(w, Write("a.txt", "first\r\nsecond\r\nthird\r\n"));
    ASSERT_EQ(w.Text(), "first\r\nsecond\r\nthird\r\n");
    KeyDriver keys(w);
    keys.Press("DownArrow");
    keys.Press("End");
    keys.Type("!");
    keys.Press("Ctrl^Home");
    keys.Type(">");
    keys.Press("Ctrl^End");
    keys.Type("last");
    keys.Press("Enter");
    EXPECT_EQ(w.Text(), ">first\r\nsecond!\r\nthird\r\nlast\r\n");
    // The first BackSpace removes both bytes of the line break that Enter put in, the second the t
    // of "last".
    keys.Press("BackSpace");
    keys.Press("BackSpace");
    EXPECT_EQ(w.Text(), ">first\r\nsecond!\r\nthird\r\nlas");
}

TEST_F(KeyDriverTest, BlockKeysAndClipboard) {
    ExecWorld w;
    LoadInto(w, Write("b.txt", "alpha\nbeta\n"));
    KeyDriver keys(w);
    keys.Press("Shift^End");
    EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 5);
    keys.Press("Ctrl^Insert");
    EXPECT_EQ(w.services.clipboard, "alpha");
    keys.Press("Ctrl^End");
    keys.Press("Shift^Insert");
    EXPECT_EQ(w.Text(), "alpha\nbeta\nalpha");
    keys.Press("Ctrl^Home");
    // Takes the single a at the start; the Tab then indents what is left by 8 blanks.
    keys.Press("Delete");
    keys.Press("Tab");
    EXPECT_EQ(w.Text(), "        lpha\nbeta\nalpha");
}

TEST_F(KeyDriverTest, ShippedKeyFileDrivesTheEditor) {
    std::ifstream in(QUILLPAD_DEFAULT_KBD, std::ios::binary);
    ASSERT_TRUE(in) << QUILLPAD_DEFAULT_KBD;
    std::string kbd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExecWorld w;
    LoadInto(w, Write("c.txt", "abc\r\ndef\r\n"));
    KeyDriver keys(w, kbd);
    EXPECT_TRUE(keys.notices.empty());
    keys.Press("DownArrow");
    keys.Press("RightArrow");
    keys.Type("X");
    keys.Press("Home");
    // Home goes back to offset 5, so the d is removed and the X typed behind it stays.
    keys.Press("Delete");
    EXPECT_EQ(w.Text(), "abc\r\nXef\r\n");
}

}  // namespace
