// "~Size" on a counted thread: figures against an independent walk, links
// that are counted and not followed, the switch to kilobytes past 4 GB, and
// Stop.
#include "tests/host/HostWindows.h"
#include "os2/doscalls.h"
#include <sys/stat.h>

using hosttest::HostWindows;
using hosttest::WriteFile;
using namespace host;
namespace fs = std::filesystem;

namespace {

struct Walk {
    ULONG dirs = 0, files = 0;
    uint64_t bytes = 0;
};

// What a count must find: every folder (a link to one counts, is not
// entered), every file (through links too) with its size as the 32-bit
// record gives it.
Walk IndependentWalk(const std::string& root) {
    Walk w;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::error_code ec;
        fs::file_status target = fs::status(it->path(), ec);
        if (ec || !fs::exists(target)) continue;  // a dangling link
        if (fs::is_directory(target)) {
            ++w.dirs;
            continue;
        }
        if (!fs::is_regular_file(target)) continue;
        ++w.files;
        w.bytes += std::min<uint64_t>(fs::file_size(it->path()), 0xFFFFFFFFu);
    }
    return w;
}

struct Count : HostWindows {
    void Press() { os2::pmtest::ClickWindow(app->main.sizeButton, 10, 5); }
    bool WaitDone() {
        return os2::pmtest::WaitUntil([&] { return app->sizeDialog == 0 && Status().find(": ") != std::string::npos; },
                                      std::chrono::seconds(60));
    }
};

}  // namespace

TEST_F(Count, FiguresMatchAnIndependentWalkAndLinksAreNotFollowed) {
    for (int d = 0; d < 6; ++d)
        for (int f = 0; f < 7; ++f) WriteFile(tree + "/d" + std::to_string(d) + "/s/f" + std::to_string(f) + ".txt", 100 * d + f);
    WriteFile(tree + "/.hidden", 33);
    WriteFile(tree + "/top.bin", 4096);
    fs::create_directory_symlink(tree, tree + "/d1/loop");          // a link loop
    fs::create_symlink(tree + "/top.bin", tree + "/d2/top-link");    // a link to a file
    fs::create_symlink(tree + "/gone", tree + "/d3/dangling");
    Walk want = IndependentWalk(tree);
    Start();
    Press();
    ASSERT_TRUE(WaitDone()) << Status();
    SizeQuery* size = app->blocks.size.get();
    EXPECT_EQ(size->ulFiles, want.files);
    EXPECT_EQ(size->ulBytes, want.bytes);
    EXPECT_GE(size->ulAllocated, size->ulBytes / 2);
    EXPECT_EQ(Pane().drives[Pane().data.ulDrive].ulDirs, want.dirs + 1);  // the branch's own folder too
    EXPECT_EQ(Status().rfind(DriveFormOf(tree) + ": " + std::to_string(want.dirs) + " directories", 0), 0u) << Status();
    EXPECT_NE(os2::pmtest::WindowText(app->main.dirCount).find(std::to_string(want.dirs + 1) + " directories"),
              std::string::npos);
    EXPECT_EQ(app->blocks.app->ulThreadCnt, 1u);  // the counting thread has gone from the table
}

TEST_F(Count, PastFourGigabytesTheTotalsCountKilobytes) {
    for (const char* name : {"/a.img", "/b.img"}) {
        WriteFile(tree + name, 0);
        fs::resize_file(tree + name, 3ull << 30);  // sparse
    }
    WriteFile(tree + "/c.txt", 2048);
    Start();
    Press();
    ASSERT_TRUE(WaitDone()) << Status();
    SizeQuery* size = app->blocks.size.get();
    EXPECT_EQ(size->ulFiles, 3u);
    EXPECT_EQ(size->ulBytes, (6ull << 20) + 2);  // kilobytes
    EXPECT_NE(Status().find("6,291,458K bytes"), std::string::npos) << Status();
}

TEST_F(Count, StopEndsTheCountAndTheFiguresSaySo) {
    for (int d = 0; d < 20; ++d) WriteFile(tree + "/d" + std::to_string(d) + "/f.txt", 10);
    Start();
    // The count waits for its working memory while the test holds the heap.
    auto* heap = reinterpret_cast<AppHeap*>(app->blocks.heaps[0].data());
    ASSERT_EQ(DosRequestMutexSem(heap->hsmAccess, 5000), NO_ERROR);
    Press();
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return app->sizeDialog && WinIsWindowVisible(app->sizeDialog); }));
    HWND stop = WinWindowFromID(app->sizeDialog, kItemOpStop);
    os2::pmtest::ClickWindow(stop, 10, 5);
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return Pane().data.fStopRequest != 0; }));
    DosReleaseMutexSem(heap->hsmAccess);
    ASSERT_TRUE(WaitDone()) << Status();
    EXPECT_EQ(Status().rfind("Stopped: ", 0), 0u) << Status() << " / " << MsgLine();
    EXPECT_LT(app->blocks.size->ulFiles, 20u);
    EXPECT_EQ(os2::pmtest::WindowText(app->main.dirCount).rfind("< ", 0), 0u) << os2::pmtest::WindowText(app->main.dirCount);
    EXPECT_EQ(Pane().data.fStopRequest, 0u);  // ready for the next count
}
