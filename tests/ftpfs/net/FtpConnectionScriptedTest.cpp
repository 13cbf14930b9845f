// FtpConnection against our scripted server: logins, the passive and active
// data channels, restarts, and servers that misbehave.
#include "ftpfs/ftp/FtpConnection.h"

#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/RecordingAnnouncer.h"
#include "ftpfs/net/Resolver.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <unistd.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <poll.h>
#include <sys/socket.h>

using namespace skiffd;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

// Tests here share these settings. Clearing FTPPASSWORD keeps a password from the developer's
// shell out of the logins, or the missing-password tests would send a PASS. Resetting the name
// lookup afterwards keeps a fake installed by one test from answering in the next.
struct Fixture : ::testing::Test {
    QuietTraces quiet;
    void SetUp() override { unsetenv("FTPPASSWORD"); }
    void TearDown() override { SetNameLookupForTest(nullptr); }

    // The host record carries port 0, since each test hands the scripted server's port to the
    // FtpConnection itself. The caller takes over the new object: the tests put it into an Owned
    // declared before the connection's, so that the connection, which gets the bare pointer, is
    // destroyed first.
    static ConnectionHost* MakeHost(bool passive, int timeoutSec = 10, int type = kHostFtpServer) {
        HostOptions o;
        o.passive = passive;
        o.timeoutSec = timeoutSec;
        return new ConnectionHost(type, "127.0.0.1", 0, o);
    }
};

// Commands a script saw, shared with the test thread.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(const std::string& l) {
        std::lock_guard lock(mutex);
        lines.push_back(l);
    }
    // Matches at the start of a line only, so "REST" finds "REST 0" but not a line with REST
    // further in. A longer line also counts: "DATA abc" would be found in "DATA abcdef".
    bool Has(const std::string& prefix) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// Serves the commands of one session until the client leaves: TYPE, REST
// (refused when restOk is false), PASV, RETR of content, LIST, STOR.
void ServeSession(ScriptedSession& s, Seen& seen, const std::string& content, bool restOk) {
    // Offset from the last accepted REST. It is set back to 0 after a download or listing, so it
    // applies to one transfer; when REST is refused it stays 0 and the whole content is sent,
    // which leaves the skipping to the client.
    long rest = 0;
    for (;;) {
        std::string line = s.ReadLine();
        if (line.empty()) return;
        // Recorded before the reply goes out, so a test that has its reply can look the command up
        // without waiting.
        seen.Add(line);
        if (line.rfind("TYPE", 0) == 0) s.Send("200 type set\r\n");
        else if (line.rfind("REST", 0) == 0) {
            if (restOk) {
                // Skips the five characters of "REST ", so "REST 7" gives 7.
                rest = std::atol(line.c_str() + 5);
                s.Send("350 restarting\r\n");
            } else {
                s.Send("502 no restarts\r\n");
            }
        } else if (line == "PASV") s.ReplyPassive();
        else if (line.rfind("CWD", 0) == 0) s.Send("250 ok\r\n");
        else if (line.rfind("RETR", 0) == 0 || line == "LIST" || line == "NLST") {
            s.Send("150 here it comes\r\n");
            s.AcceptData();
            // The offset is cut to the content's length because substr throws beyond it. With
            // "0123456789" and an offset of 7 this sends "789"; with 10 or more it sends nothing.
            s.SendData(content.substr(size_t(std::min<long>(rest, long(content.size())))));
            s.CloseData();
            s.Send("226 done\r\n");
            rest = 0;
        } else if (line.rfind("STOR", 0) == 0 || line.rfind("APPE", 0) == 0) {
            s.Send("150 send it\r\n");
            s.AcceptData();
            // Uploaded bytes go into the same list as the commands, under "DATA ". They are added
            // before the 226, so once CloseTransfer has returned 226 the test can check them.
            seen.Add("DATA " + s.ReceiveData());
            s.Send("226 stored\r\n");
        } else if (line == "NOOP") s.Send("200 noop\r\n");
        else s.Send("502 not here\r\n");
    }
}

