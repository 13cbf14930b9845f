#include <gtest/gtest.h>
#include <os2.h>

extern "C" const char* Os2LayerVersion();

TEST(Types, HaveThePlatformSizes) {
    EXPECT_EQ(sizeof(ULONG), 4u);
    EXPECT_EQ(sizeof(USHORT), 2u);
    EXPECT_EQ(sizeof(HWND), 4u);
    EXPECT_EQ(MAKEULONG(0x1234, 0xABCD), 0xABCD1234u);
    EXPECT_EQ(LOUSHORT(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIUSHORT(0xABCD1234u), 0xABCD);
}

TEST(Types, ReturnCodesKeepThePlatformNumbers) {
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, 2);
    EXPECT_EQ(ERROR_ACCESS_DENIED, 5);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, 32);
    EXPECT_EQ(ERROR_TIMEOUT, 640);
    EXPECT_STREQ(Os2LayerVersion(), "1.0");
}
