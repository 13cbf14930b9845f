// A scripted daemon on a real pipe: what the monitor asks for, what it
// shows, and what it does with messages that do not fit.
#include "tests/ftpmon/support/ConnViewKit.h"
#include "tests/ftpmon/support/FakeDaemon.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>

namespace {

using namespace cvtest;

constexpr USHORT kHost = 1, kConn = 5;
constexpr ULONG kF = 0x10, kG = 0x20, kConnection = 0x30;
const std::string kUrl = "ftp://test:****@127.0.0.1:2121/";

struct FakeDaemonFixture : ::testing::Test {
    PrivateRuntime runtime;
    os2::pmtest::PmThread pm;
    ConnViewModule cv;
    MonitorBlocks blocks{runtime.dir};
    std::unique_ptr<FakeDaemon> daemon;
    ConnWindowHandle* h = nullptr;
    size_t requestsSeen = 2;

    void SetUp() override {
        ASSERT_TRUE(cv.Load());
        pm.Run([&] { cv.SetFTPGlobalVars(blocks); });
        daemon = std::make_unique<FakeDaemon>();
        h = pm.Run([&] { return cv.FTPConnections(); });
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(daemon->WaitForMonitor());
        ASSERT_EQ(daemon->WaitForRequests(2).size(), 2u);
    }
    void TearDown() override {
        if (h && h->frame) {
            WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
            EXPECT_EQ(DosWaitEventSem(h->closedEvent, 20000), NO_ERROR);
        }
        daemon.reset();
    }
    // The property requests that a new object brings, in their order.
    std::vector<ULONG> PropertiesAsked(size_t count) {
        auto all = daemon->WaitForRequests(requestsSeen + count);
        std::vector<ULONG> asked;
        for (size_t i = requestsSeen; i < all.size(); ++i) asked.push_back(all[i].argument);
        requestsSeen = all.size();
        return asked;
    }
    void AnnounceHost(ULONG id, const std::string& name, const std::string& url = kUrl) {
        daemon->Send(NewObject(kHost, id));
        daemon->Send(PropText(kHost, id, 1, url));
        daemon->Send(PropInt(kHost, id, 5, 1));
        daemon->Send(PropText(kHost, id, 3, name));
    }
    bool Tree(const std::string& expected) {
        std::string last;
        bool ok = WaitForTree(pm, h->frame, expected, &last);
        EXPECT_TRUE(ok) << "tree:\n" << last << "expected:\n" << expected;
        return ok;
    }
};

TEST_F(FakeDaemonFixture, EnumeratedObjectsAskForTheirPropertiesAndFillTheTree) {
    daemon->Send(skiffd::EncodeReqStart(0));
    daemon->Send(ColItem(kHost, 0, kF));
    daemon->Send(skiffd::EncodeReqEnd(0));
    EXPECT_EQ(PropertiesAsked(6), (std::vector<ULONG>{4, 1, 5, 7, 6, 3}));
    daemon->Send(ColItem(kConn, 0, kConnection));
    EXPECT_EQ(PropertiesAsked(9), (std::vector<ULONG>{4, 7, 8, 9, 12, 11, 10, 13, 14}));
    for (const auto& r : daemon->WaitForRequests(requestsSeen)) EXPECT_LE(r.type, 1u);

    daemon->Send(PropObject(kHost, kF, 4, 0, 0));
    daemon->Send(PropText(kHost, kF, 1, kUrl));
    daemon->Send(PropInt(kHost, kF, 5, 1));
    daemon->Send(PropInt(kHost, kF, 7, 2));
    daemon->Send(PropInt(kHost, kF, 6, 3));
    daemon->Send(PropText(kHost, kF, 3, "F:"));
    daemon->Send(PropObject(kConn, kConnection, 4, kHost, kF));
    daemon->Send(PropInt(kConn, kConnection, 7, 0));
    Tree("F:  -  ftp://127.0.0.1:2121/\n  Idle\n");

    // A file transfer: the record's text and the window title follow it.
    daemon->Send(PropText(kConn, kConnection, 10, "/pub/big.iso"));
    daemon->Send(PropInt(kConn, kConnection, 12, 0));
    daemon->Send(PropInt(kConn, kConnection, 11, 65536));
    daemon->Send(PropInt(kConn, kConnection, 13, 65536));
    daemon->Send(PropInt(kConn, kConnection, 14, 3000));
    daemon->Send(PropInt(kConn, kConnection, 7, 2));
    Tree("F:  -  ftp://127.0.0.1:2121/\n  Open file /pub/big.iso [65536 bytes, 21.3k cps]\n");
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] {
        return os2::pmtest::WindowText(WinWindowFromID(h->frame, FID_TITLEBAR)) ==
               "Transferring big.iso - 65536 bytes, 21.3k cps";
    }));
    daemon->Send(PropText(kConn, kConnection, 10, ""));
    daemon->Send(PropInt(kConn, kConnection, 7, 0));
    Tree("F:  -  ftp://127.0.0.1:2121/\n  Idle\n");
    EXPECT_TRUE(os2::pmtest::WaitUntil(
        [&] { return os2::pmtest::WindowText(WinWindowFromID(h->frame, FID_TITLEBAR)) == "FTP Connections"; }));

    // The end of the host takes its record; its connection goes to the top.
    daemon->Send(DoneObject(kHost, kF));
    Tree("Idle\n");
    daemon->Send(DoneObject(kConn, kConnection));
    Tree("");
}

