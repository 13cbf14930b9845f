#include "ftpfs/trace/Trace.h"

#include "tests/ftpfs/core/TestDir.h"

#include <gtest/gtest.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <thread>
#include <vector>

using namespace skiffd;

namespace {

// The text after a line's "%05.2f %03x " prefix, or "<bad prefix>".
std::string AfterPrefix(const std::string& l) {
    size_t i = 0;
    while (i < l.size() && std::isdigit((unsigned char)l[i])) ++i;
    if (i < 2 || i + 3 >= l.size() || l[i] != '.' || !std::isdigit((unsigned char)l[i + 1]) ||
        !std::isdigit((unsigned char)l[i + 2]) || l[i + 3] != ' ')
        return "<bad prefix>";
    i += 4;
    size_t hex = i;
    while (i < l.size() && std::isxdigit((unsigned char)l[i])) ++i;
    if (i - hex < 3 || i >= l.size() || l[i] != ' ') return "<bad prefix>";
    return l.substr(i + 1);
}

struct TraceFixture : ::testing::Test {
    TestDir dir;
    void SetUp() override { SetTraceToStdout(false); }
    void TearDown() override { SetTraceLog("", "", 0); }
};
}  // namespace

TEST_F(TraceFixture, LineCarriesSecondsThreadAndText) {
    SetTraceLog(dir.File("log"), "", 0);
    Trace("%08x: hello %s\n", 0x1234u, "world");
    std::string log = TestDir::Read(dir.File("log"));
    EXPECT_EQ(AfterPrefix(log), "00001234: hello world\n") << log;
}

TEST_F(TraceFixture, NothingIsAddedToTheCallersLineBreaks) {
    SetTraceLog(dir.File("log"), "", 0);
    Trace("a");
    Trace("b\n");
    std::string log = TestDir::Read(dir.File("log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NE(log.find(" a"), std::string::npos);
}

TEST_F(TraceFixture, TraceMaskedFollowsTheLevel) {
    SetTraceLog(dir.File("log"), "", 0);
    SetTraceLevel(0x04);
    EXPECT_EQ(TraceMasked(0x08, "hidden\n"), 0);
    EXPECT_GT(TraceMasked(0x0C, "shown\n"), 0);
    SetTraceLevel(0);
    EXPECT_GT(Trace("banner\n"), 0);  // level 0 still writes unconditional lines
    std::string log = TestDir::Read(dir.File("log"));
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    EXPECT_NE(log.find("shown"), std::string::npos);
    EXPECT_NE(log.find("banner"), std::string::npos);
    SetTraceLevel(kDefaultTraceLevel);
}

TEST_F(TraceFixture, LongLinesAreWrittenWhole) {
    SetTraceLog(dir.File("log"), "", 0);
    std::string big(5000, 'x');
    Trace("%s\n", big.c_str());
    EXPECT_NE(TestDir::Read(dir.File("log")).find(big + "\n"), std::string::npos);
}

TEST_F(TraceFixture, RotationMovesTheLogPastTheMaximum) {
    SetTraceLog(dir.File("log"), dir.File("log.old"), 1000);
    std::string text(90, 'r');
    int lines = 0;
    while (!std::filesystem::exists(dir.File("log.old"))) {
        Trace("%s %d\n", text.c_str(), lines++);
        ASSERT_LT(lines, 20);
    }
    // The line that took the log past 1000 bytes is the last of the rotated file.
    std::string old = TestDir::Read(dir.File("log.old"));
    EXPECT_GT(old.size(), 1000u);
    EXPECT_LT(old.size(), 1200u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("log")));
    Trace("fresh\n");
    std::string fresh = TestDir::Read(dir.File("log"));
    EXPECT_NE(fresh.find("fresh"), std::string::npos);
    EXPECT_EQ(fresh.find(text), std::string::npos);
}

TEST_F(TraceFixture, NoRotationWithoutMaximum) {
    SetTraceLog(dir.File("log"), dir.File("log.old"), 0);
    for (int i = 0; i < 50; ++i) Trace("%0100d\n", i);
    EXPECT_FALSE(std::filesystem::exists(dir.File("log.old")));
}

TEST_F(TraceFixture, ConcurrentLinesNeverInterleaveOrLoseTheRotatedLog) {
    SetTraceLog(dir.File("log"), dir.File("log.old"), 4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Trace("thread %d line %03d %s\n", t, i, "----------------------");
        });
    for (auto& t : threads) t.join();
    for (const char* name : {"log", "log.old"}) {
        std::istringstream in(TestDir::Read(dir.File(name)));
        std::string l;
        int count = 0;
        while (std::getline(in, l)) {
            std::string text = AfterPrefix(l);
            EXPECT_EQ(text.size(), 40u) << l;
            EXPECT_EQ(text.rfind("thread ", 0), 0u) << l;
            ++count;
        }
        if (std::string(name) == "log.old") {
            EXPECT_GT(count, 40);  // a whole rotated log, never a stub
        }
    }
}

// A META drive's path names its sub-host's login: whatever trace line
// shows such a path, the password stays out of the log.
TEST_F(TraceFixture, PasswordsOfPathElementsNeverReachTheLog) {
    SetTraceLog(dir.File("log"), "", 0);
    Trace("FS_OPEN: openmode=%x, openflag=%x, attr=%x, pName=%s\n", 2, 1, 0, "X:\\joe=secret@ftp.example\\a.txt");
    Trace("FS_PATHINFO flag=%i, level=%i, Path=%s, cbData=%zu\n", 0, 1, "X:\\joe=p@ssword@host;2121\\d", size_t(22));
    Trace("%08x %02x: Resolving %s\n", 1u, 2u, "/joe=secret@ftp.example/a.txt");
    std::string log = TestDir::Read(dir.File("log"));
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("ssword"), std::string::npos) << log;
    EXPECT_NE(log.find("pName=X:\\joe=****@ftp.example\\a.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Path=X:\\joe=****@host;2121\\d, cbData=22"), std::string::npos) << log;
    // Text that is already masked goes out as it stands.
    TraceVerbatim("061 0x3d (=)    064 0x40 (@)\n");
    EXPECT_NE(TestDir::Read(dir.File("log")).find("061 0x3d (=)    064 0x40 (@)"), std::string::npos);
}

