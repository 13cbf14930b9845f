// The stand-in program starts, loads TARNCORE as a module, hands it its
// blocks and shows a posted error on its message line.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct HostRun { int status = -1; std::string out; };

HostRun RunHost(const std::vector<std::string>& args, const std::string& dir) {
    std::string outPath = dir + "/stdout";
    std::vector<std::string> env = {"TW_LOG_DIR=" + dir, "TW_HOME_DIR=" + dir, "HOME=" + dir, "TW_DISPLAY=headless"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TW_", 3) && std::strncmp(*e, "HOME=", 5)) env.push_back(*e);
    std::vector<char*> argv{const_cast<char*>(TARNHOST_PATH)}, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    HostRun run;
    if (posix_spawn(&pid, TARNHOST_PATH, &fa, nullptr, argv.data(), envp.data()) == 0) waitpid(pid, &run.status, 0);
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(outPath);
    std::stringstream ss;
    ss << in.rdbuf();
    run.out = ss.str();
    return run;
}

struct HostFixture : ::testing::Test {
    std::string dir;
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "tarnhost-XXXXXX").string();
        dir = mkdtemp(templ.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Read(const char* name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(HostFixture, PostedErrorIsRedOnTheMessageLineAndLogged) {
    std::string shot = dir + "/desktop.png";
    HostRun run = RunHost({"--post-error", "Drive E: is not ready", "--probe", "--screenshot", shot, "--exit"}, dir);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("Message line: Drive E: is not ready\nMessage line colour: C04040"), std::string::npos)
        << run.out;
    EXPECT_NE(Read("tw_msg.log").find(" - Drive E: is not ready"), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
}

TEST_F(HostFixture, InformationTakesTheLineInItsDefaultColours) {
    HostRun run = RunHost({"--post-info", "Copied 12 files", "--probe", "--exit"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("Message line: Copied 12 files\nMessage line colour: CCCCCC"), std::string::npos) << run.out;
}

TEST_F(HostFixture, NothingPostedLeavesTheLineEmpty) {
    HostRun run = RunHost({"--probe", "--exit"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("Message line: \n"), std::string::npos) << run.out;
}

TEST_F(HostFixture, UnknownOptionIsRefusedWithUsage) {
    HostRun run = RunHost({"--frobnicate"}, dir);
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
}