TEST_F(FakeDaemonFixture, MessagesThatDoNotFitAreIgnoredAndReadingGoesOn) {
    AnnounceHost(kF, "F:");
    Tree("F:  -  ftp://127.0.0.1:2121/\n");
    const std::string name = PropText(kHost, kF, 3, "X:");
    std::string oversized = name + std::string(5000, 'z');
    const std::string broken[] = {
        std::string(1, '\x03'),                          // a lone byte
        name.substr(0, 13),                              // shorter than a header
        name.substr(0, name.size() - 1),                 // a text one byte short
        name + "!",                                      // a text one byte long
        PropInt(kHost, kF, 6, 1).substr(0, 17),          // an integer one byte short
        PropInt(kHost, kF, 3, 42),                       // the name as an integer
        PropText(kHost, kF, 5, "0"),                     // the host type as a text
        PropObject(kHost, kF, 3, kHost, kF),             // the name as an object
        NewObject(kHost, 0x55).substr(0, 7),             // a creation one byte short
        NewObject(kHost, 0x56) + "x",                    // one byte long
        ColItem(kHost, 0, 0x57).substr(0, 23),
        PropInt(kConn, kF, 7, 2),                        // a connection's property for a host
        skiffd::EncodeReqDone(0),
        std::string("\x02\x00\x01\x00\x00\x00\x10\x00", 8),  // unknown kinds
        std::string("\x07\x00\x01\x00\x00\x00\x10\x00", 8),
        std::string("\x63\x00\x01\x00\x00\x00\x10\x00", 8),
        oversized,                                       // longer than any message: skipped whole
        DoneObject(kConn, kF),                           // the end of an object of another type
        NewObject(7, 0x58),                              // an object type the monitor does not show
        NewObject(kHost, 0),                             // no object
    };
    for (const std::string& m : broken) daemon->Send(m);
    std::string colItemOfOtherType = ColItem(kHost, 1, 0x59);
    colItemOfOtherType[18] = 5;  // the item claims type 5 in registry 1
    daemon->Send(colItemOfOtherType);
    daemon->Send(PropText(kHost, kF, 1, "ftp://127.0.0.1:2121/pub"));
    Tree("F:  -  ftp://127.0.0.1:2121/pub\n");
    // The tree can show before the last property requests have come in.
    EXPECT_EQ(daemon->WaitForRequests(2 + 6).size(), size_t(2 + 6)) << "no mirror for the broken creations";
}

TEST_F(FakeDaemonFixture, APropertyBeforeItsObjectAndASecondCreationChangeNothing) {
    daemon->Send(PropText(kHost, kG, 3, "G:"));
    daemon->Send(PropText(kHost, kG, 1, kUrl));
    AnnounceHost(kF, "F:");
    Tree("F:  -  ftp://127.0.0.1:2121/\n");
    // Listed and announced: one mirror, one record, and its end removes it.
    daemon->Send(ColItem(kHost, 0, kF));
    daemon->Send(NewObject(kHost, kF));
    AnnounceHost(kG, "G:");
    Tree("F:  -  ftp://127.0.0.1:2121/\nG:  -  ftp://127.0.0.1:2121/\n");
    // The tree can show before the last property requests have come in.
    EXPECT_EQ(daemon->WaitForRequests(2 + 6 + 6).size(), size_t(2 + 6 + 6)) << "no requests for the second creation";
    daemon->Send(DoneObject(kHost, kF));
    Tree("G:  -  ftp://127.0.0.1:2121/\n");
    EXPECT_EQ(daemon->WaitForRequests(0).size(), size_t(2 + 6 + 6)) << "none after it either";
}

TEST_F(FakeDaemonFixture, TextsOf1024BytesWithoutTheirEndAreCutToTheirFields) {
    AnnounceHost(kF, std::string(1024, 'n'));
    Tree(std::string(254, 'n') + "  -  ftp://127.0.0.1:2121/\n");
    daemon->Send(NewObject(kConn, kConnection));
    daemon->Send(PropObject(kConn, kConnection, 4, kHost, kF));
    daemon->Send(PropInt(kConn, kConnection, 8, 0xEE06));  // no box for this one
    daemon->Send(PropText(kConn, kConnection, 9, std::string(1024, 'r')));
    daemon->Send(PropText(kConn, kConnection, 10, std::string(1024, 'p')));
    daemon->Send(PropInt(kConn, kConnection, 7, 3));
    std::string connection = "Opening file " + std::string(254, 'p') +
                             " | Error: Server doesn't support binary mode. | Message received: " + std::string(999, 'r');
    connection.resize(1023 + 2 * 2);  // the text stops at 1023 characters; each line break reads " | "
    Tree(std::string(254, 'n') + "  -  ftp://127.0.0.1:2121/\n  " + connection + "\n");
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 0);
}