// A client's way to a download up to its data connection: login, TYPE,
// PASV, REST, then RETR answered with `retrReply`.
void ServeDownloadStart(ScriptedSession& s, const std::string& retrReply = "150 go\r\n") {
    s.Login();
    s.Expect("TYPE", "200 ok\r\n");
    // Takes the PASV line without checking it. The REST that follows is expected even for a
    // download from position 0, because the client sends "REST 0" there too.
    s.ReadLine();
    s.ReplyPassive();
    s.Expect("REST", "350 ok\r\n");
    s.Expect("RETR", retrReply);
    s.AcceptData();
}

// Reads until a result moves no bytes and hands that result out in `last`, which tells a completed
// transfer from a failed one. Bytes that came before a failure are still returned, so callers need
// to check both.
std::string ReadAll(FtpConnection& c, TransferResult& last) {
    std::string out;
    char buf[1000];
    for (;;) {
        const TransferResult r = c.Read(buf, sizeof buf);
        if (!r.MovedBytes()) {
            last = r;
            return out;
        }
        out.append(buf, size_t(r.bytes));
    }
}

}  // namespace

// A 230 straight after USER means the server wants no password. The script goes on to serve
// ordinary commands, so a PASS sent anyway would be recorded and fail the last check.
TEST_F(Fixture, UserAnsweredWith230NeedsNoPassword) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Send("220 hi\r\n");
        s.Expect("USER", "230 welcome\r\n");
        ServeSession(s, seen, "", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    // With `true` as the last argument the constructor itself connects and logs in: the control
    // connection and the error are checked with no other call in between.
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "", true));
    ASSERT_NE(c->Control(), nullptr);
    EXPECT_EQ(c->Error(), 0u);
    EXPECT_EQ(c->SendCommand("NOOP", true, false), 200);
    EXPECT_FALSE(seen.Has("PASS"));
}

TEST_F(Fixture, MissingPasswordFailsWithTheUserReplyAsText) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Send("220 hi\r\n");
        s.Expect("USER", "331 Password required for joe\r\n");
        // Holds the session open until the client leaves or five seconds pass. Returning at once
        // would drop the control connection, and the failure could then come from the lost
        // connection instead of the unanswered 331.
        s.ReadLine(5000);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "", true));
    EXPECT_EQ(c->Control(), nullptr);
    EXPECT_EQ(c->Error(), uint32_t(kFtpLoginFailed));
}

TEST_F(Fixture, ErrorTextOfARefusedLoginIsTheServersReply) {
    // Has to exist before the connection is made, since the login, and with it the error text,
    // happens in the constructor.
    RecordingAnnouncer announcer;
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Send("220 hi\r\n");
        s.Expect("USER", "331 Password required for joe\r\n");
        s.ReadLine(5000);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "", true));
    std::lock_guard lock(announcer.mutex);
    bool found = false;
    // The text is compared without the CR LF that the script sends: the connection announces the
    // reply line with its ending removed. The connection's id keeps events of other objects out.
    for (auto& e : announcer.events)
        if (e.id == c->Id() && e.property == kPropErrorText && e.text == "331 Password required for joe") found = true;
    EXPECT_TRUE(found);
}

// An empty password argument makes the connection fall back to FTPPASSWORD. The script accepts
// just that value, and the captured trace must not contain it, although the PASS command carried
// it.
TEST_F(Fixture, PasswordFromTheEnvironment) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Send("220 hi\r\n");
        s.Expect("USER", "331 pw?\r\n");
        std::string pass = s.ReadLine();
        seen.Add(pass);
        s.Send(pass == "PASS fromenv" ? "230 ok\r\n" : "530 no\r\n");
        ServeSession(s, seen, "", true);
    });
    setenv("FTPPASSWORD", "fromenv", 1);
    Owned<ConnectionHost> host(MakeHost(true));
    testing::internal::CaptureStdout();
    // Tracing is switched on after the capture starts and off before the capture is read, so the
    // output of the whole login lies inside it.
    skiffd::SetTraceToStdout(true);
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "", true));
    skiffd::SetTraceToStdout(false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(c->Control(), nullptr);
    EXPECT_EQ(out.find("fromenv"), std::string::npos) << out;
    unsetenv("FTPPASSWORD");
}

