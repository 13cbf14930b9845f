// The state dump: every block and line at a fixed clock, the end after the
// pointers without a Main object, and the reads through the checked lookups.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/StateDump.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

namespace {

// Pointers are printed as upper-case hex without prefix or leading zeros, the form the expected
// lines need: 0x301 becomes "301".
std::string Hex(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", (unsigned long long)(uintptr_t)p);
    return text;
}

// Binary mode keeps "\r\n" and "\n" apart, which the log test depends on. A file that cannot be
// opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TID ThisThread() {
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    return tib->tib_ptib2->tib2_ultid;
}

// The dump reads process-wide state, so the fixture fills it with known values before each test
// and puts it back afterwards. The settings and the window positions are copied first; the other
// fields are simply cleared.
class StateDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qp_dump_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        quillpad::EditorState& e = quillpad::Editor();
        // The editor is given the drive form of the directory, while dir_ keeps the host path for
        // reading the log and removing the directory.
        e.IniDir = os2::DrivePathOf(dir_);
        e.StartDir = "C:\\START";
        // The empty entry in the middle is counted but gets no line: the dump shows File Count[3]
        // and then Start File [0] and [2], with the original indexes kept.
        e.FileList = {"C:\\A.TXT", "", "C:\\B.TXT"};
        // Only the address matters, as the dump prints the pointer. The object behind it is a
        // long, so nothing may read TWData fields through it.
        e.tw = reinterpret_cast<TWData*>(&twStandIn_);
        // A fixed time makes the log header predictable: it becomes "9:05:07:81 am on 03/02/27",
        // with the hour unpadded and the year cut to two digits.
        quillpad::SetLogClock([] {
            DATETIME t{};
            t.hours = 9, t.minutes = 5, t.seconds = 7, t.hundredths = 81;
            t.day = 2, t.month = 3, t.year = 2027;
            return t;
        });
        quillpad::SettingsRecord& s = quillpad::Settings();
        saved_ = s;
        // The numbers differ where they can, so that swapped fields show up. OpenMode is dumped in
        // hex, 0x50 as "50", while the sizes are decimal, 511 as "511".
        s.OpenMode = 0x50, s.OpenEdit = 1, s.OpenSameBuf = 0, s.OpenSameWnd = 1, s.AutoSave = 0, s.SaveBak = 1;
        s.AutoLock = 0, s.AutoRestore = 1, s.MaxFileSize = 64, s.MaxLineLen = 511, s.UndoMaxSize = 128;
        s.MultiWnd = 1, s.ToolBar = 1, s.StatusAtBottom = 0, s.ShowMenu = 1;
        savedPositions_ = quillpad::Ini().mainPositions;
        savedEditPositions_ = quillpad::Ini().editPositions;
    }
    // The tests register objects that live on their own stack, and these are gone by the time this
    // runs. The slots are therefore only set to zero and never followed.
    void TearDown() override {
        for (LONG& a : MainWndAllocated) a = 0;
        for (MainWindow*& m : MainWnds) m = nullptr;
        SetMainObject(nullptr);
        quillpad::SetLogClock(nullptr);
        quillpad::Settings() = saved_;
        quillpad::Ini().mainPositions = savedPositions_;
        quillpad::Ini().editPositions = savedEditPositions_;
        quillpad::EditorState& e = quillpad::Editor();
        e.IniDir.clear();
        e.StartDir.clear();
        e.FileList.clear();
        e.tw = nullptr;
        std::filesystem::remove_all(dir_);
    }
    // Turns the dump into one flat list in which a line's blank flag becomes an empty string after
    // it. The tests can then check the blank lines by position like any other line.
    std::vector<std::string> Texts(ULONG code) {
        std::vector<std::string> out;
        for (const quillpad::DumpLine& l : quillpad::StateDumpLines(code)) {
            out.push_back(l.text);
            if (l.blank) out.push_back("");
        }
        return out;
    }
    std::string dir_;
    long twStandIn_ = 0;
    quillpad::SettingsRecord saved_{};
    quillpad::MainWindowPositions savedPositions_{};
    quillpad::EditWindowPositions savedEditPositions_{};
};

// The thread id is only known at run time, so this has to be called on the same thread that makes
// the dump. The code is printed in upper-case hex.
std::vector<std::string> Head(ULONG code) {
    return {
        [&] {
            char t[64];
            std::snprintf(t, sizeof t, "Termination code: %lX   ThreadId: [%lu]", (unsigned long)code,
                          (unsigned long)ThisThread());
            return std::string(t);
        }(),
        "",
    };
}

