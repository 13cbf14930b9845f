// The sound forms of what could go wrong around loads, finds and drops:
// text is never freed under a running load, a refused file is never
// loaded, a trapped load never passes for the file, a failed heap check
// leaves no window busy, and dropped paths are bounded and exact.
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <thread>
#include "editor/windows/EditorIds.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/StatusLine.h"
#include "os2/pmdrag.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

TEST(EditorFaults, AResetDuringALoadWaitsForTheLoadThreadToEnd) {
    EditorSession s;
    std::string small = s.Write("small.txt", "x\n");
    std::string big = s.Write("big.txt", std::string(200000, 'b'));
    s.Start(small);
    qptest::HeldLoad held;
    EditBuffer* buf = s.Buffer(0, 0);
    s.pm.Run([&] { qp::StartLoadFileThread(buf, big); });
    ASSERT_TRUE(WaitUntil([&] { return held.reading.load(); }));
    // The reset asks the load to stop and waits for its thread; the load
    // goes on only when released.
    std::thread releaser([&] {
        WaitUntil([&] { return buf->LoadingFile.load() == 0; });
        held.Release();
    });
    LONG reset = s.pm.Run([&] { return ResetBuffer(s.MainAt(0), 0, 0); });
    releaser.join();
    EXPECT_EQ(reset, 1);
    ASSERT_TRUE(WaitUntil([] { return quillpad::Editor().ThreadCount.load() == 0; }));
    // The load had posted its end before the text went: nothing of it
    // reaches the emptied buffer afterwards (and under ASan nothing it
    // freed is touched).
    EXPECT_EQ(buf->TextLen, 0);
    EXPECT_EQ(buf->Lines, 1);
}

TEST(EditorFaults, ARefusedFileIsNotLoadedInAWindowOfOneBuffer) {
    EditorSession s;
    s.Prefs([](quillpad::SettingsRecord& r) {
        r.MultiWnd = 0;
        r.MaxFileSize = 1;
    });
    std::string big = s.Write("big.txt", std::string(1048577 + 10, 'z'));
    s.Start(big);
    EXPECT_TRUE(s.SawBox("File load error"));
    MainWindow* m = s.MainAt(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BufCount, 0) << "the refusal stands";
}

TEST(EditorFaults, ATrappedLoadInAWindowOfOneBufferStaysMarkedPartial) {
    EditorSession s;
    s.Prefs([](quillpad::SettingsRecord& r) { r.MultiWnd = 0; });
    std::string a = s.Write("a.txt", "some text\n");
    qp::LoadHooks().beforeLoad = [] {
        EXCEPTIONREPORTRECORD report{};
        report.ExceptionNum = XCPT_INTEGER_DIVIDE_BY_ZERO;
        DosRaiseException(&report);
    };
    s.Start(a);
    qp::LoadHooks().beforeLoad = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return s.SawBox("Quillpad Buffer Error"); }));
    ASSERT_TRUE(WaitIdle());
    EditBuffer* buf = s.Buffer(0, 0);
    ASSERT_NE(buf, nullptr) << "the buffer of a single window stays open";
    EXPECT_EQ(buf->PartialLoad, 1) << "and can never be saved over the file";
    bool named = false;
    for (const auto& b : s.Boxes()) named |= b.text.find("An integer divide-by-zero error") == 0;
    EXPECT_TRUE(named);
}

