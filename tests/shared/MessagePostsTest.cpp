// Posts to the message line: classes, colours, repeats, histories, logs and
// PostMessage's warning and error texts.
#include "tests/shared/Blocks.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <vector>

using twtest::TestBlocks;

namespace {
// Puts a text into the shared message fields, posts it, and follows it to the message line, the
// history, the logs and the timer. The Error and Warn helpers fill szError or szWarn first and
// then post with id 0, which takes the text from that field; another id loads it from the message
// table. PostMessage builds the text itself from an error code and a path, and the code decides
// between warning and error.
struct PostFixture : ::testing::Test {
    TestBlocks b;
    void SetUp() override {
        b.ini->ulMsgLineSecs = 5;
        b.flag->fUiUp = 1;
        b.Init();
    }
    std::string Line() { return os2::pmtest::WindowText(b.wnd->hwndMsgLine); }
    // Reads the colour back from the window itself, so the checks see what was really set. If the
    // parameter is not set, the result stays 0.
    static ULONG Color(HWND hwnd, ULONG pp) {
        ULONG rgb = 0, id = 0;
        WinQueryPresParam(hwnd, pp, 0, &id, sizeof rgb, &rgb, 0);
        return rgb;
    }
    void Error(const char* text) { tw::CopyText(b.app->szError, text); PostErrorMsg(0, FALSE, 1); }
    void Warn(const char* text) { tw::CopyText(b.app->szWarn, text); PostWarnMsg(0, TRUE); }
};
}  // namespace

TEST_F(PostFixture, ErrorShowsRedLineLogsAndFillsHistory) {
    b.ini->fLogOps = 1;
    Error("Disk full");
    EXPECT_EQ(Line(), "Disk full");
    EXPECT_EQ(Color(b.wnd->hwndMsgLine, PP_FOREGROUNDCOLOR), 0xFFFFFFu);
    EXPECT_EQ(Color(b.wnd->hwndMsgLine, PP_BACKGROUNDCOLOR), 0xC04040u);
    // An error leaves class 8 and a warning 4, which the PostMessage tests below use to tell the
    // two apart.
    EXPECT_EQ(b.app->ulMsgClass, 8u);
    // Showing time is the setting times the factor: 5 * 1.
    EXPECT_EQ(b.app->ulShowSecs, 5u);
    EXPECT_STREQ(b.app->aszErrorHist[0], "Disk full");
    EXPECT_NE(b.Log("tw_msg.log").find("pm - Disk full"), std::string::npos);
    EXPECT_EQ(b.Log("tw_ops.log"), "\r\n12/24/26 1:05:07:420 pm - ErrorMsg: Disk full");
    // The info bar's timer 12 runs for the line's time (stopping it finds it).
    EXPECT_TRUE(WinStopTimer(b.app->hab, b.wnd->hwndInfoBar, 12));
}

TEST_F(PostFixture, TheLineGoesAfterItsSeconds) {
    b.ini->ulMsgLineSecs = 1;
    auto start = std::chrono::steady_clock::now();
    Error("Short-lived");
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] {
        for (auto& m : b.MessagesOf(b.wnd->hwndInfoBar))
            if (m.msg == WM_TIMER && SHORT1FROMMP(m.mp1) == 12) return true;
        return false;
    }));
    // The limit is 900 ms and not the full second, to leave room for the timer's coarseness.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(PostFixture, ShowFactorOutOfRangeCountsAsOne) {
    tw::CopyText(b.app->szError, "Slow");
    // A factor of 5 is refused and counts as 1, giving 5 seconds, while 3 below is accepted and
    // gives 15.
    PostErrorMsg(0, FALSE, 5);
    EXPECT_EQ(b.app->ulShowSecs, 5u);
    tw::CopyText(b.app->szError, "Slower");
    PostErrorMsg(0, FALSE, 3);
    EXPECT_EQ(b.app->ulShowSecs, 15u);
}

TEST_F(PostFixture, RepeatWhileShowingIsDroppedAndShownAgainAfterHide) {
    Error("Same");
    // The same text while the line is still up must leave no second history entry.
    Error("Same");
    EXPECT_STREQ(b.app->aszErrorHist[0], "Same");
    EXPECT_STREQ(b.app->aszErrorHist[1], "");
    // Zero seconds is how the posting code knows that no line is showing, so the same text counts
    // as new again.
    b.app->ulShowSecs = 0;  // the info bar's timer hid the line
    Error("Same");
    EXPECT_STREQ(b.app->aszErrorHist[1], "Same");
}