// The log holds paths, commands and (at the byte-dump levels) file bytes:
// another user must not read it, nor its rotated copy.
TEST_F(TraceFixture, LogAndRotationFileAreTheOwnersOnly) {
    mode_t old = umask(022);
    SetTraceLog(dir.File("log"), dir.File("log.old"), 300);
    std::string text(90, 'm');
    for (int i = 0; i < 10 && !std::filesystem::exists(dir.File("log.old")); ++i) Trace("%s\n", text.c_str());
    Trace("after the rotation\n");
    umask(old);
    for (const char* name : {"log", "log.old"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(TraceFixture, UnwritableLogReportsAndGoesOn) {
    SetTraceLog(dir.File("missing/dir/log"), "", 0);
    EXPECT_GT(Trace("still traced\n"), 0);
}

// The daemon's writer thread: lines of many threads come out whole, each
// thread's in its order, none lost, also across rotations.
TEST_F(TraceFixture, WriterThreadPutsOutEveryLineInOrder) {
    SetTraceLog(dir.File("log"), dir.File("log.old"), 500000);  // one rotation on the way
    StartTraceWriter();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 3000; ++i) Trace("thread %d line %05d %s\n", t, i, "--------------------");
        });
    for (auto& t : threads) t.join();
    StopTraceWriter();
    std::vector<int> next(6, 0);
    for (const char* name : {"log.old", "log"}) {
        std::istringstream in(TestDir::Read(dir.File(name)));
        std::string l;
        while (std::getline(in, l)) {
            int t = -1, i = -1;
            ASSERT_EQ(std::sscanf(AfterPrefix(l).c_str(), "thread %d line %d", &t, &i), 2) << l;
            ASSERT_TRUE(t >= 0 && t < 6) << l;
            EXPECT_EQ(i, next[size_t(t)]) << l;
            next[size_t(t)] = i + 1;
        }
    }
    for (int t = 0; t < 6; ++t) EXPECT_EQ(next[size_t(t)], 3000) << "thread " << t;
    EXPECT_TRUE(std::filesystem::exists(dir.File("log.old")));
}

// A daemon that crashes while lines wait for the writer loses none of them.
TEST_F(TraceFixture, PendingLinesGoOutOnACrash) {
    const std::string log = dir.File("log");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetTraceLog(log, "", 0);
        StartTraceWriter();
        for (int i = 0; i < 20000; ++i) Trace("line %05d\n", i);
        Trace("the last line before the crash\n");
        std::abort();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::string text = TestDir::Read(log);
    EXPECT_NE(text.find("the last line before the crash\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20001);
}

// The seconds come out as printf's "%05.2f" would show them, halfway
// values and the counter's wrap included.
TEST(FormatTraceSeconds, ShowsWhatPrintfShows) {
    auto same = [](uint32_t micros) {
        char ours[32], theirs[32];
        FormatTraceSeconds(ours, sizeof ours, micros);
        std::snprintf(theirs, sizeof theirs, "%05.2f", double(micros) / 1e6);
        return std::string(ours) == theirs ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << micros << ": " << ours << " vs " << theirs;
    };
    for (uint32_t micros = 0; micros < 3'000'000; micros += 997) ASSERT_TRUE(same(micros));
    for (uint32_t micros : {0u, 4999u, 5000u, 5001u, 15000u, 25000u, 994999u, 995000u, 9'995'000u, 99'995'000u,
                            4'294'967'295u, 4'294'965'000u, 4'294'955'000u})
        EXPECT_TRUE(same(micros));
    for (uint32_t micros = 5000; micros < 200'000'000; micros += 1'230'000) EXPECT_TRUE(same(micros));
}

TEST(MaskUrlPasswords, HidesPasswordsOfUrls) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"<a href=\"ftp://test:secret@127.0.0.1:2121/sub\">ftp://test:secret@127.0.0.1:2121/sub</a>",
         "<a href=\"ftp://test:****@127.0.0.1:2121/sub\">ftp://test:****@127.0.0.1:2121/sub</a>"},
        {"GET ftp://u:p%40ss@host:21/f HTTP/1.1", "GET ftp://u:****@host:21/f HTTP/1.1"},
        {"ftp://user@host/a:b@c", "ftp://user@host/a:b@c"},
        {"ftp://host:21/x@y", "ftp://host:21/x@y"},
        {"http://a:b@c and ftp://d:e@f", "http://a:****@c and ftp://d:****@f"},
        {"no url: a:b@c", "no url: a:b@c"},
        {"ftp://", "ftp://"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(MaskUrlPasswords(c.in), c.out) << c.in;
}

TEST(MaskUserInfo, HidesPasswordsOfUserParts) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"X:\\joe=secret@ftp.example\\dir", "X:\\joe=****@ftp.example\\dir"},
        {"/joe=s3@host/a=b@c", "/joe=****@host/a=****@c"},
        {"joe@host", "joe@host"},
        {"/joe=p@ss@host/dir", "/joe=****@host/dir"},
        {"Resolving /joe=secret@127.0.0.1;2121", "Resolving /joe=****@127.0.0.1;2121"},
        {"a=b\\c@d", "a=b\\c@d"},
        {"plain=text", "plain=text"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(MaskUserInfo(c.in), c.out) << c.in;
}
