/*
 * Runs both ends of named pipes in one process, with a second process for the test with another
 * user. A server creates the pipe and waits in DosConnectNPipe, while the client opens it by name;
 * since a waiting connect blocks, one side usually runs in its own thread. Values filled in by
 * that thread are read after the join or kept in atomics. The tests cover message and byte pipes,
 * no-wait mode, disconnects from either end and the reuse of instances. The fixture supplies the
 * folder in which the pipe's socket appears.
 */
#include "tests/os2/dos/RuntimeDirFixture.h"
#include "os2.h"
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPipe = "\\PIPE\\TEST\\IPC";
// The low byte is the number of instances the pipe may have, here 4.
constexpr ULONG kMessagePipe = NP_WAIT | NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 4;

// Opens the client end with the pair "open if it exists, fail if new", so a name without a pipe
// gives an error and no file is created in its place.
APIRET OpenClient(HFILE* h, const char* name = kPipe) {
    ULONG action = 0;
    return DosOpen(name, h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                   OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
}

using NamedPipes = RuntimeDirTest;

TEST_F(NamedPipes, MessagesKeepTheirBoundaries) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, kMessagePipe, 65535, 65535, 0), NO_ERROR);
    std::vector<ULONG> sizes;
    std::thread serving([&] {
        ASSERT_EQ(DosConnectNPipe(server), NO_ERROR);
        std::vector<char> buf(65535);
        for (;;) {
            ULONG got = 0;
            APIRET rc = DosRead(server, buf.data(), ULONG(buf.size()), &got);
            // No empty message is sent, so zero bytes can be taken as the client's close.
            if (rc || got == 0) break;
            sizes.push_back(got);
        }
    });
    HFILE client;
    ASSERT_EQ(OpenClient(&client), NO_ERROR);
    // The largest message equals the server's buffer, so each one arrives in a single read and the
    // sizes can be compared one to one.
    for (ULONG size : {1u, 16u, 100u, 5000u, 65535u}) {
        std::vector<char> msg(size, 'x');
        ULONG written = 0;
        ASSERT_EQ(DosWrite(client, msg.data(), size, &written), NO_ERROR);
        EXPECT_EQ(written, size);
    }
    // The close has to come before the join: it is what ends the serving loop, which would
    // otherwise wait for another message.
    DosClose(client);
    serving.join();
    EXPECT_EQ(sizes, (std::vector<ULONG>{1, 16, 100, 5000, 65535}));
    EXPECT_EQ(DosClose(server), NO_ERROR);
}

TEST_F(NamedPipes, ShortReadGivesMoreDataAndLosesNothing) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, kMessagePipe, 4096, 4096, 0), NO_ERROR);
    std::thread serving([&] { DosConnectNPipe(server); });
    HFILE client;
    ASSERT_EQ(OpenClient(&client), NO_ERROR);
    serving.join();
    const char text[] = "0123456789abcdefghij";
    ULONG n = 0;
    ASSERT_EQ(DosWrite(server, text, 20, &n), NO_ERROR);
    ASSERT_EQ(DosWrite(server, "next", 4, &n), NO_ERROR);
    // The read mode belongs to each end, so the client asks for messages itself; the
    // ERROR_MORE_DATA results below depend on it.
    ASSERT_EQ(DosSetNPHState(client, NP_READMODE_MESSAGE), NO_ERROR);
    char buf[8];
    ULONG got = 0;
    // The 20 bytes come out as 8 + 8 + 4. The third read has room for 4 more, but stops at the end
    // of the message and leaves "next" for a read of its own.
    EXPECT_EQ(DosRead(client, buf, 8, &got), ERROR_MORE_DATA);
    EXPECT_EQ(std::string(buf, got), "01234567");
    EXPECT_EQ(DosRead(client, buf, 8, &got), ERROR_MORE_DATA);
    EXPECT_EQ(std::string(buf, got), "89abcdef");
    EXPECT_EQ(DosRead(client, buf, 8, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), "ghij");
    EXPECT_EQ(DosRead(client, buf, 8, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), "next");
    DosClose(client);
    DosClose(server);
}

TEST_F(NamedPipes, BytePipeJoinsWrites) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_INBOUND, NP_TYPE_BYTE | 1, 4096, 4096, 0), NO_ERROR);
    std::thread serving([&] { DosConnectNPipe(server); });
    HFILE client;
    ASSERT_EQ(OpenClient(&client), NO_ERROR);
    serving.join();
    ULONG n;
    DosWrite(client, "abc", 3, &n);
    DosWrite(client, "def", 3, &n);
    // Closing first lets the read loop end; what was written before the close must still be
    // readable.
    DosClose(client);
    std::string all;
    char buf[64];
    ULONG got;
    while (DosRead(server, buf, sizeof buf, &got) == NO_ERROR && got) all.append(buf, got);
    EXPECT_EQ(all, "abcdef");
    EXPECT_EQ(DosWrite(server, "x", 1, &n), ERROR_ACCESS_DENIED);  // inbound: the server only reads
    ULONG state = 0;
    ASSERT_EQ(DosQueryNPHState(server, &state), NO_ERROR);
    // The mask picks out the end, the type and the instance count: server end, message bit clear,
    // one instance.
    EXPECT_EQ(state & (NP_END_SERVER | NP_TYPE_MESSAGE | 0xFF), ULONG(NP_END_SERVER | 1));
    // A byte pipe has no message boundaries, so it cannot be switched to reading messages.
    EXPECT_EQ(DosSetNPHState(server, NP_READMODE_MESSAGE), ERROR_INVALID_PARAMETER);
    DosClose(server);
}

