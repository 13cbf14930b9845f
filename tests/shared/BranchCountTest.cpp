// GetBranchSum and CountAllFiles on folders the test makes: a count without
// recursion sees every subfolder, the allocation unit of the drive, the
// filter, lower-case drive letters, over-long paths, grand totals in bytes.
#include "tests/shared/Blocks.h"
#include "os2/internal/DriveTable.h"
#include "tarncore/AppHeap.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

using twtest::TestBlocks;
namespace fs = std::filesystem;

namespace {

// Counts files and bytes in folders made under the fixture's temporary directory and checks the
// sums, the grand totals and the abort flag. SetUp first prepares what the counting code looks up,
// namely an application heap, a drive entry and the find attributes, then calls Init and creates
// the root folder. Tests add files with File(), turn Linux paths into drive paths with Drive(),
// and run counts through b.Call() so that a box cannot block them.
struct Branch : ::testing::Test {
    TestBlocks b;
    std::vector<unsigned char> heapBytes = std::vector<unsigned char>(AppHeapBytes(64));
    DriveInfo driveC{};
    std::string root;
    void SetUp() override {
        // The heap header lies over a plain byte vector sized by AppHeapBytes(64), so cSlots has
        // to stay 64 as well. The vector must outlive the calls that use the heap.
        auto* heap = reinterpret_cast<AppHeap*>(heapBytes.data());
        heap->cSlots = 64;
        heap->cbSubHeap = 128 * 1024;
        DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
        // Offset 72 plus a four-byte ULONG stays within the recorder class's 96 extra bytes.
        b.pm.Run([&] { WinSetWindowULong(b.client, 72, TwBlockRef(heap)); });
        // Drive slots are numbered with C as 3, whereas aulFindAttr below is indexed by the
        // letter's character code.
        b.pane->arefDrives[3] = TwBlockRef(&driveC);
        b.ini->aulFindAttr['C'] = FILE_DIRECTORY | FILE_ARCHIVED | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;
        ASSERT_EQ(b.Init(), 1u);
        root = b.dir + "/branch";
        fs::create_directories(root);
    }
    void TearDown() override {
        DosCloseMutexSem(reinterpret_cast<AppHeap*>(heapBytes.data())->hsmAccess);
        TwBlockUnref(TwBlockRef(&driveC));
    }
    void File(const std::string& name, size_t size) {
        // Parent folders are created first, because ofstream does not make them and would write
        // nothing, without an error.
        fs::create_directories(fs::path(root + "/" + name).parent_path());
        std::ofstream(root + "/" + name) << std::string(size, 'z');
    }
    std::string Drive(const std::string& linux) { return os2::DrivePathOf(linux); }
};

}  // namespace

TEST_F(Branch, WithoutRecursionEverySubfolderCountsAndOnlyTheFolderOwnFiles) {
    for (int i = 0; i < 250; ++i) fs::create_directories(root + "/sub" + std::to_string(i));  // more than a batch
    File("own.txt", 10);
    File("sub7/deeper.txt", 1000);
    BranchSums sums{};
    ULONG dirs = b.Call([&] { return GetBranchSum(0, Drive(root).c_str(), nullptr, TRUE, FALSE, &sums); });
    // The return value is the number of subfolders. The 1000 bytes in sub7 stay out of the sums
    // because recursion is off.
    EXPECT_EQ(dirs, 250u);
    EXPECT_EQ(sums.ulFiles, 1u);
    EXPECT_EQ(sums.ulBytes, 10u);
}

TEST_F(Branch, FilterAndGrandTotalsInBytes) {
    File("a.txt", 100);
    File("b.log", 200);
    File("s/c.txt", 300);
    BranchSums sums{};
    // The upper-case filter matches a.txt and s/c.txt, 100 + 300 = 400 bytes, and leaves out
    // b.log.
    b.Call([&] { return GetBranchSum(0, Drive(root).c_str(), "*.TXT", TRUE, TRUE, &sums); });
    EXPECT_EQ(sums.ulFiles, 2u);
    EXPECT_EQ(sums.ulBytes, 400u);
    b.Call([&] { return GetBranchSum(0, Drive(root).c_str(), nullptr, TRUE, TRUE, &sums); });
    // The same sums block is passed twice: the grand totals add up to 2 + 3 files and 400 + 600
    // bytes, while the plain totals start afresh with each count.
    EXPECT_EQ(sums.ulGrandFiles, 5u);   // both counts
    EXPECT_EQ(sums.ulGrandBytes, 1000u);
    EXPECT_EQ(b.size->ulFiles, 3u);     // the last count's totals
}

TEST_F(Branch, AllocationUnitOfTheDriveCountsAnEmptyFileAsOneUnit) {
    driveC.ulAllocUnit = 4096;
    File("empty", 0);
    BranchSums sums{};
    std::string spec = Drive(root) + "\\*";
    spec[0] = char(std::tolower(static_cast<unsigned char>(spec[0])));  // a lower-case letter names the same drive
    EXPECT_EQ(b.Call([&] { return CountAllFiles(b.pane.get(), spec.c_str(), nullptr, &sums); }), 0u);
    EXPECT_EQ(sums.ulFiles, 1u);
    // Allocated space is counted apart from the file's length, so an empty file adds 4096 here and
    // 0 to ulDirBytes.
    EXPECT_EQ(sums.ulDirAlloc, 4096u);
    EXPECT_EQ(sums.ulDirBytes, 0u);
}

TEST_F(Branch, ASpecThatIsNoDrivePathCountsWithoutAnAllocationUnit) {
    File("one", 5);
    BranchSums sums{};
    std::string spec = "/" + root.substr(1) + "/*";  // a Linux path: no drive letter to look up
    EXPECT_EQ(b.Call([&] { return CountAllFiles(b.pane.get(), spec.c_str(), nullptr, &sums); }), 0u);
    EXPECT_EQ(sums.ulFiles, 1u);
    EXPECT_EQ(sums.ulDirBytes, 5u);
}

TEST_F(Branch, AnOverLongPathIsReportedAndCountsNothing) {
    b.ini->ulMsgLineSecs = 5;
    b.flag->fUiUp = 1;
    // 3 + 300 = 303 characters, beyond the 260 that OS/2 allows for a path.
    std::string longPath = "C:\\" + std::string(300, 'x');
    BranchSums sums{};
    EXPECT_EQ(b.Call([&] { return GetBranchSum(0, longPath.c_str(), nullptr, TRUE, TRUE, &sums); }), 0u);
    EXPECT_EQ(sums.ulFiles, 0u);
    EXPECT_EQ(b.size->fAbort, 1u);
    // The two message buffers are joined, so the check holds whichever of them received the text.
    std::string told = std::string(b.app->szError) + b.app->szWarn;
    EXPECT_NE(told.find("SYS0206"), std::string::npos) << told;
}

TEST_F(Branch, AFolderThatIsNotThereAbortsWithAMessage) {
    BranchSums sums{};
    EXPECT_EQ(b.Call([&] { return GetBranchSum(0, Drive(root + "/gone").c_str(), nullptr, TRUE, TRUE, &sums); }), 0u);
    EXPECT_EQ(b.size->fAbort, 1u);
    EXPECT_EQ(GetBranchSum(0, "", nullptr, TRUE, TRUE, &sums), 0u);  // nothing to count
}