std::string ReadLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A real fault in the middle of a load, over a running editor: the report,
// the dump and the error entry are written, the buffer keeps what was read
// and is marked partial, and the editor goes on loading other files.
TEST(EditorFaults, ARealFaultInALoadThreadIsReportedDumpedAndRecovered) {
    struct Case {
        const char* kind;
        void (*fault)();
        const char* reportLine;
        const char* number;
        const char* errorEntry;
    };
    const Case cases[] = {
        {"SIGSEGV",
         [] {
             static volatile uintptr_t wild = 0x10;
             *reinterpret_cast<volatile int*>(wild) = 1;
         },
         "Exception C0000005   Info[2]  tid[", "C0000005", "An access violation has occurred in Quillpad buffer 1."},
#if defined(__x86_64__)
        {"SIGFPE",
         [] {
             int result;
             // The hardware's division, which the sanitizer does not look at first.
             __asm__ volatile("movl $7, %%eax\n\tcltd\n\txorl %%ecx, %%ecx\n\tidivl %%ecx" : "=a"(result) : : "ecx", "edx");
             (void)result;
         },
         "Exception C000009B   Info[0]  tid[", "C000009B",
         "An integer divide-by-zero error has occurred in Quillpad buffer 1."},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EditorSession s;
        s.Prefs([](quillpad::SettingsRecord& r) { r.MultiWnd = 0; });
        std::string a = s.Write("a.txt", std::string(30000, 'a'));
        std::string b = s.Write("b.txt", "second\n");
        static void (*fault)() = nullptr;
        fault = c.fault;
        qp::LoadThreadOptions().onBlock = [](LONG read) {
            if (read >= 8192) fault();
        };
        s.Start(a);
        qp::LoadThreadOptions().onBlock = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return s.SawBox("Quillpad Buffer Error"); }));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 0) << "the thread reached its recovery";
        EditBuffer* buf = s.Buffer(0, 0);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(buf->PartialLoad, 1);
        EXPECT_EQ(buf->LoadingFile.load(), 0);
        EXPECT_EQ(buf->TextLen, 8192) << "the block read before the fault";
        EXPECT_EQ(s.Text(0, 0), std::string(8192, 'a'));
        EXPECT_EQ(buf->hFile, 0u) << "the file is let go";

        std::string report = ReadLog(s.dir + "/qp_except.log");
        EXPECT_NE(report.find(std::string("QUILLPAD.DLL Version 1.02.00 Error\r\n\r\n") + c.reportLine),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("Registers:\r\n"), std::string::npos);
        std::string dump = ReadLog(s.dir + "/qp_dump.log");
        EXPECT_NE(dump.find(std::string("Termination code: ") + c.number + "   ThreadId: ["), std::string::npos) << dump;
        EXPECT_NE(dump.find("Quillpad Windows:\r\nMainWnd[0] ["), std::string::npos) << dump;
        EXPECT_NE(dump.find("     FileName[" + a + "]    LoadingFile[0]"), std::string::npos) << dump;
        std::string errors = ReadLog(s.dir + "/qp_error.log");
        EXPECT_NE(errors.find(c.errorEntry), std::string::npos) << errors;

        // The editor goes on: the next file loads whole.
        s.Start(b);
        ASSERT_TRUE(WaitUntil([&] {
            for (LONG slot = 0; slot < kEditorSlots; ++slot)
                for (LONG i = 0; i < kBuffersPerMain; ++i)
                    if (EditBuffer* other = s.Buffer(slot, i); other && other->TextLen == 7 && !other->LoadingFile.load())
                        return true;
            return false;
        }));
        EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 0);
    }
}

// "Write State Dump" on a running editor: the dump names the command and
// the window it came to.
TEST(EditorFaults, TheMenuItemWritesTheStateDump) {
    EditorSession s;
    std::string a = s.Write("a.txt", "text\n");
    s.Start(a);
    MainWindow* m = s.MainAt(0);
    s.pm.Run([&] { WinSendMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(6200), MPFROM2SHORT(CMDSRC_MENU, 0)); });
    std::string dump = ReadLog(s.dir + "/qp_dump.log");
    char last[64];
    std::snprintf(last, sizeof last, "LastMsg: hwnd[%lX]  msg[20]", (unsigned long)m->hWndClient);
    EXPECT_NE(dump.find("Termination code: 0   ThreadId: ["), std::string::npos) << dump;
    EXPECT_NE(dump.find(last), std::string::npos) << dump;
    EXPECT_NE(dump.find("LastCmd[6200]"), std::string::npos);
    EXPECT_NE(dump.find("     FileName[" + a + "]    LoadingFile[0]"), std::string::npos);
}

// A close that carries an exception record dumps the state first, with
// the windows still there.
TEST(EditorFaults, ACloseWithAnExceptionRecordWritesTheDumpFirst) {
    EditorSession s;
    std::string a = s.Write("a.txt", "text\n");
    s.Start(a);
    s.pm.Run([] {
        EXCEPTIONREPORTRECORD report{};
        report.ExceptionNum = XCPT_ACCESS_VIOLATION;
        CloseQuillpad(&report);
    });
    EXPECT_EQ(MainObject(), nullptr);
    std::string dump = ReadLog(s.dir + "/qp_dump.log");
    EXPECT_NE(dump.find("Termination code: C0000005   ThreadId: ["), std::string::npos) << dump;
    EXPECT_NE(dump.find("     FileName[" + a + "]"), std::string::npos) << dump;
}

