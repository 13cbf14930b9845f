// FtpConnection on an HTTP proxy host against a scripted proxy on loopback:
// the request on the wire, status handling, ranges, bodies that come in
// chunks or break off, and uploads that must end.
#include "ftpfs/ftp/FtpConnection.h"

#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/RecordingAnnouncer.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

using namespace skiffd;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

// What the scripted proxy saw of one request.
struct SeenRequest {
    std::mutex mutex;
    std::vector<std::string> head;  // request line and header lines
    std::string body;
    bool bodyEnded = false;  // the client shut its sending side down
    void SetHead(std::vector<std::string> lines) {
        std::lock_guard lock(mutex);
        head = std::move(lines);
    }
    void SetBody(std::string bytes, bool ended) {
        std::lock_guard lock(mutex);
        body = std::move(bytes);
        bodyEnded = ended;
    }
    std::vector<std::string> Head() {
        std::lock_guard lock(mutex);
        return head;
    }
};

std::vector<std::string> ReadHead(ScriptedSession& s) {
    std::vector<std::string> lines;
    for (std::string line = s.ReadLine(10000); !line.empty(); line = s.ReadLine(10000)) lines.push_back(line);
    return lines;
}

// Receives up to `limit` body bytes, or until the client's end of stream
// (ended true) or a pause of waitMs.
std::string ReceiveBody(ScriptedSession& s, size_t limit, int waitMs, bool& ended) {
    std::string body;
    ended = false;
    char buffer[4096];
    while (body.size() < limit) {
        pollfd p{s.ControlFd(), POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1) break;
        ssize_t n = recv(s.ControlFd(), buffer, std::min(sizeof buffer, limit - body.size()), 0);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        body.append(buffer, size_t(n));
    }
    return body;
}

// A proxy that answers every download with the same text.
ScriptedFtpServer::Script Answer(SeenRequest& seen, std::string answer) {
    return [&seen, answer](ScriptedSession& s) {
        seen.SetHead(ReadHead(s));
        s.Send(answer);
    };
}

struct ProxyFixture : ::testing::Test {
    QuietTraces quiet;
    void SetUp() override { unsetenv("FTPPASSWORD"); }
    void TearDown() override { unsetenv("FTPPASSWORD"); }

    static ConnectionHost* ProxyHost(uint16_t proxyPort, bool noCache = false) {
        HostOptions o;
        o.timeoutSec = 20;
        o.proxyHost = "127.0.0.1";
        o.proxyPort = proxyPort;
        o.noCache = noCache;
        return new ConnectionHost(kHostHttpProxy, "ftp.example", 2121, o);
    }
    // Reads the open transfer to its end: the bytes, and the last result.
    static std::string ReadToEnd(FtpConnection& c, TransferResult& last) {
        std::string out;
        char buffer[1000];
        while ((last = c.Read(buffer, sizeof buffer)).MovedBytes()) out.append(buffer, size_t(last.bytes));
        return out;
    }
};

TEST_F(ProxyFixture, DownloadSendsTheRequestAndReadsTheBody) {
    SeenRequest seen;
    ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    Owned<ConnectionHost> host(ProxyHost(proxy.Port(), true));
    Owned<FtpConnection> c(new FtpConnection(host.p, "ftp.example", 2121, "u", "pw", false));
    ASSERT_EQ(c->OpenFile("/pub/a b.txt", 0, kOpenRead), 0u);
    EXPECT_EQ(c->State(), kConnTransfer);
    TransferResult last;
    EXPECT_EQ(ReadToEnd(*c.p, last), "hello");
    EXPECT_EQ(last, TransferResult::Complete(200));
    EXPECT_EQ(c->State(), kConnInUse);
    EXPECT_TRUE(c->Path().empty());
    EXPECT_EQ(c->Error(), 0u);
    std::vector<std::string> expected{"GET ftp://u:pw@ftp.example:2121/pub/a%20b.txt HTTP/1.1",
                                      "User-Agent: SKIFF/0.04b.770", "Connection: close", "Range: bytes=0-",
                                      "Cache-control: no-cache", "Pragma: no-cache"};
    EXPECT_EQ(seen.Head(), expected);
}

