/*
 * Checks the TCP layer by itself: reading lines, sending, connecting, accepting, noticing a lost
 * peer and masking passwords in traces. Client tests connect over loopback to a scripted server,
 * while the accept tests make the listening side with CreateServer and ask LocalAddress for its
 * port. A failed connect still gives an object, so the tests read its state to learn the outcome.
 * Calls that cannot do their work answer -1.
 */
#include "ftpfs/net/TcpConnection.h"

#include "tests/ftpfs/net/NetTestUtil.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace skiffd;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

// A server that sends the given bytes and then waits for the client to close.
struct BytesServer {
    ScriptedFtpServer server;
    // With an empty text this is a peer that says nothing and stays connected.
    explicit BytesServer(std::string bytes)
        : server([bytes](ScriptedSession& s) {
              s.Send(bytes);
              s.ReadLine();
          }) {}
};

}  // namespace

// ReadLine answers 1 for a whole line, 0 when the buffer fills first and -1 when the connection
// ends first. Only CR LF ends a line, and it is not stored. With size 6, "abcdefghij" leaves five
// characters and the terminating zero; with size 1 there is room for the zero alone.
TEST(TcpConnection, ReadLineTable) {
    QuietTraces quiet;
    struct Case {
        std::string sent;
        int size;
        int result;
        std::string text;
    } cases[] = {
        {"hello\r\n", 100, 1, "hello"},
        {"\nnext\r\n", 100, 1, "\nnext"},          // a first LF does not end the line
        {"a\rb\r\n", 100, 1, "a\rb"},              // a lone CR stays
        {"abcdefghij\r\n", 6, 0, "abcde"},         // buffer full: cut, terminated
        {"x\r\n", 1, 0, ""},
        {"partial", 100, -1, ""},                  // peer closes inside the line
    };
    for (auto& c : cases) {
        // Captures the row by reference, which works because the server lives only for this pass
        // of the loop.
        ScriptedFtpServer server([&c](ScriptedSession& s) {
            s.Send(c.sent);
            s.CloseControl();
        });
        Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.Port()), 10));
        ASSERT_EQ(tcp->GetState(), kTcpConnected);
        char buffer[128] = {};
        EXPECT_EQ(tcp->ReadLine(buffer, c.size), c.result) << c.sent;
        // After -1 the buffer's content is not part of the contract, so it is not compared.
        if (c.result >= 0) {
            EXPECT_EQ(std::string(buffer), c.text) << c.sent;
        }
    }
}

TEST(TcpConnection, SendIsCappedAt4096) {
    QuietTraces quiet;
    BytesServer server("");
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.server.Port()), 10));
    std::string big(10000, 'b');
    // One call takes 4096 bytes at most, so a caller must loop: 10000 bytes need at least three
    // calls, such as 4096, 4096 and 1808.
    EXPECT_EQ(tcp->Send(big.data(), int(big.size())), 4096);
    EXPECT_EQ(tcp->Send(big.data(), 10), 10);
}

// A file's upload: all bytes in as few calls as the socket takes, waiting
// while it is full; a peer that went away fails it.
TEST(TcpConnection, SendAllSendsEverythingOrFails) {
    QuietTraces quiet;
    // 4194304 bytes, more than socket buffers usually hold, so SendAll has to wait for the reader.
    const std::string big(4 << 20, 'a');
    // Atomic because the script adds to it while the test's own thread is sending.
    std::atomic<size_t> received{0};
    {
        ScriptedFtpServer server([&](ScriptedSession& s) {
            char buffer[65536];
            ssize_t n;
            while (received < big.size() && (n = recv(s.ControlFd(), buffer, sizeof buffer, 0)) > 0) received += size_t(n);
        });
        Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.Port()), 10));
        EXPECT_EQ(tcp->SendAll(big.data(), int(big.size())), int(big.size()));
    }
    // Compared after the block, when client and server are gone: SendAll's return says only that
    // the socket took the bytes, not that the peer has read them.
    EXPECT_EQ(received.load(), big.size());

    ScriptedFtpServer gone([](ScriptedSession& s) { s.CloseControl(); });
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(gone.Port()), 10));
    int result = 0;
    // The first sends to a closed peer can still succeed, as the bytes only go into the local
    // buffer until the reset comes back. Hence up to 64 tries before the failure is expected.
    for (int i = 0; i < 64 && result >= 0; ++i) result = tcp->SendAll(big.data(), int(big.size()));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(tcp->GetState(), kTcpNotConnected);
}