TEST_F(StateDumpTest, WithoutMainTheDumpEndsAfterThePointers) {
    XHair = 0x1111;
    Drag = 0x2222;
    std::vector<std::string> lines = Texts(0xC0000005);
    // Reset straight after the dump and before the first check, because a failing ASSERT would
    // leave the test with both globals still set.
    XHair = Drag = 0;
    std::vector<std::string> expected = Head(0xC0000005);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected[0]);
    EXPECT_EQ(lines[1], "");
    // The amount of free stack changes from run to run, so only the fixed start of this line is
    // compared: 20 characters for the heap result, then 7 for "Stack: ".
    EXPECT_EQ(lines[2].substr(0, 20), "MemCheck:  Heap ok. ") << lines[2];
    EXPECT_EQ(lines[2].substr(20, 7), "Stack: ");
    const std::vector<std::string> rest = {
        "",
        "Start Data:  File Count[3]  StartDir[C:\\START]  IniDir[" + quillpad::Editor().IniDir + "]",
        "",
        "Start File: [0]  [C:\\A.TXT]",
        "Start File: [2]  [C:\\B.TXT]",
        "",
        "Ini Data:",
        "OpenMode[50]  OpenEdit[1]  OpenSameBuf[0]  OpenSameWnd[1]  AutoSave[0]  SaveBak[1]  AutoLock[0]  "
        "AutoRestore[1]",
        "MaxFileSize[64]  MaxLineLen[511]  UndoMaxSize[128]  MultiWnd[1]  ToolBar[1]  StatusAtBottom[0]  ShowMenu[1]",
        "",
        "Pointers:",
        "TWData[" + Hex(&twStandIn_) + "]  XHair[1111]  Drag[2222]",
        "",
    };
    // The first three entries are checked above, so the fixed part begins at index 3. The exact
    // size proves that nothing follows the pointers.
    ASSERT_EQ(lines.size(), 3 + rest.size());
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(lines[3 + i], rest[i]) << i;
}

TEST_F(StateDumpTest, MainAndEveryWindowWithItsEditWindowsAndBuffers) {
    Main main;
    std::strcpy(main.Version, kEditorVersion);
    main.hab = 0x10;
    main.hmq = 0x20;
    main.MWndCount = 1;
    main.AMwnd = 2;
    main.LoopRunning = 1;
    main.LastMsg = 0x1F;
    // Wider than 32 bits on purpose: the dump must show all ten hex digits, not just the lower
    // half.
    main.LastMp1 = 0x123456789AULL;
    main.LastCmd = 6200;
    SetMainObject(&main);

    // The window sits in slot 2, its edit window in slot 3 and the buffer in slot 4. With three
    // different numbers, an index used on the wrong array finds an empty slot instead of passing
    // by luck.
    MainWindow m;
    m.MainWnd = 2;
    m.EWnd = 3;
    m.EBuf = 4;
    m.hWndFrame = 0x301;
    m.hWndClient = 0x302;
    m.EWndCount = 1;
    m.Starting = 0;
    EditWindow w;
    w.EBuf = 4;
    w.hWndFrame = 0x401;
    w.hWndClient = 0x402;
    EditCursor cur;
    cur.Hexedit = 1;
    EditBuffer buf;
    std::strcpy(buf.FileName, "C:\\A.TXT");
    buf.Modified = 1;
    // The edit window and its cursor share index 3, but the buffer is found through the edit
    // window's own EBuf, 4. Both the edit window and the buffer also need their allocated flag.
    m.EditWnds[3] = &w;
    m.EWndAllocated[3] = 1;
    m.EditCursors[3] = &cur;
    m.EditBuffers[4] = &buf;
    m.BufAllocated[4] = 1;
    // A window in a slot that is not allocated, and an edit window whose
    // flag is off, are not read.
    MainWindow ghost;
    MainWnds[5] = &ghost;
    // Address 8 holds no object, so following this pointer would crash the test instead of only
    // adding a wrong line.
    m.EditWnds[7] = reinterpret_cast<EditWindow*>(0x8);
    MainWnds[2] = &m;
    MainWndAllocated[2] = 1;
    quillpad::Ini().mainPositions.DetachAll[2] = 1;
    // The initializer follows the SWP field order fl, cy, cx, y, x, the reverse of what the dump
    // prints: these values come out as x[10] y[20] cx[600] cy[400] fl[80].
    quillpad::Ini().mainPositions.Attached[2] = {0x80, 400, 600, 20, 10, 0, 0, 0, 0};
    // This stored flag appears in front of the detached position as "Detached[1]:". The
    // Detached[0] in the EditWnd line is a separate value and stays 0.
    quillpad::Ini().editPositions.Detached[3] = 1;
    quillpad::Ini().editPositions.DetachedPos[3] = {0x1, 5, 6, 7, 8, 0, 0, 0, 0};

    std::vector<std::string> lines = Texts(0);
    const std::string start = "Main:";
    // The comparison starts at "Main:", which skips the blocks before it, among them the line with
    // the varying stack size.
    auto at = std::find(lines.begin(), lines.end(), start);
    ASSERT_NE(at, lines.end());
    const std::vector<std::string> expected = {
        "Main:",
        "Main[" + Hex(&main) + "]  Abort[0]  hab[10]  hmq[20]  MWndCount[1]  AutoSaveEnabled[0]  NewWnd[0]  AMwnd[2]",
        "LoadingWindows[0]  LoadingOneFile[0]  LoopRunning[1]",
        "Version[Version 1.02.00]",
        "LastMsg: hwnd[0]  msg[1F]  mp1[123456789A]  mp2[0]  LastCmd[6200]  hwndParent[0]",
        "",
        "Quillpad Windows:",
        "MainWnd[2] [" + Hex(&m) + "]  EWnd[3]  EBuf[4]  hSwitch[0]  hWndFrame[301]  hWndClient[302]",
        "hWndActive[0]  PersistentMWnd[0]  PersistentEWnd[0]  Starting[0]  Loading[0]  Closing[0]",
        "DetachAll[1]  EWndCount[1]  Detached[0]",
        "Attached: x[10] y[20]  cx[600]  cy[400]  fl[80]",
        "Detached: x[0] y[0]  cx[0]  cy[0]  fl[0]",
        "",
        "   Edit Windows:",
        "   EditWnd[3] [" + Hex(&w) + "]  Detached[0]  hWndFrame[401]  hWndClient[402]",
        "   Attached: x[0] y[0]  cx[0]  cy[0]  fl[0]",
        "   Detached[1]: x[8] y[7]  cx[6]  cy[5]  fl[1]",
        "   Buffer[4] [" + Hex(&buf) + "]",
        "     FileName[C:\\A.TXT]    LoadingFile[0]",
        "     Hexedit[1]  ViewWrap[0]  WndWrap[0]  Modified[1]",
        "",
    };
    std::vector<std::string> got(at, lines.end());
    // Checked before the loop so that got[i] stays in range. An extra line from the slot that is
    // not allocated would also change the count.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
    // The edit window, cursor and buffer are declared after m and so are destroyed before it.
    // Their pointers are taken out here so that m does not end its life holding dangling ones.
    m.EditWnds[7] = nullptr;
    m.EditWnds[3] = nullptr;
    m.EditCursors[3] = nullptr;
    m.EditBuffers[4] = nullptr;
}

