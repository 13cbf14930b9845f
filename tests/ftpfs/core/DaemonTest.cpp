// The skiffd program: command line, banner, registration, and an orderly
// end on SIGINT and SIGTERM.
#include "ftpfs/daemon/DaemonMain.h"

#include "tests/ftpfs/core/TestDir.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace skiffd;

// Arguments count by position: log file, trace level, rotation file, size limit. The level is 37
// when left out and is read as a leading number, so "  5x" gives 5.
TEST(DaemonOptions, PositionalArguments) {
    struct Case {
        std::vector<const char*> args;
        std::string log;
        int level;
        std::string rotation;
        int64_t max;
    } cases[] = {
        {{"skiffd"}, "", 37, "", 0},
        {{"skiffd", "d.log"}, "d.log", 37, "", 0},
        {{"skiffd", "d.log", "  5x"}, "d.log", 5, "", 0},
        {{"skiffd", "d.log", "0", "d.old"}, "d.log", 0, "", 0},  // rotation needs both
        {{"skiffd", "d.log", "1", "d.old", "1000"}, "d.log", 1, "d.old", 1000},
    };
    for (auto& c : cases) {
        DaemonOptions o;
        std::string error;
        ASSERT_TRUE(ParseDaemonOptions(int(c.args.size()), c.args.data(), o, error));
        EXPECT_EQ(o.logFile, c.log);
        EXPECT_EQ(o.traceLevel, c.level);
        EXPECT_EQ(o.rotationFile, c.rotation);
        EXPECT_EQ(o.maxLogSize, c.max);
    }
}

// A word starting with a minus is refused in any of these places, and so is a fifth argument. Each
// refusal must bring an error text.
TEST(DaemonOptions, OptionLikeWordsAndExtraArgumentsAreRefused) {
    const std::vector<std::vector<const char*>> refused = {
        {"skiffd", "--help"}, {"skiffd", "-o"}, {"skiffd", "d.log", "-x"}, {"skiffd", "d.log", "1", "-old", "10"},
        {"skiffd", "d.log", "1", "d.old", "10", "more"},
    };
    for (auto& args : refused) {
        DaemonOptions o;
        std::string error;
        EXPECT_FALSE(ParseDaemonOptions(int(args.size()), args.data(), o, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    // The level is the one place where a minus may stand, and only before a number: "-1" passes
    // where "-x" above did not.
    const char* negative[] = {"skiffd", "d.log", "-1"};  // a number where one stands
    DaemonOptions o;
    std::string error;
    EXPECT_TRUE(ParseDaemonOptions(3, negative, o, error)) << error;
}

// A name of 200 characters is turned down by the parser, before any file is opened.
TEST(DaemonOptions, OverlongFileNameIsRefused) {
    std::string name(200, 'n');
    const char* args[] = {"skiffd", name.c_str()};
    DaemonOptions o;
    std::string error;
    EXPECT_FALSE(ParseDaemonOptions(2, args, o, error));
    EXPECT_FALSE(error.empty());
}

namespace {

// Starts a program with the test's environment and returns without waiting. The pointers in argv
// refer to the caller's strings and end with the null that posix_spawn requires.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output of the child goes to /dev/null; its error output stays with the test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads the whole log again every 10 ms, since the daemon is still adding to it, and gives up
// after 30 seconds.
bool WaitForText(const std::string& file, const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (TestDir::Read(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives the exit code, 128 plus the signal number if a signal ended the process (143 for SIGTERM),
// or -1 if it had to be killed after 30 seconds. In each case the process has been collected, so
// its number must not be used afterwards.
int WaitExit(pid_t pid) {
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

class DaemonSignal : public ::testing::TestWithParam<int> {};

// Runs once per signal. Exit code 0 shows that the daemon handled the signal, as one killed by it
// would give 128 plus its number.
TEST_P(DaemonSignal, EndsInOrder) {
    TestDir dir;
    std::string log = dir.File("skiffd.log");
    {
        // The block closes the stream, so the old text is in the file before the daemon starts.
        std::ofstream old(log);
        old << "left from the previous run\n";
    }
    // A runtime folder of its own: a daemon of another test, or the user's,
    // serves the attach pipe of the shared one.
    const std::string runtime = dir.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    // Both variables must be set before Spawn, which hands the current environment to the daemon.
    setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TW_DRIVE_ROOT", dir.File("drives").c_str(), 1);
    pid_t pid = Spawn({SKIFFD_PATH, log});
    ASSERT_GT(pid, 0);
    struct Ender {  // whatever fails, the daemon ends with the test
        // A reference, so that the test can disarm this guard by setting its own pid to -1.
        pid_t& pid;
        ~Ender() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } ender{pid};
    // The signal has to wait for this line; sent earlier, it could reach the daemon before it is
    // ready to end in order.
    ASSERT_TRUE(WaitForText(log, "Init done PID="));
    std::string text = TestDir::Read(log);
    EXPECT_EQ(text.find("previous run"), std::string::npos);  // each run begins a fresh log
    EXPECT_NE(text.find("Skiff daemon ver 0.04b (build 774)\n"), std::string::npos);
    EXPECT_NE(text.find(" 36864 0x9000\n"), std::string::npos);
    kill(pid, GetParam());
    EXPECT_EQ(WaitExit(pid), 0);
    // WaitExit has collected the process. Without this the guard would send SIGKILL to a number
    // the system may have given to another process.
    pid = -1;
    EXPECT_NE(TestDir::Read(log).find("Skiff daemon ended (0)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, DaemonSignal, ::testing::Values(SIGINT, SIGTERM));

// The refusal of the options must reach the shell as exit code 2, not as a crash or a daemon that
// keeps running.
TEST(Daemon, OverlongLogNameEndsWithAnError) {
    pid_t pid = Spawn({SKIFFD_PATH, std::string(300, 'l')});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid), 2);
}
