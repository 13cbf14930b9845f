// The file requests against a server that fails them: transfers that break
// off in the middle of a read, and uploads the server does not store. The
// kernel must see an error, never a short file or a saved one.
#include "ftpfs/file/FileRequests.h"
#include "tests/ftpfs/file/FileTestHost.h"
#include "tests/ftpfs/support/ScriptedFtpServer.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

using namespace skiffd;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;

namespace {

// The file name of a command "RETR /dir/name".
std::string NameArgument(const std::string& line) {
    size_t space = line.find(' ');
    std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    size_t slash = argument.rfind('/');
    return slash == std::string::npos ? argument : argument.substr(slash + 1);
}

// How the scripted server fails.
enum class ReadFault { None, Abort426, DropControl, CompleteThen451, Stall };
enum class StoreFault { None, FailAfterData, RefuseAtOpen };

// A small server with the files of `files`, listed in ls form, that fails
// the way the test says. What arrives by STOR is kept in `stored`.
struct FaultyServer {
    std::map<std::string, std::string> files;
    // Set by the test between requests, read by the server's sessions.
    std::atomic<ReadFault> readFault{ReadFault::None};
    std::atomic<size_t> breakAfter{0};  // bytes sent before a read fault
    std::atomic<StoreFault> storeFault{StoreFault::None};
    std::atomic<bool> refuseAppend{false};
    std::atomic<bool> breakListing{false};  // the listing stops after its first line
    std::atomic<int> stallMs{-1};  // how long the last stalled transfer waited for the client to close it
    std::mutex mutex;
    std::map<std::string, std::string> stored;

    std::string Listing() {
        std::string text;
        for (auto& [name, content] : files)
            text += "-rw-r--r-- 1 u g " + std::to_string(content.size()) + " Jan 01 12:00 " + name + "\r\n";
        return text;
    }
    void Retrieve(ScriptedSession& s, const std::string& name, long rest) {
        auto it = files.find(name);
        if (it == files.end()) {
            s.Send("550 no such file\r\n");
            return;
        }
        std::string content = it->second.substr(size_t(std::min<long>(rest, long(it->second.size()))));
        s.Send("150 here it comes\r\n");
        s.AcceptData();
        switch (readFault.load()) {
        case ReadFault::None:
            s.SendData(content);
            s.CloseData();
            s.Send("226 done\r\n");
            break;
        case ReadFault::Abort426:
            s.SendData(content.substr(0, breakAfter));
            s.CloseData();
            s.Send("426 connection closed; transfer aborted\r\n");
            break;
        case ReadFault::DropControl:
            s.SendData(content.substr(0, breakAfter));
            s.CloseData();
            s.CloseControl();
            break;
        case ReadFault::CompleteThen451:
            s.SendData(content);
            s.CloseData();
            s.Send("451 local error in processing\r\n");
            break;
        case ReadFault::Stall: {
            // Sends a part, then nothing until the client closes the data
            // connection (or 20 s pass).
            s.SendData(content.substr(0, breakAfter));
            const auto start = std::chrono::steady_clock::now();
            s.ReceiveData(20000);
            stallMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
            s.CloseData();
            s.Send("426 transfer aborted\r\n");
            break;
        }
        }
    }
    void Store(ScriptedSession& s, const std::string& name) {
        if (storeFault == StoreFault::RefuseAtOpen) {
            s.Send("552 quota exceeded\r\n");
            return;
        }
        s.Send("150 send it\r\n");
        s.AcceptData();
        std::string data = s.ReceiveData();
        s.CloseData();
        if (storeFault == StoreFault::FailAfterData) {
            s.Send("451 disk full, file not stored\r\n");
            return;
        }
        std::lock_guard lock(mutex);
        stored[name] = data;
        s.Send("226 stored\r\n");
    }
    void Serve(ScriptedSession& s) {
        s.Login();
        long rest = 0;
        for (;;) {
            std::string line = s.ReadLine();
            if (line.empty()) return;
            if (line.rfind("TYPE", 0) == 0) s.Send("200 type set\r\n");
            else if (line == "PASV") s.ReplyPassive();
            else if (line.rfind("CWD", 0) == 0) s.Send("250 ok\r\n");
            else if (line.rfind("REST", 0) == 0) {
                rest = std::atol(line.c_str() + 5);
                s.Send("350 restarting\r\n");
            } else if (line.rfind("LIST", 0) == 0) {
                s.Send("150 listing\r\n");
                s.AcceptData();
                std::string text = Listing();
                s.SendData(breakListing ? text.substr(0, text.find('\n') + 1) : text);
                s.CloseData();
                s.Send(breakListing ? "426 listing aborted\r\n" : "226 listed\r\n");
            } else if (line.rfind("APPE", 0) == 0 && refuseAppend) {
                s.Send("502 no appends here\r\n");
            } else if (line.rfind("RETR", 0) == 0) {
                Retrieve(s, NameArgument(line), rest);
                rest = 0;
            } else if (line.rfind("STOR", 0) == 0 || line.rfind("APPE", 0) == 0) {
                Store(s, NameArgument(line));
            } else if (line == "QUIT") {
                s.Send("221 bye\r\n");
                return;
            } else {
                s.Send("200 ok\r\n");
            }
        }
    }
};

struct Faults : testing::Test {
    FaultyServer faulty;
    std::unique_ptr<ScriptedFtpServer> server;
    std::unique_ptr<FileTestHost> host;
    std::unique_ptr<FileDrive> drive;
    FileClient client;

