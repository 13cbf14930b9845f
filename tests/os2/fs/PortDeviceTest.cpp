// The ports LPT1-LPT3 through DosOpen and DosWrite: into a file, through a
// FIFO to a reader, and the errors of a FIFO without reader or whose reader
// left (no SIGPIPE, no hang).
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a private folder for the files and FIFOs that stand in for printers. A test
// points a port at one of them through TW_LPT1 to TW_LPT3.
class PortDevice : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tw-port-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The variables belong to the whole process, so a port left set would leak into the next
        // test.
        for (const char* v : {"TW_LPT1", "TW_LPT2", "TW_LPT3"}) ::unsetenv(v);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Asks for creation on purpose: names that are not ports become new files, while a port whose
    // target is missing must still be refused.
    APIRET Open(const char* name, HFILE* h) {
        ULONG action = 0;
        return DosOpen(name, h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                       OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(PortDevice, EachPortWritesToItsFile) {
    for (int port = 1; port <= 3; ++port) {
        fs::path out = dir_ / ("lp" + std::to_string(port));
        // The target has to exist before the port is opened, since a port does not create it.
        std::ofstream(out) << "";
        ::setenv(("TW_LPT" + std::to_string(port)).c_str(), out.c_str(), 1);
    }
    // Port names are accepted in any case and with a trailing colon.
    for (const char* name : {"LPT1", "lpt2:", "Lpt3"}) {
        HFILE h = 0;
        ASSERT_EQ(Open(name, &h), ULONG(NO_ERROR)) << name;
        std::string text = std::string("to ") + name + "\r\n";
        ULONG written = 0;
        ASSERT_EQ(DosWrite(h, text.data(), ULONG(text.size()), &written), ULONG(NO_ERROR));
        EXPECT_EQ(written, text.size());
        EXPECT_EQ(DosClose(h), ULONG(NO_ERROR));
    }
    EXPECT_EQ(Read(dir_ / "lp1"), "to LPT1\r\n");
    EXPECT_EQ(Read(dir_ / "lp2"), "to lpt2:\r\n");
    EXPECT_EQ(Read(dir_ / "lp3"), "to Lpt3\r\n");
}

TEST_F(PortDevice, OtherNamesStayFiles) {
    fs::path cwd = fs::current_path();
    // The names are opened relative to the current folder, so the test moves into its own folder
    // and goes back before TearDown removes it.
    fs::current_path(dir_);
    HFILE h = 0;
    EXPECT_EQ(Open("LPT4", &h), ULONG(NO_ERROR));
    DosClose(h);
    EXPECT_EQ(Open("lpt1.txt", &h), ULONG(NO_ERROR));
    DosClose(h);
    EXPECT_TRUE(fs::exists(dir_ / "LPT4"));
    EXPECT_TRUE(fs::exists(dir_ / "lpt1.txt"));
    fs::current_path(cwd);
}

TEST_F(PortDevice, AMissingDeviceAndReadingAreRefused) {
    ::setenv("TW_LPT1", (dir_ / "absent").c_str(), 1);
    HFILE h = 0;
    EXPECT_EQ(Open("LPT1", &h), ULONG(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(fs::exists(dir_ / "absent"));  // never created in place of a device
    std::ofstream(dir_ / "file") << "";
    ::setenv("TW_LPT1", (dir_ / "file").c_str(), 1);
    ULONG action = 0;
    // The target exists this time, so the refusal comes from asking a port for read access.
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
              ULONG(ERROR_ACCESS_DENIED));
}

TEST_F(PortDevice, AFifoCarriesTheBytesToItsReader) {
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("TW_LPT2", fifo.c_str(), 1);
    std::string received;
    // Opening without blocking succeeds although there is no writer yet, and it gives the port the
    // reader it needs to open. The flag is cleared afterwards, because a read on the still empty
    // FIFO would otherwise fail at once and end the reader thread early.
    int readerFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readerFd, 0);
    HFILE h = 0;
    ASSERT_EQ(Open("LPT2", &h), ULONG(NO_ERROR));
    ::fcntl(readerFd, F_SETFL, 0);
    // The reader must run beside the write: 200000 bytes exceed what the FIFO holds, so DosWrite
    // can finish only while someone drains it.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(readerFd, buffer, sizeof buffer)) > 0) received.append(buffer, size_t(n));
    });
    std::string big(200000, 'x');  // more than the FIFO holds at once
    ULONG written = 0;
    EXPECT_EQ(DosWrite(h, big.data(), ULONG(big.size()), &written), ULONG(NO_ERROR));
    EXPECT_EQ(written, big.size());
    // Closing the write end is what gives the reader its end of file. Joining before this would
    // wait forever.
    DosClose(h);
    reader.join();
    ::close(readerFd);
    EXPECT_EQ(received, big);
}

TEST_F(PortDevice, AFifoWithoutReaderOrWhoseReaderLeftIsAnError) {
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("TW_LPT3", fifo.c_str(), 1);
    HFILE h = 0;
    EXPECT_EQ(Open("LPT3", &h), ULONG(ERROR_NOT_READY));  // at once, no wait for a reader
    int readerFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readerFd, 0);
    // A reader is present now, so the same open succeeds. It leaves again before the write below.
    ASSERT_EQ(Open("LPT3", &h), ULONG(NO_ERROR));
    ::close(readerFd);
    std::string text = "lost\r\n";
    ULONG written = 0;
    EXPECT_EQ(DosWrite(h, text.data(), ULONG(text.size()), &written), ULONG(ERROR_BROKEN_PIPE));
    // Reaching this point shows that the signal did not end the process. The pending set shows
    // that it was not merely blocked and left to strike later.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    EXPECT_EQ(DosClose(h), ULONG(NO_ERROR));
}

}  // namespace
