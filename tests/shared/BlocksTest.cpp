// The shared blocks keep their sizes and the sum the handshake checks; block
// references stand in for pointers.
#include "tarncore/tarncore.h"
#include <gtest/gtest.h>

TEST(Blocks, SizesAddUpToTheCheckedSums) {
    EXPECT_EQ(sizeof(IniData), 51616u);
    EXPECT_EQ(sizeof(AppData) + sizeof(WndData) + sizeof(FlagData), kTwMonitorSizeSum);
    EXPECT_EQ(sizeof(AppData) + sizeof(WndData) + sizeof(FlagData) + sizeof(BblData), kTwBlockSizeSum);
    EXPECT_EQ(sizeof(ThreadEntry), 124u);
    EXPECT_EQ(sizeof(FileRecord), 716u);
    EXPECT_EQ(sizeof(TWData), 368u);
}

TEST(BlockRefs, SamePointerSameRefAndUnrefForgets) {
    int a = 0, b = 0;
    ULONG ra = TwBlockRef(&a), rb = TwBlockRef(&b);
    EXPECT_NE(ra, 0u);
    EXPECT_NE(ra, rb);
    EXPECT_EQ(TwBlockRef(&a), ra);
    EXPECT_EQ(TwBlockPtr(ra), &a);
    TwBlockUnref(ra);
    EXPECT_EQ(TwBlockPtr(ra), nullptr);
    EXPECT_EQ(TwBlockRef(nullptr), 0u);
    EXPECT_EQ(TwBlockPtr(0), nullptr);
    TwBlockUnref(rb);
}