TEST(TcpConnection, ConnectFailureLeavesStateOne) {
    QuietTraces quiet;
    uint16_t port;
    {
        // Borrows a free port and gives it up at the end of the block, so that nothing listens
        // there when the client connects.
        ScriptedFtpServer closed([](ScriptedSession&) {});
        port = closed.Port();
    }
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(port), 5));
    EXPECT_EQ(tcp->GetState(), kTcpNotConnected);
    char b[8];
    EXPECT_EQ(tcp->Receive(b, 8), -1);
    EXPECT_EQ(tcp->Send("x", 1), -1);
    EXPECT_EQ(tcp->ReadLine(b, 8), -1);
    EXPECT_EQ(tcp->BytesAvailable(), -1);
}

TEST(TcpConnection, AcceptOnAClientAnswersMinusOne) {
    QuietTraces quiet;
    BytesServer server("");
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.server.Port()), 10));
    EXPECT_EQ(tcp->Accept(), -1);
}

TEST(TcpConnection, ServerOnPortZeroListensOnAChosenPort) {
    QuietTraces quiet;
    Owned<TcpConnection> server(TcpConnection::CreateServer(0, 10));
    ASSERT_EQ(server->GetState(), kTcpListening);
    sockaddr_in local{};
    ASSERT_TRUE(server->LocalAddress(local));
    EXPECT_NE(local.sin_port, 0);
    // LocalAddress gives the port in network order and Loopback converts it again, hence the
    // ntohs. The connect succeeds before Accept is called, because the system completes it for a
    // listening socket; one thread is enough.
    Owned<TcpConnection> client(TcpConnection::CreateClient(Loopback(ntohs(local.sin_port)), 10));
    EXPECT_EQ(server->Accept(), kTcpConnected);
    EXPECT_EQ(client->WriteLine("hi"), 0);
    char line[16];
    // After Accept the same object talks to the client; there is no separate one for the accepted
    // connection.
    EXPECT_EQ(server->ReadLine(line, sizeof line), 1);
    EXPECT_STREQ(line, "hi");
}

TEST(TcpConnection, AcceptRefusesOtherPeersAndTimesOut) {
    QuietTraces quiet;
    Owned<TcpConnection> server(TcpConnection::CreateServer(0, 1));
    sockaddr_in local{};
    ASSERT_TRUE(server->LocalAddress(local));
    // A stranger from 127.0.0.2 connects; only 127.0.0.1 is allowed.
    int stranger = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from = Loopback(0);
    // 0x7F000002 is 127.0.0.2. Port 0 in the bind lets the system choose the stranger's port.
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to = Loopback(ntohs(local.sin_port));
    // Succeeds even for a stranger, since the peer's address is checked only in Accept.
    ASSERT_EQ(connect(stranger, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // A refused peer does not end the wait, and running out of time leaves the object listening,
    // not failed.
    EXPECT_EQ(server->Accept(htonl(INADDR_LOOPBACK)), kTcpListening);  // refused, then timed out
    close(stranger);
}

TEST(TcpConnection, PeerResetTurnsTheStateToOne) {
    QuietTraces quiet;
    ScriptedFtpServer server([](ScriptedSession& s) {
        linger l{1, 0};  // close with a reset
        setsockopt(s.ControlFd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        // Waits for the client's line, so the reset hits a connection that is already in use.
        s.ReadLine();
        s.CloseControl();
    });
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.Port()), 10));
    tcp->WriteLine("bye");
    // poll also reports errors and hang-ups that were not asked for, so a reset wakes it.
    pollfd p{tcp->Socket(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1);  // the reset has arrived
    // No read or send has failed yet, so GetState must notice the loss by itself.
    EXPECT_EQ(tcp->GetState(), kTcpNotConnected);
    EXPECT_EQ(tcp->Send("x", 1), -1);
}

TEST(TcpConnection, PasswordLinesAreMaskedInTraces) {
    // The byte dump is a second place where a password could appear, so it is switched on as well.
    skiffd::SetTraceLevel(kDefaultTraceLevel | kTraceBytes);
    BytesServer server("");
    Owned<TcpConnection> tcp(TcpConnection::CreateClient(Loopback(server.server.Port()), 10));
    testing::internal::CaptureStdout();
    tcp->WriteLine("PASS hunter2", true);
    std::string out = testing::internal::GetCapturedStdout();
    skiffd::SetTraceLevel(kDefaultTraceLevel);
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    // The masked text has no 'h', so a dumped 'h' could only come from the password.
    EXPECT_EQ(out.find("104 (68)"), std::string::npos);  // no byte dump of 'h'
    EXPECT_NE(out.find("Sending string PASS ****"), std::string::npos) << out;
}