TEST_F(Fixture, RefusedLoginsTable) {
    // Each row is one place where a login can stop: the greeting, USER, PASS, or a demand for an
    // account. An empty string means the script skips that step; in the first row the 421 greeting
    // ends it before USER. All four rows give the login error, even the refused greeting, because
    // the TCP connection itself succeeded.
    struct Case { const char* greeting; const char* user; const char* pass; } cases[] = {
        {"421 go away\r\n", "", ""},
        {"220 hi\r\n", "530 no such user\r\n", ""},
        {"220 hi\r\n", "331 pw\r\n", "530 wrong\r\n"},
        {"220 hi\r\n", "332 need account\r\n", ""},
    };
    for (auto& k : cases) {
        // Capturing the row by reference works because the server is destroyed at the end of each
        // round, before `k` moves on.
        ScriptedFtpServer server([&k](ScriptedSession& s) {
            s.Send(k.greeting);
            if (*k.user) s.Expect("USER", k.user);
            if (*k.pass) s.Expect("PASS", k.pass);
            s.ReadLine(3000);
        });
        Owned<ConnectionHost> host(MakeHost(true));
        Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", true));
        EXPECT_EQ(c->Control(), nullptr) << k.greeting << k.user;
        EXPECT_EQ(c->Error(), uint32_t(kFtpLoginFailed)) << k.greeting << k.user;
    }
}

TEST_F(Fixture, ConnectRefusedIsEE02) {
    uint16_t port;
    {
        // Started only to obtain a port number. Its scope ends before the connection is made, so
        // nothing listens there any more and the connect is refused.
        ScriptedFtpServer gone([](ScriptedSession&) {});
        port = gone.Port();
    }
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", port, "joe", "pw", true));
    EXPECT_EQ(c->Error(), uint32_t(kFtpConnectFailed));
}

namespace {
// Stands in for the resolver with three outcomes: "1host.example" gives the loopback address in
// network byte order, "busy.example" a temporary failure with err 2, and other names a lasting one
// with err 1. On failure `out` is left as it was.
ResolveResult FakeLookup(const std::string& host, in_addr& out, int& err) {
    if (host == "1host.example") {
        out.s_addr = htonl(INADDR_LOOPBACK);
        return ResolveResult::Ok;
    }
    err = host == "busy.example" ? 2 : 1;
    return host == "busy.example" ? ResolveResult::TryAgain : ResolveResult::NotFound;
}
}  // namespace

TEST_F(Fixture, NamesAreLookedUpEvenWhenTheyBeginWithADigit) {
    SetNameLookupForTest(FakeLookup);
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    // The leading digit must not make the name pass for a numeric address: only the lookup can
    // turn it into the loopback address where the server listens. The two names after it never get
    // an address, and their different errors show that a temporary failure is kept apart from an
    // unknown name.
    Owned<FtpConnection> ok(new FtpConnection(host.p, "1host.example", server.Port(), "joe", "pw", true));
    EXPECT_NE(ok->Control(), nullptr);
    Owned<FtpConnection> missing(new FtpConnection(host.p, "missing.example", server.Port(), "joe", "pw", true));
    EXPECT_EQ(missing->Error(), uint32_t(kFtpResolveFailed));
    Owned<FtpConnection> busy(new FtpConnection(host.p, "busy.example", server.Port(), "joe", "pw", true));
    EXPECT_EQ(busy->Error(), uint32_t(kFtpResolveTryAgain));
}

TEST_F(Fixture, PassiveReplyNamingAnotherHostConnectsToTheServer) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        s.Expect("TYPE", "200 ok\r\n");
        s.ReadLine();                  // PASV
        s.ReplyPassive("10,0,0,5");    // a foreign address with our listener's port
        s.Expect("REST", "350 ok\r\n");
        s.Expect("RETR", "150 go\r\n");
        s.AcceptData(10000);
        s.SendData("payload");
        s.CloseData();
        s.Send("226 done\r\n");
        s.ReadLine(5000);
    });
    char log[] = "/tmp/pasv-trace-XXXXXX";
    // mkstemp creates the file and writes the chosen name back into `log`. The descriptor is
    // closed at once because the trace log is given the path.
    close(mkstemp(log));
    SetTraceLog(log, "", 0);
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "payload");
    EXPECT_EQ(last, TransferResult::Complete(226));
    SetTraceLog("", "", 0);
    // The trace says where it connects: the server's address, the passive port.
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(log);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("PASV named 10\\.0\\.0\\.5:([0-9]+), connecting to the server at "
                                                       "127\\.0\\.0\\.1:([0-9]+) instead")))
        << text;
    // First the port named in the reply, then the port connected to. Only the address is replaced,
    // so the two must be equal, and they must differ from the control port, or the data connection
    // would have gone to the wrong listener.
    EXPECT_EQ(m[1], m[2]);
    EXPECT_NE(m[2], std::to_string(server.Port()));
}

