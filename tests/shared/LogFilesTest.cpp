// Every log line format with a fixed clock (13:05:07.42 on 24 Dec 2026).
#include "tests/shared/Blocks.h"
#include "shared/LogFiles.h"
#include <gtest/gtest.h>

using twtest::TestBlocks;

// Compares whole log files, line ends included, with what the logging calls should write at the
// fixture's fixed time, so an extra or missing character fails. Init comes before the first entry,
// and settings such as fLogInfoMsgs are set before it. The last tests cover where the files are
// placed and what happens when that place can't be reached.
TEST(LogFiles, OperationsLine) {
    TestBlocks b;
    b.Init();
    LogOpsMsg("Copied 3 files");
    // An empty text writes nothing, not even a time stamp: the file must hold one line.
    LogOpsMsg("");
    // The clock's hundredths are printed as thousandths, so .42 becomes 420.
    EXPECT_EQ(b.Log("tw_ops.log"), "\r\n12/24/26 1:05:07:420 pm - Copied 3 files");
}

TEST(LogFiles, MessageLogStartsWithItsHeaderOncePerStart) {
    TestBlocks b;
    b.Init();
    tw::LogMsg("first", FALSE);
    tw::LogMsg("second", FALSE);
    std::string expected = "\r\n12/24/26 1:05:07:420 pm - ******** Msg log started.  Process Id: " +
                           std::to_string(getpid()) + " ********\r\n12/24/26 1:05:07:420 pm - first" +
                           "\r\n12/24/26 1:05:07:420 pm - second";
    EXPECT_EQ(b.Log("tw_msg.log"), expected);
    // This flag records that the header is out, which keeps it from being repeated before
    // "second".
    EXPECT_EQ(b.flag->fMsgLogStarted, 1u);
}

TEST(LogFiles, NoMessageLogHeaderWhileInformationIsLogged) {
    TestBlocks b;
    b.ini->fLogInfoMsgs = 1;
    b.Init();
    tw::LogMsg("only", FALSE);
    EXPECT_EQ(b.Log("tw_msg.log"), "\r\n12/24/26 1:05:07:420 pm - only");
}

TEST(LogFiles, DebugEntryCarriesBothVersionNumbers) {
    TestBlocks b;
    b.Init();
    tw::LogDebugMsg("something odd", FALSE);
    EXPECT_EQ(b.Log("tw_debug.log"), "\nLogged @ 1:05:07:420 pm ON 12/24/26 v2.10.05 - 1.01.01\nsomething odd\n");
}

TEST(LogFiles, QueryLogWithAndWithoutHeader) {
    TestBlocks b;
    b.Init();
    tw::LogQueryMsg("Files: 3", TRUE, TRUE);
    tw::LogQueryMsg("Bytes: 10", FALSE, FALSE);
    // The query log prints plain hundredths, 42 and not 420. The two TRUE arguments together give
    // the header and the blank line after the text; the second entry has neither.
    EXPECT_EQ(b.Log("tw_query.log"), "\n/" + std::string(59, '*') + "/\nLogged @ 1:05:07:42 pm on 12/24/26\n" +
                                         "Files: 3\r\n\r\nBytes: 10\r\n");
}

TEST(LogFiles, MorningAndMidnightHours) {
    TestBlocks b;
    b.Init();
    // The fields run hour, minute, second, hundredths, day, month, year. Hour 0 must print as 12
    // am, and 3 hundredths as 030.
    tw::DateTime t{0, 7, 9, 3, 1, 2, 2005};
    tw::SetFixedClockForTesting(&t);
    LogOpsMsg("midnight");
    t = {11, 59, 59, 99, 1, 2, 2005};
    tw::SetFixedClockForTesting(&t);
    LogOpsMsg("late");
    EXPECT_EQ(b.Log("tw_ops.log"), "\r\n02/01/05 12:07:09:030 am - midnight\r\n02/01/05 11:59:59:990 am - late");
}

TEST(LogFiles, PathsOfRootsAndFolders) {
    TestBlocks b;
    b.Init();
    struct Case { const char* dir; std::string path; };
    Case cases[] = {
        {"/", "/tw_ops.log"},
        {"/var/log/tw", "/var/log/tw/tw_ops.log"},
        {"D:\\", "/tw_ops.log"},
        {"C:\\LOGS", "/LOGS/tw_ops.log"},
    };
    // A drive letter is dropped, backslashes become slashes, and a root gets no second slash.
    for (const Case& c : cases) {
        tw::CopyText(b.app->szLogDir, c.dir);
        EXPECT_EQ(tw::LogPath("tw_ops.log"), c.path) << c.dir;
    }
    // With no folder in the settings, the environment variable decides. It is unset afterwards
    // because it would outlive this test in the process.
    b.app->szLogDir[0] = 0;
    setenv("TW_LOG_DIR", b.dir.c_str(), 1);
    EXPECT_EQ(tw::LogPath("tw_ops.log"), b.dir + "/tw_ops.log");
    unsetenv("TW_LOG_DIR");
}

TEST(LogFiles, UnreachableFolderDropsTheEntrySilently) {
    TestBlocks b;
    b.Init();
    tw::CopyText(b.app->szLogDir, (b.dir + "/missing/deeper").c_str());
    // Goes through Call so that a box, should one wrongly appear, is recorded for the next check.
    b.Call([] { LogOpsMsg("lost"); });
    EXPECT_TRUE(b.boxes.empty());
}
