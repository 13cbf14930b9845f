// The file information dialog on real files and folders, on the headless
// display: what it shows, the count of a folder's branch, Save Info's
// lines in the query log, and Save Change writing only what was edited.
#include "tests/shared/Blocks.h"
#include "fileinfo/info/FileInfo.h"
#include "tarncore/AppHeap.h"
#include "os2/pmdlg.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace os2::pmtest;
using namespace tw::info;

namespace {

// Runs the command through the shell and gives back its standard output. The exit status is
// dropped, so a caller that must know of success ends its command with "&& echo ok" and compares
// the text.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The stored value in hex ("0x..."), "" without the EA.
std::string StoredEA(const std::string& path, const std::string& name) {
    // The error text of getfattr is thrown away, so an attribute that is missing leaves no "=0x"
    // in the output and the result is "".
    std::string out = Shell("getfattr -e hex -n 'user.os2ea." + name + "' '" + path + "' 2>/dev/null");
    size_t eq = out.find("=0x");
    // The cut starts after the equals sign and stops before the line end: "name=0x00fd\n" gives
    // "0x00fd".
    return eq == std::string::npos ? "" : out.substr(eq + 1, out.find('\n', eq) - eq - 1);
}

// Expected sizes go through the program's own formatter, so the comparison holds whatever
// separator it puts in.
std::string Comma(ULONG value) {
    char buf[32] = {};
    CommaFormat(value, buf, TRUE, 1);
    return buf;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // a dialog opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Open stores the dialog in dlg and the other helpers work on that handle. Those that change
// something wait until the program is idle again, so a test can read the controls right after
// them. Reads and direct window calls run in the caller's or the program's context through b, not
// on the test's own thread of control.
struct FileInfo : ::testing::Test {
    twtest::TestBlocks b;
    // Raw storage for the heap header and its slots. It has to outlive the dialog, because the
    // client window keeps a reference to it.
    std::vector<unsigned char> heapBytes = std::vector<unsigned char>(AppHeapBytes(64));
    HWND dlg = 0;
    void SetUp() override {
        // The program's counting heap, which the branch count takes its find buffers from.
        auto* heap = reinterpret_cast<AppHeap*>(heapBytes.data());
        // Must equal the slot count given to AppHeapBytes above, or the heap would reach past its
        // storage.
        heap->cSlots = 64;
        heap->cbSubHeap = 128 * 1024;
        DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
        // The heap is complete, with its mutex made, before the client window gets the reference
        // to it.
        b.pm.Run([&] { WinSetWindowULong(b.client, 72, TwBlockRef(heap)); });
        ASSERT_EQ(b.Init(), 1u);
        b.caller.Run([&] { DosCreateEventSem(nullptr, &b.size->hevDone, 0, FALSE); });
    }
    void TearDown() override {
        // A test may have closed the dialog itself, so Cancel is sent only while the window still
        // exists. The mutex goes last, when the dialog no longer needs the heap.
        if (dlg && b.caller.Run([&] { return WinIsWindow(0, dlg); })) Press(DID_CANCEL);
        DosCloseMutexSem(reinterpret_cast<AppHeap*>(heapBytes.data())->hsmAccess);
    }
    void Open(const std::string& path) {
        // The path travels as the create parameter, an untyped pointer, hence the cast. The zero
        // position and size are ignored because neither SWP_MOVE nor SWP_SIZE is given.
        dlg = b.Call([&] {
            HWND d = WinLoadDlg(HWND_DESKTOP, b.frame, FileInfoDlg, b.hmodCore, kDlgFileInfo, const_cast<char*>(path.c_str()));
            if (d) WinSetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
            return d;
        });
        ASSERT_NE(dlg, 0u);
        ASSERT_TRUE(WaitIdle());
    }
    // Sends the command a push button would send, without going through the button, so it also
    // works for DID_CANCEL.
    void Press(USHORT id) {
        b.Call([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
        ASSERT_TRUE(WaitIdle());
    }
    std::string Item(USHORT id) { return b.caller.Run([&] { return WindowText(WinWindowFromID(dlg, id)); }); }
    bool Checked(USHORT id) { return b.caller.Run([&] { return WinQueryButtonCheckstate(dlg, id) != 0; }); }
    bool Enabled(USHORT id) { return b.caller.Run([&] { return WinIsControlEnabled(dlg, id) != 0; }); }
    // Unlike Press this clicks the control itself, so a check box changes its state and notifies
    // the dialog as it would for a user.
    void Click(USHORT id) {
        b.Call([&] {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
            WinSendDlgItemMsg(dlg, id, BM_CLICK, MPVOID, MPVOID);
        });
        ASSERT_TRUE(WaitIdle());
    }
    // Replaces the whole text of a field: select up to 300 characters, delete them, then type. The
    // keys go to whichever control has the focus, so the focus is set first.
    void Type(USHORT id, const std::string& text) {
        b.caller.Run([&] {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, id));
            WinSendDlgItemMsg(dlg, id, EM_SETSEL, MPFROM2SHORT(0, 300), MPVOID);
        });
        PressKey(VK_DELETE);
        TypeText(text);
        ASSERT_TRUE(WaitIdle());
    }
};

// The two counts belong to folders and show dashes here. The texts are compared with their tilde,
// the mark of the mnemonic letter.
TEST_F(FileInfo, AFileShowsItsSizesAttributesAndNoEAs) {
    std::string file = b.dir + "/plain.dat";
    WriteFile(file, std::string(1234, 'x'));
    Open(file);
    EXPECT_EQ(Item(FID_TITLEBAR), "File Info");
    EXPECT_EQ(Item(kItemPath), file);
    EXPECT_EQ(Item(kItemDirs), "----");
    EXPECT_EQ(Item(kItemFiles), "----");
    EXPECT_EQ(Item(kItemSize), Comma(1234));
    EXPECT_EQ(Item(kItemEAs), "No E~As");
    EXPECT_FALSE(Enabled(kItemEAs));
    EXPECT_FALSE(Enabled(kItemSubdirs));
    EXPECT_FALSE(Checked(kItemDirectory));
    EXPECT_EQ(Item(kItemAccess), "Read/Write");
    EXPECT_EQ(Item(kItemSet), "Save Info");
    EXPECT_EQ(Item(kItemStop), "~Close");
}

// The sizes 5, 3 and 1 lie on three levels, so a total of 9 and a count of 3 prove that the whole
// branch was walked.
TEST_F(FileInfo, AFolderIsCountedOnItsOwnThreadUntilCloseShows) {
    std::string dir = b.dir + "/tree";
    std::filesystem::create_directories(dir + "/one/two");
    WriteFile(dir + "/a", "12345");
    WriteFile(dir + "/one/b", "123");
    WriteFile(dir + "/one/two/c", "1");
    Open(dir);
    EXPECT_EQ(Item(FID_TITLEBAR), "Directory Info");
    // The button reads "~Close" before the count's thread has begun too.
    ASSERT_TRUE(WaitUntil([&] { return Item(kItemStop) == "~Close" && Item(kItemSize) == "9"; }))
        << Item(kItemStop) << " " << Item(kItemSize);
    // Read after the wait has seen the final size, since the count may still be running when Open
    // returns.
    EXPECT_EQ(Item(kItemFiles), "3");
    EXPECT_EQ(Item(kItemType), "Directory (Folder)");
    EXPECT_TRUE(Checked(kItemDirectory));
    EXPECT_TRUE(Enabled(kItemSubdirs));
    EXPECT_FALSE(Enabled(kItemEdit));
}

TEST_F(FileInfo, SaveInfoWritesTheQueryLog) {
    std::string file = b.dir + "/report.txt";
    WriteFile(file, "abc");
    Open(file);
    Press(kItemSet);
    std::string log = b.Log("tw_query.log");
    // The time is a literal, so this holds only while the program reads a fixed clock.
    EXPECT_NE(log.find("Logged @ 1:05:07:42 pm on 12/24/26"), std::string::npos) << log;
    // Fields without a value keep their label in the log, as the empty title shows, and the lines
    // end in CR LF.
    for (const char* line : {"Title:        \r\n", "Attributes:   ---a-\r\n", "Directories:  ----\r\n", "Size:         3\r\n",
                             "Object EAs:   No\r\n", "Access:       Read/Write\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("Query:        " + file + "   \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/" + std::string(59, '*') + "/\r\n"), std::string::npos);
}

TEST_F(FileInfo, SaveChangeWritesOnlyTheEditedTitle) {
    std::string file = b.dir + "/doc.txt";
    WriteFile(file, "abc");
    // A subject of two entries: the dialog shows them joined, and must not write them back so.
    ASSERT_EQ(Shell("setfattr -n user.os2ea..SUBJECT -v 0x00dfff00000200fdff0300616263fdff0300646566 '" + file + "' && echo ok"), "ok\n");
    Open(file);
    EXPECT_EQ(Item(kItemSubject), "abc  def  ");
    EXPECT_EQ(Item(kItemEAs), "E~As");
    Type(kItemTitle, "Annual report");
    // One button has two jobs. Its text turns to "Save Change" with the first edit, pressing it
    // then writes the edits instead of the log, and afterwards it reads "Save Info" again.
    EXPECT_EQ(Item(kItemSet), "Save Change");
    Press(kItemSet);
    EXPECT_EQ(StoredEA(file, ".LONGNAME"), "0x00fdff0d00416e6e75616c207265706f727400");
    // Byte for byte the value set at the start, so the subject was left alone although the dialog
    // displays it in another form.
    EXPECT_EQ(StoredEA(file, ".SUBJECT"), "0x00dfff00000200fdff0300616263fdff0300646566");
    EXPECT_EQ(Item(kItemSet), "Save Info");
}

TEST_F(FileInfo, SaveChangeWritesTheAttributes) {
    std::string file = b.dir + "/attr.txt";
    WriteFile(file, "abc");
    Open(file);
    Click(kItemReadOnly);
    EXPECT_EQ(Item(kItemSet), "Save Change");
    Press(kItemSet);
    FILESTATUS3 st{};
    // Asks the file system and not the dialog, which would show the check mark even if nothing had
    // been written.
    ASSERT_EQ(DosQueryPathInfo(file.c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_TRUE(st.attrFile & FILE_READONLY);
    EXPECT_TRUE(StoredEA(file, ".LONGNAME").empty());  // nothing but the attributes written
    EXPECT_TRUE(StoredEA(file, ".SUBJECT").empty());
    // Takes the read-only mark off again so the file does not stay protected after the test.
    st.attrFile &= ~FILE_READONLY;
    DosSetPathInfo(file.c_str(), FIL_STANDARD, &st, sizeof st, 0);
}

// While Hold is checked, an update for another path is ignored. The second click releases it and
// the very same call then goes through; the sizes 1 and 2 tell the files apart.
TEST_F(FileInfo, HoldKeepsWhatTheDialogShows) {
    std::string one = b.dir + "/one.txt", two = b.dir + "/two.txt";
    WriteFile(one, "1");
    WriteFile(two, "22");
    Open(one);
    Click(kItemHold);
    b.Call([&] { UpdateFileInfo(dlg, two.c_str()); });
    EXPECT_EQ(Item(kItemPath), one);
    Click(kItemHold);
    b.Call([&] { UpdateFileInfo(dlg, two.c_str()); });
    EXPECT_EQ(Item(kItemPath), two);
    EXPECT_EQ(Item(kItemSize), "2");
}

TEST(FileTypeText, ProgramKindsByHeaderAndExtension) {
    std::string dir = twtest::MakeTempDir();
    struct Case { const char* name; std::string bytes; const char* text; } cases[] = {
        {"RUN.BAT", "@echo off\r\n", "DOS batch"},
        {"GO.CMD", "/* rexx */\r\n", "OS/2 Command File"},
        {"NOTE.TXT", "text", ""},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        WriteFile(path, c.bytes);
        // A fresh string for each case, so a text left from the one before cannot reach the case
        // that expects none.
        std::string text;
        GetAppTypeText(path.c_str(), &text);
        EXPECT_EQ(text, c.text) << c.name;
    }
    // No fixture stands behind this test, so it removes its own folder.
    std::filesystem::remove_all(dir);
}

}  // namespace
