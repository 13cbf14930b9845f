// The error log's entries and place, and the thread total the window
// thread joins and leaves.
#include "ftpmon/ErrorLog.h"
#include "ftpmon/ErrorTexts.h"
#include "ftpmon/ThreadTotal.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

using namespace connview;

namespace {

TEST(ErrorLog, EntriesOnTheTwelveHourClock) {
    struct Case { UCHAR h, m, s, hs; const char* head; };
    const Case cases[] = {
        {0, 5, 9, 27, "\nLogged @ 12:05:09:27 am on 12/17/26\n"},
        {13, 0, 0, 0, "\nLogged @ 1:00:00:00 pm on 12/17/26\n"},
        {12, 30, 1, 5, "\nLogged @ 12:30:01:05 pm on 12/17/26\n"},
        {11, 59, 59, 99, "\nLogged @ 11:59:59:99 am on 12/17/26\n"},
    };
    for (const Case& c : cases) {
        DATETIME t{};
        t.hours = c.h;
        t.minutes = c.m;
        t.seconds = c.s;
        t.hundredths = c.hs;
        t.day = 17;
        t.month = 12;
        t.year = 2026;
        EXPECT_EQ(FormatLogEntry(t, "FTP Connect Exit i[101]"), std::string(c.head) + "FTP Connect Exit i[101]\n");
    }
}

TEST(ErrorLog, BesideTheProgramOrInTheBootDrivesRoot) {
    auto app = std::make_unique<AppData>();
    *app = {};
    std::strcpy(app->szProgramPath, "C:\\TW\\TARNWELL.EXE");
    EXPECT_EQ(ErrorLogPath(app.get()), "C:\\TW\\tw_error.log");
    std::strcpy(app->szProgramPath, "/home/me/.local/share/tarnwell/tarnhost");
    EXPECT_EQ(ErrorLogPath(app.get()), "/home/me/.local/share/tarnwell/tw_error.log");
    EXPECT_EQ(ErrorLogPath(nullptr).substr(1), ":\\tw_error.log");
}

TEST(ThreadTotal, JoinsLeavesAndNeverWraps) {
    auto app = std::make_unique<AppData>();
    *app = {};
    app->ulThreadCnt = 2;
    AddCountedThread(app.get());
    EXPECT_EQ(app->ulThreadCnt, 3u);
    RemoveCountedThread(app.get());
    EXPECT_EQ(app->ulThreadCnt, 2u);
    app->ulThreadCnt = 0;  // recounted meanwhile from the thread table
    RemoveCountedThread(app.get());
    EXPECT_EQ(app->ulThreadCnt, 0u);
    AddCountedThread(nullptr);
    RemoveCountedThread(nullptr);
}

TEST(ErrorTexts, SystemMessagesOnOneLineAndNoWindowErrorWithoutOne) {
    std::string missing = GetOs2ErrorText(2);
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(missing.find('\r'), std::string::npos) << missing;
    EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
    EXPECT_STREQ(GetOs2ErrorText(0), "Unknown error retrieving error message");
    std::string none = GetOs2ErrorText(65000);
    EXPECT_NE(none.find("65000"), std::string::npos) << none;
    EXPECT_STREQ(GetPmErrorText(0), "No error");
}

}  // namespace