// The PM error box comes only when the window system has an error to tell.
TEST(EditorFaults, ThePMErrorBoxOnlyForAnError) {
    EditorSession s;
    s.Start(s.Write("a.txt", "text\n"));
    s.pm.Run([] {
        WinGetLastError(MainObject()->hab);  // nothing left over
        ShowPMError(0);
    });
    EXPECT_FALSE(s.SawBox("Tarnwell/2 Error"));
    s.pm.Run([] {
        WinDestroyWindow(HWND(0x7777777));  // no such window
        ShowPMError(0);
    });
    ASSERT_TRUE(s.SawBox("Tarnwell/2 Error"));
    bool named = false;
    for (const auto& b : s.Boxes()) named |= b.caption == "Tarnwell/2 Error" && b.text.find("Error No:  4097") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(EditorFaults, AFailedHeapCheckAfterAFindLeavesNoSearchRunning) {
    EditorSession s;
    s.Start(s.Write("a.txt", "find me\n"));
    EditCursor* cur = s.Cursor(0, 0);
    cur->SearchRunning = 1;
    qp::LoadHooks().heapCheck = [](const char*) { return -1; };
    s.pm.Run([&] { WinSendMsg(s.Edit(0, 0)->hWndClient, WM_QP_FINDDONE, MPVOID, MPVOID); });
    qp::LoadHooks().heapCheck = nullptr;
    EXPECT_TRUE(s.SawBox("Memory error"));
    EXPECT_EQ(cur->SearchRunning.load(), 0);
    EXPECT_NE(StatusText(0).find("Heap corrupted - Find termination"), std::string::npos) << StatusText(0);
}

// A DRAGINFO of files as another program would drop them.
PDRAGINFO Drop(const std::vector<std::pair<std::string, std::string>>& items, HWND source) {
    PDRAGINFO info = DrgAllocDraginfo(ULONG(items.size()));
    info->hwndSource = source;
    info->usOperation = DO_COPY;
    for (ULONG i = 0; i < items.size(); ++i) {
        DRAGITEM item{};
        item.hwndItem = source;
        item.hstrType = DrgAddStrHandle(DRT_TEXT);
        item.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_TEXT>");
        item.hstrContainerName = DrgAddStrHandle(items[i].first.c_str());
        item.hstrSourceName = DrgAddStrHandle(items[i].second.c_str());
        item.fsSupportedOps = DO_COPYABLE;
        DrgSetDragitem(info, &item, sizeof item, i);
    }
    return info;
}

TEST(EditorFaults, DroppedFilesOpenAndForeignOrOverlongPathsAreRefused) {
    EditorSession s;
    s.Start(s.Write("a.txt", "a\n"));
    s.Write("b.txt", "dropped\n");
    std::filesystem::create_directory(s.dir + "/sub");
    std::string folder = os2::DrivePathOf(s.dir);
    HWND source = s.pm.Run([] {
        return WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    });
    PDRAGINFO info = Drop({{folder, "b.txt"}, {folder, "sub"}, {folder, std::string(400, 'n')}}, source);
    s.pm.Run([&] { WinSendMsg(s.MainAt(0)->hWndClient, DM_DROP, MPFROMP(info), MPVOID); });
    ASSERT_TRUE(WaitIdle());
    DrgFreeDraginfo(info);
    MainWindow* m = s.MainAt(0);
    bool opened = false;
    for (LONG b = 0; b < 20; ++b)
        if (s.Buffer(0, b)) opened |= s.Text(0, b) == "dropped\n";
    EXPECT_TRUE(opened);
    EXPECT_EQ(StatusText(0), "Dropped object was not a file.");
    EXPECT_LE(m->EWndCount, 2) << "nothing opened for the folder or the overlong name";
}

TEST(EditorFaults, OnlyTheEditorsOwnDragFileIsCollectedInDraggedText) {
    EditorSession s;
    std::string a = s.Write("a.txt", "a\n");
    s.Start(a);
    // A file that merely contains the work file's name is an ordinary file.
    s.Write("my QP_DRAG.TXT notes", "notes\n");
    std::string folder = os2::DrivePathOf(s.dir);
    HWND source = s.pm.Run([] {
        return WinCreateWindow(HWND_OBJECT, WC_STATIC, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    });
    PDRAGINFO info = Drop({{folder, "my QP_DRAG.TXT notes"}}, source);
    s.pm.Run([&] { WinSendMsg(s.MainAt(0)->hWndClient, DM_DROP, MPFROMP(info), MPVOID); });
    ASSERT_TRUE(WaitIdle());
    DrgFreeDraginfo(info);
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/DRAGGED.TXT"));
}

}  // namespace