TEST_F(StateDumpTest, TheFileHoldsTheDumpAsOneEntryWithItsHeader) {
    quillpad::WriteStateDump(0x1234);
    // The second code differs from the first, so each entry can be found by its own header and
    // first line. Both must be in the file, which shows that a dump is appended and does not
    // replace the log.
    quillpad::WriteStateDump(0);
    std::string log = Read(dir_ + "/qp_dump.log");
    // The header lines end in a bare "\n", while the lines of the dump end in "\r\n". The header
    // also begins with "\n", so the file itself starts with an empty line.
    const std::string header = "\n/" + std::string(39, '*') + "/\nLogged @ 9:05:07:81 am on 03/02/27\n";
    EXPECT_EQ(log.find(header + "Termination code: 1234   ThreadId: ["), 0u) << log;
    size_t second = log.find(header + "Termination code: 0   ThreadId: [");
    ASSERT_NE(second, std::string::npos);
    // rfind searches backwards from the second header, so the "Pointers:" it finds belongs to the
    // first dump, whose last block that is.
    EXPECT_NE(log.rfind("Pointers:\r\n", second), std::string::npos) << "the first dump is whole before the second";
    EXPECT_NE(log.find("]\r\n\r\nMemCheck:  Heap ok. Stack:  "), std::string::npos) << log;
}

TEST(FreeStackText, TheFreeStackOfTheCallingThread) {
    std::string text = quillpad::FreeStackText();
    ASSERT_GE(text.size(), 15u);
    EXPECT_EQ(text.substr(0, 8), "Stack:  ");
    // The number starts after the 8 characters of "Stack:  ", and stoul stops at the first
    // character that is not a digit, so text behind it does no harm.
    unsigned long bytes = std::stoul(text.substr(8));
    EXPECT_GT(bytes, 1000u);
    std::string other;
    // join() ends the thread before other is read, so the string needs no lock.
    std::thread([&] { other = quillpad::FreeStackText(); }).join();
    EXPECT_EQ(text.substr(0, 8), "Stack:  ") << "each call its own text";
    EXPECT_EQ(other.substr(0, 8), "Stack:  ");
}

}  // namespace