TEST_F(Fixture, UnreadablePassiveRepliesAreEE02) {
    // In order: no parenthesis to read from, three numbers instead of six, 300 where a byte ends
    // at 255, letters instead of numbers, and a plain refusal. All are reported as a failed
    // connect, and the empty path afterwards shows that the failed open left no transfer behind.
    for (const char* reply : {"227 no parenthesis\r\n", "227 (1,2,3)\r\n", "227 (127,0,0,1,300,1)\r\n",
                              "227 (a,b,c,d,e,f)\r\n", "500 no passive\r\n"}) {
        ScriptedFtpServer server([reply](ScriptedSession& s) {
            s.Login();
            s.Expect("TYPE", "200 ok\r\n");
            s.Expect("PASV", reply);
            s.ReadLine(3000);
        });
        Owned<ConnectionHost> host(MakeHost(true));
        Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
        EXPECT_EQ(c->OpenFile("/f", 0, kOpenRead), uint32_t(kFtpConnectFailed)) << reply;
        EXPECT_TRUE(c->Path().empty());
    }
}

TEST_F(Fixture, ReadAtPositionZeroStillSendsRestAndRefusedRestSkipsForward) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "0123456789", false);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "0123456789");
    EXPECT_TRUE(seen.Has("REST 0"));
    // The server refuses REST and sends all ten bytes again; the client throws away the first four
    // and delivers "456789". RestState() is 0 for this refused restart and 1 for an accepted one.
    ASSERT_EQ(c->OpenFile("/f", 4, kOpenRead), 0u);
    EXPECT_EQ(c->RestState(), 0);
    EXPECT_EQ(ReadAll(*c.p, last), "456789");
    EXPECT_EQ(last, TransferResult::Complete(226));
    // A finished download leaves the connection logged in, with its path cleared, which is what
    // let the second OpenFile above run on the same object.
    EXPECT_EQ(c->State(), kConnInUse);
    EXPECT_TRUE(c->Path().empty());
}

TEST_F(Fixture, AcceptedRestBeginsAtThePosition) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "0123456789", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 7, kOpenRead), 0u);
    EXPECT_EQ(c->RestState(), 1);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "789");
    // Positions count from the start of the file, not of the transfer: opened at 7, three bytes
    // read, so 10.
    EXPECT_EQ(c->Position(), 10);
}

TEST_F(Fixture, AppendAtPositionZeroSendsStor) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    // Appending at position 0 is sent as STOR, which replaces the file, while the later append at
    // 3 is sent as APPE. CloseTransfer between them ends the first upload and returns the server's
    // final 226.
    ASSERT_EQ(c->OpenFile("/up", 0, kOpenAppend), 0u);
    EXPECT_EQ(c->Write("abc", 3), TransferResult::Moved(3));
    EXPECT_EQ(c->CloseTransfer(), 226);
    ASSERT_EQ(c->OpenFile("/up", 3, kOpenAppend), 0u);
    EXPECT_EQ(c->Write("def", 3), TransferResult::Moved(3));
    EXPECT_EQ(c->CloseTransfer(), 226);
    EXPECT_TRUE(seen.Has("STOR /up"));
    EXPECT_TRUE(seen.Has("APPE /up"));
    EXPECT_TRUE(seen.Has("DATA abc"));
    EXPECT_TRUE(seen.Has("DATA def"));
}

