// SetDLLGlobalVars with good, missing, wrong-size and wrong-check blocks;
// the warning boxes are real boxes answered by pressing their buttons.
#include "tests/shared/Blocks.h"
#include <gtest/gtest.h>

using twtest::TestBlocks;

// Checks how SetDLLGlobalVars judges the blocks it is handed. Each test spoils at most one thing
// before the call, then compares the result, the boxes and szCoreVersion, which is filled in only
// when the start goes on. A result of 1 means go on, 2 that the user cancelled, and 0xFFFF that a
// needed block is missing.
TEST(Handshake, GoodBlocksStartWithoutABox) {
    TestBlocks b;
    EXPECT_EQ(b.Init(), 1u);
    EXPECT_TRUE(b.boxes.empty());
    EXPECT_STREQ(b.app->szCoreVersion, "Version 1.01.01");
    EXPECT_EQ(tw::App(), b.app.get());
    EXPECT_EQ(tw::G().minorVersion.load(), 45u);
    EXPECT_EQ(tw::G().cxScreen.load(), 1024);
}

TEST(Handshake, MissingBlockWarnsAndReturnsAResultOfItsOwn) {
    TestBlocks b;
    // The fifth argument, the flag block, is the null that matters. The two other nulls are
    // accepted, as the next test shows.
    ULONG rc = b.Call([&] { return SetDLLGlobalVars(b.ini.get(), b.app.get(), nullptr, b.wnd.get(), nullptr, nullptr, b.bbl.get(), 1); });
    EXPECT_EQ(rc, 0xFFFFu);
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_EQ(b.boxes[0].title, "DLL Warning");
    EXPECT_NE(b.boxes[0].text.find("TARNCORE.DLL did not initialize properly:  pData["), std::string::npos);
    EXPECT_NE(b.boxes[0].text.find("pFlag[0]"), std::string::npos);
    EXPECT_EQ(b.app->szCoreVersion[0], 0);
}

TEST(Handshake, NullSizeQueryAndTWDataPassThePresenceTest) {
    TestBlocks b;
    EXPECT_EQ(b.Call([&] { return SetDLLGlobalVars(b.ini.get(), b.app.get(), nullptr, b.wnd.get(), b.flag.get(), nullptr, b.bbl.get(), 1); }), 1u);
    EXPECT_TRUE(b.boxes.empty());
}

TEST(Handshake, OtherIniSizeOnlyAsksForAnUpdate) {
    TestBlocks b;
    b.ini->cb = 51000;
    // The settings block's size is no part of the sums s1 and s2, so a wrong one brings a notice
    // with no choice and the start goes on.
    EXPECT_EQ(b.Init(), 1u);
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_EQ(b.boxes[0].text,
              "The TARNCORE.DLL Version 1.01.01 is compatible but should be updated. inidata[51616]   cb[51000]");
    EXPECT_STREQ(b.app->szCoreVersion, "Version 1.01.01");
}

TEST(Handshake, WrongCheckValueAsksEvenWhenSizesAddUpAndCancelStops) {
    TestBlocks b;
    // The sizes still agree, 284 + 26480 + 92 + 836 = 27692 for both sums, so the check value
    // alone must raise the question.
    b.ini->ulCheckValue = 1234;
    b.Answer({"Cancel"});
    EXPECT_EQ(b.Init(), 2u);
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_EQ(b.boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_NE(b.boxes[0].text.find("is not a compatible version.\n\nPress Cancel to abort."), std::string::npos);
    EXPECT_EQ(b.app->szCoreVersion[0], 0);
    std::string log = b.Log("tw_debug.log");
    EXPECT_NE(log.find("TARNCORE.DLL Version 1.01.01 test:  initest[1234]  s1[27692]  s2[27692]  Flag[284]  "
                       "Data[26480]  Bbl[92]  Wnd[836]"), std::string::npos) << log;
}

TEST(Handshake, WrongSizeSumWithOkGoesOn) {
    TestBlocks b;
    // The flag block claims 200 bytes instead of 284, which lowers s1 from 27692 to 27608.
    b.flag->cb = 200;
    b.Answer({"OK"});
    EXPECT_EQ(b.Init(), 1u);
    EXPECT_STREQ(b.app->szCoreVersion, "Version 1.01.01");
    EXPECT_NE(b.Log("tw_debug.log").find("s1[27608]"), std::string::npos);
}

TEST(Handshake, HomeDirectoryIsKept) {
    TestBlocks b;
    // Set before Init, because the handshake is what carries it into the globals.
    tw::CopyText(b.app->szHomeDir, "/home/user/tarnwell");
    b.Init();
    EXPECT_STREQ(tw::G().homeDir, "/home/user/tarnwell");
}