TEST_F(PostFixture, WarningIsYellowAndEleventhPushesOldestOut) {
    // The texts differ because a repeat would be dropped. Eleven go into ten slots, newest first:
    // "warning 10" ends in slot 0, "warning 1" in slot 9, and "warning 0" is gone.
    for (int i = 0; i < 11; ++i) Warn(("warning " + std::to_string(i)).c_str());
    EXPECT_EQ(Color(b.wnd->hwndMsgLine, PP_BACKGROUNDCOLOR), 0xFFFFC0u);
    EXPECT_STREQ(b.app->aszWarnHist[0], "warning 10");
    EXPECT_STREQ(b.app->aszWarnHist[9], "warning 1");
    EXPECT_NE(b.Log("tw_msg.log").find("WarnMsg: warning 10"), std::string::npos);
}

TEST_F(PostFixture, MessageLineOffStillLogsAndFillsHistory) {
    // Changed after Init, so the setting has to be read at the time of the post.
    b.ini->ulMsgLineSecs = 0;
    Error("Hidden error");
    EXPECT_EQ(Line(), "");
    EXPECT_STREQ(b.app->aszErrorHist[0], "Hidden error");
    EXPECT_NE(b.Log("tw_msg.log").find("Hidden error"), std::string::npos);
}

TEST_F(PostFixture, InformationIsShownWhenNoErrorIsUp) {
    b.ini->fLogInfoMsgs = 1;
    tw::CopyText(b.app->szInfo, "Copied 3 files");
    PostInfoMsg(0, FALSE, TRUE, FALSE);
    EXPECT_EQ(Line(), "Copied 3 files");
    EXPECT_STREQ(b.app->aszInfoHist[0], "Copied 3 files");
    EXPECT_NE(b.Log("tw_msg.log").find("InfoMsg: Copied 3 files"), std::string::npos);
}

TEST_F(PostFixture, IdLoadsFromTheProgramsMessageTableAndUnknownIdPostsNothing) {
    PostErrorMsg(4711, FALSE, 1);  // the test program's message table holds 4711
    EXPECT_EQ(Line(), "Drive not ready");
    PostErrorMsg(4712, FALSE, 1);
    // A second post would have pushed "Drive not ready" down into slot 1. Its being empty proves
    // that the unknown id added nothing.
    EXPECT_STREQ(b.app->aszErrorHist[1], "");
}

TEST_F(PostFixture, PostMessageWarningGetsThePathInBrackets) {
    PostMessage(2, "C:\\X\\Y.TXT");
    EXPECT_STREQ(b.app->szWarn, "SYS0002: The system cannot find the file specified. [C:\\X\\Y.TXT]");
    EXPECT_EQ(Line(), b.app->szWarn);
    EXPECT_EQ(b.app->ulMsgClass, 4u);
}

TEST_F(PostFixture, PostMessageUncPathHasNoSuffix) {
    // A path that starts with two backslashes is left out of the text, unlike the drive path
    // above.
    PostMessage(5, "\\\\server\\share\\f");
    EXPECT_STREQ(b.app->szWarn, "SYS0005: Access is denied.");
}

TEST_F(PostFixture, PostMessageErrorCodeIsAnError) {
    PostMessage(640, "/tmp/file");
    EXPECT_STREQ(b.app->szError, "SYS0640: The operation timed out. [/tmp/file]");
    EXPECT_EQ(b.app->ulMsgClass, 8u);
}

TEST_F(PostFixture, PostMessageOutOfRangeWithNullPath) {
    // 0x10001 is 65537 in decimal, as the text prints it. The null path must show as empty
    // brackets and not be read.
    PostMessage(0x10001, nullptr);
    EXPECT_STREQ(b.app->szError, "PostMessage error passed exceeds error range:  Error[65537]   []");
    EXPECT_EQ(Line(), b.app->szError);
}