TEST_F(Fixture, ServerClosingMidTransferIsNoCompletion) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        ServeDownloadStart(s);
        s.SendData("part");
        s.CloseData();
        s.Send("426 Connection closed; transfer aborted\r\n");
        s.ReadLine(5000);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    // The data connection closes in the ordinary way here, so the end of the data looks the same
    // as in a complete download. Only the 426 on the control connection shows that "part" is cut
    // short, and ReadAll returns the bytes together with that failure.
    EXPECT_EQ(ReadAll(*c.p, last), "part");
    EXPECT_EQ(last, TransferResult::Failure(426));
}

TEST_F(Fixture, TransferBrokenOffByUsEndsAlsoWhenTheServerAnswersWithASecond1xx) {
    // Some servers answer a download that the client closed early with one
    // more 1xx line and nothing else; the connection must neither hang nor
    // take later replies for the wrong commands.
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        ServeDownloadStart(s, "150-Accepted data connection\r\n150 2.0 kbytes to download\r\n");
        s.SendData(std::string(2000, 'x'));
        s.ReceiveData(5000);  // until the client drops the data connection
        s.CloseData();
        s.Send("150 0.002 seconds (measured here), 59.75 Mbytes per second\r\n");
        ServeSession(s, seen, "second", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    char buf[100];
    // Takes 100 of the 2000 bytes, so that CloseTransfer has to break off a running download.
    ASSERT_EQ(c->Read(buf, sizeof buf), TransferResult::Moved(100));
    auto start = std::chrono::steady_clock::now();
    // No 2xx ever follows the broken-off download, so CloseTransfer reports the 150. The NOOP is
    // what settles it: its 200 shows that the server has moved on and no final reply is pending.
    // Five seconds is below the host's ten-second time-out, so passing also proves that the
    // time-out was not waited out.
    EXPECT_EQ(c->CloseTransfer(), 150);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(seen.Has("NOOP"));
    // The next transfer gets its own replies.
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "second");
    EXPECT_EQ(last, TransferResult::Complete(226));
}

TEST_F(Fixture, SilentDataConnectionTimesOut) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        ServeDownloadStart(s);
        s.ReadLine(20000);  // sends nothing until the client gives up
    });
    // A time-out of one second keeps the test short.
    Owned<ConnectionHost> host(MakeHost(true, 1));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    auto start = std::chrono::steady_clock::now();
    char buf[100];
    // A failure without a code means that no reply from the server explains it. The time limit
    // below is the script's own 20 seconds, so the read must have ended by the client's time-out
    // and not because the script gave up.
    EXPECT_EQ(c->Read(buf, sizeof buf), TransferResult::Failure());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(c->Error(), uint32_t(kFtpDataBroken));
}

TEST_F(Fixture, BrokenUploadFailsInsteadOfAppendingBlind) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        s.Expect("TYPE", "200 ok\r\n");
        s.ReadLine();
        s.ReplyPassive();
        s.Expect("STOR", "150 go\r\n");
        s.AcceptData();
        // The data connection breaks off after the first bytes.
        s.ReceiveSome();
        s.CloseData();
        s.Send("426 broken\r\n");
        // Stays on after the break to record whatever the client sends next. The original STOR was
        // taken by Expect and is not in the list, so a STOR or APPE found there could only be an
        // attempt to resume.
        for (std::string line; !(line = s.ReadLine(3000)).empty();) {
            seen.Add(line);
            s.Send("200 whatever\r\n");
        }
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/up", 0, kOpenWrite), 0u);
    std::string block(4096, 'u');
    TransferResult result;
    // A single write would prove little: the system may accept bytes into its buffers after the
    // peer has closed. Up to 5000 blocks of 4096 bytes, about 20 MB, are offered until the break
    // is reported. Since the client can't tell how many accepted bytes arrived, it must fail and
    // not append from a guessed position.
    for (int i = 0; i < 5000 && !result.Failed(); ++i) result = c->Write(block.data(), int(block.size()));
    EXPECT_TRUE(result.Failed());
    EXPECT_FALSE(seen.Has("APPE"));
    EXPECT_FALSE(seen.Has("STOR"));
}