    void SetUp() override {
        SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        faulty.files["data"] = PatternBytes(100000);
        server = std::make_unique<ScriptedFtpServer>([this](ScriptedSession& s) { faulty.Serve(s); });
        host = std::make_unique<FileTestHost>(server->Port(), "user", "secret");
        drive = std::make_unique<FileDrive>(*host, "/");
    }
    void TearDown() override {
        drive.reset();
        host.reset();
        server.reset();
    }
};

TEST_F(Faults, ATransferThatBreaksOffIsAnErrorNeverAShortFile) {
    struct Case {
        ReadFault fault;
        size_t breakAfter;
    };
    for (Case c : {Case{ReadFault::Abort426, 30000}, Case{ReadFault::DropControl, 30000},
                   Case{ReadFault::Abort426, 0}, Case{ReadFault::CompleteThen451, 0}}) {
        SCOPED_TRACE(int(c.fault));
        faulty.readFault = c.fault;
        faulty.breakAfter = c.breakAfter;
        FileHandle h;
        ASSERT_EQ(client.Open("X:\\data", kReadOnly, kOpenExisting, h), 0);
        std::string got;
        EXPECT_EQ(client.ReadAll(h, got, 65535), 5);
        EXPECT_LT(got.size(), faulty.files["data"].size());
        EXPECT_EQ(got, faulty.files["data"].substr(0, got.size()));  // what came is right
        EXPECT_EQ(client.Close(h), 0);
    }
    // Seeking to the end must learn the true end: a broken transfer is no end.
    faulty.readFault = ReadFault::Abort426;
    faulty.breakAfter = 30000;
    FileHandle seeker;
    ASSERT_EQ(client.Open("X:\\data", kReadOnly, kOpenExisting, seeker), 0);
    EXPECT_EQ(client.Seek(seeker, 0, 2), 5);
    EXPECT_EQ(client.Close(seeker), 0);
    // The same file read whole when the server behaves.
    faulty.readFault = ReadFault::None;
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\data", kReadOnly, kOpenExisting, h), 0);
    std::string got;
    EXPECT_EQ(client.ReadAll(h, got), 0);
    EXPECT_EQ(got, faulty.files["data"]);
    EXPECT_EQ(client.Close(h), 0);
}

// The same far into a long file, where a receiving thread reads ahead:
// the read that reaches the break fails, every byte before it is right.
TEST_F(Faults, ABreakWhileReceivingAheadIsAnErrorAtItsPlace) {
    faulty.files["long"] = PatternBytes(3000000, 5);
    const std::string& content = faulty.files["long"];
    for (ReadFault fault : {ReadFault::Abort426, ReadFault::DropControl, ReadFault::CompleteThen451}) {
        SCOPED_TRACE(int(fault));
        faulty.readFault = fault;
        faulty.breakAfter = 2000000;
        FileHandle h;
        ASSERT_EQ(client.Open("X:\\long", kReadOnly, kOpenExisting, h), 0);
        std::string got;
        EXPECT_EQ(client.ReadAll(h, got, 65535), 5);
        if (fault != ReadFault::CompleteThen451) {
            EXPECT_LE(got.size(), size_t(2000000));
        }
        EXPECT_LT(got.size(), content.size());
        EXPECT_GT(got.size(), size_t(1000000)) << "the reads before the break were served";
        EXPECT_EQ(Digest(got), Digest(content.substr(0, got.size())));
        EXPECT_EQ(client.Close(h), 0);
    }
    faulty.readFault = ReadFault::None;
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\long", kReadOnly, kOpenExisting, h), 0);
    std::string got;
    EXPECT_EQ(client.ReadAll(h, got), 0);
    EXPECT_EQ(Digest(got), Digest(content));
    EXPECT_EQ(client.Close(h), 0);
}

// A reader that closes while the server has stopped sending: the close
// cuts the receiving thread's wait short instead of waiting for the
// connection's time-out, and the next open reads the file whole.
TEST_F(Faults, ClosingWhileTheServerStallsEndsTheReceivingAtOnce) {
    faulty.files["long"] = PatternBytes(3000000, 6);
    faulty.readFault = ReadFault::Stall;
    faulty.breakAfter = 1000000;
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\long", kReadOnly, kOpenExisting, h), 0);
    std::string piece;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(client.Read(h, 65535, piece), 0);
        EXPECT_EQ(piece, faulty.files["long"].substr(size_t(i) * 65535, 65535));
    }
    EXPECT_EQ(client.Close(h), 0);
    // The server's wait ended by our close (it would give up after 20 s).
    for (int i = 0; i < 200 && faulty.stallMs.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(faulty.stallMs.load(), 0);
    EXPECT_LT(faulty.stallMs.load(), 10000);
    faulty.readFault = ReadFault::None;
    ASSERT_EQ(client.Open("X:\\long", kReadOnly, kOpenExisting, h), 0);
    std::string got;
    EXPECT_EQ(client.ReadAll(h, got), 0);
    EXPECT_EQ(Digest(got), Digest(faulty.files["long"]));
    EXPECT_EQ(client.Close(h), 0);
}

TEST_F(Faults, AWriteBackTheServerDoesNotStoreFailsTheClose) {
    for (StoreFault fault : {StoreFault::FailAfterData, StoreFault::RefuseAtOpen}) {
        SCOPED_TRACE(int(fault));
        faulty.storeFault = fault;
        FileHandle h;
        // Written into the middle: the pages are sent at the close.
        ASSERT_EQ(client.Open("X:\\data", kReadWrite, kOpenExisting, h), 0);
        ASSERT_EQ(client.Seek(h, 50, 0), 0);
        ASSERT_EQ(client.Write(h, "changed"), 0);
        EXPECT_EQ(client.Close(h), 29);
        // A new file streamed to the server as it is written.
        uint16_t rc = client.Open("X:\\new", kWriteOnly, kCreateNew, h);
        ASSERT_EQ(rc, 0);
        uint16_t written = 0;
        rc = client.Write(h, "streamed bytes", &written);
        if (rc == 0) {
            EXPECT_EQ(written, 14);
        } else {
            EXPECT_EQ(rc, 29);
        }
        EXPECT_EQ(client.Close(h), 29);
    }
    std::lock_guard lock(faulty.mutex);
    EXPECT_TRUE(faulty.stored.empty());
}

TEST_F(Faults, ACommitTheServerDoesNotStoreFails) {
    faulty.storeFault = StoreFault::FailAfterData;
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\data", kReadWrite, kOpenExisting, h), 0);
    ASSERT_EQ(client.Write(h, "x"), 0);
    EXPECT_EQ(client.Commit(h), 29);
    EXPECT_EQ(client.Close(h), 29);
}

TEST_F(Faults, AServerThatRefusesAppendsGetsTheWholeFile) {
    faulty.refuseAppend = true;
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\data", kReadWrite, kOpenExisting, h), 0);
    ASSERT_EQ(client.Seek(h, 0, 2), 0);
    ASSERT_EQ(client.Write(h, "tail"), 0);
    EXPECT_EQ(client.Close(h), 0);
    std::lock_guard lock(faulty.mutex);
    EXPECT_EQ(faulty.stored["data"], faulty.files["data"] + "tail");
}

TEST_F(Faults, ACreateAfterABrokenListingReplacesNothing) {
    faulty.files["zlast"] = "the listing breaks off before this file";
    faulty.breakListing = true;
    FileHandle h;
    // The listing could not tell whether the file is there: an I/O error.
    EXPECT_EQ(client.Open("X:\\zlast", kWriteOnly, kCreateNew | kOpenExisting, h), 21);
    std::lock_guard lock(faulty.mutex);
    EXPECT_TRUE(faulty.stored.empty());
}

TEST_F(Faults, AnEmptyNewFileIsStoredAtTheClose) {
    FileHandle h;
    ASSERT_EQ(client.Open("X:\\empty", kWriteOnly, kCreateNew, h), 0);
    EXPECT_EQ(client.Close(h), 0);
    std::lock_guard lock(faulty.mutex);
    ASSERT_TRUE(faulty.stored.count("empty"));
    EXPECT_EQ(faulty.stored["empty"], "");
}

}  // namespace
