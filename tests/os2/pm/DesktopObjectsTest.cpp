// The desktop objects the platform knows by id, and that files are none.
#include "PmTestKit.h"
#include <gtest/gtest.h>

TEST(DesktopObjects, TheSystemEditorIsKnownAndPathsAreNoObjects) {
    os2::pmtest::PmThread pm;
    EXPECT_EQ(WinQueryObject("<WP_SYSED>"), 20001u);  // the editor of the profile's associations
    EXPECT_EQ(WinQueryObject("<WP_BROWSER>"), 20002u);
    EXPECT_EQ(WinQueryObject("/tmp"), 0u);
    EXPECT_EQ(WinQueryObject("C:\\CONFIG.SYS"), 0u);
    EXPECT_EQ(WinQueryObject(nullptr), 0u);
    // Nothing opens a settings view here; the call says so.
    EXPECT_FALSE(WinSetObjectData(20001, "OPEN=SETTINGS"));
    EXPECT_FALSE(WinSetObjectData(0, "OPEN=SETTINGS"));
}