TEST_F(ProxyFixture, ListingAsksForTheDirectoryUrl) {
    for (const std::string& directory : {std::string("/pub/sub dir/"), std::string("/pub/sub dir"), std::string("")}) {
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\n\r\n<html></html>"));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> c(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        ASSERT_EQ(c->OpenListing(directory), 0u);
        TransferResult last;
        EXPECT_EQ(ReadToEnd(*c.p, last), "<html></html>");
        EXPECT_EQ(last, TransferResult::Complete(200));
        std::string expected = directory.empty() ? "GET ftp://ftp.example:21/ HTTP/1.1"
                                                 : "GET ftp://ftp.example:21/pub/sub%20dir/ HTTP/1.1";
        EXPECT_EQ(seen.Head().at(0), expected) << directory;
    }
}

TEST_F(ProxyFixture, OnlyASuccessStatusOpensTheTransfer) {
    struct Case {
        std::string answer;
        uint32_t open;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\nbody", 0},
        {"HTTP/1.0 206 Partial\r\nContent-Range: bytes 0-3/4\r\n\r\nbody", 0},
        {"HTTP/1.1 302 Found\r\nLocation: ftp://elsewhere/\r\n\r\n<html>moved</html>", kFtpConnectFailed},
        {"HTTP/1.1 301 Moved\r\n\r\n", kFtpConnectFailed},
        {"HTTP/1.1 404 Not Found\r\n\r\nnot here", kFtpConnectFailed},
        {"HTTP/1.1 100 Continue\r\n\r\n", kFtpConnectFailed},
        {"HTTP/1.1 200 OK\r\nServer: s\n\r\nbody", kFtpConnectFailed},  // bare LF
        {"garbage\r\n\r\n", kFtpConnectFailed},
        {"", kFtpConnectFailed},
    };
    for (const Case& c : cases) {
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, c.answer));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        EXPECT_EQ(conn->OpenFile("/f", 0, kOpenRead), c.open) << c.answer;
        EXPECT_EQ(conn->Error(), c.open) << c.answer;
        EXPECT_EQ(conn->Path().empty(), c.open != 0) << c.answer;
        if (c.open == 0) {
            EXPECT_EQ(conn->CloseTransfer(), 200);
        }
    }
}

TEST_F(ProxyFixture, ReadAtAPositionTakesTheRangeOrSkipsForward) {
    std::string file(1500, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = char('a' + i % 26);
    struct Case {
        const char* what;
        std::string answer;
    } cases[] = {
        {"range honoured (206, any letter case)",
         "HTTP/1.1 206 Partial Content\r\ncontent-RANGE: bytes 1000-1499/1500\r\n\r\n" + file.substr(1000)},
        {"range ignored (200, whole file)", "HTTP/1.1 200 OK\r\nContent-Length: 1500\r\n\r\n" + file},
        {"range ignored, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
                                       file.substr(0, 1024) + "\r\n1dc\r\n" + file.substr(1024) + "\r\n0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, c.answer));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        ASSERT_EQ(conn->OpenFile("/f.bin", 1000, kOpenRead), 0u) << c.what;
        TransferResult last;
        EXPECT_EQ(ReadToEnd(*conn.p, last), file.substr(1000)) << c.what;
        EXPECT_EQ(last, TransferResult::Complete(200)) << c.what;
        EXPECT_EQ(conn->Position(), 1500) << c.what;
        // Asked from 0: a proxy may honour a range with the wrong bytes.
        EXPECT_EQ(seen.Head().at(3), "Range: bytes=0-") << c.what;
    }
}

TEST_F(ProxyFixture, RangeBeyondThePositionOrShortBodyFailsTheOpen) {
    for (const std::string& answer : {std::string("HTTP/1.1 206 x\r\nContent-Range: bytes 2000-2001/2002\r\n\r\nab"),
                                      std::string("HTTP/1.1 200 OK\r\n\r\nonly a few bytes")}) {
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, answer));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        EXPECT_EQ(conn->OpenFile("/f", 1000, kOpenRead), kFtpSkipFailed) << answer;
    }
}

TEST_F(ProxyFixture, BodyThatBreaksOffIsNoEndOfTheFile) {
    for (const std::string& answer : {std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"),
                                      std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                  "a\r\nhello")}) {
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, answer));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        ASSERT_EQ(conn->OpenFile("/f", 0, kOpenRead), 0u);
        TransferResult last;
        EXPECT_EQ(ReadToEnd(*conn.p, last), "hello");
        EXPECT_EQ(last, TransferResult::Failure()) << answer;
        EXPECT_EQ(conn->Error(), kFtpDataBroken) << answer;
    }
}