TEST_F(Fixture, RefusedTypeBeyondTheRetriesIsEE06) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        s.Expect("TYPE", "504 no such type\r\n");
        s.ReadLine(3000);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    EXPECT_EQ(c->OpenFile("/f", 0, kOpenRead), uint32_t(kFtpTypeRefused));
    // The script runs once per session and refuses TYPE each time, so the count shows that each
    // retry logs in anew: the first attempt plus kTypeRetries more.
    EXPECT_EQ(server.Sessions(), 1 + FtpConnection::kTypeRetries);
}

TEST_F(Fixture, ActiveModeTakesOnlyTheServersConnection) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        s.Expect("TYPE", "200 ok\r\n");
        std::string port = s.ReadLine();
        s.Send("200 port ok\r\n");
        s.Expect("REST", "350 ok\r\n");
        s.Expect("RETR", "150 go\r\n");
        // Drops "PORT " and keeps the address and port numbers, which both the stranger and the
        // real session use to connect.
        std::string args = port.substr(5);
        // A stranger from another loopback address comes first and is refused.
        ScriptedSession stranger(-1);
        stranger.ConnectActive(args, htonl(0x7F000002));
        stranger.SendData("evil");
        s.ConnectActive(args, htonl(INADDR_LOOPBACK));
        s.SendData("good");
        s.CloseData();
        s.Send("226 done\r\n");
        s.ReadLine(5000);
    });
    Owned<ConnectionHost> host(MakeHost(false));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "good");
    EXPECT_EQ(last, TransferResult::Complete(226));
}

TEST_F(Fixture, SendCommandReconnectsOnceAfterTheServerDropped) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        // Static, so the count lasts from one session to the next: the first login sees 0 and
        // leaves, the second sees 1 and answers the NOOP.
        static std::atomic<int> session{0};
        if (session++ == 0) return;  // drops the first control connection at once
        s.Expect("NOOP", "200 fine\r\n");
        s.ReadLine(3000);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", true));
    ASSERT_NE(c->Control(), nullptr);
    // The 200 can only come from the second session, as the first one never replies to NOOP.
    // SendCommand therefore has to notice the drop, log in again and repeat the command.
    EXPECT_EQ(c->SendCommand("NOOP", true, true), 200);
}

TEST_F(Fixture, TransferStateErrorsTable) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "data", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    char buf[8];
    EXPECT_EQ(c->Read(buf, 8), TransferResult::Failure());
    EXPECT_EQ(c->Error(), uint32_t(kFtpNoTransfer));
    EXPECT_EQ(c->Write("x", 1), TransferResult::Failure());
    EXPECT_EQ(c->Error(), uint32_t(kFtpNoTransfer));
    // With an upload open, a second open, a listing and a read are each refused with their own
    // error. None of them may disturb the upload, which is why CloseTransfer still gets its 226 at
    // the end.
    ASSERT_EQ(c->OpenFile("/up", 0, kOpenWrite), 0u);
    EXPECT_EQ(c->OpenFile("/other", 0, kOpenRead), uint32_t(kFtpTransferOpen));
    EXPECT_EQ(c->OpenListing("/"), uint32_t(kFtpTransferOpen));
    EXPECT_EQ(c->Read(buf, 8), TransferResult::Failure());
    EXPECT_EQ(c->Error(), uint32_t(kFtpReadOnWrite));
    EXPECT_EQ(c->CloseTransfer(), 226);

    // The same calls on a host of the HTTP proxy type: appending is refused, and an FTP login is
    // turned down because of the host's type, although a working FTP server listens on that port.
    Owned<ConnectionHost> proxy(MakeHost(true, 10, kHostHttpProxy));
    Owned<FtpConnection> p(new FtpConnection(proxy.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    EXPECT_EQ(p->OpenFile("/f", 0, kOpenAppend), uint32_t(kFtpCommandRefused));
    EXPECT_EQ(p->ConnectAndLogin(), nullptr);
    EXPECT_EQ(p->Error(), uint32_t(kFtpNotFtpHost));
}

TEST_F(Fixture, ListingSendsCwdAndTheListingKind) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "a\r\nb\r\n", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    // Listing kind 3 is sent as NLST. The script answers LIST and NLST alike, so only the recorded
    // command shows which one was used.
    host->MutableOptions().listingKind = 3;
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    // The directory goes out in a CWD of its own, without its trailing slash, and the listing
    // command follows without a path. The script would answer "NLST /dir/sub" with 502.
    ASSERT_EQ(c->OpenListing("/dir/sub/"), 0u);
    EXPECT_EQ(c->Path(), "/dir/sub");
    EXPECT_EQ(c->ChangedDirectory(), 1);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last), "a\r\nb\r\n");
    EXPECT_TRUE(seen.Has("CWD /dir/sub"));
    EXPECT_TRUE(seen.Has("NLST"));
    EXPECT_FALSE(seen.Has("REST"));
    // Possible only because ReadAll took the first listing to its end; an open transfer would be
    // refused. An empty path stands for the root.
    ASSERT_EQ(c->OpenListing(""), 0u);
    EXPECT_EQ(c->Path(), "/");
    ReadAll(*c.p, last);
}

