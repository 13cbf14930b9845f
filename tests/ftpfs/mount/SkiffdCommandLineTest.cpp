// The command lines of skiffd and skiffattach: help, options they do not
// know, and a second daemon of the same user.
#include "tests/ftpfs/mount/MountedDrive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ftptest;

TEST(SkiffdCommandLine, HelpPrintsTheUsageAndExitsZero) {
    std::string output;
    EXPECT_EQ(RunTool({SKIFFD_PATH, "--help"}, &output), 0) << output;
    // rfind with position 0 can match only at the start, so this demands that the output begins
    // with the usage.
    EXPECT_EQ(output.rfind("usage: skiffd", 0), 0u) << output;
    // The first plain argument of skiffd is its log file. The child shares the test's working
    // directory, so a log made by mistake would show up here.
    EXPECT_NE(access("--help", F_OK), 0) << "a log file named --help was made";
    EXPECT_EQ(RunTool({SKIFFATTACH_PATH, "--help"}, &output), 0) << output;
    EXPECT_EQ(output.rfind("usage: skiffattach", 0), 0u) << output;
}

TEST(SkiffdCommandLine, UnknownOptionsAreRefusedWithTheUsage) {
    const std::vector<std::vector<std::string>> refused = {
        {SKIFFD_PATH, "-o", "XYZ"},
        {SKIFFD_PATH, "--verbose"},
        {SKIFFD_PATH, "d.log", "1", "-old.log", "1000"},
        {SKIFFD_PATH, "d.log", "1", "d.old", "1000", "extra"},
        {SKIFFD_PATH, "--attach", "X:", "-o", "XYZ", "127.0.0.1"},
        {SKIFFATTACH_PATH, "X:", "-o", "XYZ", "127.0.0.1"},
        {SKIFFATTACH_PATH, "X:", "-o", "P", "127.0.0.1"},
        {SKIFFATTACH_PATH, "X:", "-x", "127.0.0.1"},
        {SKIFFATTACH_PATH, "--verbose"},
        {SKIFFATTACH_PATH, "-d"},
        {SKIFFATTACH_PATH},
    };
    // Exit code 2 sets a refused command line apart from the 1 of a daemon that cannot serve. No
    // entry may be an empty list, since argv.back() labels the failure.
    for (const auto& argv : refused) {
        std::string output;
        EXPECT_EQ(RunTool(argv, &output), 2) << argv.back() << ": " << output;
        EXPECT_NE(output.find("usage: skiff"), std::string::npos) << output;
    }
    EXPECT_NE(access("-old.log", F_OK), 0);
}

// Runs real daemons in a runtime folder of their own. The MountedDrive is never attached, so FUSE
// is not needed; its destructor runs after TearDown, removing the folders once the daemons have
// ended and restoring TW_RUNTIME_DIR.
class SecondDaemon : public testing::Test {
protected:
    void SetUp() override {
        runtime = folders.Local("runtime");
        std::filesystem::create_directories(runtime);
        // create_directories leaves the mode to the umask, and the daemon refuses a folder that
        // others may enter.
        chmod(runtime.c_str(), 0700);
        setenv("TW_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TW_DRIVE_ROOT", folders.Local("drives").c_str(), 1);
    }
    void TearDown() override {
        for (int pid : pids)
            if (kill(pid, SIGTERM) == 0) WaitTool(pid);
    }
    // The exit code of a daemon started with `args`; kStillRunning when it
    // was still running after 20 s.
    int RunDaemon(const std::vector<std::string>& args, std::string& output) {
        const std::string file = folders.Local("daemon.out");
        int rc = WaitToolWithin(StartTool(args, file), 20000);
        output = ReadFileText(file);
        return rc;
    }
    // True once a daemon answers the attach tool (it has no drive Q:).
    bool DaemonAnswers() {
        // A new daemon needs time before it answers, so the question is repeated: 400 pauses of 25
        // ms make 10 s, plus the tool's own run time.
        for (int i = 0; i < 400; ++i) {
            std::string output;
            RunTool({SKIFFATTACH_PATH, "-d", "Q:"}, &output);
            if (output.find("not attached here") != std::string::npos) return true;
            usleep(25000);
        }
        return false;
    }
    MountedDrive folders;  // only for its scratch folder
    std::string runtime;
    std::vector<int> pids;
};

TEST_F(SecondDaemon, EndsWithStatusOneAndSaysWhy) {
    int first = StartTool({SKIFFD_PATH, folders.Local("first.log")}, folders.Local("first.out"));
    // Must precede the push_back: TearDown would pass a failed start's -1 to kill, which signals
    // every process the user may signal.
    ASSERT_GT(first, 0);
    pids.push_back(first);
    ASSERT_TRUE(DaemonAnswers()) << ReadFileText(folders.Local("first.out"));
    std::string output;
    // Both daemons inherit the same TW_RUNTIME_DIR and so compete for one pipe.
    EXPECT_EQ(RunDaemon({SKIFFD_PATH, folders.Local("second.log")}, output), 1);
    EXPECT_NE(output.find("skiffd: another daemon serves the attach pipe"), std::string::npos) << output;
    EXPECT_TRUE(DaemonAnswers()) << "the first daemon was disturbed";
}

TEST_F(SecondDaemon, ARuntimeFolderOthersMayEnterIsNamed) {
    chmod(runtime.c_str(), 0755);
    std::string output;
    // A daemon that accepted the folder would keep running; RunDaemon then answers kStillRunning,
    // and the test fails instead of hanging.
    EXPECT_EQ(RunDaemon({SKIFFD_PATH, folders.Local("second.log")}, output), 1);
    EXPECT_NE(output.find("the runtime folder " + runtime + " is not private (mode 0755"), std::string::npos)
        << output;
}

}  // namespace
