// The skiffd program serves its pipe: a monitor enumerates its registries and
// the daemon still ends in order with the monitor connected.
#include "ftpfs/protocol/IpcProtocol.h"
#include "os2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Starts the real skiffd as a child process, connects to its pipe as a monitor and checks the
// answer to one enumeration. The runtime directory is set before the spawn, and the pipe is opened
// by retrying until the daemon has created it. SIGTERM is sent while the pipe is still open, and
// only after the exit code has been checked is the handle closed.
extern char** environ;
using namespace skiffd;
using namespace std::chrono_literals;

namespace {

// Returns the exit code, or 128 plus the signal number if a signal ended the child, for example
// 137 for SIGKILL. After 30 s the child is killed and reaped, so none is left behind, and the
// result is -1.
int WaitExit(pid_t pid) {
    int status = 0;
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(IpcDaemon, MonitorEnumeratesRunningDaemon) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skiff-ipcd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    setenv("TW_RUNTIME_DIR", pattern.c_str(), 1);  // the child inherits it: a pipe of our own
    std::string log = pattern + "/skiffd.log";
    // The list must end with a null pointer, and log has to stay alive until the spawn has
    // returned.
    std::vector<char*> argv{const_cast<char*>(SKIFFD_PATH), log.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, SKIFFD_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    HFILE pipe = 0;
    ULONG action = 0;
    auto until = std::chrono::steady_clock::now() + 30s;
    APIRET rc;
    while ((rc = DosOpen(kIpcPipeName, &pipe, &action, 0, FILE_NORMAL,
                         OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                         OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr)) != NO_ERROR &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(rc, NO_ERROR);
    std::string request = EncodeIpcRequest({3, kReqEnumerate, 0, 0, 1});
    ULONG n = 0;
    ASSERT_EQ(DosWrite(pipe, request.data(), ULONG(request.size()), &n), NO_ERROR);
    std::vector<std::string> got;
    for (int i = 0; i < 2; ++i) {
        std::string m(2048, '\0');
        ASSERT_EQ(DosRead(pipe, m.data(), ULONG(m.size()), &n), NO_ERROR);
        // Cut to the bytes actually read, as the padding would spoil the comparison.
        m.resize(n);
        got.push_back(m);
    }
    EXPECT_EQ(got, (std::vector<std::string>{EncodeReqStart(3), EncodeReqEnd(3)}));  // no hosts yet
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
    DosClose(pipe);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

}  // namespace
