// The sound forms of what could go wrong around loads, finds and drops:
// text is never freed under a running load, a refused file is never
// loaded, a trapped load never passes for the file, a failed heap check
// leaves no window busy, and dropped paths are bounded and exact.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "EditorIds.h"
#include "EditorSession.h"
#include "LoadThread.h"
#include "StatusLine.h"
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