TEST_F(NamedPipes, NoWaitModeNeverBlocks) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, kMessagePipe | NP_NOWAIT, 0, 0, 0), NO_ERROR);
    // Without a client the call returns at once with this code, which the loop further down uses
    // as its sign to try again.
    EXPECT_EQ(DosConnectNPipe(server), ERROR_PIPE_NOT_CONNECTED);
    ULONG got;
    char buf[4];
    EXPECT_EQ(DosRead(server, buf, 4, &got), ERROR_PIPE_NOT_CONNECTED);
    HFILE client = 0;
    // The open runs beside the polling loop, so that the server can accept while the client is
    // still opening. The handle is used after the join.
    std::thread opening([&] { EXPECT_EQ(OpenClient(&client), NO_ERROR); });
    APIRET rc;
    while ((rc = DosConnectNPipe(server)) == ERROR_PIPE_NOT_CONNECTED) DosSleep(1);
    EXPECT_EQ(rc, NO_ERROR);
    opening.join();
    // Connected but empty has its own code, distinct from the "not connected" seen before the
    // client came.
    EXPECT_EQ(DosRead(server, buf, 4, &got), ERROR_NO_DATA);
    AVAILDATA avail;
    ULONG state;
    ULONG n;
    DosWrite(client, "ping", 4, &n);
    // The peek sees the message without taking it.
    do {
        ASSERT_EQ(DosPeekNPipe(server, buf, 4, &got, &avail, &state), NO_ERROR);
    } while (got == 0);
    EXPECT_EQ(avail.cbmessage, 4);
    EXPECT_EQ(state, ULONG(NP_STATE_CONNECTED));
    EXPECT_EQ(DosRead(server, buf, 4, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), "ping");
    DosClose(client);
    DosClose(server);
}

TEST_F(NamedPipes, ClientDisconnectWakesItsBlockedReaderAndKeepsTheHandle) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 1, 0, 0, 0),
              NO_ERROR);
    std::thread accepting([&] { EXPECT_EQ(DosConnectNPipe(server), NO_ERROR); });
    HFILE client;
    ASSERT_EQ(OpenClient(&client), NO_ERROR);
    accepting.join();
    // 99 matches none of the results accepted below, so a value that was not stored would show.
    std::atomic<APIRET> rc{99};
    std::atomic<ULONG> got{99};
    std::thread reading([&] {
        char buf[16];
        ULONG n = 0;
        rc = DosRead(client, buf, sizeof buf, &n);
        got = n;
    });
    // Most often the read blocks first; either way it ends without data.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The client hangs up its own end. A reader already blocked has to be woken by this, or the
    // join would not return.
    EXPECT_EQ(DosDisConnectNPipe(client), NO_ERROR);
    reading.join();
    // A read that was already waiting ends with NO_ERROR and no bytes; one that starts after the
    // disconnect gets ERROR_BROKEN_PIPE.
    EXPECT_TRUE(rc.load() == NO_ERROR || rc.load() == ERROR_BROKEN_PIPE) << rc.load();
    EXPECT_EQ(got.load(), 0u) << "the read ends as at the other end's close";
    char buf[4];
    ULONG n = 0;
    EXPECT_EQ(DosRead(client, buf, sizeof buf, &n), ERROR_BROKEN_PIPE);
    EXPECT_EQ(DosWrite(client, "x", 1, &n), ERROR_BROKEN_PIPE);
    EXPECT_EQ(DosClose(client), NO_ERROR) << "the handle stayed until now";
    DosClose(server);
}