TEST_F(ProxyFixture, UserPartTakesThePasswordFromTheEnvironmentOrNothing) {
    struct Case {
        std::string user, password, env;
        std::string url;
    } cases[] = {
        {"u", "", "", "GET ftp://u:@ftp.example:21/f HTTP/1.1"},
        {"u", "", "e@nv", "GET ftp://u:e%40nv@ftp.example:21/f HTTP/1.1"},
        {"u", "given", "e@nv", "GET ftp://u:given@ftp.example:21/f HTTP/1.1"},
        {"", "", "e@nv", "GET ftp://ftp.example:21/f HTTP/1.1"},
    };
    for (const Case& c : cases) {
        if (c.env.empty()) unsetenv("FTPPASSWORD");
        else setenv("FTPPASSWORD", c.env.c_str(), 1);
        SeenRequest seen;
        ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\n\r\n"));
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, c.user, c.password, false));
        ASSERT_EQ(conn->OpenFile("/f", 0, kOpenRead), 0u);
        EXPECT_EQ(seen.Head().at(0), c.url);
        conn->CloseTransfer();
    }
}

TEST_F(ProxyFixture, UploadEndsPromptlyWithAndWithoutADeclaredLength) {
    const std::string data(10000, 'x');
    for (int64_t declared : {int64_t(-1), int64_t(10000)}) {
        SeenRequest seen;
        ScriptedFtpServer proxy([&](ScriptedSession& s) {
            seen.SetHead(ReadHead(s));
            bool ended = false;
            // Waits for the end as long as the client's own time-out: an
            // upload that does not end shows as a slow test.
            std::string body = ReceiveBody(s, declared < 0 ? SIZE_MAX : size_t(declared), 20000, ended);
            seen.SetBody(body, ended);
            s.Send("HTTP/1.0 201 Created\r\nContent-Length: 0\r\n\r\n");
        });
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "u", "pw", false));
        ASSERT_EQ(conn->OpenFile("/up.bin", 0, kOpenWrite, declared), 0u);
        size_t done = 0;
        while (done < data.size()) {
            const TransferResult r = conn->Write(data.data() + done, int(data.size() - done));
            ASSERT_TRUE(r.MovedBytes()) << testing::PrintToString(r);
            done += size_t(r.bytes);
        }
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(conn->CloseTransfer(), 201) << declared;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << declared;
        EXPECT_EQ(conn->Error(), 0u);
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.body, data);
        EXPECT_EQ(seen.bodyEnded, declared < 0) << "without a length only the end of the stream ends the body";
        std::string lengthLine = "Content-Length: " + std::to_string(declared);
        bool hasLength = std::find(seen.head.begin(), seen.head.end(), lengthLine) != seen.head.end();
        EXPECT_EQ(hasLength, declared >= 0);
        EXPECT_EQ(seen.head.at(0), "PUT ftp://u:pw@ftp.example:21/up.bin HTTP/1.0");
    }
}

TEST_F(ProxyFixture, UploadAnswersTheProxysStatus) {
    struct Case {
        std::string answer;
        int result;
        bool cleared;
    } cases[] = {
        {"HTTP/1.0 201 Created\r\n\r\n", 201, true},
        {"HTTP/1.0 200 OK\r\n\r\n", 200, true},
        {"HTTP/1.0 403 Forbidden\r\n\r\n", 403, false},
        {"HTTP/1.0 3", 500, false},  // fewer than 13 bytes
    };
    for (const Case& c : cases) {
        SeenRequest seen;
        ScriptedFtpServer proxy([&](ScriptedSession& s) {
            seen.SetHead(ReadHead(s));
            bool ended = false;
            ReceiveBody(s, 3, 10000, ended);
            s.Send(c.answer);
        });
        Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
        ASSERT_EQ(conn->OpenFile("/up.bin", 0, kOpenWrite, 3), 0u);
        conn->SetError(kFtpDataBroken);  // an earlier failure, cleared only by a 2xx
        ASSERT_EQ(conn->Write("abc", 3), TransferResult::Moved(3));
        conn->SetError(kFtpDataBroken);
        EXPECT_EQ(conn->CloseTransfer(), c.result) << c.answer;
        EXPECT_EQ(conn->Error() == 0, c.cleared) << c.answer;
        EXPECT_EQ(conn->State(), kConnInUse);
    }
}

