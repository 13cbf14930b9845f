// FtpFile on its own over a real server: the memory bound of a long
// sequential read, and the page edges of writes.
#include "ftpfs/file/FtpFile.h"

#include "tests/ftpfs/file/FileTestHost.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

using namespace skiffd;
using ftptest::FtpTestServer;
using ftptest::ServerKind;

namespace {

struct FtpFileOnServer : testing::Test {
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<FileTestHost> host;
    std::string base;

    void SetUp() override {
        SetTraceLevel(0);
        server = FtpTestServer::Start(ServerKind::PyFtpd);
        if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
        host = std::make_unique<FileTestHost>(server->Port(), server->User(), server->Password());
        base = server->RemotePath("x");
        base.pop_back();
    }
    void TearDown() override { host.reset(); }
    ItemPtr<FtpFile> Open(const std::string& name, int32_t access, int64_t size, bool known, bool replace) {
        return MakeItem<FtpFile>(*host, base + name, access, 1, size, known, replace);
    }
    // Reads the file from its position to its end in pieces of 65535
    // bytes; `most` is the most page memory it held meanwhile.
    static std::string ReadToEnd(FtpFile& file, int64_t& most) {
        std::string back, piece(65535, '\0');
        most = 0;
        for (;;) {
            int n = file.Read(piece.data(), int(piece.size()));
            EXPECT_GE(n, 0);
            if (n <= 0) return back;
            back.append(piece.data(), size_t(n));
            most = std::max(most, file.BytesHeld());
        }
    }
};

TEST_F(FtpFileOnServer, ReadingALargeFileKeepsAboutOneAndAHalfMegabytes) {
    const std::string content = PatternBytes(3000000);
    server->WriteFile("large", content);
    ItemPtr<FtpFile> file = Open("large", 0, int64_t(content.size()), false, false);
    ASSERT_TRUE(file->HasConnection());
    int64_t most = 0;
    EXPECT_EQ(Digest(ReadToEnd(*file, most)), Digest(content));
    EXPECT_TRUE(file->SizeKnown());
    EXPECT_LE(most, FtpFile::kReleaseSpan + 65535 + 2 * FilePage::kSize);
    EXPECT_GT(most, FtpFile::kKeepBehind);  // pages behind are kept up to the span
}

// Read through a handle open for writing, the pages behind are let go all
// the same (only changed pages stay), and a write-back still stores every
// byte: what it needs of the server's bytes it reads anew.
TEST_F(FtpFileOnServer, ReadingThroughAWritableHandleKeepsTheSameBound) {
    const std::string content = PatternBytes(6000000, 7);
    server->WriteFile("large", content);
    std::string expected = content;
    {
        ItemPtr<FtpFile> file = Open("large", 2, int64_t(content.size()), false, false);
        ASSERT_TRUE(file->HasConnection());
        file->SetPosition(100);
        ASSERT_EQ(file->Write("changed", 7), 7);
        expected.replace(100, 7, "changed");
        file->SetPosition(0);
        int64_t most = 0;
        EXPECT_EQ(Digest(ReadToEnd(*file, most)), Digest(expected));
        EXPECT_LE(most, FtpFile::kReleaseSpan + 65535 + 4 * FilePage::kSize);
        file->SetPosition(5999990);
        ASSERT_EQ(file->Write("tail", 4), 4);
        expected.replace(5999990, 4, "tail");
        EXPECT_EQ(file->WriteBack(), 0);
    }
    EXPECT_EQ(Digest(server->ReadFile("large")), Digest(expected));
}

TEST_F(FtpFileOnServer, WritesAcrossPageEdgesKeepEveryByte) {
    // With the size only a hint the file is read whole before the first
    // write; with the size known the gaps of each page are read as needed.
    for (bool known : {false, true}) {
        SCOPED_TRACE(known);
        const std::string content = PatternBytes(20000, known ? 2 : 3);
        server->WriteFile("edges", content);
        std::string expected = content;
        {
            ItemPtr<FtpFile> file = Open("edges", 2, int64_t(content.size()), known, false);
            struct Piece {
                int64_t at;
                size_t length;
            };
            // Inside a page never read, across a page edge, before and after a
            // written range of the same page, and past the end.
            for (Piece p : {Piece{5000, 6}, Piece{8190, 10}, Piece{4200, 3}, Piece{6000, 4}, Piece{19990, 30}}) {
                const std::string bytes = PatternBytes(p.length, uint32_t(p.at));
                file->SetPosition(p.at);
                ASSERT_EQ(file->Write(bytes.data(), int(bytes.size())), int(bytes.size()));
                if (expected.size() < size_t(p.at) + p.length) expected.resize(size_t(p.at) + p.length);
                expected.replace(size_t(p.at), p.length, bytes);
            }
            std::string middle(100, '\0');
            file->SetPosition(4150);
            ASSERT_EQ(file->Read(middle.data(), 100), 100);
            EXPECT_EQ(middle, expected.substr(4150, 100));
            EXPECT_EQ(file->WriteBack(), 0);
        }
        EXPECT_EQ(Digest(server->ReadFile("edges")), Digest(expected));
    }
}

// A file read on from where it stood gets a receiving thread; its pages
// stay within the same bound, and a read elsewhere (behind, far ahead, or
// after the thread was stopped) still gets the file's own bytes.
TEST_F(FtpFileOnServer, TheReceivingThreadKeepsTheBoundAndFollowsSeeks) {
    const std::string content = PatternBytes(4000000, 11);
    server->WriteFile("large", content);
    ItemPtr<FtpFile> file = Open("large", 0, int64_t(content.size()), false, false);
    ASSERT_TRUE(file->HasConnection());
    std::string piece(65535, '\0');
    auto readAt = [&](int64_t at, int count) {
        file->SetPosition(at);
        int n = file->Read(piece.data(), count);
        EXPECT_EQ(n, count) << "at " << at;
        EXPECT_EQ(piece.substr(0, size_t(std::max(n, 0))), content.substr(size_t(at), size_t(count))) << "at " << at;
    };
    readAt(0, 65535);
    EXPECT_FALSE(file->Receiving()) << "one read gets only what it asked for";
    readAt(65535, 65535);
    EXPECT_TRUE(file->Receiving());
    int64_t most = 0;
    for (int64_t at = 131070; at < 2000000; at += 65535) {
        readAt(at, 65535);
        most = std::max(most, file->BytesHeld());
    }
    EXPECT_LE(most, FtpFile::kReleaseSpan + 65535 + 2 * FilePage::kSize);
    readAt(1990000, 1000);  // a little behind, still in the pages
    readAt(100, 5000);      // far behind: the thread stops, the transfer reopens
    EXPECT_FALSE(file->Receiving());
    readAt(5100, 65535);
    readAt(70635, 65535);  // going on from there starts it again
    EXPECT_TRUE(file->Receiving());
    readAt(3900000, 65535);  // far ahead
    int64_t rest = 0;
    std::string tail = ReadToEnd(*file, rest);
    EXPECT_EQ(Digest(tail), Digest(content.substr(3965535)));
    EXPECT_TRUE(file->SizeKnown());
    EXPECT_EQ(file->Size(), int64_t(content.size()));
}

// A reader that stops early and closes: the thread ends with the file and
// the connection goes back whole (the next file on it reads at once).
TEST_F(FtpFileOnServer, ClosingMidTransferEndsTheThreadAndKeepsTheConnection) {
    const std::string content = PatternBytes(6000000, 12);
    server->WriteFile("large", content);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ItemPtr<FtpFile> file = Open("large", 0, int64_t(content.size()), false, false);
        ASSERT_TRUE(file->HasConnection());
        std::string piece(65535, '\0');
        for (int i = 0; i < 3 + round; ++i) ASSERT_EQ(file->Read(piece.data(), 65535), 65535);
        EXPECT_TRUE(file->Receiving());
        EXPECT_EQ(piece, content.substr(size_t(65535) * size_t(2 + round), 65535));
    }
    ItemPtr<FtpFile> file = Open("large", 0, int64_t(content.size()), false, false);
    int64_t most = 0;
    EXPECT_EQ(Digest(ReadToEnd(*file, most)), Digest(content));
}

// A file open for writing never receives ahead: its pages may change.
TEST_F(FtpFileOnServer, AWritableFileReadsWithoutAReceivingThread) {
    const std::string content = PatternBytes(500000, 13);
    server->WriteFile("rw", content);
    ItemPtr<FtpFile> file = Open("rw", 2, int64_t(content.size()), false, false);
    std::string piece(65535, '\0');
    for (int i = 0; i < 4; ++i) ASSERT_EQ(file->Read(piece.data(), 65535), 65535);
    EXPECT_FALSE(file->Receiving());
}

TEST_F(FtpFileOnServer, AFileOpenedForReadingIsNeverStored) {
    server->WriteFile("ro", "read only");
    {
        ItemPtr<FtpFile> file = Open("ro", 0, 9, false, false);
        char buffer[4];
        ASSERT_EQ(file->Read(buffer, 4), 4);
        EXPECT_EQ(file->WriteBack(), 0);
    }
    EXPECT_EQ(server->ReadFile("ro"), "read only");
}

}  // namespace