TEST_F(PostFixture, PostMessageRc99IsAWarningWithoutThePathSuffix) {
    // Kept in a string of its own, so that a later change to the text held by GetOS2Error would
    // show in the last check.
    std::string text = GetOS2Error(99);
    PostMessage(99, "COM1");
    EXPECT_STREQ(b.app->szWarn, text.c_str());
    EXPECT_EQ(b.app->ulMsgClass, 4u);
    EXPECT_EQ(GetOS2Error(99), text);  // the cached text is not changed by the post
}

TEST_F(PostFixture, PostMessageLeavesTheCallersPathAlone) {
    // At 301 characters the path is far longer than the 128-byte error field. Shortening it for
    // display must be done on a copy, not in the caller's buffer.
    std::string longPath = "/" + std::string(300, 'p');
    const std::string copy = longPath;
    PostMessage(2, longPath.c_str());
    EXPECT_EQ(longPath, copy);
}

TEST_F(PostFixture, PostMessageWithDetailedLoggingAndNoPaneStillPosts) {
    b.flag->fDetailedLog = 1;
    // Detailed logging adds the active pane's path, as the next test shows. Without a pane that
    // step must be passed over and the post still made.
    b.wnd->hwndActiveDir = 0;
    PostMessage(640, nullptr);
    EXPECT_STREQ(b.app->aszErrorHist[0], "SYS0640: The operation timed out.");
}

TEST_F(PostFixture, PostMessageWithDetailedLoggingWritesThePaneLine) {
    b.flag->fDetailedLog = 1;
    tw::CopyText(b.pane->szPathText, "C:\\WORK");
    PostMessage(640, nullptr);
    EXPECT_NE(b.Log("tw_debug.log").find("OS/2 error: rc=640  WinPath[C:\\WORK]"), std::string::npos);
}

TEST_F(PostFixture, PostsFromManyThreadsKeepEveryTextWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // szError is one buffer shared by the threads. The lock has to cover both the copy
                // and the post, or another thread could replace the text in between and the wrong
                // or a mixed one would be logged.
                std::lock_guard lock(tw::PostLock());
                tw::CopyText(tw::App()->szError, ("thread " + std::to_string(t) + " post " + std::to_string(i)).c_str());
                PostErrorMsg(0, FALSE, 1);
            }
        });
    for (auto& th : threads) th.join();
    std::string log = b.Log("tw_msg.log");
    // Each thread's last post stands for its run of 50; the log is not checked for all 200.
    for (int t = 0; t < 4; ++t) EXPECT_NE(log.find("thread " + std::to_string(t) + " post 49"), std::string::npos);
    // The 200 posts more than fill the history, so a slot that is empty or starts otherwise means
    // damage.
    for (auto& hist : b.app->aszErrorHist) EXPECT_EQ(std::string(hist).rfind("thread ", 0), 0u) << hist;
}

TEST_F(PostFixture, TextsOfExactlyTheFieldSizeKeepTheirNul) {
    std::string text128(128, 'e');
    tw::CopyText(b.app->szError, text128.c_str());
    // strnlen would return 128 if no NUL were found within the field; 127 proves that the text was
    // cut to make room for it.
    EXPECT_EQ(strnlen(b.app->szError, 128), 127u);
    PostErrorMsg(0, FALSE, 1);
    EXPECT_EQ(std::string(b.app->aszErrorHist[0]), std::string(127, 'e'));
    std::string text256(256, 'i');
    tw::CopyText(b.app->szInfo, text256.c_str());
    PostInfoMsg(0, FALSE, TRUE, FALSE);
    EXPECT_EQ(strnlen(b.app->szInfo, 256), 255u);
}

TEST_F(PostFixture, FailingDebugLogWriteDoesNotRecurse) {
    // Every write to the debug log fails; the failure is reported through
    // PostMessage, which, with the user interface down, writes the debug
    // log again. The report must not come back around.
    std::filesystem::create_symlink("/dev/full", b.dir + "/tw_debug.log");
    // Down after Init, so that the failure report takes the path back into the debug log, which is
    // where endless recursion could start.
    b.flag->fUiUp = 0;
    tw::LogDebugMsg("first entry", FALSE);
    // Writing to /dev/full fails with "no space left", reported here as SYS0112. Reaching this
    // line at all shows that the nested calls came to an end.
    EXPECT_NE(std::string(b.app->szWarn).find("SYS0112"), std::string::npos) << b.app->szWarn;
}
