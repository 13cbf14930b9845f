/*
 * Mounts a drive inside the test process and supplies the process and file helpers that tests use
 * on it. The constructor makes temporary folders and points TW_RUNTIME_DIR at one of them; Attach
 * then starts the daemon, creates a front end for the same runtime folder and keeps the mount
 * path, from which At builds file paths. The destructor undoes this in reverse. RunTool chains
 * StartTool, WaitTool and ReadFileText, and Sha256Of builds on RunTool. The environment variable
 * is process-wide, so nested drives must be destroyed in reverse order of construction.
 */
#include "tests/ftpfs/mount/MountedDrive.h"

#include "os2/fsd/AttachCommand.h"

#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/host/DriveRequests.h"
#include "ftpfs/host/DriveTable.h"
#include "ftpfs/file/FileRequests.h"
#include "ftpfs/net/StopSignal.h"
#include "ftpfs/trace/Trace.h"

#include "os2/internal/FsCtlChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ftptest {
namespace {

// The handlers belong to the process, not to a drive, so however many drives a test program
// attaches, they are registered at the first Attach only.
void InstallHandlersOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        skiffd::SetTraceLevel(std::getenv("SKIFFD_TEST_TRACE") ? 1 : 0);
        skiffd::StopSignal::SetDefaultGraceMs(1000);  // a detached host's silent servers are let go soon
        skiffd::InstallDriveRequestHandlers();
        skiffd::InstallDirectoryRequestHandlers();
        skiffd::InstallFileRequestHandlers();
    });
}

// mkdtemp writes the chosen name over the X's in place, hence the writable data(). On failure the
// answer is "", which the destructor takes as nothing to remove.
std::string TempDir(const char* pattern) {
    std::string dir = std::string("/tmp/") + pattern + "-XXXXXX";
    return mkdtemp(dir.data()) ? dir : "";
}

}  // namespace

std::string FuseMissing() {
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing: no FUSE mounts here";
    // Root mounts directly; other users need the setuid helper, so its absence matters only to
    // them.
    if (geteuid() != 0 && access("/usr/bin/fusermount3", X_OK) != 0) return "fusermount3 is missing: no FUSE mounts here";
    return "";
}

MountedDrive::MountedDrive() {
    root_ = TempDir("drives");
    scratch_ = TempDir("scratch");
    runtime_ = TempDir("runtime");  // mkdtemp makes it 0700, as a runtime folder must be
    // Saved before it is overwritten. The optional keeps "was not set" apart from "was set to an
    // empty string", so the destructor knows whether to unset or restore.
    if (const char* before = std::getenv("TW_RUNTIME_DIR")) runtimeBefore_ = before;
    if (!runtime_.empty()) setenv("TW_RUNTIME_DIR", runtime_.c_str(), 1);
}

MountedDrive::~MountedDrive() {
    if (frontEnd_) frontEnd_->DetachAll();  // while the loop still serves the closes
    frontEnd_.reset();
    daemon_.reset();
    skiffd::DetachAllDrives();
    std::error_code ignored;
    // Deleted only after the detach: remove_all on a root with a live mount would descend into the
    // drive and delete the server's files.
    for (const std::string* folder : {&root_, &scratch_, &runtime_})
        if (!folder->empty()) std::filesystem::remove_all(*folder, ignored);
    if (runtimeBefore_)
        setenv("TW_RUNTIME_DIR", runtimeBefore_->c_str(), 1);
    else
        unsetenv("TW_RUNTIME_DIR");
}

bool MountedDrive::Attach(const std::vector<std::string>& words, char letter) {
    why_ = FuseMissing();
    if (!why_.empty()) return false;
    InstallHandlersOnce();
    letter_ = letter;
    daemon_ = std::make_unique<RunningDaemon>();
    frontEnd_ = std::make_unique<os2::FsdFrontEnd>(os2::FsCtlChannel::ForRoute("FTP"));
    frontEnd_->SetDriveRoot(root_);
    // A test that detaches holds its files itself: no long wait for their close.
    frontEnd_->SetGraces(500, 10000);
    // The option block and the host part, as the attach tool builds them.
    std::vector<std::string> command{std::string(1, letter) + ":"};
    command.insert(command.end(), words.begin(), words.end());
    size_t at = 0;
    os2::fsd::AttachCommand attach;
    std::string message;
    if (!os2::fsd::ParseAttachCommand(command, at, attach, message)) {
        ADD_FAILURE() << message;
        return false;
    }
    uint32_t rc = frontEnd_->Attach(attach.device, attach.parameter, message);
    EXPECT_EQ(rc, 0u) << message;
    if (rc) {
        why_ = message;
        return false;
    }
    // On success the message holds the mount path instead of an error text.
    mount_ = message;
    return true;
}

uint32_t MountedDrive::Detach() {
    std::string message;
    // Without an earlier Attach there is no front end to ask, and the answer is 15.
    return frontEnd_ ? frontEnd_->Detach(std::string(1, letter_) + ":", message) : 15;
}

std::string MountedDrive::At(const std::string& name) const { return name.empty() ? mount_ : mount_ + "/" + name; }
std::string MountedDrive::Local(const std::string& name) const { return scratch_ + "/" + name; }

int StartTool(const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 1 is opened first and creates the file, so this open needs no O_CREAT.
    posix_spawn_file_actions_addopen(&actions, 2, outputFile.c_str(), O_WRONLY | O_APPEND, 0600);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return err ? -1 : pid;
}

int WaitTool(int pid) {
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // Death by a signal gives -1, the same as a failed start, so neither can pass for exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WaitToolWithin(int pid, int timeoutMs) {
    if (pid < 0) return -1;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // WNOHANG gives 0 while the program runs. The deadline is tested after this call, so even
        // a timeout of 0 looks once.
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (got < 0) return -1;
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // A program stuck in the kernel (on a drive that never answers) may not
    // even die: it is left then, and the test goes on.
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Returned even if the kill succeeded, so a caller can tell a timeout from a program that
    // ended by itself.
    return kStillRunning;
}

int RunTool(const std::vector<std::string>& argv, std::string* output) {
    char file[] = "/tmp/run-output-XXXXXX";
    int fd = mkstemp(file);
    if (fd < 0) return -1;
    // Only the name is needed: StartTool opens the file again by path for the child.
    close(fd);
    int rc = WaitTool(StartTool(argv, file));
    if (output) *output = ReadFileText(file);
    unlink(file);
    return rc;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as "", just like an empty one.
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileText(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // close comes first in the condition so that the descriptor is released after a short write
    // too. Its result counts because a FUSE file system can report a failed store as late as the
    // close.
    return close(fd) == 0 && done == text.size();
}

std::string Sha256Of(const std::string& path) {
    std::string output;
    if (RunTool({"sha256sum", path}, &output) != 0) return "failed: " + output;
    // sha256sum prints the digest, blanks and the path; the cut at the first blank leaves the 64
    // hex digits.
    return output.substr(0, output.find(' '));
}

std::string PatternText(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    uint32_t x = seed;
    for (auto& c : s) {
        // A linear congruential generator that wraps modulo 2^32. Its low bits have short periods:
        // bits 0 to 7 would repeat every 256 bytes, while bits 16 to 23 repeat only after 2^24.
        // Seed 12345 gives x = 3554416254 first, so the first byte is 0xDC.
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

}  // namespace ftptest
