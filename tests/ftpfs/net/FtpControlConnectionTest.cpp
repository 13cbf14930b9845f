/*
 * Checks how a control connection sends commands and reads replies, against small servers whose
 * sessions run a script. Command with a text sends it, and with null sends nothing and only reads,
 * which is how the tests fetch a greeting or a reply left over from before. The result is the
 * reply code, 0 if no reply was asked for, or -1 on failure. Each test declares its server before
 * the client, so the client is released first.
 */
#include "ftpfs/ftp/FtpControlConnection.h"

#include "tests/ftpfs/support/HostileFtpServers.h"
#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"
#include "ftpfs/net/StopSignal.h"
#include "ftpfs/requests/CancelToken.h"

#include <thread>

#include <gtest/gtest.h>

using namespace skiffd;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

// Sends the reply text as the greeting and keeps the session open.
struct ReplyServer {
    ScriptedFtpServer server;
    // The text is captured by value because the script runs when a client connects, after this
    // parameter is gone.
    explicit ReplyServer(std::string text)
        : server([text](ScriptedSession& s) {
              s.Send(text);
              s.ReadLine();
          }) {}
};

}  // namespace

// A reply ends at the first line with three digits and a space. In the second row "220-first" has
// a hyphen and "some text" has no code, so both are passed over and "220 last" ends it. The final
// line's code counts, even if it differs from the first line's: 220 opens and 221 closes in the
// fifth row.
TEST(FtpControlConnection, ReplyParsingTable) {
    QuietTraces quiet;
    struct Case {
        std::string text;
        int code;
        // The final line as Reply() gives it, without CR LF; the earlier lines of the reply are
        // not kept in it.
        std::string last;
    } cases[] = {
        {"220 ready\r\n", 220, "220 ready"},
        {"220-first\r\nsome text\r\n220 last\r\n", 220, "220 last"},
        {"123\r\n230 after three digits\r\n", 230, "230 after three digits"},  // "123" alone is no final line
        {"2x0 nope\r\nabc words\r\n331 then\r\n", 331, "331 then"},
        {"220-one\r\n221 another code ends it\r\n", 221, "221 another code ends it"},
        {"\x01\x02 garbage\r\n\xff\xfe\r\n550 no\r\n", 550, "550 no"},
    };
    for (auto& c : cases) {
        ReplyServer server(c.text);
        Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.server.Port()), 10));
        EXPECT_EQ(control->Command(nullptr, true), c.code) << c.text;
        EXPECT_EQ(std::string(control->Reply()), c.last);
    }
}

TEST(FtpControlConnection, OverlongReplyLineFails) {
    QuietTraces quiet;
    // 4 + 1200 + 2 = 1206 bytes with the line end. Such a line fails the command and is not cut to
    // fit.
    ReplyServer server("220 " + std::string(1200, 'x') + "\r\n");
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.server.Port()), 10));
    EXPECT_EQ(control->Command(nullptr, true), -1);
}

TEST(FtpControlConnection, LineOf999BytesWithItsLineEndIsAccepted) {
    QuietTraces quiet;
    // 4 + 993 + 2 = 999 bytes, the length the test is named after.
    ReplyServer server("220 " + std::string(993, 'x') + "\r\n");
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.server.Port()), 10));
    EXPECT_EQ(control->Command(nullptr, true), 220);
}

TEST(FtpControlConnection, SilentServerTimesOut) {
    QuietTraces quiet;
    // The script waits longer than the client's time-out of 1, so the client gives up while the
    // session is still open.
    ScriptedFtpServer server([](ScriptedSession& s) { s.ReadLine(5000); });
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 1));
    EXPECT_EQ(control->Command(nullptr, true), -1);
}

// A server that sends one line of a reply now and then, and never its end,
// makes no progress: the whole reply gets one time-out.
TEST(FtpControlConnection, ARepliesLinesThatNeverEndItTimeOut) {
    QuietTraces quiet;
    ftptest::DripFtpServer server(50);
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 1));
    EXPECT_EQ(control->Command(nullptr, true), -1);
    EXPECT_LT(server.Lines(), 60) << "the reply was read on long after its time-out";
    EXPECT_NE(control->GetState(), kTcpConnected);  // a late end must not be taken for the next reply
}

// Waits for a server end when the request is given up, or the host ends.
TEST(FtpControlConnection, AGivenUpRequestOrAnEndingHostStopsTheWait) {
    QuietTraces quiet;
    ftptest::SilentFtpServer server;
    {
        CancelToken token;
        // A time-out of 600 is far too long to be what ends the wait, so the -1 below must come
        // from the cancel.
        Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 600));
        // Cancels only once the server has a session, so the connection is made before the request
        // is given up.
        std::thread canceller([&] {
            while (server.Sessions() == 0) std::this_thread::yield();
            token.Cancel();
        });
        // Command takes no token; the scope is what ties this one to its wait.
        CancelScope scope(token);
        EXPECT_EQ(control->Command(nullptr, true), -1);
        // Joined inside the block, because the thread uses the token by reference.
        canceller.join();
    }
    {
        StopSignal stop;
        // Begun before the connection exists: a wait that starts after the stop is cut short as
        // well.
        stop.Begin(200);  // the host ends: its waits take the grace at most
        Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 600, &stop));
        EXPECT_EQ(control->Command(nullptr, true), -1);
    }
}

TEST(FtpControlConnection, CommandWithoutReplyReadsNothing) {
    QuietTraces quiet;
    std::string received;
    ScriptedFtpServer server([&received](ScriptedSession& s) {
        received = s.ReadLine();
        s.Send("200 ok\r\n");
        s.ReadLine();
    });
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 10));
    // Answers 0 at once and leaves the server's 200 unread, so the next read gets it. A caller
    // that skips a reply has to fetch it before it can match later replies to their commands.
    EXPECT_EQ(control->Command("NOOP", false), 0);
    EXPECT_EQ(control->Command(nullptr, true), 200);  // the reply is read later
    // The script stores the line before it sends 200, so the value is there once that reply has
    // been read.
    EXPECT_EQ(received, "NOOP");
}

// A line break inside a command would let the server read "DELE b" as a second command. Both CR LF
// and a lone LF are refused with -1.
TEST(FtpControlConnection, CommandWithLineBreakIsRefused) {
    QuietTraces quiet;
    std::string received;
    ScriptedFtpServer server([&received](ScriptedSession& s) { received = s.ReadLine(3000); });
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 10));
    EXPECT_EQ(control->Command("RETR a\r\nDELE b", true), -1);
    EXPECT_EQ(control->Command("RETR a\nDELE b", true), -1);
    control->Tcp()->Shutdown();
    EXPECT_EQ(received, "");
}

// Traces stay on here, since they are what is tested. The second check matters as much as the
// first: without it the test would also pass if nothing were traced.
TEST(FtpControlConnection, PasswordIsMaskedInTraces) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.ReadLine();
        s.Send("230 ok\r\n");
        s.ReadLine();
    });
    Owned<FtpControlConnection> control(new FtpControlConnection(Loopback(server.Port()), 10));
    testing::internal::CaptureStdout();
    EXPECT_EQ(control->Command("PASS s3cr3t", true), 230);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("s3cr3t"), std::string::npos) << out;
    EXPECT_NE(out.find("Command received: PASS **** (response)"), std::string::npos) << out;
}
