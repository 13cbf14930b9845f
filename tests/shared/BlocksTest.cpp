// The shared blocks keep their sizes and the sum the handshake checks; block
// references stand in for pointers.
#include "tarncore/tarncore.h"
#include <gtest/gtest.h>
#include <memory>

TEST(Blocks, SizesAddUpToTheCheckedSums) {
    EXPECT_EQ(sizeof(IniData), 51616u);
    EXPECT_EQ(sizeof(AppData) + sizeof(WndData) + sizeof(FlagData), kTwMonitorSizeSum);
    EXPECT_EQ(sizeof(AppData) + sizeof(WndData) + sizeof(FlagData) + sizeof(BblData), kTwBlockSizeSum);
    EXPECT_EQ(sizeof(ThreadEntry), 124u);
    // A file record is the container's record: its core first, the next record at 16.
    EXPECT_EQ(offsetof(FileRecord, core.preccNextRecord), 16u);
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

#include "tarncore/PrintDefaults.h"
#include <cstring>

TEST(PrintDefaults, FilledOnlyWhenTheMarginsAreZero) {
    auto ini = std::make_unique<IniData>();
    *ini = {};
    EXPECT_TRUE(TwFillPrintDefaults(ini.get()));
    double m[4];
    std::memcpy(m, ini->PrintSettings, sizeof m);
    EXPECT_EQ(m[0], 12.0);
    EXPECT_EQ(m[2], 19.0);
    LONG v;
    std::memcpy(&v, ini->PrintSettings + 564, 4);
    EXPECT_EQ(v, 999);
    std::memcpy(&v, ini->PrintSettings + 616, 4);
    EXPECT_EQ(v, 1);
    m[0] = 0.5;
    std::memcpy(ini->PrintSettings, m, 8);
    EXPECT_FALSE(TwFillPrintDefaults(ini.get()));
}
