// GetOS2Error for a table of codes, its per-thread cache, and GetPMError.
#include "tests/shared/Blocks.h"
#include "shared/SystemMessages.h"
#include <gtest/gtest.h>
#include <thread>

// Checks the texts GetOS2Error returns for known, unknown and out-of-range codes, and how it keeps
// them: the last text is cached, separately for each thread, and SystemMessageReads shows when the
// message file was read. The GetPMError tests need a TestBlocks fixture, because window errors
// arise on a thread that has a window system.
TEST(GetOS2Error, TableOfCodes) {
    struct Case { ULONG rc; const char* text; };
    Case cases[] = {
        {2, "SYS0002: The system cannot find the file specified."},
        {5, "SYS0005: Access is denied."},
        {32, "SYS0032: The process cannot access the file because it is being used by another process."},
        {183, "SYS0183: The file or object already exists."},
        {193, "SYS0193: %1 is not a valid program or module."},
        {5908, "The specified object was not found."},
        {2222, "SYS2222: The network resource cannot be found."},
        {4242, "SYS0317: Error retrieving error message SYS4242."},
        {0, "Unknown error retrieving error message."},
        {0x10001, "GetOS2Error error passed exceeds error range [65537]."},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetOS2Error(c.rc), c.text) << c.rc;
}

TEST(GetOS2Error, SameCodeTwiceReadsTheFileOnce) {
    // Another code is fetched first, so that code 2 cannot already be in the cache from an earlier
    // test. Of the two calls that follow, the first reads the file and the second does not.
    GetOS2Error(3);
    ULONG before = tw::SystemMessageReads();
    EXPECT_STREQ(GetOS2Error(2), "SYS0002: The system cannot find the file specified.");
    EXPECT_STREQ(GetOS2Error(2), "SYS0002: The system cannot find the file specified.");
    EXPECT_EQ(tw::SystemMessageReads(), before + 1);
}

TEST(GetOS2Error, RangeTextDoesNotReadTheFile) {
    ULONG before = tw::SystemMessageReads();
    // 0x10001 is 65537, above the 16-bit range, so the text is made without a lookup.
    GetOS2Error(0x10001);
    EXPECT_EQ(tw::SystemMessageReads(), before);
}

TEST(GetOS2Error, EachThreadKeepsItsOwnText) {
    const char* mine = GetOS2Error(2);
    std::thread other([] { GetOS2Error(5); });
    // Joining first makes sure the other thread has fetched its text before the old pointer is
    // checked.
    other.join();
    EXPECT_STREQ(mine, "SYS0002: The system cannot find the file specified.");
}

TEST(GetPMError, NoErrorWithoutInformation) {
    twtest::TestBlocks b;
    EXPECT_STREQ(GetPMError(), "No error");
}

// Both texts of the window system's error block, read at their own offsets.
TEST(GetPMError, TheErrorsTwoTextsNumberAndSeverity) {
    twtest::TestBlocks b;
    b.app->hab = b.pm.hab();
    // PM keeps error information per thread, so the failing call and GetPMError run together on
    // the pm thread. The text is copied to a string there, before it is handed back.
    std::string text = b.pm.Run([] {
        WinDestroyWindow(HWND(0x7777777));  // no such window
        return std::string(GetPMError());
    });
    // Only the beginning is compared, which leaves the severity value open.
    EXPECT_EQ(text.rfind("Error: PMERR_INVALID_HWND   An invalid window handle was specified.   "
                         "ErrorNo: 4097  (0x1001)  Severity: ",
                         0),
              0u)
        << text;
    EXPECT_STREQ(b.pm.Run([] { return std::string(GetPMError()); }).c_str(), "No error") << "taken by the first call";
}