TEST_F(NamedPipes, InstancesAreCountedAndReusedAfterDisconnect) {
    HPIPE a, b, c;
    const ULONG twoInstances = NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 2;
    ASSERT_EQ(DosCreateNPipe(kPipe, &a, NP_ACCESS_DUPLEX, twoInstances, 0, 0, 0), NO_ERROR);
    ASSERT_EQ(DosCreateNPipe(kPipe, &b, NP_ACCESS_DUPLEX, twoInstances, 0, 0, 0), NO_ERROR);
    // Two instances exist and the limit given at creation is 2, so the third is refused.
    EXPECT_EQ(DosCreateNPipe(kPipe, &c, NP_ACCESS_DUPLEX, twoInstances, 0, 0, 0), ERROR_PIPE_BUSY);
    // Serves two clients on one instance: it takes "one" from the first and disconnects it, then
    // connects again and sends the second client's message back.
    std::thread serving([&] {
        ASSERT_EQ(DosConnectNPipe(a), NO_ERROR);
        char buf[16];
        ULONG got;
        DosRead(a, buf, sizeof buf, &got);
        DosDisConnectNPipe(a);
        ASSERT_EQ(DosConnectNPipe(a), NO_ERROR);
        DosRead(a, buf, sizeof buf, &got);
        ULONG n;
        DosWrite(a, buf, got, &n);
    });
    HFILE first, second;
    ULONG n, got;
    ASSERT_EQ(OpenClient(&first), NO_ERROR);
    DosWrite(first, "one", 3, &n);
    char buf[16];
    EXPECT_EQ(DosRead(first, buf, sizeof buf, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);  // disconnected by the server
    EXPECT_EQ(DosWrite(first, "x", 1, &n), ERROR_BROKEN_PIPE);
    ASSERT_EQ(OpenClient(&second), NO_ERROR);
    // Writes and reads in one call. The second instance is not connected in this test, so the echo
    // shows that the first one accepted a new client after its disconnect.
    ASSERT_EQ(DosTransactNPipe(second, (PVOID) "echo", 4, buf, sizeof buf, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), "echo");
    serving.join();
    DosClose(first);
    DosClose(second);
    DosClose(a);
    DosClose(b);
}

TEST_F(NamedPipes, MissingPipeAndBadNames) {
    HFILE h;
    EXPECT_EQ(OpenClient(&h, "\\PIPE\\NOBODY\\HERE"), ERROR_PATH_NOT_FOUND);
    HPIPE p;
    EXPECT_EQ(DosCreateNPipe("\\NOTAPIPE", &p, NP_ACCESS_DUPLEX, kMessagePipe, 0, 0, 0), ERROR_INVALID_NAME);
    // Reading messages needs a message pipe, and NP_TYPE_MESSAGE is absent here.
    EXPECT_EQ(DosCreateNPipe(kPipe, &p, NP_ACCESS_DUPLEX, NP_READMODE_MESSAGE | 1, 0, 0, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosConnectNPipe(0x7777), ERROR_INVALID_HANDLE);
}

TEST_F(NamedPipes, CallNPipeTransactsOnce) {
    HPIPE server;
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, kMessagePipe, 0, 0, 0), NO_ERROR);
    std::thread serving([&] {
        DosConnectNPipe(server);
        char buf[32];
        ULONG got, n;
        DosRead(server, buf, sizeof buf, &got);
        std::string reply = "re:" + std::string(buf, got);
        // The "re:" in front shows that the answer was built from the request and is not the
        // request coming back.
        DosWrite(server, reply.data(), ULONG(reply.size()), &n);
    });
    char out[32];
    ULONG got = 0;
    // One call opens the pipe, sends the request, takes the reply and closes again, so there is no
    // client handle to close here.
    ASSERT_EQ(DosCallNPipe(kPipe, (PVOID) "hi", 2, out, sizeof out, &got, 5000), NO_ERROR);
    EXPECT_EQ(std::string(out, got), "re:hi");
    serving.join();
    DosClose(server);
}

// A client of another user is refused twice over: DosOpen will not use a
// runtime folder of another user, and a raw connect to the socket (its
// file-system id kept root so that it gets through the folder) is refused
// by the server's peer check.
TEST_F(NamedPipes, ClientOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    HPIPE server;
    // No-wait mode lets the parent offer connects and look after the child in the same loop.
    ASSERT_EQ(DosCreateNPipe(kPipe, &server, NP_ACCESS_DUPLEX, kMessagePipe | NP_NOWAIT, 0, 0, 0), NO_ERROR);
    // The socket is named after the part behind \PIPE\, with the backslash written as %5C, its
    // ASCII code in hex.
    const std::string socketPath = dir_ + "/pipes/TEST%5CIPC";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The saved user id stays 0, which is what permits the setfsuid call after it. The order
        // matters too: changing the effective id also changes the file-system id.
        if (setresuid(65534, 65534, 0) != 0) _exit(100);
        setfsuid(0);
        HFILE h;
        // The exit code adds up what went wrong: 5, for example, means that DosOpen was not
        // refused and that the server did not answer 'N'.
        int failures = OpenClient(&h) == ERROR_ACCESS_DENIED ? 0 : 1;
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = socketPath;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(failures + 2);
        char answer = 0;
        if (recv(fd, &answer, 1, 0) != 1 || answer != 'N') failures += 4;
        _exit(failures);
    }
    int status = 0;
    // The child waits for the server's answer, so the parent has to keep calling DosConnectNPipe;
    // a blocking waitpid would leave both waiting.
    while (waitpid(child, &status, WNOHANG) == 0) {
        DosConnectNPipe(server);
        DosSleep(1);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: DosOpen not refused, 2: no connect, 4: not refused by the server";
    ULONG state;
    AVAILDATA avail;
    ULONG got;
    DosPeekNPipe(server, nullptr, 0, &got, &avail, &state);
    // The refused client must not have used up the instance: it still listens.
    EXPECT_EQ(state, ULONG(NP_STATE_LISTENING));
    DosClose(server);
}

}  // namespace