TEST_F(FakeDaemonFixture, AMetaDriveShowsItsDriveAloneWithItsSubHostsBelow) {
    daemon->Send(NewObject(kHost, kF));
    daemon->Send(PropInt(kHost, kF, 5, 0));
    daemon->Send(PropText(kHost, kF, 3, "M:"));
    Tree("") ;  // a META drive waits for its URL
    daemon->Send(PropText(kHost, kF, 1, "Meta drive"));
    Tree("M:\n");
    daemon->Send(NewObject(kHost, kG));
    daemon->Send(PropObject(kHost, kG, 4, kHost, kF));
    daemon->Send(PropText(kHost, kG, 1, "ftp://anonymous@127.0.0.1:2122/pub"));
    daemon->Send(PropInt(kHost, kG, 5, 1));
    daemon->Send(PropText(kHost, kG, 3, "127.0.0.1"));
    Tree("M:\n  127.0.0.1  -  ftp://127.0.0.1:2122/pub\n");
    auto icons = pm.Run([&] { return TreeIcons(h->frame); });
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_NE(icons[0], 0u);
    EXPECT_NE(icons[1], 0u);
    EXPECT_NE(icons[0], icons[1]) << "the META drive has its own icon";
}

TEST_F(FakeDaemonFixture, AnErrorBoxComesOncePerErrorOfAHostWhileThePipeIsReadOn) {
    AnnounceHost(kF, "F:");
    daemon->Send(NewObject(kConn, kConnection));
    daemon->Send(PropObject(kConn, kConnection, 4, kHost, kF));
    daemon->Send(PropInt(kConn, kConnection, 7, 5));
    daemon->Send(PropInt(kConn, kConnection, 8, 0xEE03));
    daemon->Send(PropText(kConn, kConnection, 9, "530 Login incorrect."));
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return ActiveTitle() == "FTP Connection Error"; }));
    EXPECT_EQ(h->lastError, 0xEE03);
    // While the box is up, the reader goes on and the tree follows.
    for (LONG i = 1; i <= 2000; ++i) daemon->Send(PropInt(kConn, kConnection, 13, i));
    daemon->Send(PropInt(kConn, kConnection, 7, 4));
    Tree("F:  -  ftp://127.0.0.1:2121/\n  Connecting... | Error: Login failed. Check user name and password. | "
         "Message received: 530 Login incorrect.\n");
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 1) << "one box for one error";
    ASSERT_TRUE(AnswerBox("FTP Connection Error", false));
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return FramesTitled("FTP Connection Error") == 0; }));
    EXPECT_NE(h->frame, 0u) << "OK keeps the window";
    daemon->Send(PropInt(kConn, kConnection, 7, 5));
    ASSERT_TRUE(WaitForTreePart(pm, h->frame, "Logging in..."));
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 0) << "the same error brings no box again";

    // The daemon tries again: the error goes, comes back, and a second
    // connection of the host meets it too. The host's error has had its box.
    constexpr ULONG kSecond = 0x31;
    daemon->Send(PropInt(kConn, kConnection, 8, 0));
    daemon->Send(PropInt(kConn, kConnection, 8, 0xEE03));
    daemon->Send(NewObject(kConn, kSecond));
    daemon->Send(PropObject(kConn, kSecond, 4, kHost, kF));
    daemon->Send(PropInt(kConn, kSecond, 8, 0xEE03));
    daemon->Send(PropInt(kConn, kSecond, 7, 5));
    ASSERT_TRUE(WaitForTreePart(pm, h->frame, "  Logging in... | Error: Login failed. Check user name and password.\n"));
    EXPECT_EQ(FramesTitled("FTP Connection Error"), 0);

    // Once a connection of the host works, the error is news again; Cancel
    // ends the window.
    daemon->Send(PropInt(kConn, kSecond, 8, 0));
    daemon->Send(PropInt(kConn, kSecond, 7, 0));
    daemon->Send(PropInt(kConn, kConnection, 8, 0xEE02));  // another error: a box of its own
    ASSERT_TRUE(AnswerBox("FTP Connection Error", false));
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return FramesTitled("FTP Connection Error") == 0; }));
    daemon->Send(PropInt(kConn, kSecond, 8, 0xEE03));
    ASSERT_TRUE(AnswerBox("FTP Connection Error", true));
    ASSERT_EQ(DosWaitEventSem(h->closedEvent, 20000), NO_ERROR);
    EXPECT_EQ(h->frame, 0u);
    EXPECT_EQ(h->lastError, 0xEE03);
}

TEST_F(FakeDaemonFixture, ClosingWhileTheReaderWaitsForTheDaemonEndsAtOnce) {
    AnnounceHost(kF, "F:");
    Tree("F:  -  ftp://127.0.0.1:2121/\n");
    auto start = std::chrono::steady_clock::now();
    WinPostMsg(h->frame, WM_CLOSE, MPVOID, MPVOID);
    ASSERT_EQ(DosWaitEventSem(h->closedEvent, 20000), NO_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The daemon sees its monitor go.
    EXPECT_EQ(FramesTitled("FTP Connections"), 0);
}

}  // namespace