TEST_F(Fixture, StatesAndStatisticsAreAnnounced) {
    RecordingAnnouncer announcer;
    Seen seen;
    // Far more than ReadAll's 1000-byte buffer holds, so the download takes at least 300 reads.
    // The expected list below has the transfer state 2 just once: it is announced when it changes,
    // not on each read.
    std::string content(300000, 'z');
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, content, true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    TransferResult last;
    EXPECT_EQ(ReadAll(*c.p, last).size(), content.size());
    auto states = announcer.Values(c->Id(), kPropState);
    // connecting, logging in, back to connecting, back to in use; opening, in use, transfer; in use at the end
    std::vector<int64_t> expected{4, 5, 4, 1, 3, 1, 2, 1};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(announcer.Count("new", c->Id()), 1);
    EXPECT_FALSE(announcer.Values(c->Id(), kPropBytes).empty());
}

TEST_F(Fixture, RefusedPortIsEE05) {
    ScriptedFtpServer server([](ScriptedSession& s) {
        s.Login();
        s.Expect("TYPE", "200 ok\r\n");
        s.Expect("PORT", "500 no active mode here\r\n");
        s.ReadLine(3000);
    });
    Owned<ConnectionHost> host(MakeHost(false));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    EXPECT_EQ(c->OpenFile("/f", 0, kOpenRead), uint32_t(kFtpActiveFailed));
    // The server's own words are kept for the user, without the line ending. A refused PORT has
    // its own error code, unlike a refused PASV, which counts as a failed connect.
    EXPECT_EQ(c->GetErrorText(), "500 no active mode here");
}

TEST_F(Fixture, SkippingPastTheEndOfTheDataIsEE08) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "short", false);  // REST refused, 5 bytes of data
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    // OpenFile does the skipping itself, so the error comes from the open and not from a later
    // read. Five bytes arrive where 100 have to be skipped, and the data ends 95 short.
    EXPECT_EQ(c->OpenFile("/f", 100, kOpenRead), uint32_t(kFtpSkipFailed));
    EXPECT_TRUE(c->Path().empty());
}

TEST_F(Fixture, PathsWithSecretsAreMaskedInTraces) {
    Seen seen;
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        ServeSession(s, seen, "x", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "topsecret", false));
    testing::internal::CaptureStdout();
    skiffd::SetTraceToStdout(true);
    // A path can carry a login of its own in the form user=password@host. Only the part between
    // "=" and "@" is replaced by ****, so the trace still names the user, the host and the file.
    // The connection's password must not appear either.
    ASSERT_EQ(c->OpenFile("/joe=hidden@host/f", 0, kOpenRead), 0u);
    TransferResult last;
    ReadAll(*c.p, last);
    skiffd::SetTraceToStdout(false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("topsecret"), std::string::npos);
    EXPECT_NE(out.find("fopen() filename=/joe=****@host/f"), std::string::npos) << out;
}