TEST_F(ProxyFixture, UploadShortOfItsDeclaredLengthFailsAtOnce) {
    SeenRequest seen;
    ScriptedFtpServer proxy([&](ScriptedSession& s) {
        seen.SetHead(ReadHead(s));
        bool ended = false;
        ReceiveBody(s, 100, 20000, ended);  // would wait for all 100
        s.Send("HTTP/1.0 201 Created\r\n\r\n");
    });
    Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
    Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
    ASSERT_EQ(conn->OpenFile("/up.bin", 0, kOpenWrite, 100), 0u);
    ASSERT_EQ(conn->Write("abc", 3), TransferResult::Moved(3));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->CloseTransfer(), 500);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ProxyFixture, BrokenUploadIsNotStartedAgain) {
    // A second PUT would replace the file with only the bytes still to come.
    SeenRequest seen;
    ScriptedFtpServer proxy([&](ScriptedSession& s) {
        seen.SetHead(ReadHead(s));
        linger hard{1, 0};  // close with a reset
        setsockopt(s.ControlFd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        s.CloseControl();
    });
    Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
    Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
    ASSERT_EQ(conn->OpenFile("/up.bin", 0, kOpenWrite), 0u);
    TransferResult n = TransferResult::Moved(3);
    for (int i = 0; i < 200 && n.MovedBytes(); ++i) {
        n = conn->Write("abc", 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(n.Failed());
    EXPECT_EQ(proxy.Sessions(), 1);
}

TEST_F(ProxyFixture, AppendAndControlCharactersAreRefusedBeforeAnyRequest) {
    SeenRequest seen;
    ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\n\r\n"));
    Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
    Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
    EXPECT_EQ(conn->OpenFile("/f", 10, kOpenAppend), kFtpCommandRefused);
    EXPECT_EQ(conn->OpenFile("/f\r\nDELE g", 0, kOpenRead), kFtpConnectFailed);
    EXPECT_EQ(conn->OpenFile(std::string("/f\0g", 4), 0, kOpenWrite), kFtpConnectFailed);
    EXPECT_EQ(conn->OpenListing("/d\n"), kFtpConnectFailed);
    Owned<FtpConnection> badHost(new FtpConnection(host.p, "evil.example/x", 21, "", "", false));
    EXPECT_EQ(badHost->OpenFile("/f", 0, kOpenRead), kFtpConnectFailed);
    EXPECT_EQ(proxy.Sessions(), 0);
}

TEST_F(ProxyFixture, UnreachableProxyFailsTheOpen) {
    uint16_t port;
    {
        SeenRequest seen;
        ScriptedFtpServer gone(Answer(seen, ""));
        port = gone.Port();
    }
    Owned<ConnectionHost> host(ProxyHost(port));
    Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
    EXPECT_EQ(conn->OpenFile("/f", 0, kOpenRead), kFtpConnectFailed);
    EXPECT_EQ(conn->State(), kConnInUse);
}

TEST_F(ProxyFixture, PasswordNeverReachesTheTrace) {
    SeenRequest seen;
    // Proxies name the URL in their pages, password and all.
    ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\n\r\n<a href=\"ftp://u:topsecret@ftp.example/\">"));
    Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
    SetTraceLevel(kDefaultTraceLevel | kTraceBytes);
    testing::internal::CaptureStdout();
    SetTraceToStdout(true);
    {
        Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "u", "topsecret", false));
        ASSERT_EQ(conn->OpenFile("/f", 0, kOpenRead), 0u);
        TransferResult last;
        EXPECT_NE(ReadToEnd(*conn.p, last).find("topsecret"), std::string::npos);
    }
    SetTraceToStdout(false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("topsecret"), std::string::npos) << out;
    EXPECT_EQ(out.find("116 (74) 111 (6f) 112 (70) 115 (73)"), std::string::npos) << "byte dump of \"tops\"";
    EXPECT_NE(out.find("Header prepared: GET ftp://u:****@ftp.example:21/f HTTP/1.1"), std::string::npos) << out;
    EXPECT_NE(out.find("Data follows"), std::string::npos) << out;
}

TEST_F(ProxyFixture, OpenAnnouncesStateAndClearsTheError) {
    RecordingAnnouncer announcer;
    SeenRequest seen;
    ScriptedFtpServer proxy(Answer(seen, "HTTP/1.1 200 OK\r\n\r\nx"));
    Owned<ConnectionHost> host(ProxyHost(proxy.Port()));
    Owned<FtpConnection> conn(new FtpConnection(host.p, "ftp.example", 21, "", "", false));
    ASSERT_EQ(conn->OpenFile("/f", 0, kOpenRead), 0u);
    std::vector<int64_t> states = announcer.Values(conn->Id(), kPropState);
    EXPECT_EQ(states, (std::vector<int64_t>{kConnOpening, kConnInUse, kConnTransfer}));
    conn->CloseTransfer();
}

}  // namespace
