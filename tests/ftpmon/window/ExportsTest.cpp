// SetFTPGlobalVars over the file manager's blocks, and FTPConnections
// without a daemon.
#include "tests/ftpmon/support/ConnViewKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

using namespace cvtest;

struct Exports : ::testing::Test {
    PrivateRuntime runtime;
    os2::pmtest::PmThread pm;
    ConnViewModule cv;
    MonitorBlocks blocks{runtime.dir};
    void SetUp() override { ASSERT_TRUE(cv.Load()); }

    // SetFTPGlobalVars on the file manager's thread; the box it shows, if
    // any, is answered and its caption returned.
    std::string HandOver(IniData* ini, AppData* app, WndData* wnd, FlagData* flag) {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            pm.Run([&] { cv.setGlobalVars(ini, app, wnd, flag, 7); });
            done = true;
        });
        std::string caption;
        os2::pmtest::WaitUntil([&] { return done.load() || ActiveTitle() == "Tarnwell/2 warning"; });
        if (!done.load()) {
            caption = ActiveTitle();
            EXPECT_EQ(FramesTitled("Tarnwell/2 warning"), 1);
            os2::pmtest::PressKey(VK_ENTER);
        }
        caller.join();
        return caption;
    }
};

TEST_F(Exports, BlocksThatFitAreTakenSilently) {
    blocks.wnd->fFtpConnections = 1;
    EXPECT_EQ(HandOver(blocks.ini.get(), blocks.app.get(), blocks.wnd.get(), blocks.flag.get()), "");
    EXPECT_STREQ(blocks.app->szFtpVersion, "1.01.00d");
    EXPECT_EQ(blocks.wnd->fFtpConnections, 0) << "the connections-window flag starts at 0";
}

TEST_F(Exports, AMissingBlockMeansNoCheckNoVersionNoFlag) {
    blocks.wnd->fFtpConnections = 1;
    EXPECT_EQ(HandOver(blocks.ini.get(), blocks.app.get(), blocks.wnd.get(), nullptr), "");
    EXPECT_STREQ(blocks.app->szFtpVersion, "");
    EXPECT_EQ(blocks.wnd->fFtpConnections, 1);
    EXPECT_EQ(HandOver(nullptr, nullptr, nullptr, nullptr), "");
}

TEST_F(Exports, LayoutsThatDoNotFitOnlyWarn) {
    struct Case { USHORT flagSize; ULONG check; USHORT iniSize; };
    const Case cases[] = {
        {USHORT(sizeof(FlagData) + 1), kTwIniCheckValue, kTwIniDataSize},  // sum 27601: not compatible
        {USHORT(sizeof(FlagData)), kTwIniCheckValue + 1, kTwIniDataSize},  // another check value
        {USHORT(sizeof(FlagData)), kTwIniCheckValue, 50000},               // compatible, update
    };
    for (const Case& c : cases) {
        blocks.flag->cb = c.flagSize;
        blocks.ini->ulCheckValue = c.check;
        blocks.ini->cb = c.iniSize;
        blocks.wnd->fFtpConnections = 1;
        EXPECT_EQ(HandOver(blocks.ini.get(), blocks.app.get(), blocks.wnd.get(), blocks.flag.get()),
                  "Tarnwell/2 warning");
        EXPECT_EQ(blocks.wnd->fFtpConnections, 0) << "it goes on all the same";
        EXPECT_STREQ(blocks.app->szFtpVersion, "1.01.00d");
    }
}

TEST_F(Exports, NoDaemonGivesNullAndBothLogLines) {
    HandOver(blocks.ini.get(), blocks.app.get(), blocks.wnd.get(), blocks.flag.get());
    blocks.app->ulThreadCnt = 0;
    auto start = std::chrono::steady_clock::now();
    ConnWindowHandle* h = pm.Run([&] { return cv.FTPConnections(); });
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(h, nullptr);
    EXPECT_LT(took, std::chrono::seconds(5)) << "the wait ends when the window thread gives up";
    std::string log = ReadFile(blocks.LogPath());
    EXPECT_NE(log.find("DosOpen hwndFrame["), std::string::npos) << log;
    EXPECT_NE(log.find("]  hIPC[0]  rc["), std::string::npos) << log;
    EXPECT_NE(log.find("FTP Connect Exit i["), std::string::npos) << log;
    EXPECT_NE(log.find("]  hwndCnr[0]  bFTPConnect[0]"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nLogged @ "), 0u) << log;
    EXPECT_EQ(FramesTitled("FTP Connections"), 0);
    EXPECT_EQ(FramesTitled("Opening process pipe..."), 0);
    EXPECT_EQ(blocks.app->ulThreadCnt, 0u) << "the thread total never goes below 0";
}

}  // namespace