TEST_F(Fixture, ServerThatDroppedTheControlConnectionIsLoggedInAgain) {
    Seen seen;
    // Atomic because the count is shared by the scripts of different sessions, which may run on
    // different threads.
    std::atomic<int> session{0};
    ScriptedFtpServer server([&](ScriptedSession& s) {
        s.Login();
        if (session++ == 0) {
            // Serves one transfer, then goes away as an idle time-out would.
            s.Expect("TYPE", "200 ok\r\n");
            s.ReadLine();
            s.ReplyPassive();
            s.Expect("REST", "350 ok\r\n");
            s.Expect("RETR", "150 go\r\n");
            s.AcceptData();
            s.SendData("first");
            s.CloseData();
            s.Send("226 done\r\n");
            // Waits at most 200 ms, then returns, which drops the control connection. If the
            // client's next command arrives within that time it is read but never answered, so the
            // client has to cope with both a closed connection and a missing reply.
            s.ReadLine(200);  // then goes away
            return;
        }
        ServeSession(s, seen, "second", true);
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    TransferResult last;
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    EXPECT_EQ(ReadAll(*c.p, last), "first");
    EXPECT_EQ(last, TransferResult::Complete(226));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u) << std::hex << c->Error();
    EXPECT_EQ(ReadAll(*c.p, last), "second");
    EXPECT_EQ(last, TransferResult::Complete(226));
    // One session for each download: the second open logged in once more and needed no further
    // attempt.
    EXPECT_EQ(server.Sessions(), 2);
}

TEST_F(Fixture, BrokenDownloadIsReopenedAtItsPositionAndAnnounced) {
    RecordingAnnouncer announcer;
    Seen seen;
    std::string content = "0123456789abcdefghij";
    std::atomic<bool> clientRead{false};  // set by the test once it has the first bytes
    ScriptedFtpServer server([&](ScriptedSession& s) {
        ServeDownloadStart(s);
        s.SendData(content.substr(0, 8));
        // The deadline lets the script go on if the test fails before it sets the flag.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!clientRead && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Lingering for zero seconds makes close() send a reset in place of the normal end of
        // stream, which would look like the end of the file. A reset can discard bytes the client
        // has not read yet, hence the wait for clientRead above.
        linger l{1, 0};   // then the data connection breaks with a reset
        setsockopt(s.DataFd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        s.CloseData();
        s.Send("426 broken\r\n");
        long rest = 0;
        for (std::string line; !(line = s.ReadLine()).empty();) {
            seen.Add(line);
            if (line.rfind("TYPE", 0) == 0) s.Send("200 ok\r\n");
            else if (line == "PASV") s.ReplyPassive();
            else if (line.rfind("REST", 0) == 0) {
                rest = std::atol(line.c_str() + 5);
                s.Send("350 ok\r\n");
            } else if (line.rfind("RETR", 0) == 0) {
                s.Send("150 again\r\n");
                s.AcceptData();
                // After "REST 8" this sends "89abcdefghij", the twelve bytes still missing from
                // the twenty.
                s.SendData(content.substr(size_t(rest)));
                s.CloseData();
                s.Send("226 done\r\n");
            }
        }
    });
    Owned<ConnectionHost> host(MakeHost(true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "127.0.0.1", server.Port(), "joe", "pw", false));
    ASSERT_EQ(c->OpenFile("/f", 0, kOpenRead), 0u);
    char buf[8];
    const TransferResult n = c->Read(buf, 8);
    // Set before the assertion, so a failed read does not leave the script waiting for its
    // deadline.
    clientRead = true;
    ASSERT_EQ(n, TransferResult::Moved(8));
    // Wait until the reset has arrived, so the next read finds the channel broken.
    pollfd p{c->Control()->Tcp()->Socket(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1);  // the 426 is there, so is the reset
    std::string rest;
    TransferResult last;
    rest = ReadAll(*c.p, last);
    // Joined together, the two parts must give the content with no byte lost or repeated at the
    // break. "REST 8" confirms that the download was resumed at the position reached and not
    // started over.
    EXPECT_EQ(std::string(buf, 8) + rest, content);
    EXPECT_EQ(last, TransferResult::Complete(226));
    EXPECT_TRUE(seen.Has("REST 8"));
    // The break is announced although the reader never sees it: observers get the error event,
    // while the read goes on to a normal completion and Error() is 0 again.
    auto errors = announcer.Values(c->Id(), kPropError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), int64_t(kFtpDataBroken)), errors.end());
    EXPECT_EQ(c->Error(), 0u);  // cleared by the successful reads
}
